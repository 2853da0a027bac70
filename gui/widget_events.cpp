// CWidget's events: handlers, and the routing of mouse and key events
// through a tree with clicks, drags, drops and the widget under the mouse.

#include "gui/widget.h"

#include "gui/event_wrapper.h"
#include "gui/mouse_state.h"

// The widget owns the wrapper from the call on, even for a type out of range, where it is deleted
// at once. A null wrapper simply empties the slot.
void CWidget::subscribeEvent(const EvType& type, IEventWrapper* wrapper)
{
    if (type < 0 || type >= EV_COUNT) {
        delete wrapper;
        return;
    }
    // Subscribing the wrapper already in the slot must not free it, since the same pointer is
    // stored again below.
    if (m_handlers[type] != wrapper)
        delete m_handlers[type];
    m_handlers[type] = wrapper;
}

void CWidget::unsubscribeEvent(const EvType& type)
{
    if (type < 0 || type >= EV_COUNT)
        return;
    delete m_handlers[type];
    m_handlers[type] = nullptr;
}

bool CWidget::tryCallHandlerEvent(EvType type, SDL_Event event, int x, int y)
{
    if (type < 0 || type >= EV_COUNT || m_handlers[type] == nullptr)
        return false;
    SEvent e;
    e.type = type;
    e.event = event;
    e.x = x;
    e.y = y;
    e.widget = this;
    return m_handlers[type]->handleEvent(e);
}

// A click needs a press that this widget's own handler accepted. m_pressed carries that from
// EV_MOUSE_DOWN to the release or to the first move of a draggable widget, whichever comes first.
bool CWidget::dispatchMouseEvent(EvType type, const SDL_Event& event, int x, int y)
{
    bool r = tryCallHandlerEvent(type, event, x, y);
    switch (type) {
    case EV_MOUSE_DOWN:
        if (r)
            m_pressed = true;
        break;
    case EV_MOUSE_UP:
        // The click's result replaces the release's, so an unhandled click lets the routing go on
        // even if EV_MOUSE_UP was handled.
        if (m_pressed)
            r = tryCallHandlerEvent(EV_CLICK, event, x, y);
        m_pressed = false;
        break;
    case EV_MOUSE_MOVE:
        if (m_pressed && m_draggable) {
            r = tryCallHandlerEvent(EV_DRAG_START, event, x, y);
            if (r)
                st_dragOrigin = this;
            // Cleared even when EV_DRAG_START is refused: one press offers one drag start, and its
            // release then gives no click.
            m_pressed = false;
        }
        break;
    default:
        break;
    }
    return r;
}

// The caller has already tested p against this widget's bounds, except at the root, which
// handleEvent enters untested. hit is filled while the recursion unwinds and only when still null,
// so the deepest focusable widget on the first path entered wins, even if a sibling further back
// handles the event.
bool CWidget::handleMouseEx(EvType type, const SDL_Event& event, const QVXMath::Point2D& p, CWidget** hit)
{
    if (!m_eventBubbling && dispatchMouseEvent(type, event, 0, 0)) {
        if (m_focus && *hit == nullptr)
            *hit = this;
        return true;
    }
    // By index: a handler may add or remove children.
    for (size_t i = 0; i < m_children.size(); ++i) {
        CWidget* child = m_children[i];
        const QVXMath::Point2D local = child->getInverseTransform().transform(p);
        if (child->inBounds(local) && child->handleMouseEx(type, event, local, hit)) {
            if (m_focus && *hit == nullptr)
                *hit = this;
            return true;
        }
    }
    if (m_focus && *hit == nullptr)
        *hit = this;
    if (m_eventBubbling)
        return dispatchMouseEvent(type, event, 0, 0);
    return false;
}

// Unlike mouse events, keys skip inBounds, so invisible widgets receive them too.
bool CWidget::handleKeyEx(EvType type, const SDL_Event& event)
{
    if (!m_eventBubbling && tryCallHandlerEvent(type, event, 0, 0))
        return true;
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i]->handleKeyEx(type, event))
            return true;
    }
    if (m_eventBubbling)
        return tryCallHandlerEvent(type, event, 0, 0);
    return false;
}

