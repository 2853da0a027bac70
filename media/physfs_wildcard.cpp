/*
 * Filters a PhysicsFS listing by a wildcard matched in one pass without backtracking, so the time
 * for a name grows only with its length and the pattern's.
 */
#include "media/physfs_wildcard.h"

#include <cctype>
#include <cstdlib>

#include <physfs.h>

namespace QVX
{

namespace
{

int fold(char c, bool caseSensitive)
{
    // tolower is undefined for negative values other than EOF, which a plain char above 127 may
    // be.
    unsigned char u = static_cast<unsigned char>(c);
    return caseSensitive ? u : std::tolower(u);
}

} // namespace

bool matchesWildcard(const char* name, const char* wildcard, bool caseSensitive)
{
    const char* p = wildcard ? wildcard : "";
    const char* n = name;
    for (;;) {
        if (*p == '*') {
            while (*p == '*')
                ++p;
            // The next pattern character is found at its first occurrence only;
            // a '?' here is a literal.
            const int wanted = fold(*p, caseSensitive);
            // After a trailing '*' wanted is 0, which no character equals, so the rest of the name
            // is taken.
            while (*n != '\0' && fold(*n, caseSensitive) != wanted)
                ++n;
        }
        if (*p == '\0' || *n == '\0')
            return *p == '\0' && *n == '\0';
        if (*p != '?' && fold(*p, caseSensitive) != fold(*n, caseSensitive))
            return false;
        ++p;
        ++n;
    }
}

} // namespace QVX

char** PHYSFSEXT_enumerateFilesWildcard(const char* dir, const char* wildcard, int caseSensitive)
{
    char** list = PHYSFS_enumerateFiles(dir);
    if (list == nullptr)
        return nullptr;
    // Compacts in place: out never overtakes in, so no unread entry is overwritten.
    char** out = list;
    for (char** in = list; *in != nullptr; ++in) {
        if (QVX::matchesWildcard(*in, wildcard, caseSensitive != 0))
            *out++ = *in;
        else
            std::free(*in);
    }
    *out = nullptr;
    return list;
}
