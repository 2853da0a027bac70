#pragma once

/* The frame probe (bench/frame_probe.c) linked into a program. */

#ifdef __cplusplus
extern "C" {
#endif

/* Calls that showed a frame or part of one so far. */
unsigned long frameProbePresents(void);

#ifdef __cplusplus
}
#endif
