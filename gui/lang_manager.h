#pragma once

#include <map>
#include <string>
#include <vector>

class TiXmlElement;

// One loaded language: its display name, code, source file and word table.
// A record not filled by loading has empty strings and no words.
struct SLanguage {
    std::string name;
    std::string iso;
    // Bare file name, without LANG_DIR.
    std::string file;
    // Key -> text, keys compared byte for byte.
    std::map<std::string, std::string> words;
};

// Turns text keys into the current language's texts. Every "lang_*.xml" file
// under "lang/" is loaded once at start-up; each "lang" element in them fills
// the next of MAX_LANGUAGES records, further ones are refused with a log line.
// While no language is current, lookups answer with what they were given.
class CLangManager
{
public:
    static constexpr const char* LANG_DIR = "lang/";
    static constexpr const char* LANG_PATTERN = "lang_*.xml";
    static constexpr const char* LANG_DEFAULT = "es";
    static constexpr int MAX_LANGUAGES = 5;

    // Created on first use with no languages, never destroyed.
    static CLangManager* getInstance();
    virtual ~CLangManager();

    // Forgets what was loaded, loads every language file in name order and
    // selects LANG_DEFAULT (else the language loaded last stays current).
    // Throws CException -13 when no language file exists; the loaded
    // languages are then kept.
    void setupLanguage();
    // Loads one file of LANG_DIR into the next free records and makes the last
    // one filled current. False when the file is not read or not parsed.
    bool loadLang(const std::string& file);
    // Adds the "word" children of lang to the current record.
    void setupWords(TiXmlElement* lang);
    // Sets a word of the current record; nothing while no language is current.
    void addText(const std::string& key, const std::string& text);

    // The current language's text for key; key itself when it has none.
    std::string getText(const std::string& key) const;
    // The key whose text equals text (the last in key order); text itself when none.
    std::string getKey(const std::string& text) const;

    // Select the loaded language with that code or display name (the last
    // one when several match); anything else leaves the selection alone.
    void setLanguageByIso(const std::string& iso);
    void setLanguageByName(const std::string& name);
    // The current language's code / display name, "none" while there is none.
    std::string getLanguageIso() const;
    std::string getLanguageName() const;
    // The loaded languages in loading order; both lists have the same order.
    std::vector<std::string> getLanguagesByIso() const;
    std::vector<std::string> getLanguagesByName() const;

private:
    CLangManager();
    CLangManager(const CLangManager&) = delete;
    CLangManager& operator=(const CLangManager&) = delete;

    // Number of filled records: they are filled from index 0 without gaps.
    int loadedCount() const;
    const SLanguage* current() const;

    static CLangManager* m_instance;

    SLanguage m_langs[MAX_LANGUAGES];
    // Index of the current record, -1 for none. While loading, the last record filled.
    int m_current;
};
