#pragma once

// PHYSFS_enumerateFiles(dir) (byte order, no duplicates) keeping the names
// that match wildcard: '*' any run, '?' any one character. After a '*' the
// name skips to the first occurrence of the next pattern character, never
// further: "*a.xml" does not match "banana.xml". Free the result with
// PHYSFS_freeList; null when the listing fails.
char** PHYSFSEXT_enumerateFilesWildcard(const char* dir, const char* wildcard, int caseSensitive);

namespace QVX
{

// The single-pass match used by the listing.
bool matchesWildcard(const char* name, const char* wildcard, bool caseSensitive);

} // namespace QVX
