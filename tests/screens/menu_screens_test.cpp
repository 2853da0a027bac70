// The splash, main menu, options and credits screens on small GUI files of
// their own, without a window: sprites are empty, so alphas and positions
// show, and labels keep their texts without rendering them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <SDL/SDL.h>

#include "gui/anim_manager.h"
#include "gui/label.h"
#include "gui/lang_manager.h"
#include "gui/progress_bar.h"
#include "gui/resource_loader.h"
#include "media/audio.h"
#include "media/no_silence.h"
#include "media/sonido.h"
#include "screens/credits_screen.h"
#include "screens/main_menu_screen.h"
#include "screens/options_screen.h"
#include "screens/splash_screen.h"
#include "states/game_state_manager.h"
#include "tests/support/event_probe.h"
#include "tests/support/program_store.h"
#include "tests/support/screen_test.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_sounds.h"

namespace
{

// The sprite that widget() puts into each element it builds. It refers to a file that
// MenuScreens::SetUp writes.
const char* const EMPTY = R"(<file-framesprite src="gui/vacio.xml"/>)";

// The attributes go into the tag as they are, so they must be well-formed XML. The body holds
// child elements and comes after the sprite.
std::string widget(const std::string& kind, const std::string& name, const std::string& attrs,
                   const std::string& body = "")
{
    return "<" + kind + " name=\"" + name + "\" " + attrs + ">" + EMPTY + body + "</" + kind + ">";
}

// The extra attributes must not repeat those already in the tag, since XML does not allow an
// attribute twice in one element.
std::string label(const std::string& name, const std::string& text, const std::string& attrs = "")
{
    return "<label name=\"" + name + "\" x=\"0\" y=\"0\" w=\"100\" h=\"20\" text=\"" + text + "\" font=\"none\" " +
           attrs + "/>";
}

// The root is 1024 by 768 and gives no position of its own; the tests aim their clicks at the
// plain coordinates of its direct children.
std::string screenFile(const std::string& body)
{
    return "<void name=\"pantalla\" w=\"1024\" h=\"768\">" + body + "</void>";
}

// The times matter to the tests: MainMenu computes the alphas it expects from the 400 ms of
// alphaIn and the 200 ms of alphaIdle.
const char* const PROTOTYPES = R"(
  <anim name="alphaIn" type="alpha" a1="0" a2="255" time="400"/>
  <anim name="alphaOut" type="alpha" a1="255" a2="0" time="300"/>
  <anim name="alphaIdle" type="alpha" a1="0" a2="0" time="200"/>)";

// A temporary home for the screens' GUI files, an SDL event queue, and a
// sound manager with test tones for "click", "splash" and the music "menu".
class MenuScreens : public zvtest::ScreenTest
{
protected:
    void SetUp() override
    {
        zvtest::ScreenTest::SetUp();
        home.write("gui/vacio.xml", "<vacio/>");
        // The sound manager is made before the store is filled, because the store gets a plain
        // pointer to it.
        sound = std::make_unique<CNoSilence>();
        // The music files are tones too: effects of the same names give them.
        zvtest::loadToneEffects(*sound, home, {"click", "splash", "menu", "credits"});
        ASSERT_TRUE(sound->cargarAmbiente("menu", "sonido/menu.wav", 0.5f, true, false));
        ASSERT_TRUE(sound->cargarAmbiente("credits", "sonido/credits.wav", 0.5f, true, false));
        store.set<std::string>("homedir", home.path() + "/");
        // The store does not own the manager. The fixture's unique_ptr does, and it keeps the
        // object until the end of TearDown.
        store.set<CNoSilence*>("sound_pointer", sound.get());
        store.set<float>("volume_fx", 0.8f);
        // OptionsScreen counts on this value: half volume puts the music knob at 270, the middle
        // of its 540.
        store.set<float>("volume_music", 0.5f);
        store.set<bool>("bTutorialOn", true);
    }
    void TearDown() override
    {
        // The base class cleans up first, while the sound manager that the store points to still
        // exists.
        zvtest::ScreenTest::TearDown();
        sound.reset();
    }

    // Declared first and so destroyed last, after the sound manager and the temporary home.
    zvtest::ProgramStoreScope programStore;
    CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    zvtest::TempHome home;
    std::unique_ptr<CNoSilence> sound;
};

// Splash

