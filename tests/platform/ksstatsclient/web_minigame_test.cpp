/*
 * Checks how a CWebMinigame travels to and from a flat XML-RPC array of thirteen items, and how a
 * CWebMinigameList does the same for an array of such records. Helpers build one good record in
 * both forms, as an object and as a wire value, so that a test can replace a single position and
 * compare the error text or the wireText output. The number in parentheses in an error message
 * tells which check refused the record. The tests also fix what is left in the object after a
 * refused read, which differs between a record and a list.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/ksstatsclient/web_minigame.h"
#include "platform/ksstatsclient/web_minigame_list.h"
#include "tests/support/wire_values.h"

using namespace KSStatsClient;
using zvtest::thrownStatsError;
using zvtest::W;
using zvtest::wireText;

namespace
{

// Only the start of the message: a test appends the check number and the closing words.
const std::string RECORD_ERROR = "4 KSStatsClient::CWebMinigame::fromTXmlRpcValue() - Incorrect (";

// Holds the same thirteen values as recordWith(-1, 0), with the platform as an enum instead of its
// text. ReadsAndWritesThirteenItems compares the two forms, so change both together.
CWebMinigame fullRecord()
{
    return CWebMinigame("Zarvo", "desc", "zarvo", 1, 2, KSCommon::EP_LINUX_I386, "dll", "zarvo.xml", "hash", 100,
                        "2026-01-01", "log", 7);
}

// A well-formed record array with one position replaced.
W recordWith(int position, const W& item)
{
    // position must lie between -1 and 12: a negative one leaves the record whole and item unused,
    // and a larger one would write past the end of items.
    W items[] = {"Zarvo", "desc", "zarvo", 1, 2, "linux-i386", "dll", "zarvo.xml", "hash", 100, "2026-01-01", "log", 7};
    if (position >= 0)
        items[position] = item;
    W record{};
    for (const W& i : items)
        XmlRpc::append(record.value, i.value);
    return record;
}

} // namespace

TEST(CWebMinigame, ReadsAndWritesThirteenItems)
{
    CWebMinigame record(recordWith(-1, 0));
    EXPECT_EQ("Zarvo", record.getName());
    EXPECT_EQ("zarvo", record.getCodename());
    EXPECT_EQ(2u, record.getMinor());
    EXPECT_EQ(KSCommon::EP_LINUX_I386, record.getPlatform());
    EXPECT_EQ("dll", record.getDllHash());
    EXPECT_EQ("hash", record.getHash());
    EXPECT_EQ(100, record.getSize());
    EXPECT_EQ(7u, record.getDownloads());
    EXPECT_TRUE(record.hasValidInfo());
    EXPECT_EQ(wireText(recordWith(-1, 0)), wireText(record.toXmlRpcValue()));
    EXPECT_EQ(wireText(fullRecord().toXmlRpcValue()), wireText(record.toXmlRpcValue()));

    // The invalid download count travels as -1 and comes back unsigned.
    CWebMinigame invalid(recordWith(12, -1));
    EXPECT_EQ(0xFFFFFFFFu, invalid.getDownloads());
    EXPECT_EQ(wireText(recordWith(12, -1)), wireText(invalid.toXmlRpcValue()));
}

TEST(CWebMinigame, MalformedValues)
{
    // One item short, as fourteen is one item too long: both sides of the only accepted count.
    W twelve{"a", "b", "c", 1, 2, "linux-i386", "d", "e", "f", 1, "g", "h"};
    W fourteen = recordWith(-1, 0);
    XmlRpc::append(fourteen.value, W("x"));
    struct Case {
        W value;
        int check;
    };
    // Check 1 stands for a wrong shape or count, 2 for something other than an int where an int
    // belongs, 3 for something other than a string where a string belongs, and 4 for an unknown
    // platform text. The match is exact: a trailing blank is enough to fail.
    const Case cases[] = {
        {twelve, 1},
        {fourteen, 1},
        {zvtest::structItem(), 1},
        {W("x"), 1},
        {recordWith(9, "1"), 2},
        {recordWith(12, 0.5), 2},
        {recordWith(0, 5), 3},
        {recordWith(5, 0), 3},
        // A platform text that names no platform is a wrong value like any other.
        {recordWith(5, "linux-i386 "), 4},
        {recordWith(5, "plan9"), 4},
    };
    for (const Case& c : cases) {
        // Each case starts from a filled record, so the empty name, the size of -1 and the
        // 0xFFFFFFFF numbers below can only come from the failed read: it resets the record and
        // does not keep the old values.
        CWebMinigame record = fullRecord();
        EXPECT_EQ(RECORD_ERROR + std::to_string(c.check) + ") xmlrpc value",
                  thrownStatsError([&] { record.fromXmlRpcValue(c.value); }))
            << wireText(c.value);
        EXPECT_EQ("", record.getName());
        EXPECT_EQ(-1, record.getSize());
        EXPECT_EQ(0xFFFFFFFFu, record.getDownloads());
        EXPECT_EQ(0xFFFFFFFFu, record.getMajor());
    }
    // The lower position decides: an int at 0 and a string at 3.
    W lowerFirst{5, "desc", "zarvo", "1", 2, "linux-i386", "dll", "zarvo.xml", "hash", 100, "d", "log", 7};
    CWebMinigame record = fullRecord();
    // The string at 3 alone would give check 2. The answer is 3, so the items are checked by
    // position and not by the number of the check.
    EXPECT_EQ(RECORD_ERROR + "3) xmlrpc value", thrownStatsError([&] { record.fromXmlRpcValue(lowerFirst); }));
}

TEST(CWebMinigame, Validity)
{
    CWebMinigame record = fullRecord();
    EXPECT_TRUE(record.hasValidInfo());
    // A size of -1 makes the record invalid, while bare below stays valid with size 0, no date, no
    // log and the invalid download count.
    CWebMinigame noSize("Zarvo", "desc", "zarvo", 1, 2, KSCommon::EP_LINUX_I386, "dll", "zarvo.xml", "hash", -1, "r",
                        "l", 7);
    EXPECT_FALSE(noSize.hasValidInfo());
    CWebMinigame bare("Zarvo", "desc", "zarvo", 1, 2, KSCommon::EP_LINUX_I386, "dll", "zarvo.xml", "hash", 0, "", "",
                      0xFFFFFFFFu);
    EXPECT_TRUE(bare.hasValidInfo());

    // With false the call keeps the identity (name, codename, version, DLL hash, option file) and
    // resets the rest; with true it resets the identity as well.
    record.setInvalidInfo(false);
    EXPECT_EQ("Zarvo", record.getName());
    EXPECT_EQ("zarvo", record.getCodename());
    EXPECT_EQ(1u, record.getMajor());
    EXPECT_EQ("dll", record.getDllHash());
    EXPECT_EQ("zarvo.xml", record.getDefaultOptionFile());
    EXPECT_EQ("", record.getDescription());
    EXPECT_EQ("", record.getHash());
    EXPECT_EQ(-1, record.getSize());
    EXPECT_FALSE(record.hasValidInfo());
    record.setInvalidInfo(true);
    EXPECT_EQ("", record.getName());
    EXPECT_EQ(0xFFFFFFFFu, record.getMinor());
}

TEST(CWebMinigame, DebugText)
{
    CWebMinigame record("n", "d", "c", 1, 2, KSCommon::EP_LINUX_I386, "h", "o", "x", -1, "r", "l", 3);
    std::ostringstream identity;
    // The cast picks the operator of the base class, whose text the record's output embeds after
    // m_mid. Taking it from there keeps this test free of the base class's format.
    identity << static_cast<const KSCommon::CMinigameID&>(record);
    std::ostringstream out;
    out << record;
    // The size of -1 is printed as an unsigned 32-bit number, hence 4294967295.
    EXPECT_EQ("{\n\tm_mid =\n" + identity.str() +
                  "\n\tm_description = d\n\tm_hash = x\n\tm_size = 4294967295\n\tm_release_date = r\n"
                  "\tm_changelog = l\n\tm_downloads = 3\n}",
              out.str());
}

TEST(CWebMinigameList, ReadsRecordsInOrder)
{
    CWebMinigameList list;
    list.fromXmlRpcValue(W{recordWith(0, "a"), recordWith(0, "b")});
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ("a", list[0].getName());
    EXPECT_EQ("b", list[1].getName());
    EXPECT_EQ(wireText(W{recordWith(0, "a"), recordWith(0, "b")}), wireText(list.toXmlRpcValue()));

    // Reading replaces the two old records and does not append to them.
    list.fromXmlRpcValue(W{});
    EXPECT_TRUE(list.empty());
    // One record is put in first, so that the empty list afterwards shows that a value that is no
    // array still clears the old content.
    list.push_back(fullRecord());
    EXPECT_EQ("4 KSStatsClient::CWebMinigameList::fromTXmlRpcValue() - Incorrect xmlrpc value",
              thrownStatsError([&] { list.fromXmlRpcValue(W(3)); }));
    EXPECT_TRUE(list.empty());
    // The second record has text at position 4, where an int belongs. Its own message passes
    // through the list unchanged, and the record read before it stays in the list.
    EXPECT_EQ(RECORD_ERROR + "2) xmlrpc value", thrownStatsError([&] {
                  list.fromXmlRpcValue(W{recordWith(0, "a"), recordWith(4, "x")});
              }));
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ("a", list[0].getName());
}
