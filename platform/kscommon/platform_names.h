#pragma once

#include <string>

namespace KSCommon
{

// The platform a minigame library is built for; sent on the wire as its text.
enum EPlatform : int {
    EP_LINUX_I386 = 0,    // "linux-i386"
    EP_LINUX_AMD64 = 1,   // "linux-amd64"
    EP_WINDOWS_I386 = 2,  // "windows-i386"
    EP_WINDOWS_AMD64 = 3, // "windows-amd64"
    EP_MACOSX_AMD64 = 4,  // "macosx-amd64"
};

// Hash selector for library hashes, downloads and option-file MACs.
enum EHashFunction : int {
    EHF_NONE = 0,   // ""
    EHF_SHA256 = 1, // "sha256"
};

// Throws the string "KSCommon::platformToString - Invalid platform" for a value outside the enumeration.
std::string platformToString(EPlatform platform);
// Exact, case-sensitive match; any other text throws
// "KSCommon::platformFromString - Invalid platform string".
EPlatform platformFromString(const std::string& text);
// The platform of this program: "linux-i386".
EPlatform getCurrentPlatform();

// EHF_NONE gives "", EHF_SHA256 "sha256"; any other value throws
// "KSCommon::hashFunctionToString() - Invalid hash function".
std::string hashFunctionToString(EHashFunction hashFunction);
// "sha256" gives EHF_SHA256, every other text EHF_NONE; never throws.
EHashFunction hashFunctionFromString(const std::string& text);

} // namespace KSCommon
