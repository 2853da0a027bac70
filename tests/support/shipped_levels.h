#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "media/physfs_wildcard.h"
#include "tests/support/temp_dir.h"
#include "worldfiles/resource_loader.h"

namespace zvtest
{

// The shipped levels of data/ as the game lists them (the files of
// ResourceLoader::LEVEL_DIR matching LEVEL_PATTERN, ignoring case, in byte
// order), bare names: a level's index is its place here. Reads the folder
// directly, so it serves as test parameters before any file system is set up.
inline std::vector<std::string> shippedLevelFiles()
{
    std::vector<std::string> names;
    const std::string dir = sourcePath(std::string("data/") + Zarvoline::ResourceLoader::LEVEL_DIR);
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (QVX::matchesWildcard(name.c_str(), Zarvoline::ResourceLoader::LEVEL_PATTERN, false))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace zvtest
