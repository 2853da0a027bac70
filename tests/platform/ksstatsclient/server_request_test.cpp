/*
 * Checks how a CServerRequest is filled, written as an XML-RPC call and read back. A table pairs
 * setData operations with the method id and parameter array they must produce, and the first test
 * takes its rows through fill, write and read. The other tests cover the edges: bytes that are not
 * UTF-8, reals that are not finite, and requests left without a method. Parameter lists are
 * compared through their wire text, so a filled request and one read from XML can be held against
 * the same expectation. The tests share no request, only the table and the two builder functions.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/ksstatsclient/indicator_ordenation.h"
#include "platform/ksstatsclient/score.h"
#include "platform/ksstatsclient/server_request.h"
#include "tests/support/wire_values.h"

using namespace KSStatsClient;
using zvtest::thrownStatsError;
using zvtest::W;
using zvtest::wireText;

namespace
{

// One entry has an empty first text and a zero real, the other fills both. The test with reals
// that are not finite relies on the count of two: it appends one entry and expects three.
CScore gameScore()
{
    CScore score;
    score.push_back(CValue("", 3, 0.0, CIndicator("num_level")));
    score.push_back(CValue("gold", 2, 1.5, CIndicator("medal")));
    return score;
}

// Builds a new, equal object at every call, so the argument of a fill and the expected value agree
// by content and not by being one instance.
CIndicatorOrdenation rankingOrder()
{
    CIndicatorOrdenation order;
    order.push_back(COrdenationPair(CIndicator("current_score"), COrdenationPair::EOM_DESC));
    order.push_back(COrdenationPair(CIndicator("unlocked_levels"), COrdenationPair::EOM_DESC));
    return order;
}

struct SRequestCase {
    const char* name;
    std::function<void(CServerRequest&)> fill;
    CProtocol::ERemoteMethod method;
    // The whole parameter array in call order. W{} means an array without items, which differs
    // from the boolean value a fresh request holds.
    W params;
};

// The expected score and order come from the objects' own toXmlRpcValue, so these rows check that
// the request puts the value in the right slot, not how the value itself is encoded.
const std::vector<SRequestCase>& requestCases()
{
    const W score = W(gameScore().toXmlRpcValue());
    const W order = W(rankingOrder().toXmlRpcValue());
    // Built on the first call and kept for the whole run, so the returned reference stays valid;
    // the lambdas capture nothing and cannot dangle. The getUpdateFileList row passes 4294967295u
    // and expects -1, because an XML-RPC int is signed and has 32 bits: the largest unsigned value
    // travels as the same bit pattern.
    static const std::vector<SRequestCase> cases = {
        {"ksstats.getServerHello", [](CServerRequest& r) { r.setData_getServerHello(KSCommon::EP_LINUX_I386); },
         CProtocol::ERM_GET_SERVER_HELLO, W{"linux-i386"}},
        {"ksstats.notifyError",
         [](CServerRequest& r) {
             r.setData_notifyError(KSCommon::EP_LINUX_I386, {"first", "second"});
         },
         CProtocol::ERM_NOTIFY_ERROR, W{"linux-i386", W{"first", "second"}}},
        {"ksstats.getUpdateFileList",
         [](CServerRequest& r) { r.setData_getUpdateFileList(KSCommon::EP_LINUX_I386, "zarvoline", 4294967295u); },
         CProtocol::ERM_GET_UPDATE_FILE_LIST, W{"linux-i386", "zarvoline", -1}},
        {"ksstats.authenticatePlayer", [](CServerRequest& r) { r.setData_authenticatePlayer("ann", "secret"); },
         CProtocol::ERM_AUTHENTICATE_PLAYER, W{"ann", "secret"}},
        {"ksstats.getPlayerInfo", [](CServerRequest& r) { r.setData_getPlayerInfo(); }, CProtocol::ERM_GET_PLAYER_INFO,
         W{}},
        {"ksstats.getMinigames", [](CServerRequest& r) { r.setData_getMinigames(KSCommon::EP_LINUX_I386); },
         CProtocol::ERM_GET_MINIGAMES, W{"linux-i386"}},
        {"ksstats.addMinigameScore", [](CServerRequest& r) { r.setData_addMinigameScore("abc", gameScore()); },
         CProtocol::ERM_ADD_MINIGAME_SCORE, W{"abc", score}},
        {"ksstats.setMinigameProfile", [](CServerRequest& r) { r.setData_setMinigameProfile("abc", gameScore()); },
         CProtocol::ERM_SET_MINIGAME_PROFILE, W{"abc", score}},
        {"ksstats.getMinigameProfile", [](CServerRequest& r) { r.setData_getMinigameProfile("abc"); },
         CProtocol::ERM_GET_MINIGAME_PROFILE, W{"abc"}},
        {"ksstats.getMinigameRanking",
         [](CServerRequest& r) { r.setData_getMinigameRanking("abc", rankingOrder(), 1, 5); },
         CProtocol::ERM_GET_MINIGAME_RANKING, W{"abc", order, 1, 5}},
        {"ksstats.getMinigameRankingPosition",
         [](CServerRequest& r) { r.setData_getMinigameRankingPosition("abc", rankingOrder()); },
         CProtocol::ERM_GET_MINIGAME_RANKING_POSITION, W{"abc", order}},
        {"ksstats.requestDownloadTicket", [](CServerRequest& r) { r.setData_requestDownloadTicket("abc"); },
         CProtocol::ERM_REQUEST_DOWNLOAD_TICKET, W{"abc"}},
    };
    return cases;
}

} // namespace

TEST(CServerRequest, EveryMethodFillsWritesAndReadsBack)
{
    // The loop can only test rows that exist, so the count catches a row that was dropped.
    ASSERT_EQ(12u, requestCases().size());
    for (const SRequestCase& c : requestCases()) {
        SCOPED_TRACE(c.name);
        CServerRequest request;
        request.setData_getPlayerInfo(); // refilling replaces method and parameters
        c.fill(request);
        EXPECT_EQ(c.method, request.getRemoteMethod());
        EXPECT_EQ(wireText(c.params), wireText(request.getParamList()));

        const std::string text = request.toXmlString();
        // Searching with the tags demands the full name: getMinigameRanking alone would also be
        // found inside getMinigameRankingPosition.
        EXPECT_NE(std::string::npos, text.find(std::string("<methodName>") + c.name + "</methodName>"));
        CServerRequest back;
        back.fromXmlString(text);
        EXPECT_EQ(c.method, back.getRemoteMethod());
        EXPECT_EQ(wireText(c.params), wireText(back.getParamList()));

        // Only the minigame methods are keyed by the hash in their first slot.
        const bool minigame =
            c.method >= CProtocol::ERM_ADD_MINIGAME_SCORE && c.method <= CProtocol::ERM_GET_MINIGAME_RANKING_POSITION;
        // The range above holds only while the enumerators between its two ends are exactly the
        // methods keyed by the hash. A method added between them has to carry the hash first as
        // well.
        EXPECT_EQ(minigame, request.testMinigameDllHash("abc"));
        // A mere prefix of the hash must not match.
        EXPECT_FALSE(request.testMinigameDllHash("ab"));
    }
}

TEST(CServerRequest, TextsThatAreNotUtf8AreSentReplaced)
{
    // 0xFF and 0xFE cannot occur in UTF-8, and 0xC3 opens a two-byte sequence that the end of the
    // string cuts short. Each of the three becomes one U+FFFD, written EF BF BD, while the A
    // stays.
    const std::string bad = "A\xff\xfe\xC3";
    const std::string replaced = "A\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD";
    CScore score;
    score.push_back(CValue(bad, 1, 0.0, CIndicator(bad)));
    // Built from text that is already valid, so it shows that the replacement must reach both the
    // entry's text and its indicator name.
    CScore sent;
    sent.push_back(CValue(replaced, 1, 0.0, CIndicator(replaced)));
    // The rows place the bad text in a nested array, in plain parameters, in the hash slot and
    // inside a score. "ok" next to it must come through unchanged. The lambdas refer to the locals
    // bad and score, which outlive them here.
    const std::vector<std::pair<std::function<void(CServerRequest&)>, W>> cases = {
        {[&](CServerRequest& r) {
             r.setData_notifyError(KSCommon::EP_LINUX_I386, {"ok", bad});
         },
         W{"linux-i386", W{"ok", replaced}}},
        {[&](CServerRequest& r) { r.setData_authenticatePlayer(bad, bad); }, W{replaced, replaced}},
        {[&](CServerRequest& r) { r.setData_addMinigameScore(bad, score); }, W{replaced, sent.toXmlRpcValue()}},
        {[&](CServerRequest& r) { r.setData_requestDownloadTicket(bad); }, W{replaced}},
    };
    for (const auto& c : cases) {
        CServerRequest request;
        EXPECT_EQ("no exception", thrownStatsError([&] { c.first(request); }));
        EXPECT_EQ(wireText(c.second), wireText(request.getParamList()));
        CServerRequest back;
        back.fromXmlString(request.toXmlString());
        EXPECT_EQ(wireText(c.second), wireText(back.getParamList()));
    }
}

// The operations take any score: one holding a real number that is not
// finite fills the request, which then writes no text, the writer's failure.
TEST(CServerRequest, ScoresWithRealsThatAreNotFiniteFillTheRequestButWriteNoText)
{
    const double INF = std::numeric_limits<double>::infinity();
    using Fill = void (CServerRequest::*)(const std::string&, const CScore&);
    const struct {
        const char* name;
        // Both operations take a hash and a score, so one member pointer type lets the same loop
        // body serve them.
        Fill fill;
        CProtocol::ERemoteMethod method;
    } operations[] = {
        {"addMinigameScore", &CServerRequest::setData_addMinigameScore, CProtocol::ERM_ADD_MINIGAME_SCORE},
        {"setMinigameProfile", &CServerRequest::setData_setMinigameProfile, CProtocol::ERM_SET_MINIGAME_PROFILE},
    };
    const double reals[] = {std::numeric_limits<double>::quiet_NaN(), INF, -INF};
    for (const auto& operation : operations) {
        for (double real : reals) {
            SCOPED_TRACE(std::string(operation.name) + " " + std::to_string(real));
            CScore score = gameScore();
            // Comes after two finite entries, so a single bad real is enough to keep the whole
            // request from being written.
            score.push_back(CValue("", 0, real, CIndicator("time")));
            CServerRequest request;
            EXPECT_EQ("no exception", thrownStatsError([&] { (request.*operation.fill)("abc", score); }));
            EXPECT_EQ(operation.method, request.getRemoteMethod());
            EXPECT_TRUE(request.testMinigameDllHash("abc"));
            // Slot 0 is the hash and slot 1 the score. Three items mean that the bad entry was
            // kept, not filtered out.
            EXPECT_EQ(3u, XmlRpc::arraySize(XmlRpc::arrayItem(request.getParamList(), 1)));
            // Failure shows as an empty text and not as an exception, so a caller has to test the
            // result.
            EXPECT_EQ("", request.toXmlString());
        }
    }
}

TEST(CServerRequest, FreshAndUnparsedRequestsHaveNoMethod)
{
    CServerRequest fresh;
    EXPECT_EQ(CProtocol::ERM_UNKNOWN, fresh.getRemoteMethod());
    EXPECT_EQ(XMLRPC_TYPE_BOOL, fresh.getParamList().getType());
    EXPECT_FALSE(fresh.testMinigameDllHash(""));
    // A missing method throws, unlike a real that cannot be written, which gives an empty text.
    EXPECT_EQ("4 Unknown remote method", thrownStatsError([&] { fresh.toXmlString(); }));

    // A name outside the table keeps its parameters under no method.
    CServerRequest unknown;
    // Differs from the known ksstats.getPlayerInfo only in the capital G, so names are matched
    // with regard to case.
    unknown.fromXmlString("<?xml version=\"1.0\"?><methodCall><methodName>ksstats.GetPlayerInfo</methodName>"
                          "<params><param><value><int>7</int></value></param></params></methodCall>");
    EXPECT_EQ(CProtocol::ERM_UNKNOWN, unknown.getRemoteMethod());
    EXPECT_EQ(wireText(W{7}), wireText(unknown.getParamList()));

    // Texts that are not calls, also one nested past the guard, leave a reset request.
    std::string deep = "<?xml version=\"1.0\"?><methodCall><methodName>ksstats.getPlayerInfo</methodName><params>"
                       "<param><value>";
    for (int i = 0; i < 1200; ++i)
        deep += "<array><data><value>";
    // The last text is well-formed XML-RPC, but a response and not a call.
    const std::string notCalls[] = {"", "<methodCall>", deep,
                                    "<?xml version=\"1.0\"?><methodCall><methodName>ksstats.getPlayerInfo"
                                    "</methodName><params><param><value><i8>x</i8></value></param></params>"
                                    "</methodCall>",
                                    "<?xml version=\"1.0\"?><methodResponse><params><param><value><int>1</int>"
                                    "</value></param></params></methodResponse>"};
    for (const std::string& text : notCalls) {
        CServerRequest request;
        // Filled first, so the checks below prove that a failed read clears the earlier method and
        // parameters.
        request.setData_getMinigameProfile("abc");
        request.fromXmlString(text);
        // The deep text runs to some 24,000 characters, hence the cut to 80 in the failure
        // message.
        EXPECT_EQ(CProtocol::ERM_UNKNOWN, request.getRemoteMethod()) << text.substr(0, 80);
        EXPECT_EQ(XMLRPC_TYPE_BOOL, request.getParamList().getType()) << text.substr(0, 80);
    }
}
