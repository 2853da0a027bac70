#pragma once

/* The minimal window the game is measured against, in C for the reference
   programs (bench/bare_window.c, bench/quad_reference.c) and C++ alike:
   SDL 1.2's OpenGL window at the game's size, a top-left-origin projection
   in pixels, and the one opaque full-screen textured quad the one-quad
   reference draws per frame, paced as the game paces its frames. */

#include <stdlib.h>

#include <GL/gl.h>
#include <SDL/SDL.h>

#define REFERENCE_WIDTH 1024
#define REFERENCE_HEIGHT 768
/* The game's pace: CScreen::flipInterval, 17, 17 and 16 ms in turn. */
#define REFERENCE_FRAME_MS 16

/* The state the references draw in, set whole: a reference that shares the
   game's window must not draw in whatever state the game's frame left (its
   last transform, its clip planes). The window's viewport, a
   top-left-origin projection in pixels, no transform, no clip plane or
   scissor, texturing on with an opaque white colour, blending off. */
static inline void referenceDrawingState(void)
{
    GLint planes = 0, i;
    glViewport(0, 0, REFERENCE_WIDTH, REFERENCE_HEIGHT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, REFERENCE_WIDTH, REFERENCE_HEIGHT, 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glGetIntegerv(GL_MAX_CLIP_PLANES, &planes);
    for (i = 0; i < planes; ++i)
        glDisable(GL_CLIP_PLANE0 + i);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_TEXTURE_2D);
    glColor4ub(255, 255, 255, 255);
    glDisable(GL_BLEND);
}

/* The double-buffered window, in the references' drawing state; 0 when it
   does not open. */
static inline int referenceOpenWindow(void)
{
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        return 0;
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (SDL_SetVideoMode(REFERENCE_WIDTH, REFERENCE_HEIGHT, 32, SDL_OPENGL) == NULL)
        return 0;
    referenceDrawingState();
    glClearColor(1, 1, 1, 1);
    return 1;
}

/* Byte i of the one-quad reference's texture (RGBA rows, top first). */
static inline unsigned char referenceQuadByte(size_t i)
{
    return (i % 4 == 3) ? 255 : (unsigned char)((i * 7) ^ (i >> 12));
}

/* Binds a new 1024 x 1024 opaque texture of a pattern; the texture's name
   (0 without memory). */
static inline GLuint referencePrepareQuad(void)
{
    const size_t size = 1024 * 1024 * 4;
    unsigned char* pixels = (unsigned char*)malloc(size);
    GLuint texture = 0;
    size_t i;
    if (pixels == NULL)
        return 0;
    for (i = 0; i < size; ++i)
        pixels[i] = referenceQuadByte(i);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1024, 1024, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    free(pixels);
    return texture;
}

/* The quad over the whole window, with the texture bound. */
static inline void referenceDrawQuad(void)
{
    const float w = REFERENCE_WIDTH, h = REFERENCE_HEIGHT;
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(w / 1024, 0);
    glVertex2f(w, 0);
    glTexCoord2f(0, h / 1024);
    glVertex2f(0, h);
    glTexCoord2f(w / 1024, h / 1024);
    glVertex2f(w, h);
    glEnd();
}

/* Takes the window's events, as any program with a window does. */
static inline void referenceTakeEvents(void)
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
}

/* Swaps, then waits so that swaps are as far apart as the game's flips;
 *last holds the ticks of the previous swap, *swaps their count. */
static inline void referenceSwapPaced(Uint32* last, unsigned* swaps)
{
    Uint32 interval, since;
    SDL_GL_SwapBuffers();
    interval = REFERENCE_FRAME_MS + (++*swaps % 3 != 0 ? 1 : 0);
    since = SDL_GetTicks() - *last;
    if (since < interval)
        SDL_Delay(interval - since);
    *last = SDL_GetTicks();
}
