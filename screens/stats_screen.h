#pragma once

#include "screens/menu_screen.h"

// The state "STATS": its widget tree comes from "/gui/stats.xml". Escape leaves for "PLAYER".
class CStatsScreen : public CMenuScreen
{
public:
    // Reads "homedir" from the program-wide data store; a key of
    // another type throws the data store's CException -1. Loads nothing.
    CStatsScreen();
};
