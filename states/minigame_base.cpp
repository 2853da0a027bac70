// CMiniGameBase, declared in platform/minigamelib/minigame_base.h so that a
// launcher needs that header alone; its video helpers run over the screen,
// which is why the implementation lives in this layer.

#include "platform/minigamelib/minigame_base.h"

#include <SDL/SDL.h>

#include "media/screen.h"

namespace MiniGameLib
{

CMiniGameBase::CMiniGameBase() : m_screen(nullptr) {}

CMiniGameBase::~CMiniGameBase() {}

void CMiniGameBase::initVideo(int nativeWidth, int nativeHeight, int width, int height, int bpp, bool fullscreen,
                              bool opengl)
{
    m_screen = CScreen::getInstance();
    m_screen->init(width, height, bpp, fullscreen, opengl);
    m_screen->setScaleFrom(nativeWidth, nativeHeight);
}

void CMiniGameBase::deInitVideo()
{
    if (m_screen != nullptr)
        m_screen->deinit();
    // With the pointer null, clearVideo and paintVideo do nothing, and a second deInitVideo is
    // harmless.
    m_screen = nullptr;
}

void CMiniGameBase::clearVideo()
{
    // Uses the same test as paintVideo, so a frame with nothing to redraw is neither begun nor
    // flipped.
    if (m_screen != nullptr && m_screen->isInvalid())
        m_screen->beginFrame();
}

void CMiniGameBase::paintVideo()
{
    if (m_screen == nullptr)
        return;
    if (m_screen->isInvalid())
        m_screen->flip();
    else
        m_screen->waitFrame();
}

// Runs one unpainted step of firstMs, then painted frames until ms have passed or run returns
// false. The result is the last answer of run; frames leaves out the first step.
bool CMiniGameBase::runFor(unsigned int ms, unsigned int& frames, unsigned int firstMs)
{
    SDL_Surface* surface = m_screen != nullptr ? m_screen->getSurface() : nullptr;
    // Read before the first run, so the time that run takes counts towards the next step.
    Uint32 previous = SDL_GetTicks();
    bool keep = run(firstMs);
    frames = 0;
    if (ms == 0 || !keep)
        return keep;

    unsigned int elapsed = 0;
    do {
        Uint32 now = SDL_GetTicks();
        // Unsigned subtraction survives the wrap of the tick counter: from 0xFFFFFFF0 to 0x10 is
        // 32 ms.
        unsigned int step = now - previous;
        previous = now;
        elapsed += step;
        keep = run(step);
        // Sampled after run, which may invalidate the screen, and before painting.
        const bool drawn = m_screen == nullptr || m_screen->isInvalid();
        clearVideo();
        paint(surface);
        paintVideo();
        if (drawn)
            ++frames;
    } while (elapsed < ms && keep);
    return keep;
}

} // namespace MiniGameLib
