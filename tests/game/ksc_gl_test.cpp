/*
 * Starts the whole game in a test window and a temporary home, then checks what the start-up, the
 * frames and the shutdown leave behind. The fixture makes the home, the installed minigame and the
 * game in that order for each test, and takes them down in reverse after finalize. The game
 * publishes its state through the CGameStateManager singleton, so the tests read the data store
 * and the screens there instead of asking the game. Painted pixels are compared with the pixels of
 * the source images, and written files are read back from the home. The last test needs none of
 * this and builds a bare CKSC.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include <SDL/SDL.h>

#include "game/ksc.h"
#include "media/audio.h"
#include "media/image_cache.h"
#include "media/no_silence.h"
#include "media/text_renderer.h"
#include "platform/kscommon/minigame_id.h"
#include "platform/minigamelib/installed_minigame.h"
#include "play/in_game_screen.h"
#include "screens/credits_screen.h"
#include "screens/loading_screen.h"
#include "screens/main_menu_screen.h"
#include "screens/options_screen.h"
#include "screens/player_screen.h"
#include "screens/splash_screen.h"
#include "screens/stats_screen.h"
#include "states/game_state_manager.h"
#include "states/gui_screen.h"
#include "tests/support/game_home.h"
#include "tests/support/gl_window.h"
#include "tests/support/program_store.h"
#include "tests/support/thrown_text.h"
#include "worldfiles/player_stats.h"
#include "worldfiles/player_stats_file.h"

namespace
{

using zvtest::dataPngPixel;

// A start-up of its own for every test, in a fresh copy of the home, so that
// no test depends on what another one ran or ended. The window is drawn at
// scale 1, so logical units are window pixels.
class KSCStartUp : public ::testing::Test
{
protected:
    // The window is opened once for the whole suite, before the first SetUp, and is shared by the
    // tests; only the game and its home are made anew.
    static void SetUpTestSuite()
    {
        zvtest::GLWindow::open();
        zvtest::GLWindow::setLogicalSize(zvtest::GLWindow::WIDTH, zvtest::GLWindow::HEIGHT);
    }

    void SetUp() override
    {
        st_home.reset(new zvtest::GameHome());
        st_installed.reset(new MiniGameLib::CInstalledMinigame());
        // The home directory is handed over with a trailing slash, which path() does not have.
        st_installed->setHomeDir(st_home->path() + "/");
        st_game.reset(new CKSC());
        // The game gets a plain pointer, so st_installed must outlive st_game. The null second
        // argument is what the first test finds again under "mg_server_iface".
        st_game->init(st_installed.get(), nullptr);
    }
    // GoogleTest also runs this after a failed ASSERT in the test body, so the game is finalized
    // then as well. A test that calls finalize itself must set st_finalized, or it would run a
    // second time here.
    void TearDown() override
    {
        if (st_game && !st_finalized)
            st_game->finalize();
        // The flag is static and would otherwise carry over, making the next test skip its
        // finalize.
        st_finalized = false;
        st_game.reset();
        st_installed.reset();
        st_home.reset();
    }

    // Being a member, it is made before SetUp and destroyed after TearDown, so its scope encloses
    // both init and finalize.
    zvtest::ProgramStoreScope programStore;
    CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    static std::unique_ptr<zvtest::GameHome> st_home;
    static std::unique_ptr<MiniGameLib::CInstalledMinigame> st_installed;
    static std::unique_ptr<CKSC> st_game;
    static bool st_finalized;
};

std::unique_ptr<zvtest::GameHome> KSCStartUp::st_home;
std::unique_ptr<MiniGameLib::CInstalledMinigame> KSCStartUp::st_installed;
std::unique_ptr<CKSC> KSCStartUp::st_game;
bool KSCStartUp::st_finalized = false;

TEST_F(KSCStartUp, SetsTheProgramWideKeysWithTheirTypes)
{
    std::string home;
    // Each key is read with the type it is expected to be stored under, and the result of get is
    // checked before the value is used.
    ASSERT_TRUE(store.get<std::string>("homedir", home));
    EXPECT_EQ(st_installed->getHomeDir(), home);
    CNoSilence* sound = nullptr;
    ASSERT_TRUE(store.get<CNoSilence*>("sound_pointer", sound));
    ASSERT_NE(nullptr, sound);
    float fx = 0;
    float music = 0;
    ASSERT_TRUE(store.get<float>("volume_fx", fx));
    ASSERT_TRUE(store.get<float>("volume_music", music));
    EXPECT_FLOAT_EQ(0.8f, fx);
    EXPECT_FLOAT_EQ(0.5f, music);
    bool tutorial = false;
    ASSERT_TRUE(store.get<bool>("bTutorialOn", tutorial));
    EXPECT_TRUE(tutorial);
    MiniGameLib::CInstalledMinigame* installed = nullptr;
    ASSERT_TRUE(store.get<MiniGameLib::CInstalledMinigame*>("installed_mg", installed));
    EXPECT_EQ(st_installed.get(), installed);
    // Starts as a pointer that is not null, so the null found below must have come from the store.
    // It is only compared, never dereferenced.
    KSStatsClient::CMGServerIface* server = reinterpret_cast<KSStatsClient::CMGServerIface*>(1);
    ASSERT_TRUE(store.get<KSStatsClient::CMGServerIface*>("mg_server_iface", server));
    EXPECT_EQ(nullptr, server);

    // Music at the music volume, effects at the effects volume, all twenty fonts.
    for (const char* track : {"menu", "editing1", "editing2", "editing3", "play1", "credits"}) {
        // Has to be an ASSERT, because the next line dereferences the result.
        ASSERT_NE(nullptr, sound->buscarAmbiente(track)) << track;
        EXPECT_FLOAT_EQ(0.5f, sound->buscarAmbiente(track)->getVolumen()) << track;
    }
    EXPECT_TRUE(sound->buscarAmbiente("editing2")->getFlag());
    EXPECT_FALSE(sound->buscarAmbiente("menu")->getFlag());
    for (const char* effect : {"splash", "appear", "accel", "happy", "zap", "fail", "crash", "decel", "click", "exit",
                               "newlevel", "newworld", "beep", "2beep", "bling", "woosh"}) {
        ASSERT_NE(nullptr, sound->buscarSonido(effect)) << effect;
        EXPECT_FLOAT_EQ(0.8f, sound->buscarSonido(effect)->getVolumen()) << effect;
    }
    for (const char* font : {"dejavusans-12", "dejavusans-23", "dejavusans-48", "et-10", "et-20", "et-48"}) {
        int w = 0;
        int h = 0;
        EXPECT_TRUE(CTextRenderer::getInstance()->queryTextSize(font, "Zarvoline", w, h)) << font;
    }
    EXPECT_TRUE(st_home->exists("savefiles"));
}

TEST_F(KSCStartUp, RegistersSevenScreensAndTheLoadingScreenAndEntersTheSplash)
{
    CGameStateManager* manager = CGameStateManager::getInstance();
    // The cast gives null both for a name that is not registered and for a screen of another
    // class, so one check covers both.
    EXPECT_NE(nullptr, dynamic_cast<CInGameScreen*>(manager->getState("IN_GAME")));
    EXPECT_NE(nullptr, dynamic_cast<CMainMenuScreen*>(manager->getState("MAIN_MENU")));
    EXPECT_NE(nullptr, dynamic_cast<CCreditsScreen*>(manager->getState("CREDITS")));
    EXPECT_NE(nullptr, dynamic_cast<COptionsScreen*>(manager->getState("OPTIONS")));
    EXPECT_NE(nullptr, dynamic_cast<CPlayerScreen*>(manager->getState("PLAYER")));
    EXPECT_NE(nullptr, dynamic_cast<CStatsScreen*>(manager->getState("STATS")));
    EXPECT_NE(nullptr, dynamic_cast<CSplashScreen*>(manager->getState("SPLASH")));
    EXPECT_NE(nullptr, dynamic_cast<CLoadingScreen*>(manager->getWaitingState()));
    EXPECT_EQ(manager->getState("SPLASH"), manager->getCurrentState());
    EXPECT_TRUE(manager->getOnDemandResource());
    EXPECT_TRUE(manager->isRunning());
    EXPECT_NE(nullptr, manager->getCursor());

    // Only the splash screen loads its tree; the waiting state loads its own
    // when first shown, the other screens theirs when they are entered.
    EXPECT_NE(nullptr, static_cast<CGuiScreen*>(manager->getState("SPLASH"))->getRoot());
    for (const char* name : {"IN_GAME", "MAIN_MENU", "CREDITS", "OPTIONS", "PLAYER", "STATS"})
        EXPECT_EQ(nullptr, static_cast<CGuiScreen*>(manager->getState(name))->getRoot()) << name;
}

TEST_F(KSCStartUp, PaintsTheSplashAndTheLoadingScreenOnTop)
{
    // The window is cleared before each paint, so a sampled pixel can't be left over from the
    // frame before.
    auto frame = [] {
        zvtest::GLWindow::clear();
        st_game->paint(nullptr);
    };
    // The studio card has faded in after two seconds.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(st_game->run(100));
    frame();
    // The paper background, tiled from the top-left corner; the studio card
    // (opaque where sampled) in front of it. The cursor sits at (0, 0).
    EXPECT_TRUE(zvtest::near(dataPngPixel("backgrounds/papel.png", 100 % 64, 700 % 64),
                             zvtest::GLWindow::readPixel(100, 700), 2));
    // The paper repeats every 64 pixels: 900 % 64 = 4 and 100 % 64 = 36, so this window pixel
    // shows tile pixel (4, 36).
    EXPECT_TRUE(zvtest::near(dataPngPixel("backgrounds/papel.png", 900 % 64, 100 % 64),
                             zvtest::GLWindow::readPixel(900, 100), 2));
    // The card's top-left corner is at (238, 211), so its pixel (280, 40) lands on window pixel
    // (518, 251).
    EXPECT_TRUE(zvtest::near(dataPngPixel("imagenes/splash/estudio.png", 280, 40),
                             zvtest::GLWindow::readPixel(238 + 280, 211 + 40), 2));
    EXPECT_TRUE(zvtest::near(dataPngPixel("imagenes/splash/estudio.png", 280, 100),
                             zvtest::GLWindow::readPixel(238 + 280, 211 + 100), 2));
    // Makes sure the samples prove something: the card pixel must be opaque and clearly unlike the
    // paper behind it, which at window pixel (518, 311) is tile pixel (6, 55). Otherwise a frame
    // without the card could pass.
    zvtest::Rgba sampled = dataPngPixel("imagenes/splash/estudio.png", 280, 100);
    EXPECT_EQ(255, sampled.a);
    EXPECT_FALSE(zvtest::near(sampled, dataPngPixel("backgrounds/papel.png", 518 % 64, 311 % 64), 8));

    // While waiting, the loading panel covers the splash.
    CGameStateManager::getInstance()->setWaiting(true);
    frame();
    // The panel's corner is at (316, 288), so this is its pixel (200, 30). It is read before
    // waiting is switched off and compared afterwards.
    zvtest::Rgba panel = zvtest::GLWindow::readPixel(316 + 200, 288 + 30);
    CGameStateManager::getInstance()->setWaiting(false);
    // Only an opaque pixel can be compared directly; a translucent one would be mixed with the
    // splash beneath.
    EXPECT_EQ(255, dataPngPixel("imagenes/loading/panel.png", 200, 30).a);
    EXPECT_TRUE(zvtest::near(dataPngPixel("imagenes/loading/panel.png", 200, 30), panel, 2)) << panel;
}

// Leaving a screen gives its images back: those no other screen holds are
// freed, those the next screen shows stay loaded.
TEST_F(KSCStartUp, ImagesOfAScreenLeftAreFreedUnlessTheNextHoldsThem)
{
    CGameStateManager* manager = CGameStateManager::getInstance();
    CImageCache* cache = CImageCache::getInstance();
    const std::string panel = "imagenes/menu/panel.png", paper = "backgrounds/papel.png";
    // The order matters: OPTIONS and CREDITS both show the panel, so the step between them tests
    // an image that is handed on, and MAIN_MENU, which does not show it, tests one that is freed.
    const struct {
        const char* state;
        bool panelHeld;
    } visits[] = {{"OPTIONS", true}, {"CREDITS", true}, {"MAIN_MENU", false}};
    for (const auto& v : visits) {
        SCOPED_TRACE(v.state);
        manager->setCurrentState(v.state);
        ASSERT_TRUE(st_game->run(16));
        // Exactly 1 after the change from OPTIONS to CREDITS: a count of 2 would mean that the
        // screen just left still holds the image.
        EXPECT_EQ(v.panelHeld ? 1u : 0u, cache->getRefCount(panel, true));
        EXPECT_EQ(1u, cache->getRefCount(paper, true)) << "the menus' paper is never reloaded";
    }
}

// An image of a screen that does not decode (a sound header, the body cut in
// half) or is too large fails the screen's loading where it is entered, as
// a missing one does, and never a frame.
TEST_F(KSCStartUp, AScreenImageThatDoesNotDecodeFailsTheScreensLoading)
{
    CGameStateManager* manager = CGameStateManager::getInstance();
    const std::string panel = "imagenes/menu/panel.png";
    // The intact bytes are kept because the loop overwrites the file; both damaged versions are
    // made from them.
    const std::string whole = st_home->read(panel);
    ASSERT_NE("", whole);
    const struct {
        // thrown is the part of the message that follows the image's name, up to and including its
        // line end.
        std::string bytes, thrown;
    } cases[] = {
        {zvtest::cutPng(whole), " \n"},
        {zvtest::resizedPng(whole, 16383, 32770), ": 16383x32770 is too large \n"},
    };
    for (const auto& c : cases) {
        st_home->write(panel, c.bytes);
        // The whole text is compared, code first: the second case must read "-13 COGLImage:: Could
        // not load image imagenes/menu/panel.png: 16383x32770 is too large" and then its ending.
        EXPECT_EQ("-13 COGLImage:: Could not load image " + panel + c.thrown,
                  zvtest::thrownException([manager] { manager->setCurrentState("OPTIONS"); }));
        // A failed change must leave the splash current and the game able to run and paint. The
        // next case relies on this, as it starts from the same screen.
        EXPECT_EQ(manager->getState("SPLASH"), manager->getCurrentState());
        EXPECT_TRUE(st_game->run(16));
        st_game->paint(nullptr);
    }
    // The third case is a file that isn't there at all.
    std::remove(st_home->file(panel).c_str());
    // Only the beginning is compared, up to the word "reason"; what follows it is left open.
    const std::string missing = "-13 COGLImage:: Could not load image " + panel + " reason ";
    EXPECT_EQ(missing,
              zvtest::thrownException([manager] { manager->setCurrentState("OPTIONS"); }).substr(0, missing.size()));
}

TEST_F(KSCStartUp, TheSplashLeadsToTheMainMenuWhoseEscapeEndsTheGame)
{
    // One event serves for both presses, since SDL_PushEvent copies it into the queue.
    SDL_Event escape = {};
    escape.type = SDL_KEYDOWN;
    escape.key.keysym.sym = SDLK_ESCAPE;
    CGameStateManager* manager = CGameStateManager::getInstance();
    // Escape does not shorten the splash.
    ASSERT_EQ(0, SDL_PushEvent(&escape));
    // 89 frames of 100 make 8900, with the splash still showing; the 90th, at 9000, is the one
    // that switches.
    for (int i = 0; i < 89; ++i)
        ASSERT_TRUE(st_game->run(100)) << i;
    EXPECT_EQ(manager->getState("SPLASH"), manager->getCurrentState());
    // The frame in which the splash leaves switches to the menu, built from its file.
    EXPECT_TRUE(st_game->run(100));
    EXPECT_EQ(manager->getState("MAIN_MENU"), manager->getCurrentState());
    EXPECT_NE(nullptr, static_cast<CGuiScreen*>(manager->getCurrentState())->getRoot());
    // The screen that was left has given up its widget tree, while the new one has built its own.
    EXPECT_EQ(nullptr, static_cast<CGuiScreen*>(manager->getState("SPLASH"))->getRoot());
    EXPECT_TRUE(st_game->run(100));
    // Escape in the menu switches to "GAME_END"; the next frame ends.
    ASSERT_EQ(0, SDL_PushEvent(&escape));
    // The frame that handles the key still reports that the game is running; only the one after it
    // returns false.
    EXPECT_TRUE(st_game->run(1));
    EXPECT_FALSE(st_game->run(1));
}

TEST_F(KSCStartUp, FinalizeWritesTheVolumesBack)
{
    // Only the music volume is changed, so the test sees both a new value and the untouched
    // default of 0.8 written back.
    store.set<float>("volume_music", 0.25f);
    st_game->finalize();
    st_finalized = true;
    std::string value;
    // The options are read from st_installed, which is still alive after finalize. They are
    // compared as text, so 0.8f must be written as "0.8", without the digits of its float
    // rounding.
    EXPECT_TRUE(st_installed->getOption("sound::music_volume", value));
    EXPECT_EQ("0.25", value);
    EXPECT_TRUE(st_installed->getOption("sound::fx_volume", value));
    EXPECT_EQ("0.8", value);
}

// The record of a run whose save of "stats.xml" failed: finalize tries
// once more, and the file holds it or standard error says it is lost.
std::string finalizeUnsaved(CKSC& game)
{
    Zarvoline::SPlayerStats stats;
    // A count the tests can recognise in the file afterwards.
    stats.num_games = 3;
    CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    store.set<Zarvoline::SPlayerStats>("player_stats", stats);
    // Marks the record as not yet saved, the state a failed write leaves; both keys must be in the
    // store before finalize runs.
    store.set<bool>(Zarvoline::PlayerStatsFile::UNSAVED_KEY, true);
    // Capturing starts just before finalize, so the returned text holds nothing from the start-up.
    testing::internal::CaptureStderr();
    game.finalize();
    return testing::internal::GetCapturedStderr();
}

TEST_F(KSCStartUp, FinalizeWritesARecordWhoseSaveFailed)
{
    finalizeUnsaved(*st_game);
    st_finalized = true;
    Zarvoline::SPlayerStats written;
    // An ASSERT, because the count below means something only if the file exists and reads as a
    // score.
    ASSERT_TRUE(Zarvoline::PlayerStatsFile::fromText(st_home->read("stats.xml"), written));
    EXPECT_EQ(3u, written.num_games);
    // The successful write must also clear the mark, or the record would still count as unsaved.
    EXPECT_FALSE(Zarvoline::PlayerStatsFile::isUnsaved());
}

TEST_F(KSCStartUp, FinalizeSaysWhenTheRecordCannotBeSavedAtTheEnd)
{
    // Writing a file below "stats.xml" turns that name into a folder, so no file can be written
    // under it and the last attempt has to fail.
    st_home->write("stats.xml/inside", "a folder in the way");
    const std::string log = finalizeUnsaved(*st_game);
    // finalize ran to its end even though the save failed, so TearDown must not call it again.
    st_finalized = true;
    EXPECT_NE(std::string::npos, log.find("The statistics could not be saved to " + st_home->path() + "/stats.xml"))
        << log;
}

// Uses no fixture: the identity must be available from a game on which init was never called.
TEST(KSC, IdentityRecord)
{
    CKSC game;
    // The caller owns the returned record, hence the unique_ptr; the same goes for the game made
    // by the factory function below.
    std::unique_ptr<KSCommon::CMinigameID> id(game.getMinigameID());
    EXPECT_EQ("ZarvoLine", id->getName());
    EXPECT_EQ("Minijuego de creatividad.", id->getDescription());
    EXPECT_EQ("zarvoline", id->getCodename());
    EXPECT_EQ(0u, id->getMajor());
    EXPECT_EQ(911u, id->getMinor());
    EXPECT_EQ(KSCommon::EP_LINUX_I386, id->getPlatform());
    EXPECT_EQ("", id->getDllHash());
    EXPECT_EQ("zarvoline.xml", id->getDefaultOptionFile());

    std::unique_ptr<MiniGameLib::CMiniGameBase> created(_createCMiniGame());
    // The factory returns a base class pointer, so the cast checks that the object behind it
    // really is a CKSC.
    EXPECT_NE(nullptr, dynamic_cast<CKSC*>(created.get()));
}

} // namespace
