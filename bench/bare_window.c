/* The bare window: the game's window, cleared and swapped at the game's
   pace for the seconds its argument gives (1 without one). The start-up
   benchmark times it to its first frame. */

#include <stdlib.h>

#include "bench/phase_meter.h"
#include "bench/reference_window.h"

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? atof(argv[1]) : 1.0;
    const double start = phaseSteadySeconds();
    Uint32 last = 0;
    unsigned swaps = 0;
    if (!referenceOpenWindow())
        return 1;
    do {
        referenceTakeEvents();
        glClear(GL_COLOR_BUFFER_BIT);
        referenceSwapPaced(&last, &swaps);
    } while (phaseSteadySeconds() - start < seconds);
    SDL_Quit();
    return 0;
}
