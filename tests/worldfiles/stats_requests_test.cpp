#include <gtest/gtest.h>

#include <memory>

#include "platform/ksstatsclient/mg_server_iface.h"
#include "platform/ksstatsclient/score.h"
#include "platform/ksstatsclient/server_request.h"
#include "platform/ksstatsclient/web_minigame.h"
#include "states/game_state_manager.h"
#include "tests/support/program_store.h"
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

} // namespace

TEST(StatsRequests, QueuesRequestsKeyedByTheMinigamesHash)
{
    zvtest::ProgramStoreScope programStore;
    CWebMinigame minigame("ZarvoLine", "", "zarvoline", 0, 911, KSCommon::EP_LINUX_I386, "abc", "zarvoline.xml",
                          "not this one", 1, "", "", 0);
    CMGServerIface link(nullptr, &minigame);
    CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    ASSERT_TRUE(StatsRequests::requestProfile(link));
    // Before the host's profile has arrived a game goes without the game's profile.
    ASSERT_FALSE(StatsRequests::profileArrived());
    ASSERT_TRUE(StatsRequests::sendGame(link, oneValue("num_level"), oneValue("num_games")));
    store.set<bool>(StatsRequests::PROFILE_ARRIVED_KEY, true);
    ASSERT_TRUE(StatsRequests::sendGame(link, oneValue("num_level"), oneValue("num_games")));
    ASSERT_TRUE(StatsRequests::sendProfile(link, oneValue("num_games")));

    const CProtocol::ERemoteMethod expected[] = {CProtocol::ERM_GET_MINIGAME_PROFILE, CProtocol::ERM_ADD_MINIGAME_SCORE,
                                                 CProtocol::ERM_ADD_MINIGAME_SCORE, CProtocol::ERM_SET_MINIGAME_PROFILE,
                                                 CProtocol::ERM_SET_MINIGAME_PROFILE};
    for (CProtocol::ERemoteMethod method : expected) {
        std::unique_ptr<CServerRequest> request(link.getNextRequest());
        ASSERT_NE(nullptr, request);
        EXPECT_EQ(method, request->getRemoteMethod());
        EXPECT_TRUE(request->testMinigameDllHash("abc"));
    }
    EXPECT_FALSE(link.hasNextRequest());
}

TEST(StatsRequests, WithoutAMinigameRecordNothingIsSent)
{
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
