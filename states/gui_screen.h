#pragma once

#include <string>

#include "core/game_state.h"
#include "gui/event_wrapper.h"
#include "gui/widget.h"
#include "gui/widget_tree.h"

class CAnimManagerNG;

// The life cycle every screen shares. loadResources builds the widget tree
// from one GUI file (once per visit: unloadResources destroys it) and binds
// the screen's handlers on every call; start clears m_done and sets the next
// state "GAME_END"; run leaves once a handler has set m_done, else runs the
// animations and hands every SDL event to the tree; stop ends every running
// animation.
class CGuiScreen : public IGameState
{
public:
    // What the escape key does in run.
    enum EEscapeKey {
        EEK_NONE,    // an ordinary key, handed to the tree
        EEK_LEAVE,   // leaves with the next state as it stands
        EEK_LEAVE_TO // leaves for the screen's escape state
    };

    // CException -14 with the screen's own message when the file does not
    // load, before any widget is touched.
    void loadResources() override;
    void unloadResources() override;
    void start() override;
    bool run(unsigned int ms) override;
    void paint(SDL_Surface* surface) override;
    // Ends every running animation, without their end notifications.
    void stop() override;

    // Null while the screen is not loaded.
    CWidget* getRoot() const { return m_root.get(); }
    // Whether a handler has ended the visit.
    bool isDone() const { return m_done; }

protected:
    // Reads "homedir" from the program-wide data store (CException -1 when it
    // holds another type). guiFile is relative to the home directory;
    // escapeState is read with EEK_LEAVE_TO only.
    CGuiScreen(std::string guiFile, std::string loadFailure, EEscapeKey escape, std::string escapeState = "");

    // Looks the screen's widgets up and subscribes its handlers; called by
    // every loadResources, also when the tree already stood. Subscribing
    // replaces the handler of that widget and type, so nothing is bound twice.
    virtual void bindHandlers() {}
    // Hands every pending SDL event to the tree; false when the escape key
    // ends the visit (the later events stay queued for the next state).
    bool handleEvents();
    // What a leave handler does: the visit ends at the next run, for next.
    bool leaveFor(const std::string& next);

    // Subscribes a member handler of the screen on w.
    template <typename T> void bind(CWidget* w, EvType type, bool (T::*handler)(const SEvent&));

    // Built by loadResources, destroyed by unloadResources.
    WidgetTreePtr m_root;
    std::string m_homeDir;
    // Set by a handler that leaves; run then returns false.
    bool m_done = false;
    CAnimManagerNG* m_animManager;

private:
    std::string m_guiFile;
    std::string m_loadFailure;
    EEscapeKey m_escape;
    std::string m_escapeState;
};

template <typename T> void CGuiScreen::bind(CWidget* w, EvType type, bool (T::*handler)(const SEvent&))
{
    w->subscribeEvent(type, MakeEventWrapper(handler, static_cast<T*>(this), nullptr));
}
