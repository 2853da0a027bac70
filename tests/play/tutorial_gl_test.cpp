/*
 * Loads the tutorial's GUI files from the data directory into a small host tree and checks them by
 * widget lookup, by pixels read back after drawing and by clicks on the buttons. SetUp builds a
 * fresh tree for each test and fills the data store, whose bTutorialOn and num_level keys the
 * tutorial screen reads. The tests that need a running tutorial build CTutorialScreen on
 * tutoWidget, then call start and showSlide in that order. The animation manager is shared between
 * tests, so TearDown empties it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/anim_manager.h"
#include "gui/button.h"
#include "gui/label.h"
#include "gui/lang_manager.h"
#include "gui/resource_loader.h"
#include "gui/scroll_widget.h"
#include "gui/text.h"
#include "gui/widget.h"
#include "media/fs_manager.h"
#include "media/image_cache.h"
#include "play/tutorial_screen.h"
#include "states/game_state_manager.h"
#include "tests/support/event_probe.h"
#include "tests/support/gl_window.h"
#include "tests/support/gui_gl_test.h"
#include "tests/support/program_store.h"
#include "tests/support/temp_dir.h"

namespace
{

// The tutorial's two GUI pieces as the play screen's file includes them:
// direct children of its root, beside the dialog layer.
const char* const k_host = R"(<void name="juego" w="1024" h="768">
  <void name="overlay_ingame" w="1024" h="768" z="20" visible="false"/>
  <file-widget src="gui/tutorial_help.xml" name="help_info"/>
  <file-widget src="gui/tutorial.xml" name="tutoWidget" x="0" y="0"/>
</void>)";

// Expected at the mouth while it is closed and at the eyes while they are shut.
const zvtest::Rgba k_faceScreen = {0xbf, 0xe3, 0xff, 255};
const zvtest::Rgba k_navy = {0x22, 0x30, 0x4a, 255};
const zvtest::Rgba k_tongue = {0xe5, 0x48, 0x4d, 255};
const zvtest::Rgba k_yellow = {0xff, 0xc9, 0x3c, 255};

// The shipped pieces over a home whose Spanish texts hold two slides of the
// first level.
class TutorialPieces : public zvtest::GuiGLTest
{
protected:
    void SetUp() override
    {
        zvtest::GuiGLTest::SetUp();
        // The file-widget sources named in k_host are found through this path; the home receives
        // just the host tree and the language file.
        ASSERT_NE(0, QVX::FsManager::getInstance()->addPath(zvtest::sourcePath("data").c_str(), 1));
        home.write("juego.xml", k_host);
        // Keys count levels and slides from one, so num_level 0 reads LVL1_1 and LVL1_2. The _HELP
        // suffix gives a slide its help page, which here only the second one has.
        home.write("lang/lang_es.xml", R"(<lang iso="es" name="Prueba">
            <word name="LVL1_1" text="Dibuja una via"/><word name="LVL1_2" text="Pulsa play"/>
            <word name="LVL1_2_HELP" text="La cabina sale al pulsar play."/></lang>)");
        CLangManager::getInstance()->setupLanguage();
        tree.reset(CResourceLoader::createGUIFromXML("", "juego.xml"));
        ASSERT_NE(nullptr, tree);
        store.set<bool>("bTutorialOn", true);
        store.set<unsigned>("num_level", 0u);
    }
    // Goes from user to used: animations change frames of widgets in the tree, and the tutorial
    // works on a panel the tree owns, so both must go before the tree does.
    void TearDown() override
    {
        anims->deleteAll();
        tutorial.reset();
        tree.reset();
        zvtest::GuiGLTest::TearDown();
    }

    // Declared first, so it is constructed before store binds to the manager's data store and
    // destroyed after the other members.
    zvtest::ProgramStoreScope programStore;
    CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    CAnimManagerNG* anims = CAnimManagerNG::getInstance();
    zvtest::TempHome home;
    WidgetTreePtr tree;
    std::unique_ptr<CTutorialScreen> tutorial;
};

TEST_F(TutorialPieces, HoldEveryWidgetThePanelLooksUpInItsPlace)
{
    CWidget* panel = tree->getWidget("tutoWidget");
    CWidget* help = tree->getWidget("help_info");
    ASSERT_NE(nullptr, panel);
    ASSERT_NE(nullptr, help);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(help->isVisible());
    // The cast gives null both for a missing widget and for one of another type, so one check
    // covers both.
    for (const char* name : {"next", "back", "help"})
        EXPECT_NE(nullptr, dynamic_cast<CButton*>(panel->getWidgetRecursive(name))) << name;
    EXPECT_NE(nullptr, dynamic_cast<CLabel*>(panel->getWidgetRecursive("info")));
    EXPECT_NE(nullptr, dynamic_cast<CText*>(panel->getWidget("tutoTexto")));
    EXPECT_NE(nullptr, dynamic_cast<CButton*>(tree->getWidgetRecursive("boton_volver_help")));
    CWidget* content = tree->getWidgetRecursive("widget_cont");
    ASSERT_NE(nullptr, dynamic_cast<CText*>(content));
    EXPECT_NE(nullptr, dynamic_cast<CScrollWidget*>(content->getParent()));
    CWidget* mascot = panel->getWidgetRecursive("tutorbot");
    ASSERT_NE(nullptr, mascot);
    // The animation picks frames by index, so a sprite with fewer frames would lack some of its
    // poses.
    EXPECT_EQ(5u, mascot->getWidgetRecursive("boca")->getNumFrames());
    EXPECT_EQ(2u, mascot->getWidgetRecursive("ojos")->getNumFrames());
}

TEST_F(TutorialPieces, TheMascotTalksAndBlinksOnScreen)
{
    tutorial.reset(new CTutorialScreen(tree->getWidget("tutoWidget")));
    tutorial->start();
    ASSERT_TRUE(tutorial->showSlide());
    // The panel at (0, 0): the mascot at (0, 14), its mouth at (53, 72) and
    // its eyes at (40, 46) within it.
    const int mouthX = 53 + 22;
    // The sums give (75, 104) for the mouth and (58, 71) for the eyes; the last term of each is
    // the offset inside that widget. They hold only while k_host keeps the panel at (0, 0).
    const int mouthY = 14 + 72 + 18;
    const int eyeX = 40 + 18;
    const int eyeY = 14 + 46 + 11;
    // Closed smile, open eyes.
    EXPECT_TRUE(zvtest::near(k_faceScreen, zvtest::drawnAt(*tree, mouthX, mouthY), 24));
    EXPECT_TRUE(zvtest::near(k_navy, zvtest::drawnAt(*tree, eyeX, eyeY), 24));
    // 1050 ms on: the mouth is open to its tongue (frame 2), the eyes are shut.
    anims->run(1050);
    EXPECT_EQ(2u, tree->getWidgetRecursive("boca")->getCurrentFrame());
    EXPECT_TRUE(zvtest::near(k_tongue, zvtest::drawnAt(*tree, mouthX, mouthY), 40))
        << zvtest::drawnAt(*tree, mouthX, mouthY);
    EXPECT_TRUE(zvtest::near(k_faceScreen, zvtest::drawnAt(*tree, eyeX, eyeY), 24));
}

TEST_F(TutorialPieces, TheHelpButtonOpensThePageOfTheSlide)
{
    tutorial.reset(new CTutorialScreen(tree->getWidget("tutoWidget")));
    tutorial->start();
    ASSERT_TRUE(tutorial->showSlide());
    CWidget* help = tree->getWidgetRecursive("help");
    EXPECT_FALSE(help->isVisible());
    // The first slide has no help text, so the help button appears only after this step to the
    // second.
    EXPECT_TRUE(tree->getWidgetRecursive("next")->tryCallHandlerEvent(EV_CLICK, SDL_Event(), 0, 0));
    ASSERT_TRUE(help->isVisible());
    EXPECT_TRUE(help->tryCallHandlerEvent(EV_CLICK, SDL_Event(), 0, 0));
    // The page's yellow header, at (212, 164) + (300, 30).
    EXPECT_TRUE(zvtest::near(k_yellow, zvtest::drawnAt(*tree, 512, 194), 24)) << zvtest::drawnAt(*tree, 512, 194);
    // The screen was given only the panel, yet it fills and closes a page beside it, so the panel
    // has to hang in the full tree.
    EXPECT_EQ("La cabina sale al pulsar play.",
              static_cast<CText*>(tree->getWidgetRecursive("widget_cont"))->getText());
    EXPECT_TRUE(tree->getWidgetRecursive("boton_volver_help")->tryCallHandlerEvent(EV_CLICK, SDL_Event(), 0, 0));
    EXPECT_FALSE(tree->getWidget("help_info")->isVisible());
}

} // namespace
