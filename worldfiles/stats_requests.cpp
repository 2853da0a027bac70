#include "worldfiles/stats_requests.h"

#include <memory>
#include <string>

#include "core/logger.h"
#include "platform/ksstatsclient/mg_server_iface.h"
#include "platform/ksstatsclient/server_request.h"
#include "platform/ksstatsclient/web_minigame.h"
#include "states/game_state_manager.h"

namespace Zarvoline
{

namespace
{

// The hash that keys the minigame's requests; false, logged, without a record.
bool minigameHash(const KSStatsClient::CMGServerIface& link, const char* caller, std::string& hash)
{
    const KSStatsClient::CWebMinigame* minigame = link.getWebMinigame();
    if (minigame == nullptr) {
        CLogger::log(0, "StatsRequests::%s The host gave no minigame record, request not sent \n", caller);
        return false;
    }
    hash = minigame->getDllHash();
    return true;
}

} // namespace

const char* const StatsRequests::PROFILE_ARRIVED_KEY = "profile_arrived";

bool StatsRequests::profileArrived()
{
    bool arrived = false;
    CGameStateManager::getInstance()->m_dataStore.get<bool>(PROFILE_ARRIVED_KEY, arrived);
    return arrived;
}

bool StatsRequests::requestProfile(KSStatsClient::CMGServerIface& link)
{
    std::string hash;
    if (!minigameHash(link, "requestProfile", hash))
        return false;
    std::unique_ptr<KSStatsClient::CServerRequest> request(new KSStatsClient::CServerRequest());
    request->setData_getMinigameProfile(hash);
    link.addRequest(request.release());
    return true;
}

bool StatsRequests::sendGame(KSStatsClient::CMGServerIface& link, const KSStatsClient::CScore& game,
                             const KSStatsClient::CScore& profile)
{
    std::string hash;
    if (!minigameHash(link, "sendGame", hash))
        return false;
    std::unique_ptr<KSStatsClient::CServerRequest> score(new KSStatsClient::CServerRequest());
    score->setData_addMinigameScore(hash, game);
    std::unique_ptr<KSStatsClient::CServerRequest> update;
    if (profileArrived()) {
        update.reset(new KSStatsClient::CServerRequest());
        update->setData_setMinigameProfile(hash, profile);
    } else {
        CLogger::log(1, "StatsRequests::sendGame No profile from the host yet, the game's is kept \n");
    }
    link.addRequest(score.release());
    if (update)
        link.addRequest(update.release());
    return true;
}

bool StatsRequests::sendProfile(KSStatsClient::CMGServerIface& link, const KSStatsClient::CScore& profile)
{
    std::string hash;
    if (!minigameHash(link, "sendProfile", hash))
        return false;
    std::unique_ptr<KSStatsClient::CServerRequest> update(new KSStatsClient::CServerRequest());
    update->setData_setMinigameProfile(hash, profile);
    link.addRequest(update.release());
    return true;
}

} // namespace Zarvoline
