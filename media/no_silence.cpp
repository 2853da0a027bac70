/*
 * Owns the program's music tracks and effects in two vectors and finds them by a linear search
 * over their names. m_currentTrack is an index into m_tracks, -1 for none; it stays right because
 * tracks are appended at the end, or cleared all together with the index reset. Music goes through
 * switchTrack, which stops the current track before it starts another; playing an effect leaves
 * the current track as it is. Mixer functions are reached through CMixerLibrary, whose first use
 * may wait for the library to load.
 */
#include "media/no_silence.h"

#include <algorithm>

#include <SDL/SDL.h>

#include "media/mixer_library.h"

CNoSilence::CNoSilence() : m_currentTrack(-1)
{
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_Init(SDL_INIT_AUDIO) == -1)
        throw std::string("Could not open SDL audio:") + SDL_GetError();
    // 1024 sample frames at 44100 Hz are about 23 ms of sound per buffer: a larger buffer delays
    // effects more, a smaller one runs dry more easily.
    if (CMixerLibrary::functions().Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 1024) == -1)
        throw std::string("Could not open Mix audio: ") + SDL_GetError();
}

CNoSilence::~CNoSilence()
{
    // Done here rather than left to the members' own destructors, which run after this body and so
    // after Mix_CloseAudio.
    acabar();
    // The library outlives this manager (and a plug-in that a host unloads):
    // its channel-finished callback must not lead here any more.
    CMixerLibrary::functions().Mix_ChannelFinished(nullptr);
    CMixerLibrary::functions().Mix_CloseAudio();
}

bool CNoSilence::cargarAmbiente(const std::string& name, const std::string& file, float volume, bool loop, bool flag)
{
    if (buscarPosAmbiente(name) != -1)
        return false;
    m_tracks.push_back(std::make_unique<CAudio>(name, file, volume, loop, flag));
    return true;
}

CSonido* CNoSilence::cargarSonido(const std::string& name, const std::string& file, float volume,
                                  CSonido::EDecode decode)
{
    if (buscarSonido(name))
        return nullptr;
    m_effects.push_back(std::make_unique<CSonido>(name, file, volume, decode));
    // The pointer stays good while m_effects grows, as the vector moves only the unique_ptrs;
    // acabar ends its life.
    return m_effects.back().get();
}

CSonido* CNoSilence::buscarSonido(const std::string& name)
{
    auto it = std::find_if(m_effects.begin(), m_effects.end(), [&](const auto& e) { return e->getName() == name; });
    return it == m_effects.end() ? nullptr : it->get();
}

CAudio* CNoSilence::buscarAmbiente(const std::string& name)
{
    int index = buscarPosAmbiente(name);
    return index == -1 ? nullptr : m_tracks[index].get();
}

int CNoSilence::buscarPosAmbiente(const std::string& name)
{
    auto it = std::find_if(m_tracks.begin(), m_tracks.end(), [&](const auto& t) { return t->getName() == name; });
    return it == m_tracks.end() ? -1 : static_cast<int>(it - m_tracks.begin());
}

bool CNoSilence::reproducirFX(const std::string& name)
{
    CSonido* effect = buscarSonido(name);
    if (effect != nullptr)
        effect->reproducir(false);
    return effect != nullptr;
}

bool CNoSilence::reproducirFX(const std::string& name, float volume)
{
    CSonido* effect = buscarSonido(name);
    if (effect != nullptr)
        effect->reproducir(volume, false);
    return effect != nullptr;
}

bool CNoSilence::reproducirAmbiente(const std::string& name)
{
    return switchTrack(name, false, 0.0f);
}

bool CNoSilence::reproducirAmbiente(const std::string& name, float volume)
{
    return switchTrack(name, true, volume);
}

bool CNoSilence::switchTrack(const std::string& name, bool setVolume, float volume)
{
    int index = buscarPosAmbiente(name);
    if (index == -1)
        return false;
    // Leaves before the volume is looked at: asking for the current track again does not change
    // its volume.
    if (index == m_currentTrack)
        return true;
    apagarAmbienteActual();
    if (setVolume)
        m_tracks[index]->setVolumen(volume);
    m_tracks[index]->reproducir();
    // Set last: if reproducir throws, the index is still the -1 left by apagarAmbienteActual.
    m_currentTrack = index;
    return true;
}

void CNoSilence::apagarAmbienteActual()
{
    if (CAudio* track = obtenerAmbienteActual())
        track->apagar();
    m_currentTrack = -1;
}

CAudio* CNoSilence::obtenerAmbienteActual()
{
    return m_currentTrack == -1 ? nullptr : m_tracks[m_currentTrack].get();
}

float CNoSilence::getVolumenAmbienteActual()
{
    CAudio* track = obtenerAmbienteActual();
    return track ? track->getVolumen() : 0.0f;
}

void CNoSilence::setVolumenAmbienteActual(float volume)
{
    if (CAudio* track = obtenerAmbienteActual())
        track->setVolumen(volume);
}

void CNoSilence::setCiclicoAmbienteActual(bool loop)
{
    if (CAudio* track = obtenerAmbienteActual())
        track->setCiclico(loop);
}

void CNoSilence::setVolumenFX(float volume)
{
    for (const auto& effect : m_effects)
        effect->setVolumen(volume);
}

void CNoSilence::setVolumenMusic(float volume)
{
    for (const auto& track : m_tracks)
        track->setVolumen(volume);
}

void CNoSilence::apagarTodo()
{
    for (const auto& effect : m_effects)
        effect->apagar();
    if (CAudio* track = obtenerAmbienteActual())
        track->apagar();
}

void CNoSilence::acabar()
{
    apagarTodo();
    // After apagarTodo, which needs the index to find the track, and before the vector it points
    // into is emptied.
    m_currentTrack = -1;
    m_tracks.clear();
    m_effects.clear();
}
