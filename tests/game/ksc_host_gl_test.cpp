// The minigame inside a host: a fake host takes the queued requests and
// answers them through the link; the minigame hands the answers to its
// screens at the start of the next frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/ksc.h"
#include "gui/label.h"
#include "gui/lang_manager.h"
#include "media/fs_manager.h"
#include "media/no_silence.h"
#include "platform/kscommon/exception.h"
#include "platform/ksstatsclient/mg_server_iface.h"
#include "platform/ksstatsclient/player_info.h"
#include "platform/ksstatsclient/server_request.h"
#include "platform/ksstatsclient/server_response.h"
#include "platform/ksstatsclient/web_minigame.h"
#include "platform/minigamelib/installed_minigame.h"
#include "screens/menu_screen.h"
#include "screens/player_screen.h"
#include "states/game_state_manager.h"
#include "states/gui_screen.h"
#include "tests/support/game_home.h"
#include "tests/support/gl_window.h"
#include "tests/support/program_store.h"
#include "tests/support/wire_values.h"
#include "worldfiles/game_stats.h"
#include "worldfiles/player_stats.h"
#include "worldfiles/player_stats_file.h"
#include "worldfiles/stats_requests.h"

using namespace KSStatsClient;
using zvtest::W;

namespace
{

// The host's side of the link: answers every queued request with the
// response text answer gives for it, as a host that passes calls on as text.
class CFakeHost
{
public:
    explicit CFakeHost(CMGServerIface& link) : m_link(link) {}

    void serve(const std::function<std::string(const CServerRequest&)>& answer)
    {
        while (m_link.hasNextRequest()) {
            std::unique_ptr<CServerRequest> request(m_link.getNextRequest());
            m_seen.push_back(request->getRemoteMethod());
            // The request travels as its call text.
            CServerRequest received;
            received.fromXmlString(request->toXmlString());
            std::unique_ptr<CServerResponse> response(new CServerResponse(received.getRemoteMethod()));
            response->fromXmlString(answer(received), received.getRemoteMethod());
            m_link.addResponse(response.release());
        }
    }

    const std::vector<CProtocol::ERemoteMethod>& seen() const { return m_seen; }

private:
    CMGServerIface& m_link;
    std::vector<CProtocol::ERemoteMethod> m_seen;
};

// The answer text of a save the server kept.
std::string savedText(CProtocol::ERemoteMethod method)
{
    CServerResponse response(method);
    response.setResult(W{});
    return response.toXmlString();
}

const char* const BUSY = "<?xml version=\"1.0\"?><methodResponse><fault><value><struct>"
                         "<member><name>faultCode</name><value><int>1</int></value></member>"
                         "<member><name>faultString</name><value><string>Busy</string></value></member>"
                         "</struct></value></fault></methodResponse>";

// A profile response text of the record.
std::string profileText(const Zarvoline::SPlayerStats& stats)
{
    CServerResponse response(CProtocol::ERM_GET_MINIGAME_PROFILE);
    response.setResult(W{stats.toScore().toXmlRpcValue()});
    return response.toXmlString();
}

// The same of a record with num_games games.
std::string profileText(unsigned int numGames)
{
    Zarvoline::SPlayerStats stats;
    stats.num_games = numGames;
    return profileText(stats);
}

int scoreInt(const CScore& score, const char* name)
{
    return Zarvoline::getScoreInt(score, name);
}

unsigned int storedGames()
{
    Zarvoline::SPlayerStats stats;
    stats.num_games = 999;
    CGameStateManager::getInstance()->m_dataStore.get<Zarvoline::SPlayerStats>("player_stats", stats);
    return stats.num_games;
}

// A state that records, when it runs, the games of "player_stats".
class CProbeState : public IGameState
{
public:
    void loadResources() override {}
    void unloadResources() override {}
    void start() override {}
    bool run(unsigned int) override
    {
        st_gamesSeen.push_back(storedGames());
        return true;
    }
    void paint(SDL_Surface*) override {}
    void drawGL() override {}
    void stop() override {}

