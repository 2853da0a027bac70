/*
 * Serves a folder of the disk to PhysicsFS as though it were an archive. Mounting registers the
 * reader's table of functions, then mounts one shared dummy stream under the folder's path;
 * openFolder recognises that stream and keeps the path as the archive's state. Lookups walk down
 * from that path again, folder by folder, and close the folder descriptors they opened before
 * returning. An opened file becomes a PHYSFS_Io that owns its descriptor and position until
 * destroyFile. Failures reach PhysicsFS as its own error codes, often translated from errno, which
 * therefore has to survive the closes in between.
 */
#include "media/physfs_folder.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <physfs.h>

#include "platform/kscommon/utils.h"

namespace
{

// ENOTDIR counts as not found: a path that leads through a file, or through a link the walk won't
// enter, names nothing here.
PHYSFS_ErrorCode errorOf(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return PHYSFS_ERR_NOT_FOUND;
    case ELOOP:
        return PHYSFS_ERR_SYMLINK_FORBIDDEN;
    case EACCES:
    case EPERM:
        return PHYSFS_ERR_PERMISSION;
    case ENOMEM:
        return PHYSFS_ERR_OUT_OF_MEMORY;
    case ENAMETOOLONG:
        return PHYSFS_ERR_BAD_FILENAME;
    case EIO:
        return PHYSFS_ERR_IO;
    default:
        return PHYSFS_ERR_OS_ERROR;
    }
}

// Sets PhysicsFS's error for errno and returns result.
template <typename T> T failed(T result, int err = errno)
{
    // The default argument reads errno at the moment failed is called, so nothing that may change
    // errno can come between, unless the value was saved and is passed in.
    PHYSFS_setErrorCode(errorOf(err));
    return result;
}

// A mounted folder: its path as mounted.
struct SFolder {
    // Kept instead of a descriptor: each lookup opens it anew, so a folder later put at this path
    // is the one read.
    std::string path;
};

