#include "media/mixer_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <future>
#include <string>
#include <system_error>

namespace
{

const char* const LIBRARY = "libSDL_mixer-1.2.so.0";
// Loaded with SDL_mixer, which decodes OGG through it.
const char* const VORBISFILE_LIBRARY = "libvorbisfile.so.3";

struct SLoaded {
    void* handle = nullptr;
    void* vorbisfile = nullptr;
    // dlerror's text when a library did not load.
    std::string error;
};

// dlopen's handle of the library, or null with the reason in error.
void* openLibrary(const char* name, std::string& error)
{
    void* handle = dlopen(name, RTLD_LAZY | RTLD_LOCAL);
    const char* text = handle == nullptr ? dlerror() : nullptr;
    if (handle == nullptr)
        error = text != nullptr ? text : name;
    return handle;
}

SLoaded load()
{
    SLoaded loaded;
    loaded.handle = openLibrary(LIBRARY, loaded.error);
    if (loaded.handle != nullptr)
        loaded.vorbisfile = openLibrary(VORBISFILE_LIBRARY, loaded.error);
    return loaded;
}

// A preload not yet waited for; waited for at exit too, by its destructor.
std::future<SLoaded> st_loading;
bool st_resolved = false;
SMixerFunctions st_functions;

[[noreturn]] void failAsTheLoader(const std::string& message)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", program_invocation_name, message.c_str());
    std::fflush(stderr);
    _exit(127);
}

template <typename Function> void resolve(void* handle, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (function == nullptr)
        failAsTheLoader(std::string("symbol lookup error: ") + program_invocation_name + ": undefined symbol: " + name);
}

} // namespace

void CMixerLibrary::preload()
{
    if (st_resolved || st_loading.valid())
        return;
    try {
        st_loading = std::async(std::launch::async, load);
    } catch (const std::system_error&) {
        // No thread to spare: the first use loads it.
    }
}

const SMixerFunctions& CMixerLibrary::functions()
{
    if (st_resolved)
        return st_functions;
    const SLoaded loaded = st_loading.valid() ? st_loading.get() : load();
    if (loaded.handle == nullptr || loaded.vorbisfile == nullptr)
        failAsTheLoader("error while loading shared libraries: " + loaded.error);
#define ZV_MIXER_RESOLVE(name) resolve(loaded.handle, #name, st_functions.name);
    ZV_MIXER_FUNCTIONS(ZV_MIXER_RESOLVE)
#undef ZV_MIXER_RESOLVE
#define ZV_VORBISFILE_RESOLVE(name) resolve(loaded.vorbisfile, #name, st_functions.name);
    ZV_VORBISFILE_FUNCTIONS(ZV_VORBISFILE_RESOLVE)
#undef ZV_VORBISFILE_RESOLVE
    st_resolved = true;
    return st_functions;
}
