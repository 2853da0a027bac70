/*
 * Opens the window through SDL, with or without OpenGL, and paces the frames shown in it. In GL
 * mode the matrices, clip planes and blending go through CFrameCache, which must drop its context
 * before SDL closes the window. A frame runs from clear or beginFrame, which reset the transform
 * with the current scale, to flip, which swaps and waits, or hands over to waitFrame when the
 * cache finds nothing to show. The tick counts of the last flip and last frame carry the pacing
 * from one call to the next.
 */
#include "media/screen.h"

#include <poll.h>

#include <algorithm>
#include <utility>

#include <GL/glew.h>
#include <GL/glxew.h>
#include <SDL/SDL.h>
#include <SDL/SDL_syswm.h>

#include "core/logger.h"
#include "media/frame_cache.h"
#include "platform/kscommon/exception.h"

CScreen* CScreen::getInstance()
{
    static CScreen* instance = new CScreen();
    return instance;
}

CScreen::CScreen()
{
    // SDL is asked for its surface once video is known to be up. An adopted window keeps the scale
    // of 1 until setScaleFrom is called.
    SDL_Surface* current = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetVideoSurface() : nullptr;
    if (current != nullptr) {
        m_screen = current;
        m_width = current->w;
        m_height = current->h;
        m_useGL = (current->flags & SDL_OPENGLBLIT) != 0;
    }
}

namespace
{

// The colour and depth sizes of a GL window of bpp bits a pixel.
struct SGLMode {
    int bpp, red, green, blue, depth;
};
const SGLMode GL_MODES[] = {{32, 8, 8, 8, 24}, {16, 5, 5, 5, 16}, {15, 5, 5, 5, 15}, {8, 3, 3, 2, 8}};

// Null for a depth that is not in the table, which is how init recognises a bad request.
const SGLMode* glMode(int bpp)
{
    for (const SGLMode& mode : GL_MODES)
        if (mode.bpp == bpp)
            return &mode;
    return nullptr;
}

// The GL window's attributes for a bpp of GL_MODES.
void setGLAttributes(int bpp)
{
    // Not null here, since init has already refused other depths. SDL applies these attributes
    // when the video mode is set, so they must come before SDL_SetVideoMode.
    const SGLMode* mode = glMode(bpp);
    const std::pair<SDL_GLattr, int> attributes[] = {
        {SDL_GL_RED_SIZE, mode->red},     {SDL_GL_GREEN_SIZE, mode->green}, {SDL_GL_BLUE_SIZE, mode->blue},
        {SDL_GL_DEPTH_SIZE, mode->depth}, {SDL_GL_DOUBLEBUFFER, 1},         {SDL_GL_STENCIL_SIZE, 0},
        {SDL_GL_ACCUM_RED_SIZE, 0},       {SDL_GL_ACCUM_GREEN_SIZE, 0},     {SDL_GL_ACCUM_BLUE_SIZE, 0},
        {SDL_GL_ACCUM_ALPHA_SIZE, 0},     {SDL_GL_SWAP_CONTROL, 1}};
    for (const auto& attribute : attributes)
        SDL_GL_SetAttribute(attribute.first, attribute.second);
}

// Sleeps ms at most, woken early when the window system's connection has
// something to read (input).
void sleepUntilInput(Uint32 ms)
{
    SDL_SysWMinfo info;
    // SDL wants the version filled in before SDL_GetWMInfo. Without an X11 connection to watch,
    // the sleep runs its full length.
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11) {
        SDL_Delay(ms);
        return;
    }
    pollfd connection = {ConnectionNumber(info.info.x11.display), POLLIN, 0};
    // The result is not needed: waitFrame looks at the clock and the queue again after each wake.
    poll(&connection, 1, static_cast<int>(ms));
}

} // namespace

void CScreen::init(int w, int h, int bpp, bool fullscreen, bool useGL)
{
    // Refuse a depth GL cannot use before the running window is shut down, so
    // a bad request leaves the current window working.
    if (useGL && glMode(bpp) == nullptr)
        throw CException(-13, "CScreen::init Invalid bpp %d \n", bpp);

    m_width = w;
    m_height = h;
    m_useGL = useGL;
    m_screen = nullptr;
    // Zero marks that nothing has been shown yet, so the first flip and the first waitFrame do not
    // wait.
    m_lastFlip = 0;
    m_lastFrame = 0;
    m_invalid = true;
    m_alphaZeroInvisible = false;

    // The GL context goes away with the video subsystem, so the cache has to let go of it first.
    // From here on a failure no longer leaves the old window running.
    CFrameCache::getInstance()->dropContext();
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        throw CException(-13, "CScreen::init Error in SDL_init %s \n", SDL_GetError());

    if (useGL)
        initGL(w, h, bpp, fullscreen);
    else
        initSDL(w, h, bpp, fullscreen);

    CLogger::log(3, "CScreen::init %dx%d@%d mode:%s backend:%s \n", w, h, bpp, fullscreen ? "fullscreen" : "window",
                 useGL ? "GL" : "SDL");
    SDL_WM_SetCaption("Kobaltspiral", nullptr);
}

