#include <gtest/gtest.h>

#include <filesystem>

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
