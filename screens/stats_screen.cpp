#include "screens/stats_screen.h"

CStatsScreen::CStatsScreen()
    : CMenuScreen("/gui/stats.xml", "CPlayerScreen::loadResources Could not load main widget !\n", EEK_LEAVE_TO,
                  "PLAYER")
{
}

void CStatsScreen::setRanking(const KSStatsClient::CRanking&) {}