    static std::vector<unsigned int> st_gamesSeen;
};

std::vector<unsigned int> CProbeState::st_gamesSeen;

class KSCHosted : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        zvtest::GLWindow::open();
        zvtest::GLWindow::setLogicalSize(zvtest::GLWindow::WIDTH, zvtest::GLWindow::HEIGHT);
    }

    KSCHosted()
        : m_player("ann", "Ann", "ann@x", "", ""),
          m_minigame("ZarvoLine", "", "zarvoline", 0, 911, KSCommon::EP_LINUX_I386, "abc", "zarvoline.xml", "h", 1, "",
                     "", 0),
          m_link(new CMGServerIface(&m_player, &m_minigame)), m_host(*m_link)
    {
    }

    void SetUp() override
    {
        m_installed.setHomeDir(m_home.path() + "/");
        m_game.init(&m_installed, m_link.get());
        CGameStateManager* states = CGameStateManager::getInstance();
        states->addState("PROBE", new CProbeState());
        states->setCurrentState("PROBE");
        CProbeState::st_gamesSeen.clear();
    }
    void TearDown() override { m_game.finalize(); }

    // A win as the play screen records it.
    void win(unsigned level, unsigned score)
    {
        Zarvoline::SPlayerStats stats;
        store.get<Zarvoline::SPlayerStats>("player_stats", stats);
        Zarvoline::SGameStats game;
        game.num_level = level;
        game.score = score;
        stats.updateFromGame(game, true);
        ++stats.num_games;
        store.set<Zarvoline::SPlayerStats>("player_stats", stats);
        ASSERT_TRUE(Zarvoline::StatsRequests::sendGame(*m_link, game.toScore(), stats.toScore(level)));
    }

    zvtest::ProgramStoreScope m_programStore;
    CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    zvtest::GameHome m_home;
    MiniGameLib::CInstalledMinigame m_installed;
    CPlayerInfo m_player;
    CWebMinigame m_minigame;
    std::unique_ptr<CMGServerIface> m_link;
    CFakeHost m_host;
    CKSC m_game;
};

TEST_F(KSCHosted, ProfileAnswersAreHandledInOrderBeforeTheStatesRun)
{
    CGameStateManager* states = CGameStateManager::getInstance();
    store.set<Zarvoline::SPlayerStats>("old_player_stats", Zarvoline::SPlayerStats());
    ASSERT_TRUE(Zarvoline::StatsRequests::requestProfile(*m_link));
    ASSERT_TRUE(Zarvoline::StatsRequests::requestProfile(*m_link));
    states->setWaiting(true);

    unsigned int games = 0;
    m_host.serve([&](const CServerRequest& request) {
        EXPECT_TRUE(request.testMinigameDllHash("abc"));
        return profileText(++games);
    });
    EXPECT_EQ(2u, m_host.seen().size());
    EXPECT_TRUE(m_link->hasNextResponse());

    EXPECT_TRUE(m_game.run(1));
    EXPECT_FALSE(m_link->hasNextResponse());
    EXPECT_FALSE(states->isWaiting());
    // Both answers were handled, the second last, before the state ran.
    EXPECT_EQ(std::vector<unsigned int>{2}, CProbeState::st_gamesSeen);
    EXPECT_EQ(2u, storedGames());
    Zarvoline::SPlayerStats old;
    EXPECT_FALSE(store.get<Zarvoline::SPlayerStats>("old_player_stats", old));
}

