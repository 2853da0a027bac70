/*
 * Checks how a scroll widget lays out its bar, moves its content and follows the mouse. The
 * fixture hangs the widget on a root and adds the named parts; a test then calls setupWidgets to
 * place them and checks geometry after setter calls or SDL events sent through the root. With
 * 600-high content 400 units overflow and the slider travels from 20 to 140, so one percent is 4
 * units of content and 1.2 of slider.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "gui/button.h"
#include "gui/scroll_widget.h"
#include "tests/support/event_probe.h"

using zvtest::motion;
using zvtest::press;
using zvtest::release;

namespace
{

// A 200 x 200 scroll widget with a bar of 20 x 20 buttons, a 140-high
// background, a 20 x 20 slider and a content of the given height.
class ScrollTest : public ::testing::Test
{
protected:
    void SetUp() override { zvtest::resetWidgetStatics(); }
    void TearDown() override
    {
        root.destroyAllWidgets();
        zvtest::resetWidgetStatics();
    }

    // Stops short of setupWidgets, so a test can still change a size or the bar offset first. It
    // overwrites scroll, so a test that builds again empties root before.
    CScrollWidget* build(float contentHeight, CScrollWidget::YBarPlacement bar = CScrollWidget::YBP_RIGHT,
                         const std::string& skip = "")
    {
        scroll = new CScrollWidget(QVX::CRect(0, 0, 200, 200), nullptr, 0, bar, CScrollWidget::XBP_BOTTOM,
                                   CScrollWidget::SM_BOTH);
        root.addWidget(scroll, "scroll");
        part("scroll_button_up", new CButton(QVX::CRect(0, 0, 20, 20), nullptr, 1), skip);
        part("scroll_button_down", new CButton(QVX::CRect(0, 0, 20, 20), nullptr, 1), skip);
        part("scroll_bg", new CWidget(QVX::CRect(0, 0, 20, 140), nullptr, 2), skip);
        part("scroll_slider", new CWidget(QVX::CRect(0, 0, 20, 20), nullptr, 1), skip);
        part("widget_cont", new CWidget(QVX::CRect(0, 0, 180, contentHeight), nullptr, 3), skip);
        return scroll;
    }
    // The widget already exists when it gets here, so the skipped one has to be deleted; any other
    // is added to scroll under the name setupWidgets looks for.
    void part(const std::string& name, CWidget* w, const std::string& skip)
    {
        if (name == skip)
            delete w;
        else
            scroll->addWidget(w, name);
    }
    QVX::CRect geom(const char* name) { return scroll->getWidget(name)->getGeom(); }
    // Root and scroll widget both start at 0,0, so event coordinates are the same numbers as the
    // part positions read by geom.
    bool send(SDL_Event e) { return root.handleEvent(e, 0, 0); }

    CWidget root{QVX::CRect(0, 0, 400, 400), nullptr, 0};
    CScrollWidget* scroll = nullptr;
};

TEST_F(ScrollTest, SetupLaysOutTheBarOnEitherSide)
{
    build(600)->setupWidgets();
    EXPECT_EQ(geom("scroll_button_up"), QVX::CRect(180, 0, 20, 20));
    EXPECT_EQ(geom("scroll_bg"), QVX::CRect(180, 20, 20, 140));
    EXPECT_EQ(geom("scroll_slider"), QVX::CRect(180, 20, 20, 20));
    EXPECT_EQ(geom("scroll_button_down"), QVX::CRect(180, 160, 20, 20));
    EXPECT_EQ(geom("widget_cont").x, 0);
    EXPECT_EQ(scroll->getSliderMin(), 20);
    EXPECT_EQ(scroll->getSliderMax(), 140);
    EXPECT_TRUE(scroll->getWidget("scroll_slider")->isDraggable());

    root.destroyAllWidgets();
    build(600, CScrollWidget::YBP_LEFT);
    scroll->setBarYOffset(7);
    scroll->setupWidgets();
    // The offset counts twice: the down button lands at 7 + 20 + 140 + 7 = 174, and the slider, 20
    // high, stops at 174 - 20 = 154.
    EXPECT_EQ(geom("scroll_button_up"), QVX::CRect(0, 7, 20, 20));
    EXPECT_EQ(geom("scroll_bg").y, 27);
    EXPECT_EQ(geom("scroll_button_down").y, 174);
    EXPECT_EQ(scroll->getSliderMax(), 154);
    EXPECT_EQ(geom("widget_cont").x, 20);
}

TEST_F(ScrollTest, MissingPartsAreNamed)
{
    const char* parts[][2] = {{"scroll_button_up", "CScrollWidget::setupWidgets Could not find scroll_up \n"},
                              {"scroll_button_down", "CScrollWidget::setupWidgets Could not find scroll_down \n"},
                              {"scroll_bg", "CScrollWidget::setupWidgets Could not find scrollbg \n"},
                              {"scroll_slider", "CScrollWidget::setupWidgets Could not find scroll_slider \n"},
                              {"widget_cont", "CScrollWidget::setupWidgets Could not find widget_cont \n"}};
    for (auto& p : parts) {
        root.destroyAllWidgets();
        build(600, CScrollWidget::YBP_RIGHT, p[0]);
        try {
            scroll->setupWidgets();
            ADD_FAILURE() << p[0];
        } catch (const CException& e) {
            EXPECT_EQ(e.obtenerCodigo(), -13);
            EXPECT_STREQ(e.what(), p[1]);
        }
    }
}

TEST_F(ScrollTest, ScrollClampsAndMovesContentAndSlider)
{
    build(600)->setupWidgets();
    struct Case {
        // For 25 percent the content goes to -(600 - 200) * 0.25 = -100 and the slider to 20 + 120
        // * 0.25 = 50. NaN must end at 100; it follows a case that stores 0, so a setter that
        // ignored it would fail.
        float percent, stored, contentY, sliderY;
    } cases[] = {{0, 0, 0, 20},  {50, 50, -200, 80},    {100, 100, -400, 140}, {150, 100, -400, 140},
                 {-3, 0, 0, 20}, {NAN, 100, -400, 140}, {25, 25, -100, 50}};
    for (const Case& c : cases) {
        scroll->setScrollY(c.percent);
        EXPECT_FLOAT_EQ(scroll->getScrollY(), c.stored) << c.percent;
        EXPECT_FLOAT_EQ(geom("widget_cont").y, c.contentY) << c.percent;
        EXPECT_FLOAT_EQ(geom("scroll_slider").y, c.sliderY) << c.percent;
    }
    // The width overflows by 300 - 200 = 100, so 50 percent gives x = -50. The y of -100 is left
    // from the last case above.
    scroll->getWidget("widget_cont")->setSize(300, 600);
    scroll->setScrollX(50);
    EXPECT_FLOAT_EQ(geom("widget_cont").x, -50);
    EXPECT_FLOAT_EQ(geom("widget_cont").y, -100);
}

TEST_F(ScrollTest, ShortContentStaysAtTheTopWithTheBarHidden)
{
    build(150)->setupWidgets();
    scroll->setScrollY(60);
    EXPECT_EQ(geom("widget_cont").y, 0);
    scroll->updateScrollVisibility();
    EXPECT_EQ(scroll->getScrollY(), 0);
    for (const char* name : {"scroll_button_up", "scroll_button_down", "scroll_bg", "scroll_slider"})
        EXPECT_FALSE(scroll->getWidget(name)->isVisible()) << name;
    EXPECT_TRUE(scroll->getWidget("widget_cont")->isVisible());

    // One unit more than the 200-high view is enough to bring the bar back.
    scroll->getWidget("widget_cont")->setSize(180, 201);
    scroll->updateScrollVisibility();
    EXPECT_TRUE(scroll->getWidget("scroll_slider")->isVisible());
}

TEST_F(ScrollTest, ButtonsAndWheelStepTenPoints)
{
    build(600)->setupWidgets();
    // Ten clicks of ten points reach 100; the eleventh checks that the value stays there.
    for (int i = 0; i < 11; ++i) {
        send(press(190, 170));
        send(release(190, 170));
    }
    EXPECT_FLOAT_EQ(scroll->getScrollY(), 100);
    send(press(190, 5));
    send(release(190, 5));
    EXPECT_FLOAT_EQ(scroll->getScrollY(), 90);
    EXPECT_FLOAT_EQ(geom("scroll_slider").y, 128);

    // The wheel arrives as a mouse button press, here over the content and not the bar.
    EXPECT_TRUE(send(press(50, 50, SDL_BUTTON_WHEELUP)));
    send(release(50, 50, SDL_BUTTON_WHEELUP));
    EXPECT_FLOAT_EQ(scroll->getScrollY(), 80);
    send(press(50, 50, SDL_BUTTON_WHEELDOWN));
    EXPECT_FLOAT_EQ(scroll->getScrollY(), 90);
}

TEST_F(ScrollTest, DraggingTheSliderScrollsAndStopsAtTheBarEnds)
{
    build(600)->setupWidgets();
    send(press(185, 25));
    // Motion counts by its relative part, from the clamped position: the slider is held at 20, so
    // the next 60 take it to 80, and (80 - 20) / 120 gives 50 percent.
    send(motion(185, 10, 0, -15));
    EXPECT_EQ(CWidget::st_dragOrigin, scroll->getWidget("scroll_slider"));
    EXPECT_FLOAT_EQ(geom("scroll_slider").y, 20);
    EXPECT_FLOAT_EQ(scroll->getScrollY(), 0);
    send(motion(185, 70, 0, 60));
    EXPECT_FLOAT_EQ(geom("scroll_slider").y, 80);
    EXPECT_FLOAT_EQ(scroll->getScrollY(), 50);
    EXPECT_FLOAT_EQ(geom("widget_cont").y, -200);
    send(motion(185, 300, 0, 230));
    EXPECT_FLOAT_EQ(geom("scroll_slider").y, 140);
    EXPECT_FLOAT_EQ(scroll->getScrollY(), 100);
    // The pointer is below the 200-high widget here, and the drag must end all the same.
    send(release(185, 300));
    EXPECT_EQ(CWidget::st_dragOrigin, nullptr);
}

TEST_F(ScrollTest, BarWithoutRoomForTheSliderScrollsToTheTop)
{
    // The down button sits right below the background, so height 10 puts the slider's maximum at
    // 20 + 10 - 20 = 10, under its minimum of 20; height 20 makes the two equal.
    for (float barHeight : {10.0f, 20.0f}) {
        root.destroyAllWidgets();
        build(600);
        scroll->getWidget("scroll_bg")->setSize(20, barHeight);
        scroll->setupWidgets();
        ASSERT_LE(scroll->getSliderMax(), scroll->getSliderMin());
        send(press(185, 25));
        send(motion(185, 40, 0, 15));
        EXPECT_FLOAT_EQ(geom("scroll_slider").y, 20) << barHeight;
        EXPECT_FLOAT_EQ(scroll->getScrollY(), 0) << barHeight;
        send(release(185, 40));
    }
    EXPECT_FLOAT_EQ(scroll->scrollFromPos(0, 50), 0.0f) << "no division by zero";
}

TEST_F(ScrollTest, SettersBeforeSetupOnlyStore)
{
    build(600);
    scroll->setScrollY(40);
    // The upper limit applies even before setup: 140 is stored as 100.
    scroll->setScrollX(140);
    scroll->updateScrollVisibility();
    EXPECT_FLOAT_EQ(scroll->getScrollY(), 40);
    EXPECT_FLOAT_EQ(scroll->getScrollX(), 100);
}

} // namespace
