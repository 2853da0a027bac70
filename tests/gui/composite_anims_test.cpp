/*
 * Checks animations that are built from parts, key frames and sequences, by stepping the animation
 * manager a chosen number of ticks at a time. Widgets made by widget() log their begin and end
 * events into one shared log, and pass() runs the manager and hands that log over, so each
 * expectation covers one step. The order of entries shows which child began or ended first, while
 * the widgets' frames and positions show how far each animation got.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/key_frame_anim.h"
#include "gui/pos_anim.h"
#include "gui/sequence_anim.h"
#include "gui/widget.h"
#include "tests/support/anim_hooks.h"

using QVX::CRect;

namespace
{

typedef std::vector<std::string> Log;

class CompositeAnims : public zvtest::AnimationTest
{
protected:
    // Logs "name:16" and "name:17" for the animation events of w.
    std::unique_ptr<CWidget> widget(const std::string& name)
    {
        // The lambda copies name, because the parameter is gone by the time an event fires. Its
        // comma expression logs first and then returns true.
        std::unique_ptr<CWidget> w(new CWidget(CRect(0, 0, 10, 10), nullptr, 0));
        for (EvType t : {EV_ANIM_BEGIN, EV_ANIM_END})
            hook.on(w.get(), t,
                    [this, name](const SEvent& e) { return log.push_back(name + ":" + std::to_string(e.type)), true; });
        return w;
    }
    // Runs the manager and returns (and clears) what was logged.
    Log pass(int ticks)
    {
        manager->run(ticks);
        Log out;
        // Swapping leaves log empty for the next pass. Events logged since the last pass, such as
        // those raised by addAnimation, are part of the result.
        out.swap(log);
        return out;
    }

    zvtest::HandlerHook hook;
    Log log;
};

TEST_F(CompositeAnims, KeyFramesShowEachFrameUpToItsTime)
{
    std::unique_ptr<CWidget> w = widget("w");
    CKeyFrameAnim keys(w.get(), false);
    keys.addKeyFrame({5, 250});
    keys.addKeyFrame({3, 100});
    manager->addAnimation(keys);
    EXPECT_EQ(w->getCurrentFrame(), 3u) << "the earliest key frame, whatever the order of adding";
    // Drops what was logged while adding, so that the pass at the end returns the end event alone.
    log.clear();

    // The running totals are 1, 100, 101 and 249 ms: frame 3 still shows at exactly 100, and frame
    // 5 takes over at 101.
    const struct {
        unsigned ticks;
        unsigned frame;
    } steps[] = {{1, 3}, {99, 3}, {1, 5}, {148, 5}};
    for (const auto& s : steps) {
        manager->run(s.ticks);
        EXPECT_EQ(w->getCurrentFrame(), s.frame) << "after +" << s.ticks;
    }
    EXPECT_EQ(manager->getNumAnimations(), 1u);
    // No key frame uses 9, so a frame set while ending would show.
    w->setCurrentFrame(9);
    EXPECT_EQ(pass(1), (Log{"w:17"})) << "finishes when 250 ms are reached";
    EXPECT_EQ(w->getCurrentFrame(), 9u) << "end() sets no frame";
}

TEST_F(CompositeAnims, LoopingKeyFramesWrapAtTheTotal)
{
    std::unique_ptr<CWidget> w = widget("w");
    CKeyFrameAnim keys(w.get(), true);
    keys.addKeyFrame({3, 100});
    keys.addKeyFrame({5, 250});
    manager->addAnimation(keys);
    manager->run(200);
    EXPECT_EQ(w->getCurrentFrame(), 5u);
    manager->run(50);
    EXPECT_EQ(w->getCurrentFrame(), 5u) << "elapsed wrapped to 0: nothing set";
    // One run may span several loops: from 0, 560 passes the total of 250 twice and leaves 60,
    // which is within frame 3's 100.
    manager->run(560);
    EXPECT_EQ(w->getCurrentFrame(), 3u) << "810 mod 250 = 60";
    EXPECT_EQ(manager->getNumAnimations(), 1u);
}

// Without a time above 0 a key-frame animation cannot advance; without a
// target it has nothing to show: it finishes at the first run.
TEST_F(CompositeAnims, KeyFramesThatCannotRunFinishAtOnce)
{
    std::unique_ptr<CWidget> w = widget("w");
    w->setCurrentFrame(7);
    CKeyFrameAnim empty(w.get(), false), emptyLoop(w.get(), true), zeroLoop(w.get(), true), noTarget(nullptr, true);
    zeroLoop.addKeyFrame({2, 0});
    noTarget.addKeyFrame({2, 100});
    for (CKeyFrameAnim* k : {&empty, &emptyLoop, &noTarget}) {
        manager->addAnimation(*k);
        manager->run(10);
        EXPECT_EQ(manager->getNumAnimations(), 0u);
        EXPECT_EQ(w->getCurrentFrame(), 7u) << "no key frame, no frame set";
    }
    // Kept out of the loop above because it does have a key frame, which is shown on adding even
    // though its time is 0.
    manager->addAnimation(zeroLoop);
    EXPECT_EQ(w->getCurrentFrame(), 2u);
    EXPECT_TRUE(manager->run(10));
    EXPECT_EQ(manager->getNumAnimations(), 0u);
}

TEST_F(CompositeAnims, SequenceRunsItsChildrenOneAfterAnother)
{
    std::unique_ptr<CWidget> w = widget("seq"), a = widget("a"), b = widget("b");
    CSequenceAnim seq(w.get(), false);
    // Moves x from 0 to 100 in 100 ticks, so x equals the ticks run. The argument is a temporary,
    // so the sequence has to keep its own copy.
    seq.addAnimation(CPosAnim(a.get(), 0, 100, 0, 0, 100, false));
    seq.addAnimation(CPosAnim(b.get(), 0, 100, 0, 0, 100, false));
    manager->addAnimation(seq);
    EXPECT_EQ(pass(0), (Log{"seq:16", "a:16"}));
    EXPECT_EQ(pass(60), Log{});
    EXPECT_FLOAT_EQ(a->getGeom().x, 60);
    // 120 ticks have run: a stops at 100 and the 20 left over are dropped, so b starts from 0.
    EXPECT_EQ(pass(60), (Log{"a:17", "b:16"})) << "the next child begun at once";
    EXPECT_EQ(a->getGeom().x, 100);
    EXPECT_EQ(b->getGeom().x, 0) << "left-over ticks are not passed on";
    EXPECT_EQ(pass(60), Log{});
    EXPECT_FLOAT_EQ(b->getGeom().x, 60);
    EXPECT_EQ(pass(60), (Log{"b:17"}));
    EXPECT_EQ(manager->getNumAnimations(), 1u);
    EXPECT_EQ(pass(60), (Log{"seq:17"})) << "finishes in the pass after its last child ended";
    EXPECT_EQ(manager->getNumAnimations(), 0u);
}

TEST_F(CompositeAnims, LoopingSequenceBeginsItsFirstChildAgain)
{
    std::unique_ptr<CWidget> w = widget("seq"), a = widget("a"), b = widget("b");
    CSequenceAnim seq(w.get(), true);
    seq.addAnimation(CPosAnim(a.get(), 0, 100, 0, 0, 10, false));
    seq.addAnimation(CPosAnim(b.get(), 0, 100, 0, 0, 10, false));
    manager->addAnimation(seq);
    pass(0);
    EXPECT_EQ(pass(10), (Log{"a:17", "b:16"}));
    EXPECT_EQ(pass(10), (Log{"b:17"}));
    // The restarted a gets this pass's 10 ticks, its whole duration, so it begins and ends here
    // and b begins after it.
    EXPECT_EQ(pass(10), (Log{"a:16", "a:17", "b:16"})) << "restarted and run in the same pass";
    EXPECT_EQ(manager->getNumAnimations(), 1u);
}

TEST_F(CompositeAnims, SequenceWithoutChildrenFinishesEvenWhenLooping)
{
    std::unique_ptr<CWidget> w = widget("seq");
    manager->addAnimation(CSequenceAnim(w.get(), true));
    // With no child to wait for, looping would never end; begin and end both come in the first
    // pass.
    EXPECT_EQ(pass(10), (Log{"seq:16", "seq:17"}));
    EXPECT_EQ(manager->getNumAnimations(), 0u);
}

TEST_F(CompositeAnims, SequenceCopiesAreDeep)
{
    std::unique_ptr<CWidget> a = widget("a");
    {
        CSequenceAnim inner(nullptr, false);
        inner.addAnimation(CPosAnim(a.get(), 0, 10, 0, 0, 100, false));
        CSequenceAnim outer(nullptr, false);
        outer.addAnimation(inner);
        manager->addAnimation(outer);
        manager->addAnimation(outer);
    }
    pass(0);
    manager->run(50);
    // Half of 100 ticks over a distance of 10 gives 5. With a shared elapsed time the two copies
    // would have counted 100 ticks and reached 10.
    EXPECT_EQ(a->getGeom().x, 5) << "each copy has its own children and elapsed times";
    EXPECT_EQ(pass(50), (Log{"a:17", "a:17"}));
    // Each level of nesting needs one more pass: the inner sequences finish here, the outer ones
    // in the next. They have no widget, so nothing is logged.
    EXPECT_EQ(pass(0), Log{});
    EXPECT_EQ(pass(0), Log{}) << "the outer sequences finish";
    EXPECT_EQ(manager->getNumAnimations(), 0u);
}

} // namespace
