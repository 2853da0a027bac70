#pragma once

#include <iosfwd>
#include <string>

#include <XmlRpcCpp.h>

#include "platform/ksstatsclient/xml_rpc_object.h"

namespace KSStatsClient
{

// The texts of a log-in. Written in the outgoing form [username, password,
// launcher key] and read in the incoming one [username, session key,
// launcher key]. The texts are wiped with zero bytes before release.
class CCredentials final : public IXmlRpcObject
{
public:
    CCredentials();
    CCredentials(const std::string& username, const std::string& password, const std::string& sessionKey,
                 const std::string& launcherKey);
    CCredentials(const CCredentials& other);
    // Wipes the texts it replaces.
    CCredentials& operator=(const CCredentials& other);
    ~CCredentials();

    // Three strings; any other shape throws code 4 after the wipe. The
    // password is not read: it stays wiped.
    void fromXmlRpcValue(const XmlRpcValue& value) override;
    XmlRpcValue toXmlRpcValue() const override;

    // Every text becomes zero bytes of its former length.
    void _clear();

    const std::string& getUsername() const { return m_username; }
    const std::string& getPassword() const { return m_password; }
    const std::string& getSessionKey() const { return m_session_key; }
    const std::string& getLauncherKey() const { return m_launcher_key; }

private:
    std::string m_username;
    std::string m_password;
    std::string m_session_key;
    std::string m_launcher_key;
};

// Four "\t<label>: value" lines; the password is masked, so that a debug
// log never holds it.
std::ostream& operator<<(std::ostream& out, const CCredentials& credentials);

} // namespace KSStatsClient
