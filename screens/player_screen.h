#pragma once

#include "screens/menu_screen.h"

namespace KSStatsClient
{
class CScore;
}

// The state "PLAYER": its widget tree comes from "gui/player.xml". Escape leaves for "MAIN_MENU".
class CPlayerScreen : public CMenuScreen
{
public:
    // Reads "homedir", "sound_pointer" from the program-wide data store; a key of
    // another type throws the data store's CException -1. Loads nothing.
    CPlayerScreen();

    // The host's answer to the profile request: the record read from it
    // (missing values as 0) replaces "player_stats", and "old_player_stats"
    // is dropped so that nothing counts as news. The caller turns waiting off.
    void setMinigameProfile(const KSStatsClient::CScore& profile);
};
