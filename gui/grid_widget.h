#pragma once

#include <vector>

#include "gui/widget.h"

// Places child widgets in a table of rows and columns at fixed steps from an
// origin. Children enter only through cells (addWidget is refused). The table
// does not own its widgets: each is also a named child of the grid, which
// owns it. Cell operations throw CException -13 for a row or column out of range.
class CGridWidget : public CWidget
{
public:
    CGridWidget(const QVX::CRect& geom, CFrameSprite* sprite, int z, unsigned rows, unsigned cols);
    ~CGridWidget() override;

    // Always throws: use addCellWidget.
    bool addWidget(CWidget* w, std::string name) override;
    // Places every cell widget at (col * xpadding + xoffset, row * ypadding + yoffset).
    virtual void updateElements();

    // False when the cell is taken or the grid refuses w as a child under its
    // own name (null, has a parent, name taken); else adds and places it.
    bool addCellWidget(CWidget* w, unsigned row, unsigned col);
    CWidget* getCellWidget(unsigned row, unsigned col);
    // Empties the cell and detaches its widget, which the caller then owns;
    // false for an empty cell.
    bool removeCellWidget(unsigned row, unsigned col);
    // Empties the cell and deletes its widget with its subtree; false for an empty cell.
    bool destroyCellWidget(unsigned row, unsigned col);
    // Empties every cell; the widgets stay children of the grid.
    void clearCells();
    // Keeps the cells that stay; new ones are empty. Widgets of dropped cells
    // stay children of the grid.
    void resizeGrid(unsigned rows, unsigned cols);
    // The cell under a point of the grid's coordinates; -1 for a row or
    // column outside the table, and for an axis whose step is 0.
    void getCellFromCoords(int x, int y, int& col, int& row);

    unsigned getRows() const { return m_rows; }
    unsigned getCols() const { return m_cols; }
    int getXOffset() const { return m_xoffset; }
    void setXOffset(int offset) { m_xoffset = offset; }
    int getYOffset() const { return m_yoffset; }
    void setYOffset(int offset) { m_yoffset = offset; }
    int getXPadding() const { return m_xpadding; }
    void setXPadding(int padding) { m_xpadding = padding; }
    int getYPadding() const { return m_ypadding; }
    void setYPadding(int padding) { m_ypadding = padding; }

private:
    bool inRange(unsigned row, unsigned col) const;

    unsigned m_rows;
    unsigned m_cols;
    int m_xoffset;
    int m_yoffset;
    int m_xpadding;
    int m_ypadding;
    // m_cells[row][col]: the cell's widget or null.
    std::vector<std::vector<CWidget*>> m_cells;
};
