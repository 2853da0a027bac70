// The launcher side of CInstalledMinigame: loading the minigame library,
// driving its object and listing the installed files.

#include "platform/minigamelib/installed_minigame.h"

#include <cstdint>
#include <dlfcn.h>
#include <iostream>
#include <sstream>

#include "platform/kscommon/binary_data.h"
#include "platform/minigamelib/exception.h"
#include "platform/minigamelib/minigame_base.h"

namespace MiniGameLib
{

namespace
{

const char* const FACTORY_NAME = "_createCMiniGame";
const char* const FILE_LIST_NAME = "files.txt";
// As the option files: a list of names is a few kB, and each line read
// becomes a name of its own.
const uint64_t MAX_FILE_LIST_SIZE = 1 << 20;

} // namespace

void CInstalledMinigame::preload()
{
    if (m_home_dir.empty() || m_dll_file.empty())
        return;
    // A second load would otherwise lose the first object and handle.
    _unloadLibrary();

    const std::string path = m_home_dir + m_dll_file;
    m_library_handle = dlopen(path.c_str(), RTLD_LAZY);
    if (m_library_handle == nullptr) {
        const char* error = dlerror();
        throw std::string("No se ha podido cargar la DLL ") + path + ":" + (error != nullptr ? error : "") + "\n";
    }
    dlerror();
    m_create_function = reinterpret_cast<TCreateMiniGameFunction>(dlsym(m_library_handle, FACTORY_NAME));
    if (m_create_function == nullptr)
        throw std::string("La DLL ") + m_dll_file +
            " no tiene un formato apropiado. No se encuentra la función _createCMinigame\n";
    m_minigame_base = m_create_function();
}

void CInstalledMinigame::_loadLibrary()
{
    if (hasValidInfo())
        preload();
}

void CInstalledMinigame::init(KSStatsClient::CMGServerIface* server)
{
    int sizes[5] = {0, 0, 0, 0, 0};
    const char* const sizeKeys[5] = {"screen::native_width", "screen::native_height", "screen::width", "screen::height",
                                     "screen::bpp"};
    for (int i = 0; i < 5; ++i)
        if (!getIntOption(sizeKeys[i], sizes[i]))
            throw CException("CInstalledMinigame::init() - Invalid screen options");
    bool fullscreen = false;
    bool opengl = false;
    if (!getBoolOption("screen::fullscreen", fullscreen) || !getBoolOption("screen::opengl", opengl))
        throw CException("CInstalledMinigame::init() - Invalid screen options");

    _loadLibrary();
    if (m_minigame_base == nullptr)
        throw CException("CInstalledMinigame::init() - No minigame loaded");
    m_minigame_base->initVideo(sizes[0], sizes[1], sizes[2], sizes[3], sizes[4], fullscreen, opengl);
    m_minigame_base->init(this, server);
}

bool CInstalledMinigame::runForAWhile()
{
    if (m_minigame_base == nullptr)
        throw CException("CInstalledMinigame::runForAWhile() - No minigame loaded");
    unsigned int frames = 0;
    return m_minigame_base->runFor(s_k_a_while_milis, frames, 0);
}

void CInstalledMinigame::finalize()
{
    if (m_minigame_base != nullptr) {
        m_minigame_base->finalize();
        m_minigame_base->deInitVideo();
    }
    _unloadLibrary();
}

void CInstalledMinigame::_unloadLibrary()
{
    if (m_minigame_base != nullptr) {
        delete m_minigame_base;
        m_minigame_base = nullptr;
    }
    m_create_function = nullptr;
    if (m_library_handle != nullptr) {
        dlclose(m_library_handle);
        m_library_handle = nullptr;
    }
}

void CInstalledMinigame::unpreload()
{
    _unloadLibrary();
}

std::vector<std::string> CInstalledMinigame::getFileList() const
{
    try {
        if (!hasValidInfo())
            return {};
    } catch (const CException&) {
        // An invalid boolean option: the record is not valid either.
        return {};
    }
    // Read as the option files are: a FIFO or a device put there would stop
    // the reader or never end.
    KSCommon::CBinaryData bytes;
    if (!bytes.readFile(m_home_dir + FILE_LIST_NAME, MAX_FILE_LIST_SIZE))
        return {};
    std::istringstream in(bytes.toString());
    return readFileList(in, std::cout);
}

std::vector<std::string> CInstalledMinigame::readFileList(std::istream& in, std::ostream& echo)
{
    std::vector<std::string> names;
    do {
        std::string line;
        std::getline(in, line);
        // A read error (a directory, for instance) never reaches the end.
        if (in.bad() || (in.fail() && !in.eof()))
            break;
        echo << line << std::endl;
        names.push_back(line);
    } while (!in.eof());
    return names;
}

} // namespace MiniGameLib
