#pragma once

#include <cstdlib>

#include <SDL/SDL.h>
#include <gtest/gtest.h>

namespace zvtest
{

// Tests without a window: SDL's dummy video driver, for the event queue,
// from the suite's start to its end.
class DummyVideoTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
        ASSERT_NE(nullptr, SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE));
    }
    static void TearDownTestSuite() { SDL_Quit(); }
};

} // namespace zvtest
