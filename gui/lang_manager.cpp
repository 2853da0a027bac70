/*
 * Loads language files into a fixed array of records and answers text lookups from the one that
 * m_current selects. setupLanguage clears the records and runs loadLang for each file; loadLang
 * fills a record per accepted element and passes its words through setupWords to addText. Those
 * two write to whichever record is current, so m_current has to be set before them. Records fill
 * from index 0, and the first empty iso marks the end of the loaded ones.
 */
#include "gui/lang_manager.h"

#include <tinyxml.h>

#include "core/logger.h"
#include "media/fs_manager.h"
#include "platform/kscommon/exception.h"
#include "platform/kscommon/xml_text.h"

CLangManager* CLangManager::m_instance = nullptr;

CLangManager* CLangManager::getInstance()
{
    if (m_instance == nullptr)
        m_instance = new CLangManager();
    return m_instance;
}

CLangManager::CLangManager() : m_current(-1) {}

CLangManager::~CLangManager() {}

void CLangManager::setupLanguage()
{
    // Searched before anything is cleared, so that the throw below leaves the loaded languages in
    // place.
    std::vector<std::string> files = QVX::FsManager::getInstance()->findFiles(LANG_DIR, LANG_PATTERN, true);
    if (files.empty())
        throw CException(-13, "CLangManager::setupLanguage(): Error cargando fichero de lenguaje XML \n");

    // Every record is emptied, since loadedCount goes by iso and a leftover one would count as
    // loaded.
    for (SLanguage& lang : m_langs)
        lang = SLanguage();
    m_current = -1;

    for (const std::string& file : files)
        loadLang(file);
    // Comes last because loadLang moves m_current to each record it fills.
    setLanguageByIso(LANG_DEFAULT);
}

bool CLangManager::loadLang(const std::string& file)
{
    CLogger::log(3, "CLangManager::loadLang cargando %s \n", file.c_str());

    TiXmlDocument doc;
    std::string text;
    QVX::FsManager* files = QVX::FsManager::getInstance();
    if (!files->readString((LANG_DIR + file).c_str(), text)) {
        CLogger::log(3, "CLangManager::loadLang error cargando %s : %s \n", file.c_str(), files->getError());
        CLogger::log(0, "Error cargando %s(%d,%d) : %s\n", file.c_str(), doc.ErrorRow(), doc.ErrorCol(),
                     doc.ErrorDesc());
        return false;
    }
    KSCommon::SXmlFailure failure;
    if (!KSCommon::parseXml(text, doc, TIXML_DEFAULT_ENCODING, &failure)) {
        CLogger::log(0, "Error cargando %s(%d,%d) : %s\n", file.c_str(), failure.row, failure.column,
                     failure.description.c_str());
        return false;
    }

    // The lang elements are siblings at the top level of the document, so one file can carry
    // several languages.
    for (TiXmlElement* element = doc.FirstChildElement("lang"); element != nullptr;
         element = element->NextSiblingElement("lang")) {
        const char* iso = element->Attribute("iso");
        const char* name = element->Attribute("name");
        // An empty code or name would drop out of one of the language lists
        // and put them out of step, so it counts as missing.
        if (iso == nullptr || name == nullptr || *iso == '\0' || *name == '\0') {
            CLogger::log(0, "CLangManager::loadLang %s(%d): elemento lang sin atributo iso o name, se ignora \n",
                         file.c_str(), element->Row());
            continue;
        }
        // The count doubles as the next free index: with records 0 and 1 filled it is 2. A
        // repeated iso is not merged but takes a record of its own.
        int next = loadedCount();
        if (next >= MAX_LANGUAGES) {
            CLogger::log(0, "CLangManager::loadLang %s(%d): no caben mas de %d idiomas, se ignora el idioma %s \n",
                         file.c_str(), element->Row(), MAX_LANGUAGES, iso);
            continue;
        }
        m_current = next;
        SLanguage& lang = m_langs[m_current];
        lang.file = file;
        lang.iso = iso;
        lang.name = name;
        setupWords(element);
    }
    return true;
}

void CLangManager::setupWords(TiXmlElement* lang)
{
    if (lang == nullptr || m_current < 0)
        return;
    for (TiXmlElement* word = lang->FirstChildElement("word"); word != nullptr;
         word = word->NextSiblingElement("word")) {
        const char* key = word->Attribute("name");
        const char* text = word->Attribute("text");
        // An empty text is accepted, unlike an empty iso or name above, and getText then returns
        // the empty string.
        if (key == nullptr || text == nullptr) {
            CLogger::log(0, "CLangManager::setupWords %s(%d): elemento word sin atributo name o text, se ignora \n",
                         m_langs[m_current].file.c_str(), word->Row());
            continue;
        }
        addText(key, text);
    }
}

void CLangManager::addText(const std::string& key, const std::string& text)
{
    if (m_current < 0)
        return;
    // A repeated key replaces the earlier text, so the last word element with a given name wins.
    m_langs[m_current].words[key] = text;
}

std::string CLangManager::getText(const std::string& key) const
{
    const SLanguage* lang = current();
    if (lang == nullptr)
        return key;
    // find leaves the table unchanged, where operator[] would insert an empty text for an unknown
    // key and cannot be used in a const method.
    auto found = lang->words.find(key);
    return found == lang->words.end() ? key : found->second;
}

std::string CLangManager::getKey(const std::string& text) const
{
    const SLanguage* lang = current();
    if (lang == nullptr)
        return text;
    const std::string* key = nullptr;
    // The table is indexed by key only, so every word is compared. There is no early exit: if keys
    // a and b share a text, b is returned.
    for (const auto& word : lang->words)
        if (word.second == text)
            key = &word.first;
    return key == nullptr ? text : *key;
}

void CLangManager::setLanguageByIso(const std::string& iso)
{
    for (int i = 0; i < loadedCount(); ++i)
        if (m_langs[i].iso == iso)
            m_current = i;
}

void CLangManager::setLanguageByName(const std::string& name)
{
    for (int i = 0; i < loadedCount(); ++i)
        if (m_langs[i].name == name)
            m_current = i;
}

std::string CLangManager::getLanguageIso() const
{
    const SLanguage* lang = current();
    return lang == nullptr ? "none" : lang->iso;
}

std::string CLangManager::getLanguageName() const
{
    const SLanguage* lang = current();
    return lang == nullptr ? "none" : lang->name;
}

std::vector<std::string> CLangManager::getLanguagesByIso() const
{
    std::vector<std::string> isos;
    for (int i = 0; i < loadedCount(); ++i)
        isos.push_back(m_langs[i].iso);
    return isos;
}

std::vector<std::string> CLangManager::getLanguagesByName() const
{
    std::vector<std::string> names;
    for (int i = 0; i < loadedCount(); ++i)
        names.push_back(m_langs[i].name);
    return names;
}

int CLangManager::loadedCount() const
{
    // Relies on loadLang refusing an empty iso; such a record would hide itself and those after
    // it.
    int count = 0;
    while (count < MAX_LANGUAGES && !m_langs[count].iso.empty())
        ++count;
    return count;
}

const SLanguage* CLangManager::current() const
{
    return m_current >= 0 && m_current < MAX_LANGUAGES ? &m_langs[m_current] : nullptr;
}
