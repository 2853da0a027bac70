#include "screens/stats_screen.h"

CStatsScreen::CStatsScreen()
    : CGuiScreen("/gui/stats.xml", "CPlayerScreen::loadResources Could not load main widget !\n", "PLAYER")
{
}

void CStatsScreen::setRanking(const KSStatsClient::CRanking&) {}
