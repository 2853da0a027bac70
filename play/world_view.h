#pragma once

#include <deque>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "core/data_store.h"
#include "gui/widget.h"
#include "gui/widget_tree.h"
#include "play/camera.h"
#include "play/track_editor.h"

namespace Zarvoline
{

class CEntity;
class CWorld;

// The widget in which the level's world is shown and edited: a camera (scale
// and centre in world units over a ladder of zoom levels) kept inside the
// world box, picking, the drawing tools with their undo history, running the
// world, and the world's drawing. The world is not owned; without one every
// world-dependent operation does nothing. The camera is a CCamera over the
// widget's size and the world box, the tools a CTrackEditor; the drawing is
// in world_view_draw.cpp.
//
// Camera: a world point (wx, wy) is drawn at widget-local
// ((wx - offset.x) * scale.x + w / 2, (wy - offset.y) * scale.y + h / 2).
class CWorldView : public CWidget
{
public:
    // The editing tools and undo records, as the track editor names them.
    typedef CTrackEditor::ETool ETool;
    static constexpr ETool TOOL_PEN = CTrackEditor::TOOL_PEN;
    static constexpr ETool TOOL_ACCEL = CTrackEditor::TOOL_ACCEL;
    static constexpr ETool TOOL_DECEL = CTrackEditor::TOOL_DECEL;
    static constexpr ETool TOOL_ERASER = CTrackEditor::TOOL_ERASER;
    static constexpr ETool TOOL_HAND = CTrackEditor::TOOL_HAND;
    static constexpr ETool TOOL_NONE = CTrackEditor::TOOL_NONE;
    typedef CTrackEditor::ECommandType ECommandType;
    static constexpr ECommandType CMD_DRAW_TRACK = CTrackEditor::CMD_DRAW_TRACK;
    static constexpr ECommandType CMD_DRAW_ACCEL = CTrackEditor::CMD_DRAW_ACCEL;
    static constexpr ECommandType CMD_DRAW_DECEL = CTrackEditor::CMD_DRAW_DECEL;
    static constexpr ECommandType CMD_DELETE = CTrackEditor::CMD_DELETE;
    typedef CTrackEditor::Command Command;

    static constexpr unsigned ZOOM_LEVELS = CCamera::ZOOM_LEVELS;
    // The top of the zoom ladder, screen units per world unit.
    static const float maxZoom;
    // Cursor frame per tool value while editing; CURSOR_RUNNING in any other state.
    static const unsigned toolCursorIndexes[8];
    static constexpr unsigned CURSOR_RUNNING = 7;
    // Screen units per world unit per second at which the scale eases.
    static constexpr float SCALE_EASING_PER_SECOND = CCamera::SCALE_EASING_PER_SECOND;
    static constexpr float ACCEL_PREVIEW_LENGTH = CTrackEditor::ACCEL_PREVIEW_LENGTH;
    // The child shown for a while when a stroke is refused for want of room
    // at the track proxy limit (none: nothing is shown).
    static constexpr const char* NO_ROOM_NOTICE = "aviso_sin_sitio";

    // Draggable and clipping; the world is not owned and may be null. Loads
    // "imagenes/editOverlay.xml".
    CWorldView(const QVX::CRect& geom, CFrameSprite* sprite, int z, CWorld* world);
    // Deletes the floating labels, the background and the edit overlay.
    ~CWorldView() override;

    // Attaches a world (null only detaches): fitted zoom ladder, attempts 0,
    // the world's background, its initial zoom level.
    void setWorld(CWorld* world);
    CWorld* getWorld() const { return m_world; }
    // Loads "backgrounds/<name>.xml"; none when it does not load.
    void setBackground(std::string name);

    // Camera.
    void calcZoomLevels();
    bool zoomIn(const SEvent& e);
    bool zoomOut(const SEvent& e);
    // The target scale; the current scale eases toward it in animCamera.
    void setWorldScale(float sx, float sy);
    void setWorldOffset(float x, float y);
    void lookAt(float x, float y, float scale);
    // The visible rectangle in world units.
    b2AABB calcViewAABB() const;
    // Keeps the visible rectangle inside the world box; on an axis where the
    // world is smaller than the view, the world is centred.
    void adjustCamera();
    // Eases the scale; while the world runs or the camera eases, what is
    // shown changes every frame (the widget marks itself changed).
    void animCamera(unsigned ms);
    bool isMoving() const;
    // Looks at the start point at the current zoom level.
    void repositionCamera();
    void getWorldScale(float& sx, float& sy) const;
    void getWorldOffset(float& x, float& y) const;
    // (w / 2 + offset.x, h / 2 + offset.y): the parallax reference.
    void getCameraCenter(float& x, float& y) const;

    // World point to widget-local position.
    void getScreenCoords(float wx, float wy, float& sx, float& sy) const;
    // Logical screen position (as events carry it) to world point.
    void getWorldCoords(int x, int y, float& wx, float& wy) const;

    // Picking: the shape whose centre is nearest the point, the entity whose
    // body is nearest; null for none or without a world.
    b2Fixture* getShapeAt(float x, float y);
    b2Fixture* getShapeAtMouse(int x, int y);
    CEntity* getEntityAt(float x, float y);
    CEntity* getEntityAtMouse(int x, int y);

