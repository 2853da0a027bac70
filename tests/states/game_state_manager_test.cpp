#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "core/logger.h"
#include "gui/widget.h"
#include "platform/kscommon/exception.h"
#include "states/game_state_manager.h"
#include "tests/support/dummy_video_test.h"
#include "tests/support/program_store.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thrown_text.h"

namespace
{

std::vector<std::string> g_calls;

// Records every call as "<name>.<operation>".
class RecordingState : public IGameState
{
public:
    explicit RecordingState(std::string name, std::string next = "GAME_END") : m_name(std::move(name))
    {
        setNext(next);
    }
    ~RecordingState() override { g_calls.push_back(m_name + ".delete"); }
    void loadResources() override { g_calls.push_back(m_name + ".load"); }
    void unloadResources() override { g_calls.push_back(m_name + ".unload"); }
    void start() override { g_calls.push_back(m_name + ".start"); }
    bool run(unsigned int) override
    {
        g_calls.push_back(m_name + ".run");
        return m_stay;
    }
    void paint(SDL_Surface*) override {}
    void stop() override { g_calls.push_back(m_name + ".stop"); }

    const std::string& name() const { return m_name; }

    bool m_stay = true;

private:
    std::string m_name;
};

// A state whose GUI file is missing.
class UnloadableState : public RecordingState
{
public:
    using RecordingState::RecordingState;
    void loadResources() override
    {
        RecordingState::loadResources();
        throw CException(-14, "no GUI file");
    }
};

// Consumes every queued event, as a screen does, after raising m_signal (once)
// when it is set.
class PollingState : public RecordingState
{
public:
    using RecordingState::RecordingState;
    bool run(unsigned int ms) override
    {
        if (m_signal != 0)
            std::raise(m_signal);
        m_signal = 0;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        return RecordingState::run(ms);
    }

    int m_signal = 0;
};

// SDL's handler turns the signal into a quit event; without it the signal
// would end the test program.
bool sdlCatches(int signal)
{
    struct sigaction current = {};
    sigaction(signal, nullptr, &current);
    return current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN;
}

int periodicEventsQueued()
{
    SDL_Event events[16];
    int n = SDL_PeepEvents(events, 16, SDL_GETEVENT, SDL_EVENTMASK(SDL_USEREVENT));
    int periodic = 0;
    for (int i = 0; i < n; ++i)
        periodic += events[i].user.code == CGameStateManager::PERIODIC_EVENT_CODE ? 1 : 0;
    return periodic;
}

// The manager is a process-wide singleton: every test leaves it empty.
class GameStateManager : public zvtest::DummyVideoTest
{
protected:
    void SetUp() override
    {
        manager = CGameStateManager::getInstance();
        manager->setOnDemandResource(false);
        g_calls.clear();
        periodicEventsQueued();
    }
    void TearDown() override
    {
        manager->finalize();
        manager->clearStateChangeHook();
    }

