/*
 * Checks a minigame record by writing its fields and text options and reading them back. The
 * options live in one key-to-text map: typed setters format into it, typed getters parse out of
 * it, and getOptionMap hands out the map itself, so a test can inspect or erase entries directly.
 * Validity combines the identity, the two paths and the screen options, which is why most
 * validity, clearing and copying tests start from makeValid and then change one thing. Printing
 * and the formatted exception text are compared at the end.
 */
#include <gtest/gtest.h>

#include <climits>
#include <sstream>

#include "platform/minigamelib/exception.h"
#include "platform/minigamelib/installed_minigame.h"

using MiniGameLib::CInstalledMinigame;

namespace
{

// Fills the identity without touching the platform, which keeps its constructed value. Major 0 is
// a legitimate version number here, since makeValid builds on it and the record passes
// hasValidInfo.
void setIdentity(CInstalledMinigame& record)
{
    record.setName("Zarvoline");
    record.setDescription("Minijuego de creatividad.");
    record.setCodename("zarvoline");
    record.setMajor(0);
    record.setMinor(911);
    record.setDllHash("0123abcd");
    record.setDefaultOptionFile("zarvoline.xml");
}

// A record for which hasValidInfo holds.
void makeValid(CInstalledMinigame& record)
{
    setIdentity(record);
    record.setHomeDir("./");
    record.setDllFile("libzarvoline.so");
    // Sizes are stored as text, the form in which the record keeps each option; the number is
    // parsed when a getter asks for it.
    for (const char* key : {"screen::native_width", "screen::width"})
        record.setOption(key, "1024");
    for (const char* key : {"screen::native_height", "screen::height"})
        record.setOption(key, "768");
    record.setOption("screen::bpp", "32");
    record.setOption("screen::fullscreen", "false");
    record.setOption("screen::opengl", "true");
}

} // namespace

template <typename T> struct NumberCase {
    const char* text; // null: absent
    // The getter's return value, which is a separate matter from whether a number was parsed:
    // "abc" is found but yields none.
    bool found;
    // The variable's content after the call; -5 means the getter left it alone.
    T expected;
};

// Runs a table of texts through a typed getter that starts from -5.
template <typename T, size_t N>
void checkNumberGetter(const NumberCase<T> (&cases)[N],
                       bool (CInstalledMinigame::*getter)(const std::string&, T&) const)
{
    for (const NumberCase<T>& c : cases) {
        CInstalledMinigame record;
        // A null text leaves the key out of the map, which differs in setup from storing "" but
        // must give the same result.
        if (c.text != nullptr)
            record.setOption("k", c.text);
        // No text in either table parses to -5, so finding it afterwards proves that nothing was
        // written.
        T value = -5;
        const char* label = c.text ? c.text : "(absent)";
        EXPECT_EQ(c.found, (record.*getter)("k", value)) << label;
        EXPECT_EQ(c.expected, value) << label;
    }
}

TEST(CInstalledMinigameOptions, NumberGettersReadTheLeadingNumberAndKeepTheValueOtherwise)
{
    // Parsing skips leading blanks and stops at the first character that does not fit, so "12.7"
    // gives 12 and "1024px" gives 1024. Text without a number, or out of range such as -2147483649
    // (one below the smallest int), still returns true but keeps -5. A caller must therefore
    // preset a sensible default instead of relying on the return value.
    const NumberCase<int> ints[] = {
        {nullptr, false, -5},
        {"", false, -5},
        {"1024", true, 1024},
        {"1024px", true, 1024},
        {"  42", true, 42},
        {"-3", true, -3},
        {"12.7", true, 12},
        {"abc", true, -5},
        {"99999999999", true, -5},
        {"+8", true, 8},
        {"2147483647", true, INT_MAX},
        {"-2147483649", true, -5},
        {"TRUE", true, -5},
    };
    checkNumberGetter(ints, &CInstalledMinigame::getIntOption);
    // The same rules for float: "1e40" exceeds the largest float (about 3.4e38) and keeps -5,
    // while "1e-05", the form the setter writes for 0.00001, reads back.
    const NumberCase<float> floats[] = {
        {nullptr, false, -5.0f}, {"", false, -5.0f},   {"12.7", true, 12.7f}, {"0.8", true, 0.8f},
        {"1024px", true, 1024},  {"abc", true, -5.0f}, {"1e40", true, -5.0f}, {"1e-05", true, 1e-05f},
        {"TRUE", true, -5.0f},   {".5", true, 0.5f},
    };
    checkNumberGetter(floats, &CInstalledMinigame::getFloatOption);
}

