/*
 * Checks the rules of the player's record and of a single game's result in memory, with no files
 * or host involved. Records are built directly, from a game, by merging two of them, or from a
 * list of named values, and are then turned back into such a list. The score and the unlocked
 * levels are derived from bests and wins, so a test that sets levels by hand has to call
 * updateScore before it reads them. Levels count from 0 in the record and from 1 in the names of
 * the values.
 */
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <limits>
#include <string>

#include "core/logger.h"
#include "platform/kscommon/exception.h"
#include "worldfiles/game_stats.h"
#include "worldfiles/player_stats.h"

using Zarvoline::getScoreInt;
using Zarvoline::SGameStats;
using Zarvoline::SPlayerStats;

namespace
{

// A record with the levels of these indices solved once, each with best 10.
SPlayerStats solved(std::initializer_list<unsigned int> indices)
{
    // The equal bests make the expected score simple: 10 for each index given. updateScore has to
    // run after the loop, or the score and the unlocked levels would stay at their defaults.
    SPlayerStats stats;
    for (unsigned int i : indices) {
        stats.levels[i].best = 10;
        stats.levels[i].num_success = 1;
    }
    stats.updateScore();
    return stats;
}

// Joins the value names in their order, each followed by a space, which is why the expected
// strings end with one. Comparing the result checks names, order and number at once.
std::string names(const KSStatsClient::CScore& score)
{
    std::string text;
    for (const KSStatsClient::CValue& value : score)
        text += value.getIndicator().getName() + " ";
    return text;
}

} // namespace

// Levels come in groups of four, index / 4, and groups 0 to 2 are open from the start. Three wins
// in an open group open the next: 8, 9 and 11 lie in group 2, so group 3 adds 4 levels.
TEST(SPlayerStats, UnlockingTable)
{
    struct Case {
        const char* name;
        std::initializer_list<unsigned int> solved;
        unsigned int unlocked; // levels open beyond the first twelve
    };
    // A win also proves its own group open. Index 20 is in group 5, so groups 3, 4 and 5 count: 12
    // levels, though nothing below was solved. Two more wins there open group 6 and make it 16.
    const Case cases[] = {
        {"nothing", {}, 0},
        {"all of groups 0 and 1", {0, 1, 2, 3, 4, 5, 6, 7}, 0},
        {"two of group 2", {8, 9}, 0},
        {"three of group 2 open group 3", {8, 9, 11}, 4},
        {"three of group 3 open group 4", {8, 9, 10, 12, 13, 14}, 8},
        {"two of group 3", {8, 9, 10, 12, 15}, 4},
        {"one of group 5, whatever below", {20}, 12},
        {"three of group 5", {20, 21, 22}, 16},
        {"three of group 9", {36, 37, 38}, 32},
        {"all of group 9", {36, 37, 38, 39}, 32},
    };
    for (const Case& c : cases) {
        SPlayerStats stats = solved(c.solved);
        EXPECT_EQ(c.unlocked, stats.unlocked_levels) << c.name;
        EXPECT_EQ(10u * c.solved.size(), stats.current_score) << c.name;
    }

    // A best score without a win counts nothing.
    SPlayerStats unsolved;
    // The default record has no wins, so this best stays in the level but out of the sum.
    unsolved.levels[3].best = 70;
    unsolved.updateScore();
    EXPECT_EQ(0u, unsolved.current_score);
}

