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

// Removes "<path>.tmp<pid>" files whose process is gone.
void removeStaleTemporaries(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string prefix = path.substr(slash == std::string::npos ? 0 : slash + 1) + ".tmp";
    DIR* listing = ::opendir(dir.c_str());
    if (listing == nullptr)
        return;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size() ||
            name.find_first_not_of("0123456789", prefix.size()) != std::string::npos || name.size() - prefix.size() > 9)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name.substr(prefix.size())));
        if (pid != getpid() && ::kill(pid, 0) != 0 && errno == ESRCH)
            ::unlink((dir + "/" + name).c_str());
    }
    ::closedir(listing);
}

} // namespace

bool writeFileAtomic(const std::string& path, const void* data, size_t size, std::string* error, int mode)
{
    if (path.empty())
        return fail(error, "empty file name", EINVAL);

    removeStaleTemporaries(path);
    std::string temp = path + ".tmp" + std::to_string(static_cast<long>(getpid()));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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

} // namespace KSCommon