TEST(CInstalledMinigameOptions, SettersWriteStreamText)
{
    CInstalledMinigame record;
    const struct {
        float value;
        // Default stream formatting keeps six significant digits, so 1234567 is stored as
        // 1.23457e+06 and its last digits are lost. Small values switch to exponent form.
        const char* text;
    } floats[] = {{0.8f, "0.8"},     {0.5f, "0.5"}, {1024.0f, "1024"}, {0.00001f, "1e-05"}, {1234567.0f, "1.23457e+06"},
                  {-2.25f, "-2.25"}, {0.0f, "0"}};
    for (const auto& c : floats) {
        record.setFloatOption("f", c.value);
        EXPECT_EQ(c.text, record.getOptionMap()["f"]);
        // Just the return value is checked in this loop, because a rounded value such as
        // 1.23457e+06 cannot come back exactly.
        float back = 0;
        ASSERT_TRUE(record.getFloatOption("f", back));
    }
    record.setFloatOption("f", 0.8f);
    float volume = 0;
    record.getFloatOption("f", volume);
    EXPECT_FLOAT_EQ(0.8f, volume);

    record.setIntOption("i", -42);
    EXPECT_EQ("-42", record.getOptionMap()["i"]);
    record.setBoolOption("b", true);
    EXPECT_EQ("true", record.getOptionMap()["b"]);
    record.setBoolOption("b", false);
    EXPECT_EQ("false", record.getOptionMap()["b"]);
    record.setOption("s", "x");
    // Setting an existing key replaces its text; the getter must see "y", not the first value.
    record.setOption("s", "y");
    std::string text = "untouched";
    EXPECT_TRUE(record.getOption("s", text));
    EXPECT_EQ("y", text);
}

TEST(CInstalledMinigameOptions, BooleansAreExactAndOthersThrowWithValueAndKey)
{
    CInstalledMinigame record;
    bool value = true;
    record.setOption("b", "false");
    EXPECT_TRUE(record.getBoolOption("b", value));
    EXPECT_FALSE(value);
    // Empty text counts as absent: the getter returns false, does not throw and keeps the caller's
    // value.
    record.setOption("b", "");
    value = true;
    EXPECT_FALSE(record.getBoolOption("b", value));
    EXPECT_TRUE(value);
    EXPECT_FALSE(record.getBoolOption("missing", value));

    // Matching is case-sensitive and does not skip blanks, so " true" throws although "  42" is
    // accepted as an int.
    for (const char* text : {"True", "TRUE", "1", "yes", " true"}) {
        record.setOption("screen::opengl", text);
        try {
            record.getBoolOption("screen::opengl", value);
            ADD_FAILURE() << text;
        } catch (const MiniGameLib::CException& error) {
            // The message names getOption although getBoolOption was called, and quotes the value
            // before the key; the whole text is compared.
            EXPECT_EQ(std::string("CInstalledMinigame::getOption() - Invalid value \"") + text +
                          "\" as boolean for key \"screen::opengl\"",
                      error.what());
        }
    }
}

TEST(CInstalledMinigame, ValidOnlyWithIdentityPathsAndScreenOptions)
{
    CInstalledMinigame valid;
    makeValid(valid);
    EXPECT_TRUE(valid.hasValidInfo());

    // Each row breaks one requirement of a valid record. "deep" is the subtle one: getIntOption
    // returns true for it without writing a number, so its return value alone would not reject the
    // row.
    const struct {
        const char* what;
        void (*spoil)(CInstalledMinigame&);
    } cases[] = {
        {"identity", [](CInstalledMinigame& r) { r.setCodename(""); }},
        {"home dir", [](CInstalledMinigame& r) { r.setHomeDir(""); }},
        {"dll file", [](CInstalledMinigame& r) { r.setDllFile(""); }},
        {"bpp 0", [](CInstalledMinigame& r) { r.setOption("screen::bpp", "0"); }},
        {"bpp text", [](CInstalledMinigame& r) { r.setOption("screen::bpp", "deep"); }},
        {"width absent", [](CInstalledMinigame& r) { r.getOptionMap().erase("screen::width"); }},
        {"native height empty", [](CInstalledMinigame& r) { r.setOption("screen::native_height", ""); }},
        {"fullscreen absent", [](CInstalledMinigame& r) { r.getOptionMap().erase("screen::fullscreen"); }},
        {"opengl absent", [](CInstalledMinigame& r) { r.getOptionMap().erase("screen::opengl"); }},
        {"platform", [](CInstalledMinigame& r) { r.setPlatform(KSCommon::EP_LINUX_AMD64); }},
    };
    for (const auto& c : cases) {
        // A fresh record per row keeps one spoiled field from hiding the effect of the next.
        CInstalledMinigame record;
        makeValid(record);
        c.spoil(record);
        EXPECT_FALSE(record.hasValidInfo()) << c.what;
    }
    CInstalledMinigame record;
    makeValid(record);
    // A malformed boolean makes hasValidInfo throw, whereas an absent one makes it return false;
    // callers have to be ready for both.
    record.setOption("screen::opengl", "TRUE");
    EXPECT_THROW(record.hasValidInfo(), MiniGameLib::CException);
}

