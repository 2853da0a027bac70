/*
 * Renders labels with a real font in an OpenGL window and checks them in two ways: through the
 * position, size and id of the text sprite, and through the dark pixels read back from the window.
 * Expected sizes come from measuring the same font, so no pixel widths are fixed in the tests. A
 * redraw clears the window before drawing, so the ink found belongs to the label under test. The
 * multi-line tests reuse the same fixture and look at the child label made for each line.
 */
#include <string>

#include <gtest/gtest.h>

#include "gui/label.h"
#include "gui/multi_line_label.h"
#include "media/frame_sprite.h"
#include "media/ogl_image.h"
#include "tests/support/event_probe.h"
#include "tests/support/gl_window.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_fonts.h"

using QVX::CRect;
using zvtest::GLWindow;

namespace
{

// SDL 1.2 does not use the fourth member of SDL_Color, so the 0 there does not make the text
// transparent.
const SDL_Color BLACK = {0, 0, 0, 0};

// The box of the dark pixels inside an area of the window.
struct Ink {
    // The limits start beyond any pixel, low ones high and high ones at -1, so the first dark
    // pixel sets all four. It follows that right alone tells whether anything was found.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool any() const { return right >= 0; }
};

// The area excludes x0 + w and y0 + h, but the box returned includes its last column and row. Only
// red is compared, which is enough for black text on a light background.
Ink inkIn(int x0, int y0, int w, int h)
{
    Ink ink;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            if (GLWindow::readPixel(x, y).r >= 128)
                continue;
            ink.left = std::min(ink.left, x);
            ink.top = std::min(ink.top, y);
            ink.right = std::max(ink.right, x);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

class LabelGL : public zvtest::GLTest
{
protected:
    void SetUp() override
    {
        zvtest::GLTest::SetUp();
        zvtest::resetWidgetStatics();
        // A fatal failure here makes the test body be skipped, so no test measures with a font
        // that did not load.
        ASSERT_TRUE(font.ok());
    }

    void redraw(CWidget& w)
    {
        GLWindow::clear();
        w.draw();
    }

    // The font is built from this directory, so it must be declared first.
    zvtest::TempHome home;
    zvtest::TestFont font{home, "label-20", 20};
};

} // namespace

TEST_F(LabelGL, PlacesItsTextForTheAlignment)
{
    // Widths 50 and 51 show the truncation of centring.
    struct Case {
        CLabel::ELabelAlign align;
        CLabel::ELabelVAlign valign;
    };
    const Case cases[] = {{CLabel::ELA_LEFT, CLabel::ELV_TOP},
                          {CLabel::ELA_RIGHT, CLabel::ELV_BOTTOM},
                          {CLabel::ELA_CENTER, CLabel::ELV_CENTER},
                          {CLabel::ELA_RIGHT, CLabel::ELV_TOP},
                          {CLabel::ELA_LEFT, CLabel::ELV_BOTTOM}};
    const std::string text = "Hola";
    const int sw = font.width(text);
    const int sh = font.height(text);
    // For a text 50 wide the label is 201 and the margin 151, centred at 75. For 51 it is 200 and
    // 149, centred at 74. The height leaves a margin of 21, centred at 10.
    const int w = 200 + (sw % 2 == 0 ? 1 : 0); // an odd margin, truncated when centred
    const int h = sh + 21;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.align) + " " + std::to_string(c.valign));
        CLabel label(CRect(100, 100, static_cast<float>(w), static_cast<float>(h)), text, font.name(), BLACK, 0,
                     c.align, c.valign);
        ASSERT_NE(nullptr, label.getSprite());
        // All operands are integers, so the halving drops the fraction before the result becomes a
        // float.
        const float x = c.align == CLabel::ELA_LEFT ? 0 : c.align == CLabel::ELA_RIGHT ? w - sw : (w - sw) / 2;
        const float y = c.valign == CLabel::ELV_TOP ? 0 : c.valign == CLabel::ELV_BOTTOM ? h - sh : (h - sh) / 2;
        EXPECT_EQ(x, label.getSprite()->getX());
        EXPECT_EQ(y, label.getSprite()->getY());
        // The label keeps its own size: the text sprite has no frames.
        EXPECT_EQ(CRect(100, 100, w, h), label.getGeom());

        redraw(label);
        // The scan starts 10 pixels outside the label on each side, so text drawn beyond its edges
        // would be noticed. The few pixels of slack allow for glyphs that do not fill their text
        // box.
        const Ink ink = inkIn(90, 90, w + 20, h + 20);
        ASSERT_TRUE(ink.any());
        EXPECT_GE(ink.left, 100 + x);
        EXPECT_LE(ink.left, 100 + x + 3);
        EXPECT_LT(ink.right, 100 + x + sw);
        EXPECT_GE(ink.right, 100 + x + sw - 4);
        EXPECT_GE(ink.top, 100 + y);
        EXPECT_LT(ink.bottom, 100 + y + sh);
    }
}

