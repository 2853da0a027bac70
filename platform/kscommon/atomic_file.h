#pragma once

#include <cstddef>
#include <string>

namespace KSCommon
{

// Replaces the file at path with the given bytes so that a failure never
// leaves a truncated file: the bytes go to a temporary file beside the
// target, are flushed to disk, and the temporary is renamed over the target.
// On failure the previous file is untouched, the temporary is removed and
// error (when given) holds the reason. The temporary is "<path>.tmp<pid>";
// temporaries of path that a process no longer running left behind (killed
// between write and rename) are removed first. The new file has the
// permissions of the one it replaces; a file that is new gets mode when it
// is not negative (exactly), else 0644 less the umask.
bool writeFileAtomic(const std::string& path, const void* data, size_t size, std::string* error = nullptr,
                     int mode = -1);

} // namespace KSCommon
