#pragma once

#include <iosfwd>
#include <string>

#include <XmlRpcCpp.h>

#include "platform/kscommon/binary_data.h"
#include "platform/ksstatsclient/xml_rpc_object.h"

namespace KSStatsClient
{

// The player's identity as the server and the host know it, with an avatar
// image kept as Base64 text. Reset wipes the texts with zero bytes.
class CPlayerInfo final : public IXmlRpcObject
{
public:
    CPlayerInfo();
    CPlayerInfo(const std::string& username, const std::string& name, const std::string& email,
                const std::string& profile, const std::string& avatarExtension);

    // [username, name, email, profile, base64 avatar, extension]; any other
    // shape throws code 4 after the wipe.
    void fromXmlRpcValue(const XmlRpcValue& value) override;
    XmlRpcValue toXmlRpcValue() const override;

    // Every text becomes zero bytes of its former length; the avatar empty.
    void _clear();

    const std::string& getUsername() const { return m_username; }
    const std::string& getName() const { return m_name; }
    const std::string& getEMail() const { return m_email; }
    const std::string& getProfile() const { return m_profile; }
    const std::string& getAvatarExtension() const { return m_avatar_extension; }
    const KSCommon::CBinaryData& getAvatarBase64() const { return m_avatar_base64; }

    // Base64 text and extension both present.
    bool hasAvatar() const;
    // The file's bytes as the avatar; the extension is what follows the last
    // "." of the file name (not of a directory). False when it cannot be read.
    bool readAvatarFromFile(const std::string& path);
    // The decoded avatar written to path; false without an avatar or when
    // the write fails.
    bool writeAvatarToFile(const std::string& path) const;
    // The decoded avatar bytes (empty without an avatar).
    KSCommon::CBinaryData getAvatarBinary() const;

private:
    std::string m_username;
    std::string m_name;
    std::string m_email;
    std::string m_profile;
    KSCommon::CBinaryData m_avatar_base64;
    std::string m_avatar_extension;
};

// "{", one "\tm_field => value" line per field (the avatar by its size), "}".
std::ostream& operator<<(std::ostream& out, const CPlayerInfo& info);

} // namespace KSStatsClient
