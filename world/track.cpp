#include "world/track.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gui/alpha_anim.h"
#include "gui/anim_manager.h"
#include "gui/widget.h"
#include "media/frame_cache.h"
#include "media/frame_sprite.h"
#include "media/ogl_image.h"
#include "platform/kscommon/exception.h"
#include "world/angles.h"
#include "world/draw_utils.h"
#include "world/physics_settings.h"
#include "world/triskelion.h"
#include "world/world.h"

namespace Zarvoline
{

namespace
{

// Each segment's image overhangs its box by this much at both ends, so that
// neighbouring segments overlap.
const float SEGMENT_IMAGE_OVERHANG = 2.0f;

} // namespace

std::vector<b2Vec2> simplifyPoints(const std::vector<b2Vec2>& points, float minSquaredDistance)
{
    if (points.size() < 3)
        return points;
    std::vector<b2Vec2> kept(1, points.front());
    for (size_t i = 1; i < points.size(); ++i)
        if ((points[i] - kept.back()).LengthSquared() >= minSquaredDistance)
            kept.push_back(points[i]);
    const b2Vec2& last = points.back();
    if (last.x != kept.back().x || last.y != kept.back().y)
        kept.push_back(last);
    return kept;
}

CTrack::CTrack(CWorld* world, const STrackParms* parms) : CEntity(world, parms), m_trackParms(*parms)
{
    m_trackParms.spritePath = m_parms.spritePath;
    m_points = simplifyPoints(parms->points, TRACK_MIN_SQUARED_DISTANCE);
    buildSegments();
    m_breakage = parms->breakage;
    reset();
}

CTrack::~CTrack() = default;

void CTrack::buildSegments()
{
    std::vector<b2Vec2> local;
    for (const b2Vec2& p : m_points)
        local.push_back(m_body ? b2MulT(m_body->GetTransform(), p) : p);
    const float maxLength = m_trackParms.maxSegmentLength;
    m_flipped = false;
    for (size_t i = 1; i < local.size(); ++i) {
        const b2Vec2& a = local[i - 1];
        const b2Vec2& b = local[i];
        const float length = (a - b).Length();
        b2Vec2 centre = 0.5f * (a + b);
        float halfLength = length / 2.0f;
        if (length > maxLength) {
            // The box starts at a and is maxLength long.
            halfLength = maxLength / 2.0f;
            centre -= ((length - maxLength) / 2.0f / length) * (b - a);
        }
        float angle = angleOf(a, b, length);
        if (i == 1 && a.x > b.x)
            m_flipped = true;
        if (m_flipped) {
            angle += PI;
            if (angle >= TWO_PI)
                angle -= TWO_PI;
        }
        if (!(halfLength > 0.0f))
            continue;
        SSegmentInfo segment;
        segment.x = centre.x;
        segment.y = centre.y;
        segment.halfLength = halfLength;
        segment.halfThickness = m_trackParms.halfThickness;
        segment.angle = angle;
        segment.density = 0.0f;
        segment.friction = m_trackParms.friction;
        segment.restitution = m_trackParms.restitution;
        segment.index = static_cast<uint32_t>(i - 1);
        segment.normal.Set(TRACK_NORMAL_LENGTH * std::cos(angle + PI / 2.0f),
                           TRACK_NORMAL_LENGTH * std::sin(angle + PI / 2.0f));
        m_segments.push_back(segment);
    }
}

void CTrack::reset()
{
    CEntity::reset();
    m_touched.clear();
    m_touchedCount = 0;
    if (!m_body) {
        m_alive = false;
        return;
    }
    CPhysWorld* physics = m_world->getPhysWorld();
    // A track never moves, even when its record gives it shapes of its own.
    CPhysWorld::makeStatic(m_body);
    while (b2Fixture* fixture = m_body->GetFixtureList())
        physics->destroyFixture(fixture);
    // Set here too: a body outside the world box is left without it.
    m_body->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
    m_boxesMissing = false;
    for (SSegmentInfo& segment : m_segments) {
        if (segment.deleted)
            continue;
        std::vector<SShapePiece> pieces;
        try {
            CPhysWorld::addBoxPiece(segment.halfLength, segment.halfThickness, b2Vec2(segment.x, segment.y),
                                    segment.angle, segment.density, segment.friction, segment.restitution, pieces);
        } catch (const CException&) {
            // A box Box2D would refuse (too short, out of range) is left out,
            // as the proxy limit leaves boxes out.
            continue;
        }
        if (physics->createFixtures(m_body, pieces, SFixtureFlags(), PHYS_MAX_TRACK_PROXIES) == 0) {
            m_boxesMissing = true;
            continue;
        }
        // Box2D puts a new fixture at the head of the body's list.
        m_body->GetFixtureList()->GetUserData().pointer = reinterpret_cast<uintptr_t>(&segment);
    }
    // Only erasing every segment ends a track: one the proxy limit left
    // without boxes stays in the drawing.
    m_alive = getTotalSegments() > 0;
}

void CTrack::preRun(unsigned)
{
    // Nothing to refilter here: the world refilters the cabin before every
    // step, which has Box2D decide every cabin-segment pair again (the only
    // pairs the one-way rule decides). Refiltering every segment as well
    // would repeat that at the cost of a broad-phase query per segment.
}

const CTrack::SSegmentInfo* CTrack::segmentOf(const b2Fixture* shape)
{
    if (!shape || !dynamic_cast<const CTrack*>(fromShape(shape)))
        return nullptr;
    return reinterpret_cast<const SSegmentInfo*>(const_cast<b2Fixture*>(shape)->GetUserData().pointer);
}

b2Fixture* CTrack::fixtureOf(const SSegmentInfo& segment) const
{
    if (!m_body)
        return nullptr;
    for (b2Fixture* f = m_body->GetFixtureList(); f; f = f->GetNext())
        if (f->GetUserData().pointer == reinterpret_cast<uintptr_t>(&segment))
            return f;
    return nullptr;
}

bool CTrack::shouldCollide(CTriskelion* cabin, b2Fixture* shape)
{
    if (!cabin || !cabin->isStarted() || !cabin->getBody() || !shape || !m_body || shape->GetBody() != m_body)
        return false;
    const SSegmentInfo* segment = segmentOf(shape);
    if (!segment)
        return false;
    const b2Vec2 normal = b2Mul(m_body->GetTransform().q, segment->normal);
    return b2Dot(cabin->getBody()->GetLinearVelocity(), normal) < TRACK_ONE_WAY_TOLERANCE;
}

bool CTrack::postRun(unsigned ms)
{
    for (const auto& entry : m_contacts) {
        const SContactPoint& contact = entry.second;
        if (!dynamic_cast<CTriskelion*>(fromShape(otherShape(contact))))
            continue;
        b2Fixture* own = contact.shape1 && contact.shape1->GetBody() == m_body ? contact.shape1 : contact.shape2;
        const SSegmentInfo* segment = segmentOf(own);
        if (!segment)
            continue;
        const unsigned index = static_cast<unsigned>(segment - m_segments.data());
        if (m_touched.count(index))
            continue;
        // Whole units of half length times the breakage, capped.
        const uint64_t units = static_cast<uint64_t>(std::min(segment->halfLength, 1.0e9f));
        m_touched[index] = static_cast<int32_t>(std::min<uint64_t>(units * m_breakage, TRACK_MAX_BREAK_MS));
        ++m_touchedCount;
    }
    for (auto it = m_touched.begin(); it != m_touched.end();) {
        it->second -= static_cast<int32_t>(ms);
        if (it->second > 0) {
            ++it;
            continue;
        }
        const unsigned index = it->first;
        it = m_touched.erase(it);
        breakSegment(m_segments[index]);
    }
    return m_alive;
}

void CTrack::breakSegment(const SSegmentInfo& segment)
{
    b2Fixture* fixture = fixtureOf(segment);
    if (!fixture)
        return;
    SEntityParms debris = m_parms;
    debris.type = ET_ENTITY;
    debris.solid = false;
    debris.transient = true;
    const auto* polygon = static_cast<const b2PolygonShape*>(fixture->GetShape());
    debris.bodyDef.position = m_body->GetWorldPoint(polygon->m_centroid);
    debris.bodyDef.angle = segment.angle + m_body->GetAngle();
    SBoxDef box;
    box.w = segment.halfLength;
    box.h = segment.halfThickness;
    box.density = DEBRIS_DENSITY;
    box.friction = segment.friction;
    box.restitution = segment.restitution;
    debris.boxes.push_back(box);
    if (getType() == ET_ACCEL_TRACK)
        debris.spriteOffsetX = SEGMENT_IMAGE_OVERHANG - segment.halfLength;
    CEntity* piece = m_world->createEntity(&debris);
    // It touches nothing that it could change: it falls outside Box2D.
    if (piece->getBody())
        m_world->getPhysWorld()->letFall(piece->getBody());
    if (getType() == ET_TRACK && piece->getBody()) {
        // The game's one generator (seeded as the run starts): the same
        // drawing breaks the same way.
        const float spin = 2.0f * (static_cast<float>(std::rand()) / 2147483648.0f) - 1.0f;
        CPhysWorld::setVelocity(piece->getBody(), piece->getBody()->GetLinearVelocity(), spin);
    }
    if (CWidget* sprite = piece->getSprite()) {
        const QVX::CRect geom = sprite->getGeom();
        sprite->setPosicion(0.0f, 0.0f);
        sprite->setSize(2.0f * segment.halfLength, geom.h);
        sprite->setCurrentFrame(m_sprite ? m_sprite->getCurrentFrame() : 0);
        CAnimManagerNG::getInstance()->addAnimation(CAlphaAnim(sprite, 255, 0, DEBRIS_FADE_MS));
    }
    m_world->getPhysWorld()->destroyFixture(fixture);
}

void CTrack::setDeletedSegment(unsigned index, bool deleted)
{
    if (index < m_segments.size())
        m_segments[index].deleted = deleted;
    // An erase while editing takes one box away; the boxes that stand keep
    // the order a rebuild gives them. A box left out at the proxy limit may
    // fit once a box has gone: that takes the rebuild.
    if (deleted && m_body && !m_boxesMissing && m_world->getState() == WS_EDITING) {
        if (b2Fixture* fixture = index < m_segments.size() ? fixtureOf(m_segments[index]) : nullptr)
            m_world->getPhysWorld()->destroyFixture(fixture);
        m_alive = getTotalSegments() > 0;
        return;
    }
    reset();
}

void CTrack::setDeletedSegments(const std::vector<unsigned>& indices, bool deleted)
{
    bool changed = false;
    for (unsigned index : indices) {
        if (index >= m_segments.size() || m_segments[index].deleted == deleted)
            continue;
        m_segments[index].deleted = deleted;
        changed = true;
    }
    if (changed)
        reset();
}

void CTrack::setDeletedAllSegments(bool deleted)
{
    for (SSegmentInfo& segment : m_segments)
        segment.deleted = deleted;
    reset();
}

bool CTrack::getDeletedSegment(unsigned index) const
{
    return index < m_segments.size() && m_segments[index].deleted;
}

unsigned CTrack::getTotalSegments() const
{
    unsigned total = 0;
    for (const SSegmentInfo& segment : m_segments)
        total += segment.deleted ? 0 : 1;
    return total;
}

unsigned CTrack::getRemainingSegments() const
{
    return getTotalSegments() - m_touchedCount;
}

bool CTrack::st_batchedDrawing = true;

namespace
{

// The affine transform {a, b, c, d, e, f} of translate(x, y) followed by
// rotate(degrees) (CFrameCache), in the order and precision they compose, so that corners moved on the CPU land where
// the matrices put them.
void translateRotate(float x, float y, float degrees, float affine[6])
{
    const double radians = degrees * M_PI / 180.0;
    const float s = static_cast<float>(std::sin(radians));
    const float c = static_cast<float>(std::cos(radians));
    affine[0] = c;
    affine[1] = s;
    affine[2] = -s;
    affine[3] = c;
    affine[4] = x;
    affine[5] = y;
}

// affine times translate(x, y) scale(sx, sy).
void translateScale(float affine[6], float x, float y, float sx, float sy)
{
    affine[4] = affine[0] * x + affine[2] * y + affine[4];
    affine[5] = affine[1] * x + affine[3] * y + affine[5];
    affine[0] *= sx;
    affine[1] *= sx;
    affine[2] *= sy;
    affine[3] *= sy;
}

} // namespace

bool CTrack::drawBatched()
{
    CWidget* widget = m_sprite.get();
    CFrameSprite* sprite = widget->getSprite();
    COGLImage* image = sprite->getImage();
    const int mode = widget->getDrawMode();
    // What the widget's own drawing would do beyond a plain stretch or tiling
    // along x is left to it.
    if (!widget->isVisible() || widget->getClipping() || widget->getAngle() != 0.0f || widget->getScaleX() != 1.0f ||
        widget->getScaleY() != 1.0f || widget->getNumWidgets() != 0 || sprite->getRotation() != 0.0f ||
        (mode != CWidget::EDM_STRETCH && mode != CWidget::EDM_XREPEAT))
        return false;
    sprite->setCurrentFrame(widget->getCurrentFrame());
    sprite->setFlipX(widget->getFlipX());
    sprite->setFlipY(widget->getFlipY());
    const QVX::CRect geom = widget->getGeom();
    const QVX::CRect frame = sprite->getFrame(sprite->getCurrentFrame());
    const float fw = frame.w;
    const float fh = frame.h;
    if (static_cast<int>(fw) <= 0 || static_cast<int>(fh) <= 0)
        return true;
    const float sx = sprite->getX();
    const float sy = sprite->getY();
    image->beginBatch();
    for (b2Fixture* f = m_body->GetFixtureList(); f; f = f->GetNext()) {
        const SSegmentInfo* segment = segmentOf(f);
        if (!segment)
            continue;
        const float reach = segment->halfLength + SEGMENT_IMAGE_OVERHANG;
        const float width = 2.0f * reach;
        float affine[6];
        translateRotate(segment->x, segment->y, segment->angle * DEGREES_PER_RADIAN, affine);
        if (mode == CWidget::EDM_STRETCH) {
            translateScale(affine, -reach, geom.y, width / fw, geom.h / fh);
            image->setTransform(affine);
            sprite->setPosicion(0, 0);
            sprite->draw();
        } else {
            translateScale(affine, -reach, geom.y, 1.0f, 1.0f);
            image->setTransform(affine);
            const QVX::CRect clip(0, 0, width, geom.h);
            for (int i = 0; i * fw < width; ++i) {
                sprite->setPosicion(i * fw, sy);
                sprite->drawClipped(clip);
            }
        }
    }
    image->setTransform(nullptr);
    image->endBatch();
    sprite->setPosicion(sx, sy);
    return true;
}

// Every segment's quads go to OpenGL in one batch, moved on the CPU; a
// sprite the batch cannot draw is drawn segment by segment under matrices.
void CTrack::draw(float t)
{
    if (!m_sprite || !m_sprite->getSprite() || !m_sprite->getSprite()->getImage() || !m_body)
        return;
    preDraw(t);
    if (st_batchedDrawing && drawBatched()) {
        postDraw();
        return;
    }
    const QVX::CRect geom = m_sprite->getGeom();
    for (b2Fixture* f = m_body->GetFixtureList(); f; f = f->GetNext()) {
        const SSegmentInfo* segment = segmentOf(f);
        if (!segment)
            continue;
        const float reach = segment->halfLength + SEGMENT_IMAGE_OVERHANG;
        m_sprite->setPosicion(-reach, geom.y);
        m_sprite->setSize(2.0f * reach, geom.h);
        CFrameCache* cache = CFrameCache::getInstance();
        cache->pushMatrix();
        cache->translate(segment->x, segment->y);
        cache->rotate(segment->angle * DEGREES_PER_RADIAN);
        m_sprite->draw();
        cache->popMatrix();
    }
    postDraw();
}

void CTrack::debugDraw()
{
    if (!m_body)
        return;
    const SDL_Color red = {255, 0, 0, 255};
    for (const SSegmentInfo& segment : m_segments) {
        if (segment.deleted)
            continue;
        CFrameCache* cache = CFrameCache::getInstance();
        cache->pushMatrix();
        cache->translate(segment.x + m_body->GetPosition().x, segment.y + m_body->GetPosition().y);
        cache->rotate(segment.angle * DEGREES_PER_RADIAN);
        DrawUtils::drawVec(b2Vec2(0.0f, 0.0f), b2Vec2(0.0f, 20.0f), red);
        cache->popMatrix();
    }
    CEntity::debugDraw();
}

} // namespace Zarvoline
