// The standalone program, run as a process in temporary copies of data/.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>
#include <zlib.h>

#include <X11/Xlib.h>

#include "platform/kscommon/atomic_file.h"
#include "platform/minigamelib/installed_minigame.h"
#include "tests/support/game_home.h"
#include "tests/support/game_process.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_images.h"

namespace
{

const std::string PLAIN = "standalone_options.xml";
const std::string ENCRYPTED = "standalone_options_encrypted.xml";

std::string optionsXml(const std::string& sections)
{
    return "<minigame_options>" + sections + "</minigame_options>";
}

const std::string WINDOWED = "<section name=\"screen\"><option key=\"fullscreen\" value=\"false\"/></section>";

// A home with the player's options (fullscreen off, "test::from" = from)
// in the plain file, or encrypted with key when key is not empty.
void writePlayerOptions(const zvtest::TempDir& home, const std::string& from, const std::string& key)
{
    MiniGameLib::CInstalledMinigame options;
    ASSERT_TRUE(options.importOptionsFromString(optionsXml(WINDOWED)));
    options.setOption("test::from", from);
    options.setPlayerOptionFile(home.file(key.empty() ? PLAIN : ENCRYPTED));
    ASSERT_TRUE(options.savePlayerOptions(key));
}

// The options of a player file, empty when it does not load.
MiniGameLib::CInstalledMinigame::TOptionMap readPlayerOptions(const zvtest::TempDir& home, const std::string& key)
{
    MiniGameLib::CInstalledMinigame options;
    options.setPlayerOptionFile(home.file(key.empty() ? PLAIN : ENCRYPTED));
    options.loadPlayerOptions(key);
    return options.getOptionMap();
}

using zvtest::CGameProcess;
using zvtest::SRun;

// Games run side by side, one a case, each in a home of its own.
struct SGames {
    std::vector<std::unique_ptr<zvtest::GameHome>> homes;
    std::vector<std::unique_ptr<CGameProcess>> runs;
};

// Starts a game for each case in a fresh home that prepare(home, case) fills
// first; prepare returns the game's command-line arguments.
template <typename Case, typename Prepare> SGames startEach(const std::vector<Case>& cases, Prepare prepare)
{
    SGames games;
    for (const Case& c : cases) {
        games.homes.emplace_back(new zvtest::GameHome());
        zvtest::GameHome& home = *games.homes.back();
        games.runs.emplace_back(new CGameProcess(home, prepare(home, c)));
    }
    return games;
}

TEST(Standalone, CommandLineChoosesThePlayerOptionFile)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        // The key the options are encrypted with; none for the plain file.
        std::string key;
    };
    const std::vector<Case> cases = {
        {"no argument", {}, ""},
        {"one empty argument", {""}, ""},
        {"one key", {"clave"}, "clave"},
        // Two or more arguments give no key (said on standard error).
        {"two arguments", {"clave", "otra"}, ""},
        // "--" ends the options: a key may then begin with "-".
        {"a key after --", {"--", "-clave"}, "-clave"},
        {"a plain key after --", {"--", "clave"}, "clave"},
        {"-- alone", {"--"}, ""},
    };
    SGames games = startEach(cases, [](zvtest::GameHome& home, const Case& c) {
        writePlayerOptions(home, "plain", "");
        writePlayerOptions(home, "encrypted", c.key.empty() ? "clave" : c.key);
        home.write("zarvoline.xml",
                   optionsXml("<section name=\"test\"><option key=\"default\" value=\"yes\"/></section>"));
        return c.args;
    });
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        zvtest::GameHome& home = *games.homes[i];
        const bool up = games.runs[i]->closeWhenUp();
        SRun run = games.runs[i]->finish();
        EXPECT_TRUE(up) << run.err;
        SCOPED_TRACE(c.name);
        EXPECT_EQ(0, run.status) << run.err;
        EXPECT_EQ(std::string::npos, run.err.find("Can not")) << run.err;
        EXPECT_EQ(c.args.size() - std::count(c.args.begin(), c.args.end(), "--") > 1,
                  run.err.find("more than one argument: no key") != std::string::npos)
            << run.err;
        // An empty key is no key, and is said too.
        EXPECT_EQ(c.args == std::vector<std::string>{""},
                  run.err.find(": an empty key: no key, the options are those of " + PLAIN + "\n") != std::string::npos)
            << run.err;

        // The file that was read is written back with the default file's
        // keys and the volumes merged in; the other one is left alone.
        auto saved = readPlayerOptions(home, c.key);
        EXPECT_EQ(c.key.empty() ? "plain" : "encrypted", saved["test::from"]);
        EXPECT_EQ("yes", saved["test::default"]);
        EXPECT_EQ("false", saved["screen::fullscreen"]);
        EXPECT_EQ("0.8", saved["sound::fx_volume"]);
        EXPECT_EQ("0.5", saved["sound::music_volume"]);
        auto other = readPlayerOptions(home, c.key.empty() ? "clave" : "");
        EXPECT_EQ(0u, other.count("sound::fx_volume"));
        EXPECT_TRUE(home.exists("savefiles"));
    }
}

