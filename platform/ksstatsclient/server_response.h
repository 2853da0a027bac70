#pragma once

#include <initializer_list>
#include <string>

#include <XmlRpcCpp.h>

#include "platform/ksstatsclient/exception.h"
#include "platform/ksstatsclient/protocol.h"

namespace KSStatsClient
{

class CCredentials;
class CPlayerInfo;
class CRanking;
class CScore;
class CWebMinigameList;
struct SDownloadInfo;
struct SFileList;

// The outcome of one remote-method call: the method it answers, its result
// (code 0 and no message on success, else code 1 and the reason) and the
// returned value. Each getData_ operation checks the method (code 1) and the
// value's shape (code 4) before it fills its output; they do not look at the
// result, so a failed or unperformed response throws the code-4 message.
class CServerResponse
{
public:
    // Not performed yet: code 1 "Not performed yet", the default value.
    explicit CServerResponse(CProtocol::ERemoteMethod method);

    CProtocol::ERemoteMethod getRemoteMethod() const { return m_method; }
    const CException& getResultState() const { return m_result; }
    // False for ERM_UNKNOWN; else whether the result's code is 0.
    bool isPerformedSuccessfully() const;

    // Success with that value.
    void setResult(const XmlRpcValue& value);
    // Failure: the error's code and message, and the default value.
    void setResult(const CException& error);

    // Reads an XML-RPC method-response text for method: its value on
    // success, else code 1 with the fault's or the parser's text. Never throws.
    void fromXmlString(const std::string& text, CProtocol::ERemoteMethod method);
    // The method-response text of a successful result; "" otherwise (a
    // failure is never written as a fault) or when the library fails.
    std::string toXmlString() const;

    void getData_getServerHello(int& first, int& second, int& third) const;
    void getData_notifyError() const;
    void getData_getUpdateFileList(SFileList& fileList) const;
    void getData_authenticatePlayer(CCredentials& credentials) const;
    void getData_getPlayerInfo(CPlayerInfo& playerInfo) const;
    void getData_getMinigames(CWebMinigameList& minigames) const;
    void getData_addMinigameScore() const;
    void getData_setMinigameProfile() const;
    void getData_getMinigameProfile(CScore& profile) const;
    void getData_getMinigameRanking(CRanking& ranking) const;
    void getData_getMinigameRankingPosition(unsigned int& position) const;
    void getData_requestDownloadTicket(SDownloadInfo& ticket) const;

    // Runs the method's getData_ operation into scratch objects: throws what
    // it throws, and code 4 "Unknown remote method" for a method outside 1 to 12.
    void testData() const;

private:
    // The two checks every getData_ operation begins with; the value's
    // required shape is an array of exactly these item types.
    void check(CProtocol::ERemoteMethod method, const char* operation, std::initializer_list<xmlrpc_type> shape) const;
    // The single array item of a one-object result, after check.
    XmlRpcValue objectItem(CProtocol::ERemoteMethod method, const char* operation) const;

    CProtocol::ERemoteMethod m_method;
    CException m_result;
    XmlRpcValue m_value;
};

} // namespace KSStatsClient
