#pragma once

#include <memory>
#include <string>
#include <vector>

#include "media/audio.h"
#include "media/sonido.h"

// The program's sound manager: opens the audio device and holds the music
// tracks and the sound effects by name (exact, case-sensitive; the first one
// loaded under a name wins). One track is current at a time. Names that were
// never loaded are not errors: lookups give null or -1, plays give false.
class CNoSilence
{
public:
    // Opens SDL's audio and the mixer (44100 Hz, 16-bit, stereo, 1024-sample
    // chunks). Throws a std::string: "Could not open SDL audio:<reason>" or
    // "Could not open Mix audio: <reason>".
    CNoSilence();
    // Frees every track and effect, then closes the mixer.
    ~CNoSilence();
    CNoSilence(const CNoSilence&) = delete;
    CNoSilence& operator=(const CNoSilence&) = delete;

    // False, loading nothing, when a track of that name exists. Throws
    // CAudio's CException when the file cannot be loaded.
    bool cargarAmbiente(const std::string& name, const std::string& file, float volume, bool loop, bool flag);
    // Null, loading nothing, when an effect of that name exists. Throws
    // CSonido's text when the file cannot be loaded (see CSonido::EDecode).
    CSonido* cargarSonido(const std::string& name, const std::string& file, float volume,
                          CSonido::EDecode decode = CSonido::ED_NOW);

    CSonido* buscarSonido(const std::string& name);
    CAudio* buscarAmbiente(const std::string& name);
    // Index of the track, -1 when none.
    int buscarPosAmbiente(const std::string& name);

    // Plays the effect once; false when it is not loaded. With a volume, the
    // effect keeps that volume.
    bool reproducirFX(const std::string& name);
    bool reproducirFX(const std::string& name, float volume);

    // Makes the track current and starts it with a fade-in, after stopping the
    // current one; the current track itself is not restarted. False when the
    // track is not loaded (the current one then goes on).
    bool reproducirAmbiente(const std::string& name);
    bool reproducirAmbiente(const std::string& name, float volume);
    // Stops the current track, if any; none is current afterwards.
    void apagarAmbienteActual();

    // The current track, null when none; the setters do nothing without one,
    // and the volume is then 0.
    CAudio* obtenerAmbienteActual();
    float getVolumenAmbienteActual();
    void setVolumenAmbienteActual(float volume);
    void setCiclicoAmbienteActual(bool loop);

    // Volume of every effect, or of every track (0..1, clamped). The manager
    // keeps no volume of its own.
    void setVolumenFX(float volume);
    void setVolumenMusic(float volume);

    // Stops every effect and the current track; the track stays current.
    void apagarTodo();
    // apagarTodo, then frees every track and effect; none is current.
    void acabar();

private:
    // Both reproducirAmbiente: the volume is set only when setVolume is true.
    bool switchTrack(const std::string& name, bool setVolume, float volume);

    std::vector<std::unique_ptr<CAudio>> m_tracks;
    std::vector<std::unique_ptr<CSonido>> m_effects;
    int m_currentTrack;
};
