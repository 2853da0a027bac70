/*
 * Passes requests and responses through two first-in, first-out queues, with ownership moving in
 * on add and out on get.
 */
#include "platform/ksstatsclient/mg_server_iface.h"

#include "platform/ksstatsclient/server_request.h"
#include "platform/ksstatsclient/server_response.h"

namespace KSStatsClient
{

namespace
{

template <typename T> void push(std::deque<std::unique_ptr<T>>& queue, T* item)
{
    // A queued null would make pop return null while items still wait behind it.
    if (item != nullptr)
        queue.emplace_back(item);
}

template <typename T> T* pop(std::deque<std::unique_ptr<T>>& queue)
{
    if (queue.empty())
        return nullptr;
    // Ownership is released before pop_front destroys the unique_ptr, which would otherwise delete
    // the item being returned.
    T* item = queue.front().release();
    queue.pop_front();
    return item;
}

} // namespace

CMGServerIface::CMGServerIface(CPlayerInfo* playerInfo, CWebMinigame* webMinigame)
    : m_playerInfo(playerInfo), m_webMinigame(webMinigame)
{
}

// Defined here because deleting the queued items needs their complete types, which the header only
// declares.
CMGServerIface::~CMGServerIface()
{
    m_playerInfo = nullptr;
    m_webMinigame = nullptr;
    m_requests.clear();
    m_responses.clear();
}

void CMGServerIface::addRequest(CServerRequest* request)
{
    push(m_requests, request);
}

CServerRequest* CMGServerIface::getNextRequest()
{
    return pop(m_requests);
}

void CMGServerIface::addResponse(CServerResponse* response)
{
    push(m_responses, response);
}

CServerResponse* CMGServerIface::getNextResponse()
{
    return pop(m_responses);
}

} // namespace KSStatsClient
