/*
 * Keeps the table that ties each passenger kind to its names and score function, and searches it
 * by number or by world-file name. Callers get pointers into this constant table, which they must
 * not free.
 */
#include "world/passenger_kind.h"

namespace Zarvoline
{

namespace
{

// Rows are found by their type field, not by position. A row whose score function divides by the
// limit needs dividesByLimit true; mistery shares scoreLoop and therefore has it as well.
const SPassengerKind PASSENGER_KINDS[] = {
    {PT_SPEEDY, "speedy", "speed", false, CPassenger::scoreSpeedy},
    {PT_SLOW, "slow", "slow", false, CPassenger::scoreSlow},
    {PT_CLIMB, "climb", "climb", false, CPassenger::scoreClimb},
    {PT_DESCENT, "descent", "descent", false, CPassenger::scoreDescent},
    {PT_EMO, "emo", "emo", true, CPassenger::scoreEmo},
    {PT_FREEFALL, "freefall", "freefall", false, CPassenger::scoreFreefall},
    {PT_HEIGHT, "height", "height", false, CPassenger::scoreHeight},
    {PT_DEPTH, "depth", "none", false, CPassenger::scoreDepth},
    {PT_LENGTH, "length", "none", true, CPassenger::scoreLength},
    {PT_JUMP, "jump", "jump", false, CPassenger::scoreJump},
    {PT_LOOP, "loop", "none", true, CPassenger::scoreLoop},
    {PT_MISTERY, "mistery", "none", true, CPassenger::scoreLoop},
};

} // namespace

const SPassengerKind* findPassengerKind(EPassType type)
{
    for (const SPassengerKind& kind : PASSENGER_KINDS)
        if (kind.type == type)
            return &kind;
    return nullptr;
}

const SPassengerKind* findPassengerKind(const std::string& fileName)
{
    for (const SPassengerKind& kind : PASSENGER_KINDS)
        if (fileName == kind.fileName)
            return &kind;
    return nullptr;
}

} // namespace Zarvoline
