/*
 * Finds how many sample frames a sound holds by parsing its header, and works out the memory it
 * needs decoded and converted. read looks at the first bytes to choose between the WAV chunk walk
 * and vorbisfile, which reaches the same SDL stream through three small callbacks. Both readers
 * fill the structure or give a reason for refusing, and read then applies the checks common to
 * both and puts the stream back.
 */
#include "media/effect_length.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "media/mixer_library.h"

namespace
{

const uint64_t MAX_FRAMES = uint64_t(1) << 40;
const char* const NOT_AN_EFFECT = "is neither an OGG Vorbis nor a PCM WAV sound";

uint32_t readLE(const unsigned char* bytes, int count)
{
    // Goes from the last byte down, so the first ends up lowest: the bytes 0x10 0x27 give 0x27 *
    // 256 + 0x10 = 10000.
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

bool readExactly(SDL_RWops* ops, unsigned char* into, int count)
{
    return SDL_RWread(ops, into, 1, count) == count;
}

bool skip(SDL_RWops* ops, uint32_t count)
{
    // The seek takes an int; a larger count would turn negative and move backwards, so it fails
    // here.
    return count <= INT_MAX && SDL_RWseek(ops, static_cast<int>(count), RW_SEEK_CUR) >= 0;
}

// The next chunk's name and size; false at the end of the file.
bool readChunk(SDL_RWops* ops, char name[4], uint32_t& size)
{
    unsigned char head[8];
    if (!readExactly(ops, head, 8))
        return false;
    std::memcpy(name, head, 4);
    size = readLE(head + 4, 4);
    return true;
}

bool isChunk(const char name[4], const char* expected)
{
    return std::memcmp(name, expected, 4) == 0;
}

// As SDL's WAV loader reads a file: "RIFF", its size, "WAVE"; then "fact"
// and "LIST" chunks skipped, a "fmt " chunk, then any chunks up to the first
// "data" chunk, which it reads whole. Chunks follow each other unpadded, as
// SDL reads them.
bool readWav(SDL_RWops* ops, SEffectLength& length, std::string& why)
{
    char name[4];
    uint32_t size = 0;
    bool read = readChunk(ops, name, size);
    while (read && (isChunk(name, "fact") || isChunk(name, "LIST")))
        read = skip(ops, size) && readChunk(ops, name, size);
    unsigned char format[16];
    // The order of the tests matters: size is known to be at least 16 before 16 is taken from it,
    // so the subtraction cannot wrap. A format chunk of 18 bytes has its last 2 skipped, which
    // leaves the stream at the next chunk's head.
    if (!read || !isChunk(name, "fmt ") || size < sizeof format || !readExactly(ops, format, sizeof format) ||
        !skip(ops, size - sizeof format)) {
        why = "is a WAV sound without a format";
        return false;
    }
    read = readChunk(ops, name, size);
    while (read && !isChunk(name, "data"))
        read = skip(ops, size) && readChunk(ops, name, size);
    if (!read) {
        why = "is a WAV sound without data";
        return false;
    }
    const uint32_t encoding = readLE(format, 2);
    const uint32_t bits = readLE(format + 14, 2);
    length.channels = static_cast<int>(readLE(format + 2, 2));
    length.rate = static_cast<long>(readLE(format + 4, 4));
    length.sampleBytes = static_cast<int>(bits / 8);
    if (encoding != 1 || (bits != 8 && bits != 16) || length.channels < 1 || length.channels > UCHAR_MAX) {
        why = "is a WAV sound of other samples than 8 or 16-bit PCM";
        return false;
    }
    // The checks above keep the divisor from being 0. For 176400 bytes of 16-bit stereo this is
    // 176400 / 4 = 44100 frames; an incomplete last frame is dropped.
    length.frames = size / (uint32_t(length.channels) * uint32_t(length.sampleBytes));
    return true;
}

size_t readOps(void* into, size_t size, size_t count, void* ops)
{
    const int read = SDL_RWread(static_cast<SDL_RWops*>(ops), into, static_cast<int>(size), static_cast<int>(count));
    // SDL gives -1 on an error, which as a size_t would look like a huge read; vorbisfile gets 0
    // instead.
    return read > 0 ? static_cast<size_t>(read) : 0;
}

int seekOps(void* ops, ogg_int64_t offset, int whence)
{
    // vorbisfile passes 64-bit offsets, and one that an int cannot hold is refused rather than cut
    // short.
    if (offset < INT_MIN || offset > INT_MAX)
        return -1;
    return SDL_RWseek(static_cast<SDL_RWops*>(ops), static_cast<int>(offset), whence) < 0 ? -1 : 0;
}

long tellOps(void* ops)
{
    return SDL_RWtell(static_cast<SDL_RWops*>(ops));
}

// With vorbisfile, as SDL_mixer does: the decoder allocates the stream's
// total length (ov_pcm_total) in samples of 16 bits, as many channels as
// its first stream has, and decodes no more than that.
bool readVorbis(SDL_RWops* ops, SEffectLength& length, std::string& why)
{
    const SMixerFunctions& library = CMixerLibrary::functions();
    OggVorbis_File file;
    // The null entry is the close callback: ov_clear then leaves the stream open, as read still
    // has to seek it back and the caller owns it.
    const ov_callbacks callbacks = {readOps, seekOps, nullptr, tellOps};
    if (library.ov_open_callbacks(ops, &file, nullptr, 0, callbacks) != 0) {
        why = "is an OGG file without a Vorbis stream that reads";
        return false;
    }
    const ogg_int64_t frames = library.ov_pcm_total(&file, -1);
    const vorbis_info* info = library.ov_info(&file, -1);
    // What info points to belongs to the open file, so its values are copied before ov_clear. A
    // negative total is an error code; it is stored as 0 here and refused below.
    length.frames = static_cast<uint64_t>(std::max<ogg_int64_t>(frames, 0));
    length.channels = info != nullptr ? info->channels : 0;
    length.rate = info != nullptr ? info->rate : 0;
    length.sampleBytes = 2;
    library.ov_clear(&file);
    if (frames < 0 || length.channels < 1) {
        why = "is an OGG Vorbis stream whose length does not read";
        return false;
    }
    return true;
}

} // namespace

// The fields can be partly filled when this returns false, so they are to be used only after true.
bool SEffectLength::read(SDL_RWops* ops, std::string& why)
{
    *this = SEffectLength();
    const int start = SDL_RWtell(ops);
    unsigned char magic[12] = {};
    const bool read = start >= 0 && readExactly(ops, magic, 4);
    bool known = false;
    if (read && std::memcmp(magic, "OggS", 4) == 0) {
        // vorbisfile needs the stream from its first byte, while readWav goes on from byte 12,
        // where the first chunk begins.
        SDL_RWseek(ops, start, RW_SEEK_SET);
        known = readVorbis(ops, *this, why);
    } else if (read && std::memcmp(magic, "RIFF", 4) == 0 && readExactly(ops, magic + 4, 8) &&
               std::memcmp(magic + 8, "WAVE", 4) == 0) {
        known = readWav(ops, *this, why);
    } else {
        why = NOT_AN_EFFECT;
    }
    if (known && rate <= 0) {
        why = "has no sample rate";
        known = false;
    }
    // The cap keeps the later products within 64 bits: 2^40 frames times a mixer rate of 48000
    // stays under 2^56.
    frames = std::min(frames, MAX_FRAMES);
    if (start >= 0)
        SDL_RWseek(ops, start, RW_SEEK_SET);
    return known;
}

uint64_t SEffectLength::decodedBytes() const
{
    return frames * static_cast<uint64_t>(channels) * static_cast<uint64_t>(sampleBytes);
}

uint64_t SEffectLength::mixedBytes(long mixerRate, int mixerChannels, int mixerSampleBytes) const
{
    if (rate <= 0)
        return 0;
    // Adding rate - 1 rounds up: 1001 frames at 44100 mixed at 22050 are 500.5, counted as 501.
    const uint64_t mixedFrames =
        (frames * static_cast<uint64_t>(mixerRate) + static_cast<uint64_t>(rate) - 1) / static_cast<uint64_t>(rate);
    return mixedFrames * static_cast<uint64_t>(mixerChannels) * static_cast<uint64_t>(mixerSampleBytes);
}
