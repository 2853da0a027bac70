/*
 * Runs a table of pattern and name pairs through QVX::matchesWildcard, covering stars, question
 * marks, empty strings and case. The rows don't depend on each other, and a failing one prints its
 * inputs.
 */
#include <gtest/gtest.h>

#include "media/physfs_wildcard.h"

namespace
{

struct WildcardCase {
    const char* pattern;
    const char* name;
    bool caseSensitive;
    bool matches;
};

// For "*.xml" against "a.b.xml", the star stops at the first dot, then ".xml" meets ".b.xml" and
// fails at 'b'. A run of stars acts like one, and trailing stars accept an empty rest.
const WildcardCase CASES[] = {
    {"*", "anything.xml", true, true},
    {"*", "", true, true},
    {"", "", true, true},
    {"", "a", true, false},
    {"**.xml", "fase1.xml", true, true},
    {"*.xml", "fase1.xml", true, true},
    {"lang_*.xml", "LANG_ES.XML", false, true},
    {"lang_*.xml", "LANG_ES.XML", true, false},
    {"a*", "a", true, true},
    {"a?", "a", true, false},
    {"a?", "ab", true, true},
    {"*.xml", "x.xml.bak", true, false},
    {"*.xml", ".xml", true, true},
    // no backtracking: after '*' the name stops at the first '.' or 'a'
    {"*.xml", "a.b.xml", true, false},
    {"*a.xml", "banana.xml", true, false},
    {"fase*.xml", "fase12.xml", true, true},
    {"fase*.xml", "fase1.old.xml", true, false},
    // '?' after '*' is a literal
    {"*?", "what?", true, true},
    {"*?", "what", true, false},
    {"f?se*", "fase01.xml", true, true},
    {"fase*.xml", "fase", true, false},
    {"fase*.xml***", "fase3.xml", true, true},
};

} // namespace

TEST(Wildcard, MatchesInOnePassWithoutBacktracking)
{
    for (const WildcardCase& c : CASES) {
        // The function takes the name first, while the rows list the pattern first.
        EXPECT_EQ(c.matches, QVX::matchesWildcard(c.name, c.pattern, c.caseSensitive))
            << "pattern '" << c.pattern << "' name '" << c.name << "' caseSensitive " << c.caseSensitive;
    }
}
