/*
 * Tests the encrypted container of CBinaryData, which is a 32-byte HMAC-SHA256 followed by the
 * cipher text, either raw or as base64. Two helpers, seal and open, wrap both directions. They are
 * checked against stored openssl vectors, against each other, and with wrong keys, altered texts
 * and short input. A container that cannot be opened gives null, while a programming error throws
 * a text.
 */
#include <gtest/gtest.h>

#include "platform/kscommon/binary_data.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thrown_text.h"

using KSCommon::CBinaryData;
using KSCommon::EHF_NONE;
using KSCommon::EHF_SHA256;
using zvtest::thrownText;

namespace
{

// Vectors made with the openssl command line by tools/make_option_vectors.sh.
const struct {
    const char* file;
    const char* key;
} VECTORS[] = {
    {"options_key5.enc", "clave"},                                     // key completed with fill bytes
    {"options_key20.enc", "veinte-bytes-de-clav"},                     // counter block cut, key completed
    {"options_key40.enc", "una clave de cuarenta bytes, sin relleno"}, // both cut, HMAC over all 40
};

// EXPECT is used because ASSERT cannot leave a function that returns a value. A missing file
// therefore yields an empty string, and callers have to notice that themselves.
std::string fixture(const std::string& name)
{
    CBinaryData bytes;
    EXPECT_TRUE(bytes.readFile(zvtest::sourcePath("tests/platform/fixtures/" + name))) << name;
    return bytes.toString();
}

// Both buffers are views on the caller's strings, which outlive the call. The result is null when
// the container is refused, so test it before use.
std::unique_ptr<CBinaryData> open(const std::string& stored, const std::string& key, bool base64 = true)
{
    CBinaryData keyBytes(key, false);
    return CBinaryData(stored, false).decryptSymmetricallyWithHMAC(EHF_SHA256, &keyBytes, base64);
}

std::string seal(const std::string& plain, const std::string& key, bool base64 = true)
{
    CBinaryData keyBytes(key, false);
    return CBinaryData(plain, false).encryptSymmetricallyWithHMAC(EHF_SHA256, &keyBytes, base64)->toString();
}

} // namespace

TEST(EncryptedContainer, MatchesIndependentOpensslVectors)
{
    const std::string plain = fixture("options_plain.xml");
    ASSERT_FALSE(plain.empty());
    for (const auto& vector : VECTORS) {
        const std::string stored = fixture(vector.file);
        std::unique_ptr<CBinaryData> opened = open(stored, vector.key);
        // Stops the test here, because the next line dereferences the pointer.
        ASSERT_TRUE(opened) << vector.file;
        EXPECT_EQ(plain, opened->toString()) << vector.file;
        // Counter mode with a fixed counter block is deterministic.
        EXPECT_EQ(stored, seal(plain, vector.key)) << vector.file;
    }
}

TEST(EncryptedContainer, RawFormIsHmacThenCipherText)
{
    const std::string plain("some text\0with a zero", 21);
    std::string raw = seal(plain, "clave", false);
    // 32 bytes of MAC and 21 of cipher text make 53: the cipher adds no padding.
    ASSERT_EQ(32 + plain.size(), raw.size());
    CBinaryData key(std::string("clave"), true);
    CBinaryData cipher(raw.substr(32), true);
    // The MAC covers the cipher text and not the plain text, so it can be checked before anything
    // is decrypted.
    EXPECT_EQ(raw.substr(0, 32), cipher.calculeHMAC(EHF_SHA256, &key)->toString());
    EXPECT_EQ(plain, cipher.decryptSymmetrically(&key)->toString());
    EXPECT_EQ(plain, open(raw, "clave", false)->toString());
    // The same bytes read as base64 must be refused, since the form is not detected but told by
    // the caller.
    EXPECT_EQ(nullptr, open(raw, "clave", true));
}