    // Registers states with on-demand loading on and starts at the first.
    void startWith(std::vector<RecordingState*> states)
    {
        manager->setOnDemandResource(true);
        for (RecordingState* state : states)
            manager->addState(state->name(), state);
        manager->setCurrentState(states.front()->name());
        manager->initialize(nullptr);
        g_calls.clear();
    }
    CGameStateManager* manager = nullptr;
};

TEST_F(GameStateManager, RegistrationLoadsAtOnceUnlessOnDemandAndRefusesDuplicatesAndNull)
{
    manager->addState("A", new RecordingState("A"));
    EXPECT_EQ((std::vector<std::string>{"A.load"}), g_calls);
    manager->setOnDemandResource(true);
    manager->addState("B", new RecordingState("B"));
    EXPECT_EQ((std::vector<std::string>{"A.load", "A.unload"}), g_calls);

    EXPECT_EQ("-1 CGameStateManager:addState the state A exists\n", zvtest::thrownException([] {
                  CGameStateManager::getInstance()->addState("A", new RecordingState("A"));
              }));
    EXPECT_EQ("-1 CGameStateManager::addState attemtp to pass null state to C\n",
              zvtest::thrownException([] { CGameStateManager::getInstance()->addState("C", nullptr); }));
    EXPECT_EQ(nullptr, manager->getState("C"));
    EXPECT_EQ("-1 CGameStateManager::setCurrentState unable to set state NOPE\n",
              zvtest::thrownException([] { CGameStateManager::getInstance()->setCurrentState("NOPE"); }));
    EXPECT_EQ("-1 CGameStateManager::initialize: NULL current state. Please set an initial state\n",
              zvtest::thrownException([] { CGameStateManager::getInstance()->initialize(nullptr); }));
    EXPECT_FALSE(manager->run(10));
}

TEST_F(GameStateManager, StatesItDoesNotKeepAreDeleted)
{
    manager->addState("A", new RecordingState("A"));
    g_calls.clear();
    EXPECT_EQ("-1 CGameStateManager:addState the state A exists\n", zvtest::thrownException([] {
                  CGameStateManager::getInstance()->addState("A", new RecordingState("B"));
              }));
    EXPECT_EQ((std::vector<std::string>{"B.delete"}), g_calls);

    g_calls.clear();
    EXPECT_EQ("-14 no GUI file", zvtest::thrownException([] {
                  CGameStateManager::getInstance()->addState("U", new UnloadableState("U"));
              }));
    EXPECT_EQ((std::vector<std::string>{"U.load", "U.delete"}), g_calls);
    EXPECT_EQ(nullptr, manager->getState("U"));
    EXPECT_NE(nullptr, manager->getState("A"));

    // A waiting state replaced by another; each is loaded when first shown.
    g_calls.clear();
    auto* first = new RecordingState("W1");
    manager->setWaitingState(first);
    manager->setWaitingState(first);
    EXPECT_TRUE(g_calls.empty());
    manager->setWaitingState(new RecordingState("W2"));
    EXPECT_EQ((std::vector<std::string>{"W1.unload", "W1.delete"}), g_calls);
    g_calls.clear();
    manager->setWaiting(true);
    manager->setWaitingState(new RecordingState("W3"));
    manager->setWaiting(false);
    manager->setWaiting(true);
    EXPECT_EQ(
        (std::vector<std::string>{"W2.load", "W2.start", "W2.unload", "W3.load", "W2.delete", "W3.stop", "W3.start"}),
        g_calls);
    manager->setWaiting(false);
}

TEST_F(GameStateManager, SwitchingOnDemandStopsLoadsUnloadsAndStartsInOrder)
{
    auto* menu = new RecordingState("MENU", "OPTIONS");
    startWith({menu, new RecordingState("OPTIONS")});
    IGameState* seenOld = nullptr;
    IGameState* seenNew = nullptr;
    static IGameState** oldOut;
    static IGameState** newOut;
    oldOut = &seenOld;
    newOut = &seenNew;
    manager->setStateChangeHook([](IGameState* o, IGameState* n) {
        *oldOut = o;
        *newOut = n;
    });

    menu->m_stay = false;
    int saved = CLogger::currentLogLevel;
    CLogger::currentLogLevel = 3;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(manager->run(5));
    std::string log = testing::internal::GetCapturedStderr();
    CLogger::currentLogLevel = saved;

    EXPECT_EQ((std::vector<std::string>{"MENU.run", "MENU.stop", "OPTIONS.load", "MENU.unload", "OPTIONS.start"}),
              g_calls);
    EXPECT_EQ("CGameStateManager::setCurrentState cargando estado ->OPTIONS\n"
              "CGameStateManager::setCurrentState descargando estado anterior\n",
              log);
    EXPECT_EQ(menu, seenOld);
    EXPECT_EQ(manager->getState("OPTIONS"), seenNew);
    EXPECT_EQ(seenNew, manager->getCurrentState());

    // The same state again: stopped and started, not reloaded.
    g_calls.clear();
    manager->setCurrentState("OPTIONS");
    EXPECT_EQ((std::vector<std::string>{"OPTIONS.stop", "OPTIONS.start"}), g_calls);
}

TEST_F(GameStateManager, SwitchingClearsTheFocusAndTheDragOrigin)
{
    startWith({new RecordingState("A"), new RecordingState("B")});
    CWidget widget(QVX::CRect(0, 0, 10, 10), nullptr, 0);
    CWidget::st_focusedWidget = &widget;
    CWidget::st_dragOrigin = &widget;
    manager->setCurrentState("B");
    EXPECT_EQ(nullptr, CWidget::st_focusedWidget);
    EXPECT_EQ(nullptr, CWidget::st_dragOrigin);
}

TEST_F(GameStateManager, GameEndUnloadsWithoutStoppingAndEndsTheNextRun)
{
    auto* only = new RecordingState("A");
    startWith({only});
    only->m_stay = false;
    EXPECT_TRUE(manager->run(1));
    EXPECT_EQ((std::vector<std::string>{"A.run", "A.unload"}), g_calls);
    EXPECT_FALSE(manager->isRunning());
    EXPECT_FALSE(manager->run(1));
    EXPECT_EQ(2u, g_calls.size());
}

TEST_F(GameStateManager, AQuitEndsTheGameAsGameEndDoesThoughAStateConsumesTheEvent)
{
    for (int signal : {SIGTERM, SIGINT}) {
        ASSERT_TRUE(sdlCatches(signal)) << signal;
        auto* screen = new PollingState("A", "B");
        startWith({screen, new RecordingState("B")});
        screen->m_signal = signal;
        // The quit comes and is swallowed during this frame; the next ends.
        EXPECT_TRUE(manager->run(1)) << signal;
        EXPECT_FALSE(manager->run(1)) << signal;
        EXPECT_FALSE(manager->isRunning());
        EXPECT_EQ((std::vector<std::string>{"A.run", "A.unload"}), g_calls) << signal;
        manager->finalize();
    }

    // A quit during start-up, before the manager runs, ends its first frame.
    std::raise(SIGTERM);
    startWith({new PollingState("A")});
    EXPECT_FALSE(manager->run(1));
    EXPECT_EQ((std::vector<std::string>{"A.unload"}), g_calls);
    manager->finalize();

    // A later game is not ended by the quit of an earlier one.
    startWith({new PollingState("A")});
    EXPECT_TRUE(manager->run(1));
}

TEST_F(GameStateManager, WaitingStateRunsInsteadButTheCurrentStateNamesTheNext)
{
    auto* current = new RecordingState("A", "B");
    startWith({current, new RecordingState("B")});
    auto* waiting = new RecordingState("W", "IGNORED");
    manager->setWaitingState(waiting);
    manager->setWaitingState(nullptr);
    EXPECT_EQ(waiting, manager->getWaitingState());
    manager->setWaiting(true);
    manager->setWaiting(true);
    EXPECT_EQ((std::vector<std::string>{"W.load", "W.start"}), g_calls);

    g_calls.clear();
    waiting->m_stay = false;
    EXPECT_TRUE(manager->run(1));
    EXPECT_EQ((std::vector<std::string>{"W.run", "A.stop", "B.load", "A.unload", "B.start"}), g_calls);

    g_calls.clear();
    manager->setWaiting(false);
    manager->setWaiting(false);
    EXPECT_EQ((std::vector<std::string>{"W.stop"}), g_calls);
}

TEST_F(GameStateManager, PeriodicEventOnlyAfterStrictlyMoreThanAPeriod)
{
    startWith({new RecordingState("A")});
    manager->run(101); // whatever earlier tests gathered is dropped
    periodicEventsQueued();
    manager->run(100);
    EXPECT_EQ(0, periodicEventsQueued());
    manager->run(1); // 101 gathered
    EXPECT_EQ(1, periodicEventsQueued());
    // The accumulator restarted at 0, the excess dropped.
    manager->run(250);
    EXPECT_EQ(1, periodicEventsQueued());
    for (int frame = 1; frame <= 10; ++frame) {
        manager->run(11);
        EXPECT_EQ(frame == 10 ? 1 : 0, periodicEventsQueued()) << "frame " << frame;
    }
}

TEST_F(GameStateManager, FinalizeUnloadsAndDeletesEveryStateThenTheWaitingState)
{
    zvtest::ProgramStoreScope programStore;
    manager->setOnDemandResource(true);
    manager->addState("B", new RecordingState("B"));
    manager->addState("A", new RecordingState("A"));
    manager->setWaitingState(new RecordingState("W"));
    manager->m_dataStore.set<int>("kept", 7);
    g_calls.clear();
    manager->finalize();
    EXPECT_EQ((std::vector<std::string>{"A.unload", "A.delete", "B.unload", "B.delete", "W.unload", "W.delete"}),
              g_calls);
    EXPECT_EQ(nullptr, manager->getState("A"));
    int kept = 0;
    EXPECT_TRUE(manager->m_dataStore.get("kept", kept));
    EXPECT_EQ(7, kept);
}

TEST_F(GameStateManager, CursorFollowsTheMouseInLogicalUnitsAndShowsTheFocusedWidgetsCursor)
{
    zvtest::TempHome home;
    home.write("cursor.xml", "<void name='cursor' w='8' h='8'/>");
    manager->loadCursor(home.path(), "cursor.xml");
    ASSERT_NE(nullptr, manager->getCursor());
    startWith({new RecordingState("A")});

    float savedX = CWidget::st_xScale;
    float savedY = CWidget::st_yScale;
    CWidget::st_xScale = 2;
    CWidget::st_yScale = 0.5f;
    SDL_WarpMouse(200, 100);
    SDL_PumpEvents();
    CWidget focused(QVX::CRect(0, 0, 10, 10), nullptr, 0);
    focused.setCursor(4);
    CWidget::st_focusedWidget = &focused;
    manager->run(1);
    CWidget::st_xScale = savedX;
    CWidget::st_yScale = savedY;
    CWidget::st_focusedWidget = nullptr;

    EXPECT_FLOAT_EQ(100, manager->getCursor()->getGeom().x);
    EXPECT_FLOAT_EQ(200, manager->getCursor()->getGeom().y);
    EXPECT_EQ(4u, manager->getCursor()->getCurrentFrame());
}

} // namespace
