// The whole game as a player goes through it: the standalone program as a
// process in a copy of data/, driven through the X server with the XTEST
// extension (pointer and keys, as a person's) and looked at through the root
// window's pixels. With ZV_SCREENSHOTS set to a folder, each screen's picture
// is written there as a PNG.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "platform/minigamelib/installed_minigame.h"
#include "tests/support/game_home.h"
#include "tests/support/game_process.h"
#include "tests/support/test_images.h"

namespace
{

using zvtest::Rgba;

// The game's window: 1024 x 768 at the screen's top-left corner, drawn at
// scale 1, so logical units are screen pixels.
const int WIDTH = 1024;
const int HEIGHT = 768;

void pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// XDestroyImage is a macro.
struct SImageFree {
    void operator()(XImage* image) const { XDestroyImage(image); }
};
typedef std::unique_ptr<XImage, SImageFree> ImagePtr;

// The X server as a person at its pointer and keyboard sees and uses it.
class CXDisplay
{
public:
    CXDisplay() : m_display(XOpenDisplay(nullptr)) {}
    ~CXDisplay()
    {
        if (m_display != nullptr)
            XCloseDisplay(m_display);
    }
    CXDisplay(const CXDisplay&) = delete;
    CXDisplay& operator=(const CXDisplay&) = delete;

    bool ok() const
    {
        int event = 0;
        int error = 0;
        int major = 0;
        int minor = 0;
        return m_display != nullptr && XTestQueryExtension(m_display, &event, &error, &major, &minor);
    }

    void moveTo(int x, int y)
    {
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        XSync(m_display, False);
        pause(60);
    }
    void button(bool down)
    {
        XTestFakeButtonEvent(m_display, 1, down ? True : False, CurrentTime);
        XSync(m_display, False);
        pause(60);
    }
    void click(int x, int y)
    {
        moveTo(x, y);
        button(true);
        button(false);
    }
    // Presses at (x, y), moves sideways by dx in steps, releases.
    void drag(int x, int y, int dx)
    {
        moveTo(x, y);
        button(true);
        const int steps = 9;
        for (int i = 1; i <= steps; ++i)
            moveTo(x + dx * i / steps, y);
        button(false);
    }
    void key(KeySym sym)
    {
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        XSync(m_display, False);
        pause(60);
    }

    // The screen's picture over the game's window.
    ImagePtr grab()
    {
        return ImagePtr(XGetImage(m_display, DefaultRootWindow(m_display), 0, 0, WIDTH, HEIGHT, AllPlanes, ZPixmap));
    }

private:
    Display* m_display;
};

Rgba pixelOf(XImage* image, int x, int y)
{
    const unsigned long p = XGetPixel(image, x, y);
    return {static_cast<Uint8>((p & image->red_mask) >> 16), static_cast<Uint8>((p & image->green_mask) >> 8),
            static_cast<Uint8>(p & image->blue_mask), 255};
}

// An opaque colour of the data's pictures as the screen shows it.
Rgba shown(const std::string& png, int x, int y)
{
    Rgba c = zvtest::dataPngPixel(png, x, y);
    c.a = 255;
    return c;
}

// How many pixels of the rectangle are within tolerance of colour.
int countNear(XImage* image, int x0, int y0, int w, int h, const Rgba& colour)
{
    int n = 0;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x)
            n += zvtest::near(colour, pixelOf(image, x, y), 24);
    }
    return n;
}

struct SProbe {
    int x;
    int y;
    Rgba expected;
};

bool matches(XImage* image, const std::vector<SProbe>& probes)
{
    for (const SProbe& p : probes) {
        if (!zvtest::near(p.expected, pixelOf(image, p.x, p.y), 6))
            return false;
    }
    return true;
}

