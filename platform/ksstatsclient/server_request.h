#pragma once

#include <string>
#include <vector>

#include <XmlRpcCpp.h>

#include "platform/kscommon/platform_names.h"
#include "platform/ksstatsclient/protocol.h"

namespace KSStatsClient
{

class CIndicatorOrdenation;
class CScore;

// One call of a remote method: the method and its positional parameters.
// Each setData_ operation refills the request for its method; copies share
// the parameter value.
class CServerRequest
{
public:
    // Method ERM_UNKNOWN and the library's default value as parameters.
    CServerRequest();

    CProtocol::ERemoteMethod getRemoteMethod() const { return m_method; }
    const XmlRpcValue& getParamList() const { return m_params; }

    // The platform functions' text is thrown for a platform outside the
    // enumeration. A score holding a real number that is not finite is
    // taken as it is, and the request then writes no text (toXmlString).
    void setData_getServerHello(KSCommon::EPlatform platform);
    void setData_notifyError(KSCommon::EPlatform platform, const std::vector<std::string>& errors);
    void setData_getUpdateFileList(KSCommon::EPlatform platform, const std::string& text, unsigned int number);
    void setData_authenticatePlayer(const std::string& first, const std::string& second);
    void setData_getPlayerInfo();
    void setData_getMinigames(KSCommon::EPlatform platform);
    void setData_addMinigameScore(const std::string& dllHash, const CScore& score);
    void setData_setMinigameProfile(const std::string& dllHash, const CScore& score);
    void setData_getMinigameProfile(const std::string& dllHash);
    void setData_getMinigameRanking(const std::string& dllHash, const CIndicatorOrdenation& order, unsigned int first,
                                    unsigned int second);
    void setData_getMinigameRankingPosition(const std::string& dllHash, const CIndicatorOrdenation& order);
    void setData_requestDownloadTicket(const std::string& text);

    // True only for a minigame method whose first parameter is exactly hash.
    bool testMinigameDllHash(const std::string& hash) const;

    // The XML-RPC method-call text; "" when it cannot be written (see
    // XmlRpc::serializeCall). Method ERM_UNKNOWN throws code 4, a method
    // beyond the table code 1.
    std::string toXmlString() const;
    // Resets the request, then reads a method-call text: the method the name
    // stands for (ERM_UNKNOWN for a name outside the table) and its
    // parameters. A text that does not parse leaves the reset request.
    void fromXmlString(const std::string& text);

private:
    void set(CProtocol::ERemoteMethod method, const XmlRpcValue& params);

    CProtocol::ERemoteMethod m_method;
    XmlRpcValue m_params;
};

} // namespace KSStatsClient
