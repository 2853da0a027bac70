#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/label.h"
#include "gui/text.h"
#include "media/frame_sprite.h"
#include "media/image_cache.h"
#include "tests/support/gl_window.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_fonts.h"

using QVX::CRect;
using zvtest::GLWindow;

namespace
{

const SDL_Color BLACK = {0, 0, 0, 0};

// A line piece as laid out: its text and rectangle.
struct Piece {
    std::string text;
    CRect rect;
    bool operator==(const Piece& o) const { return text == o.text && rect == o.rect; }
};

std::ostream& operator<<(std::ostream& out, const Piece& p)
{
    return out << "'" << p.text << "' " << p.rect.x << "," << p.rect.y << " " << p.rect.w << "x" << p.rect.h;
}

std::vector<Piece> pieces(const CText& text)
{
    std::vector<Piece> out;
    for (CLabel* line : text.getLines())
        out.push_back({line->getText(), line->getGeom()});
    return out;
}

// Positions of the images.
std::vector<std::pair<float, float>> images(const CText& text)
{
    std::vector<std::pair<float, float>> out;
    for (const CFrameSprite* image : text.getImages())
        out.push_back({image->getX(), image->getY()});
    return out;
}

// A registered 20-point font and a 10 x 10 green image "i.png".
class TextGL : public zvtest::GLTest
{
protected:
    void SetUp() override
    {
        zvtest::GLTest::SetUp();
        ASSERT_TRUE(font.ok());
        home.write("i.png", zvtest::pngBytes(10, 10, zvtest::GREEN));
        line = font.height("testSentence");
    }
    void TearDown() override { CImageCache::getInstance()->clearCache(); }

    std::unique_ptr<CText> make(float w, const std::string& markup)
    {
        return std::unique_ptr<CText>(new CText(CRect(100, 100, w, 1), nullptr, 0, font.name(), markup, BLACK));
    }

    Piece piece(const std::string& t, int x, int y) const { return {t, CRect(x, y, font.width(t), font.height(t))}; }

    zvtest::TempHome home;
    zvtest::TestFont font{home, "text-20", 20};
    int line = 0;
};

} // namespace

TEST_F(TextGL, WrapsWordsToItsWidth)
{
    auto text = make(1000, "Hola mundo");
    EXPECT_EQ(std::vector<Piece>{piece("Hola mundo", 0, 0)}, pieces(*text));
    EXPECT_EQ(line, text->getGeom().h);
    EXPECT_EQ(1000, text->getGeom().w);

    // 'uno dos' fits, 'uno dos tres' does not.
    const int w = font.width("uno dos") + 5;
    ASSERT_LT(w, font.width("uno dos tres"));
    text = make(w, "uno dos tres");
    const int h = font.height("uno dos");
    EXPECT_EQ((std::vector<Piece>{piece("uno dos", 0, 0), piece("tres", 0, h)}), pieces(*text));
    EXPECT_EQ(h + line, text->getGeom().h);

    // A word wider than the whole width stands alone on its line, below an
    // empty line when it starts the text.
    text = make(20, "anchisima a");
    EXPECT_EQ((std::vector<Piece>{piece("anchisima", 0, line), piece("a", 0, 2 * line)}), pieces(*text));

    // A backslash word ends the line and is not shown.
    text = make(1000, "uno \\ dos");
    EXPECT_EQ((std::vector<Piece>{piece("uno", 0, 0), piece("dos", 0, font.height("uno"))}), pieces(*text));
}

