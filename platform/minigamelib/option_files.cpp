#include "platform/minigamelib/installed_minigame.h"

#include <iostream>

#include <sys/stat.h>

#include <tinyxml.h>

#include "platform/kscommon/atomic_file.h"
#include "platform/kscommon/binary_data.h"
#include "platform/kscommon/utils.h"
#include "platform/kscommon/xml_text.h"

namespace MiniGameLib
{

namespace
{

// Deeper nesting than any option file needs; TinyXML parses and frees
// recursively, so a hostile file could otherwise exhaust the stack.
const int MAX_NESTING = 256;
// Option files hold a few lines; a larger file (or anything but a regular
// file) is refused before it is read.
const uint64_t MAX_OPTION_FILE_SIZE = 1 << 20;
// The writer nests at most this many sections; the parts of a longer key
// beyond it share one section name (which reads back as the same key), so
// every saved file stays within MAX_NESTING.
const int MAX_WRITTEN_SECTIONS = 200;

// Parses option XML the way TinyXML loads a file: line ends normalised to
// "\n". A NUL byte is not XML, so a text holding one does not parse.
bool parseOptionText(const std::string& xml, TiXmlDocument& document)
{
    if (xml.find('\0') != std::string::npos)
        return false;
    std::string text;
    text.reserve(xml.size());
    for (size_t i = 0; i < xml.size(); ++i) {
        if (xml[i] != '\r')
            text += xml[i];
        else if (i + 1 >= xml.size() || xml[i + 1] != '\n')
            text += '\n';
    }
    return KSCommon::parseXml(text, document, TIXML_DEFAULT_ENCODING, nullptr, MAX_NESTING);
}

std::string printDocument(const TiXmlDocument& document)
{
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    printer.SetLineBreak("\n");
    document.Accept(&printer);
    return printer.Str();
}

} // namespace

bool CInstalledMinigame::loadPlayerOptions(const std::string& key)
{
    if (m_player_option_file.empty())
        return false;
    return _loadOptionsFromXML(m_player_option_file, key);
}

bool CInstalledMinigame::savePlayerOptions(const std::string& key) const
{
    if (m_player_option_file.empty())
        return false;
    return _saveOptionsToXML(m_player_option_file, key);
}

bool CInstalledMinigame::loadDefaultOptions()
{
    return _loadOptionsFromXML(m_home_dir + getDefaultOptionFile(), "");
}

bool CInstalledMinigame::importOptionsFromString(const std::string& xml)
{
    TiXmlDocument document;
    if (!parseOptionText(xml, document))
        return false;
    const TiXmlElement* root = document.FirstChildElement("minigame_options");
    if (root == nullptr)
        return false;
    _loadOptionsRecursively(root, "");
    return true;
}

namespace
{

// Whether path names a symbolic link, which option files never are: one is
// neither read through nor replaced.
bool isLink(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The bytes of an option file; false when it is missing, and with the
// reason on standard error when it is there (a link too, wherever it leads)
// but refused or unreadable.
bool readOptionFile(const std::string& path, KSCommon::CBinaryData& bytes)
{
    std::string error;
    const bool followLink = false;
    if (bytes.readFile(path, MAX_OPTION_FILE_SIZE, &error, followLink))
        return true;
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0)
        std::cerr << "CInstalledMinigame::_loadOptionsFromXML() - " << error << std::endl;
    return false;
}

} // namespace

bool CInstalledMinigame::_loadOptionsFromXML(const std::string& path, const std::string& key)
{
    KSCommon::CBinaryData bytes;
    if (key.empty()) {
        if (!readOptionFile(path, bytes))
            return false;
        return importOptionsFromString(bytes.toString());
    }

    std::cout << "CInstalledMinigame::_loadOptionsFromXML() - Fichero de opciones cifrado..." << std::endl;
    if (!readOptionFile(path, bytes))
        return false;
    KSCommon::CBinaryData keyBytes(key, false);
    std::unique_ptr<KSCommon::CBinaryData> plain =
        bytes.decryptSymmetricallyWithHMAC(KSCommon::EHF_SHA256, &keyBytes, true);
    if (!plain)
        return false;
    std::string xml = plain->toString();
    bool loaded = importOptionsFromString(xml);
    KSCommon::zerofill(xml);
    return loaded;
}

bool CInstalledMinigame::_saveOptionsToXML(const std::string& path, const std::string& key) const
{
    if (isLink(path))
        return false;
    std::string xml = printDocument(*_saveOptions());
    if (key.empty())
        return KSCommon::writeFileAtomic(path, xml.data(), xml.size());

    KSCommon::CBinaryData keyBytes(key, false);
    std::unique_ptr<KSCommon::CBinaryData> container =
        KSCommon::CBinaryData(xml, false).encryptSymmetricallyWithHMAC(KSCommon::EHF_SHA256, &keyBytes, true);
    KSCommon::zerofill(xml);
    return container->writeFile(path);
}

std::unique_ptr<TiXmlDocument> CInstalledMinigame::_saveOptions() const
{
    auto document = std::make_unique<TiXmlDocument>();
    document->LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    auto root = std::make_unique<TiXmlElement>("minigame_options");
    for (const TOptionMap::value_type& option : m_option_map) {
        std::string rest = option.first;
        TiXmlElement* parent = root.get();
        int sections = 0;
        for (size_t at = rest.find(s_k_section_separator); at != std::string::npos;
             at = rest.find(s_k_section_separator)) {
            if (++sections == MAX_WRITTEN_SECTIONS)
                at = rest.rfind(s_k_section_separator);
            std::string name = rest.substr(0, at);
            TiXmlElement* section = _getSectionElementByName(parent, name);
            if (section == nullptr) {
                section = new TiXmlElement("section");
                section->SetAttribute("name", name);
                parent->LinkEndChild(section);
            }
            parent = section;
            rest = rest.substr(at + s_k_section_separator.size());
        }
        TiXmlElement* element = new TiXmlElement("option");
        element->SetAttribute("key", rest);
        element->SetAttribute("value", option.second);
        parent->LinkEndChild(element);
    }
    document->LinkEndChild(root.release());
    return document;
}

void CInstalledMinigame::_loadOptionsRecursively(const TiXmlElement* element, const std::string& prefix)
{
    for (const TiXmlElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        const std::string& kind = child->ValueStr();
        if (kind == "section") {
            const std::string* name = child->Attribute(std::string("name"));
            if (name != nullptr)
                _loadOptionsRecursively(child, prefix + *name + s_k_section_separator);
        } else if (kind == "option") {
            const std::string* key = child->Attribute(std::string("key"));
            if (key == nullptr || key->find(s_k_section_separator) != std::string::npos)
                continue;
            const std::string* value = child->Attribute(std::string("value"));
            if (value != nullptr)
                m_option_map[prefix + *key] = *value;
        }
    }
}

TiXmlElement* CInstalledMinigame::_getSectionElementByName(TiXmlElement* element, const std::string& name) const
{
    for (TiXmlElement* section = element->FirstChildElement("section"); section != nullptr;
         section = section->NextSiblingElement("section")) {
        const std::string* sectionName = section->Attribute(std::string("name"));
        if (sectionName != nullptr && *sectionName == name)
            return section;
    }
    return nullptr;
}

} // namespace MiniGameLib
