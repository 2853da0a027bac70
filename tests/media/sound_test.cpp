#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

#include "media/fs_manager.h"
#include "media/no_silence.h"
#include "platform/kscommon/exception.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_sounds.h"

namespace
{

// A temporary home with the game's data directory mounted behind it, and a
// sound manager on the dummy audio driver.
class SoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(0, QVX::FsManager::getInstance()->addPath(zvtest::sourcePath("data").c_str(), 1));
        sound = std::make_unique<CNoSilence>();
    }
    void TearDown() override { sound.reset(); }

    // Waits up to timeoutMs for done() to hold.
    template <typename Condition> static bool waitFor(Condition done, unsigned timeoutMs)
    {
        unsigned start = SDL_GetTicks();
        while (!done()) {
            if (SDL_GetTicks() - start > timeoutMs)
                return false;
            SDL_Delay(5);
        }
        return true;
    }

    static int channelOf(CSonido* effect)
    {
        for (const auto& entry : CSonido::getPlayingSounds()) {
            if (entry.second == effect)
                return entry.first;
        }
        return -1;
    }

    zvtest::TempHome home;
    std::unique_ptr<CNoSilence> sound;
};

// The OGG stream's bytes with the granule position of its last page (the
// samples up to its end) set to granule, the page's checksum made anew: a
// stream that claims another length than it holds.
std::string withLastGranule(std::string ogg, uint64_t granule)
{
    size_t last = 0;
    size_t end = 0;
    for (size_t page = 0; page + 27 <= ogg.size() && ogg.compare(page, 4, "OggS") == 0; page = end) {
        const size_t segments = static_cast<unsigned char>(ogg[page + 26]);
        end = page + 27 + segments;
        for (size_t i = 0; i < segments; ++i)
            end += static_cast<unsigned char>(ogg[page + 27 + i]);
        last = page;
    }
    for (int i = 0; i < 8; ++i)
        ogg[last + 6 + i] = static_cast<char>(granule >> (8 * i));
    ogg.replace(last + 22, 4, 4, '\0');
    uint32_t crc = 0;
    for (size_t i = last; i < end; ++i) {
        crc ^= uint32_t(static_cast<unsigned char>(ogg[i])) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    for (int i = 0; i < 4; ++i)
        ogg[last + 22 + i] = static_cast<char>(crc >> (8 * i));
    return ogg;
}

// A Creative Voice file of 8000 Hz: 16 samples of sound, then blocks of
// 65536 samples of silence, 4 bytes each.
std::string vocOfSilence(int blocks)
{
    const char rate = static_cast<char>(256 - 1000000 / 8000);
    std::string voc = std::string("Creative Voice File\x1a") + std::string("\x1a\x00\x0a\x01\x29\x11", 6);
    voc += std::string("\x01\x12\x00\x00", 4) + rate + '\0' + std::string(16, '\x80');
    for (int i = 0; i < blocks; ++i)
        voc += std::string("\x03\x03\x00\x00\xff\xff", 6) + rate;
    return voc + '\0';
}

// The WAV file with a chunk of 3 bytes before its format, unpadded, as
// SDL reads chunks.
std::string withOddChunkFirst(const std::string& wav)
{
    std::string odd = wav.substr(0, 12) + std::string("LIST\x03\x00\x00\x00", 8) + "abc" + wav.substr(12);
    odd[4] = static_cast<char>(odd[4] + 11);
    return odd;
}

TEST_F(SoundTest, VolumesAreClampedAndMappedIntoTheMixer)
{
    zvtest::loadToneEffects(*sound, home, {"tone"}, 2000);
    ASSERT_TRUE(sound->cargarAmbiente("menu", "musica/menu.mp3", 0.5f, true, false));
    CSonido* tone = sound->buscarSonido("tone");
    tone->reproducir(true);
    int channel = channelOf(tone);
    ASSERT_NE(-1, channel);
    Mix_Chunk* chunk = Mix_GetChunk(channel);
    ASSERT_NE(nullptr, chunk);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float volume;
        float stored;
        int mixer;
    } cases[] = {
        {1.5f, 1.0f, 128}, {1.0f, 1.0f, 128}, {0.8f, 0.8f, 102}, {0.5f, 0.5f, 64}, {0.001f, 0.001f, 0},
        {0.0f, 0.0f, 0},   {-0.3f, 0.0f, 0},  {nan, 0.0f, 0},    {-1.0f, 0.0f, 0},
    };
    for (const auto& c : cases) {
        // Start from a different level so that a value the mixer ignored shows.
        sound->setVolumenFX(0.5f);
        sound->setVolumenMusic(0.5f);
        sound->setVolumenFX(c.volume);
        sound->setVolumenMusic(c.volume);
        EXPECT_EQ(c.mixer, Mix_VolumeChunk(chunk, -1)) << c.volume;
        EXPECT_EQ(c.mixer, Mix_VolumeMusic(-1)) << c.volume;
        EXPECT_FLOAT_EQ(c.stored, tone->getVolumen()) << c.volume;
        EXPECT_FLOAT_EQ(c.stored, sound->buscarAmbiente("menu")->getVolumen()) << c.volume;
    }

    // A play with its own volume keeps it for the effect.
    tone->apagar();
    tone->reproducir(0.25f, false);
    EXPECT_EQ(32, Mix_VolumeChunk(chunk, -1));
    EXPECT_FLOAT_EQ(0.25f, tone->getVolumen());
    EXPECT_TRUE(sound->reproducirFX("tone", 0.75f));
    EXPECT_EQ(96, Mix_VolumeChunk(chunk, -1));

    // The music volume of a track given at start-up applies when it starts.
    EXPECT_TRUE(sound->reproducirAmbiente("menu", 0.8f));
    EXPECT_EQ(102, Mix_VolumeMusic(-1));
    EXPECT_FLOAT_EQ(0.8f, sound->getVolumenAmbienteActual());
    sound->setVolumenAmbienteActual(0.25f);
    EXPECT_EQ(32, Mix_VolumeMusic(-1));
}

