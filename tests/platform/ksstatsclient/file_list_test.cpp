/*
 * Checks a file list and its entries as XML-RPC values, and the list's printed form. An entry is
 * four items (path, URL, hash, size); a list is a base URL, a hash name and an array of such
 * entries, each of which is parsed by the entry's own reader. A failed read does not restore the
 * old contents here, and the tests pin what remains after each kind of failure.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/ksstatsclient/file_list.h"
#include "tests/support/thrown_text.h"
#include "tests/support/wire_values.h"

using namespace KSStatsClient;
using zvtest::thrownStatsError;
using zvtest::W;
using zvtest::wireText;

namespace
{

// The two texts differ only in the class name, which shows whether an entry or the list around it
// was rejected.
const std::string FILE_ERROR = "4 KSStatsClient::SFile::fromTXmlRpcValue() - Incorrect xmlrpc value";
const std::string LIST_ERROR = "4 KSStatsClient::SFileList::fromTXmlRpcValue() - Incorrect xmlrpc value";

} // namespace

TEST(SFile, ReadsAndWritesFourItems)
{
    const W wire{"data/a.png", "a.png", "0f", 12};
    SFile file(wire);
    EXPECT_EQ("data/a.png", file.path);
    EXPECT_EQ("a.png", file.url);
    EXPECT_EQ("0f", file.hash);
    EXPECT_EQ(12, file.size);
    EXPECT_EQ(wireText(wire), wireText(file.toXmlRpcValue()));

    // A size sent as a string, three items, five items, and a bare string.
    const W malformed[] = {W{"p", "u", "h", "12"}, W{"p", "u", "h"}, W{"p", "u", "h", 1, 2}, W("p")};
    for (const W& value : malformed) {
        SFile entry(wire);
        EXPECT_EQ(FILE_ERROR, thrownStatsError([&] { entry.fromXmlRpcValue(value); })) << wireText(value);
        // The entry started with valid data from the wire value, so empty fields show that a
        // failed read clears it.
        EXPECT_EQ("", entry.path);
        EXPECT_EQ("", entry.hash);
        EXPECT_EQ(0, entry.size);
    }
}

TEST(SFileList, ReadsAndWritesItsEntries)
{
    SFileList list;
    // The second size is negative to show that sizes are signed and pass through unchanged.
    const W wire{"http://b/", "sha256", W{W{"a", "ua", "01", 1}, W{"b", "ub", "02", -2}}};
    list.fromXmlRpcValue(wire);
    EXPECT_EQ("http://b/", list.base_url);
    EXPECT_EQ(KSCommon::EHF_SHA256, list.hash_function);
    ASSERT_EQ(2u, list.files.size());
    EXPECT_EQ("b", list.files[1].path);
    EXPECT_EQ(-2, list.files[1].size);
    EXPECT_EQ(wireText(wire), wireText(list.toXmlRpcValue()));

    SFileList upper;
    upper.fromXmlRpcValue(W{"b", "SHA256", W{}});
    EXPECT_EQ(KSCommon::EHF_NONE, upper.hash_function);
    // EHF_NONE is written as an empty name, so the unrecognised "SHA256" does not survive a round
    // trip.
    EXPECT_EQ(wireText(W{"b", "", W{}}), wireText(upper.toXmlRpcValue()));
}

TEST(SFileList, MalformedValues)
{
    SFileList list;
    list.base_url = "b";
    list.hash_function = KSCommon::EHF_SHA256;
    // Puts one entry in the list, so that the emptiness check below can show the failed read
    // dropped it.
    list.fromXmlRpcValue(W{"b", "sha256", W{W{"a", "u", "h", 1}}});
    EXPECT_EQ(LIST_ERROR, thrownStatsError([&] { list.fromXmlRpcValue(W{"c", ""}); }));
    // With too few items the base URL and hash function keep their old values, yet the entries are
    // already gone.
    EXPECT_EQ("b", list.base_url);
    EXPECT_EQ(KSCommon::EHF_SHA256, list.hash_function);
    EXPECT_TRUE(list.files.empty());
    EXPECT_EQ(LIST_ERROR, thrownStatsError([&] { list.fromXmlRpcValue(W{"c", "", "files"}); }));

    // The second of three entries is one item short. Entries are stored as they are parsed, so "a"
    // stays, "c" is never reached, and the base URL has already changed.
    EXPECT_EQ(FILE_ERROR, thrownStatsError([&] {
                  list.fromXmlRpcValue(W{"c", "", W{W{"a", "u", "h", 1}, W{"b", "u", "h"}, W{"c", "u", "h", 3}}});
              }));
    ASSERT_EQ(1u, list.files.size());
    EXPECT_EQ("a", list.files[0].path);
    EXPECT_EQ("c", list.base_url);

    // 5 is outside the known hash functions, so writing throws from the name conversion. That
    // message has no leading number, hence thrownText here.
    list.hash_function = static_cast<KSCommon::EHashFunction>(5);
    EXPECT_EQ("KSCommon::hashFunctionToString() - Invalid hash function",
              zvtest::thrownText([&] { list.toXmlRpcValue(); }));
}

TEST(SFileList, DebugText)
{
    SFileList list;
    list.fromXmlRpcValue(W{"b", "sha256", W{W{"p", "u", "h", -3}}});
    std::ostringstream out;
    out << list;
    EXPECT_EQ("{\n\tbase_url = b\n\thash_function = sha256\n\t{\n\t\tpath = p\n\t\turl = u\n\t\thash = h\n"
              "\t\tsize = -3\n\t}\n}",
              out.str());
}
