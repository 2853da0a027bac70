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
    // Opens SDL's audio and the mixer. Throws a std::string: "Could not open
    // SDL audio:<reason>" or "Could not open Mix audio: <reason>".
    CNoSilence();
    // Frees every track and effect, takes the effects' channel-finished
    // callback back, then closes the mixer.
    ~CNoSilence();
    CNoSilence(const CNoSilence&) = delete;
    CNoSilence& operator=(const CNoSilence&) = delete;

    // False or null, loading nothing, when one of that name exists; a file
    // that cannot be loaded throws what CAudio or CSonido throws.
    bool cargarAmbiente(const std::string& name, const std::string& file, float volume, bool loop, bool flag);
    CSonido* cargarSonido(const std::string& name, const std::string& file, float volume,
                          CSonido::EDecode decode = CSonido::ED_NOW);

    CSonido* buscarSonido(const std::string& name);
    CAudio* buscarAmbiente(const std::string& name);
    // Index of the track, -1 when none.
    int buscarPosAmbiente(const std::string& name);

    // Plays the effect once (keeping the volume given); false when not loaded.
    bool reproducirFX(const std::string& name);
    bool reproducirFX(const std::string& name, float volume);

    // Stops the current track and fades this one in as the current one; the
    // current one is not restarted. False, changing nothing, when not loaded.
    bool reproducirAmbiente(const std::string& name);
    bool reproducirAmbiente(const std::string& name, float volume);
    // Stops the current track, if any; none is current afterwards.
    void apagarAmbienteActual();

    // The current track, null when none; without one the setters do nothing
    // and the volume is 0.
    CAudio* obtenerAmbienteActual();
    float getVolumenAmbienteActual();
    void setVolumenAmbienteActual(float volume);
    void setCiclicoAmbienteActual(bool loop);

    // Volume (0..1) of every effect, or of every track; none is kept here.
    void setVolumenFX(float volume);
    void setVolumenMusic(float volume);

    // Stops every effect and the current track; the track stays current.
    void apagarTodo();
    // apagarTodo, then frees every track and effect; none is current.
    void acabar();

private:
    // Both reproducirAmbiente; the volume is set when setVolume is true.
    bool switchTrack(const std::string& name, bool setVolume, float volume);

    std::vector<std::unique_ptr<CAudio>> m_tracks;
    std::vector<std::unique_ptr<CSonido>> m_effects;
    int m_currentTrack;
};