TEST_F(SoundTest, NamesAreExactAndTheFirstLoadWins)
{
    home.write("sonido/a.wav", zvtest::toneWav(50));
    home.write("sonido/b.wav", zvtest::toneWav(80));
    CSonido* first = sound->cargarSonido("beep", "sonido/a.wav", 0.3f);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(nullptr, sound->cargarSonido("beep", "sonido/b.wav", 0.9f));
    EXPECT_EQ(first, sound->buscarSonido("beep"));
    EXPECT_EQ("sonido/a.wav", first->getFile());
    EXPECT_FLOAT_EQ(0.3f, first->getVolumen());
    EXPECT_EQ(nullptr, sound->buscarSonido("Beep"));
    EXPECT_EQ(nullptr, sound->buscarSonido("beep "));
    EXPECT_FALSE(sound->reproducirFX("Beep"));

    EXPECT_TRUE(sound->cargarAmbiente("menu", "musica/menu.mp3", 0.5f, true, false));
    EXPECT_TRUE(sound->cargarAmbiente("editing1", "musica/editing1.mp3", 0.5f, true, true));
    EXPECT_FALSE(sound->cargarAmbiente("menu", "musica/credits.mp3", 0.9f, false, true));
    EXPECT_EQ(0, sound->buscarPosAmbiente("menu"));
    EXPECT_EQ(1, sound->buscarPosAmbiente("editing1"));
    EXPECT_EQ(-1, sound->buscarPosAmbiente("MENU"));
    EXPECT_EQ(nullptr, sound->buscarAmbiente("credits"));
    CAudio* menu = sound->buscarAmbiente("menu");
    EXPECT_EQ("musica/menu.mp3", menu->getFile());
    EXPECT_FLOAT_EQ(0.5f, menu->getVolumen());
    EXPECT_TRUE(menu->getCiclico());
    EXPECT_FALSE(menu->getFlag());
    EXPECT_TRUE(sound->buscarAmbiente("editing1")->getFlag());
}

