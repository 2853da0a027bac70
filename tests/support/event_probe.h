#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <SDL/SDL_events.h>

#include "gui/event_wrapper.h"
#include "gui/widget.h"

namespace zvtest
{

// Records the widget events that reach the widgets it listens to, as
// "name:type" lines in one shared log, and answers "handled" for the types it
// is told to. Header only: the support library does not link the GUI.
class EventProbe
{
public:
    explicit EventProbe(std::vector<std::string>& log) : m_log(log) {}

    // Subscribes this probe on w for each type under a name; types in
    // handled answer true.
    void listen(CWidget* w, const std::string& name, std::initializer_list<EvType> types,
                std::initializer_list<EvType> handled = {})
    {
        m_names[w] = name;
        for (EvType t : handled)
            m_handled.insert(std::make_pair(w, t));
        for (EvType t : types)
            w->subscribeEvent(t, MakeEventWrapper(&EventProbe::on, this, nullptr));
    }

    bool on(const SEvent& e)
    {
        m_log.push_back(m_names[e.widget] + ":" + std::to_string(e.type));
        m_last = e;
        return m_handled.count(std::make_pair(e.widget, e.type)) != 0;
    }

    // The last event recorded.
    const SEvent& last() const { return m_last; }

private:
    std::vector<std::string>& m_log;
    std::map<CWidget*, std::string> m_names;
    std::set<std::pair<CWidget*, EvType>> m_handled;
    SEvent m_last = {};
};

// No widget under the mouse, no drag, scale 1: the toolkit's state between tests.
inline void resetWidgetStatics()
{
    CWidget::st_focusedWidget = nullptr;
    CWidget::st_dragOrigin = nullptr;
    CWidget::st_xScale = 1.0f;
    CWidget::st_yScale = 1.0f;
}

inline SDL_Event mouseButton(Uint8 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT)
{
    SDL_Event e = {};
    e.type = type;
    e.button.type = type;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = static_cast<Uint16>(x);
    e.button.y = static_cast<Uint16>(y);
    return e;
}

inline SDL_Event press(int x, int y, Uint8 button = SDL_BUTTON_LEFT)
{
    return mouseButton(SDL_MOUSEBUTTONDOWN, x, y, button);
}

inline SDL_Event release(int x, int y, Uint8 button = SDL_BUTTON_LEFT)
{
    return mouseButton(SDL_MOUSEBUTTONUP, x, y, button);
}

// Motion that ends at (x, y) after moving by (xrel, yrel).
inline SDL_Event motion(int x, int y, int xrel, int yrel)
{
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<Uint16>(x);
    e.motion.y = static_cast<Uint16>(y);
    e.motion.xrel = static_cast<Sint16>(xrel);
    e.motion.yrel = static_cast<Sint16>(yrel);
    return e;
}

inline SDL_Event key(Uint8 type, SDLKey sym)
{
    SDL_Event e = {};
    e.type = type;
    e.key.type = type;
    e.key.keysym.sym = sym;
    return e;
}

// The pointer a test holds: read through CMouseState once heldPointerState
// is its source (CMouseState::setSource), as the buttons and the place set here.
struct SHeldPointer {
    Uint8 buttons = 0;
    int x = 0;
    int y = 0;
};
inline SHeldPointer heldPointer;
inline Uint8 heldPointerState(int* x, int* y)
{
    if (x != nullptr)
        *x = heldPointer.x;
    if (y != nullptr)
        *y = heldPointer.y;
    return heldPointer.buttons;
}

inline SDL_Event userEvent(int code)
{
    SDL_Event e = {};
    e.type = SDL_USEREVENT;
    e.user.type = SDL_USEREVENT;
    e.user.code = code;
    return e;
}

} // namespace zvtest
