// The game's own GUI files and language files agree: every text key a GUI
// file names ("$key") has a text in every language.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>

#include <tinyxml.h>

#include "tests/support/temp_dir.h"

namespace
{

TEST(GameTexts, EveryKeyOfTheGuiFilesHasATextInEveryLanguage)
{
    const std::filesystem::path data = zvtest::sourcePath("data");
    std::map<std::string, std::set<std::string>> languages;
    for (const auto& entry : std::filesystem::directory_iterator(data / "lang")) {
        TiXmlDocument doc(entry.path().string());
        ASSERT_TRUE(doc.LoadFile()) << entry.path();
        for (TiXmlElement* lang = doc.FirstChildElement("lang"); lang != nullptr;
             lang = lang->NextSiblingElement("lang")) {
            // Indexing creates the set on first use, so words of the same language from several
            // files or lang elements end up together.
            std::set<std::string>& words = languages[lang->Attribute("iso")];
            for (TiXmlElement* w = lang->FirstChildElement("word"); w != nullptr; w = w->NextSiblingElement("word"))
                words.insert(w->Attribute("name"));
        }
    }
    // Without a language the loop over languages below would check nothing and still pass.
    ASSERT_EQ(1u, languages.count("es"));
    ASSERT_EQ(1u, languages.count("en"));

    // Captures the key without its dollar sign: text="$play" gives play, while a literal
    // text="Play" is not matched.
    const std::regex key("text=\"\\$([^\"]+)\"");
    int keys = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data / "gui")) {
        // Has to be a named string, because the regex iterators point into it.
        const std::string text = zvtest::readFile(entry.path().string());
        for (std::sregex_iterator m(text.begin(), text.end(), key), end; m != end; ++m, ++keys) {
            for (const auto& language : languages)
                EXPECT_EQ(1u, language.second.count((*m)[1]))
                    << (*m)[1] << " of " << entry.path().filename() << " in " << language.first;
        }
    }
    // Guards against a pattern that no longer matches anything. Repeated uses of a key count each
    // time.
    EXPECT_GT(keys, 20);
}

} // namespace