TEST_F(SoundTest, UnloadableFilesGiveReadableErrors)
{
    home.write("sonido/bad.ogg", "this is not a sound");
    home.write("sonido/empty.ogg", "");
    home.write("sonido/empty.wav", "");
    home.write("musica/bad.mp3", std::string(64, '\0'));

    const struct {
        const char* file;
        const char* prefix;
    } effects[] = {
        {"sonido/none.ogg", "Could not open file sonido/none.ogg "},
        {"sonido/bad.ogg", "Could not load SFX: sonido/bad.ogg "},
        {"sonido/empty.ogg", "Could not load SFX: sonido/empty.ogg "},
        {"sonido/empty.wav", "Could not load SFX: sonido/empty.wav "},
        {"", "Could not "},
    };
    for (const auto& c : effects) {
        // After a probe for a missing file: a file that is there is not said
        // to be missing.
        QVX::FsManager::getInstance()->exists("sonido/nothing.ogg");
        try {
            sound->cargarSonido("x", c.file, 1.0f);
            ADD_FAILURE() << c.file << " loaded";
        } catch (const std::string& text) {
            EXPECT_EQ(0u, text.rfind(c.prefix, 0)) << text;
            EXPECT_GT(text.size(), std::string(c.prefix).size()) << "no reason given: " << text;
            EXPECT_EQ(!home.exists(c.file), text.find("not found") != std::string::npos) << text;
        }
    }
    EXPECT_EQ(nullptr, sound->buscarSonido("x"));

    // The file name is not taken as a format.
    const struct {
        const char* file;
        const char* prefix;
    } tracks[] = {
        {"musica/100%s%n.mp3", "Could not open file musica/100%s%n.mp3 "},
        {"musica/bad.mp3", "Could not open file musica/bad.mp3 "},
    };
    for (const auto& c : tracks) {
        try {
            sound->cargarAmbiente("x", c.file, 1.0f, true, false);
            ADD_FAILURE() << c.file << " loaded";
        } catch (const CException& e) {
            EXPECT_EQ(-1, e.obtenerCodigo());
            std::string text = e.obtenerDescripcion();
            EXPECT_EQ(0u, text.rfind(c.prefix, 0)) << text;
            EXPECT_GT(text.size(), std::string(c.prefix).size()) << "no reason given: " << text;
        }
    }
    EXPECT_EQ(-1, sound->buscarPosAmbiente("x"));
}

// Decoded at the first play, an effect is only opened when it is loaded: a
// missing file is an error at once, one that does not decode stays silent.
TEST_F(SoundTest, AnEffectDecodedAtItsFirstPlayIsCheckedOnlyForItsFile)
{
    home.write("sonido/bad.ogg", "this is not a sound");
    try {
        sound->cargarSonido("none", "sonido/none.ogg", 1.0f, CSonido::ED_ON_FIRST_PLAY);
        ADD_FAILURE() << "a missing file loaded";
    } catch (const std::string& text) {
        EXPECT_EQ(0u, text.rfind("Could not open file sonido/none.ogg ", 0)) << text;
    }
    EXPECT_EQ(nullptr, sound->buscarSonido("none"));

    CSonido* bad = sound->cargarSonido("bad", "sonido/bad.ogg", 1.0f, CSonido::ED_ON_FIRST_PLAY);
    ASSERT_NE(nullptr, bad);
    for (int play = 0; play < 2; ++play) {
        EXPECT_TRUE(sound->reproducirFX("bad"));
        EXPECT_FALSE(bad->getPlay());
    }

    CSonido* click = sound->cargarSonido("click", "sonido/click.ogg", 0.5f, CSonido::ED_ON_FIRST_PLAY);
    ASSERT_NE(nullptr, click);
    EXPECT_FALSE(click->getPlay());
    click->reproducir(true);
    EXPECT_TRUE(click->getPlay());
    int channel = channelOf(click);
    ASSERT_NE(-1, channel);
    EXPECT_EQ(64, Mix_VolumeChunk(Mix_GetChunk(channel), -1)) << "the volume given before it was decoded";
    click->apagar();
}

