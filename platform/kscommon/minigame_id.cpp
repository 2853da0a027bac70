/*
 * Holds and prints the identity of a minigame: texts, a version pair, a platform and a library
 * hash. Construction and the setters accept what they are given, so completeness is known only by
 * asking hasValidInfo. The field list is repeated in the full constructor, copy, setInvalidInfo,
 * hasValidInfo and the stream operator, and a new field has to be considered in each.
 */
#include "platform/kscommon/minigame_id.h"

#include <ostream>

namespace KSCommon
{

CMinigameID::CMinigameID()
{
    setInvalidInfo();
}

CMinigameID::CMinigameID(const std::string& name, const std::string& description, const std::string& codename,
                         unsigned int major, unsigned int minor, EPlatform platform, const std::string& dllHash,
                         const std::string& defaultOptionFile)
    : m_name(name), m_description(description), m_codename(codename), m_major(major), m_minor(minor),
      m_platform(platform), m_dll_hash(dllHash), m_default_option_file(defaultOptionFile)
{
}

CMinigameID::CMinigameID(const CMinigameID& other)
{
    // The fields are default-constructed first and then assigned, so both ways of copying share
    // one list.
    copy(other);
}

CMinigameID& CMinigameID::operator=(const CMinigameID& other)
{
    if (this != &other)
        copy(other);
    return *this;
}

void CMinigameID::copy(const CMinigameID& other)
{
    m_name = other.m_name;
    m_description = other.m_description;
    m_codename = other.m_codename;
    m_major = other.m_major;
    m_minor = other.m_minor;
    m_platform = other.m_platform;
    m_dll_hash = other.m_dll_hash;
    m_default_option_file = other.m_default_option_file;
}

void CMinigameID::setInvalidInfo()
{
    m_name.clear();
    m_description.clear();
    m_codename.clear();
    m_major = INVALID_VERSION;
    m_minor = INVALID_VERSION;
    // The platform gets a usable value; it is the empty texts and INVALID_VERSION that make the
    // identity incomplete.
    m_platform = getCurrentPlatform();
    m_dll_hash.clear();
    m_default_option_file.clear();
}

bool CMinigameID::hasValidInfo() const
{
    // Version 0 counts as set; only INVALID_VERSION does not. An identity for another platform
    // fails even with everything else filled in.
    return !m_name.empty() && !m_description.empty() && !m_codename.empty() && m_major != INVALID_VERSION &&
           m_minor != INVALID_VERSION && m_platform == getCurrentPlatform() && !m_dll_hash.empty() &&
           !m_default_option_file.empty();
}

std::string CMinigameID::getFullName() const
{
    // Validity is not checked: an unset version appears as 4294967295.
    return m_codename + "-" + std::to_string(m_major) + "." + std::to_string(m_minor) + "-" +
           platformToString(m_platform);
}

std::ostream& operator<<(std::ostream& out, const CMinigameID& id)
{
    out << "\t{" << std::endl;
    out << "\t\tm_name = " << id.getName() << std::endl;
    out << "\t\tm_description = " << id.getDescription() << std::endl;
    out << "\t\tm_codename = " << id.getCodename() << std::endl;
    out << "\t\tm_major = " << id.getMajor() << std::endl;
    out << "\t\tm_minor = " << id.getMinor() << std::endl;
    // A platform outside the enumeration throws here, with the lines above already written.
    out << "\t\tm_platform = " << platformToString(id.getPlatform()) << std::endl;
    out << "\t\tm_dll_hash = " << id.getDllHash() << std::endl;
    out << "\t\tm_default_option_file = " << id.getDefaultOptionFile() << std::endl;
    out << "\t}";
    return out;
}

} // namespace KSCommon
