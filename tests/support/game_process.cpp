/*
 * Runs the game as a child process whose output goes to files in its home, so that a test can
 * watch stderr meanwhile. The constructor forks and returns without waiting; waitForMessage polls
 * the file, signal and closeWhenUp act on the child, and finish reaps it and reads both files.
 * Call finish once and last, since the process id is given up there.
 */
#include "tests/support/game_process.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/temp_dir.h"

namespace zvtest
{

namespace
{

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

} // namespace

CGameProcess::CGameProcess(const TempDir& home, std::vector<std::string> args, bool placed)
    : m_home(home), m_args(std::move(args)), m_placed(placed)
{
    const char* dir = std::getenv("ZV_BUILD_DIR");
    std::string program = std::string(dir != nullptr ? dir : ".") + "/zarvoline";
    std::string errPath = m_home.file("stderr.txt");
    std::string outPath = m_home.file("stdout.txt");
    m_pid = fork();
    if (m_pid == 0) {
        // Only the child runs this branch. It opens the files before chdir, so their paths resolve
        // as they did in the parent.
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err < 0 || out < 0 || chdir(m_home.path().c_str()) != 0)
            _exit(127);
        dup2(err, 2);
        dup2(out, 1);
        // A lost display fails rather than falling back to a text driver.
        setenv("SDL_VIDEODRIVER", "x11", 1);
        if (m_placed)
            setenv("SDL_VIDEO_WINDOW_POS", "0,0", 1);
        else
            unsetenv("SDL_VIDEO_WINDOW_POS");
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (std::string& a : m_args)
            argv.push_back(const_cast<char*>(a.c_str()));
        // execv needs the closing null. It returns only on failure, and the child must then exit
        // rather than go on as a second copy of the tests.
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
}

SRun CGameProcess::finish()
{
    int raw = 0;
    waitpid(m_pid, &raw, 0);
    SRun run;
    // Exit codes stay below 256, so the two ranges can't meet: death by SIGTERM (15) gives 1015.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw);
    run.err = m_home.read("stderr.txt");
    run.out = m_home.read("stdout.txt");
    return run;
}

bool CGameProcess::waitForMessage(const std::string& text, int count) const
{
    for (int tenths = 0; tenths < 600; ++tenths) {
        if (occurrences(m_home.read("stderr.txt"), text) >= static_cast<size_t>(count))
            return true;
        siginfo_t ended = {};
        // WNOWAIT leaves an ended child for finish to reap. While the child runs, WNOHANG also
        // returns 0, but si_pid stays 0.
        if (waitid(P_PID, m_pid, &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == m_pid)
            return false;
        usleep(100000);
    }
    return false;
}

void CGameProcess::signal(int number) const
{
    kill(m_pid, number);
}

bool CGameProcess::closeWhenUp() const
{
    // Logged as the first screen starts, with the window open.
    const bool up = waitForMessage("cargando estado ->SPLASH");
    // Sent even when the message never came, so that a game still running is asked to end before
    // finish waits for it.
    signal(SIGTERM);
    return up;
}

} // namespace zvtest
