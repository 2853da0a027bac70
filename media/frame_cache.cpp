/*
 * Records a frame's draws as commands, compares them with those of the frame on screen and
 * repaints just the window boxes that changed. Between begin and finish, draw stores vertices, a
 * copy of the current state and the box they may touch; finish passes the result of damage to
 * redraw, shows it and keeps the frame for the next comparison. Matrices and clip planes are
 * computed here on the CPU, and apply sends GL only what differs from the state it was last given.
 * flush gives up recording midway, after which draws go directly to GL.
 */
#include "media/frame_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <GL/glew.h>

#include "media/screen.h"

namespace
{

// Boxes redrawn apart at most; more are merged, the pair that grows least first.
const size_t MAX_BOXES = 8;
// Changes over more than this share of the window draw the frame whole.
const double WHOLE_SHARE = 0.6;
// Beyond its vertices, a line or point may reach its width (1, as the
// screen leaves it) and a pixel of smoothing.
const float LINE_MARGIN = 3;

const float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

} // namespace

// Four floats and four bytes leave no padding. Padding bytes have no set value, and could make
// equal vertices compare as different.
static_assert(sizeof(CFrameCache::SVertex) == 20, "vertices are compared byte for byte");

CFrameCache::CFrameCache() : m_state(), m_glState()
{
    std::copy(IDENTITY, IDENTITY + 16, m_state.modelview);
    std::copy(IDENTITY, IDENTITY + 16, m_state.projection);
}

CFrameCache* CFrameCache::getInstance()
{
    // Never deleted, so it can still be used while other static objects are being destroyed.
    static CFrameCache* instance = new CFrameCache();
    return instance;
}

uint64_t CFrameCache::newSerial()
{
    static uint64_t serial = 0;
    // Incremented before it is returned, so the first serial is 1 and 0 stays free for untextured
    // draws.
    return ++serial;
}

int CFrameCache::clipPlaneCount()
{
    // The driver is asked once, so the first call needs a current GL context; later calls return
    // the kept number.
    static GLint planes = -1;
    if (planes < 0) {
        glGetIntegerv(GL_MAX_CLIP_PLANES, &planes);
        planes = std::max(0, std::min<GLint>(planes, MAX_PLANES));
    }
    return planes;
}

void CFrameCache::loadIdentity()
{
    std::copy(IDENTITY, IDENTITY + 16, m_state.modelview);
}

void CFrameCache::pushMatrix()
{
    m_pushed.emplace_back();
    std::copy(m_state.modelview, m_state.modelview + 16, m_pushed.back().begin());
}

void CFrameCache::popMatrix()
{
    // A pop without a push leaves the matrix as it is.
    if (m_pushed.empty())
        return;
    std::copy(m_pushed.back().begin(), m_pushed.back().end(), m_state.modelview);
    m_pushed.pop_back();
}

void CFrameCache::translate(float x, float y)
{
    // The matrix is column major, with the translation in elements 12 to 15. The move is made in
    // the current axes: after scale(2, 2) on the identity, translate(10, 5) adds 20 and 10.
    float* m = m_state.modelview;
    for (int r = 0; r < 4; ++r)
        m[12 + r] = m[r] * x + m[4 + r] * y + m[12 + r];
}

void CFrameCache::rotate(float degrees)
{
    const float s = static_cast<float>(std::sin(degrees * M_PI / 180.0));
    const float c = static_cast<float>(std::cos(degrees * M_PI / 180.0));
    float* m = m_state.modelview;
    for (int r = 0; r < 4; ++r) {
        // Both old values are kept first, because each new column is made from the two. At 90
        // degrees the first column of the identity turns from (1, 0) to (0, 1).
        const float x = m[r], y = m[4 + r];
        m[r] = x * c + y * s;
        m[4 + r] = x * -s + y * c;
    }
}

void CFrameCache::scale(float x, float y)
{
    // Only the two axis columns change; the translation stays, so scaling is about the current
    // origin.
    for (int r = 0; r < 4; ++r) {
        m_state.modelview[r] *= x;
        m_state.modelview[4 + r] *= y;
    }
}

void CFrameCache::setProjection(const float matrix[16])
{
    std::copy(matrix, matrix + 16, m_state.projection);
}

