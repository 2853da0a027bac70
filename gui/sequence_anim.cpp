/*
 * Plays owned child animations in order, with m_current as the index of the running one. begin
 * starts the first child, and run drives the current child, then ends it and begins its successor.
 * Handlers may cancel the sequence during any of these calls, so isCancelled is asked before the
 * children are used again.
 */
#include "gui/sequence_anim.h"

CSequenceAnim::CSequenceAnim(CWidget* target, bool cycle) : IAnimation(target), m_cycle(cycle), m_current(0) {}

CSequenceAnim::CSequenceAnim(const CSequenceAnim& other) : IAnimation(other), m_cycle(other.m_cycle), m_current(0)
{
    // Replaces the uid taken over by the base copy, so that clone and source can be told apart.
    m_uid = st_currentUid++;
    m_recursive = false;
    m_anims.reserve(other.m_anims.size());
    for (const IAnimation* a : other.m_anims)
        m_anims.push_back(a->clone());
}

CSequenceAnim::~CSequenceAnim()
{
    for (IAnimation* a : m_anims)
        delete a;
}

void CSequenceAnim::addAnimation(const IAnimation& a)
{
    m_anims.push_back(a.clone());
}

// Each call into a child may run handlers that drop this sequence (and so
// its children); after each one a cancelled sequence stops touching them.
bool CSequenceAnim::run(unsigned ticks)
{
    if (m_current >= m_anims.size()) {
        // The empty test also covers a looping sequence, for which m_anims[0] would not exist.
        if (!m_cycle || m_anims.empty())
            return false;
        m_current = 0;
        m_anims[0]->begin();
        if (isCancelled())
            return true;
    }
    IAnimation* child = m_anims[m_current];
    if (child->run(ticks) || isCancelled())
        return true;
    child->end();
    if (isCancelled())
        return true;
    ++m_current;
    if (m_current < m_anims.size())
        m_anims[m_current]->begin();
    return true;
}

void CSequenceAnim::begin()
{
    IAnimation::begin();
    m_current = 0;
    if (!isCancelled() && !m_anims.empty())
        m_anims[0]->begin();
}

void CSequenceAnim::end()
{
    m_current = m_anims.size();
    IAnimation::end();
}

IAnimation* CSequenceAnim::clone() const
{
    return new CSequenceAnim(*this);
}

bool CSequenceAnim::usesWidget(const CWidget* w) const
{
    if (IAnimation::usesWidget(w))
        return true;
    for (const IAnimation* a : m_anims) {
        if (a->usesWidget(w))
            return true;
    }
    return false;
}

void CSequenceAnim::cancel()
{
    // Passed on to the children, so that a nested sequence sees it in its own isCancelled tests.
    IAnimation::cancel();
    for (IAnimation* a : m_anims)
        a->cancel();
}
