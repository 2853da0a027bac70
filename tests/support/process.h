#pragma once

#include <string>
#include <vector>

namespace zvtest
{

// What a finished program left: its exit status (1000 + the signal number
// when a signal ended it), standard output and standard error.
struct SProcessResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs program with args in the current directory and waits for it; its
// standard input is empty.
SProcessResult runProcess(const std::string& program, const std::vector<std::string>& args);

// The id of a process that has ended (as one killed in the middle of its
// work), free for no other until the system wraps its ids around.
long endedProcessId();

// Path of a program the build put in its top folder (beside zarvoline).
std::string builtProgram(const std::string& name);

} // namespace zvtest
