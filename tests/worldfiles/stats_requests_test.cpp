/*
 * Plays both ends of the saving of game results: the tests queue saves through StatsRequests, then
 * take the requests off the server interface and answer them as the host would. Each answer goes
 * back to saveAnswered, which decides whether the values of that save are done with or must travel
 * again with a later one. What is still owed lives behind static functions and not in the fixture,
 * so a test shows it through isUnsaved and through the text of the next requests. The order
 * matters throughout: requests are answered in the order they were queued, and a later save
 * overrides the values of an earlier one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ksstatsclient/exception.h"
#include "platform/ksstatsclient/mg_server_iface.h"
#include "platform/ksstatsclient/score.h"
#include "platform/ksstatsclient/server_request.h"
#include "platform/ksstatsclient/server_response.h"
#include "platform/ksstatsclient/web_minigame.h"
#include "states/game_state_manager.h"
#include "tests/support/program_store.h"
#include "tests/support/wire_values.h"
#include "worldfiles/player_stats_file.h"
#include "worldfiles/stats_requests.h"

using namespace KSStatsClient;
namespace StatsRequests = Zarvoline::StatsRequests;

namespace
{

CScore oneValue(const char* name)
{
    CScore score;
    score.push_back(CValue("", 1, 0.0, CIndicator(name)));
    return score;
}

// Keeps the order of the list, which the tests rely on: text() prints a score in its order, and
// the expected strings are compared whole.
CScore values(std::initializer_list<std::pair<const char*, int>> items)
{
    CScore score;
    for (const auto& item : items)
        score.push_back(CValue("", item.second, 0.0, CIndicator(item.first)));
    return score;
}

// "name=value ..." of a score, in its order.
std::string text(const CScore& score)
{
    std::string out;
    // A space goes before each item but the first, so two values give "num_games=2
    // current_score_7=80" with nothing to trim.
    for (const CValue& value : score)
        out +=
            (out.empty() ? "" : " ") + value.getIndicator().getName() + "=" + std::to_string(value.getValueInteger());
    return out;
}

// What a save's answer can be: kept, or one way of failing.
enum EAnswer { KEPT, FAULT, TRANSPORT, NOT_PERFORMED, MALFORMED };

// The failing kinds differ in where the failure arises, but each one must leave the save unsaved.
// The method has to be the one of the request, since an answer to another method settles nothing.
std::unique_ptr<CServerResponse> answerTo(CProtocol::ERemoteMethod method, EAnswer kind)
{
    std::unique_ptr<CServerResponse> answer(new CServerResponse(method));
    switch (kind) {
    case KEPT:
        answer->setResult(zvtest::W{});
        break;
    case FAULT:
        // The fault goes in as XML text, so it passes through the response's own parser. Its
        // faultString is what the log is later searched for.
        answer->fromXmlString("<?xml version=\"1.0\"?><methodResponse><fault><value><struct>"
                              "<member><name>faultCode</name><value><int>3</int></value></member>"
                              "<member><name>faultString</name><value><string>Database down</string></value>"
                              "</member></struct></value></fault></methodResponse>",
                              method);
        break;
    case TRANSPORT:
        answer->setResult(KSStatsClient::CException(KSStatsClient::CException::EEC_GENERAL, "Connection refused"));
        break;
    case NOT_PERFORMED:
        // Nothing is set, so the response stays as constructed, and the log then reads "Not
        // performed yet".
        break;
    case MALFORMED:
        // Here the server did reply, but with a value that is not accepted for a save, unlike the
        // W{} of KEPT. It counts as a failure like the others.
        answer->setResult(zvtest::W{0});
        break;
    }
    return answer;
}

// The host's side: takes what is queued, "method values" per request, and
// answers each as answer says, handing the answers back as the minigame does.
class CHost
{
public:
    explicit CHost(CMGServerIface& link) : m_link(link) {}

    // Runs until the queue is empty, not over a count taken at the start. A request queued by
    // saveAnswered itself would therefore be served too and show up in the returned list, which is
    // how the tests notice a resend that no save asked for.
    std::vector<std::string> serve(const std::function<EAnswer(const CServerRequest&)>& answer)
    {
        std::vector<std::string> sent;
        while (m_link.hasNextRequest()) {
            // The request taken from the queue belongs to the caller, so it is held here until its
            // answer has been handled.
            std::unique_ptr<CServerRequest> request(m_link.getNextRequest());
            const bool score = request->getRemoteMethod() == CProtocol::ERM_ADD_MINIGAME_SCORE;
            sent.push_back((score ? "score " : "profile ") + text(zvtest::requestScore(*request)));
            StatsRequests::saveAnswered(*answerTo(request->getRemoteMethod(), answer(*request)));
        }
        return sent;
    }
    std::vector<std::string> serve(EAnswer answer)
    {
        return serve([answer](const CServerRequest&) { return answer; });
    }

private:
    CMGServerIface& m_link;
};

// Starts each test in the state where a game sends both its score and its profile. The members
// must keep their order: the link takes the address of the minigame and the host keeps a reference
// to the link.
class StatsSaves : public ::testing::Test
{
protected:
    StatsSaves()
        : m_minigame("ZarvoLine", "", "zarvoline", 0, 911, KSCommon::EP_LINUX_I386, "abc", "zarvoline.xml", "", 1, "",
                     "", 0),
          m_link(nullptr, &m_minigame), m_host(m_link)
    {
        // Without this flag sendGame queues the score alone, and the profile half of the expected
        // requests would be absent.
        CGameStateManager::getInstance()->m_dataStore.set<bool>(StatsRequests::PROFILE_ARRIVED_KEY, true);
    }

    zvtest::ProgramStoreScope m_programStore;
    CWebMinigame m_minigame;
    CMGServerIface m_link;
    CHost m_host;
};

} // namespace

TEST(StatsRequests, QueuesRequestsKeyedByTheMinigamesHash)
{
    zvtest::ProgramStoreScope programStore;
    // Two of the strings could pass for a hash. The requests must carry "abc"; the other is worded
    // so that a mix-up is plain.
    CWebMinigame minigame("ZarvoLine", "", "zarvoline", 0, 911, KSCommon::EP_LINUX_I386, "abc", "zarvoline.xml",
                          "not this one", 1, "", "", 0);
    CMGServerIface link(nullptr, &minigame);
    CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    ASSERT_TRUE(StatsRequests::requestProfile(link));
    // Before the host's profile has arrived a game goes without the game's profile.
    ASSERT_FALSE(StatsRequests::profileArrived());
    // The same call queues one request here and two after the flag is set. With the profile
    // request before them and the lone profile after them that makes 1 + 1 + 2 + 1 = 5, the length
    // of the expected list.
    ASSERT_TRUE(StatsRequests::sendGame(link, oneValue("num_level"), oneValue("num_games")));
    store.set<bool>(StatsRequests::PROFILE_ARRIVED_KEY, true);
    ASSERT_TRUE(StatsRequests::sendGame(link, oneValue("num_level"), oneValue("num_games")));
    ASSERT_TRUE(StatsRequests::sendProfile(link, oneValue("num_games")));

    const CProtocol::ERemoteMethod expected[] = {CProtocol::ERM_GET_MINIGAME_PROFILE, CProtocol::ERM_ADD_MINIGAME_SCORE,
                                                 CProtocol::ERM_ADD_MINIGAME_SCORE, CProtocol::ERM_SET_MINIGAME_PROFILE,
                                                 CProtocol::ERM_SET_MINIGAME_PROFILE};
    for (CProtocol::ERemoteMethod method : expected) {
        std::unique_ptr<CServerRequest> request(link.getNextRequest());
        // Stops the test when the queue runs dry early, before the pointer is used.
        ASSERT_NE(nullptr, request);
        EXPECT_EQ(method, request->getRemoteMethod());
        EXPECT_TRUE(request->testMinigameDllHash("abc"));
    }
    EXPECT_FALSE(link.hasNextRequest());
}

TEST(StatsRequests, WithoutAMinigameRecordNothingIsSent)
{
    // The second argument is the minigame record. With it null each call must return false, log
    // under its own name and leave the queue empty.
    CMGServerIface link(nullptr, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(StatsRequests::requestProfile(link));
    EXPECT_FALSE(StatsRequests::sendGame(link, CScore(), CScore()));
    EXPECT_FALSE(StatsRequests::sendProfile(link, CScore()));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("StatsRequests::requestProfile")) << log;
    EXPECT_NE(std::string::npos, log.find("StatsRequests::sendGame")) << log;
    EXPECT_FALSE(link.hasNextRequest());
}

// Whatever way a save fails, what it carried goes with the next save, the
// game scores first, and only that save: nothing is sent on its own.
TEST_F(StatsSaves, AFailedSaveGoesWithTheNextOneUntilTheServerHasIt)
{
    const std::pair<EAnswer, const char*> failures[] = {
        {FAULT, "Database down"},
        {TRANSPORT, "Connection refused"},
        {NOT_PERFORMED, "Not performed yet"},
        {MALFORMED, "Incorrect xmlrpc value"},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.second);
        ASSERT_TRUE(StatsRequests::sendGame(m_link, values({{"num_level", 5}}),
                                            values({{"num_games", 1}, {"current_score_6", 70}, {"num_success_6", 1}})));
        testing::internal::CaptureStderr();
        // One score and one profile, both failed. A third entry would mean that a failure had
        // triggered a request of its own.
        EXPECT_EQ(2u, m_host.serve(failure.first).size());
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(std::string::npos, log.find(failure.second)) << log;
        EXPECT_TRUE(Zarvoline::PlayerStatsFile::isUnsaved());
        EXPECT_FALSE(m_link.hasNextRequest());

        ASSERT_TRUE(StatsRequests::sendGame(m_link, values({{"num_level", 6}}),
                                            values({{"num_games", 2}, {"current_score_7", 80}, {"num_success_7", 1}})));
        // The old score goes out ahead of the new one, as a separate request. The profiles are
        // merged into one: the new values come first, num_games=2 replaces the old 1, and the
        // values of level 6, which the new save lacks, are added behind.
        const std::vector<std::string> sent = {
            "score num_level=5",
            "score num_level=6",
            "profile num_games=2 current_score_7=80 num_success_7=1 current_score_6=70 num_success_6=1",
        };
        EXPECT_EQ(sent, m_host.serve(KEPT));
        EXPECT_FALSE(Zarvoline::PlayerStatsFile::isUnsaved());

        // Once the server has it, a save carries its own values alone.
        ASSERT_TRUE(StatsRequests::sendProfile(m_link, values({{"num_games", 3}})));
        // This also leaves nothing owed, so the next kind of failure starts from a clean state.
        EXPECT_EQ(std::vector<std::string>{"profile num_games=3"}, m_host.serve(KEPT));
    }
}

// The answers come in the order of the saves: a value a later profile
// carried is the newer one, and a resend that fails is kept again, to go
// once with each save of the player.
TEST_F(StatsSaves, EachAnswerSettlesItsOwnSave)
{
    // Both saves are queued before either is answered, so the failure of the first becomes known
    // when the second has already gone out with a newer num_games.
    ASSERT_TRUE(StatsRequests::sendProfile(m_link, values({{"num_games", 1}, {"current_score_6", 50}})));
    ASSERT_TRUE(StatsRequests::sendProfile(m_link, values({{"num_games", 2}, {"current_score_7", 60}})));
    unsigned answered = 0;
    testing::internal::CaptureStderr();
    // The first save fails and the second is kept. Of the first only current_score_6=50 is still
    // owed; its num_games=1 is dropped, because the server now has 2.
    m_host.serve([&](const CServerRequest&) { return answered++ == 0 ? FAULT : KEPT; });
    EXPECT_TRUE(Zarvoline::PlayerStatsFile::isUnsaved());

    ASSERT_TRUE(StatsRequests::sendGame(m_link, values({{"num_level", 1}}), values({{"num_games", 3}})));
    EXPECT_EQ((std::vector<std::string>{"score num_level=1", "profile num_games=3 current_score_6=50"}),
              m_host.serve(FAULT));
    ASSERT_TRUE(StatsRequests::sendProfile(m_link, values({{"num_games", 4}})));
    // The failed score now travels with a save that has only a profile. The score is kept this
    // time and the profile is not, so the save after this one carries the profile value but no
    // score.
    EXPECT_EQ((std::vector<std::string>{"score num_level=1", "profile num_games=4 current_score_6=50"}),
              m_host.serve([](const CServerRequest& request) {
                  return request.getRemoteMethod() == CProtocol::ERM_ADD_MINIGAME_SCORE ? KEPT : FAULT;
              }));
    EXPECT_TRUE(Zarvoline::PlayerStatsFile::isUnsaved());
    ASSERT_TRUE(StatsRequests::sendProfile(m_link, values({{"num_games", 5}})));
    EXPECT_EQ((std::vector<std::string>{"profile num_games=5 current_score_6=50"}), m_host.serve(KEPT));
    EXPECT_FALSE(Zarvoline::PlayerStatsFile::isUnsaved());

    // An answer to no save of the session, or to another method, changes nothing.
    for (CProtocol::ERemoteMethod method :
         {CProtocol::ERM_ADD_MINIGAME_SCORE, CProtocol::ERM_SET_MINIGAME_PROFILE, CProtocol::ERM_GET_MINIGAME_PROFILE})
        StatsRequests::saveAnswered(*answerTo(method, FAULT));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(Zarvoline::PlayerStatsFile::isUnsaved());
    // Had one of the stray faults been taken for a failed save, old values would reappear in this
    // request.
    ASSERT_TRUE(StatsRequests::sendProfile(m_link, values({{"num_games", 6}})));
    EXPECT_EQ(std::vector<std::string>{"profile num_games=6"}, m_host.serve(KEPT));
}
