#include "platform/kscommon/platform_names.h"

namespace KSCommon
{

namespace
{

const char* const k_platform_names[] = {"linux-i386", "linux-amd64", "windows-i386", "windows-amd64", "macosx-amd64"};
const int k_platform_count = sizeof k_platform_names / sizeof k_platform_names[0];

} // namespace

std::string platformToString(EPlatform platform)
{
    int index = static_cast<int>(platform);
    if (index < 0 || index >= k_platform_count)
        throw std::string("KSCommon::platformToString - Invalid platform");
    return k_platform_names[index];
}

EPlatform platformFromString(const std::string& text)
{
    for (int i = 0; i < k_platform_count; ++i) {
        if (text == k_platform_names[i])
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
    throw std::string("KSCommon::hashFunctionToString() - Invalid hash function");
}

EHashFunction hashFunctionFromString(const std::string& text)
{
    return text == "sha256" ? EHF_SHA256 : EHF_NONE;
}

} // namespace KSCommon
