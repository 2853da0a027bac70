/*
 * Checks the table of passenger kinds: that both lookups agree, and that unknown kinds give null.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "world/passenger.h"
#include "world/passenger_kind.h"

using namespace Zarvoline;

TEST(PassengerKind, EveryKindIsFoundByItsTypeAndByItsFileName)
{
    std::set<std::string> fileNames;
    for (EPassType type = PT_SPEEDY; type <= PT_MISTERY; ++type) {
        const SPassengerKind* kind = findPassengerKind(type);
        ASSERT_NE(nullptr, kind) << type;
        EXPECT_EQ(type, kind->type);
        // Comparing pointers shows that both lookups lead to the same record, not just to equal
        // ones.
        EXPECT_EQ(kind, findPassengerKind(std::string(kind->fileName))) << kind->fileName;
        // The insert reports false for a name already in the set, so two kinds sharing a file name
        // fail here.
        EXPECT_TRUE(fileNames.insert(kind->fileName).second) << kind->fileName;
        EXPECT_NE(nullptr, kind->score) << kind->fileName;
    }
}

TEST(PassengerKind, UnknownKindsAreNotFound)
{
    for (EPassType type : {-1, 12, 1000})
        EXPECT_EQ(nullptr, findPassengerKind(type)) << type;
    // Names must match in full: another case, a trailing space or a mere beginning is not enough.
    for (const char* name : {"", "Speedy", "speedy ", "speed", "none"})
        EXPECT_EQ(nullptr, findPassengerKind(std::string(name))) << name;
}

TEST(PassengerKind, TheKindsThatDivideByTheLimitAreEmoLengthLoopAndMistery)
{
    std::set<EPassType> dividing;
    for (EPassType type = PT_SPEEDY; type <= PT_MISTERY; ++type)
        if (findPassengerKind(type)->dividesByLimit)
            dividing.insert(type);
    EXPECT_EQ((std::set<EPassType>{PT_EMO, PT_LENGTH, PT_LOOP, PT_MISTERY}), dividing);
}