class SplashScreen : public MenuScreens
{
protected:
    void SetUp() override
    {
        MenuScreens::SetUp();
        // "dentro" lies inside "splash" to show whether a change of alpha reaches the children
        // too. "boton_ok" covers 400 to 460 both ways, so the test's clicks at (420, 420) fall on
        // it.
        home.write("gui/splash1.xml",
                   screenFile(widget("widget", "splash", R"(x="10" y="10" w="50" h="50")",
                                     widget("widget", "dentro", R"(x="0" y="0" w="5" h="5")")) +
                              widget("widget", "splash2", R"(x="100" y="10" w="50" h="50")") + label("texto", "pulsa") +
                              widget("button", "boton_ok", R"(x="400" y="400" w="60" h="60" always_active="true")")));
    }
};

TEST_F(SplashScreen, LeavesForTheMainMenuAtNineSecondsAndInputCannotShortenIt)
{
    // 10 and 1 divide 9000 evenly, so these rounds must end exactly there. 16 does not: the first
    // multiple of 16 past 9000 is 9008, and the upper bound lets the screen end before 9064.
    const unsigned frames[] = {10, 1, 16};
    for (unsigned frame : frames) {
        SCOPED_TRACE("frames of " + std::to_string(frame) + " ms");
        std::unique_ptr<CSplashScreen> splash = enter<CSplashScreen>();
        EXPECT_FALSE(splash->getRoot()->getWidget("texto")->isVisible());
        EXPECT_FALSE(splash->getRoot()->getWidget("boton_ok")->isVisible());
        EXPECT_EQ("MAIN_MENU", splash->getNext());
        unsigned elapsed = 0;
        bool running = true;
        // The limit of 20000 ms ends the loop if the screen never finishes; the check of running
        // after it then fails.
        while (running && elapsed < 20000) {
            // Keys and clicks all along go to the tree only.
            if (elapsed % 500 == 0) {
                push(zvtest::key(SDL_KEYDOWN, SDLK_ESCAPE));
                push(zvtest::press(420, 420));
                push(zvtest::release(420, 420));
            }
            // The frame is counted before it is run, so elapsed includes the one that ends the
            // screen.
            elapsed += frame;
            running = splash->run(frame);
        }
        EXPECT_FALSE(running);
        EXPECT_TRUE(splash->isDone());
        EXPECT_EQ("MAIN_MENU", splash->getNext());
        // Left-over time is not carried from a step to the next: never early.
        if (9000 % frame == 0)
            EXPECT_EQ(9000u, elapsed);
        else
            EXPECT_GE(elapsed, 9000u);
        EXPECT_LT(elapsed, 9000u + 4 * frame);
        splash->stop();
        splash->unloadResources();
        // Empties the event queue, so that input left from this frame length does not reach the
        // screen of the next.
        drainEvents();
    }
}

// The screen runs in frames of 10 ms and is compared with a table of alphas. The rows fit fades of
// 2000 ms for the first picture and 1000 ms for the second: 1000 ms into the first fade the alpha
// is 255 / 2, about 127.
TEST_F(SplashScreen, FadesTheTwoPicturesOneAfterTheOtherAndPlaysItsEffect)
{
    std::unique_ptr<CSplashScreen> splash = enter<CSplashScreen>();
    // The effect is already playing after entry, before a single frame has run.
    EXPECT_EQ(1u, CSonido::getPlayingSounds().size());
    CWidget* first = splash->getRoot()->getWidget("splash");
    CWidget* inside = first->getWidget("dentro");
    CWidget* second = splash->getRoot()->getWidget("splash2");
    struct SPoint {
        unsigned at;
        int first;
        int inside;
        int second;
    };
    // The hold step sets the picture's own alpha only; the fades the whole tree.
    const SPoint points[] = {{0, 0, 0, 0},        {1000, 127, 127, 0}, {2000, 255, 255, 0},
                             {3000, 255, 255, 0}, {5000, 127, 127, 0}, {6000, 0, 0, 0},
                             {6500, 0, 0, 127},   {7500, 0, 0, 255},   {8500, 0, 0, 127}};
    unsigned now = 0;
    for (const SPoint& p : points) {
        while (now < p.at) {
            ASSERT_TRUE(splash->run(10));
            now += 10;
        }
        SCOPED_TRACE(p.at);
        // A margin of 1 allows for rounding: half of 255 is 127.5 and may show as 127 or 128.
        EXPECT_NEAR(p.first, first->getAlpha(), 1);
        EXPECT_NEAR(p.inside, inside->getAlpha(), 1);
        EXPECT_NEAR(p.second, second->getAlpha(), 1);
    }
}

