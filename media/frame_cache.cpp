#include "media/frame_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <GL/glew.h>
#include <GL/glxew.h>

bool CFrameCache::st_enabled = true;
bool CFrameCache::st_presentInPlace = true;

namespace
{

// Boxes kept apart at most; more are merged, the pair that grows least first.
const size_t MAX_RECTS = 8;
// Changes over more than this share of the window draw the frame whole.
const double WHOLE_SHARE = 0.6;
// Frames changed whole in a row after which they are no longer kept.
const unsigned KEEP_WHOLE_STREAK = 2;

bool isLineOrPoint(unsigned mode)
{
    return mode == GL_POINTS || mode == GL_LINES || mode == GL_LINE_LOOP || mode == GL_LINE_STRIP;
}

long long area(int x0, int y0, int x1, int y1)
{
    return static_cast<long long>(std::max(0, x1 - x0)) * std::max(0, y1 - y0);
}

// The clear colour and the scissor, kept to be put back. Not glPushAttrib:
// replay pushes inside, and the driver keeps a copy of the whole GL state
// for every depth its attribute stack ever reached (megabytes each).
struct SClearState {
    GLfloat colour[4];
    GLint box[4];
    GLboolean scissorTest;

    void save()
    {
        glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
        glGetIntegerv(GL_SCISSOR_BOX, box);
        scissorTest = glIsEnabled(GL_SCISSOR_TEST);
    }
    void restore() const
    {
        glClearColor(colour[0], colour[1], colour[2], colour[3]);
        glScissor(box[0], box[1], box[2], box[3]);
        scissorTest ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
    }
};

} // namespace

CFrameCache* CFrameCache::getInstance()
{
    static CFrameCache* instance = new CFrameCache();
    return instance;
}

uint64_t CFrameCache::newSerial()
{
    static uint64_t serial = 0;
    return ++serial;
}

void CFrameCache::begin()
{
    m_recording = false;
    m_frame.commands.clear();
    m_frame.vertices.clear();
    if (!st_enabled) {
        reset();
        return;
    }
    glGetFloatv(GL_COLOR_CLEAR_VALUE, m_frame.clearColour);
    glGetIntegerv(GL_VIEWPORT, m_frame.viewport);
    m_recording = true;
}

int CFrameCache::clipPlanes()
{
    static GLint planes = -1;
    if (planes < 0) {
        glGetIntegerv(GL_MAX_CLIP_PLANES, &planes);
        planes = std::min<GLint>(planes, MAX_PLANES);
    }
    return planes;
}

void CFrameCache::captureState(SState& s, unsigned mode, bool textured, uint64_t serial) const
{
    std::memset(&s, 0, sizeof s);
    glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    s.scissorTest = glIsEnabled(GL_SCISSOR_TEST);
    if (s.scissorTest)
        glGetIntegerv(GL_SCISSOR_BOX, s.scissor);
    const GLint planes = clipPlanes();
    for (GLint i = 0; i < planes; ++i) {
        if (glIsEnabled(GL_CLIP_PLANE0 + i)) {
            s.planeMask |= 1u << i;
            glGetClipPlane(GL_CLIP_PLANE0 + i, s.planes[i]);
        }
    }
    s.blend = glIsEnabled(GL_BLEND);
    if (s.blend) {
        GLint src = 0, dst = 0;
        glGetIntegerv(GL_BLEND_SRC, &src);
        glGetIntegerv(GL_BLEND_DST, &dst);
        s.blendSrc = static_cast<unsigned>(src);
        s.blendDst = static_cast<unsigned>(dst);
    }
    s.textured = glIsEnabled(GL_TEXTURE_2D);
    s.texCoords = textured;
    if (s.textured) {
        GLint texture = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        s.texture = static_cast<unsigned>(texture);
        s.serial = serial;
    }
    if (isLineOrPoint(mode)) {
        s.smooth = static_cast<unsigned char>(glIsEnabled(GL_LINE_SMOOTH) | glIsEnabled(GL_POINT_SMOOTH) << 1);
        glGetFloatv(GL_LINE_WIDTH, &s.lineWidth);
        glGetFloatv(GL_POINT_SIZE, &s.pointSize);
    }
}

