#pragma once

#include <SDL/SDL_mixer.h>

// The SDL_mixer functions the sound classes call, resolved from the library.
struct SMixerFunctions {
    decltype(&::Mix_OpenAudio) Mix_OpenAudio = nullptr;
    decltype(&::Mix_CloseAudio) Mix_CloseAudio = nullptr;
    decltype(&::Mix_LoadWAV_RW) Mix_LoadWAV_RW = nullptr;
    decltype(&::Mix_FreeChunk) Mix_FreeChunk = nullptr;
    decltype(&::Mix_VolumeChunk) Mix_VolumeChunk = nullptr;
    decltype(&::Mix_PlayChannelTimed) Mix_PlayChannelTimed = nullptr;
    decltype(&::Mix_HaltChannel) Mix_HaltChannel = nullptr;
    decltype(&::Mix_ChannelFinished) Mix_ChannelFinished = nullptr;
    decltype(&::Mix_LoadMUS_RW) Mix_LoadMUS_RW = nullptr;
    decltype(&::Mix_FreeMusic) Mix_FreeMusic = nullptr;
    decltype(&::Mix_VolumeMusic) Mix_VolumeMusic = nullptr;
    decltype(&::Mix_FadeInMusic) Mix_FadeInMusic = nullptr;
    decltype(&::Mix_FadeInMusicPos) Mix_FadeInMusicPos = nullptr;
    decltype(&::Mix_HaltMusic) Mix_HaltMusic = nullptr;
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