TEST(Standalone, SigtermWhileAScreenIsUpEndsTheGameAndSavesTheOptions)
{
    zvtest::GameHome home;
    writePlayerOptions(home, "plain", "");
    CGameProcess game(home, {});
    const bool up = game.closeWhenUp();
    SRun run = game.finish();
    ASSERT_TRUE(up) << run.err;
    EXPECT_EQ(0, run.status) << run.err;
    auto saved = readPlayerOptions(home, "");
    EXPECT_EQ("plain", saved["test::from"]);
    EXPECT_EQ("0.8", saved["sound::fx_volume"]);
    EXPECT_EQ("0.5", saved["sound::music_volume"]);
}

TEST(Standalone, APlayerFileThatDoesNotLoadSurvives)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string file;
        std::string content; // empty: the options written encrypted with "clave"
        bool encryptedLoadMessage;
        // The file is a link to one with the content, in another folder.
        bool linked = false;
    };
    const std::vector<Case> cases = {
        {"wrong key", {"otra"}, ENCRYPTED, "", true},
        {"corrupt encrypted file", {"clave"}, ENCRYPTED, "bm90IGEgY29udGFpbmVy\n", true},
        {"unparsable plain file", {}, PLAIN, "<minigame_options><section name=", false},
        {"a link to a plain file", {}, PLAIN, optionsXml(WINDOWED), false, true},
    };
    zvtest::TempDir elsewhere;
    std::vector<std::string> before;
    SGames games = startEach(cases, [&](zvtest::GameHome& home, const Case& c) {
        if (c.linked) {
            elsewhere.write(c.name, c.content);
            EXPECT_EQ(0, ::symlink(elsewhere.file(c.name).c_str(), home.file(c.file).c_str()));
        } else if (c.content.empty()) {
            writePlayerOptions(home, "encrypted", "clave");
        } else {
            home.write(c.file, c.content);
        }
        before.push_back(home.read(c.file));
        // The player's file cannot turn fullscreen off here.
        home.write("zarvoline.xml", optionsXml(WINDOWED));
        return c.args;
    });
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // Reported as the game starts, before its first screen.
        EXPECT_TRUE(games.runs[i]->waitForMessage("cargando estado ->SPLASH"));
        const std::string started = games.homes[i]->read("stderr.txt");
        EXPECT_NE(std::string::npos, started.find(c.file + " did not load: it is kept unchanged")) << started;
        const bool up = games.runs[i]->closeWhenUp();
        SRun run = games.runs[i]->finish();
        EXPECT_TRUE(up) << run.err;
        EXPECT_EQ(0, run.status) << run.err;
        EXPECT_EQ(before[i], games.homes[i]->read(c.file));
        EXPECT_EQ(c.linked, std::filesystem::is_symlink(games.homes[i]->file(c.file)));
        EXPECT_NE(std::string::npos, run.err.find(c.file + " did not load: it is kept unchanged")) << run.err;
        EXPECT_EQ(c.encryptedLoadMessage,
                  run.err.find("installed_minigame.loadPlayerOptions() => Can not open encrypted player options\n") !=
                      std::string::npos)
            << run.err;
    }
}

TEST(Standalone, APlayerFileNestedTooDeepForTinyXmlIsRefusedAndKept)
{
    // Read as UTF-8 (a declaration without encoding), each "<a>\xF0</a>" is
    // an element that TinyXML never closes: this many used to overflow its
    // recursion.
    std::string crafted = "<?xml version=\"1.0\"?>\n";
    for (int i = 0; i < 200000; ++i)
        crafted += "<a>\xF0</a>";
    zvtest::GameHome home;
    home.write(PLAIN, crafted);
    home.write("zarvoline.xml", optionsXml(WINDOWED));
    CGameProcess game(home, {});
    EXPECT_TRUE(game.closeWhenUp());
    SRun run = game.finish();
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ(crafted, home.read(PLAIN));
    EXPECT_NE(std::string::npos, run.err.find(PLAIN + " did not load: it is kept unchanged")) << run.err;
}

// The ids of this process's children.
std::vector<std::string> childIds()
{
    std::vector<std::string> ids;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream children(task.path() / "children");
        for (std::string id; children >> id;)
            ids.push_back(id);
    }
    return ids;
}