void CFrameCache::windowBox(const SState& s, unsigned mode, const SVertex* v, size_t count, int box[4]) const
{
    const int* vp = s.viewport;
    float x0 = static_cast<float>(vp[0]), y0 = static_cast<float>(vp[1]);
    float x1 = x0 + static_cast<float>(vp[2]), y1 = y0 + static_cast<float>(vp[3]);
    if (count > 0) {
        // The projection times the model-view, column major.
        float m[16];
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                float sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += s.projection[k * 4 + r] * s.modelview[c * 4 + k];
                m[c * 4 + r] = sum;
            }
        float lx = INFINITY, ly = INFINITY, hx = -INFINITY, hy = -INFINITY;
        bool finite = true;
        for (size_t i = 0; i < count && finite; ++i) {
            const float cx = m[0] * v[i].x + m[4] * v[i].y + m[12];
            const float cy = m[1] * v[i].x + m[5] * v[i].y + m[13];
            const float cw = m[3] * v[i].x + m[7] * v[i].y + m[15];
            finite = cw > 0 && std::isfinite(cx / cw) && std::isfinite(cy / cw);
            const float wx = static_cast<float>(vp[0]) + (cx / cw + 1) * 0.5f * static_cast<float>(vp[2]);
            const float wy = static_cast<float>(vp[1]) + (cy / cw + 1) * 0.5f * static_cast<float>(vp[3]);
            lx = std::min(lx, wx);
            ly = std::min(ly, wy);
            hx = std::max(hx, wx);
            hy = std::max(hy, wy);
        }
        // Anything not a plain projection may reach the whole viewport.
        if (finite) {
            float margin = 1;
            if (isLineOrPoint(mode))
                margin += std::ceil(std::max(s.lineWidth, s.pointSize)) + 1;
            x0 = std::max(x0, std::floor(lx) - margin);
            y0 = std::max(y0, std::floor(ly) - margin);
            x1 = std::min(x1, std::ceil(hx) + margin);
            y1 = std::min(y1, std::ceil(hy) + margin);
        }
    } else {
        x1 = x0;
    }
    if (s.scissorTest) {
        x0 = std::max(x0, static_cast<float>(s.scissor[0]));
        y0 = std::max(y0, static_cast<float>(s.scissor[1]));
        x1 = std::min(x1, static_cast<float>(s.scissor[0] + s.scissor[2]));
        y1 = std::min(y1, static_cast<float>(s.scissor[1] + s.scissor[3]));
    }
    box[0] = static_cast<int>(x0);
    box[1] = static_cast<int>(y0);
    box[2] = std::max(0, static_cast<int>(x1) - box[0]);
    box[3] = std::max(0, static_cast<int>(y1) - box[1]);
}

void CFrameCache::draw(unsigned mode, const SVertex* vertices, size_t count, bool textured, uint64_t serial)
{
    if (!m_recording) {
        emit(mode, vertices, count, textured);
        return;
    }
    SCommand c;
    captureState(c.state, mode, textured, serial);
    c.mode = mode;
    c.first = m_frame.vertices.size();
    c.count = count;
    windowBox(c.state, mode, vertices, count, c.box);
    m_frame.vertices.insert(m_frame.vertices.end(), vertices, vertices + count);
    m_frame.commands.push_back(c);
}

void CFrameCache::emit(unsigned mode, const SVertex* v, size_t count, bool textured)
{
    glBegin(mode);
    for (size_t i = 0; i < count; ++i) {
        // The colour holds for the vertices after it.
        if (i == 0 || v[i].r != v[i - 1].r || v[i].g != v[i - 1].g || v[i].b != v[i - 1].b || v[i].a != v[i - 1].a)
            glColor4ub(v[i].r, v[i].g, v[i].b, v[i].a);
        if (textured)
            glTexCoord2f(v[i].s, v[i].t);
        glVertex2f(v[i].x, v[i].y);
    }
    glEnd();
}

bool CFrameCache::sameCommand(const SCommand& a, const SFrame& fa, const SCommand& b, const SFrame& fb) const
{
    return a.mode == b.mode && a.count == b.count && std::memcmp(&a.state, &b.state, sizeof a.state) == 0 &&
           std::memcmp(fa.vertices.data() + a.first, fb.vertices.data() + b.first, a.count * sizeof(SVertex)) == 0;
}

