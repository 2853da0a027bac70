#include "gui/widget.h"

#include <algorithm>
#include <cmath>

#include <GL/glew.h>

#include "core/logger.h"
#include "gui/anim_manager.h"
#include "gui/animation.h"
#include "gui/event_wrapper.h"
#include "gui/mouse_state.h"
#include "media/frame_sprite.h"
#include "media/ogl_image.h"
#include "media/screen.h"

float CWidget::st_xScale = 1.0f;
float CWidget::st_yScale = 1.0f;
CWidget* CWidget::st_focusedWidget = nullptr;
CWidget* CWidget::st_dragOrigin = nullptr;
unsigned CWidget::st_curWidgetId = 0;

namespace
{

// The clip planes a clipping widget took over, to be put back when it is drawn.
struct SSavedPlanes {
    const CWidget* owner;
    GLenum first;
    GLboolean enabled[4];
    GLdouble equation[4][4];
};

// Clipping widgets being drawn, outermost first.
std::vector<SSavedPlanes> st_clipStack;

int toInt(float v)
{
    // Truncation toward zero; values an int cannot hold give 0.
    if (!(v > -2147483648.0f && v < 2147483648.0f))
        return 0;
    return static_cast<int>(v);
}

int nextPowerOfTwo(unsigned n)
{
    int p = 1;
    while (static_cast<unsigned>(p) < n && p < (1 << 30))
        p <<= 1;
    return p;
}

} // namespace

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
    disableAnimations();
    if (m_parent != nullptr)
        m_parent->removeWidget(this);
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
            CLogger::log(2, "CWidget::~CWidget %s\n", e.what());
            continue;
        }
        delete prototype;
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
    m_frame = f;
    return true;
}

unsigned CWidget::shownFrame() const
{
    if (m_frame < m_sprite->getNumFrames())
        return m_frame;
    return m_sprite->getCurrentFrame();
}

void CWidget::setPosicion(float x, float y)
{
    m_geom.x = x;
    m_geom.y = y;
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
    m_flipX = flip;
}

void CWidget::setFlipY(bool flip)
{
    m_flipY = flip;
}

void CWidget::setSpriteOwner(bool owner)
{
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
    if (m_sprite == nullptr)
        return;
    m_alpha = a;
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
    if (m_sprite != nullptr && m_sprite->getNumFrames() > 0) {
        const QVX::CRect frame = m_sprite->getFrame(shownFrame());
        return QVX::CRect(m_geom.x, m_geom.y, frame.w, frame.h);
    }
    return m_geom;
}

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
    // every point is NaN or infinite; toInt would make it 0, inside.
    if (!(std::fabs(p.x) < 2147483648.0f) || !(std::fabs(p.y) < 2147483648.0f))
        return false;
    const int x = toInt(p.x);
    const int y = toInt(p.y);
    if (x < 0 || y < 0 || x >= m_geom.w || y >= m_geom.h)
        return false;
    return isActive(x, y);
}

