/*
 * Adapts PhysicsFS file handles to SDL's SDL_RWops. The open functions pass their handle to
 * wrapOpened, which stores it in the SDL_RWops beside four callbacks, and these fetch it back on
 * each call. The callbacks turn 64-bit positions and byte counts into the ints SDL expects, and
 * report failures through SDL's error text. That text comes from takeFileSystemError, which moves
 * PhysicsFS's pending error into a string kept per thread.
 */
#include "media/physfs_rwops.h"

#include <climits>
#include <string>

#include <SDL/SDL_error.h>

namespace
{

// PhysicsFS keeps its error per thread, and so do we: music is read on the
// audio thread.
thread_local std::string t_lastError;

// The callbacks' failures: the SDL error text (format with detail), and -1.
int failWith(const char* format, const char* detail = "")
{
    SDL_SetError(format, detail);
    return -1;
}

int setPhysfsError()
{
    return failWith("PhysicsFS error: %s", QVX::takeFileSystemError());
}

int SDLCALL rwSeek(SDL_RWops* ops, int offset, int whence)
{
    PHYSFS_File* handle = PHYSFSRWOPS_handle(ops);
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
        return failWith("Invalid 'whence' parameter.");
    // Where offset counts from.
    const bool current = whence == SEEK_CUR;
    const PHYSFS_sint64 base = whence == SEEK_SET ? 0 : current ? PHYSFS_tell(handle) : PHYSFS_fileLength(handle);
    if (base == -1)
        return failWith(current ? "Can't find position in file: %s" : "Can't find end of file: %s",
                        QVX::takeFileSystemError());
    if (base > INT_MAX)
        return failWith(current ? "Can't fit current file position in an int!"
                                : "Can't fit end-of-file position in an int!");
    // SDL's way of asking for the position; answered without a seek.
    if (current && offset == 0)
        return static_cast<int>(base);
    // Added in 64 bits, so it can't overflow: base 100 and offset -120 give -20, which the next
    // test refuses.
    const PHYSFS_sint64 target = base + offset;
    if (target < 0)
        return failWith("Attempt to seek past start of file.");
    if (target > INT_MAX || !PHYSFS_seek(handle, static_cast<PHYSFS_uint64>(target)))
        return setPhysfsError();
    return static_cast<int>(target);
}

// Objects moved, or -1; a short count sets the error unless the file ended.
int objectCount(PHYSFS_sint64 bytes, int size, int wanted, bool ended)
{
    if (bytes < 0)
        return setPhysfsError();
    // Whole objects only: 38 bytes of size 4 count as 9, though the last 2 bytes were moved as
    // well.
    const int count = static_cast<int>(bytes / size);
    if (count != wanted && !ended)
        setPhysfsError();
    return count;
}

int SDLCALL rwRead(SDL_RWops* ops, void* ptr, int size, int maxnum)
{
    if (size <= 0 || maxnum <= 0)
        return 0;
    PHYSFS_File* handle = PHYSFSRWOPS_handle(ops);
    const PHYSFS_sint64 bytes = PHYSFS_readBytes(handle, ptr, static_cast<PHYSFS_uint64>(size) * maxnum);
    return objectCount(bytes, size, maxnum, PHYSFS_eof(handle) != 0);
}

int SDLCALL rwWrite(SDL_RWops* ops, const void* ptr, int size, int num)
{
    if (size <= 0 || num <= 0)
        return 0;
    const PHYSFS_sint64 bytes = PHYSFS_writeBytes(PHYSFSRWOPS_handle(ops), ptr, static_cast<PHYSFS_uint64>(size) * num);
    // Writing has no end of file to excuse a short count, so one always sets the error.
    return objectCount(bytes, size, num, false);
}

int SDLCALL rwClose(SDL_RWops* ops)
{
    if (!PHYSFS_close(PHYSFSRWOPS_handle(ops)))
        return setPhysfsError();
    // Freed only after a successful close: when PHYSFS_close fails, the handle and ops both stay
    // valid and remain the caller's.
    SDL_FreeRW(ops);
    return 0;
}

SDL_RWops* wrapOpened(PHYSFS_File* handle)
{
    if (handle == nullptr) {
        setPhysfsError();
        return nullptr;
    }
    SDL_RWops* ops = PHYSFSRWOPS_makeRWops(handle);
    // Without a wrapper nobody else would close the handle.
    if (ops == nullptr)
        PHYSFS_close(handle);
    return ops;
}

} // namespace

namespace QVX
{

const char* takeFileSystemError()
{
    // Fetching the code also clears it, so the text is stored for later calls, which find no code
    // pending. The pointer returned lasts until this thread's error text next changes.
    PHYSFS_ErrorCode code = PHYSFS_getLastErrorCode();
    if (code != PHYSFS_ERR_OK) {
        const char* text = PHYSFS_getErrorByCode(code);
        t_lastError = text ? text : "unknown file system error";
    }
    return t_lastError.empty() ? "unknown file system error" : t_lastError.c_str();
}

void setFileSystemError(const std::string& text)
{
    // Called only to clear the pending code, which would otherwise replace text at the next
    // takeFileSystemError.
    PHYSFS_getLastErrorCode();
    t_lastError = text;
}

} // namespace QVX

SDL_RWops* PHYSFSRWOPS_makeRWops(PHYSFS_File* handle)
{
    if (handle == nullptr) {
        SDL_SetError("NULL pointer passed to PHYSFSRWOPS_makeRWops().");
        return nullptr;
    }
    SDL_RWops* ops = SDL_AllocRW();
    if (ops == nullptr)
        return nullptr;
    ops->seek = rwSeek;
    ops->read = rwRead;
    ops->write = rwWrite;
    ops->close = rwClose;
    ops->hidden.unknown.data1 = handle;
    return ops;
}

SDL_RWops* PHYSFSRWOPS_openRead(const char* name)
{
    return wrapOpened(PHYSFS_openRead(name));
}

SDL_RWops* PHYSFSRWOPS_openWrite(const char* name)
{
    return wrapOpened(PHYSFS_openWrite(name));
}

SDL_RWops* PHYSFSRWOPS_openAppend(const char* name)
{
    return wrapOpened(PHYSFS_openAppend(name));
}

PHYSFS_File* PHYSFSRWOPS_handle(SDL_RWops* ops)
{
    return ops ? static_cast<PHYSFS_File*>(ops->hidden.unknown.data1) : nullptr;
}
