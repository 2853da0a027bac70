/*
 * Drives the alpha, position, rotation, zoom and oscillation animations with fixed time steps and
 * reads the results back from one widget and its sprite. Most tests hand an animation to the
 * manager, which begins it on adding, advances it by the milliseconds given to run(), and ends and
 * drops it once its time is up. Two tests call begin(), run() and end() by hand, to tell apart
 * what each of them writes. The handlers set up in the fixture record the begin and end events in
 * order, which shows that a looping animation begins but does not end by itself.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/alpha_anim.h"
#include "gui/oscil_anim.h"
#include "gui/pos_anim.h"
#include "gui/rotate_anim.h"
#include "gui/widget.h"
#include "gui/zoom_anim.h"
#include "media/frame_sprite.h"
#include "tests/support/anim_hooks.h"

using QVX::CRect;

namespace
{

// A widget at (100, 50) whose sprite has no image: alpha and rotation can be
// read back without a window.
class InterpolatingAnims : public zvtest::AnimationTest
{
protected:
    InterpolatingAnims()
    {
        // The sprite is created inline in the member initialiser and no other pointer to it is
        // kept, so the widget is made its owner.
        w->setSpriteOwner(true);
        // The comma expression records the event and then yields true as the handler's result,
        // since push_back returns nothing.
        hook.on(w.get(), EV_ANIM_BEGIN, [this](const SEvent&) { return events.push_back("begin"), true; });
        hook.on(w.get(), EV_ANIM_END, [this](const SEvent&) { return events.push_back("end"), true; });
    }

    float spriteAngle() const { return w->getSprite()->getRotation(); }

    // Declared before the widget it listens to, so it is destroyed after that widget.
    zvtest::HandlerHook hook;
    std::unique_ptr<CWidget> w{new CWidget(CRect(100, 50, 40, 20), new CFrameSprite(), 0)};
    std::vector<std::string> events;
};

TEST_F(InterpolatingAnims, AlphaFadesAndTruncatesTowardZero)
{
    // The animation passed in is a temporary that is gone after this statement, so the later runs
    // cannot depend on the caller's object.
    manager->addAnimation(CAlphaAnim(w.get(), 255, 0, 1000));
    EXPECT_EQ(w->getAlpha(), 255);
    manager->run(500);
    EXPECT_EQ(w->getAlpha(), 127) << "127.5 truncated";
    EXPECT_EQ(w->getSprite()->getAlpha(), 127);
    // Elapsed is now 999 of 1000: 255 * 0.001 = 0.255. The animation is still alive here, and the
    // next millisecond ends it.
    manager->run(499);
    EXPECT_EQ(w->getAlpha(), 0) << "0.255 truncated";
    manager->run(1);
    EXPECT_EQ(manager->getNumAnimations(), 0u);
    EXPECT_EQ(w->getAlpha(), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "end"}));

    // The first fade left alpha at 0, so reading 10 before any run can only come from begin().
    manager->addAnimation(CAlphaAnim(w.get(), 10, 20, 1000));
    EXPECT_EQ(w->getAlpha(), 10) << "begin writes the start value";
    manager->run(250);
    EXPECT_EQ(w->getAlpha(), 12) << "12.5 truncated";
}

TEST_F(InterpolatingAnims, RecursiveAlphaReachesTheSubtree)
{
    CWidget* child = new CWidget(CRect(0, 0, 5, 5), new CFrameSprite(), 0);
    child->setSpriteOwner(true);
    w->addWidget(child, "child");
    // Recursion is off unless asked for: flat sets the parent to 0 and leaves the child at 255,
    // while deep takes both along.
    CAlphaAnim flat(w.get(), 0, 200, 100);
    CAlphaAnim deep(w.get(), 0, 100, 100);
    deep.m_recursive = true;

    manager->addAnimation(flat);
    EXPECT_EQ(w->getAlpha(), 0);
    EXPECT_EQ(child->getAlpha(), 255);
    // Removes flat first, otherwise two animations would write the parent's alpha in the same run.
    manager->deleteAll();
    manager->addAnimation(deep);
    manager->run(50);
    EXPECT_EQ(child->getAlpha(), 50);
    manager->run(50);
    EXPECT_EQ(child->getAlpha(), 100);
    w->destroyAllWidgets();
}

TEST_F(InterpolatingAnims, PositionMovesInAStraightLineAndLoopsAsASawTooth)
{
    // Arguments: x1, x2, y1, y2.
    CPosAnim once(w.get(), 0, 100, 10, 30, 1000, false);
    manager->addAnimation(once);
    EXPECT_EQ(w->getGeom(), CRect(0, 10, 40, 20));
    // A quarter of the time gives x = 0 + 100 * 0.25 = 25 and y = 10 + 20 * 0.25 = 15. Width and
    // height are not touched.
    manager->run(250);
    EXPECT_EQ(w->getGeom(), CRect(25, 15, 40, 20));
    manager->run(5000);
    EXPECT_EQ(w->getGeom(), CRect(100, 30, 40, 20)) << "the end value from end()";
    EXPECT_EQ(manager->getNumAnimations(), 0u);

    manager->addAnimation(CPosAnim(w.get(), 0, 100, 10, 30, 1000, true));
    EXPECT_TRUE(manager->run(2500));
    EXPECT_EQ(manager->getNumAnimations(), 1u);
    EXPECT_EQ(w->getGeom(), CRect(50, 20, 40, 20)) << "t = 0.5 after wrapping twice";
    // Elapsed reaches 3000, an exact multiple of the duration. That counts as the start of a new
    // lap, so the position is (0, 10) and not the end value (100, 30).
    manager->run(500);
    EXPECT_EQ(w->getGeom(), CRect(0, 10, 40, 20)) << "back at the start";
    // The second "begin" belongs to the looping animation. Wrapping around sends no event, so no
    // "end" follows it.
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "end", "begin"}));
}

TEST_F(InterpolatingAnims, OverrunOfANonLoopingAnimationWritesNothingItself)
{
    // Driven without a manager, because the manager calls end() in the same pass as the last run
    // and would hide the value in between. Here 50 + 60 = 110 passes the duration of 100: run()
    // returns false and x stays at 50 until end() writes 100.
    CPosAnim pos(w.get(), 0, 100, 0, 100, 100, false);
    pos.begin();
    EXPECT_TRUE(pos.run(50));
    EXPECT_FALSE(pos.run(60));
    EXPECT_EQ(w->getGeom().x, 50) << "the run that finishes leaves the last value";
    pos.end();
    EXPECT_EQ(w->getGeom().x, 100);
}

TEST_F(InterpolatingAnims, RotationTurnsTheSpriteNotTheWidget)
{
    manager->addAnimation(CRotateAnim(w.get(), 90, -90, 400, false));
    EXPECT_EQ(spriteAngle(), 90);
    // 90 - 180 * 100 / 400 = 45. The angle is read from the sprite, and the widget's own angle
    // stays 0 throughout.
    manager->run(100);
    EXPECT_EQ(spriteAngle(), 45);
    manager->run(300);
    EXPECT_EQ(spriteAngle(), -90);
    EXPECT_EQ(w->getAngle(), 0);

    manager->addAnimation(CRotateAnim(w.get(), 0, 360, 1000, true));
    manager->run(1250);
    EXPECT_EQ(spriteAngle(), 90);
    EXPECT_EQ(manager->getNumAnimations(), 1u);
}

TEST_F(InterpolatingAnims, OscillationSwingsOneAxisAndRereadsTheOther)
{
    // The swing follows a cosine around the position held at construction: y = 50 + 10 * cos(2 *
    // pi * t / 1000). That gives 60 at t = 0, 40 at 500 and 50 at 750.
    COscilAnim alongY(w.get(), 10, 1000, COscilAnim::AXIS_Y, true);
    // Moved after construction: the swing stays about (100, 50).
    w->setPosicion(0, 0);
    manager->addAnimation(alongY);
    EXPECT_EQ(w->getGeom().y, 0) << "begin writes nothing";
    manager->run(0);
    EXPECT_EQ(w->getGeom().y, 60) << "full amplitude at elapsed 0";
    w->setPosicion(7, w->getGeom().y);
    manager->run(500);
    EXPECT_FLOAT_EQ(w->getGeom().y, 40);
    EXPECT_EQ(w->getGeom().x, 7) << "x set by others is kept";
    manager->run(250);
    // A tolerance is needed because the cosine of three quarters of a turn is not exactly 0 in
    // floating point.
    EXPECT_NEAR(w->getGeom().y, 50, 1e-4);
    // Elapsed is now 2000, two whole periods, so y is back at the top of the swing.
    manager->run(1250);
    EXPECT_NEAR(w->getGeom().y, 60, 1e-4) << "looped";
    // The looping swing would go on writing y and spoil the check for 33 below, and the count
    // would not drop to 0.
    manager->deleteAll();

    w->setPosicion(100, 50);
    // Built while the widget is at (100, 50), so x swings around 100. With amplitude -4 it starts
    // at 96 and reaches 100 + 4 = 104 after half a period. The y of 33 set afterwards survives
    // because only x is driven.
    COscilAnim alongX(w.get(), -4, 200, COscilAnim::AXIS_X, false);
    w->setPosicion(100, 33);
    manager->addAnimation(alongX);
    manager->run(100);
    EXPECT_FLOAT_EQ(w->getGeom().x, 104);
    EXPECT_EQ(w->getGeom().y, 33);
    manager->run(100);
    EXPECT_EQ(manager->getNumAnimations(), 0u) << "one period when not looping";
}

TEST_F(InterpolatingAnims, OscillationWithoutATargetThrows)
{
    // Read before the attempt: the counter moves on by one even though the constructor throws and
    // no animation comes to exist.
    const unsigned next = IAnimation::st_currentUid;
    try {
        COscilAnim a(nullptr, 1, 100, COscilAnim::AXIS_X, true);
        ADD_FAILURE();
    } catch (const CException& e) {
        EXPECT_EQ(e.obtenerCodigo(), -13);
        EXPECT_STREQ(e.what(), "COscilAnim:: No target widget !\n");
    }
    EXPECT_EQ(IAnimation::st_currentUid, next + 1) << "the uid is not given back";
}

// Each kind given a widget it cannot animate (none, no sprite, no image)
// finishes at its first run and writes nothing.
TEST_F(InterpolatingAnims, TargetsThatCannotBeAnimatedFinishAtOnce)
{
    CWidget bare(CRect(3, 4, 10, 10), nullptr, 0);
    struct Case {
        const char* name;
        std::function<IAnimation*()> make;
    };
    // The duration is 1000 and most cases loop, so being finished after 10 ms can only be due to
    // the target. The fixture's widget serves as the one without an image. Oscillation is absent
    // because it throws without a target.
    const std::vector<Case> cases = {
        {"alpha without target", [] { return new CAlphaAnim(nullptr, 0, 100, 1000); }},
        {"position without target", [] { return new CPosAnim(nullptr, 0, 1, 0, 1, 1000, true); }},
        {"zoom without target", [] { return new CZoomAnim(nullptr, 1, 2, 1, 2, 1000, true); }},
        {"rotation without target", [] { return new CRotateAnim(nullptr, 0, 90, 1000, true); }},
        {"zoom without sprite", [&] { return new CZoomAnim(&bare, 1, 2, 1, 2, 1000, true); }},
        {"zoom without image", [&] { return new CZoomAnim(w.get(), 1, 2, 1, 2, 1000, true); }},
        {"rotation without sprite", [&] { return new CRotateAnim(&bare, 0, 90, 1000, true); }},
    };
    for (const Case& c : cases) {
        // The factory returns a bare pointer, and this owner frees it at the end of each pass.
        std::unique_ptr<IAnimation> a(c.make());
        manager->addAnimation(*a);
        manager->run(10);
        EXPECT_EQ(manager->getNumAnimations(), 0u) << c.name;
    }
    EXPECT_EQ(bare.getGeom(), CRect(3, 4, 10, 10));
    EXPECT_EQ(w->getGeom(), CRect(100, 50, 40, 20));
    EXPECT_EQ(spriteAngle(), 0);
}

// Duration (or period) 0: finished at the first run, looping or not, with the
// start value from begin() and the end value from end() in one pass.
TEST_F(InterpolatingAnims, ZeroDurationFinishesAtOnceEvenWhenLooping)
{
    struct Case {
        const char* name;
        std::function<IAnimation*()> make;
        std::function<bool()> atEnd;
    };
    // Each case ends on values the previous ones did not leave behind, for example x = 5 after x =
    // 2, so a stale result cannot pass. Oscillation has no end value to compare, so its check just
    // returns true and only the events and the count matter.
    const std::vector<Case> cases = {
        {"alpha", [&] { return new CAlphaAnim(w.get(), 0, 77, 0); }, [&] { return w->getAlpha() == 77; }},
        {"position", [&] { return new CPosAnim(w.get(), 1, 2, 3, 4, 0, false); },
         [&] { return w->getGeom().x == 2 && w->getGeom().y == 4; }},
        {"looping position", [&] { return new CPosAnim(w.get(), 1, 5, 3, 6, 0, true); },
         [&] { return w->getGeom().x == 5 && w->getGeom().y == 6; }},
        {"looping rotation", [&] { return new CRotateAnim(w.get(), 1, 33, 0, true); },
         [&] { return spriteAngle() == 33; }},
        {"looping oscillation", [&] { return new COscilAnim(w.get(), 5, 0, COscilAnim::AXIS_X, true); },
         [] { return true; }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<IAnimation> a(c.make());
        // The list is shared by all cases, and without clearing it the pairs would pile up.
        events.clear();
        manager->addAnimation(*a);
        EXPECT_TRUE(manager->run(0)) << c.name;
        EXPECT_EQ(manager->getNumAnimations(), 0u) << c.name;
        EXPECT_TRUE(c.atEnd()) << c.name;
        EXPECT_EQ(events, (std::vector<std::string>{"begin", "end"})) << c.name;
    }
}

TEST_F(InterpolatingAnims, ClonesKeepEveryFieldAndTheUid)
{
    CPosAnim pos(w.get(), 0, 100, 0, 0, 100, false);
    pos.m_recursive = true;
    pos.begin();
    pos.run(30);
    // The copy is taken 30 ms in and is run without begin(). 30 + 20 = 50 of 100 puts x at 50,
    // while a copy starting from zero would give 20.
    std::unique_ptr<IAnimation> copy(pos.clone());
    EXPECT_EQ(copy->getUid(), pos.getUid());
    EXPECT_TRUE(copy->m_recursive);
    copy->run(20);
    EXPECT_EQ(w->getGeom().x, 50) << "the elapsed time was copied";
}

} // namespace
