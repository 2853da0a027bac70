// The standalone program: stands in for the launcher, for the game in the
// current directory.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <SDL/SDL.h>

#include "game/ksc.h"
#include "media/mixer_library.h"
#include "media/screen.h"
#include "platform/kscommon/exception.h"
#include "platform/ksstatsclient/exception.h"
#include "platform/minigamelib/exception.h"
#include "platform/minigamelib/installed_minigame.h"

namespace
{

const char* const PLAIN_OPTIONS_FILE = "standalone_options.xml";
const char* const ENCRYPTED_OPTIONS_FILE = "standalone_options_encrypted.xml";

// Exit status of a command line the program does not take.
const int EXIT_USAGE = 2;

// A symbolic link counts, wherever it leads: the player's file is not
// replaced by one of this run.
bool fileExists(const char* path)
{
    struct stat info;
    return lstat(path, &info) == 0;
}

int intOption(const MiniGameLib::CInstalledMinigame& installed, const char* key, int def)
{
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
    std::fprintf(stderr, "%s%s%s", prefix, message, end);
    std::fflush(stderr);
}

void printUsage(std::FILE* to, const char* program)
{
    std::fprintf(to,
                 "Usage: %s [KEY]\n"
                 "       %s -- KEY\n"
                 "Plays Zarvoline from the game's home, the current directory.\n"
                 "Without KEY the player's options are read from and saved to %s there;\n"
                 "with KEY, to %s, encrypted with KEY.\n"
                 "A KEY that begins with \"-\" is given after \"--\". With an empty KEY or\n"
                 "more than one argument there is no key.\n",
                 program, program, PLAIN_OPTIONS_FILE, ENCRYPTED_OPTIONS_FILE);
    std::fflush(to);
}

enum ECommandLine { CL_PLAY, CL_HELP, CL_WRONG };

// Exactly one non-empty argument is the options key; none, an empty one,
// or more than one (count says how many), gives no key. Before "--", an
// argument that begins with "-" is an option, of which only -h and --help
// exist (any other is CL_WRONG, named in wrong); after it, every argument
// is one, so that a key may begin with "-".
ECommandLine readCommandLine(int argc, char** argv, std::string& key, size_t& count, std::string& wrong)
{
    std::vector<std::string> arguments;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "-h" || arg == "--help")) {
            return CL_HELP;
        } else if (options && !arg.empty() && arg[0] == '-') {
            wrong = arg;
            return CL_WRONG;
        } else {
            arguments.push_back(arg);
        }
    }
    count = arguments.size();
    key = count == 1 ? arguments[0] : "";
    return CL_PLAY;
}

// One run of the game with the player's options: read as it starts, written
// back as it ends, however it ends.
class CSession
{
public:
    explicit CSession(const std::string& key) : m_key(key) {}

    // The player's options, then the default file; a player file that does
    // not load is reported at once.
    void openOptions()
    {
        m_installed.setHomeDir("./");
        m_installed.setPlayerOptionFile(m_key.empty() ? PLAIN_OPTIONS_FILE : ENCRYPTED_OPTIONS_FILE);
        const bool existed = fileExists(m_installed.getPlayerOptionFile().c_str());
        const bool loaded = m_installed.loadPlayerOptions(m_key);
        if (!m_key.empty() && !loaded)
            report("", "installed_minigame.loadPlayerOptions() => Can not open encrypted player options", "\n");
        // A player file that is there but does not load (wrong key, corrupt)
        // is the player's: it is never replaced by this run's options.
        m_keepPlayerFile = existed && !loaded;
        if (m_keepPlayerFile)
            report(m_installed.getPlayerOptionFile().c_str(),
                   " did not load: it is kept unchanged and the options of this run are not saved", "\n");
        m_installed.setDefaultOptionFile("zarvoline.xml");
        m_installed.loadDefaultOptions();
    }

