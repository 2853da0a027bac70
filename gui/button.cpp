/*
 * Switches a button's frame and state from its own mouse handlers, which the constructor
 * subscribes. draw() then chooses the frame again from the state and st_focusedWidget, so a frame
 * set by a handler lasts only until the next draw.
 */
#include "gui/button.h"

#include "gui/event_wrapper.h"

CButton::CButton(const QVX::CRect& geom, CFrameSprite* sprite, int z) : CWidget(geom, sprite, z), m_state(BS_RELEASED)
{
    subscribeEvent(EV_MOUSE_DOWN, MakeEventWrapper(&CButton::onMouseDown, this, nullptr));
    subscribeEvent(EV_MOUSE_UP, MakeEventWrapper(&CButton::onMouseUp, this, nullptr));
    subscribeEvent(EV_MOUSE_ENTER, MakeEventWrapper(&CButton::onMouseEnter, this, nullptr));
    subscribeEvent(EV_MOUSE_LEAVE, MakeEventWrapper(&CButton::onMouseLeave, this, nullptr));
}

CButton::~CButton() {}

bool CButton::onMouseDown(const SEvent&)
{
    setCurrentFrame(FRAME_PRESSED);
    m_state = BS_PRESSED;
    return true;
}

bool CButton::onMouseUp(const SEvent&)
{
    setCurrentFrame(FRAME_NORMAL);
    m_state = BS_RELEASED;
    return true;
}

bool CButton::onMouseEnter(const SEvent&)
{
    setCurrentFrame(FRAME_OVER);
    return true;
}

bool CButton::onMouseLeave(const SEvent&)
{
    setCurrentFrame(FRAME_NORMAL);
    return true;
}

void CButton::draw()
{
    // Losing the focus also forgets the press: if the button is drawn while the mouse is away, it
    // shows the over frame on return, even with the mouse button still held.
    if (st_focusedWidget != this) {
        m_state = BS_RELEASED;
        setCurrentFrame(FRAME_NORMAL);
    } else {
        setCurrentFrame(m_state == BS_RELEASED ? FRAME_OVER : FRAME_PRESSED);
    }
    CWidget::draw();
}
