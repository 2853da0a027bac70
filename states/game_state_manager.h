#pragma once

#include <map>
#include <memory>
#include <string>

#include "core/data_store.h"
#include "core/game_state.h"
#include "gui/widget_tree.h"

class CScreen;
class CWidget;

// The singleton that owns the named game states, runs one of them per frame,
// switches between them by name, shows a waiting state on top while the game
// waits, draws the cursor widget, pushes the widgets' periodic event and
// holds the program-wide data store. Main thread only.
class CGameStateManager
{
public:
    typedef void (*StateChangeHook)(IGameState* oldState, IGameState* newState);

    static CGameStateManager* getInstance();

    // Takes ownership, also when it throws: a state that is not registered
    // is deleted. CException -1 for a name already registered or a null
    // state. Loads the state at once unless on-demand loading is on; a state
    // whose loading throws is not registered. A state the manager holds
    // already must not be handed over again.
    void addState(std::string name, IGameState* state);
    IGameState* getState(std::string name) const;
    IGameState* getCurrentState() const { return m_currentState; }

    // Switches to the named state; "GAME_END" stops the manager. CException
    // -1 for a name that is not registered.
    void setCurrentState(std::string name);

    // Takes ownership; null is ignored. The state is loaded when it is first
    // shown (setWaiting), so that start-up does not load what the first frame
    // does not show. A waiting state it replaces is unloaded and deleted.
    void setWaitingState(IGameState* state);
    IGameState* getWaitingState() const { return m_waitingState.get(); }
    // Starts or stops the waiting state when the flag changes; loads it
    // first when it was never shown. Loading failures propagate.
    void setWaiting(bool on);
    bool isWaiting() const { return m_waiting; }

    // Unloads (on) or loads (off) every registered state.
    void setOnDemandResource(bool on);
    bool getOnDemandResource() const { return m_onDemandResource; }

    // Replaces the cursor widget with the tree of that GUI file; failures of
    // the GUI loader propagate.
    void loadCursor(std::string dir, std::string file);
    CWidget* getCursor() const { return m_cursor.get(); }
    // The system mouse cursor.
    void showCursor(bool show);
    // Moves the cursor widget to the mouse, in logical screen units; hides it
    // while the mouse is outside the window (SDL's SDL_APPMOUSEFOCUS).
    void updateCursor();

    // CException -1 without a current state; else the manager runs. Call it
    // with the screen open: from then on an SDL quit event (window close,
    // SIGINT, SIGTERM) ends the game as "GAME_END" does, whichever state
    // consumes the event.
    void initialize(CScreen* screen);
    bool isRunning() const { return m_running; }

    // One frame: false once the manager has stopped; a frame that begins
    // after a quit event stops it at once.
    bool run(unsigned int ms);

    // Unloads and deletes every state, the cursor and the waiting state. The
    // data store stays.
    void finalize();

    // Called with the old and the new state at every switch.
    void changeStates(IGameState* oldState, IGameState* newState);
    void setStateChangeHook(StateChangeHook hook) { m_stateChangeHook = hook; }
    void clearStateChangeHook() { m_stateChangeHook = nullptr; }

    // The program-wide data store through which screens pass data.
    CDataStore m_dataStore;

    // The periodic event is pushed once more than this has gathered.
    static const unsigned int PERIODIC_EVENT_MS = 100;
    // The SDL user-event code of the widgets' periodic event.
    static const int PERIODIC_EVENT_CODE = 5;

private:
    CGameStateManager() = default;
    CGameStateManager(const CGameStateManager&) = delete;
    CGameStateManager& operator=(const CGameStateManager&) = delete;

    std::map<std::string, std::unique_ptr<IGameState>> m_states;
    // Loads the waiting state unless it is loaded.
    void loadWaitingState();

    std::unique_ptr<IGameState> m_waitingState;
    bool m_waitingLoaded = false;
    bool m_waiting = false;
    // One of m_states, not owned separately.
    IGameState* m_currentState = nullptr;
    bool m_onDemandResource = false;
    bool m_running = false;
    WidgetTreePtr m_cursor;
    unsigned int m_periodicAccumulator = 0;
    CScreen* m_screen = nullptr;
    StateChangeHook m_stateChangeHook = nullptr;
};