// Keeps the picture as <name>.png in ZV_SCREENSHOTS, when it is set.
void keep(XImage* image, const std::string& name)
{
    const char* dir = std::getenv("ZV_SCREENSHOTS");
    if (dir == nullptr)
        return;
    std::FILE* out = std::fopen((std::string(dir) + "/" + name + ".png").c_str(), "wb");
    if (out == nullptr)
        return;
    const std::string png = zvtest::pngBytes(WIDTH, HEIGHT, [image](int x, int y) { return pixelOf(image, x, y); });
    std::fwrite(png.data(), 1, png.size(), out);
    std::fclose(out);
}

// The screen's picture, which must match at every probe within withinMs
// (looked at every 100 ms: animations may be under way).
ImagePtr look(CXDisplay& x, const std::string& name, const std::vector<SProbe>& probes, int withinMs = 0)
{
    SCOPED_TRACE("screen " + name);
    ImagePtr image = x.grab();
    for (int waited = 0; image != nullptr && !matches(image.get(), probes) && waited < withinMs; waited += 100) {
        pause(100);
        image = x.grab();
    }
    if (image == nullptr) {
        ADD_FAILURE() << "no picture";
        return image;
    }
    for (const SProbe& p : probes)
        EXPECT_TRUE(zvtest::near(p.expected, pixelOf(image.get(), p.x, p.y), 6))
            << "at (" << p.x << ", " << p.y << "): " << pixelOf(image.get(), p.x, p.y) << " instead of " << p.expected;
    keep(image.get(), name);
    return image;
}

// The top-right corner, where no widget goes (the game's cursor rests at the
// top-left one until the pointer enters the window).
const Rgba PAPER_AT_CORNER = shown("backgrounds/papel.png", 1016 % 64, 8);
const Rgba SHEET = shown("imagenes/menu/panel.png", 700, 440);

const std::string ENTERING = "cargando estado ->";

// A copy of data/ whose player plays in a window.
class CWindowedHome : public zvtest::GameHome
{
public:
    CWindowedHome()
    {
        write("standalone_options.xml", "<minigame_options><section name=\"screen\"><option key=\"fullscreen\" "
                                        "value=\"false\"/></section></minigame_options>");
    }
};

// The game in a windowed home, from its main menu to the player screen once
// the first page has slid in (its cards stand where they belong).
void openPlayerScreen(CXDisplay& x, const zvtest::CGameProcess& game)
{
    ASSERT_TRUE(game.waitForMessage(ENTERING + "MAIN_MENU"));
    pause(500);
    x.click(250, 246);
    ASSERT_TRUE(game.waitForMessage(ENTERING + "PLAYER"));
    pause(1000);
    look(x, "player", {{210, 380, {255, 255, 255, 255}}, {410, 380, {255, 255, 255, 255}}}, 5000);
}

// From the player screen, entered the second time, Escape leads back to the
// menu and from there out.
zvtest::SRun leaveFromPlayerScreen(CXDisplay& x, zvtest::CGameProcess& game)
{
    x.key(XK_Escape);
    EXPECT_TRUE(game.waitForMessage(ENTERING + "MAIN_MENU", 2));
    pause(500);
    x.key(XK_Escape);
    return game.finish();
}

