#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace zvtest
{

class TempDir;

// How a run of the game ended.
struct SRun {
    // The exit status, or 1000 + the signal that ended it.
    int status = -1;
    std::string err;
    std::string out;
};

// One run of the standalone program ($ZV_BUILD_DIR/zarvoline) in home, with
// stderr in home's "stderr.txt" and stdout in "stdout.txt", started at once
// and collected by finish, so that several runs go on side by side. The
// program draws through X11 (SDL_VIDEODRIVER=x11) at the window position
// (0, 0), or where it places its window itself when placed is false.
class CGameProcess
{
public:
    CGameProcess(const TempDir& home, std::vector<std::string> args, bool placed = true);

    SRun finish();

    // Waits (at most a minute) until the program has written text to stderr
    // count times; false when it ended first.
    bool waitForMessage(const std::string& text, int count = 1) const;

    // Sends a signal; until finish, the process is not reaped, so its id
    // stays its own.
    void signal(int number) const;

    // Ends the game as closing its window does, once its first screen is up:
    // SIGTERM, which the game takes for a quit event. False when it ended
    // before.
    bool closeWhenUp() const;

private:
    const TempDir& m_home;
    std::vector<std::string> m_args;
    bool m_placed;
    pid_t m_pid = -1;
};

} // namespace zvtest
