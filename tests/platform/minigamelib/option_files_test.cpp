/*
 * Saves and loads a record's options as XML, plain or encrypted under a key, and checks the files,
 * the option maps and the return values. A map entry such as screen::width becomes an option
 * inside a section element, and loading joins the names with "::" again. An empty key string
 * chooses plain XML, another one encryption. Loading merges into the options the record already
 * holds, while a refused document leaves them as they were. Round trips load with a second record,
 * so that what they compare can only have come from the file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <tinyxml.h>

#include "platform/kscommon/binary_data.h"
#include "platform/minigamelib/installed_minigame.h"
#include "tests/support/temp_dir.h"

using MiniGameLib::CInstalledMinigame;
using TOptionMap = CInstalledMinigame::TOptionMap;

namespace
{

// The plain fixture and the encrypted ones hold exactly these options and are compared byte for
// byte, so a change here needs new fixture files as well.
const TOptionMap SCREEN_OPTIONS = {{"screen::width", "1024"}, {"screen::height", "768"}, {"sound::fx_volume", "0.8"}};

// A failed read is reported with EXPECT, because ASSERT returns without a value and cannot be used
// in a function that returns a string. The test then goes on, with the fixture's name already in
// the failure message.
std::string fixture(const std::string& name)
{
    KSCommon::CBinaryData bytes;
    EXPECT_TRUE(bytes.readFile(zvtest::sourcePath("tests/platform/fixtures/" + name))) << name;
    return bytes.toString();
}

// The body goes in as it stands, without escaping, so that tests can pass broken or unusual markup
// through it.
std::string optionsXml(const std::string& body)
{
    return "<?xml version=\"1.0\" ?>\n<minigame_options>\n" + body + "\n</minigame_options>\n";
}

// A record installed in a temporary home directory.
struct InstalledInTempHome {
    // Members are destroyed in reverse order, so the record goes before the directory that its
    // paths point into.
    zvtest::TempDir home;
    CInstalledMinigame record;

    InstalledInTempHome()
    {
        // The default option file is given as a bare name and found in the home directory, whereas
        // the player's file is given with its full path.
        record.setHomeDir(home.path() + "/");
        record.setDefaultOptionFile("zarvoline.xml");
        record.setPlayerOptionFile(home.file("standalone_options.xml"));
    }
    // Counts what lies directly in the home directory; a link counts as one entry and is not
    // followed. After a save the tests expect 1, which shows that no working file was left beside
    // the result.
    int entries() const
    {
        int count = 0;
        for (auto it = std::filesystem::directory_iterator(home.path()); it != std::filesystem::directory_iterator();
             ++it)
            ++count;
        return count;
    }
};

} // namespace

// The whole text is compared with a fixture, so section order, indentation and the declaration are
// fixed too, not just the options.
TEST(OptionFiles, SavedDocumentSplitsKeysIntoSectionsInKeyOrder)
{
    InstalledInTempHome installed;
    installed.record.setOptionMap(SCREEN_OPTIONS);
    ASSERT_TRUE(installed.record.savePlayerOptions(""));
    // The same text that the openssl vectors were made from.
    EXPECT_EQ(fixture("options_plain.xml"), installed.home.read("standalone_options.xml"));
    EXPECT_EQ(1, installed.entries());

    // A fresh record starts without options, so equality with SCREEN_OPTIONS proves that the file
    // alone carries them.
    CInstalledMinigame loaded;
    loaded.setPlayerOptionFile(installed.home.file("standalone_options.xml"));
    ASSERT_TRUE(loaded.loadPlayerOptions(""));
    EXPECT_EQ(SCREEN_OPTIONS, loaded.getOptionMap());
}

TEST(OptionFiles, RoundTripKeepsAwkwardKeysAndValues)
{
    // The separator appears here at the start, at the end, several times and next to a further
    // colon. A key like odd:::colons can be cut in more than one way; the test asks only that the
    // joined key is the same again. Markup characters, line breaks, tabs and empty values must
    // survive as attribute text.
    TOptionMap options = {{"a::b::c", "deep"},
                          {"a::z", "&<>\"' quoted"},
                          {"plain", ""},
                          {"::leading", "empty section"},
                          {"trailing::", "empty key"},
                          {"sp ace::k", "line\nbreak\ttab"},
                          {"utf8::clave", "a\xc3\xb1o"},
                          {"odd:::colons", "x"}};
    // More parts than the reader's nesting limit still come back.
    std::string manyParts = "p";
    // Gives a key of 301 parts: p, then p0 to p299.
    for (int i = 0; i < 300; ++i)
        manyParts += "::p" + std::to_string(i);
    options[manyParts] = "far down";
    // The same map goes through the plain and the encrypted path, each time in a new directory, so
    // the second round cannot read the first one's file.
    for (const char* key : {"", "clave"}) {
        InstalledInTempHome installed;
        installed.record.setOptionMap(options);
        ASSERT_TRUE(installed.record.savePlayerOptions(key)) << key;
        CInstalledMinigame loaded;
        loaded.setPlayerOptionFile(installed.record.getPlayerOptionFile());
        ASSERT_TRUE(loaded.loadPlayerOptions(key)) << key;
        EXPECT_EQ(options, loaded.getOptionMap()) << key;
        EXPECT_EQ(1, installed.entries()) << key;
    }
}

// One document mixes usable and unusable elements. Skipped are loose text, a section without a
// name, an option lacking its key or value, a tag in another letter case and whatever an unknown
// element contains. A key with the separator inside is skipped as well: a::b in section s would
// read the same as b in section s::a.
TEST(OptionFiles, IgnoresUnusableElementsAndMergesTheRest)
{
    CInstalledMinigame record;
    ASSERT_TRUE(record.importOptionsFromString(optionsXml(R"(
        <!-- a comment --> text
        <option key="top" value="1"/>
        <section><option key="hidden" value="x"/></section>
        <section name="s">
            <option key="a::b" value="separator in key"/>
            <option key="novalue"/>
            <option value="nokey"/>
            <option key="empty" value=""/>
            <Option key="case" value="x"/>
            <other><option key="inside" value="x"/></other>
            <section name="t"><option key="deep" value="2"/></section>
        </section>)")));
    // Nested section names are joined from the outside in: deep inside t inside s becomes
    // s::t::deep. An empty value is kept, unlike a missing one.
    const TOptionMap expected = {{"top", "1"}, {"s::empty", ""}, {"s::t::deep", "2"}};
    EXPECT_EQ(expected, record.getOptionMap());
    // An option with an empty value is in the map, yet getOption answers false for it and leaves
    // the caller's variable alone. A caller can therefore put its default in the variable first.
    std::string value = "untouched";
    EXPECT_FALSE(record.getOption("s::empty", value));
    EXPECT_EQ("untouched", value);
}

TEST(OptionFiles, BadDocumentsGiveFalseAndChangeNothing)
{
    CInstalledMinigame record;
    record.setOption("kept", "1");
    // The third and fourth texts contain a well-formed option, but under a wrong root and under a
    // root that is never closed: nothing may be taken from a document that is refused as a whole.
    // The text with the NUL is built with an explicit length of 4, since a plain literal would end
    // at the NUL.
    const std::string bad[] = {
        "",
        "not xml at all",
        "<other><option key=\"a\" value=\"1\"/></other>",
        "<minigame_options><option key=\"a\" value=\"1\"/>",
        // Bytes after a NUL are part of the text: it is not an XML document.
        optionsXml("<option key=\"a\" value=\"1\"/>") + std::string("\0<x>", 4),
        std::string(400, '<') + "minigame_options>",
    };
    for (const std::string& text : bad)
        EXPECT_FALSE(record.importOptionsFromString(text)) << text;
    // One record has been given the whole list, so an option let in by any of the texts would
    // still show here.
    const TOptionMap expected = {{"kept", "1"}};
    EXPECT_EQ(expected, record.getOptionMap());

    std::string deep;
    // Reading this with one level of recursion per section could use up the stack, so coming back
    // with false at all is part of what is checked.
    for (int i = 0; i < 100000; ++i)
        deep += "<section name=\"s\">";
    EXPECT_FALSE(record.importOptionsFromString(optionsXml(deep)));

    // Line ends are normalised as when TinyXML loads a file.
    ASSERT_TRUE(record.importOptionsFromString("<minigame_options>\r\n<option key=\"k\" value=\"v\"/>\r\n"
                                               "</minigame_options>"));
    // The index operator yields an empty string for an absent key, so a lost option fails the
    // comparison too.
    EXPECT_EQ("v", record.getOptionMap()["k"]);
}

// The refusal has to come back as a plain false, with the option set beforehand still in place.
TEST(OptionFiles, FilesNestedTooDeepAsTinyXmlReadsThemAreRefused)
{
    // After a declaration without encoding TinyXML reads UTF-8: a lead byte
    // takes "</a" along as one character, so every "<a>\xF0</a>" opens an
    // element that it never closes, and recursing into 200,000 of them
    // overflows the stack.
    std::string crafted = "<?xml version=\"1.0\"?>\n";
    for (int i = 0; i < 200000; ++i)
        crafted += "<a>\xF0</a>";
    InstalledInTempHome installed;
    installed.home.write("standalone_options.xml", crafted);
    installed.record.setOption("kept", "1");
    EXPECT_FALSE(installed.record.loadPlayerOptions(""));
    // The extra parentheses keep the macro from splitting the braced map at its comma.
    EXPECT_EQ((TOptionMap{{"kept", "1"}}), installed.record.getOptionMap());
}

// Each load writes over the keys it brings and leaves the others. Here fx_volume goes from 0.3 to
// 0.8 and bpp from 16 to 32, while music_volume stays 0.2 because the default file does not
// mention it. The order of the two load calls therefore decides whose value counts.
TEST(OptionFiles, DefaultFileLoadedAfterThePlayersWins)
{
    InstalledInTempHome installed;
    installed.home.write("standalone_options.xml",
                         optionsXml("<section name=\"sound\"><option key=\"fx_volume\" value=\"0.3\"/>"
                                    "<option key=\"music_volume\" value=\"0.2\"/></section>"));
    installed.home.write("zarvoline.xml",
                         optionsXml("<section name=\"sound\"><option key=\"fx_volume\" value=\"0.8\"/></section>"
                                    "<section name=\"screen\"><option key=\"bpp\" value=\"32\"/></section>"));
    installed.record.setOption("screen::bpp", "16");
    ASSERT_TRUE(installed.record.loadPlayerOptions(""));
    ASSERT_TRUE(installed.record.loadDefaultOptions());
    const TOptionMap expected = {{"screen::bpp", "32"}, {"sound::fx_volume", "0.8"}, {"sound::music_volume", "0.2"}};
    EXPECT_EQ(expected, installed.record.getOptionMap());
}

// Neither loading nor saving throws or invents a path when there is nothing to work on; the false
// return is the caller's sign.
TEST(OptionFiles, MissingFilesAndPathsGiveFalse)
{
    InstalledInTempHome installed;
    EXPECT_FALSE(installed.record.loadPlayerOptions(""));
    EXPECT_FALSE(installed.record.loadPlayerOptions("clave"));
    EXPECT_FALSE(installed.record.loadDefaultOptions());

    // This record has no option file set at all, which is different from a path where no file
    // exists.
    CInstalledMinigame noPath;
    noPath.setOption("a", "1");
    EXPECT_FALSE(noPath.loadPlayerOptions(""));
    EXPECT_FALSE(noPath.savePlayerOptions(""));
    EXPECT_FALSE(noPath.savePlayerOptions("clave"));
    // The one option set above is still there: a failed load does not clear the map, nor does a
    // failed save.
    EXPECT_EQ(1u, noPath.getOptionMap().size());

    installed.record.setOption("a", "1");
    // The parent directory does not exist. Saving must not create it, with or without a key, which
    // the entry count of 0 confirms.
    EXPECT_FALSE(installed.record._saveOptionsToXML(installed.home.file("missing/options.xml"), ""));
    EXPECT_FALSE(installed.record._saveOptionsToXML(installed.home.file("missing/options.xml"), "clave"));
    EXPECT_EQ(0, installed.entries());
}

TEST(OptionFiles, OnlyARegularFileWithinTheLimitIsReadAndTheRefusalIsSaid)
{
    struct Row {
        const char* what;
        // The function returns void because ASSERT needs that. A failed ASSERT inside ends only
        // the lambda, not the test that called it.
        std::function<void(const std::string&)> make;
    };
    // Each row puts something other than a small regular file at the player's path. Reading
    // /dev/zero would never end, and opening a FIFO for reading normally blocks until there is a
    // writer, so a mistake here can show as a hang. The linked option file is itself valid, so the
    // link alone is the reason to refuse it. In the last row 1,048,576 spaces plus the surrounding
    // elements just pass 1 MiB.
    const Row rows[] = {
        {"a link to /dev/zero", [](const std::string& path) { ASSERT_EQ(0, ::symlink("/dev/zero", path.c_str())); }},
        {"a link to an option file",
         [](const std::string& path) {
             std::ofstream(path + ".target") << optionsXml("<option key=\"a\" value=\"1\"/>");
             ASSERT_EQ(0, ::symlink((path + ".target").c_str(), path.c_str()));
         }},
        {"a link that leads nowhere",
         [](const std::string& path) { ASSERT_EQ(0, ::symlink((path + ".missing").c_str(), path.c_str())); }},
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(0, ::mkfifo(path.c_str(), 0644)); }},
        {"a file of more than 1 MiB",
         [](const std::string& path) { std::ofstream(path) << optionsXml(std::string(1 << 20, ' ')); }},
    };
    for (const Row& row : rows) {
        for (const char* key : {"", "clave"}) {
            SCOPED_TRACE(std::string(row.what) + " key " + key);
            InstalledInTempHome installed;
            const std::string path = installed.home.file("standalone_options.xml");
            row.make(path);
            // Only one capture of stderr can be open at a time, so it is closed again in the same
            // round, before the log is examined.
            testing::internal::CaptureStderr();
            EXPECT_FALSE(installed.record.loadPlayerOptions(key));
            const std::string log = testing::internal::GetCapturedStderr();
            // The message must name the path followed by " is", so that a reader of the log learns
            // which file was refused.
            EXPECT_NE(std::string::npos, log.find(path + " is")) << log;
            EXPECT_TRUE(installed.record.getOptionMap().empty());
        }
    }
}

// A link at the player file is the player's: saving leaves it, and the
// file it leads to, as they are.
TEST(OptionFiles, ALinkIsNotReplacedBySaving)
{
    for (const char* key : {"", "clave"}) {
        SCOPED_TRACE(std::string("key ") + key);
        InstalledInTempHome installed;
        // The target lives in a directory of its own, so the home directory should hold the link
        // and nothing else. A count above 1 would mean a leftover from the attempt to save.
        zvtest::TempDir elsewhere;
        elsewhere.write("options.xml", "the player's");
        const std::string path = installed.record.getPlayerOptionFile();
        ASSERT_EQ(0, ::symlink(elsewhere.file("options.xml").c_str(), path.c_str()));
        installed.record.setOption("a", "1");
        EXPECT_FALSE(installed.record.savePlayerOptions(key));
        // is_symlink looks at the link itself and does not follow it, so a regular file put in its
        // place would be noticed.
        EXPECT_TRUE(std::filesystem::is_symlink(path));
        EXPECT_EQ("the player's", elsewhere.read("options.xml"));
        EXPECT_EQ(1, installed.entries());
    }
}

TEST(OptionFiles, SavingReplacesTheWholeFile)
{
    InstalledInTempHome installed;
    // The 5000 spaces make the old file much longer than the new one. If saving wrote over the
    // start without dropping the rest, the old tail would remain after the new document and spoil
    // the load.
    std::string longer = optionsXml(std::string(5000, ' ') + "<option key=\"old\" value=\"1\"/>");
    installed.home.write("standalone_options.xml", longer);
    installed.record.setOption("new", "2");
    ASSERT_TRUE(installed.record.savePlayerOptions(""));
    CInstalledMinigame loaded;
    loaded.setPlayerOptionFile(installed.record.getPlayerOptionFile());
    ASSERT_TRUE(loaded.loadPlayerOptions(""));
    EXPECT_EQ(installed.record.getOptionMap(), loaded.getOptionMap());
    EXPECT_EQ(1, installed.entries());
}

// Works in both directions: the stored files must decrypt to SCREEN_OPTIONS, and saving the same
// options under the same key must give the same bytes. That holds only while encryption is
// deterministic, so a random salt or start vector would break this test. The keys are 5, 20 and 40
// bytes long.
TEST(EncryptedOptionFiles, LoadOpensslMadeFilesAndWriteTheSameBytes)
{
    const struct {
        const char* file;
        const char* key;
    } vectors[] = {{"options_key5.enc", "clave"},
                   {"options_key20.enc", "veinte-bytes-de-clav"},
                   {"options_key40.enc", "una clave de cuarenta bytes, sin relleno"}};
    for (const auto& vector : vectors) {
        InstalledInTempHome installed;
        installed.home.write("standalone_options.xml", fixture(vector.file));
        testing::internal::CaptureStdout();
        // The result is kept in a variable so that the capture is closed before ASSERT can leave
        // the test; an open capture would disturb the next one.
        bool loaded = installed.record.loadPlayerOptions(vector.key);
        std::string out = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(loaded) << vector.file;
        EXPECT_EQ("CInstalledMinigame::_loadOptionsFromXML() - Fichero de opciones cifrado...\n", out);
        EXPECT_EQ(SCREEN_OPTIONS, installed.record.getOptionMap());

        CInstalledMinigame other;
        other.setOptionMap(SCREEN_OPTIONS);
        // Writes directly to a given path, so this record needs neither a home directory nor a
        // player file.
        ASSERT_TRUE(other._saveOptionsToXML(installed.home.file("written.enc"), vector.key));
        EXPECT_EQ(fixture(vector.file), installed.home.read("written.enc")) << vector.file;
    }
}

TEST(EncryptedOptionFiles, WrongKeyTamperingAndPlainFilesGiveFalse)
{
    InstalledInTempHome installed;
    installed.record.setOption("kept", "1");
    const TOptionMap before = installed.record.getOptionMap();
    const std::string stored = fixture("options_key5.enc");
    std::string tampered = stored;
    // Whatever byte stands there, it is replaced by a different one: x becomes y, anything else
    // becomes x. Both are Base64 letters, so the text still decodes and the change has to be
    // noticed later.
    tampered[50] = tampered[50] == 'x' ? 'y' : 'x';
    const struct {
        std::string content;
        const char* key;
    } cases[] = {
        {stored, "clave2"},
        {tampered, "clave"},
        {stored.substr(0, 100), "clave"},
        {fixture("options_plain.xml"), "clave"},
        {std::string(32, 'Q'), "clave"},
        {"", "clave"},
        {stored, ""}, // read as plain XML: Base64 is not a document
    };
    // The one record goes through the whole list of cases, so the comparison with the earlier map
    // after the loop covers them together.
    for (const auto& c : cases) {
        installed.home.write("standalone_options.xml", c.content);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(installed.record.loadPlayerOptions(c.key)) << c.content.substr(0, 20);
        // The captured text is dropped, but the call is needed: it ends the capture, without which
        // the next round could not start its own.
        testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(before, installed.record.getOptionMap());
}

TEST(EncryptedOptionFiles, DecryptedTextIsTakenWithItsSize)
{
    // A valid document followed by a NUL and more bytes is not a document.
    InstalledInTempHome installed;
    // The length 9 counts the NUL and the eight letters after it; without it the literal would add
    // nothing.
    std::string plain = optionsXml("<option key=\"a\" value=\"1\"/>") + std::string("\0trailing", 9);
    KSCommon::CBinaryData key(std::string("clave"), true);
    // The file is written through CBinaryData and not by the record, since saving options gives no
    // way to append these bytes. It is encrypted under the right key, so the refusal must come
    // from the text after decryption, taken at its full size and not up to the NUL.
    ASSERT_TRUE(KSCommon::CBinaryData(plain, false)
                    .encryptSymmetricallyWithHMAC(KSCommon::EHF_SHA256, &key, true)
                    ->writeFile(installed.record.getPlayerOptionFile()));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(installed.record.loadPlayerOptions("clave"));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(installed.record.getOptionMap().empty());
}