TEST_F(LabelGL, TextLargerThanTheLabelOverhangsLeftAndTop)
{
    CLabel label(CRect(300, 300, 10, 5), "Overhang", font.name(), BLACK, 0, CLabel::ELA_RIGHT, CLabel::ELV_BOTTOM);
    ASSERT_NE(nullptr, label.getSprite());
    // The usual right and bottom formulas go below zero when the text is larger than the label.
    // They are not clamped.
    EXPECT_EQ(10 - font.width("Overhang"), label.getSprite()->getX());
    EXPECT_EQ(5 - font.height("Overhang"), label.getSprite()->getY());
    redraw(label);
    // Scans only columns left of the label. With a text 80 wide it starts at 230 and covers 70
    // columns, up to 299, so any ink there shows that the text is not clipped.
    EXPECT_TRUE(inkIn(300 + 10 - font.width("Overhang"), 290, font.width("Overhang") - 10, 15).any());
}

TEST_F(LabelGL, RendersOnlyWhenTextFontOrColourChange)
{
    CLabel label(CRect(0, 0, 200, 30), "uno", font.name(), BLACK, 0, CLabel::ELA_LEFT, CLabel::ELV_TOP);
    ASSERT_NE(nullptr, label.getSprite());
    // The sprite id stands for one rendering: if it is unchanged, the text was not rendered again.
    int id = label.getSprite()->getId();
    label.setText("uno");
    label.setFont(font.name());
    EXPECT_EQ(id, label.getSprite()->getId());
    // The same colour still gives a new sprite, unlike the same text or font.
    label.setColor(BLACK);
    EXPECT_NE(id, label.getSprite()->getId());
    id = label.getSprite()->getId();
    label.setText("dos");
    EXPECT_NE(id, label.getSprite()->getId());
    EXPECT_EQ(font.width("dos"), label.getSprite()->getImage()->getWidth());

    // A font that is not registered: no sprite, nothing drawn.
    label.setFont("no-such-font");
    EXPECT_EQ(nullptr, label.getSprite());
    redraw(label);
    EXPECT_FALSE(inkIn(0, 0, 200, 30).any());
    // Back to a registered font, and an empty text renders nothing either.
    label.setFont(font.name());
    // The text "dos" was kept while the font was unknown, so setting a known font is enough to get
    // a sprite again.
    EXPECT_NE(nullptr, label.getSprite());
    label.setText("");
    EXPECT_EQ(nullptr, label.getSprite());
}

TEST_F(LabelGL, ANewRenderingKeepsAlphaAndRotation)
{
    CLabel label(CRect(0, 0, 200, 30), "uno", font.name(), BLACK, 0, CLabel::ELA_LEFT, CLabel::ELV_TOP);
    // Alpha is set through the label and rotation directly on the sprite. Both must be carried
    // over, because setText replaces that sprite.
    label.setAlpha(40);
    label.getSprite()->setRotation(90);
    label.setText("dos");
    EXPECT_EQ(40, label.getSprite()->getAlpha());
    EXPECT_EQ(90, label.getSprite()->getRotation());
}

