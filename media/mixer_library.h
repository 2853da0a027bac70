#pragma once

#include <SDL/SDL_mixer.h>

// The SDL_mixer functions the sound classes call, each applied to F.
#define ZV_MIXER_FUNCTIONS(F)                                                                                          \
    F(Mix_OpenAudio)                                                                                                   \
    F(Mix_CloseAudio)                                                                                                  \
    F(Mix_LoadWAV_RW)                                                                                                  \
    F(Mix_FreeChunk)                                                                                                   \
    F(Mix_VolumeChunk)                                                                                                 \
    F(Mix_PlayChannelTimed)                                                                                            \
    F(Mix_HaltChannel)                                                                                                 \
    F(Mix_ChannelFinished)                                                                                             \
    F(Mix_LoadMUS_RW)                                                                                                  \
    F(Mix_FreeMusic)                                                                                                   \
    F(Mix_VolumeMusic)                                                                                                 \
    F(Mix_FadeInMusic)                                                                                                 \
    F(Mix_FadeInMusicPos)                                                                                              \
    F(Mix_HaltMusic)

// Those functions, resolved from the library.
struct SMixerFunctions {
#define ZV_MIXER_POINTER(name) decltype(&::name) name = nullptr;
    ZV_MIXER_FUNCTIONS(ZV_MIXER_POINTER)
#undef ZV_MIXER_POINTER
};

// SDL_mixer, opened at run time instead of by the dynamic loader: with its
// dependencies it is some 35 libraries, the largest share of the time the
// program spends before main. preload maps them on a thread of their own
// while the main thread opens the window; the first use waits for it. The
// library is opened with local symbols, so that later loads (the OpenGL
// driver) do not search its dependencies.
class CMixerLibrary
{
public:
    // Starts loading on a thread that only loads; returns at once. Nothing
    // happens when it has started or the library is in use already.
    static void preload();

    // The functions, after the preload's thread (or, without one, a load
    // made now). A library that does not load, or lacks a function, ends the
    // program as the dynamic loader would have at its start: its message on
    // the standard error stream and exit status 127. Main thread only.
    static const SMixerFunctions& functions();
};
