#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "gui/anim_manager.h"
#include "gui/event_wrapper.h"
#include "gui/widget.h"

namespace zvtest
{

// Subscribes functions as widget handlers; the hook must outlive the
// widgets it is subscribed on. Header only: the support library does not
// link the GUI.
class HandlerHook
{
public:
    typedef std::function<bool(const SEvent&)> Action;

    void on(CWidget* w, EvType type, Action action)
    {
        m_bound.push_back(std::make_unique<Bound>(Bound{std::move(action)}));
        w->subscribeEvent(type, MakeEventWrapper(&Bound::call, m_bound.back().get(), nullptr));
    }

private:
    struct Bound {
        Action action;
        bool call(const SEvent& e) { return action(e); }
    };
    std::vector<std::unique_ptr<Bound>> m_bound;
};

// Leaves the animation manager empty before and after each test.
class AnimationTest : public ::testing::Test
{
protected:
    void SetUp() override { manager->deleteAll(); }
    void TearDown() override { manager->deleteAll(); }

    CAnimManagerNG* manager = CAnimManagerNG::getInstance();
};

} // namespace zvtest
