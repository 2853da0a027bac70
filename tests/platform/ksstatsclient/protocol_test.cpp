/*
 * Checks the protocol's fixed table of remote methods in both directions, from number to name and
 * from name to number, and the errors raised for numbers outside it. The tests share one protocol
 * instance and change nothing in it, so they can run in any order. The last test covers the
 * exception class itself: its code and the length of its formatted message.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ksstatsclient/exception.h"
#include "platform/ksstatsclient/protocol.h"

using KSStatsClient::CException;
using KSStatsClient::CProtocol;

TEST(CProtocol, MethodTable)
{
    const CProtocol* p = CProtocol::getInstance();
    struct Row {
        int id;
        const char* name;
        int scope;
        bool minigame;
    };
    // The ids are plain numbers, so renumbering an enumerator fails here although the code still
    // compiles.
    const Row rows[] = {
        {1, "ksstats.getServerHello", 0, false},         {4, "ksstats.authenticatePlayer", 0, false},
        {5, "ksstats.getPlayerInfo", 2, false},          {6, "ksstats.getMinigames", 2, false},
        {7, "ksstats.addMinigameScore", 2, true},        {11, "ksstats.getMinigameRankingPosition", 2, true},
        {12, "ksstats.requestDownloadTicket", 2, false},
    };
    for (const Row& r : rows) {
        auto id = static_cast<CProtocol::ERemoteMethod>(r.id);
        EXPECT_EQ(r.name, p->getMethodName(id));
        EXPECT_EQ(r.scope, p->getMethodScope(id)) << r.name;
        EXPECT_EQ(r.minigame, p->isMinigameMethod(id)) << r.name;
        EXPECT_EQ(id, p->getRemoteMethodFromString(r.name));
    }
    EXPECT_EQ(5252, p->getVersion());
    EXPECT_EQ(CProtocol::ERM_AUTHENTICATE_PLAYER, p->getAuthenticatorMethod());
}

TEST(CProtocol, UnknownNamesAndIds)
{
    const CProtocol* p = CProtocol::getInstance();
    EXPECT_EQ(CProtocol::ERM_UNKNOWN, p->getRemoteMethodFromString("getPlayerInfo"));
    EXPECT_EQ(CProtocol::ERM_UNKNOWN, p->getRemoteMethodFromString("KSSTATS.GETPLAYERINFO"));
    EXPECT_EQ(CProtocol::ERM_UNKNOWN, p->getRemoteMethodFromString(""));

    struct Bad {
        int id;
        int code;
        const char* text;
    };
    // Two numbers without a method fail differently: 0 is reported with code 4, while 13 gets code
    // 1.
    for (const Bad& b : {Bad{0, 4, "Unknown remote method"}, Bad{13, 1, "Unreachable code"}}) {
        auto id = static_cast<CProtocol::ERemoteMethod>(b.id);
        try {
            p->getMethodName(id);
            // Reached when nothing was thrown; FAIL() also leaves the test, so the second id is
            // then not tried.
            FAIL() << b.id;
        } catch (const CException& e) {
            EXPECT_EQ(b.code, e.getErrorCode());
            EXPECT_STREQ(b.text, e.what());
        }
        EXPECT_THROW(p->getMethodScope(id), CException);
    }
}

TEST(KSStatsClientException, FormattedMessageKeeps999Characters)
{
    // 1200 characters go through the format and 999 come back: a longer message is cut, not
    // refused.
    std::string longText(1200, 'y');
    CException e(CException::EEC_GENERAL, "%s", longText.c_str());
    EXPECT_EQ(std::string(999, 'y'), e.getMessage());
    EXPECT_EQ(CException::EEC_GENERAL, e.getErrorCode());
    CException plain(CException::EEC_MALFORMED,
                     std::string("KSStatsClient::CScore::fromTXmlRpcValue() - Incorrect xmlrpc value"));
    EXPECT_STREQ("KSStatsClient::CScore::fromTXmlRpcValue() - Incorrect xmlrpc value", plain.what());
}
