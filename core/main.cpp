// The standalone program: stands in for the launcher, for the game in the
// current directory.

#include <cstdio>
#include <exception>
#include <string>

#include <sys/stat.h>

#include <SDL/SDL.h>

#include "core/ksc.h"
#include "media/screen.h"
#include "platform/kscommon/exception.h"
#include "platform/ksstatsclient/exception.h"
#include "platform/minigamelib/exception.h"
#include "platform/minigamelib/installed_minigame.h"

namespace
{

const char* const PLAIN_OPTIONS_FILE = "standalone_options.xml";
const char* const ENCRYPTED_OPTIONS_FILE = "standalone_options_encrypted.xml";

// True for whatever stat can reach, a directory included; false on any stat failure, not just a
// missing file.
bool fileExists(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0;
}

int intOption(const MiniGameLib::CInstalledMinigame& installed, const char* key, int def)
{
    // Starts as def, which therefore stands when the option gives no value.
    int value = def;
    installed.getIntOption(key, value);
    return value;
}

bool boolOption(const MiniGameLib::CInstalledMinigame& installed, const char* key, bool def)
{
    bool value = def;
    installed.getBoolOption(key, value);
    return value;
}

void report(const char* prefix, const char* message, const char* end)
{
    // The texts are arguments, not the format, so a % inside a message prints as it is.
    std::fprintf(stderr, "%s%s%s", prefix, message, end);
    std::fflush(stderr);
}

// Start-up, frame loop and shut-down; failures are thrown to main.
int play(int argc, char** argv)
{
    // An empty key selects the plain options file; no argument, an empty one and two or more
    // arguments all lead to it.
    const std::string key = (argc == 2 && argv[1][0] != '\0') ? argv[1] : "";

    // Declared before game and so destroyed after it: game holds a plain pointer to it from init
    // to finalize.
    MiniGameLib::CInstalledMinigame installed;
    installed.setHomeDir("./");
    installed.setPlayerOptionFile(key.empty() ? PLAIN_OPTIONS_FILE : ENCRYPTED_OPTIONS_FILE);
    // Looked up before the load to tell two failures apart: without a file a new one is written at
    // the end, while an existing file is kept.
    const bool playerFileExisted = fileExists(installed.getPlayerOptionFile().c_str());
    const bool playerFileLoaded = installed.loadPlayerOptions(key);
    if (!key.empty() && !playerFileLoaded)
        report("", "installed_minigame.loadPlayerOptions() => Can not open encrypted player options", "\n");
    // A player file that is there but does not load (wrong key, corrupt) is
    // the player's: it is never replaced by this run's options.
    const bool keepPlayerFile = playerFileExisted && !playerFileLoaded;

    CKSC game;

    installed.setDefaultOptionFile("zarvoline.xml");
    installed.loadDefaultOptions();

    const int width = intOption(installed, "screen::width", 1024);
    const int height = intOption(installed, "screen::height", 768);
    const int nativeWidth = intOption(installed, "screen::native_width", 1024);
    const int nativeHeight = intOption(installed, "screen::native_height", 768);
    const int bpp = intOption(installed, "screen::bpp", 32);
    const bool opengl = boolOption(installed, "screen::opengl", true);
    const bool fullscreen = boolOption(installed, "screen::fullscreen", true);

    // init reads the scale from the screen and hands the screen to the state manager, so the video
    // is set up first.
    game.initVideo(nativeWidth, nativeHeight, width, height, bpp, fullscreen, opengl);
    game.init(&installed, nullptr);

    Uint32 previous = 0;
    for (;;) {
        Uint32 now = SDL_GetTicks();
        bool keep = true;
        // Two passes within one millisecond would give a step of 0, so run is skipped. The
        // unsigned subtraction survives a wrap of the tick counter: from 4294967290 to 4 it yields
        // 10.
        if (now != previous)
            keep = game.run(now - previous);
        game.clearVideo();
        game.paint(game.getScreen() != nullptr ? game.getScreen()->getSurface() : nullptr);
        game.paintVideo();
        // Tested after painting, so the last frame is still shown.
        if (!keep)
            break;
        previous = now;
    }

    // Writes the volumes into installed, so it has to run before the options are saved below.
    game.finalize();
    game.deInitVideo();

    if (keepPlayerFile) {
        report(installed.getPlayerOptionFile().c_str(),
               " did not load: it is kept unchanged and the options of this run are not saved", "\n");
    } else if (!key.empty()) {
        if (!installed.savePlayerOptions(key))
            report("", "installed_minigame.savePlayerOptions() => Can not save encrypted player options", "\n");
    } else if (!installed.savePlayerOptions(key)) {
        report("installed_minigame.savePlayerOptions() => Can not save player options to ",
               installed.getPlayerOptionFile().c_str(), "\n");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    int status = 0;
    try {
        status = play(argc, argv);
    } catch (const CException& e) {
        report("Excepcion: ", e.obtenerDescripcion(), "\n");
        // The code becomes the exit status, of which a POSIX shell sees the low 8 bits: -14 shows
        // as 242. Code 0 would read as success and is turned into -1.
        status = e.obtenerCodigo() != 0 ? e.obtenerCodigo() : -1;
    } catch (const std::string& text) {
        report("ERROR: ", text.c_str(), "");
        status = -1;
    } catch (const MiniGameLib::CException& e) {
        report("ERROR: MiniGameLib: ", e.what(), "\n");
        status = -1;
    } catch (const KSStatsClient::CException& e) {
        report("ERROR: KSStatsClient: ", e.what(), "\n");
        status = -1;
    } catch (const std::exception& e) {
        report("ERROR: ", e.what(), "\n");
        status = -1;
    } catch (...) {
        report("ERROR: ", "unknown exception", "\n");
        status = -1;
    }
    // By now play has returned or been unwound, so game and installed are already destroyed when
    // SDL shuts down.
    SDL_Quit();
    return status;
}
