// A launcher for tests: loads a minigame library through the installed-
// minigame record and drives it as a host does.
//
//   plugin_launcher HOME LIBRARY SLICES
//
// HOME ends in "/" and holds LIBRARY and the player option file
// "launcher_options.xml" (with every screen option). The launcher preloads
// the library to read its identity, then initialises it with a host link,
// runs it for SLICES slices of runForAWhile (fewer when it ends itself),
// finalises it and checks that only the two volumes of the options changed.
// Then, the plug-in unloaded, it plays a sound of its own through the sound
// library the plug-in used, as a host may. Prints "slices N" on success;
// exit status 0, or 1 with a message.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <type_traits>

#include <dlfcn.h>

// For the types alone: the launcher links no sound library of its own.
#include <SDL/SDL_mixer.h>

#include "platform/kscommon/exception.h"
#include "platform/kscommon/hash.h"
#include "platform/kscommon/minigame_id.h"
#include "platform/ksstatsclient/mg_server_iface.h"
#include "platform/minigamelib/exception.h"
#include "platform/minigamelib/installed_minigame.h"
// Only the interface: the library brings its own code.
#include "platform/minigamelib/minigame_base.h"

namespace
{

int fail(const std::string& message)
{
    std::fprintf(stderr, "plugin_launcher: %s\n", message.c_str());
    return 1;
}

const char* const SOUND_LIBRARY = "libSDL_mixer-1.2.so.0";

// A sound played and stopped through the sound library the plug-in used
// (mixer, held by the launcher): the channel that finishes calls the
// library's channel-finished callback, which must lead into nothing that
// went with the plug-in. "" or what failed.
std::string playOwnSound(void* mixer)
{
    auto function = [mixer](auto& pointer, const char* name) {
        pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(dlsym(mixer, name));
        return pointer != nullptr;
    };
    decltype(&Mix_OpenAudio) openAudio = nullptr;
    decltype(&Mix_QuickLoad_RAW) quickLoad = nullptr;
    decltype(&Mix_PlayChannelTimed) play = nullptr;
    decltype(&Mix_HaltChannel) halt = nullptr;
    decltype(&Mix_FreeChunk) freeChunk = nullptr;
    decltype(&Mix_CloseAudio) closeAudio = nullptr;
    if (!function(openAudio, "Mix_OpenAudio") || !function(quickLoad, "Mix_QuickLoad_RAW") ||
        !function(play, "Mix_PlayChannelTimed") || !function(halt, "Mix_HaltChannel") ||
        !function(freeChunk, "Mix_FreeChunk") || !function(closeAudio, "Mix_CloseAudio"))
        return "the sound library lacks a function";
    if (openAudio(44100, AUDIO_S16LSB, 2, 1024) != 0)
        return "the sound library does not open";
    static Uint8 silence[4096] = {};
    Mix_Chunk* chunk = quickLoad(silence, sizeof silence);
    const int channel = chunk != nullptr ? play(-1, chunk, -1, -1) : -1;
    if (channel >= 0)
        halt(channel);
    freeChunk(chunk);
    closeAudio();
    return channel >= 0 ? "" : "no channel to play on";
}

int launch(const std::string& home, const std::string& library, int slices)
{
    MiniGameLib::CInstalledMinigame record;
    record.setHomeDir(home);
    record.setDllFile(library);

    // The identity comes from the library; the hash is the launcher's.
    record.preload();
    if (record.getMiniGameBase() == nullptr)
        return fail("no minigame after preload");
    std::unique_ptr<KSCommon::CMinigameID> identity(record.getMiniGameBase()->getMinigameID());
    record.unpreload();
    if (!identity)
        return fail("no identity");
    static_cast<KSCommon::CMinigameID&>(record) = *identity;
    record.setDllHash(KSCommon::CHash::stringHashFromFile(KSCommon::EHF_SHA256, home + library));

    record.setPlayerOptionFile(home + "launcher_options.xml");
    if (!record.loadPlayerOptions(""))
        return fail("the player options do not load");
    record.loadDefaultOptions();
    if (!record.hasValidInfo())
        return fail("the record is not valid");
    MiniGameLib::CInstalledMinigame::TOptionMap before = record.getOptionMap();

    KSStatsClient::CMGServerIface server(nullptr, nullptr);
    record.init(&server);
    // Held as a host that uses it itself would: it stays when the plug-in goes.
    void* mixer = dlopen(SOUND_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    if (mixer == nullptr)
        return fail("the plug-in loaded no sound library");
    int ran = 0;
    while (ran < slices) {
        ++ran;
        if (!record.runForAWhile())
            break;
    }
    record.finalize();
    if (record.getMiniGameBase() != nullptr)
        return fail("the minigame survived finalize");

    MiniGameLib::CInstalledMinigame::TOptionMap after = record.getOptionMap();
    for (const char* volume : {"sound::fx_volume", "sound::music_volume"}) {
        before.erase(volume);
        after.erase(volume);
    }
    if (before != after)
        return fail("the options changed");
    const std::string sound = playOwnSound(mixer);
    dlclose(mixer);
    if (!sound.empty())
        return fail(sound);
    std::printf("slices %d\n", ran);
    return 0;
}

} // namespace

// LeakSanitizer, when the launcher is built with it, checks nothing at exit:
// the plug-in's singletons are never destroyed, and once finalize has
// unloaded the library nothing points at them any more, so every one would
// be reported as a leak. The game's own tests check its leaks in-process.
extern "C" int __lsan_is_turned_off()
{
    return 1;
}

int main(int argc, char** argv)
{
    if (argc != 4)
        return fail("usage: plugin_launcher HOME LIBRARY SLICES");
    try {
        return launch(argv[1], argv[2], std::atoi(argv[3]));
    } catch (const CException& e) {
        return fail(std::string("CException: ") + e.obtenerDescripcion());
    } catch (const std::string& text) {
        return fail(text);
    } catch (const MiniGameLib::CException& e) {
        return fail(std::string("MiniGameLib: ") + e.what());
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}
