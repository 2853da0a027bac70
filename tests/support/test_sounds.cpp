/*
 * Builds a sine tone as WAV bytes in memory and stores it under several names for a sound object
 * to load. The bytes are made once and written for each name.
 */
#include "tests/support/test_sounds.h"

#include <cmath>
#include <cstdint>

#include "media/no_silence.h"
#include "tests/support/temp_dir.h"

namespace zvtest
{

namespace
{

// Low byte first, whatever the host's order: 22050 in two bytes is 0x22 0x56.
void putLE(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

} // namespace

std::string toneWav(unsigned milliseconds, double frequency)
{
    const uint32_t rate = 22050;
    // Multiplied in 64 bits, since 32 would overflow past 194783 ms.
    const uint32_t samples = static_cast<uint32_t>(uint64_t(rate) * milliseconds / 1000);
    const uint32_t dataSize = samples * 2;
    std::string out = "RIFF";
    // 36 is 4 bytes of WAVE, 24 of the fmt chunk and 8 of the data header.
    putLE(out, 36 + dataSize, 4);
    out += "WAVEfmt ";
    putLE(out, 16, 4);
    putLE(out, 1, 2); // PCM
    putLE(out, 1, 2); // mono
    putLE(out, rate, 4);
    putLE(out, rate * 2, 4);
    putLE(out, 2, 2);
    putLE(out, 16, 2);
    out += "data";
    putLE(out, dataSize, 4);
    const double pi = std::acos(-1.0);
    for (uint32_t i = 0; i < samples; ++i) {
        double value = 0.3 * std::sin(2.0 * pi * frequency * i / rate);
        putLE(out, static_cast<uint16_t>(static_cast<int16_t>(value * 32767.0)), 2);
    }
    return out;
}

void loadToneEffects(CNoSilence& sound, const TempDir& home, const std::vector<std::string>& names,
                     unsigned milliseconds)
{
    const std::string tone = toneWav(milliseconds);
    for (const std::string& name : names) {
        const std::string file = "sonido/" + name + ".wav";
        home.write(file, tone);
        sound.cargarSonido(name, file, 1.0f);
    }
}

} // namespace zvtest
