#pragma once

#include "screens/menu_screen.h"

// The state "OPTIONS": its widget tree comes from "/gui/options.xml". The back
// button and the escape key lead to "MAIN_MENU".
class COptionsScreen : public CMenuScreen
{
public:
    // Reads "homedir", "volume_fx", "volume_music", "sound_pointer" from the program-wide data store; a key of
    // another type throws the data store's CException -1. Loads nothing.
    COptionsScreen();

    // Leave handler. True.
    bool goMenu(const SEvent& e);

protected:
    // CException -13 when "boton_volver" is missing.
    void bindHandlers() override;

private:
    float m_volumeFx = 0;
    float m_volumeMusic = 0;
};
