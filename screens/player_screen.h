#pragma once

#include "core/gui_screen.h"

class CNoSilence;

// The state "PLAYER": its widget tree comes from "gui/player.xml". Escape leaves for "MAIN_MENU".
class CPlayerScreen : public CGuiScreen
{
public:
    // Reads "homedir", "sound_pointer" from the program-wide data store; a key of
    // another type throws the data store's CException -1. Loads nothing.
    CPlayerScreen();

private:
    // Owned by the minigame object.
    CNoSilence* m_sound = nullptr;
};