TEST(SPlayerStats, UpdateFromGame)
{
    SGameStats game;
    game.num_level = 5;
    game.score = 40;
    SPlayerStats stats;
    // A lost game still records its best, but adds no win, and so nothing to the total.
    stats.updateFromGame(game, false);
    EXPECT_EQ(40u, stats.levels[5].best);
    EXPECT_EQ(0u, stats.levels[5].num_success);
    EXPECT_EQ(0u, stats.current_score);

    stats.updateFromGame(game, true);
    game.score = 30; // a lower score keeps the best
    // Two wins on the same level count as two successes but add its best once: the total is 40,
    // not 80 or 70.
    stats.updateFromGame(game, true);
    EXPECT_EQ(40u, stats.levels[5].best);
    EXPECT_EQ(2u, stats.levels[5].num_success);
    EXPECT_EQ(40u, stats.current_score);

    // Valid indices run from 0 to 39, so 40 is the first one outside.
    game.num_level = 40;
    const SPlayerStats before = stats;
    // A marker value: any recalculation would turn 999 back into 40, so finding it unchanged shows
    // that the call returned early.
    stats.current_score = 999; // updateScore does not run for a level outside the record
    stats.updateFromGame(game, true);
    EXPECT_EQ(999u, stats.current_score);
    EXPECT_EQ(before.levels.size(), stats.levels.size());
    // None of the four updates above counted a game; that is the work of countGame.
    EXPECT_EQ(0u, stats.num_games);
}

// What a session played before the host's profile arrived joins the
// profile: its wins, games and seconds are added, the best is the higher.
TEST(SPlayerStats, MergeMeanwhileAddsWhatTheSessionPlayed)
{
    SPlayerStats profile;
    profile.num_games = 10;
    profile.total_time = 300;
    profile.levels[2] = {40, 3};
    profile.levels[5] = {50, 1};
    profile.levels[9] = {70, 2};
    SPlayerStats meanwhile;
    meanwhile.num_games = 4;
    // Seconds and games are simply added: 300 + 45 = 345 and 10 + 4 = 14.
    meanwhile.total_time = 45;
    meanwhile.levels[2] = {30, 1}; // won again, lower than the profile's best
    meanwhile.levels[5] = {77, 2}; // won again, higher
    meanwhile.levels[7] = {20, 1}; // first win
    meanwhile.levels[9] = {90, 0}; // played, not won
    profile.mergeMeanwhile(meanwhile);

    // Level 2 keeps 40 and has 3 + 1 wins; level 5 rises to 77 with 1 + 2. Level 9 takes the 90 of
    // a game that was not won, as the best and the wins merge separately. Level 0 was in neither
    // record and stays at zero.
    const struct {
        unsigned level, best, wins;
    } expected[] = {{2, 40, 4}, {5, 77, 3}, {7, 20, 1}, {9, 90, 2}, {0, 0, 0}};
    for (const auto& row : expected) {
        SCOPED_TRACE(row.level);
        EXPECT_EQ(row.best, profile.levels[row.level].best);
        EXPECT_EQ(row.wins, profile.levels[row.level].num_success);
    }
    EXPECT_EQ(14u, profile.num_games);
    EXPECT_EQ(345u, profile.total_time);
    // The total is derived again after the merge: 227. Level 9 adds its 90 because the profile
    // already held two wins there.
    EXPECT_EQ(40u + 77u + 20u + 90u, profile.current_score);
}