// The file lacks "splash2" but still loads: loadResources stands outside the try block, so an
// exception from it would fail the test. The missing name comes up when start looks for the
// widget.
TEST_F(SplashScreen, AMissingWidgetIsReportedByStart)
{
    home.write("gui/splash1.xml",
               screenFile(widget("widget", "splash", R"(x="10" y="10" w="50" h="50")") + label("texto", "pulsa") +
                          widget("button", "boton_ok", R"(x="0" y="0" w="6" h="6")")));
    CSplashScreen splash;
    splash.loadResources();
    // A try block is used in place of EXPECT_THROW because the code and the text of the exception
    // are checked as well. The text ends in a space and a line break.
    try {
        splash.start();
        ADD_FAILURE() << "nothing thrown";
    } catch (const CException& e) {
        EXPECT_EQ(-13, e.obtenerCodigo());
        EXPECT_STREQ("CWidget::tryGetWidget Could not find widget splash2 \n", e.obtenerDescripcion());
    }
}

// Main menu

const char* const MENU_BUTTONS = R"(
  <button name="boton_jugar" x="140" y="218" w="224" h="56" always_active="true"><file-framesprite src="gui/vacio.xml"/></button>
  <button name="boton_opciones" x="140" y="300" w="224" h="56" always_active="true"><file-framesprite src="gui/vacio.xml"/></button>
  <button name="boton_creditos" x="140" y="382" w="224" h="56" always_active="true"><file-framesprite src="gui/vacio.xml"/></button>
  <button name="boton_salir" x="140" y="464" w="224" h="56" always_active="true"><file-framesprite src="gui/vacio.xml"/></button>
)";

class MainMenu : public MenuScreens
{
protected:
    void SetUp() override
    {
        MenuScreens::SetUp();
        // The prototypes stand at the root and again inside each cloud and halo. The pixels get
        // none of their own.
        std::string decor = PROTOTYPES;
        for (int i = 1; i <= 3; ++i)
            decor += widget("widget", "cloudOver" + std::to_string(i), R"(x="600" y="20" w="20" h="20")", PROTOTYPES);
        for (int i = 1; i <= 4; ++i)
            decor += widget("widget", "botonFX" + std::to_string(i), R"(x="0" y="0" w="20" h="20")", PROTOTYPES);
        for (int i = 1; i <= 6; ++i)
            decor += widget("widget", "pixel" + std::to_string(i) + "_jugar", R"(x="0" y="0" w="8" h="8")");
        home.write("gui/main_menu.xml", screenFile(MENU_BUTTONS + decor));
    }
};

// The hook is a plain function without an object to keep a count in, so the count is a global that
// the test sets to 0 first.
int st_hookCalls = 0;
void countingHook(IGameState*, IGameState*)
{
    ++st_hookCalls;
}

// Each round enters a new menu, clicks one button and checks the state it leads to. A click takes
// two frames to leave the screen, the first still returning true, while Escape ends it in the
// frame that handles it.
TEST_F(MainMenu, ButtonsLeadToTheirStatesAndEscapeQuits)
{
    struct SButton {
        int y;
        const char* next;
    };
    // The heights fall inside the four buttons, which are 56 high and begin at 218, 300, 382 and
    // 464. The x of 250 lies within their common span from 140 to 364.
    const SButton buttons[] = {{240, "PLAYER"}, {320, "OPTIONS"}, {400, "CREDITS"}, {490, "GAME_END"}};
    for (const SButton& b : buttons) {
        SCOPED_TRACE(b.next);
        std::unique_ptr<CMainMenuScreen> menu = enter<CMainMenuScreen>();
        // The pointer comes in from the side: entering plays "click".
        push(zvtest::motion(250, b.y, 0, 0));
        push(zvtest::press(250, b.y));
        push(zvtest::release(250, b.y));
        EXPECT_TRUE(menu->run(1));
        EXPECT_EQ(1u, CSonido::getPlayingSounds().size());
        // The effect is turned off by hand, so that the next round can again expect exactly one
        // playing sound.
        sound->buscarSonido("click")->apagar();
        EXPECT_FALSE(menu->run(1));
        EXPECT_EQ(b.next, menu->getNext());
        menu->stop();
        menu->unloadResources();
        // Several screens are made within one test, so the widgets' static state is reset here and
        // not just between tests.
        zvtest::resetWidgetStatics();
    }
    std::unique_ptr<CMainMenuScreen> menu = enter<CMainMenuScreen>();
    push(zvtest::key(SDL_KEYDOWN, SDLK_ESCAPE));
    EXPECT_FALSE(menu->run(1));
    EXPECT_EQ("GAME_END", menu->getNext());
}

