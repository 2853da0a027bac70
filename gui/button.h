#pragma once

#include "gui/widget.h"

// A widget whose sprite has three frames: 0 normal, 1 under the mouse,
// 2 pressed. It handles its own press, release, enter and leave to switch
// frames; because its press handler reports the press handled, a press and
// release on it make a click (EV_CLICK) that screens subscribe to. A screen
// that subscribes one of those four types replaces the button's handler.
class CButton : public CWidget
{
public:
    enum ButtonState { BS_PRESSED = 0, BS_RELEASED = 1 };

    static constexpr unsigned FRAME_NORMAL = 0;
    static constexpr unsigned FRAME_OVER = 1;
    static constexpr unsigned FRAME_PRESSED = 2;

    CButton(const QVX::CRect& geom, CFrameSprite* sprite, int z);
    ~CButton() override;

    bool onMouseDown(const SEvent& e);
    bool onMouseUp(const SEvent& e);
    bool onMouseEnter(const SEvent& e);
    bool onMouseLeave(const SEvent& e);

    ButtonState getState() const { return m_state; }
    void setState(ButtonState state) { m_state = state; }

    // Chooses the frame from the state and whether the mouse is over the
    // button (a button the mouse left is released), then draws.
    void draw() override;

private:
    ButtonState m_state;
};
