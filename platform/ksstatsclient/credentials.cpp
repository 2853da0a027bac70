/*
 * Holds the texts of a log-in, converts them to and from three-string XML-RPC arrays and wipes
 * them when they are replaced or destroyed. The two conversions are not mirror images: the second
 * place holds the password on the way out and the session key on the way in. Assignment, reading
 * and destruction all start with _clear.
 */
#include "platform/ksstatsclient/credentials.h"

#include <ostream>

#include "platform/kscommon/utils.h"
#include "platform/ksstatsclient/exception.h"
#include "platform/ksstatsclient/xml_rpc_values.h"

namespace KSStatsClient
{

CCredentials::CCredentials()
{
    _clear();
}

CCredentials::CCredentials(const std::string& username, const std::string& password, const std::string& sessionKey,
                           const std::string& launcherKey)
    : m_username(username), m_password(password), m_session_key(sessionKey), m_launcher_key(launcherKey)
{
}

CCredentials::CCredentials(const CCredentials& other)
    : IXmlRpcObject(other), m_username(other.m_username), m_password(other.m_password),
      m_session_key(other.m_session_key), m_launcher_key(other.m_launcher_key)
{
}

CCredentials& CCredentials::operator=(const CCredentials& other)
{
    // Without this test a self-assignment would zero the texts and then copy the zeros onto
    // themselves.
    if (this != &other) {
        // Wiped before the copies, because a string assignment may free the old buffer or
        // overwrite only its first bytes, leaving the rest of a longer old text in memory.
        _clear();
        m_username = other.m_username;
        m_password = other.m_password;
        m_session_key = other.m_session_key;
        m_launcher_key = other.m_launcher_key;
    }
    return *this;
}

CCredentials::~CCredentials()
{
    _clear();
}

void CCredentials::_clear()
{
    KSCommon::zerofill(m_username);
    KSCommon::zerofill(m_password);
    KSCommon::zerofill(m_session_key);
    KSCommon::zerofill(m_launcher_key);
}

void CCredentials::fromXmlRpcValue(const XmlRpcValue& value)
{
    _clear();
    // The reads below rely on this check for the number of elements and their type.
    if (!XmlRpc::isArrayOf(value, {XMLRPC_TYPE_STRING, XMLRPC_TYPE_STRING, XMLRPC_TYPE_STRING}))
        throw CException(CException::EEC_MALFORMED,
                         std::string("KSStatsClient::CCredentials::fromTXmlRpcValue() - Incorrect xmlrpc value"));
    m_username = XmlRpc::stringAt(value, 0);
    m_session_key = XmlRpc::stringAt(value, 1);
    m_launcher_key = XmlRpc::stringAt(value, 2);
}

XmlRpcValue CCredentials::toXmlRpcValue() const
{
    return XmlRpc::makeArray(
        {XmlRpc::makeString(m_username), XmlRpc::makeString(m_password), XmlRpc::makeString(m_launcher_key)});
}

std::ostream& operator<<(std::ostream& out, const CCredentials& credentials)
{
    out << "\t    username: " << credentials.getUsername() << std::endl;
    // The mask has a fixed width, so it does not give away the password's length.
    out << "\t    password: " << (credentials.getPassword().empty() ? "" : "********") << std::endl;
    out << "\t session_key: " << credentials.getSessionKey() << std::endl;
    return out << "\tlauncher_key: " << credentials.getLauncherKey() << std::endl;
}

} // namespace KSStatsClient
