#include "media/sonido.h"

#include <algorithm>
#include <mutex>
#include <string>

#include <SDL/SDL.h>

#include "core/logger.h"
#include "media/effect_length.h"
#include "media/fs_manager.h"
#include "media/mixer_library.h"
#include "media/sound_util.h"

namespace
{

// SDL's audio lock, for std::lock_guard; the mixer's callbacks run under it.
struct SAudioLock {
    void lock() { SDL_LockAudio(); }
    void unlock() { SDL_UnlockAudio(); }
};
SAudioLock st_audio;

// Why the effect at ops is not decoded: its length is not known, or it
// would take more than MAX_DECODED_BYTES; "" when it may be.
std::string lengthRefusal(SDL_RWops* ops)
{
    SEffectLength length;
    std::string why;
    if (!length.read(ops, why))
        return why;
    int rate = 0;
    int channels = 0;
    Uint16 format = 0;
    if (CMixerLibrary::functions().Mix_QuerySpec(&rate, &format, &channels) == 0)
        return "without an open mixer";
    const uint64_t bytes = std::max(length.decodedBytes(), length.mixedBytes(rate, channels, (format & 0xFF) / 8));
    if (bytes > CSonido::MAX_DECODED_BYTES)
        return "decodes to " + std::to_string(bytes) + " bytes, more than an effect may (" +
               std::to_string(CSonido::MAX_DECODED_BYTES) + ")";
    return "";
}

} // namespace

CSonido::CSonido(const std::string& name, const std::string& file, float volume, EDecode decode)
    : m_name(name), m_file(file), m_volume(clampVolume(volume)), m_decodePending(decode == ED_ON_FIRST_PLAY)
{
    const std::string failure = load(!m_decodePending);
    if (!failure.empty())
        throw failure;
    CMixerLibrary::functions().Mix_ChannelFinished(CSonido::freeChannel);
}

std::string CSonido::load(bool decode)
{
    QVX::FsManager* files = QVX::FsManager::getInstance();
    SDL_RWops* ops = files->open(m_file.c_str(), 0);
    if (ops == nullptr)
        return "Could not open file " + m_file + " " + soundErrorReason(files->getError());
    const std::string refusal = decode ? lengthRefusal(ops) : "";
    if (decode && refusal.empty())
        m_sample = CMixerLibrary::functions().Mix_LoadWAV_RW(ops, 0);
    files->close(ops);
    if (decode && m_sample == nullptr)
        return "Could not load SFX: " + m_file + " " + (refusal.empty() ? soundErrorReason(SDL_GetError()) : refusal);
    setVolumen(m_volume);
    return "";
}

CSonido::~CSonido()
{
    apagar();
    CMixerLibrary::functions().Mix_FreeChunk(m_sample);
}

void CSonido::reproducir(bool loop)
{
    if (m_decodePending) {
        m_decodePending = false;
        const std::string failure = load(true);
        if (!failure.empty())
            CLogger::log(0, "CSonido::reproducir %s \n", failure.c_str());
    }
    if (m_sample == nullptr)
        return;
    setVolumen(m_volume);
    // Held across the start and the insert: a very short sample may end, and
    // its callback run, before the insert otherwise, leaving a stale entry.
    std::lock_guard<SAudioLock> lock(st_audio);
    int channel = CMixerLibrary::functions().Mix_PlayChannelTimed(-1, m_sample, loop ? -1 : 0, -1);
    if (channel >= 0)
        st_playingSounds[channel] = this;
}

void CSonido::reproducir(float volume, bool loop)
{
    setVolumen(volume);
    reproducir(loop);
}

void CSonido::setVolumen(float volume)
{
    m_volume = clampVolume(volume);
    if (m_sample)
        CMixerLibrary::functions().Mix_VolumeChunk(m_sample, mixerVolume(m_volume));
}

bool CSonido::getPlay()
{
    std::lock_guard<SAudioLock> lock(st_audio);
    return std::any_of(st_playingSounds.begin(), st_playingSounds.end(),
                       [this](const auto& entry) { return entry.second == this; });
}

void CSonido::apagar()
{
    // Halting runs freeChannel, which removes each entry: walk a copy.
    for (const auto& entry : getPlayingSounds()) {
        if (entry.second == this)
            CMixerLibrary::functions().Mix_HaltChannel(entry.first);
    }
}

void CSonido::freeChannel(int channel)
{
    // Runs with the audio lock already held by the mixer.
    st_playingSounds.erase(channel);
}

std::map<int, CSonido*> CSonido::getPlayingSounds()
{
    std::lock_guard<SAudioLock> lock(st_audio);
    return st_playingSounds;
}
