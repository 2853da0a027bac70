/*
 * Checks CLangManager against language files written into a temporary home. A test writes files
 * under lang/, calls setup(), which runs setupLanguage and keeps its stderr output in log, and
 * then compares the languages found, the current one, the texts and the log. The manager is one
 * instance shared by all the tests, so what an earlier test loaded is still there until
 * setupLanguage starts the set afresh. That is why setup() comes before the first expectation in
 * each test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gui/lang_manager.h"
#include "platform/kscommon/exception.h"
#include "tests/support/temp_dir.h"

namespace
{

typedef std::vector<std::string> Names;

// A "lang" element with one word "k" whose text tells the language apart.
std::string lang(const std::string& iso, const std::string& name, const std::string& words = "")
{
    return "<lang iso=\"" + iso + "\" name=\"" + name + "\"><word name=\"k\" text=\"k-" + iso + "\"/>" + words +
           "</lang>";
}

class LangManager : public testing::Test
{
protected:
    // Files go below lang/ in the temporary home, which is where setupLanguage looks for them.
    void write(const std::string& file, const std::string& xml) { home.write("lang/" + file, xml); }

    // setupLanguage with the log captured into `log`.
    void setup()
    {
        // Google Test allows a single stderr capture at a time, so the capture is closed here
        // before a test opens its own around loadLang.
        testing::internal::CaptureStderr();
        manager->setupLanguage();
        log = testing::internal::GetCapturedStderr();
    }

    zvtest::TempHome home;
    // Fetched anew for each fixture but pointing to the same instance, so the fixture neither owns
    // nor deletes it.
    CLangManager* manager = CLangManager::getInstance();
    std::string log;
};

// The order is by byte value, where capitals sort before small letters: LANG_FR.XML, lang_en.xml,
// lang_es.xml. Loading them gives fr, en, es. Spanish then becomes current because it is the
// default, whatever its place in the order.
TEST_F(LangManager, SelectsSpanishAfterLoadingEveryFileInNameOrder)
{
    write("lang_en.xml", "<?xml version=\"1.0\"?>" + lang("en", "English", "<word name=\"only_en\" text=\"x\"/>"));
    write("lang_es.xml", lang("es", "Espa\xc3\xb1ol", "<word name=\"hola\" text=\"Hola \xc2\xa1mundo!\"/>"));
    // The literal is cut in two because a hex escape takes as many hex digits as follow: the "a"
    // of "ais" would otherwise be read as part of \xa7.
    write("LANG_FR.XML", lang("fr", "Fran\xc3\xa7"
                                    "ais"));
    // These two must not load: a file counts only if its name begins with lang_ and ends in .xml,
    // both without regard to letter case. Otherwise "de" would appear in the lists below.
    write("notes_lang_de.xml", lang("de", "Deutsch"));
    write("lang_de.txt", lang("de", "Deutsch"));
    setup();

    // Both lists keep the loading order, so the same index in each means the same language.
    EXPECT_EQ((Names{"fr", "en", "es"}), manager->getLanguagesByIso());
    EXPECT_EQ((Names{"Fran\xc3\xa7"
                     "ais",
                     "English", "Espa\xc3\xb1ol"}),
              manager->getLanguagesByName());
    EXPECT_EQ("es", manager->getLanguageIso());
    EXPECT_EQ("Espa\xc3\xb1ol", manager->getLanguageName());
    EXPECT_EQ("Hola \xc2\xa1mundo!", manager->getText("hola"));
    EXPECT_EQ("k-es", manager->getText("k"));
    // Keys missing from the current language come back unchanged, even when another language has them.
    EXPECT_EQ("only_en", manager->getText("only_en"));
    // Keys are compared with their letter case, so "HOLA" does not find "hola" and comes back as
    // given.
    EXPECT_EQ("HOLA", manager->getText("HOLA"));
    EXPECT_EQ("", manager->getText(""));
    EXPECT_NE(std::string::npos, log.find("CLangManager::loadLang cargando LANG_FR.XML \n"));

    manager->setLanguageByName("English");
    EXPECT_EQ("en", manager->getLanguageIso());
    EXPECT_EQ("k-en", manager->getText("k"));
    // "hola" exists only in Spanish. With English current the key itself is the answer; there is
    // no fallback to the default language.
    EXPECT_EQ("hola", manager->getText("hola"));
    manager->setLanguageByIso("fr");
    EXPECT_EQ("k-fr", manager->getText("k"));
    // Unknown choices leave the selection alone.
    for (const char* unknown : {"de", "ES", "", "none"}) {
        // Each value goes through both setters. "ES" shows that codes are case-sensitive, and
        // "none", the answer given while no language is current, cannot be chosen either.
        manager->setLanguageByIso(unknown);
        manager->setLanguageByName(unknown);
        EXPECT_EQ("fr", manager->getLanguageIso()) << unknown;
    }
}

// Files load in the order de, en. Without "es" among them, the last one loaded stays current.
TEST_F(LangManager, KeepsTheLastLoadedLanguageWithoutSpanish)
{
    write("lang_de.xml", lang("de", "Deutsch"));
    write("lang_en.xml", lang("en", "English"));
    setup();
    EXPECT_EQ("en", manager->getLanguageIso());
    EXPECT_EQ("k-en", manager->getText("k"));
}

TEST_F(LangManager, ReadsEveryLangElementOfAFileAndTheirWords)
{
    // Element names are matched exactly: other, LANG and Word are passed over. Only words directly
    // below lang count, so the one inside group is not read. Entities in attribute values are
    // decoded by the parser.
    write("lang_all.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- two languages -->\n"
                          "<other iso=\"xx\" name=\"Other\"/>\n"
                          "<lang iso=\"en\" name=\"English\">\n"
                          "  <word name=\"a\" text=\"first\"/>\n"
                          "  <word name=\"a\" text=\"second\"/>\n"
                          "  <word name=\"A\" text=\"upper\"/>\n"
                          "  <word name=\"b\" text=\"same\"/><word name=\"c\" text=\"same\"/>\n"
                          "  <group><word name=\"nested\" text=\"n\"/></group>\n"
                          "  <Word name=\"cased\" text=\"w\"/>\n"
                          "  <word name=\"amp\" text=\"&lt;b&gt; &amp; \xe2\x82\xac\"/>\n"
                          "</lang>\n"
                          "<LANG iso=\"yy\" name=\"Cased\"/>\n"
                          "<lang iso=\"es\" name=\"Espanol\"><word name=\"a\" text=\"uno\"/></lang>\n");
    setup();

    EXPECT_EQ((Names{"en", "es"}), manager->getLanguagesByIso());
    EXPECT_EQ("uno", manager->getText("a"));
    // getKey is the reverse of getText and also looks only in the current language.
    EXPECT_EQ("a", manager->getKey("uno"));
    manager->setLanguageByIso("en");
    // A repeated name replaces the earlier text: "a" is first "first", then "second".
    EXPECT_EQ("second", manager->getText("a"));
    EXPECT_EQ("upper", manager->getText("A"));
    EXPECT_EQ("<b> & \xe2\x82\xac", manager->getText("amp"));
    // Getting the key back is the sign that the word was not stored: its text would have been "n"
    // here and "w" for "cased".
    EXPECT_EQ("nested", manager->getText("nested"));
    EXPECT_EQ("cased", manager->getText("cased"));
    // Both b and c have this text; the answer is c, the later one in the file and also in key
    // order.
    EXPECT_EQ("c", manager->getKey("same"));
    // "first" was replaced by "second", so no key has it any more and getKey returns the text it
    // was given.
    EXPECT_EQ("first", manager->getKey("first"));
    // addText writes into the current language and, like a repeated word, replaces a text already
    // there.
    manager->addText("a", "third");
    manager->addText("new", "added");
    EXPECT_EQ("third", manager->getText("a"));
    EXPECT_EQ("added", manager->getText("new"));
}

// One unusable file must not stop the others: lang_c.xml loads although the two files before it
// fail.
TEST_F(LangManager, SkipsFilesThatDoNotReadOrParse)
{
    write("lang_a_bad.xml", "<lang iso=\"de\" name=\"Deutsch\">\n  <word name=\"k\" text=\"x\">\n</lang>\n");
    write("lang_b_empty.xml", "");
    write("lang_c.xml", lang("es", "Espanol"));
    // This file parses but has no lang element. It adds no language and is not an error, as the
    // loadLang call at the end confirms.
    write("lang_d_none.xml", "<?xml version=\"1.0\"?><strings/>");
    setup();
    EXPECT_EQ((Names{"es"}), manager->getLanguagesByIso());
    EXPECT_EQ("k-es", manager->getText("k"));
    EXPECT_NE(std::string::npos, log.find("Error cargando lang_a_bad.xml(3,1) : Error reading end tag.\n"));
    EXPECT_NE(std::string::npos, log.find("Error cargando lang_b_empty.xml("));

    testing::internal::CaptureStderr();
    // A file that cannot be read gives two log lines, one for the reading and one with position
    // (1,1) and an empty parser message.
    EXPECT_FALSE(manager->loadLang("lang_missing.xml"));
    log = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("CLangManager::loadLang error cargando lang_missing.xml : "));
    EXPECT_NE(std::string::npos, log.find("Error cargando lang_missing.xml(1,1) : \n"));
    EXPECT_TRUE(manager->loadLang("lang_d_none.xml"));
    EXPECT_EQ("es", manager->getLanguageIso());
}

// When no file name matches, setupLanguage throws before it drops the languages it had, so the old
// texts still answer afterwards.
TEST_F(LangManager, ThrowsWithoutLanguageFilesAndKeepsWhatWasLoaded)
{
    write("lang_es.xml", lang("es", "Espanol"));
    setup();
    // The directory is left with one file whose name does not end in .xml, so it exists but offers
    // nothing to load.
    home.write("lang/lang_es.xml.bak", "");
    std::remove(home.file("lang/lang_es.xml").c_str());
    try {
        manager->setupLanguage();
        // Reached only if setupLanguage returns normally; without it a missing exception would go
        // unnoticed.
        FAIL() << "no exception";
    } catch (const CException& e) {
        EXPECT_EQ(-13, e.obtenerCodigo());
        EXPECT_STREQ("CLangManager::setupLanguage(): Error cargando fichero de lenguaje XML \n", e.what());
    }
    EXPECT_EQ("k-es", manager->getText("k"));
}

// Elements without their required attributes are left out, each with a log line.
TEST_F(LangManager, SkipsElementsWithoutTheirRequiredAttributes)
{
    write("lang_x.xml", "<lang name=\"No code\"><word name=\"k\" text=\"lost\"/></lang>\n"
                        "<lang iso=\"zz\"><word name=\"k\" text=\"lost\"/></lang>\n"
                        "<lang iso=\"\" name=\"Empty code\"/>\n"
                        "<lang iso=\"yy\" name=\"\"/>\n"
                        "<lang iso=\"es\" name=\"Espanol\">\n"
                        "  <word text=\"no key\"/>\n"
                        "  <word name=\"notext\"/>\n"
                        "  <word name=\"empty\" text=\"\"/>\n"
                        "  <word name=\"ok\" text=\"bien\"/>\n"
                        "</lang>\n");
    setup();

    EXPECT_EQ((Names{"es"}), manager->getLanguagesByIso());
    EXPECT_EQ((Names{"Espanol"}), manager->getLanguagesByName());
    EXPECT_EQ("bien", manager->getText("ok"));
    // An empty text is a valid one, unlike an empty iso or name: the answer is "" and not the key.
    EXPECT_EQ("", manager->getText("empty"));
    EXPECT_EQ("notext", manager->getText("notext"));
    // Had the word been stored under an empty name, getKey would answer "" here.
    EXPECT_EQ("no key", manager->getKey("no key"));
    for (const char* line : {"lang_x.xml(1): elemento lang sin atributo iso o name",
                             "lang_x.xml(2): elemento lang sin atributo iso o name",
                             "lang_x.xml(3): elemento lang sin atributo iso o name",
                             "lang_x.xml(4): elemento lang sin atributo iso o name",
                             "lang_x.xml(6): elemento word sin atributo name o text",
                             "lang_x.xml(7): elemento word sin atributo name o text"})
        EXPECT_NE(std::string::npos, log.find(line)) << line;
}

// Files with matching names exist, so setupLanguage does not throw, but none of them yields a
// language. The manager must still answer, giving "none" for the language and returning keys and
// texts as they came.
TEST_F(LangManager, AnswersWithWhatItWasGivenWhileNoLanguageIsCurrent)
{
    write("lang_empty.xml", "<?xml version=\"1.0\"?><!-- nothing yet -->");
    write("lang_broken.xml", "<lang iso=\"es\"");
    setup();

    EXPECT_EQ("none", manager->getLanguageIso());
    EXPECT_EQ("none", manager->getLanguageName());
    EXPECT_TRUE(manager->getLanguagesByIso().empty());
    EXPECT_TRUE(manager->getLanguagesByName().empty());
    // With no current language there is nowhere to put the text, so the next two lookups return
    // their own arguments.
    manager->addText("k", "text");
    EXPECT_EQ("k", manager->getText("k"));
    EXPECT_EQ("text", manager->getKey("text"));
    // Records never filled are not languages to choose.
    manager->setLanguageByIso("");
    manager->setLanguageByName("");
    EXPECT_EQ("none", manager->getLanguageIso());
    EXPECT_EQ("k", manager->getText("k"));
}

TEST_F(LangManager, RefusesLanguagesBeyondTheFifth)
{
    write("lang_1.xml", lang("aa", "A") + lang("bb", "B") + lang("cc", "C"));
    // The second "k" of ff is a trap: if the words of a refused language were still read, they
    // would land in the last record and change what ee answers for "k".
    write("lang_2.xml", lang("dd", "D") + lang("ee", "E") + lang("ff", "F", "<word name=\"k\" text=\"overwritten\"/>") +
                            lang("es", "Espanol"));
    // The second round shows that setupLanguage starts from no languages. If it kept the first
    // five, the new ones would find no room.
    for (int round = 0; round < 2; ++round) {
        setup();
        EXPECT_EQ((Names{"aa", "bb", "cc", "dd", "ee"}), manager->getLanguagesByIso()) << round;
        EXPECT_EQ((Names{"A", "B", "C", "D", "E"}), manager->getLanguagesByName()) << round;
        // No default language among them: the last one loaded is current, with its own words.
        EXPECT_EQ("ee", manager->getLanguageIso());
        EXPECT_EQ("k-ee", manager->getText("k"));
        EXPECT_NE(std::string::npos, log.find("lang_2.xml(1): no caben mas de 5 idiomas, se ignora el idioma ff"));
        EXPECT_NE(std::string::npos, log.find("no caben mas de 5 idiomas, se ignora el idioma es"));
    }
    manager->setLanguageByIso("aa");
    testing::internal::CaptureStderr();
    // All five records are taken, so the three languages of this file are refused. The load still
    // returns true, and neither the selection nor the words of aa change.
    EXPECT_TRUE(manager->loadLang("lang_1.xml"));
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ("aa", manager->getLanguageIso());
    EXPECT_EQ("k-aa", manager->getText("k"));
    EXPECT_NE(std::string::npos, log.find("se ignora el idioma cc"));
}

TEST_F(LangManager, LoadingLaterFillsTheNextFreeRecord)
{
    write("lang_a.xml", lang("es", "Espanol"));
    write("lang_b.xml", lang("en", "English"));
    setup();
    // en was loaded last, yet es is current, because setupLanguage applies the default once the
    // files are loaded.
    ASSERT_EQ("es", manager->getLanguageIso());
    write("lang_c.xml", lang("fr", "Francais"));
    EXPECT_TRUE(manager->loadLang("lang_c.xml"));
    EXPECT_EQ((Names{"es", "en", "fr"}), manager->getLanguagesByIso());
    // loadLang on its own does not go back to the default: the language just loaded becomes
    // current, even with Spanish present.
    EXPECT_EQ("fr", manager->getLanguageIso());
    manager->setLanguageByIso("en");
    EXPECT_EQ("k-en", manager->getText("k"));
}

} // namespace
