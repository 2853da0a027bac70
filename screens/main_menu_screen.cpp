#include "screens/main_menu_screen.h"

#include "core/game_state_manager.h"

CMainMenuScreen::CMainMenuScreen()
    : CMenuScreen("/gui/main_menu.xml", "CMainMenuScreen::loadResources Could not load main widget !\n", EEK_LEAVE)
{
    const CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    store.get<CNoSilence*>("sound_pointer", m_sound);
}

void CMainMenuScreen::bindHandlers()
{
    CWidget* play = m_root->tryGetWidget<CWidget>("boton_jugar");
    CWidget* options = m_root->tryGetWidget<CWidget>("boton_opciones");
    CWidget* credits = m_root->tryGetWidget<CWidget>("boton_creditos");
    CWidget* exit = m_root->tryGetWidget<CWidget>("boton_salir");
    bind(play, EV_CLICK, &CMainMenuScreen::goPlay);
    bind(options, EV_CLICK, &CMainMenuScreen::goOptions);
    bind(credits, EV_CLICK, &CMainMenuScreen::goCredits);
    bind(exit, EV_CLICK, &CMainMenuScreen::goExit);
    for (CWidget* button : {play, options, credits, exit})
        bind(button, EV_MOUSE_ENTER, &CMainMenuScreen::playHoverSound);
    CMenuScreen::bindHandlers();
}

bool CMainMenuScreen::goPlay(const SEvent&)
{
    return leaveFor("PLAYER");
}

bool CMainMenuScreen::goOptions(const SEvent&)
{
    return leaveFor("OPTIONS");
}

bool CMainMenuScreen::goCredits(const SEvent&)
{
    return leaveFor("CREDITS");
}

bool CMainMenuScreen::goExit(const SEvent&)
{
    return leaveFor("GAME_END");
}
