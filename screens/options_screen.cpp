#include "screens/options_screen.h"

#include "core/game_state_manager.h"

COptionsScreen::COptionsScreen()
    : CMenuScreen("/gui/options.xml", "COptionsScreen::loadResources Could not load main widget !\n", EEK_LEAVE_TO,
                  "MAIN_MENU")
{
    const CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    store.get<float>("volume_fx", m_volumeFx);
    store.get<float>("volume_music", m_volumeMusic);
    store.get<CNoSilence*>("sound_pointer", m_sound);
}

void COptionsScreen::bindHandlers()
{
    CWidget* back = m_root->tryGetWidget<CWidget>("boton_volver");
    // The button leaves on the release over it, not on the click.
    bind(back, EV_MOUSE_UP, &COptionsScreen::goMenu);
    bind(back, EV_MOUSE_ENTER, &COptionsScreen::playHoverSound);
    CMenuScreen::bindHandlers();
}

bool COptionsScreen::goMenu(const SEvent&)
{
    return leaveFor("MAIN_MENU");
}
