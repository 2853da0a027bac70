/*
 * Reads rankings from wire values, writes them back and compares both forms as text. A ranking is
 * an array of two lists, the columns and the rows, and a row is a username with a score. Malformed
 * input is tested for the exact error and for what remains in the object afterwards, since a
 * failed read does not restore the earlier content. The rest covers index checks, merging of
 * repeated names and the debug table.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/ksstatsclient/ranking.h"
#include "tests/support/wire_values.h"

using namespace KSStatsClient;
using zvtest::thrownStatsError;
using zvtest::W;
using zvtest::wireText;

namespace
{

// The number in front is the error code, which thrownStatsError puts before the message: 4 for a
// malformed value, 1 for a bad index below.
const std::string RANKING_ERROR = "4 KSStatsClient::CRanking::fromTXmlRpcValue() - Incorrect xmlrpc value";
const std::string POSITION_ERROR = "4 KSStatsClient::CRankingPosition::fromTXmlRpcValue() - Incorrect xmlrpc value";
const std::string INDEX_ERROR = "1 [ KSStatsClient::CVectorWrapper::operator[] ] - \"index\" fuera de rango";

} // namespace

TEST(CRanking, ReadsColumnsAndRowsInOrder)
{
    CRanking ranking;
    ranking.fromXmlRpcValue(W{W{W{"score"}}, W{W{"ann", W{W{"x", 12, 0.0, "score"}}}, W{"bob", W{}}}});
    ASSERT_EQ(1u, ranking.countIndicators());
    EXPECT_EQ("score", ranking.getIndicatorAt(0).getName());
    ASSERT_EQ(2u, ranking.countRankingPositions());
    EXPECT_EQ("ann", ranking.getRankingPositionAt(0).getUsername());
    EXPECT_EQ(12, ranking.getRankingPositionAt(0)[0].getValueInteger());
    EXPECT_EQ("bob", ranking.getRankingPositionAt(1).getUsername());
    EXPECT_EQ(0u, ranking.getRankingPositionAt(1).size());

    // The written form is read into a fresh object and written again, so a field lost in either
    // direction shows as a difference.
    CRanking back;
    back.fromXmlRpcValue(ranking.toXmlRpcValue());
    EXPECT_EQ(wireText(ranking.toXmlRpcValue()), wireText(back.toXmlRpcValue()));

    CRanking empty;
    empty.fromXmlRpcValue(W{W{}, W{}});
    EXPECT_EQ(0u, empty.countIndicators());
    EXPECT_EQ(0u, empty.countRankingPositions());
    EXPECT_EQ(wireText(W{W{}, W{}}), wireText(empty.toXmlRpcValue()));
}

TEST(CRanking, MalformedValuesKeepTheElementsReadBefore)
{
    struct Case {
        W value;
        std::string error;
        unsigned int columns;
        unsigned int rows;
    };
    // The last two numbers count what was read before the error. Columns come first: a bad second
    // column leaves 1 and 0, while a bad second row after one good column leaves 1 and 1.
    const Case cases[] = {
        {W{W{}}, RANKING_ERROR, 0, 0},
        {W{W{}, W{}, W{}}, RANKING_ERROR, 0, 0},
        {W{W{}, "x"}, RANKING_ERROR, 0, 0},
        {W("x"), RANKING_ERROR, 0, 0},
        {W{W{W{"s"}, W{"a", "b"}}, W{W{"ann", W{}}}},
         "4 KSStatsClient::CIndicator::fromTXmlRpcValue() - Incorrect (4) xmlrpc value", 1, 0},
        {W{W{W{"s"}}, W{W{"ann", W{}}, W{"bob"}}}, POSITION_ERROR, 1, 1},
        {W{W{}, W{W{"ann", "x"}}}, POSITION_ERROR, 0, 0},
        {W{W{}, W{W{1, W{}}}}, POSITION_ERROR, 0, 0},
        {W{W{}, W{W{"ann", W{W{"x", 1}}}}}, "4 KSStatsClient::CValue::fromTXmlRpcValue() - Incorrect (4) xmlrpc value",
         0, 0},
    };
    for (const Case& c : cases) {
        CRanking ranking;
        // This column is gone after every case, even when the outer shape is wrong, so reading
        // empties the ranking before it checks anything.
        ranking.addIndicator(CIndicator("old"));
        EXPECT_EQ(c.error, thrownStatsError([&] { ranking.fromXmlRpcValue(c.value); })) << wireText(c.value);
        EXPECT_EQ(c.columns, ranking.countIndicators()) << wireText(c.value);
        EXPECT_EQ(c.rows, ranking.countRankingPositions()) << wireText(c.value);
    }
}

TEST(CRanking, IndexChecksAndEmptyColumns)
{
    CRanking ranking;
    EXPECT_EQ(INDEX_ERROR, thrownStatsError([&] { ranking.getIndicatorAt(0); }));
    ranking.addRankingPosition(CRankingPosition("ann"));
    ranking.addRankingPosition(CRankingPosition("ann")); // no duplicate test
    EXPECT_EQ(2u, ranking.countRankingPositions());
    const CRanking& constant = ranking;
    // An index equal to the count is the first one refused, also through a const reference.
    EXPECT_EQ(INDEX_ERROR, thrownStatsError([&] { constant.getRankingPositionAt(constant.countRankingPositions()); }));

    // An empty column is written as an empty array, which no reader takes back.
    ranking.addIndicator(CIndicator(""));
    CRanking back;
    EXPECT_EQ("4 KSStatsClient::CIndicator::fromTXmlRpcValue() - Incorrect (4) xmlrpc value",
              thrownStatsError([&] { back.fromXmlRpcValue(ranking.toXmlRpcValue()); }));
}

TEST(CRankingPosition, ValuesMergeRepeatedNames)
{
    // The third value has the name of the first and takes over its place: score becomes 3 and 0.5
    // at index 0, time stays at index 1, and two values remain of three.
    CRankingPosition row(W{"ann", W{W{"", 1, 0.0, "score"}, W{"", 2, 0.0, "time"}, W{"", 3, 0.5, "score"}}});
    EXPECT_EQ("ann", row.getUsername());
    ASSERT_EQ(2u, row.size());
    EXPECT_EQ(3, row.findByIndicatorName("score")->getValueInteger());
    EXPECT_EQ(0.5, row[0].getValueFloat());
    EXPECT_EQ(wireText(W{"ann", W{W{"", 3, 0.5, "score"}, W{"", 2, 0.0, "time"}}}), wireText(row.toXmlRpcValue()));

    // Only the values were bad: the username stays.
    EXPECT_NE("no exception", thrownStatsError([&] { row.fromXmlRpcValue(W{"bob", W{W{1}}}); }));
    EXPECT_EQ("bob", row.getUsername());
    // Clearing a row resets the username as well as the values.
    row.clear();
    EXPECT_EQ("", row.getUsername());
    EXPECT_EQ(0u, row.size());
}

TEST(CRanking, DebugTable)
{
    CRanking ranking;
    ranking.addIndicator(CIndicator("a"));
    ranking.addIndicator(CIndicator("b"));
    std::ostringstream header;
    header << ranking;
    EXPECT_EQ(
        "player\t|\ta [] (NOS, NOS)\t|\tb [] (NOS, NOS)\n--------|-----------------------|-----------------------",
        header.str());

    // Reading replaces the columns a and b. In the table, a row without values ends after its
    // name, with no separators for the missing cells, and no line end follows the last row.
    ranking.fromXmlRpcValue(W{W{W{"s"}}, W{W{"ann", W{W{"x", 12, 0.5, "s"}}}, W{"bob", W{}}}});
    std::ostringstream table;
    table << ranking;
    EXPECT_EQ("player\t|\ts [] (NOS, NOS)\n--------|-----------------------\nann\t|\t<\"x\", 12, 0.5>\nbob",
              table.str());
}
