/*
 * Draws one UTF-8 word as a sprite in a GL window and reads the pixels back. The fixture copies a
 * system font into a temporary home and registers it at 24 points with the renderer singleton. The
 * test then compares the sprite with the measured text size before drawing it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "media/frame_sprite.h"
#include "media/ogl_image.h"
#include "media/text_renderer.h"
#include "tests/support/gl_window.h"
#include "tests/support/temp_dir.h"

using zvtest::GLWindow;

namespace
{

class TextSprite : public zvtest::GLTest
{
protected:
    void SetUp() override
    {
        zvtest::GLTest::SetUp();
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        home.write("fuentes/DejaVuSans.ttf", bytes.str());
        ASSERT_TRUE(text->addFont("sprite-24", "fuentes/DejaVuSans.ttf", 24));
    }
    void TearDown() override { text->deleteFont("sprite-24"); }

    // Destroyed only after TearDown has run, so the font is deleted while its file still exists.
    zvtest::TempHome home;
    CTextRenderer* text = CTextRenderer::getInstance();
};

} // namespace

TEST_F(TextSprite, IsAnOwnedFramelessTextureOfTheRenderedText)
{
    const char* word = "\xC3\x91u\xC3\xB1o"; // Ñuño
    int w = 0, h = 0;
    ASSERT_TRUE(text->queryTextSize("sprite-24", word, w, h));
    std::unique_ptr<CFrameSprite> sprite(text->createSprite("sprite-24", word, SDL_Color{0, 0, 0, 0}));
    ASSERT_NE(nullptr, sprite);
    EXPECT_FALSE(sprite->isCached());
    EXPECT_EQ(0u, sprite->getNumFrames());
    // Frame 0 answers with the whole text rectangle although the sprite counts no frames.
    EXPECT_EQ(QVX::CRect(0, 0, w, h), sprite->getFrame(0));
    ASSERT_NE(nullptr, sprite->getImage());
    EXPECT_FLOAT_EQ(w, sprite->getImage()->getWidth());

    sprite->setPosicion(200, 300);
    sprite->draw();
    int dark = 0;
    for (int y = 300; y < 300 + h; ++y)
        for (int x = 200; x < 200 + w; ++x)
            if (GLWindow::readPixel(x, y).r < 64)
                ++dark;
    EXPECT_GT(dark, 30);
    // Two pixels beyond either side must keep the background, so the text stays within its
    // measured width.
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(198, 300 + h / 2));
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(200 + w + 2, 300 + h / 2));
}
