#pragma once

/* What a program measures over a phase of its run, in C for the reference
   programs and C++ alike: the CPU seconds of all its threads (the
   renderer's too), wall seconds, frames shown and its resident high-water
   mark. A program driven phase by phase reports each phase on one line
   (PHASE_COST_FORMAT) that the benchmark reads back. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define PHASE_COST_FORMAT "cost %lf %lf %lu %ld"

/* Seconds of the steady clock (CLOCK_MONOTONIC, shared by every process). */
static inline double phaseSteadySeconds(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

/* CPU seconds the process has used, in all its threads. */
static inline double phaseCpuSeconds(void)
{
    struct timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

/* The resident high-water mark (VmHWM) in kB; 0 when unknown. */
static inline long phasePeakKb(void)
{
    FILE* status = fopen("/proc/self/status", "r");
    char line[256];
    long kb = 0;
    if (status == NULL)
        return 0;
    while (fgets(line, sizeof line, status) != NULL)
        if (strncmp(line, "VmHWM:", 6) == 0)
            kb = atol(line + 6);
    fclose(status);
    return kb;
}

/* Lowers the high-water mark to what is resident now, so that the next
   reading is the peak from here on (Linux's clear_refs). */
static inline void phaseResetPeak(void)
{
    FILE* refs = fopen("/proc/self/clear_refs", "w");
    if (refs == NULL)
        return;
    fputs("5", refs);
    fclose(refs);
}

typedef struct {
    double cpu, wall;
} SPhaseStart;

static inline SPhaseStart phaseStart(void)
{
    SPhaseStart start;
    start.cpu = phaseCpuSeconds();
    start.wall = phaseSteadySeconds();
    return start;
}

/* Writes the line of the phase begun at start in which frames were shown. */
static inline void phaseReport(FILE* out, SPhaseStart start, unsigned long frames)
{
    fprintf(out, "cost %.6f %.6f %lu %ld\n", phaseCpuSeconds() - start.cpu, phaseSteadySeconds() - start.wall, frames,
            phasePeakKb());
    fflush(out);
}
