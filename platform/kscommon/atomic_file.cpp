#include "platform/kscommon/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kscommon/utils.h"

namespace KSCommon
{

namespace
{

bool fail(std::string* error, const std::string& what, int err)
{
    if (error)
        *error = what + ": " + std::strerror(err);
    return false;
}

// What a temporary's name adds to its target's: a pattern no one would pick
// for a file of their own, so that only this program's leftovers are swept.
const char* const TEMPORARY_MARK = ".atomic-write-";

// Whether the process that made a temporary can no longer be writing it:
// it has ended, or it had this process's id (this process writes one path
// at a time, so its own temporary of path is an earlier process's).
bool writerGone(const std::string& digits)
{
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    return pid == getpid() || (::kill(pid, 0) != 0 && errno == ESRCH);
}

// Removes the temporaries of path that no running writer holds: regular
// files of this user only, never a link, folder or another user's file.
void removeStaleTemporaries(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string prefix = path.substr(slash == std::string::npos ? 0 : slash + 1) + TEMPORARY_MARK;
    DIR* listing = ::opendir(dir.c_str());
    if (listing == nullptr)
        return;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        struct stat info;
        if (name.compare(0, prefix.size(), prefix) == 0 && writerGone(name.substr(prefix.size())) &&
            ::fstatat(::dirfd(listing), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == ::geteuid())
            ::unlinkat(::dirfd(listing), name.c_str(), 0);
    }
    ::closedir(listing);
}

} // namespace

bool writeFileAtomic(const std::string& path, const void* data, size_t size, std::string* error, int mode)
{
    if (path.empty())
        return fail(error, "empty file name", EINVAL);

    removeStaleTemporaries(path);
    const std::string temp = atomicWriteTemporary(path, getpid());
    // Created new, so never written through a name someone placed there.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail(error, "cannot create " + temp, errno);

    struct stat replaced;
    if (::stat(path.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode))
        mode = static_cast<int>(replaced.st_mode & 07777);
    if (mode >= 0 && ::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
        int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(error, "cannot set the mode of " + temp, err);
    }
    if (!writeAll(fd, data, size)) {
        int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(error, "cannot write " + temp, err);
    }
    if (::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(error, "cannot flush " + temp, err);
    }
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return fail(error, "cannot close " + temp, err);
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return fail(error, "cannot replace " + path, err);
    }
    return true;
}

std::string atomicWriteTemporary(const std::string& path, long pid)
{
    return path + TEMPORARY_MARK + std::to_string(pid);
}

} // namespace KSCommon
