/*
 * Implements the node that the widget tree is built from: geometry, hit testing, child bookkeeping
 * and the ties to sprite and animations. Children are held twice, by name in m_childrenByName and
 * ordered by z in m_children, and adding or removing one has to update both together with the
 * child's m_parent. Destroying a widget only detaches its children; destroyAllWidgets is what
 * deletes them. A hit test starts in inBounds with a point in the widget's own coordinates and
 * goes on to isActive, which looks at the sprite's pixels.
 */
#include "gui/widget.h"

#include <algorithm>
#include <cmath>

#include "core/logger.h"
#include "gui/anim_manager.h"
#include "gui/animation.h"
#include "gui/event_wrapper.h"
#include "media/frame_sprite.h"
#include "media/screen.h"

float CWidget::st_xScale = 1.0f;
float CWidget::st_yScale = 1.0f;
// This pointer and the next are cleared by the destructor of the widget they point to, so they do
// not outlive it.
CWidget* CWidget::st_focusedWidget = nullptr;
CWidget* CWidget::st_dragOrigin = nullptr;
unsigned CWidget::st_curWidgetId = 0;

CWidget::CWidget(const QVX::CRect& geom, CFrameSprite* sprite, int z)
    : m_widgetId(st_curWidgetId++), m_parent(nullptr), m_geom(geom), m_z(z), m_sprite(sprite), m_frame(0),
      m_visible(true), m_spriteOwner(false), m_eventBubbling(false), m_handlers(), m_pressed(false), m_draggable(false),
      m_focus(true), m_clipping(false), m_cursor(0), m_alpha(255), m_screen(CScreen::getInstance()),
      m_drawMode(EDM_FIXED), m_flipX(false), m_flipY(false), m_alwaysActive(false), m_angle(0.0f), m_scaleX(1.0f),
      m_scaleY(1.0f)
{
}

CWidget::~CWidget()
{
    // Goes first, so that animations aimed at this widget are dropped while it is still whole.
    disableAnimations();
    if (m_parent != nullptr)
        m_parent->removeWidget(this);
    // The children live on without a parent; otherwise their destructors would call removeWidget
    // on a dead object.
    for (CWidget* child : m_children)
        child->m_parent = nullptr;
    m_childrenByName.clear();
    m_children.clear();
    if (st_focusedWidget == this)
        st_focusedWidget = nullptr;
    if (st_dragOrigin == this)
        st_dragOrigin = nullptr;
    for (IEventWrapper*& handler : m_handlers) {
        delete handler;
        handler = nullptr;
    }
    if (m_spriteOwner)
        delete m_sprite;
    m_sprite = nullptr;
    for (const std::string& name : m_animNames) {
        IAnimation* prototype = nullptr;
        try {
            if (!m_dataStore.get<IAnimation*>(name, prototype))
                continue;
        } catch (const CException& e) {
            // A destructor cannot throw: a value of another type is not ours to delete.
            CLogger::log(2, "CWidget::~CWidget %s \n", e.reason().c_str());
            continue;
        }
        delete prototype;
        // Erased at once, so that a name listed twice does not lead to a second delete.
        m_dataStore.erase(name);
    }
}

// Frames and flags

unsigned CWidget::getCurrentFrame() const
{
    return m_frame;
}

unsigned CWidget::getNumFrames() const
{
    return m_sprite != nullptr ? m_sprite->getNumFrames() : 0;
}

bool CWidget::setCurrentFrame(unsigned f)
{
    setChanged(m_frame, f);
    return true;
}

// Needs a sprite. setCurrentFrame accepts any number, so one past the end falls back to the
// sprite's own current frame: 7 on a sprite of 4 frames is not used.
unsigned CWidget::shownFrame() const
{
    if (m_frame < m_sprite->getNumFrames())
        return m_frame;
    return m_sprite->getCurrentFrame();
}

void CWidget::setPosicion(float x, float y)
{
    setChanged(m_geom.x, x);
    setChanged(m_geom.y, y);
}

bool CWidget::getFlipX() const
{
    return m_flipX;
}

bool CWidget::getFlipY() const
{
    return m_flipY;
}

void CWidget::setFlipX(bool flip)
{
    setChanged(m_flipX, flip);
}

void CWidget::setFlipY(bool flip)
{
    setChanged(m_flipY, flip);
}

void CWidget::setSpriteOwner(bool owner)
{
    // An owned sprite is deleted with the widget, so of several widgets sharing one sprite at most
    // one may own it.
    m_spriteOwner = owner;
}

void CWidget::setFocus(bool focus)
{
    m_focus = focus;
}

unsigned CWidget::getCursor() const
{
    return m_cursor;
}

