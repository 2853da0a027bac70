#pragma once

#include <memory>

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "gui/anim_manager.h"
#include "gui/resource_loader.h"
#include "tests/support/dummy_video_test.h"
#include "tests/support/event_probe.h"

namespace zvtest
{

// Screens driven without a window (SDL's dummy video driver), and around
// each test an empty event queue, no running animation, no cached GUI file
// (they are cached by path, across homes) and fresh widget statics.
class ScreenTest : public DummyVideoTest
{
protected:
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