TEST_F(MainMenu, StartPlaysTheMenuMusicPulsesCloudsAndHalosAndClearsTheHook)
{
    // The hook is set before the menu is entered, since it is the entry that must clear it.
    CGameStateManager::getInstance()->setStateChangeHook(&countingHook);
    st_hookCalls = 0;
    std::unique_ptr<CMainMenuScreen> menu = enter<CMainMenuScreen>();
    EXPECT_EQ(sound->buscarAmbiente("menu"), sound->obtenerAmbienteActual());
    // Three clouds and four halos (this file has no decor pixels).
    EXPECT_EQ(3u + 4u, anims->getNumAnimations());
    // 100 ms are a quarter of alphaIn: 255 * 100 / 400 is 63.75, cut to 63.
    anims->run(100);
    CWidget* root = menu->getRoot();
    // Clouds and odd halos start fading in (alphaIn over 400 ms); even halos idle first.
    for (const char* name : {"cloudOver1", "cloudOver2", "cloudOver3", "botonFX1", "botonFX3"})
        EXPECT_EQ(63, root->getWidget(name)->getAlpha()) << name;
    for (const char* name : {"botonFX2", "botonFX4"})
        EXPECT_EQ(0, root->getWidget(name)->getAlpha()) << name;
    // Idle 200 ms, then in: the even halos rise from 300 ms on; and loop.
    for (int i = 0; i < 5; ++i)
        anims->run(100);
    EXPECT_GT(root->getWidget("botonFX2")->getAlpha(), 0);
    // The pulses loop: still running after many rounds.
    for (int i = 0; i < 50; ++i)
        anims->run(100);
    // 5600 ms have run by now, many times the 700 ms that alphaIn and alphaOut last together, so a
    // pulse that did not loop would be gone.
    for (const char* name : {"cloudOver1", "botonFX4"})
        EXPECT_TRUE(anims->isAnimated(root->getWidget(name))) << name;

    // The hook is cleared: a switch no longer calls it.
    CGameStateManager::getInstance()->changeStates(nullptr, nullptr);
    EXPECT_EQ(0, st_hookCalls);
}

TEST_F(MainMenu, TheSparkleStepsWhileShownAndStopsWhenThePlayButtonIsNotified)
{
    std::unique_ptr<CMainMenuScreen> menu = enter<CMainMenuScreen>();
    CWidget* root = menu->getRoot();
    // The pulses of clouds and halos are removed, so that the counts below cover the sparkle
    // alone: 12 while it runs and 0 at the end.
    anims->deleteAll();
    EXPECT_EQ(-1, menu->getHoverAnimId());
    EXPECT_TRUE(menu->playHoverAnimStart(SEvent()));
    const int id = menu->getHoverAnimId();
    EXPECT_GE(id, 0);
    // Each pixel: a step and a fade; a second start does nothing.
    EXPECT_EQ(12u, anims->getNumAnimations());
    // The second call also returns true, so the unchanged count is what shows that it added
    // nothing.
    EXPECT_TRUE(menu->playHoverAnimStart(SEvent()));
    EXPECT_EQ(12u, anims->getNumAnimations());
    for (int i = 1; i <= 6; ++i)
        EXPECT_TRUE(root->getWidget("pixel" + std::to_string(i) + "_jugar")->isVisible()) << i;
    CWidget* first = root->getWidget("pixel1_jugar");
    EXPECT_EQ(130, first->getGeom().x);
    // Steps of 100 ms, one PIXEL_STEP each, for a second.
    for (int t = 0; t < 10; ++t)
        anims->run(100);
    // The geometry is copied, so the two checks use the same position. The direction of the steps
    // is left open: a whole number of steps of 15 leaves no remainder to either side. The cast is
    // needed because % does not take floats.
    const QVX::CRect at = first->getGeom();
    EXPECT_EQ(0, static_cast<int>(at.x - 130) % 15);
    EXPECT_EQ(0, static_cast<int>(at.y - 231) % 15);
    // The third pixel's fade has notified the play button: all hidden, and
    // hidden pixels stop stepping.
    EXPECT_EQ(-1, menu->getHoverAnimId());
    for (int i = 1; i <= 6; ++i)
        EXPECT_FALSE(root->getWidget("pixel" + std::to_string(i) + "_jugar")->isVisible()) << i;
    for (int t = 0; t < 3; ++t)
        anims->run(100);
    // The step animations end by themselves once their pixels are hidden; nothing here deletes
    // them.
    EXPECT_EQ(0u, anims->getNumAnimations());
    // The next sparkle starts from the pixels' places.
    EXPECT_TRUE(menu->playHoverAnimStart(SEvent()));
    // The places follow from the play button at (140, 218), 224 wide. 130 is 10 to the left of it,
    // 364 is its right edge, and the rows lie 13, 27 and 41 below its top. The sixth pixel shares
    // the place of the fourth.
    const float homes[6][2] = {{130, 231}, {130, 245}, {130, 259}, {364, 245}, {364, 259}, {364, 245}};
    for (int i = 1; i <= 6; ++i) {
        CWidget* w = root->getWidget("pixel" + std::to_string(i) + "_jugar");
        EXPECT_TRUE(w->isVisible()) << i;
        EXPECT_EQ(homes[i - 1][0], w->getGeom().x) << i;
        EXPECT_EQ(homes[i - 1][1], w->getGeom().y) << i;
    }
}

