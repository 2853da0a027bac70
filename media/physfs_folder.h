#pragma once

// Mounts the folder dir in PhysicsFS's search path as PHYSFS_mount does
// (same arguments and result; mounting a folder twice is no error), read
// through a reader of this program's own instead of PhysicsFS's. PhysicsFS
// opens with a blocking open(2), so a FIFO or a device put at a name after a
// look at it would stop the reader for good; this reader opens without
// blocking, never follows a symbolic link below dir (not on the way, not at
// the end: the open itself refuses one), and keeps only a regular file, as
// its opened descriptor says: anything else fails with
// PHYSFS_ERR_NOT_A_FILE. The folder is read-only through PhysicsFS.
int PHYSFSEXT_mountFolder(const char* dir, const char* mountPoint, int appendToPath);
