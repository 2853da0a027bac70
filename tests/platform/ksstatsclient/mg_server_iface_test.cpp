/*
 * Checks the link that passes requests and responses between two sides through a pair of first-in,
 * first-out queues. Adding an object hands it to the link, and taking it out hands it to the
 * caller, who must delete it; whatever is still queued dies with the link. The player and minigame
 * records are only pointed to and must be kept alive by their owner.
 */
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "platform/ksstatsclient/mg_server_iface.h"
#include "platform/ksstatsclient/player_info.h"
#include "platform/ksstatsclient/server_request.h"
#include "platform/ksstatsclient/server_response.h"
#include "platform/ksstatsclient/web_minigame.h"

using namespace KSStatsClient;

// A copy would hold the same raw pointers, and both destructors would delete them.
static_assert(!std::is_copy_constructible<CMGServerIface>::value, "the link owns its queues");
static_assert(!std::is_copy_assignable<CMGServerIface>::value, "the link owns its queues");

TEST(CMGServerIface, QueuesAreFirstInFirstOutAndHandOverOwnership)
{
    CMGServerIface link(nullptr, nullptr);
    EXPECT_FALSE(link.hasNextRequest());
    EXPECT_FALSE(link.hasNextResponse());
    // Taking from an empty queue returns null instead of failing, and the link accepts null
    // records as well.
    EXPECT_EQ(nullptr, link.getNextRequest());
    EXPECT_EQ(nullptr, link.getNextResponse());
    EXPECT_EQ(nullptr, link.getWebMinigame());
    EXPECT_EQ(nullptr, link.getPlayerInfo());

    CServerRequest* a = new CServerRequest();
    CServerRequest* b = new CServerRequest();
    CServerRequest* c = new CServerRequest();
    link.addRequest(a);
    link.addRequest(nullptr); // ignored: null is the empty queue's answer
    link.addRequest(b);
    link.addRequest(c);
    for (CServerRequest* expected : {a, b, c}) {
        ASSERT_TRUE(link.hasNextRequest());
        // The unique_ptr deletes each request at the end of its pass, after the pointer
        // comparison; the link must no longer hold it by then.
        std::unique_ptr<CServerRequest> taken(link.getNextRequest());
        EXPECT_EQ(expected, taken.get());
    }
    EXPECT_FALSE(link.hasNextRequest());

    CServerResponse* first = new CServerResponse(CProtocol::ERM_GET_PLAYER_INFO);
    CServerResponse* second = new CServerResponse(CProtocol::ERM_GET_MINIGAME_PROFILE);
    link.addResponse(first);
    // Null is dropped here too, so the second response follows the first directly.
    link.addResponse(nullptr);
    link.addResponse(second);
    std::unique_ptr<CServerResponse> one(link.getNextResponse());
    std::unique_ptr<CServerResponse> two(link.getNextResponse());
    EXPECT_EQ(first, one.get());
    EXPECT_EQ(second, two.get());
    EXPECT_FALSE(link.hasNextResponse());
}

TEST(CMGServerIface, DestructionDeletesWhatIsQueuedButNotTheHostsRecords)
{
    // The sanitizer build reports a leak or a double delete here.
    CPlayerInfo player("ann", "Ann", "ann@x", "", "");
    CWebMinigame minigame("ZarvoLine", "d", "zarvoline", 0, 911, KSCommon::EP_LINUX_I386, "abc", "zarvoline.xml", "h",
                          1, "", "", 0);
    {
        // The inner block ends the link's life before the records', so they can be inspected after
        // its destructor has run.
        CMGServerIface link(&player, &minigame);
        // Comparing addresses shows that the link refers to the caller's record and not to a copy.
        EXPECT_EQ(&player, link.getPlayerInfo());
        EXPECT_EQ("abc", link.getWebMinigame()->getDllHash());
        link.addRequest(new CServerRequest());
        link.addRequest(new CServerRequest());
        link.addResponse(new CServerResponse(CProtocol::ERM_GET_PLAYER_INFO));
    }
    EXPECT_EQ("Ann", player.getName());
    EXPECT_EQ("abc", minigame.getDllHash());
}