TEST_F(KSCHosted, FailedAndMalformedAnswersTurnWaitingOffAndKeepTheRecord)
{
    CGameStateManager* states = CGameStateManager::getInstance();
    Zarvoline::SPlayerStats kept;
    kept.num_games = 5;
    store.set<Zarvoline::SPlayerStats>("player_stats", kept);
    const std::string answers[] = {
        "<?xml version=\"1.0\"?><methodResponse><fault><value><struct>"
        "<member><name>faultCode</name><value><int>1</int></value></member>"
        "<member><name>faultString</name><value><string>No profile</string></value></member>"
        "</struct></value></fault></methodResponse>",
        "not a response",
        "<?xml version=\"1.0\"?><methodResponse><params><param><value><int>7</int></value></param></params>"
        "</methodResponse>",
    };
    for (const std::string& answer : answers) {
        SCOPED_TRACE(answer);
        ASSERT_TRUE(Zarvoline::StatsRequests::requestProfile(*m_link));
        states->setWaiting(true);
        m_host.serve([&](const CServerRequest&) { return answer; });
        testing::internal::CaptureStderr();
        EXPECT_TRUE(m_game.run(1));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(std::string::npos, log.find("CKSC::processResponse ERM_GET_MINIGAME_PROFILE \n")) << log;
        EXPECT_FALSE(states->isWaiting());
        EXPECT_EQ(5u, storedGames());
    }
}

// Until the host's profile has arrived the game sends no profile of its own;
// what is played meanwhile joins the profile when it comes.
TEST_F(KSCHosted, AProfileThatArrivesLateTakesInWhatWasPlayedMeanwhile)
{
    CPlayerScreen* player = dynamic_cast<CPlayerScreen*>(CGameStateManager::getInstance()->getState("PLAYER"));
    ASSERT_NE(nullptr, player);
    const std::string failed = BUSY;
    Zarvoline::SPlayerStats onServer;
    onServer.num_games = 10;
    onServer.levels[2] = {40, 3};
    onServer.levels[5] = {50, 1};
    std::vector<CScore> sentProfiles;
    // The host answers what is queued, the game handles the answers, and the
    // host takes what that queued.
    auto host = [&](const std::string& profileAnswer) {
        auto answer = [&](const CServerRequest& request) {
            if (request.getRemoteMethod() == CProtocol::ERM_SET_MINIGAME_PROFILE)
                sentProfiles.push_back(zvtest::requestScore(request));
            return request.getRemoteMethod() == CProtocol::ERM_GET_MINIGAME_PROFILE
                       ? profileAnswer
                       : savedText(request.getRemoteMethod());
        };
        m_host.serve(answer);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(m_game.run(1));
        testing::internal::GetCapturedStderr();
        m_host.serve(answer);
    };
    Zarvoline::SPlayerStats shown;
    player->getPlayerStats(shown);
    host(failed);
    win(5, 77);
    host(failed);
    EXPECT_TRUE(sentProfiles.empty());

    // The next visit asks again and keeps the win.
    player->getPlayerStats(shown);
    EXPECT_EQ(1u, shown.levels[5].num_success);
    EXPECT_TRUE(CGameStateManager::getInstance()->isWaiting());
    host(profileText(onServer));
    EXPECT_FALSE(CGameStateManager::getInstance()->isWaiting());
    // The merged record went to the host: the server's progress and the win,
    // a second one of a level the server had seen won once.
    ASSERT_EQ(1u, sentProfiles.size());
    const CScore& sent = sentProfiles[0];
    EXPECT_EQ(84u, sent.size());
    EXPECT_EQ(40, scoreInt(sent, "current_score_3"));
    EXPECT_EQ(3, scoreInt(sent, "num_success_3"));
    EXPECT_EQ(77, scoreInt(sent, "current_score_6"));
    EXPECT_EQ(2, scoreInt(sent, "num_success_6"));
    EXPECT_EQ(11, scoreInt(sent, "num_games"));
    Zarvoline::SPlayerStats stored;
    ASSERT_TRUE(store.get<Zarvoline::SPlayerStats>("player_stats", stored));
    EXPECT_EQ(117u, stored.current_score);

    // From now on each game sends its profile, and visits ask no more.
    win(2, 45);
    host(failed);
    ASSERT_EQ(2u, sentProfiles.size());
    EXPECT_EQ(45, scoreInt(sentProfiles[1], "current_score_3"));
    EXPECT_EQ(4, scoreInt(sentProfiles[1], "num_success_3"));
    player->getPlayerStats(shown);
    EXPECT_FALSE(m_link->hasNextRequest());
    EXPECT_EQ(4u, shown.levels[2].num_success);
}

