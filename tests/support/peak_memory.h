#pragma once

#include <cstddef>
#include <functional>

namespace zvtest
{

// How much the peak resident memory grew while action ran, in bytes. The
// action runs in a child process, from a peak lowered to what is resident
// there, so that nothing done before counts; SIZE_MAX when the child could
// not report (the action ended it, or there was no child).
size_t peakGrowthOf(const std::function<void()>& action);

// False under the address sanitizer, whose allocator keeps what is freed.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool PEAK_GROWTH_MEASURED = false;
#else
constexpr bool PEAK_GROWTH_MEASURED = true;
#endif

} // namespace zvtest
