/*
 * Checks SHA-256 digests from CHash by two routes: static calls that hash a buffer or a file in
 * one go, and an object fed piece by piece. Both are held against the same known digests, so they
 * must agree. The static calls answer bad input with an empty string, the object with a null
 * digest. The last test also bounds the memory that hashing a big file takes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kscommon/hash.h"
#include "tests/support/peak_memory.h"
#include "tests/support/temp_dir.h"

using KSCommon::CBinaryData;
using KSCommon::CHash;

namespace
{
const char* const SHA256_ABC = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const char* const SHA256_EMPTY = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
} // namespace

TEST(CHash, Sha256DigestsOfDataAndFiles)
{
    CBinaryData abc(std::string("abc"), true);
    EXPECT_EQ(SHA256_ABC, CHash::stringHashFromData(KSCommon::EHF_SHA256, &abc));
    CBinaryData empty;
    // Empty data still has a digest; only a missing buffer or EHF_NONE gives the empty string.
    EXPECT_EQ(SHA256_EMPTY, CHash::stringHashFromData(KSCommon::EHF_SHA256, &empty));
    EXPECT_EQ("", CHash::stringHashFromData(KSCommon::EHF_NONE, &abc));
    EXPECT_EQ("", CHash::stringHashFromData(KSCommon::EHF_SHA256, nullptr));

    zvtest::TempDir dir;
    dir.write("abc.txt", "abc");
    EXPECT_EQ(SHA256_ABC, CHash::stringHashFromFile(KSCommon::EHF_SHA256, dir.file("abc.txt")));
    EXPECT_EQ("", CHash::stringHashFromFile(KSCommon::EHF_SHA256, dir.file("missing.txt")));
    EXPECT_TRUE(CHash::testFile(KSCommon::EHF_SHA256, dir.file("abc.txt"), SHA256_ABC));
    // The digest is the right one, but the comparison is case-sensitive and the computed text is
    // in lower case.
    EXPECT_FALSE(CHash::testFile(KSCommon::EHF_SHA256, dir.file("abc.txt"),
                                 "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"));
}

TEST(CHash, IncrementalFeedingAndRestart)
{
    CBinaryData a(std::string("a"), true);
    CBinaryData bc(std::string("bc"), true);
    CHash hash(KSCommon::EHF_SHA256);
    hash.update(&a);
    hash.update(nullptr);
    // calcule feeds its argument and then finishes, so "a" followed by "bc" must give the digest
    // of "abc"; the null update in between adds nothing.
    std::unique_ptr<CBinaryData> digest = hash.calcule(&bc);
    ASSERT_TRUE(digest);
    EXPECT_EQ(32u, digest->getSize());
    EXPECT_EQ(SHA256_ABC, digest->encodeToHex(false)->toString());
    // The engine started over: nothing fed since.
    EXPECT_EQ(SHA256_EMPTY, hash.finalize()->encodeToHex(false)->toString());

    CHash none(KSCommon::EHF_NONE);
    none.update(&a);
    EXPECT_EQ(nullptr, none.finalize());
    EXPECT_EQ(nullptr, none.calcule(&a));
    EXPECT_EQ(nullptr, hash.calcule(nullptr));
}

// A file is hashed through a small buffer, never read whole.
TEST(CHash, AFileOfAnySizeIsHashedInLittleMemory)
{
    zvtest::TempDir dir;
    const size_t size = 64 << 20;
    if (!dir.writeSparse("zeros.bin", size))
        GTEST_SKIP() << "no sparse files here";
    CBinaryData megabyte;
    megabyte.alloc(1 << 20, true);
    CHash hash(KSCommon::EHF_SHA256);
    // 64 rounds of 1 MiB make the 67108864 bytes of the file. The buffer has to hold zeros,
    // because the holes of a sparse file read as zeros.
    for (size_t fed = 0; fed < size; fed += megabyte.getSize())
        hash.update(&megabyte);
    const std::string expected = hash.finalize()->encodeToHex(false)->toString();

    // The expected digest is worked out beforehand, so the measured part is the file hashing
    // alone. A wrong digest leaves through _exit(2), which shows up below as SIZE_MAX.
    const size_t grown = zvtest::peakGrowthOf([&] {
        if (CHash::stringHashFromFile(KSCommon::EHF_SHA256, dir.file("zeros.bin")) != expected)
            _exit(2);
    });
    EXPECT_NE(SIZE_MAX, grown) << "a wrong digest";
    if (zvtest::PEAK_GROWTH_MEASURED) {
        EXPECT_LT(grown, size_t(8) << 20) << "peak growth " << (grown >> 20) << " MB";
    }
    // Neither a folder nor a FIFO is read (a FIFO would block).
    EXPECT_EQ("", CHash::stringHashFromFile(KSCommon::EHF_SHA256, dir.path()));
    ASSERT_EQ(0, ::mkfifo(dir.file("fifo").c_str(), 0644));
    EXPECT_EQ("", CHash::stringHashFromFile(KSCommon::EHF_SHA256, dir.file("fifo")));
}