bool CFrameCache::damage(std::vector<SRect>& rects) const
{
    rects.clear();
    if (!m_hasPrevious || std::memcmp(m_frame.clearColour, m_previous.clearColour, sizeof m_frame.clearColour) != 0 ||
        std::memcmp(m_frame.viewport, m_previous.viewport, sizeof m_frame.viewport) != 0)
        return false;
    auto add = [&rects](const int box[4]) {
        if (box[2] > 0 && box[3] > 0)
            rects.push_back({box[0], box[1], box[0] + box[2], box[1] + box[3]});
    };
    const std::vector<SCommand>& now = m_frame.commands;
    const std::vector<SCommand>& before = m_previous.commands;
    for (size_t i = 0; i < std::max(now.size(), before.size()); ++i) {
        if (i >= before.size()) {
            add(now[i].box);
        } else if (i >= now.size()) {
            add(before[i].box);
        } else if (!sameCommand(now[i], m_frame, before[i], m_previous)) {
            add(now[i].box);
            add(before[i].box);
        }
    }
    // Overlapping boxes become one; then the pair that grows least, until
    // few enough are left.
    auto merged = [](const SRect& a, const SRect& b) {
        return SRect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
    };
    for (bool again = true; again;) {
        again = false;
        for (size_t i = 0; i < rects.size() && !again; ++i)
            for (size_t j = i + 1; j < rects.size() && !again; ++j) {
                const SRect& a = rects[i];
                const SRect& b = rects[j];
                if (a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1) {
                    rects[i] = merged(a, b);
                    rects.erase(rects.begin() + static_cast<long>(j));
                    again = true;
                }
            }
    }
    while (rects.size() > MAX_RECTS) {
        size_t bi = 0, bj = 1;
        long long best = -1;
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const SRect m = merged(rects[i], rects[j]);
                const long long growth = area(m.x0, m.y0, m.x1, m.y1) -
                                         area(rects[i].x0, rects[i].y0, rects[i].x1, rects[i].y1) -
                                         area(rects[j].x0, rects[j].y0, rects[j].x1, rects[j].y1);
                if (best < 0 || growth < best) {
                    best = growth;
                    bi = i;
                    bj = j;
                }
            }
        rects[bi] = merged(rects[bi], rects[bj]);
        rects.erase(rects.begin() + static_cast<long>(bj));
    }
    long long total = 0;
    for (const SRect& r : rects)
        total += area(r.x0, r.y0, r.x1, r.y1);
    return static_cast<double>(total) <=
           WHOLE_SHARE * static_cast<double>(area(0, 0, m_frame.viewport[2], m_frame.viewport[3]));
}

