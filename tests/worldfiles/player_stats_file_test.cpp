/*
 * Checks how the player's record is saved to "stats.xml" and read back, and what becomes of a file
 * there that cannot be used. Each test works in temporary folders, puts a file, a folder or a link
 * in place, and then calls read, write or save. It then compares the record, the logged text and
 * the files left behind. Helpers supply one known record, compare two field by field, and read
 * while capturing stderr. googletest allows one stderr capture at a time, so each one has to be
 * collected before the next starts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "media/fs_manager.h"
#include "platform/kscommon/atomic_file.h"
#include "platform/ksstatsclient/score.h"
#include "states/game_state_manager.h"
#include "tests/support/program_store.h"
#include "tests/support/temp_dir.h"
#include "worldfiles/player_stats_file.h"

namespace PlayerStatsFile = Zarvoline::PlayerStatsFile;
using Zarvoline::SPlayerStats;

namespace
{

// A record whose values differ enough to show a mix-up of fields: levels 8, 9, 10 and 17 get bests
// of 108, 109, 110 and 117 and 3, 1, 2 and 3 wins. updateScore has to come last, as it derives the
// score and the unlocked levels from them.
SPlayerStats progress()
{
    SPlayerStats stats;
    stats.total_time = 321;
    stats.num_games = 6;
    for (unsigned int i : {8u, 9u, 10u, 17u}) {
        stats.levels[i].best = 100 + i;
        stats.levels[i].num_success = i % 3 + 1;
    }
    stats.updateScore();
    return stats;
}

// Compares the stored fields and the derived ones. The size check is fatal because the loop
// indexes both vectors, but it leaves only this helper: the calling test goes on.
void expectSame(const SPlayerStats& expected, const SPlayerStats& actual)
{
    EXPECT_EQ(expected.current_score, actual.current_score);
    EXPECT_EQ(expected.total_time, actual.total_time);
    EXPECT_EQ(expected.num_games, actual.num_games);
    EXPECT_EQ(expected.unlocked_levels, actual.unlocked_levels);
    ASSERT_EQ(expected.levels.size(), actual.levels.size());
    for (size_t i = 0; i < expected.levels.size(); ++i) {
        EXPECT_EQ(expected.levels[i].best, actual.levels[i].best) << i;
        EXPECT_EQ(expected.levels[i].num_success, actual.levels[i].num_success) << i;
    }
}

// The record read back, with what was logged.
SPlayerStats readLogged(std::string& log)
{
    // The capture has to open before the read and be collected after it. The caller's string is
    // replaced, not added to, so one variable can serve several reads.
    testing::internal::CaptureStderr();
    SPlayerStats stats = PlayerStatsFile::read();
    log = testing::internal::GetCapturedStderr();
    return stats;
}

} // namespace

TEST(PlayerStatsFile, RoundTripThroughStatsXml)
{
    zvtest::TempHome home;
    ASSERT_TRUE(PlayerStatsFile::write(progress()));
    const std::string text = home.read("stats.xml");
    // Position 0 means that the file opens with the value itself, with no XML declaration before
    // it.
    EXPECT_EQ(0u, text.find("<value><array><data>")) << text.substr(0, 80);
    EXPECT_EQ(progress().toScore().toXmlString(), text);
    std::string log;
    expectSame(progress(), readLogged(log));
    // Reading a good file logs nothing; the tests of unusable files rely on the opposite, a log
    // that is not empty.
    EXPECT_EQ("", log);
    EXPECT_FALSE(home.exists("stats.xml.bad"));
}

TEST(PlayerStatsFile, UnreadableFilesGiveTheDefaultRecord)
{
    // 1100 rounds of three elements open 3300 levels and close none, to go past the limit on
    // nesting.
    std::string deep;
    for (int i = 0; i < 1100; ++i)
        deep += "<value><array><data>";
    struct Case {
        const char* name;
        std::string text;
        bool bad; // kept as stats.xml.bad by the next write
    };
    // The text with control bytes is given its length, 10, because it starts with a zero byte and
    // would otherwise be cut to nothing. The i8 that is out of range is one more than the largest
    // signed 64-bit number.
    const Case cases[] = {
        {"missing", "", false},
        {"empty", "", true},
        {"not XML", std::string("\0\x01garbage<", 10), true},
        {"no value element", "<stats><num_games>3</num_games></stats>", true},
        {"a value of the wrong shape", "<value><int>7</int></value>", true},
        {"a value item of the wrong shape", "<value><array><data><value><int>7</int></value></data></array></value>",
         true},
        {"nested past the guard", deep, true},
        // 64-bit integers the XML-RPC library would crash on.
        {"an i8 that is no number", "<value><i8>x</i8></value>", true},
        {"an i8 out of range", "<value><i8>9223372036854775808</i8></value>", true},
        {"an ex:i8 that is no number", "<value><ex:i8>x</ex:i8></value>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so a backup made by one cannot be mistaken for the next
        // one's.
        zvtest::TempHome home;
        // The name decides, not the text: the missing and the empty file both have "" here, but
        // only the empty one exists and is kept as bad.
        if (std::string(c.name) != "missing")
            home.write("stats.xml", c.text);
        std::string log;
        expectSame(SPlayerStats(), readLogged(log));
        EXPECT_NE("", log);

        // The write has to look at the old file before replacing it: an unusable one is moved
        // aside byte for byte, and the new record still goes in.
        ASSERT_TRUE(PlayerStatsFile::write(progress()));
        EXPECT_EQ(c.bad, home.exists("stats.xml.bad"));
        if (c.bad) {
            EXPECT_EQ(c.text, home.read("stats.xml.bad"));
        }
        expectSame(progress(), PlayerStatsFile::read());

        // A good file is replaced without a new backup.
        if (c.bad)
            home.write("stats.xml.bad", "older");
        // By now "stats.xml" holds a good record, so this write must leave the "older" marker
        // alone. In the case without a backup, reading the absent file gives "".
        ASSERT_TRUE(PlayerStatsFile::write(SPlayerStats()));
        EXPECT_EQ(c.bad ? "older" : "", home.read("stats.xml.bad"));
    }
}

TEST(PlayerStatsFile, MissingValuesReadAsZero)
{
    zvtest::TempHome home;
    KSStatsClient::CScore partial = progress().toScore();
    // Keys count levels from 1 and the vector from 0: "num_success_10" belongs to levels[9] and
    // "current_score_18" to levels[17].
    for (const char* key : {"current_score", "total_time", "unlocked_levels", "num_success_10", "current_score_18"})
        partial.removeValue(key);
    home.write("stats.xml", partial.toXmlString());

    SPlayerStats expected = progress();
    expected.total_time = 0;
    expected.levels[9].num_success = 0;
    expected.levels[17].best = 0;
    // The expected score is derived again, not set to zero like the others, although its key was
    // removed too. Level 9 has no win left and level 17 no best, so 444 becomes 108 + 110 = 218.
    expected.updateScore();
    std::string log;
    expectSame(expected, readLogged(log));
    // One line reports the number of absent keys, the five removed above.
    EXPECT_NE(std::string::npos, log.find("5 values missing")) << log;

    // A profile from the host reads the same way; an empty one is a new player.
    expectSame(expected, PlayerStatsFile::fromProfile(partial));
    expectSame(SPlayerStats(), PlayerStatsFile::fromProfile(KSStatsClient::CScore()));

    // An empty score in the file is a readable file: no backup.
    home.write("stats.xml", KSStatsClient::CScore().toXmlString());
    expectSame(SPlayerStats(), PlayerStatsFile::read());
    ASSERT_TRUE(PlayerStatsFile::write(progress()));
    EXPECT_FALSE(home.exists("stats.xml.bad"));
}

// The old file must be kept before it is replaced. When the copy cannot be made the write gives
// up, returns false and leaves the unusable file as it was.
TEST(PlayerStatsFile, NothingIsReplacedWhenTheBadFileCannotBeKept)
{
    zvtest::TempHome home;
    home.write("stats.xml", "garbage");
    // A folder where the kept file's temporary would go.
    home.write(KSCommon::atomicWriteTemporary("stats.xml.bad", getpid()) + "/inside", "a folder in the way");
    // The temporary's name depends on the process id, so the obstacle above works only because the
    // test and the write run in the same process.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PlayerStatsFile::write(progress()));
    EXPECT_NE("", testing::internal::GetCapturedStderr());
    EXPECT_EQ("garbage", home.read("stats.xml"));
    EXPECT_FALSE(home.exists("stats.xml.bad"));
}

// A "stats.xml" that cannot be read cannot be kept either: it is not
// replaced, and every write says why.
TEST(PlayerStatsFile, AFileThatCannotBeReadIsNotReplacedAndTheLogSaysWhy)
{
    // Each case builds its own obstacle, since a folder cannot be described by a text alone, and
    // names the reason the log must give.
    struct Case {
        const char* name;
        std::function<void(zvtest::TempHome&)> make;
        std::string reason;
        // The bytes still there.
        size_t kept;
    };
    // The folder case counts the 10 bytes of "in the way" in the file inside it. The other is one
    // byte over the limit, the smallest size that is refused.
    const Case cases[] = {
        {"a folder", [](zvtest::TempHome& home) { home.write("stats.xml/inside", "in the way"); },
         "stats.xml is not a regular file", 10},
        {"too large",
         [](zvtest::TempHome& home) {
             home.write("stats.xml", std::string(QVX::FsManager::MAX_TEXT_FILE_SIZE + 1, ' '));
         },
         "stats.xml is larger than 16777216 bytes", QVX::FsManager::MAX_TEXT_FILE_SIZE + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::TempHome home;
        c.make(home);
        // The second attempt shows that a refusal changes nothing: the same reason is logged
        // again.
        for (int win = 0; win < 2; ++win) {
            testing::internal::CaptureStderr();
            EXPECT_FALSE(PlayerStatsFile::write(progress()));
            const std::string log = testing::internal::GetCapturedStderr();
            EXPECT_NE(std::string::npos,
                      log.find("Could not keep stats.xml as stats.xml.bad, not replacing it: " + c.reason))
                << log;
        }
        EXPECT_FALSE(home.exists("stats.xml.bad"));
        // The size alone is compared, which avoids printing 16 MB on a failure. For the folder,
        // the file inside it stands for the whole.
        EXPECT_EQ(c.kept, home.read(c.name == std::string("a folder") ? "stats.xml/inside" : "stats.xml").size());
    }
}

// A "stats.xml" that is a symbolic link is read as the file it leads to, and
// a win replaces that file: the link stays. One that leads nowhere is not
// taken for a new player's missing file: it is refused with its reason and
// kept.
TEST(PlayerStatsFile, ALinkedFileIsReadAndWrittenThroughItsLink)
{
    zvtest::TempHome home;
    zvtest::TempDir elsewhere;
    elsewhere.write("kept/stats.xml", progress().toScore().toXmlString());
    // The link in the home folder leads to a file in another temporary folder, so writes through
    // the link and writes to the link can be told apart.
    ASSERT_EQ(0, symlink(elsewhere.file("kept/stats.xml").c_str(), home.file("stats.xml").c_str()));
    std::string log;
    expectSame(progress(), readLogged(log));
    EXPECT_EQ("", log);

    SPlayerStats more = progress();
    // A best of 77 with one win, so that the saved text differs from what the file held before.
    more.levels[30] = {77, 1};
    more.updateScore();
    ASSERT_TRUE(PlayerStatsFile::write(more));
    struct stat link;
    // lstat looks at the link itself; stat would follow it and report the file behind, and the
    // check that the link remains would prove nothing.
    ASSERT_EQ(0, lstat(home.file("stats.xml").c_str(), &link));
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(more.toScore().toXmlString(), elsewhere.read("kept/stats.xml"));
    expectSame(more, PlayerStatsFile::read());

    // Pointed at a file that is no statistics, a game file say: it is never
    // replaced, however often the player wins, and nothing is kept aside.
    const std::string menu = zvtest::readFile(zvtest::sourcePath("data/gui/main_menu.xml"));
    // Makes sure that the menu file was found: with an empty text the comparison further down
    // would say little.
    ASSERT_NE("", menu);
    elsewhere.write("kept/stats.xml", menu);
    for (int win = 0; win < 2; ++win) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(PlayerStatsFile::write(progress()));
        log = testing::internal::GetCapturedStderr();
        // The log names the resolved target, so the expected path is resolved too; the temporary
        // folder may itself be reached through a link.
        EXPECT_NE(std::string::npos, log.find("PlayerStatsFile::write stats.xml leads to " +
                                              std::filesystem::canonical(elsewhere.file("kept/stats.xml")).string() +
                                              ", which is not a statistics file: not replacing it \n"))
            << log;
    }
    EXPECT_TRUE(menu == elsewhere.read("kept/stats.xml")) << "the file the link leads to was replaced";
    EXPECT_FALSE(home.exists("stats.xml.bad"));
    ASSERT_EQ(0, lstat(home.file("stats.xml").c_str(), &link));
    EXPECT_TRUE(S_ISLNK(link.st_mode));

    // Leading nowhere.
    std::filesystem::remove_all(elsewhere.file("kept"));
    // A dangling link reads as a new player's record, but with the reason logged.
    expectSame(SPlayerStats(), readLogged(log));
    EXPECT_NE(std::string::npos, log.find("Could not read stats.xml: No such file or directory")) << log;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PlayerStatsFile::write(progress()));
    log = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("not replacing it: No such file or directory")) << log;
    ASSERT_EQ(0, lstat(home.file("stats.xml").c_str(), &link));
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    // The refused write must not create the target or its folder through the link.
    EXPECT_FALSE(elsewhere.exists("kept"));
}

// Backups take the first free name. "first" goes to "stats.xml.bad" and "second" to ".bad.1";
// ".bad.2" is occupied by the folder, so "third" goes to ".bad.3".
TEST(PlayerStatsFile, EveryUnreadableFileIsKeptUnderANameOfItsOwn)
{
    zvtest::TempHome home;
    // Whatever stands under a bad name is never replaced, a folder included.
    home.write("stats.xml.bad.2/inside", "in the way");
    const char* const unreadable[] = {"first", "second", "third"};
    testing::internal::CaptureStderr();
    for (const char* text : unreadable) {
        // Replaces the good record the previous round wrote, so that each round meets an unusable
        // file with different bytes.
        home.write("stats.xml", text);
        ASSERT_TRUE(PlayerStatsFile::write(progress())) << text;
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ("first", home.read("stats.xml.bad"));
    EXPECT_EQ("second", home.read("stats.xml.bad.1"));
    EXPECT_EQ("in the way", home.read("stats.xml.bad.2/inside"));
    EXPECT_EQ("third", home.read("stats.xml.bad.3"));
    expectSame(progress(), PlayerStatsFile::read());
}

// The copy kept aside is as private as the file was, and a save that fails
// after keeping it does not keep the same bytes again.
TEST(PlayerStatsFile, AKeptCopyHasTheFilesPermissionsAndIsKeptOnce)
{
    zvtest::TempHome home;
    // Permission bits only, without the file type. A file that cannot be examined gives -1, which
    // equals no real mode, so an absent file fails the comparison.
    auto mode = [&](const std::string& name) {
        struct stat info;
        return ::stat(home.file(name).c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
    };
    home.write("stats.xml", "private garbage");
    ASSERT_EQ(0, chmod(home.file("stats.xml").c_str(), 0600));
    // A folder where the new "stats.xml"'s temporary would go: it cannot be replaced.
    const std::string blocker = KSCommon::atomicWriteTemporary("stats.xml", getpid());
    home.write(blocker + "/inside", "in the way");
    testing::internal::CaptureStderr();
    // The first attempt makes the backup and then fails on the blocked temporary. The next two
    // find the same bytes already kept and must not add ".bad.1".
    for (int win = 0; win < 3; ++win)
        EXPECT_FALSE(PlayerStatsFile::write(progress()));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ("private garbage", home.read("stats.xml.bad"));
    EXPECT_EQ(0600, mode("stats.xml.bad"));
    EXPECT_FALSE(home.exists("stats.xml.bad.1"));

    std::filesystem::remove_all(home.file(blocker));
    testing::internal::CaptureStderr();
    // With the obstacle gone the save succeeds. The bytes replaced are the ones already kept, so
    // there is still a single backup, and the new file takes over the 0600 of the old.
    ASSERT_TRUE(PlayerStatsFile::write(progress()));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(home.exists("stats.xml.bad.1"));
    EXPECT_EQ(0600, mode("stats.xml"));
    expectSame(progress(), PlayerStatsFile::read());
}

// The unsaved mark follows the result of save(): a failure sets it and the next success removes
// it. The other tests call write() and do not look at the mark.
TEST(PlayerStatsFile, AFailedSaveMarksTheRecordUnsavedUntilASaveSucceeds)
{
    zvtest::ProgramStoreScope programStore;
    zvtest::TempHome home;
    EXPECT_FALSE(PlayerStatsFile::isUnsaved());
    // "stats.xml" cannot be written: a folder stands in its place.
    home.write("stats.xml/inside", "in the way");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PlayerStatsFile::save(progress()));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(PlayerStatsFile::isUnsaved());

    std::filesystem::remove_all(home.file("stats.xml"));
    EXPECT_TRUE(PlayerStatsFile::save(progress()));
    EXPECT_FALSE(PlayerStatsFile::isUnsaved());
    expectSame(progress(), PlayerStatsFile::read());
}