// Values from the host are held as the game can: a negative one is 0, sums
// stop at the largest value the server holds, and nothing negative goes back.
TEST(SPlayerStats, ValuesFromTheHostAreClampedAndSumsSaturate)
{
    // The record's fields are unsigned but values are exchanged as int, so the largest int is
    // where sums have to stop.
    const int most = std::numeric_limits<int>::max();
    using Change = std::function<void(SPlayerStats&)>;
    auto win = [](unsigned int level, unsigned int score) -> Change {
        // Captured by value: the returned function runs from the table, long after the factory's
        // parameters are gone.
        return [=](SPlayerStats& stats) {
            SGameStats game;
            game.num_level = level;
            game.score = score;
            stats.updateFromGame(game, true);
        };
    };
    // Merges a session in which one level was won the given number of times. The same number is
    // used for games, so the helper serves the rows about wins and those about games; its 10
    // seconds serve the row about time.
    auto winsMeanwhile = [](unsigned int level, unsigned int wins) -> Change {
        return [=](SPlayerStats& stats) {
            SPlayerStats meanwhile;
            meanwhile.num_games = wins;
            meanwhile.total_time = 10;
            meanwhile.levels[level] = {1, wins};
            stats.mergeMeanwhile(meanwhile);
        };
    };
    auto aGame = [](float seconds) -> Change { return [=](SPlayerStats& stats) { stats.countGame(seconds); }; };
    // One row is a profile value, something played on top of it, and the value that must then be
    // sent.
    struct Case {
        const char* name;
        // Set in the profile; "all bests" sets every level's best and one win.
        const char* key;
        int value;
        Change play;
        const char* sentKey;
        int sent;
    };
    // Index 3 is the level named "_4". Negative values become 0 before anything is added: -60
    // seconds and a game of 2.5 give 2, with the fraction dropped. One second short of the limit
    // plus 500 stops at the limit, and so does a score of 4000000000, which no int can hold.
    const Case cases[] = {
        {"a negative best loses to a real score", "current_score_4", -5, win(3, 120), "current_score_4", 120},
        {"negative wins plus a win meanwhile", "num_success_4", -1, winsMeanwhile(3, 1), "num_success_4", 1},
        {"the most wins plus one", "num_success_4", most, win(3, 0), "num_success_4", most},
        {"the most wins plus wins meanwhile", "num_success_4", most, winsMeanwhile(3, 5), "num_success_4", most},
        {"negative games plus one", "num_games", -3, aGame(1.0f), "num_games", 1},
        {"the most games plus one", "num_games", most, aGame(1.0f), "num_games", most},
        {"the most games plus games meanwhile", "num_games", most, winsMeanwhile(3, 5), "num_games", most},
        {"negative seconds plus a game", "total_time", -60, aGame(2.5f), "total_time", 2},
        {"the most seconds plus a game", "total_time", most - 1, aGame(500.0f), "total_time", most},
        {"the most seconds plus seconds meanwhile", "total_time", most - 1, winsMeanwhile(3, 1), "total_time", most},
        {"the highest bests, summed", "all bests", most, win(3, 0), "current_score", most},
        {"a game scored past the most", "current_score_4", 0, win(3, 4000000000u), "current_score_4", most},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the zero record so that each key the constructor needs is there; only the
        // values under test are changed.
        KSStatsClient::CScore profile = SPlayerStats().toScore();
        for (KSStatsClient::CValue& value : profile) {
            const std::string name = value.getIndicator().getName();
            // The final underscore keeps the total, "current_score", out of the match. The wins
            // are set to 1 as well, because a best without a win would not be summed and the total
            // would never reach the limit.
            if (name == c.key || (std::string(c.key) == "all bests" && name.find("current_score_") == 0))
                value.setValueInteger(c.value);
            else if (std::string(c.key) == "all bests" && name.find("num_success_") == 0)
                value.setValueInteger(1);
        }
        SPlayerStats stats(profile);
        c.play(stats);
        const KSStatsClient::CScore sent = stats.toScore();
        EXPECT_EQ(c.sent, getScoreInt(sent, c.sentKey));
        for (const KSStatsClient::CValue& value : sent)
            EXPECT_LE(0, value.getValueInteger()) << value.getIndicator().getName();
    }

    // A game record sends nothing negative either.
    SGameStats game;
    game.num_passengers = 2;
    game.passenger_scores[0] = -7;
    game.passenger_scores[1] = 3;
    // Converted to a 32-bit int without a limit this would become -294967296.
    game.num_attempts = 4000000000u;
    for (const KSStatsClient::CValue& value : game.toScore())
        EXPECT_LE(0, value.getValueInteger()) << value.getIndicator().getName();
    // Slot 1 is sent as "passenger_score_2": the limit on its negative neighbour leaves an
    // ordinary score as it was.
    EXPECT_EQ(3, getScoreInt(game.toScore(), "passenger_score_2"));
}