// An effect is decoded whole, into the mixer's format: one that would take
// more than MAX_DECODED_BYTES, or whose length its header does not tell, is
// refused with its name before it is decoded.
TEST_F(SoundTest, AnEffectThatWouldDecodePastTheLimitIsRefusedUndecoded)
{
    const std::string splash = zvtest::readFile(zvtest::sourcePath("data/sonido/splash.ogg"));
    std::string claimsMore = zvtest::toneWav(100);
    claimsMore.replace(40, 4, "\xf0\xff\xff\x7f");
    const struct {
        const char* file;
        std::string bytes;
        // Why it is refused; "" for an effect that loads.
        const char* reason;
    } cases[] = {
        // 30 s of 22050 Hz mono is 5292000 bytes at 44100 Hz stereo.
        {"sonido/at_limit.wav", zvtest::toneWav(30000), ""},
        {"sonido/past_limit.wav", zvtest::toneWav(30100),
         "decodes to 5309640 bytes, more than an effect may (5292000)"},
        {"sonido/claims_more.wav", claimsMore, "decodes to 8589934528 bytes, more than an effect may (5292000)"},
        {"sonido/odd_chunk.wav", withOddChunkFirst(zvtest::toneWav(100)), ""},
        // 1.9 s of sound that claim 10 minutes: the decoder makes room for them.
        {"sonido/splash.ogg", splash, ""},
        {"sonido/claims_more.ogg", withLastGranule(splash, 600 * 44100),
         "decodes to 105840000 bytes, more than an effect may (5292000)"},
        // 1.4 kB that decode to 210 MB: a format whose header does not bound it.
        {"sonido/silence.voc", vocOfSilence(200), "is neither an OGG Vorbis nor a PCM WAV sound"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        home.write(c.file, c.bytes);
        try {
            EXPECT_NE(nullptr, sound->cargarSonido(c.file, c.file, 1.0f));
            EXPECT_STREQ("", c.reason) << "loaded";
        } catch (const std::string& text) {
            EXPECT_EQ(std::string("Could not load SFX: ") + c.file + " " + c.reason, text);
        }
    }

    // Decoded at its first play, it is logged and stays silent.
    CSonido* refused = sound->cargarSonido("long", "sonido/claims_more.ogg", 1.0f, CSonido::ED_ON_FIRST_PLAY);
    ASSERT_NE(nullptr, refused);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(sound->reproducirFX("long"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("Could not load SFX: sonido/claims_more.ogg decodes to")) << log;
    EXPECT_FALSE(refused->getPlay());
}

TEST_F(SoundTest, MusicSwitchesWithFades)
{
    ASSERT_TRUE(sound->cargarAmbiente("menu", "musica/menu.mp3", 0.5f, true, false));
    ASSERT_TRUE(sound->cargarAmbiente("credits", "musica/credits.mp3", 0.5f, true, false));
    CAudio* menu = sound->buscarAmbiente("menu");
    CAudio* credits = sound->buscarAmbiente("credits");

    sound->apagarAmbienteActual(); // nothing current: nothing happens
    EXPECT_EQ(nullptr, sound->obtenerAmbienteActual());
    EXPECT_FLOAT_EQ(0.0f, sound->getVolumenAmbienteActual());

    ASSERT_TRUE(sound->reproducirAmbiente("menu"));
    EXPECT_EQ(menu, sound->obtenerAmbienteActual());
    EXPECT_TRUE(Mix_PlayingMusic());
    EXPECT_EQ(MIX_FADING_IN, Mix_FadingMusic());
    EXPECT_TRUE(waitFor([] { return Mix_FadingMusic() == MIX_NO_FADING; }, 3000));

    // The current track is not restarted.
    EXPECT_TRUE(sound->reproducirAmbiente("menu"));
    EXPECT_EQ(MIX_NO_FADING, Mix_FadingMusic());
    EXPECT_GT(menu->getPosicion(), 0.9);

    // Another track replaces it, fading in.
    EXPECT_TRUE(sound->reproducirAmbiente("credits"));
    EXPECT_FALSE(menu->isPlaying());
    EXPECT_TRUE(credits->isPlaying());
    EXPECT_EQ(credits, sound->obtenerAmbienteActual());
    EXPECT_TRUE(Mix_PlayingMusic());
    EXPECT_EQ(MIX_FADING_IN, Mix_FadingMusic());

    // An unknown name changes nothing.
    EXPECT_FALSE(sound->reproducirAmbiente("nothing"));
    EXPECT_FALSE(sound->reproducirAmbiente("nothing", 0.1f));
    EXPECT_EQ(credits, sound->obtenerAmbienteActual());
    EXPECT_TRUE(Mix_PlayingMusic());

    sound->apagarAmbienteActual();
    EXPECT_EQ(nullptr, sound->obtenerAmbienteActual());
    EXPECT_FALSE(credits->isPlaying());
    EXPECT_FALSE(Mix_PlayingMusic());

    // apagarTodo silences the current track but keeps it current.
    ASSERT_TRUE(sound->reproducirAmbiente("menu"));
    sound->apagarTodo();
    EXPECT_FALSE(Mix_PlayingMusic());
    EXPECT_EQ(menu, sound->obtenerAmbienteActual());

    // acabar leaves nothing behind, and nothing current.
    sound->acabar();
    EXPECT_EQ(nullptr, sound->obtenerAmbienteActual());
    EXPECT_FALSE(sound->reproducirAmbiente("menu"));
    sound->setVolumenAmbienteActual(0.3f);
    sound->setCiclicoAmbienteActual(false);
}

TEST_F(SoundTest, PausedTrackResumesWhereItWasEvenAfterEarlierPauses)
{
    ASSERT_TRUE(sound->cargarAmbiente("menu", "musica/menu.mp3", 0.5f, true, false));
    CAudio* menu = sound->buscarAmbiente("menu");

    // Pausing a track that never started keeps nothing.
    menu->pausar();
    EXPECT_FALSE(menu->isPaused());
    EXPECT_DOUBLE_EQ(0.0, menu->getPosicion());

    ASSERT_TRUE(sound->reproducirAmbiente("menu"));
    SDL_Delay(400);
    menu->pausar();
    EXPECT_TRUE(menu->isPaused());
    EXPECT_FALSE(Mix_PlayingMusic());
    double first = menu->getPosicion();
    EXPECT_NEAR(0.4, first, 0.15);

    SDL_Delay(300);
    menu->pausar(); // already paused: the position stays
    menu->apagar(); // a paused track stays paused
    EXPECT_TRUE(menu->isPaused());
    EXPECT_DOUBLE_EQ(first, menu->getPosicion());

    menu->reproducir();
    EXPECT_FALSE(menu->isPaused());
    EXPECT_TRUE(Mix_PlayingMusic());
    EXPECT_NEAR(first, menu->getPosicion(), 0.05);

    SDL_Delay(400);
    menu->pausar();
    // Counted from the track's beginning, not from the last resume.
    EXPECT_NEAR(first + 0.4, menu->getPosicion(), 0.15);

    menu->reproducir();
    EXPECT_TRUE(Mix_PlayingMusic());
    menu->apagar();
    EXPECT_FALSE(menu->isPlaying());
    EXPECT_DOUBLE_EQ(0.0, menu->getPosicion());
}

TEST_F(SoundTest, LoopingEffectPlaysUntilStopped)
{
    // A real OGG of a few milliseconds, so that the loop wraps many times.
    CSonido* click = sound->cargarSonido("click", "sonido/click.ogg", 1.0f);
    ASSERT_NE(nullptr, click);
    EXPECT_FALSE(click->getPlay());

    click->reproducir(true);
    click->reproducir(true);
    SDL_Delay(300);
    EXPECT_TRUE(click->getPlay());
    auto playing = CSonido::getPlayingSounds();
    ASSERT_EQ(2u, playing.size());
    for (const auto& entry : playing) {
        EXPECT_EQ(click, entry.second);
        EXPECT_TRUE(Mix_Playing(entry.first));
    }

    click->apagar();
    EXPECT_FALSE(click->getPlay());
    EXPECT_TRUE(CSonido::getPlayingSounds().empty());
    for (const auto& entry : playing)
        EXPECT_FALSE(Mix_Playing(entry.first));
}

TEST_F(SoundTest, ShortEffectLeavesThePlayingTableByItself)
{
    CSonido* fail = sound->cargarSonido("fail", "sonido/negbeep.wav", 1.0f);
    CSonido* click = sound->cargarSonido("click", "sonido/click.ogg", 1.0f);
    ASSERT_NE(nullptr, fail);
    ASSERT_NE(nullptr, click);

    EXPECT_TRUE(sound->reproducirFX("fail"));
    EXPECT_TRUE(fail->getPlay());
    int channel = channelOf(fail);
    ASSERT_NE(-1, channel);
    EXPECT_TRUE(waitFor([&] { return !fail->getPlay(); }, 3000));
    EXPECT_FALSE(Mix_Playing(channel));

    // Many very short plays, each raced by the mixer's callback: none stays behind.
    for (int i = 0; i < 200; ++i) {
        click->reproducir(false);
        click->getPlay();
        if (i % 20 == 0)
            SDL_Delay(10);
    }
    EXPECT_TRUE(waitFor([] { return CSonido::getPlayingSounds().empty(); }, 3000));
    EXPECT_FALSE(click->getPlay());
}

TEST_F(SoundTest, EffectWithoutFreeChannelIsNotPlayed)
{
    zvtest::loadToneEffects(*sound, home, {"hum"}, 2000);
    CSonido* hum = sound->buscarSonido("hum");
    int channels = Mix_AllocateChannels(-1);
    for (int i = 0; i < channels + 2; ++i)
        hum->reproducir(true);
    EXPECT_EQ(static_cast<size_t>(channels), CSonido::getPlayingSounds().size());
    sound->apagarTodo();
    EXPECT_TRUE(CSonido::getPlayingSounds().empty());
    EXPECT_FALSE(hum->getPlay());
}

TEST_F(SoundTest, DeletingTheManagerStopsItsEffects)
{
    zvtest::loadToneEffects(*sound, home, {"hum"}, 2000);
    ASSERT_TRUE(sound->cargarAmbiente("menu", "musica/menu.mp3", 0.5f, true, false));
    sound->buscarSonido("hum")->reproducir(true);
    ASSERT_TRUE(sound->reproducirAmbiente("menu"));
    sound.reset();
    EXPECT_TRUE(CSonido::getPlayingSounds().empty());
}

} // namespace