void CFrameCache::replay(const SFrame& frame, const SRect* clip)
{
    const GLint planes = clipPlanes();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    const SState* last = nullptr;
    for (const SCommand& c : frame.commands) {
        const SState& s = c.state;
        // The command's box holds every pixel it touches (its own scissor
        // included): drawing only there changes nothing.
        int sx0 = c.box[0], sy0 = c.box[1], sx1 = c.box[0] + c.box[2], sy1 = c.box[1] + c.box[3];
        if (clip != nullptr) {
            sx0 = std::max(sx0, clip->x0);
            sy0 = std::max(sy0, clip->y0);
            sx1 = std::min(sx1, clip->x1);
            sy1 = std::min(sy1, clip->y1);
        }
        if (sx0 >= sx1 || sy0 >= sy1)
            continue;
        if (last == nullptr || std::memcmp(s.projection, last->projection, sizeof s.projection) != 0) {
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            if (m_flipHeight != 0)
                glScalef(1, -1, 1);
            glMultMatrixf(s.projection);
            glMatrixMode(GL_MODELVIEW);
        }
        const bool newPlanes = last == nullptr || s.planeMask != last->planeMask ||
                               std::memcmp(s.planes, last->planes, sizeof s.planes) != 0;
        if (newPlanes) {
            // The saved equations are in eye coordinates.
            glLoadIdentity();
            for (GLint i = 0; i < planes; ++i) {
                if ((s.planeMask & (1u << i)) != 0) {
                    glClipPlane(GL_CLIP_PLANE0 + i, s.planes[i]);
                    glEnable(GL_CLIP_PLANE0 + i);
                } else {
                    glDisable(GL_CLIP_PLANE0 + i);
                }
            }
        }
        if (newPlanes || std::memcmp(s.modelview, last->modelview, sizeof s.modelview) != 0)
            glLoadMatrixf(s.modelview);
        if (last == nullptr || std::memcmp(s.viewport, last->viewport, sizeof s.viewport) != 0)
            glViewport(s.viewport[0], flippedY(s.viewport[1], s.viewport[3]), s.viewport[2], s.viewport[3]);
        glEnable(GL_SCISSOR_TEST);
        if (s.blend) {
            glEnable(GL_BLEND);
            glBlendFunc(s.blendSrc, s.blendDst);
        } else {
            glDisable(GL_BLEND);
        }
        if (s.textured) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, s.texture);
        } else {
            glDisable(GL_TEXTURE_2D);
        }
        if (isLineOrPoint(c.mode)) {
            (s.smooth & 1) != 0 ? glEnable(GL_LINE_SMOOTH) : glDisable(GL_LINE_SMOOTH);
            (s.smooth & 2) != 0 ? glEnable(GL_POINT_SMOOTH) : glDisable(GL_POINT_SMOOTH);
            glLineWidth(s.lineWidth);
            glPointSize(s.pointSize);
        }
        // The scissor is set again for each command.
        last = &s;
        scissor(sx0, sy0, sx1, sy1);
        emit(c.mode, frame.vertices.data() + c.first, c.count, s.texCoords != 0);
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

int CFrameCache::flippedY(int y, int h) const
{
    return m_flipHeight != 0 ? m_flipHeight - y - h : y;
}

void CFrameCache::scissor(int x0, int y0, int x1, int y1) const
{
    const int h = std::max(0, y1 - y0);
    glScissor(x0, flippedY(y0, h), std::max(0, x1 - x0), h);
}

void CFrameCache::drawInto(bool target)
{
    glBindFramebuffer(GL_FRAMEBUFFER, target ? m_target : 0);
    m_flipHeight = target ? m_keptSize[1] : 0;
}