TEST(SPlayerStats, ConversionsToScores)
{
    // The last level, index 39, which is named 40 in the values.
    SPlayerStats stats = solved({39});
    stats.total_time = 77;
    stats.num_games = 3;

    EXPECT_EQ("current_score total_time num_games unlocked_levels ", names(stats.toScoreGlobalOnly()));
    EXPECT_EQ("current_score total_time num_games unlocked_levels current_score_40 num_success_40 ",
              names(stats.toScore(39)));
    // An index past the last level adds no pair of its own; the four global values are still sent.
    EXPECT_EQ(4u, stats.toScore(40).size());

    const KSStatsClient::CScore all = stats.toScore();
    // Four global values and two for each of the 40 levels. Level i has its best at 4 + 2 * i and
    // its wins at 5 + 2 * i, so the last wins are at 83.
    ASSERT_EQ(84u, all.size());
    EXPECT_EQ("current_score_1", all[4].getIndicator().getName());
    EXPECT_EQ("num_success_1", all[5].getIndicator().getName());
    EXPECT_EQ("num_success_40", all[83].getIndicator().getName());
    // The record sends integers only: the text and the real number of each value stay empty and
    // zero.
    for (const KSStatsClient::CValue& value : all) {
        EXPECT_EQ("", value.getValueString());
        EXPECT_EQ(0.0, value.getValueFloat());
        EXPECT_EQ(1, value.getIndicator().getState());
    }
    EXPECT_EQ(77, getScoreInt(all, "total_time"));
    EXPECT_EQ(10, getScoreInt(all, "current_score_40"));
    EXPECT_EQ(1, getScoreInt(all, "num_success_40"));

    for (const KSStatsClient::CValue& value : SPlayerStats().toScore())
        EXPECT_EQ(0, value.getValueInteger());
}

TEST(SPlayerStats, ConstructionFromAScore)
{
    SPlayerStats stats = solved({8, 9, 11, 30});
    // Set after the totals were derived, which is harmless here: without a win the best would not
    // be counted anyway.
    stats.levels[2].best = 55; // not solved: kept, not counted
    stats.total_time = 12;
    stats.num_games = 9;
    KSStatsClient::CScore score = stats.toScore();
    // The stored score and unlocked levels are recomputed, not trusted.
    score.findByIndicatorName("current_score")->setValueInteger(5);
    score.findByIndicatorName("unlocked_levels")->setValueInteger(40);

    // The best of 55 on the unsolved level has to survive the trip, which the comparison level by
    // level checks.
    const SPlayerStats back(score);
    EXPECT_EQ(stats.current_score, back.current_score);
    EXPECT_EQ(stats.unlocked_levels, back.unlocked_levels);
    EXPECT_EQ(12u, back.total_time);
    EXPECT_EQ(9u, back.num_games);
    ASSERT_EQ(40u, back.levels.size());
    for (unsigned int i = 0; i < 40; ++i) {
        EXPECT_EQ(stats.levels[i].best, back.levels[i].best) << i;
        EXPECT_EQ(stats.levels[i].num_success, back.levels[i].num_success) << i;
    }

    // Without "unlocked_levels": accepted, with one log line.
    KSStatsClient::CScore partial = score;
    partial.removeValue("unlocked_levels");
    testing::internal::CaptureStderr();
    const SPlayerStats tolerated(partial);
    EXPECT_EQ("SPlayerStats::ctor OOps, unlocked_levels not available. Reverting to 0 \n",
              testing::internal::GetCapturedStderr());
    // The log speaks of 0, yet the number comes out right, because it is derived from the levels
    // after the values are read.
    EXPECT_EQ(stats.unlocked_levels, tolerated.unlocked_levels);

    // Any other key missing throws.
    for (const char* key : {"current_score", "total_time", "num_games", "current_score_1", "num_success_40"}) {
        KSStatsClient::CScore lacking = score;
        lacking.removeValue(key);
        try {
            // Has to throw; reaching the next statement is the failure.
            SPlayerStats failed(lacking);
            ADD_FAILURE() << key;
        } catch (const CException& e) {
            // Both the code and the full text are fixed, including the key's name and the line
            // break at the end.
            EXPECT_EQ(-1, e.obtenerCodigo());
            EXPECT_EQ(std::string("Stats::getScoreInt integer ") + key + " does not exist\n", e.what());
        }
    }
}