const CLabel* playerWidget(const char* name)
{
    CGuiScreen* screen = dynamic_cast<CGuiScreen*>(CGameStateManager::getInstance()->getState("PLAYER"));
    return screen->getRoot()->tryGetWidget<CLabel>(name);
}

std::string playerLabel(const char* name)
{
    return playerWidget(name)->getText();
}

bool playerNoticeShown()
{
    return playerWidget(CMenuScreen::UNSAVED_NOTICE)->isVisible();
}

// A win saved while the server fails is said on the player screen and
// sent with the next save, not before: the server then holds that level's
// best score and wins as well as the next one's, and both games.
TEST_F(KSCHosted, AWinSavedDuringAServerFaultReachesTheServerWithTheNextSave)
{
    CGameStateManager* states = CGameStateManager::getInstance();
    Zarvoline::SPlayerStats onServer;
    onServer.num_games = 4;
    onServer.levels[2] = {40, 3};
    CScore profile = onServer.toScore();
    std::vector<int> games;
    bool down = false;
    // The server keeps what a kept save carries; the game handles the
    // answers in the next frame.
    auto serve = [&] {
        m_host.serve([&](const CServerRequest& request) {
            const CProtocol::ERemoteMethod method = request.getRemoteMethod();
            if (method == CProtocol::ERM_GET_MINIGAME_PROFILE)
                return profileText(onServer);
            if (down)
                return std::string(BUSY);
            const CScore values = zvtest::requestScore(request);
            if (method == CProtocol::ERM_ADD_MINIGAME_SCORE)
                games.push_back(scoreInt(values, "num_level"));
            else
                for (const CValue& value : values)
                    profile.addUniqueValue(value);
            return savedText(method);
        });
        testing::internal::CaptureStderr();
        EXPECT_TRUE(m_game.run(1));
        testing::internal::GetCapturedStderr();
    };
    states->setCurrentState("PLAYER");
    serve();
    ASSERT_FALSE(states->isWaiting());
    EXPECT_FALSE(playerNoticeShown());

    down = true;
    win(5, 77);
    serve();
    EXPECT_TRUE(playerNoticeShown());
    EXPECT_EQ(CLangManager::getInstance()->getText("LBL_STATS_UNSENT"), playerLabel(CMenuScreen::UNSAVED_NOTICE));
    // Nothing goes again on its own.
    const size_t seen = m_host.seen().size();
    for (int frame = 0; frame < 3; ++frame)
        serve();
    EXPECT_EQ(seen, m_host.seen().size());
    EXPECT_TRUE(games.empty());

    down = false;
    win(6, 88);
    serve();
    EXPECT_EQ(seen + 3, m_host.seen().size());
    EXPECT_EQ((std::vector<int>{5, 6}), games);
    EXPECT_EQ(77, scoreInt(profile, "current_score_6"));
    EXPECT_EQ(1, scoreInt(profile, "num_success_6"));
    EXPECT_EQ(88, scoreInt(profile, "current_score_7"));
    EXPECT_EQ(1, scoreInt(profile, "num_success_7"));
    EXPECT_EQ(3, scoreInt(profile, "num_success_3"));
    EXPECT_EQ(205, scoreInt(profile, "current_score"));
    EXPECT_EQ(6, scoreInt(profile, "num_games"));
    EXPECT_FALSE(playerNoticeShown());
    EXPECT_FALSE(Zarvoline::PlayerStatsFile::isUnsaved());
}

