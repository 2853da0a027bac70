// The play screen's results: a game as it ended, the medal of a win, the
// player's record, and where they go (the host or "stats.xml").

#include "core/logger.h"
#include "platform/kscommon/exception.h"
#include "platform/ksstatsclient/mg_server_iface.h"
#include "play/in_game_screen.h"
#include "play/world_view.h"
#include "states/game_state_manager.h"
#include "world/passenger.h"
#include "world/world.h"
#include "worldfiles/game_stats.h"
#include "worldfiles/player_stats.h"
#include "worldfiles/player_stats_file.h"
#include "worldfiles/stats_requests.h"

using Zarvoline::CWorld;
using Zarvoline::SGameStats;
using Zarvoline::SPlayerStats;

namespace
{

// A missing key throws, but a link stored as null is a valid answer: both senders take it to mean
// that there is no host and turn to PlayerStatsFile instead.
KSStatsClient::CMGServerIface* serverLink()
{
    KSStatsClient::CMGServerIface* link = nullptr;
    if (!CGameStateManager::getInstance()->m_dataStore.get<KSStatsClient::CMGServerIface*>("mg_server_iface", link))
        throw CException(-1, "CInGameScreen::sendStats Could not get server interface\n");
    return link;
}

unsigned levelNumber()
{
    unsigned level = 0;
    if (!CGameStateManager::getInstance()->m_dataStore.get<unsigned>("num_level", level))
        throw CException(-1, "CInGameScreen::sendStats Could not get level number! \n");
    return level;
}

// Hands out a local object filled from the data store. What a sender changes in it is kept only
// once the sender sets "player_stats" again at its end.
SPlayerStats playerStats()
{
    SPlayerStats stats;
    if (!CGameStateManager::getInstance()->m_dataStore.get<SPlayerStats>("player_stats", stats))
        throw CException(-1, "CInGameScreen::sendStats Could not get player stats! \n");
    return stats;
}

} // namespace

// The medal follows the number of wins, not the score. Four wins have no case of their own, so 4
// gives "none", just like 0 or 6, while 5 gives "platinum".
const char* CInGameScreen::medalFor(unsigned numSuccess)
{
    switch (numSuccess) {
    case 1:
        return "bronze";
    case 2:
        return "silver";
    case 3:
        return "gold";
    case 5:
        return "platinum";
    default:
        return "none";
    }
}

// Reads the attempts and m_elapsed without resetting them, so a sender must call it before it
// zeroes either. m_worldView and world must not be null; both senders check that first.
void CInGameScreen::fillGame(SGameStats& game, CWorld* world, unsigned level, bool won) const
{
    game.num_level = level;
    game.num_attempts = m_worldView->getAttempts();
    // m_elapsed is in milliseconds and the record in seconds: 12500 becomes 12.5.
    game.time = static_cast<float>(m_elapsed) / 1000.0f;
    // A win's medal stays open here, because sendWinningStats can name it only after the player's
    // record has taken in this game.
    game.medal = won ? "" : "none";
    const auto& passengers = world->getPassengers();
    game.num_passengers = static_cast<unsigned>(passengers.size());
    // Every slot is written, used or not. With two passengers, slots 0 and 1 get their types and
    // the rest get NO_PASSENGER_TYPE with score 0. Passengers beyond PASSENGER_SLOTS appear only
    // in num_passengers.
    for (unsigned i = 0; i < SGameStats::PASSENGER_SLOTS; ++i) {
        const bool present = i < passengers.size();
        game.passenger_types[i] = present ? passengers[i]->getInfo().type : SGameStats::NO_PASSENGER_TYPE;
        game.passenger_scores[i] = present && won ? static_cast<int>(passengers[i]->getScore()) : 0;
    }
    game.score = won ? world->getScore()->total : 0;
}

void CInGameScreen::sendWinningStats(CWorld* world)
{
    if (world == nullptr || m_worldView == nullptr || !m_worldView->getCountAttempts())
        return;
    CLogger::log(3, "CInGameScreen::sendWinningStats ... \n");
    // Clearing the flag before the lookups that may throw makes one attempt count once: a repeated
    // call, or a later sendAbandonStats, returns at its first check until the flag is set again.
    m_worldView->setCountAttempts(false);
    KSStatsClient::CMGServerIface* link = serverLink();
    const unsigned level = levelNumber();
    SPlayerStats stats = playerStats();

    SGameStats game;
    fillGame(game, world, level, true);
    m_worldView->setAttempts(0);
    m_elapsed = 0;
    stats.updateFromGame(game, m_firstWin);
    stats.countGame(game.time);
    if (m_firstWin) {
        // Read after updateFromGame, so that the medal rests on the updated record. A num_success
        // of 3 gives "gold"; a level outside the list counts as 0 wins and gives "none", which
        // matches no log line below.
        const unsigned wins = level < stats.levels.size() ? stats.levels[level].num_success : 0;
        game.medal = medalFor(wins);
        static const char* const logLines[][2] = {
            {"bronze", "CInGameScreen::sendWinningStats Bronze medal ! \n"},
            {"silver", "CInGameScreen::sendWinningStats Silver medal ! \n"},
            {"gold", "CInGameScreen::sendWinningStats Gold medal ! \n"},
            {"platinum", "CInGameScreen::sendWinningStats Platinum medal ! \n"},
        };
        for (const auto& line : logLines)
            if (game.medal == line[0])
                CLogger::log(3, "%s", line[1]);
        m_firstWin = false;
    }

    // The win is kept before anything leaves the program, so a failed write
    // loses nothing but the file.
    CGameStateManager::getInstance()->m_dataStore.set<SPlayerStats>("player_stats", stats);
    if (link != nullptr) {
        Zarvoline::StatsRequests::sendGame(*link, game.toScore(), stats.toScore(level));
    } else if (!Zarvoline::PlayerStatsFile::save(stats)) {
        CLogger::log(0, "CInGameScreen::sendWinningStats Could not write stats! %s\n",
                     Zarvoline::PlayerStatsFile::FILE_NAME);
    }
}

void CInGameScreen::sendAbandonStats(CWorld* world)
{
    // A game given up before its first attempt is not reported and leaves the flag set.
    if (world == nullptr || m_worldView == nullptr || !m_worldView->getCountAttempts() ||
        m_worldView->getAttempts() == 0)
        return;
    CLogger::log(3, "CInGameScreen::sendAbandonStats ... \n");
    m_worldView->setCountAttempts(false);
    SPlayerStats stats = playerStats();
    KSStatsClient::CMGServerIface* link = serverLink();
    const unsigned level = levelNumber();

    SGameStats game;
    fillGame(game, world, level, false);
    m_elapsed = 0;
    // Only the game itself is counted. updateFromGame is not called, no medal is sought, and the
    // host gets the global score without the level's part.
    stats.countGame(game.time);
    if (link != nullptr)
        Zarvoline::StatsRequests::sendGame(*link, game.toScore(), stats.toScoreGlobalOnly());
    else if (Zarvoline::PlayerStatsFile::isUnsaved())
        Zarvoline::PlayerStatsFile::save(stats);
    CGameStateManager::getInstance()->m_dataStore.set<SPlayerStats>("player_stats", stats);
}
