// A level played from end to end in-process with the real minigame object:
// the play screen entered as the player screen enters it, a valley drawn with
// synthetic mouse events, play pressed, the finish reached, the win dialog
// looked at, the solution saved, the drawing erased and the solution loaded
// back. With ZV_SCREENSHOTS set to a folder, the frames looked at are written
// there as PNG files.

#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/ksc.h"
#include "gui/lang_manager.h"
#include "gui/mouse_state.h"
#include "gui/text.h"
#include "media/frame_cache.h"
#include "media/screen.h"
#include "platform/minigamelib/installed_minigame.h"
#include "play/in_game_screen.h"
#include "play/world_view.h"
#include "screens/player_screen.h"
#include "states/game_state_manager.h"
#include "tests/support/event_probe.h"
#include "tests/support/game_home.h"
#include "tests/support/gl_window.h"
#include "tests/support/program_store.h"
#include "tests/support/shipped_levels.h"
#include "tests/support/solution_text.h"
#include "tests/support/track_points.h"
#include "world/world.h"
#include "worldfiles/player_stats.h"

namespace
{

const unsigned LEVEL = 4;
const unsigned FRAME_MS = 16;

// The minigame object over a copy of the game's home, with a level entered
// as the player screen enters it.
class GameFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zvtest::GLWindow::open();
        zvtest::GLWindow::setLogicalSize(zvtest::GLWindow::WIDTH, zvtest::GLWindow::HEIGHT);
        CMouseState::setSource(&zvtest::heldPointerState);
        home.reset(new zvtest::GameHome());
    }
    void enter(unsigned level)
    {
        installed.reset(new MiniGameLib::CInstalledMinigame());
        installed->setHomeDir(home->path() + "/");
        game.reset(new CKSC());
        game->init(installed.get(), nullptr);
        store.set<bool>("bTutorialOn", false);
        // What the player screen leaves before it switches.
        store.set<unsigned>("num_level", level);
        store.set<Zarvoline::SPlayerStats>("player_stats", Zarvoline::SPlayerStats());
        CGameStateManager::getInstance()->setCurrentState("IN_GAME");
        screen = dynamic_cast<CInGameScreen*>(CGameStateManager::getInstance()->getState("IN_GAME"));
        ASSERT_NE(nullptr, screen);
    }
    void TearDown() override
    {
        if (game)
            game->finalize();
        game.reset();
        installed.reset();
        home.reset();
        CMouseState::setSource(nullptr);
    }

    void frames(unsigned count)
    {
        for (unsigned i = 0; i < count; ++i)
            ASSERT_TRUE(game->run(FRAME_MS));
    }
    // Play pressed; the world runs until it stops, within maxFrames, and is won.
    void playToWin(int maxFrames)
    {
        click("simul_play");
        ASSERT_EQ(Zarvoline::WS_RUNNING, screen->getWorld()->getState());
        for (int frame = 0; frame < maxFrames && screen->getWorld()->getState() == Zarvoline::WS_RUNNING; ++frame)
            frames(1);
        ASSERT_EQ(Zarvoline::WS_SUCCESS, screen->getWorld()->getState());
    }
    void push(SDL_Event event) { ASSERT_EQ(0, SDL_PushEvent(&event)); }
    CWidget* w(const std::string& name) { return screen->getRoot()->getWidgetRecursive(name); }
    // A click at the middle of the widget, as SDL reports it.
    void click(const std::string& name)
    {
        CWidget* target = w(name);
        ASSERT_NE(nullptr, target) << name;
        ASSERT_TRUE(target->isVisible()) << name;
        const QVX::CRect r = target->getAbsGeom();
        const int x = static_cast<int>(r.x + r.w / 2);
        const int y = static_cast<int>(r.y + r.h / 2);
        zvtest::heldPointer.x = x;
        zvtest::heldPointer.y = y;
        push(zvtest::motion(x, y, 0, 0));
        push(zvtest::press(x, y));
        push(zvtest::release(x, y));
        frames(2);
    }
    void escape()
    {
        push(zvtest::key(SDL_KEYDOWN, SDLK_ESCAPE));
        frames(2);
    }

    // A stroke through the world points, drawn over the view.
    void draw(const std::vector<b2Vec2>& points)
    {
        Zarvoline::CWorldView* view = screen->getWorldView();
        std::vector<SDL_Event> events;
        int lastX = 0;
        int lastY = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            float sx = 0;
            float sy = 0;
            view->getScreenCoords(points[i].x, points[i].y, sx, sy);
            const int x = static_cast<int>(sx + view->getAbsGeom().x);
            const int y = static_cast<int>(sy + view->getAbsGeom().y);
            if (i == 0) {
                zvtest::heldPointer.buttons = SDL_BUTTON(SDL_BUTTON_LEFT);
                push(zvtest::motion(x, y, 0, 0));
                push(zvtest::press(x, y));
            } else {
                push(zvtest::motion(x, y, x - lastX, y - lastY));
            }
            zvtest::heldPointer.x = lastX = x;
            zvtest::heldPointer.y = lastY = y;
            frames(1);
        }
        zvtest::heldPointer.buttons = 0;
        push(zvtest::release(lastX, lastY));
        frames(2);
    }

    std::vector<std::vector<b2Vec2>> trackPoints() { return zvtest::trackPoints(*screen->getWorld()); }

    zvtest::Rgba painted(int x, int y)
    {
        zvtest::GLWindow::clear();
        game->paint(nullptr);
        return zvtest::GLWindow::readPixel(x, y);
    }
    void screenshot(const std::string& name)
    {
        if (std::getenv("ZV_SCREENSHOTS") == nullptr)
            return;
        zvtest::GLWindow::clear();
        game->paint(nullptr);
        zvtest::GLWindow::keepScreenshot(name, 1024, 768);
    }

    zvtest::ProgramStoreScope programStore;
    CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    std::unique_ptr<zvtest::GameHome> home;
    std::unique_ptr<MiniGameLib::CInstalledMinigame> installed;
    std::unique_ptr<CKSC> game;
    CInGameScreen* screen = nullptr;
};

