/*
 * Carries a player's texts and avatar between XML-RPC, image files and a printable dump. The
 * avatar is held only as Base64 text: loading a file encodes it, and saving or fetching the bytes
 * decodes it. Reader and writer must agree on the positions of the six wire items.
 */
#include "platform/ksstatsclient/player_info.h"

#include <ostream>

#include "platform/kscommon/utils.h"
#include "platform/ksstatsclient/exception.h"
#include "platform/ksstatsclient/xml_rpc_values.h"

namespace KSStatsClient
{

CPlayerInfo::CPlayerInfo()
{
    _clear();
}

CPlayerInfo::CPlayerInfo(const std::string& username, const std::string& name, const std::string& email,
                         const std::string& profile, const std::string& avatarExtension)
    : m_username(username), m_name(name), m_email(email), m_profile(profile), m_avatar_extension(avatarExtension)
{
}

void CPlayerInfo::_clear()
{
    KSCommon::zerofill(m_username);
    KSCommon::zerofill(m_name);
    KSCommon::zerofill(m_email);
    KSCommon::zerofill(m_profile);
    m_avatar_base64.clear();
    KSCommon::zerofill(m_avatar_extension);
}

void CPlayerInfo::fromXmlRpcValue(const XmlRpcValue& value)
{
    // Wiped before the shape check, so a rejected value does not leave the former player's data in
    // the object.
    _clear();
    if (!XmlRpc::isArrayOf(value, {XMLRPC_TYPE_STRING, XMLRPC_TYPE_STRING, XMLRPC_TYPE_STRING, XMLRPC_TYPE_STRING,
                                   XMLRPC_TYPE_BASE64, XMLRPC_TYPE_STRING}))
        throw CException(CException::EEC_MALFORMED,
                         std::string("KSStatsClient::CPlayerInfo::fromTXmlRpcValue() - Incorrect xmlrpc value"));
    m_username = XmlRpc::stringAt(value, 0);
    m_name = XmlRpc::stringAt(value, 1);
    m_email = XmlRpc::stringAt(value, 2);
    m_profile = XmlRpc::stringAt(value, 3);
    m_avatar_base64 = XmlRpc::readBase64(XmlRpc::arrayItem(value, 4));
    m_avatar_extension = XmlRpc::stringAt(value, 5);
}

XmlRpcValue CPlayerInfo::toXmlRpcValue() const
{
    return XmlRpc::makeArray({XmlRpc::makeString(m_username), XmlRpc::makeString(m_name), XmlRpc::makeString(m_email),
                              XmlRpc::makeString(m_profile), XmlRpc::makeBase64(m_avatar_base64),
                              XmlRpc::makeString(m_avatar_extension)});
}

bool CPlayerInfo::hasAvatar() const
{
    // A wiped extension keeps its length in zero bytes and so is not empty; after _clear() it is
    // the emptied avatar that makes this false.
    return !m_avatar_base64.isEmpty() && !m_avatar_extension.empty();
}

bool CPlayerInfo::readAvatarFromFile(const std::string& path)
{
    // Both parts are dropped before the file is opened, so a failed read also loses the former
    // avatar. The extension is really emptied here, not zero-filled, because hasAvatar() tests it
    // with empty().
    m_avatar_base64.clear();
    m_avatar_extension.clear();
    KSCommon::CBinaryData file;
    if (!file.readFile(path))
        return false;
    m_avatar_base64 = *file.encodeToBase64();
    // A dot in a directory name ("img.d/face") is not an extension.
    const size_t nameStart = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
    const size_t dot = path.rfind('.');
    // For "me/face.png" nameStart is 3 and dot is 7, giving "png". For "img.d/face" nameStart is 6
    // and dot is 3, so the extension stays empty.
    if (dot != std::string::npos && dot >= nameStart)
        m_avatar_extension = path.substr(dot + 1);
    // Success means only that the file was read: without an extension hasAvatar() still answers
    // false.
    return true;
}

bool CPlayerInfo::writeAvatarToFile(const std::string& path) const
{
    // Only the image data is needed here, so an avatar without an extension can still be written.
    if (m_avatar_base64.isEmpty())
        return false;
    return m_avatar_base64.decodeFromBase64()->writeFile(path);
}

KSCommon::CBinaryData CPlayerInfo::getAvatarBinary() const
{
    if (m_avatar_base64.isEmpty())
        return KSCommon::CBinaryData();
    return *m_avatar_base64.decodeFromBase64();
}

std::ostream& operator<<(std::ostream& out, const CPlayerInfo& info)
{
    out << "{" << std::endl;
    out << "\tm_username => " << info.getUsername() << std::endl;
    out << "\tm_name => " << info.getName() << std::endl;
    out << "\tm_email => " << info.getEMail() << std::endl;
    out << "\tm_profile => " << info.getProfile() << std::endl;
    // This is the size of the encoded text, which is larger than the decoded image.
    out << "\tm_avatar_base64.getSize() => " << info.getAvatarBase64().getSize() << std::endl;
    out << "\tm_avatar_extension => " << info.getAvatarExtension() << std::endl;
    return out << "}" << std::endl;
}

} // namespace KSStatsClient
