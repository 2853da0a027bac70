#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <SDL/SDL.h>

#include "gui/alpha_anim.h"
#include "gui/anim_manager.h"
#include "gui/pos_anim.h"
#include "gui/resource_loader.h"
#include "media/no_silence.h"
#include "media/sonido.h"
#include "screens/credits_screen.h"
#include "screens/main_menu_screen.h"
#include "states/game_state_manager.h"
#include "tests/support/event_probe.h"
#include "tests/support/program_store.h"
#include "tests/support/screen_test.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_sounds.h"

namespace
{

// Five decor pixels with an empty sprite (so that fades show in their alpha)
// and the root's two fade prototypes.
const char* const k_decor = R"(
  <anim name="alphaIn" type="alpha" a1="0" a2="255" time="1200"/>
  <anim name="alphaOut" type="alpha" a1="255" a2="0" time="1000"/>
  <widget name="pixel1" x="500" y="40" w="8" h="8"><file-framesprite src="gui/vacio.xml"/></widget>
  <widget name="pixel2" x="520" y="60" w="8" h="8"><file-framesprite src="gui/vacio.xml"/></widget>
  <widget name="pixel3" x="540" y="80" w="8" h="8"><file-framesprite src="gui/vacio.xml"/></widget>
  <widget name="pixel4" x="560" y="100" w="8" h="8"><file-framesprite src="gui/vacio.xml"/></widget>
  <widget name="pixel5" x="580" y="120" w="8" h="8"><file-framesprite src="gui/vacio.xml"/></widget>
)";

// Buttons with an empty sprite are hit only when always active.
const char* const k_menuButtons = R"(
  <button name="boton_jugar" x="100" y="100" w="100" h="40" always_active="true"><file-framesprite src="gui/vacio.xml"/></button>
  <button name="boton_opciones" x="100" y="200" w="100" h="40" always_active="true"><file-framesprite src="gui/vacio.xml"/></button>
  <button name="boton_creditos" x="100" y="300" w="100" h="40" always_active="true"><file-framesprite src="gui/vacio.xml"/></button>
  <button name="boton_salir" x="100" y="400" w="100" h="40" always_active="true"><file-framesprite src="gui/vacio.xml"/></button>
)";

const char* const k_creditsWidgets = R"(
  <button name="boton_volver" x="100" y="600" w="100" h="40" always_active="true"><file-framesprite src="gui/vacio.xml"/></button>
  <void name="endCredits" x="0" y="0" w="10" h="10"/>
)";

std::string screenFile(const std::string& body)
{
    return "<void name=\"pantalla\" w=\"1024\" h=\"768\">" + body + "</void>";
}

// How many events wait in the SDL queue.
int queued()
{
    SDL_Event events[32];
    return SDL_PeepEvents(events, 32, SDL_PEEKEVENT, SDL_ALLEVENTS);
}

// Moves onto, presses and releases at (x, y).
void pushClick(int x, int y)
{
    SDL_Event events[] = {zvtest::motion(x, y, 0, 0), zvtest::press(x, y), zvtest::release(x, y)};
    for (SDL_Event& e : events)
        ASSERT_EQ(0, SDL_PushEvent(&e));
}

void pushEscape()
{
    SDL_Event e = zvtest::key(SDL_KEYDOWN, SDLK_ESCAPE);
    ASSERT_EQ(0, SDL_PushEvent(&e));
}

// An animation's kind, target and notify widget, and what it does, read from
// a copy run on its own in 1 ms steps: "pos pixel1 (500,40)->(485,40) 1ms" or
// "alpha pixel1 0->255 1234ms", followed by " notifies <name>" or " silent".
// A jump (duration 0) ends at its first step: it reads 1ms.
std::string describe(const IAnimation* running)
{
    std::unique_ptr<IAnimation> copy(running->clone());
    CWidget* target = copy->getTarget();
    const std::string notify = copy->getEndNotify() ? " notifies " + copy->getEndNotify()->getName() : " silent";
    copy->setEndNotify(nullptr);
    copy->begin();
    const QVX::CRect from = target->getGeom();
    const unsigned fromAlpha = target->getAlpha();
    unsigned ms = 0;
    while (ms < 5000 && copy->run(1))
        ++ms;
    copy->end();
    const QVX::CRect to = target->getGeom();
    const std::string duration = " " + std::to_string(ms + 1) + "ms";
    if (dynamic_cast<CPosAnim*>(copy.get()) != nullptr)
        return "pos " + target->getName() + " (" + std::to_string(int(from.x)) + "," + std::to_string(int(from.y)) +
               ")->(" + std::to_string(int(to.x)) + "," + std::to_string(int(to.y)) + ")" + duration + notify;
    if (dynamic_cast<CAlphaAnim*>(copy.get()) != nullptr)
        return "alpha " + target->getName() + " " + std::to_string(fromAlpha) + "->" +
               std::to_string(unsigned(target->getAlpha())) + duration + notify;
    return "other";
}

