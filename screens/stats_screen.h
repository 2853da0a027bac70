#pragma once

#include "screens/menu_screen.h"

namespace KSStatsClient
{
class CRanking;
}

// The state "STATS": its widget tree comes from "/gui/stats.xml". Escape leaves for "PLAYER".
class CStatsScreen : public CMenuScreen
{
public:
    // Reads "homedir" from the program-wide data store; a key of
    // another type throws the data store's CException -1. Loads nothing.
    CStatsScreen();

    // The host's answer to a ranking request: the screen keeps and shows
    // nothing of it.
    void setRanking(const KSStatsClient::CRanking& ranking);
};
