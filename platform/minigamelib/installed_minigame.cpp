/*
 * Keeps the record of an installed minigame in memory: its identity, its paths and a map of
 * options held as text. The typed getters and setters go through getOption and setOption, so the
 * rule that an empty text counts as absent sits in one place. hasValidInfo builds on those getters
 * and is what _loadLibrary and getFileList ask before they do anything. Copying or assigning a
 * record leaves a loaded library with the record that loaded it.
 */
#include "platform/minigamelib/installed_minigame.h"

#include <locale>
#include <ostream>
#include <sstream>

#include "platform/minigamelib/exception.h"

namespace MiniGameLib
{

const std::string CInstalledMinigame::s_k_section_separator = "::";
// The value stands in the class; this definition gives the constant storage, needed once something
// binds a reference to it.
const unsigned int CInstalledMinigame::s_k_a_while_milis;

CInstalledMinigame::CInstalledMinigame()
    : m_create_function(nullptr), m_minigame_base(nullptr), m_library_handle(nullptr)
{
}

// The library pointers start null instead of being copied: _unloadLibrary deletes the minigame
// object, so two records sharing it would delete it twice.
CInstalledMinigame::CInstalledMinigame(const CInstalledMinigame& other)
    : KSCommon::CMinigameID(other), m_create_function(nullptr), m_minigame_base(nullptr), m_library_handle(nullptr)
{
}

CInstalledMinigame& CInstalledMinigame::operator=(const CInstalledMinigame& other)
{
    if (this != &other) {
        KSCommon::CMinigameID::operator=(other);
        m_home_dir = other.m_home_dir;
        m_dll_file = other.m_dll_file;
        m_player_option_file = other.m_player_option_file;
        m_option_map = other.m_option_map;
    }
    return *this;
}

CInstalledMinigame::~CInstalledMinigame() = default;

void CInstalledMinigame::setInvalidInfo(bool identityToo)
{
    // The qualified name is needed because this class's own one-argument setInvalidInfo hides the
    // inherited one.
    if (identityToo)
        KSCommon::CMinigameID::setInvalidInfo();
    m_home_dir.clear();
    m_dll_file.clear();
    m_player_option_file.clear();
    m_option_map.clear();
}

bool CInstalledMinigame::hasValidInfo() const
{
    if (!KSCommon::CMinigameID::hasValidInfo() || m_home_dir.empty() || m_dll_file.empty())
        return false;
    for (const char* key :
         {"screen::native_width", "screen::native_height", "screen::width", "screen::height", "screen::bpp"}) {
        // getIntOption returns true even when the text holds no number, and then leaves value as
        // it was; starting at 0 makes a width of "abc" fail the check for at least 1.
        int value = 0;
        if (!getIntOption(key, value) || value < 1)
            return false;
    }
    for (const char* key : {"screen::fullscreen", "screen::opengl"}) {
        bool value = false;
        if (!getBoolOption(key, value))
            return false;
    }
    return true;
}

void CInstalledMinigame::setOptionMap(const TOptionMap& options)
{
    m_option_map = options;
}

bool CInstalledMinigame::getOption(const std::string& key, std::string& value) const
{
    TOptionMap::const_iterator it = m_option_map.find(key);
    if (it == m_option_map.end() || it->second.empty())
        return false;
    value = it->second;
    return true;
}

void CInstalledMinigame::setOption(const std::string& key, const std::string& value)
{
    m_option_map[key] = value;
}

bool CInstalledMinigame::getBoolOption(const std::string& key, bool& value) const
{
    std::string text;
    if (!getOption(key, text))
        return false;
    if (text == "true")
        value = true;
    else if (text == "false")
        value = false;
    else
        throw CException("CInstalledMinigame::getOption() - Invalid value \"%s\" as boolean for key \"%s\"",
                         text.c_str(), key.c_str());
    return true;
}

void CInstalledMinigame::setBoolOption(const std::string& key, bool value)
{
    setOption(key, value ? "true" : "false");
}

namespace
{

// Classic stream reading: leading blanks skipped, the longest numeric prefix
// converted; value is only changed when a number that fits was read.
template <typename T> bool getNumberOption(const CInstalledMinigame& minigame, const std::string& key, T& value)
{
    std::string text;
    if (!minigame.getOption(key, text))
        return false;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    // An extraction that overflows still stores the nearest limit: "99999999999" read as a 32-bit
    // int gives the largest int and a failed stream. Reading straight into value would lose what
    // the caller had there.
    T number;
    if (in >> number)
        value = number;
    return true;
}

template <typename T> std::string writeNumber(T value)
{
    std::ostringstream out;
    // A global locale with digit grouping could write 1024 as "1,024", which getNumberOption would
    // read back as 1.
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

} // namespace

bool CInstalledMinigame::getIntOption(const std::string& key, int& value) const
{
    return getNumberOption(*this, key, value);
}

void CInstalledMinigame::setIntOption(const std::string& key, int value)
{
    setOption(key, writeNumber(value));
}

bool CInstalledMinigame::getFloatOption(const std::string& key, float& value) const
{
    return getNumberOption(*this, key, value);
}

void CInstalledMinigame::setFloatOption(const std::string& key, float value)
{
    // The float 0.8 is about 0.800000012 as a double; the stream's default precision of 6 digits
    // rounds it to "0.8".
    setOption(key, writeNumber(static_cast<double>(value)));
}

std::string CInstalledMinigame::debugOptionMap() const
{
    std::ostringstream out;
    for (const TOptionMap::value_type& option : m_option_map)
        out << "\tm_option_map[\"" << option.first << "\"] = " << option.second << " ("
            << static_cast<const void*>(&option.second) << ")\n";
    return out.str();
}

std::ostream& operator<<(std::ostream& out, const CInstalledMinigame& minigame)
{
    out << "{" << std::endl;
    out << "\tm_mid =" << std::endl;
    // The cast selects the identity's own output operator; without it this operator would choose
    // itself and recurse without end.
    out << static_cast<const KSCommon::CMinigameID&>(minigame) << std::endl;
    out << "\tm_home_dir = " << minigame.getHomeDir() << std::endl;
    out << "\tm_dll_file = " << minigame.getDllFile() << std::endl;
    out << "\tm_player_option_file = " << minigame.getPlayerOptionFile() << std::endl;
    out << minigame.debugOptionMap();
    out << "}" << std::endl;
    return out;
}

} // namespace MiniGameLib
