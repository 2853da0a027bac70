#pragma once

#include <cstdlib>

// Where the benchmark programs find the game's files, whatever the current
// directory: the source tree they were built from (ZV_SOURCE_ROOT, set by
// bench/CMakeLists.txt), unless ZV_SOURCE_DIR already names one.
namespace zvbench
{

inline void useSourceTree()
{
    setenv("ZV_SOURCE_DIR", ZV_SOURCE_ROOT, 0);
}

} // namespace zvbench