// Options

class OptionsScreen : public MenuScreens
{
protected:
    void SetUp() override
    {
        MenuScreens::SetUp();
        writeLanguages({{"en", "English"}, {"es", "Espa\xc3\xb1ol"}, {"gl", "Galego"}});
        std::string body = PROTOTYPES;
        int y = 100;
        // Both groups use the same names "progressbar" and "percent" for their parts, so a test
        // has to look them up from the group and not from the root. The bar is 540 wide and begins
        // at 10, half the width of a knob: with the knob at 0 or 540, its middle is at an end of
        // the bar.
        for (const char* knob : {"volume_fx", "volume_music"}) {
            body += "<void name=\"" + std::string(knob == std::string("volume_fx") ? "volFx" : "volMusica") +
                    "\" x=\"100\" y=\"" + std::to_string(y) + "\" w=\"700\" h=\"60\">" +
                    widget("button", knob, R"(x="0" y="10" w="20" h="40" draggable="true" always_active="true")") +
                    widget("progressbar", "progressbar", R"(x="10" y="20" w="540" h="10")") + label("percent", "") +
                    "</void>";
            y += 100;
        }
        body += label("levelVar", "");
        body += widget("button", "upBtn", R"(x="700" y="400" w="40" h="40" always_active="true")");
        body += widget("button", "downBtn", R"(x="600" y="400" w="40" h="40" always_active="true")");
        // The two switch buttons lie on the same spot. One is hidden while the other shows, so a
        // click at one point turns the switch either way.
        body += widget("button", "btnOpt1", R"(x="400" y="500" w="100" h="50" always_active="true")");
        body += widget("button", "btnOpt2", R"(x="400" y="500" w="100" h="50" always_active="true")");
        body += widget("button", "boton_volver", R"(x="40" y="680" w="60" h="60" always_active="true")");
        home.write("gui/options.xml", screenFile(body));
    }
    void TearDown() override { MenuScreens::TearDown(); }

    // Adds to the language files already there or replaces those of the same name; it removes
    // none. A test can therefore change one file and keep the rest.
    void writeLanguages(const std::vector<std::pair<std::string, std::string>>& languages)
    {
        for (const auto& l : languages)
            home.write("lang/lang_" + l.first + ".xml", "<lang iso=\"" + l.first + "\" name=\"" + l.second +
                                                            "\"><word name=\"k\" text=\"" + l.first + "\"/></lang>");
        // Must come after the files are written, so that the manager takes up the new set.
        CLangManager::getInstance()->setupLanguage();
    }

    static CLabel* labelOf(CWidget* root, const std::string& name) { return root->tryGetWidget<CLabel>(name); }

    // Drags the knob by dx in one move (the press is pending from before).
    static void drag(CWidget* root, const char* knob, int dx)
    {
        CWidget* w = root->getWidgetRecursive(knob);
        // The mouse needs screen coordinates, while the tests compare the knob's x within its
        // group. For the music knob at 270 the two are 370 and 270.
        const QVX::CRect at = w->getAbsGeom();
        // 10 and 20 are half the size of a knob, so the press lands in its middle.
        const int x = static_cast<int>(at.x) + 10;
        const int y = static_cast<int>(at.y) + 20;
        // A move without a button comes first, to bring the pointer over the knob before the
        // press.
        push(zvtest::motion(x, y, 0, 0));
        push(zvtest::press(x, y));
        push(zvtest::motion(x + dx, y, dx, 0));
        push(zvtest::release(x + dx, y));
    }
};