// The equation taken into eye coordinates by the inverse of the model-view
// matrix, a 2-D affine one (as every operation here keeps it); a singular
// one leaves it as it is, as GL does.
void CFrameCache::clipPlane(int i, const double equation[4])
{
    const float* m = m_state.modelview;
    const double det = static_cast<double>(m[0]) * m[5] - static_cast<double>(m[1]) * m[4];
    double* eye = m_state.planes[i];
    std::copy(equation, equation + 4, eye);
    if (det == 0)
        return;
    // The inverse's rows: (ia, ic, ie) and (ib, id, iff).
    const double ia = m[5] / det, ic = -m[4] / det, ib = -m[1] / det, id = m[0] / det;
    // With x scaled by 2 and then moved by 10 in eye units, the plane x - 3 >= 0 has ia 0.5 and ie
    // -5, which gives 0.5 x - 8 >= 0. Its edge is at eye x 16, just where the point 3 lands (2 * 3
    // + 10). The third coefficient stays, as z is not transformed.
    const double ie = -(ia * m[12] + ic * m[13]), iff = -(ib * m[12] + id * m[13]);
    eye[0] = equation[0] * ia + equation[1] * ib;
    eye[1] = equation[0] * ic + equation[1] * id;
    eye[3] = equation[0] * ie + equation[1] * iff + equation[3];
}

void CFrameCache::enableClipPlane(int i, bool enabled)
{
    m_state.planeMask = enabled ? m_state.planeMask | 1u << i : m_state.planeMask & ~(1u << i);
}

CFrameCache::SClipPlane CFrameCache::getClipPlane(int i) const
{
    SClipPlane plane;
    std::copy(m_state.planes[i], m_state.planes[i] + 4, plane.equation);
    plane.enabled = (m_state.planeMask & 1u << i) != 0;
    return plane;
}

void CFrameCache::setClipPlane(int i, const SClipPlane& plane)
{
    // The saved equation is already in eye coordinates; passing it through clipPlane would
    // transform it a second time.
    std::copy(plane.equation, plane.equation + 4, m_state.planes[i]);
    enableClipPlane(i, plane.enabled);
}

void CFrameCache::setBlending(unsigned src, unsigned dst)
{
    m_state.blendSrc = src;
    m_state.blendDst = dst;
}

void CFrameCache::begin(const float clearColour[4])
{
    // Whatever others did to GL meanwhile is undone at the first draw.
    m_applied = false;
    m_recording = true;
    // Clearing keeps the memory the vectors have grown to, so similar frames soon record without
    // allocating.
    m_frame.commands.clear();
    m_frame.vertices.clear();
    m_frame.states.clear();
    std::copy(clearColour, clearColour + 4, m_frame.clearColour);
}

SWindowBox CFrameCache::windowBox(const SVertex* v, size_t count, float margin) const
{
    const SWindowBox& vp = m_state.viewport;
    if (count == 0)
        return SWindowBox();
    // The projection times the model-view, column major.
    float m[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += m_state.projection[k * 4 + r] * m_state.modelview[c * 4 + k];
            m[c * 4 + r] = sum;
        }
    float lx = INFINITY, ly = INFINITY, hx = -INFINITY, hy = -INFINITY;
    for (size_t i = 0; i < count; ++i) {
        // Vertices have no z, so the matrix's third column is left out.
        const float x = m[0] * v[i].x + m[4] * v[i].y + m[12], y = m[1] * v[i].x + m[5] * v[i].y + m[13];
        const float w = m[3] * v[i].x + m[7] * v[i].y + m[15];
        // Anything not a plain projection may reach the whole viewport.
        if (!(w > 0 && std::isfinite(x / w) && std::isfinite(y / w)))
            return vp;
        lx = std::min(lx, x / w);
        ly = std::min(ly, y / w);
        hx = std::max(hx, x / w);
        hy = std::max(hy, y / w);
    }
    // From normalized device coordinates to window pixels.
    const auto pixel = [](float n, int v0, int v1) { return static_cast<float>(v0) + (n + 1) / 2 * (v1 - v0); };
    const auto clamp = [](float f, int v0, int v1) { return static_cast<int>(std::clamp<float>(f, v0, v1)); };
    // Rounding outward and then adding the margin keeps partly covered pixels in. In a viewport
    // from 0 to 800, x from -0.5 to 0.5 covers pixels 200 to 600, and with margin 1 the box runs
    // from 199 to 601. The clamp keeps it within the viewport.
    return {clamp(std::floor(pixel(lx, vp.x0, vp.x1)) - margin, vp.x0, vp.x1),
            clamp(std::floor(pixel(ly, vp.y0, vp.y1)) - margin, vp.y0, vp.y1),
            clamp(std::ceil(pixel(hx, vp.x0, vp.x1)) + margin, vp.x0, vp.x1),
            clamp(std::ceil(pixel(hy, vp.y0, vp.y1)) + margin, vp.y0, vp.y1)};
}

