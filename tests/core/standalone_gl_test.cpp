// The standalone program, run as a process in temporary copies of data/.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/minigamelib/installed_minigame.h"
#include "tests/support/game_home.h"

namespace
{

const std::string PLAIN = "standalone_options.xml";
const std::string ENCRYPTED = "standalone_options_encrypted.xml";

std::string optionsXml(const std::string& sections)
{
    return "<minigame_options>" + sections + "</minigame_options>";
}

// An option is looked up later by section name, "::" and key, so this one reads back as
// "screen::fullscreen".
const std::string WINDOWED = "<section name=\"screen\"><option key=\"fullscreen\" value=\"false\"/></section>";

// A home with the player's options (fullscreen off, "test::from" = from)
// in the plain file, or encrypted with key when key is not empty.
void writePlayerOptions(const zvtest::TempDir& home, const std::string& from, const std::string& key)
{
    // An ASSERT that fails in here returns from this helper only; the calling test records the
    // failure and goes on.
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

// status holds the exit code, or 1000 plus the signal number when a signal ended the program.
struct SRun {
    int status = -1;
    std::string err;
};

// One run of the program in home, started at once and collected by finish,
// so that several runs go on side by side.
class CGameProcess
{
public:
    // Only a reference to home is kept, so the home must outlive this object; the arguments are
    // held by value. The program is already running when the constructor returns.
    CGameProcess(const zvtest::TempDir& home, std::vector<std::string> args) : m_home(home), m_args(std::move(args))
    {
        start();
    }

    // Blocks with no time limit until the program ends, and reaps it, so call it once and send no
    // signal afterwards. stderr.txt is read after the exit, when the program can add nothing more.
    SRun finish()
    {
        int raw = 0;
        waitpid(m_pid, &raw, 0);
        SRun run;
        // Exit codes stop at 255, so the two ranges cannot meet: exit(0) gives 0, while death by
        // SIGTERM (15) gives 1015.
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw);
        run.err = m_home.read("stderr.txt");
        return run;
    }

    // Waits (at most a minute) until the program has written text to stderr;
    // false when it ended first.
    bool waitForMessage(const std::string& text) const
    {
        // 600 rounds of 100000 microseconds make the minute; the file is read afresh in each
        // round.
        for (int tenths = 0; tenths < 600; ++tenths) {
            if (m_home.read("stderr.txt").find(text) != std::string::npos)
                return true;
            // Zeroed because waitid also returns 0 when WNOHANG finds no ended child; only si_pid
            // then tells the two results apart.
            siginfo_t ended = {};
            // WNOWAIT leaves the ended child waitable, so finish can still collect its status.
            if (waitid(P_PID, m_pid, &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == m_pid)
                return false;
            usleep(100000);
        }
        return false;
    }

    // Until finish, the process is not reaped, so its id stays its own.
    void signal(int number) const { kill(m_pid, number); }

private:
    void start()
    {
        const char* dir = std::getenv("ZV_BUILD_DIR");
        std::string program = std::string(dir != nullptr ? dir : ".") + "/zarvoline";
        std::string errPath = m_home.file("stderr.txt");
        m_pid = fork();
        // The child never returns to the test code: it ends in execv or in _exit, which skips the
        // exit handlers and stream buffers inherited from the test process.
        if (m_pid == 0) {
            // Opened before the chdir, so errPath means the same file here as in the parent.
            // O_TRUNC starts the run with an empty log.
            int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int out = open("/dev/null", O_WRONLY);
            if (err < 0 || out < 0 || chdir(m_home.path().c_str()) != 0)
                _exit(127);
            // The program inherits these two descriptors through execv: its errors go to the file
            // the parent polls, its normal output is dropped.
            dup2(err, 2);
            dup2(out, 1);
            // A lost display fails rather than falling back to a text driver.
            setenv("SDL_VIDEODRIVER", "x11", 1);
            // execv wants the program's own name first and a null pointer last. An empty string in
            // m_args still becomes an argument of its own, which the "one empty argument" case
            // relies on.
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(program.c_str()));
            for (std::string& a : m_args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            // Reached only when execv fails; finish then reports status 127.
            _exit(127);
        }
    }

    const zvtest::TempDir& m_home;
    std::vector<std::string> m_args;
    pid_t m_pid = -1;
};

// Both player files stand in each home, told apart by the value of "test::from", so the value
// saved afterwards shows which file the program read.
TEST(Standalone, CommandLineChoosesThePlayerOptionFile)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool encrypted;
    };
    const std::vector<Case> cases = {
        {"no argument", {}, false},
        {"one empty argument", {""}, false},
        {"one key", {"clave"}, true},
        {"two arguments", {"clave", "otra"}, false},
    };
    // The homes are declared before the runs and so destroyed after them. Holding them by pointer
    // keeps each home at its address while the vector grows, as the processes refer to it.
    std::vector<std::unique_ptr<zvtest::GameHome>> homes;
    std::vector<std::unique_ptr<CGameProcess>> runs;
    for (const Case& c : cases) {
        homes.emplace_back(new zvtest::GameHome());
        zvtest::GameHome& home = *homes.back();
        writePlayerOptions(home, "plain", "");
        writePlayerOptions(home, "encrypted", "clave");
        // "test::default" is in neither player file, so finding it in the saved one proves that
        // the defaults were merged in.
        home.write("zarvoline.xml",
                   optionsXml("<section name=\"test\"><option key=\"default\" value=\"yes\"/></section>"));
        runs.emplace_back(new CGameProcess(home, c.args));
    }
    // Collecting starts only after the last program was launched; waiting in the first loop would
    // run them one after another.
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        zvtest::GameHome& home = *homes[i];
        SRun run = runs[i]->finish();
        SCOPED_TRACE(c.name);
        EXPECT_EQ(0, run.status) << run.err;
        EXPECT_EQ(std::string::npos, run.err.find("Can not")) << run.err;

