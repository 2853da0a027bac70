#pragma once

#include <SDL/SDL_events.h>

class CWidget;

// Widget event types. The numbers are fixed: events are sent and subscribed by number.
enum EvType {
    EV_MOUSE_DOWN = 0,    // a mouse button other than 4 and 5 is pressed
    EV_MOUSE_UP = 1,      // any mouse button is released (wheel buttons included)
    EV_WHEEL_UP = 2,      // button 4 is pressed
    EV_WHEEL_DOWN = 3,    // button 5 is pressed
    EV_MOUSE_MOVE = 4,    // the mouse moves
    EV_TICK = 5,          // the periodic user event (code 5) arrives
    EV_CLICK = 6,         // a release reaches a widget whose handled press is pending
    EV_MOUSE_ENTER = 7,   // a widget becomes the widget under the mouse
    EV_MOUSE_LEAVE = 8,   // a widget stops being the widget under the mouse
    EV_DRAG_START = 9,    // the mouse moves over a draggable widget whose handled press is pending
    EV_DRAG_MOVE = 10,    // the mouse moves during a drag (sent to the drag origin)
    EV_DROP = 11,         // a release during a drag (sent to the widget under the mouse)
    EV_DRAG_END = 12,     // the drop was not handled (sent to the drag origin)
    EV_KEY_DOWN = 13,     // a key is pressed
    EV_KEY_UP = 14,       // a key is released
    EV_LIST_UPDATED = 15, // a list box changed its elements
    EV_ANIM_BEGIN = 16,   // an animation began
    EV_ANIM_END = 17,     // an animation ended
};

// Number of event types, i.e. of handler slots per widget.
constexpr int EV_COUNT = 18;

// What a handler receives.
struct SEvent {
    EvType type;
    // A copy of the SDL event; mouse coordinates are already in logical units.
    SDL_Event event;
    // For drag move, drop, drag end, enter and leave: the x, y given to
    // CWidget::handleEvent; 0 for other routed events; for events sent
    // straight to a widget, what the sender passes.
    int x;
    int y;
    // The widget whose handler runs.
    CWidget* widget;
};