// A host may keep the game object after finalize and delete what it lent
// it: the object then touches none of it.
TEST_F(KSCHosted, AfterFinalizeNothingOfTheHostIsTouched)
{
    m_game.finalize();
    m_link.reset();
    EXPECT_FALSE(m_game.run(1));
    m_game.paint(nullptr);
    m_game.finalize();
}

TEST_F(KSCHosted, RankingAndOtherAnswers)
{
    CGameStateManager* states = CGameStateManager::getInstance();
    std::unique_ptr<CServerResponse> ranking(new CServerResponse(CProtocol::ERM_GET_MINIGAME_RANKING));
    ranking->setResult(W{W{W{W{"current_score"}}, W{}}});
    m_link->addResponse(ranking.release());
    states->setWaiting(true);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(m_game.run(1));
    EXPECT_EQ("CKSC::processResponse ERM_GET_MINIGAME_RANKING \n", testing::internal::GetCapturedStderr());
    EXPECT_FALSE(states->isWaiting());

    struct Case {
        CProtocol::ERemoteMethod method;
        const char* log;
    };
    const Case cases[] = {
        {CProtocol::ERM_GET_PLAYER_INFO, "CKSC::processResponse ERM_GET_PLAYER_INFO \n"},
        // Answers to saves the session did not make settle nothing.
        {CProtocol::ERM_ADD_MINIGAME_SCORE, "CKSC::processResponse ERM_ADD_MINIGAME_SCORE \n"
                                            "StatsRequests::saveAnswered An answer to no save of this session \n"},
        {CProtocol::ERM_SET_MINIGAME_PROFILE, "CKSC::processResponse ERM_SET_MINIGAME_PROFILE \n"
                                              "StatsRequests::saveAnswered An answer to no save of this session \n"},
        {CProtocol::ERM_GET_SERVER_HELLO, "CKSC::processResponse Unknow response type !\n"},
        {CProtocol::ERM_REQUEST_DOWNLOAD_TICKET, "CKSC::processResponse Unknow response type !\n"},
        {CProtocol::ERM_UNKNOWN, "CKSC::processResponse Unknow response type !\n"},
    };
    for (const Case& c : cases) {
        m_link->addResponse(new CServerResponse(c.method));
        states->setWaiting(true);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(m_game.run(1));
        EXPECT_EQ(c.log, testing::internal::GetCapturedStderr());
        EXPECT_TRUE(states->isWaiting()) << c.log;
    }
}

// The keys of the program-wide store through which a session reaches what
// it owned or borrowed, or its player's progress, that are still there.
std::vector<std::string> sessionKeysLeft()
{
    const CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    std::vector<std::string> left;
    auto check = [&](const char* key, auto value) {
        if (store.get(key, value))
            left.push_back(key);
    };
    check("sound_pointer", static_cast<CNoSilence*>(nullptr));
    check("installed_mg", static_cast<MiniGameLib::CInstalledMinigame*>(nullptr));
    check("mg_server_iface", static_cast<CMGServerIface*>(nullptr));
    check("player_info", static_cast<const CPlayerInfo*>(nullptr));
    check("player_stats", Zarvoline::SPlayerStats());
    check(Zarvoline::StatsRequests::PROFILE_ARRIVED_KEY, false);
    return left;
}

// The text of a player with progress, written as the home's "stats.xml".
std::string writeAPlayer(const zvtest::GameHome& home)
{
    Zarvoline::SPlayerStats player;
    player.num_games = 9;
    player.levels[0] = {132, 1};
    const std::string text = player.toScore().toXmlString();
    home.write(Zarvoline::PlayerStatsFile::FILE_NAME, text);
    return text;
}

// What init throws: a text, or the code and description of an exception.
std::string initFailure(CKSC& game, MiniGameLib::CInstalledMinigame& installed)
{
    try {
        game.init(&installed, nullptr);
    } catch (const std::string& text) {
        return text;
    } catch (const ::CException& e) {
        return std::to_string(e.obtenerCodigo()) + " " + e.obtenerDescripcion();
    }
    return "(nothing thrown)";
}

