#pragma once

#include <string>

#include "screens/menu_screen.h"

namespace KSStatsClient
{
class CRanking;
}

// The state "STATS": five figures of the record under "player_stats" in the
// labels "stat1Value" to "stat5Value" of "/gui/stats.xml": games played,
// play time, medal points, unlocked levels (as many as the level list has
// beyond the twelve always open, at most) and total score. "boton_volver"
// and escape lead back to "PLAYER".
class CStatsScreen : public CMenuScreen
{
public:
    // Reads "homedir" from the program-wide data store; a key of
    // another type throws the data store's CException -1. Loads nothing.
    CStatsScreen();

    // Writes the figures; CException -1 when "player_stats" is missing.
    void start() override;

    // "H h : M m : S s" and a newline, hours not wrapped into days.
    static std::string timeText(unsigned seconds);

    // Leaves for "PLAYER". True.
    bool goPlayer(const SEvent& e);

    // The host's answer to a ranking request: the screen keeps and shows
    // nothing of it.
    void setRanking(const KSStatsClient::CRanking& ranking);

protected:
    void bindHandlers() override;
};
