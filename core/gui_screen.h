#pragma once

#include <string>

#include "core/game_state.h"
#include "gui/widget_tree.h"

class CWidget;

// A game state whose widget tree is built from one GUI file when the state
// is entered and destroyed when it is left. Each frame it runs the
// animations and hands every SDL event to the tree; Escape, when the screen
// has an escape state, leaves for it.
class CGuiScreen : public IGameState
{
public:
    // CException -14 with the screen's own message when the file does not load.
    void loadResources() override;
    void unloadResources() override;
    void start() override {}
    bool run(unsigned int ms) override;
    void paint(SDL_Surface* surface) override;
    // Ends every running animation.
    void stop() override;

    // Null while the screen is not loaded.
    CWidget* getRoot() const { return m_root.get(); }

protected:
    // Reads "homedir" from the program-wide data store (CException -1 when it
    // holds another type). guiFile is relative to the home directory.
    CGuiScreen(std::string guiFile, std::string loadFailure, std::string escapeState);

    // Built by loadResources, destroyed by unloadResources.
    WidgetTreePtr m_root;
    std::string m_homeDir;

private:
    std::string m_guiFile;
    std::string m_loadFailure;
    // Empty: Escape is an ordinary key.
    std::string m_escapeState;
};
