/*
 * Drives the animation manager through its passes and checks who gets begun, run, ended and
 * deleted, and in which order. Tests hand it an animation, it works on a copy, and scripted copies
 * write each call into a log shared with the test, while hooks on widgets catch the begin and end
 * events. Many tests act from inside a handler or a run, since deleting, adding or throwing there
 * changes the list while it is being walked. Such tests rest on one rule: a dropped animation
 * leaves the list at once, but its object lives until the pass is over. Where the log is cleared
 * after adding, the begin lines are left out of the comparison.
 */
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/alpha_anim.h"
#include "gui/anim_manager.h"
#include "gui/animation.h"
#include "gui/pos_anim.h"
#include "gui/sequence_anim.h"
#include "gui/widget.h"
#include "gui/widget_tree.h"
#include "media/frame_sprite.h"
#include "tests/support/anim_hooks.h"

using QVX::CRect;

namespace
{

// Compared whole, so a call that is missing, extra or out of order fails the test.
typedef std::vector<std::string> Log;

// Logs "name.begin", "name.run(ticks)", "name.end" and "name.delete" (copies
// only), and finishes on its runs-th run; onRun, when set, is called in each run.
class ScriptedAnimation : public IAnimation
{
public:
    // The log is held by reference, so the manager's copies write to the test's own log, which has
    // to outlive them.
    ScriptedAnimation(CWidget* target, Log& log, const std::string& name, int runs)
        : IAnimation(target), m_log(log), m_name(name), m_runsLeft(runs)
    {
    }
    // Copies take over the runs left and the onRun of that moment. The originals are never run by
    // these tests, so every copy starts with the full count.
    ScriptedAnimation(const ScriptedAnimation& o)
        : IAnimation(o), m_log(o.m_log), m_name(o.m_name), m_runsLeft(o.m_runsLeft), m_copy(true), onRun(o.onRun)
    {
    }
    // Silent for the object a test built itself; otherwise a temporary passed to addAnimation
    // would log a delete at the end of that statement.
    ~ScriptedAnimation() override
    {
        if (m_copy)
            m_log.push_back(m_name + ".delete");
    }
    bool run(unsigned ticks) override
    {
        m_log.push_back(m_name + ".run(" + std::to_string(ticks) + ")");
        if (onRun)
            onRun();
        // Counted after onRun: with runs = 2 the first call leaves 1 and returns true, the second
        // leaves 0 and returns false, which means finished. The member is touched even when onRun
        // has deleted this animation from the manager, so the object must still exist here.
        return --m_runsLeft > 0;
    }
    void begin() override
    {
        // Logged before the base class acts, so this line comes ahead of anything a handler logs.
        m_log.push_back(m_name + ".begin");
        IAnimation::begin();
    }
    void end() override
    {
        // As in begin: an animation added by the end handler logs its begin after this line.
        m_log.push_back(m_name + ".end");
        IAnimation::end();
    }
    IAnimation* clone() const override { return new ScriptedAnimation(*this); }

private:
    Log& m_log;
    std::string m_name;
    int m_runsLeft;
    bool m_copy = false;

public:
    // Set it before adding the animation: the manager's copy has its own function and does not see
    // a later change to the original.
    std::function<void()> onRun;
};

// The caller owns the widget, unless it puts it in a tree that is deleted as a whole.
CWidget* makeWidget(CFrameSprite* sprite = nullptr)
{
    return new CWidget(CRect(0, 0, 10, 10), sprite, 0);
}

// Members are destroyed in reverse order, so w goes first, while the hook and the log that its
// remaining animations may still write to exist.
class AnimManager : public zvtest::AnimationTest
{
protected:
    Log log;
    zvtest::HandlerHook hook;
    std::unique_ptr<CWidget> w{makeWidget()};
};

// The result tells whether the list held something when the pass began, not whether something is
// left after it.
TEST_F(AnimManager, RunReportsWhetherThereWasAnythingToRun)
{
    EXPECT_FALSE(manager->run(10));
    manager->addAnimation(ScriptedAnimation(w.get(), log, "a", 1));
    EXPECT_TRUE(manager->run(10)) << "true although the only animation finished";
    EXPECT_EQ(log, (Log{"a.begin", "a.run(10)", "a.end", "a.delete"}));
    EXPECT_EQ(manager->getNumAnimations(), 0u);
    EXPECT_FALSE(manager->run(10));
}

TEST_F(AnimManager, UidsLookupsAndPositions)
{
    ScriptedAnimation a(w.get(), log, "a", 100);
    ScriptedAnimation b(nullptr, log, "b", 100);
    EXPECT_EQ(b.getUid(), a.getUid() + 1);

    EXPECT_EQ(manager->addAnimation(a), a.getUid());
    EXPECT_EQ(manager->addAnimation(b), b.getUid());
    // The list is now a, b, a. Deleting index 0 leaves b, a, and deleting by a's id then takes the
    // second copy, so only b, which has no target, remains.
    EXPECT_EQ(manager->addAnimation(a), a.getUid()) << "a second copy answers to the same id";
    EXPECT_EQ(manager->getNumAnimations(), 3u);
    EXPECT_EQ(manager->getAnimationById(a.getUid()), manager->getAnimation(0)) << "the first in list order";
    EXPECT_NE(manager->getAnimation(0), &a) << "the manager runs a copy";
    EXPECT_EQ(manager->getAnimation(1)->getTarget(), nullptr);
    EXPECT_EQ(manager->getAnimation(3), nullptr);
    EXPECT_EQ(manager->getAnimationById(b.getUid() + 1000), nullptr);
    EXPECT_TRUE(manager->isAnimated(w.get()));

    EXPECT_FALSE(manager->deleteAnimation(3));
    EXPECT_FALSE(manager->deleteAnimationById(b.getUid() + 1000));
    EXPECT_TRUE(manager->deleteAnimation(0));
    EXPECT_EQ(manager->getAnimation(0)->getUid(), b.getUid()) << "the others keep their order";
    EXPECT_TRUE(manager->deleteAnimationById(a.getUid()));
    EXPECT_FALSE(manager->isAnimated(w.get()));
    EXPECT_EQ(manager->getNumAnimations(), 1u);

    CSequenceAnim seq(w.get(), false);
    seq.m_recursive = true;
    // For a sequence the returned id is the only one that finds the copy; the original's id finds
    // nothing, and m_recursive is not carried over.
    const unsigned seqId = manager->addAnimation(seq);
    EXPECT_GT(seqId, seq.getUid()) << "a sequence's copy takes a fresh id";
    EXPECT_FALSE(manager->getAnimationById(seqId)->m_recursive);
    EXPECT_EQ(manager->getAnimationById(seq.getUid()), nullptr);
}

TEST_F(AnimManager, NotificationsGoToTheTargetOnlyAndNameTheRunningCopy)
{
    CWidget parent(CRect(0, 0, 100, 100), nullptr, 0);
    parent.addWidget(w.get(), "w");
    std::vector<SEvent> events;
    // A value the count cannot have here, so the 0 expected below proves that the handler ran.
    unsigned listedAtBegin = 99;
    hook.on(w.get(), EV_ANIM_BEGIN, [&](const SEvent& e) {
        events.push_back(e);
        listedAtBegin = manager->getNumAnimations();
        return true;
    });
    hook.on(w.get(), EV_ANIM_END, [&](const SEvent& e) {
        events.push_back(e);
        return true;
    });
    // An event passed on from the child to its parent would land here and fail the test.
    hook.on(&parent, EV_ANIM_BEGIN, [&](const SEvent&) { return ADD_FAILURE(), false; });
    hook.on(&parent, EV_ANIM_END, [&](const SEvent&) { return ADD_FAILURE(), false; });

    ScriptedAnimation a(w.get(), log, "a", 2);
    manager->addAnimation(a);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(listedAtBegin, 0u) << "begun before it is listed";
    // Kept for comparing addresses only: the second run ends and deletes the copy, so it must not
    // be dereferenced after that.
    IAnimation* copy = manager->getAnimation(0);
    manager->run(5);
    EXPECT_EQ(events.size(), 1u);
    manager->run(5);
    ASSERT_EQ(events.size(), 2u);

    const EvType types[] = {EV_ANIM_BEGIN, EV_ANIM_END};
    for (int i = 0; i < 2; ++i) {
        const SEvent& e = events[i];
        EXPECT_EQ(e.type, types[i]);
        EXPECT_EQ(e.event.type, SDL_USEREVENT);
        EXPECT_EQ(e.event.user.code, static_cast<int>(types[i]));
        EXPECT_EQ(e.event.user.data1, copy);
        EXPECT_EQ(e.event.user.data2, w.get());
        EXPECT_EQ(e.x, 0);
        EXPECT_EQ(e.y, 0);
        EXPECT_EQ(e.widget, w.get());
    }
    // The fixture owns w, so it leaves the tree before the local parent is destroyed.
    parent.removeWidget(w.get());
}

TEST_F(AnimManager, FinishedAnimationsAreEndedInListOrderAfterTheWalk)
{
    manager->addAnimation(ScriptedAnimation(w.get(), log, "a", 1));
    manager->addAnimation(ScriptedAnimation(w.get(), log, "b", 2));
    manager->addAnimation(ScriptedAnimation(w.get(), log, "c", 1));
    log.clear();
    // a and c finish on this run while b has one left. Each finished one is deleted right after
    // its own end, not after all the ends.
    manager->run(3);
    EXPECT_EQ(log, (Log{"a.run(3)", "b.run(3)", "c.run(3)", "a.end", "a.delete", "c.end", "c.delete"}));
    EXPECT_EQ(manager->getNumAnimations(), 1u);
}

TEST_F(AnimManager, AnimationsAddedDuringTheWalkRunInTheSamePass)
{
    ScriptedAnimation a(w.get(), log, "a", 100);
    a.onRun = [&] {
        // True only while a is alone, so b is added once.
        if (manager->getNumAnimations() == 1)
            manager->addAnimation(ScriptedAnimation(w.get(), log, "b", 100));
    };
    manager->addAnimation(a);
    log.clear();
    manager->run(7);
    EXPECT_EQ(log, (Log{"a.run(7)", "b.begin", "b.run(7)"}));
}

TEST_F(AnimManager, DeletingNeverEndsNorWritesTheFinalValue)
{
    // One signature for all four ways of deleting; each uses only the arguments it needs.
    const std::vector<std::pair<std::string, std::function<void(CAnimManagerNG*, CWidget*, unsigned)>>> deleters = {
        {"deleteAll", [](CAnimManagerNG* m, CWidget*, unsigned) { m->deleteAll(); }},
        {"deleteAnimation", [](CAnimManagerNG* m, CWidget*, unsigned) { EXPECT_TRUE(m->deleteAnimation(0)); }},
        {"deleteAnimationById",
         [](CAnimManagerNG* m, CWidget*, unsigned id) { EXPECT_TRUE(m->deleteAnimationById(id)); }},
        {"clearAllWithTarget", [](CAnimManagerNG* m, CWidget* t, unsigned) { m->clearAllWithTarget(t); }},
    };
    int ends = 0;
    hook.on(w.get(), EV_ANIM_END, [&](const SEvent&) { return ++ends, true; });
    for (const auto& d : deleters) {
        // Back to 0, so that the 15 left by the previous round cannot satisfy this one's check.
        w->setPosicion(0, 0);
        const unsigned id = manager->addAnimation(CPosAnim(w.get(), 10, 20, 10, 20, 100, false));
        // Halfway through 100 ticks from 10 to 20, x is 10 + 10 * 50 / 100 = 15; a deletion that
        // wrote the final value would leave 20.
        manager->run(50);
        d.second(manager, w.get(), id);
        EXPECT_EQ(manager->getNumAnimations(), 0u) << d.first;
        EXPECT_EQ(w->getGeom().x, 15) << d.first;
        EXPECT_EQ(ends, 0) << d.first;
    }
}

TEST_F(AnimManager, DestroyingAWidgetDropsWhatAnimatesItAndKeepsTheRest)
{
    CWidget* other = makeWidget();
    manager->addAnimation(CPosAnim(w.get(), 0, 1, 0, 1, 100, true));
    manager->addAnimation(CPosAnim(other, 0, 1, 0, 1, 100, true));
    CSequenceAnim seq(w.get(), true);
    seq.addAnimation(CPosAnim(other, 0, 1, 0, 1, 100, false));
    manager->addAnimation(seq);
    // Three are listed: one on w, one on other, and the sequence on w with a child on other. The
    // last two go.
    delete other;
    ASSERT_EQ(manager->getNumAnimations(), 1u) << "the sequence with a child on it goes too";
    EXPECT_EQ(manager->getAnimation(0)->getTarget(), w.get());
    EXPECT_TRUE(manager->run(10));
}

// The usual case: a fade-out whose end handler deletes the dialog it faded,
// while other animations of the dialog (and its children) finished in the
// same pass or are still running.
TEST_F(AnimManager, EndHandlerDeletingItsDialogDropsTheDialogsOtherAnimations)
{
    CWidget* dialog = makeWidget(new CFrameSprite());
    dialog->setSpriteOwner(true);
    CWidget* button = makeWidget();
    dialog->addWidget(button, "ok");
    CWidget* other = w.get();
    hook.on(dialog, EV_ANIM_END, [&](const SEvent& e) {
        EXPECT_EQ(e.event.user.data2, dialog);
        SWidgetTreeDeleter()(dialog);
        // Lets the test see that the handler ran, and keeps the freed pointer from being used.
        dialog = nullptr;
        return true;
    });
    // With a duration of 0 it finishes in the first pass, and being first in the list it is ended
    // first, before the dialog's other finished animation.
    CAlphaAnim fade(dialog, 255, 0, 0);
    fade.m_recursive = true;
    manager->addAnimation(fade);
    manager->addAnimation(ScriptedAnimation(dialog, log, "dialogFinished", 1));
    manager->addAnimation(ScriptedAnimation(button, log, "buttonFinished", 1));
    // Still running after 10 of its 1000 ticks, so it covers an animation dropped without having
    // finished.
    manager->addAnimation(CPosAnim(dialog, 0, 5, 0, 5, 1000, true));
    manager->addAnimation(ScriptedAnimation(other, log, "other", 1));
    log.clear();

    EXPECT_TRUE(manager->run(10));
    EXPECT_EQ(dialog, nullptr);
    EXPECT_EQ(log, (Log{"dialogFinished.run(10)", "buttonFinished.run(10)", "other.run(10)", "other.end",
                        "other.delete", "dialogFinished.delete", "buttonFinished.delete"}))
        << "the dropped ones are neither ended nor deleted before the pass is over";
    EXPECT_EQ(manager->getNumAnimations(), 0u);
}

TEST_F(AnimManager, HandlersDeletingAnimationsDuringThePass)
{
    // An end handler empties the manager: the next finished animation is not
    // ended, and an animation added by the handler afterwards survives.
    hook.on(w.get(), EV_ANIM_END, [&](const SEvent&) {
        manager->deleteAll();
        EXPECT_EQ(manager->getNumAnimations(), 0u);
        // It has no target, so its events do not reach this hook. The walk is already over, so it
        // is begun but not run in this pass.
        manager->addAnimation(ScriptedAnimation(nullptr, log, "late", 5));
        return true;
    });
    manager->addAnimation(ScriptedAnimation(w.get(), log, "a", 1));
    manager->addAnimation(ScriptedAnimation(nullptr, log, "b", 1));
    manager->addAnimation(ScriptedAnimation(nullptr, log, "c", 5));
    log.clear();
    manager->run(1);
    EXPECT_EQ(log,
              (Log{"a.run(1)", "b.run(1)", "c.run(1)", "a.end", "late.begin", "a.delete", "b.delete", "c.delete"}));
    ASSERT_EQ(manager->getNumAnimations(), 1u);
    EXPECT_EQ(manager->getAnimation(0)->getTarget(), nullptr);
}

TEST_F(AnimManager, AnAnimationDeletingItselfOrALaterOneInItsRun)
{
    ScriptedAnimation a(nullptr, log, "a", 100);
    ScriptedAnimation b(nullptr, log, "b", 100);
    const unsigned aId = a.getUid(), bId = b.getUid();
    a.onRun = [&] {
        // The ids of the originals work because these copies keep them. b comes later in the list
        // and is skipped by the walk; a is still inside its own run, so its object has to stay.
        EXPECT_TRUE(manager->deleteAnimationById(bId));
        EXPECT_TRUE(manager->deleteAnimationById(aId));
        EXPECT_EQ(manager->getAnimationById(aId), nullptr);
    };
    manager->addAnimation(a);
    manager->addAnimation(b);
    log.clear();
    manager->run(4);
    EXPECT_EQ(log, (Log{"a.run(4)", "a.delete", "b.delete"})) << "b is not run, a not ended";
    EXPECT_EQ(manager->getNumAnimations(), 0u);
}

TEST_F(AnimManager, SequenceChildHandlerDestroyingTheNextChildsTarget)
{
    CWidget* next = makeWidget();
    CSequenceAnim seq(w.get(), false);
    seq.addAnimation(CPosAnim(w.get(), 0, 1, 0, 1, 10, false));
    seq.addAnimation(CPosAnim(next, 0, 1, 0, 1, 10, false));
    int ends = 0;
    // Both the first child and the sequence have w as target, so this hook would count the end of
    // either; a second call would also delete next twice.
    hook.on(w.get(), EV_ANIM_END, [&](const SEvent&) {
        ++ends;
        delete next;
        return true;
    });
    manager->addAnimation(seq);
    EXPECT_TRUE(manager->run(20));
    EXPECT_EQ(ends, 1) << "the first child's end, not the sequence's";
    EXPECT_EQ(manager->getNumAnimations(), 0u);
}

TEST_F(AnimManager, BeginHandlerDestroyingTheTargetCancelsTheNewAnimation)
{
    CWidget* doomed = makeWidget();
    hook.on(doomed, EV_ANIM_BEGIN, [&](const SEvent&) {
        delete doomed;
        return true;
    });
    const CPosAnim pos(doomed, 1, 2, 1, 2, 100, false);
    // The id is returned even though the animation was cancelled, so a returned id does not prove
    // that anything is listed.
    EXPECT_EQ(manager->addAnimation(pos), pos.getUid());
    EXPECT_EQ(manager->getNumAnimations(), 0u);
}

TEST_F(AnimManager, AThrowingHandlerLeavesTheManagerUsable)
{
    // The return type is spelled out because a body that only throws would be deduced as void, and
    // the hook needs a bool.
    hook.on(w.get(), EV_ANIM_END, [&](const SEvent&) -> bool { throw std::runtime_error("handler"); });
    manager->addAnimation(ScriptedAnimation(w.get(), log, "a", 1));
    manager->addAnimation(ScriptedAnimation(nullptr, log, "b", 5));
    EXPECT_THROW(manager->run(1), std::runtime_error);
    // The finished a is gone although its end threw; b, with four runs left, stays.
    EXPECT_EQ(manager->getNumAnimations(), 1u);
    manager->deleteAll();
    EXPECT_EQ(manager->getNumAnimations(), 0u) << "not left inside a pass";
}

TEST_F(AnimManager, RunFromInsideAPassDoesNothing)
{
    ScriptedAnimation a(nullptr, log, "a", 100);
    // False here although the list is not empty. A nested walk would run a again and leave an
    // "a.run(1)" in the log.
    a.onRun = [&] { EXPECT_FALSE(manager->run(1)); };
    manager->addAnimation(a);
    log.clear();
    manager->run(2);
    EXPECT_EQ(log, (Log{"a.run(2)"}));
}

} // namespace