TEST(SGameStats, ToScore)
{
    // One row is the four slots as the game left them and, in the expected text, the four pairs
    // that are sent.
    struct Case {
        const char* name;
        unsigned int passengers;
        Zarvoline::EPassType types[4];
        int scores[4];
        const char* medal;
        const char* expected; // score/type per slot
    };
    // Kinds without a name of their own are sent as "none". With five passengers the count says 5
    // while four slots are sent. With three, the fourth slot's 9 is not sent: slots past the count
    // give 0.
    const Case cases[] = {
        {"one jumper", 1, {9, 12, 12, 12}, {87, 0, 0, 0}, "bronze", "87/jump 0/none 0/none 0/none"},
        {"nameless kinds", 4, {7, 8, 10, 11}, {1, 2, 3, 4}, "", "1/none 2/none 3/none 4/none"},
        {"a fifth is counted only", 5, {0, 1, 2, 3}, {5, 6, 7, 8}, "none", "5/speed 6/slow 7/climb 8/descent"},
        {"the other named kinds", 3, {4, 5, 6, 12}, {0, 0, 0, 9}, "gold", "0/emo 0/freefall 0/height 0/none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SGameStats game;
        game.num_level = 7;
        game.num_attempts = 2;
        game.time = 12.5f;
        game.medal = c.medal;
        game.num_passengers = c.passengers;
        // The total score has no value of its own in the list, as the names checked below show.
        game.score = 1234;
        for (int i = 0; i < 4; ++i) {
            game.passenger_types[i] = c.types[i];
            game.passenger_scores[i] = c.scores[i];
        }
        const KSStatsClient::CScore score = game.toScore();
        // Five values about the game, four scores and four kinds. The checks below go by position,
        // so the order is part of what is tested: scores start at 5 and kinds at 9.
        ASSERT_EQ(13u, score.size());
        EXPECT_EQ("num_level num_attempts time num_passengers medal passenger_score_1 passenger_score_2 "
                  "passenger_score_3 passenger_score_4 passenger_type_1 passenger_type_2 passenger_type_3 "
                  "passenger_type_4 ",
                  names(score));
        EXPECT_EQ(7, score[0].getValueInteger());
        EXPECT_EQ(2, score[1].getValueInteger());
        // The time travels as a real number and leaves the integer at 0. 12.5 has an exact binary
        // form, so it can be compared for equality.
        EXPECT_EQ(0, score[2].getValueInteger());
        EXPECT_EQ(12.5, score[2].getValueFloat());
        EXPECT_EQ(static_cast<int>(c.passengers), score[3].getValueInteger());
        EXPECT_EQ(c.medal, score[4].getValueString());
        // The medal's value carries two things, its name as text and the number of passengers as
        // integer.
        EXPECT_EQ(static_cast<int>(c.passengers), score[4].getValueInteger());
        std::string slots;
        for (int i = 0; i < 4; ++i) {
            // Builds "score/kind" for each slot, such as "87/jump", so that one comparison covers
            // all four and a failure shows them together.
            slots +=
                (i ? " " : "") + std::to_string(score[5 + i].getValueInteger()) + "/" + score[9 + i].getValueString();
            EXPECT_EQ(0, score[9 + i].getValueInteger());
        }
        EXPECT_EQ(c.expected, slots);
    }
}

// The time sent is always a number the score can be written with: a game
// never hands the statistics client a real that is not finite.
TEST(SGameStats, TheTimeSentIsFiniteFromZeroToTheLargestValue)
{
    const float INF = std::numeric_limits<float>::infinity();
    const double MOST = SPlayerStats::MAX_VALUE;
    // NaN is a case of its own because it compares false with everything, so an ordinary pair of
    // limits may let it through; it has to become 0. Negative times also give 0, and infinity and
    // 3e9 give the largest value.
    const struct {
        float time;
        double sent;
    } cases[] = {
        {12.5f, 12.5}, {0.0f, 0.0},  {-1.0f, 0.0}, {-INF, 0.0}, {std::numeric_limits<float>::quiet_NaN(), 0.0},
        {INF, MOST},   {3e9f, MOST},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        SGameStats game;
        game.time = c.time;
        const KSStatsClient::CScore score = game.toScore();
        // Position 2 is the time, after the level and the attempts.
        EXPECT_EQ(c.sent, score[2].getValueFloat());
        // An empty text would mean that the score could not be written as XML.
        EXPECT_NE("", score.toXmlString());
    }
}