        // The file that was read is written back with the default file's
        // keys and the volumes merged in; the other one is left alone.
        const std::string key = c.encrypted ? "clave" : "";
        auto saved = readPlayerOptions(home, key);
        EXPECT_EQ(c.encrypted ? "encrypted" : "plain", saved["test::from"]);
        EXPECT_EQ("yes", saved["test::default"]);
        EXPECT_EQ("false", saved["screen::fullscreen"]);
        // The test writes no volumes anywhere, so these values can only come from the program.
        EXPECT_EQ("0.8", saved["sound::fx_volume"]);
        EXPECT_EQ("0.5", saved["sound::music_volume"]);
        auto other = readPlayerOptions(home, c.encrypted ? "" : "clave");
        EXPECT_EQ(0u, other.count("sound::fx_volume"));
        EXPECT_TRUE(home.exists("savefiles"));
    }
}

TEST(Standalone, SigtermWhileAScreenIsUpEndsTheGameAndSavesTheOptions)
{
    zvtest::GameHome home;
    writePlayerOptions(home, "plain", "");
    CGameProcess game(home, {});
    // Logged as the first screen starts, with the window open.
    bool up = game.waitForMessage("cargando estado ->SPLASH");
    // Sent even when the message never came, since finish would otherwise wait forever on a
    // program that stays up. Checking up only after finish leaves no child behind and lets the
    // failure show the full log.
    game.signal(SIGTERM);
    SRun run = game.finish();
    ASSERT_TRUE(up) << run.err;
    // Status 0 and not 1015: the program has to catch the signal and exit by itself.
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
        // Compared for equality below, so the plain case also requires that the message about
        // encrypted options is absent.
        bool encryptedLoadMessage;
    };
    const std::vector<Case> cases = {
        {"wrong key", {"otra"}, ENCRYPTED, "", true},
        {"corrupt encrypted file", {"clave"}, ENCRYPTED, "bm90IGEgY29udGFpbmVy\n", true},
        {"unparsable plain file", {}, PLAIN, "<minigame_options><section name=", false},
    };
    std::vector<std::unique_ptr<zvtest::GameHome>> homes;
    std::vector<std::unique_ptr<CGameProcess>> runs;
    std::vector<std::string> before;
    for (const Case& c : cases) {
        homes.emplace_back(new zvtest::GameHome());
        zvtest::GameHome& home = *homes.back();
        if (c.content.empty())
            writePlayerOptions(home, "encrypted", "clave");
        else
            home.write(c.file, c.content);
        // Taken before the program starts, for a byte by byte comparison afterwards; the encrypted
        // content is not known beforehand.
        before.push_back(home.read(c.file));
        // The player's file cannot turn fullscreen off here.
        home.write("zarvoline.xml", optionsXml(WINDOWED));
        runs.emplace_back(new CGameProcess(home, c.args));
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SRun run = runs[i]->finish();
        SCOPED_TRACE(c.name);
        EXPECT_EQ(0, run.status) << run.err;
        EXPECT_EQ(before[i], homes[i]->read(c.file));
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
    // Each element takes 8 bytes, so the file grows to about 1.6 MB.
    for (int i = 0; i < 200000; ++i)
        crafted += "<a>\xF0</a>";
    zvtest::GameHome home;
    home.write(PLAIN, crafted);
    home.write("zarvoline.xml", optionsXml(WINDOWED));
    SRun run = CGameProcess(home, {}).finish();
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ(crafted, home.read(PLAIN));
    EXPECT_NE(std::string::npos, run.err.find(PLAIN + " did not load: it is kept unchanged")) << run.err;
}

