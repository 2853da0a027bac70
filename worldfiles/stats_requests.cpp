#include "worldfiles/stats_requests.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/logger.h"
#include "platform/ksstatsclient/exception.h"
#include "platform/ksstatsclient/mg_server_iface.h"
#include "platform/ksstatsclient/score.h"
#include "platform/ksstatsclient/server_request.h"
#include "platform/ksstatsclient/server_response.h"
#include "platform/ksstatsclient/web_minigame.h"
#include "states/game_state_manager.h"
#include "worldfiles/player_stats_file.h"

namespace Zarvoline
{

namespace
{

using KSStatsClient::CProtocol;
using KSStatsClient::CScore;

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

// A save queued and not answered yet.
struct SQueuedSave {
    CScore values;
    // A game score sent again: the player is told until the server has it.
    bool again;
};

// The saves of the session: in the program-wide store, they end with it.
struct SSaves {
    // Oldest first, one queue per method, as the answers come.
    std::deque<SQueuedSave> scores;
    std::deque<SQueuedSave> profiles;
    // What failed saves carried and no later answer says the server has:
    // game scores, oldest first, and profile values, the latest of each name.
    std::vector<CScore> unsentScores;
    CScore unsentValues;

    bool unsaved() const
    {
        for (const SQueuedSave& save : scores)
            if (save.again)
                return true;
        return !unsentScores.empty() || !unsentValues.empty();
    }
};

const char* const SAVES_KEY = "stats_saves";

SSaves saves()
{
    SSaves saves;
    CGameStateManager::getInstance()->m_dataStore.get<SSaves>(SAVES_KEY, saves);
    return saves;
}

void keep(const SSaves& saves)
{
    CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    store.set<SSaves>(SAVES_KEY, saves);
    store.set<bool>(PlayerStatsFile::UNSAVED_KEY, saves.unsaved());
}

// Queues on link, keyed by hash: the kept game scores, game when given, then
// profile when given, with the kept values it lacks; and follows each.
void queueSaves(KSStatsClient::CMGServerIface& link, const std::string& hash, const CScore* game, const CScore* profile)
{
    SSaves state = saves();
    std::vector<std::unique_ptr<KSStatsClient::CServerRequest>> requests;
    std::vector<SQueuedSave> scores;
    for (const CScore& unsent : state.unsentScores)
        scores.push_back({unsent, true});
    if (game != nullptr)
        scores.push_back({*game, false});
    for (const SQueuedSave& score : scores) {
        requests.emplace_back(new KSStatsClient::CServerRequest());
        requests.back()->setData_addMinigameScore(hash, score.values);
    }
    SQueuedSave update{CScore(), false};
    if (profile != nullptr) {
        update.values = *profile;
        for (const KSStatsClient::CValue& value : state.unsentValues)
            if (update.values.findByIndicatorName(value.getIndicator().getName()) == update.values.end())
                update.values.push_back(value);
        requests.emplace_back(new KSStatsClient::CServerRequest());
        requests.back()->setData_setMinigameProfile(hash, update.values);
    }

    for (std::unique_ptr<KSStatsClient::CServerRequest>& request : requests)
        link.addRequest(request.release());
    state.unsentScores.clear();
    state.scores.insert(state.scores.end(), scores.begin(), scores.end());
    if (profile != nullptr)
        state.profiles.push_back(update);
    keep(state);
}

// Whether answer says the server kept the save; the reason, logged, when not.
bool kept(const KSStatsClient::CServerResponse& answer)
{
    if (!answer.isPerformedSuccessfully()) {
        CLogger::log(0, "StatsRequests::saveAnswered The save failed: %s \n",
                     answer.getResultState().getMessage().c_str());
        return false;
    }
    try {
        answer.testData();
    } catch (const KSStatsClient::CException& e) {
        CLogger::log(0, "StatsRequests::saveAnswered The save was not confirmed: %s \n", e.what());
        return false;
    }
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

bool StatsRequests::sendGame(KSStatsClient::CMGServerIface& link, const CScore& game, const CScore& profile)
{
    std::string hash;
    if (!minigameHash(link, "sendGame", hash))
        return false;
    const bool arrived = profileArrived();
    if (!arrived)
        CLogger::log(1, "StatsRequests::sendGame No profile from the host yet, the game's is kept \n");
    queueSaves(link, hash, &game, arrived ? &profile : nullptr);
    return true;
}

bool StatsRequests::sendProfile(KSStatsClient::CMGServerIface& link, const CScore& profile)
{
    std::string hash;
    if (!minigameHash(link, "sendProfile", hash))
        return false;
    queueSaves(link, hash, nullptr, &profile);
    return true;
}

void StatsRequests::saveAnswered(const KSStatsClient::CServerResponse& answer)
{
    const CProtocol::ERemoteMethod method = answer.getRemoteMethod();
    if (method != CProtocol::ERM_ADD_MINIGAME_SCORE && method != CProtocol::ERM_SET_MINIGAME_PROFILE)
        return;
    SSaves state = saves();
    std::deque<SQueuedSave>& queued = method == CProtocol::ERM_ADD_MINIGAME_SCORE ? state.scores : state.profiles;
    if (queued.empty()) {
        CLogger::log(1, "StatsRequests::saveAnswered An answer to no save of this session \n");
        return;
    }
    const SQueuedSave save = queued.front();
    queued.pop_front();
    const bool saved = kept(answer);
    if (method == CProtocol::ERM_ADD_MINIGAME_SCORE) {
        if (!saved)
            state.unsentScores.push_back(save.values);
    } else {
        // The values of this profile are newer than the kept ones of an
        // earlier profile, and older than those of a later one.
        for (const KSStatsClient::CValue& value : save.values) {
            if (saved)
                state.unsentValues.removeValue(value.getIndicator().getName());
            else
                state.unsentValues.addUniqueValue(value);
        }
    }
    keep(state);
}

} // namespace Zarvoline
