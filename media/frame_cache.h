#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/window_box.h"

// Every draw of the program goes through here. A frame recorded between
// begin and finish is compared, draw by draw, with the frame shown; only the
// window boxes where they differ are drawn again and shown (all of it where
// the window cannot show part of a frame), giving the pixels of a whole
// redraw. Outside a recorded frame, draws go straight to GL.
//
// Rules for drawing code:
// - Draw through draw() (COGLImage's draws do), never with glBegin or the
//   like.
// - The state draws depend on is changed only here, never with GL calls
//   (GL is set from it at each draw, never read back): the model-view
//   matrix and its stack, the projection and viewport, the clip planes and
//   the blending; each draw names its texture. Everything else stays as
//   CScreen::init left it.
// - A texture's contents are told apart by serial: each upload takes a new
//   one (newSerial), calling textureChanging with the old one first.
// - Whatever reads the frame buffer mid-frame calls flush first.
class CFrameCache
{
public:
    struct SVertex {
        float x, y;
        float s, t;
        unsigned char r, g, b, a;
    };
    // A clip plane: its equation in eye coordinates, and whether it clips.
    struct SClipPlane {
        double equation[4];
        bool enabled;
    };

    static CFrameCache* getInstance();
    // A new texture serial, never 0 (0 is an untextured draw).
    static uint64_t newSerial();
    // The clip planes there are: the driver's, at most MAX_PLANES.
    static int clipPlaneCount();

    // The model-view matrix, as GL's functions of the same names change it
    // (rotate turns about the z axis).
    void loadIdentity();
    void pushMatrix();
    void popMatrix();
    void translate(float x, float y);
    void rotate(float degrees);
    void scale(float x, float y);
    // The window's projection (column major) and viewport (CScreen).
    void setProjection(const float matrix[16]);
    void setViewport(const SWindowBox& box) { m_state.viewport = box; }
    // As glClipPlane (under the current model-view); whether it clips stays.
    void clipPlane(int i, const double equation[4]);
    void enableClipPlane(int i, bool enabled);
    // Plane i as it stands, to be put back with setClipPlane.
    SClipPlane getClipPlane(int i) const;
    void setClipPlane(int i, const SClipPlane& plane);
    void setBlending(unsigned src, unsigned dst);

    // Starts recording a frame that begins with a clear to clearColour (RGBA
    // in 0 to 1).
    void begin(const float clearColour[4]);
    bool isRecording() const { return m_recording; }
    // Vertices in mode (GL_TRIANGLES, GL_LINES...) with the state as it
    // stands and a GL texture with the serial of its contents (0: none).
    void draw(unsigned mode, const SVertex* vertices, size_t count, unsigned texture = 0, uint64_t serial = 0);
    // Ends recording, and draws and shows the frame where it differs from
    // the one shown; false when nothing differs. When true and not
    // presented(), the caller swaps the frame in.
    bool finish();
    // True when the last finish showed its frame itself.
    bool presented() const { return m_presented; }
    // Draws what was recorded so far, whole, and goes on drawing straight
    // to GL until finish: for whatever reads the frame buffer mid-frame.
    void flush();
    // Called before the texture of serial changes or is freed.
    void textureChanging(uint64_t serial);
    // The next frame is drawn whole (an exposed window).
    void reset();
    // The GL context is gone (or new): nothing of it is known.
    void dropContext();

    // Window pixels the last finish drew.
    double getLastDrawnPixels() const { return m_lastDrawnPixels; }

private:
    CFrameCache();
    CFrameCache(const CFrameCache&) = delete;
    CFrameCache& operator=(const CFrameCache&) = delete;

    static constexpr int MAX_PLANES = 8;
    // What a draw depends on besides its vertices; compared byte for byte,
    // so laid out without padding.
    struct SState {
        float modelview[16];
        float projection[16];
        SWindowBox viewport;
        double planes[MAX_PLANES][4];
        unsigned planeMask;
        unsigned blendSrc, blendDst;
        unsigned texture;
        uint64_t serial;
    };
    struct SCommand {
        // Its state in the frame's states.
        size_t state;
        unsigned mode;
        size_t first, count;
        // The window pixels it may change.
        SWindowBox box;
    };
    struct SFrame {
        std::vector<SCommand> commands;
        std::vector<SVertex> vertices;
        // The states of the commands, each kept once for a run of commands.
        std::vector<SState> states;
        float clearColour[4];
    };

    // The window pixels that points (in the current model-view's units) may
    // touch when drawn, with margin more around, within the viewport.
    SWindowBox windowBox(const SVertex* points, size_t count, float margin) const;
    // The boxes where the frame differs from the previous one, merged;
    // false when they are too much of the window to tell (draw whole).
    bool damage(std::vector<SWindowBox>& boxes) const;
    static void addBox(std::vector<SWindowBox>& boxes, SWindowBox box);
    // Draws each box from a clear with the commands reaching into it; the
    // pixels drawn.
    double redraw(const std::vector<SWindowBox>& boxes);
    // Sets GL to s where it is not so already.
    void apply(const SState& s);
    // Vertices inside glBegin and glEnd; colour is the one set last, null
    // for none.
    static void emit(const SVertex* v, size_t count, bool textured, const unsigned char*& colour);

    // The state draws are made with (the texture set per draw).
    SState m_state;
    std::vector<std::array<float, 16>> m_pushed;
    // The state GL was last set to, when m_applied; the texture bound, 0
    // when not known (others bind textures too).
    SState m_glState;
    bool m_applied = false;
    unsigned m_bound = 0;

    bool m_recording = false;
    SFrame m_frame;
    SFrame m_previous;
    // m_previous is the frame the window shows; the back buffer holds it
    // too when m_backKept (it was presented, not swapped in).
    bool m_hasPrevious = false;
    bool m_backKept = false;
    bool m_presented = false;
    double m_lastDrawnPixels = 0;
};
