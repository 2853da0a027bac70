#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Redrawing only where a frame differs from the one before. Between begin
// and finish every draw is recorded with the GL state it depends on
// (matrices, viewport, clip planes, scissor, blending, texture) instead of
// being drawn. At finish the list is compared with the previous frame's,
// command by command. Only the window boxes of the commands that differ are
// drawn again, each from a clear and in the frame's order. Where GLX can show
// part of the back buffer (GLX_MESA_copy_sub_buffer), they are drawn there
// and only they are shown: the window still shows the rest. Elsewhere the
// previous frame is kept in a texture (drawn through a frame buffer object),
// the boxes are drawn into it and the kept frame is then copied to the
// window as one quad. The frame is the same pixel for pixel as one drawn
// whole. Frames that change almost whole, one after another (a moving
// camera), are drawn straight to the window.
// Outside a recorded frame draws go straight to GL.
//
// Texture contents are told apart by serial: every texture upload takes a
// new one, and a texture that changes or is freed while the frame being
// recorded uses it has that frame drawn first (textureChanging).
class CFrameCache
{
public:
    struct SVertex {
        float x, y;
        float s, t;
        unsigned char r, g, b, a;
    };

    static CFrameCache* getInstance();

    // A new texture serial, never 0 (0 is an untextured draw).
    static uint64_t newSerial();

    // Starts recording a frame that begins with a clear to the current
    // clear colour. Does nothing unless st_enabled.
    void begin();
    bool isRecording() const { return m_recording; }
    // Vertices in mode (GL_TRIANGLES, GL_LINES...) with the GL state as it
    // stands; textured draws name the bound texture's serial.
    void draw(unsigned mode, const SVertex* vertices, size_t count, bool textured, uint64_t serial);
    // Draws the recorded frame where it differs from the previous one and
    // ends recording. False when nothing differs: the frame shown is right.
    // Unless presented(), the caller then swaps the frame in.
    bool finish();
    // True when the last finish showed its frame itself, in part.
    bool presented() const { return m_presented; }
    // Draws what was recorded so far, whole, and goes on drawing straight
    // to GL until finish: for whatever reads the frame buffer mid-frame.
    void flush();
    // Called before the texture of serial changes or is freed.
    void textureChanging(uint64_t serial);
    // The next frame is drawn whole (an exposed window).
    void reset();
    // The GL context is gone: the kept frame's texture with it.
    void dropContext();

    // Window pixels the last finish drew (boxes redrawn, plus the copy of
    // the kept frame when one was drawn under them).
    double getLastDrawnPixels() const { return m_lastDrawnPixels; }

    // Off: every frame is drawn whole, as without this class (to compare
    // frames). On unless a caller clears it.
    static bool st_enabled;
    // Off: changed boxes are drawn into the kept frame even where GLX could
    // show them in place (to test that way).
    static bool st_presentInPlace;

private:
    CFrameCache() = default;
    CFrameCache(const CFrameCache&) = delete;
    CFrameCache& operator=(const CFrameCache&) = delete;

    static const unsigned MAX_PLANES = 8;
    // What a draw depends on besides its vertices; compared byte for byte.
    struct SState {
        float modelview[16];
        float projection[16];
        int viewport[4];
        int scissor[4];
        double planes[MAX_PLANES][4];
        unsigned planeMask;
        unsigned blendSrc, blendDst;
        unsigned texture;
        uint64_t serial;
        float lineWidth, pointSize;
        // GL_TEXTURE_2D on; texture coordinates sent; line (1) and point (2)
        // smoothing.
        unsigned char blend, textured, texCoords, scissorTest, smooth;
    };
    struct SCommand {
        SState state;
        unsigned mode;
        size_t first, count;
        // Window pixels it may touch (GL's bottom-up rows): x, y, w, h.
        int box[4];
    };
    struct SFrame {
        std::vector<SCommand> commands;
        std::vector<SVertex> vertices;
        float clearColour[4];
        int viewport[4];
    };
    struct SRect {
        int x0, y0, x1, y1;
    };

    // The clip planes recorded: the driver's, at most MAX_PLANES.
    static int clipPlanes();
    void captureState(SState& s, unsigned mode, bool textured, uint64_t serial) const;
    void windowBox(const SState& s, unsigned mode, const SVertex* v, size_t count, int box[4]) const;
    bool sameCommand(const SCommand& a, const SFrame& fa, const SCommand& b, const SFrame& fb) const;
    // The boxes where the frames differ, merged; false when they differ too
    // much to tell (draw whole).
    bool damage(std::vector<SRect>& rects) const;
    // Replays the commands touching clip (null: all) with the state each
    // was recorded with, clip narrowing their scissor.
    void replay(const SFrame& frame, const SRect* clip);
    static void emit(unsigned mode, const SVertex* v, size_t count, bool textured);
    // Drawing into the kept frame (true) or the window. The kept frame is
    // drawn upside down, top row first as the window's buffer is, so that
    // the renderer rounds as it does in the window; y and h are then turned.
    void drawInto(bool target);
    int flippedY(int y, int h) const;
    void scissor(int x0, int y0, int x1, int y1) const;
    void drawWhole();
    void drawKept();
    // The frame buffer object the frames are kept in, made at the window's
    // size; false where the driver has none.
    bool ensureTarget();
    void releaseTarget();
    // Draws the boxes from a clear; the pixels drawn.
    double redraw(const std::vector<SRect>& rects);
    // Whether changed boxes can be shown on their own, in the window
    // (glewInit found GLX_MESA_copy_sub_buffer).
    static bool presentsInPlace();

    bool m_recording = false;
    SFrame m_frame;
    SFrame m_previous;
    bool m_hasPrevious = false;
    // The previous frame, drawn into m_keptTexture through m_target, when
    // m_kept; the window then shows a copy of it.
    unsigned m_target = 0;
    unsigned m_keptTexture = 0;
    int m_keptSize[2] = {0, 0};
    bool m_kept = false;
    // The kept frame's height while drawing into it, else 0.
    int m_flipHeight = 0;
    // Frames in a row that changed almost whole: keeping them is not worth
    // its copy.
    unsigned m_wholeStreak = 0;
    double m_lastDrawnPixels = 0;
    bool m_presented = false;
};
