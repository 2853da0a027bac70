#include "play/world_view.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>

#include <GL/glew.h>

#include "gui/alpha_anim.h"
#include "gui/anim_manager.h"
#include "gui/event_wrapper.h"
#include "gui/label.h"
#include "gui/mouse_state.h"
#include "gui/pos_anim.h"
#include "gui/resource_loader.h"
#include "world/accel_track.h"
#include "world/draw_utils.h"
#include "world/entity.h"
#include "world/entity_parms.h"
#include "world/track.h"
#include "world/world.h"

namespace Zarvoline
{

const float CWorldView::maxZoom = 3.0f;
const unsigned CWorldView::toolCursorIndexes[8] = {2, 3, 4, 5, 6, 0, 0, 0};

namespace
{

const char* const EDIT_OVERLAY_FILE = "imagenes/editOverlay.xml";
const char* const FACES_FILE = "imagenes/pasajeros/pasajeros.xml";
const unsigned PARALLAX_LAYERS = 5;
const unsigned FOREGROUND_LAYERS = 10;
// Foreground layers below this index move with the parallax.
const unsigned FOREGROUND_PARALLAX_LAYERS = 5;
const unsigned FLOATING_SLOTS = 4;

// Floating labels and faces: where they rise from and to over the cabin.
const float FLOAT_X = 30.0f;
const float FLOAT_SLOT_STEP = 15.0f;
const float FLOAT_Y_FROM = -30.0f;
const float FLOAT_Y_TO = -80.0f;
const unsigned LABEL_MS = 500;
const unsigned FACE_RISE_MS = 2000;
const unsigned FACE_HOLD_MS = 1000;
const unsigned FACE_FADE_MS = 1000;

const SDL_Color PEN_COLOUR = {0, 255, 0, 255};
const SDL_Color ACCEL_COLOUR = {255, 0, 0, 255};
const SDL_Color DECEL_COLOUR = {0, 0, 255, 255};

const float DECEL_FACTOR = 0.999f;

bool isDrawingTool(CWorldView::ETool tool)
{
    return tool == CWorldView::TOOL_PEN || tool == CWorldView::TOOL_ACCEL || tool == CWorldView::TOOL_DECEL;
}

bool isEditing(const CWorld* world)
{
    return world != nullptr && world->getState() == WS_EDITING;
}

void deleteTree(CWidget* w)
{
    SWidgetTreeDeleter()(w);
}

// Truncation toward zero; values an int cannot hold give 0.
int truncToInt(float v)
{
    if (!(v > -2147483648.0f && v < 2147483648.0f))
        return 0;
    return static_cast<int>(v);
}

// The candidate of least distance; the first one wins ties.
template <typename T, typename Distance> T* nearest(const std::vector<T*>& candidates, Distance distance)
{
    T* best = nullptr;
    float bestDistance = FLT_MAX;
    for (T* candidate : candidates) {
        const float d = distance(candidate);
        if (best == nullptr || d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace

CWorldView::CWorldView(const QVX::CRect& geom, CFrameSprite* sprite, int z, CWorld* world)
    : CWidget(geom, sprite, z), m_world(world)
{
    for (unsigned i = 0; i < ZOOM_LEVELS; ++i)
        m_zoomLevels[i] = static_cast<float>(i + 1) / static_cast<float>(ZOOM_LEVELS) * maxZoom;
    setDraggable(true);
    setClipping(true);
    subscribeEvent(EV_WHEEL_UP, MakeEventWrapper(&CWorldView::zoomIn, this, nullptr));
    subscribeEvent(EV_WHEEL_DOWN, MakeEventWrapper(&CWorldView::zoomOut, this, nullptr));
    subscribeEvent(EV_MOUSE_DOWN, MakeEventWrapper(&CWorldView::mouseDown, this, nullptr));
    subscribeEvent(EV_DRAG_START, MakeEventWrapper(&CWorldView::dragStart, this, nullptr));
    subscribeEvent(EV_DRAG_MOVE, MakeEventWrapper(&CWorldView::dragMove, this, nullptr));
    subscribeEvent(EV_DRAG_END, MakeEventWrapper(&CWorldView::dragFail, this, nullptr));
    subscribeEvent(EV_TICK, MakeEventWrapper(&CWorldView::mouseHere, this, nullptr));
    m_editOverlay.reset(CResourceLoader::createGUIFromXML("", EDIT_OVERLAY_FILE));
}

CWorldView::~CWorldView()
{
    deleteLabels();
}

// World and background

void CWorldView::setWorld(CWorld* world)
{
    m_world = world;
    if (m_world == nullptr)
        return;
    calcZoomLevels();
    m_attempts = 0;
    setBackground(m_world->getParams().background);
    const int32_t initialZoom = m_world->getParams().initialZoom;
    if (initialZoom >= 0) {
        m_zoomLevel = std::min<unsigned>(static_cast<unsigned>(initialZoom), ZOOM_LEVELS - 1);
        repositionCamera();
    }
}

void CWorldView::setBackground(std::string name)
{
    m_background.reset();
    m_background.reset(CResourceLoader::createGUIFromXML("", "backgrounds/" + name + ".xml"));
    if (m_background == nullptr)
        return;
    // The layers are laid out for a world as high as the tree's root; in a
    // world of another height they keep their distance from its bottom, but
    // for those laid against the top. They are drawn one by one around the
    // world; the tree's own drawing skips them.
    const float drop = m_world != nullptr ? worldSize().y - m_background->getGeom().h : 0.0f;
    const auto place = [drop](CWidget* layer) {
        if (layer == nullptr)
            return;
        const QVX::CRect geom = layer->getGeom();
        if (geom.y > 0.0f)
            layer->setPosicion(geom.x, geom.y + drop);
        layer->setVisible(false);
    };
    for (unsigned k = 1; k <= PARALLAX_LAYERS; ++k)
        place(m_background->getWidgetRecursive("layer" + std::to_string(k)));
    for (unsigned k = 0; k < FOREGROUND_LAYERS; ++k)
        place(m_background->getWidgetRecursive("overlayer" + std::to_string(k)));
}

b2Vec2 CWorldView::worldSize() const
{
    return m_world->getParams().worldBox.upperBound;
}

// Camera

void CWorldView::calcZoomLevels()
{
    if (m_world == nullptr)
        return;
    const b2Vec2 size = worldSize();
    // A world without extent on an axis fits on it at any scale.
    const float fitX = size.x > 0.0f ? std::min(m_geom.w / size.x, 1.0f) : 1.0f;
    const float fitY = size.y > 0.0f ? std::min(m_geom.h / size.y, 1.0f) : 1.0f;
    const float fit = std::max(fitX, fitY);
    for (unsigned i = 0; i < ZOOM_LEVELS; ++i)
        m_zoomLevels[i] = fit + static_cast<float>(i) * ((maxZoom - fit) / static_cast<float>(ZOOM_LEVELS));
    m_zoomLevel = 0;
    setWorldScale(m_zoomLevels[0], m_zoomLevels[0]);
}

bool CWorldView::zoomIn(const SEvent&)
{
    if (m_zoomLevel >= ZOOM_LEVELS - 1 || !m_zoomAllowed)
        return true;
    ++m_zoomLevel;
    setWorldScale(m_zoomLevels[m_zoomLevel], m_zoomLevels[m_zoomLevel]);
    return true;
}

bool CWorldView::zoomOut(const SEvent&)
{
    if (m_zoomLevel == 0 || !m_zoomAllowed)
        return true;
    --m_zoomLevel;
    setWorldScale(m_zoomLevels[m_zoomLevel], m_zoomLevels[m_zoomLevel]);
    return true;
}

void CWorldView::setWorldScale(float sx, float sy)
{
    m_targetScale.Set(sx, sy);
    adjustCamera();
}

void CWorldView::setWorldOffset(float x, float y)
{
    m_offset.Set(x, y);
    adjustCamera();
}

void CWorldView::lookAt(float x, float y, float scale)
{
    setWorldOffset(x, y);
    setWorldScale(scale, scale);
}

b2AABB CWorldView::calcViewAABB() const
{
    b2AABB box;
    const float halfW = 0.5f * m_geom.w / m_scale.x;
    const float halfH = 0.5f * m_geom.h / m_scale.y;
    box.lowerBound.Set(m_offset.x - halfW, m_offset.y - halfH);
    box.upperBound.Set(m_offset.x + halfW, m_offset.y + halfH);
    return box;
}

namespace
{

// The offset on one axis that keeps the visible span [lower, upper] inside
// [0, size]. Both corrections cannot hold when the view is wider than the
// world: they would flip the offset from side to side on every call, so the
// world is centred instead.
float keepInside(float offset, float lower, float upper, float size)
{
    if (upper - lower > size)
        return 0.5f * size;
    if (size - upper < 0.0f)
        offset += size - upper;
    if (lower < 0.0f)
        offset -= lower;
    return offset;
}

float easeToward(float value, float target, float step)
{
    if (value < target)
        return std::min(value + step, target);
    if (value > target)
        return std::max(value - step, target);
    return value;
}

} // namespace

void CWorldView::adjustCamera()
{
    if (m_world == nullptr)
        return;
    const b2Vec2 size = worldSize();
    const b2AABB view = calcViewAABB();
    m_offset.x = keepInside(m_offset.x, view.lowerBound.x, view.upperBound.x, size.x);
    m_offset.y = keepInside(m_offset.y, view.lowerBound.y, view.upperBound.y, size.y);
}

void CWorldView::animCamera(unsigned ms)
{
    const float step = static_cast<float>(ms) / 1000.0f * SCALE_EASING_PER_SECOND;
    m_scale.x = easeToward(m_scale.x, m_targetScale.x, step);
    m_scale.y = easeToward(m_scale.y, m_targetScale.y, step);
    adjustCamera();
}

void CWorldView::repositionCamera()
{
    if (m_world == nullptr || m_world->getStartPointUid() < 0)
        return;
    CEntity* start = m_world->getEntity(static_cast<unsigned>(m_world->getStartPointUid()));
    if (start == nullptr || start->getBody() == nullptr)
        return;
    const b2Vec2 p = start->getBody()->GetPosition();
    lookAt(p.x, p.y, m_zoomLevels[m_zoomLevel]);
}

void CWorldView::getWorldScale(float& sx, float& sy) const
{
    sx = m_scale.x;
    sy = m_scale.y;
}

void CWorldView::getWorldOffset(float& x, float& y) const
{
    x = m_offset.x;
    y = m_offset.y;
}

void CWorldView::getCameraCenter(float& x, float& y) const
{
    x = m_geom.w / 2.0f + m_offset.x;
    y = m_geom.h / 2.0f + m_offset.y;
}

void CWorldView::getScreenCoords(float wx, float wy, float& sx, float& sy) const
{
    sx = (wx - m_offset.x) * m_scale.x + m_geom.w / 2.0f;
    sy = (wy - m_offset.y) * m_scale.y + m_geom.h / 2.0f;
}

void CWorldView::getWorldCoords(int x, int y, float& wx, float& wy) const
{
    const QVX::CRect abs = getAbsGeom();
    const int lx = truncToInt(static_cast<float>(x) - abs.x);
    const int ly = truncToInt(static_cast<float>(y) - abs.y);
    wx = (static_cast<float>(lx) - m_geom.w / 2.0f) / m_scale.x + m_offset.x;
    wy = (static_cast<float>(ly) - m_geom.h / 2.0f) / m_scale.y + m_offset.y;
}

// Picking

b2Fixture* CWorldView::getShapeAt(float x, float y)
{
    if (m_world == nullptr)
        return nullptr;
    const b2Vec2 p(x, y);
    std::vector<b2Fixture*> shapes;
    m_world->getShapesAtPoint(p, shapes);
    return nearest(shapes, [&p](b2Fixture* shape) {
        const b2Body* body = shape->GetBody();
        if (shape->GetType() == b2Shape::e_circle) {
            const auto* circle = static_cast<const b2CircleShape*>(shape->GetShape());
            return (body->GetWorldPoint(circle->m_p) - p).LengthSquared();
        }
        if (shape->GetType() == b2Shape::e_polygon) {
            const auto* polygon = static_cast<const b2PolygonShape*>(shape->GetShape());
            return (body->GetWorldPoint(polygon->m_centroid) - p).LengthSquared();
        }
        return 0.0f;
    });
}

b2Fixture* CWorldView::getShapeAtMouse(int x, int y)
{
    float wx = 0.0f;
    float wy = 0.0f;
    getWorldCoords(x, y, wx, wy);
    return getShapeAt(wx, wy);
}

CEntity* CWorldView::getEntityAt(float x, float y)
{
    if (m_world == nullptr)
        return nullptr;
    const b2Vec2 p(x, y);
    std::map<unsigned, CEntity*> found;
    m_world->getEntitiesAtPoint(p, found);
    std::vector<CEntity*> entities;
    for (const auto& entry : found)
        entities.push_back(entry.second);
    return nearest(entities, [&p](CEntity* entity) { return (entity->getBody()->GetPosition() - p).LengthSquared(); });
}

CEntity* CWorldView::getEntityAtMouse(int x, int y)
{
    float wx = 0.0f;
    float wy = 0.0f;
    getWorldCoords(x, y, wx, wy);
    return getEntityAt(wx, wy);
}

// Running the world

void CWorldView::play()
{
    if (!isEditing(m_world))
        return;
    // A stroke still being drawn rides too; its drag's end then finds the
    // world running and adds nothing.
    if (isDrawingTool(m_tool))
        commitStroke();
    m_points.clear();
    deleteLabels();
    m_world->reset();
    m_world->play();
    if (m_countAttempts)
        ++m_attempts;
}

void CWorldView::pause()
{
    if (m_world != nullptr && m_world->getState() == WS_RUNNING)
        m_world->togglePause();
}

void CWorldView::unPause()
{
    if (m_world != nullptr && m_world->getState() == WS_PAUSED)
        m_world->togglePause();
}

// Mouse routing

b2Vec2 CWorldView::eventWorldPoint(const SEvent& e) const
{
    int x = 0;
    int y = 0;
    if (e.event.type == SDL_MOUSEMOTION) {
        x = e.event.motion.x;
        y = e.event.motion.y;
    } else if (e.event.type == SDL_MOUSEBUTTONDOWN || e.event.type == SDL_MOUSEBUTTONUP) {
        x = e.event.button.x;
        y = e.event.button.y;
    }
    b2Vec2 p;
    getWorldCoords(x, y, p.x, p.y);
    return p;
}

bool CWorldView::mouseDown(const SEvent& e)
{
    if (m_panning || m_rightErasing)
        return false;
    m_downPos = eventWorldPoint(e);
    const bool leftHeld = (CMouseState::buttons() & SDL_BUTTON(SDL_BUTTON_LEFT)) != 0;
    switch (e.event.button.button) {
    case SDL_BUTTON_MIDDLE:
        if (!m_panAllowed || leftHeld)
            return false;
        m_panning = true;
        return true;
    case SDL_BUTTON_RIGHT:
        if (!m_rightEraseAllowed || leftHeld)
            return false;
        m_rightErasing = true;
        return true;
    default:
        if (m_tool == TOOL_ERASER)
            eraseAt(m_downPos.x, m_downPos.y);
        return true;
    }
}

bool CWorldView::mouseHere(const SEvent&)
{
    const Uint8 held = CMouseState::buttons();
    if ((held & SDL_BUTTON(SDL_BUTTON_MIDDLE)) == 0)
        m_panning = false;
    if ((held & SDL_BUTTON(SDL_BUTTON_RIGHT)) == 0)
        m_rightErasing = false;
    return true;
}

bool CWorldView::dragStart(const SEvent& e)
{
    m_dragPos = eventWorldPoint(e);
    if (m_panning || m_rightErasing)
        return true;
    if (isDrawingTool(m_tool)) {
        if (isEditing(m_world)) {
            m_points.clear();
            m_points.push_back(m_downPos);
            m_points.push_back(m_dragPos);
        }
        return true;
    }
    return m_tool == TOOL_ERASER || m_tool == TOOL_HAND;
}

bool CWorldView::dragMove(const SEvent& e)
{
    m_dragPos = eventWorldPoint(e);
    if (m_panning) {
        pan(e);
        return true;
    }
    if (m_rightErasing) {
        eraseAt(m_dragPos.x, m_dragPos.y);
        return true;
    }
    switch (m_tool) {
    case TOOL_PEN:
        // A stroke exists only when its drag started while editing.
        if (isEditing(m_world) && !m_points.empty())
            m_points.push_back(m_dragPos);
        return true;
    case TOOL_ACCEL:
    case TOOL_DECEL:
        if (isEditing(m_world) && m_points.size() >= 2)
            m_points[1] = m_dragPos;
        return true;
    case TOOL_ERASER:
        eraseAt(m_dragPos.x, m_dragPos.y);
        return true;
    case TOOL_HAND:
        pan(e);
        return true;
    default:
        return false;
    }
}

void CWorldView::pan(const SEvent& e)
{
    if (e.event.type != SDL_MOUSEMOTION)
        return;
    setWorldOffset(m_offset.x - static_cast<float>(e.event.motion.xrel) / m_scale.x,
                   m_offset.y - static_cast<float>(e.event.motion.yrel) / m_scale.y);
}

bool CWorldView::dragFail(const SEvent&)
{
    if (m_panning || m_rightErasing) {
        m_panning = false;
        m_rightErasing = false;
    } else if (isDrawingTool(m_tool)) {
        commitStroke();
    }
    CWidget::st_dragOrigin = nullptr;
    m_points.clear();
    return true;
}

void CWorldView::commitStroke()
{
    // An empty or one-point stroke (a drag begun outside editing, Escape with
    // no drag) is no track.
    if (!isEditing(m_world) || m_points.size() < 2)
        return;
    CEntity* track = nullptr;
    int type = CMD_DRAW_TRACK;
    if (m_tool == TOOL_PEN) {
        STrackParms parms;
        parms.spriteFile = "imagenes/track.xml";
        parms.bodyDef.position = m_downPos;
        parms.bodyDef.allowSleep = true;
        parms.points = m_points;
        track = m_world->createEntity(&parms);
    } else {
        SAccelTrackParms parms;
        parms.spriteFile = m_tool == TOOL_ACCEL ? "imagenes/trackA.xml" : "imagenes/trackD.xml";
        parms.bodyDef.position = m_downPos;
        parms.bodyDef.allowSleep = true;
        parms.points = m_points;
        if (m_tool == TOOL_DECEL)
            parms.factor = DECEL_FACTOR;
        type = m_tool == TOOL_ACCEL ? CMD_DRAW_ACCEL : CMD_DRAW_DECEL;
        track = m_world->createEntity(&parms);
    }
    Command command;
    command.type = type;
    command.data.set<unsigned>("id", track->getUid());
    m_commands.push_front(command);
    m_countAttempts = true;
}

// Editing

void CWorldView::eraseAt(float x, float y)
{
    if (!isEditing(m_world))
        return;
    b2Fixture* shape = getShapeAt(x, y);
    auto* track = dynamic_cast<CTrack*>(CEntity::fromShape(shape));
    const CTrack::SSegmentInfo* segment = CTrack::segmentOf(shape);
    if (track == nullptr || segment == nullptr)
        return;
    const unsigned index = static_cast<unsigned>(segment - track->getSegments().data());
    track->setDeletedSegment(index, true);
    Command command;
    command.type = CMD_DELETE;
    command.data.set<unsigned>("id", track->getUid());
    command.data.set<unsigned>("segment", index);
    // A track without segments is removed by the world at its next step:
    // keep what re-creates it.
    if (!track->isAlive()) {
        if (auto* accel = dynamic_cast<CAccelTrack*>(track))
            command.data.set<SAccelTrackParms>("accel_parms", accel->getAccelParms());
        else
            command.data.set<STrackParms>("track_parms", track->getTrackParms());
    }
    m_countAttempts = true;
    m_commands.push_front(command);
}

void CWorldView::undoDelete(const Command& command)
{
    unsigned id = 0;
    unsigned segment = 0;
    if (!command.data.get<unsigned>("id", id) || !command.data.get<unsigned>("segment", segment))
        throw CException(-1, "CWorldView::undo DELETE Command data invalid\n");
    if (CEntity* entity = m_world->getEntity(id)) {
        auto* track = dynamic_cast<CTrack*>(entity);
        if (track == nullptr)
            throw CException(-1, "CWorldView::undo DELETE Entity %d not a track\n", id);
        track->setDeletedSegment(segment, false);
        return;
    }
    CEntity* created = nullptr;
    STrackParms trackParms;
    SAccelTrackParms accelParms;
    if (command.data.get<STrackParms>("track_parms", trackParms))
        created = m_world->createEntity(&trackParms);
    else if (command.data.get<SAccelTrackParms>("accel_parms", accelParms))
        created = m_world->createEntity(&accelParms);
    auto* track = dynamic_cast<CTrack*>(created);
    if (track == nullptr)
        return;
    // The other segments come back as the older records of this track are undone.
    track->setDeletedAllSegments(true);
    track->setDeletedSegment(segment, false);
    for (Command& older : m_commands) {
        unsigned olderId = 0;
        if (older.data.get<unsigned>("id", olderId) && olderId == id)
            older.data.set<unsigned>("id", track->getUid());
    }
}

bool CWorldView::undo()
{
    if (m_commands.empty() || m_world == nullptr)
        return false;
    Command& command = m_commands.front();
    switch (command.type) {
    case CMD_DRAW_TRACK:
    case CMD_DRAW_ACCEL:
    case CMD_DRAW_DECEL: {
        unsigned id = 0;
        if (!command.data.get<unsigned>("id", id))
            throw CException(-1, "CWorldView::undo DRAW Command data invalid \n");
        m_world->destroyEntity(id);
        break;
    }
    case CMD_DELETE:
        undoDelete(command);
        break;
    default:
        break;
    }
    m_countAttempts = true;
    m_commands.pop_front();
    return true;
}

// Floating labels

bool CWorldView::cleanLabel(const SEvent& e)
{
    auto it = std::find(m_labels.begin(), m_labels.end(), e.widget);
    if (it != m_labels.end()) {
        CWidget* label = *it;
        m_labels.erase(it);
        // The widget's destructor drops its other animations.
        deleteTree(label);
    }
    return true;
}

void CWorldView::deleteLabels()
{
    std::vector<CWidget*> labels;
    labels.swap(m_labels);
    for (CWidget* label : labels)
        deleteTree(label);
}

void CWorldView::launchFloatingLabels(const b2Vec2& cabin)
{
    CWidget* parent = getParent();
    if (parent == nullptr)
        return;
    CAnimManagerNG* anims = CAnimManagerNG::getInstance();
    for (unsigned i = 0; i < FLOATING_SLOTS; ++i) {
        const float x = cabin.x + FLOAT_X - FLOAT_SLOT_STEP * static_cast<float>(i);
        const float y1 = cabin.y + FLOAT_Y_FROM;
        const float y2 = cabin.y + FLOAT_Y_TO;

        CWidget* score = parent->getWidget("masuno" + std::to_string(i));
        if (score != nullptr && score->isVisible()) {
            score->setVisible(false);
            if (auto* source = dynamic_cast<CLabel*>(score)) {
                CLabel* label = new CLabel(source->getGeom(), source->getText(), source->getFont(), source->getColor(),
                                           0, CLabel::ELA_LEFT, CLabel::ELV_TOP);
                label->subscribeEvent(EV_ANIM_END, MakeEventWrapper(&CWorldView::cleanLabel, this, nullptr));
                m_labels.push_back(label);
                anims->addAnimation(CPosAnim(label, x, x, y1, y2, LABEL_MS, false));
                anims->addAnimation(CAlphaAnim(label, 255, 0, LABEL_MS));
            }
        }

        CWidget* face = parent->getWidget("caraanim" + std::to_string(i + 1));
        if (face != nullptr && face->isVisible()) {
            face->setVisible(false);
            if (CWidget* copy = CResourceLoader::createGUIFromXML("", FACES_FILE)) {
                copy->setCurrentFrame(face->getCurrentFrame());
                copy->subscribeEvent(EV_ANIM_END, MakeEventWrapper(&CWorldView::cleanLabel, this, nullptr));
                m_labels.push_back(copy);
                anims->addAnimation(CPosAnim(copy, x, x, y1, y2, FACE_RISE_MS, false));
                anims->addAnimation(CAlphaAnim(copy, 255, 255, FACE_HOLD_MS));
                anims->addAnimation(CAlphaAnim(copy, 255, 0, FACE_FADE_MS));
            }
        }
    }
}

// Drawing

void CWorldView::chooseCursor()
{
    if (m_world->getState() != WS_EDITING) {
        setCursor(CURSOR_RUNNING);
        return;
    }
    unsigned k = static_cast<unsigned>(m_tool);
    if (m_panning)
        k = TOOL_HAND;
    else if (m_rightErasing)
        k = TOOL_ERASER;
    setCursor(k < 8 ? toolCursorIndexes[k] : 0);
}

void CWorldView::draw()
{
    if (!m_visible)
        return;
    // Checked before anything is pushed, so that a throw leaves the GL state alone.
    if (m_world != nullptr && (m_world->getState() < WS_EDITING || m_world->getState() > WS_SUCCESS))
        throw CException(-1, "CWorldView::draw Unknow world state !\n");
    preDraw();
    drawBackground();
    if (m_world != nullptr) {
        chooseCursor();
        if (m_world->getState() == WS_RUNNING && m_followCamera) {
            const b2Vec2 cabin = m_world->getTriskelionPos();
            lookAt(cabin.x, cabin.y, m_zoomLevels[m_zoomLevel]);
        }
        drawPhysWorld();
    }
    drawSubWidgets();
    postDraw();
}

void CWorldView::drawLayer(CWidget* layer, int shift)
{
    if (layer == nullptr)
        return;
    const QVX::CRect geom = layer->getGeom();
    layer->setVisible(true);
    layer->setPosicion(geom.x - static_cast<float>(shift), geom.y);
    layer->draw();
    layer->setPosicion(geom.x, geom.y);
    layer->setVisible(false);
}

void CWorldView::drawPhysWorld()
{
    if (m_world == nullptr)
        return;
    const EWorldState state = m_world->getState();
    const b2Vec2 size = worldSize();
    float cx = 0.0f;
    float cy = 0.0f;
    getCameraCenter(cx, cy);
    const int centre = truncToInt(cx);

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(m_geom.w / 2.0f - m_offset.x * m_scale.x, m_geom.h / 2.0f - m_offset.y * m_scale.y, 0.0f);
    glScalef(m_scale.x, m_scale.y, 1.0f);

    if (m_background != nullptr) {
        m_background->setPosicion(0.0f, 0.0f);
        m_background->setSize(size.x, size.y);
        m_background->draw();
        for (unsigned k = PARALLAX_LAYERS; k >= 1; --k) {
            CWidget* layer = m_background->getWidgetRecursive("layer" + std::to_string(k));
            drawLayer(layer, k == PARALLAX_LAYERS ? 0 : centre / static_cast<int>(k + 1));
        }
    }

    if (state == WS_EDITING && m_editOverlay != nullptr) {
        m_editOverlay->setPosicion(0.0f, 0.0f);
        m_editOverlay->setSize(size.x, size.y);
        m_editOverlay->draw();
    }

    std::vector<CEntity*> entities;
    entities.reserve(m_world->getEntities().size());
    for (const auto& entry : m_world->getEntities())
        entities.push_back(entry.second.get());
    const float t = static_cast<float>(m_world->getStepAccumulator()) / 1000.0f;
    for (CEntity* entity : entities)
        entity->draw(t);

    for (CWidget* label : m_labels)
        label->draw();

    launchFloatingLabels(m_world->getTriskelionPos());

    if (m_background != nullptr) {
        m_background->setPosicion(0.0f, 0.0f);
        m_background->setSize(size.x, size.y);
        for (unsigned k = 0; k < FOREGROUND_LAYERS; ++k) {
            CWidget* layer = m_background->getWidgetRecursive("overlayer" + std::to_string(k));
            drawLayer(layer, k < FOREGROUND_PARALLAX_LAYERS ? centre / static_cast<int>(k + 1) : 0);
        }
    }

    drawStroke();

    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void CWorldView::drawStroke()
{
    if (m_panning || m_rightErasing || !isDrawingTool(m_tool) || m_points.size() < 2)
        return;
    const SDL_Color colour = m_tool == TOOL_PEN ? PEN_COLOUR : m_tool == TOOL_ACCEL ? ACCEL_COLOUR : DECEL_COLOUR;
    for (size_t i = 0; i + 1 < m_points.size(); ++i) {
        const b2Vec2 from = m_points[i];
        b2Vec2 to = m_points[i + 1];
        if (m_tool != TOOL_PEN) {
            b2Vec2 d = to - from;
            const float length = d.Length();
            if (length > ACCEL_PREVIEW_LENGTH) {
                if (length >= FLT_EPSILON)
                    d *= 1.0f / length;
                to = from + ACCEL_PREVIEW_LENGTH * d;
            }
        }
        DrawUtils::drawVec(from, to, colour);
    }
}

} // namespace Zarvoline
