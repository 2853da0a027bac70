// The credits' page time line on real labels (fonts need the window), from
// a GUI file whose labels start transparent.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/anim_manager.h"
#include "gui/label.h"
#include "gui/resource_loader.h"
#include "screens/credits_screen.h"
#include "states/game_state_manager.h"
#include "tests/support/event_probe.h"
#include "tests/support/gl_window.h"
#include "tests/support/program_store.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_fonts.h"

namespace
{

// The fixture needs a real window because fonts do. Its credits file has a single page, so the
// change of page at the end of the time line leads back to the same one.
class CreditsGL : public zvtest::GLTest
{
protected:
    void SetUp() override
    {
        zvtest::GLTest::SetUp();
        zvtest::resetWidgetStatics();
        CResourceLoader::clearCache();
        ASSERT_TRUE(font.ok());
        const std::string label = "font=\"" + font.name() + "\" x=\"0\" w=\"600\" h=\"30\" alpha=\"0\"";
        home.write("gui/vacio.xml", "<vacio/>");
        // The literal is cut after the accented letter because a hex escape takes in each hex
        // digit that follows it, and "d" is one.
        home.write("gui/credits.xml",
                   "<void name=\"creditos\" w=\"1024\" h=\"768\">"
                   "<button name=\"boton_volver\" x=\"40\" y=\"680\" w=\"60\" h=\"60\">"
                   "<file-framesprite src=\"gui/vacio.xml\"/></button>"
                   "<void name=\"endCredits\" w=\"1\" h=\"1\"/>"
                   "<void name=\"crPage1\" w=\"600\" h=\"400\">"
                   "<label name=\"title\" y=\"0\" text=\"Cr\xc3\xa9"
                   "ditos\" " +
                       label +
                       "/>"
                       "<label name=\"crLine1\" y=\"50\" text=\"uno\" visible=\"false\" " +
                       label +
                       "/>"
                       "<label name=\"crLine2\" y=\"100\" text=\"dos \xc2\xb7 tres\" visible=\"false\" " +
                       label + "/></void></void>");
        CGameStateManager::getInstance()->m_dataStore.set<std::string>("homedir", home.path() + "/");
    }
    void TearDown() override
    {
        // The animation manager is shared by the whole program, so animations left here would
        // still run in the next test.
        CAnimManagerNG::getInstance()->deleteAll();
        CResourceLoader::clearCache();
        zvtest::resetWidgetStatics();
    }

    zvtest::ProgramStoreScope programStore;
    zvtest::TempHome home;
    // The font is built from home, so it has to stay declared after it: members are constructed in
    // the order of their declaration.
    zvtest::TestFont font{home, "credits-20", 20};
};

// The number of UTF-8 characters of text.
int characters(const std::string& text)
{
    int n = 0;
    // Bytes of the form 10xxxxxx continue a character and are not counted. The title has nine
    // bytes, two of them for the accented letter, and gives 8.
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

// Each row holds what the page must show once its clock has reached a given time.
struct SPhase {
    unsigned at; // page clock, ms
    int title;   // alpha
    // False while the text is still scrambled, when its exact letters cannot be expected.
    bool titleFull;
    int lines; // alpha of both lines, -1 when hidden
};

TEST_F(CreditsGL, ThePageTimeLine)
{
    CCreditsScreen credits;
    credits.loadResources();
    credits.start();
    CWidget* page = credits.getRoot()->getWidget("crPage1");
    CLabel* title = page->tryGetWidget<CLabel>("title");
    CLabel* lines[] = {page->tryGetWidget<CLabel>("crLine1"), page->tryGetWidget<CLabel>("crLine2")};
    ASSERT_NE(nullptr, title->getSprite());
    // Frames of 10 ms: a fade-in adds trunc(2.275) = 2 a frame, a fade-out takes 3.
    const SPhase phases[] = {
        {0, 0, true, -1},       {1000, 200, false, 200}, {1500, 255, false, 255}, {3000, 255, true, 255},
        {4500, 102, true, 255}, {5500, 0, true, 102},    {6500, 0, true, -1},     {6930, 0, true, -1},
    };
    // The clock runs on from row to row, so a row plays only the frames since the one before. From
    // 1000 to 1500 ms that is 50 frames: the title would go from 200 to 300 and stops at 255. At
    // 4500 ms it stands at 102, which is 51 frames of fade-out, 255 - 153; the lines reach the
    // same value 1000 ms later.
    unsigned now = 0;
    for (const SPhase& p : phases) {
        while (now < p.at) {
            ASSERT_TRUE(credits.run(10));
            now += 10;
        }
        SCOPED_TRACE("at " + std::to_string(p.at) + " ms");
        EXPECT_EQ(0, credits.getPageIndex());
        EXPECT_EQ(p.at, credits.getPageClock());
        EXPECT_TRUE(title->isVisible());
        EXPECT_EQ(p.title, title->getAlpha());
        if (p.titleFull) {
            EXPECT_EQ("Cr\xc3\xa9"
                      "ditos",
                      title->getText());
        } else {
            EXPECT_EQ(8, characters(title->getText())); // scrambled, still eight characters
        }
        for (CLabel* line : lines) {
            // The alpha of a hidden line is left unchecked, as -1 stands for its state and not for
            // a value.
            EXPECT_EQ(p.lines >= 0, line->isVisible()) << line->getName();
            if (p.lines >= 0) {
                EXPECT_EQ(p.lines, line->getAlpha()) << line->getName();
            }
        }
    }
    // The next frame begins the page again: a single page follows itself.
    ASSERT_TRUE(credits.run(10));
    EXPECT_EQ(0, credits.getPageIndex());
    EXPECT_EQ(0u, credits.getPageClock());
    ASSERT_TRUE(credits.run(10));
    // One frame of fade-in from 0 gives 2, so the title's alpha has started over and does not go
    // on from the last round.
    EXPECT_EQ(2, title->getAlpha());
    EXPECT_TRUE(lines[0]->isVisible());
    credits.stop();
    credits.unloadResources();
}

} // namespace
