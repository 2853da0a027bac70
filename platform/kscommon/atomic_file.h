#pragma once

#include <cstddef>
#include <string>

namespace KSCommon
{

// Replaces the file at path with the given bytes so that a failure never
// leaves a truncated file: the bytes go to a temporary file beside the
// target, are flushed to disk, and the temporary is renamed over the target.
// On failure the previous file is untouched, the temporary is removed and
// error (when given) holds the reason. The temporary, "<path>.atomic-write-
// <pid>", is always a file created new: whatever already holds its name (a
// symbolic link, a folder) is never written through, and the write fails.
// Regular files of this user named so for path, left by a process no longer
// running (killed between write and rename) or by an earlier process with
// this one's id, are removed first; nothing else is. One writer of a path at
// a time in a process. The new file has the permissions of the one it
// replaces; a file that is new gets mode when it is not negative (exactly),
// else 0644 less the umask.
bool writeFileAtomic(const std::string& path, const void* data, size_t size, std::string* error = nullptr,
                     int mode = -1);

// The temporary's name for path written by the process with the id pid.
std::string atomicWriteTemporary(const std::string& path, long pid);

} // namespace KSCommon