    // Window, game and frame loop, until the game ends; failures are thrown.
    void play()
    {
        const int width = intOption(m_installed, "screen::width", 1024);
        const int height = intOption(m_installed, "screen::height", 768);
        const int nativeWidth = intOption(m_installed, "screen::native_width", 1024);
        const int nativeHeight = intOption(m_installed, "screen::native_height", 768);
        const int bpp = intOption(m_installed, "screen::bpp", 32);
        const bool opengl = boolOption(m_installed, "screen::opengl", true);
        const bool fullscreen = boolOption(m_installed, "screen::fullscreen", true);

        // A window opens in the middle of the screen unless the caller placed it.
        setenv("SDL_VIDEO_CENTERED", "1", 0);
        m_game.initVideo(nativeWidth, nativeHeight, width, height, bpp, fullscreen, opengl);
        m_game.init(&m_installed, nullptr);

        Uint32 previous = 0;
        for (;;) {
            Uint32 now = SDL_GetTicks();
            bool keep = true;
            if (now != previous)
                keep = m_game.run(now - previous);
            m_game.clearVideo();
            m_game.paint(m_game.getScreen() != nullptr ? m_game.getScreen()->getSurface() : nullptr);
            m_game.paintVideo();
            if (!keep)
                break;
            previous = now;
        }
    }

    // Shuts the game down and saves the player's options, also after a
    // failure: what fails on the way is reported and the save still happens.
    void close()
    {
        try {
            m_game.finalize();
            m_game.deInitVideo();
        } catch (...) {
            reportFailure();
        }
        if (m_keepPlayerFile)
            return;
        if (m_installed.savePlayerOptions(m_key))
            return;
        if (!m_key.empty())
            report("", "installed_minigame.savePlayerOptions() => Can not save encrypted player options", "\n");
        else
            report("installed_minigame.savePlayerOptions() => Can not save player options to ",
                   m_installed.getPlayerOptionFile().c_str(), "\n");
    }

    // Reports the exception being handled; its exit status.
    static int reportFailure()
    {
        try {
            throw;
        } catch (const CException& e) {
            report("Excepcion: ", e.reason().c_str(), "\n");
            return e.obtenerCodigo() != 0 ? e.obtenerCodigo() : -1;
        } catch (const std::string& text) {
            report("ERROR: ", CException::withoutLineEnd(text).c_str(), "\n");
        } catch (const MiniGameLib::CException& e) {
            report("ERROR: MiniGameLib: ", e.what(), "\n");
        } catch (const KSStatsClient::CException& e) {
            report("ERROR: KSStatsClient: ", e.what(), "\n");
        } catch (const std::exception& e) {
            report("ERROR: ", e.what(), "\n");
        } catch (...) {
            report("ERROR: ", "unknown exception", "\n");
        }
        return -1;
    }

private:
    std::string m_key;
    MiniGameLib::CInstalledMinigame m_installed;
    bool m_keepPlayerFile = false;
    CKSC m_game;
};

} // namespace

int main(int argc, char** argv)
{
    std::string key;
    size_t arguments = 0;
    std::string wrong;
    switch (readCommandLine(argc, argv, key, arguments, wrong)) {
    case CL_HELP:
        printUsage(stdout, argv[0]);
        return 0;
    case CL_WRONG:
        std::fprintf(stderr, "%s: unknown option %s\n", argv[0], wrong.c_str());
        printUsage(stderr, argv[0]);
        return EXIT_USAGE;
    case CL_PLAY:
        break;
    }
    // Mapped while the window opens; the sound manager waits for it.
    CMixerLibrary::preload();
    if (arguments > 1)
        std::fprintf(stderr, "%s: more than one argument: no key, the options are those of %s\n", argv[0],
                     PLAIN_OPTIONS_FILE);
    else if (arguments == 1 && key.empty())
        std::fprintf(stderr, "%s: an empty key: no key, the options are those of %s\n", argv[0], PLAIN_OPTIONS_FILE);

    int status = 0;
    {
        CSession session(key);
        std::exception_ptr failure;
        try {
            session.openOptions();
            session.play();
        } catch (...) {
            failure = std::current_exception();
        }
        // Every way out saves the options as a normal quit does; a failure's
        // report comes last.
        session.close();
        if (failure) {
            try {
                std::rethrow_exception(failure);
            } catch (...) {
                status = CSession::reportFailure();
            }
        }
    }
    SDL_Quit();
    return status;
}
