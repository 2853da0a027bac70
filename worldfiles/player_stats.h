#pragma once

#include <string>
#include <vector>

#include "platform/ksstatsclient/score.h"

namespace Zarvoline
{

struct SGameStats;

// One level's progress.
struct SLevelStats {
    unsigned int best = 0;
    // Counted wins.
    unsigned int num_success = 0;
};

// The player's progress over forty levels in ten groups of four, and its
// conversion to and from the statistics server's values (integers under
// name-only indicators: "current_score", "total_time", "num_games",
// "unlocked_levels", then "current_score_k" and "num_success_k" for the level
// numbers k = 1 to 40).
//
// Every value lies in 0 to MAX_VALUE, the largest the server's integers
// hold: a negative value read is 0, and sums stop at MAX_VALUE instead of
// wrapping, so nothing negative is ever sent.
struct SPlayerStats {
    static constexpr unsigned int MAX_VALUE = 2147483647;
    static constexpr unsigned int NUM_LEVELS = 40;
    static constexpr unsigned int LEVELS_PER_GROUP = 4;
    // Groups 0 to 2 are always open; each later group opens when this many
    // levels of the group before it are solved.
    static constexpr unsigned int ALWAYS_OPEN_GROUPS = 3;
    static constexpr unsigned int LEVELS_TO_OPEN_NEXT_GROUP = 3;

    // Sum of the best scores of the solved levels (updateScore).
    unsigned int current_score = 0;
    // Seconds on the play screen, over all games.
    unsigned int total_time = 0;
    unsigned int num_games = 0;
    // Levels open beyond the twelve that always are (updateScore).
    unsigned int unlocked_levels = 0;
    // Entry i for the level of index i.
    std::vector<SLevelStats> levels = std::vector<SLevelStats>(NUM_LEVELS);

    SPlayerStats() = default;
    // Reads every key with getScoreInt: a missing key throws its CException
    // -1, except "unlocked_levels", which reads as 0 with a log line. A
    // negative value reads as 0. The stored score and unlocked levels are
    // then recomputed.
    explicit SPlayerStats(const KSStatsClient::CScore& score);

    // a + b, or MAX_VALUE when that is more.
    static unsigned int sum(unsigned int a, unsigned int b);

    // Recomputes current_score and unlocked_levels from the levels.
    void updateScore();
    // Raises the level's best to the game's score and, on success, counts a
    // win; a level index outside the record changes nothing.
    void updateFromGame(const SGameStats& game, bool success);
    // Counts one more game, of that many seconds (truncated).
    void countGame(float seconds);

    // Folds in a record of what was played while the host's profile had not
    // arrived (this record being the profile; the host has counted none of
    // it): its wins, games and seconds are added, each level's best becomes
    // the higher of the two; then updateScore.
    void mergeMeanwhile(const SPlayerStats& meanwhile);

    // The four overall values.
    KSStatsClient::CScore toScoreGlobalOnly() const;
    // The four overall values and, for a level index below 40, that level's two.
    KSStatsClient::CScore toScore(unsigned int level) const;
    // All 84 values: the content of "stats.xml".
    KSStatsClient::CScore toScore() const;
};

// The integer member of the first value under that name; CException -1
// "Stats::getScoreInt integer %s does not exist\n" when there is none.
int getScoreInt(const KSStatsClient::CScore& score, std::string name);

} // namespace Zarvoline
