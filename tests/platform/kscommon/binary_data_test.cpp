/*
 * Tests the byte buffer KSCommon::CBinaryData: who owns its bytes, how they are wiped, compared,
 * sliced, joined and coded, and how they travel to and from files. The first part replaces the
 * global array new and delete, and a few globals carry what delete saw back to the test. The other
 * tests use the public methods and compare the result as a std::string, which keeps zero bytes.
 * Misuse is expected to throw a std::string with an exact text, while file errors return false and
 * leave the buffer empty.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kscommon/binary_data.h"
#include "tests/support/peak_memory.h"
#include "tests/support/temp_dir.h"

using KSCommon::CBinaryData;

// Watching releases: array delete is replaced so a test can see whether one
// block was released and whether its bytes were zero at that moment. The
// sanitizer builds keep their own allocator, so the watch is off there.
#if defined(__SANITIZE_ADDRESS__)
#define ZV_RELEASE_WATCH 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The check is nested because a compiler without __has_feature could not parse the call in the
// same condition as the defined test.
#define ZV_RELEASE_WATCH 0
#endif
#endif
#ifndef ZV_RELEASE_WATCH
#define ZV_RELEASE_WATCH 1
#endif

#if ZV_RELEASE_WATCH
namespace
{
// Address of the block under watch, null when there is none. Delete resets it on a match, so a
// later block at the same address is not taken for the watched one.
const void* g_watched = nullptr;
size_t g_watched_size = 0;
bool g_released = false;
bool g_zeroed = false;
} // namespace

// Has to use malloc because the matching delete below uses free. A request for zero bytes must
// still give a non-null pointer, so one byte is taken.
void* operator new[](size_t size)
{
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete[](void* block) noexcept
{
    // g_watched is null between watches. Without the null check, deleting a null pointer would
    // match and read g_watched_size bytes from it.
    if (block != nullptr && block == g_watched) {
        const unsigned char* bytes = static_cast<const unsigned char*>(block);
        // Starts as true and falls at the first non-zero byte. The bytes have to be read here,
        // since they may not be touched after the free.
        g_zeroed = true;
        for (size_t i = 0; i < g_watched_size; ++i)
            g_zeroed = g_zeroed && bytes[i] == 0;
        g_released = true;
        g_watched = nullptr;
    }
    std::free(block);
}

// The compiler may call this sized form instead of the plain one, so it forwards there and no
// release escapes the watch.
void operator delete[](void* block, size_t) noexcept
{
    operator delete[](block);
}

namespace
{

// Watches the buffer's current storage.
void watch(const CBinaryData& buffer)
{
    // Call this once the buffer holds its bytes and before the action under test; storage
    // allocated later is not followed.
    g_watched = buffer.getData();
    g_watched_size = buffer.getSize();
    g_released = false;
    g_zeroed = false;
}

} // namespace

// Each case makes the buffer give up its storage in another way. In every one the old block must
// be zeroed before it goes back to the heap, including when the action then fails, as readFile
// does on a missing path.
TEST(CBinaryDataRelease, OwnedBytesAreZeroFilledWheneverTheyAreReleased)
{
    const struct {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*release)(CBinaryData&);
    } cases[] = {
        {"clear", [](CBinaryData& b) { b.clear(); }},
        {"alloc", [](CBinaryData& b) { b.alloc(8, false); }},
        {"append",
         [](CBinaryData& b) {
             CBinaryData more(std::string("tail"), true);
             b.append(&more);
         }},
        {"assign", [](CBinaryData& b) { b = CBinaryData(std::string("other"), true); }},
        {"copy",
         [](CBinaryData& b) {
             CBinaryData other(std::string("other"), true);
             b.copy(&other);
         }},
        {"readFile", [](CBinaryData& b) { b.readFile("/nonexistent/file"); }},
        {"destroy",
         [](CBinaryData& b) {
             // The destructor is called by hand, so a new object is built in the same place;
             // otherwise the variable would be destroyed a second time when it leaves its scope.
             b.~CBinaryData();
             new (&b) CBinaryData();
         }},
    };
    for (const auto& c : cases) {
        // Eight bytes, the same size that the alloc case asks for: even then the old block has to
        // be released and not reused.
        CBinaryData secret(std::string("password"), true);
        watch(secret);
        c.release(secret);
        EXPECT_TRUE(g_released) << c.what;
        EXPECT_TRUE(g_zeroed) << c.what;
    }
}
#endif

// The second constructor argument decides ownership: true copies the bytes, false only points at
// the caller's, which must then outlive the buffer.
TEST(CBinaryData, OwnershipOfCopiesAndViews)
{
    std::string text("abc");
    {
        CBinaryData view(text, false);
        EXPECT_EQ(text.data(), reinterpret_cast<const char*>(view.getData()));
        EXPECT_EQ(3u, view.getSize());
        // Clearing a view drops the pointer and must not wipe the caller's string, as the check
        // after this block confirms.
        view.clear();
        EXPECT_TRUE(view.isEmpty());
    }
    EXPECT_EQ("abc", text);

    CBinaryData owned(text, true);
    EXPECT_NE(text.data(), reinterpret_cast<const char*>(owned.getData()));
    CBinaryData copied(owned);
    EXPECT_NE(owned.getData(), copied.getData());
    EXPECT_TRUE(copied == owned);

    // Assigning through a second name for the same object: releasing the old bytes before copying
    // would lose the content.
    CBinaryData& same = owned;
    owned = same;
    EXPECT_EQ("abc", owned.toString());
    EXPECT_THROW(owned.copy(nullptr), std::string);
    try {
        owned.copy(nullptr);
    } catch (const std::string& error) {
        EXPECT_EQ("KSCommon::CBinaryData::copy() - \"other==NULL\"", error);
    }

    CBinaryData empty(std::string(), true);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(nullptr, empty.getData());
    EXPECT_TRUE(CBinaryData(nullptr, 0, false, true).isEmpty());
    // A null pointer with a size of 5 counts as empty, so the later append does not read five
    // bytes from null.
    CBinaryData adoptedNothing(nullptr, 5, true, false);
    EXPECT_EQ(0u, adoptedNothing.getSize());
    adoptedNothing.append(&owned);
    EXPECT_EQ("abc", adoptedNothing.toString());
}

TEST(CBinaryData, AllocGivesFreshZeroedBytesAndZeroSizeChangesNothing)
{
    CBinaryData buffer(std::string("abc"), true);
    buffer.alloc(0, true);
    EXPECT_EQ("abc", buffer.toString());
    buffer.alloc(5, true);
    EXPECT_EQ(std::string(5, '\0'), buffer.toString());
}

TEST(CBinaryData, TextComparisonCoversEveryByte)
{
    // The lengths are given because of the zero inside. Both strings agree up to that zero, so a
    // comparison that stopped there would call them equal.
    std::string a("ab\0cd", 5);
    std::string b("ab\0xy", 5);
    CBinaryData bufferA(a, true);
    EXPECT_TRUE(bufferA == a);
    EXPECT_FALSE(bufferA == b);
    EXPECT_FALSE(bufferA == std::string("ab"));
    EXPECT_FALSE(bufferA == CBinaryData(b, true));
    EXPECT_TRUE(CBinaryData() == CBinaryData(std::string(), true));
    EXPECT_FALSE(CBinaryData() == bufferA);
    EXPECT_TRUE(CBinaryData() == std::string());
    EXPECT_EQ(a, bufferA.toString());
}

// The offset has to lie inside the buffer even for an empty slice: {3, 0} gives an empty result,
// {6, 0} throws on six bytes. In {1, 0xFFFFFFFF} the 32-bit sum of offset and length wraps to 0,
// so a bounds check on that sum alone would let it through.
TEST(CBinaryData, SubSlicesInsideTheBufferOnly)
{
    CBinaryData buffer(std::string("abcdef"), true);
    const struct {
        uint32_t offset, length;
        const char* expected; // null: throws
    } cases[] = {
        {0, 6, "abcdef"}, {2, 3, "cde"},   {5, 1, "f"},
        {3, 0, ""},       {0, 0, ""},      {6, 0, nullptr},
        {7, 0, nullptr},  {2, 5, nullptr}, {1, 0xFFFFFFFFu, nullptr},
    };
    for (const auto& c : cases) {
        if (c.expected == nullptr) {
            try {
                buffer.sub(c.offset, c.length);
                // Reached only when sub did not throw; without it a missing exception would go
                // unnoticed.
                ADD_FAILURE() << c.offset << "," << c.length;
            } catch (const std::string& error) {
                EXPECT_EQ("KSCommon::CBinaryData::sub() - Out of bounds", error);
            }
            continue;
        }
        std::unique_ptr<CBinaryData> slice = buffer.sub(c.offset, c.length);
        EXPECT_EQ(c.expected, slice->toString()) << c.offset << "," << c.length;
        // The slice has its own storage, so it does not depend on the buffer it came from.
        EXPECT_NE(buffer.getData() + c.offset, slice->getData());
    }
    // Without a length the slice runs to the end: offset 3 of six bytes leaves "def".
    EXPECT_EQ("def", buffer.sub(3)->toString());
    EXPECT_THROW(buffer.sub(6), std::string);
    EXPECT_THROW(CBinaryData().sub(0), std::string);
}

TEST(CBinaryData, AppendJoinsBytesAndAcceptsItself)
{
    CBinaryData buffer;
    CBinaryData part(std::string("ab\0", 3), true);
    buffer.append(&part);
    buffer.append(&part);
    EXPECT_EQ(std::string("ab\0ab\0", 6), buffer.toString());
    // Source and target are the same object, so the six bytes must still be readable while the
    // storage grows to twelve.
    buffer.append(&buffer);
    EXPECT_EQ(12u, buffer.getSize());
    CBinaryData empty;
    buffer.append(&empty);
    EXPECT_EQ(12u, buffer.getSize());
    try {
        buffer.append(nullptr);
        ADD_FAILURE();
    } catch (const std::string& error) {
        EXPECT_EQ("KSCommon::CBinaryData::append() - \"other==NULL\"", error);
    }
}

TEST(CBinaryData, HexAndBase64Coding)
{
    const std::string bytes("\x00\xab", 2);
    const struct {
        std::string input;
        // A pointer to member lets one loop run encoders and decoders alike. Each returns a new
        // buffer and leaves its input unchanged.
        std::unique_ptr<CBinaryData> (CBinaryData::*code)() const;
        std::string expected;
    } cases[] = {
        {"abc", &CBinaryData::encodeToBase64, "YWJj"},
        {"ab", &CBinaryData::encodeToBase64, "YWI="},
        {"a", &CBinaryData::encodeToBase64, "YQ=="},
        {"YWJj", &CBinaryData::decodeFromBase64, "abc"},
        {"YW\nJj", &CBinaryData::decodeFromBase64, "abc"},
        {" Y W I = ", &CBinaryData::decodeFromBase64, "ab"},
        {"YWJjZ", &CBinaryData::decodeFromBase64, "abc"}, // leftover bits dropped
        {"", &CBinaryData::decodeFromBase64, ""},
        {"00AB", &CBinaryData::decodeFromHex, bytes},
        {"00 ab", &CBinaryData::decodeFromHex, bytes},
        {"0:0-a;B", &CBinaryData::decodeFromHex, bytes},
        {"", &CBinaryData::decodeFromHex, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, (CBinaryData(c.input, true).*c.code)()->toString()) << c.input;
    }
    std::string longBase64 = CBinaryData(std::string(100, 'x'), true).encodeToBase64()->toString();
    // 100 bytes make 33 groups of three and one byte over, so 34 groups of four letters: 136.
    EXPECT_EQ(136u, longBase64.size());
    EXPECT_EQ(std::string::npos, longBase64.find('\n'));
    EXPECT_EQ("00ab", CBinaryData(bytes, true).encodeToHex(false)->toString());
    EXPECT_EQ("00AB", CBinaryData(bytes, true).encodeToHex(true)->toString());
    EXPECT_TRUE(CBinaryData().encodeToHex(true)->isEmpty());
    EXPECT_TRUE(CBinaryData().encodeToBase64()->isEmpty());
    EXPECT_TRUE(CBinaryData(bytes, true)._bufferedTransformation(nullptr)->isEmpty());
    EXPECT_EQ("abc", CBinaryData::test()->toString());
}

TEST(CBinaryData, ReadsAndWritesFilesByteExact)
{
    zvtest::TempDir dir;
    const std::string bytes("\x00\x01zero\x00\xff", 8);
    ASSERT_TRUE(CBinaryData(bytes, false).writeFile(dir.file("data.bin")));
    EXPECT_EQ(bytes, dir.read("data.bin"));

    // Holds bytes beforehand to show that reading replaces the content and does not append to it.
    CBinaryData read(std::string("earlier"), true);
    ASSERT_TRUE(read.readFile(dir.file("data.bin")));
    EXPECT_EQ(bytes, read.toString());

    // A shorter write replaces the whole file.
    ASSERT_TRUE(CBinaryData(std::string("ab"), false).writeFile(dir.file("data.bin")));
    EXPECT_EQ("ab", dir.read("data.bin"));
    // An empty buffer still truncates the file. Reading that file back succeeds with an empty
    // buffer, so only the return value tells it from a failure.
    ASSERT_TRUE(CBinaryData().writeFile(dir.file("data.bin")));
    EXPECT_EQ("", dir.read("data.bin"));
    EXPECT_TRUE(read.readFile(dir.file("data.bin")));
    EXPECT_TRUE(read.isEmpty());

    EXPECT_FALSE(read.readFile(dir.file("missing.bin")));
    EXPECT_FALSE(read.readFile(dir.path()));
    EXPECT_TRUE(read.isEmpty());
    EXPECT_FALSE(CBinaryData(bytes, false).writeFile(dir.file("missing/data.bin")));
}

TEST(CBinaryData, ReadsOnlyRegularFilesUpToTheGivenSize)
{
    zvtest::TempDir dir;
    // Opening a fifo for reading normally waits for a writer, and this one has none, so a careless
    // open would hang the test.
    ASSERT_EQ(0, ::mkfifo(dir.file("fifo").c_str(), 0644));
    // The link is followed, and what counts is the type of its target, a device that never reaches
    // an end.
    ASSERT_EQ(0, ::symlink("/dev/zero", dir.file("zero").c_str()));
    dir.write("ten.bin", "0123456789");
    struct Row {
        std::string path;
        uint64_t maxSize;
        std::string error;
    };
    const Row rows[] = {
        // Neither blocks nor reads without end.
        {dir.file("fifo"), UINT32_MAX, " is not a regular file"},
        {dir.file("zero"), UINT32_MAX, " is not a regular file"},
        {dir.file("ten.bin"), 9, " is larger than 9 bytes"},
        {dir.file("missing.bin"), UINT32_MAX, " cannot be opened: No such file or directory"},
    };
    for (const Row& row : rows) {
        CBinaryData buffer(std::string("earlier"), true);
        std::string error;
        EXPECT_FALSE(buffer.readFile(row.path, row.maxSize, &error)) << row.path;
        EXPECT_EQ(row.path + row.error, error);
        EXPECT_TRUE(buffer.isEmpty());
    }
    CBinaryData ten;
    // The limit is inclusive: ten bytes pass with a limit of 10 and are refused above with 9.
    ASSERT_TRUE(ten.readFile(dir.file("ten.bin"), 10));
    EXPECT_EQ("0123456789", ten.toString());
}

TEST(CBinaryData, RefusesAFileLargerThanItsSizeField)
{
    zvtest::TempDir dir;
    // A sparse file one byte past the 32-bit size field takes no disk space.
    if (!dir.writeSparse("huge.bin", (uint64_t(1) << 32) + 1))
        GTEST_SKIP() << "no sparse files here";
    // Cut to 32 bits, the size 2^32 + 1 would become 1 and the file would pass for a single byte.
    // It has to be refused before the size is narrowed.
    CBinaryData buffer(std::string("earlier"), true);
    EXPECT_FALSE(buffer.readFile(dir.file("huge.bin")));
    EXPECT_TRUE(buffer.isEmpty());
}

// The bytes go straight into storage of the file's size: a file is read
// at its size, not at three times it.
TEST(CBinaryData, ReadsAFileIntoStorageOfItsSize)
{
    if (!zvtest::PEAK_GROWTH_MEASURED)
        GTEST_SKIP() << "the address sanitizer's allocator keeps what is freed";
    zvtest::TempDir dir;
    const uint32_t size = 64 << 20;
    if (!dir.writeSparse("zeros.bin", size))
        GTEST_SKIP() << "no sparse files here";
    const size_t grown = zvtest::peakGrowthOf([&] {
        CBinaryData buffer;
        // A failed or short read ends the process with status 2, so that it cannot pass as a low
        // memory figure.
        if (!buffer.readFile(dir.file("zeros.bin")) || buffer.getSize() != size)
            _exit(2);
    });
    // The bound is 72 MB for a 64 MB file. A second full copy would need 128 MB and fail.
    EXPECT_LT(grown, size + (size_t(8) << 20)) << "peak growth " << (grown >> 20) << " MB";
}