// The running animations from position first on, described.
std::vector<std::string> runningFrom(unsigned first)
{
    CAnimManagerNG* manager = CAnimManagerNG::getInstance();
    std::vector<std::string> out;
    for (unsigned i = first; i < manager->getNumAnimations(); ++i)
        out.push_back(describe(manager->getAnimation(i)));
    return out;
}

// A temporary home holding the screens' GUI files, an SDL event queue, and a
// sound manager whose "click" is a test tone.
class ScreenPattern : public zvtest::ScreenTest
{
protected:
    void SetUp() override
    {
        zvtest::ScreenTest::SetUp();
        home.write("gui/vacio.xml", "<vacio/>");
        home.write("gui/main_menu.xml", screenFile(std::string(k_menuButtons) + k_decor));
        home.write("gui/credits.xml", screenFile(std::string(k_creditsWidgets) + k_decor));
        sound = std::make_unique<CNoSilence>();
        zvtest::loadToneEffects(*sound, home, {"click"});
        CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
        store.set<std::string>("homedir", home.path() + "/");
        store.set<CNoSilence*>("sound_pointer", sound.get());
    }
    void TearDown() override
    {
        zvtest::ScreenTest::TearDown();
        sound.reset();
    }

    zvtest::ProgramStoreScope programStore;
    zvtest::TempHome home;
    std::unique_ptr<CNoSilence> sound;
};

TEST_F(ScreenPattern, StartSetsEveryPixelJumpingLeftWithTheRootsFades)
{
    std::unique_ptr<CMainMenuScreen> menu = enter<CMainMenuScreen>();
    std::vector<std::string> expected;
    const int xs[] = {500, 520, 540, 560, 580};
    const int ys[] = {40, 60, 80, 100, 120};
    for (int i = 0; i < 5; ++i) {
        const std::string name = "pixel" + std::to_string(i + 1);
        const std::string at = std::to_string(xs[i]) + "," + std::to_string(ys[i]);
        expected.push_back("pos " + name + " (" + at + ")->(" + std::to_string(xs[i] - 15) + "," +
                           std::to_string(ys[i]) + ") 1ms silent");
        expected.push_back("alpha " + name + " 0->255 1200ms silent");
        expected.push_back("alpha " + name + " 255->0 1000ms notifies " + name);
    }
    EXPECT_EQ(expected, runningFrom(0));

    // The jumps happen in the first frame; the fade-out is the value drawn.
    anims->run(100);
    CWidget* pixel1 = menu->getRoot()->getWidgetRecursive("pixel1");
    EXPECT_EQ(485, pixel1->getGeom().x);
    EXPECT_EQ(229, pixel1->getAlpha()); // 255 - 255 * 100 / 1000, truncated
    EXPECT_EQ(10u, anims->getNumAnimations());
}

TEST_F(ScreenPattern, AFadeOutsEndStartsThatPixelsNextStepFromTheSeededDraws)
{
    std::unique_ptr<CMainMenuScreen> menu = enter<CMainMenuScreen>();
    anims->run(1);
    ASSERT_EQ(10u, anims->getNumAnimations());

    const unsigned seed = 20261212;
    std::srand(seed);
    std::vector<std::string> expected;
    const int xs[] = {485, 505, 525, 545, 565};
    const int ys[] = {40, 60, 80, 100, 120};
    for (int i = 0; i < 5; ++i) {
        const std::string name = "pixel" + std::to_string(i + 1);
        const int direction = std::rand() % 4;
        const unsigned fadeIn = 1000 + std::rand() % 500;
        const unsigned fadeOut = 1000 + std::rand() % 500;
        const int x = xs[i] + (direction == 0 ? -15 : direction == 1 ? 15 : 0);
        const int y = ys[i] + (direction == 2 ? -15 : direction == 3 ? 15 : 0);
        expected.push_back("pos " + name + " (" + std::to_string(xs[i]) + "," + std::to_string(ys[i]) + ")->(" +
                           std::to_string(x) + "," + std::to_string(y) + ") 1ms silent");
        expected.push_back("alpha " + name + " 0->255 " + std::to_string(fadeIn) + "ms silent");
        expected.push_back("alpha " + name + " 255->0 " + std::to_string(fadeOut) + "ms notifies " + name);
    }

    // The five fade-outs end in this pass, in order; the five fade-ins still run.
    std::srand(seed);
    anims->run(999);
    ASSERT_EQ(20u, anims->getNumAnimations());
    EXPECT_EQ(expected, runningFrom(5));
}