bool CWidget::handleEvent(SDL_Event& event, int x, int y)
{
    const float toLogicalX = 1.0f / st_xScale;
    const float toLogicalY = 1.0f / st_yScale;
    EvType type;
    QVXMath::Point2D point;

    switch (event.type) {
    case SDL_KEYDOWN:
        return handleKeyEx(EV_KEY_DOWN, event);
    case SDL_KEYUP:
        return handleKeyEx(EV_KEY_UP, event);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Releases are tested first, so a wheel button gives its wheel event on the press and
        // EV_MOUSE_UP on the release.
        if (event.type == SDL_MOUSEBUTTONUP)
            type = EV_MOUSE_UP;
        else if (event.button.button == SDL_BUTTON_WHEELUP)
            type = EV_WHEEL_UP;
        else if (event.button.button == SDL_BUTTON_WHEELDOWN)
            type = EV_WHEEL_DOWN;
        else
            type = EV_MOUSE_DOWN;
        event.button.x = static_cast<Uint16>(truncToInt(event.button.x * toLogicalX));
        event.button.y = static_cast<Uint16>(truncToInt(event.button.y * toLogicalY));
        point = QVXMath::Point2D(event.button.x, event.button.y);
        break;
    case SDL_MOUSEMOTION:
        type = EV_MOUSE_MOVE;
        event.motion.x = static_cast<Uint16>(truncToInt(event.motion.x * toLogicalX));
        event.motion.y = static_cast<Uint16>(truncToInt(event.motion.y * toLogicalY));
        // Position and movement are scaled separately, each truncated toward zero: at scale 2, x
        // 101 and xrel 3 become 50 and 1, so the hit test uses 49.
        event.motion.xrel = static_cast<Sint16>(truncToInt(event.motion.xrel * toLogicalX));
        event.motion.yrel = static_cast<Sint16>(truncToInt(event.motion.yrel * toLogicalY));
        // Motion is hit-tested where it started.
        point = QVXMath::Point2D(static_cast<float>(event.motion.x - event.motion.xrel),
                                 static_cast<float>(event.motion.y - event.motion.yrel));
        break;
    case SDL_USEREVENT: {
        if (event.user.code != EV_TICK)
            return false;
        type = EV_TICK;
        int mx = 0;
        int my = 0;
        // A tick carries no position, so the current mouse position is used; the widget under the
        // mouse is thus updated even when widgets move beneath a still mouse.
        CMouseState::get(&mx, &my);
        point = QVXMath::Point2D(mx * toLogicalX, my * toLogicalY);
        break;
    }
    default:
        return false;
    }

    CWidget* hit = nullptr;
    bool result = handleMouseEx(type, event, getInverseTransform().transform(point), &hit);

    // The routing above may just have set st_dragOrigin, so the move that starts a drag also sends
    // EV_DRAG_MOVE.
    if (st_dragOrigin != nullptr && st_dragOrigin->m_draggable) {
        if (type == EV_MOUSE_UP) {
            CWidget* origin = st_dragOrigin;
            // The widget under the mouse is offered the drop first; the origin gets EV_DRAG_END
            // only if that is refused or nothing was hit.
            result = hit != nullptr && hit->tryCallHandlerEvent(EV_DROP, event, x, y);
            // A drop handler may have destroyed the origin (which clears st_dragOrigin).
            if (!result && st_dragOrigin == origin)
                result = origin->tryCallHandlerEvent(EV_DRAG_END, event, x, y);
            st_dragOrigin = nullptr;
        } else if (type == EV_MOUSE_MOVE) {
            st_dragOrigin->tryCallHandlerEvent(EV_DRAG_MOVE, event, x, y);
        }
    }

    if (hit == st_focusedWidget)
        return result;
    CWidget* previous = st_focusedWidget;
    // Stored before the handlers run, so both the leave and the enter handler already see the new
    // widget here.
    st_focusedWidget = hit;
    if (previous != nullptr && previous->hasHandler(EV_MOUSE_LEAVE))
        result = previous->tryCallHandlerEvent(EV_MOUSE_LEAVE, event, x, y);
    if (hit != nullptr && hit->hasHandler(EV_MOUSE_ENTER))
        return hit->tryCallHandlerEvent(EV_MOUSE_ENTER, event, x, y);
    return result;
}