class PlayLevel : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        const std::string level = zvtest::readFile(zvtest::sourcePath("tests/play/fixtures/fase_valle.xml"));
        ASSERT_NE("", level);
        for (unsigned n = 0; n <= LEVEL; ++n)
            home->write("xml/fases/fase00" + std::to_string(n) + ".xml", level);
        enter(LEVEL);
    }
};

// The real screens, each frame drawn where it changed (as the frame loop
// draws it) and then whole: the two are the same, so is what the window
// shows, and most frames are drawn in small part.
TEST_F(PlayLevel, FramesDrawnWhereTheyChangedAreTheWholeFrames)
{
    CScreen* display = CScreen::getInstance();
    CFrameCache* cache = CFrameCache::getInstance();
    const double window = static_cast<double>(zvtest::GLWindow::WIDTH) * zvtest::GLWindow::HEIGHT;
    auto compare = [&](const std::string& what, unsigned count) {
        unsigned small = 0;
        for (unsigned k = 0; k < count; ++k) {
            SCOPED_TRACE(what + " frame " + std::to_string(k));
            ASSERT_TRUE(game->run(FRAME_MS));
            display->beginFrame();
            game->paint(nullptr);
            const bool shown = cache->finish();
            const std::vector<unsigned char> recorded = zvtest::GLWindow::readFrame();
            small += shown && cache->getLastDrawnPixels() < 1.5 * window ? 1 : 0;
            if (shown && !cache->presented())
                SDL_GL_SwapBuffers();
            const std::vector<unsigned char> onScreen = zvtest::GLWindow::readWindow();
            zvtest::GLWindow::clear();
            game->paint(nullptr);
            const std::vector<unsigned char> whole = zvtest::GLWindow::readFrame();
            if (shown) {
                ASSERT_TRUE(recorded == whole);
            }
            ASSERT_TRUE(onScreen == zvtest::GLWindow::rgb(whole));
        }
        EXPECT_GT(small, count / 2) << what;
    };
    cache->reset();
    compare("start dialog", 150);
    click("boton_start_continuar");
    compare("before play", 40);
    CGameStateManager::getInstance()->setCurrentState("MAIN_MENU");
    frames(60);
    compare("main menu", 40);
    CGameStateManager::getInstance()->setCurrentState("PLAYER");
    frames(60);
    compare("level pages", 40);
    cache->reset();
}

// With the broad phase full, a stroke is not made and the screen says so
// in the player's language for a while.
TEST_F(PlayLevel, AStrokeWithoutRoomIsNotMadeAndTheScreenSaysSo)
{
    frames(150);
    click("boton_start_continuar");
    frames(40);
    Zarvoline::CWorld* world = screen->getWorld();
    Zarvoline::STrackParms full;
    full.points = zvtest::manySegments(2048 - world->getPhysWorld()->proxyCount(), 100.0f);
    world->createEntity(&full);
    const size_t entities = world->getEntities().size();
    CWidget* notice = w("aviso_sin_sitio");
    ASSERT_NE(nullptr, notice);
    EXPECT_FALSE(notice->isVisible());

    draw({b2Vec2(300, 300), b2Vec2(400, 350), b2Vec2(500, 300)});
    EXPECT_EQ(entities, world->getEntities().size());
    EXPECT_TRUE(notice->isVisible());
    auto* text = dynamic_cast<CText*>(notice);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(CLangManager::getInstance()->getText("juego_sin_sitio"), text->getText());
    screenshot("no_room");
    frames(300);
    EXPECT_FALSE(notice->isVisible());
}

