/*
 * Runs the label, number and progress animations and checks the text or progress they leave
 * behind. A test adds an animation to the manager, where the start value shows at once, then
 * advances time with run and reads the widget back. The argument of run is added to the time
 * already passed, so expected values belong to the running total. A finished animation leaves the
 * manager, while a looping one that can step stays.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "gui/label.h"
#include "gui/label_anim.h"
#include "gui/number_anim.h"
#include "gui/progress_anim.h"
#include "gui/progress_bar.h"
#include "tests/support/anim_hooks.h"

using QVX::CRect;

// Without a window: labels have no registered font and render nothing; the
// progress bar has no sprite.
namespace
{

class TextAnims : public zvtest::AnimationTest
{
protected:
    std::unique_ptr<CLabel> label(const std::string& text)
    {
        const SDL_Color black = {0, 0, 0, 0};
        return std::unique_ptr<CLabel>(
            new CLabel(CRect(0, 0, 100, 20), text, "no-such-font", black, 0, CLabel::ELA_LEFT, CLabel::ELV_TOP));
    }

    std::unique_ptr<CProgressBar> bar{new CProgressBar(CRect(0, 0, 100, 10), nullptr, 0, CProgressBar::OR_RIGHT)};
};

TEST_F(TextAnims, LabelRevealsItsTextAByteAtATime)
{
    std::unique_ptr<CLabel> l = label("abcd");
    manager->addAnimation(CLabelAnim(l.get(), 100, false));
    EXPECT_EQ(l->getText(), " ");
    // The ticks add up to 50, 100, 250 and 399 ms; at 100 ms a byte, the last is 1 ms short of the
    // whole text.
    const struct {
        unsigned ticks;
        const char* text;
    } steps[] = {{50, " "}, {50, "a"}, {150, "ab"}, {149, "abc"}};
    for (const auto& s : steps) {
        manager->run(s.ticks);
        EXPECT_EQ(l->getText(), s.text) << "after +" << s.ticks;
    }
    EXPECT_EQ(manager->getNumAnimations(), 1u);
    manager->run(1);
    EXPECT_EQ(manager->getNumAnimations(), 0u) << "finished at 400 ms";
    EXPECT_EQ(l->getText(), "abcd");

    // Each accented letter takes two bytes, so the first step shows half of one. The second escape
    // ends at t because t is no hex digit; a letter from a to f there would be read as part of it.
    l->setText("\xc3\xa9t\xc3\xa9");
    manager->addAnimation(CLabelAnim(l.get(), 10, false));
    manager->run(10);
    EXPECT_EQ(l->getText(), "\xc3") << "bytes, not characters";
}

TEST_F(TextAnims, LoopingLabelKeepsTheWholeTextOneMoreStep)
{
    std::unique_ptr<CLabel> l = label("ab");
    manager->addAnimation(CLabelAnim(l.get(), 100, true));
    manager->run(250);
    EXPECT_EQ(l->getText(), "ab");
    manager->run(50);
    EXPECT_EQ(l->getText(), " ") << "period 300";
    // The total is now 3400 ms, which is 11 periods of 300 and 100 more, enough for one byte.
    manager->run(3100);
    EXPECT_EQ(l->getText(), "a");
    EXPECT_EQ(manager->getNumAnimations(), 1u);
}

TEST_F(TextAnims, NumberCountsInsideItsFormat)
{
    std::unique_ptr<CLabel> l = label("");
    manager->addAnimation(CNumberAnim(l.get(), 0, 100, 1000, "# points"));
    EXPECT_EQ(l->getText(), "0 points");
    manager->run(500);
    EXPECT_EQ(l->getText(), "50 points");
    manager->run(500);
    EXPECT_EQ(l->getText(), "100 points");
    EXPECT_EQ(manager->getNumAnimations(), 0u);

    manager->addAnimation(CNumberAnim(l.get(), 0, -7, 1000, "#"));
    manager->run(500);
    EXPECT_EQ(l->getText(), "-3") << "-3.5 truncated toward zero";

    // Just the first mark is replaced, and a format without one comes back unchanged.
    EXPECT_EQ(CNumberAnim::replace(-12, "x#y#"), "x-12y#");
    EXPECT_EQ(CNumberAnim::replace(5, "none"), "none");
}

TEST_F(TextAnims, ProgressMovesTheBarWhichClamps)
{
    manager->addAnimation(CProgressAnim(bar.get(), -50, 150, 1000, false));
    EXPECT_EQ(bar->getProgress(), 0);
    manager->run(500);
    EXPECT_EQ(bar->getProgress(), 50);
    // At 900 ms the value is -50 + 200 * 0.9 = 130, which the bar holds at 100.
    manager->run(400);
    EXPECT_EQ(bar->getProgress(), 100);
    manager->run(100);
    EXPECT_EQ(manager->getNumAnimations(), 0u);
    EXPECT_EQ(bar->getProgress(), 100);

    manager->addAnimation(CProgressAnim(bar.get(), 0, 100, 1000, true));
    manager->run(1250);
    EXPECT_EQ(bar->getProgress(), 25);
    EXPECT_EQ(manager->getNumAnimations(), 1u);
}

TEST_F(TextAnims, ProgressWithoutATargetThrows)
{
    try {
        // The null check is in the constructor, so no manager is needed; CLabelAnim, in the next
        // test, accepts a null target.
        CProgressAnim a(nullptr, 0, 100, 10, false);
        ADD_FAILURE();
    } catch (const CException& e) {
        EXPECT_EQ(e.obtenerCodigo(), -1);
        EXPECT_STREQ(e.what(), "CProgressAni Target is null\n");
    }
}

// Targets of the wrong kind, no label at all, and loops that cannot step:
// each finishes at its first run and writes nothing.
TEST_F(TextAnims, AnimationsThatCannotRunFinishAtOnce)
{
    std::unique_ptr<CLabel> l = label("text");
    CWidget plain(CRect(0, 0, 10, 10), nullptr, 0);
    int ended = 0;
    // Declared after plain and ended, so it is destroyed before the widget and the counter its
    // handler uses.
    zvtest::HandlerHook hook;
    hook.on(&plain, EV_ANIM_END, [&](const SEvent&) { return ++ended, true; });
    const std::unique_ptr<IAnimation> cases[] = {
        std::unique_ptr<IAnimation>(new CNumberAnim(&plain, 0, 10, 100, "#")),
        std::unique_ptr<IAnimation>(new CNumberAnim(bar.get(), 0, 10, 100, "#")),
        std::unique_ptr<IAnimation>(new CProgressAnim(&plain, 0, 10, 100, true)),
        std::unique_ptr<IAnimation>(new CProgressAnim(l.get(), 0, 10, 100, true)),
        std::unique_ptr<IAnimation>(new CLabelAnim(nullptr, 10, true)),
        std::unique_ptr<IAnimation>(new CLabelAnim(l.get(), 0, true)),
        std::unique_ptr<IAnimation>(new CProgressAnim(bar.get(), 0, 10, 0, true)),
    };
    for (const auto& a : cases) {
        // Each animation runs alone, so a count of zero says that this very one has finished.
        manager->addAnimation(*a);
        manager->run(10);
        EXPECT_EQ(manager->getNumAnimations(), 0u);
    }
    EXPECT_EQ(ended, 2) << "the ones on the plain widget still notify";
    EXPECT_EQ(l->getText(), "text") << "the zero-step label ends on its whole text";
    // The last case has a duration of zero and still leaves its end value on the bar.
    EXPECT_EQ(bar->getProgress(), 10);
}

} // namespace
