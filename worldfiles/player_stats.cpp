/*
 * Turns a player's progress into server values and back, and folds games into it. Reading goes key
 * by key through getScoreInt, writing through append under the same keys. The per-level records
 * are the source of truth: current_score and unlocked_levels are derived from them, so the
 * constructor, updateFromGame and mergeMeanwhile each end in updateScore. Sums go through a
 * saturating add that keeps the totals within what a signed integer holds.
 */
#include "worldfiles/player_stats.h"

#include <algorithm>

#include "core/logger.h"
#include "platform/kscommon/exception.h"
#include "worldfiles/game_stats.h"

namespace Zarvoline
{

namespace
{

void append(KSStatsClient::CScore& score, const std::string& key, unsigned int value)
{
    // Capped while still unsigned: a larger count would not fit the int.
    const int sent = static_cast<int>(std::min(value, SPlayerStats::MAX_VALUE));
    score.push_back(KSStatsClient::CValue("", sent, 0.0, KSStatsClient::CIndicator(key)));
}

// A value read from a score: a negative one is 0.
unsigned int readValue(const KSStatsClient::CScore& score, const std::string& key)
{
    return static_cast<unsigned int>(std::max(getScoreInt(score, key), 0));
}

std::string bestKey(unsigned int index)
{
    // Index 0 gives "current_score_1", so no level's key equals the plain "current_score" of the
    // total.
    return "current_score_" + std::to_string(index + 1);
}

std::string successKey(unsigned int index)
{
    return "num_success_" + std::to_string(index + 1);
}

} // namespace

int getScoreInt(const KSStatsClient::CScore& score, std::string name)
{
    KSStatsClient::CScore::const_iterator value = score.findByIndicatorName(name);
    if (value == score.end())
        throw CException(-1, "Stats::getScoreInt integer %s does not exist\n", name.c_str());
    return value->getValueInteger();
}

// The levels start empty here instead of with the default forty; the resize below creates them
// once the overall values have been read.
SPlayerStats::SPlayerStats(const KSStatsClient::CScore& score) : levels()
{
    current_score = readValue(score, "current_score");
    total_time = readValue(score, "total_time");
    num_games = readValue(score, "num_games");
    try {
        unlocked_levels = readValue(score, "unlocked_levels");
    } catch (const CException&) {
        CLogger::log(3, "SPlayerStats::ctor OOps, unlocked_levels not available. Reverting to 0 \n");
        unlocked_levels = 0;
    }
    levels.resize(NUM_LEVELS);
    for (unsigned int i = 0; i < NUM_LEVELS; ++i) {
        levels[i].best = readValue(score, bestKey(i));
        levels[i].num_success = readValue(score, successKey(i));
    }
    updateScore();
}

unsigned int SPlayerStats::sum(unsigned int a, unsigned int b)
{
    // Testing a first keeps MAX_VALUE - a from wrapping below zero, and comparing b with that room
    // avoids an overflowing a + b.
    return a > MAX_VALUE || b > MAX_VALUE - a ? MAX_VALUE : a + b;
}

void SPlayerStats::updateScore()
{
    const unsigned int groups = NUM_LEVELS / LEVELS_PER_GROUP;
    // One slot more than the groups: levels past the last full group are tallied there instead of
    // beyond the end.
    std::vector<unsigned int> solved(groups + 1, 0);
    unsigned int top = ALWAYS_OPEN_GROUPS - 1;
    current_score = 0;
    for (unsigned int i = 0; i < levels.size(); ++i) {
        if (levels[i].num_success == 0)
            continue;
        const unsigned int group = std::min(i / LEVELS_PER_GROUP, groups);
        current_score = sum(current_score, levels[i].best);
        ++solved[group];
        top = std::max(top, group);
    }
    // Here top is the highest group with a win, at least 2. Wins in lower groups don't count
    // towards opening the next.
    if (solved[top] >= LEVELS_TO_OPEN_NEXT_GROUP)
        ++top;
    // No wins leave top at 2: 4 * 2 - 8 = 0. Three wins in group 2 make it 3: 12 - 8 = 4 more
    // levels.
    unlocked_levels = std::min(LEVELS_PER_GROUP * top - LEVELS_PER_GROUP * (ALWAYS_OPEN_GROUPS - 1), NUM_LEVELS);
}

void SPlayerStats::updateFromGame(const SGameStats& game, bool success)
{
    if (game.num_level >= levels.size())
        return;
    SLevelStats& level = levels[game.num_level];
    // A lost game raises best too, but updateScore leaves it out of current_score until the level
    // has a win.
    level.best = std::max(level.best, std::min(game.score, MAX_VALUE));
    if (success)
        level.num_success = sum(level.num_success, 1);
    updateScore();
}

void SPlayerStats::countGame(float seconds)
{
    num_games = sum(num_games, 1);
    // In float, as the play screen has always added them; a float past
    // MAX_VALUE does not fit an unsigned.
    const float time = static_cast<float>(total_time) + (seconds > 0.0f ? seconds : 0.0f);
    // The fraction is dropped at each game: 100 seconds plus 2.9 is stored as 102.
    total_time = time < static_cast<float>(MAX_VALUE) ? static_cast<unsigned int>(time) : MAX_VALUE;
}

// Adds counts, so merging the same record twice would count its games and wins twice.
void SPlayerStats::mergeMeanwhile(const SPlayerStats& meanwhile)
{
    num_games = sum(num_games, meanwhile.num_games);
    total_time = sum(total_time, meanwhile.total_time);
    for (size_t i = 0; i < levels.size() && i < meanwhile.levels.size(); ++i) {
        levels[i].best = std::max(levels[i].best, meanwhile.levels[i].best);
        levels[i].num_success = sum(levels[i].num_success, meanwhile.levels[i].num_success);
    }
    updateScore();
}

KSStatsClient::CScore SPlayerStats::toScoreGlobalOnly() const
{
    KSStatsClient::CScore score;
    append(score, "current_score", current_score);
    append(score, "total_time", total_time);
    append(score, "num_games", num_games);
    append(score, "unlocked_levels", unlocked_levels);
    return score;
}

KSStatsClient::CScore SPlayerStats::toScore(unsigned int level) const
{
    KSStatsClient::CScore score = toScoreGlobalOnly();
    if (level < NUM_LEVELS && level < levels.size()) {
        append(score, bestKey(level), levels[level].best);
        append(score, successKey(level), levels[level].num_success);
    }
    return score;
}

KSStatsClient::CScore SPlayerStats::toScore() const
{
    KSStatsClient::CScore score = toScoreGlobalOnly();
    for (unsigned int i = 0; i < NUM_LEVELS; ++i) {
        // Levels absent from the vector are written as zeros, so that every key the constructor
        // requires is present.
        const SLevelStats none;
        const SLevelStats& level = i < levels.size() ? levels[i] : none;
        append(score, bestKey(i), level.best);
        append(score, successKey(i), level.num_success);
    }
    return score;
}

} // namespace Zarvoline