TEST_F(PlayLevel, DrawPlayWinSaveClearAndLoadTheSameTracks)
{
    // The intro curtains go, the start dialog slides in.
    frames(150);
    screenshot("1_start");
    ASSERT_TRUE(w("dialogo_inicio")->isVisible());
    EXPECT_FALSE(w("overlay_intro")->isVisible());
    click("boton_start_continuar");
    EXPECT_FALSE(w("overlay_ingame")->isVisible());
    frames(40);

    // The valley under the start point, down to the finish and up again.
    std::vector<b2Vec2> valley;
    for (float x = 50; x <= 950; x += 10) {
        const float u = (x - 500) / 450;
        valley.push_back(b2Vec2(x, 700 - 450 * u * u));
    }
    draw(valley);
    const auto drawn = trackPoints();
    ASSERT_EQ(1u, drawn.size());
    EXPECT_GT(drawn[0].size(), 10u);
    screenshot("2_drawn");

    ASSERT_NO_FATAL_FAILURE(playToWin(1500));
    frames(30);
    screenshot("3_won");
    CWidget* dialog = w("dialogo_final");
    ASSERT_TRUE(dialog->isVisible());
    ASSERT_TRUE(dialog->getWidget("dialogo_ganar")->isVisible());
    Zarvoline::SPlayerStats stats;
    ASSERT_TRUE(store.get<Zarvoline::SPlayerStats>("player_stats", stats));
    EXPECT_EQ(1u, stats.levels[LEVEL].num_success);
    EXPECT_TRUE(home->exists("stats.xml"));
    // The dialog stands in its place: the yellow band of its title, its
    // cream sheet, and the dimmed field beside it.
    const QVX::CRect at = dialog->getAbsGeom();
    EXPECT_TRUE(zvtest::near(zvtest::Rgba{255, 201, 60, 255},
                             painted(static_cast<int>(at.x + 40), static_cast<int>(at.y + 8)), 6));
    EXPECT_TRUE(zvtest::near(zvtest::Rgba{255, 248, 230, 255},
                             painted(static_cast<int>(at.x + 20), static_cast<int>(at.y + at.h - 40)), 6));
    const zvtest::Rgba field = painted(60, static_cast<int>(at.y + 300));
    EXPECT_LT(static_cast<int>(field.r) + field.g + field.b, 3 * 200) << "the veil dims the field";

    // Back to editing, save from the exit dialog.
    click("boton_repetir");
    ASSERT_EQ(Zarvoline::WS_EDITING, screen->getWorld()->getState());
    frames(5);
    escape();
    ASSERT_TRUE(w("dialogo_salir")->isVisible());
    frames(20);
    screenshot("4_exit_dialog");
    click("boton_guardar");
    EXPECT_TRUE(w("void_save_success")->isVisible());
    EXPECT_TRUE(home->exists("savefiles/level4.save"));
    click("boton_exito_guardar");
    click("boton_confirmar_volver");
    ASSERT_FALSE(w("dialogo_salir")->isVisible());

    // Erase everything, then load the solution.
    click("tool_eraseall");
    ASSERT_TRUE(w("dialogo_eraseall")->isVisible());
    click("boton_eraseall");
    EXPECT_TRUE(trackPoints().empty());
    escape();
    frames(20);
    click("boton_cargar");
    ASSERT_TRUE(w("void_confirm_load")->isVisible());
    click("boton_confirmar_cargar");
    EXPECT_TRUE(screen->getWorldView()->getCountAttempts());
    const auto loaded = trackPoints();
    ASSERT_EQ(drawn.size(), loaded.size());
    ASSERT_EQ(drawn[0].size(), loaded[0].size());
    for (size_t i = 0; i < drawn[0].size(); ++i)
        EXPECT_TRUE(drawn[0][i].x == loaded[0][i].x && drawn[0][i].y == loaded[0][i].y) << "point " << i;

    // Leaving goes to the player screen.
    click("boton_confirmar_salir");
    frames(1);
    EXPECT_NE(screen, CGameStateManager::getInstance()->getCurrentState());
}