bool CWidget::isActive(int x, int y)
{
    if (m_sprite == nullptr || m_alwaysActive)
        return true;
    if (!m_visible)
        return false;
    const unsigned frame = shownFrame();
    const QVX::CRect size = m_sprite->getFrame(frame);
    const int fw = toInt(size.w);
    const int fh = toInt(size.h);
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
        if (!(m_geom.w > 0) || !(m_geom.h > 0))
            return false;
        px = toInt(x / (m_geom.w / fw));
        py = toInt(y / (m_geom.h / fh));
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

void CWidget::sortWidgets()
{
    std::sort(m_children.begin(), m_children.end(), cmpWidgets);
}

bool CWidget::addWidget(CWidget* child, std::string name)
{
    if (child == nullptr || child->m_parent != nullptr || m_childrenByName.count(name) != 0)
        return false;
    child->m_parent = this;
    m_childrenByName[name] = child;
    m_children.push_back(child);
    sortWidgets();
    return true;
}

bool CWidget::removeWidget(std::string name)
{
    auto it = m_childrenByName.find(name);
    if (it == m_childrenByName.end())
        return false;
    CWidget* child = it->second;
    child->m_parent = nullptr;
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
    m_children.erase(pos);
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
    std::map<std::string, CWidget*> children;
    children.swap(m_childrenByName);
    m_children.clear();
    for (auto& entry : children) {
        CWidget* child = entry.second;
        child->m_parent = nullptr;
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

std::vector<std::string> CWidget::getNames()
{
    std::vector<std::string> names;
    for (const auto& entry : m_childrenByName)
        names.push_back(entry.first);
    return names;
}

void CWidget::setZ(int z)
{
    m_z = z;
    if (m_parent != nullptr)
        m_parent->sortWidgets();
}

// Animations

void CWidget::enableAnimations()
{
    for (const std::string& name : m_animNames) {
        IAnimation* prototype = nullptr;
        if (m_dataStore.get<IAnimation*>(name, prototype) && prototype != nullptr)
            CAnimManagerNG::getInstance()->addAnimation(*prototype);
    }
}

void CWidget::disableAnimations()
{
    CAnimManagerNG::getInstance()->clearAllWithTarget(this);
}

// Drawing

void CWidget::draw()
{
    if (!m_visible)
        return;
    preDraw();
    drawBackground();
    drawSubWidgets();
    postDraw();
}

void CWidget::drawSubWidgets()
{
    for (size_t i = m_children.size(); i > 0; --i)
        m_children[i - 1]->draw();
}

void CWidget::preDraw()
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(m_geom.x, m_geom.y, 0.0f);
    glScalef(m_scaleX, m_scaleY, 1.0f);
    glRotatef(m_angle, 0.0f, 0.0f, -1.0f);
    if (m_clipping)
        beginClipping();
    if (m_sprite != nullptr) {
        m_sprite->setFlipX(m_flipX);
        m_sprite->setFlipY(m_flipY);
    }
}

void CWidget::postDraw()
{
    if (!st_clipStack.empty() && st_clipStack.back().owner == this)
        endClipping();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// Each nesting level of clipping widgets takes its own four planes while the
// implementation has planes to spare, so a child's clipping adds to its
// clipping parent's; beyond that the innermost level's planes are reused. The
// planes taken over are put back when the widget is drawn.
void CWidget::beginClipping()
{
    static GLint maxPlanes = 0;
    if (maxPlanes == 0)
        glGetIntegerv(GL_MAX_CLIP_PLANES, &maxPlanes);
    const size_t levels = std::max<GLint>(1, maxPlanes / 4);
    const size_t level = std::min(st_clipStack.size(), levels - 1);

    SSavedPlanes saved;
    saved.owner = this;
    saved.first = GL_CLIP_PLANE0 + static_cast<GLenum>(4 * level);
    for (GLenum i = 0; i < 4; ++i) {
        saved.enabled[i] = glIsEnabled(saved.first + i);
        glGetClipPlane(saved.first + i, saved.equation[i]);
    }
    st_clipStack.push_back(saved);

    const GLdouble w = m_geom.w;
    const GLdouble h = m_geom.h;
    const GLdouble planes[4][4] = {{0, 1, 0, 0}, {0, -1, 0, h}, {1, 0, 0, 0}, {-1, 0, 0, w}};
    for (GLenum i = 0; i < 4; ++i) {
        glClipPlane(saved.first + i, planes[i]);
        glEnable(saved.first + i);
    }
}

void CWidget::endClipping()
{
    const SSavedPlanes saved = st_clipStack.back();
    st_clipStack.pop_back();
    // The saved equations are in eye coordinates: set them with no transform.
    glPushMatrix();
    glLoadIdentity();
    for (GLenum i = 0; i < 4; ++i) {
        glClipPlane(saved.first + i, saved.equation[i]);
        if (saved.enabled[i])
            glEnable(saved.first + i);
        else
            glDisable(saved.first + i);
    }
    glPopMatrix();
}

void CWidget::drawBackground()
{
    if (m_sprite == nullptr)
        return;
    m_sprite->setCurrentFrame(m_frame);
    const float sx = m_sprite->getX();
    const float sy = m_sprite->getY();
    const QVX::CRect frame = m_sprite->getFrame(m_sprite->getCurrentFrame());
    const float fw = frame.w;
    const float fh = frame.h;
    // An empty frame draws nothing, and would never end a tiling loop.
    if (toInt(fw) <= 0 || toInt(fh) <= 0)
        return;
    const QVX::CRect clip(0, 0, m_geom.w, m_geom.h);

    switch (m_drawMode) {
    case EDM_FIXED:
        if (m_clipping)
            m_sprite->drawClipped(clip);
        else
            m_sprite->draw();
        break;
    case EDM_STRETCH:
        m_sprite->setPosicion(0, 0);
        glPushMatrix();
        glScalef(m_geom.w / fw, m_geom.h / fh, 1.0f);
        m_sprite->draw();
        glPopMatrix();
        m_sprite->setPosicion(sx, sy);
        break;
    // The tiles go to GL as one batch.
    case EDM_XREPEAT:
        m_sprite->beginBatch();
        for (int i = 0; i * fw < m_geom.w; ++i) {
            m_sprite->setPosicion(i * fw, sy);
            m_sprite->drawClipped(clip);
        }
        m_sprite->endBatch();
        m_sprite->setPosicion(sx, sy);
        break;
    case EDM_YREPEAT:
        m_sprite->beginBatch();
        for (int j = 0; j * fh < m_geom.h; ++j) {
            m_sprite->setPosicion(sx, j * fh);
            m_sprite->drawClipped(clip);
        }
        m_sprite->endBatch();
        m_sprite->setPosicion(sx, sy);
        break;
    case EDM_XYREPEAT:
        m_sprite->beginBatch();
        for (int i = 0; i * fw < m_geom.w; ++i) {
            for (int j = 0; j * fh < m_geom.h; ++j) {
                m_sprite->setPosicion(i * fw, j * fh);
                m_sprite->drawClipped(clip);
            }
        }
        m_sprite->endBatch();
        m_sprite->setPosicion(sx, sy);
        break;
    default:
        break;
    }
}

// The widget is drawn upside down into the bottom-left corner of the window,
// one pixel per unit, because glCopyTexImage2D reads rows bottom up while the
// texture's first row is the image's top.
CFrameSprite* CWidget::drawToTexture()
{
    const unsigned w = static_cast<unsigned>(std::max(0, toInt(m_geom.w)));
    const unsigned h = static_cast<unsigned>(std::max(0, toInt(m_geom.h)));
    CFrameSprite* target = new CFrameSprite();
    try {
        target->crearRender2Texture(w, h);
        m_screen->setClearColor(255, 255, 255, 0);
        m_screen->clear();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glTranslatef(0.0f, static_cast<float>(m_screen->getHeight()), 0.0f);
        glScalef(1.0f, -1.0f, 1.0f);
        glTranslatef(-m_geom.x, -m_geom.y, 0.0f);
        draw();
        glPopMatrix();
        target->getImage()->bind();
        glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 0, 0, nextPowerOfTwo(w), nextPowerOfTwo(h), 0);
        m_screen->setClearColor(255, 255, 255, 255);
        target->getImage()->deleteImageOnly();
    } catch (...) {
        m_screen->setClearColor(255, 255, 255, 255);
        delete target;
        throw;
    }
    return target;
}

// Events

void CWidget::subscribeEvent(const EvType& type, IEventWrapper* wrapper)
{
    if (type < 0 || type >= EV_COUNT) {
        delete wrapper;
        return;
    }
    if (m_handlers[type] != wrapper)
        delete m_handlers[type];
    m_handlers[type] = wrapper;
}

void CWidget::unsubscribeEvent(const EvType& type)
{
    if (type < 0 || type >= EV_COUNT)
        return;
    delete m_handlers[type];
    m_handlers[type] = nullptr;
}

bool CWidget::tryCallHandlerEvent(EvType type, SDL_Event event, int x, int y)
{
    if (type < 0 || type >= EV_COUNT || m_handlers[type] == nullptr)
        return false;
    SEvent e;
    e.type = type;
    e.event = event;
    e.x = x;
    e.y = y;
    e.widget = this;
    return m_handlers[type]->handleEvent(e);
}

bool CWidget::dispatchMouseEvent(EvType type, const SDL_Event& event, int x, int y)
{
    bool r = tryCallHandlerEvent(type, event, x, y);
    switch (type) {
    case EV_MOUSE_DOWN:
        if (r)
            m_pressed = true;
        break;
    case EV_MOUSE_UP:
        if (m_pressed)
            r = tryCallHandlerEvent(EV_CLICK, event, x, y);
        m_pressed = false;
        break;
    case EV_MOUSE_MOVE:
        if (m_pressed && m_draggable) {
            r = tryCallHandlerEvent(EV_DRAG_START, event, x, y);
            if (r)
                st_dragOrigin = this;
            m_pressed = false;
        }
        break;
    default:
        break;
    }
    return r;
}

bool CWidget::handleMouseEx(EvType type, const SDL_Event& event, const QVXMath::Point2D& p, CWidget** hit)
{
    if (!m_eventBubbling && dispatchMouseEvent(type, event, 0, 0)) {
        if (m_focus && *hit == nullptr)
            *hit = this;
        return true;
    }
    // By index: a handler may add or remove children.
    for (size_t i = 0; i < m_children.size(); ++i) {
        CWidget* child = m_children[i];
        const QVXMath::Point2D local = child->getInverseTransform().transform(p);
        if (child->inBounds(local) && child->handleMouseEx(type, event, local, hit)) {
            if (m_focus && *hit == nullptr)
                *hit = this;
            return true;
        }
    }
    if (m_focus && *hit == nullptr)
        *hit = this;
    if (m_eventBubbling)
        return dispatchMouseEvent(type, event, 0, 0);
    return false;
}

bool CWidget::handleKeyEx(EvType type, const SDL_Event& event)
{
    if (!m_eventBubbling && tryCallHandlerEvent(type, event, 0, 0))
        return true;
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i]->handleKeyEx(type, event))
            return true;
    }
    if (m_eventBubbling)
        return tryCallHandlerEvent(type, event, 0, 0);
    return false;
}

