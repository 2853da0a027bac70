/*
 * Keeps a table of cell pointers in step with the child list of CWidget, which owns the widgets. A
 * widget enters or leaves through the cell methods, which check the range first and then change
 * both the child list and the table. Offsets and paddings reach the children's positions through
 * updateElements; getCellFromCoords does the reverse sum with the same four values.
 */
#include "gui/grid_widget.h"

#include <algorithm>

#include "gui/widget_tree.h"

namespace
{

// One axis of getCellFromCoords: the index, or -1 outside [0, count) or for a step of 0.
int cellIndex(int coord, int offset, int step, unsigned count)
{
    if (step == 0)
        return -1;
    // Widened so that the subtraction cannot overflow an int. Coord 37 with offset 5 and step 10
    // gives 32 / 10 = 3.
    const long long index = (static_cast<long long>(coord) - offset) / step;
    if (index < 0 || index >= static_cast<long long>(count))
        return -1;
    return static_cast<int>(index);
}

} // namespace

CGridWidget::CGridWidget(const QVX::CRect& geom, CFrameSprite* sprite, int z, unsigned rows, unsigned cols)
    : CWidget(geom, sprite, z), m_rows(0), m_cols(0), m_xoffset(0), m_yoffset(0), m_xpadding(10), m_ypadding(10)
{
    resizeGrid(rows, cols);
    clearCells();
}

CGridWidget::~CGridWidget() {}

bool CGridWidget::addWidget(CWidget*, std::string)
{
    // clang-format off
    throw CException(-13, "CGridWidget::addWidget No se puede añadir un widget de manera normal a un CGridWidget. Utiliza addCellWidget \n");
    // clang-format on
}

bool CGridWidget::inRange(unsigned row, unsigned col) const
{
    return row < m_rows && col < m_cols;
}

bool CGridWidget::addCellWidget(CWidget* w, unsigned row, unsigned col)
{
    if (!inRange(row, col))
        throw CException(-13, "CGridWidget::addCellWidget %s %d %d out of bounds!\n", m_name.c_str(),
                         static_cast<int>(row), static_cast<int>(col));
    if (m_cells[row][col] != nullptr || w == nullptr)
        return false;
    // The qualified call gets past the override above, which throws. The cell is filled only once
    // the base class has accepted the widget, so a refusal leaves the table as it was.
    if (!CWidget::addWidget(w, w->getName()))
        return false;
    m_cells[row][col] = w;
    return true;
}

CWidget* CGridWidget::getCellWidget(unsigned row, unsigned col)
{
    if (!inRange(row, col))
        throw CException(-13, "CGridWidget::getCellWidget %s %d %d out of bounds!\n", m_name.c_str(),
                         static_cast<int>(row), static_cast<int>(col));
    return m_cells[row][col];
}

bool CGridWidget::removeCellWidget(unsigned row, unsigned col)
{
    if (!inRange(row, col))
        throw CException(-13, "CGridWidget::removeCellWidget %s %d %d out of bounds!\n", m_name.c_str(),
                         static_cast<int>(row), static_cast<int>(col));
    CWidget* w = m_cells[row][col];
    if (w == nullptr)
        return false;
    m_cells[row][col] = nullptr;
    // By pointer: the widget may have been renamed since it was added.
    CWidget::removeWidget(w);
    return true;
}

bool CGridWidget::destroyCellWidget(unsigned row, unsigned col)
{
    CWidget* w = getCellWidget(row, col);
    if (w == nullptr)
        return false;
    CWidget::removeWidget(w);
    m_cells[row][col] = nullptr;
    // Both links to the widget are gone before destroyed deletes it at the end of the scope.
    WidgetTreePtr destroyed(w);
    return true;
}

void CGridWidget::clearCells()
{
    for (auto& cells : m_cells)
        std::fill(cells.begin(), cells.end(), nullptr);
}

void CGridWidget::resizeGrid(unsigned rows, unsigned cols)
{
    m_cells.resize(rows);
    // Rows that stay are cut or extended too; a new row starts with no columns and is filled with
    // nulls here.
    for (auto& cells : m_cells)
        cells.resize(cols, nullptr);
    m_rows = rows;
    m_cols = cols;
}

void CGridWidget::updateElements()
{
    for (unsigned r = 0; r < m_rows; ++r) {
        for (unsigned c = 0; c < m_cols; ++c) {
            // The casts to int keep negative steps working: column 2 with a padding of -10 and an
            // offset of 5 gives -15, where unsigned arithmetic would give a huge number.
            if (CWidget* w = m_cells[r][c])
                w->setPosicion(static_cast<float>(static_cast<int>(c) * m_xpadding + m_xoffset),
                               static_cast<float>(static_cast<int>(r) * m_ypadding + m_yoffset));
        }
    }
}

void CGridWidget::getCellFromCoords(int x, int y, int& col, int& row)
{
    row = cellIndex(y, m_yoffset, m_ypadding, m_rows);
    col = cellIndex(x, m_xoffset, m_xpadding, m_cols);
}
