#include "screens/main_menu_screen.h"

#include "core/game_state_manager.h"

CMainMenuScreen::CMainMenuScreen()
    : CGuiScreen("/gui/main_menu.xml", "CMainMenuScreen::loadResources Could not load main widget !\n", "GAME_END")
{
    const CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    store.get<CNoSilence*>("sound_pointer", m_sound);
}