TEST(PlayThrough, FromTheSplashThroughEveryMenuScreenAndOutWithEscape)
{
    CXDisplay x;
    ASSERT_TRUE(x.ok()) << "no X display with the XTEST extension";
    CWindowedHome home;
    // The pointer rests off the window while the game starts.
    x.moveTo(1200, 1000);
    zvtest::CGameProcess game(home, {});
    const std::string& entering = ENTERING;

    // The studio card holds from the second to the fourth second, the title
    // card from the seventh to the eighth. The first frame counts the whole
    // start-up, so on a busy machine the studio card may pass unseen: one of
    // the two must be seen whole.
    ASSERT_TRUE(game.waitForMessage(entering + "SPLASH"));
    pause(500);
    const std::vector<SProbe> studio = {{1016, 8, PAPER_AT_CORNER},
                                        {238 + 280, 211 + 100, shown("imagenes/splash/estudio.png", 280, 100)},
                                        {238 + 280, 211 + 40, shown("imagenes/splash/estudio.png", 280, 40)}};
    const std::vector<SProbe> title = {{1016, 8, PAPER_AT_CORNER},
                                       {32 + 336, 114 + 119, shown("imagenes/splash/titulo.png", 336, 119)},
                                       {32 + 359, 114 + 394, shown("imagenes/splash/titulo.png", 359, 394)}};
    ImagePtr card = x.grab();
    for (int waited = 0;
         card != nullptr && !matches(card.get(), studio) && !matches(card.get(), title) && waited < 9000;
         waited += 100) {
        pause(100);
        card = x.grab();
    }
    ASSERT_NE(nullptr, card);
    EXPECT_TRUE(matches(card.get(), studio) || matches(card.get(), title)) << "neither splash card was seen whole";
    keep(card.get(), "splash");

    // Nine seconds after it began, the main menu.
    ASSERT_TRUE(game.waitForMessage(entering + "MAIN_MENU"));
    pause(800);
    const std::vector<SProbe> menu = {{1016, 8, PAPER_AT_CORNER},
                                      {140 + 200, 218 + 28, shown("imagenes/menu/boton.png", 200, 28)},
                                      {140 + 200, 464 + 28, shown("imagenes/menu/boton.png", 200, 28)}};
    look(x, "main_menu", menu, 3000);

    // The game draws its own cursor at the pointer, and none while the
    // pointer is outside the window.
    x.moveTo(980, 20);
    look(x, "cursor_inside", {{981, 21, shown("imagenes/cursor.png", 1, 1)}}, 3000);
    x.moveTo(1200, 1000);
    look(x, "cursor_outside", {{981, 21, shown("backgrounds/papel.png", 981 % 64, 21)}}, 3000);

    // Options: the music knob, at half its travel, dragged down to a quarter.
    x.click(250, 328);
    ASSERT_TRUE(game.waitForMessage(entering + "OPTIONS"));
    pause(500);
    const int knobX = 180 + 270;
    const int knobY = 328 + 6;
    look(x, "options",
         {{1016, 8, PAPER_AT_CORNER},
          {860, 600, SHEET},
          {knobX + 7, knobY + 34, shown("imagenes/menu/mando.png", 7, 34)}},
         3000);
    x.drag(knobX + 14, knobY + 22, -135);
    pause(300);
    // The knob is under the pointer: its hover frame.
    look(x, "options_after_drag", {{knobX - 135 + 7, knobY + 34, shown("imagenes/menu/mando.png", 28 + 7, 34)}}, 3000);
    x.click(72, 708);
    ASSERT_TRUE(game.waitForMessage(entering + "MAIN_MENU", 2));
    pause(500);

    // Credits: the first page's title has settled; Escape goes back.
    x.click(250, 410);
    ASSERT_TRUE(game.waitForMessage(entering + "CREDITS"));
    pause(2500);
    ImagePtr credits = look(x, "credits", {{1016, 8, PAPER_AT_CORNER}, {860, 600, SHEET}}, 3000);
    // The title's letters, in orange, and the lines', in ink.
    ASSERT_NE(nullptr, credits);
    EXPECT_GT(countNear(credits.get(), 300, 200, 420, 50, {255, 138, 61, 255}), 200);
    EXPECT_GT(countNear(credits.get(), 300, 290, 420, 160, {34, 48, 74, 255}), 600);
    x.key(XK_Escape);
    ASSERT_TRUE(game.waitForMessage(entering + "MAIN_MENU", 3));
    pause(500);
    look(x, "main_menu_again", menu, 3000);

    // Escape in the menu ends the game, which saves the options.
    x.key(XK_Escape);
    zvtest::SRun run = game.finish();
    EXPECT_EQ(0, run.status) << run.err;
    MiniGameLib::CInstalledMinigame saved;
    saved.setPlayerOptionFile(home.file("standalone_options.xml"));
    saved.loadPlayerOptions("");
    float music = -1;
    float fx = -1;
    EXPECT_TRUE(saved.getFloatOption("sound::music_volume", music));
    EXPECT_TRUE(saved.getFloatOption("sound::fx_volume", fx));
    EXPECT_NEAR(0.25f, music, 0.01f);
    EXPECT_FLOAT_EQ(0.8f, fx);
}

