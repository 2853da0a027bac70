#pragma once

#include <string>

namespace KSStatsClient
{

// The statistics server's remote methods: ids, XML-RPC names, scopes and
// the protocol version.
class CProtocol
{
public:
    enum ERemoteMethod {
        ERM_UNKNOWN = 0,
        ERM_GET_SERVER_HELLO = 1,
        ERM_NOTIFY_ERROR = 2,
        ERM_GET_UPDATE_FILE_LIST = 3,
        ERM_AUTHENTICATE_PLAYER = 4,
        ERM_GET_PLAYER_INFO = 5,
        ERM_GET_MINIGAMES = 6,
        ERM_ADD_MINIGAME_SCORE = 7,
        ERM_SET_MINIGAME_PROFILE = 8,
        ERM_GET_MINIGAME_PROFILE = 9,
        ERM_GET_MINIGAME_RANKING = 10,
        ERM_GET_MINIGAME_RANKING_POSITION = 11,
        ERM_REQUEST_DOWNLOAD_TICKET = 12
    };

    static const int s_k_version = 5252;

    static CProtocol* getInstance();

    int getVersion() const { return s_k_version; }
    ERemoteMethod getAuthenticatorMethod() const { return ERM_AUTHENTICATE_PLAYER; }
    // The methods whose first parameter is one minigame's library hash.
    bool isMinigameMethod(ERemoteMethod method) const;
    // Throw KSStatsClient::CException: 4 for ERM_UNKNOWN, 1 beyond the table.
    int getMethodScope(ERemoteMethod method) const;
    std::string getMethodName(ERemoteMethod method) const;
    // ERM_UNKNOWN for any text that is not exactly a method's name.
    ERemoteMethod getRemoteMethodFromString(const std::string& name) const;

private:
    CProtocol() = default;
};

} // namespace KSStatsClient