TEST(CInstalledMinigame, SetInvalidInfoClearsPathsAndOptionsAndOptionallyTheIdentity)
{
    CInstalledMinigame record;
    makeValid(record);
    record.setPlayerOptionFile("standalone_options.xml");
    record.setInvalidInfo(false);
    EXPECT_EQ("zarvoline", record.getCodename());
    // The qualified call checks the identity alone. The record as a whole can no longer be valid,
    // since its paths and options are gone.
    EXPECT_TRUE(record.KSCommon::CMinigameID::hasValidInfo());
    EXPECT_EQ("", record.getHomeDir());
    EXPECT_EQ("", record.getDllFile());
    EXPECT_EQ("", record.getPlayerOptionFile());
    EXPECT_TRUE(record.getOptionMap().empty());
    record.setInvalidInfo(true);
    EXPECT_EQ("", record.getCodename());
    EXPECT_EQ(0xFFFFFFFFu, record.getMajor());
}

TEST(CInstalledMinigame, CopiesOwnTheirOptionMaps)
{
    auto original = std::make_unique<CInstalledMinigame>();
    makeValid(*original);
    original->setPlayerOptionFile("p.xml");

    // Copy construction carries over the identity but leaves the paths, options and minigame
    // pointer empty, unlike the assignment below.
    CInstalledMinigame copied(*original);
    EXPECT_EQ("zarvoline", copied.getCodename());
    EXPECT_EQ("", copied.getHomeDir());
    EXPECT_TRUE(copied.getOptionMap().empty());
    EXPECT_EQ(nullptr, copied.getMiniGameBase());

    CInstalledMinigame assigned;
    // Assignment brings paths, player option file and options along, so the result is valid at
    // once.
    assigned = *original;
    EXPECT_TRUE(assigned.hasValidInfo());
    EXPECT_EQ("p.xml", assigned.getPlayerOptionFile());
    assigned.setOption("screen::bpp", "16");
    EXPECT_EQ("32", original->getOptionMap()["screen::bpp"]);
    // The copies outlive the original without sharing anything with it.
    original.reset();
    EXPECT_EQ("16", assigned.getOptionMap()["screen::bpp"]);
    CInstalledMinigame& same = assigned;
    // Self-assignment must keep the contents; clearing the target before copying would empty the
    // source too.
    assigned = same;
    EXPECT_TRUE(assigned.hasValidInfo());

    // The argument is the record's own map, so the setter must not clear it before reading it.
    assigned.setOptionMap(assigned.getOptionMap());
    EXPECT_EQ("16", assigned.getOptionMap()["screen::bpp"]);
    CInstalledMinigame::TOptionMap replacement{{"a", "1"}};
    assigned.setOptionMap(replacement);
    replacement["a"] = "2";
    // The new map replaces the old one instead of merging, so the screen options are gone and one
    // entry remains.
    EXPECT_EQ(1u, assigned.getOptionMap().size());
    EXPECT_EQ("1", assigned.getOptionMap()["a"]);
}

TEST(CInstalledMinigame, PrintsIdentityPathsAndOptions)
{
    CInstalledMinigame record;
    setIdentity(record);
    record.setHomeDir("./");
    record.setDllFile("lib.so");
    record.setPlayerOptionFile("p.xml");
    // Inserted as b, then a, to show that the output is ordered by key.
    record.setOption("b", "2");
    record.setOption("a", "1");

    std::string options = record.debugOptionMap();
    std::istringstream lines(options);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    // Position 0 means the line starts with this text. What follows the opening parenthesis is
    // left unchecked, apart from the closing one.
    EXPECT_EQ(0u, first.find("\tm_option_map[\"a\"] = 1 ("));
    EXPECT_EQ(0u, second.find("\tm_option_map[\"b\"] = 2 ("));
    EXPECT_EQ(')', second.back());

    std::ostringstream out;
    out << record;
    std::ostringstream id;
    // The cast selects the base class's printing, so the expected text follows that format without
    // repeating it here.
    id << static_cast<const KSCommon::CMinigameID&>(record);
    EXPECT_EQ("{\n\tm_mid =\n" + id.str() +
                  "\n\tm_home_dir = ./\n\tm_dll_file = lib.so\n\tm_player_option_file = p.xml\n" + options + "}\n",
              out.str());
    EXPECT_EQ("::", CInstalledMinigame::s_k_section_separator);
    EXPECT_EQ(100u, CInstalledMinigame::s_k_a_while_milis);
}

TEST(MiniGameLibException, FormatsAndCutsAt999Characters)
{
    MiniGameLib::CException error("CInstalledMinigame::init() - %s %d", "Invalid", 3);
    EXPECT_STREQ("CInstalledMinigame::init() - Invalid 3", error.what());
    // 1500 characters are cut to the first 999 instead of overrunning or failing.
    std::string longText(1500, 'y');
    EXPECT_EQ(std::string(999, 'y'), MiniGameLib::CException("%s", longText.c_str()).what());
}
