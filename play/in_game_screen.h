#pragma once

#include "core/gui_screen.h"

class CNoSilence;

// The state "IN_GAME": its widget tree comes from "/gui/in_game.xml". Escape is an ordinary key.
class CInGameScreen : public CGuiScreen
{
public:
    // Reads "homedir", "sound_pointer", "volume_fx", "volume_music" from the program-wide data store; a key of
    // another type throws the data store's CException -1. Loads nothing.
    CInGameScreen();

private:
    // Owned by the minigame object.
    CNoSilence* m_sound = nullptr;
    float m_volumeFx = 0;
    float m_volumeMusic = 0;
};
