#pragma once

#include "core/gui_screen.h"

class CNoSilence;

// The state "MAIN_MENU": its widget tree comes from "/gui/main_menu.xml". Escape leaves for "GAME_END".
class CMainMenuScreen : public CGuiScreen
{
public:
    // Reads "homedir", "sound_pointer" from the program-wide data store; a key of
    // another type throws the data store's CException -1. Loads nothing.
    CMainMenuScreen();

private:
    // Owned by the minigame object.
    CNoSilence* m_sound = nullptr;
};
