#pragma once

#include <map>
#include <string>
#include <vector>

#include <SDL/SDL_events.h>

#include "core/data_store.h"
#include "gui/event.h"
#include "gui/matrix2d.h"
#include "media/drawable.h"
#include "media/rect.h"
#include "platform/kscommon/exception.h"

class CFrameSprite;
class CScreen;
class IEventWrapper;

// The base of every visible element: a named tree of widgets. Each widget has
// a rectangle in its parent's coordinates, an optional frame sprite drawn by
// one of five draw modes, a rotation (degrees) and scale about its top-left
// corner, optional clipping to its rectangle, a data store, animation names,
// a cursor number and one handler per event type.
//
// Children are kept sorted by z: a smaller z is in front (drawn last, hit
// first). A widget owns its children (deleted by destroyAllWidgets, not by the
// destructor; a WidgetTreePtr does both), its handlers, the animation prototypes named in its animation
// names, and its sprite when told so (setSpriteOwner).
//
// Event routing (handleEvent): handlers return true when they handled an
// event, which stops the routing. A widget that is not bubbling gets each
// mouse and key event before its children, a bubbling one after them. A
// handler must not delete a widget on the path of the event it handles (the
// routing goes on using it); hide it, or destroy it after handleEvent returns.
class CWidget : public IAnimable, public IDrawable
{
public:
    // Draw modes of the sprite.
    enum EDrawMode {
        EDM_FIXED = 0,   // at the sprite's own position (an offset inside the widget)
        EDM_STRETCH = 1, // scaled to fill the rectangle
        EDM_XREPEAT = 2, // tiled along x
        EDM_YREPEAT = 3, // tiled along y
        EDM_XYREPEAT = 4 // tiled along both
    };

    CWidget(const QVX::CRect& geom, CFrameSprite* sprite, int z);
    // Stops the widget's animations, deletes its handlers, the animation
    // prototypes it names and (when owner) its sprite. Children are not
    // deleted: they are left without a parent. The widget leaves its parent,
    // and stops being the widget under the mouse or the drag origin. An
    // animation name that holds another type is logged and left alone.
    ~CWidget() override;

    unsigned getCurrentFrame() const override;
    unsigned getNumFrames() const override;
    // No range check: the frame is kept even when the sprite lacks it.
    bool setCurrentFrame(unsigned f) override;
    void setPosicion(float x, float y) override;
    bool getFlipX() const override;
    bool getFlipY() const override;
    void setFlipX(bool flip) override;
    void setFlipY(bool flip) override;
    // Whether the point (widget coordinates) shows a non-transparent sprite
    // pixel; every point is active without a sprite or when always active.
    virtual bool isActive(int x, int y);
    // The position; the size of the current frame when the sprite has frames,
    // else the stored size.
    virtual QVX::CRect getGeom() const;
    // Only with a sprite; children are not affected.
    void setAlpha(unsigned char a) override;
    // False (nothing changes) for a null child, one that has a parent, or a
    // name already taken; else adds the child under name.
    virtual bool addWidget(CWidget* child, std::string name);
    // Maps a point of the parent's coordinates into this widget's: the exact
    // inverse of the drawing transform.
    virtual QVXMath::Matrix2D getInverseTransform() const;
    // p in this widget's coordinates: visible, inside the stored size, active.
    // A point whose coordinates are not finite is never inside.
    virtual bool inBounds(const QVXMath::Point2D& p);
    virtual void setSpriteOwner(bool owner);
    // Whether the widget may become the widget under the mouse.
    virtual void setFocus(bool focus);
    virtual unsigned getCursor() const;
    virtual void setCursor(unsigned cursor);
    // preDraw, drawBackground, drawSubWidgets, postDraw; nothing when invisible.
    void draw() override;
    // Children from the back (largest z) to the front.
    virtual void drawSubWidgets();
    // Renders the widget (without its position) into a new sprite of its size,
    // owned by the caller. It clears the frame being drawn; the window must be
    // at least the widget's size rounded up to powers of two.
    virtual CFrameSprite* drawToTexture();
    // Routing of a mouse-type event below this widget; p in this widget's
    // coordinates; hit collects the widget under the mouse.
    virtual bool handleMouseEx(EvType type, const SDL_Event& event, const QVXMath::Point2D& p, CWidget** hit);
    // Routing of a key event over this widget's whole subtree.
    virtual bool handleKeyEx(EvType type, const SDL_Event& event);

    // Tree. A removed child is not deleted: the caller owns it.
    bool removeWidget(std::string name);
    bool removeWidget(CWidget* child);
    // Deletes every descendant and empties the child lists.
    void destroyAllWidgets();
    CWidget* getWidget(std::string name);
    // The i-th child front to back, null out of range.
    CWidget* getWidget(unsigned i);
    // A direct child of that name, else the first match among the children's
    // subtrees in front-to-back order.
    CWidget* getWidgetRecursive(std::string name);
    // getWidgetRecursive as a T; throws CException -13 when missing or not a T.
    template <typename T> T* tryGetWidget(const std::string& name)
    {
        T* found = dynamic_cast<T*>(getWidgetRecursive(name));
        if (found == nullptr)
            throw CException(-13, "CWidget::tryGetWidget Could not find widget %s \n", name.c_str());
        return found;
    }
    bool findWidget(CWidget* w);
    // Names of the direct children in byte order.
    std::vector<std::string> getNames();
    CWidget* getParent() { return m_parent; }
    unsigned getNumWidgets() const { return static_cast<unsigned>(m_children.size()); }

