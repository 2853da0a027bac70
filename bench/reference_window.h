#pragma once

#include <vector>

#include <GL/gl.h>
#include <SDL/SDL.h>

// The reference programs the screen benchmarks measure the game against: a
// bare SDL OpenGL window, and the same window drawing one opaque full-screen
// textured quad per frame, both paced as the game paces its frames.
namespace zvbench
{

// The game's pace: at least this long between flips.
const unsigned REFERENCE_FRAME_MS = 16;

// A double-buffered w x h OpenGL window with a top-left-origin projection in
// pixels; false when it does not open.
inline bool openReferenceWindow(int w, int h)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0)
        return false;
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, 1);
    if (SDL_SetVideoMode(w, h, 32, SDL_OPENGL) == nullptr)
        return false;
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, h, 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(1, 1, 1, 1);
    return true;
}

// Binds a 1024 x 1024 opaque texture of a pattern, with blending off.
inline void prepareReferenceQuad()
{
    std::vector<unsigned char> pixels(1024 * 1024 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (i % 4 == 3) ? 255 : static_cast<unsigned char>((i * 7) ^ (i >> 12));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1024, 1024, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

// One quad over the whole w x h window (w, h at most 1024).
inline void drawReferenceQuad(int w, int h)
{
    const float s = static_cast<float>(w) / 1024.0f;
    const float t = static_cast<float>(h) / 1024.0f;
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(s, 0);
    glVertex2f(static_cast<float>(w), 0);
    glTexCoord2f(0, t);
    glVertex2f(0, static_cast<float>(h));
    glTexCoord2f(s, t);
    glVertex2f(static_cast<float>(w), static_cast<float>(h));
    glEnd();
}

// Swaps, then sleeps so that flips are as far apart as the game's
// (CScreen::flipInterval: 17, 17 and 16 ms in turn); last holds the ticks of
// the previous flip.
inline void swapPaced(Uint32& last)
{
    static unsigned flips = 0;
    SDL_GL_SwapBuffers();
    const Uint32 interval = REFERENCE_FRAME_MS + (++flips % 3 != 0 ? 1 : 0);
    const Uint32 since = SDL_GetTicks() - last;
    if (since < interval)
        SDL_Delay(interval - since);
    last = SDL_GetTicks();
}

} // namespace zvbench
