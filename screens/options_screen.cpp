#include "screens/options_screen.h"

#include "core/game_state_manager.h"

COptionsScreen::COptionsScreen()
    : CGuiScreen("/gui/options.xml", "COptionsScreen::loadResources Could not load main widget !\n", "MAIN_MENU")
{
    const CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    store.get<float>("volume_fx", m_volumeFx);
    store.get<float>("volume_music", m_volumeMusic);
    store.get<CNoSilence*>("sound_pointer", m_sound);
}
