#pragma once

#include "screens/menu_screen.h"

// The state "CREDITS": its widget tree comes from "/gui/credits.xml". The back
// button, the end of an animation on "endCredits" or on the root, and the
// escape key lead to "MAIN_MENU".
class CCreditsScreen : public CMenuScreen
{
public:
    // Reads "homedir", "sound_pointer" from the program-wide data store; a key of
    // another type throws the data store's CException -1. Loads nothing.
    CCreditsScreen();

    // Leave handler. True.
    bool goMenu(const SEvent& e);

protected:
    // CException -13 when "boton_volver" or "endCredits" is missing.
    void bindHandlers() override;
};