void CScreen::initGL(int w, int h, int bpp, bool fullscreen)
{
    setGLAttributes(bpp);
    m_screen = SDL_SetVideoMode(w, h, bpp, SDL_OPENGLBLIT | (fullscreen ? SDL_FULLSCREEN : 0));
    if (m_screen == nullptr)
        throw CException(-13, "CScreen::initGL Could not create GL Window: %s \n", SDL_GetError());
    // What no draw changes; the rest is the drawing state.
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_LINE_SMOOTH);
    initDrawingState(w, h);
    setClearColor(255, 255, 255, 255);

    // GLEW looks up its entry points in the current context, so this has to follow
    // SDL_SetVideoMode.
    GLenum code = glewInit();
    if (code != GLEW_OK)
        throw CException(-13, "CScreen::initGL Could not init GLEW: %s \n",
                         reinterpret_cast<const char*>(glewGetErrorString(code)));
    if (GLEW_ARB_texture_compression)
        CLogger::log(3, "CScreen::initGL ARB_texture_compression enabled \n");
}

void CScreen::initDrawingState(int w, int h)
{
    CFrameCache* cache = CFrameCache::getInstance();
    // Column by column, as OpenGL reads it: in a window 800 wide, x = 0 maps to -1, 400 to 0 and
    // 800 to 1. The negative y factor puts y = 0 at the top.
    cache->setViewport(SWindowBox{0, 0, w, h});
    // glOrtho(0, w, h, 0, 0, 1).
    const float ortho[16] = {
        2.0f / static_cast<float>(w), 0, 0, 0, 0, -2.0f / static_cast<float>(h), 0, 0, 0, 0, -2, 0, -1, 1, -1, 1};
    cache->setProjection(ortho);
    for (int i = 0; i < CFrameCache::clipPlaneCount(); ++i)
        cache->enableClipPlane(i, i < 4);
    // Unscaled for now; the scale from setScaleFrom comes in with the next clear or beginFrame.
    resetTransform(1, 1);
    setBlending(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void CScreen::initSDL(int w, int h, int bpp, bool fullscreen)
{
    m_screen = SDL_SetVideoMode(w, h, bpp, SDL_DOUBLEBUF | (fullscreen ? SDL_FULLSCREEN : 0));
    if (m_screen == nullptr)
        throw CException(-13, "CScreen::initGL Could not create SDL: %s \n", SDL_GetError());
}

void CScreen::setScaleFrom(int logicalW, int logicalH)
{
    // The logical size comes from the option file: keep the scale rather
    // than divide by a size that cannot be.
    if (logicalW <= 0 || logicalH <= 0) {
        CLogger::log(0, "CScreen::setScaleFrom Invalid logical size %dx%d \n", logicalW, logicalH);
        return;
    }
    // A window 1280 wide over a logical width of 640 gives 2, so a logical x of 100 lands on pixel
    // 200.
    m_scaleX = static_cast<float>(m_width) / static_cast<float>(logicalW);
    m_scaleY = static_cast<float>(m_height) / static_cast<float>(logicalH);
}

void CScreen::clear()
{
    if (!m_useGL)
        return;
    // Nothing tests depth: clearing it would be a second full-screen fill.
    glClearColor(m_clearColour[0], m_clearColour[1], m_clearColour[2], m_clearColour[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    resetTransform(m_scaleX, m_scaleY);
}

void CScreen::beginFrame()
{
    if (!m_useGL)
        return;
    CFrameCache::getInstance()->begin(m_clearColour);
    resetTransform(m_scaleX, m_scaleY);
}

// The edge clip planes are y >= 0, y <= h, x >= 0, x <= w in window pixels.
void CScreen::resetTransform(float scaleX, float scaleY)
{
    CFrameCache* cache = CFrameCache::getInstance();
    // The order matters: OpenGL transforms a clip plane by the model-view matrix in force when it
    // is set. Under the identity the planes stay in window pixels; after the scale they would be
    // in logical units.
    cache->loadIdentity();
    const GLdouble planes[4][4] = {
        {0, 1, 0, 0},
        {0, -1, 0, static_cast<GLdouble>(m_height)},
        {1, 0, 0, 0},
        {-1, 0, 0, static_cast<GLdouble>(m_width)},
    };
    for (int i = 0; i < 4; ++i)
        cache->clipPlane(i, planes[i]);
    cache->scale(scaleX, scaleY);
}

void CScreen::flip()
{
    if (m_useGL) {
        CFrameCache* cache = CFrameCache::getInstance();
        if (!cache->finish()) {
            // The request to redraw is met even though nothing was swapped, so the frame loop can
            // go back to waiting.
            m_invalid = false;
            waitFrame();
            return;
        }
        if (!cache->presented())
            SDL_GL_SwapBuffers();
    } else if (m_screen != nullptr) {
        SDL_Flip(m_screen);
    }
    // Unsigned subtraction stays right when the ticks wrap. Intervals of 17, 17 and 16 ms make 50
    // ms for three flips, which is 60 a second; with 10 ms gone of a 17 ms interval, 7 are slept.
    Uint32 since = SDL_GetTicks() - m_lastFlip;
    const Uint32 interval = flipInterval(++m_flips);
    if (m_lastFlip != 0 && since < interval)
        SDL_Delay(interval - since);
    // Read again after the delay, so the next interval starts when this wait ended.
    m_lastFlip = SDL_GetTicks();
    m_lastFrame = m_lastFlip;
    m_invalid = false;
}

void CScreen::waitFrame()
{
    // With the last frame at 1000 the next is due at 1016; called at 1010, this sleeps 6 ms at
    // most.
    const Uint32 due = m_lastFrame + MIN_FLIP_INTERVAL_MS;
    for (;;) {
        const Uint32 now = SDL_GetTicks();
        // Signed: the ticks wrap after 49 days.
        if (m_lastFrame == 0 || static_cast<Sint32>(due - now) <= 0) {
            m_lastFrame = now;
            return;
        }
        // Checked before sleeping, because events SDL has already read off the connection would
        // not wake the poll. m_lastFrame stays as it is, so the next wait still counts from the
        // same frame.
        if (hasPendingInput())
            return;
        sleepUntilInput(due - now);
    }
}

bool CScreen::hasPendingInput()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    SDL_PumpEvents();
    // The window shown again may have lost what it showed.
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_VIDEOEXPOSEMASK | SDL_ACTIVEEVENTMASK) > 0)
        CFrameCache::getInstance()->reset();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_ALLEVENTS & ~SDL_EVENTMASK(SDL_USEREVENT)) > 0;
}