bool CWidget::handleEvent(SDL_Event& event, int x, int y)
{
    const float toLogicalX = 1.0f / st_xScale;
    const float toLogicalY = 1.0f / st_yScale;
    EvType type;
    QVXMath::Point2D point;

    switch (event.type) {
    case SDL_KEYDOWN:
        return handleKeyEx(EV_KEY_DOWN, event);
    case SDL_KEYUP:
        return handleKeyEx(EV_KEY_UP, event);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.type == SDL_MOUSEBUTTONUP)
            type = EV_MOUSE_UP;
        else if (event.button.button == SDL_BUTTON_WHEELUP)
            type = EV_WHEEL_UP;
        else if (event.button.button == SDL_BUTTON_WHEELDOWN)
            type = EV_WHEEL_DOWN;
        else
            type = EV_MOUSE_DOWN;
        event.button.x = static_cast<Uint16>(toInt(event.button.x * toLogicalX));
        event.button.y = static_cast<Uint16>(toInt(event.button.y * toLogicalY));
        point = QVXMath::Point2D(event.button.x, event.button.y);
        break;
    case SDL_MOUSEMOTION:
        type = EV_MOUSE_MOVE;
        event.motion.x = static_cast<Uint16>(toInt(event.motion.x * toLogicalX));
        event.motion.y = static_cast<Uint16>(toInt(event.motion.y * toLogicalY));
        event.motion.xrel = static_cast<Sint16>(toInt(event.motion.xrel * toLogicalX));
        event.motion.yrel = static_cast<Sint16>(toInt(event.motion.yrel * toLogicalY));
        // Motion is hit-tested where it started.
        point = QVXMath::Point2D(static_cast<float>(event.motion.x - event.motion.xrel),
                                 static_cast<float>(event.motion.y - event.motion.yrel));
        break;
    case SDL_USEREVENT: {
        if (event.user.code != EV_TICK)
            return false;
        type = EV_TICK;
        int mx = 0;
        int my = 0;
        CMouseState::get(&mx, &my);
        point = QVXMath::Point2D(mx * toLogicalX, my * toLogicalY);
        break;
    }
    default:
        return false;
    }

    CWidget* hit = nullptr;
    bool result = handleMouseEx(type, event, getInverseTransform().transform(point), &hit);

    if (st_dragOrigin != nullptr && st_dragOrigin->m_draggable) {
        if (type == EV_MOUSE_UP) {
            CWidget* origin = st_dragOrigin;
            result = hit != nullptr && hit->tryCallHandlerEvent(EV_DROP, event, x, y);
            // A drop handler may have destroyed the origin (which clears st_dragOrigin).
            if (!result && st_dragOrigin == origin)
                result = origin->tryCallHandlerEvent(EV_DRAG_END, event, x, y);
            st_dragOrigin = nullptr;
        } else if (type == EV_MOUSE_MOVE) {
            st_dragOrigin->tryCallHandlerEvent(EV_DRAG_MOVE, event, x, y);
        }
    }

    if (hit == st_focusedWidget)
        return result;
    CWidget* previous = st_focusedWidget;
    st_focusedWidget = hit;
    if (previous != nullptr && previous->hasHandler(EV_MOUSE_LEAVE))
        result = previous->tryCallHandlerEvent(EV_MOUSE_LEAVE, event, x, y);
    if (hit != nullptr && hit->hasHandler(EV_MOUSE_ENTER))
        return hit->tryCallHandlerEvent(EV_MOUSE_ENTER, event, x, y);
    return result;
}
