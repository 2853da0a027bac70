/*
 * Drives runFor through a fake game that logs the time handed to each run and counts its paints,
 * then compares both with the frame count runFor reports. The first run gets the third argument
 * and is not painted; later runs get elapsed milliseconds and are painted. The fixture starts
 * SDL's timer for each test and shuts SDL down after it.
 */
#include <gtest/gtest.h>

#include <vector>

#include <SDL/SDL.h>

#include "platform/minigamelib/minigame_base.h"

namespace
{

// Records the calls runFor makes; run returns false from call falseAt on.
class CFakeMinigame : public MiniGameLib::CMiniGameBase
{
public:
    explicit CFakeMinigame(unsigned falseAt = 0) : m_falseAt(falseAt) {}

    void init(MiniGameLib::CInstalledMinigame*, KSStatsClient::CMGServerIface*) override {}
    void paint(SDL_Surface*) override { ++m_paints; }
    bool run(unsigned int ms) override
    {
        m_runs.push_back(ms);
        if (m_falseAt == 0)
            return true;
        // The current call is already in m_runs: with falseAt 2 the first gives 1 < 2, true, and
        // the second 2 < 2, false.
        return m_runs.size() < m_falseAt;
    }
    void finalize() override {}
    KSCommon::CMinigameID* getMinigameID() override { return nullptr; }

    std::vector<unsigned> m_runs;
    unsigned m_paints = 0;

private:
    unsigned m_falseAt;
};

class MiniGameBaseRunFor : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(0, SDL_Init(SDL_INIT_TIMER)); }
    void TearDown() override { SDL_Quit(); }
};

TEST_F(MiniGameBaseRunFor, ZeroSpanRunsOnceWithoutPainting)
{
    CFakeMinigame game;
    // A nonzero start shows that runFor resets the count even when it paints nothing.
    unsigned frames = 99;
    EXPECT_TRUE(game.runFor(0, frames, 16));
    EXPECT_EQ(std::vector<unsigned>{16}, game.m_runs);
    EXPECT_EQ(0u, game.m_paints);
    EXPECT_EQ(0u, frames);
}

TEST_F(MiniGameBaseRunFor, PaintsFramesUntilTheSpanHasElapsed)
{
    CFakeMinigame game;
    unsigned frames = 0;
    Uint32 start = SDL_GetTicks();
    EXPECT_TRUE(game.runFor(100, frames, 0));
    EXPECT_GE(SDL_GetTicks() - start, 100u);

    ASSERT_GE(game.m_runs.size(), 2u);
    EXPECT_EQ(0u, game.m_runs.front());
    unsigned elapsed = 0;
    // Skips the first run, whose 0 is the argument passed above and not measured time.
    for (size_t i = 1; i < game.m_runs.size(); ++i)
        elapsed += game.m_runs[i];
    EXPECT_GE(elapsed, 100u);
    // The loop stops at the first frame that reaches the span.
    EXPECT_LT(elapsed - game.m_runs.back(), 100u);
    EXPECT_EQ(game.m_runs.size() - 1, frames);
    EXPECT_EQ(frames, game.m_paints);
}

TEST_F(MiniGameBaseRunFor, AFalseRunEndsTheLoopAfterItsFrameIsPainted)
{
    struct Case {
        unsigned falseAt;
        unsigned expectedRuns;
        unsigned expectedFrames;
    };
    // The first run (not painted) returning false ends at once.
    for (Case c : {Case{1, 1, 0}, Case{2, 2, 1}, Case{4, 4, 3}}) {
        CFakeMinigame game(c.falseAt);
        unsigned frames = 99;
        // The span is a minute, far longer than these few frames take, so the false run is what
        // ends the loop.
        EXPECT_FALSE(game.runFor(60000, frames, 5)) << c.falseAt;
        EXPECT_EQ(c.expectedRuns, game.m_runs.size()) << c.falseAt;
        EXPECT_EQ(c.expectedFrames, frames) << c.falseAt;
        EXPECT_EQ(c.expectedFrames, game.m_paints) << c.falseAt;
    }
}

} // namespace
