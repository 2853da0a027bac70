/*
 * Copies the source's data/ tree into the directory TempDir provides.
 */
#include "tests/support/game_home.h"

#include <filesystem>

namespace zvtest
{

GameHome::GameHome()
{
    std::filesystem::copy(sourcePath("data"), path(), std::filesystem::copy_options::recursive);
}

} // namespace zvtest
