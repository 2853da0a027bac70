/*
 * Checks the XML text form that the statistics objects share: toXmlString writes an object as one
 * XML-RPC value element, and fromXmlString reads such a text into an existing object. Reading has
 * three outcomes here: a text that cannot be parsed leaves the object as it was without an
 * exception, a parsed value of the wrong shape throws the reader's message, and a good text
 * replaces the content. Targets are filled with other data before they are read into, so that a
 * field the reader skipped shows up in the comparison. Scores are compared through describe, other
 * objects mostly through the wireText of their XML-RPC values.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/kscommon/xml_text.h"
#include "platform/ksstatsclient/credentials.h"
#include "platform/ksstatsclient/download_info.h"
#include "platform/ksstatsclient/file_list.h"
#include "platform/ksstatsclient/indicator.h"
#include "platform/ksstatsclient/indicator_ordenation.h"
#include "platform/ksstatsclient/player_info.h"
#include "platform/ksstatsclient/ranking.h"
#include "platform/ksstatsclient/score.h"
#include "platform/ksstatsclient/value.h"
#include "platform/ksstatsclient/web_minigame.h"
#include "platform/ksstatsclient/web_minigame_list.h"
#include "tests/support/wire_values.h"

using namespace KSStatsClient;
using zvtest::thrownStatsError;

namespace
{

// Known starting content for read targets: describe gives "current_score=120|;num_games=3|;" for
// it, so a test can tell an untouched score from a replaced or emptied one.
CScore filledScore()
{
    CScore score;
    score.push_back(CValue("", 120, 0.0, CIndicator("current_score")));
    score.push_back(CValue("", 3, 0.0, CIndicator("num_games")));
    return score;
}

// Leaves out the float value and the types of the indicator, so a test that cares about those has
// to check them itself, as ScoreRoundTripsThroughItsText does.
std::string describe(const CScore& score)
{
    std::string text;
    for (const CValue& value : score)
        text += value.getIndicator().getName() + "=" + std::to_string(value.getValueInteger()) + "|" +
                value.getValueString() + ";";
    return text;
}

// One value in wire order: string, integer, real, indicator name. describe turns it into
// "num=5|s;". MalformedTextsLeaveTheObjectAsItWas cuts this text after 40 characters, so a change
// to its start moves that cut.
const char* const SCORE_VALUE = "<value><array><data>"
                                "<value><array><data><value><string>s</string></value><value><i4>5</i4></value>"
                                "<value><double>0.5</double></value><value><string>num</string></value>"
                                "</data></array></value>"
                                "</data></array></value>";

// Writes original as text and reads it into target (filled differently):
// target must then write the same value as original.
template <typename T> void expectTextRoundTrip(const T& original, T target)
{
    const std::string text = original.toXmlString();
    // An empty text means that writing failed. The helper stops here, since reading that text
    // would leave target as it was and only add a second, misleading failure.
    ASSERT_NE("", text);
    target.fromXmlString(text);
    EXPECT_EQ(zvtest::wireText(original.toXmlRpcValue()), zvtest::wireText(target.toXmlRpcValue())) << text;
}

} // namespace

TEST(XmlText, ScoreRoundTripsThroughItsText)
{
    CScore score = filledScore();
    // This third entry is looked at again below as back[2]. Its markup characters and quotes must
    // survive escaping, and 1.25 is exact in binary, so it can be compared with plain equality.
    score.push_back(
        CValue("a <b> & \"c\"", -1, 1.25, CIndicator("n", "i", CIndicator::EV_FLOAT, CIndicator::EV_STRING)));
    // Brings the score to 87 entries with values from 0 to 3071 (83 * 37), so an entry lost or out
    // of order changes what describe gives.
    for (int k = 0; k < 84; ++k)
        score.push_back(CValue("", k * 37, 0.0, CIndicator("current_score_" + std::to_string(k))));
    const std::string text = score.toXmlString();
    // The text begins with the value element itself, without an XML declaration.
    EXPECT_EQ(0u, text.find("<value><array><data>"));
    EXPECT_EQ(std::string::npos, text.find("<?xml"));

    CScore back;
    back.fromXmlString(text);
    EXPECT_EQ(describe(score), describe(back));
    ASSERT_EQ(score.size(), back.size());
    EXPECT_EQ(CIndicator::EV_FLOAT, back[2].getIndicator().getType1());
    EXPECT_EQ(1.25, back[2].getValueFloat());
}

TEST(XmlText, EmptyScore)
{
    CScore empty;
    const std::string text = empty.toXmlString();
    // An empty score still has a text. Were it empty, the read below would change nothing and back
    // would keep its two entries.
    EXPECT_NE("", text);
    CScore back = filledScore();
    back.fromXmlString(text);
    EXPECT_EQ(0u, back.size());
}

TEST(XmlText, ReadsTheFirstTopLevelValue)
{
    CScore score;
    // The reader passes over the declaration, the comment and the element of another name, takes
    // the first top-level value and ignores the empty value behind it.
    score.fromXmlString(std::string("<?xml version=\"1.0\"?><!-- stats --><other/>") + SCORE_VALUE + "<value/>");
    ASSERT_EQ(1u, score.size());
    EXPECT_EQ("num=5|s;", describe(score));
}

TEST(XmlText, WhiteSpaceInStringsIsCondensed)
{
    CScore score;
    // A run of blanks, tabs or line feeds comes back as one blank, and those at the ends are
    // dropped, so such a string does not survive the trip through text unchanged.
    score.push_back(CValue("  two   blanks\n\nand\tlines  ", 1, 0.0, CIndicator("n")));
    CScore back;
    back.fromXmlString(score.toXmlString());
    ASSERT_EQ(1u, back.size());
    EXPECT_EQ("two blanks and lines", back[0].getValueString());
}

TEST(XmlText, MalformedTextsLeaveTheObjectAsItWas)
{
    // A run of 2000 opening brackets; nested below opens arrays to five more than MAX_XML_NESTING
    // and never closes them.
    const std::string deep = std::string(2000, '<') + ">";
    std::string nested;
    for (int i = 0; i < KSCommon::MAX_XML_NESTING + 5; ++i)
        nested += "<value><array><data>";
    // The integer 99999999999 is past the i4 range, which ends at 2147483647. The character with
    // code 1 is not allowed in XML 1.0, neither raw nor as a reference.
    const std::string texts[] = {
        "",
        "no xml at all",
        "<value><array><data>",                                                 // not closed
        "<score><value><array/></value></score>",                               // no top-level value
        "<value><array><data><value><i4>x</i4></value></data></array></value>", // refused by the XML-RPC parser
        "<value><array><data><value><i4>99999999999</i4></value></data></array></value>",
        "<value><struct><member><value>1</value></member></struct></value>", // member without a name
        "<value><array><data><value><string>\x01</string></value></data></array></value>",
        "<value><array><data><value><string>&#1;</string></value></data></array></value>",
        deep,
        nested,
        std::string(SCORE_VALUE, 40), // cut short
        std::string("<value>\xff\xfe</value>"),
    };
    for (const std::string& text : texts) {
        CScore score = filledScore();
        // thrownStatsError answers "no exception" when nothing was thrown, so it is the unchanged
        // content below that shows the refusal.
        EXPECT_EQ("no exception", thrownStatsError([&] { score.fromXmlString(text); })) << text.substr(0, 80);
        EXPECT_EQ(describe(filledScore()), describe(score)) << text.substr(0, 80);
    }
}

TEST(XmlText, WrongShapeThrowsTheReadersMessage)
{
    CScore score = filledScore();
    // This is good XML-RPC with an int where an array belongs. It gets past the parser, and the
    // exception of the score's reader comes out through fromXmlString.
    EXPECT_EQ("4 KSStatsClient::CScore::fromTXmlRpcValue() - Incorrect xmlrpc value",
              thrownStatsError([&] { score.fromXmlString("<value><int>3</int></value>"); }));
    // Here the outer array is right and its single item is an empty array, so the message comes
    // from CValue and not from CScore.
    EXPECT_EQ("4 KSStatsClient::CValue::fromTXmlRpcValue() - Incorrect (4) xmlrpc value", thrownStatsError([&] {
                  score.fromXmlString("<value><array><data><value><array><data/></array>"
                                      "</value></data></array></value>");
              }));
}

TEST(XmlText, TextsThatAreNotUtf8AreWrittenReplaced)
{
    CScore score;
    // The bytes FF and FE occur nowhere in valid UTF-8. Each becomes a U+FFFD of its own, so two
    // bytes go in and six come back.
    score.push_back(CValue(std::string("\xff\xfe"), 1, 0.0, CIndicator("n")));
    CScore back;
    back.fromXmlString(score.toXmlString());
    ASSERT_EQ(1u, back.size());
    EXPECT_EQ("\xEF\xBF\xBD\xEF\xBF\xBD", back[0].getValueString()); // U+FFFD twice
}

TEST(XmlText, WritingFailuresGiveTheEmptyText)
{
    // The platform value 9 has no text to be written as. toXmlString answers this with the empty
    // text and does not throw.
    CWebMinigame minigame("n", "d", "c", 1, 2, static_cast<KSCommon::EPlatform>(9), "h", "o", "x", 1, "", "", 0);
    EXPECT_EQ("", minigame.toXmlString());
}

TEST(XmlText, EveryWireObjectRoundTrips)
{
    using zvtest::W;
    expectTextRoundTrip(CIndicator("n", "info", CIndicator::EV_STRING, CIndicator::EV_INTEGER), CIndicator("x"));
    expectTextRoundTrip(CValue("s", -7, 0.25, CIndicator("n")), CValue("", 0, 0.0, CIndicator("")));
    expectTextRoundTrip(COrdenationPair(CIndicator("n"), COrdenationPair::EOM_DESC),
                        COrdenationPair(CIndicator("x"), COrdenationPair::EOM_ASC));
    CIndicatorOrdenation keys;
    // An indicator may come as its name alone, as in W{"a"}. Both keys use the same name in
    // opposite directions, so losing or merging one would show.
    keys.fromXmlRpcValue(W{W{W{"a"}, "DESC"}, W{W{"a"}, "ASC"}});
    expectTextRoundTrip(keys, CIndicatorOrdenation());
    CRanking ranking;
    // The first part lists the indicators, one by name only and one with all four fields; the
    // second lists the positions, here ann with one value of four items.
    ranking.fromXmlRpcValue(W{W{W{"s"}, W{"t", "i", "float", "string"}}, W{W{"ann", W{W{"x", 12, 0.5, "s"}}}}});
    expectTextRoundTrip(ranking, CRanking());
    expectTextRoundTrip(ranking.getRankingPositionAt(0), CRankingPosition("bob"));
    CWebMinigameList list;
    list.push_back(CWebMinigame("n", "d", "c", 1, 2, KSCommon::EP_LINUX_I386, "h", "o", "x", 5, "r", "l", 9));
    expectTextRoundTrip(list, CWebMinigameList());
    SFileList files;
    files.fromXmlRpcValue(W{"b", "sha256", W{W{"p", "u", "h", 3}}});
    expectTextRoundTrip(files, SFileList());
    expectTextRoundTrip(files.files[0], SFile(W{"", "", "", 0}));
    expectTextRoundTrip(SDownloadInfo("u", "f", "d", 0xFFFFFFFFu, KSCommon::EHF_SHA256, "ab"), SDownloadInfo());

    // Written with the password, read with the session key in its place.
    CCredentials read("x", "pw", "y", "z");
    // Writing and reading are not mirror images here: "session" is not what arrives, and "secret"
    // ends up as the session key. The fields are therefore checked one by one and not through
    // expectTextRoundTrip.
    read.fromXmlString(CCredentials("user", "secret", "session", "launcher").toXmlString());
    EXPECT_EQ("user", read.getUsername());
    EXPECT_EQ("secret", read.getSessionKey());
    EXPECT_EQ("launcher", read.getLauncherKey());
}

TEST(XmlText, OtherObjectsRoundTrip)
{
    CPlayerInfo info;
    // QUJD is the base64 form of the three bytes ABC, which the avatar must hold again after the
    // trip.
    info.fromXmlRpcValue(zvtest::W{"u", "Ann", "ann@example.org", "p", zvtest::base64Item("QUJD"), "png"});
    CPlayerInfo back;
    back.fromXmlString(info.toXmlString());
    EXPECT_EQ("Ann", back.getName());
    EXPECT_EQ("ABC", back.getAvatarBinary().toString());

    // The edge values are the point here: 0xFFFFFFFF does not fit a signed 32-bit integer and must
    // still come back as the same unsigned number, and the size must stay -1.
    CWebMinigame minigame("n", "d", "c", 0xFFFFFFFFu, 2, KSCommon::EP_LINUX_I386, "h", "o", "x", -1, "r", "l",
                          0xFFFFFFFFu);
    // Starts from zeros and empty strings, so a number that was not read would show as 0.
    CWebMinigame read(zvtest::W{"", "", "", 0, 0, "linux-i386", "", "", "", 0, "", "", 0});
    read.fromXmlString(minigame.toXmlString());
    EXPECT_EQ(0xFFFFFFFFu, read.getDownloads());
    EXPECT_EQ(0xFFFFFFFFu, read.getMajor());
    EXPECT_EQ(-1, read.getSize());
    EXPECT_EQ(zvtest::wireText(minigame.toXmlRpcValue()), zvtest::wireText(read.toXmlRpcValue()));
}
