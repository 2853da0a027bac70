#pragma once

#include <string>

#include "world/entity_parms.h"
#include "world/passenger.h"

namespace Zarvoline
{

// One passenger kind: everything the game knows of it, in one place.
struct SPassengerKind {
    EPassType type;
    // The name world files give it ("speedy").
    const char* fileName;
    // The name the statistics server knows it by; "none" for the kinds it
    // has no name for.
    const char* statsName;
    // Its score divides by the limit, so a world file must give one above 0.
    bool dividesByLimit;
    CPassenger::ScoreFunction score;
};

// The kind of type; null outside 0 to 11.
const SPassengerKind* findPassengerKind(EPassType type);
// The kind world files call fileName (exact, case-sensitive); null for none.
const SPassengerKind* findPassengerKind(const std::string& fileName);

} // namespace Zarvoline