// Sessions one after another in this process, each started from scratch.
class KSCSessions : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        zvtest::GLWindow::open();
        zvtest::GLWindow::setLogicalSize(zvtest::GLWindow::WIDTH, zvtest::GLWindow::HEIGHT);
    }

    // The search path and write folder are as the test found them.
    void expectTheFileSystemAsBefore()
    {
        EXPECT_EQ(m_searchPath, m_files->getSearchPath());
        EXPECT_EQ(m_writePath, m_files->getWritePath());
    }

    // A session alone in a new home, after one in first (whose "stats.xml"
    // held firstStats): its player is anonymous with no progress, its win is
    // saved in its own home alone, and it gives the file system back.
    void playAloneFindingNothingOf(const zvtest::GameHome& first, const std::string& firstStats)
    {
        CGameStateManager* states = CGameStateManager::getInstance();
        zvtest::GameHome second;
        ASSERT_FALSE(second.exists(Zarvoline::PlayerStatsFile::FILE_NAME));
        MiniGameLib::CInstalledMinigame installed;
        installed.setHomeDir(second.path() + "/");
        CKSC game;
        game.init(&installed, nullptr);
        states->setCurrentState("PLAYER");
        EXPECT_EQ("Anonymous", playerLabel("playerValue"));
        EXPECT_EQ("0", playerLabel("puntuacionValue"));
        Zarvoline::SPlayerStats stats;
        EXPECT_TRUE(states->m_dataStore.get<Zarvoline::SPlayerStats>("player_stats", stats));
        EXPECT_EQ(0u, stats.num_games);
        stats.levels[3] = {50, 1};
        EXPECT_TRUE(Zarvoline::PlayerStatsFile::save(stats));
        EXPECT_EQ(stats.toScore().toXmlString(), second.read(Zarvoline::PlayerStatsFile::FILE_NAME));
        EXPECT_EQ(firstStats, first.read(Zarvoline::PlayerStatsFile::FILE_NAME));
        game.finalize();
        expectTheFileSystemAsBefore();
    }

    zvtest::ProgramStoreScope m_programStore;
    QVX::FsManager* m_files = QVX::FsManager::getInstance();
    const std::vector<std::string> m_searchPath = m_files->getSearchPath();
    const std::string m_writePath = m_files->getWritePath();
};

// A host may run the game more than once while it stays loaded: a session
// after a hosted one, standalone in the same home, finds nothing of it,
// neither the host's player (gone with the host's link) nor the progress.
TEST_F(KSCSessions, ASessionAfterAHostedOneReadsNothingOfIt)
{
    zvtest::GameHome home;
    CGameStateManager* states = CGameStateManager::getInstance();
    {
        CPlayerInfo ann("ann", "Ann", "ann@x", "", "");
        CWebMinigame minigame("ZarvoLine", "", "zarvoline", 0, 911, KSCommon::EP_LINUX_I386, "abc", "zarvoline.xml",
                              "h", 1, "", "", 0);
        std::unique_ptr<CMGServerIface> link(new CMGServerIface(&ann, &minigame));
        CFakeHost host(*link);
        MiniGameLib::CInstalledMinigame installed;
        installed.setHomeDir(home.path() + "/");
        CKSC game;
        game.init(&installed, link.get());
        states->setCurrentState("PLAYER");
        Zarvoline::SPlayerStats onServer;
        onServer.num_games = 10;
        onServer.levels[2] = {40, 3};
        host.serve([&](const CServerRequest&) { return profileText(onServer); });
        testing::internal::CaptureStderr();
        EXPECT_TRUE(game.run(1));
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(states->isWaiting());
        EXPECT_EQ("Ann", playerLabel("playerValue"));
        EXPECT_EQ("40", playerLabel("puntuacionValue"));
        game.finalize();
        EXPECT_EQ(std::vector<std::string>{}, sessionKeysLeft());
    }

    // Alone, the player is anonymous and the progress is the home's.
    Zarvoline::SPlayerStats saved;
    saved.num_games = 2;
    saved.levels[1] = {25, 1};
    home.write(Zarvoline::PlayerStatsFile::FILE_NAME, saved.toScore().toXmlString());
    MiniGameLib::CInstalledMinigame installed;
    installed.setHomeDir(home.path() + "/");
    CKSC game;
    game.init(&installed, nullptr);
    states->setCurrentState("PLAYER");
    EXPECT_FALSE(states->isWaiting());
    EXPECT_EQ("Anonymous", playerLabel("playerValue"));
    EXPECT_EQ("25", playerLabel("puntuacionValue"));
    Zarvoline::SPlayerStats stats;
    ASSERT_TRUE(states->m_dataStore.get<Zarvoline::SPlayerStats>("player_stats", stats));
    EXPECT_EQ(2u, stats.num_games);
    game.finalize();
    EXPECT_EQ(std::vector<std::string>{}, sessionKeysLeft());
}