    // Running the world. play commits the stroke being drawn first.
    void play();
    void pause();
    void unPause();

    // Mouse routing (true = handled).
    bool mouseDown(const SEvent& e);
    bool mouseHere(const SEvent& e);
    bool dragStart(const SEvent& e);
    bool dragMove(const SEvent& e);
    // Ends any drag; commits the stroke of a drawing tool (one the world has
    // no room for is dropped, with the no-room notice). Also called by the
    // play screen on Escape.
    bool dragFail(const SEvent& e);
    // End of an animation of a floating label: deletes it.
    bool cleanLabel(const SEvent& e);
    // End of the no-room notice's showing: hides it.
    bool hideNotice(const SEvent& e);

    // Editing.
    bool undo();
    void eraseAt(float x, float y);

    void draw() override;
    void drawPhysWorld();
    // Turns the parent's visible "masuno" + 0..3 and "caraanim" + 1..4 into
    // floating widgets that rise over the cabin at cabin; the sources are
    // hidden. Called by drawPhysWorld.
    void launchFloatingLabels(const b2Vec2& cabin);

    // Settings the play screen and the toolbar change.
    ETool getTool() const { return m_editor.getTool(); }
    void setTool(ETool tool) { m_editor.setTool(tool); }
    void setPanAllowed(bool allowed) { m_panAllowed = allowed; }
    void setRightEraseAllowed(bool allowed) { m_rightEraseAllowed = allowed; }
    void setZoomAllowed(bool allowed) { m_zoomAllowed = allowed; }
    bool isPanAllowed() const { return m_panAllowed; }
    bool isRightEraseAllowed() const { return m_rightEraseAllowed; }
    bool isZoomAllowed() const { return m_zoomAllowed; }
    bool getCountAttempts() const { return m_countAttempts; }
    void setCountAttempts(bool count) { m_countAttempts = count; }
    unsigned getAttempts() const { return m_attempts; }
    void setAttempts(unsigned attempts) { m_attempts = attempts; }
    bool getFollowCamera() const { return m_followCamera; }
    void setFollowCamera(bool follow) { m_followCamera = follow; }
    // Empties the undo history (a loaded solution starts a new one).
    void clearCommands() { m_editor.clearCommands(); }

    // State, for the screens and tests.
    bool isPanning() const { return m_panning; }
    bool isRightErasing() const { return m_rightErasing; }
    const std::vector<b2Vec2>& getPoints() const { return m_editor.getPoints(); }
    const std::deque<Command>& getCommands() const { return m_editor.getCommands(); }
    const std::vector<CWidget*>& getLabels() const { return m_labels; }
    unsigned getZoomLevel() const { return m_camera.getZoomLevel(); }
    float getZoomLevelValue(unsigned i) const { return m_camera.getZoomLevelValue(i); }
    b2Vec2 getTargetScale() const { return m_camera.getTargetScale(); }
    b2Vec2 getDownPos() const { return m_downPos; }
    b2Vec2 getDragPos() const { return m_dragPos; }
    CWidget* getBackground() const { return m_background.get(); }
    CWidget* getEditOverlay() const { return m_editOverlay.get(); }

private:
    // The world point of a mouse event.
    b2Vec2 eventWorldPoint(const SEvent& e) const;
    // Commits the stroke of a drawing tool; one refused for want of room
    // shows the no-room notice.
    void commitStroke();
    void showNoRoomNotice();
    void pan(const SEvent& e);
    // The camera over the widget's current size and the world's box.
    CCamera& camera() const;
    // Applies move to the camera; marks the widget changed when the offset
    // or the target scale moved.
    template <typename Move> void moveCamera(Move move);
    void deleteLabels();
    void chooseCursor();
    // The camera centre's x, truncated: the parallax reference of the layers.
    int parallaxCentre() const;
    // Draws a layer of the background shifted left by shift, visible only for it.
    void drawLayer(CWidget* layer, int shift);
    void drawStroke();
    // W and H: the world box's upper corner.
    b2Vec2 worldSize() const;

    // Background layers "layer1".."layer5" behind the world and "overlayer0"..
    // "overlayer9" in front of it.
    static constexpr unsigned PARALLAX_LAYERS = 5;
    static constexpr unsigned FOREGROUND_LAYERS = 10;

    bool m_panAllowed = true;
    bool m_rightEraseAllowed = true;
    bool m_zoomAllowed = true;
    bool m_panning = false;
    bool m_rightErasing = false;
    CWorld* m_world;
    bool m_countAttempts = false;
    unsigned m_attempts = 0;
    bool m_followCamera = true;
    b2Vec2 m_downPos = b2Vec2(0.0f, 0.0f);
    b2Vec2 m_dragPos = b2Vec2(0.0f, 0.0f);
    // Mutable: the widget's size and the world box are set on it before use.
    mutable CCamera m_camera;
    CTrackEditor m_editor;
    WidgetTreePtr m_background;
    WidgetTreePtr m_editOverlay;
    // Owned; each deleted by cleanLabel or when a run starts.
    std::vector<CWidget*> m_labels;
};

} // namespace Zarvoline