void CFrameCache::drawWhole()
{
    SClearState kept;
    kept.save();
    glDisable(GL_SCISSOR_TEST);
    glClearColor(m_frame.clearColour[0], m_frame.clearColour[1], m_frame.clearColour[2], m_frame.clearColour[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    kept.restore();
    replay(m_frame, nullptr);
}

bool CFrameCache::ensureTarget()
{
    const int w = m_frame.viewport[2], h = m_frame.viewport[3];
    if (w <= 0 || h <= 0 || !(GLEW_ARB_texture_non_power_of_two || GLEW_VERSION_2_0) ||
        !(GLEW_ARB_framebuffer_object || GLEW_VERSION_3_0))
        return false;
    if (m_target != 0 && m_keptSize[0] == w && m_keptSize[1] == h)
        return true;
    releaseTarget();
    glPushAttrib(GL_TEXTURE_BIT);
    glGenTextures(1, &m_keptTexture);
    glBindTexture(GL_TEXTURE_2D, m_keptTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glPopAttrib();
    glGenFramebuffers(1, &m_target);
    glBindFramebuffer(GL_FRAMEBUFFER, m_target);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_keptTexture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        releaseTarget();
        return false;
    }
    m_keptSize[0] = w;
    m_keptSize[1] = h;
    return true;
}

void CFrameCache::releaseTarget()
{
    if (m_target != 0)
        glDeleteFramebuffers(1, &m_target);
    if (m_keptTexture != 0)
        glDeleteTextures(1, &m_keptTexture);
    m_target = 0;
    m_keptTexture = 0;
    m_keptSize[0] = m_keptSize[1] = 0;
    m_kept = false;
}

// The kept frame over the whole viewport, texel for pixel.
void CFrameCache::drawKept()
{
    const int* vp = m_frame.viewport;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(vp[0], vp[1], vp[2], vp[3]);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    for (GLint i = 0; i < clipPlanes(); ++i)
        glDisable(GL_CLIP_PLANE0 + i);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_keptTexture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // The kept frame's first row is the window's top.
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(0, 1);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, -1);
    glTexCoord2f(0, 0);
    glVertex2f(-1, 1);
    glTexCoord2f(1, 0);
    glVertex2f(1, 1);
    glEnd();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

bool CFrameCache::finish()
{
    m_presented = false;
    if (!m_recording) {
        // Drawn straight to GL: nothing is known of what it shows.
        m_lastDrawnPixels = static_cast<double>(area(0, 0, m_frame.viewport[2], m_frame.viewport[3]));
        reset();
        return true;
    }
    m_recording = false;
    const bool hadPrevious = m_hasPrevious;
    std::vector<SRect> rects;
    const bool partial = damage(rects);
    double drawn = 0;
    if (partial && rects.empty()) {
        m_lastDrawnPixels = 0;
        return false;
    }
    const int* vp = m_frame.viewport;
    const double window = static_cast<double>(area(0, 0, vp[2], vp[3]));
    if (partial && presentsInPlace()) {
        // The window shows the previous frame: the boxes are drawn again in
        // the back buffer and only they are shown.
        drawn = redraw(rects);
        for (const SRect& r : rects)
            glXCopySubBufferMESA(glXGetCurrentDisplay(), glXGetCurrentDrawable(), r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
        m_presented = true;
        m_wholeStreak = 0;
    } else if (partial && m_kept) {
        drawInto(true);
        drawn = redraw(rects);
        drawInto(false);
        drawKept();
        drawn += window;
        m_wholeStreak = 0;
    } else {
        m_wholeStreak = partial ? 0 : m_wholeStreak + 1;
        // Frames that change whole, one after another, go straight to the
        // window: keeping them would cost a copy each.
        // Nor is a first frame (the program's first comes sooner).
        m_kept = hadPrevious && m_wholeStreak <= KEEP_WHOLE_STREAK && !presentsInPlace() && ensureTarget();
        if (m_kept)
            drawInto(true);
        drawWhole();
        drawn = window;
        if (m_kept) {
            drawInto(false);
            drawKept();
            drawn += window;
        }
    }
    m_lastDrawnPixels = drawn;
    m_previous.commands.swap(m_frame.commands);
    m_previous.vertices.swap(m_frame.vertices);
    std::memcpy(m_previous.clearColour, m_frame.clearColour, sizeof m_frame.clearColour);
    std::memcpy(m_previous.viewport, m_frame.viewport, sizeof m_frame.viewport);
    m_hasPrevious = true;
    return true;
}

double CFrameCache::redraw(const std::vector<SRect>& rects)
{
    double drawn = 0;
    SClearState kept;
    kept.save();
    glClearColor(m_frame.clearColour[0], m_frame.clearColour[1], m_frame.clearColour[2], m_frame.clearColour[3]);
    glEnable(GL_SCISSOR_TEST);
    for (const SRect& r : rects) {
        scissor(r.x0, r.y0, r.x1, r.y1);
        glClear(GL_COLOR_BUFFER_BIT);
        replay(m_frame, &r);
        drawn += static_cast<double>(area(r.x0, r.y0, r.x1, r.y1));
    }
    kept.restore();
    return drawn;
}

bool CFrameCache::presentsInPlace()
{
    return st_presentInPlace && GLXEW_MESA_copy_sub_buffer && glXCopySubBufferMESA != nullptr;
}

void CFrameCache::flush()
{
    if (!m_recording)
        return;
    drawWhole();
    m_recording = false;
    reset();
}

void CFrameCache::textureChanging(uint64_t serial)
{
    if (!m_recording || serial == 0)
        return;
    for (const SCommand& c : m_frame.commands)
        if (c.state.serial == serial) {
            flush();
            return;
        }
}

void CFrameCache::reset()
{
    m_hasPrevious = false;
    m_kept = false;
}

void CFrameCache::dropContext()
{
    m_recording = false;
    m_target = 0;
    m_keptTexture = 0;
    m_keptSize[0] = m_keptSize[1] = 0;
    m_presented = false;
    reset();
}
