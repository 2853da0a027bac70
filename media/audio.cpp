/*
 * Plays a music track through SDL_mixer and keeps its own clock, since the position is worked out
 * from SDL ticks and not asked of the mixer. The constructor opens the stream and loads the music
 * from it, and both are held until the destructor. Pausing halts the channel and notes the time;
 * the next start seeks to the time played so far.
 */
#include "media/audio.h"

#include <SDL/SDL.h>

#include "media/fs_manager.h"
#include "media/mixer_library.h"
#include "media/sound_util.h"
#include "platform/kscommon/exception.h"

CAudio::CAudio(const std::string& name, const std::string& file, float volume, bool loop, bool flag)
    : m_name(name), m_file(file), m_volume(clampVolume(volume)), m_loop(loop), m_flag(flag)
{
    QVX::FsManager* files = QVX::FsManager::getInstance();
    m_stream = files->open(file.c_str(), 0);
    m_music = m_stream != nullptr ? CMixerLibrary::functions().Mix_LoadMUS_RW(m_stream) : nullptr;
    if (m_music == nullptr) {
        const char* reason = m_stream != nullptr ? SDL_GetError() : files->getError();
        // The text is copied before close, as SDL keeps its last error in a buffer that later
        // failures overwrite.
        const std::string why = soundErrorReason(reason);
        files->close(m_stream);
        throw CException(-1, "Could not open file %s %s \n", file.c_str(), why.c_str());
    }
}

CAudio::~CAudio()
{
    // Halts the music first if it is this track; only then is the stream free.
    CMixerLibrary::functions().Mix_FreeMusic(m_music);
    QVX::FsManager::getInstance()->close(m_stream);
}

void CAudio::reproducir()
{
    // The volume is the channel's, not the track's, so each start sets it again over what another
    // track left.
    CMixerLibrary::functions().Mix_VolumeMusic(mixerVolume(m_volume));
    const int loops = m_loop ? -1 : 0;
    // Means something only when paused, and is used only then.
    const unsigned elapsed = m_pauseTime - m_startTime;
    // Formats that cannot seek start over instead of staying silent.
    const bool resumed =
        m_paused && CMixerLibrary::functions().Mix_FadeInMusicPos(m_music, loops, m_fadeInTime, elapsed / 1000.0) != -1;
    if (!resumed)
        CMixerLibrary::functions().Mix_FadeInMusic(m_music, loops, m_fadeInTime);
    m_paused = false;
    m_playing = true;
    m_pauseTime = 0;
    // Started at tick 1000, paused at 4000 and resumed at 9000, elapsed is 3000 and the start
    // becomes 6000, so getPosicion goes on from 3 seconds.
    m_startTime = SDL_GetTicks() - (resumed ? elapsed : 0);
}

void CAudio::pausar()
{
    // A stopped track has no position to come back to.
    if (m_paused || !m_playing)
        return;
    m_paused = true;
    m_pauseTime = SDL_GetTicks();
    CMixerLibrary::functions().Mix_HaltMusic();
}

void CAudio::apagar()
{
    if (m_paused)
        return;
    m_playing = false;
    m_pauseTime = 0;
    m_startTime = 0;
    CMixerLibrary::functions().Mix_HaltMusic();
}

void CAudio::setVolumen(float volume)
{
    m_volume = clampVolume(volume);
    CMixerLibrary::functions().Mix_VolumeMusic(mixerVolume(m_volume));
}

double CAudio::getPosicion() const
{
    if (m_paused)
        return (m_pauseTime - m_startTime) / 1000.0;
    if (m_playing)
        return (SDL_GetTicks() - m_startTime) / 1000.0;
    return 0.0;
}