// Each case breaks one thing, a default option or a data file, and expects the program to stop
// with its own message and exit code.
TEST(Standalone, FailuresEndWithAMessageAndANonZeroStatus)
{
    struct Case {
        const char* name;
        std::string defaults;
        const char* removed;
        int status;
        std::string message;
    };
    // An exit code keeps only its low eight bits, so -13 arrives as 256 - 13 = 243 and -1 as 255.
    const std::vector<Case> cases = {
        {"bpp 24", "<section name=\"screen\"><option key=\"bpp\" value=\"24\"/></section>", nullptr, 256 - 13,
         "Excepcion: CScreen::method Invalid bpp 24 \n\n"},
        {"boolean option that is neither true nor false",
         "<section name=\"screen\"><option key=\"opengl\" value=\"si\"/></section>", nullptr, 255,
         "ERROR: MiniGameLib: CInstalledMinigame::getOption() - Invalid value \"si\" as boolean for key "
         "\"screen::opengl\"\n"},
        {"missing sound effect", "", "sonido/zap.ogg", 255, "ERROR: Could not open file sonido/zap.ogg"},
    };
    std::vector<std::unique_ptr<zvtest::GameHome>> homes;
    std::vector<std::unique_ptr<CGameProcess>> runs;
    for (const Case& c : cases) {
        homes.emplace_back(new zvtest::GameHome());
        zvtest::GameHome& home = *homes.back();
        writePlayerOptions(home, "plain", "");
        home.write("zarvoline.xml", optionsXml(c.defaults));
        // A null removed means that the case needs only its defaults, and the home stays complete.
        if (c.removed != nullptr)
            std::remove(home.file(c.removed).c_str());
        runs.emplace_back(new CGameProcess(home, {}));
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SRun run = runs[i]->finish();
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.status, run.status) << run.err;
        if (c.removed == nullptr) {
            // Guards the subtraction in the next check: with a shorter log it would wrap around
            // and substr would throw. The message has to be the last thing written.
            ASSERT_GE(run.err.size(), c.message.size()) << run.err;
            EXPECT_EQ(c.message, run.err.substr(run.err.size() - c.message.size())) << run.err;
        } else {
            // Here the message may stand anywhere in the log, so further text can follow it.
            EXPECT_NE(std::string::npos, run.err.find(c.message)) << run.err;
        }
        // Nothing is saved on a failure.
        EXPECT_EQ(0u, readPlayerOptions(*homes[i], "").count("sound::fx_volume"));
    }
}

} // namespace
