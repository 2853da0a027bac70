/*
 * Reads files through PhysicsFS's search path and writes them under its write directory, with
 * zlib-compressed embedded files looked up first by exists, readString and open mode 0. Disk reads
 * pass through openForReading, which checks type and size before handing out a stream.
 * Whole-string writes build a real path and replace the file atomically instead of going through a
 * PhysicsFS handle. Failures are mostly recorded as the thread's file-system error, which getError
 * returns. The constructor starts PhysicsFS, so getInstance has to run before other code relies on
 * it. The embedded maps are used without a lock.
 */
#include "media/fs_manager.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <sys/stat.h>

#include <SDL/SDL_error.h>
#include <physfs.h>
#include <zlib.h>

#include "core/logger.h"
#include "media/physfs_folder.h"
#include "media/physfs_rwops.h"
#include "media/physfs_wildcard.h"
#include "platform/kscommon/atomic_file.h"

namespace QVX
{

namespace
{

// Also the end test in readString: a read that returns fewer bytes stops the loop.
const int READ_BLOCK = 1024;

// PhysicsFS's own rules for a name under the write directory: no absolute
// paths, no empty, "." or ".." parts, no platform separators.
bool isSafeName(const char* name)
{
    if (name == nullptr || std::strpbrk(name, "\\:") != nullptr)
        return false;
    // The added slashes let one search cover the start, middle and end of the name: "../a" becomes
    // "/../a/" and is refused, "" becomes "//" and is refused, while "a..b" passes.
    const std::string parts = std::string("/") + name + "/";
    return parts.find("//") == std::string::npos && parts.find("/./") == std::string::npos &&
           parts.find("/../") == std::string::npos;
}

// ok != 0; a failure keeps PhysicsFS's error as this thread's last one.
bool succeeded(int ok)
{
    if (!ok)
        takeFileSystemError();
    return ok != 0;
}

// name's path under the write directory; "" (error set) if none or unsafe.
std::string writePath(const char* name)
{
    const char* writeDir = PHYSFS_getWriteDir();
    if (writeDir != nullptr && isSafeName(name))
        return std::string(writeDir) + "/" + name;
    setFileSystemError(PHYSFS_getErrorByCode(writeDir == nullptr ? PHYSFS_ERR_NO_WRITE_DIR : PHYSFS_ERR_BAD_FILENAME));
    return "";
}

// path with every link followed; "" with the error set when it leads nowhere.
std::string realPath(const char* path)
{
    // Given a null buffer, realpath allocates the result with malloc, so it has to be released
    // with free, not delete.
    std::unique_ptr<char, decltype(&std::free)> real(path != nullptr ? realpath(path, nullptr) : nullptr, &std::free);
    if (!real) {
        // With a null path realpath was not called and errno would be left from something else,
        // hence EINVAL.
        setFileSystemError(std::strerror(path != nullptr ? errno : EINVAL));
        return "";
    }
    return real.get();
}

// Null, with text as this thread's error and SDL's.
SDL_RWops* refuse(const std::string& text)
{
    setFileSystemError(text);
    // Set in both places, so the reason is found through getError and through SDL_GetError. The
    // "%s" keeps a percent sign in a file name from being read as a format.
    SDL_SetError("%s", text.c_str());
    return nullptr;
}

bool writeAtomic(const std::string& path, const std::string& text, int mode = -1)
{
    std::string error;
    if (KSCommon::writeFileAtomic(path, text.data(), text.size(), &error, mode))
        return true;
    setFileSystemError(error);
    return false;
}

} // namespace

FsManager* FsManager::getInstance()
{
    // Held by pointer and not deleted at exit, so other static objects can still use it in their
    // destructors.
    static FsManager* instance = new FsManager();
    return instance;
}

FsManager::FsManager()
{
    PHYSFS_init(nullptr);
}

FsManager::~FsManager()
{
    PHYSFS_deinit();
    clearEmbeddedCache();
}

int FsManager::addPath(const char* dir, int append, const char* mountPoint)
{
    return succeeded(PHYSFSEXT_mountFolder(dir, mountPoint, append));
}

bool FsManager::removePath(const char* dir)
{
    return dir != nullptr && succeeded(PHYSFS_unmount(dir));
}

std::vector<std::string> FsManager::getSearchPath()
{
    std::vector<std::string> dirs;
    char** list = PHYSFS_getSearchPath();
    // The strings go away with PHYSFS_freeList, so they are copied first. The list itself can be
    // null when PhysicsFS fails.
    for (char** dir = list; dir != nullptr && *dir != nullptr; ++dir)
        dirs.push_back(*dir);
    PHYSFS_freeList(list);
    return dirs;
}

bool FsManager::setWritePath(const char* dir)
{
    return succeeded(PHYSFS_setWriteDir(dir));
}

std::string FsManager::getWritePath()
{
    const char* dir = PHYSFS_getWriteDir();
    return dir != nullptr ? dir : "";
}

bool FsManager::mkdir(const char* dir)
{
    return succeeded(PHYSFS_mkdir(dir));
}

bool FsManager::exists(const char* name)
{
    // Embedded names match only as registered, character for character; fileKey is not applied
    // here.
    return name && (m_embedded.count(name) || PHYSFS_exists(name));
}

const char* FsManager::getError()
{
    return takeFileSystemError();
}

SDL_RWops* FsManager::open(const char* name, Mode mode)
{
    if (name == nullptr)
        return nullptr;
    // Only mode 0 looks at embedded files; mode 1 goes straight to the search path.
    auto it = mode == 0 ? m_embedded.find(name) : m_embedded.end();
    if (it != m_embedded.end()) {
        char* copy = getFromEmbedCache(it->second);
        // The stream reads directly from the cached copy without owning it, so clearEmbeddedCache
        // must not run while it is open.
        return copy ? SDL_RWFromConstMem(copy, static_cast<int>(it->second.size)) : nullptr;
    }
    switch (mode) {
    case 0:
    case 1:
        return openForReading(name, MAX_MEDIA_FILE_SIZE);
    case 2:
        return PHYSFSRWOPS_openWrite(name);
    case 3:
        return PHYSFSRWOPS_openAppend(name);
    default:
        return nullptr;
    }
}

SDL_RWops* FsManager::openForReading(const char* name, int64_t maxSize)
{
    // The first file of the name in the search path decides, as for a read.
    PHYSFS_Stat info;
    // A failed look is let through, so that the open below reports the error for a missing name.
    if (PHYSFS_stat(name, &info) && info.filetype != PHYSFS_FILETYPE_REGULAR)
        return refuse(std::string(name) + " is not a regular file");
    // What the folder reader opened is a regular file, as its descriptor
    // said: anything put at the name since the look above is refused too.
    SDL_RWops* ops = PHYSFSRWOPS_openRead(name);
    if (ops == nullptr && takeFileSystemError() == std::string(PHYSFS_getErrorByCode(PHYSFS_ERR_NOT_A_FILE)))
        return refuse(std::string(name) + " is not a regular file");
    // A name that cannot be opened fails with PhysicsFS's error.
    if (ops == nullptr)
        return nullptr;
    const PHYSFS_sint64 size = PHYSFS_fileLength(PHYSFSRWOPS_handle(ops));
    // PHYSFS_fileLength gives -1 when the length is unknown, and that is refused too. A file of
    // exactly maxSize bytes is accepted.
    if (size < 0 || size > maxSize) {
        close(ops);
        return refuse(std::string(name) + " is larger than " + std::to_string(maxSize) + " bytes");
    }
    return ops;
}

void FsManager::close(SDL_RWops* ops)
{
    if (ops)
        ops->close(ops);
}

std::string FsManager::fileKey(const std::string& path)
{
    std::string key;
    key.reserve(path.size());
    for (char c : path) {
        // Skips a slash at the start or after another: "//gui//x.xml" gives "gui/x.xml". A single
        // trailing slash stays, and so do "." parts and letter case.
        if (c == '/' && (key.empty() || key.back() == '/'))
            continue;
        key += c;
    }
    return key;
}

bool FsManager::readString(const char* name, std::string& out)
{
    out.clear();
    if (name == nullptr)
        return false;
    auto it = m_embedded.find(name);
    if (it != m_embedded.end()) {
        const char* copy = getFromEmbedCache(it->second);
        out = copy != nullptr ? copy : "";
        return copy != nullptr;
    }
    SDL_RWops* ops = openForReading(name, MAX_TEXT_FILE_SIZE);
    if (ops == nullptr)
        return false;
    char block[READ_BLOCK];
    int count;
    do {
        // With an item size of 1, count is in bytes. A file of 2500 bytes comes as 1024, 1024 and
        // 452; one of 2048 needs a third read that returns 0.
        count = ops->read(ops, block, 1, READ_BLOCK);
        if (count > 0)
            out.append(block, static_cast<size_t>(count));
    } while (count == READ_BLOCK);
    // A short read is the end of the file unless PhysicsFS says otherwise.
    const bool failed = count < 0 || !PHYSFS_eof(PHYSFSRWOPS_handle(ops));
    // Closing comes after the PHYSFS_eof test, which needs the handle still open.
    close(ops);
    // Drops the part read before the failure, so a caller cannot take it for the whole text.
    if (failed)
        out.clear();
    return !failed;
}

bool FsManager::writeString(const char* name, const char* text)
{
    // A std::string cannot be built from a null pointer, so this is tested before the other
    // overload is called.
    if (text == nullptr) {
        setFileSystemError(PHYSFS_getErrorByCode(PHYSFS_ERR_BAD_FILENAME));
        return false;
    }
    return writeString(name, std::string(text));
}

bool FsManager::writeString(const char* name, const std::string& text, int mode)
{
    const std::string path = writePath(name);
    return !path.empty() && writeAtomic(path, text, mode);
}

bool FsManager::isLink(const char* name)
{
    const std::string path = writePath(name);
    struct stat info;
    // lstat describes the link itself, where stat would follow it and report the target. A name
    // that does not exist gives false.
    return !path.empty() && lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::string FsManager::getRealPath(const char* name)
{
    const std::string path = writePath(name);
    // When writePath fails it has already set the error; calling realPath with "" would replace
    // that with another one.
    return path.empty() ? "" : realPath(path.c_str());
}

std::string FsManager::mountRealFile(const char* path, const char* mountPoint)
{
    const std::string file = realPath(path);
    if (file.empty())
        return "";
    const size_t slash = file.rfind('/');
    // For a file in the root, such as "/a.txt", the slash is at 0 and the substring would be
    // empty.
    const std::string dir = slash == 0 ? "/" : file.substr(0, slash);
    // PhysicsFS mounts a folder once: one already there keeps its point.
    const char* point = PHYSFS_getMountPoint(dir.c_str());
    if (point == nullptr) {
        if (!succeeded(PHYSFSEXT_mountFolder(dir.c_str(), mountPoint, 0)))
            return "";
        // Asked again because PhysicsFS keeps its own form of the mount point, and the name below
        // is built from that.
        point = PHYSFS_getMountPoint(dir.c_str());
    }
    // The probe's "not mounted" is no error of the caller's.
    PHYSFS_getLastErrorCode();
    std::string name = point != nullptr ? point : "";
    // Turns the mount point into a relative prefix: "/home/" with file "/data/a.txt" gives
    // "home/a.txt". For "/" no other character is found, so all of it is erased and the name is
    // just "a.txt".
    name.erase(0, name.find_first_not_of('/'));
    if (!name.empty() && name.back() != '/')
        name += '/';
    return name + file.substr(slash + 1);
}

bool FsManager::writeRealFile(const char* path, const std::string& text)
{
    // Resolving first makes the write land on a link's target. It also means the file must exist,
    // since realpath fails otherwise.
    const std::string real = realPath(path);
    return !real.empty() && writeAtomic(real, text);
}

std::vector<std::string> FsManager::findFiles(const char* dir, const char* pattern, bool ignoreCase)
{
    // The last argument asks for case to matter, the opposite of ignoreCase.
    char** list = PHYSFSEXT_enumerateFilesWildcard(dir, pattern, !ignoreCase);
    if (!succeeded(list != nullptr))
        return {};
    std::vector<std::string> names;
    for (char** name = list; *name != nullptr; ++name)
        names.push_back(*name);
    PHYSFS_freeList(list);
    return names;
}

void FsManager::registerEmbedFile(const char* name, const unsigned char* data, unsigned long size,
                                  unsigned long compressedSize)
{
    // emplace leaves an existing entry alone. Only the pointers are stored, so name and data must
    // outlive the manager's use of them. The struct takes compressedSize before size, the reverse
    // of the parameters.
    if (name != nullptr)
        m_embedded.emplace(name, EmbedEntry{name, data, compressedSize, size});
}

void FsManager::registerEmbedList(EmbedEntry* list, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
        registerEmbedFile(list[i].name, list[i].data, list[i].size, list[i].compressedSize);
}

char* FsManager::getFromEmbedCache(const EmbedEntry& entry)
{
    // The address works as a key because open and readString pass the entry held in m_embedded,
    // whose name pointer stays the same between calls.
    auto cached = m_embedCache.find(entry.name);
    if (cached != m_embedCache.end())
        return cached->second;

    // The extra byte is for the terminator; uncompress is told only about entry.size. The
    // unique_ptr frees the buffer on the failure return.
    std::unique_ptr<char[]> copy(new char[entry.size + 1]);
    uLongf length = entry.size;
    int result = uncompress(reinterpret_cast<Bytef*>(copy.get()), &length, entry.data, entry.compressedSize);
    // length goes in as the capacity and comes out as the bytes written. Data that unpacks to 80
    // bytes when 100 were declared still gives Z_OK, so the length is compared as well.
    if (result != Z_OK || length != entry.size) {
        CLogger::log(0, "FsManager::readString Error uncompressing embed size %d expected %d \n",
                     static_cast<int>(length), static_cast<int>(entry.size));
        return nullptr;
    }
    copy[entry.size] = '\0';
    // Ownership passes to the map; clearEmbeddedCache frees it.
    return m_embedCache[entry.name] = copy.release();
}

void FsManager::clearEmbeddedCache()
{
    // Pointers handed out earlier by getFromEmbedCache become invalid here. The registrations
    // stay, so the next use unpacks the file again.
    for (auto& entry : m_embedCache)
        delete[] entry.second;
    m_embedCache.clear();
}

} // namespace QVX
