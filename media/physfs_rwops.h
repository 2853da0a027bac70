#pragma once

#include <string>

#include <SDL/SDL_rwops.h>
#include <physfs.h>

// SDL_RWops over PhysicsFS files, so that SDL_image, SDL_ttf and SDL_mixer
// read through the virtual file system. On failure these return null and set
// the SDL error text. The caller owns the SDL_RWops until its close succeeds.
SDL_RWops* PHYSFSRWOPS_openRead(const char* name);
SDL_RWops* PHYSFSRWOPS_openWrite(const char* name);
SDL_RWops* PHYSFSRWOPS_openAppend(const char* name);
// Wraps an open handle; the SDL_RWops closes it.
SDL_RWops* PHYSFSRWOPS_makeRWops(PHYSFS_File* handle);

// The PhysicsFS handle inside an SDL_RWops made by this adapter.
PHYSFS_File* PHYSFSRWOPS_handle(SDL_RWops* ops);

namespace QVX
{

// Keeps PhysicsFS's pending error, if any, as this thread's last error and
// returns that last error: never null, a fixed text when there was none.
const char* takeFileSystemError();
// Makes text this thread's last error, dropping PhysicsFS's pending one.
void setFileSystemError(const std::string& text);

} // namespace QVX