    int getZ() const { return m_z; }
    // Re-sorts the parent's children.
    void setZ(int z);

    // The geometry with every ancestor's position added (angles and scales ignored).
    QVX::CRect getAbsGeom() const;
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { setChanged(m_visible, visible); }
    bool getEventBubbling() const { return m_eventBubbling; }
    void setEventBubbling(bool bubbling) { m_eventBubbling = bubbling; }
    bool getFocus() const { return m_focus; }
    bool isDraggable() const { return m_draggable; }
    void setDraggable(bool draggable) { m_draggable = draggable; }
    bool getClipping() const { return m_clipping; }
    void setClipping(bool clipping) { setChanged(m_clipping, clipping); }
    bool isAlwaysActive() const { return m_alwaysActive; }
    void setAlwaysActive(bool always) { m_alwaysActive = always; }
    int getDrawMode() const { return m_drawMode; }
    void setDrawMode(int mode) { setChanged(m_drawMode, mode); }
    float getAngle() const { return m_angle; }
    void setAngle(float degrees) { setChanged(m_angle, degrees); }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    void setScale(float sx, float sy)
    {
        setChanged(m_scaleX, sx);
        setChanged(m_scaleY, sy);
    }
    // The stored size (getGeom may report the frame's instead).
    void setSize(float w, float h)
    {
        setChanged(m_geom.w, w);
        setChanged(m_geom.h, h);
    }
    const std::string& getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& getDir() const { return m_dir; }
    void setDir(const std::string& dir) { m_dir = dir; }
    unsigned getWidgetId() const { return m_widgetId; }
    unsigned char getAlpha() const { return m_alpha; }
    // setAlpha on this widget and every descendant.
    void setAlphaRec(unsigned char a);
    CFrameSprite* getSprite() const { return m_sprite; }
    CDataStore& getDataStore() { return m_dataStore; }
    // Names of the animation prototypes in the data store, in start order.
    std::vector<std::string>& getAnimNames() { return m_animNames; }

    // Starts a copy of every prototype named in the animation names.
    // Throws CException -1 when a name holds another type than IAnimation*.
    void enableAnimations();
    // Drops every running animation whose target is this widget.
    void disableAnimations();

    // Drawing steps, public so that widgets that draw themselves reuse them.
    void preDraw();
    void drawBackground();
    void postDraw();

    // Events. handleEvent is the entry of an SDL event into a tree (screens
    // pass x = y = 0); it rescales the event's mouse coordinates in place, so
    // an event must be handed to one tree only.
    bool handleEvent(SDL_Event& event, int x, int y);
    // The widget takes the wrapper over, deleting the one it replaces.
    void subscribeEvent(const EvType& type, IEventWrapper* wrapper);
    void unsubscribeEvent(const EvType& type);
    // Calls this widget's own handler of the type; false without one.
    bool tryCallHandlerEvent(EvType type, SDL_Event event, int x, int y);
    // One widget's handling of a routed mouse event, with clicks and drag starts.
    bool dispatchMouseEvent(EvType type, const SDL_Event& event, int x, int y);

    // The screen scale (window / logical); 1 until start-up sets it.
    static float st_xScale;
    static float st_yScale;
    // The widget under the mouse; null when none.
    static CWidget* st_focusedWidget;
    // The widget on which a drag started; null when no drag is in progress.
    static CWidget* st_dragOrigin;
    static unsigned st_curWidgetId;

protected:
    // Truncation toward zero; values an int cannot hold give 0.
    static int truncToInt(float v);
    // What is shown changed: the screen is invalidated (see CScreen::invalidate).
    // Every setter of a drawn property goes through one of these.
    void markChanged();
    template <typename T> void setChanged(T& member, const T& value)
    {
        if (member != value)
            markChanged();
        member = value;
    }
    // Sorts the children by ascending z (not stable).
    void sortWidgets();
    static bool cmpWidgets(const CWidget* a, const CWidget* b);
    // Whether each child's z is greater than the one before it.
    bool strictlyAscending() const;

    unsigned m_widgetId;
    CWidget* m_parent;
    std::string m_name;
    QVX::CRect m_geom;
    int m_z;
    std::map<std::string, CWidget*> m_childrenByName;
    std::vector<CWidget*> m_children;
    CFrameSprite* m_sprite;
    unsigned m_frame;
    bool m_visible;
    bool m_spriteOwner;
    bool m_eventBubbling;
    IEventWrapper* m_handlers[EV_COUNT];
    bool m_pressed;
    bool m_draggable;
    bool m_focus;
    bool m_clipping;
    unsigned m_cursor;
    std::string m_dir;
    CDataStore m_dataStore;
    unsigned char m_alpha;
    CScreen* m_screen;
    int m_drawMode;
    std::vector<std::string> m_animNames;
    bool m_flipX;
    bool m_flipY;
    bool m_alwaysActive;
    float m_angle;
    float m_scaleX;
    float m_scaleY;

private:
    CWidget(const CWidget&) = delete;
    CWidget& operator=(const CWidget&) = delete;

    bool hasHandler(EvType type) const { return m_handlers[type] != nullptr; }
    // The sprite frame the widget shows: m_frame when the sprite has it, else
    // the sprite's current frame.
    unsigned shownFrame() const;
    // Clip planes of this widget, while it draws.
    void beginClipping();
    void endClipping();
};
