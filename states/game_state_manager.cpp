/*
 * Drives one current state frame by frame: run gives the time to it, or to the waiting state while
 * that is shown, and a false answer makes the manager ask the current state for its next name and
 * switch through setCurrentState. A quit takes a second path: an SDL filter raises a flag, which
 * run turns into "GAME_END" at the start of a frame. States are added first, then one is made
 * current, then initialize allows run to work. finalize releases the states and the cursor.
 */
#include "states/game_state_manager.h"

#include <csignal>

#include <SDL/SDL.h>

#include "core/logger.h"
#include "gui/resource_loader.h"
#include "gui/widget.h"
#include "media/screen.h"
#include "platform/kscommon/exception.h"

namespace
{

// Set by quitFilter, which SDL may call from its SIGINT/SIGTERM handler.
volatile std::sig_atomic_t g_quitRequested = 0;

// Sees every quit (window close, SIGINT, SIGTERM) as SDL makes it, before any
// screen polls the queue, and leaves the event queued.
int quitFilter(const SDL_Event* event)
{
    if (event->type == SDL_QUIT)
        g_quitRequested = 1;
    return 1;
}

} // namespace

CGameStateManager* CGameStateManager::getInstance()
{
    // Created with new and not deleted, so no destructor runs at program exit; finalize is what
    // releases the states.
    static CGameStateManager* instance = new CGameStateManager();
    return instance;
}

void CGameStateManager::addState(std::string name, IGameState* state)
{
    // Ownership is taken before the checks, so each throw below deletes the state on the way out.
    std::unique_ptr<IGameState> owned(state);
    if (m_states.count(name) != 0)
        throw CException(-1, "CGameStateManager:addState the state %s exists\n", name.c_str());
    if (owned == nullptr)
        throw CException(-1, "CGameStateManager::addState attemtp to pass null state to %s\n", name.c_str());
    if (!m_onDemandResource)
        owned->loadResources();
    m_states[name] = std::move(owned);
}

IGameState* CGameStateManager::getState(std::string name) const
{
    auto it = m_states.find(name);
    return it != m_states.end() ? it->second.get() : nullptr;
}

void CGameStateManager::setCurrentState(std::string name)
{
    // "GAME_END" is a reserved name, tested before the map. The current state stays current; only
    // m_running tells run to end.
    if (name == "GAME_END") {
        if (m_onDemandResource && m_currentState != nullptr)
            m_currentState->unloadResources();
        m_running = false;
        return;
    }
    // The name is looked up before anything changes, so an unknown one leaves the old state
    // running and loaded.
    IGameState* next = getState(name);
    if (next == nullptr)
        throw CException(-1, "CGameStateManager::setCurrentState unable to set state %s\n", name.c_str());

    IGameState* old = m_currentState;
    // The old state stops while its resources still stand. For a CGuiScreen this ends the
    // animations before unloadResources destroys the widget tree.
    if (old != nullptr)
        old->stop();
    if (m_onDemandResource) {
        CLogger::log(3, "CGameStateManager::setCurrentState cargando estado ->%s\n", name.c_str());
        // The new state loads before the old one unloads, so what both use
        // (cached images and documents) stays loaded.
        if (next != old)
            next->loadResources();
        if (old != nullptr) {
            CLogger::log(3, "CGameStateManager::setCurrentState descargando estado anterior\n");
            // Switching to the state already current neither loads nor unloads it, but still stops
            // and starts it.
            if (next != old)
                old->unloadResources();
        }
        // Both pointers may name widgets of the tree just unloaded, and run reads the focused one
        // in every frame.
        CWidget::st_focusedWidget = nullptr;
        CWidget::st_dragOrigin = nullptr;
    }
    m_currentState = next;
    CScreen::getInstance()->invalidate();
    // The hook runs when the new state is already current but not yet started; the old state is
    // null at the first switch.
    changeStates(old, next);
    next->start();
}

void CGameStateManager::setWaitingState(IGameState* state)
{
    if (state == nullptr || state == m_waitingState.get())
        return;
    // The replaced state is held here until it has been unloaded, and is deleted on return even if
    // a later call throws.
    std::unique_ptr<IGameState> replaced(std::move(m_waitingState));
    m_waitingState.reset(state);
    m_waitingLoaded = false;
    if (replaced != nullptr)
        replaced->unloadResources();
    // While waiting is on, the next frame runs this state, so loading cannot be put off until
    // setWaiting.
    if (m_waiting)
        loadWaitingState();
}

void CGameStateManager::loadWaitingState()
{
    if (m_waitingLoaded)
        return;
    m_waitingState->loadResources();
    // Set only after loading has returned: a load that throws is tried again next time.
    m_waitingLoaded = true;
}

