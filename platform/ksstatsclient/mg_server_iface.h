#pragma once

#include <deque>
#include <memory>

namespace KSStatsClient
{

class CPlayerInfo;
class CServerRequest;
class CServerResponse;
class CWebMinigame;

// The link between a hosted minigame and its host: the host's player
// information and web minigame record (borrowed), the requests the minigame
// queues for the host and the responses the host queues back. A queue owns
// what it holds until it is popped; then the taker does. Null requests and
// responses are not queued. No lock: the host calls it on the minigame's
// thread, between the minigame's own calls.
class CMGServerIface
{
public:
    // Either record may be null; both stay the host's.
    CMGServerIface(CPlayerInfo* playerInfo, CWebMinigame* webMinigame);
    // Deletes whatever is still queued; the two records are left alone.
    ~CMGServerIface();
    CMGServerIface(const CMGServerIface&) = delete;
    CMGServerIface& operator=(const CMGServerIface&) = delete;

    CPlayerInfo* getPlayerInfo() const { return m_playerInfo; }
    // Its identity's library hash keys every minigame request.
    CWebMinigame* getWebMinigame() const { return m_webMinigame; }

    // Takes ownership; null is ignored.
    void addRequest(CServerRequest* request);
    bool hasNextRequest() const { return !m_requests.empty(); }
    // The oldest request, now the caller's; null when there is none.
    CServerRequest* getNextRequest();

    // The same for responses.
    void addResponse(CServerResponse* response);
    bool hasNextResponse() const { return !m_responses.empty(); }
    CServerResponse* getNextResponse();

private:
    CPlayerInfo* m_playerInfo;
    CWebMinigame* m_webMinigame;
    std::deque<std::unique_ptr<CServerRequest>> m_requests;
    std::deque<std::unique_ptr<CServerResponse>> m_responses;
};

} // namespace KSStatsClient
