#pragma once

#include <iosfwd>
#include <string>

#include "platform/kscommon/platform_names.h"

namespace KSCommon
{

// The identity of a minigame as the platform knows it. The identity never
// refuses values; hasValidInfo reports whether it is complete.
class CMinigameID
{
public:
    static const unsigned int INVALID_VERSION = 0xFFFFFFFFu;

    // An invalid identity (setInvalidInfo).
    CMinigameID();
    CMinigameID(const std::string& name, const std::string& description, const std::string& codename,
                unsigned int major, unsigned int minor, EPlatform platform, const std::string& dllHash,
                const std::string& defaultOptionFile);
    CMinigameID(const CMinigameID& other);
    CMinigameID& operator=(const CMinigameID& other);

    void copy(const CMinigameID& other);
    // Every string empty, both versions INVALID_VERSION, the current platform.
    void setInvalidInfo();
    // Name, description and codename non-empty, both versions set, the
    // current platform, library hash and default option file non-empty.
    bool hasValidInfo() const;
    // codename-major.minor-platform, e.g. "demo-1.2-linux-i386". Throws the
    // platform text for a platform outside the enumeration.
    std::string getFullName() const;

    const std::string& getName() const { return m_name; }
    const std::string& getDescription() const { return m_description; }
    const std::string& getCodename() const { return m_codename; }
    unsigned int getMajor() const { return m_major; }
    unsigned int getMinor() const { return m_minor; }
    EPlatform getPlatform() const { return m_platform; }
    const std::string& getDllHash() const { return m_dll_hash; }
    const std::string& getDefaultOptionFile() const { return m_default_option_file; }

    void setName(const std::string& name) { m_name = name; }
    void setDescription(const std::string& description) { m_description = description; }
    void setCodename(const std::string& codename) { m_codename = codename; }
    void setMajor(unsigned int major) { m_major = major; }
    void setMinor(unsigned int minor) { m_minor = minor; }
    void setPlatform(EPlatform platform) { m_platform = platform; }
    void setDllHash(const std::string& dllHash) { m_dll_hash = dllHash; }
    void setDefaultOptionFile(const std::string& file) { m_default_option_file = file; }

protected:
    std::string m_name;
    std::string m_description;
    std::string m_codename;
    unsigned int m_major;
    unsigned int m_minor;
    EPlatform m_platform;
    std::string m_dll_hash;            // identifies the library to the statistics server
    std::string m_default_option_file; // relative to the home directory
};

// "\t{", one tab-indented "\t\tm_field = value" line per field, then "\t}"
// without a line end.
std::ostream& operator<<(std::ostream& out, const CMinigameID& id);

} // namespace KSCommon
