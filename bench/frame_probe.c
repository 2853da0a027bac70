/* Counts what a program shows: SDL_GL_SwapBuffers (a whole frame) and
   glXCopySubBufferMESA (part of one, which programs reach through
   glXGetProcAddress or glXGetProcAddressARB, as GLEW does). Preloaded
   (LD_PRELOAD) into a program that knows nothing of it, or linked into one
   that reads frameProbePresents.

   When ZV_PROBE_FIRST_FRAME names a file, the first present ends the
   program: once GL has finished, the file gets the steady clock's seconds
   (CLOCK_MONOTONIC, the same in every process) and the resident high-water
   mark in kB, and the program exits at once with status 0. */

#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "bench/frame_probe.h"
#include "bench/phase_meter.h"

typedef void (*ProbeFunction)(void);
typedef void (*CopySubBuffer)(void* display, unsigned long drawable, int x, int y, int w, int h);

static unsigned long st_presents = 0;

unsigned long frameProbePresents(void)
{
    return st_presents;
}

static void writeFirstFrame(const char* path)
{
    void (*finishGL)(void) = (void (*)(void))dlsym(RTLD_DEFAULT, "glFinish");
    if (finishGL != NULL)
        finishGL();
    const double now = phaseSteadySeconds();
    FILE* out = fopen(path, "w");
    if (out == NULL)
        _exit(3);
    fprintf(out, "%.9f %ld\n", now, phasePeakKb());
    fclose(out);
    _exit(0);
}

static void presented(void)
{
    ++st_presents;
    const char* firstFrame = getenv("ZV_PROBE_FIRST_FRAME");
    if (firstFrame != NULL && firstFrame[0] != '\0')
        writeFirstFrame(firstFrame);
}

void SDL_GL_SwapBuffers(void)
{
    static void (*swap)(void) = NULL;
    if (swap == NULL)
        swap = (void (*)(void))dlsym(RTLD_NEXT, "SDL_GL_SwapBuffers");
    swap();
    presented();
}

static CopySubBuffer st_copySubBuffer = NULL;

static void copySubBuffer(void* display, unsigned long drawable, int x, int y, int w, int h)
{
    st_copySubBuffer(display, drawable, x, y, w, h);
    presented();
}

static ProbeFunction lookUp(const char* which, const unsigned char* name)
{
    ProbeFunction (*real)(const unsigned char*) = (ProbeFunction(*)(const unsigned char*))dlsym(RTLD_NEXT, which);
    ProbeFunction found = real != NULL ? real(name) : NULL;
    if (found == NULL || strcmp((const char*)name, "glXCopySubBufferMESA") != 0)
        return found;
    st_copySubBuffer = (CopySubBuffer)found;
    return (ProbeFunction)copySubBuffer;
}

ProbeFunction glXGetProcAddressARB(const unsigned char* name)
{
    return lookUp("glXGetProcAddressARB", name);
}

ProbeFunction glXGetProcAddress(const unsigned char* name)
{
    return lookUp("glXGetProcAddress", name);
}
