/*
 * Scrolls a content child inside its box by turning one vertical percentage into two positions: a
 * content offset of zero or less, and a slider y between m_sliderMin and m_sliderMax. Buttons,
 * wheel and slider drags all end in setScrollY, which clamps the percentage, moves the content and
 * then places the slider. setupWidgets has to run first, because it finds the parts and works out
 * the slider's range. It does not decide whether the bar is needed; that takes a call to
 * updateScrollVisibility.
 */
#include "gui/scroll_widget.h"

#include <algorithm>
#include <cmath>

#include "gui/event_wrapper.h"

namespace
{

float clampPercent(float p)
{
    // A NaN fails both comparisons, so without its own test it would be returned and reach the
    // content's position.
    if (std::isnan(p) || p >= 100.0f)
        return 100.0f;
    if (p <= 0.0f)
        return 0.0f;
    return p;
}

} // namespace

CScrollWidget::CScrollWidget(const QVX::CRect& geom, CFrameSprite* sprite, int z, YBarPlacement yBar,
                             XBarPlacement xBar, ScrollMode mode)
    : CWidget(geom, sprite, z), m_yBarPlacement(yBar), m_xBarPlacement(xBar), m_scrollMode(mode), m_scrollX(0),
      m_scrollY(0), m_sliderMin(0), m_sliderMax(0), m_barYOffset(0), m_upButton(nullptr), m_downButton(nullptr),
      m_barBg(nullptr), m_slider(nullptr), m_content(nullptr)
{
}

CScrollWidget::~CScrollWidget() {}

void CScrollWidget::setupWidgets()
{
    m_upButton = getWidget("scroll_button_up");
    if (m_upButton == nullptr)
        throw CException(-13, "CScrollWidget::setupWidgets Could not find scroll_up \n");
    // The handlers keep this as their receiver, so a part must not deliver events once the scroll
    // widget is gone.
    m_upButton->subscribeEvent(EV_CLICK, MakeEventWrapper(&CScrollWidget::scrollUp, this, nullptr));

    m_downButton = getWidget("scroll_button_down");
    if (m_downButton == nullptr)
        throw CException(-13, "CScrollWidget::setupWidgets Could not find scroll_down \n");
    m_downButton->subscribeEvent(EV_CLICK, MakeEventWrapper(&CScrollWidget::scrollDown, this, nullptr));

    m_barBg = getWidget("scroll_bg");
    if (m_barBg == nullptr)
        throw CException(-13, "CScrollWidget::setupWidgets Could not find scrollbg \n");

    m_slider = getWidget("scroll_slider");
    if (m_slider == nullptr)
        throw CException(-13, "CScrollWidget::setupWidgets Could not find scroll_slider \n");
    m_slider->setDraggable(true);
    m_slider->subscribeEvent(EV_MOUSE_DOWN, MakeEventWrapper(&CScrollWidget::scrollMouseDown, this, nullptr));
    m_slider->subscribeEvent(EV_DRAG_START, MakeEventWrapper(&CScrollWidget::scrollDragStart, this, nullptr));
    m_slider->subscribeEvent(EV_DRAG_MOVE, MakeEventWrapper(&CScrollWidget::scrollDragMove, this, nullptr));

    m_content = getWidget("widget_cont");
    if (m_content == nullptr)
        throw CException(-13, "CScrollWidget::setupWidgets Could not find widget_cont \n");

    // The bar is stacked from the top by the parts' own heights. With offset 0, an up button 20
    // high, a background of 200 and a slider of 30, m_sliderMin is 20, the down button stands at
    // 220 and m_sliderMax is 190.
    const QVX::CRect up = m_upButton->getGeom();
    const QVX::CRect box = getGeom();
    float barX = 0.0f;
    float contentX = 0.0f;
    if (m_yBarPlacement == YBP_LEFT)
        contentX = static_cast<float>(static_cast<int>(up.w));
    else
        barX = static_cast<float>(static_cast<int>(box.w - up.w));

    m_upButton->setPosicion(barX, static_cast<float>(m_barYOffset));
    m_sliderMin = static_cast<int>(m_barYOffset + up.h);
    m_barBg->setPosicion(barX, static_cast<float>(m_sliderMin));
    m_slider->setPosicion(barX, m_barYOffset + up.h);
    // Read after the move above, since the down button is placed from the background's new
    // position.
    const QVX::CRect bg = m_barBg->getGeom();
    m_downButton->setPosicion(barX, bg.y + bg.h + m_barYOffset);
    m_sliderMax = static_cast<int>(m_downButton->getGeom().y - m_slider->getGeom().h);
    // Slider and content start at the top whatever percentage is stored; one set earlier shows
    // only after another setScrollY.
    m_content->setPosicion(contentX, 0.0f);

    subscribeEvent(EV_WHEEL_UP, MakeEventWrapper(&CScrollWidget::scrollUp, this, nullptr));
    subscribeEvent(EV_WHEEL_DOWN, MakeEventWrapper(&CScrollWidget::scrollDown, this, nullptr));
}