TEST_F(LabelGL, AnEditableLabelShowsItsCursorFromTheNextChange)
{
    CWidget root(CRect(0, 0, 1280, 1024), nullptr, 0);
    CLabel* label = new CLabel(CRect(10, 10, 200, 30), "ab", font.name(), BLACK, 0, CLabel::ELA_LEFT, CLabel::ELV_TOP);
    root.addWidget(label, "label");
    label->setEditable(true);
    // Becoming editable does not render by itself, so the image is still as wide as "ab" without a
    // cursor.
    EXPECT_EQ(font.width("ab"), label->getSprite()->getImage()->getWidth());

    SDL_Event e = zvtest::key(SDL_KEYDOWN, SDLK_BACKSPACE);
    EXPECT_TRUE(root.handleEvent(e, 0, 0));
    EXPECT_EQ("a", label->getText());
    // The underscore exists only in the image, and getText() does not include it.
    EXPECT_EQ(font.width("a_"), label->getSprite()->getImage()->getWidth());

    e = zvtest::key(SDL_KEYDOWN, SDLK_BACKSPACE);
    root.handleEvent(e, 0, 0);
    // Only the cursor is left.
    EXPECT_EQ("", label->getText());
    // Unlike a plain label, an editable one with empty text still has a sprite, because the cursor
    // gives it something to render.
    ASSERT_NE(nullptr, label->getSprite());
    EXPECT_EQ(font.width("_"), label->getSprite()->getImage()->getWidth());
    root.destroyAllWidgets();
}

namespace
{

// Adds nothing to the fixture; the new name puts these tests in a suite of their own.
class MultiLineLabelGL : public LabelGL
{
};

} // namespace

TEST_F(MultiLineLabelGL, StacksItsLinesByTheirRenderedHeight)
{
    // A tall line, an empty line (the font's line height) and a short one.
    CMultiLineLabel label(CRect(100, 100, 300, 20), "\xC3\x81gil\\\\ab", font.name(), BLACK, 0, CLabel::ELA_LEFT);
    // Lines are named after the label when they are built, so the name must be set before setText
    // rebuilds them. In the source each pair of backslashes is one character that ends a line, so
    // the text has three lines.
    label.setName("dialog");
    label.setText("\xC3\x81gil\\\\a");
    EXPECT_EQ(nullptr, label.getSprite());
    ASSERT_EQ(3u, label.getNumWidgets());
    CWidget* first = label.getWidget("dialog_line_0");
    CWidget* empty = label.getWidget("dialog_line_1");
    CWidget* last = label.getWidget("dialog_line_2");
    ASSERT_TRUE(first && empty && last);
    EXPECT_EQ(nullptr, empty->getSprite());

    const int h0 = font.height("\xC3\x81gil");
    const int lineHeight = font.height("");
    ASSERT_GT(lineHeight, 0);
    EXPECT_EQ(CRect(0, 0, 300, h0), first->getGeom());
    EXPECT_EQ(CRect(0, h0 + 5, 300, lineHeight), empty->getGeom());
    // Lines are 5 pixels apart. With both heights at 24, the empty line starts at 29 and the last
    // one at 58, well past the label's own height of 20.
    EXPECT_EQ(CRect(0, h0 + 5 + lineHeight + 5, 300, font.height("a")), last->getGeom());
    EXPECT_EQ("dialog_line_2", last->getName());

    redraw(label);
    EXPECT_TRUE(inkIn(100, 100, 300, h0).any());
    EXPECT_FALSE(inkIn(100, 100 + h0 + 5, 300, lineHeight).any());
    EXPECT_TRUE(inkIn(100, 100 + h0 + 10 + lineHeight, 300, font.height("a")).any());
    label.destroyAllWidgets();
}

TEST_F(MultiLineLabelGL, CentresEachLineInItsWidth)
{
    CMultiLineLabel label(CRect(0, 0, 301, 20), "iii\\WWWWWW", font.name(), BLACK, 0, CLabel::ELA_CENTER);
    ASSERT_EQ(2u, label.getNumWidgets());
    for (unsigned i = 0; i < 2; ++i) {
        // This label has no name, so its lines start with a bare underscore.
        CWidget* line = label.getWidget("_line_" + std::to_string(i));
        ASSERT_NE(nullptr, line);
        const int sw = font.width(i == 0 ? "iii" : "WWWWWW");
        EXPECT_EQ(static_cast<int>(150.5f - 0.5f * sw), line->getSprite()->getX());
    }
    label.destroyAllWidgets();
}
