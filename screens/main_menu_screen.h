#pragma once

#include "screens/menu_screen.h"

// The state "MAIN_MENU": its widget tree comes from "/gui/main_menu.xml". Its
// four buttons lead to "PLAYER", "OPTIONS", "CREDITS" and "GAME_END"; the
// escape key leaves with the next state as it stands ("GAME_END" unless a
// button was clicked in the same frame).
class CMainMenuScreen : public CMenuScreen
{
public:
    // Reads "homedir", "sound_pointer" from the program-wide data store; a key of
    // another type throws the data store's CException -1. Loads nothing.
    CMainMenuScreen();

    // Leave handlers (click). True.
    bool goPlay(const SEvent& e);
    bool goOptions(const SEvent& e);
    bool goCredits(const SEvent& e);
    bool goExit(const SEvent& e);

protected:
    // CException -13 when one of the four buttons is missing.
    void bindHandlers() override;
};
