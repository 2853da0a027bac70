/*
 * Owns the running animations and takes each through its life: addAnimation() clones and begins
 * it, run() advances it and ends it when finished. Handlers called on the way may come back into
 * the manager, so during a pass remove() only marks an animation as cancelled and sweep() frees it
 * afterwards. The other methods therefore skip cancelled entries.
 */
#include "gui/anim_manager.h"

#include <algorithm>
#include <memory>

#include "gui/animation.h"
#include "media/screen.h"

CAnimManagerNG* CAnimManagerNG::m_instance = nullptr;

CAnimManagerNG* CAnimManagerNG::getInstance()
{
    if (m_instance == nullptr)
        m_instance = new CAnimManagerNG();
    return m_instance;
}

CAnimManagerNG::~CAnimManagerNG()
{
    for (IAnimation* a : m_animations)
        delete a;
}

unsigned CAnimManagerNG::addAnimation(const IAnimation& a)
{
    std::unique_ptr<IAnimation> copy(a.clone());
    // Until begin() returns the copy is not in m_animations, so this entry is how
    // clearAllWithTarget() reaches it when a handler destroys one of its widgets.
    m_beginning.push_back(copy.get());
    try {
        copy->begin();
    } catch (...) {
        m_beginning.erase(std::find(m_beginning.begin(), m_beginning.end(), copy.get()));
        throw;
    }
    // Looked up again by address, since begin() handlers may have added animations and changed
    // this vector meanwhile.
    m_beginning.erase(std::find(m_beginning.begin(), m_beginning.end(), copy.get()));
    // Read before release() empties the pointer. A clone made with the base copy constructor has
    // its prototype's uid, so adding one prototype twice lists two animations with the same uid.
    const unsigned uid = copy->getUid();
    // A handler of the begin notification destroyed a widget it uses.
    if (!copy->isCancelled())
        m_animations.push_back(copy.release());
    return uid;
}

bool CAnimManagerNG::run(int ticks)
{
    if (m_inPass || m_animations.empty())
        return false;
    // A running animation changes what is shown.
    CScreen::getInstance()->invalidate();
    // Ends the pass, also when a handler throws, and frees what it cancelled.
    struct SPass {
        explicit SPass(CAnimManagerNG& manager) : m(manager) { m.m_inPass = true; }
        ~SPass()
        {
            m.m_inPass = false;
            m.sweep();
        }
        CAnimManagerNG& m;
    } pass(*this);

    // Nothing is unlinked during the walk, so the iterators stay valid and
    // animations appended by handlers are reached in this pass.
    std::vector<std::list<IAnimation*>::iterator> finished;
    for (auto it = m_animations.begin(); it != m_animations.end(); ++it) {
        IAnimation* a = *it;
        if (a->isCancelled())
            continue;
        // The second test matters when a handler called from run() cancels this very animation: it
        // must not be ended then.
        if (!a->run(static_cast<unsigned>(ticks)) && !a->isCancelled())
            finished.push_back(it);
    }

    for (auto it : finished) {
        // Dropped by a handler of an earlier end(): its widgets may be gone.
        if ((*it)->isCancelled())
            continue;
        // Unlinked before end(), so its handlers no longer find this animation, and freed even if
        // end() throws. Erasing from a std::list leaves the other stored iterators valid. What
        // these handlers add comes after the walk above and is first run by the next call.
        std::unique_ptr<IAnimation> a(*it);
        m_animations.erase(it);
        a->end();
    }
    return true;
}

void CAnimManagerNG::sweep()
{
    for (auto it = m_animations.begin(); it != m_animations.end();) {
        if ((*it)->isCancelled()) {
            delete *it;
            it = m_animations.erase(it);
        } else {
            ++it;
        }
    }
}

// Returns the next position in both cases, so a loop can go on in the same way whether the entry
// was freed or only cancelled.
std::list<IAnimation*>::iterator CAnimManagerNG::remove(std::list<IAnimation*>::iterator it)
{
    if (m_inPass) {
        (*it)->cancel();
        return ++it;
    }
    delete *it;
    return m_animations.erase(it);
}

IAnimation* CAnimManagerNG::getAnimation(unsigned index)
{
    for (IAnimation* a : m_animations) {
        if (a->isCancelled())
            continue;
        // Positions count live entries only: with A, a cancelled B and C in the list, index 1 is
        // C.
        if (index == 0)
            return a;
        --index;
    }
    return nullptr;
}

IAnimation* CAnimManagerNG::getAnimationById(unsigned id)
{
    for (IAnimation* a : m_animations) {
        if (!a->isCancelled() && a->getUid() == id)
            return a;
    }
    return nullptr;
}

bool CAnimManagerNG::isAnimated(CWidget* w)
{
    for (IAnimation* a : m_animations) {
        if (!a->isCancelled() && a->getTarget() == w)
            return true;
    }
    return false;
}

unsigned CAnimManagerNG::getNumAnimations() const
{
    return static_cast<unsigned>(
        std::count_if(m_animations.begin(), m_animations.end(), [](IAnimation* a) { return !a->isCancelled(); }));
}

void CAnimManagerNG::deleteAll()
{
    for (auto it = m_animations.begin(); it != m_animations.end();) {
        if ((*it)->isCancelled())
            ++it;
        else
            it = remove(it);
    }
}

bool CAnimManagerNG::deleteAnimation(unsigned index)
{
    for (auto it = m_animations.begin(); it != m_animations.end(); ++it) {
        if ((*it)->isCancelled())
            continue;
        if (index == 0) {
            remove(it);
            return true;
        }
        --index;
    }
    return false;
}

bool CAnimManagerNG::deleteAnimationById(unsigned id)
{
    for (auto it = m_animations.begin(); it != m_animations.end(); ++it) {
        if (!(*it)->isCancelled() && (*it)->getUid() == id) {
            remove(it);
            return true;
        }
    }
    return false;
}

void CAnimManagerNG::clearAllWithTarget(CWidget* w)
{
    for (auto it = m_animations.begin(); it != m_animations.end();) {
        IAnimation* a = *it;
        if (!a->isCancelled() && (a->getTarget() == w || a->usesWidget(w)))
            it = remove(it);
        else
            ++it;
    }
    // These are only cancelled, not deleted: addAnimation() still owns them and is inside their
    // begin(). It frees them when that returns.
    for (IAnimation* a : m_beginning) {
        if (a->getTarget() == w || a->usesWidget(w))
            a->cancel();
    }
}
