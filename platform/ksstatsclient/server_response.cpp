/*
 * Holds the outcome of one remote call and unpacks its value into typed objects. A response starts
 * as not performed, and setResult or fromXmlString then stores either a value with a success code
 * or an error with a default value. The getData_ operations are the readers: each passes through
 * check, directly or by way of objectItem, and then copies numbers out or lets the output object
 * parse the single item itself. testData picks the reader that fits the stored method, so a value
 * can be validated without the caller knowing its type.
 */
#include "platform/ksstatsclient/server_response.h"

#include "platform/ksstatsclient/credentials.h"
#include "platform/ksstatsclient/download_info.h"
#include "platform/ksstatsclient/file_list.h"
#include "platform/ksstatsclient/player_info.h"
#include "platform/ksstatsclient/ranking.h"
#include "platform/ksstatsclient/score.h"
#include "platform/ksstatsclient/web_minigame_list.h"
#include "platform/ksstatsclient/xml_rpc_values.h"

namespace KSStatsClient
{

namespace
{

// Runs a getData_ reader into a fresh object of its output type and drops it.
template <typename T> void readIntoScratch(const CServerResponse& response, void (CServerResponse::*read)(T&) const)
{
    // The braces value-initialize the scratch, so a plain number such as the ranking position
    // starts at 0 and a class type uses its default constructor.
    T scratch{};
    (response.*read)(scratch);
}

} // namespace

CServerResponse::CServerResponse(CProtocol::ERemoteMethod method)
    : m_method(method), m_result(CException::EEC_GENERAL, std::string("Not performed yet")), m_value()
{
}

bool CServerResponse::isPerformedSuccessfully() const
{
    // The method is tested as well as the code, so a response for ERM_UNKNOWN counts as failed
    // even after setResult stored a value in it.
    return m_method != CProtocol::ERM_UNKNOWN && m_result.getErrorCode() == CException::EEC_SUCCESS;
}

void CServerResponse::setResult(const XmlRpcValue& value)
{
    m_value = value;
    m_result = CException(CException::EEC_SUCCESS, std::string());
}

void CServerResponse::setResult(const CException& error)
{
    // Dropping the old value keeps a failed response from handing out data of an earlier success,
    // since the getData_ operations test the value and not the result.
    m_result = error;
    m_value = XmlRpcValue();
}

void CServerResponse::fromXmlString(const std::string& text, CProtocol::ERemoteMethod method)
{
    // All three members are reset before parsing, so a reused response carries nothing over from
    // its previous call.
    m_method = method;
    m_result = CException(CException::EEC_GENERAL, std::string("Bad XML string format"));
    m_value = XmlRpcValue();
    // The parser writes to a local, and only a successful parse moves it into the response through
    // setResult.
    XmlRpcValue value;
    std::string failure;
    if (XmlRpc::parseResponseValue(text, value, &failure))
        setResult(value);
    else
        m_result = CException(CException::EEC_GENERAL, failure);
}

std::string CServerResponse::toXmlString() const
{
    std::string text;
    // The code is tested first, so the serializer is not run for a failed or unperformed response.
    if (m_result.getErrorCode() != CException::EEC_SUCCESS || !XmlRpc::serializeResponse(m_value, text))
        return std::string();
    return text;
}

void CServerResponse::check(CProtocol::ERemoteMethod method, const char* operation,
                            std::initializer_list<xmlrpc_type> shape) const
{
    // The method is compared before the shape, so calling the wrong reader gives the general error
    // even when the value would also have the wrong shape. The operation's name goes into both
    // messages to tell which reader was called.
    if (m_method != method)
        throw CException(CException::EEC_GENERAL,
                         "KSStatsClient::CServerResponse::%s() - Invalid \"getData\"-like method called", operation);
    if (!XmlRpc::isArrayOf(m_value, shape))
        throw CException(CException::EEC_MALFORMED, "KSStatsClient::CServerResponse::%s() - Incorrect xmlrpc value",
                         operation);
}

XmlRpcValue CServerResponse::objectItem(CProtocol::ERemoteMethod method, const char* operation) const
{
    // Only the outer shape is checked here: one item, itself an array. What that inner array must
    // hold is left to the fromXmlRpcValue of the object that receives it.
    check(method, operation, {XMLRPC_TYPE_ARRAY});
    return XmlRpc::arrayItem(m_value, 0);
}

void CServerResponse::getData_getServerHello(int& first, int& second, int& third) const
{
    check(CProtocol::ERM_GET_SERVER_HELLO, "getData_getServerHello",
          {XMLRPC_TYPE_INT, XMLRPC_TYPE_INT, XMLRPC_TYPE_INT});
    // The outputs are assigned only after the check has passed, so a throw leaves the caller's
    // three numbers untouched.
    first = XmlRpc::intAt(m_value, 0);
    second = XmlRpc::intAt(m_value, 1);
    third = XmlRpc::intAt(m_value, 2);
}

void CServerResponse::getData_notifyError() const
{
    // An empty shape means the call returns no data: the value must be an array without items, and
    // a default value or an array with one item throws.
    check(CProtocol::ERM_NOTIFY_ERROR, "getData_notifyError", {});
}

void CServerResponse::getData_getUpdateFileList(SFileList& fileList) const
{
    fileList.fromXmlRpcValue(objectItem(CProtocol::ERM_GET_UPDATE_FILE_LIST, "getData_getUpdateFileList"));
}

void CServerResponse::getData_authenticatePlayer(CCredentials& credentials) const
{
    credentials.fromXmlRpcValue(objectItem(CProtocol::ERM_AUTHENTICATE_PLAYER, "getData_authenticatePlayer"));
}

void CServerResponse::getData_getPlayerInfo(CPlayerInfo& playerInfo) const
{
    playerInfo.fromXmlRpcValue(objectItem(CProtocol::ERM_GET_PLAYER_INFO, "getData_getPlayerInfo"));
}

void CServerResponse::getData_getMinigames(CWebMinigameList& minigames) const
{
    minigames.fromXmlRpcValue(objectItem(CProtocol::ERM_GET_MINIGAMES, "getData_getMinigames"));
}

void CServerResponse::getData_addMinigameScore() const
{
    check(CProtocol::ERM_ADD_MINIGAME_SCORE, "getData_addMinigameScore", {});
}

void CServerResponse::getData_setMinigameProfile() const
{
    check(CProtocol::ERM_SET_MINIGAME_PROFILE, "getData_setMinigameProfile", {});
}

void CServerResponse::getData_getMinigameProfile(CScore& profile) const
{
    // If objectItem throws, the profile is unchanged; once fromXmlRpcValue starts, its old values
    // are gone, even when the new ones turn out to be malformed.
    profile.fromXmlRpcValue(objectItem(CProtocol::ERM_GET_MINIGAME_PROFILE, "getData_getMinigameProfile"));
}

void CServerResponse::getData_getMinigameRanking(CRanking& ranking) const
{
    ranking.fromXmlRpcValue(objectItem(CProtocol::ERM_GET_MINIGAME_RANKING, "getData_getMinigameRanking"));
}

void CServerResponse::getData_getMinigameRankingPosition(unsigned int& position) const
{
    check(CProtocol::ERM_GET_MINIGAME_RANKING_POSITION, "getData_getMinigameRankingPosition", {XMLRPC_TYPE_INT});
    // The cast undoes the signed form used on the wire: 12 stays 12, and -1 becomes 4294967295.
    position = static_cast<unsigned int>(XmlRpc::intAt(m_value, 0));
}

void CServerResponse::getData_requestDownloadTicket(SDownloadInfo& ticket) const
{
    ticket.fromXmlRpcValue(objectItem(CProtocol::ERM_REQUEST_DOWNLOAD_TICKET, "getData_requestDownloadTicket"));
}

void CServerResponse::testData() const
{
    typedef CServerResponse R;
    switch (m_method) {
    // This reader has three outputs and so does not fit readIntoScratch, which takes readers with
    // exactly one; the readers without outputs are called directly. A new remote method needs a
    // case here, or testData rejects it as unknown.
    case CProtocol::ERM_GET_SERVER_HELLO: {
        int a = 0, b = 0, c = 0;
        getData_getServerHello(a, b, c);
        return;
    }
    case CProtocol::ERM_NOTIFY_ERROR:
        return getData_notifyError();
    case CProtocol::ERM_GET_UPDATE_FILE_LIST:
        return readIntoScratch(*this, &R::getData_getUpdateFileList);
    case CProtocol::ERM_AUTHENTICATE_PLAYER:
        return readIntoScratch(*this, &R::getData_authenticatePlayer);
    case CProtocol::ERM_GET_PLAYER_INFO:
        return readIntoScratch(*this, &R::getData_getPlayerInfo);
    case CProtocol::ERM_GET_MINIGAMES:
        return readIntoScratch(*this, &R::getData_getMinigames);
    case CProtocol::ERM_ADD_MINIGAME_SCORE:
        return getData_addMinigameScore();
    case CProtocol::ERM_SET_MINIGAME_PROFILE:
        return getData_setMinigameProfile();
    case CProtocol::ERM_GET_MINIGAME_PROFILE:
        return readIntoScratch(*this, &R::getData_getMinigameProfile);
    case CProtocol::ERM_GET_MINIGAME_RANKING:
        return readIntoScratch(*this, &R::getData_getMinigameRanking);
    case CProtocol::ERM_GET_MINIGAME_RANKING_POSITION:
        return readIntoScratch(*this, &R::getData_getMinigameRankingPosition);
    case CProtocol::ERM_REQUEST_DOWNLOAD_TICKET:
        return readIntoScratch(*this, &R::getData_requestDownloadTicket);
    default:
        throw CException(CException::EEC_MALFORMED, std::string("Unknown remote method"));
    }
}

} // namespace KSStatsClient