TEST_F(OptionsScreen, KnobsShowTheVolumesAndFollowTheMouseWithinTheirRange)
{
    store.set<float>("volume_fx", 1.7f); // out of range in the options file
    std::unique_ptr<COptionsScreen> options = enter<COptionsScreen>();
    CWidget* root = options->getRoot();
    // The knob's x is the volume times 540. The stored 1.7 is held to 1 and gives 540; the music's
    // 0.5 gives 270.
    EXPECT_EQ(540, root->getWidgetRecursive("volume_fx")->getGeom().x);
    EXPECT_EQ(270, root->getWidgetRecursive("volume_music")->getGeom().x);
    EXPECT_EQ("100%", labelOf(root->getWidget("volFx"), "percent")->getText());
    EXPECT_EQ("50%", labelOf(root->getWidget("volMusica"), "percent")->getText());

    struct SDrag {
        const char* knob;
        int dx;
        float x; // where the knob stands
        const char* percent;
    };
    // Each row starts where the one before left its knob. The music goes 270 + 54 = 324, which is
    // 0.6 of 540, then stops at 540, and 540 - 640 stops at 0. The effects go from 540 to 405,
    // which is 0.75, and back to the end.
    const SDrag drags[] = {
        {"volume_music", 54, 324, "60%"}, {"volume_music", 1000, 540, "100%"}, {"volume_music", -640, 0, "0%"},
        {"volume_fx", -135, 405, "75%"},  {"volume_fx", 300, 540, "100%"},
    };
    for (const SDrag& d : drags) {
        SCOPED_TRACE(std::string(d.knob) + " by " + std::to_string(d.dx));
        drag(root, d.knob, d.dx);
        EXPECT_TRUE(options->run(1));
        CWidget* knob = root->getWidgetRecursive(d.knob);
        EXPECT_EQ(d.x, knob->getGeom().x);
        // The volume is the knob's as it is shown, at once.
        const float volume = d.x / 540;
        const bool fx = std::string(d.knob) == "volume_fx";
        EXPECT_FLOAT_EQ(volume, fx ? options->getFxVolume() : options->getMusicVolume());
        // Starts at a value that no row expects, so a read that leaves it untouched fails the
        // check.
        float stored = -1;
        EXPECT_TRUE(store.get<float>(d.knob, stored));
        EXPECT_FLOAT_EQ(volume, stored);
        EXPECT_EQ(d.percent, labelOf(knob->getParent(), "percent")->getText());
        EXPECT_FLOAT_EQ(volume * 100, knob->getParent()->tryGetWidget<CProgressBar>("progressbar")->getProgress());
        // Each knob has its own target: the effects' volume reaches a sound effect, the music's
        // volume the background music.
        if (fx)
            EXPECT_FLOAT_EQ(volume, sound->buscarSonido("click")->getVolumen());
        else
            EXPECT_FLOAT_EQ(volume, sound->buscarAmbiente("menu")->getVolumen());
    }
}

TEST_F(OptionsScreen, LanguagesCycleBothWaysFromTheDefaultOne)
{
    std::unique_ptr<COptionsScreen> options = enter<COptionsScreen>();
    CWidget* root = options->getRoot();
    EXPECT_EQ("Espa\xc3\xb1ol", labelOf(root, "levelVar")->getText());
    // The order is that of the files: en, es, gl. Going up from Spanish gives Galego, then wraps
    // round to English. The way down begins at the Galego where this one ends.
    const char* up[] = {"Galego", "English", "Espa\xc3\xb1ol", "Galego"};
    for (const char* name : up) {
        options->upBtn(SEvent());
        EXPECT_EQ(name, labelOf(root, "levelVar")->getText());
        EXPECT_EQ(name, CLangManager::getInstance()->getLanguageName());
    }
    const char* down[] = {"Espa\xc3\xb1ol", "English", "Galego"};
    for (const char* name : down) {
        options->downBtn(SEvent());
        EXPECT_EQ(name, labelOf(root, "levelVar")->getText());
    }
    // The buttons react to a click.
    push(zvtest::motion(620, 420, 0, 0));
    // The point lies on downBtn, which steps from Galego, the last one reached above, back to
    // Spanish.
    push(zvtest::press(620, 420));
    push(zvtest::release(620, 420));
    EXPECT_TRUE(options->run(1));
    EXPECT_EQ("Espa\xc3\xb1ol", labelOf(root, "levelVar")->getText());
}

