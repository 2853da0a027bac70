#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace KSCommon
{

// Writes count zero bytes; nothing for a null pointer or a count of 0. The
// writes are not optimised away.
void zerofill(unsigned char* data, size_t count);
// Overwrites every character of the string with '\0' in place, keeping its length.
void zerofill(std::string& text);

// Writes the size bytes at data to fd with write(2), again when a signal
// interrupts it; false on an error, the reason in errno (EIO when write
// wrote nothing). Allocates nothing: safe between fork and exec.
bool writeAll(int fd, const void* data, size_t size);
// Why openRegularFileAt opened nothing.
enum EOpenRefusal {
    EOR_NONE,        // it opened the file
    EOR_FAILED,      // the look or the open failed, errno says why
    EOR_LINK,        // a symbolic link, and links are not followed
    EOR_NOT_REGULAR, // a FIFO, a device, a folder...
};
// Opens name, relative to the folder dir (AT_FDCWD: as open(2) does), to
// read, only when it is a regular file: looked at first, so that nothing
// else is ever opened (opening a device may act on it), then opened
// without blocking (a FIFO put there since would wait for a writer) and
// never as a controlling terminal, and checked again on the descriptor.
// The descriptor, size the file's, or -1 with refusal saying why.
int openRegularFileAt(int dir, const std::string& name, bool followLink, uint64_t& size, EOpenRefusal& refusal);
// The same for path; the reason, as a message's end, in why ("cannot be
// opened: <reason>", "is not a regular file" or, unless followLink, "is a
// symbolic link").
int openRegularFile(const std::string& path, uint64_t& size, std::string& why, bool followLink = true);
// read(2) of at most count bytes, again when a signal interrupts it.
ssize_t readSome(int fd, void* data, size_t count);

// The C library functions of the same names; the platform's messages are
// formatted through them.
int vsnprintf(char* buffer, size_t size, const char* format, va_list args) __attribute__((format(printf, 3, 0)));
int vsprintf(char* buffer, const char* format, va_list args) __attribute__((format(printf, 2, 0)));
int snprintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int sprintf(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The message of the platform libraries' exceptions: format filled with
// args, at most MAX_MESSAGE_LENGTH characters; "" for a null format.
const size_t MAX_MESSAGE_LENGTH = 999;
std::string formatMessage(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
char* strncpy(char* destination, const char* source, size_t count);
char* strcpy(char* destination, const char* source);

// AES-128 in counter mode over the text's bytes; the result has the text's
// length. The cipher key is the key's first 16 bytes, completed with the
// fill byte when shorter; the initial counter block is 16 fill bytes. The two
// functions are the same operation and each first prints the key length and
// block size to the standard output.
std::string encryptString(const std::string& text, const std::string& key);
std::string decryptString(const std::string& text, const std::string& key);

// Starts the program at path with a copy of argv whose first entry is
// replaced by path (argv may be null or empty), and the environment envp
// (null: an empty environment). Returns false when fork fails and true in the
// parent. The child never returns: when execve fails it reports the error on
// the standard error stream and ends with status 127.
bool exec(const std::string& path, const char* const* argv, const char* const* envp);

} // namespace KSCommon
