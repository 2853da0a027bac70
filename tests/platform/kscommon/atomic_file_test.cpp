#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/kscommon/atomic_file.h"
#include "tests/support/temp_dir.h"

namespace
{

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
    auto mode = [&](const std::string& name) {
        struct stat info;
        return ::stat(dir.file(name).c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
    };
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

TEST(WriteFileAtomic, RemovesTheTemporariesOfThatFileLeftByProcessesGone)
{
    // A process that has ended, as one killed between write and rename.
    const pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        _exit(0);
    ASSERT_EQ(gone, waitpid(gone, nullptr, 0));
    const std::string dead = std::to_string(gone);
    const std::string alive = std::to_string(getppid());

    zvtest::TempDir dir;
    for (const std::string& name : {"options.xml.tmp" + dead, "options.xml.tmp" + alive, "other.xml.tmp" + dead,
                                    std::string("options.xml.tmpx1")})
        dir.write(name, "left behind");
    ASSERT_TRUE(KSCommon::writeFileAtomic(dir.file("options.xml"), "new", 3));
    EXPECT_FALSE(dir.exists("options.xml.tmp" + dead));
    // Another file's, and one whose process still runs, stay.
    EXPECT_TRUE(dir.exists("other.xml.tmp" + dead));
    EXPECT_TRUE(dir.exists("options.xml.tmp" + alive));
    EXPECT_TRUE(dir.exists("options.xml.tmpx1"));
    EXPECT_EQ("new", dir.read("options.xml"));
}