void CScrollWidget::placeSlider()
{
    if (m_slider == nullptr)
        return;
    int y = 0;
    posFromScroll(m_scrollY, y);
    m_slider->setPosicion(m_slider->getGeom().x, static_cast<float>(y));
}

void CScrollWidget::setScrollY(float percent)
{
    m_scrollY = clampPercent(percent);
    if (m_content == nullptr)
        return;
    const QVX::CRect box = getGeom();
    const QVX::CRect content = m_content->getGeom();
    // The min keeps content shorter than the box at 0. A box of 100 with content of 300 gives a
    // range of -200, so 50 percent puts the content at -100.
    m_content->setPosicion(content.x, m_scrollY / 100.0f * std::min(0.0f, box.h - content.h));
    placeSlider();
}

void CScrollWidget::setScrollX(float percent)
{
    m_scrollX = clampPercent(percent);
    if (m_content == nullptr)
        return;
    const QVX::CRect box = getGeom();
    const QVX::CRect content = m_content->getGeom();
    m_content->setPosicion(m_scrollX / 100.0f * std::min(0.0f, box.w - content.w), content.y);
}

void CScrollWidget::updateScrollVisibility()
{
    if (m_content == nullptr || m_upButton == nullptr || m_downButton == nullptr || m_barBg == nullptr ||
        m_slider == nullptr)
        return;
    const bool needed = m_content->getGeom().h > getGeom().h;
    m_upButton->setVisible(needed);
    m_downButton->setVisible(needed);
    m_barBg->setVisible(needed);
    m_slider->setVisible(needed);
    if (!needed)
        setScrollY(0.0f);
}

float CScrollWidget::scrollFromPos(int, int y)
{
    // Guards the division below. With a range of 20 to 190, a y of 105 gives 85 / 170, or 50
    // percent, and posFromScroll turns that back into 105.
    if (m_sliderMax == m_sliderMin)
        return 0.0f;
    return static_cast<float>(y - m_sliderMin) / static_cast<float>(m_sliderMax - m_sliderMin) * 100.0f;
}

void CScrollWidget::posFromScroll(float percent, int& y)
{
    y = static_cast<int>(m_sliderMin + percent / 100.0f * static_cast<float>(m_sliderMax - m_sliderMin));
}

bool CScrollWidget::scrollUp(const SEvent&)
{
    setScrollY(m_scrollY - SCROLL_STEP);
    placeSlider();
    return true;
}

bool CScrollWidget::scrollDown(const SEvent&)
{
    // A step past the end is absorbed by the clamp: 95 plus 10 becomes 100.
    setScrollY(m_scrollY + SCROLL_STEP);
    placeSlider();
    return true;
}

bool CScrollWidget::scrollMouseDown(const SEvent&)
{
    // Nothing moves on a press or a drag start; the slider follows from EV_DRAG_MOVE alone.
    return true;
}

bool CScrollWidget::scrollDragStart(const SEvent&)
{
    return true;
}

bool CScrollWidget::scrollDragMove(const SEvent& e)
{
    CWidget* slider = e.widget;
    const QVX::CRect geom = slider->getGeom();
    int y = static_cast<int>(geom.y + e.event.motion.yrel);
    // Upper bound first, so that a bar too short for the slider keeps it at the top.
    y = std::max(std::min(y, m_sliderMax), m_sliderMin);
    slider->setPosicion(geom.x, static_cast<float>(y));
    // This places the slider once more from the percentage, so its final y is the one
    // posFromScroll gives.
    setScrollY(scrollFromPos(static_cast<int>(geom.x), y));
    return true;
}