TEST(PlayThrough, FromTheMainMenuIntoALevelAndBack)
{
    CXDisplay x;
    ASSERT_TRUE(x.ok()) << "no X display with the XTEST extension";
    CWindowedHome home;
    x.moveTo(1200, 1000);
    zvtest::CGameProcess game(home, {});
    ASSERT_NO_FATAL_FAILURE(openPlayerScreen(x, game));

    // Into the first level: its start dialog, then the exit dialog, and
    // "Salir" back to the player screen.
    x.click(210, 310);
    ASSERT_TRUE(game.waitForMessage(ENTERING + "IN_GAME"));
    // A dialog's buttons are clicked once they are there (the start dialog
    // waits 1500 ms below the screen, then slides in).
    const Rgba button = {191, 227, 255, 255};
    look(x, "level_start", {{450, 494, button}}, 8000);
    x.click(507, 494);
    pause(800);
    look(x, "level", {});
    x.key(XK_Escape);
    look(x, "level_exit_dialog", {{600, 234, button}}, 5000);
    x.click(647, 234);
    ASSERT_TRUE(game.waitForMessage(ENTERING + "PLAYER", 2));
    pause(1000);
    look(x, "player_again", {});

    zvtest::SRun run = leaveFromPlayerScreen(x, game);
    EXPECT_EQ(0, run.status) << run.err;
}

// The first card opens level 3.03, whose rock showers spawn a file that is
// broken here: the level is refused with the file's name, the player stays
// on the player screen, told so in its dialog, and the game goes on and
// saves its options.
TEST(PlayThrough, ALevelWithABrokenSpawnerFileIsRefusedAndTheGameGoesOn)
{
    CXDisplay x;
    ASSERT_TRUE(x.ok()) << "no X display with the XTEST extension";
    CWindowedHome home;
    home.write("xml/fases/fase101.xml", home.read("xml/fases/fase303.xml"));
    home.write("xml/entidades/roca_caida.xml",
               "<obstacle><position /><shapes><box w=\"0\" h=\"32\" /></shapes></obstacle>");
    x.moveTo(1200, 1000);
    zvtest::CGameProcess game(home, {});
    ASSERT_NO_FATAL_FAILURE(openPlayerScreen(x, game));

    x.click(210, 310);
    ASSERT_TRUE(game.waitForMessage("CInGameScreen::start The level fase101.xml is refused: "));
    ASSERT_TRUE(game.waitForMessage(ENTERING + "PLAYER", 2));
    pause(1000);
    // The dialog (at 272, 234) says so; its button closes it.
    look(x, "player_refusal_told", {{312, 434, shown("imagenes/player/dialogo.png", 40, 200)}}, 5000);
    x.click(272 + 236, 234 + 196);
    look(x, "player_after_refusal", {{210, 380, {255, 255, 255, 255}}, {410, 380, {255, 255, 255, 255}}}, 5000);

    zvtest::SRun run = leaveFromPlayerScreen(x, game);
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("xml/entidades/roca_caida.xml")) << run.err;
    MiniGameLib::CInstalledMinigame saved;
    saved.setPlayerOptionFile(home.file("standalone_options.xml"));
    saved.loadPlayerOptions("");
    float fx = -1;
    EXPECT_TRUE(saved.getFloatOption("sound::fx_volume", fx));
}

} // namespace