TEST_F(TextGL, BreaksAndImagesInTheFlow)
{
    auto text = make(1000, "a<br/>b");
    EXPECT_EQ((std::vector<Piece>{piece("a", 0, 0), piece("b", 0, line)}), pieces(*text));
    EXPECT_EQ(2 * line, text->getGeom().h);

    // No space is put around an image: 2 units of spacing on each side.
    const int wx = font.width("x");
    text = make(1000, "x<img src='i.png'/>y");
    EXPECT_EQ((std::vector<Piece>{piece("x", 0, 0), piece("y", wx + 14, 0)}), pieces(*text));
    EXPECT_EQ((std::vector<std::pair<float, float>>{{wx + 2.0f, 0.0f}}), images(*text));
    EXPECT_EQ(line, text->getGeom().h);

    // Spacing and vertical padding; an attribute that is no integer keeps its default.
    text = make(1000, "x<img src='i.png' spacing='5' paddingY='3'/>y<img src='i.png' spacing='ancho'/>");
    EXPECT_EQ((std::vector<Piece>{piece("x", 0, 0), piece("y", wx + 20, 0)}), pieces(*text));
    const int wy = font.width("y");
    EXPECT_EQ((std::vector<std::pair<float, float>>{{wx + 5.0f, 3.0f}, {wx + 20 + wy + 2.0f, 0.0f}}), images(*text));

    // An image that does not fit moves to the next line, which it makes as
    // high as itself; the text goes on after it.
    const int wa = font.width("aaaa");
    text = make(wa + 5, "aaaa<img src='i.png'/>bb");
    EXPECT_EQ((std::vector<Piece>{piece("aaaa", 0, 0), piece("bb", 12, 10)}), pieces(*text));
    EXPECT_EQ((std::vector<std::pair<float, float>>{{0.0f, 10.0f}}), images(*text));
    EXPECT_EQ(10 + line, text->getGeom().h);

    // An image at the start of a line always stays there.
    text = make(4, "<img src='i.png'/>");
    EXPECT_EQ((std::vector<std::pair<float, float>>{{2.0f, 0.0f}}), images(*text));
}

TEST_F(TextGL, DrawsAParagraphWithAnImageAndABreak)
{
    home.write("red.png", zvtest::pngBytes(16, 16, zvtest::RED));
    CText text(CRect(100, 100, 400, 1), nullptr, 0, font.name(), "Uno <img src='red.png' paddingY='4'/> dos<br/>tres",
               BLACK);
    const int wu = font.width("Uno");
    ASSERT_EQ(3u, text.getLines().size());
    ASSERT_EQ(1u, text.getImages().size());
    EXPECT_EQ((std::vector<Piece>{piece("Uno", 0, 0), piece("dos", wu + 20, 0), piece("tres", 0, line)}), pieces(text));
    EXPECT_EQ(2 * line, text.getGeom().h);

    GLWindow::clear();
    text.draw();
    // The image, inside the widget's transform.
    EXPECT_EQ(zvtest::RED, GLWindow::readPixel(100 + wu + 2, 104));
    EXPECT_EQ(zvtest::RED, GLWindow::readPixel(100 + wu + 17, 119));
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(100 + wu + 1, 110));
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(100 + wu + 19, 110));
    // Some ink on each line piece.
    auto inked = [](int x0, int y0, int w, int h) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (GLWindow::readPixel(x, y).r < 100)
                    return true;
        return false;
    };
    EXPECT_TRUE(inked(100, 100, wu, line));
    EXPECT_TRUE(inked(100 + wu + 20, 100, font.width("dos"), line));
    EXPECT_TRUE(inked(100, 100 + line, font.width("tres"), line));
    EXPECT_FALSE(inked(100 + font.width("tres") + 2, 100 + line, 100, line));

    // Alpha reaches the images and lines, not the widget.
    text.setAlpha(0);
    EXPECT_EQ(255, text.getAlpha());
    EXPECT_EQ(0, text.getImages().front()->getAlpha());
    for (CLabel* l : text.getLines())
        EXPECT_EQ(0, l->getSprite()->getAlpha());
    GLWindow::clear();
    text.draw();
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(100 + wu + 8, 110));
    EXPECT_FALSE(inked(100, 100, wu, line));
}

TEST_F(TextGL, AnImageThatDoesNotLoadThrows)
{
    EXPECT_THROW(make(400, "a <img src='missing.png'/>"), CException);
    auto text = make(400, "uno");
    EXPECT_THROW(text->setText("dos <img src='i.png'/> <img src='missing.png'/>"), CException);
    EXPECT_EQ(1u, text->getLines().size());
    EXPECT_EQ(1u, text->getImages().size());
}
