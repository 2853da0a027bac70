#pragma once

#include <SDL/SDL_mixer.h>
// Only the functions: the header's static callbacks would be unused.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

// The SDL_mixer functions the sound classes call, each applied to F.
#define ZV_MIXER_FUNCTIONS(F)                                                                                          \
    F(Mix_OpenAudio)                                                                                                   \
    F(Mix_QuerySpec)                                                                                                   \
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

// The vorbisfile functions that tell an OGG effect's length before SDL_mixer
// decodes it with the same library (one of its dependencies).
#define ZV_VORBISFILE_FUNCTIONS(F)                                                                                     \
    F(ov_open_callbacks)                                                                                               \
    F(ov_pcm_total)                                                                                                    \
    F(ov_info)                                                                                                         \
    F(ov_clear)

// Those functions, resolved from the libraries.
struct SMixerFunctions {
#define ZV_MIXER_POINTER(name) decltype(&::name) name = nullptr;
    ZV_MIXER_FUNCTIONS(ZV_MIXER_POINTER)
    ZV_VORBISFILE_FUNCTIONS(ZV_MIXER_POINTER)
#undef ZV_MIXER_POINTER
};

// SDL_mixer, opened at run time instead of by the dynamic loader: its some 35
// libraries are most of the time spent before main, so preload maps them on a
// thread while the window opens. Local symbols keep later loads (the OpenGL
// driver) from searching its dependencies.
class CMixerLibrary
{
public:
    // Starts loading on a thread of its own, once; returns at once.
    static void preload();

    // The functions, waiting for the preload (or loading now). A library that
    // does not load, or lacks a function, ends the program as the dynamic
    // loader would: its message on stderr and exit status 127. Main thread only.
    static const SMixerFunctions& functions();
};
