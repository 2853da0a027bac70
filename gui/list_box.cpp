/*
 * Stacks visible children along one axis and sizes the box from the result. updateElements sorts
 * the children, places them, measures the end of the last visible one and only then notifies the
 * handler, which therefore finds the final positions and size.
 */
#include "gui/list_box.h"

CListBox::CListBox(const QVX::CRect& geom, CFrameSprite* sprite, int z, Direction dir)
    : CWidget(geom, sprite, z), m_xoffset(5), m_yoffset(5), m_padding(5), m_direction(dir)
{
}

CListBox::~CListBox() {}

void CListBox::updateElements()
{
    sortWidgets();
    // In a column with offset and padding 5, children 20 and 30 high land at y 5 and 30, and next
    // ends at 65.
    int next = m_direction == LB_HORIZONTAL ? m_xoffset : m_yoffset;
    for (CWidget* child : m_children) {
        if (!child->isVisible())
            continue;
        const QVX::CRect geom = child->getGeom();
        if (m_direction == LB_HORIZONTAL) {
            child->setPosicion(static_cast<float>(next), static_cast<float>(m_yoffset));
            next = static_cast<int>(next + geom.w + m_padding);
        } else {
            child->setPosicion(static_cast<float>(m_xoffset), static_cast<float>(next));
            next = static_cast<int>(next + geom.h + m_padding);
        }
    }
    // Measured from the children's new positions, so it has to follow the loop.
    m_geom.h = static_cast<float>(getTotalHeight());
    m_geom.w = static_cast<float>(getTotalWidth());
    sendUpdateEvent();
}

int CListBox::endOfLastVisibleChild() const
{
    // Walks backwards, so the first visible child met is the last in order; one at y 30 and 30
    // high with padding 5 gives 65.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        if (!(*it)->isVisible())
            continue;
        const QVX::CRect geom = (*it)->getGeom();
        if (m_direction == LB_HORIZONTAL)
            return static_cast<int>(geom.x + geom.w + m_padding);
        return static_cast<int>(geom.y + geom.h + m_padding);
    }
    return 0;
}

int CListBox::getTotalHeight()
{
    return m_direction == LB_HORIZONTAL ? static_cast<int>(m_geom.h) : endOfLastVisibleChild();
}

int CListBox::getTotalWidth()
{
    return m_direction == LB_VERTICAL ? static_cast<int>(m_geom.w) : endOfLastVisibleChild();
}

void CListBox::sendUpdateEvent()
{
    SDL_Event event = {};
    event.type = SDL_USEREVENT;
    event.user.code = EV_LIST_UPDATED;
    event.user.data1 = nullptr;
    event.user.data2 = nullptr;
    tryCallHandlerEvent(EV_LIST_UPDATED, event, 0, 0);
}