void CGameStateManager::setWaiting(bool on)
{
    // Without a waiting state the flag stays false, so run never picks a null state.
    if (m_waitingState == nullptr || m_waiting == on)
        return;
    // Loading comes before the flag changes; if it throws, the current state goes on running.
    if (on)
        loadWaitingState();
    m_waiting = on;
    CScreen::getInstance()->invalidate();
    if (on)
        m_waitingState->start();
    else
        m_waitingState->stop();
}

void CGameStateManager::setOnDemandResource(bool on)
{
    m_onDemandResource = on;
    for (auto& entry : m_states) {
        if (on)
            entry.second->unloadResources();
        else
            entry.second->loadResources();
    }
}

void CGameStateManager::loadCursor(std::string dir, std::string file)
{
    // The old cursor goes first, so a failed load leaves no cursor, which updateCursor and run
    // both accept.
    m_cursor.reset();
    m_cursor.reset(CResourceLoader::createGUIFromXML(dir, file));
}

void CGameStateManager::showCursor(bool show)
{
    SDL_ShowCursor(show ? 1 : 0);
}

void CGameStateManager::updateCursor()
{
    if (m_cursor == nullptr)
        return;
    // While the pointer is outside the window, no cursor stays behind in it.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        m_cursor->setVisible((SDL_GetAppState() & SDL_APPMOUSEFOCUS) != 0);
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    // The mouse comes in window pixels and is divided by the scale: at a scale of 2, pixel 640
    // becomes logical 320.
    m_cursor->setPosicion(x / CWidget::st_xScale, y / CWidget::st_yScale);
}

void CGameStateManager::initialize(CScreen* screen)
{
    m_screen = screen;
    if (m_currentState == nullptr)
        throw CException(-1, "CGameStateManager::initialize: NULL current state. Please set an initial state\n");
    m_running = true;
    // A quit queued during start-up counts. SDL drops the filter whenever
    // video starts, so it goes in once the screen is open; setting it
    // discards the events queued so far.
    g_quitRequested = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUITMASK) > 0 ? 1 : 0;
    // A filter already in place is kept, since setting it again would discard queued events.
    if (SDL_GetEventFilter() != &quitFilter)
        SDL_SetEventFilter(&quitFilter);
}

bool CGameStateManager::run(unsigned int ms)
{
    if (m_running && g_quitRequested) {
        // The quit is taken: a later game in this process does not see it.
        g_quitRequested = 0;
        SDL_Event quit;
        // Takes out every queued quit, as one left over would be found by the peek in a later
        // initialize.
        while (SDL_PeepEvents(&quit, 1, SDL_GETEVENT, SDL_QUITMASK) > 0) {
        }
        setCurrentState("GAME_END");
    }
    if (!m_running)
        return false;
    // Input may change anything shown: the frame is drawn.
    if (CScreen::hasPendingInput())
        CScreen::getInstance()->invalidate();
    updateCursor();

    m_periodicAccumulator += ms;
    // The test is strict and the rest is dropped: frames of 50 ms gather 50, 100 and 150, so the
    // third one pushes and counting restarts at 0. A long frame still pushes one event only.
    if (m_periodicAccumulator > PERIODIC_EVENT_MS) {
        m_periodicAccumulator = 0;
        SDL_Event event;
        event.type = SDL_USEREVENT;
        event.user.code = PERIODIC_EVENT_CODE;
        event.user.data1 = nullptr;
        event.user.data2 = nullptr;
        SDL_PushEvent(&event);
    }

    // The waiting state takes the current state's place for the frame; the current one gets no
    // time meanwhile.
    IGameState* state = m_waiting ? m_waitingState.get() : m_currentState;
    bool stay = state->run(ms);

    // Read after the state has run, so the cursor already follows a focus changed by this frame's
    // input.
    if (CWidget::st_focusedWidget != nullptr && m_cursor != nullptr)
        m_cursor->setCurrentFrame(CWidget::st_focusedWidget->getCursor());

    if (stay)
        return true;
    setCurrentState(m_currentState->getNext());
    // True even when the switch was to "GAME_END"; the next call then returns false.
    return true;
}

void CGameStateManager::finalize()
{
    m_running = false;
    for (auto& entry : m_states) {
        entry.second->unloadResources();
        entry.second.reset();
    }
    m_states.clear();
    // The pointer does not own its state, which clearing the map has just deleted. initialize
    // throws until a new current state is set.
    m_currentState = nullptr;
    m_cursor.reset();
    // Called whether or not the waiting state was ever loaded, as in setWaitingState, so its
    // unloadResources must cope with nothing to unload.
    if (m_waitingState != nullptr)
        m_waitingState->unloadResources();
    m_waitingState.reset();
    m_waitingLoaded = false;
    m_waiting = false;
}

void CGameStateManager::changeStates(IGameState* oldState, IGameState* newState)
{
    if (m_stateChangeHook != nullptr)
        m_stateChangeHook(oldState, newState);
}
