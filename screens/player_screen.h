#pragma once

#include "screens/menu_screen.h"

// The state "PLAYER": its widget tree comes from "gui/player.xml". Escape leaves for "MAIN_MENU".
class CPlayerScreen : public CMenuScreen
{
public:
    // Reads "homedir", "sound_pointer" from the program-wide data store; a key of
    // another type throws the data store's CException -1. Loads nothing.
    CPlayerScreen();
};
