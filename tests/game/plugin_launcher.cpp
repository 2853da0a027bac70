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
// Prints "slices N" on success; exit status 0, or 1 with a message.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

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
