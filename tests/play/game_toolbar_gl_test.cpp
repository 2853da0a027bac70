/*
 * Builds the shipped toolbar inside a small play screen and drives it by clicks and keys over a
 * real world. A level start has a fixed order: the level index goes into the store, the tree is
 * built, the world is put in the view, and setup connects the toolbar to the view, the sound and
 * the two music tracks. The tests then read the outcome from the view's tool and zoom, the world's
 * state, the visible widgets, the current track and whether the beep sounded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "gui/anim_manager.h"
#include "gui/mouse_state.h"
#include "gui/resource_loader.h"
#include "gui/widget_tree.h"
#include "media/fs_manager.h"
#include "media/image_cache.h"
#include "media/no_silence.h"
#include "play/game_toolbar.h"
#include "play/world_view.h"
#include "states/game_state_manager.h"
#include "tests/support/event_probe.h"
#include "tests/support/gl_window.h"
#include "tests/support/gui_gl_test.h"
#include "tests/support/program_store.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_sounds.h"
#include "tests/support/thrown_text.h"
#include "tests/support/world_fixture.h"
#include "worldfiles/resource_loader.h"

using Zarvoline::CGameToolbar;
using Zarvoline::CWorldView;

namespace
{

// The shipped toolbar as the play screen's file includes it, beside the view,
// the overlays and the erase-all dialog.
const char* const k_host = R"(<void name="juego" w="1024" h="768">
  <worldview name="worldView" x="0" y="0" w="1024" h="768" z="50"/>
  <void name="overlay_ingame" w="1024" h="768" z="20" visible="false"/>
  <void name="overlay_intro" w="1024" h="768" z="19" visible="false"/>
  <void name="dialogo_eraseall" x="300" y="300" w="400" h="200" z="21" visible="false"/>
  <file-widget src="gui/toolbar.xml" name="tool_container"/>
</void>)";

const std::vector<std::string> k_simulEntries = {"simul_camera",  "simul_camera_sel", "simul_zoomin",
                                                 "simul_zoomout", "simul_hand",       "simul_house"};

// The handler table is static and outlasts a single test, while SetUp calls this before each one,
// so an element is registered only if it is still absent.
void registerHandlers()
{
    if (CResourceLoader::st_elementHandlers.count("worldview") == 0)
        CResourceLoader::registerElementHandler("worldview", &Zarvoline::ResourceLoader::createWorldView);
    if (CResourceLoader::st_elementHandlers.count("gametoolbar") == 0)
        CResourceLoader::registerElementHandler("gametoolbar", &Zarvoline::ResourceLoader::createGameToolbar);
}

// The shipped toolbar in a play screen's tree over the fixture's world (start
// and finish points, editing), with a sound manager holding the effect "beep"
// and the tracks "editing3" and "play1" as test tones.
class GameToolbar : public zvtest::WorldTest
{
protected:
    // The window comes first because the later steps and the tests load images and draw. Widget
    // and animation state shared by the whole program is reset, so that nothing from an earlier
    // test is carried over.
    void SetUp() override
    {
        zvtest::GLWindow::open();
        zvtest::GLWindow::setLogicalSize(zvtest::GLWindow::WIDTH, zvtest::GLWindow::HEIGHT);
        zvtest::resetWidgetStatics();
        CAnimManagerNG::getInstance()->deleteAll();
        registerHandlers();
        // Makes the program's data directory searchable, so that the host file's reference to
        // gui/toolbar.xml leads to the real toolbar.
        ASSERT_NE(0, QVX::FsManager::getInstance()->addPath(zvtest::sourcePath("data").c_str(), 1));
        home.write("juego.xml", k_host);
        sound = std::make_unique<CNoSilence>();
        zvtest::loadToneEffects(*sound, home, {"beep"}, 5000);
        // Both tracks use the same sound file. They differ by name alone, which is what music()
        // reports.
        home.write("sonido/pista.wav", zvtest::toneWav(3000, 220.0));
        ASSERT_TRUE(sound->cargarAmbiente("editing3", "sonido/pista.wav", 0.5f, true, false));
        ASSERT_TRUE(sound->cargarAmbiente("play1", "sonido/pista.wav", 0.5f, true, false));

        addEndPoints(b2Vec2(100.0f, 100.0f), b2Vec2(900.0f, 100.0f));
    }
    // The order matters. The view lets go of the world before either is destroyed, and the tree
    // goes before the world and the sound because its widgets were handed plain pointers to both.
    // The caches are emptied last, once nothing built from them remains.
    void TearDown() override
    {
        CMouseState::setSource(nullptr);
        CAnimManagerNG::getInstance()->deleteAll();
        // view() is null when a test ended before a tree was built, so the check keeps the
        // clean-up usable after a failed start.
        if (view() != nullptr)
            view()->setWorld(nullptr);
        tree.reset();
        // Its cabin's sprites go before the image cache is emptied.
        world.reset();
        sound.reset();
        CResourceLoader::clearCache();
        CImageCache::getInstance()->clearCache();
        zvtest::resetWidgetStatics();
    }

    // The play screen's level start at a level index: its tree (the toolbar
    // reads the index as it is built), the world in the view, the toolbar's
    // setup.
    void startLevel(unsigned level)
    {
        store.set<unsigned>("num_level", level);
        buildTree();
        view()->setWorld(world.get());
        toolbar()->setup(tree.get(), sound.get(), "editing3", "play1");
        // Called for its side effect: it stops a beep left over from the start, so the next call
        // reports what the test itself caused.
        beeped();
    }
    // The loader's cache is cleared first so that the files are read afresh. The new tree is
    // complete before reset destroys the old one, so for a moment both exist; if building throws,
    // the old tree stays.
    void buildTree()
    {
        CResourceLoader::clearCache();
        tree.reset(CResourceLoader::createGUIFromXML("", "juego.xml"));
        ASSERT_NE(nullptr, tree);
    }

    // The toolbar and the view are looked up as direct children of the root, and the cast gives
    // null if the widget is of another kind.
    CGameToolbar* toolbar() { return tree ? dynamic_cast<CGameToolbar*>(tree->getWidget("tool_container")) : nullptr; }
    CWorldView* view() { return tree ? dynamic_cast<CWorldView*>(tree->getWidget("worldView")) : nullptr; }
    // Searches the whole tree. shown, click and cover use the result without a check, so a test
    // has to name a widget that is in the current tree.
    CWidget* widget(const std::string& name) { return tree->getWidgetRecursive(name); }
    bool shown(const std::string& name) { return widget(name)->isVisible(); }
    CWidget* cover() { return widget("herramientas")->getWidget("bg"); }
    // Calls the widget's click handler directly, without a position on the screen, so a hidden
    // button can be clicked too. The result is the handler's own answer.
    bool click(const std::string& name) { return widget(name)->tryCallHandlerEvent(EV_CLICK, SDL_Event(), 0, 0); }
    // Hands the key straight to the toolbar and not to the tree, so no other widget can take it
    // first.
    void press(SDLKey sym) { toolbar()->runKeyHandlers(zvtest::key(SDL_KEYDOWN, sym)); }

    // Whether "beep" has played since the last call.
    bool beeped()
    {
        // The play flag is read before the sound is stopped; in the other order the answer would
        // be lost. Stopping it makes the next call start from silence.
        CSonido* beep = sound->buscarSonido("beep");
        const bool playing = beep->getPlay();
        beep->apagar();
        return playing;
    }
    // An empty string stands for no current track.
    std::string music()
    {
        CAudio* current = sound->obtenerAmbienteActual();
        return current != nullptr ? current->getName() : "";
    }

    zvtest::ProgramStoreScope programStore;
    // Refers to the program's own store and not to a copy, so a level index written here is the
    // one the toolbar reads.
    CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    zvtest::TempHome home;
    std::unique_ptr<CNoSilence> sound;
    WidgetTreePtr tree;
};

TEST_F(GameToolbar, TheLevelIndexChoosesTheEntriesShown)
{
    // The offers grow with the level: none at 0, pen and erase-all at 1, then accelerator, eraser
    // and undo at 2, the decelerator at 3, and the full list from 4 upwards. Level 31 stands for
    // any index past the last change.
    const std::vector<std::string> level2 = {"tool_pen", "tool_acc", "tool_eraser", "tool_eraseall", "tool_undo"};
    std::vector<std::string> level3 = level2;
    level3.push_back("tool_dec");
    const std::vector<std::string> all(CGameToolbar::tool_names, CGameToolbar::tool_names + CGameToolbar::TOOL_COUNT);
    const struct {
        int level; // -1: no "num_level" at all
        std::vector<std::string> entries;
        CWorldView::ETool tool;
    } levels[] = {
        {-1, {}, CWorldView::TOOL_NONE},
        {0, {}, CWorldView::TOOL_NONE},
        {1, {"tool_pen", "tool_eraseall"}, CWorldView::TOOL_PEN},
        {2, level2, CWorldView::TOOL_PEN},
        {3, level3, CWorldView::TOOL_PEN},
        {4, all, CWorldView::TOOL_PEN},
        {31, all, CWorldView::TOOL_PEN},
    };
    for (const auto& l : levels) {
        SCOPED_TRACE("level " + std::to_string(l.level));
        if (l.level < 0) {
            // A store without the index must behave like level 0, so the key is removed and not
            // set to some special value.
            store.erase("num_level");
            buildTree();
        } else {
            store.set<unsigned>("num_level", static_cast<unsigned>(l.level));
            buildTree();
        }
        // Setup is called here without a world in the view; the choice of entries and of the first
        // tool does not depend on one.
        toolbar()->setup(tree.get(), sound.get(), "editing3", "play1");
        for (const std::string& name : all) {
            const bool offered = std::find(l.entries.begin(), l.entries.end(), name) != l.entries.end();
            EXPECT_EQ(offered, toolbar()->isEnabled(name)) << name;
            // The follow camera starts on: its "off" button waits hidden.
            EXPECT_EQ(offered && name != "simul_camera", shown(name)) << name;
        }
        // The run buttons belong to every level.
        EXPECT_TRUE(shown("simul_play"));
        // The stop button takes the place of play during a run, so it is hidden at the start on
        // every level tried.
        EXPECT_FALSE(shown("simul_stop"));
        EXPECT_EQ(l.tool, view()->getTool());
    }
    // isEnabled knows only the entries that depend on the level. The play button is not one of
    // them, so the answer is false although it is shown.
    EXPECT_FALSE(toolbar()->isEnabled("simul_play"));
}

// Each row names the one effect expected from a key, and the loop checks the tool, dialog, zoom,
// camera and world state every time. A key that does something besides its effect therefore fails
// as well.
TEST_F(GameToolbar, KeysActOnlyForTheEntriesTheLevelOffers)
{
    enum EEffect { NOTHING, TOOL, ERASE_DIALOG, ZOOM_IN, ZOOM_OUT, FOLLOW, RUN };
    // NOTHING covers silent keys and also y at level 4, which beeps but changes none of the values
    // checked. Key 1 at level 1 picks the pen that is already chosen, so there the beep is what
    // shows that the key acted.
    const struct {
        unsigned level;
        SDLKey sym;
        EEffect effect;
        CWorldView::ETool tool; // for TOOL
        bool beep;
    } cases[] = {
        {0, SDLK_1, NOTHING, CWorldView::TOOL_NONE, false},
        {0, SDLK_5, NOTHING, CWorldView::TOOL_NONE, false},
        {0, SDLK_q, RUN, CWorldView::TOOL_NONE, true},
        {1, SDLK_1, TOOL, CWorldView::TOOL_PEN, true},
        {1, SDLK_2, NOTHING, CWorldView::TOOL_PEN, false},
        {1, SDLK_5, ERASE_DIALOG, CWorldView::TOOL_PEN, false},
        {1, SDLK_6, NOTHING, CWorldView::TOOL_PEN, false},
        {2, SDLK_2, TOOL, CWorldView::TOOL_ACCEL, true},
        {2, SDLK_3, NOTHING, CWorldView::TOOL_PEN, false},
        {2, SDLK_4, TOOL, CWorldView::TOOL_ERASER, true},
        // Undo with an empty history: silent.
        {2, SDLK_6, NOTHING, CWorldView::TOOL_PEN, false},
        {2, SDLK_e, NOTHING, CWorldView::TOOL_PEN, false},
        {2, SDLK_r, NOTHING, CWorldView::TOOL_PEN, false},
        {2, SDLK_t, NOTHING, CWorldView::TOOL_PEN, false},
        {2, SDLK_w, NOTHING, CWorldView::TOOL_PEN, false},
        {2, SDLK_y, NOTHING, CWorldView::TOOL_PEN, false},
        {3, SDLK_3, TOOL, CWorldView::TOOL_DECEL, true},
        {4, SDLK_e, ZOOM_IN, CWorldView::TOOL_PEN, false},
        {4, SDLK_r, ZOOM_OUT, CWorldView::TOOL_PEN, false},
        {4, SDLK_t, TOOL, CWorldView::TOOL_HAND, true},
        {4, SDLK_w, FOLLOW, CWorldView::TOOL_PEN, true},
        {4, SDLK_y, NOTHING, CWorldView::TOOL_PEN, true},
        {4, SDLK_a, NOTHING, CWorldView::TOOL_PEN, false},
        {4, SDLK_ESCAPE, NOTHING, CWorldView::TOOL_PEN, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " key " + SDL_GetKeyName(c.sym));
        // This is the world's own reset, which takes it back to editing after a row that started a
        // run. It is not the smart pointer's reset with a dot, which would destroy the world.
        world->reset();
        startLevel(c.level);
        // Two levels up the ladder, so that both zoom keys have room.
        view()->zoomIn(SEvent{});
        view()->zoomIn(SEvent{});
        // The tool at the start depends on the level, none at 0 and the pen above, so rows without
        // a tool effect are compared with what was there.
        const CWorldView::ETool toolBefore = view()->getTool();
        press(c.sym);
        EXPECT_EQ(c.beep, beeped());
        EXPECT_EQ(c.effect == TOOL ? c.tool : toolBefore, view()->getTool());
        EXPECT_EQ(c.effect == ERASE_DIALOG, shown("dialogo_eraseall"));
        EXPECT_EQ(c.effect == ERASE_DIALOG, shown("overlay_ingame"));
        // From level 2, zooming in gives 3 and zooming out 1; any other key must leave it at 2.
        EXPECT_EQ(c.effect == ZOOM_IN ? 3u : c.effect == ZOOM_OUT ? 1u : 2u, view()->getZoomLevel());
        EXPECT_EQ(c.effect != FOLLOW, view()->getFollowCamera());
        EXPECT_EQ(c.effect == RUN ? Zarvoline::WS_RUNNING : Zarvoline::WS_EDITING, world->getState());
    }
}

TEST_F(GameToolbar, KeysWaitWhileAnOverlayIsShownAndOnlyKeyDownsCount)
{
    startLevel(4);
    // The overlays are shown one at a time, since either of them alone must hold the keys back.
    // Without an overlay q would start the world and 4 would choose the eraser, so each key has an
    // effect to miss.
    for (const char* overlay : {"overlay_ingame", "overlay_intro"}) {
        widget(overlay)->setVisible(true);
        press(SDLK_q);
        press(SDLK_4);
        EXPECT_EQ(Zarvoline::WS_EDITING, world->getState()) << overlay;
        EXPECT_EQ(CWorldView::TOOL_PEN, view()->getTool()) << overlay;
        EXPECT_FALSE(beeped()) << overlay;
        widget(overlay)->setVisible(false);
    }
    toolbar()->runKeyHandlers(zvtest::key(SDL_KEYUP, SDLK_4));
    EXPECT_EQ(CWorldView::TOOL_PEN, view()->getTool());
    // The same key as a key-down does work, so the release above was ignored for being a release
    // and not for some other reason.
    press(SDLK_4);
    EXPECT_EQ(CWorldView::TOOL_ERASER, view()->getTool());
}

TEST_F(GameToolbar, PlayAndStopSwitchTheRunButtonsTheCoverAndTheMusic)
{
    startLevel(4);
    // The badge of the pen's key, navy while the tools are open.
    const int badgeX = 12 + 12 + 26 + 15 + 5;
    const int badgeY = 10 + 11 + 25 + 15;
    const zvtest::Rgba navy = {0x22, 0x30, 0x4a, 255};
    EXPECT_TRUE(zvtest::near(navy, zvtest::drawnAt(*tree, badgeX, badgeY), 24))
        << zvtest::drawnAt(*tree, badgeX, badgeY);
    // The dialog is opened so that the first press has something to close. In the later presses it
    // only has to stay hidden.
    widget("dialogo_eraseall")->setVisible(true);

    const struct {
        SDLKey sym;
        Zarvoline::EWorldState state;
        bool running;
        const char* music;
    } presses[] = {
        {SDLK_q, Zarvoline::WS_RUNNING, true, "play1"},
        {SDLK_q, Zarvoline::WS_EDITING, false, "editing3"},
        {SDLK_q, Zarvoline::WS_RUNNING, true, "play1"},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(p.running ? "play" : "stop");
        press(p.sym);
        EXPECT_TRUE(beeped());
        EXPECT_EQ(p.state, world->getState());
        EXPECT_EQ(!p.running, shown("simul_play"));
        EXPECT_EQ(p.running, shown("simul_stop"));
        EXPECT_EQ(p.running ? -20 : 90, cover()->getZ());
        EXPECT_EQ(p.running ? 255 : 125, cover()->getAlpha());
        EXPECT_EQ(p.music, music());
        EXPECT_FALSE(shown("dialogo_eraseall"));
        // Running, the cover hides the tools; editing, they show through it.
        const zvtest::Rgba badge = zvtest::drawnAt(*tree, badgeX, badgeY);
        // While the world runs, navy must be gone from the sample point. The tolerance is 60 here,
        // against 24 at the start, so that a tint over the badge still passes when the tools are
        // open.
        EXPECT_EQ(!p.running, zvtest::near(navy, badge, 60)) << badge;
    }
    // The buttons do what the key does.
    EXPECT_TRUE(click("simul_stop"));
    EXPECT_EQ(Zarvoline::WS_EDITING, world->getState());
    EXPECT_EQ("editing3", music());
    EXPECT_TRUE(click("simul_play"));
    EXPECT_EQ(Zarvoline::WS_RUNNING, world->getState());
    EXPECT_EQ("play1", music());
}

TEST_F(GameToolbar, PlayFromAPausedWorldTakesTheRunningFormWithoutARun)
{
    startLevel(4);
    // The world is started and paused directly, behind the toolbar's back, so the toolbar still
    // shows its play button when q arrives.
    ASSERT_TRUE(world->play());
    world->togglePause();
    ASSERT_EQ(Zarvoline::WS_PAUSED, world->getState());
    press(SDLK_q);
    // The key cannot start a paused world, but the buttons, the cover and the music switch as if
    // it had. The toolbar's form and the world's state can therefore differ.
    EXPECT_EQ(Zarvoline::WS_PAUSED, world->getState());
    EXPECT_FALSE(shown("simul_play"));
    EXPECT_TRUE(shown("simul_stop"));
    EXPECT_EQ(-20, cover()->getZ());
    EXPECT_EQ("play1", music());
    EXPECT_TRUE(beeped());
    // Unpaused, the world runs and q stops it.
    world->togglePause();
    // The world now counts as running, so the same key takes the stop branch and brings both back
    // to editing.
    press(SDLK_q);
    EXPECT_EQ(Zarvoline::WS_EDITING, world->getState());
    EXPECT_TRUE(shown("simul_play"));
    EXPECT_EQ(90, cover()->getZ());
    EXPECT_EQ("editing3", music());
}

TEST_F(GameToolbar, WhileTheWorldRunsOnlyTheHandAndTheCameraChange)
{
    startLevel(4);
    press(SDLK_q);
    ASSERT_EQ(Zarvoline::WS_RUNNING, world->getState());
    // Drops the beep of the start key, which would otherwise be taken for the answer to the next
    // key.
    beeped();

    // A tool key beeps but changes nothing; undo and erase-all wait.
    press(SDLK_2);
    EXPECT_TRUE(beeped());
    EXPECT_EQ(CWorldView::TOOL_PEN, view()->getTool());
    // The handler is called directly here, and it answers false with a beep while the world runs.
    EXPECT_FALSE(toolbar()->undoButton(SEvent{}));
    EXPECT_TRUE(beeped());
    press(SDLK_5);
    EXPECT_FALSE(shown("dialogo_eraseall"));
    EXPECT_FALSE(beeped());

    press(SDLK_t);
    EXPECT_EQ(CWorldView::TOOL_HAND, view()->getTool());
    EXPECT_TRUE(beeped());

    // The follow camera flips with its two buttons taking turns.
    const struct {
        const char* button;
        bool follow;
    } flips[] = {{"simul_camera_sel", false}, {"simul_camera", true}, {"simul_camera_sel", false}};
    for (const auto& f : flips) {
        EXPECT_TRUE(click(f.button));
        EXPECT_EQ(f.follow, view()->getFollowCamera());
        EXPECT_EQ(f.follow, shown("simul_camera_sel"));
        EXPECT_EQ(!f.follow, shown("simul_camera"));
        EXPECT_TRUE(beeped());
    }
}

TEST_F(GameToolbar, UndoTakesBackAStrokeSilentlyAndWaitsWhileTheWorldRuns)
{
    startLevel(2);
    CMouseState::setSource(&zvtest::heldPointerState);
    zvtest::heldPointer = zvtest::SHeldPointer{SDL_BUTTON(SDL_BUTTON_LEFT)};
    // One press and two moves with the left button held form a single stroke. The last two numbers
    // of a move are its distance from the previous point, 20 and 0, then 20 and 10.
    for (SDL_Event e : {zvtest::press(500, 400), zvtest::motion(520, 400, 20, 0), zvtest::motion(540, 410, 20, 10)})
        tree->handleEvent(e, 0, 0);
    // The polled state is cleared before the release event is sent, so that both sources agree
    // that the button is up.
    zvtest::heldPointer.buttons = 0;
    SDL_Event up = zvtest::release(540, 410);
    tree->handleEvent(up, 0, 0);
    // The whole stroke counts as one command, so a single undo takes it back.
    ASSERT_EQ(1u, view()->getCommands().size());

    // Running: nothing to undo yet, and a beep says so.
    press(SDLK_q);
    beeped();
    EXPECT_FALSE(click("tool_undo"));
    EXPECT_TRUE(beeped());
    EXPECT_EQ(1u, view()->getCommands().size());

    press(SDLK_q);
    beeped();
    EXPECT_TRUE(click("tool_undo"));
    EXPECT_FALSE(beeped());
    EXPECT_TRUE(view()->getCommands().empty());
    // The history is empty by now, and a further undo stays silent.
    press(SDLK_6);
    EXPECT_FALSE(beeped());
}

TEST_F(GameToolbar, ZoomHomeAndEraseAllAnswerAsTheViewDoes)
{
    // The zoom starts at level 0, so one step in and one step out return to it.
    startLevel(4);
    EXPECT_TRUE(click("simul_zoomin"));
    EXPECT_EQ(1u, view()->getZoomLevel());
    EXPECT_FALSE(beeped());
    EXPECT_TRUE(click("simul_zoomout"));
    EXPECT_EQ(0u, view()->getZoomLevel());
    EXPECT_FALSE(beeped());
    EXPECT_TRUE(click("simul_house"));
    EXPECT_TRUE(beeped());

    // Erase-all opens and closes its dialog with the dialog layer, silently.
    EXPECT_TRUE(click("tool_eraseall"));
    EXPECT_TRUE(shown("dialogo_eraseall"));
    EXPECT_TRUE(shown("overlay_ingame"));
    EXPECT_TRUE(click("tool_eraseall"));
    EXPECT_FALSE(shown("dialogo_eraseall"));
    EXPECT_FALSE(shown("overlay_ingame"));
    EXPECT_FALSE(beeped());
}

// The tree is built but setup is not called, so the toolbar has no view yet. The buttons must
// still accept a click, and only undo answers false. Clicking play here must not switch the
// buttons or move the cover.
TEST_F(GameToolbar, WithoutAViewTheButtonsTouchNothing)
{
    store.set<unsigned>("num_level", 4u);
    buildTree();
    CGameToolbar* bar = toolbar();
    ASSERT_EQ(nullptr, bar->getView());
    for (const char* name :
         {"tool_pen", "tool_acc", "tool_dec", "tool_eraser", "tool_eraseall", "simul_play", "simul_stop",
          "simul_camera_sel", "simul_zoomin", "simul_zoomout", "simul_hand", "simul_house"})
        EXPECT_TRUE(click(name)) << name;
    EXPECT_FALSE(click("tool_undo"));
    EXPECT_TRUE(shown("simul_play"));
    EXPECT_EQ(90, cover()->getZ());
    // Keys wait for the level start.
    bar->runKeyHandlers(zvtest::key(SDL_KEYDOWN, SDLK_q));
    // The world was never put in a view in this test, and q must not find a way to start it.
    EXPECT_EQ(Zarvoline::WS_EDITING, world->getState());
}

TEST_F(GameToolbar, AMissingWidgetOrAMistypedLevelThrows)
{
    // A toolbar without one of its buttons.
    home.write("vacio.xml", "<vacio/>");
    // This toolbar has the pen and nothing else, so the error names tool_acc, the next button
    // looked for. It is thrown while the tree is being built, before any setup.
    home.write("corta.xml", R"(<gametoolbar name="tool_container" w="100" h="50">
        <void name="tool_pen" w="5" h="5"/></gametoolbar>)");
    CResourceLoader::clearCache();
    EXPECT_EQ("-13 CWidget::tryGetWidget Could not find widget tool_acc \n",
              zvtest::thrownException([] { WidgetTreePtr(CResourceLoader::createGUIFromXML("", "corta.xml")); }));

    // The store keeps the type of a value along with it. The number 2 stored as int is refused
    // when the toolbar asks for unsigned, so writers of num_level must use unsigned.
    store.set<int>("num_level", 2);
    // A find result of 0 means that the message begins with this text; what follows it is left
    // open.
    EXPECT_EQ(0u, zvtest::thrownException([this] {
                      buildTree();
                  }).find("-1 CDataStore::get: Invalid type for key num_level"));
    store.set<unsigned>("num_level", 4u);
    buildTree();

    // A root without the view, or a view of another kind.
    WidgetTreePtr bare(new CWidget(QVX::CRect(0, 0, 10, 10), nullptr, 0));
    EXPECT_EQ("-13 CWidget::tryGetWidget Could not find widget worldView \n",
              zvtest::thrownException([&] { toolbar()->setup(bare.get(), sound.get(), "e", "p"); }));
    // A plain widget under the right name gives the same message as a missing one, because the
    // kind of widget is part of the search.
    bare->addWidget(new CWidget(QVX::CRect(0, 0, 1, 1), nullptr, 0), "worldView");
    EXPECT_EQ("-13 CWidget::tryGetWidget Could not find widget worldView \n",
              zvtest::thrownException([&] { toolbar()->setup(bare.get(), sound.get(), "e", "p"); }));

    // The overlays the keys look up, and the dialog of erase-all.
    view()->setWorld(world.get());
    // The two failed setups leave the toolbar usable: a proper one afterwards works, and the
    // checks below rely on it.
    toolbar()->setup(tree.get(), sound.get(), "editing3", "play1");
    // Deleting a widget also takes it out of its parent. The overlays are looked up when a key
    // arrives and not remembered from setup, so the loss shows at the next key press.
    delete widget("overlay_intro");
    EXPECT_EQ("-13 CWidget::tryGetWidget Could not find widget overlay_intro \n",
              zvtest::thrownException([this] { press(SDLK_1); }));
    delete widget("dialogo_eraseall");
    // overlay_intro is already gone, but a click does not pass through the key handler that needs
    // it, so the error can name the dialog.
    EXPECT_EQ("-13 CWidget::tryGetWidget Could not find widget dialogo_eraseall \n",
              zvtest::thrownException([this] { click("tool_eraseall"); }));
}

} // namespace
