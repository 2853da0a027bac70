/*
 * Translates platforms and hash functions to and from their texts. Platforms go through one table
 * used in both directions, and unknown values throw; an unknown hash text quietly becomes EHF_NONE
 * instead.
 */
#include "platform/kscommon/platform_names.h"

namespace KSCommon
{

namespace
{

// The position is the EPlatform value, so the order must match the enumeration: "windows-i386" at
// index 2 is EP_WINDOWS_I386.
const char* const PLATFORM_NAMES[] = {"linux-i386", "linux-amd64", "windows-i386", "windows-amd64", "macosx-amd64"};
const int PLATFORM_COUNT = sizeof PLATFORM_NAMES / sizeof PLATFORM_NAMES[0];

} // namespace

std::string platformToString(EPlatform platform)
{
    int index = static_cast<int>(platform);
    if (index < 0 || index >= PLATFORM_COUNT)
        throw std::string("KSCommon::platformToString - Invalid platform");
    return PLATFORM_NAMES[index];
}

EPlatform platformFromString(const std::string& text)
{
    for (int i = 0; i < PLATFORM_COUNT; ++i) {
        if (text == PLATFORM_NAMES[i])
            return static_cast<EPlatform>(i);
    }
    throw std::string("KSCommon::platformFromString - Invalid platform string");
}

EPlatform getCurrentPlatform()
{
    return platformFromString("linux-i386");
}

std::string hashFunctionToString(EHashFunction hashFunction)
{
    switch (hashFunction) {
    case EHF_NONE:
        return "";
    case EHF_SHA256:
        return "sha256";
    }
    // Reached only by a value cast from outside the enumeration, as both enumerators return above.
    throw std::string("KSCommon::hashFunctionToString() - Invalid hash function");
}

EHashFunction hashFunctionFromString(const std::string& text)
{
    return text == "sha256" ? EHF_SHA256 : EHF_NONE;
}

} // namespace KSCommon
