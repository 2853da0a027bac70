/*
 * Maps remote method ids to XML-RPC names and back, and sorts them into scopes. Ids are used as
 * table indexes and compared as ranges, so the order of the enumeration carries meaning.
 */
#include "platform/ksstatsclient/protocol.h"

#include "platform/ksstatsclient/exception.h"

namespace KSStatsClient
{

namespace
{

// The index is the method id, with 0 left null for ERM_UNKNOWN; a new method needs its name at
// exactly its id.
const char* const METHOD_NAMES[] = {
    nullptr,
    "ksstats.getServerHello",
    "ksstats.notifyError",
    "ksstats.getUpdateFileList",
    "ksstats.authenticatePlayer",
    "ksstats.getPlayerInfo",
    "ksstats.getMinigames",
    "ksstats.addMinigameScore",
    "ksstats.setMinigameProfile",
    "ksstats.getMinigameProfile",
    "ksstats.getMinigameRanking",
    "ksstats.getMinigameRankingPosition",
    "ksstats.requestDownloadTicket",
};

const int METHOD_COUNT = sizeof METHOD_NAMES / sizeof METHOD_NAMES[0];

void checkKnown(CProtocol::ERemoteMethod method)
{
    // Id 0 lies inside the table, so the range check alone would let its null name reach a
    // std::string.
    if (method == CProtocol::ERM_UNKNOWN)
        throw CException(CException::EEC_MALFORMED, std::string("Unknown remote method"));
    if (method < 0 || method >= METHOD_COUNT)
        throw CException(CException::EEC_GENERAL, std::string("Unreachable code"));
}

} // namespace

CProtocol* CProtocol::getInstance()
{
    static CProtocol instance;
    return &instance;
}

bool CProtocol::isMinigameMethod(ERemoteMethod method) const
{
    // Covers ids 7 to 11; the download ticket, 12, is outside.
    return method >= ERM_ADD_MINIGAME_SCORE && method <= ERM_GET_MINIGAME_RANKING_POSITION;
}

int CProtocol::getMethodScope(ERemoteMethod method) const
{
    checkKnown(method);
    // Ids 1 to 4 give 0, and 5 to 12 give 2.
    return method <= getAuthenticatorMethod() ? 0 : 2;
}

std::string CProtocol::getMethodName(ERemoteMethod method) const
{
    checkKnown(method);
    return METHOD_NAMES[method];
}

CProtocol::ERemoteMethod CProtocol::getRemoteMethodFromString(const std::string& name) const
{
    // Starts at 1 because comparing a string with the null entry is undefined.
    for (int id = 1; id < METHOD_COUNT; ++id) {
        if (name == METHOD_NAMES[id])
            return static_cast<ERemoteMethod>(id);
    }
    return ERM_UNKNOWN;
}

} // namespace KSStatsClient
