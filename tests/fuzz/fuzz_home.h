#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "core/logger.h"
#include "media/fs_manager.h"

namespace zvfuzz
{

// A game home of the target's own, made on the first call and mounted as the
// game mounts its home, on tmpfs when there is one, removed at exit; the log
// is silenced. name tells the targets' homes apart.
inline const char* fuzzHome(const char* name)
{
    // A plain array: it outlives the exit handler.
    static char st_home[96];
    if (st_home[0] != '\0')
        return st_home;
    for (const char* dir : {"/dev/shm", "/tmp"}) {
        std::snprintf(st_home, sizeof st_home, "%s/zv-%s-XXXXXX", dir, name);
        if (mkdtemp(st_home) != nullptr)
            break;
        st_home[0] = '\0';
    }
    if (st_home[0] == '\0')
        std::abort();
    QVX::FsManager* files = QVX::FsManager::getInstance();
    files->addPath(st_home, 0);
    files->setWritePath(st_home);
    CLogger::currentLogLevel = -1;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(st_home, ignored);
    });
    return st_home;
}

// Writes bytes to a name inside the home, creating its folders, without the
// file system's synced writes.
inline void writeHomeFile(const char* home, const std::string& name, const std::string& bytes)
{
    const std::filesystem::path path = std::filesystem::path(home) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace zvfuzz
