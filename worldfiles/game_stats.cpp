#include "worldfiles/game_stats.h"

#include <algorithm>

#include "world/passenger_kind.h"
#include "worldfiles/player_stats.h"

namespace Zarvoline
{

namespace
{

void append(KSStatsClient::CScore& score, const std::string& key, const std::string& text, int integer, double real)
{
    score.push_back(KSStatsClient::CValue(text, integer, real, KSStatsClient::CIndicator(key)));
}

// A count as the server holds it: at most SPlayerStats::MAX_VALUE.
int sent(unsigned int count)
{
    return static_cast<int>(std::min(count, SPlayerStats::MAX_VALUE));
}

// Seconds as the server holds them: a finite number from 0 (also for a time
// that is not a number) to SPlayerStats::MAX_VALUE, so that the score can
// always be written.
double sentSeconds(float time)
{
    if (!(time > 0.0f))
        return 0.0;
    return std::min(static_cast<double>(time), static_cast<double>(SPlayerStats::MAX_VALUE));
}

} // namespace

const char* SGameStats::passengerTypeName(EPassType type)
{
    const SPassengerKind* kind = findPassengerKind(type);
    return kind != nullptr ? kind->statsName : "none";
}

KSStatsClient::CScore SGameStats::toScore() const
{
    KSStatsClient::CScore result;
    const int passengers = sent(num_passengers);
    append(result, "num_level", "", sent(num_level), 0.0);
    append(result, "num_attempts", "", sent(num_attempts), 0.0);
    append(result, "time", "", 0, sentSeconds(time));
    append(result, "num_passengers", "", passengers, 0.0);
    append(result, "medal", medal, passengers, 0.0);
    for (unsigned int slot = 0; slot < PASSENGER_SLOTS; ++slot) {
        const bool present = slot < num_passengers;
        // A passenger who disliked the ride scores 0: nothing negative is sent.
        append(result, "passenger_score_" + std::to_string(slot + 1), "",
               present ? std::max(passenger_scores[slot], 0) : 0, 0.0);
    }
    for (unsigned int slot = 0; slot < PASSENGER_SLOTS; ++slot) {
        const bool present = slot < num_passengers;
        append(result, "passenger_type_" + std::to_string(slot + 1),
               present ? passengerTypeName(passenger_types[slot]) : "none", 0, 0.0);
    }
    return result;
}

} // namespace Zarvoline
