#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/kscommon/atomic_file.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace
{

int fileMode(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

int countEntries(const std::string& dir)
{
    int entries = 0;
    for (auto it = std::filesystem::directory_iterator(dir); it != std::filesystem::directory_iterator(); ++it)
        ++entries;
    return entries;
}

} // namespace

TEST(WriteFileAtomic, ReplacesContentByteExactAndLeavesNoTemporary)
{
    zvtest::TempDir dir;
    dir.write("options.xml", "old and longer content");
    std::string bytes("new\0data", 8);
    ASSERT_TRUE(KSCommon::writeFileAtomic(dir.file("options.xml"), bytes.data(), bytes.size()));
    EXPECT_EQ(bytes, dir.read("options.xml"));
    EXPECT_EQ(1, countEntries(dir.path()));
}

// A private file stays private when it is replaced; a new one takes the
// mode asked for, else the usual one.
TEST(WriteFileAtomic, TheFileKeepsThePermissionsOfTheOneItReplaces)
{
    zvtest::TempDir dir;
    auto mode = [&](const std::string& name) { return fileMode(dir.file(name)); };
    const mode_t umaskWas = ::umask(022);
    dir.write("private.xml", "old");
    ASSERT_EQ(0, ::chmod(dir.file("private.xml").c_str(), 0600));
    struct Case {
        const char* name;
        int asked;
        int mode;
    };
    const Case cases[] = {
        {"private.xml", -1, 0600},       {"private.xml", 0644, 0600}, {"new.xml", -1, 0644},
        {"new_private.xml", 0600, 0600}, {"new_odd.xml", 0640, 0640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.asked));
        ASSERT_TRUE(KSCommon::writeFileAtomic(dir.file(c.name), "new", 3, nullptr, c.asked));
        EXPECT_EQ(c.mode, mode(c.name));
        EXPECT_EQ("new", dir.read(c.name));
    }
    ::umask(umaskWas);
}

TEST(WriteFileAtomic, MissingFolderFailsWithReason)
{
    zvtest::TempDir dir;
    std::string error;
    EXPECT_FALSE(KSCommon::writeFileAtomic(dir.file("missing/stats.xml"), "x", 1, &error));
    EXPECT_NE(std::string::npos, error.find("cannot create"));
}

TEST(WriteFileAtomic, FailedReplaceKeepsPreviousAndRemovesTemporary)
{
    zvtest::TempDir dir;
    dir.write("target/inside", "kept");
    std::string error;
    EXPECT_FALSE(KSCommon::writeFileAtomic(dir.file("target"), "x", 1, &error));
    EXPECT_NE(std::string::npos, error.find("cannot replace"));
    EXPECT_EQ("kept", dir.read("target/inside"));
    EXPECT_EQ(1, countEntries(dir.path()));
}

// A name planted where the temporary goes (its pid is public) is never
// written through: the write fails, and neither the planted name, what it
// leads to, nor the file to replace changes.
TEST(WriteFileAtomic, ANamePlantedWhereTheTemporaryGoesIsNeverWrittenThrough)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& temporary, const std::string& outside)> plant;
    };
    const Case cases[] = {
        {"a link to a private file outside",
         [](const std::string& temporary, const std::string& outside) {
             ::symlink(outside.c_str(), temporary.c_str());
         }},
        {"a link that leads nowhere yet",
         [](const std::string& temporary, const std::string& outside) {
             ::symlink((outside + ".new").c_str(), temporary.c_str());
         }},
        {"a folder", [](const std::string& temporary, const std::string&) { ::mkdir(temporary.c_str(), 0755); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::TempDir dir;
        zvtest::TempDir elsewhere;
        elsewhere.write("secret", "private");
        ASSERT_EQ(0, ::chmod(elsewhere.file("secret").c_str(), 0600));
        dir.write("options.xml", "old");
        // Where this process's temporary goes, and where it went before.
        for (const std::string& temporary : {KSCommon::atomicWriteTemporary(dir.file("options.xml"), getpid()),
                                             dir.file("options.xml.tmp" + std::to_string(getpid()))})
            c.plant(temporary, elsewhere.file("secret"));
        std::string error;
        EXPECT_FALSE(KSCommon::writeFileAtomic(dir.file("options.xml"), "new", 3, &error));
        EXPECT_NE(std::string::npos, error.find("cannot create")) << error;
        EXPECT_EQ("private", elsewhere.read("secret"));
        EXPECT_EQ(0600, fileMode(elsewhere.file("secret")));
        EXPECT_FALSE(elsewhere.exists("secret.new"));
        EXPECT_EQ("old", dir.read("options.xml"));
        EXPECT_FALSE(std::filesystem::is_symlink(dir.file("options.xml")));
    }
}

// Only this program's leftovers go: its regular files under the
// temporary's name whose writer has ended (or had this process's id).
TEST(WriteFileAtomic, RemovesOnlyTheTemporariesOfThatFileLeftByWritersGone)
{
    const long dead = zvtest::endedProcessId();
    using KSCommon::atomicWriteTemporary;
    zvtest::TempDir dir;
    struct Case {
        std::string name;
        bool removed;
    };
    const std::vector<Case> cases = {
        {atomicWriteTemporary("options.xml", dead), true},
        {atomicWriteTemporary("options.xml", getpid()), true},
        {atomicWriteTemporary("options.xml", getppid()), false},
        {atomicWriteTemporary("other.xml", dead), false},
        {atomicWriteTemporary("options.xml", dead) + "x", false},
        // A name of the user's own, as the writer's temporaries once had.
        {"options.xml.tmp" + std::to_string(dead), false},
    };
    for (const Case& c : cases)
        dir.write(c.name, "left behind");
    // Under such a name, a link is no leftover of a write, nor is another
    // user's file (which only root can make here).
    const std::string link = atomicWriteTemporary("options.xml", zvtest::endedProcessId());
    ASSERT_EQ(0, ::symlink(dir.file(cases.back().name).c_str(), dir.file(link).c_str()));
    const std::string others = atomicWriteTemporary("options.xml", zvtest::endedProcessId());
    dir.write(others, "someone else's");
    const bool chowned = ::chown(dir.file(others).c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)) == 0;
    ASSERT_TRUE(KSCommon::writeFileAtomic(dir.file("options.xml"), "new", 3));
    for (const Case& c : cases)
        EXPECT_EQ(!c.removed, dir.exists(c.name)) << c.name;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file(link)));
    EXPECT_EQ(chowned, dir.exists(others));
    EXPECT_EQ("left behind", dir.read(cases.back().name));
    EXPECT_EQ("new", dir.read("options.xml"));
}
