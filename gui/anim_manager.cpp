#include "gui/anim_manager.h"

#include "gui/animation.h"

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
    IAnimation* copy = a.clone();
    copy->begin();
    m_animations.push_back(copy);
    return copy->getUid();
}

void CAnimManagerNG::clearAllWithTarget(CWidget* w)
{
    for (auto it = m_animations.begin(); it != m_animations.end();) {
        if ((*it)->getTarget() == w) {
            delete *it;
            it = m_animations.erase(it);
        } else {
            ++it;
        }
    }
}