TEST(Standalone, AFailedSaveOfThePlainOptionsIsSaidAndKeepsTheOldFile)
{
    zvtest::GameHome home;
    writePlayerOptions(home, "plain", "");
    const std::string before = home.read(PLAIN);
    CGameProcess game(home, {});
    ASSERT_TRUE(game.waitForMessage("cargando estado ->SPLASH"));
    // A folder where the game's temporary goes makes the save fail.
    const std::vector<std::string> children = childIds();
    ASSERT_EQ(1u, children.size());
    home.write(KSCommon::atomicWriteTemporary(PLAIN, std::stol(children[0])) + "/inside", "in the way");
    const bool up = game.closeWhenUp();
    SRun run = game.finish();
    ASSERT_TRUE(up) << run.err;
    EXPECT_EQ(0, run.status) << run.err;
    const size_t said = run.err.find("installed_minigame.savePlayerOptions() => Can not save player options to ");
    ASSERT_NE(std::string::npos, said) << run.err;
    EXPECT_NE(std::string::npos, run.err.find(PLAIN + "\n", said)) << run.err;
    EXPECT_EQ(before, home.read(PLAIN));
}

TEST(Standalone, FailuresEndWithAMessageAndANonZeroStatus)
{
    const std::string splash = "imagenes/splash/titulo.png";
    const std::string png = zvtest::readFile(zvtest::sourcePath("data/" + splash));
    std::string badHeader = png;
    badHeader[17] = static_cast<char>(badHeader[17] ^ 1);
    const std::string defaultKey = "<section name=\"test\"><option key=\"default\" value=\"yes\"/></section>";
    struct Case {
        const char* name;
        std::string defaults;
        // A file of the home removed, or written with these bytes.
        std::string file;
        std::string bytes;
        int status;
        std::string message;
        // A key the saved options hold only when this run saved them.
        const char* savedKey;
        const char* savedValue;
    };
    const std::vector<Case> cases = {
        {"bpp 24", "<section name=\"screen\"><option key=\"bpp\" value=\"24\"/></section>", "", "", 256 - 13,
         "Excepcion: CScreen::init Invalid bpp 24\n", "screen::bpp", "24"},
        {"boolean option that is neither true nor false",
         "<section name=\"screen\"><option key=\"opengl\" value=\"si\"/></section>", "", "", 255,
         "ERROR: MiniGameLib: CInstalledMinigame::getOption() - Invalid value \"si\" as boolean for key "
         "\"screen::opengl\"\n",
         "screen::opengl", "si"},
        // A start-up that fails writes nothing of its own into the options
        // (no volume), but what was read is saved.
        {"missing sound effect", defaultKey, "sonido/zap.ogg", "", 255, "ERROR: Could not open file sonido/zap.ogg",
         "test::default", "yes"},
        // A damaged splash image ends the game naming it, whether the damage
        // is in its header or in its data.
        {"splash image damaged in its header", defaultKey, splash, badHeader, 256 - 13,
         "Excepcion: COGLImage:: Could not load image " + splash + "\n", "test::default", "yes"},
        {"splash image damaged in its data", defaultKey, splash, zvtest::undecodablePng(png), 256 - 13,
         "Excepcion: COGLImage:: Could not load image " + splash + "\n", "test::default", "yes"},
    };
    SGames games = startEach(cases, [](zvtest::GameHome& home, const Case& c) {
        writePlayerOptions(home, "plain", "");
        home.write("zarvoline.xml", optionsXml(c.defaults));
        if (!c.bytes.empty())
            home.write(c.file, c.bytes);
        else if (!c.file.empty())
            std::remove(home.file(c.file).c_str());
        return std::vector<std::string>();
    });
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SRun run = games.runs[i]->finish();
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.status, run.status) << run.err;
        if (c.file.empty() || !c.bytes.empty()) {
            ASSERT_GE(run.err.size(), c.message.size()) << run.err;
            EXPECT_EQ(c.message, run.err.substr(run.err.size() - c.message.size())) << run.err;
        } else {
            EXPECT_NE(std::string::npos, run.err.find(c.message)) << run.err;
        }
        // The report is one line, ended by its line end.
        const size_t report = run.err.find(c.message.substr(0, c.message.find('\n')));
        const size_t end = report == std::string::npos ? report : run.err.find('\n', report);
        ASSERT_NE(std::string::npos, end) << run.err;
        EXPECT_NE("\n\n", run.err.substr(end, 2)) << run.err;
        // The options are saved as on a normal quit.
        auto saved = readPlayerOptions(*games.homes[i], "");
        EXPECT_EQ("plain", saved["test::from"]);
        EXPECT_EQ(c.savedValue, saved[c.savedKey]);
        EXPECT_EQ(0u, saved.count("sound::fx_volume"));
    }
}