TEST_F(OptionsScreen, WithoutTheDefaultLanguageTheCycleStartsAtTheCurrentOne)
{
    // The file keeps its name but now gives the iso "xx". The list still has three entries and
    // none with the iso "es", which shows that the default is looked up by iso and not by file
    // name.
    home.write("lang/lang_es.xml", "<lang iso=\"xx\" name=\"Otro\"/>");
    writeLanguages({{"en", "English"}, {"gl", "Galego"}});
    // The current language is set before the screen is entered, because entry is when the starting
    // point of the cycle is chosen.
    CLangManager::getInstance()->setLanguageByIso("gl");
    std::unique_ptr<COptionsScreen> options = enter<COptionsScreen>();
    ASSERT_EQ(3u, options->getLanguages().size());
    EXPECT_EQ("Galego", labelOf(options->getRoot(), "levelVar")->getText());
    // In file order: English, Otro (in "lang_es.xml"), Galego.
    options->upBtn(SEvent());
    EXPECT_EQ("English", labelOf(options->getRoot(), "levelVar")->getText());
    options->downBtn(SEvent());
    options->downBtn(SEvent());
    EXPECT_EQ("Otro", labelOf(options->getRoot(), "levelVar")->getText());
    EXPECT_EQ("Otro", CLangManager::getInstance()->getLanguageName());
}

TEST_F(OptionsScreen, TheTutorialSwitchShowsItsStateAndStoresIt)
{
    // Both starting states are tried on a newly entered screen, so neither direction depends on
    // the other.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "entered on" : "entered off");
        store.set<bool>("bTutorialOn", on);
        std::unique_ptr<COptionsScreen> options = enter<COptionsScreen>();
        CWidget* root = options->getRoot();
        EXPECT_EQ(on, root->getWidget("btnOpt1")->isVisible());
        EXPECT_EQ(!on, root->getWidget("btnOpt2")->isVisible());
        // A click on the shown button turns the switch over.
        push(zvtest::motion(450, 520, 0, 0));
        push(zvtest::press(450, 520));
        push(zvtest::release(450, 520));
        EXPECT_TRUE(options->run(1));
        // Starts at the old value, so a read that leaves it untouched cannot pass for a switch
        // that was turned.
        bool stored = on;
        EXPECT_TRUE(store.get<bool>("bTutorialOn", stored));
        EXPECT_EQ(!on, stored);
        EXPECT_EQ(!on, root->getWidget("btnOpt1")->isVisible());
        EXPECT_EQ(on, root->getWidget("btnOpt2")->isVisible());
        // The back button leaves on its release.
        push(zvtest::motion(70, 700, 0, 0));
        push(zvtest::release(70, 700));
        // The release is handled in this frame, which still returns true; the next one ends the
        // screen, as in the main menu.
        EXPECT_TRUE(options->run(1));
        EXPECT_FALSE(options->run(1));
        EXPECT_EQ("MAIN_MENU", options->getNext());
        options->stop();
        options->unloadResources();
        zvtest::resetWidgetStatics();
    }
}

// Credits

class CreditsScreen : public MenuScreens
{
protected:
    // Must be called before the screen is entered, as this fixture has no credits file of its own.
    // The back button and "endCredits" are written even when there are no pages.
    void writeCredits(const std::string& pages)
    {
        home.write("gui/credits.xml",
                   screenFile(pages + widget("button", "boton_volver", R"(x="40" y="680" w="60" h="60")") +
                              "<void name=\"endCredits\" w=\"1\" h=\"1\"/>"));
    }
    // The lines are numbered from 1. The title is a label too, so a page with two lines has three
    // labels.
    static std::string page(int n, const std::string& title, const std::vector<std::string>& lines)
    {
        std::string body = label("title", title);
        for (size_t i = 0; i < lines.size(); ++i)
            body += label("crLine" + std::to_string(i + 1), lines[i]);
        return "<void name=\"crPage" + std::to_string(n) + "\" w=\"700\" h=\"400\">" + body + "</void>";
    }
};

// Whether text is valid UTF-8 with the same number of characters as model.
bool sameCharacterCount(const std::string& text, const std::string& model)
{
    auto count = [](const std::string& s) {
        size_t n = 0;
        for (unsigned char c : s)
            n += (c & 0xC0) != 0x80;
        return n;
    };
    // A continuation byte may neither open the text nor follow an ASCII byte. If a scramble moved
    // single bytes, an "r" could come right before 0xA9, and the result would be false even with
    // an equal count.
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) == 0x80 && (i == 0 || (static_cast<unsigned char>(text[i - 1]) & 0x80) == 0))
            return false;
    }
    return count(text) == count(model);
}

