#pragma once

#include <string>

#include <SDL/SDL_mixer.h>
#include <SDL/SDL_rwops.h>

// One music track, streamed from its file through the mixer's single music
// channel: starting a track replaces whatever music was playing.
class CAudio
{
public:
    // Keeps the file open while the track lives: the mixer streams it. Throws
    // CException -1 "Could not open file <file> <reason>" when the file cannot
    // be opened or is not music. flag is the caller's own mark.
    CAudio(const std::string& name, const std::string& file, float volume, bool loop, bool flag);
    ~CAudio();
    CAudio(const CAudio&) = delete;
    CAudio& operator=(const CAudio&) = delete;

    // Starts with a fade-in, from the beginning, or from where it was paused.
    void reproducir();
    // Halts a playing track and remembers the position reached.
    void pausar();
    // Halts the music; a paused track stays paused (and resumes where it was).
    void apagar();
    // Volume in 0..1 (clamped); applies at once to whatever music is playing.
    void setVolumen(float volume);
    // Whether the next start loops.
    void setCiclico(bool loop) { m_loop = loop; }

    const std::string& getName() const { return m_name; }
    const std::string& getFile() const { return m_file; }
    float getVolumen() const { return m_volume; }
    bool getCiclico() const { return m_loop; }
    bool getFlag() const { return m_flag; }
    bool isPlaying() const { return m_playing; }
    bool isPaused() const { return m_paused; }
    // Seconds into the track (where it was halted while paused); 0 when stopped.
    double getPosicion() const;

private:
    std::string m_name;
    std::string m_file;
    float m_volume;
    bool m_loop;
    bool m_paused = false;
    bool m_playing = false;
    // SDL ticks; m_startTime is when the beginning would have played, so it
    // accounts for every pause before the current play.
    unsigned m_pauseTime = 0;
    unsigned m_startTime = 0;
    int m_fadeInTime = 1000;
    Mix_Music* m_music = nullptr;
    bool m_flag;
    SDL_RWops* m_stream = nullptr;
};
