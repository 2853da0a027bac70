#include <gtest/gtest.h>

#include "platform/ksstatsclient/ranking.h"
#include "platform/ksstatsclient/score.h"
#include "screens/player_screen.h"
#include "screens/stats_screen.h"
#include "states/game_state_manager.h"
#include "tests/support/program_store.h"
#include "worldfiles/player_stats.h"
#include "worldfiles/stats_requests.h"

TEST(CPlayerScreen, AProfileReplacesTheRecordAndDropsTheOldOne)
{
    zvtest::ProgramStoreScope programStore;
    CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    Zarvoline::SPlayerStats old;
    old.num_games = 9;
    store.set<Zarvoline::SPlayerStats>("player_stats", old);
    store.set<Zarvoline::SPlayerStats>("old_player_stats", old);
    // A profile after the first of the run (the first one also takes in what
    // was played before it came).
    store.set<bool>(Zarvoline::StatsRequests::PROFILE_ARRIVED_KEY, true);

    // A partial profile: what is missing reads as 0.
    KSStatsClient::CScore profile;
    profile.push_back(KSStatsClient::CValue("", 4, 0.0, KSStatsClient::CIndicator("num_games")));
    profile.push_back(KSStatsClient::CValue("", 30, 0.0, KSStatsClient::CIndicator("current_score_9")));
    profile.push_back(KSStatsClient::CValue("", 2, 0.0, KSStatsClient::CIndicator("num_success_9")));
    CPlayerScreen screen;
    testing::internal::CaptureStderr();
    screen.setMinigameProfile(profile);
    testing::internal::GetCapturedStderr();

    Zarvoline::SPlayerStats stats;
    ASSERT_TRUE(store.get<Zarvoline::SPlayerStats>("player_stats", stats));
    EXPECT_EQ(4u, stats.num_games);
    EXPECT_EQ(0u, stats.total_time);
    EXPECT_EQ(30u, stats.levels[8].best);
    EXPECT_EQ(2u, stats.levels[8].num_success);
    EXPECT_EQ(30u, stats.current_score);
    EXPECT_FALSE(store.get<Zarvoline::SPlayerStats>("old_player_stats", old));

    // The statistics screen takes a ranking and keeps nothing of it.
    CStatsScreen statsScreen;
    statsScreen.setRanking(KSStatsClient::CRanking());
    ASSERT_TRUE(store.get<Zarvoline::SPlayerStats>("player_stats", stats));
    EXPECT_EQ(4u, stats.num_games);
}
