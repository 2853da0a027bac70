#include "screens/player_screen.h"

#include "core/game_state_manager.h"

CPlayerScreen::CPlayerScreen()
    : CGuiScreen("gui/player.xml", "CPlayerScreen::loadResources Could not load main widget !\n", "MAIN_MENU")
{
    const CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    store.get<CNoSilence*>("sound_pointer", m_sound);
}
