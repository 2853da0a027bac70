/*
 * Exercises the SDL_RWops that PHYSFSRWOPS_openRead and PHYSFSRWOPS_openWrite return by calling
 * their seek, read, write and close function pointers directly. Tests that need input write a file
 * through a TempHome and open it by bare name. Expected failures are checked through both the
 * return value and the SDL error text.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include <SDL/SDL.h>

#include "media/physfs_rwops.h"
#include "tests/support/temp_dir.h"

namespace
{

struct SeekCase {
    int offset;
    int whence;
    int result;
    const char* error; // expected SDL error text prefix when result is -1
};

} // namespace

TEST(PhysfsRWops, SeekTable)
{
    zvtest::TempHome home;
    home.write("ten.bin", "0123456789");
    SDL_RWops* ops = PHYSFSRWOPS_openRead("ten.bin");
    ASSERT_NE(nullptr, ops);

    // The rows share one handle, so their order matters: a SEEK_CUR row starts where the row
    // before it stopped. Position 4 plus 3 gives 7, minus 7 gives 0, and one more step back must
    // fail.
    const SeekCase cases[] = {
        {4, SEEK_SET, 4, nullptr},
        {0, SEEK_CUR, 4, nullptr},
        {3, SEEK_CUR, 7, nullptr},
        {-7, SEEK_CUR, 0, nullptr},
        {-1, SEEK_CUR, -1, "Attempt to seek past start of file."},
        {0, SEEK_END, 10, nullptr},
        {-3, SEEK_END, 7, nullptr},
        {-11, SEEK_END, -1, "Attempt to seek past start of file."},
        {-1, SEEK_SET, -1, "Attempt to seek past start of file."},
        {2, 7, -1, "Invalid 'whence' parameter."},
    };
    for (const SeekCase& c : cases) {
        SDL_ClearError();
        EXPECT_EQ(c.result, ops->seek(ops, c.offset, c.whence)) << c.offset << " whence " << c.whence;
        if (c.error) {
            // rfind with start 0 returns 0 only if the text begins with the prefix.
            EXPECT_EQ(0, std::string(SDL_GetError()).rfind(c.error, 0)) << SDL_GetError();
        }
    }

    // After the failed seeks the position is where the last good one left it.
    ASSERT_EQ(7, ops->seek(ops, -3, SEEK_END));
    // Zero filling terminates the string: only three bytes remain after position 7, though eight
    // are requested.
    char buffer[8] = {};
    EXPECT_EQ(3, ops->read(ops, buffer, 1, 8));
    EXPECT_STREQ("789", buffer);
    EXPECT_EQ(0, ops->close(ops));
}

TEST(PhysfsRWops, ReadCountsWholeObjects)
{
    zvtest::TempHome home;
    home.write("ten.bin", "0123456789");
    SDL_RWops* ops = PHYSFSRWOPS_openRead("ten.bin");
    ASSERT_NE(nullptr, ops);
    char buffer[16];
    // Twelve bytes are requested and ten exist, so two whole objects of 4 are counted. Fewer than
    // 4 bytes are left for the second read, which returns 0.
    EXPECT_EQ(2, ops->read(ops, buffer, 4, 3));
    EXPECT_EQ(0, ops->read(ops, buffer, 4, 3));
    EXPECT_EQ(0, ops->close(ops));
}

TEST(PhysfsRWops, OpenFailuresSetTheSdlError)
{
    zvtest::TempHome home;
    SDL_ClearError();
    EXPECT_EQ(nullptr, PHYSFSRWOPS_openRead("missing.png"));
    EXPECT_EQ(0, std::string(SDL_GetError()).rfind("PhysicsFS error: ", 0)) << SDL_GetError();
    EXPECT_EQ(nullptr, PHYSFSRWOPS_makeRWops(nullptr));
    EXPECT_STREQ("NULL pointer passed to PHYSFSRWOPS_makeRWops().", SDL_GetError());
    EXPECT_STRNE("", QVX::takeFileSystemError());
}

TEST(PhysfsRWops, WriteThenReadBack)
{
    zvtest::TempHome home;
    SDL_RWops* out = PHYSFSRWOPS_openWrite("out.bin");
    ASSERT_NE(nullptr, out);
    // The result counts objects, three of 2 bytes each, not the 6 bytes written.
    EXPECT_EQ(3, out->write(out, "abcdef", 2, 3));
    EXPECT_EQ(0, out->close(out));
    EXPECT_EQ("abcdef", home.read("out.bin"));
}
