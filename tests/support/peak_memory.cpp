/*
 * Measures in a forked child and passes one number back through a pipe, which the parent reads
 * before it reaps the child.
 */
#include "tests/support/peak_memory.h"

#include <cstdint>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/phase_meter.h"

namespace zvtest
{

size_t peakGrowthOf(const std::function<void()>& action)
{
    int channel[2];
    if (pipe(channel) != 0)
        return SIZE_MAX;
    const pid_t child = fork();
    if (child == 0) {
        phaseResetPeak();
        const long before = phasePeakKb();
        action();
        const long peak = phasePeakKb();
        const size_t grown = peak > before ? static_cast<size_t>(peak - before) * 1024 : 0;
        _exit(write(channel[1], &grown, sizeof grown) == sizeof grown ? 0 : 1);
    }
    // Without this close, a child that died before writing would leave read waiting for good; with
    // it, read sees the end of the pipe and returns 0.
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