TEST(EncryptedContainer, WrongKeyTamperingAndShortTextsGiveNull)
{
    const std::string stored = fixture("options_key5.enc");
    // Keys that differ in the last letter, are one longer or are one shorter.
    EXPECT_EQ(nullptr, open(stored, "clavf"));
    EXPECT_EQ(nullptr, open(stored, "clave "));
    EXPECT_EQ(nullptr, open(stored, "clav"));

    // Every single-letter change anywhere in the text breaks the MAC.
    for (size_t at = 0; at + 2 < stored.size(); at += 37) {
        std::string altered = stored;
        // The replacement always differs from the letter it replaces. The loop samples every 37th
        // position and leaves out the last two characters, where base64 padding may stand.
        altered[at] = altered[at] == 'A' ? 'B' : 'A';
        EXPECT_EQ(nullptr, open(altered, "clave")) << at;
    }
    EXPECT_EQ(nullptr, open(stored.substr(0, stored.size() - 8), "clave"));
    EXPECT_EQ(nullptr, open(fixture("options_plain.xml"), "clave"));

    // Characters outside the alphabet are skipped.
    std::string spaced = stored;
    // The later position goes first, so the second insertion does not change where this one lands.
    spaced.insert(40, "\n");
    spaced.insert(10, " \r\n");
    EXPECT_TRUE(open(spaced, "clave"));

    // 32 characters or fewer are refused before decoding; more characters
    // that decode to 32 bytes or fewer after decoding.
    EXPECT_EQ(nullptr, open(std::string(32, 'A'), "clave"));
    // 40 letters of 6 bits give 30 bytes, fewer than the MAC alone needs.
    EXPECT_EQ(nullptr, open(std::string(40, 'A'), "clave"));
    // 44 letters give 33 bytes, enough for a MAC and one cipher byte, so here it is the MAC that
    // does not match.
    EXPECT_EQ(nullptr, open(std::string(44, 'A'), "clave"));
    // None of these characters is in the alphabet, so nothing is left after decoding.
    EXPECT_EQ(nullptr, open(std::string(60, '!'), "clave"));
    EXPECT_EQ(nullptr, open("", "clave"));
    // In raw form 32 bytes are a MAC with no cipher text behind it.
    EXPECT_EQ(nullptr, open(std::string(32, 'x'), "clave", false));
    // A one-byte plain text is the shortest container.
    EXPECT_EQ("x", open(seal("x", "clave"), "clave")->toString());
}

TEST(EncryptedContainer, RoundTripKeepsEveryByteForManyKeyLengths)
{
    // 7 shares no factor with 256, so the first 256 steps already produce every byte value, zero
    // included.
    std::string plain;
    for (int i = 0; i < 300; ++i)
        plain += static_cast<char>(i * 7);
    // Lengths on both sides of 16 and 32, where keys start to be cut instead of completed for
    // parts of the cipher.
    for (size_t keyLength : {1u, 5u, 15u, 16u, 17u, 31u, 32u, 33u, 64u}) {
        std::string key(keyLength, 'k');
        key[0] = 'K';
        std::string stored = seal(plain, key);
        ASSERT_TRUE(open(stored, key)) << keyLength;
        EXPECT_EQ(plain, open(stored, key)->toString()) << keyLength;
        // A long key is cut for the cipher, so the extra byte may change nothing there; the MAC,
        // which takes the whole key, has to tell the two apart.
        EXPECT_EQ(nullptr, open(stored, key + "x")) << keyLength;
    }
}

TEST(EncryptedContainer, ProgrammingErrorsThrowTheirTexts)
{
    CBinaryData data(std::string("data"), true);
    CBinaryData key(std::string("k"), true);
    EXPECT_EQ(0u, CBinaryData::getHMACSize(EHF_NONE));
    EXPECT_EQ(32u, CBinaryData::getHMACSize(EHF_SHA256));
    // A value that no enumerator has, to reach the branch for unknown functions.
    const auto invalid = static_cast<KSCommon::EHashFunction>(7);
    EXPECT_EQ("KSCommon::CBinaryData::getHMACSize() - Invalid hash function",
              thrownText([&] { CBinaryData::getHMACSize(invalid); }));
    // Both arguments are wrong here, and the null key is the one reported, so it is checked first.
    EXPECT_EQ("KSCommon::CBinaryData::calculeHMAC() - \"key==NULL\"",
              thrownText([&] { data.calculeHMAC(EHF_NONE, nullptr); }));
    EXPECT_EQ("KSCommon::CBinaryData::calculeHMAC() - \"ehf==EHF_NONE\"",
              thrownText([&] { data.calculeHMAC(EHF_NONE, &key); }));
    EXPECT_EQ("KSCommon::CBinaryData::calculeHMAC() - Invalid hash function",
              thrownText([&] { data.calculeHMAC(invalid, &key); }));
    EXPECT_EQ("KSCommon::CBinaryData::encryptSymmetrically() - \"key==NULL\"",
              thrownText([&] { data.encryptSymmetrically(nullptr); }));
    EXPECT_EQ("KSCommon::CBinaryData::decryptSymmetrically() - \"key==NULL\"",
              thrownText([&] { data.decryptSymmetrically(nullptr); }));
    // A container always carries a MAC.
    EXPECT_EQ("KSCommon::CBinaryData::calculeHMAC() - \"ehf==EHF_NONE\"",
              thrownText([&] { data.decryptSymmetricallyWithHMAC(EHF_NONE, &key, false); }));
}
