/*
 * Turns wheel, press and drag events into camera moves and track edits, and starts, pauses and
 * picks in the world. The constructor subscribes the handlers: a press stores its world point, the
 * drag's start opens a stroke from there, its moves extend it and its end commits it. Two flags
 * for the middle and right buttons outrank the selected tool while they are set. The editor holds
 * its own world pointer, so both pointers must change together. Committing, erasing and undoing
 * all raise the flag that makes later runs count as attempts.
 */
#include "play/world_view.h"

#include <algorithm>
#include <cfloat>
#include <map>

#include "gui/alpha_anim.h"
#include "gui/anim_manager.h"
#include "gui/event_wrapper.h"
#include "gui/label.h"
#include "gui/mouse_state.h"
#include "gui/pos_anim.h"
#include "gui/resource_loader.h"
#include "gui/sequence_anim.h"
#include "world/entity.h"
#include "world/world.h"

namespace Zarvoline
{

const float CWorldView::maxZoom = CCamera::MAX_ZOOM;
// Indexed by the numeric tool value, so the entries must stay in the order of CTrackEditor::ETool.
const unsigned CWorldView::toolCursorIndexes[8] = {2, 3, 4, 5, 6, 0, 0, 0};

namespace
{

const char* const EDIT_OVERLAY_FILE = "imagenes/editOverlay.xml";
const char* const FACES_FILE = "imagenes/pasajeros/pasajeros.xml";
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
// The notice that a stroke got no room: shown, then faded out.
const unsigned NOTICE_HOLD_MS = 3000;
const unsigned NOTICE_FADE_MS = 1000;

bool isEditing(const CWorld* world)
{
    return world != nullptr && world->getState() == WS_EDITING;
}

void deleteTree(CWidget* w)
{
    SWidgetTreeDeleter()(w);
}

// The candidate of least distance; the first one wins ties.
template <typename T, typename Distance> T* nearest(const std::vector<T*>& candidates, Distance distance)
{
    T* best = nullptr;
    float bestDistance = FLT_MAX;
    for (T* candidate : candidates) {
        const float d = distance(candidate);
        // The null test lets the first candidate in whatever its distance, so a list of non-null
        // candidates gives null only when it is empty.
        if (best == nullptr || d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace

// Attaches the world without the rest of what setWorld does: no zoom ladder is fitted and no
// background is loaded here.
CWorldView::CWorldView(const QVX::CRect& geom, CFrameSprite* sprite, int z, CWorld* world)
    : CWidget(geom, sprite, z), m_world(world)
{
    m_editor.setWorld(world);
    setDraggable(true);
    setClipping(true);
    subscribeEvent(EV_WHEEL_UP, MakeEventWrapper(&CWorldView::zoomIn, this, nullptr));
    subscribeEvent(EV_WHEEL_DOWN, MakeEventWrapper(&CWorldView::zoomOut, this, nullptr));
    subscribeEvent(EV_MOUSE_DOWN, MakeEventWrapper(&CWorldView::mouseDown, this, nullptr));
    subscribeEvent(EV_DRAG_START, MakeEventWrapper(&CWorldView::dragStart, this, nullptr));
    subscribeEvent(EV_DRAG_MOVE, MakeEventWrapper(&CWorldView::dragMove, this, nullptr));
    // The normal end of a drag arrives here as well, so dragFail is where a finished stroke gets
    // committed.
    subscribeEvent(EV_DRAG_END, MakeEventWrapper(&CWorldView::dragFail, this, nullptr));
    // The held buttons are polled on each tick, so a flag is dropped even when the release itself
    // happens outside the widget.
    subscribeEvent(EV_TICK, MakeEventWrapper(&CWorldView::mouseHere, this, nullptr));
    m_editOverlay.reset(CResourceLoader::createGUIFromXML("", EDIT_OVERLAY_FILE));
}

CWorldView::~CWorldView()
{
    // m_labels holds raw pointers, so its widgets need deleting by hand; the background and the
    // overlay go with their own members.
    deleteLabels();
}

// World and background

void CWorldView::setWorld(CWorld* world)
{
    m_world = world;
    m_editor.setWorld(world);
    if (m_world == nullptr)
        return;
    // Comes after m_world is set, because camera() takes the box from it, and before an initial
    // level is chosen from the ladder.
    calcZoomLevels();
    m_attempts = 0;
    setBackground(m_world->getParams().background);
    const int32_t initialZoom = m_world->getParams().initialZoom;
    // A negative value keeps the current level and leaves the camera where it is; 0 is a real
    // level.
    if (initialZoom >= 0) {
        m_camera.setZoomLevel(static_cast<unsigned>(initialZoom));
        repositionCamera();
    }
}

void CWorldView::setBackground(std::string name)
{
    // Frees the old tree before the new one loads, so the two are not in memory together.
    m_background.reset();
    m_background.reset(CResourceLoader::createGUIFromXML("", "backgrounds/" + name + ".xml"));
    if (m_background == nullptr)
        return;
    // The layers are laid out for a world as high as the tree's root; in a
    // world of another height they keep their distance from its bottom, but
    // for those laid against the top. They are drawn one by one around the
    // world; the tree's own drawing skips them.
    const float drop = m_world != nullptr ? worldSize().y - m_background->getGeom().h : 0.0f;
    // With a root 600 high and a world 800 high, drop is 200: a layer at y 450 goes to 650, still
    // 150 above the bottom, while one at y 0 stays. A lower world gives a negative drop.
    const auto place = [drop](CWidget* layer) {
        if (layer == nullptr)
            return;
        const QVX::CRect geom = layer->getGeom();
        if (geom.y > 0.0f)
            layer->setPosicion(geom.x, geom.y + drop);
        layer->setVisible(false);
    };
    // Background layers are numbered from 1 and foreground ones from 0. A number that the tree
    // lacks is passed over by place.
    for (unsigned k = 1; k <= PARALLAX_LAYERS; ++k)
        place(m_background->getWidgetRecursive("layer" + std::to_string(k)));
    for (unsigned k = 0; k < FOREGROUND_LAYERS; ++k)
        place(m_background->getWidgetRecursive("overlayer" + std::to_string(k)));
}

b2Vec2 CWorldView::worldSize() const
{
    // The upper corner serves as the size, which holds for a box that starts at (0, 0). The world
    // must not be null; callers test it first.
    return m_world->getParams().worldBox.upperBound;
}

// Camera

CCamera& CWorldView::camera() const
{
    // Refreshed on each call instead of on resize, so a new widget size or world takes effect at
    // the next use. Code that reads m_camera directly skips this.
    m_camera.setView(m_geom.w, m_geom.h);
    if (m_world != nullptr)
        m_camera.setBox(worldSize());
    else
        m_camera.clearBox();
    return m_camera;
}

// Compares the camera before and after the move, so one that ends where it began, such as a zoom
// at the end of the ladder, asks for no redraw. The current scale is not compared: its easing is
// announced by animCamera.
template <typename Move> void CWorldView::moveCamera(Move move)
{
    const b2Vec2 offset = m_camera.getOffset();
    const b2Vec2 target = m_camera.getTargetScale();
    move(camera());
    if (m_camera.getOffset() != offset || m_camera.getTargetScale() != target)
        markChanged();
}

void CWorldView::calcZoomLevels()
{
    moveCamera([](CCamera& c) { c.calcZoomLevels(); });
}

bool CWorldView::zoomIn(const SEvent&)
{
    if (m_zoomAllowed)
        moveCamera([](CCamera& c) { c.zoomIn(); });
    // The wheel event counts as handled even when zooming is not allowed; zoomOut does the same.
    return true;
}

bool CWorldView::zoomOut(const SEvent&)
{
    if (m_zoomAllowed)
        moveCamera([](CCamera& c) { c.zoomOut(); });
    return true;
}

void CWorldView::setWorldScale(float sx, float sy)
{
    moveCamera([sx, sy](CCamera& c) { c.setTargetScale(sx, sy); });
}

void CWorldView::setWorldOffset(float x, float y)
{
    moveCamera([x, y](CCamera& c) { c.setOffset(x, y); });
}

void CWorldView::lookAt(float x, float y, float scale)
{
    moveCamera([x, y, scale](CCamera& c) { c.lookAt(x, y, scale); });
}

bool CWorldView::isMoving() const
{
    return (m_world != nullptr && m_world->getState() == WS_RUNNING) || !m_camera.isAtRest();
}

b2AABB CWorldView::calcViewAABB() const
{
    return camera().viewAABB();
}

void CWorldView::adjustCamera()
{
    camera().keepInside();
}

void CWorldView::animCamera(unsigned ms)
{
    camera().ease(ms);
    if (isMoving())
        markChanged();
}

void CWorldView::repositionCamera()
{
    // A negative uid means there is no start point. It is ruled out before the cast, which would
    // turn -1 into a huge unsigned id.
    if (m_world == nullptr || m_world->getStartPointUid() < 0)
        return;
    CEntity* start = m_world->getEntity(static_cast<unsigned>(m_world->getStartPointUid()));
    if (start == nullptr || start->getBody() == nullptr)
        return;
    const b2Vec2 p = start->getBody()->GetPosition();
    lookAt(p.x, p.y, m_camera.currentZoomValue());
}

void CWorldView::getWorldScale(float& sx, float& sy) const
{
    sx = m_camera.getScale().x;
    sy = m_camera.getScale().y;
}

void CWorldView::getWorldOffset(float& x, float& y) const
{
    x = m_camera.getOffset().x;
    y = m_camera.getOffset().y;
}

void CWorldView::getCameraCenter(float& x, float& y) const
{
    const b2Vec2 c = camera().center();
    x = c.x;
    y = c.y;
}

int CWorldView::parallaxCentre() const
{
    return truncToInt(camera().center().x);
}

void CWorldView::getScreenCoords(float wx, float wy, float& sx, float& sy) const
{
    const b2Vec2 p = camera().toView(b2Vec2(wx, wy));
    sx = p.x;
    sy = p.y;
}

void CWorldView::getWorldCoords(int x, int y, float& wx, float& wy) const
{
    const QVX::CRect abs = getAbsGeom();
    // The widget's corner may be fractional, so the result is cut to a whole widget position: x
    // 105 with the corner at 10.5 gives 94.5, then 94.
    const int lx = truncToInt(static_cast<float>(x) - abs.x);
    const int ly = truncToInt(static_cast<float>(y) - abs.y);
    const b2Vec2 p = camera().toWorld(b2Vec2(static_cast<float>(lx), static_cast<float>(ly)));
    wx = p.x;
    wy = p.y;
}

// Picking

b2Fixture* CWorldView::getShapeAt(float x, float y)
{
    if (m_world == nullptr)
        return nullptr;
    const b2Vec2 p(x, y);
    std::vector<b2Fixture*> shapes;
    m_world->getShapesAtPoint(p, shapes);
    // Where shapes overlap, the one whose centre is nearest wins. Circle and polygon centres are
    // stored in body coordinates, hence GetWorldPoint; squared lengths give the same order without
    // a root.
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
        // Any other shape type counts as distance 0, so it beats circles and polygons that are not
        // centred exactly on the point.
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
    // The map is walked in ascending key order, so of two entities equally near, the one with the
    // lower key is picked.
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
    // A running or paused world is left alone; a run starts only from editing.
    if (!isEditing(m_world))
        return;
    // A stroke still being drawn rides too; its drag's end then finds the
    // world running and adds nothing.
    commitStroke();
    m_editor.clearStroke();
    deleteLabels();
    m_world->reset();
    m_world->play();
    // Runs made before the first edit are free. Nothing here lowers the flag again, so from 0,
    // three runs with one stroke drawn after the first give 2 attempts.
    if (m_countAttempts)
        ++m_attempts;
}

// The world offers only a toggle, so the state is tested first; otherwise a second pause would
// resume the run. unPause guards the opposite way.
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
    // SDL keeps motion and button positions in different union members, so the type decides which
    // to read. Any other event is taken as screen position (0, 0).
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
    // While one of these drags is under way a further press is refused, and m_downPos keeps its
    // value.
    if (m_panning || m_rightErasing)
        return false;
    m_downPos = eventWorldPoint(e);
    // A middle or right press is turned away while the left button is down, so it cannot turn a
    // left drag into a pan or an erase.
    const bool leftHeld = (CMouseState::buttons() & SDL_BUTTON(SDL_BUTTON_LEFT)) != 0;
    switch (e.event.button.button) {
    case SDL_BUTTON_MIDDLE:
        if (!m_panAllowed || leftHeld)
            return false;
        // A flag, not a change of tool: the selected tool is untouched and applies again once the
        // button is up.
        m_panning = true;
        return true;
    case SDL_BUTTON_RIGHT:
        if (!m_rightEraseAllowed || leftHeld)
            return false;
        m_rightErasing = true;
        return true;
    default:
        // Erasing acts on the press itself, so a click without a drag removes a shape too. The
        // drawing tools wait for dragStart.
        if (getTool() == TOOL_ERASER)
            eraseAt(m_downPos.x, m_downPos.y);
        return true;
    }
}

bool CWorldView::mouseHere(const SEvent&)
{
    // Flags are only lowered here; raising them is left to mouseDown.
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
    if (CTrackEditor::isDrawingTool(getTool())) {
        // The stroke starts at the press, not where the drag was recognised, so the distance moved
        // in between is not lost.
        m_editor.beginStroke(m_downPos, m_dragPos);
        return true;
    }
    // With no tool selected the drag is reported as unhandled.
    return getTool() == TOOL_ERASER || getTool() == TOOL_HAND;
}

bool CWorldView::dragMove(const SEvent& e)
{
    m_dragPos = eventWorldPoint(e);
    // Tested before the tool, so a middle-button drag pans even with the pen selected and adds no
    // points to a stroke.
    if (m_panning) {
        pan(e);
        return true;
    }
    if (m_rightErasing) {
        eraseAt(m_dragPos.x, m_dragPos.y);
        return true;
    }
    switch (getTool()) {
    case TOOL_PEN:
    case TOOL_ACCEL:
    case TOOL_DECEL:
        m_editor.moveStroke(m_dragPos);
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
    // The relative movement exists only in motion events.
    if (e.event.type != SDL_MOUSEMOTION)
        return;
    const b2Vec2 offset = m_camera.getOffset();
    const b2Vec2 scale = m_camera.getScale();
    // Subtracting makes the world follow the pointer: 20 to the right at scale 2 lowers offset.x
    // by 10. The current scale is used, not the target, to match what is on screen while a zoom
    // eases.
    setWorldOffset(offset.x - static_cast<float>(e.event.motion.xrel) / scale.x,
                   offset.y - static_cast<float>(e.event.motion.yrel) / scale.y);
}

bool CWorldView::dragFail(const SEvent&)
{
    if (m_panning || m_rightErasing) {
        m_panning = false;
        m_rightErasing = false;
    } else {
        commitStroke();
    }
    // This pointer is shared by all widgets. Clearing it ends the drag even when the call comes
    // from a key with the button still down.
    CWidget::st_dragOrigin = nullptr;
    // Must follow commitStroke, which needs the points that this discards.
    m_editor.clearStroke();
    return true;
}

// Editing

void CWorldView::commitStroke()
{
    if (!CTrackEditor::isDrawingTool(getTool()))
        return;
    switch (m_editor.commitStroke(m_downPos)) {
    case CTrackEditor::STROKE_MADE:
        m_countAttempts = true;
        break;
    case CTrackEditor::STROKE_NO_ROOM:
        showNoRoomNotice();
        break;
    default:
        break;
    }
}

void CWorldView::showNoRoomNotice()
{
    CWidget* notice = getWidget(NO_ROOM_NOTICE);
    if (notice == nullptr)
        return;
    // A notice still fading starts again.
    CAnimManagerNG* anims = CAnimManagerNG::getInstance();
    anims->clearAllWithTarget(notice);
    notice->subscribeEvent(EV_ANIM_END, MakeEventWrapper(&CWorldView::hideNotice, this, nullptr));
    notice->setVisible(true);
    CSequenceAnim showing(notice, false);
    // Running from 255 to 255 serves as a timed wait, and it restores full alpha after an earlier
    // fade. With the fade, the notice lasts 3000 + 1000 = 4000 ms.
    CAlphaAnim hold(notice, 255, 255, NOTICE_HOLD_MS);
    CAlphaAnim fade(notice, 255, 0, NOTICE_FADE_MS);
    // Only the sequence's end hides it.
    hold.setEndNotify(nullptr);
    fade.setEndNotify(nullptr);
    showing.addAnimation(hold);
    showing.addAnimation(fade);
    anims->addAnimation(showing);
}

bool CWorldView::hideNotice(const SEvent& e)
{
    // Hidden and not deleted, because the notice is a child that is shown again at the next
    // refusal.
    if (e.widget != nullptr)
        e.widget->setVisible(false);
    return true;
}

void CWorldView::eraseAt(float x, float y)
{
    if (!isEditing(m_world))
        return;
    // Called for the press and for each drag move, so a sweep takes shapes one at a time. The
    // attempt flag rises only when the editor reports a removal.
    if (m_editor.erase(getShapeAt(x, y)))
        m_countAttempts = true;
}

bool CWorldView::undo()
{
    if (!m_editor.undo())
        return false;
    // Taking an edit back is an edit as well, so the next run counts.
    m_countAttempts = true;
    return true;
}

// Floating labels

bool CWorldView::cleanLabel(const SEvent& e)
{
    // A label carries several animations, so a second end event may arrive for one already
    // deleted. The pointer is only compared with the list, and an unknown one is ignored.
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
    // The list is emptied first, so anything that the deletions set off finds no dangling pointers
    // in it.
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
        // The slots spread leftward: slot 0 is at cabin.x + 30, slot 1 at + 15, slot 2 at 0 and
        // slot 3 at - 15.
        const float x = cabin.x + FLOAT_X - FLOAT_SLOT_STEP * static_cast<float>(i);
        const float y1 = cabin.y + FLOAT_Y_FROM;
        const float y2 = cabin.y + FLOAT_Y_TO;

        CWidget* score = parent->getWidget("masuno" + std::to_string(i));
        if (score != nullptr && score->isVisible()) {
            // Hiding the source makes this happen once per showing; as the call comes with each
            // drawing, a visible source would launch a new label every frame.
            score->setVisible(false);
            if (auto* source = dynamic_cast<CLabel*>(score)) {
                CLabel* label = new CLabel(source->getGeom(), source->getText(), source->getFont(), source->getColor(),
                                           0, CLabel::ELA_LEFT, CLabel::ELV_TOP);
                label->subscribeEvent(EV_ANIM_END, MakeEventWrapper(&CWorldView::cleanLabel, this, nullptr));
                // The label gets no parent: m_labels owns it, and drawPhysWorld draws it in world
                // units, so it pans and zooms with the cabin.
                m_labels.push_back(label);
                anims->addAnimation(CPosAnim(label, x, x, y1, y2, LABEL_MS, false));
                anims->addAnimation(CAlphaAnim(label, 255, 0, LABEL_MS));
            }
        }

        // Faces are numbered from 1 and scores from 0, so slot 0 pairs "masuno0" with "caraanim1".
        CWidget* face = parent->getWidget("caraanim" + std::to_string(i + 1));
        if (face != nullptr && face->isVisible()) {
            face->setVisible(false);
            if (CWidget* copy = CResourceLoader::createGUIFromXML("", FACES_FILE)) {
                // The copy is loaded fresh from the file, so the frame that is showing has to be
                // carried over.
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

} // namespace Zarvoline
