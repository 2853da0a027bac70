/*
 * Checks the identity record of a minigame: when it counts as complete, how its full name is
 * built, how it is copied and how it is printed. The tests start mostly from one valid identity
 * and change single fields, so a failure points at the field concerned. Validity ties them
 * together, since it depends on the texts, both version numbers and the platform.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "platform/kscommon/minigame_id.h"

using KSCommon::CMinigameID;

namespace
{

// Gives a fresh, complete identity on each call, so tests can alter theirs freely. Its major
// version 0 is a real value: 0xFFFFFFFF is what marks a version as not set.
CMinigameID validId()
{
    return CMinigameID("Zarvoline", "Minijuego de creatividad.", "zarvoline", 0, 911, KSCommon::EP_LINUX_I386,
                       "0123abcd", "zarvoline.xml");
}

} // namespace

TEST(CMinigameID, DefaultIsInvalidWithInvalidVersions)
{
    CMinigameID id;
    EXPECT_FALSE(id.hasValidInfo());
    EXPECT_EQ(0xFFFFFFFFu, id.getMajor());
    EXPECT_EQ(0xFFFFFFFFu, id.getMinor());
    EXPECT_EQ(KSCommon::EP_LINUX_I386, id.getPlatform());
    EXPECT_EQ("", id.getName());
    EXPECT_EQ("", id.getDefaultOptionFile());
}

TEST(CMinigameID, ValidOnlyWhenEveryFieldIsSet)
{
    EXPECT_TRUE(validId().hasValidInfo());
    // Each mutation alone makes a complete identity invalid.
    void (*mutations[])(CMinigameID&) = {
        [](CMinigameID& id) { id.setName(""); },
        [](CMinigameID& id) { id.setDescription(""); },
        [](CMinigameID& id) { id.setCodename(""); },
        [](CMinigameID& id) { id.setMajor(0xFFFFFFFFu); },
        [](CMinigameID& id) { id.setMinor(0xFFFFFFFFu); },
        [](CMinigameID& id) { id.setPlatform(KSCommon::EP_LINUX_AMD64); },
        [](CMinigameID& id) { id.setDllHash(""); },
        [](CMinigameID& id) { id.setDefaultOptionFile(""); },
    };
    // Starting again from a valid identity keeps one mutation from hiding another. The index
    // printed on failure counts from 0, so mutation 5 is the platform: linux-amd64 is a known
    // platform, yet it makes the identity invalid.
    for (size_t i = 0; i < sizeof mutations / sizeof mutations[0]; ++i) {
        CMinigameID id = validId();
        mutations[i](id);
        EXPECT_FALSE(id.hasValidInfo()) << "mutation " << i;
    }
    CMinigameID id = validId();
    id.setInvalidInfo();
    EXPECT_FALSE(id.hasValidInfo());
}

TEST(CMinigameID, FullNameUsesPlainDecimalVersions)
{
    // The name is built from the codename, not the display name, and the minor version is a whole
    // number: 0 and 911 give "0.911", 1 and 5 give "1.5" without padding.
    EXPECT_EQ("zarvoline-0.911-linux-i386", validId().getFullName());
    CMinigameID demo = validId();
    demo.setCodename("demo");
    demo.setMajor(1);
    demo.setMinor(5);
    demo.setPlatform(KSCommon::EP_MACOSX_AMD64);
    EXPECT_EQ("demo-1.5-macosx-amd64", demo.getFullName());
    // 9 stands for no platform, so the name can't be built. What is thrown is a std::string, which
    // a handler for std::exception would not catch.
    demo.setPlatform(static_cast<KSCommon::EPlatform>(9));
    EXPECT_THROW(demo.getFullName(), std::string);
}

TEST(CMinigameID, CopiesAndSelfAssignmentKeepEveryField)
{
    CMinigameID original = validId();
    CMinigameID copied(original);
    CMinigameID assigned;
    assigned = original;
    CMinigameID viaCopy;
    viaCopy.copy(original);
    CMinigameID& same = original;
    // Assigning through the reference makes source and target the same object; an assignment that
    // cleared its fields before copying would lose them here.
    original = same;
    for (const CMinigameID* id : {&copied, &assigned, &viaCopy, &original}) {
        EXPECT_EQ("Zarvoline", id->getName());
        EXPECT_EQ("Minijuego de creatividad.", id->getDescription());
        EXPECT_EQ("zarvoline", id->getCodename());
        EXPECT_EQ(0u, id->getMajor());
        EXPECT_EQ(911u, id->getMinor());
        EXPECT_EQ("0123abcd", id->getDllHash());
        EXPECT_EQ("zarvoline.xml", id->getDefaultOptionFile());
        EXPECT_TRUE(id->hasValidInfo());
    }
}

TEST(CMinigameID, PrintsOneLinePerFieldWithoutFinalLineEnd)
{
    std::ostringstream out;
    out << validId();
    EXPECT_EQ("\t{\n"
              "\t\tm_name = Zarvoline\n"
              "\t\tm_description = Minijuego de creatividad.\n"
              "\t\tm_codename = zarvoline\n"
              "\t\tm_major = 0\n"
              "\t\tm_minor = 911\n"
              "\t\tm_platform = linux-i386\n"
              "\t\tm_dll_hash = 0123abcd\n"
              "\t\tm_default_option_file = zarvoline.xml\n"
              "\t}",
              out.str());
}
