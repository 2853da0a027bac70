#include "worldfiles/game_stats.h"

#include "world/passenger_kind.h"

namespace Zarvoline
{

namespace
{

void append(KSStatsClient::CScore& score, const std::string& key, const std::string& text, int integer, double real)
{
    score.push_back(KSStatsClient::CValue(text, integer, real, KSStatsClient::CIndicator(key)));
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
    const int passengers = static_cast<int>(num_passengers);
    append(result, "num_level", "", static_cast<int>(num_level), 0.0);
    append(result, "num_attempts", "", static_cast<int>(num_attempts), 0.0);
    append(result, "time", "", 0, static_cast<double>(time));
    append(result, "num_passengers", "", passengers, 0.0);
    append(result, "medal", medal, passengers, 0.0);
    for (unsigned int slot = 0; slot < PASSENGER_SLOTS; ++slot) {
        const bool present = slot < num_passengers;
        append(result, "passenger_score_" + std::to_string(slot + 1), "", present ? passenger_scores[slot] : 0, 0.0);
    }
    for (unsigned int slot = 0; slot < PASSENGER_SLOTS; ++slot) {
        const bool present = slot < num_passengers;
        append(result, "passenger_type_" + std::to_string(slot + 1),
               present ? passengerTypeName(passenger_types[slot]) : "none", 0, 0.0);
    }
    return result;
}

} // namespace Zarvoline
