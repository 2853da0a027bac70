#include <gtest/gtest.h>

#include <SDL/SDL_mixer.h>

#include "media/mixer_library.h"

// The library the sound classes open is the one this program links: the
// sound tests read back through it what the classes did.
TEST(MixerLibrary, PreloadedFunctionsAreTheLinkedLibrarys)
{
    CMixerLibrary::preload();
    const SMixerFunctions& mixer = CMixerLibrary::functions();
    EXPECT_EQ(&Mix_OpenAudio, mixer.Mix_OpenAudio);
    EXPECT_EQ(&Mix_LoadWAV_RW, mixer.Mix_LoadWAV_RW);
    EXPECT_EQ(&Mix_HaltMusic, mixer.Mix_HaltMusic);
    EXPECT_EQ(&mixer, &CMixerLibrary::functions());
}
