#pragma once

#include "tests/support/temp_dir.h"

namespace zvtest
{

// A temporary copy of the game's home directory data/, so that a test may
// write into it (options, "savefiles") without touching the source tree.
class GameHome : public TempDir
{
public:
    GameHome();
};

} // namespace zvtest
