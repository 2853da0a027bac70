#include "screens/player_screen.h"

#include "core/game_state_manager.h"

CPlayerScreen::CPlayerScreen()
    : CMenuScreen("gui/player.xml", "CPlayerScreen::loadResources Could not load main widget !\n", EEK_LEAVE_TO,
                  "MAIN_MENU")
{
    const CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    store.get<CNoSilence*>("sound_pointer", m_sound);
}
