#include "screens/credits_screen.h"

#include "core/game_state_manager.h"

CCreditsScreen::CCreditsScreen()
    : CMenuScreen("/gui/credits.xml", "CCreditsScreen::loadResources Could not load main widget !\n", EEK_LEAVE_TO,
                  "MAIN_MENU")
{
    const CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    store.get<CNoSilence*>("sound_pointer", m_sound);
}

void CCreditsScreen::bindHandlers()
{
    CWidget* back = m_root->tryGetWidget<CWidget>("boton_volver");
    // The button leaves on the release over it, not on the click.
    bind(back, EV_MOUSE_UP, &CCreditsScreen::goMenu);
    bind(back, EV_MOUSE_ENTER, &CCreditsScreen::playHoverSound);
    bind(m_root->tryGetWidget<CWidget>("endCredits"), EV_ANIM_END, &CCreditsScreen::goMenu);
    bind(m_root.get(), EV_ANIM_END, &CCreditsScreen::goMenu);
    CMenuScreen::bindHandlers();
}

bool CCreditsScreen::goMenu(const SEvent&)
{
    return leaveFor("MAIN_MENU");
}