// A descriptor (O_PATH) of the folder at relative, a '/' separated path
// below root, reached through folders alone: a symbolic link or anything
// else on the way ends the walk. -1 with errno when there is none.
int openFolderBelow(const std::string& root, const std::string& relative)
{
    // Opened without O_NOFOLLOW, so the mounted folder may itself be a link; the ban starts below
    // it. An empty relative skips the loop and returns this descriptor.
    int dir = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    size_t start = 0;
    while (dir >= 0 && start < relative.size()) {
        // For "a/b" the first round takes "a" (slash 1, start becomes 2); the second finds no
        // slash, uses the size 3, takes "b" and sets start to 4, which ends the loop.
        const size_t slash = std::min(relative.find('/', start), relative.size());
        // The openat below needs O_DIRECTORY beside O_NOFOLLOW: with O_PATH, O_NOFOLLOW alone
        // would open the link itself instead of failing.
        const std::string part = relative.substr(start, slash - start);
        // PhysicsFS hands over no empty, "." or ".." part; none is taken.
        const int next = part.empty() || part == "." || part == ".."
                             ? (errno = ENOENT, -1)
                             : ::openat(dir, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // close may overwrite errno, which the caller reads when the walk ends with -1.
        const int err = errno;
        ::close(dir);
        errno = err;
        dir = next;
        start = slash + 1;
    }
    return dir;
}

// The folder holding name (as above) and name's last part, "" for the
// folder's root.
int openHolder(const SFolder& folder, const char* name, std::string& leaf)
{
    const std::string path = name;
    const size_t slash = path.rfind('/');
    leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    // openFolderBelow never sees the last part, so it is checked here; a ".." let through would
    // name the holder's parent.
    if (leaf == "." || leaf == "..") {
        errno = ENOENT;
        return -1;
    }
    return openFolderBelow(folder.path, slash == std::string::npos ? "" : path.substr(0, slash));
}

// An open file: reads go by position (pread), so a duplicate shares nothing.
struct SOpenFile {
    int fd;
    PHYSFS_uint64 position;
};

SOpenFile& openFileOf(PHYSFS_Io* io)
{
    return *static_cast<SOpenFile*>(io->opaque);
}

PHYSFS_Io* makeFileStream(int fd, PHYSFS_uint64 position);

PHYSFS_sint64 readFile(PHYSFS_Io* io, void* buffer, PHYSFS_uint64 length)
{
    SOpenFile& file = openFileOf(io);
    const size_t wanted = static_cast<size_t>(std::min<PHYSFS_uint64>(length, SSIZE_MAX));
    ssize_t count;
    do
        count = ::pread(file.fd, buffer, wanted, static_cast<off_t>(file.position));
    while (count < 0 && errno == EINTR);
    if (count < 0)
        return failed<PHYSFS_sint64>(-1);
    // Moves on by what came, not by what was asked: 100 bytes wanted at position 950 of a
    // 1000-byte file give 50 and position 1000, and the next read returns 0.
    file.position += static_cast<PHYSFS_uint64>(count);
    return count;
}

PHYSFS_sint64 writeFile(PHYSFS_Io*, const void*, PHYSFS_uint64)
{
    PHYSFS_setErrorCode(PHYSFS_ERR_OPEN_FOR_READING);
    return -1;
}

// As PhysicsFS's own files, a position past the end reads nothing.
int seekFile(PHYSFS_Io* io, PHYSFS_uint64 offset)
{
    openFileOf(io).position = offset;
    return 1;
}

PHYSFS_sint64 tellFile(PHYSFS_Io* io)
{
    return static_cast<PHYSFS_sint64>(openFileOf(io).position);
}

PHYSFS_sint64 fileLength(PHYSFS_Io* io)
{
    struct stat info;
    return ::fstat(openFileOf(io).fd, &info) == 0 ? static_cast<PHYSFS_sint64>(info.st_size)
                                                  : failed<PHYSFS_sint64>(-1);
}

// The copy has its own descriptor and starts at the original's position, so either may be
// destroyed first.
PHYSFS_Io* duplicateFile(PHYSFS_Io* io)
{
    const SOpenFile& file = openFileOf(io);
    const int fd = ::fcntl(file.fd, F_DUPFD_CLOEXEC, 0);
    return fd < 0 ? failed<PHYSFS_Io*>(nullptr) : makeFileStream(fd, file.position);
}

int flushFile(PHYSFS_Io*)
{
    return 1;
}

void destroyFile(PHYSFS_Io* io)
{
    ::close(openFileOf(io).fd);
    delete &openFileOf(io);
    delete io;
}

// Takes over fd, which destroyFile closes from here on.
PHYSFS_Io* makeFileStream(int fd, PHYSFS_uint64 position)
{
    return new PHYSFS_Io{0,          new SOpenFile{fd, position},
                         readFile,   writeFile,
                         seekFile,   tellFile,
                         fileLength, duplicateFile,
                         flushFile,  destroyFile};
}

int notAFile()
{
    PHYSFS_setErrorCode(PHYSFS_ERR_NOT_A_FILE);
    return -1;
}

// A descriptor of the regular file leaf in the folder dir, never reached
// through a link (KSCommon::openRegularFileAt); -1 with PhysicsFS's error.
int openRegularFileIn(int dir, const std::string& leaf)
{
    uint64_t size = 0;
    KSCommon::EOpenRefusal refusal = KSCommon::EOR_NONE;
    const bool followLink = false;
    const int fd = KSCommon::openRegularFileAt(dir, leaf, followLink, size, refusal);
    // These two cases are told by refusal, not errno, so they come first; another failure is
    // translated from errno.
    if (refusal == KSCommon::EOR_LINK)
        return failed(-1, ELOOP);
    if (refusal == KSCommon::EOR_NOT_REGULAR)
        return notAFile();
    return fd < 0 ? failed(-1) : fd;
}

PHYSFS_Io* openRead(void* opaque, const char* name)
{
    std::string leaf;
    const int dir = openHolder(*static_cast<SFolder*>(opaque), name, leaf);
    if (dir < 0)
        return failed<PHYSFS_Io*>(nullptr);
    // An empty leaf means the mounted folder itself, which can't be read as a file. PhysicsFS's
    // error is already set when dir is closed, so a changed errno does no harm.
    const int fd = leaf.empty() ? notAFile() : openRegularFileIn(dir, leaf);
    ::close(dir);
    return fd < 0 ? nullptr : makeFileStream(fd, 0);
}

PHYSFS_Io* refuseWrite(void*, const char*)
{
    PHYSFS_setErrorCode(PHYSFS_ERR_READ_ONLY);
    return nullptr;
}

int refuseChange(void*, const char*)
{
    PHYSFS_setErrorCode(PHYSFS_ERR_READ_ONLY);
    return 0;
}

// As PhysicsFS describes a file of the disk; a link is not followed.
void describe(const struct stat& info, PHYSFS_Stat* out)
{
    out->filetype = S_ISREG(info.st_mode)   ? PHYSFS_FILETYPE_REGULAR
                    : S_ISDIR(info.st_mode) ? PHYSFS_FILETYPE_DIRECTORY
                    : S_ISLNK(info.st_mode) ? PHYSFS_FILETYPE_SYMLINK
                                            : PHYSFS_FILETYPE_OTHER;
    const bool sized = out->filetype == PHYSFS_FILETYPE_REGULAR || out->filetype == PHYSFS_FILETYPE_OTHER;
    out->filesize = sized ? static_cast<PHYSFS_sint64>(info.st_size) : 0;
    out->modtime = info.st_mtime;
    out->createtime = info.st_ctime;
    out->accesstime = info.st_atime;
    out->readonly = 1;
}

int statFile(void* opaque, const char* name, PHYSFS_Stat* out)
{
    std::string leaf;
    const int dir = openHolder(*static_cast<SFolder*>(opaque), name, leaf);
    if (dir < 0)
        return failed(0);
    struct stat info;
    // With an empty leaf, dir is the very folder asked about. Otherwise a link is described as a
    // link, not as its target.
    const int result = leaf.empty() ? ::fstat(dir, &info) : ::fstatat(dir, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW);
    const int err = errno;
    ::close(dir);
    if (result != 0)
        return failed(0, err);
    describe(info, out);
    return 1;
}

PHYSFS_EnumerateCallbackResult enumerate(void* opaque, const char* dirName, PHYSFS_EnumerateCallback callback,
                                         const char* origDir, void* data)
{
    const int path = openFolderBelow(static_cast<SFolder*>(opaque)->path, dirName);
    // An O_PATH descriptor can't be listed; opening "." through it gives a readable one of the
    // same folder without a second walk.
    const int fd = path < 0 ? -1 : ::openat(path, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = fd < 0 ? nullptr : ::fdopendir(fd);
    const int err = errno;
    if (path >= 0)
        ::close(path);
    if (listing == nullptr) {
        // A successful fdopendir owns fd, and closedir closes it; after a failed one it is still
        // ours.
        if (fd >= 0)
            ::close(fd);
        return failed(PHYSFS_ENUM_ERROR, err);
    }
    PHYSFS_EnumerateCallbackResult result = PHYSFS_ENUM_OK;
    while (result == PHYSFS_ENUM_OK) {
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (entry == nullptr) {
            if (errno != 0)
                result = failed(PHYSFS_ENUM_ERROR);
            break;
        }
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            result = callback(data, origDir, entry->d_name);
        if (result == PHYSFS_ENUM_ERROR)
            PHYSFS_setErrorCode(PHYSFS_ERR_APP_CALLBACK);
    }
    ::closedir(listing);
    return result;
}

PHYSFS_sint64 readNothing(PHYSFS_Io*, void*, PHYSFS_uint64)
{
    PHYSFS_setErrorCode(PHYSFS_ERR_UNSUPPORTED);
    return -1;
}

int seekNowhere(PHYSFS_Io*, PHYSFS_uint64)
{
    return 1;
}

PHYSFS_sint64 noPosition(PHYSFS_Io*)
{
    PHYSFS_setErrorCode(PHYSFS_ERR_UNSUPPORTED);
    return -1;
}

PHYSFS_Io* noDuplicate(PHYSFS_Io*)
{
    PHYSFS_setErrorCode(PHYSFS_ERR_UNSUPPORTED);
    return nullptr;
}

// Does nothing because folderStream is a static object shared by the mounts and must outlive each
// of them.
void keep(PHYSFS_Io*) {}

// What a folder is mounted with: PhysicsFS mounts a stream, which it offers
// to every reader it knows; the others find nothing in this one to read,
// this reader claims it and takes the folder from the mounted name.
PHYSFS_Io folderStream = {0,          nullptr,    readNothing, writeFile, seekNowhere,
                          noPosition, noPosition, noDuplicate, flushFile, keep};

void* openFolder(PHYSFS_Io* io, const char* name, int forWrite, int* claimed)
{
    // Leaving claimed untouched lets PhysicsFS offer the stream to its other readers. Once it is
    // set, a failure below is the final answer.
    if (io != &folderStream)
        return nullptr;
    *claimed = 1;
    if (forWrite) {
        PHYSFS_setErrorCode(PHYSFS_ERR_READ_ONLY);
        return nullptr;
    }
    struct stat info;
    if (::stat(name, &info) != 0)
        return failed<void*>(nullptr);
    if (!S_ISDIR(info.st_mode)) {
        PHYSFS_setErrorCode(PHYSFS_ERR_UNSUPPORTED);
        return nullptr;
    }
    return new SFolder{name};
}

void closeFolder(void* opaque)
{
    delete static_cast<SFolder*>(opaque);
}

// PhysicsFS tells readers apart by the first text of the info block. The 1 that ends the block
// declares support for symbolic links. refuseWrite fills the slots for writing and appending,
// refuseChange those for removing and making folders.
const PHYSFS_Archiver FOLDER_READER = {
    0,
    {"ZV-FOLDER", "Folders read without blocking, following no link", "", "", 1},
    openFolder,
    enumerate,
    openRead,
    refuseWrite,
    refuseWrite,
    refuseChange,
    refuseChange,
    statFile,
    closeFolder,
};

} // namespace

int PHYSFSEXT_mountFolder(const char* dir, const char* mountPoint, int appendToPath)
{
    if (dir == nullptr) {
        PHYSFS_setErrorCode(PHYSFS_ERR_INVALID_ARGUMENT);
        return 0;
    }
    // Known to PhysicsFS from the first mount after each PHYSFS_init.
    if (!PHYSFS_registerArchiver(&FOLDER_READER)) {
        // Reading the code clears it, so an error other than the duplicate is put back for the
        // caller.
        const PHYSFS_ErrorCode error = PHYSFS_getLastErrorCode();
        if (error != PHYSFS_ERR_DUPLICATE) {
            PHYSFS_setErrorCode(error);
            return 0;
        }
    }
    return PHYSFS_mountIo(&folderStream, dir, mountPoint, appendToPath);
}