TEST_F(CreditsScreen, TheRevealScramblesWholeCharactersAndSettlesWithinTheEntry)
{
    // The text mixes characters of one, two and three bytes, so a reveal that worked on bytes
    // would break some of them.
    const std::string accented = "Cr\xc3\xa9"
                                 "ditos \xc2\xb7 m\xc3\xbasica \xe2\x80\x94 \xc2\xa1gracias!";
    const std::string longText(5000, 'x');
    // The lines are the extremes: an empty text, one with more characters than the entry has
    // milliseconds, and one of a single letter.
    writeCredits(page(1, accented, {"", longText, "a"}));
    std::unique_ptr<CCreditsScreen> credits = enter<CCreditsScreen>();
    ASSERT_EQ(4u, credits->getLabels().size());
    // The loop makes 199 frames, 1990 ms in all. The 20 ms after it bring the clock to 2010, past
    // the entry of 2000.
    for (unsigned t = 0; t < 1990; t += 10) {
        credits->runCredits(10);
        const SCreditsLabel& title = *credits->getLabels()[0];
        ASSERT_TRUE(sameCharacterCount(title.shownText, accented)) << title.shownText;
        EXPECT_EQ(title.shownText, title.label->getText());
    }
    // Past the entry, every label shows its text.
    credits->runCredits(20);
    EXPECT_EQ(accented, credits->getLabels()[0]->label->getText());
    EXPECT_EQ("", credits->getLabels()[1]->label->getText());
    EXPECT_EQ(longText, credits->getLabels()[2]->label->getText());
    EXPECT_EQ("a", credits->getLabels()[3]->label->getText());

    // The first argument is the length of the entry, the second the number of characters. Without
    // characters the period is 0; with some it is at least 1, even when the entry is too short for
    // them or has no length. A single character in 2000 ms gets 1600, four fifths of the entry.
    EXPECT_EQ(0u, CCreditsScreen::revealPeriod(2000, 0));
    EXPECT_EQ(1u, CCreditsScreen::revealPeriod(2000, 5000));
    EXPECT_EQ(1600u, CCreditsScreen::revealPeriod(2000, 1));
    EXPECT_EQ(0u, CCreditsScreen::revealPeriod(0, 0));
    EXPECT_EQ(1u, CCreditsScreen::revealPeriod(0, 3));
}

TEST_F(CreditsScreen, PagesFollowEachOtherForeverAndEachVisitStartsAtTheFirst)
{
    writeCredits(page(1, "uno", {"a", "b"}) + page(2, "dos", {}) + page(3, "tres", {"c"}));
    std::unique_ptr<CCreditsScreen> credits = enter<CCreditsScreen>();
    EXPECT_EQ(sound->buscarAmbiente("credits"), sound->obtenerAmbienteActual());
    // Five visits go past the last page and back to the first. Their label counts are 3, 1 and 2:
    // the title plus two, no and one line.
    const int expected[] = {0, 1, 2, 0, 1};
    for (int page : expected) {
        EXPECT_EQ(page, credits->getPageIndex());
        EXPECT_EQ(page == 0 ? 3u : page == 1 ? 1u : 2u, credits->getLabels().size());
        // 6930 ms stay on the page; the next frame changes it.
        for (int t = 0; t < 693; ++t)
            ASSERT_TRUE(credits->run(10));
        EXPECT_EQ(page, credits->getPageIndex());
        ASSERT_TRUE(credits->run(1));
    }
    // A frame far past the page's end changes it once, with its clock reset.
    credits->run(100000);
    EXPECT_EQ(0, credits->getPageIndex());
    EXPECT_EQ(0u, credits->getPageClock());

    // Stopping forgets the page and its labels. The same object is then loaded and started again,
    // and must begin at the first page and not where it left off.
    credits->stop();
    EXPECT_EQ(-1, credits->getPageIndex());
    EXPECT_TRUE(credits->getLabels().empty());
    credits->unloadResources();
    credits->loadResources();
    credits->start();
    EXPECT_EQ(0, credits->getPageIndex());
}

TEST_F(CreditsScreen, AFileWithoutPagesShowsItsDecorAlone)
{
    writeCredits("");
    std::unique_ptr<CCreditsScreen> credits = enter<CCreditsScreen>();
    // Each of these frames is long, and together they last more than a page's 6930 ms, yet the
    // screen neither ends nor finds a page to show.
    for (int t = 0; t < 10; ++t)
        EXPECT_TRUE(credits->run(1000));
    EXPECT_EQ(-1, credits->getPageIndex());
    // Without pages the screen still handles its input, so Escape remains a way out.
    push(zvtest::key(SDL_KEYDOWN, SDLK_ESCAPE));
    EXPECT_FALSE(credits->run(1));
    EXPECT_EQ("MAIN_MENU", credits->getNext());
}

} // namespace
