/*
 * Exercises the one shared file manager against real folders on disk. Each test first makes a
 * TempHome, which becomes the manager's search path and write path, then puts files, FIFOs or
 * links there and compares what the manager reads, writes, lists or refuses, error texts included.
 * The FIFO tests run their reads through a helper with a thread of its own, because a read stuck
 * in an open could not end itself. Names given to the manager are relative to that home, while
 * plain system calls get full paths from home.file().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL/SDL_error.h>

#include <physfs.h>
#include <zlib.h>

#include "media/fs_manager.h"
#include "media/physfs_rwops.h"
#include "tests/support/temp_dir.h"

using QVX::FsManager;

namespace
{

// Packs text as the embedded files are packed. The leading :: in the call picks zlib's function;
// without it the name would find this one.
std::string compress(const std::string& text)
{
    // Goes in as the room in the buffer and comes back as the length used. compressBound gives the
    // worst case, so the output fits whatever the text.
    uLongf size = compressBound(text.size());
    std::string out(size, '\0');
    ::compress(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(text.data()), text.size());
    // Cuts the unused tail, so that size() of the result is the exact packed length that an embed
    // entry has to state.
    out.resize(size);
    return out;
}

// Repeatable bytes with a NUL at every index divisible by 7: size 9 gives NUL, b, c, d, e, f, g,
// NUL, i. As the very first byte is a NUL, a reader that stops at the end of a C string fails from
// size 1 on.
std::string bytesOfSize(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i % 7 == 0 ? 0 : 'a' + i % 26);
    return bytes;
}

// Watches reads that might block in the open of a FIFO: one still going
// after a second is counted and set free (a writer opens the FIFO), so the
// test fails instead of hanging.
class CBlockedReadRescuer
{
public:
    // The watcher runs from here on, but only polls until time() says that a read has begun.
    explicit CBlockedReadRescuer(std::vector<std::string> fifos)
        : m_fifos(std::move(fifos)), m_watcher([this] { watch(); })
    {
    }
    // Ends the thread before the members it uses are destroyed. A std::thread destroyed while
    // still joinable would terminate the program. The join may take as long as one sleep of the
    // watcher, 50 ms.
    ~CBlockedReadRescuer()
    {
        m_done = true;
        m_watcher.join();
    }

    // Runs read, timed and watched; its milliseconds.
    double time(const std::function<void()>& read)
    {
        const auto start = std::chrono::steady_clock::now();
        // Tells the watcher that a read is under way and since when. It has to be set before
        // read(), which may not return without the watcher's help.
        m_readSince = start.time_since_epoch().count();
        read();
        // Back to "no read", so the time between two reads is never taken for a blocked one.
        m_readSince = 0;
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    // Counts the opens that succeeded in watch(), not the reads passed to time(). Ask once the
    // reads are over.
    int blocked() const { return m_blocked; }

private:
    // Polls every 50 ms, so a stuck read is set free a little over a second after it began. The
    // fields shared with the test thread are atomic or const, so no lock is needed.
    void watch()
    {
        while (!m_done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const auto since = m_readSince.load();
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            // The raw tick count is turned back into a duration of the clock's own unit before it
            // is subtracted, so the comparison with one second holds whatever the clock's tick is.
            if (since == 0 || now - decltype(now)(since) < std::chrono::seconds(1))
                continue;
            for (const std::string& fifo : m_fifos) {
                // With O_NONBLOCK, opening a FIFO for writing fails at once when no reader waits,
                // so the watcher can't get stuck itself. When a reader does wait, the open
                // succeeds and wakes it, and the close after it gives the reader an end of file.
                const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    ::close(fd);
                    ++m_blocked;
                    // The same read must not be counted again at the next poll.
                    m_readSince = 0;
                }
            }
        }
    }

    const std::vector<std::string> m_fifos;
    std::atomic<bool> m_done{false};
    // Start of the running read in ticks of the steady clock; 0 means that none is running.
    std::atomic<std::chrono::steady_clock::rep> m_readSince{0};
    std::atomic<int> m_blocked{0};
    // Must stay the last member: members are initialised in the order of declaration, and the
    // thread uses all the others as soon as it starts.
    std::thread m_watcher;
};

} // namespace

TEST(FsManager, ReadStringIsByteExactAroundTheBlockSize)
{
    zvtest::TempHome home;
    FsManager* files = FsManager::getInstance();
    // The sizes lie around 1024: empty, one byte, one below, exact and one above, then two full
    // blocks, and 3000, which leaves a part block of 952.
    for (size_t size : {0u, 1u, 1023u, 1024u, 1025u, 2048u, 3000u}) {
        std::string bytes = bytesOfSize(size);
        home.write("data.bin", bytes);
        // Old content shows that the string is replaced and not appended to, also when the file is
        // empty.
        std::string out = "stale";
        ASSERT_TRUE(files->readString("data.bin", out)) << size;
        EXPECT_EQ(bytes, out) << size;
    }
}

TEST(FsManager, MissingFileReadsAsFalseWithAnErrorText)
{
    zvtest::TempHome home;
    FsManager* files = FsManager::getInstance();
    std::string out = "stale";
    EXPECT_FALSE(files->readString("gui/missing.xml", out));
    // A failed read clears the string, so a caller who ignores the result does not go on with old
    // text.
    EXPECT_EQ("", out);
    EXPECT_FALSE(files->exists("gui/missing.xml"));
    ASSERT_NE(nullptr, files->getError());
    EXPECT_STRNE("", files->getError());
    // Asking again after PhysicsFS has forgotten its error still gives a text.
    EXPECT_STRNE("", files->getError());
    // A null name gives a null stream, not a crash.
    EXPECT_EQ(nullptr, files->open(nullptr, 1));
}

TEST(FsManager, OnlyRegularFilesWithinTheirSizeAreRead)
{
    zvtest::TempHome home;
    FsManager* files = FsManager::getInstance();
    ASSERT_EQ(0, ::mkfifo(home.file("fifo.xml").c_str(), 0644));
    // /dev/zero has no end, so a read that followed this link and went on to the end of the file
    // would never finish.
    ASSERT_EQ(0, ::symlink("/dev/zero", home.file("zero.xml").c_str()));
    // A sparse file one byte past the limit takes no disk space.
    ASSERT_TRUE(home.writeSparse("huge.xml", FsManager::MAX_TEXT_FILE_SIZE + 1));
    // As the runner mounts the folder of a solution reached through a symlink.
    ASSERT_NE(0, files->addPath("/dev", 1, "devices"));
    // The error begins with the name as it was asked for, mount point included. The limit is taken
    // from the constant, so the row stays right when the limit changes.
    const std::pair<const char*, std::string> rows[] = {
        {"fifo.xml", "fifo.xml is not a regular file"},
        {"devices/zero", "devices/zero is not a regular file"},
        {"huge.xml", "huge.xml is larger than " + std::to_string(FsManager::MAX_TEXT_FILE_SIZE) + " bytes"},
    };
    for (const auto& row : rows) {
        std::string out = "stale";
        EXPECT_FALSE(files->readString(row.first, out)) << row.first;
        EXPECT_EQ("", out);
        EXPECT_EQ(row.second, files->getError());
    }
    // No symbolic link in the home is followed, at the end of a name or on
    // the way, and none is listed.
    zvtest::TempDir elsewhere;
    // The target exists and is readable, so the refusal further down comes from the link on the
    // way and not from a missing file.
    elsewhere.write("inside.xml", "<outside/>");
    ASSERT_EQ(0, ::symlink(elsewhere.path().c_str(), home.file("linked").c_str()));
    std::string out;
    EXPECT_FALSE(files->readString("zero.xml", out));
    EXPECT_FALSE(files->readString("linked/inside.xml", out));
    // Both links are left out although they lie in the home. The FIFO and the oversized file are
    // listed: a name in the list is no promise that it can be read. The mount point shows up as an
    // entry too.
    EXPECT_EQ((std::vector<std::string>{"devices", "fifo.xml", "huge.xml"}), files->findFiles("", "*", true));
    for (const char* name : {"fifo.xml", "zero.xml", "devices/zero"})
        EXPECT_EQ(nullptr, files->open(name, 0)) << name;
    // Media files may be larger.
    SDL_RWops* huge = files->open("huge.xml", 1);
    // MAX_TEXT_FILE_SIZE binds readString, which takes in the whole file, but not a stream opened
    // in mode 1.
    EXPECT_NE(nullptr, huge);
    files->close(huge);
    // PhysicsFS takes off a mount by the real folder, not by the mount point "devices".
    PHYSFS_unmount("/dev");
}

// Every way of reading refuses a FIFO at once, with the file named; below
// the manager's own look at the name, the folder reader refuses what it
// opened.
TEST(FsManager, AFifoIsRefusedWithoutWaitingForAWriter)
{
    zvtest::TempHome home;
    FsManager* files = FsManager::getInstance();
    // Written only to bring the gui folder into being, which mkfifo needs.
    home.write("gui/placeholder", "");
    ASSERT_EQ(0, ::mkfifo(home.file("gui/main_menu.xml").c_str(), 0644));
    CBlockedReadRescuer rescuer({home.file("gui/main_menu.xml")});
    const std::string named = "gui/main_menu.xml is not a regular file";
    // The adapter knows only PhysicsFS's own text for this error. The manager, one level up, puts
    // the file's name into its message.
    const std::string notAFile = PHYSFS_getErrorByCode(PHYSFS_ERR_NOT_A_FILE);
    // Each entry does one read, checks that it failed and returns the error text from the place
    // where that layer leaves it, so one loop can time and compare all three.
    const std::pair<std::string, std::function<std::string()>> reads[] = {
        {"readString",
         [&] {
             std::string out;
             EXPECT_FALSE(files->readString("gui/main_menu.xml", out));
             return std::string(files->getError());
         }},
        {"open",
         [&] {
             EXPECT_EQ(nullptr, files->open("gui/main_menu.xml", 1));
             return std::string(files->getError());
         }},
        {"the adapter alone",
         [&] {
             EXPECT_EQ(nullptr, PHYSFSRWOPS_openRead("gui/main_menu.xml"));
             return std::string(SDL_GetError());
         }},
    };
    for (const auto& read : reads) {
        SCOPED_TRACE(read.first);
        std::string error;
        // The limit is half of the second after which the watcher steps in, so a read that had to
        // be rescued fails here as well as in the count.
        EXPECT_GT(500.0, rescuer.time([&] { error = read.second(); }));
        EXPECT_EQ(read.first == "the adapter alone" ? "PhysicsFS error: " + notAFile : named, error);
    }
    EXPECT_EQ(0, rescuer.blocked());
}

// A file and a FIFO swapped over and over while the file is read: each read
// gives the file or refuses the FIFO by name, at once, whatever it found
// when it looked and when it opened.
TEST(FsManager, AFifoSwappedInAfterTheLookIsRefusedWithoutWaiting)
{
    zvtest::TempHome home;
    FsManager* files = FsManager::getInstance();
    home.write("gui/main_menu.xml", "<menu/>");
    ASSERT_EQ(0, ::mkfifo(home.file("gui/fifo").c_str(), 0644));
    // Both names are resolved against this descriptor, so the swapping thread builds no paths. It
    // has to stay open until that thread has been joined.
    const int dir = ::open(home.file("gui").c_str(), O_PATH | O_DIRECTORY);
    ASSERT_LE(0, dir);
    // A trial exchange, as not every file system offers it. Where it works, main_menu.xml is the
    // FIFO from here on, until the next swap. The descriptor is closed before the skip because
    // GTEST_SKIP returns.
    if (::renameat2(dir, "main_menu.xml", dir, "fifo", RENAME_EXCHANGE) != 0) {
        ::close(dir);
        GTEST_SKIP() << "no exchanging rename here: " << std::strerror(errno);
    }
    std::atomic<bool> done{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        while (!done)
            swaps += ::renameat2(dir, "main_menu.xml", dir, "fifo", RENAME_EXCHANGE) == 0 ? 1 : 0;
    });
    // Waits until the swapping is well under way; otherwise the first reads could run before the
    // thread has done anything.
    while (swaps < 100)
        std::this_thread::yield();
    int read = 0;
    int refused = 0;
    double slowest = 0;
    {
        // Both names are watched because the FIFO may be under either of them when a read gets
        // stuck.
        CBlockedReadRescuer rescuer({home.file("gui/main_menu.xml"), home.file("gui/fifo")});
        for (int i = 0; i < 300; ++i) {
            std::string text;
            bool ok = false;
            slowest = std::max(slowest, rescuer.time([&] { ok = files->readString("gui/main_menu.xml", text); }));
            // Either outcome is right, depending on the moment. What may not happen is part of a
            // text, an empty success or some other error.
            if (ok) {
                EXPECT_EQ("<menu/>", text);
                ++read;
            } else {
                EXPECT_STREQ("gui/main_menu.xml is not a regular file", files->getError());
                ++refused;
            }
        }
        // Ends the swapper's loop; without it the join would wait for ever. It also has to come
        // before the close of dir, which that thread uses.
        done = true;
        swapper.join();
        EXPECT_EQ(0, rescuer.blocked());
    }
    ::close(dir);
    EXPECT_GT(500.0, slowest);
    // How the reads split between the two outcomes depends on the scheduler, so the counts go into
    // the test report and are not compared.
    RecordProperty("read", read);
    RecordProperty("refused", refused);
    RecordProperty("slowest_ms", std::to_string(slowest));
    RecordProperty("swaps", swaps);
}

TEST(FsManager, OpenWithUnknownModeTouchesNothing)
{
    zvtest::TempHome home;
    FsManager* files = FsManager::getInstance();
    // The modes in use run from 0 to 3, so -1 and 4 are the nearest values outside them.
    for (int mode : {5, -1, 4})
        EXPECT_EQ(nullptr, files->open("new.txt", mode)) << mode;
    EXPECT_FALSE(home.exists("new.txt"));
}

TEST(FsManager, WriteModesCreateTruncateAndAppend)
{
    zvtest::TempHome home;
    FsManager* files = FsManager::getInstance();
    SDL_RWops* out = files->open("log.txt", 2);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(5, out->write(out, "hello", 1, 5));
    files->close(out);
    out = files->open("log.txt", 3);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(2, out->write(out, "!!", 1, 2));
    files->close(out);
    // Five bytes from mode 2 and two from mode 3: the second open kept what was there and wrote
    // after it. The file is read directly from disk, not through the manager.
    EXPECT_EQ("hello!!", home.read("log.txt"));
    // Closing null does nothing, so callers may close the result of a failed open.
    files->close(nullptr);
}

TEST(FsManager, WriteStringReplacesAtomically)
{
    zvtest::TempHome home;
    FsManager* files = FsManager::getInstance();
    // The folder has to be there first: writeString makes none, as the write into "missing" below
    // shows.
    ASSERT_TRUE(files->mkdir("savefiles"));
    EXPECT_TRUE(files->writeString("savefiles/level0.save", "<world/>"));
    EXPECT_EQ("<world/>", home.read("savefiles/level0.save"));
    // Empty text leaves an empty file; it neither removes the file nor keeps the old content.
    EXPECT_TRUE(files->writeString("savefiles/level0.save", ""));
    EXPECT_TRUE(home.exists("savefiles/level0.save"));
    EXPECT_EQ("", home.read("savefiles/level0.save"));
    // The length is given because the literal would otherwise end at its inner NUL.
    const std::string bytes("a\0b", 3);
    EXPECT_TRUE(files->writeString("savefiles/bytes", bytes));
    EXPECT_EQ(bytes, home.read("savefiles/bytes"));

    // Has the same last name as missing/stats.xml below, so a write that dropped the folder from
    // the name would be noticed here.
    home.write("stats.xml", "previous");
    // A folder in the way of the target: the write fails and nothing is lost.
    home.write("blocked/inside", "x");
    // The error names the reason.
    EXPECT_FALSE(files->writeString("blocked", "new"));
    EXPECT_NE(std::string::npos, std::string(files->getError()).find("Is a directory")) << files->getError();
    EXPECT_FALSE(files->writeString("missing/stats.xml", "new"));
    EXPECT_NE(std::string::npos, std::string(files->getError()).find("No such file or directory")) << files->getError();
    EXPECT_EQ("previous", home.read("stats.xml"));
}

TEST(FsManager, WriteStringRefusesNamesOutsideTheWriteDirectory)
{
    zvtest::TempHome home;
    FsManager* files = FsManager::getInstance();
    // Taken from PhysicsFS, so the test does not depend on the wording.
    const std::string badName = PHYSFS_getErrorByCode(PHYSFS_ERR_BAD_FILENAME);
    // Climbing out at the start, an absolute path, climbing out after going down (one folder in,
    // two up), a backslash, no name at all, and a "." part.
    for (const char* name : {"../escape.txt", "/etc/escape", "a/../../escape", "a\\b", "", "./x"}) {
        EXPECT_FALSE(files->writeString(name, "x")) << name;
        EXPECT_EQ(badName, files->getError()) << name;
    }
    // The name is fine here; a null text is refused with the same error.
    EXPECT_FALSE(files->writeString("ok.txt", nullptr));
    EXPECT_EQ(badName, files->getError());
}

TEST(FsManager, ListingIsInByteOrderWithoutDuplicatesAcrossSearchPaths)
{
    zvtest::TempHome home;
    zvtest::TempDir second;
    FsManager* files = FsManager::getInstance();
    home.write("xml/fases/fase2.xml", "a");
    home.write("xml/fases/fase10.xml", "a");
    home.write("xml/fases/notes.txt", "a");
    second.write("xml/fases/fase1.xml", "b");
    second.write("xml/fases/fase2.xml", "b");
    second.write("xml/fases/Fase3.xml", "b");
    ASSERT_TRUE(files->addPath(second.path().c_str(), 1));

    // Bytes are compared, not numbers: fase1.xml comes before fase10.xml because '.' sorts before
    // '0', and fase10.xml before fase2.xml because '1' sorts before '2'. fase2.xml is in both
    // folders and appears once.
    std::vector<std::string> expected = {"fase1.xml", "fase10.xml", "fase2.xml"};
    EXPECT_EQ(expected, files->findFiles("xml/fases", "fase*.xml", false));
    // With true the pattern ignores case and Fase3.xml matches as well. It comes first, as
    // capitals sort before small letters.
    expected = {"Fase3.xml", "fase1.xml", "fase10.xml", "fase2.xml"};
    EXPECT_EQ(expected, files->findFiles("xml/fases", "fase*.xml", true));
    // The first directory of the search path wins for a name held twice.
    std::string text;
    ASSERT_TRUE(files->readString("xml/fases/fase2.xml", text));
    EXPECT_EQ("a", text);

    // A folder that does not exist and a pattern that matches nothing both give an empty list, so
    // the list alone can't tell them apart.
    EXPECT_TRUE(files->findFiles("no/such/dir", "*", true).empty());
    EXPECT_TRUE(files->findFiles("xml/fases", "*.png", true).empty());
}

TEST(FsManager, ADirectoryMountedAtAPointIsFoundOnlyUnderIt)
{
    zvtest::TempHome home;
    zvtest::TempDir other;
    FsManager* files = FsManager::getInstance();
    home.write("level.save", "home");
    other.write("level.save", "other");
    // Passes 0 where the other tests pass 1 to put a folder behind the home, so home's own
    // level.save can't owe its win below to standing first in the path.
    ASSERT_TRUE(files->addPath(other.path().c_str(), 0, "mounted"));
    std::string text;
    ASSERT_TRUE(files->readString("mounted/level.save", text));
    EXPECT_EQ("other", text);
    ASSERT_TRUE(files->readString("level.save", text));
    EXPECT_EQ("home", text) << "the mount shadows nothing outside its point";
}

TEST(FsManager, AFolderTakenOutOfTheSearchPathIsFoundNoMore)
{
    zvtest::TempHome home;
    zvtest::TempDir other;
    FsManager* files = FsManager::getInstance();
    other.write("level.save", "other");
    ASSERT_TRUE(files->addPath(other.path().c_str(), 1));
    // Real paths in the order they are searched: 1 put the new folder after the home.
    EXPECT_EQ((std::vector<std::string>{home.path(), other.path()}), files->getSearchPath());
    EXPECT_EQ(home.path(), files->getWritePath());

    // Not while a file read from it is open.
    SDL_RWops* open = files->open("level.save", 1);
    ASSERT_NE(nullptr, open);
    EXPECT_FALSE(files->removePath(other.path().c_str()));
    EXPECT_STRNE("", files->getError());
    files->close(open);
    EXPECT_TRUE(files->removePath(other.path().c_str()));
    EXPECT_FALSE(files->exists("level.save"));
    EXPECT_EQ(std::vector<std::string>{home.path()}, files->getSearchPath());
    // What is no longer in the path can't be removed again: that is a failure, not a silent
    // success.
    EXPECT_FALSE(files->removePath(other.path().c_str()));

    // Null takes the write folder away, and the getter then gives an empty string.
    EXPECT_TRUE(files->setWritePath(nullptr));
    EXPECT_EQ("", files->getWritePath());
}

TEST(FsManager, EmbeddedFilesComeFirstAndAreCachedOnce)
{
    zvtest::TempHome home;
    FsManager* files = FsManager::getInstance();
    // Static because the entries below hold bare pointers into these strings, and the manager that
    // gets them lives longer than this test.
    static const std::string text = "<lang iso=\"es\"/>";
    static const std::string packed = compress(text);
    static const std::string other = compress("second registration");
    static const std::string wrong = compress("twelve bytes");

    home.write("embedded/lang.xml", "from disk");
    // Each entry has the name, the packed bytes, the packed size and the size when inflated. The
    // second repeats a name with a correct size of 19; the third states 20 for a text of 12 bytes.
    FsManager::EmbedEntry list[] = {
        {"embedded/lang.xml", reinterpret_cast<const unsigned char*>(packed.data()), packed.size(), text.size()},
        {"embedded/lang.xml", reinterpret_cast<const unsigned char*>(other.data()), other.size(), 19},
        {"embedded/wrong.xml", reinterpret_cast<const unsigned char*>(wrong.data()), wrong.size(), 20},
    };
    files->registerEmbedList(list, 3);

    std::string out;
    // The embedded text wins over the file on disk, and the first registration over the second one
    // of the same name.
    ASSERT_TRUE(files->readString("embedded/lang.xml", out));
    EXPECT_EQ(text, out);
    // Only the name is looked up here; that the data doesn't fit its stated size shows when it is
    // read.
    EXPECT_TRUE(files->exists("embedded/wrong.xml"));

    SDL_RWops* memory = files->open("embedded/lang.xml", 0);
    ASSERT_NE(nullptr, memory);
    EXPECT_EQ(static_cast<int>(text.size()), SDL_RWseek(memory, 0, SEEK_END));
    SDL_RWclose(memory);

    // Mode 1 goes to the disk.
    SDL_RWops* disk = files->open("embedded/lang.xml", 1);
    ASSERT_NE(nullptr, disk);
    // Zeroed, so that the 9 bytes read are followed by a NUL and can be compared as a C string.
    char buffer[32] = {};
    EXPECT_EQ(9, SDL_RWread(disk, buffer, 1, sizeof buffer));
    EXPECT_STREQ("from disk", buffer);
    files->close(disk);

    testing::internal::CaptureStderr();
    EXPECT_FALSE(files->readString("embedded/wrong.xml", out));
    EXPECT_EQ("", out);
    EXPECT_EQ(nullptr, files->open("embedded/wrong.xml", 0));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("FsManager::readString Error uncompressing embed size 12 expected 20 \n"));

    // The same pointer twice means that the second call inflated nothing. After the cache is
    // cleared this pointer is not used again; the next read has to inflate the entry afresh.
    char* first = files->getFromEmbedCache(list[0]);
    EXPECT_EQ(first, files->getFromEmbedCache(list[0]));
    files->clearEmbeddedCache();
    ASSERT_TRUE(files->readString("embedded/lang.xml", out));
    EXPECT_EQ(text, out);
}
