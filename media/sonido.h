#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <SDL/SDL_mixer.h>

// One sound effect: a sample loaded whole, played on free effect channels.
// The table of playing sounds is shared with the mixer's thread, whose
// channel-finished callback removes entries: touch it under SDL's audio lock.
class CSonido
{
public:
    enum EDecode {
        ED_NOW,           // in the constructor
        ED_ON_FIRST_PLAY, // at the first play; the constructor only opens the file
    };

    // The most bytes an effect's samples take, as decoded and once converted
    // to the mixer's format: 30 s at 44100 Hz, 16-bit stereo (the longest
    // shipped effect lasts 1.9 s). A longer effect, or one whose length its
    // header does not tell, is refused before it is decoded: a small file
    // can decode to hours.
    static constexpr uint64_t MAX_DECODED_BYTES = 30 * 44100 * 2 * 2;

    // Throws a std::string: "Could not open file <file> <reason>" or, decoding
    // now, "Could not load SFX: <file> <reason>". A sample that fails to decode
    // (or is refused) at its first play is logged with that text and stays
    // silent.
    CSonido(const std::string& name, const std::string& file, float volume, EDecode decode = ED_NOW);
    // Stops every play of this effect, then frees the sample.
    ~CSonido();
    CSonido(const CSonido&) = delete;
    CSonido& operator=(const CSonido&) = delete;

    // Plays once (loop false) or until stopped (loop true) on the first free
    // channel, at this effect's volume; nothing when no channel is free.
    void reproducir(bool loop);
    // Keeps volume for this effect, then plays.
    void reproducir(float volume, bool loop);
    // Volume in 0..1 (clamped).
    void setVolumen(float volume);
    // True while some channel still plays this effect.
    bool getPlay();
    // Halts every channel playing this effect.
    void apagar();

    const std::string& getName() const { return m_name; }
    const std::string& getFile() const { return m_file; }
    float getVolumen() const { return m_volume; }

    // The mixer's channel-finished callback: forgets the channel.
    static void freeChannel(int channel);
    // A copy of the table of playing sounds.
    static std::map<int, CSonido*> getPlayingSounds();

private:
    // Opens the file and decodes the sample if asked; the failure's text or "".
    std::string load(bool decode);

    std::string m_name;
    std::string m_file;
    float m_volume;
    Mix_Chunk* m_sample = nullptr;
    bool m_decodePending;

    static inline std::map<int, CSonido*> st_playingSounds;
};
