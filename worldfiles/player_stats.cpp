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
    score.push_back(KSStatsClient::CValue("", static_cast<int>(value), 0.0, KSStatsClient::CIndicator(key)));
}

std::string bestKey(unsigned int index)
{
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

SPlayerStats::SPlayerStats(const KSStatsClient::CScore& score) : levels()
{
    current_score = static_cast<unsigned int>(getScoreInt(score, "current_score"));
    total_time = static_cast<unsigned int>(getScoreInt(score, "total_time"));
    num_games = static_cast<unsigned int>(getScoreInt(score, "num_games"));
    try {
        unlocked_levels = static_cast<unsigned int>(getScoreInt(score, "unlocked_levels"));
    } catch (const CException&) {
        CLogger::log(3, "SPlayerStats::ctor OOps, unlocked_levels not available. Reverting to 0 \n");
        unlocked_levels = 0;
    }
    levels.resize(NUM_LEVELS);
    for (unsigned int i = 0; i < NUM_LEVELS; ++i) {
        levels[i].best = static_cast<unsigned int>(getScoreInt(score, bestKey(i)));
        levels[i].num_success = static_cast<unsigned int>(getScoreInt(score, successKey(i)));
    }
    updateScore();
}

void SPlayerStats::updateScore()
{
    const unsigned int groups = NUM_LEVELS / LEVELS_PER_GROUP;
    std::vector<unsigned int> solved(groups + 1, 0);
    unsigned int top = ALWAYS_OPEN_GROUPS - 1;
    current_score = 0;
    for (unsigned int i = 0; i < levels.size(); ++i) {
        if (levels[i].num_success == 0)
            continue;
        const unsigned int group = std::min(i / LEVELS_PER_GROUP, groups);
        current_score += levels[i].best;
        ++solved[group];
        top = std::max(top, group);
    }
    if (solved[top] >= LEVELS_TO_OPEN_NEXT_GROUP)
        ++top;
    unlocked_levels = std::min(LEVELS_PER_GROUP * top - LEVELS_PER_GROUP * (ALWAYS_OPEN_GROUPS - 1), NUM_LEVELS);
}

void SPlayerStats::updateFromGame(const SGameStats& game, bool success)
{
    if (game.num_level >= levels.size())
        return;
    SLevelStats& level = levels[game.num_level];
    level.best = std::max(level.best, game.score);
    if (success)
        ++level.num_success;
    updateScore();
}

void SPlayerStats::mergeMeanwhile(const SPlayerStats& meanwhile)
{
    num_games += meanwhile.num_games;
    total_time += meanwhile.total_time;
    for (size_t i = 0; i < levels.size() && i < meanwhile.levels.size(); ++i) {
        levels[i].best = std::max(levels[i].best, meanwhile.levels[i].best);
        levels[i].num_success += meanwhile.levels[i].num_success;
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
        const SLevelStats none;
        const SLevelStats& level = i < levels.size() ? levels[i] : none;
        append(score, bestKey(i), level.best);
        append(score, successKey(i), level.num_success);
    }
    return score;
}

} // namespace Zarvoline
