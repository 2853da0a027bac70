#pragma once

#include "gui/widget.h"

// Lays out its visible children one after another in a row or a column,
// resizes itself to hold them and then calls its own EV_LIST_UPDATED handler.
// The owner adds or shows children and calls updateElements itself.
class CListBox : public CWidget
{
public:
    enum Direction { LB_HORIZONTAL = 0, LB_VERTICAL = 1 };

    CListBox(const QVX::CRect& geom, CFrameSprite* sprite, int z, Direction dir);
    ~CListBox() override;

    // Places the visible children (hidden ones keep their place and take no
    // room), resizes the list box, then sendUpdateEvent.
    virtual void updateElements();
    // In a column: up to the end of the last visible child plus one padding
    // (0 with none); in a row: the current height.
    int getTotalHeight();
    // In a row: up to the end of the last visible child plus one padding (0
    // with none); in a column: the current width.
    int getTotalWidth();
    // Calls the list box's own EV_LIST_UPDATED handler with a user event of
    // that code and no data.
    void sendUpdateEvent();

    int getXOffset() const { return m_xoffset; }
    void setXOffset(int offset) { m_xoffset = offset; }
    int getYOffset() const { return m_yoffset; }
    void setYOffset(int offset) { m_yoffset = offset; }
    int getPadding() const { return m_padding; }
    void setPadding(int padding) { m_padding = padding; }
    Direction getDirection() const { return m_direction; }

private:
    // Where the last visible child in z order ends along the list, plus one
    // padding; 0 when no child is visible.
    int endOfLastVisibleChild() const;

    int m_xoffset;
    int m_yoffset;
    int m_padding;
    Direction m_direction;
};
