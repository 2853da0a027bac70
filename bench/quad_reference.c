/* The one-quad reference: the game's window drawing one opaque full-screen
   textured quad per frame, the simplest fast way, at the game's pace.

   Driven phase by phase on its standard input: each line "measure SECONDS"
   draws frames for that long and answers with a line of phase_meter.h. The
   peak is that of the phase; the first phase's includes the start. Prints
   "ready" once its first frame is shown; ends at the end of its input. */

#include <stdio.h>

#include "bench/phase_meter.h"
#include "bench/reference_window.h"

int main(void)
{
    Uint32 last = 0;
    unsigned swaps = 0;
    int first = 1;
    char line[128];
    double seconds;
    if (!referenceOpenWindow() || referencePrepareQuad() == 0)
        return 1;
    referenceDrawQuad();
    referenceSwapPaced(&last, &swaps);
    printf("ready\n");
    fflush(stdout);
    while (fgets(line, sizeof line, stdin) != NULL && sscanf(line, "measure %lf", &seconds) == 1) {
        SPhaseStart start;
        unsigned long frames = 0;
        if (!first)
            phaseResetPeak();
        first = 0;
        start = phaseStart();
        while (phaseSteadySeconds() - start.wall < seconds) {
            referenceTakeEvents();
            referenceDrawQuad();
            referenceSwapPaced(&last, &swaps);
            ++frames;
        }
        phaseReport(stdout, start, frames);
    }
    SDL_Quit();
    return 0;
}