void CScreen::setClearColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    if (!m_useGL)
        return;
    const float colour[4] = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    std::copy(colour, colour + 4, m_clearColour);
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
}

bool CScreen::present(const std::vector<SWindowBox>& boxes)
{
    // The extension flag comes first, then the function pointer, as a driver may offer neither.
    if (!st_presentInPlace || !GLXEW_MESA_copy_sub_buffer || glXCopySubBufferMESA == nullptr)
        return false;
    // The back buffer holds the whole frame: what lies between the boxes is
    // shown as it already is.
    SWindowBox all;
    // One copy of the enclosing box: (0,0)-(10,10) and (50,20)-(60,30) give (0,0)-(60,30). With no
    // boxes nothing is copied, and the result is still true.
    for (const SWindowBox& box : boxes)
        all = all.unite(box);
    if (!all.empty())
        glXCopySubBufferMESA(glXGetCurrentDisplay(), glXGetCurrentDrawable(), all.x0, all.y0, all.x1 - all.x0,
                             all.y1 - all.y0);
    return true;
}

void CScreen::setBlending(unsigned src, unsigned dst)
{
    CFrameCache::getInstance()->setBlending(src, dst);
    // At alpha 0 the source adds nothing, and the destination is multiplied by 1 - 0 or by 1, so
    // the pixel keeps its value.
    m_alphaZeroInvisible = src == GL_SRC_ALPHA && (dst == GL_ONE_MINUS_SRC_ALPHA || dst == GL_ONE);
}

void CScreen::deinit()
{
    // Before SDL_Quit, for the same reason as in init: the context does not outlive the video
    // subsystem.
    CFrameCache::getInstance()->dropContext();
    SDL_Quit();
    m_screen = nullptr;
    m_alphaZeroInvisible = false;
}
