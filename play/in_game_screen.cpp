#include "play/in_game_screen.h"

#include "core/game_state_manager.h"

CInGameScreen::CInGameScreen()
    : CGuiScreen("/gui/in_game.xml", "CInGameScreen::loadResources Could not load main widget !\n", EEK_NONE)
{
    const CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    store.get<CNoSilence*>("sound_pointer", m_sound);
    store.get<float>("volume_fx", m_volumeFx);
    store.get<float>("volume_music", m_volumeMusic);
}
