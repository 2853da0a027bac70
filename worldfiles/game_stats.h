#pragma once

#include <string>

#include "platform/ksstatsclient/score.h"
#include "world/entity_parms.h"

namespace Zarvoline
{

// One game of one level as it ended, won or abandoned: what the play screen
// folds into the player's record and sends to the host as a game score.
struct SGameStats {
    // Passengers beyond these slots are counted in num_passengers only.
    static constexpr unsigned int PASSENGER_SLOTS = 4;
    // The type of an empty slot.
    static constexpr EPassType NO_PASSENGER_TYPE = 12;

    unsigned int num_level = 0;
    // Plays counted since the last counted win or abandon.
    unsigned int num_attempts = 0;
    // Seconds on the play screen in this game.
    float time = 0.0f;
    // "bronze", "silver", "gold", "platinum", "none", or empty for a later win of a visit.
    std::string medal;
    unsigned int num_passengers = 0;
    EPassType passenger_types[PASSENGER_SLOTS] = {NO_PASSENGER_TYPE, NO_PASSENGER_TYPE, NO_PASSENGER_TYPE,
                                                  NO_PASSENGER_TYPE};
    // Truncated toward zero; 0 for empty slots and abandoned games.
    int passenger_scores[PASSENGER_SLOTS] = {0, 0, 0, 0};
    // The run's total; not part of toScore.
    unsigned int score = 0;

    // Thirteen values under name-only indicators: "num_level",
    // "num_attempts", "time" (real: 0 to SPlayerStats::MAX_VALUE, 0 for a time
    // that is not a number), "num_passengers", "medal" (text, with
    // num_passengers as its integer), then "passenger_score_1" to "_4" and
    // "passenger_type_1" to "_4" (a type's name, "none" for a slot beyond
    // num_passengers).
    KSStatsClient::CScore toScore() const;

    // The name the server knows a passenger type by; "none" for the kinds
    // it has no name for.
    static const char* passengerTypeName(EPassType type);
};

} // namespace Zarvoline
