// The launcher side of the installed-minigame record, over the test plug-ins
// that CMake builds beside this program.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/minigamelib/exception.h"
#include "platform/minigamelib/installed_minigame.h"
#include "tests/platform/minigamelib/plugins/counting_log.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thrown_text.h"

namespace zvtest
{
// What the counting plug-in's objects do shows up in this one global: a single preload leaves
// created at 1.
SCountingLog countingLog;
}

namespace
{

const std::string COUNTING = "libzvtest_counting_minigame.so";
const std::string NO_FACTORY = "libzvtest_no_factory.so";

// The folder of the test plug-ins, with its final "/".
std::string pluginDir()
{
    // Without the variable the folder is "./plugins/", relative to the working directory.
    const char* dir = std::getenv("ZV_BUILD_DIR");
    return std::string(dir != nullptr ? dir : ".") + "/plugins/";
}

bool isLoaded(const std::string& path)
{
    // RTLD_NOLOAD yields a handle only if the library is already resident, so asking never loads
    // it.
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    // A successful dlopen adds a reference even with RTLD_NOLOAD. Without this dlclose the library
    // would stay loaded and later checks for its absence would fail.
    dlclose(handle);
    return true;
}

std::string minigameError(const std::function<void()>& action)
{
    try {
        // Just CException is turned into text; another exception type passes through and fails the
        // test.
        action();
    } catch (const MiniGameLib::CException& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

// A record in home that passes hasValidInfo, for the library file dll.
void makeValid(MiniGameLib::CInstalledMinigame& record, const std::string& home, const std::string& dll)
{
    record.setName("Prueba");
    record.setDescription("Un minijuego de prueba.");
    record.setCodename("prueba");
    record.setMajor(1);
    record.setMinor(2);
    record.setPlatform(KSCommon::getCurrentPlatform());
    // The content is not matched against the library file in these tests; an empty hash is what
    // makes the record invalid.
    record.setDllHash("00");
    record.setDefaultOptionFile("prueba.xml");
    record.setHomeDir(home);
    record.setDllFile(dll);
    // The four sizes all differ, so swapped width, height or native arguments show up when the
    // minigame's video arguments are compared.
    record.setIntOption("screen::native_width", 1024);
    record.setIntOption("screen::native_height", 768);
    record.setIntOption("screen::width", 800);
    record.setIntOption("screen::height", 600);
    record.setIntOption("screen::bpp", 32);
    record.setBoolOption("screen::fullscreen", false);
    record.setBoolOption("screen::opengl", true);
}

class LibraryLoading : public ::testing::Test
{
protected:
    // The log is global and outlives each test, so it is reset here; otherwise the absolute counts
    // would depend on which tests ran before.
    void SetUp() override { zvtest::countingLog = zvtest::SCountingLog(); }
};

TEST_F(LibraryLoading, PreloadWithoutHomeOrLibraryDoesNothing)
{
    // Round 0 leaves out the folder and round 1 the library name; either gap makes preload return
    // quietly.
    for (int missing = 0; missing < 2; ++missing) {
        MiniGameLib::CInstalledMinigame record;
        record.setHomeDir(missing == 0 ? "" : pluginDir());
        record.setDllFile(missing == 1 ? "" : COUNTING);
        EXPECT_EQ("(nothing thrown)", zvtest::thrownText([&] { record.preload(); }));
        EXPECT_EQ(nullptr, record.getMiniGameBase());
    }
    EXPECT_EQ(0, zvtest::countingLog.created);
}

TEST_F(LibraryLoading, PreloadCreatesTheMinigameAndUnpreloadDeletesIt)
{
    MiniGameLib::CInstalledMinigame record;
    // Folder and file name are enough for preload: it does not ask for a valid record, unlike
    // _loadLibrary.
    record.setHomeDir(pluginDir());
    record.setDllFile(COUNTING);
    record.preload();
    ASSERT_NE(nullptr, record.getMiniGameBase());
    EXPECT_EQ(1, zvtest::countingLog.created);
    EXPECT_TRUE(isLoaded(pluginDir() + COUNTING));

    // Loading again frees the first object and handle instead of leaking them.
    record.preload();
    // The second preload creates object 2 and deletes object 1, so one object is alive at this
    // point.
    EXPECT_EQ(2, zvtest::countingLog.created);
    EXPECT_EQ(1, zvtest::countingLog.deleted);

    record.unpreload();
    EXPECT_EQ(nullptr, record.getMiniGameBase());
    EXPECT_EQ(2, zvtest::countingLog.deleted);
    // The record survives and loads again.
    record.preload();
    EXPECT_EQ(3, zvtest::countingLog.created);
    // Has the same visible effect as unpreload: the object is deleted and the pointer becomes
    // null.
    record._unloadLibrary();
    EXPECT_EQ(3, zvtest::countingLog.deleted);
    EXPECT_EQ(nullptr, record.getMiniGameBase());
}

TEST_F(LibraryLoading, LoadingFailuresThrowTheSpanishTexts)
{
    MiniGameLib::CInstalledMinigame record;
    record.setHomeDir(pluginDir());
    record.setDllFile("no_such_library.so");
    const std::string path = pluginDir() + "no_such_library.so";
    // The path appears twice because the record puts it before the loader's own message, which
    // starts with the path again. The second half is the system's wording.
    EXPECT_EQ("No se ha podido cargar la DLL " + path + ":" + path +
                  ": cannot open shared object file: No such file or directory\n",
              zvtest::thrownText([&] { record.preload(); }));
    EXPECT_EQ(nullptr, record.getMiniGameBase());

    // This library opens but lacks the _createCMinigame symbol, so the failure comes one step
    // later. Its message gives the bare file name without the folder.
    record.setDllFile(NO_FACTORY);
    EXPECT_EQ("La DLL " + NO_FACTORY + " no tiene un formato apropiado. No se encuentra la función _createCMinigame\n",
              zvtest::thrownText([&] { record.preload(); }));
    EXPECT_EQ(nullptr, record.getMiniGameBase());
    // The handle stays recorded until the library is unloaded.
    EXPECT_TRUE(isLoaded(pluginDir() + NO_FACTORY));
    // Unloading has to release the handle even though no object was ever created from it.
    record.unpreload();
    EXPECT_FALSE(isLoaded(pluginDir() + NO_FACTORY));
}

TEST_F(LibraryLoading, LoadLibraryNeedsAValidRecord)
{
    MiniGameLib::CInstalledMinigame record;
    makeValid(record, pluginDir(), COUNTING);
    record.setDllHash("");
    // With an empty hash the record is invalid, and _loadLibrary returns without loading or
    // throwing. Callers have to check getMiniGameBase to learn the outcome.
    record._loadLibrary();
    EXPECT_EQ(nullptr, record.getMiniGameBase());
    record.setDllHash("00");
    record._loadLibrary();
    EXPECT_NE(nullptr, record.getMiniGameBase());
    record.unpreload();
}

TEST_F(LibraryLoading, InitWithoutAScreenOptionThrowsBeforeLoading)
{
    for (const char* key : {"screen::native_width", "screen::native_height", "screen::width", "screen::height",
                            "screen::bpp", "screen::fullscreen", "screen::opengl"}) {
        MiniGameLib::CInstalledMinigame record;
        makeValid(record, pluginDir(), COUNTING);
        // One key is removed from an otherwise valid record, so each of the seven options is shown
        // to be required by itself.
        record.getOptionMap().erase(key);
        EXPECT_EQ("CInstalledMinigame::init() - Invalid screen options", minigameError([&] { record.init(nullptr); }))
            << key;
        EXPECT_EQ(nullptr, record.getMiniGameBase());
    }
    // The log is read after the loop, so it covers all seven attempts: the options are checked
    // before the library creates anything.
    EXPECT_EQ(0, zvtest::countingLog.created);
}

TEST_F(LibraryLoading, DrivingARecordWithoutAMinigameThrows)
{
    // The screen options are there, but the identity is not valid: nothing
    // is loaded, and nothing may be called on the missing object.
    MiniGameLib::CInstalledMinigame record;
    makeValid(record, pluginDir(), COUNTING);
    // An empty name invalidates the record but leaves the screen options complete, so init gets
    // past its options check and stops at the missing minigame.
    record.setName("");
    EXPECT_EQ("CInstalledMinigame::init() - No minigame loaded", minigameError([&] { record.init(nullptr); }));
    EXPECT_EQ("CInstalledMinigame::runForAWhile() - No minigame loaded", minigameError([&] { record.runForAWhile(); }));
    EXPECT_EQ(0, zvtest::countingLog.created);
    // Unlike init and runForAWhile, finalize must accept a record without a minigame and not
    // throw.
    record.finalize();
}

TEST_F(LibraryLoading, InitRunForAWhileAndFinalizeDriveTheMinigame)
{
    MiniGameLib::CInstalledMinigame record;
    makeValid(record, pluginDir(), COUNTING);
    // Supplies just an address to recognise later. It is no real server object, so nothing may be
    // called through the pointer.
    int server = 0;
    record.init(reinterpret_cast<KSStatsClient::CMGServerIface*>(&server));
    ASSERT_NE(nullptr, record.getMiniGameBase());
    // The order is native width, native height, width, height, depth, fullscreen, opengl. The two
    // booleans compare as 0 and 1.
    const int videoArgs[7] = {1024, 768, 800, 600, 32, false, true};
    EXPECT_TRUE(std::equal(videoArgs, videoArgs + 7, zvtest::countingLog.videoArgs));
    EXPECT_EQ(&record, zvtest::countingLog.installed);
    EXPECT_EQ(&server, zvtest::countingLog.server);
    // The log keeps one letter per call, so this checks the order of the calls as well as their
    // presence.
    EXPECT_EQ("VI", zvtest::countingLog.calls);

    EXPECT_TRUE(record.runForAWhile());
    // One runForAWhile call runs the minigame repeatedly, so at least two runs are expected, but
    // the exact number depends on timing.
    EXPECT_GE(zvtest::countingLog.runs, 2);
    // Makes the very next run the stopping one: after 5 runs this is 6. runForAWhile must then
    // return false.
    zvtest::countingLog.stopAtRun = zvtest::countingLog.runs + 1;
    EXPECT_FALSE(record.runForAWhile());

    // Drops the letters logged so far, so the next comparison sees finalize's calls alone.
    zvtest::countingLog.calls.clear();
    record.finalize();
    EXPECT_EQ("FDX", zvtest::countingLog.calls);
    EXPECT_EQ(nullptr, record.getMiniGameBase());
    // One object served the whole cycle, and finalize deleted it; no separate unpreload is needed.
    EXPECT_EQ(1, zvtest::countingLog.created);
    EXPECT_EQ(1, zvtest::countingLog.deleted);
}

// A home holding "files.txt" and a record for it that passes hasValidInfo.
class FileList : public ::testing::Test
{
protected:
    // The final "/" is added because the home folder is used as a prefix for file names.
    void SetUp() override { makeValid(m_record, m_home.path() + "/", "libminigame.so"); }

    std::vector<std::string> list(std::string& echo)
    {
        // Capture has to start before the call and be collected right after it, since the list is
        // echoed while it is read. GoogleTest allows one stdout capture at a time.
        testing::internal::CaptureStdout();
        std::vector<std::string> names = m_record.getFileList();
        echo = testing::internal::GetCapturedStdout();
        return names;
    }

    zvtest::TempDir m_home;
    MiniGameLib::CInstalledMinigame m_record;
};

TEST_F(FileList, OneNamePerLineEchoedToTheStandardOutput)
{
    struct Case {
        const char* text;
        std::vector<std::string> names;
    };
    // A newline separates names instead of ending them, so text after the last one is a name even
    // when empty: "a\nb\n" gives three names and an empty file gives one. Blanks inside a line are
    // kept.
    const std::vector<Case> cases = {
        {"a\nb\n", {"a", "b", ""}},
        {"a\nb", {"a", "b"}},
        {"", {""}},
        {"\n\n", {"", "", ""}},
        {"gui/menu principal.xml\n", {"gui/menu principal.xml", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_home.write("files.txt", c.text);
        std::string echo;
        EXPECT_EQ(c.names, list(echo));
        std::string expected;
        // Each name is echoed with a newline, so "a\nb" comes out with a final newline that the
        // file lacks.
        for (const std::string& name : c.names)
            expected += name + "\n";
        EXPECT_EQ(expected, echo);
    }
}

TEST_F(FileList, NothingToReadGivesNoNames)
{
    std::string echo;
    EXPECT_TRUE(list(echo).empty()) << "no files.txt";

    // A directory opens but does not read: the list ends instead of looping.
    ASSERT_EQ(0, mkdir(m_home.file("files.txt").c_str(), 0755));
    EXPECT_TRUE(list(echo).empty()) << "files.txt is a directory";
    EXPECT_EQ("", echo);
    // Frees the name, because the cases below create their own files.txt.
    rmdir(m_home.file("files.txt").c_str());

    // What is not a regular file of at most 1 MiB gives no names, at once:
    // a FIFO would wait for a writer, /dev/zero would never end.
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
    } odd[] = {
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(0, ::mkfifo(path.c_str(), 0644)); }},
        {"a link to /dev/zero", [](const std::string& path) { ASSERT_EQ(0, ::symlink("/dev/zero", path.c_str())); }},
        {"a file of more than 1 MiB",
         [this](const std::string&) { m_home.write("files.txt", std::string((1 << 20) + 1, '\n')); }},
    };
    for (const auto& o : odd) {
        // An ASSERT inside the lambda leaves just the lambda, so the checks below still run if the
        // setup fails.
        o.make(m_home.file("files.txt"));
        EXPECT_TRUE(list(echo).empty()) << o.what;
        EXPECT_EQ("", echo) << o.what;
        ::unlink(m_home.file("files.txt").c_str());
    }

    // The file is readable from here on, so an empty list can only come from the state of the
    // record.
    m_home.write("files.txt", "a\n");
    m_record.setDllHash("");
    EXPECT_TRUE(list(echo).empty()) << "invalid record";
    // An invalid boolean makes hasValidInfo throw; the list still never does.
    m_record.setDllHash("00");
    // "si" is neither "true" nor "false", so the boolean getter throws; getFileList has to absorb
    // that and return no names.
    m_record.setOption("screen::opengl", "si");
    EXPECT_TRUE(list(echo).empty()) << "invalid boolean";
}

} // namespace
