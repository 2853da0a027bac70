/*
 * Checks how CListBox lays out its children and resizes itself in updateElements. Children are
 * placed one after another in z order, down a column or along a row, and the box then takes the
 * length they need. It sends EV_LIST_UPDATED afterwards; a probe subscribed to that event records
 * the size the box has at that moment.
 */
#include <vector>

#include <gtest/gtest.h>

#include "gui/list_box.h"
#include "tests/support/event_probe.h"

namespace
{

// Records the list box's size when its update event arrives.
struct SizeProbe {
    std::vector<QVX::CRect> sizes;
    bool onUpdate(const SEvent& e)
    {
        EXPECT_EQ(e.event.type, SDL_USEREVENT);
        EXPECT_EQ(e.event.user.code, EV_LIST_UPDATED);
        EXPECT_EQ(e.event.user.data1, nullptr);
        sizes.push_back(e.widget->getGeom());
        return true;
    }
};

struct ListBoxTest : ::testing::Test {
    // The children come from new in add(), so the boxes destroy them before they go themselves.
    ~ListBoxTest() override
    {
        for (CListBox* box : {&column, &row})
            box->destroyAllWidgets();
    }
    CWidget* add(CListBox& box, float w, float h, int z)
    {
        // The position (-1, -1) is one the layout does not produce here, so a child that was not
        // placed can be told apart. The z value also makes the name, so it must differ within a
        // box.
        CWidget* child = new CWidget(QVX::CRect(-1, -1, w, h), nullptr, z);
        EXPECT_TRUE(box.addWidget(child, "c" + std::to_string(z)));
        return child;
    }
    void listen(CListBox& box)
    {
        box.subscribeEvent(EV_LIST_UPDATED, MakeEventWrapper(&SizeProbe::onUpdate, &probe, nullptr));
    }

    CListBox column{QVX::CRect(0, 0, 77, 300), nullptr, 0, CListBox::LB_VERTICAL};
    CListBox row{QVX::CRect(0, 0, 300, 33), nullptr, 0, CListBox::LB_HORIZONTAL};
    SizeProbe probe;
};

// Added as 3, 1, 2 to show that z decides the order. The default offset and padding are 5: y is 5,
// then 5 + 40 + 5 = 50, then 95, and the height is 95 + 40 + 5 = 140. The width of 77 stays.
TEST_F(ListBoxTest, ColumnStacksChildrenInZOrderAndFitsItsHeight)
{
    CWidget* third = add(column, 30, 40, 3);
    CWidget* first = add(column, 30, 40, 1);
    CWidget* second = add(column, 30, 40, 2);
    listen(column);
    column.updateElements();
    EXPECT_EQ(first->getGeom(), QVX::CRect(5, 5, 30, 40));
    EXPECT_EQ(second->getGeom().y, 50);
    EXPECT_EQ(third->getGeom().y, 95);
    ASSERT_EQ(probe.sizes.size(), 1u);
    EXPECT_EQ(probe.sizes[0], QVX::CRect(0, 0, 77, 140)) << "the event comes after the new size";
}

TEST_F(ListBoxTest, RowPlacesChildrenSideBySideAndFitsItsWidth)
{
    add(row, 100, 20, 1);
    CWidget* second = add(row, 100, 20, 2);
    row.setXOffset(5);
    row.updateElements();
    // 5 + 100 + 5 = 110 for the second child, and 110 + 100 + 5 = 215 for the width of the row.
    EXPECT_EQ(second->getGeom().x, 110);
    EXPECT_EQ(second->getGeom().y, 5);
    EXPECT_EQ(row.getGeom(), QVX::CRect(0, 0, 215, 33));
}

// Without children neither offset nor padding counts: the length is 0, while the other dimension
// is kept.
TEST_F(ListBoxTest, EmptyListBoxShrinksToZeroAndStillNotifies)
{
    listen(column);
    listen(row);
    column.updateElements();
    row.updateElements();
    ASSERT_EQ(probe.sizes.size(), 2u);
    EXPECT_EQ(probe.sizes[0], QVX::CRect(0, 0, 77, 0));
    EXPECT_EQ(probe.sizes[1], QVX::CRect(0, 0, 0, 33));
}

TEST_F(ListBoxTest, HiddenChildrenTakeNoRoomEvenWhenLast)
{
    add(column, 30, 40, 1);
    CWidget* hidden = add(column, 30, 500, 2);
    CWidget* next = add(column, 30, 40, 3);
    CWidget* hiddenLast = add(column, 30, 900, 4);
    hidden->setVisible(false);
    hiddenLast->setVisible(false);
    column.setPadding(10);
    column.setYOffset(0);
    column.updateElements();
    // The offset is 0 and the padding 10, so the third child lies at 0 + 40 + 10 = 50, as if the
    // hidden one were absent. The total is 50 + 40 + 10 = 100.
    EXPECT_EQ(next->getGeom().y, 50);
    EXPECT_EQ(hidden->getGeom().y, -1) << "keeps its place";
    EXPECT_EQ(column.getTotalHeight(), 100) << "measured from the last visible child";
    EXPECT_EQ(column.getGeom().h, 100);

    next->setVisible(false);
    column.updateElements();
    // Only the first child is left: 0 + 40 + 10 = 50.
    EXPECT_EQ(column.getGeom().h, 50);
}

} // namespace
