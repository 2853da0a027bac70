/*
 * Checks how CGridWidget ties cells to child widgets: placing them, refusing bad additions,
 * mapping coordinates to cells, and removing or resizing. A widget that was added belongs to the
 * grid's tree and is freed by the fixture's destructor, whereas one that was refused or removed
 * stays with the test, which must delete it. Positions are read after updateElements(), which
 * applies the offsets and steps.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "gui/grid_widget.h"
#include "gui/widget_tree.h"

namespace
{

// The caller owns the result until a grid accepts it.
CWidget* named(const std::string& name)
{
    CWidget* w = new CWidget(QVX::CRect(0, 0, 8, 8), nullptr, 0);
    w->setName(name);
    return w;
}

// A 2 x 4 grid named "levels" with default steps; destroys its tree.
struct GridFixture : ::testing::Test {
    GridFixture() { grid.setName("levels"); }
    ~GridFixture() override { grid.destroyAllWidgets(); }
    CGridWidget grid{QVX::CRect(0, 0, 100, 50), nullptr, 0, 2, 4};
};

// Compares the whole message, trailing newline included. An exception of another type is not
// caught here and fails the test by itself.
void expectThrows(const std::function<void()>& call, const std::string& message)
{
    try {
        call();
        ADD_FAILURE() << "no exception; expected " << message;
    } catch (const CException& e) {
        EXPECT_EQ(e.obtenerCodigo(), -13);
        EXPECT_EQ(message, e.what());
    }
}

TEST_F(GridFixture, CellsArePlacedAtStepsFromTheOrigin)
{
    CWidget* last = named("last");
    CWidget* first = named("first");
    EXPECT_TRUE(grid.addCellWidget(last, 1, 3));
    EXPECT_TRUE(grid.addCellWidget(first, 0, 0));
    grid.updateElements();
    // With the default step of 10, column 3 gives x 30 and row 1 gives y 10.
    EXPECT_EQ(last->getGeom().x, 30);
    EXPECT_EQ(last->getGeom().y, 10);
    EXPECT_EQ(first->getGeom().x, 0);

    grid.setXOffset(5);
    grid.setYOffset(-3);
    grid.setXPadding(25);
    grid.setYPadding(40);
    grid.updateElements();
    // Offset plus index times step: 5 + 3 * 25 = 80 across and -3 + 1 * 40 = 37 down.
    EXPECT_EQ(last->getGeom().x, 80);
    EXPECT_EQ(last->getGeom().y, 37);
    EXPECT_EQ(grid.getWidget("last"), last);
    EXPECT_EQ(grid.getCellWidget(1, 3), last);
}

TEST_F(GridFixture, TakenCellsAndTakenNamesAreRefused)
{
    CWidget* a = named("a");
    CWidget* b = named("b");
    CWidget* twin = named("a");
    ASSERT_TRUE(grid.addCellWidget(a, 0, 0));
    EXPECT_FALSE(grid.addCellWidget(b, 0, 0));
    EXPECT_EQ(grid.getCellWidget(0, 0), a);
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_FALSE(grid.addCellWidget(twin, 0, 1));
    EXPECT_EQ(grid.getCellWidget(0, 1), nullptr);
    // A null widget is refused even though the cell is free.
    EXPECT_FALSE(grid.addCellWidget(nullptr, 1, 1));
    delete b;
    delete twin;
}

TEST_F(GridFixture, OutOfRangeAndPlainAddWidgetThrow)
{
    expectThrows([&] { grid.getCellWidget(2, 0); }, "CGridWidget::getCellWidget levels 2 0 out of bounds!\n");
    // The range is checked before the widget, so null in a bad cell throws instead of returning
    // false.
    expectThrows([&] { grid.addCellWidget(nullptr, 0, 4); }, "CGridWidget::addCellWidget levels 0 4 out of bounds!\n");
    expectThrows([&] { grid.removeCellWidget(5, 5); }, "CGridWidget::removeCellWidget levels 5 5 out of bounds!\n");
    // The range error comes from getCellWidget, hence its name in the text.
    expectThrows([&] { grid.destroyCellWidget(2, 0); }, "CGridWidget::getCellWidget levels 2 0 out of bounds!\n");
    CWidget* w = named("w");
    expectThrows([&] { grid.addWidget(w, "w"); }, "CGridWidget::addWidget No se puede añadir un widget de manera "
                                                  "normal a un CGridWidget. Utiliza addCellWidget \n");
    EXPECT_EQ(w->getParent(), nullptr);
    delete w;
}

// Division by the step of 10 rounds toward zero, so -5 still falls in column 0 while -10 gives -1.
// An axis past the last cell answers -1 without touching the other: x 40 is column 4 of 4, yet y 3
// is still row 0.
TEST_F(GridFixture, CellFromCoordsTruncatesAndJudgesEachAxis)
{
    struct Case {
        int x, y, col, row;
    } cases[] = {{-5, 3, 0, 0}, {40, 3, -1, 0}, {39, 19, 3, 1}, {10, 20, 1, -1}, {-10, -10, -1, -1}, {15, 5, 1, 0}};
    for (const Case& c : cases) {
        // 99 is no possible answer here, so a value left unwritten would show.
        int col = 99, row = 99;
        grid.getCellFromCoords(c.x, c.y, col, row);
        EXPECT_EQ(col, c.col) << c.x << "," << c.y;
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
    }
}

TEST_F(GridFixture, ZeroStepAnswersNoCellOnThatAxis)
{
    // A step of 0 cannot be divided by, so that axis answers -1 while the other is still worked
    // out.
    grid.setXPadding(0);
    int col = 99, row = 99;
    grid.getCellFromCoords(5, 5, col, row);
    EXPECT_EQ(col, -1);
    EXPECT_EQ(row, 0);
    grid.setYPadding(0);
    grid.getCellFromCoords(0, 0, col, row);
    EXPECT_EQ(row, -1);
}

TEST_F(GridFixture, RemoveDetachesDestroyDeletes)
{
    CWidget* kept = named("kept");
    CWidget* doomed = named("doomed");
    CWidget* inner = named("inner");
    ASSERT_TRUE(doomed->addWidget(inner, "inner"));
    grid.addCellWidget(kept, 0, 0);
    grid.addCellWidget(doomed, 0, 1);

    EXPECT_TRUE(grid.removeCellWidget(0, 0));
    EXPECT_FALSE(grid.removeCellWidget(0, 0));
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_EQ(grid.getWidget("kept"), nullptr);

    EXPECT_TRUE(grid.destroyCellWidget(0, 1));
    EXPECT_FALSE(grid.destroyCellWidget(0, 1));
    EXPECT_EQ(grid.getNumWidgets(), 0u);
    // Removing only detached it, so it is still alive and the test's to delete.
    delete kept;
}

TEST_F(GridFixture, CellWidgetsRenamedAfterTheyWereAddedAreStillTheOnesRemoved)
{
    CWidget* moved = named("moved");
    CWidget* doomed = named("doomed");
    CWidget* other = named("other");
    grid.addCellWidget(moved, 0, 0);
    grid.addCellWidget(doomed, 0, 1);
    grid.addCellWidget(other, 1, 0);
    // Both now carry the name under which another cell's widget was added.
    moved->setName("other");
    doomed->setName("other");

    // Looking children up by name could hit the wrong one of three widgets now called "other"; the
    // cell's own pointer has to decide.
    EXPECT_TRUE(grid.destroyCellWidget(0, 1));
    EXPECT_TRUE(grid.removeCellWidget(0, 0));
    // Takes ownership of the detached widget, so it is freed even if an assertion below ends the
    // test.
    WidgetTreePtr removed(moved);
    EXPECT_EQ(nullptr, moved->getParent());
    ASSERT_EQ(1u, grid.getNumWidgets());
    EXPECT_EQ(other, grid.getWidget(0u));
    EXPECT_EQ(other, grid.getWidget("other"));
    EXPECT_EQ(&grid, other->getParent());
}

TEST_F(GridFixture, ResizeKeepsSurvivingCellsAndDroppedWidgetsAsChildren)
{
    CWidget* top = named("top");
    CWidget* bottom = named("bottom");
    grid.addCellWidget(top, 0, 1);
    grid.addCellWidget(bottom, 1, 2);
    grid.updateElements();
    // Cell (1, 2) disappears with row 1, but its widget stays a child that can be found by name.
    grid.resizeGrid(1, 6);
    EXPECT_EQ(grid.getRows(), 1u);
    EXPECT_EQ(grid.getCols(), 6u);
    EXPECT_EQ(grid.getCellWidget(0, 1), top);
    EXPECT_EQ(grid.getCellWidget(0, 5), nullptr);
    EXPECT_EQ(grid.getWidget("bottom"), bottom);
    EXPECT_EQ(bottom->getGeom().y, 10) << "still where it was";
    grid.resizeGrid(3, 3);
    EXPECT_EQ(grid.getCellWidget(2, 2), nullptr);

    // Empties the cells only; both widgets remain children for the fixture to destroy.
    grid.clearCells();
    EXPECT_EQ(grid.getCellWidget(0, 1), nullptr);
    EXPECT_EQ(grid.getNumWidgets(), 2u);
}

} // namespace
