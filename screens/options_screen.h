#pragma once

#include "core/gui_screen.h"

class CNoSilence;

// The state "OPTIONS": its widget tree comes from "/gui/options.xml". Escape leaves for "MAIN_MENU".
class COptionsScreen : public CGuiScreen
{
public:
    // Reads "homedir", "volume_fx", "volume_music", "sound_pointer" from the program-wide data store; a key of
    // another type throws the data store's CException -1. Loads nothing.
    COptionsScreen();

private:
    float m_volumeFx = 0;
    float m_volumeMusic = 0;
    // Owned by the minigame object.
    CNoSilence* m_sound = nullptr;
};
