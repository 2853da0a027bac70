#pragma once

#include <cstdint>
#include <string>

#include <SDL/SDL_rwops.h>

// How long a sound effect is, read from its header without decoding it.
// SDL_mixer decodes an effect whole, then converts it to the mixer's format,
// and a small file can hold hours of sound (Vorbis codes silence in a few
// bytes a second): the length tells what that takes before it is taken.
struct SEffectLength {
    // Sample frames, as many as the decoder makes room for.
    uint64_t frames = 0;
    int channels = 0;
    // Frames a second.
    long rate = 0;
    // Bytes of one sample, as decoded.
    int sampleBytes = 0;

    // Reads the length of the effect at ops, which is left where it was.
    // Two formats are read, the two the game's effects come in: OGG Vorbis
    // (the length the decoder allocates, from the granule positions that end
    // each stream) and PCM WAV (the size of the data SDL reads). False, with
    // why, for a header that does not read and for any other format: FLAC,
    // VOC, AIFF and compressed WAV decode too, to lengths their headers do
    // not bound. Lengths past 2^40 frames count as 2^40.
    bool read(SDL_RWops* ops, std::string& why);

    // Bytes of the samples as decoded, and once converted to a mixer's
    // rate, channels and bytes a sample.
    uint64_t decodedBytes() const;
    uint64_t mixedBytes(long mixerRate, int mixerChannels, int mixerSampleBytes) const;
};
