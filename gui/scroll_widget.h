#pragma once

#include "gui/widget.h"

// Shows a taller content widget through its own box and moves it vertically
// with two buttons, a draggable slider on a bar and the mouse wheel. It is
// assembled from five named children: "scroll_button_up",
// "scroll_button_down", "scroll_bg", "scroll_slider" and "widget_cont" (the
// content, positioned in the scroll widget's coordinates). Scroll positions
// are percentages clamped to 0..100. Until setupWidgets has found the parts,
// the scroll setters only store the percentage.
class CScrollWidget : public CWidget
{
public:
    enum YBarPlacement {
        YBP_LEFT = 0, // bar on the left, content to its right
        YBP_RIGHT = 1 // bar on the right
    };
    // Kept for the caller; the widget scrolls vertically whatever the value.
    enum XBarPlacement { XBP_TOP = 0, XBP_BOTTOM = 1 };
    // Kept for the caller; it changes nothing.
    enum ScrollMode { SM_VERTICAL = 0, SM_BOTH = 1 };

    CScrollWidget(const QVX::CRect& geom, CFrameSprite* sprite, int z, YBarPlacement yBar, XBarPlacement xBar,
                  ScrollMode mode);
    ~CScrollWidget() override;

    // Finds the five parts, lays them out and subscribes the handlers. Throws
    // CException -13 when a part is missing (parts found before keep their
    // subscriptions).
    void setupWidgets();
    // Clamps (NaN gives 100), stores and moves the content and the slider.
    void setScrollY(float percent);
    // Clamps, stores and moves the content horizontally.
    void setScrollX(float percent);
    float getScrollY() const { return m_scrollY; }
    float getScrollX() const { return m_scrollX; }
    // Shows the bar parts only when the content is taller than the box;
    // otherwise hides them and scrolls back to the top.
    void updateScrollVisibility();
    // The percentage of a slider y (x is not used); 0 when the bar leaves the
    // slider no room to move.
    float scrollFromPos(int x, int y);
    void posFromScroll(float percent, int& y);

    // Handlers; each returns true.
    bool scrollUp(const SEvent& e);
    bool scrollDown(const SEvent& e);
    bool scrollMouseDown(const SEvent& e);
    bool scrollDragStart(const SEvent& e);
    bool scrollDragMove(const SEvent& e);

    int getSliderMin() const { return m_sliderMin; }
    int getSliderMax() const { return m_sliderMax; }
    int getBarYOffset() const { return m_barYOffset; }
    // Takes effect at the next setupWidgets.
    void setBarYOffset(int offset) { m_barYOffset = offset; }
    YBarPlacement getYBarPlacement() const { return m_yBarPlacement; }
    XBarPlacement getXBarPlacement() const { return m_xBarPlacement; }
    ScrollMode getScrollMode() const { return m_scrollMode; }

    // Percentage points moved by a button click or a wheel step.
    static constexpr float SCROLL_STEP = 10.0f;

private:
    void placeSlider();

    YBarPlacement m_yBarPlacement;
    XBarPlacement m_xBarPlacement;
    ScrollMode m_scrollMode;
    float m_scrollX;
    float m_scrollY;
    int m_sliderMin;
    int m_sliderMax;
    int m_barYOffset;
    CWidget* m_upButton;
    CWidget* m_downButton;
    CWidget* m_barBg;
    CWidget* m_slider;
    CWidget* m_content;
};