TEST_F(ScreenPattern, AMissingPixelOrFadeIsGoneWithout)
{
    home.write("gui/main_menu.xml", screenFile(std::string(k_menuButtons) +
                                               R"(<anim name="alphaOut" type="alpha" a1="255" a2="0" time="1000"/>
                             <void name="pixel2" x="5" y="6" w="8" h="8"/>)"));
    std::unique_ptr<CMainMenuScreen> menu = enter<CMainMenuScreen>();
    EXPECT_EQ((std::vector<std::string>{"pos pixel2 (5,6)->(-10,6) 1ms silent",
                                        "alpha pixel2 255->255 1000ms notifies pixel2"}),
              runningFrom(0));
}

struct SFrameCase {
    const char* what;
    bool clickFirst;
    const char* next;
    int leftQueued; // events left in the SDL queue after the frame
};

TEST_F(ScreenPattern, AClickAndEscapeInOneFrameAreHandledInOrder)
{
    const SFrameCase cases[] = {
        {"click, then escape: the click's state stays", true, "PLAYER", 1},
        {"escape first: leaves at once, the click waits", false, "GAME_END", 4},
    };
    for (const SFrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CMainMenuScreen> menu = enter<CMainMenuScreen>();
        if (c.clickFirst)
            pushClick(150, 120);
        pushEscape();
        if (!c.clickFirst)
            pushClick(150, 120);
        push(zvtest::key(SDL_KEYDOWN, SDLK_a));
        EXPECT_FALSE(menu->run(1));
        EXPECT_EQ(c.next, menu->getNext());
        EXPECT_EQ(c.clickFirst, menu->isDone());
        EXPECT_EQ(c.leftQueued, queued());
        drainEvents();
        menu->stop();
        menu->unloadResources();
    }
}

TEST_F(ScreenPattern, AClickLeavesAtTheNextFrameAndEscapeOverwritesWhereTheScreenHasItsOwnState)
{
    std::unique_ptr<CCreditsScreen> credits = enter<CCreditsScreen>();
    // The back button leaves on the release over it.
    push(zvtest::motion(150, 620, 0, 0));
    push(zvtest::release(150, 620));
    EXPECT_TRUE(credits->run(1));
    EXPECT_TRUE(credits->isDone());
    EXPECT_EQ("MAIN_MENU", credits->getNext());
    EXPECT_FALSE(credits->run(1));

    // Escape leaves for the screen's own state without setting m_done.
    credits->start();
    credits->setNext("PLAYER");
    pushEscape();
    EXPECT_FALSE(credits->run(1));
    EXPECT_FALSE(credits->isDone());
    EXPECT_EQ("MAIN_MENU", credits->getNext());
}

TEST_F(ScreenPattern, ARevisitRebindsEveryHandlerExactlyOnce)
{
    std::unique_ptr<CMainMenuScreen> menu = enter<CMainMenuScreen>();
    CWidget* play = menu->getRoot()->getWidgetRecursive("boton_jugar");
    // Loading again over the standing tree binds again: a handler dropped
    // meanwhile is back.
    play->unsubscribeEvent(EV_CLICK);
    menu->getRoot()->getWidgetRecursive("pixel3")->unsubscribeEvent(EV_ANIM_END);
    menu->loadResources();
    menu->start();

    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit));
        // Entering the button plays "click" once.
        push(zvtest::motion(150, 120, 0, 0));
        EXPECT_TRUE(menu->run(1));
        EXPECT_EQ(1u, CSonido::getPlayingSounds().size());
        sound->buscarSonido("click")->apagar();
        // Every pixel's fade-out starts its next step.
        const unsigned before = anims->getNumAnimations();
        for (int i = 1; i <= 5; ++i) {
            CWidget* pixel = menu->getRoot()->getWidgetRecursive("pixel" + std::to_string(i));
            EXPECT_TRUE(pixel->tryCallHandlerEvent(EV_ANIM_END, SDL_Event(), 0, 0)) << i;
        }
        EXPECT_EQ(before + 15, anims->getNumAnimations());
        // The click leaves for the player screen.
        push(zvtest::press(150, 120));
        push(zvtest::release(150, 120));
        EXPECT_TRUE(menu->run(1));
        EXPECT_FALSE(menu->run(1));
        EXPECT_EQ("PLAYER", menu->getNext());

        // The state manager's switch away and back.
        menu->stop();
        menu->unloadResources();
        EXPECT_EQ(nullptr, menu->getRoot());
        zvtest::resetWidgetStatics();
        menu->loadResources();
        menu->start();
        EXPECT_FALSE(menu->isDone());
        EXPECT_EQ("GAME_END", menu->getNext());
    }
}

} // namespace
