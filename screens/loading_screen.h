#pragma once

#include "core/game_state.h"
#include "gui/widget_tree.h"

// The waiting state: draws "gui/loading.xml" over the current screen while
// the game waits for the server. It runs no animation and reads no input.
class CLoadingScreen : public IGameState
{
public:
    // Reads no data-store key.
    CLoadingScreen();

    // Builds the tree once; CException -14 when the GUI file does not load.
    void loadResources() override;
    void unloadResources() override;
    void start() override {}
    bool run(unsigned int) override { return true; }
    void paint(SDL_Surface* surface) override;
    void stop() override {}

private:
    // Built by loadResources, destroyed by unloadResources.
    WidgetTreePtr m_root;
};