void CFrameCache::draw(unsigned mode, const SVertex* vertices, size_t count, unsigned texture, uint64_t serial)
{
    SState state = m_state;
    // A plane that does not clip takes no part.
    for (int i = 0; i < MAX_PLANES; ++i)
        if ((state.planeMask & 1u << i) == 0)
            std::fill(state.planes[i], state.planes[i] + 4, 0.0);
    state.texture = texture;
    state.serial = serial;
    if (!m_recording) {
        // Other code may have bound a texture since the last draw, so the binding is made again.
        m_bound = 0;
        apply(state);
        const unsigned char* colour = nullptr;
        glBegin(mode);
        emit(vertices, count, state.texture != 0, colour);
        glEnd();
        return;
    }
    std::vector<SState>& states = m_frame.states;
    // Only the last state is compared, so one that comes back after another is stored again.
    // Commands refer to states by index, which stays valid when the vector grows.
    if (states.empty() || std::memcmp(&states.back(), &state, sizeof state) != 0)
        states.push_back(state);
    const bool lineOrPoint = mode == GL_POINTS || mode == GL_LINES || mode == GL_LINE_LOOP || mode == GL_LINE_STRIP;
    const float margin = lineOrPoint ? LINE_MARGIN : 1;
    // Pushed before the vertices are appended, so that the current size of the vertex list is the
    // index of this command's first one.
    m_frame.commands.push_back(
        {states.size() - 1, mode, m_frame.vertices.size(), count, windowBox(vertices, count, margin)});
    m_frame.vertices.insert(m_frame.vertices.end(), vertices, vertices + count);
}

// colour is a reference so that the caller can carry it from one command to the next within a
// glBegin. It points into the vertex array, which must not change or move in the meantime.
void CFrameCache::emit(const SVertex* v, size_t count, bool textured, const unsigned char*& colour)
{
    for (size_t i = 0; i < count; ++i) {
        // The colour holds for the vertices after it.
        if (colour == nullptr || std::memcmp(&v[i].r, colour, 4) != 0)
            glColor4ub(v[i].r, v[i].g, v[i].b, v[i].a);
        colour = &v[i].r;
        if (textured)
            glTexCoord2f(v[i].s, v[i].t);
        glVertex2f(v[i].x, v[i].y);
    }
}

// Must be called outside glBegin and glEnd, where GL does not accept these changes. m_glState has
// to match what GL really holds, or a needed change would be left out; clearing m_applied makes
// the next call send the whole state.
void CFrameCache::apply(const SState& s)
{
    const SState& gl = m_glState;
    const bool all = !m_applied;
    if (all || std::memcmp(s.projection, gl.projection, sizeof s.projection) != 0) {
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(s.projection);
        glMatrixMode(GL_MODELVIEW);
    }
    if (all || s.planeMask != gl.planeMask || std::memcmp(s.planes, gl.planes, sizeof s.planes) != 0) {
        // The equations are in eye coordinates: set under no transform.
        glLoadIdentity();
        for (int i = 0; i < clipPlaneCount(); ++i) {
            glClipPlane(GL_CLIP_PLANE0 + i, s.planes[i]);
            (s.planeMask & 1u << i) != 0 ? glEnable(GL_CLIP_PLANE0 + i) : glDisable(GL_CLIP_PLANE0 + i);
        }
        // The identity loaded for the planes has replaced the matrix, so it is loaded again here
        // even if it did not change.
        glLoadMatrixf(s.modelview);
    } else if (std::memcmp(s.modelview, gl.modelview, sizeof s.modelview) != 0) {
        glLoadMatrixf(s.modelview);
    }
    if (all || std::memcmp(&s.viewport, &gl.viewport, sizeof s.viewport) != 0)
        glViewport(s.viewport.x0, s.viewport.y0, s.viewport.x1 - s.viewport.x0, s.viewport.y1 - s.viewport.y0);
    if (all)
        glEnable(GL_BLEND);
    if (all || s.blendSrc != gl.blendSrc || s.blendDst != gl.blendDst)
        glBlendFunc(s.blendSrc, s.blendDst);
    if (all || (s.texture != 0) != (gl.texture != 0))
        s.texture != 0 ? glEnable(GL_TEXTURE_2D) : glDisable(GL_TEXTURE_2D);
    // An untextured draw leaves the binding alone, so going back to the same texture needs no new
    // bind.
    if (s.texture != 0 && s.texture != m_bound) {
        glBindTexture(GL_TEXTURE_2D, s.texture);
        m_bound = s.texture;
    }
    m_glState = s;
    m_applied = true;
}

