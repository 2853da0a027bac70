#pragma once

namespace Zarvoline
{
struct SPlayerStats;
}

// What the player and statistics screens read from a player's record level
// by level: which groups of four levels are open, and the medal a level
// shows for its counted wins.
namespace LevelProgress
{

// The first page's levels carry no score and, once solved, only the
// frame CLEARED_FRAME; medals proper start after them.
constexpr unsigned SCORELESS_LEVELS = 8;
constexpr int NO_MEDAL = -1;
constexpr int CLEARED_FRAME = 4;

// The medal frame of a level with that many counted wins: NO_MEDAL for
// none; CLEARED_FRAME for a first-page level; else 0 for one win, 1 for
// two, 2 for three or four, 3 for five or more.
int medalFrame(unsigned level, unsigned numSuccess);
// Sum over the levels after the first page of their medal frame + 1.
int medalPoints(const Zarvoline::SPlayerStats& stats);
// Solved levels (a counted win) of a group; 0 beyond the record.
unsigned solvedInGroup(const Zarvoline::SPlayerStats& stats, unsigned group);
// The highest group holding a solved level, at least the last group that
// is always open, plus one when three of its levels are solved; never past
// the last group that holds one of the game's levelCount levels, where the
// record's counting goes on to groups with no level to play.
unsigned reachedGroup(const Zarvoline::SPlayerStats& stats, unsigned levelCount);
// The record's unlocked_levels (opened beyond the always-open groups), no
// more than the levelCount levels of the game have beyond those groups.
unsigned openedLevels(const Zarvoline::SPlayerStats& stats, unsigned levelCount);
// Groups 0 to 2 always; a later one when three levels of the group
// before it are solved.
bool isGroupOpen(const Zarvoline::SPlayerStats& stats, unsigned group);

} // namespace LevelProgress
