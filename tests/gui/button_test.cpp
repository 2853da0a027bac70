/*
 * Drives a CButton inside a 200x200 root widget with made-up SDL mouse events and checks its
 * state, the frame it shows and the clicks it raises. Events enter at the root through send(), and
 * ClickProbe notes the frame the button shows at the moment of the click. The fixture builds a new
 * button for each test and hands the same pointer to the probe.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/button.h"
#include "tests/support/event_probe.h"

using zvtest::EventProbe;
using zvtest::motion;
using zvtest::press;
using zvtest::release;

namespace
{

// Records the button's frame whenever the screen's click handler runs.
struct ClickProbe {
    // Must be set before a click arrives, because onClick dereferences it.
    CButton* button = nullptr;
    std::vector<unsigned> framesAtClick;
    bool onClick(const SEvent&)
    {
        framesAtClick.push_back(button->getCurrentFrame());
        return true;
    }
};

class ButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zvtest::resetWidgetStatics();
        button = new CButton(QVX::CRect(10, 10, 40, 20), nullptr, 0);
        root.addWidget(button, "boton_jugar");
        clicks.button = button;
        button->subscribeEvent(EV_CLICK, MakeEventWrapper(&ClickProbe::onClick, &clicks, nullptr));
    }
    void TearDown() override
    {
        // Destroys the button as a child of root, so no test deletes it.
        root.destroyAllWidgets();
        zvtest::resetWidgetStatics();
    }
    bool send(SDL_Event e) { return root.handleEvent(e, 0, 0); }

    CWidget root{QVX::CRect(0, 0, 200, 200), nullptr, 0};
    CButton* button = nullptr;
    ClickProbe clicks;
};

TEST_F(ButtonTest, PressShowsPressedFrameAndReleaseClicksAfterTheReleaseHandler)
{
    EXPECT_EQ(button->getState(), CButton::BS_RELEASED);
    EXPECT_TRUE(send(motion(20, 15, 0, 0)));
    EXPECT_EQ(button->getCurrentFrame(), CButton::FRAME_OVER);
    EXPECT_TRUE(send(press(20, 15)));
    EXPECT_EQ(button->getCurrentFrame(), CButton::FRAME_PRESSED);
    EXPECT_EQ(button->getState(), CButton::BS_PRESSED);
    EXPECT_TRUE(send(release(20, 15)));
    EXPECT_EQ(button->getState(), CButton::BS_RELEASED);
    // Exactly one click, and the frame was already back to normal inside the handler, so the
    // button's release handling ran first.
    EXPECT_EQ(clicks.framesAtClick, std::vector<unsigned>{CButton::FRAME_NORMAL});
}

TEST_F(ButtonTest, LeavingShowsTheNormalFrame)
{
    send(motion(20, 15, 0, 0));
    // Still inside root but outside the button, which ends at x 50 and y 30.
    send(motion(100, 100, 0, 0));
    EXPECT_EQ(button->getCurrentFrame(), CButton::FRAME_NORMAL);
    EXPECT_EQ(CWidget::st_focusedWidget, &root);
}

TEST_F(ButtonTest, HiddenButtonGetsNothing)
{
    button->setVisible(false);
    send(press(20, 15));
    send(release(20, 15));
    EXPECT_EQ(button->getState(), CButton::BS_RELEASED);
    EXPECT_TRUE(clicks.framesAtClick.empty());
}

TEST_F(ButtonTest, ScreenHandlerReplacesTheButtonsOwn)
{
    std::vector<std::string> log;
    EventProbe probe(log);
    probe.listen(button, "b", {EV_MOUSE_DOWN}, {EV_MOUSE_DOWN});
    send(press(20, 15));
    EXPECT_EQ(button->getCurrentFrame(), CButton::FRAME_OVER) << "entered, but the press is the screen's";
    EXPECT_EQ(button->getState(), CButton::BS_RELEASED);
    send(release(20, 15));
    EXPECT_EQ(clicks.framesAtClick.size(), 1u) << "the screen's handled press still makes a click";
}

} // namespace
