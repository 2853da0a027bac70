// The header of a sound effect: any bytes either give a length the mixer
// can take (some channels, a rate, at most 2^40 frames) or are refused with
// a reason, and the stream is left where it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <SDL/SDL_rwops.h>

#include "media/effect_length.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    SDL_RWops* ops = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (ops == nullptr)
        return 0;
    SEffectLength length;
    std::string why;
    const bool read = length.read(ops, why);
    if (SDL_RWtell(ops) != 0 || read != why.empty())
        std::abort();
    if (read && (length.channels < 1 || length.rate <= 0 || length.frames > (uint64_t(1) << 40)))
        std::abort();
    SDL_RWclose(ops);
    return 0;
}
