#pragma once

#include <string>
#include <vector>

class CNoSilence;

namespace zvtest
{

class TempDir;

// Bytes of a 16-bit mono WAV file (22050 Hz) holding a sine tone.
std::string toneWav(unsigned milliseconds, double frequency = 440.0);

// Writes a tone as "sonido/<name>.wav" into home (which must be mounted, as
// TempHome is) and loads it into sound under each name, so that code under
// test finds its effects by name; a play then shows in CSonido::getPlay for
// about the tone's length.
void loadToneEffects(CNoSilence& sound, const TempDir& home, const std::vector<std::string>& names,
                     unsigned milliseconds = 1000);

} // namespace zvtest
