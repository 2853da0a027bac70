#pragma once

#include <cstddef>
#include <vector>

#include "gui/animation.h"

// Runs child animations one after another. When a child finishes it is ended
// and the next one begun in the same pass (left-over ticks are not passed
// on); the sequence finishes in the pass after its last child ended, or a
// looping one begins its first child again. Children notify their own notify
// widgets; the sequence's own events go to its own. A sequence without
// children finishes at its first run.
class CSequenceAnim : public IAnimation
{
public:
    CSequenceAnim(CWidget* target, bool cycle);
    // A deep copy with a fresh uid (unlike the other kinds' copies),
    // m_recursive false and the first child current.
    CSequenceAnim(const CSequenceAnim& other);
    ~CSequenceAnim() override;

    // Appends a clone of a as the next step.
    void addAnimation(const IAnimation& a);

    bool run(unsigned ticks) override;
    // Begins the first child, when there is one.
    void begin() override;
    // Leaves the running child as it is (not ended).
    void end() override;
    IAnimation* clone() const override;

    bool usesWidget(const CWidget* w) const override;
    void cancel() override;

private:
    CSequenceAnim& operator=(const CSequenceAnim&) = delete;

    bool m_cycle;
    // Owned.
    std::vector<IAnimation*> m_anims;
    // Index of the running child; m_anims.size() at the end.
    std::size_t m_current;
};
