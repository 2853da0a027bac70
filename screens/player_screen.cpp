#include "screens/player_screen.h"

#include "core/game_state_manager.h"
#include "worldfiles/player_stats_file.h"

CPlayerScreen::CPlayerScreen()
    : CMenuScreen("gui/player.xml", "CPlayerScreen::loadResources Could not load main widget !\n", EEK_LEAVE_TO,
                  "MAIN_MENU")
{
    const CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    store.get<CNoSilence*>("sound_pointer", m_sound);
}

void CPlayerScreen::setMinigameProfile(const KSStatsClient::CScore& profile)
{
    const Zarvoline::SPlayerStats stats = Zarvoline::PlayerStatsFile::fromProfile(profile);
    CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    store.erase("old_player_stats");
    store.set<Zarvoline::SPlayerStats>("player_stats", stats);
}
