/*
 * Checks that CMultiLineLabel turns its text into one CLabel child per line, cutting at
 * backslashes. The lines() helper reads the children back as name, text and y, so a whole split
 * can be compared at once. Further tests cover what the lines take over from the label and when
 * the label can be hit.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/multi_line_label.h"

using QVX::CRect;

// Without a window: the font is not registered, so every line is 0 high and
// the lines lie the line spacing (5) apart.
namespace
{

const SDL_Color BLACK = {0, 0, 0, 0};

struct Line {
    std::string name;
    std::string text;
    float y;
};

std::vector<Line> lines(CMultiLineLabel& label)
{
    std::vector<Line> out;
    for (const std::string& name : label.getNames()) {
        // The cast gives null for a child that is not a CLabel; such a child fails the expectation
        // and is left out of the result.
        CLabel* line = dynamic_cast<CLabel*>(label.getWidget(name));
        EXPECT_NE(nullptr, line) << name;
        if (line != nullptr)
            out.push_back({name, line->getText(), line->getGeom().y});
    }
    return out;
}

// Comparing two vectors of Line with EXPECT_EQ needs this operator, and the one below prints them
// when they differ.
bool operator==(const Line& a, const Line& b)
{
    return a.name == b.name && a.text == b.text && a.y == b.y;
}

std::ostream& operator<<(std::ostream& out, const Line& l)
{
    return out << l.name << " '" << l.text << "' y " << l.y;
}

} // namespace

TEST(MultiLineLabel, SplitsItsTextAtBackslashes)
{
    struct Case {
        const char* text;
        std::vector<Line> lines;
    };
    // In these literals "\\" is one backslash. Two in a row enclose an empty line, and one at the
    // start puts an empty line first. One at the end only closes its line, so "a\\" gives one line
    // and not two. An empty text gives none.
    const std::vector<Case> cases = {
        {"uno\\dos\\tres", {{"m_line_0", "uno", 0}, {"m_line_1", "dos", 5}, {"m_line_2", "tres", 10}}},
        {"una sola linea", {{"m_line_0", "una sola linea", 0}}},
        {"a\\\\b", {{"m_line_0", "a", 0}, {"m_line_1", "", 5}, {"m_line_2", "b", 10}}},
        {"a\\", {{"m_line_0", "a", 0}}},
        {"\\a", {{"m_line_0", "", 0}, {"m_line_1", "a", 5}}},
        {"\\", {{"m_line_0", "", 0}}},
        {"", {}},
    };
    CMultiLineLabel label(CRect(10, 20, 300, 40), "x", "no-such-font", BLACK, 0, CLabel::ELA_CENTER);
    // The names of the lines are built from the label's name, as in "m_line_0", so it is set
    // before the texts.
    label.setName("m");
    for (const Case& c : cases) {
        // The same label is used for all cases, so lines left over from the previous text would
        // show up as extra entries.
        label.setText(c.text);
        EXPECT_EQ(c.lines, lines(label)) << "text '" << c.text << "'";
        EXPECT_EQ(nullptr, label.getSprite());
    }
    label.destroyAllWidgets();
}

TEST(MultiLineLabel, LinesTakeTheLabelsWidthFontColourAndAlignment)
{
    const SDL_Color red = {255, 0, 0, 0};
    CMultiLineLabel label(CRect(10, 20, 300, 40), "a\\b", "no-such-font", red, 3, CLabel::ELA_RIGHT);
    EXPECT_EQ(3, label.getZ());
    EXPECT_EQ(5, label.getLineSpacing());
    EXPECT_EQ(CLabel::ELV_TOP, label.getVAlign());
    EXPECT_EQ(CRect(10, 20, 300, 40), label.getGeom());
    ASSERT_EQ(2u, label.getNumWidgets());
    for (unsigned i = 0; i < 2; ++i) {
        CLabel* line = dynamic_cast<CLabel*>(label.getWidget(i));
        ASSERT_NE(nullptr, line);
        EXPECT_EQ(300, line->getGeom().w);
        // The label is at x 10 but its line at 0: lines are placed relative to the label.
        EXPECT_EQ(0, line->getGeom().x);
        EXPECT_EQ("no-such-font", line->getFont());
        EXPECT_EQ(255, line->getColor().r);
        EXPECT_EQ(CLabel::ELA_RIGHT, line->getAlign());
        // The z of 3 belongs to the label alone and is not handed down.
        EXPECT_EQ(0, line->getZ());
    }
    label.destroyAllWidgets();
}

// The point lies inside the label both times; being editable is not enough for a hit.
TEST(MultiLineLabel, IsHitOnlyWhenAlwaysActive)
{
    CMultiLineLabel label(CRect(0, 0, 300, 40), "a", "no-such-font", BLACK, 0, CLabel::ELA_LEFT);
    label.setEditable(true);
    EXPECT_FALSE(label.inBounds(QVXMath::Point2D(5, 5)));
    label.setAlwaysActive(true);
    EXPECT_TRUE(label.inBounds(QVXMath::Point2D(5, 5)));
    label.destroyAllWidgets();
}
