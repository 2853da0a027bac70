/*
 * Tests how the renderer singleton registers, measures, renders and deletes fonts by name, using
 * font files written to a temporary home. The singleton outlives each test, so a font left behind
 * would make a later addFont of the same name fail; TearDown therefore deletes the names that the
 * tests try to add. Sizes are compared with each other or with the same font opened directly
 * through SDL_ttf.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "media/text_renderer.h"
#include "tests/support/temp_dir.h"

namespace
{

const char* DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class TextRenderer : public ::testing::Test
{
protected:
    void SetUp() override { home.write("fuentes/DejaVuSans.ttf", zvtest::readFile(DEJAVU)); }
    // Fonts keep their file open: close them before the home goes.
    void TearDown() override
    {
        // A test may have added none of these or deleted them itself; deleteFont then returns
        // false, which is ignored here.
        for (const char* name : {"dejavusans-16", "dejavusans-32", "bad"})
            text->deleteFont(name);
    }

    zvtest::TempHome home;
    CTextRenderer* text = CTextRenderer::getInstance();
};

} // namespace

TEST_F(TextRenderer, RegistersFontsByName)
{
    ASSERT_TRUE(text->addFont("dejavusans-16", "fuentes/DejaVuSans.ttf", 16));
    ASSERT_TRUE(text->addFont("dejavusans-32", "fuentes/DejaVuSans.ttf", 32));
    EXPECT_FALSE(text->addFont("dejavusans-16", "fuentes/DejaVuSans.ttf", 48)) << "the name is taken";

    int w16 = 0, h16 = 0, w32 = 0, h32 = 0;
    ASSERT_TRUE(text->queryTextSize("dejavusans-16", "Hola", w16, h16));
    ASSERT_TRUE(text->queryTextSize("dejavusans-32", "Hola", w32, h32));
    // Had the 48-point font replaced the first one, w16 would be about one and a half times w32
    // and this would fail.
    EXPECT_GT(w32, w16 * 3 / 2) << "the first 16-point font stayed";
    EXPECT_GT(h32, h16 * 3 / 2);

    EXPECT_TRUE(text->deleteFont("dejavusans-32"));
    EXPECT_FALSE(text->deleteFont("dejavusans-32"));
    EXPECT_FALSE(text->queryTextSize("dejavusans-32", "Hola", w32, h32));
}

// The fonts of one file share it: deleting one leaves the others able to
// read their glyphs.
TEST_F(TextRenderer, FontsOfOneFileOutliveEachOther)
{
    ASSERT_TRUE(text->addFont("dejavusans-16", "fuentes/DejaVuSans.ttf", 16));
    ASSERT_TRUE(text->addFont("dejavusans-32", "fuentes/DejaVuSans.ttf", 32));
    EXPECT_TRUE(text->deleteFont("dejavusans-16"));
    // The 32-point font has drawn nothing yet, so its glyphs have to be read from the file after
    // the other font is gone.
    SDL_Surface* rendered = text->render("dejavusans-32", "Zarvoline", SDL_Color{0, 0, 0, 0});
    ASSERT_NE(nullptr, rendered);
    EXPECT_GT(rendered->w, 100);
    SDL_FreeSurface(rendered);
    EXPECT_TRUE(text->deleteFont("dejavusans-32"));
    // No font uses the file at this point, so this registration has to start from nothing.
    ASSERT_TRUE(text->addFont("dejavusans-16", "fuentes/DejaVuSans.ttf", 16)) << "the file opens again";
    int w = 0, h = 0;
    EXPECT_TRUE(text->queryTextSize("dejavusans-16", "Zarvoline", w, h));
    EXPECT_GT(w, 50);
}

TEST_F(TextRenderer, UnknownFontsGiveNothingAndAreNotAdded)
{
    // Odd starting values show that a failed query leaves both outputs untouched.
    int w = -5, h = -7;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(text->queryTextSize("nunca", "Hola", w, h));
    EXPECT_EQ(nullptr, text->render("nunca", "Hola", SDL_Color{0, 0, 0, 0}));
    EXPECT_EQ(nullptr, text->createSprite("nunca", "Hola", SDL_Color{0, 0, 0, 0}));
    // An unknown name is an ordinary failure that returns false or null without logging.
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_EQ(-5, w);
    EXPECT_EQ(-7, h);
    EXPECT_FALSE(text->deleteFont("nunca"));
}

TEST_F(TextRenderer, FontsThatCannotBeLoadedAreLoggedWithTheirReason)
{
    home.write("fuentes/bad.ttf", "no font at all");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(text->addFont("bad", "fuentes/none.ttf", 16));
    std::string missing = testing::internal::GetCapturedStderr();
    // Position 0 means that the log begins with this text, with nothing printed before it.
    EXPECT_EQ(0u, missing.find("CTextRenderer::addFont Could not open font file fuentes/none.ttf \n")) << missing;
    EXPECT_NE(std::string::npos, missing.find("reason: ")) << missing;

    testing::internal::CaptureStderr();
    EXPECT_FALSE(text->addFont("bad", "fuentes/bad.ttf", 16));
    std::string broken = testing::internal::GetCapturedStderr();
    EXPECT_EQ(0u, broken.find("CTextRenderer::addFont Error loading font 'bad': ")) << broken;
    // The compared text is the message with an empty reason, so being longer proves that SDL_ttf's
    // reason was filled in.
    EXPECT_GT(broken.size(), std::string("CTextRenderer::addFont Error loading font 'bad':  \n").size());
    EXPECT_FALSE(text->deleteFont("bad"));
}

TEST_F(TextRenderer, MeasuresAndRendersUTF8)
{
    ASSERT_TRUE(text->addFont("dejavusans-16", "fuentes/DejaVuSans.ttf", 16));
    // A reference font outside the renderer, giving the expected advance and height.
    TTF_Font* direct = TTF_OpenFont(DEJAVU, 16);
    ASSERT_NE(nullptr, direct);
    int minx, maxx, miny, maxy, advance;
    ASSERT_EQ(0, TTF_GlyphMetrics(direct, 0x00F1, &minx, &maxx, &miny, &maxy, &advance)); // ñ
    int w = 0, h = 0;
    ASSERT_TRUE(text->queryTextSize("dejavusans-16", "\xC3\xB1", w, h));
    EXPECT_EQ(advance, w) << "two bytes, one character";
    EXPECT_EQ(TTF_FontHeight(direct), h);
    TTF_CloseFont(direct);

    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the
    // "a" after \xB1 would become part of the escape.
    const char* spanish = "Espa\xC3\xB1"
                          "a: \xC2\xBF"
                          "ac\xC3\xA1"
                          "?";
    ASSERT_TRUE(text->queryTextSize("dejavusans-16", spanish, w, h));
    SDL_Surface* s = text->render("dejavusans-16", spanish, SDL_Color{10, 20, 30, 0});
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(w, s->w);
    EXPECT_EQ(h, s->h);
    EXPECT_EQ(4, s->format->BytesPerPixel);
    // A non-zero alpha mask shows that the surface carries transparency for each pixel.
    EXPECT_NE(0u, s->format->Amask);
    int inked = 0;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            Uint8 r, g, b, a;
            // The pitch counts bytes and the index counts 4-byte pixels, hence the division: with
            // a pitch of 400, row 2 starts at pixel 200.
            SDL_GetRGBA(static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x], s->format, &r, &g, &b, &a);
            // Only fully opaque pixels are checked. The colour was passed with alpha 0, so that
            // field must not make the text transparent.
            if (a == 255) {
                ++inked;
                EXPECT_EQ(10, r);
                EXPECT_EQ(30, b);
            }
        }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    EXPECT_GT(inked, 20);
}

TEST_F(TextRenderer, EmptyTextMeasuresAsOneLineAndRendersNothing)
{
    ASSERT_TRUE(text->addFont("dejavusans-16", "fuentes/DejaVuSans.ttf", 16));
    int w = -1, h = -1, lineW = 0, lineH = 0;
    ASSERT_TRUE(text->queryTextSize("dejavusans-16", "", w, h));
    ASSERT_TRUE(text->queryTextSize("dejavusans-16", "testSentence", lineW, lineH));
    EXPECT_EQ(0, w);
    // The height comes from the font and not from the letters, so empty text is as high as a
    // sentence.
    EXPECT_EQ(lineH, h);
    EXPECT_EQ(nullptr, text->render("dejavusans-16", "", SDL_Color{0, 0, 0, 0}));
    EXPECT_EQ(nullptr, text->createSprite("dejavusans-16", "", SDL_Color{0, 0, 0, 0}));
}