bool CFrameCache::damage(std::vector<SWindowBox>& boxes) const
{
    boxes.clear();
    if (!m_hasPrevious || std::memcmp(m_frame.clearColour, m_previous.clearColour, sizeof m_frame.clearColour) != 0)
        return false;
    const std::vector<SCommand>& now = m_frame.commands;
    const std::vector<SCommand>& before = m_previous.commands;
    // Runs of commands share a state: the last pair compared is kept.
    size_t stateNow = SIZE_MAX, stateBefore = SIZE_MAX;
    bool sameState = false;
    // Commands are compared by their place in the frame. A draw inserted near the start shifts
    // those after it, and they count as changed wherever they differ from what was at their index.
    // Past the end of the shorter frame, the commands of the longer one count as changed.
    for (size_t i = 0; i < std::max(now.size(), before.size()); ++i) {
        const SCommand* a = i < now.size() ? &now[i] : nullptr;
        const SCommand* b = i < before.size() ? &before[i] : nullptr;
        if (a != nullptr && b != nullptr && a->mode == b->mode && a->count == b->count) {
            // SIZE_MAX is no state's index, so the first pair is always compared; later pairs with
            // the same two indices reuse the result.
            if (a->state != stateNow || b->state != stateBefore) {
                stateNow = a->state;
                stateBefore = b->state;
                sameState =
                    std::memcmp(&m_frame.states[stateNow], &m_previous.states[stateBefore], sizeof(SState)) == 0;
            }
            if (sameState && std::memcmp(&m_frame.vertices[a->first], &m_previous.vertices[b->first],
                                         a->count * sizeof(SVertex)) == 0)
                continue;
        }
        // Both boxes are needed: for a sprite that moved, the old one uncovers what was behind it
        // and the new one shows it in its place.
        for (const SCommand* c : {a, b})
            if (c != nullptr && !c->box.empty())
                addBox(boxes, c->box);
    }
    long long total = 0;
    for (const SWindowBox& box : boxes)
        total += box.area();
    // In a window of 800 by 600, boxes of up to 288000 of its 480000 pixels are still drawn apart.
    return static_cast<double>(total) <= WHOLE_SHARE * static_cast<double>(m_state.viewport.area());
}

// Boxes that touch become one; while too many are left, the pair whose box
// around both grows least.
void CFrameCache::addBox(std::vector<SWindowBox>& boxes, SWindowBox box)
{
    const auto touching =
        std::find_if(boxes.begin(), boxes.end(), [&box](const SWindowBox& b) { return b.touches(box); });
    if (touching != boxes.end()) {
        box = box.unite(*touching);
        boxes.erase(touching);
        // The united box may now touch others, so it goes through the search again. Each round
        // takes one box out of the list first, so the calls come to an end.
        addBox(boxes, box);
        return;
    }
    boxes.push_back(box);
    if (boxes.size() <= MAX_BOXES)
        return;
    size_t bi = 0, bj = 1;
    long long best = -1;
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            // Growth is the area the joint box adds to the two. Boxes of 10 by 10 with a gap of 10
            // between them unite to 30 by 10, a growth of 300 - 200 = 100.
            const long long growth = boxes[i].unite(boxes[j]).area() - boxes[i].area() - boxes[j].area();
            if (best < 0 || growth < best) {
                best = growth;
                bi = i;
                bj = j;
            }
        }
    const SWindowBox both = boxes[bi].unite(boxes[bj]);
    // bj is the higher index and goes first; erasing bi first would move the other box down by
    // one.
    boxes.erase(boxes.begin() + static_cast<long>(bj));
    boxes.erase(boxes.begin() + static_cast<long>(bi));
    addBox(boxes, both);
}

