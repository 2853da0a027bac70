/*
 * Tests the value types that scores and rankings are built from, mostly by writing them to wire
 * values and reading them back. An indicator names a quantity, a value joins it to a text, an
 * integer and a double, and a score is a list of values; an ordering is a list of indicators, each
 * with a direction. The tests fix which shapes are accepted, which numbered check rejects the
 * others, and what an object holds after a failed read. They also show where lists merge equal
 * names and where they keep them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ksstatsclient/indicator.h"
#include "platform/ksstatsclient/indicator_ordenation.h"
#include "platform/ksstatsclient/ordenation_pair.h"
#include "platform/ksstatsclient/score.h"
#include "platform/ksstatsclient/value.h"
#include "tests/support/wire_values.h"

using namespace KSStatsClient;
using zvtest::thrownStatsError;
using zvtest::W;
using zvtest::wireText;

namespace
{

// Both prefixes stop at the bracket, and failure() adds the number of the check: with 3 the text
// ends in "Incorrect (3) xmlrpc value". The number tells which rule rejected the input.
const std::string INDICATOR_ERROR = "4 KSStatsClient::CIndicator::fromTXmlRpcValue() - Incorrect (";
const std::string VALUE_ERROR = "4 KSStatsClient::CValue::fromTXmlRpcValue() - Incorrect (";

std::string failure(const std::string& prefix, int check)
{
    return prefix + std::to_string(check) + ") xmlrpc value";
}

// A value that differs from others made here by name and integer alone, with the short form of the
// indicator.
CValue named(const std::string& name, int integer)
{
    return CValue("", integer, 0.0, CIndicator(name));
}

} // namespace

TEST(CIndicator, ConstructorsDecideTheState)
{
    struct Case {
        CIndicator indicator;
        int state;
        const char* wire;
    };
    // State 0 has no name, 1 has a name alone and 2 is the full form. The full form needs name,
    // info and two known types; if one of the last three is missing the indicator falls back to
    // state 1, and without a name to state 0. "STR" is not a type text for this constructor, so
    // that row ends in state 1.
    const Case cases[] = {
        {CIndicator(""), 0, ""},
        {CIndicator("num_games"), 1, "num_games"},
        {CIndicator("score", "info", CIndicator::EV_INTEGER, CIndicator::EV_FLOAT), 2, "score|info|integer|float"},
        {CIndicator("score", "", CIndicator::EV_INTEGER, CIndicator::EV_FLOAT), 1, "score"},
        {CIndicator("score", "info", CIndicator::EV_NONE, CIndicator::EV_FLOAT), 1, "score"},
        {CIndicator("", "info", CIndicator::EV_STRING, CIndicator::EV_FLOAT), 0, ""},
        {CIndicator("score", "info", "string", "float"), 2, "score|info|string|float"},
        {CIndicator("score", "info", "STR", "float"), 1, "score"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.state, c.indicator.getState()) << c.wire;
        XmlRpcValue wire = c.indicator.toXmlRpcValue();
        std::string items;
        for (size_t i = 0; i < XmlRpc::arraySize(wire); ++i)
            items += (i ? "|" : "") + XmlRpc::readString(XmlRpc::arrayItem(wire, i));
        EXPECT_EQ(c.wire, items);
        // An indicator in state 0 is written as an empty array, which the reader refuses, so there
        // is nothing to read back.
        if (c.state == 0)
            continue;
        CIndicator back(wire);
        EXPECT_EQ(c.indicator.getState(), back.getState()) << c.wire;
        EXPECT_EQ(c.indicator.getName(), back.getName());
        // For state 1 the wire held the name alone, so equality here also proves that the
        // constructor dropped an info or type it could not use.
        EXPECT_EQ(c.indicator.getInfo(), back.getInfo());
        EXPECT_EQ(c.indicator.getType1(), back.getType1());
        EXPECT_EQ(c.indicator.getType2(), back.getType2());
    }
}

TEST(CIndicator, FullFormReadsBothTypeSpellings)
{
    // The wire reader takes the short upper-case spelling as well as the long one, while the text
    // constructor tested above takes the long one alone.
    CIndicator shortSpelling(W{"n", "i", "STR", "FLO"});
    EXPECT_EQ(CIndicator::EV_STRING, shortSpelling.getType1());
    EXPECT_EQ(CIndicator::EV_FLOAT, shortSpelling.getType2());
    CIndicator longSpelling(W{"n", "i", "integer", "float"});
    EXPECT_EQ(CIndicator::EV_INTEGER, longSpelling.getType1());
    // Full even when the server's type texts name no type.
    CIndicator unknown(W{"n", "i", "Integer", "NOS"});
    EXPECT_EQ(2, unknown.getState());
    EXPECT_EQ(CIndicator::EV_NONE, unknown.getType1());
    EXPECT_EQ(CIndicator::EV_NONE, unknown.getType2());
}

TEST(CIndicator, TypeTexts)
{
    EXPECT_EQ("STR", CIndicator::fromEValueToString(CIndicator::EV_STRING));
    EXPECT_EQ("INT", CIndicator::fromEValueToString(CIndicator::EV_INTEGER));
    EXPECT_EQ("FLO", CIndicator::fromEValueToString(CIndicator::EV_FLOAT));
    // A number that is no enumerator still gives a text instead of an error.
    EXPECT_EQ("NOS", CIndicator::fromEValueToString(static_cast<CIndicator::EValue>(9)));
    EXPECT_EQ(CIndicator::EV_FLOAT, CIndicator::fromStringToEValue("float"));
    // The two conversions are not inverses: EV_FLOAT is written as FLO, but reading FLO gives
    // EV_NONE, because this function knows the long lower-case words and is case-sensitive.
    EXPECT_EQ(CIndicator::EV_NONE, CIndicator::fromStringToEValue("FLO"));
    EXPECT_EQ(CIndicator::EV_NONE, CIndicator::fromStringToEValue("String"));
    std::ostringstream out;
    out << CIndicator("score", "best", CIndicator::EV_INTEGER, CIndicator::EV_STRING);
    EXPECT_EQ("score [best] (INT, STR)", out.str());
}

TEST(CIndicator, MalformedValues)
{
    struct Case {
        W value;
        int check;
    };
    // The check numbers mean: 1 not an array, 2 a single item that is no text, 3 four items of
    // which one is no text, 4 a count other than one or four.
    const Case cases[] = {
        {W("name"), 1},   {zvtest::structItem(), 1},       {W{7}, 2},
        {W{W{"a"}}, 2},   {W{"a", "b", 3, "d"}, 3},        {W{}, 4},
        {W{"a", "b"}, 4}, {W{"a", "b", "c", "d", "e"}, 4},
    };
    for (const Case& c : cases) {
        CIndicator indicator("before", "info", CIndicator::EV_STRING, CIndicator::EV_STRING);
        EXPECT_EQ(failure(INDICATOR_ERROR, c.check), thrownStatsError([&] { indicator.fromXmlRpcValue(c.value); }))
            << wireText(c.value);
        // The earlier name is not kept: a failed read leaves the indicator empty.
        EXPECT_EQ(0, indicator.getState());
        EXPECT_EQ("", indicator.getName());
    }
}

TEST(CValue, RoundTripsWithEachIndicatorForm)
{
    const CValue values[] = {
        CValue("", 7, 0.0, CIndicator("num_games")),
        CValue("text", -2, 2.5, CIndicator("")),
        CValue("a", INT_MIN, -1e300, CIndicator("n", "i", CIndicator::EV_FLOAT, CIndicator::EV_INTEGER)),
    };
    // Three items for the value itself plus those of its indicator, which are placed in the same
    // array and not nested: one for a name (4), none when empty (3), four for the full form (7).
    const size_t items[] = {4, 3, 7};
    for (size_t k = 0; k < 3; ++k) {
        XmlRpcValue wire = values[k].toXmlRpcValue();
        EXPECT_EQ(items[k], XmlRpc::arraySize(wire));
        CValue back(wire);
        EXPECT_EQ(values[k].getValueString(), back.getValueString());
        EXPECT_EQ(values[k].getValueInteger(), back.getValueInteger());
        EXPECT_EQ(values[k].getValueFloat(), back.getValueFloat());
        EXPECT_EQ(wireText(values[k].getIndicator().toXmlRpcValue()), wireText(back.getIndicator().toXmlRpcValue()));
        EXPECT_EQ(values[k].getIndicator().getType1(), back.getIndicator().getType1());
    }
    EXPECT_EQ(wireText(W{"", 7, 0.0, "num_games"}), wireText(values[0].toXmlRpcValue()));
}

TEST(CValue, MalformedValues)
{
    struct Case {
        W value;
        std::string error;
    };
    // Valid lengths are 3, 4 and 7, and any other gives check 4. Wrong types among the first three
    // items give check 2 in an array of three and check 3 in a longer one. An integer is not
    // accepted for the double, as {"s", 1, 1} shows. Errors in the remaining items are reported by
    // the indicator's own reader.
    const Case cases[] = {
        {W(3), failure(VALUE_ERROR, 1)},
        {W{"s", 1, 0.5, "a", "b"}, failure(VALUE_ERROR, 4)},
        {W{"s", 1, 0.5, "a", "b", "c"}, failure(VALUE_ERROR, 4)},
        {W{"s", 1}, failure(VALUE_ERROR, 4)},
        {W{}, failure(VALUE_ERROR, 4)},
        {W{"s", 1, 1}, failure(VALUE_ERROR, 2)},
        {W{1, 1, 0.5}, failure(VALUE_ERROR, 2)},
        {W{"s", 0.5, 0.5, "n"}, failure(VALUE_ERROR, 3)},
        {W{"s", 1, "x", "n", "i", "t", "t"}, failure(VALUE_ERROR, 3)},
        {W{"s", 1, 0.5, 9}, failure(INDICATOR_ERROR, 2)},
        {W{"s", 1, 0.5, "n", 4, "t", "t"}, failure(INDICATOR_ERROR, 3)},
    };
    for (const Case& c : cases) {
        CValue value("old", 5, 5.0, CIndicator("old"));
        EXPECT_EQ(c.error, thrownStatsError([&] { value.fromXmlRpcValue(c.value); })) << wireText(c.value);
        // After every one of these failures the indicator is empty, so the old name cannot be
        // taken for the new one.
        EXPECT_EQ(0, value.getIndicator().getState());
    }
    // Only the indicator part was bad: the three values were read.
    CValue value("old", 5, 5.0, CIndicator("old"));
    // The value part is stored before the indicator is read, so an exception does not mean that
    // the object was left unchanged.
    EXPECT_NE("no exception", thrownStatsError([&] { value.fromXmlRpcValue(W{"s", 1, 0.5, "n", 4, "t", "t"}); }));
    EXPECT_EQ("s", value.getValueString());
    EXPECT_EQ(1, value.getValueInteger());
    EXPECT_EQ(0.5, value.getValueFloat());
}

TEST(CScore, ManyValuesRoundTripInOrder)
{
    CScore score;
    // The integers run from -7 to 82993, and quarters such as 83 / 4.0 = 20.75 are exact in
    // binary, so comparing the doubles for equality is sound.
    for (int k = 0; k < 84; ++k)
        score.push_back(CValue("s" + std::to_string(k), k * 1000 - 7, k / 4.0, CIndicator("v" + std::to_string(k))));
    CScore back;
    back.fromXmlRpcValue(score.toXmlRpcValue());
    ASSERT_EQ(84u, back.size());
    for (unsigned int k = 0; k < 84; ++k) {
        EXPECT_EQ(score[k].getIndicator().getName(), back[k].getIndicator().getName());
        EXPECT_EQ(score[k].getValueString(), back[k].getValueString());
        EXPECT_EQ(score[k].getValueInteger(), back[k].getValueInteger());
        EXPECT_EQ(score[k].getValueFloat(), back[k].getValueFloat());
    }
}

TEST(CScore, ReadingMergesRepeatedNamesInPlace)
{
    CScore score;
    // The second "a" overwrites the first at index 0 instead of being appended, so the order
    // follows the first appearance of each name.
    score.fromXmlRpcValue(W{W{"", 1, 0.0, "a"}, W{"", 2, 0.0, "b"}, W{"", 3, 0.0, "a"}});
    ASSERT_EQ(2u, score.size());
    EXPECT_EQ("a", score[0].getIndicator().getName());
    EXPECT_EQ(3, score[0].getValueInteger());
    EXPECT_EQ("b", score[1].getIndicator().getName());
}

TEST(CScore, ListOperations)
{
    CScore score;
    score.push_back(named("a", 1));
    score.push_back(named("b", 2));
    score.push_back(named("a", 3)); // appending directly keeps repeats
    EXPECT_EQ(3u, score.size());
    // With two values of the same name, the search returns the first, here 1 and not 3.
    EXPECT_EQ(1, score.findByIndicatorName("a")->getValueInteger());
    // Names are compared with regard to case, and end() means not found; it has to be tested
    // before the result is used.
    EXPECT_EQ(score.end(), score.findByIndicatorName("A"));
    const CScore& constant = score;
    EXPECT_EQ(2, constant.findByIndicatorName("b")->getValueInteger());

    // The whole value is replaced, indicator included: the entry for "b" keeps index 1 but moves
    // from state 1 to state 2. A name not yet in the list is appended instead.
    score.addUniqueValue(CValue("x", 9, 1.5, CIndicator("b", "i", CIndicator::EV_STRING, CIndicator::EV_STRING)));
    EXPECT_EQ(3u, score.size());
    EXPECT_EQ(9, score[1].getValueInteger());
    EXPECT_EQ(2, score[1].getIndicator().getState());
    score.addUniqueValue(named("c", 4));
    EXPECT_EQ("c", score[3].getIndicator().getName());

    // One call removes one value, the first with that name. The later "a" holding 3 moves up and
    // is what the next search finds.
    EXPECT_TRUE(score.removeValue("a"));
    EXPECT_EQ("b", score[0].getIndicator().getName());
    EXPECT_EQ(3, score.findByIndicatorName("a")->getValueInteger());
    EXPECT_FALSE(score.removeValue("zz"));

    const std::string indexError = "1 [ KSStatsClient::CVectorWrapper::operator[] ] - \"index\" fuera de rango";
    // The index is checked on every access, with the size itself as the first bad one; the const
    // version does the same.
    EXPECT_EQ(indexError, thrownStatsError([&] { score[score.size()]; }));
    EXPECT_EQ(indexError, thrownStatsError([&] { constant[UINT_MAX]; }));
}

TEST(CScore, MalformedValuesKeepWhatWasRead)
{
    CScore score;
    score.push_back(named("old", 1));
    EXPECT_EQ("4 KSStatsClient::CScore::fromTXmlRpcValue() - Incorrect xmlrpc value",
              thrownStatsError([&] { score.fromXmlRpcValue(W(1)); }));
    // The list is emptied even when the input is no array at all.
    EXPECT_EQ(0u, score.size());
    EXPECT_EQ(failure(VALUE_ERROR, 4), thrownStatsError([&] {
                  score.fromXmlRpcValue(W{W{"", 1, 0.0, "a"}, W{"", 2}});
              }));
    // The first value was complete and stays in the list when the second one fails, so a caller
    // that catches the error holds a partial score.
    ASSERT_EQ(1u, score.size());
    EXPECT_EQ("a", score[0].getIndicator().getName());
}

TEST(CScore, DebugText)
{
    CScore score;
    score.push_back(CValue("t", 3, 0.5, CIndicator("a")));
    std::ostringstream out;
    out << score;
    EXPECT_EQ("{\n\ta [] (NOS, NOS) : <\"t\", 3, 0.5>\n}\n", out.str());
}

TEST(COrdenationPair, WireFormAndModes)
{
    COrdenationPair pair(CIndicator("score"), COrdenationPair::EOM_DESC);
    EXPECT_EQ(wireText(W{W{"score"}, "DESC"}), wireText(pair.toXmlRpcValue()));
    COrdenationPair back(pair.toXmlRpcValue());
    EXPECT_EQ(COrdenationPair::EOM_DESC, back.getOrderMode());
    EXPECT_EQ("score", back.getIndicatorName());

    // Any text other than DESC means ascending, lower-case desc included, and no error is raised.
    EXPECT_EQ(COrdenationPair::EOM_ASC, COrdenationPair::fromStringToEOrderMode("desc"));
    EXPECT_EQ(COrdenationPair::EOM_ASC, COrdenationPair::fromStringToEOrderMode("ASC"));
    EXPECT_EQ("ASC", COrdenationPair::fromEOrderModeToString(static_cast<COrdenationPair::EOrderMode>(7)));
    COrdenationPair::EOrderMode mode = COrdenationPair::EOM_ASC;
    // Reading from a stream stores the number without a range check, so 7 stays in the variable
    // although it is no enumerator; the text conversion above then treats such a mode as
    // ascending.
    std::istringstream("7") >> mode;
    EXPECT_EQ(7, mode);

    const std::string error = "4 KSStatsClient::COrdenationPair::fromTXmlRpcValue() - Incorrect xmlrpc value";
    // In turn: the mode is missing, the indicator is no array, the mode is no text, there is a
    // third item, and the value is no array.
    const W malformed[] = {W{W{"a"}}, W{"a", "ASC"}, W{W{"a"}, 1}, W{W{"a"}, "ASC", "x"}, W("a")};
    for (const W& value : malformed) {
        EXPECT_EQ(error, thrownStatsError([&] { back.fromXmlRpcValue(value); })) << wireText(value);
        // A failed read resets the pair to ascending with no name. The object is reused through
        // the loop, so the first round is the one that starts from DESC and "score".
        EXPECT_EQ(COrdenationPair::EOM_ASC, back.getOrderMode());
        EXPECT_EQ("", back.getIndicatorName());
    }
}

TEST(CIndicatorOrdenation, KeepsRepeatsWhenReadAndMergesWhenAdded)
{
    CIndicatorOrdenation keys;
    // Unlike a score, this list keeps both entries for "a" when it is read from the wire.
    keys.fromXmlRpcValue(W{W{W{"a"}, "ASC"}, W{W{"a"}, "DESC"}});
    EXPECT_EQ(2u, keys.size());

    // The first "a" is found and turned from ASC to DESC. The second is not touched, and the full
    // indicator passed in is not taken over.
    keys.addUniqueValue(COrdenationPair(CIndicator("a", "i", "string", "string"), COrdenationPair::EOM_DESC));
    EXPECT_EQ(2u, keys.size());
    EXPECT_EQ(COrdenationPair::EOM_DESC, keys[0].getOrderMode());
    EXPECT_EQ(1, keys[0].getIndicator().getState()); // only the mode changes
    keys.addUniqueValue(COrdenationPair(CIndicator("b"), COrdenationPair::EOM_ASC));
    EXPECT_EQ(3u, keys.size());

    CIndicatorOrdenation back;
    back.fromXmlRpcValue(keys.toXmlRpcValue());
    EXPECT_EQ(wireText(keys.toXmlRpcValue()), wireText(back.toXmlRpcValue()));

    // Each call removes one entry, by indicator or by name alike, so the two entries for "a" need
    // two calls and the third finds none; "b" is left.
    EXPECT_TRUE(keys.remove(CIndicator("a")));
    EXPECT_TRUE(keys.remove("a"));
    EXPECT_FALSE(keys.remove("a"));
    EXPECT_EQ(1u, keys.size());
    EXPECT_EQ("4 KSStatsClient::CIndicatorOrdenation::fromTXmlRpcValue() - Incorrect xmlrpc value",
              thrownStatsError([&] { keys.fromXmlRpcValue(W("a")); }));
    // The remaining "b" is gone too: a value of the wrong shape empties the list before the error
    // is thrown.
    EXPECT_TRUE(keys.empty());
}
