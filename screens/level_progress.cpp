/*
 * Derives medals, points and open groups from the win counts in a player's record. The functions
 * keep no state and leave the caller's record unchanged. Points build on medalFrame, and a group's
 * opening on solvedInGroup of the group before it.
 */
#include "screens/level_progress.h"

#include <algorithm>

#include "worldfiles/player_stats.h"

int LevelProgress::medalFrame(unsigned level, unsigned numSuccess)
{
    // Tested before the first-page case, so an unsolved first-page level has no medal either.
    if (numSuccess == 0)
        return NO_MEDAL;
    if (level < SCORELESS_LEVELS)
        return CLEARED_FRAME;
    if (numSuccess <= 2)
        return static_cast<int>(numSuccess) - 1;
    return numSuccess <= 4 ? 2 : 3;
}

int LevelProgress::medalPoints(const Zarvoline::SPlayerStats& stats)
{
    int points = 0;
    // NO_MEDAL is -1, so an unsolved level adds 0: wins of 1, 0 and 4 add 1 + 0 + 3 = 4.
    for (unsigned i = SCORELESS_LEVELS; i < stats.levels.size(); ++i)
        points += medalFrame(i, stats.levels[i].num_success) + 1;
    return points;
}

unsigned LevelProgress::solvedInGroup(const Zarvoline::SPlayerStats& stats, unsigned group)
{
    const unsigned size = Zarvoline::SPlayerStats::LEVELS_PER_GROUP;
    unsigned solved = 0;
    for (unsigned i = group * size; i < (group + 1) * size && i < stats.levels.size(); ++i) {
        if (stats.levels[i].num_success != 0)
            ++solved;
    }
    return solved;
}

unsigned LevelProgress::reachedGroup(const Zarvoline::SPlayerStats& stats, unsigned levelCount)
{
    // The record's own unlocking counts the levels the same way.
    Zarvoline::SPlayerStats copy = stats;
    // updateScore changes the record it is called on, hence the copy.
    copy.updateScore();
    const unsigned reached = copy.unlocked_levels / Zarvoline::SPlayerStats::LEVELS_PER_GROUP +
                             Zarvoline::SPlayerStats::ALWAYS_OPEN_GROUPS - 1;
    const unsigned lastGroup = levelCount == 0 ? 0 : (levelCount - 1) / Zarvoline::SPlayerStats::LEVELS_PER_GROUP;
    return std::min(reached, lastGroup);
}

unsigned LevelProgress::openedLevels(const Zarvoline::SPlayerStats& stats, unsigned levelCount)
{
    const unsigned alwaysOpen = Zarvoline::SPlayerStats::ALWAYS_OPEN_GROUPS * Zarvoline::SPlayerStats::LEVELS_PER_GROUP;
    // The comparison keeps the unsigned difference from wrapping when the game has fewer levels
    // than the always-open groups hold.
    return std::min(stats.unlocked_levels, levelCount > alwaysOpen ? levelCount - alwaysOpen : 0);
}

bool LevelProgress::isGroupOpen(const Zarvoline::SPlayerStats& stats, unsigned group)
{
    // The first test also keeps group - 1 from wrapping for group 0.
    return group < Zarvoline::SPlayerStats::ALWAYS_OPEN_GROUPS ||
           solvedInGroup(stats, group - 1) >= Zarvoline::SPlayerStats::LEVELS_TO_OPEN_NEXT_GROUP;
}
