#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <SDL/SDL_rwops.h>

namespace QVX
{

// Open modes: 0 read with embedded files first, 1 read, 2 write (create or
// truncate under the write directory), 3 append. Any other value opens nothing.
typedef int Mode;

// The one gateway to the game's files, over PhysicsFS: a search path to read
// from and one write directory; names are relative, '/' separated. Nothing
// here throws: failures show in the result and getError().
class FsManager
{
public:
    // Reading opens only a regular file (a FIFO could block) of at most this
    // size (shipped texts are a few kB, media under 1 MB); others are refused
    // before a byte is read, with an error naming the file. Both are checked
    // on the opened file, which is opened without blocking.
    static constexpr int64_t MAX_TEXT_FILE_SIZE = 16 << 20;
    static constexpr int64_t MAX_MEDIA_FILE_SIZE = 64 << 20;

    // A zlib-compressed file compiled into the program; data stays the caller's.
    struct EmbedEntry {
        const char* name;
        const unsigned char* data;
        unsigned long compressedSize;
        unsigned long size;
    };

    static FsManager* getInstance();
    virtual ~FsManager();

    // The one name of a file however a path writes it: without leading or
    // doubled '/', which PhysicsFS ignores ("/gui/x.xml" and "gui//x.xml"
    // are "gui/x.xml"). What caches of files key on.
    static std::string fileKey(const std::string& path);

    // Non-zero on success; append 0 puts dir first in the search path. With
    // a mount point, dir's files are found under that name ("point/file").
    // dir is a folder, read as PHYSFSEXT_mountFolder says.
    int addPath(const char* dir, int append, const char* mountPoint = nullptr);
    // Takes dir out of the search path; false (error set) when it is not
    // there or a file read from it is still open.
    bool removePath(const char* dir);
    // The search path, first first.
    std::vector<std::string> getSearchPath();
    // Null for none.
    bool setWritePath(const char* dir);
    // "" for none.
    std::string getWritePath();
    bool mkdir(const char* dir);
    bool exists(const char* name);
    // Text of this thread's last file-system error; never null.
    const char* getError();

    // Null on failure; the caller closes what it gets with close().
    SDL_RWops* open(const char* name, Mode mode);
    void close(SDL_RWops* ops);

    // The whole file, byte-exact. False, with out empty, when the file cannot
    // be opened (see MAX_TEXT_FILE_SIZE) or a read fails.
    bool readString(const char* name, std::string& out);
    // Replaces name under the write directory with text, atomically: on
    // failure the previous file is kept and false returned. The file keeps
    // the permissions of the one it replaces.
    bool writeString(const char* name, const char* text);
    // The same, byte-exact: zero bytes in text are written too. A new file
    // gets mode when it is not negative, else the usual 0644.
    bool writeString(const char* name, const std::string& text, int mode = -1);

    // Files on disk, outside the search path (which follows no symbolic
    // link). Whether name under the write directory is a symbolic link.
    bool isLink(const char* name);
    // The real path of name under the write directory, links followed; ""
    // with the error set when there is none.
    std::string getRealPath(const char* name);
    // Mounts the real folder of the file at path under mountPoint, unless it
    // is mounted already; the name that reads the file, or "" with the error.
    std::string mountRealFile(const char* path, const char* mountPoint);
    // Replaces the existing file at path as writeString does; a link on the
    // way is followed and stays.
    bool writeRealFile(const char* path, const std::string& text);

    // Bare names in dir matching the wildcard, in byte order without
    // duplicates; empty when the listing fails.
    std::vector<std::string> findFiles(const char* dir, const char* pattern, bool ignoreCase);

    // The first registration of a name wins. Note: size before compressedSize.
    void registerEmbedFile(const char* name, const unsigned char* data, unsigned long size,
                           unsigned long compressedSize);
    void registerEmbedList(EmbedEntry* list, unsigned count);
    // The decompressed copy (size + 1 bytes, the last one 0), made on first
    // use and kept until clearEmbeddedCache; null when decompression fails.
    char* getFromEmbedCache(const EmbedEntry& entry);
    void clearEmbeddedCache();

private:
    FsManager();
    // Null, with the error set, unless name is a regular file of at most
    // maxSize bytes.
    SDL_RWops* openForReading(const char* name, int64_t maxSize);
    FsManager(const FsManager&) = delete;
    FsManager& operator=(const FsManager&) = delete;

    std::map<std::string, EmbedEntry> m_embedded;
    // Keyed by the address of the entry's name, not its text.
    std::map<const char*, char*> m_embedCache;
};

} // namespace QVX
