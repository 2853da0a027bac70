#pragma once

// Lists dir like PHYSFS_enumerateFiles (byte order, no duplicates across the
// search path) keeping only the names that match wildcard: '*' any run of
// characters, '?' any one character. The match never backtracks: after a '*'
// the name skips to the first occurrence of the next pattern character, so
// "*a.xml" does not match "banana.xml". Free the result with PHYSFS_freeList;
// null when the listing fails.
char** PHYSFSEXT_enumerateFilesWildcard(const char* dir, const char* wildcard, int caseSensitive);

namespace QVX
{

// The single-pass match used by the listing.
bool matchesWildcard(const char* name, const char* wildcard, bool caseSensitive);

} // namespace QVX
