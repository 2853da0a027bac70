#pragma once

#include <cstdlib>
#include <memory>

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "gui/anim_manager.h"
#include "gui/resource_loader.h"
#include "tests/support/event_probe.h"

namespace zvtest
{

// Screens driven without a window: SDL's dummy video driver for the event
// queue, and around each test an empty queue, no running animation, no
// cached GUI file (they are cached by path, across homes) and fresh widget
// statics.
class ScreenTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
        ASSERT_NE(nullptr, SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE));
    }
    static void TearDownTestSuite() { SDL_Quit(); }

    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    void reset()
    {
        resetWidgetStatics();
        drainEvents();
        anims->deleteAll();
        CResourceLoader::clearCache();
    }

    static void drainEvents()
    {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
    }

    static void push(SDL_Event e) { ASSERT_EQ(0, SDL_PushEvent(&e)); }

    // A screen loaded and started as the state manager enters it.
    template <typename T> std::unique_ptr<T> enter()
    {
        std::unique_ptr<T> screen(new T());
        screen->loadResources();
        screen->start();
        return screen;
    }

    CAnimManagerNG* anims = CAnimManagerNG::getInstance();
};

} // namespace zvtest