// Commands in a row of one state and of a mode whose primitives stand apart
// share a glBegin.
double CFrameCache::redraw(const std::vector<SWindowBox>& boxes)
{
    double drawn = 0;
    const float* colour = m_frame.clearColour;
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
    // The scissor limits the clear as well as the draws, so pixels outside the box keep what they
    // hold.
    glEnable(GL_SCISSOR_TEST);
    m_bound = 0;
    for (const SWindowBox& box : boxes) {
        glScissor(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
        glClear(GL_COLOR_BUFFER_BIT);
        const SCommand* open = nullptr;
        const unsigned char* lastColour = nullptr;
        // Commands are replayed in the order recorded, as blending depends on what is already
        // underneath. One that reaches into several boxes is drawn once for each.
        for (const SCommand& c : m_frame.commands) {
            if (c.box.intersect(box).empty())
                continue;
            const SState& state = m_frame.states[c.state];
            if (open == nullptr || c.state != open->state || c.mode != open->mode ||
                !(c.mode == GL_TRIANGLES || c.mode == GL_LINES || c.mode == GL_POINTS)) {
                // The open glBegin has to be closed before apply, which changes GL state.
                if (open != nullptr)
                    glEnd();
                apply(state);
                lastColour = nullptr;
                glBegin(c.mode);
            }
            open = &c;
            emit(m_frame.vertices.data() + c.first, c.count, state.texture != 0, lastColour);
        }
        if (open != nullptr)
            glEnd();
        drawn += static_cast<double>(box.area());
    }
    glDisable(GL_SCISSOR_TEST);
    return drawn;
}

bool CFrameCache::finish()
{
    m_presented = false;
    // A frame that was flushed also ends here. The result is true so that the caller swaps it in,
    // and reset has the next frame drawn whole.
    if (!m_recording) {
        // Drawn straight to GL: nothing is known of what it shows.
        m_lastDrawnPixels = static_cast<double>(m_state.viewport.area());
        reset();
        return true;
    }
    m_recording = false;
    std::vector<SWindowBox> boxes;
    const bool partial = damage(boxes);
    // m_previous stays in place, since it equals what was just recorded; m_frame is emptied by the
    // next begin.
    if (partial && boxes.empty()) {
        m_lastDrawnPixels = 0;
        return false;
    }
    // Only a back buffer that was presented, not swapped, holds the frame shown.
    if (!partial || !m_backKept)
        boxes.assign(1, m_state.viewport);
    m_lastDrawnPixels = redraw(boxes);
    // When present returns false the caller swaps, and the back buffer can no longer be relied on:
    // the next frame that differs is drawn over the whole viewport, even for a small change.
    m_presented = m_backKept = CScreen::getInstance()->present(boxes);
    // Swapping hands over the recorded frame without copying it, and leaves the old one's memory
    // for the next recording.
    std::swap(m_previous, m_frame);
    m_hasPrevious = true;
    return true;
}

void CFrameCache::flush()
{
    if (!m_recording)
        return;
    // The recorded part is drawn from a clear over the whole viewport, so the buffer holds the
    // frame as far as it has got. The draws that follow are not recorded, so there will be no full
    // frame to compare with, hence the reset.
    redraw(std::vector<SWindowBox>(1, m_state.viewport));
    m_recording = false;
    reset();
}

void CFrameCache::textureChanging(uint64_t serial)
{
    const auto drawn = [serial](const SState& s) { return s.serial == serial; };
    // Commands keep a texture's name, not its pixels, so a later redraw would show the new
    // contents in draws made before the change. Flushing draws them while the old contents are
    // still there. A texture not used in this frame needs nothing.
    if (m_recording && serial != 0 && std::any_of(m_frame.states.begin(), m_frame.states.end(), drawn))
        flush();
}

void CFrameCache::reset()
{
    // Without a previous frame damage returns false, which makes finish draw the whole viewport.
    m_hasPrevious = false;
    m_backKept = false;
}

void CFrameCache::dropContext()
{
    m_recording = false;
    // The matrices, viewport, planes and blending in m_state are kept, and the next apply sends
    // them all to the new context.
    m_applied = false;
    m_presented = false;
    reset();
}
