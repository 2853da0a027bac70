/*
 * Runs CTutorialScreen over a hand-written widget tree with empty sprites and checks it without
 * drawing, through visibility, frames, texts and thrown messages. startLevel stores the level
 * index, builds a screen on the panel, calls start and returns what showSlide reports; the tests
 * then click buttons, advance the animations or call run and read the widgets back. The data
 * store, animation manager, language and loader cache outlive a single screen, so the fixture sets
 * them up again for each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/anim_manager.h"
#include "gui/label.h"
#include "gui/lang_manager.h"
#include "gui/resource_loader.h"
#include "gui/scroll_widget.h"
#include "gui/text.h"
#include "gui/widget.h"
#include "play/tutorial_screen.h"
#include "states/game_state_manager.h"
#include "tests/support/event_probe.h"
#include "tests/support/program_store.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thrown_text.h"

namespace
{

// The language: level index 2 has four slides, the second with help; index 4
// has one; index 6 has none (only a help text without its slide).
const char* const k_language = R"(<lang iso="es" name="Prueba">
  <word name="LVL3_1" text="Uno"/>
  <word name="LVL3_2" text="Dos"/>
  <word name="LVL3_2_HELP" text="Ayuda dos"/>
  <word name="LVL3_3" text="Tres"/>
  <word name="LVL3_4" text="Cuatro"/>
  <word name="LVL5_1" text="Sola"/>
  <word name="LVL5_1_HELP" text="Ayuda sola"/>
  <word name="LVL7_1_HELP" text="Huerfana"/>
</lang>)";

// What the play screen's tree holds around the panel, with empty sprites.
const char* const k_tree = R"(<void name="juego" w="1024" h="768">
  <void name="overlay_ingame" w="1024" h="768" z="20" visible="false"/>
  <void name="help_info" x="100" y="100" w="600" h="400" z="10" visible="false">
    <button name="boton_volver_help" x="10" y="10" w="40" h="40"><file-framesprite src="vacio.xml"/></button>
    <scroll name="scroller" x="10" y="60" w="500" h="300">
      <button name="scroll_button_up" w="20" h="20"><file-framesprite src="vacio.xml"/></button>
      <button name="scroll_button_down" w="20" h="20"><file-framesprite src="vacio.xml"/></button>
      <void name="scroll_bg" w="20" h="260"/>
      <void name="scroll_slider" w="20" h="20"/>
      <text name="widget_cont" w="460" h="10" font="sin-fuente" text=""/>
    </scroll>
  </void>
  <void name="tutoWidget" x="700" y="400" w="300" h="300" z="30" visible="false">
    <void name="tutorbot" w="100" h="100"/>
    <void name="boca" w="20" h="10" visible="false"/>
    <void name="ojos" w="20" h="10" visible="false"/>
    <text name="tutoTexto" x="110" w="180" h="10" font="sin-fuente" text=""/>
    <label name="info" y="250" w="60" h="20" font="sin-fuente" text=""/>
    <button name="back" x="100" y="250" w="40" h="40"><file-framesprite src="vacio.xml"/></button>
    <button name="next" x="200" y="250" w="40" h="40"><file-framesprite src="vacio.xml"/></button>
    <button name="help" x="250" y="250" w="40" h="40"><file-framesprite src="vacio.xml"/></button>
  </void>
</void>)";

class TutorialScreen : public ::testing::Test
{
protected:
    // Files are written before the language manager and the loader read them, and the cache is
    // cleared in between so that nothing loaded for an earlier test stands in for them.
    void SetUp() override
    {
        anims->deleteAll();
        home.write("lang/lang_es.xml", k_language);
        home.write("vacio.xml", "<vacio/>");
        home.write("juego.xml", k_tree);
        CLangManager::getInstance()->setupLanguage();
        CResourceLoader::clearCache();
        tree.reset(CResourceLoader::createGUIFromXML("", "juego.xml"));
        ASSERT_NE(nullptr, tree);
        // Points into the tree, which keeps ownership; it must not be used once the tree is reset.
        panel = tree->getWidget("tutoWidget");
        store.set<bool>("bTutorialOn", true);
    }
    void TearDown() override
    {
        anims->deleteAll();
        tutorial.reset();
        tree.reset();
        CResourceLoader::clearCache();
    }

    // The play screen's level start.
    bool startLevel(unsigned level)
    {
        // The index counts from zero and the language keys from one, so startLevel(2) shows the
        // LVL3 slides. It is stored before showSlide, which reads it.
        store.set<unsigned>("num_level", level);
        // On a second call within a test, the new screen is constructed before the old one is
        // destroyed, because the argument of reset is evaluated first.
        tutorial.reset(new CTutorialScreen(panel));
        tutorial->start();
        return tutorial->showSlide();
    }

    CWidget* widget(const std::string& name) { return tree->getWidgetRecursive(name); }
    bool shown(const std::string& name) { return widget(name)->isVisible(); }
    // The casts here and in the next two helpers are unchecked: they rely on k_tree declaring info
    // as a label and tutoTexto and widget_cont as texts.
    std::string info() { return static_cast<CLabel*>(widget("info"))->getText(); }
    std::string text() { return static_cast<CText*>(widget("tutoTexto"))->getText(); }
    std::string helpText() { return static_cast<CText*>(widget("widget_cont"))->getText(); }
    // A click on a button, as the widget tree delivers it.
    bool click(const std::string& name) { return widget(name)->tryCallHandlerEvent(EV_CLICK, SDL_Event(), 0, 0); }

    zvtest::ProgramStoreScope programStore;
    CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    CAnimManagerNG* anims = CAnimManagerNG::getInstance();
    zvtest::TempHome home;
    WidgetTreePtr tree;
    CWidget* panel = nullptr;
    std::unique_ptr<CTutorialScreen> tutorial;
};

TEST_F(TutorialScreen, FourSlidesAreWalkedWithNextAndBack)
{
    ASSERT_TRUE(startLevel(2));
    EXPECT_EQ(4u, tutorial->getCount());
    EXPECT_TRUE(shown("tutoWidget"));

    // Each row holds a click and the whole state expected after it, and starts where the row
    // before ended. The fifth row clicks next at 4/4 and the ninth clicks back at 1/4: the
    // position must hold at both ends, although a hidden button's handler still answers.
    struct SStep {
        const char* button;
        const char* info;
        const char* text;
        const char* help;
        bool back, next, helpButton;
    };
    // help: the help page's text; a slide without help keeps its key there,
    // out of sight behind the hidden help button.
    const SStep steps[] = {
        {nullptr, "1/4", "Uno", "LVL3_1_HELP", false, true, false},
        {"next", "2/4", "Dos", "Ayuda dos", true, true, true},
        {"next", "3/4", "Tres", "LVL3_3_HELP", true, true, false},
        {"next", "4/4", "Cuatro", "LVL3_4_HELP", true, false, false},
        {"next", "4/4", "Cuatro", "LVL3_4_HELP", true, false, false},
        {"back", "3/4", "Tres", "LVL3_3_HELP", true, true, false},
        {"back", "2/4", "Dos", "Ayuda dos", true, true, true},
        {"back", "1/4", "Uno", "LVL3_1_HELP", false, true, false},
        {"back", "1/4", "Uno", "LVL3_1_HELP", false, true, false},
    };
    for (const SStep& s : steps) {
        // The first row has no button, and a std::string must not be built from a null pointer, so
        // it is traced as "start".
        SCOPED_TRACE(std::string(s.button ? s.button : "start") + " to " + s.info);
        if (s.button != nullptr) {
            EXPECT_TRUE(click(s.button));
        }
        EXPECT_EQ(s.info, info());
        EXPECT_EQ(s.text, text());
        EXPECT_EQ(s.help, helpText());
        EXPECT_EQ(s.back, shown("back"));
        EXPECT_EQ(s.next, shown("next"));
        EXPECT_EQ(s.helpButton, shown("help"));
    }
}

TEST_F(TutorialScreen, OneSlideHidesBackAndNextAndShowsItsHelp)
{
    // A single slide is both first and last, so neither direction has a target. The counter shows
    // the index plus one over the count: index 0 of 1 gives "1/1".
    ASSERT_TRUE(startLevel(4));
    EXPECT_EQ(1u, tutorial->getCount());
    EXPECT_EQ("1/1", info());
    EXPECT_EQ("Sola", text());
    EXPECT_EQ("Ayuda sola", helpText());
    EXPECT_FALSE(shown("back"));
    EXPECT_FALSE(shown("next"));
    EXPECT_TRUE(shown("help"));
    // The help button and the help page's own button open and close the page
    // over the dialog layer.
    EXPECT_TRUE(click("help"));
    EXPECT_TRUE(shown("help_info"));
    // The help page raises the same overlay that run looks at when it decides whether the panel
    // steps aside.
    EXPECT_TRUE(shown("overlay_ingame"));
    EXPECT_TRUE(click("boton_volver_help"));
    EXPECT_FALSE(shown("help_info"));
    EXPECT_FALSE(shown("overlay_ingame"));
}

TEST_F(TutorialScreen, WithSlidesThePanelStepsAsideWhileADialogIsUp)
{
    ASSERT_TRUE(startLevel(2));
    const struct {
        bool overlay;
        bool panel;
    } frames[] = {{true, false}, {false, true}, {true, false}};
    // The panel's visibility follows the overlay at each run; the third entry checks that it hides
    // again after having come back.
    for (const auto& f : frames) {
        widget("overlay_ingame")->setVisible(f.overlay);
        tutorial->run(16);
        EXPECT_EQ(f.panel, shown("tutoWidget")) << "overlay " << f.overlay;
    }
}

TEST_F(TutorialScreen, ALevelWithoutSlidesLeavesThePanelAlone)
{
    // Index 6 looks for LVL7_1, which the language lacks, so the count is zero in spite of
    // LVL7_1_HELP.
    EXPECT_FALSE(startLevel(6));
    EXPECT_EQ(0u, tutorial->getCount());
    EXPECT_FALSE(shown("tutoWidget"));
    EXPECT_EQ("", info());
    EXPECT_FALSE(shown("next"));
    // A help text without its slide counts for nothing; the help button is
    // still chosen by it.
    EXPECT_EQ("", tutorial->getSlide(0).text);
    EXPECT_EQ("", tutorial->getSlide(0).help);
    EXPECT_EQ(std::vector<std::string>{"help"}, tutorial->getSlide(0).show);
    // With no slides, run must leave the panel as it finds it in all four combinations. The loop
    // variable hides the fixture's panel pointer, hence the lookup by name.
    for (bool panel : {true, false}) {
        widget("tutoWidget")->setVisible(panel);
        for (bool overlay : {true, false}) {
            widget("overlay_ingame")->setVisible(overlay);
            tutorial->run(16);
            EXPECT_EQ(panel, shown("tutoWidget"));
        }
    }
    // A next click finds no slide to go to.
    EXPECT_TRUE(click("next"));
    // The count is unsigned, so a limit computed as count - 1 would wrap at zero and let next move
    // on; the index has to stay at 0.
    EXPECT_EQ(0u, tutorial->getCurrent());
}

TEST_F(TutorialScreen, TheMascotTalksAndBlinksWhileOn)
{
    // Moved off zero first, so that finding frame 0 after the start proves a reset.
    widget("tutorbot")->setCurrentFrame(3);
    ASSERT_TRUE(startLevel(2));
    EXPECT_EQ(2u, anims->getNumAnimations());
    EXPECT_TRUE(shown("boca"));
    EXPECT_TRUE(shown("ojos"));
    EXPECT_EQ(0u, widget("tutorbot")->getCurrentFrame());
    // The steps add up to 300, 700, 1050, 3250 and 6250 ms. Of these moments only 1050 finds the
    // eyes on frame 1, and by 3250 they are open again.
    const struct {
        unsigned ms; // advanced by
        unsigned mouth;
        unsigned eyes;
    } times[] = {{300, 3, 0}, {400, 1, 0}, {350, 2, 1}, {2200, 2, 0}, {3000, 1, 0}};
    unsigned at = 0;
    for (const auto& t : times) {
        anims->run(static_cast<int>(t.ms));
        at += t.ms;
        EXPECT_EQ(t.mouth, widget("boca")->getCurrentFrame()) << at << " ms";
        EXPECT_EQ(t.eyes, widget("ojos")->getCurrentFrame()) << at << " ms";
    }
}

TEST_F(TutorialScreen, SwitchedOffNothingMovesOrChanges)
{
    // Has to be set before startLevel, since start reads the switch.
    store.set<bool>("bTutorialOn", false);
    EXPECT_FALSE(startLevel(2));
    EXPECT_EQ(0u, anims->getNumAnimations());
    EXPECT_FALSE(shown("boca"));
    EXPECT_EQ(0u, tutorial->getCount());
    EXPECT_FALSE(shown("tutoWidget"));
    EXPECT_EQ("", info());
    // A false result means no handler was bound, which also holds for the help page's button
    // outside the panel.
    for (const char* button : {"next", "back", "help", "boton_volver_help"})
        EXPECT_FALSE(click(button)) << button << " is bound";
    // With the tutorial on and slides loaded, a hidden overlay would make run show the panel, so
    // this is the case where being off matters.
    widget("overlay_ingame")->setVisible(false);
    tutorial->run(16);
    EXPECT_FALSE(shown("tutoWidget"));

    // A missing switch is off as well.
    store.erase("bTutorialOn");
    EXPECT_FALSE(startLevel(2));
    EXPECT_EQ(0u, anims->getNumAnimations());
}

TEST_F(TutorialScreen, RebuildingTheSlidesForgetsTheLevelBefore)
{
    ASSERT_TRUE(startLevel(2));
    EXPECT_TRUE(click("next"));
    store.set<unsigned>("num_level", 4);
    // The same screen is used again without a second start: showSlide reads num_level afresh and
    // goes back to the first slide, though next had moved to index 1.
    ASSERT_TRUE(tutorial->showSlide());
    EXPECT_EQ(1u, tutorial->getCount());
    EXPECT_EQ(0u, tutorial->getCurrent());
    EXPECT_EQ("1/1", info());
    EXPECT_EQ("Sola", text());
    // Slide 0 now belongs to the new level; indices 1 to 3 held the texts of the four-slide level
    // and must be empty.
    for (unsigned i = 1; i < CTutorialScreen::MAX_SLIDES; ++i)
        EXPECT_EQ("", tutorial->getSlide(i).text) << i;
}

TEST_F(TutorialScreen, ANullRootAMistypedKeyOrAMissingWidgetThrows)
{
    // The switch is on from SetUp, so start gets as far as checking the root.
    EXPECT_EQ("-13 CTutorialScreen::start  Rootwidget is null, please load a widget first!\n",
              zvtest::thrownException([] { CTutorialScreen(nullptr).start(); }));
    store.set<int>("bTutorialOn", 1);
    // The root is null here too, yet the type error comes first: the switch is read before the
    // root is checked. A find result of 0 means the text begins with this message, whatever
    // follows it.
    EXPECT_EQ(0u, zvtest::thrownException([] {
                      CTutorialScreen(nullptr).start();
                  }).find("-1 CDataStore::get: Invalid type for key bTutorialOn"));
    store.set<bool>("bTutorialOn", true);
    store.set<int>("num_level", 2);
    EXPECT_EQ(0u, zvtest::thrownException([this] {
                      CTutorialScreen(panel).showSlide();
                  }).find("-1 CDataStore::get: Invalid type for key num_level"));
    store.erase("num_level");
    // A panel whose file lacks a widget: the lookup's -13.
    delete widget("ojos");
    // The deleted widget has left its parent's children, so the lookup reports it as missing. The
    // level key is erased by now, and start still fails on the widget, not on the key.
    EXPECT_EQ("-13 CWidget::tryGetWidget Could not find widget ojos \n",
              zvtest::thrownException([this] { CTutorialScreen(panel).start(); }));
}

} // namespace
