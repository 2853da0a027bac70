/*
 * Shows the player's record as text. On each visit, start copies the record out of the manager's
 * data store, converts its figures and writes them into the labels, so the numbers are those of
 * the moment of entry. The one handler bound here ends the visit through leaveFor.
 */
#include "screens/stats_screen.h"

#include "core/logger.h"
#include "gui/label.h"
#include "platform/kscommon/exception.h"
#include "screens/level_progress.h"
#include "states/game_state_manager.h"
#include "worldfiles/player_stats.h"
#include "worldfiles/resource_loader.h"

CStatsScreen::CStatsScreen()
    : CMenuScreen("/gui/stats.xml", "CPlayerScreen::loadResources Could not load main widget !\n", EEK_LEAVE_TO,
                  "PLAYER")
{
}

void CStatsScreen::bindHandlers()
{
    CMenuScreen::bindHandlers();
    bind(m_root->tryGetWidget<CWidget>("boton_volver"), EV_CLICK, &CStatsScreen::goPlayer);
}

void CStatsScreen::start()
{
    CMenuScreen::start();
    Zarvoline::SPlayerStats stats;
    CLogger::log(1, "player_Stats.unlocked_levels = %d    \n", stats.unlocked_levels);
    if (!CGameStateManager::getInstance()->m_dataStore.get<Zarvoline::SPlayerStats>("player_stats", stats))
        throw CException(-1, "CInGameScreen::sendStats Could not get player stats! \n");
    CLogger::log(1, "player_Stats.unlocked_levels = %d    \n", stats.unlocked_levels);
    // The record is fetched before the tree is tested, so a missing record throws even when there
    // is no tree to write to.
    if (m_root == nullptr)
        return;
    m_root->tryGetWidget<CLabel>("stat1Value")->setText(std::to_string(stats.num_games));
    m_root->tryGetWidget<CLabel>("stat2Value")->setText(timeText(stats.total_time));
    m_root->tryGetWidget<CLabel>("stat4Value")
        ->setText(std::to_string(
            LevelProgress::openedLevels(stats, static_cast<unsigned>(Zarvoline::ResourceLoader::levelFiles().size()))));
    m_root->tryGetWidget<CLabel>("stat3Value")->setText(std::to_string(LevelProgress::medalPoints(stats)));
    m_root->tryGetWidget<CLabel>("stat5Value")->setText(std::to_string(stats.current_score));
}

std::string CStatsScreen::timeText(unsigned seconds)
{
    // 3725 seconds give 3725 / 3600 = 1 hour, 125 / 60 = 2 minutes and 3725 % 60 = 5 seconds: "1 h
    // : 2 m : 5 s". The parts are not padded with zeros.
    return std::to_string(seconds / 3600) + " h : " + std::to_string(seconds % 3600 / 60) +
           " m : " + std::to_string(seconds % 60) + " s\n";
}

bool CStatsScreen::goPlayer(const SEvent&)
{
    return leaveFor("PLAYER");
}

void CStatsScreen::setRanking(const KSStatsClient::CRanking&) {}