// The sound library is opened while the game runs, not by the dynamic
// loader; one that does not load, or lacks a function, still ends the game
// with the loader's own message and status.
TEST(Standalone, ASoundLibraryThatDoesNotLoadEndsTheGameAsTheLoaderWould)
{
    Dl_info zlib = {};
    ASSERT_NE(0, dladdr(reinterpret_cast<void*>(&zlibVersion), &zlib));
    const std::string mixer = "libSDL_mixer-1.2.so.0";
    // In the library's place: an empty file, then a library without its functions.
    for (const std::string& content : {std::string(), zvtest::readFile(zlib.dli_fname)}) {
        SCOPED_TRACE(content.empty() ? "empty" : "another library");
        zvtest::GameHome home;
        writePlayerOptions(home, "plain", "");
        home.write("libs/" + mixer, content);
        std::unique_ptr<CGameProcess> game;
        {
            zvtest::CScopedEnv libraries("LD_LIBRARY_PATH", home.file("libs"));
            game.reset(new CGameProcess(home, {}));
        }
        SRun run = game->finish();
        EXPECT_EQ(127, run.status) << run.err;
        const std::string line = run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1);
        const std::string program = line.substr(0, line.find(": "));
        EXPECT_EQ("/zarvoline", program.substr(program.size() - 10)) << line;
        if (content.empty())
            EXPECT_EQ(program + ": error while loading shared libraries: " + home.file("libs/" + mixer) +
                          ": file too short\n",
                      line);
        else
            EXPECT_EQ(program + ": symbol lookup error: " + program + ": undefined symbol: Mix_OpenAudio\n", line);
    }
}

TEST(Standalone, HelpAndOptionsPrintTheUsageAndWriteNoFile)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        bool onStdout;
        // The option named before the usage.
        std::string wrong;
    };
    const std::vector<Case> cases = {
        {{"-h"}, 0, true, ""},
        {{"--help"}, 0, true, ""},
        {{"-x"}, 2, false, "-x"},
        {{"--fullscreen"}, 2, false, "--fullscreen"},
        {{"-"}, 2, false, "-"},
        {{"clave", "-v"}, 2, false, "-v"},
        {{"-clave", "--"}, 2, false, "-clave"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        zvtest::GameHome home;
        CGameProcess game(home, c.args);
        SRun run = game.finish();
        EXPECT_EQ(c.status, run.status) << run.err;
        std::string usage = c.onStdout ? run.out : run.err;
        if (!c.wrong.empty()) {
            const std::string named = ": unknown option " + c.wrong + "\n";
            const size_t at = usage.find(named);
            ASSERT_NE(std::string::npos, at) << usage;
            EXPECT_EQ(std::string::npos, usage.substr(0, at).find('\n')) << usage;
            usage.erase(0, at + named.size());
        }
        EXPECT_EQ(0u, usage.find("Usage: ")) << usage;
        for (const std::string& text : {PLAIN, ENCRYPTED, std::string(" -- KEY")})
            EXPECT_NE(std::string::npos, usage.find(text)) << usage;
        EXPECT_EQ("", c.onStdout ? run.err : run.out);
        EXPECT_FALSE(home.exists(PLAIN));
        EXPECT_FALSE(home.exists(ENCRYPTED));
        EXPECT_FALSE(home.exists("savefiles"));
    }
}

// Whether the X server shows a top-level window of that size at that place.
bool windowAt(int x, int y, int width, int height)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    bool found = false;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes a;
            found = XGetWindowAttributes(display, children[i], &a) != 0 && a.map_state == IsViewable && a.x == x &&
                    a.y == y && a.width == width && a.height == height;
        }
        XFree(children);
    }
    XCloseDisplay(display);
    return found;
}

TEST(Standalone, TheWindowOpensInTheMiddleOfTheScreen)
{
    zvtest::GameHome home;
    writePlayerOptions(home, "plain", "");
    CGameProcess game(home, {}, false);
    ASSERT_TRUE(game.waitForMessage("cargando estado ->SPLASH"));
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(nullptr, display);
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    XCloseDisplay(display);
    EXPECT_TRUE(windowAt((screenWidth - 1024) / 2, (screenHeight - 768) / 2, 1024, 768))
        << "a 1024 x 768 window in the middle of " << screenWidth << " x " << screenHeight;
    game.signal(SIGTERM);
    EXPECT_EQ(0, game.finish().status);
}

} // namespace