// A shipped level, entered from "IN_GAME" with its reference solution loaded
// from the exit dialog, is won: the win dialog shows. One test per level file
// of the game's list, named by the file; the level index is its place there.
class PlayShippedLevel : public GameFixture, public ::testing::WithParamInterface<std::string>
{
protected:
    void playSolution(unsigned level, const std::string& code)
    {
        ASSERT_TRUE(home->exists("xml/fases/fase" + code + ".xml"));
        home->write("savefiles/level" + std::to_string(level) + ".save",
                    zvtest::readFile(zvtest::sourcePath("tests/levels/fase" + code + ".save")));
        enter(level);
        frames(150);
        click("boton_start_continuar");
        frames(10);
        escape();
        frames(20);
        click("boton_cargar");
        ASSERT_TRUE(w("void_confirm_load")->isVisible());
        click("boton_confirmar_cargar");
        click("boton_confirmar_volver");
        ASSERT_FALSE(w("dialogo_salir")->isVisible());
        screenshot("level" + code + "_loaded");

        ASSERT_NO_FATAL_FAILURE(playToWin(3000));
        frames(30);
        screenshot("level" + code + "_won");
        CWidget* dialog = w("dialogo_final");
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->getWidget("dialogo_ganar")->isVisible());
        EXPECT_FALSE(dialog->getWidget("dialogo_fail")->isVisible());
    }
};

// "fase101.xml" -> "fase101".
std::string levelName(const std::string& file)
{
    return file.substr(0, file.rfind('.'));
}

TEST_P(PlayShippedLevel, ItsReferenceSolutionReachesTheWinDialog)
{
    const std::vector<std::string> files = zvtest::shippedLevelFiles();
    const auto at = std::find(files.begin(), files.end(), GetParam());
    ASSERT_NE(files.end(), at) << GetParam();
    playSolution(static_cast<unsigned>(at - files.begin()), levelName(GetParam()).substr(4));
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, PlayShippedLevel, ::testing::ValuesIn(zvtest::shippedLevelFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return levelName(info.param); });

// Level 3.03, whose rock showers spawn "xml/entidades/roca_caida.xml", with
// that file broken: the level is refused with the file's name, the game is
// back on the player screen and goes on.
class BrokenSpawnerLevel : public GameFixture
{
protected:
    unsigned level303()
    {
        const std::vector<std::string> files = zvtest::shippedLevelFiles();
        const auto at = std::find(files.begin(), files.end(), "fase303.xml");
        EXPECT_NE(files.end(), at);
        return static_cast<unsigned>(at - files.begin());
    }
    // The log says the level was refused in where ("start", "run"), naming
    // what; the player screen is up, tells the player, and the game goes on.
    void expectRefused(const std::string& log, const std::string& where, const std::string& what)
    {
        EXPECT_NE(std::string::npos, log.find("CInGameScreen::" + where + " The level fase303.xml is refused: "))
            << log;
        EXPECT_NE(std::string::npos, log.find(what)) << log;
        EXPECT_EQ(nullptr, screen->getWorld());
        auto* player = dynamic_cast<CPlayerScreen*>(CGameStateManager::getInstance()->getState("PLAYER"));
        ASSERT_NE(nullptr, player);
        EXPECT_EQ(player, CGameStateManager::getInstance()->getCurrentState());
        EXPECT_TRUE(player->getRoot()->getWidgetRecursive("dialogo_info")->isVisible());
        EXPECT_TRUE(player->getRoot()->getWidgetRecursive("nivel_rechazado")->isVisible());
        frames(30);
        EXPECT_TRUE(CGameStateManager::getInstance()->isRunning());
    }
};

TEST_F(BrokenSpawnerLevel, IsRefusedAndTheGameGoesOnFromThePlayerScreen)
{
    const unsigned index = level303();
    home->write("xml/entidades/roca_caida.xml",
                "<obstacle><position /><shapes><box w=\"0\" h=\"32\" /></shapes></obstacle>");
    testing::internal::CaptureStderr();
    enter(index);
    frames(3);
    expectRefused(testing::internal::GetCapturedStderr(), "start", "xml/entidades/roca_caida.xml");
}

// The same level with a rock that spawns itself every step: whatever the
// tracks, every run goes past the spawn limits. The run ends with the level
// refused, naming the file, not with the loss dialog; the player is back on
// the player screen with the game counted as abandoned.
TEST_F(BrokenSpawnerLevel, SpawnsPastTheLimitsRefuseTheLevelDuringTheRun)
{
    home->write("xml/entidades/roca_caida.xml",
                "<obstacle><position /><spawn times=\"-1\" cycle=\"0\" file=\"xml/entidades/roca_caida.xml\" />"
                "<shapes><circle radius=\"32\" density=\"0.6\" /></shapes></obstacle>");
    enter(level303());
    frames(150);
    click("boton_start_continuar");
    frames(10);
    testing::internal::CaptureStderr();
    click("simul_play");
    for (int frame = 0; frame < 300 && screen->getWorld() != nullptr; ++frame) {
        ASSERT_FALSE(w("dialogo_final")->isVisible());
        frames(1);
    }
    expectRefused(testing::internal::GetCapturedStderr(), "run", "xml/entidades/roca_caida.xml spawns past");
    Zarvoline::SPlayerStats stats;
    ASSERT_TRUE(store.get<Zarvoline::SPlayerStats>("player_stats", stats));
    EXPECT_EQ(1u, stats.num_games);
}

} // namespace
