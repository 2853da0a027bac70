#pragma once

#include <iosfwd>
#include <string>

#include <XmlRpcCpp.h>

#include "platform/kscommon/minigame_id.h"
#include "platform/ksstatsclient/xml_rpc_object.h"

namespace KSStatsClient
{

// A minigame as the server publishes it: its identity and what the server
// adds (hash, size, release date, change log, download count).
class CWebMinigame final : public IXmlRpcObject, public KSCommon::CMinigameID
{
public:
    static const int INVALID_SIZE = -1;
    static const unsigned int INVALID_DOWNLOADS = 0xFFFFFFFFu;

    CWebMinigame(const std::string& name, const std::string& description, const std::string& codename,
                 unsigned int major, unsigned int minor, KSCommon::EPlatform platform, const std::string& dllHash,
                 const std::string& defaultOptionFile, const std::string& hash, int size,
                 const std::string& releaseDate, const std::string& changelog, unsigned int downloads);
    explicit CWebMinigame(const XmlRpcValue& value);

    // The 13-item array; a wrong shape throws code 4 with a numbered
    // message, "(4)" for a platform text that names no platform; nothing is
    // read then.
    void fromXmlRpcValue(const XmlRpcValue& value) override;
    // Throws the platform function's text for a platform outside the enumeration.
    XmlRpcValue toXmlRpcValue() const override;

    // A valid identity, a hash and a valid size.
    bool hasValidInfo() const;
    // With invalidateId the identity is made invalid first; in both cases
    // the description and every field of the record are.
    void setInvalidInfo(bool invalidateId);

    const std::string& getHash() const { return m_hash; }
    int getSize() const { return m_size; }
    const std::string& getReleaseDate() const { return m_release_date; }
    const std::string& getChangelog() const { return m_changelog; }
    unsigned int getDownloads() const { return m_downloads; }

private:
    std::string m_hash;
    int m_size;
    std::string m_release_date;
    std::string m_changelog;
    unsigned int m_downloads;
};

// "{", "\tm_mid =", the identity, then one "\tm_field = value" line per
// field of the record, "}" without a line end.
std::ostream& operator<<(std::ostream& out, const CWebMinigame& minigame);

} // namespace KSStatsClient
