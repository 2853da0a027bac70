#pragma once

#include <vector>

#include <SDL/SDL_video.h>

#include "media/window_box.h"

// The window and the OpenGL state every drawing routine relies on: a
// top-left-origin orthographic projection in window pixels, alpha blending,
// textures on, clip planes 0 to 3 at the window edges, and a per-frame scale
// from logical units (the native size) to window pixels.
class CScreen
{
public:
    // Never destroyed; adopts a video surface someone else opened.
    static CScreen* getInstance();

    // Opens (or reopens) the window. Throws CException -13 when SDL, the
    // video mode, the bpp (GL mode: 8, 15, 16 or 32) or GLEW fails.
    void init(int w, int h, int bpp, bool fullscreen, bool useGL);
    // scale = window size / logical size.
    void setScaleFrom(int logicalW, int logicalH);
    // GL mode only: clears, and resets the model-view matrix and the edge
    // clip planes to draw in logical units.
    void clear();
    // As clear, but the frame is recorded (CFrameCache) and flip draws only
    // where it differs from the frame shown.
    void beginFrame();
    // Shows the frame, no sooner than flipInterval after the previous flip;
    // a recorded frame the same as the one shown is not swapped in, flip
    // then waiting as waitFrame does.
    void flip();

    // Whatever changes what the screen shows calls invalidate; the frame
    // loop draws and flips only while the screen is invalid (from init until
    // the next flip), else it calls waitFrame.
    void invalidate() { m_invalid = true; }
    bool isInvalid() const { return m_invalid; }
    // Sleeps until MIN_FLIP_INTERVAL_MS after the previous frame, woken
    // early by input on the window system's connection.
    void waitFrame();
    // Whether an event other than a user event (the widgets' periodic event)
    // is queued, the events pumped first. False without video.
    static bool hasPendingInput();
    // Shows the boxes (window pixels) of the back buffer; false, showing
    // nothing, where the window cannot show part of a frame.
    bool present(const std::vector<SWindowBox>& boxes);
    // GL mode only.
    void setClearColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
    void setBlending(unsigned src, unsigned dst);
    // True when the blending leaves the frame buffer as it is under alpha 0
    // (GL_SRC_ALPHA over GL_ONE_MINUS_SRC_ALPHA or GL_ONE): such a draw can
    // be left out.
    bool isAlphaZeroInvisible() const { return m_alphaZeroInvisible; }
    // Shuts all of SDL down.
    void deinit();

    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    SDL_Surface* getSurface() const { return m_screen; }
    bool isGL() const { return m_useGL; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }

    // At most 60 frames a second: vertical sync is asked for, but a driver
    // without it (Mesa's software renderer) would draw as fast as it can.
    // Timers and the world's steps do not depend on the pace.
    static const unsigned int MIN_FLIP_INTERVAL_MS = 16;
    // The wait before flip number n: 17, 17 and 16 ms in turn.
    static unsigned int flipInterval(unsigned int n) { return MIN_FLIP_INTERVAL_MS + (n % 3 != 0 ? 1 : 0); }

    // Set by a program that never opens a window (the headless level
    // runner): no GUI file then builds a widget tree, so no texture is asked
    // for (entities have no sprite).
    static inline bool st_noGLContext = false;
    // Cleared (by tests): present() says it cannot, as where the window
    // cannot show part of a frame.
    static inline bool st_presentInPlace = true;

private:
    CScreen();
    CScreen(const CScreen&) = delete;
    CScreen& operator=(const CScreen&) = delete;

    void initGL(int w, int h, int bpp, bool fullscreen);
    void initDrawingState(int w, int h);
    void initSDL(int w, int h, int bpp, bool fullscreen);
    // The model-view matrix of a new frame, scaled, and the edge clip planes
    // (set without enabling them).
    void resetTransform(float scaleX, float scaleY);

    int m_width = 0;
    int m_height = 0;
    SDL_Surface* m_screen = nullptr;
    bool m_useGL = false;
    float m_scaleX = 1;
    float m_scaleY = 1;
    // SDL ticks when the previous flip returned; 0 before the first.
    unsigned int m_lastFlip = 0;
    unsigned int m_flips = 0;
    // SDL ticks when the previous frame (flipped or waited out) ended.
    unsigned int m_lastFrame = 0;
    bool m_invalid = true;
    bool m_alphaZeroInvisible = false;
    float m_clearColour[4] = {1, 1, 1, 1};
};
