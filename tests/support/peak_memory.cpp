#include "tests/support/peak_memory.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace zvtest
{

namespace
{

// A field of /proc/self/status in bytes ("VmRSS:" is the resident memory,
// "VmHWM:" its peak).
size_t statusBytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, field.size(), field) == 0)
            return std::strtoull(line.c_str() + field.size(), nullptr, 10) * 1024;
    }
    return 0;
}

// Lowers the peak to what is resident now (Linux's clear_refs).
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace

size_t peakGrowthOf(const std::function<void()>& action)
{
    int channel[2];
    if (pipe(channel) != 0)
        return SIZE_MAX;
    const pid_t child = fork();
    if (child == 0) {
        resetPeak();
        const size_t before = statusBytes("VmRSS:");
        action();
        const size_t peak = statusBytes("VmHWM:");
        const size_t grown = peak > before ? peak - before : 0;
        _exit(write(channel[1], &grown, sizeof grown) == sizeof grown ? 0 : 1);
    }
    close(channel[1]);
    size_t grown = SIZE_MAX;
    if (child < 0 || read(channel[0], &grown, sizeof grown) != sizeof grown)
        grown = SIZE_MAX;
    close(channel[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    return grown;
}

} // namespace zvtest
