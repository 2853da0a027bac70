/*
 * Runs programs for tests by fork and exec, with their output going to files in a temporary
 * directory that are read back once the child has been reaped. As no pipe is involved, a child
 * with much output cannot block while the parent waits.
 */
#include "tests/support/process.h"

#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/temp_dir.h"

namespace zvtest
{

SProcessResult runProcess(const std::string& program, const std::vector<std::string>& args)
{
    TempDir captured;
    const std::string outPath = captured.file("out");
    const std::string errPath = captured.file("err");
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    // These point into the strings of argv, so argv must not change before execv, which also needs
    // the closing null.
    std::vector<char*> pointers;
    for (std::string& a : argv)
        pointers.push_back(const_cast<char*>(a.c_str()));
    pointers.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0)
            _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execv(program.c_str(), pointers.data());
        // Reached only when execv fails; a redirection that cannot be opened gives the same 127.
        _exit(127);
    }
    SProcessResult result;
    int raw = 0;
    if (pid < 0 || waitpid(pid, &raw, 0) != pid)
        return result;
    // An exit with 3 gives 3; an end by signal 9 gives 1009, above any exit status (0 to 255).
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw);
    result.out = captured.read("out");
    result.err = captured.read("err");
    return result;
}

long endedProcessId()
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    // Until it is reaped, the ended child is a zombie that still holds its id.
    if (pid < 0 || waitpid(pid, nullptr, 0) != pid)
        throw std::runtime_error("cannot start and reap a process");
    return pid;
}

std::string builtProgram(const std::string& name)
{
    const char* dir = std::getenv("ZV_BUILD_DIR");
    return std::string(dir != nullptr ? dir : ".") + "/" + name;
}

} // namespace zvtest
