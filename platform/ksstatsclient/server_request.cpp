/*
 * Builds the parameter array for each remote call and converts the whole request to and from
 * XML-RPC text. The setData_ operations convert their arguments first and then hand method and
 * array to set, so the two members are replaced together. The order of items in each array is the
 * positional order of the call's parameters. toXmlString finds the method's name through the
 * protocol object, and fromXmlString maps a name back to a method the same way.
 */
#include "platform/ksstatsclient/server_request.h"

#include "platform/ksstatsclient/indicator_ordenation.h"
#include "platform/ksstatsclient/score.h"
#include "platform/ksstatsclient/xml_rpc_values.h"

namespace KSStatsClient
{

namespace
{

XmlRpcValue platformText(KSCommon::EPlatform platform)
{
    return XmlRpc::makeString(KSCommon::platformToString(platform));
}

// The wire carries unsigned numbers as ints, bit for bit.
XmlRpcValue unsignedInt(unsigned int number)
{
    // An XML-RPC int is a signed 32-bit number, so 5 stays 5 while 4294967295 travels as -1.
    return XmlRpc::makeInt(static_cast<int>(number));
}

} // namespace

CServerRequest::CServerRequest() : m_method(CProtocol::ERM_UNKNOWN), m_params() {}

void CServerRequest::set(CProtocol::ERemoteMethod method, const XmlRpcValue& params)
{
    m_params = params;
    m_method = method;
}

// The parameter array is complete before set runs, so a platform whose text lookup throws leaves
// the earlier request as it was.
void CServerRequest::setData_getServerHello(KSCommon::EPlatform platform)
{
    set(CProtocol::ERM_GET_SERVER_HELLO, XmlRpc::makeArray({platformText(platform)}));
}

void CServerRequest::setData_notifyError(KSCommon::EPlatform platform, const std::vector<std::string>& errors)
{
    // The messages form one nested array as the second parameter: two errors give [platform, [e1,
    // e2]], and an empty list gives [platform, []].
    XmlRpcValue texts = XmlRpc::makeArray();
    for (const std::string& error : errors)
        XmlRpc::append(texts, XmlRpc::makeString(error));
    set(CProtocol::ERM_NOTIFY_ERROR, XmlRpc::makeArray({platformText(platform), texts}));
}

void CServerRequest::setData_getUpdateFileList(KSCommon::EPlatform platform, const std::string& text,
                                               unsigned int number)
{
    set(CProtocol::ERM_GET_UPDATE_FILE_LIST,
        XmlRpc::makeArray({platformText(platform), XmlRpc::makeString(text), unsignedInt(number)}));
}

void CServerRequest::setData_authenticatePlayer(const std::string& first, const std::string& second)
{
    set(CProtocol::ERM_AUTHENTICATE_PLAYER, XmlRpc::makeArray({XmlRpc::makeString(first), XmlRpc::makeString(second)}));
}

// A call without parameters still gets an empty array, not the library's default value that a new
// request holds.
void CServerRequest::setData_getPlayerInfo()
{
    set(CProtocol::ERM_GET_PLAYER_INFO, XmlRpc::makeArray());
}

void CServerRequest::setData_getMinigames(KSCommon::EPlatform platform)
{
    set(CProtocol::ERM_GET_MINIGAMES, XmlRpc::makeArray({platformText(platform)}));
}

// The score is converted to its wire form here and the request keeps no link to the CScore, so
// changes made to it afterwards are not sent.
void CServerRequest::setData_addMinigameScore(const std::string& dllHash, const CScore& score)
{
    set(CProtocol::ERM_ADD_MINIGAME_SCORE, XmlRpc::makeArray({XmlRpc::makeString(dllHash), score.toXmlRpcValue()}));
}

void CServerRequest::setData_setMinigameProfile(const std::string& dllHash, const CScore& score)
{
    set(CProtocol::ERM_SET_MINIGAME_PROFILE, XmlRpc::makeArray({XmlRpc::makeString(dllHash), score.toXmlRpcValue()}));
}

void CServerRequest::setData_getMinigameProfile(const std::string& dllHash)
{
    set(CProtocol::ERM_GET_MINIGAME_PROFILE, XmlRpc::makeArray({XmlRpc::makeString(dllHash)}));
}

// Both numbers pass through unsignedInt, so one above 2147483647 appears negative in the parameter
// list.
void CServerRequest::setData_getMinigameRanking(const std::string& dllHash, const CIndicatorOrdenation& order,
                                                unsigned int first, unsigned int second)
{
    set(CProtocol::ERM_GET_MINIGAME_RANKING, XmlRpc::makeArray({XmlRpc::makeString(dllHash), order.toXmlRpcValue(),
                                                                unsignedInt(first), unsignedInt(second)}));
}

void CServerRequest::setData_getMinigameRankingPosition(const std::string& dllHash, const CIndicatorOrdenation& order)
{
    set(CProtocol::ERM_GET_MINIGAME_RANKING_POSITION,
        XmlRpc::makeArray({XmlRpc::makeString(dllHash), order.toXmlRpcValue()}));
}

void CServerRequest::setData_requestDownloadTicket(const std::string& text)
{
    set(CProtocol::ERM_REQUEST_DOWNLOAD_TICKET, XmlRpc::makeArray({XmlRpc::makeString(text)}));
}

bool CServerRequest::testMinigameDllHash(const std::string& hash) const
{
    // The size is tested before item 0 is fetched, and the item's type before its text is read. A
    // request filled by fromXmlString can carry no parameters, or a first one that is not a
    // string; both give false.
    if (!CProtocol::getInstance()->isMinigameMethod(m_method) || XmlRpc::arraySize(m_params) == 0)
        return false;
    XmlRpcValue first = XmlRpc::arrayItem(m_params, 0);
    return first.getType() == XMLRPC_TYPE_STRING && XmlRpc::readString(first) == hash;
}

std::string CServerRequest::toXmlString() const
{
    // The name is looked up before anything is serialized, so the exception for a method without a
    // name comes ahead of the empty-string result.
    const std::string name = CProtocol::getInstance()->getMethodName(m_method);
    std::string text;
    if (!XmlRpc::serializeCall(name, m_params, text))
        return std::string();
    return text;
}

void CServerRequest::fromXmlString(const std::string& text)
{
    m_method = CProtocol::ERM_UNKNOWN;
    m_params = XmlRpcValue();
    std::string name;
    // Parsing fills locals, so whatever a failed parse leaves in them does not reach the members.
    XmlRpcValue params;
    if (!XmlRpc::parseCall(text, name, params))
        return;
    // The parameters are kept even when the name maps to ERM_UNKNOWN, so such a request still
    // shows what was received.
    m_method = CProtocol::getInstance()->getRemoteMethodFromString(name);
    m_params = params;
}

} // namespace KSStatsClient
