/*
 * Loads the real music, sound effects and fonts from the source tree with the same libraries that
 * play and draw them, so a broken, oversized or overlong data file is noticed here. The two sound
 * tests keep an audio device open while they load; the font test starts and stops SDL_ttf itself.
 */
#include <gtest/gtest.h>

#include <string>

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <SDL/SDL_ttf.h>

#include "media/no_silence.h"
#include "tests/support/temp_dir.h"

namespace
{

// The music, effects and fonts the game loads at start-up, straight from data/.

TEST(GameData, EveryMusicTrackLoads)
{
    // Declared first, so that the device is open before anything is loaded and closes after all of
    // it is freed.
    CNoSilence device;
    const char* tracks[] = {"menu", "editing1", "editing2", "editing3", "play1", "credits"};
    for (const char* name : tracks) {
        std::string path = zvtest::sourcePath(std::string("data/musica/") + name + ".mp3");
        SDL_RWops* ops = SDL_RWFromFile(path.c_str(), "rb");
        ASSERT_NE(nullptr, ops) << path;
        // Seeking to the end gives the size in bytes. The stream has to be rewound afterwards, or
        // the loader would start at its end.
        int size = SDL_RWseek(ops, 0, RW_SEEK_END);
        EXPECT_LT(size, 200 * 1024) << path;
        SDL_RWseek(ops, 0, RW_SEEK_SET);
        Mix_Music* music = Mix_LoadMUS_RW(ops);
        ASSERT_NE(nullptr, music) << path << ": " << Mix_GetError();
        Mix_MusicType type = Mix_GetMusicType(music);
        EXPECT_TRUE(type == MUS_MP3 || type == MUS_MP3_MAD) << path << " type " << type;
        // The music goes first and its stream second, as music reads from the stream for as long
        // as it lives.
        Mix_FreeMusic(music);
        SDL_RWclose(ops);
    }
}

TEST(GameData, EverySoundEffectLoadsAndIsShort)
{
    CNoSilence device;
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    ASSERT_NE(0, Mix_QuerySpec(&rate, &format, &channels));
    // The low byte of an SDL audio format is the number of bits in a sample: 16 bits in stereo at
    // 44100 Hz make 44100 * 2 * 2 = 176400 bytes a second.
    const double bytesPerSecond = rate * channels * ((format & 0xff) / 8);

    const char* files[] = {"splash.ogg", "appear.ogg", "accel.ogg", "happy.ogg", "zap.ogg",      "negbeep.wav",
                           "crash.ogg",  "decel.ogg",  "click.ogg", "exit.ogg",  "newlevel.ogg", "newworld.ogg",
                           "beep.ogg",   "2beep.ogg",  "bling.ogg", "woosh.ogg"};
    for (const char* file : files) {
        std::string path = zvtest::sourcePath(std::string("data/sonido/") + file);
        SDL_RWops* ops = SDL_RWFromFile(path.c_str(), "rb");
        ASSERT_NE(nullptr, ops) << path;
        // The 1 hands the stream over to be closed by the loader, hence no close here.
        Mix_Chunk* chunk = Mix_LoadWAV_RW(ops, 1);
        ASSERT_NE(nullptr, chunk) << path << ": " << Mix_GetError();
        // SDL_mixer converts an effect to the device's format when it loads it, so its length in
        // bytes is divided by the device's rate and not by the file's.
        double seconds = chunk->alen / bytesPerSecond;
        EXPECT_GT(seconds, 0.01) << path;
        EXPECT_LT(seconds, 3.0) << path;
        Mix_FreeChunk(chunk);
    }
}

TEST(GameData, BothFontsOpen)
{
    ASSERT_EQ(0, TTF_Init());
    for (const char* file : {"DejaVuSans.ttf", "ETHNOCEN.TTF"}) {
        std::string path = zvtest::sourcePath(std::string("data/fuentes/") + file);
        TTF_Font* font = TTF_OpenFont(path.c_str(), 16);
        ASSERT_NE(nullptr, font) << path << ": " << TTF_GetError();
        int w = 0;
        int h = 0;
        // The ñ takes two bytes in UTF-8, so the text is not plain ASCII.
        EXPECT_EQ(0, TTF_SizeUTF8(font, "Zarvoline ñ", &w, &h));
        EXPECT_GT(w, 0);
        TTF_CloseFont(font);
    }
    TTF_Quit();
}

} // namespace
