/*
 * Checks how a CServerResponse takes in a result and how its getData readers hand it out. A result
 * arrives either directly, through setResult with a value or an exception, or as method-response
 * text that is parsed first; the helpers performed and answered stand for the direct and the
 * parsed way. A table with one good and two malformed values per method drives the test of the
 * readers' refusals. Readers report trouble by throwing, while a text that cannot be read is
 * recorded in the result state, so the tests look for the two in different places. The rest covers
 * filled outputs, the result states and a round trip through text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ksstatsclient/credentials.h"
#include "platform/ksstatsclient/download_info.h"
#include "platform/ksstatsclient/file_list.h"
#include "platform/ksstatsclient/player_info.h"
#include "platform/ksstatsclient/ranking.h"
#include "platform/ksstatsclient/score.h"
#include "platform/ksstatsclient/server_response.h"
#include "platform/ksstatsclient/web_minigame_list.h"
#include "tests/support/wire_values.h"

using namespace KSStatsClient;
using zvtest::thrownStatsError;
using zvtest::W;
using zvtest::wireText;

namespace
{

// The method-response text of a value, as the server sends it.
std::string responseText(const std::string& valueXml)
{
    // The value is inserted as it stands, without escaping, so it must bring its own <value>
    // element. This also lets the tests place broken content inside an otherwise correct response.
    return "<?xml version=\"1.0\"?><methodResponse><params><param>" + valueXml + "</param></params></methodResponse>";
}

// The server's code 17 does not reach the result state: the test that reads this text expects code
// 1 together with the faultString.
const char* const FAULT_TEXT = "<?xml version=\"1.0\"?><methodResponse><fault><value><struct>"
                               "<member><name>faultCode</name><value><int>17</int></value></member>"
                               "<member><name>faultString</name><value><string>No such player</string></value></member>"
                               "</struct></value></fault></methodResponse>";

// The text starts with 1 here and with 4 in incorrectValue, so a test can tell a refused method
// from a refused value.
std::string invalidCall(const char* operation)
{
    return std::string("1 KSStatsClient::CServerResponse::") + operation +
           "() - Invalid \"getData\"-like method called";
}

// The operation is the reader's exact name, since the whole message is compared.
std::string incorrectValue(const char* operation)
{
    return std::string("4 KSStatsClient::CServerResponse::") + operation + "() - Incorrect xmlrpc value";
}

// One row for a remote method: the reader that belongs to it, and the values that reader must
// accept or refuse.
struct SReaderCase {
    CProtocol::ERemoteMethod method;
    const char* operation;
    // Calls the reader with throwaway outputs, because the table is only about whether it throws.
    // What the outputs receive is checked in ReadersFillTheirOutputs.
    std::function<void(const CServerResponse&)> read;
    W good;      // a value of the method's shape
    W wrongSize; // one item too many or too few
    W wrongType; // the right count, an item of another type
};

// The outermost W is the list of results and a result object sits inside it, hence the doubled
// braces. W{playerInfo} is thus a list with one result, which is itself an array of six items.
const std::vector<SReaderCase>& readerCases()
{
    static const W playerInfo = W{"u", "Ann", "ann@x", "p", zvtest::base64Item(""), "png"};
    // Thirteen items whose order matters. The value with the unknown platform in a later test
    // repeats this layout, so the two have to change together.
    static const W minigame =
        W{"Zarvoline", "d", "zarvoline", 0, 911, "linux-i386", "abc", "zarvoline.xml", "h", 10, "2026", "log", 3};
    // For getServerHello the good value is W{1, 2, 3}: W{1, 2} breaks the count, and W{1, 2, "3"}
    // keeps the count but has a text where a number belongs.
    static const std::vector<SReaderCase> cases = {
        {CProtocol::ERM_GET_SERVER_HELLO, "getData_getServerHello",
         [](const CServerResponse& r) {
             int a = 0, b = 0, c = 0;
             r.getData_getServerHello(a, b, c);
         },
         W{1, 2, 3}, W{1, 2}, W{1, 2, "3"}},
        {CProtocol::ERM_NOTIFY_ERROR, "getData_notifyError", [](const CServerResponse& r) { r.getData_notifyError(); },
         W{}, W{0}, W{}},
        {CProtocol::ERM_GET_UPDATE_FILE_LIST, "getData_getUpdateFileList",
         [](const CServerResponse& r) {
             SFileList list;
             r.getData_getUpdateFileList(list);
         },
         W{W{"http://x/", "sha256", W{}}}, W{W{}, W{}}, W{"list"}},
        {CProtocol::ERM_AUTHENTICATE_PLAYER, "getData_authenticatePlayer",
         [](const CServerResponse& r) {
             CCredentials credentials;
             r.getData_authenticatePlayer(credentials);
         },
         W{W{"ann", "session", "launcher"}}, W{}, W{7}},
        {CProtocol::ERM_GET_PLAYER_INFO, "getData_getPlayerInfo",
         [](const CServerResponse& r) {
             CPlayerInfo info;
             r.getData_getPlayerInfo(info);
         },
         W{playerInfo}, W{playerInfo, playerInfo}, W{"Ann"}},
        {CProtocol::ERM_GET_MINIGAMES, "getData_getMinigames",
         [](const CServerResponse& r) {
             CWebMinigameList list;
             r.getData_getMinigames(list);
         },
         W{W{minigame}}, W{}, W{1.0}},
        {CProtocol::ERM_ADD_MINIGAME_SCORE, "getData_addMinigameScore",
         [](const CServerResponse& r) { r.getData_addMinigameScore(); }, W{}, W{W{}}, W{}},
        {CProtocol::ERM_SET_MINIGAME_PROFILE, "getData_setMinigameProfile",
         [](const CServerResponse& r) { r.getData_setMinigameProfile(); }, W{}, W{0}, W{}},
        {CProtocol::ERM_GET_MINIGAME_PROFILE, "getData_getMinigameProfile",
         [](const CServerResponse& r) {
             CScore profile;
             r.getData_getMinigameProfile(profile);
         },
         W{W{W{"", 4, 0.0, "num_games"}}}, W{W{}, W{}}, W{"profile"}},
        {CProtocol::ERM_GET_MINIGAME_RANKING, "getData_getMinigameRanking",
         [](const CServerResponse& r) {
             CRanking ranking;
             r.getData_getMinigameRanking(ranking);
         },
         W{W{W{}, W{}}}, W{}, W{5}},
        {CProtocol::ERM_GET_MINIGAME_RANKING_POSITION, "getData_getMinigameRankingPosition",
         [](const CServerResponse& r) {
             unsigned int position = 0;
             r.getData_getMinigameRankingPosition(position);
         },
         W{7}, W{7, 8}, W{W{7}}},
        {CProtocol::ERM_REQUEST_DOWNLOAD_TICKET, "getData_requestDownloadTicket",
         [](const CServerResponse& r) {
             SDownloadInfo ticket;
             r.getData_requestDownloadTicket(ticket);
         },
         W{W{"f", "http://x/f", 3, "sha256", "aa"}}, W{}, W{"f"}},
    };
    return cases;
}

// Skips text and parser, so the method may also be one that has no reader, such as ERM_UNKNOWN.
CServerResponse performed(CProtocol::ERemoteMethod method, const XmlRpcValue& value)
{
    CServerResponse response(method);
    response.setResult(value);
    return response;
}

// A response read from the method-response text of a value, as the server sends it.
CServerResponse answered(CProtocol::ERemoteMethod method, const XmlRpcValue& value)
{
    // Starts without a method, so a reader can accept the response only if fromXmlString stored
    // the method passed to it.
    CServerResponse response(CProtocol::ERM_UNKNOWN);
    response.fromXmlString(responseText(wireText(value)), method);
    // A response whose text was refused makes the readers throw the same message as a malformed
    // value. Without this check, the malformed cases could pass although the parser never let the
    // value through.
    EXPECT_EQ(0, response.getResultState().getErrorCode()) << response.getResultState().getMessage();
    return response;
}

} // namespace

TEST(CServerResponse, EveryReaderChecksMethodThenShape)
{
    ASSERT_EQ(12u, readerCases().size());
    for (const SReaderCase& c : readerCases()) {
        SCOPED_TRACE(c.operation);
        EXPECT_EQ("no exception", thrownStatsError([&] { c.read(answered(c.method, c.good)); }));
        // testData is not told what to read and goes by the method the response holds, which is
        // why an unknown method is an error for it further down.
        EXPECT_EQ("no exception", thrownStatsError([&] { answered(c.method, c.good).testData(); }));
        EXPECT_EQ(incorrectValue(c.operation), thrownStatsError([&] { c.read(answered(c.method, c.wrongSize)); }));
        // Three methods return nothing, so their good value is empty and has no item whose type
        // could be wrong. Their wrongType equals good and would not throw.
        if (XmlRpc::arraySize(c.good) > 0) {
            EXPECT_EQ(incorrectValue(c.operation), thrownStatsError([&] { c.read(answered(c.method, c.wrongType)); }));
        }
        // A bare 7 is not even a list, so this must be refused as cleanly as a list with the wrong
        // count.
        EXPECT_EQ(incorrectValue(c.operation), thrownStatsError([&] { c.read(answered(c.method, W(7))); }));
        // Unperformed and failed responses hold no value of the shape.
        EXPECT_EQ(incorrectValue(c.operation), thrownStatsError([&] { c.read(CServerResponse(c.method)); }));
        // The wrong method is refused whatever the value.
        const CProtocol::ERemoteMethod other =
            c.method == CProtocol::ERM_GET_SERVER_HELLO ? CProtocol::ERM_NOTIFY_ERROR : CProtocol::ERM_GET_SERVER_HELLO;
        // The value has the right shape for this reader, so only the method can be the reason for
        // the refusal. The message also shows that the method is checked before the value.
        EXPECT_EQ(invalidCall(c.operation), thrownStatsError([&] { c.read(answered(other, c.good)); }));
    }
    EXPECT_EQ("4 Unknown remote method", thrownStatsError([] { performed(CProtocol::ERM_UNKNOWN, W{}).testData(); }));
    // The cast gives a method number that testData does not know; it must be refused just like
    // ERM_UNKNOWN.
    EXPECT_EQ("4 Unknown remote method",
              thrownStatsError([] { performed(static_cast<CProtocol::ERemoteMethod>(13), W{}).testData(); }));
}

TEST(CServerResponse, ReadersFillTheirOutputs)
{
    // The three numbers sent differ from each other and from the zeros here, so swapped or
    // unfilled outputs show up.
    int a = 0, b = 0, c = 0;
    performed(CProtocol::ERM_GET_SERVER_HELLO, W{1, 2, 3}).getData_getServerHello(a, b, c);
    EXPECT_EQ(1, a);
    EXPECT_EQ(2, b);
    EXPECT_EQ(3, c);
    unsigned int position = 0;
    performed(CProtocol::ERM_GET_MINIGAME_RANKING_POSITION, W{7}).getData_getMinigameRankingPosition(position);
    EXPECT_EQ(7u, position);

    CScore profile;
    performed(CProtocol::ERM_GET_MINIGAME_PROFILE, W{W{W{"", 4, 0.0, "num_games"}}})
        .getData_getMinigameProfile(profile);
    // Stops the test when the profile is empty, because the next line dereferences the result of
    // the lookup.
    ASSERT_EQ(1u, profile.size());
    EXPECT_EQ(4, profile.findByIndicatorName("num_games")->getValueInteger());

    // An object's own message passes through.
    EXPECT_EQ("4 KSStatsClient::CRanking::fromTXmlRpcValue() - Incorrect xmlrpc value", thrownStatsError([] {
                  CRanking ranking;
                  performed(CProtocol::ERM_GET_MINIGAME_RANKING, W{W{W{}}}).getData_getMinigameRanking(ranking);
              }));
    // A platform that no platform text names, too.
    const W unknownPlatform{"Z", "d", "z", 0, 1, "plan9", "abc", "z.xml", "h", 10, "2026", "log", 3};
    EXPECT_EQ("4 KSStatsClient::CWebMinigame::fromTXmlRpcValue() - Incorrect (4) xmlrpc value", thrownStatsError([&] {
                  CWebMinigameList list;
                  answered(CProtocol::ERM_GET_MINIGAMES, W{W{unknownPlatform}}).getData_getMinigames(list);
              }));
}

// Follows a response from not performed, through success, to failure. The latest result counts: an
// exception set after a value turns success into failure.
TEST(CServerResponse, ResultStates)
{
    CServerResponse fresh(CProtocol::ERM_GET_MINIGAME_PROFILE);
    EXPECT_FALSE(fresh.isPerformedSuccessfully());
    EXPECT_EQ(1, fresh.getResultState().getErrorCode());
    EXPECT_EQ("Not performed yet", fresh.getResultState().getMessage());
    EXPECT_EQ("", fresh.toXmlString());

    // Setting a value is not enough for success when the method is unknown.
    EXPECT_FALSE(performed(CProtocol::ERM_UNKNOWN, W{}).isPerformedSuccessfully());

    // A list holding one empty profile: a profile without entries still counts as a successful
    // result.
    CServerResponse failed = performed(CProtocol::ERM_GET_MINIGAME_PROFILE, W{W{}});
    ASSERT_TRUE(failed.isPerformedSuccessfully());
    // Replaces the value as well as the state, so the reader below no longer finds a profile to
    // return.
    failed.setResult(CException(CException::EEC_GENERAL, std::string("timed out")));
    EXPECT_FALSE(failed.isPerformedSuccessfully());
    EXPECT_EQ("timed out", failed.getResultState().getMessage());
    // The same code as "Not performed yet", so the two states differ only in their message.
    EXPECT_EQ(1, failed.getResultState().getErrorCode());
    EXPECT_EQ(incorrectValue("getData_getMinigameProfile"), thrownStatsError([&] {
                  CScore profile;
                  failed.getData_getMinigameProfile(profile);
              }));
    EXPECT_EQ("", failed.toXmlString());
}

// Reads all texts as answers about a ranking position. Code 0 must yield the position 7; code 1
// must leave a message and no value that could be read or written.
TEST(CServerResponse, ReadsResponseTexts)
{
    struct Case {
        const char* name;
        std::string text;
        int code;
        std::string message; // "" on success; a prefix of the parser's text otherwise
    };
    // The arrays are opened and never closed, yet the expected message is about nesting. The depth
    // therefore has to be noticed before the closing tags that do not match.
    std::string deep = "<value>";
    for (int i = 0; i < 1200; ++i)
        deep += "<array><data><value>";
    // -9223372036854775809 is one below the smallest signed 64-bit integer, and 1e400 lies beyond
    // the largest double, about 1.8e308, so it counts as not finite. The fault row shows the one
    // place where a struct is accepted.
    const Case cases[] = {
        {"value", responseText("<value><array><data><value><int>7</int></value></data></array></value>"), 0, ""},
        {"fault", FAULT_TEXT, 1, "No such player"},
        {"not XML", "garbage", 1, "?"},
        {"no value", "<?xml version=\"1.0\"?><methodResponse><params></params></methodResponse>", 1, "?"},
        {"nested past the guard", responseText(deep), 1, "Elements nested deeper"},
        // 64-bit integers the XML-RPC library would crash on.
        {"i8 no number", responseText("<value><i8>x</i8></value>"), 1, "An <i8> element"},
        {"i8 out of range", responseText("<value><i8>-9223372036854775809</i8></value>"), 1, "An <i8> element"},
        {"ex:i8 no number", responseText("<value><ex:i8>x</ex:i8></value>"), 1, "An <i8> element"},
        // Numbers that are not finite are wrong values, however spelled.
        {"inf", responseText("<value><double>inf</double></value>"), 1, "A <double> element"},
        {"-inf", responseText("<value><double>-inf</double></value>"), 1, "A <double> element"},
        {"infinity", responseText("<value><double>infinity</double></value>"), 1, "A <double> element"},
        {"nan", responseText("<value><double>nan</double></value>"), 1, "A <double> element"},
        {"1e400", responseText("<value><double>1e400</double></value>"), 1, "A <double> element"},
        {"declaration", "<!DOCTYPE methodResponse>" + responseText("<value><int>7</int></value>"), 1, "A DTD"},
        {"struct", responseText("<value><struct></struct></value>"), 1, "A struct outside a fault"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CServerResponse response(CProtocol::ERM_UNKNOWN);
        response.fromXmlString(c.text, CProtocol::ERM_GET_MINIGAME_RANKING_POSITION);
        // The method is stored even when the text is refused, so the reader further down fails on
        // the value and not on the method.
        EXPECT_EQ(CProtocol::ERM_GET_MINIGAME_RANKING_POSITION, response.getRemoteMethod());
        EXPECT_EQ(c.code, response.getResultState().getErrorCode());
        if (response.getResultState().getErrorCode() != c.code)
            continue; // a value that should have been refused is not written
        if (c.code == 0) {
            unsigned int position = 0;
            response.getData_getMinigameRankingPosition(position);
            EXPECT_EQ(7u, position);
            continue;
        }
        EXPECT_FALSE(response.getResultState().getMessage().empty());
        // "?" marks rows whose wording is left open; for them it is enough that the message is not
        // empty.
        if (c.message != "?") {
            // Position 0 means that the message begins with the expected text; whatever follows is
            // free.
            EXPECT_EQ(0u, response.getResultState().getMessage().find(c.message))
                << response.getResultState().getMessage();
        }
        EXPECT_EQ("", response.toXmlString());
        EXPECT_EQ(incorrectValue("getData_getMinigameRankingPosition"), thrownStatsError([&] {
                      unsigned int position = 0;
                      response.getData_getMinigameRankingPosition(position);
                  }));
    }
}

// Compares the profiles that both responses hand out, not the XML, so the layout of the written
// text does not matter.
TEST(CServerResponse, WrittenTextReadsBackEqual)
{
    // Covers an empty and a filled text, a zero and a non-zero real. 2.5 is exact in binary, so
    // its decimal form loses nothing on the way.
    const W value = W{W{W{"", 4, 0.0, "num_games"}, W{"x", 1, 2.5, "time"}}};
    CServerResponse response = performed(CProtocol::ERM_GET_MINIGAME_PROFILE, value);
    const std::string text = response.toXmlString();
    // An empty text is how the writer reports failure, and reading it would only add errors that
    // follow from that.
    ASSERT_FALSE(text.empty());
    CServerResponse back(CProtocol::ERM_UNKNOWN);
    back.fromXmlString(text, CProtocol::ERM_GET_MINIGAME_PROFILE);
    EXPECT_TRUE(back.isPerformedSuccessfully());
    CScore a, b;
    response.getData_getMinigameProfile(a);
    back.getData_getMinigameProfile(b);
    EXPECT_EQ(wireText(a.toXmlRpcValue()), wireText(b.toXmlRpcValue()));
}