// A session in another home, after a hosted one, finds nothing of the
// first: neither its player's progress (its "stats.xml") nor any of its
// files, and its wins are saved in its own home alone. Each session gives
// the file system back as it found it.
TEST_F(KSCSessions, ASessionInAnotherHomeFindsNothingOfTheFirst)
{
    zvtest::GameHome first;
    const std::string firstStats = writeAPlayer(first);
    {
        CPlayerInfo ann("ann", "Ann", "ann@x", "", "");
        CWebMinigame minigame("ZarvoLine", "", "zarvoline", 0, 911, KSCommon::EP_LINUX_I386, "abc", "zarvoline.xml",
                              "h", 1, "", "", 0);
        CMGServerIface link(&ann, &minigame);
        MiniGameLib::CInstalledMinigame installed;
        installed.setHomeDir(first.path() + "/");
        CKSC game;
        game.init(&installed, &link);
        EXPECT_TRUE(game.run(1));
        game.finalize();
    }
    expectTheFileSystemAsBefore();
    playAloneFindingNothingOf(first, firstStats);
}

// A start-up that fails part way undoes what it had set up before the
// failure leaves it: a host that catches the failure and goes on with a
// session in another home finds nothing of the first there.
TEST_F(KSCSessions, AStartUpThatFailsPartWayLeavesNothingForTheNextSession)
{
    struct Case {
        const char* name;
        std::function<void(const zvtest::GameHome&)> spoil;
        // The start of what init throws.
        std::string failure;
    };
    const Case cases[] = {
        {"savefiles is a symbolic link",
         [](const zvtest::GameHome& home) {
             ASSERT_EQ(0, ::symlink(home.file("gui").c_str(), home.file("savefiles").c_str()));
         },
         "-1 CKSC::init Could not create savefiles dir"},
        {"a sound effect is missing",
         [](const zvtest::GameHome& home) { std::filesystem::remove(home.file("sonido/woosh.ogg")); },
         "Could not open file sonido/woosh.ogg"},
        {"the splash screen's file is missing",
         [](const zvtest::GameHome& home) { std::filesystem::remove(home.file("gui/splash1.xml")); },
         "-13 CSplashScreen::start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::GameHome first;
        const std::string firstStats = writeAPlayer(first);
        c.spoil(first);
        {
            MiniGameLib::CInstalledMinigame installed;
            installed.setHomeDir(first.path() + "/");
            CKSC game;
            testing::internal::CaptureStderr();
            const std::string failure = initFailure(game, installed);
            testing::internal::GetCapturedStderr();
            EXPECT_EQ(0u, failure.find(c.failure)) << failure;
            expectTheFileSystemAsBefore();
            EXPECT_EQ(std::vector<std::string>{}, sessionKeysLeft());
            game.finalize();
        }
        playAloneFindingNothingOf(first, firstStats);
    }
}

} // namespace
