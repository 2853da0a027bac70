#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include "media/screen.h"
#include "platform/minigamelib/minigame_base.h"

namespace
{

// Shows something new on every third run only.
class CThirdRunMinigame : public MiniGameLib::CMiniGameBase
{
public:
    void init(MiniGameLib::CInstalledMinigame*, KSStatsClient::CMGServerIface*) override {}
    void paint(SDL_Surface*) override {}
    bool run(unsigned int) override
    {
        if (++m_runs % 3 == 0)
            getScreen()->invalidate();
        return true;
    }
    void finalize() override {}
    KSCommon::CMinigameID* getMinigameID() override { return nullptr; }

    unsigned m_runs = 0;
};

TEST(FrameSkip, OnlyFramesThatShowSomethingNewAreDrawnAndFlipped)
{
    setenv("SDL_VIDEODRIVER", "x11", 0);
    CThirdRunMinigame game;
    game.initVideo(320, 240, 320, 240, 32, false, true);
    unsigned frames = 0;
    EXPECT_TRUE(game.runFor(200, frames, 0));
    // The first run is not painted; the second run's frame is drawn (a
    // screen is invalid once opened), then the frame of every third run.
    ASSERT_GE(game.m_runs, 4u);
    EXPECT_EQ(1 + game.m_runs / 3, frames);
    EXPECT_FALSE(game.getScreen()->isInvalid());
    game.deInitVideo();
}

} // namespace