void CWidget::setCursor(unsigned cursor)
{
    m_cursor = cursor;
}

void CWidget::setAlpha(unsigned char a)
{
    // Without a sprite m_alpha stays as it is, yet setAlphaRec still goes on to the children.
    if (m_sprite == nullptr)
        return;
    setChanged(m_alpha, a);
    m_sprite->setAlpha(a);
}

void CWidget::setAlphaRec(unsigned char a)
{
    setAlpha(a);
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->setAlphaRec(a);
}

// Geometry

QVX::CRect CWidget::getGeom() const
{
    // A sprite with frames decides the size, and m_geom gives only the position. The result can
    // therefore differ from m_geom, whose size inBounds tests against.
    if (m_sprite != nullptr && m_sprite->getNumFrames() > 0) {
        const QVX::CRect frame = m_sprite->getFrame(shownFrame());
        return QVX::CRect(m_geom.x, m_geom.y, frame.w, frame.h);
    }
    return m_geom;
}

// Adds up positions to the root, so a child at (10, 5) in a parent at (100, 50) gives (110, 55).
// Angles and scales on the way are not taken into account.
QVX::CRect CWidget::getAbsGeom() const
{
    QVX::CRect geom = getGeom();
    if (m_parent != nullptr) {
        const QVX::CRect parent = m_parent->getAbsGeom();
        geom.x += parent.x;
        geom.y += parent.y;
    }
    return geom;
}

QVXMath::Matrix2D CWidget::getInverseTransform() const
{
    const float theta = m_angle * static_cast<float>(M_PI) / 180.0f;
    QVXMath::Matrix2D m = QVXMath::Matrix2D::rotation(theta);
    m.mult(QVXMath::Matrix2D::scale(1.0f / m_scaleX, 1.0f / m_scaleY));
    m.mult(QVXMath::Matrix2D::translation(-m_geom.x, -m_geom.y));
    return m;
}

bool CWidget::inBounds(const QVXMath::Point2D& p)
{
    if (!m_visible)
        return false;
    // Under a transform that is not finite (a scale of 0, an angle of NaN)
    // every point is NaN or infinite; truncToInt would make it 0, inside.
    if (!(std::fabs(p.x) < 2147483648.0f) || !(std::fabs(p.y) < 2147483648.0f))
        return false;
    // The far edges are outside: with a width of 100, 99.9 is cut to 99 and hits, while 100
    // misses.
    const int x = truncToInt(p.x);
    const int y = truncToInt(p.y);
    if (x < 0 || y < 0 || x >= m_geom.w || y >= m_geom.h)
        return false;
    return isActive(x, y);
}

// Maps a point of the widget to a pixel of the shown frame according to the draw mode, and counts
// it as a hit unless that pixel is transparent. Without a sprite, or with m_alwaysActive, the
// whole area counts.
bool CWidget::isActive(int x, int y)
{
    if (m_sprite == nullptr || m_alwaysActive)
        return true;
    if (!m_visible)
        return false;
    const unsigned frame = shownFrame();
    const QVX::CRect size = m_sprite->getFrame(frame);
    const int fw = truncToInt(size.w);
    const int fh = truncToInt(size.h);
    // A frame narrower or lower than one unit is empty: nothing of it shows.
    if (fw <= 0 || fh <= 0)
        return false;
    int px;
    int py;
    switch (m_drawMode) {
    case EDM_FIXED:
        px = x;
        py = y;
        break;
    case EDM_STRETCH:
        // Keeps the divisions below from dividing by zero; the negated form turns away a NaN size
        // too.
        if (!(m_geom.w > 0) || !(m_geom.h > 0))
            return false;
        // With a widget 200 wide and a frame of 50 the factor is 4, so x 120 falls on pixel 30.
        // Under EDM_XREPEAT the same x would fall on pixel 20.
        px = truncToInt(x / (m_geom.w / fw));
        py = truncToInt(y / (m_geom.h / fh));
        break;
    case EDM_XREPEAT:
        px = x % fw;
        py = y;
        break;
    case EDM_YREPEAT:
        px = x;
        py = y % fh;
        break;
    case EDM_XYREPEAT:
        px = x % fw;
        py = y % fh;
        break;
    default:
        return false;
    }
    return !m_sprite->isTransparent(px, py, static_cast<int>(frame));
}

// Tree

bool CWidget::cmpWidgets(const CWidget* a, const CWidget* b)
{
    return a->m_z < b->m_z;
}

// std::sort is not stable, so siblings of equal z may change places; give them different values
// where their order matters.
void CWidget::sortWidgets()
{
    std::sort(m_children.begin(), m_children.end(), cmpWidgets);
}

bool CWidget::addWidget(CWidget* child, std::string name)
{
    // The insertion is tested last, so a null child or one that already has a parent leaves no
    // entry behind. A name already in use is refused as well, and the child then stays with the
    // caller.
    if (child == nullptr || child->m_parent != nullptr || !m_childrenByName.try_emplace(std::move(name), child).second)
        return false;
    child->m_parent = this;
    markChanged();
    m_children.push_back(child);
    // Children in strictly ascending z have one order only: sorting them
    // would change nothing. Equal z values are left to the sort as before.
    if (!strictlyAscending())
        sortWidgets();
    return true;
}

bool CWidget::strictlyAscending() const
{
    return std::adjacent_find(m_children.begin(), m_children.end(),
                              [](const CWidget* a, const CWidget* b) { return a->m_z >= b->m_z; }) == m_children.end();
}

// Only detaches the child; deleting it is left to the caller.
bool CWidget::removeWidget(std::string name)
{
    auto it = m_childrenByName.find(name);
    if (it == m_childrenByName.end())
        return false;
    CWidget* child = it->second;
    child->m_parent = nullptr;
    markChanged();
    m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
    m_childrenByName.erase(it);
    return true;
}

bool CWidget::removeWidget(CWidget* child)
{
    if (child == nullptr || child->m_parent != this)
        return false;
    auto pos = std::find(m_children.begin(), m_children.end(), child);
    if (pos == m_children.end())
        return false;
    child->m_parent = nullptr;
    markChanged();
    m_children.erase(pos);
    // The map is keyed by name, so the child has to be searched for. One hit is enough, because
    // addWidget refuses a child that already has a parent and so gives it a single name.
    for (auto it = m_childrenByName.begin(); it != m_childrenByName.end(); ++it) {
        if (it->second == child) {
            m_childrenByName.erase(it);
            break;
        }
    }
    return true;
}

void CWidget::destroyAllWidgets()
{
    // Detach first, so that the children's destructors find nothing to leave.
    if (!m_childrenByName.empty())
        markChanged();
    std::map<std::string, CWidget*> children;
    children.swap(m_childrenByName);
    m_children.clear();
    for (auto& entry : children) {
        CWidget* child = entry.second;
        child->m_parent = nullptr;
        // Needed before the delete, because the destructor would merely detach the grandchildren
        // and nobody would free them. Every widget below this one must therefore come from new.
        child->destroyAllWidgets();
        delete child;
    }
}

CWidget* CWidget::getWidget(std::string name)
{
    auto it = m_childrenByName.find(name);
    return it != m_childrenByName.end() ? it->second : nullptr;
}

CWidget* CWidget::getWidget(unsigned i)
{
    return i < m_children.size() ? m_children[i] : nullptr;
}

// Own children win over deeper ones of the same name; after them the branches are searched one by
// one in the order of m_children.
CWidget* CWidget::getWidgetRecursive(std::string name)
{
    if (CWidget* direct = getWidget(name))
        return direct;
    for (CWidget* child : m_children) {
        if (CWidget* found = child->getWidgetRecursive(name))
            return found;
    }
    return nullptr;
}

bool CWidget::findWidget(CWidget* w)
{
    if (w == nullptr)
        return false;
    for (const auto& entry : m_childrenByName) {
        if (entry.second == w)
            return true;
    }
    return false;
}

// The names come in the map's sorted order, not in z order.
std::vector<std::string> CWidget::getNames()
{
    std::vector<std::string> names;
    for (const auto& entry : m_childrenByName)
        names.push_back(entry.first);
    return names;
}

void CWidget::setZ(int z)
{
    setChanged(m_z, z);
    // The parent keeps its children ordered by z, so a changed value calls for a new sort.
    if (m_parent != nullptr)
        m_parent->sortWidgets();
}

// Animations

void CWidget::enableAnimations()
{
    for (const std::string& name : m_animNames) {
        IAnimation* prototype = nullptr;
        // Names without a stored prototype are skipped. A value of another type makes get throw,
        // which here reaches the caller, unlike in the destructor.
        if (m_dataStore.get<IAnimation*>(name, prototype) && prototype != nullptr)
            CAnimManagerNG::getInstance()->addAnimation(*prototype);
    }
}

void CWidget::disableAnimations()
{
    CAnimManagerNG::getInstance()->clearAllWithTarget(this);
}

void CWidget::markChanged()
{
    m_screen->invalidate();
}

int CWidget::truncToInt(float v)
{
    // Values an int cannot hold give 0.
    if (!(v > -2147483648.0f && v < 2147483648.0f))
        return 0;
    // Cuts toward zero, so 3.9 gives 3 and -0.5 gives 0. The range test comes first because
    // casting a float that an int cannot hold is undefined.
    return static_cast<int>(v);
}
