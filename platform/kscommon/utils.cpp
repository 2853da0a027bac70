/*
 * Gathers low-level helpers: wiping memory, C string and formatting wrappers, a string cipher,
 * descriptor input and output, and starting another program. The file functions build on each
 * other: openRegularFile puts into words the refusal that openRegularFileAt reports, and the
 * descriptor it returns belongs to the caller. System call failures are left in errno, so callers
 * must read it before making another call.
 */
#include "platform/kscommon/utils.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <crypto++/aes.h>
#include <crypto++/modes.h>

#include "platform/kscommon/key_material.h"

namespace KSCommon
{

void zerofill(unsigned char* data, size_t count)
{
    if (data == nullptr || count == 0)
        return;
    // Unlike memset, explicit_bzero is not dropped by the compiler when the memory is not read
    // again.
    explicit_bzero(data, count);
}

void zerofill(std::string& text)
{
    if (!text.empty())
        explicit_bzero(&text[0], text.size());
}

int vsnprintf(char* buffer, size_t size, const char* format, va_list args)
{
    return std::vsnprintf(buffer, size, format, args);
}

int vsprintf(char* buffer, const char* format, va_list args)
{
    return std::vsprintf(buffer, format, args);
}

int snprintf(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    return written;
}

int sprintf(char* buffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int written = std::vsprintf(buffer, format, args);
    va_end(args);
    return written;
}

std::string formatMessage(const char* format, va_list args)
{
    // One byte more than the limit holds the terminator; longer text is cut, and a null format
    // gives an empty string.
    char buffer[MAX_MESSAGE_LENGTH + 1] = "";
    if (format != nullptr)
        std::vsnprintf(buffer, sizeof buffer, format, args);
    return buffer;
}

char* strncpy(char* destination, const char* source, size_t count)
{
    // As in the standard function, a source of count or more characters leaves the destination
    // without a terminator.
    return std::strncpy(destination, source, count);
}

char* strcpy(char* destination, const char* source)
{
    return std::strcpy(destination, source);
}

namespace
{

// Serves both directions, because counter mode XORs the text with a key stream; the labels only
// tell the printed lines apart. The key is cut or completed to 16 bytes, so of a 20-byte key the
// last 4 have no effect.
std::string aes128Ctr(const std::string& text, const std::string& key, const char* keyLengthLabel,
                      const char* blockSizeLabel)
{
    std::cout << keyLengthLabel << CryptoPP::AES::DEFAULT_KEYLENGTH << std::endl;
    std::cout << blockSizeLabel << CryptoPP::AES::BLOCKSIZE << std::endl;

    const unsigned char* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
    CryptoPP::SecByteBlock cipherKey = fitKeyMaterial(keyBytes, key.size(), CryptoPP::AES::DEFAULT_KEYLENGTH);
    CryptoPP::SecByteBlock counter = fitKeyMaterial(nullptr, 0, CryptoPP::AES::BLOCKSIZE);
    CryptoPP::CTR_Mode<CryptoPP::AES>::Encryption cipher(cipherKey, cipherKey.size(), counter);

    std::string result(text.size(), '\0');
    if (!text.empty())
        cipher.ProcessData(reinterpret_cast<unsigned char*>(&result[0]),
                           reinterpret_cast<const unsigned char*>(text.data()), text.size());
    return result;
}

// Whether a file looked at may be opened to read, or why not.
EOpenRefusal refusalOf(const struct stat& info)
{
    return S_ISLNK(info.st_mode) ? EOR_LINK : S_ISREG(info.st_mode) ? EOR_NONE : EOR_NOT_REGULAR;
}

// The output used between fork and exec.
void writeText(int fd, const char* text)
{
    writeAll(fd, text, std::strlen(text));
}

} // namespace

bool writeAll(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno, so EIO is supplied to keep callers from reporting a
        // stale one.
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        // write may take only part: after 300 of 1000 bytes the loop goes on with the remaining
        // 700.
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

int openRegularFileAt(int dir, const std::string& name, bool followLink, uint64_t& size, EOpenRefusal& refusal)
{
    struct stat info;
    const int lookFlags = followLink ? 0 : AT_SYMLINK_NOFOLLOW;
    // Looking before opening matters because merely opening a FIFO or device can block or have
    // effects.
    refusal = ::fstatat(dir, name.c_str(), &info, lookFlags) == 0 ? refusalOf(info) : EOR_FAILED;
    if (refusal != EOR_NONE)
        return -1;
    // O_NONBLOCK keeps the open from waiting should a FIFO have taken the name since the look.
    const int fd =
        ::openat(dir, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        // A link put there since the look.
        refusal = errno == ELOOP && !followLink ? EOR_LINK : EOR_FAILED;
        return -1;
    }
    // The descriptor itself is examined again, since the name may lead to another file by now.
    refusal = ::fstat(fd, &info) == 0 ? refusalOf(info) : EOR_FAILED;
    if (refusal != EOR_NONE) {
        // close may overwrite errno, which openRegularFile turns into text.
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    size = static_cast<uint64_t>(info.st_size);
    return fd;
}

int openRegularFile(const std::string& path, uint64_t& size, std::string& why, bool followLink)
{
    EOpenRefusal refusal = EOR_NONE;
    const int fd = openRegularFileAt(AT_FDCWD, path, followLink, size, refusal);
    if (refusal == EOR_FAILED)
        why = std::string("cannot be opened: ") + std::strerror(errno);
    else if (refusal == EOR_LINK)
        why = "is a symbolic link";
    else if (refusal == EOR_NOT_REGULAR)
        why = "is not a regular file";
    return fd;
}

ssize_t readSome(int fd, void* data, size_t count)
{
    ssize_t n;
    while ((n = ::read(fd, data, count)) < 0 && errno == EINTR) {
    }
    return n;
}

std::string encryptString(const std::string& text, const std::string& key)
{
    return aes128Ctr(text, key,
                     "KSCommon::encryptString() - DEFAULT_KEYLENGTH = ", "KSCommon::encryptString() - BLOCKSIZE = ");
}

std::string decryptString(const std::string& text, const std::string& key)
{
    return aes128Ctr(text, key,
                     "KSCommon::decryptString() - DEFAULT_KEYLENGTH = ", "KSCommon::decryptString() - BLOCKSIZE = ");
}

bool exec(const std::string& path, const char* const* argv, const char* const* envp)
{
    // Everything the child needs is prepared before fork: between fork and
    // exec the child only calls async-signal-safe functions.
    std::vector<std::string> arguments{path};
    // The caller's argv[0] is replaced by path; the rest follows up to the null that must end the
    // array.
    if (argv != nullptr && argv[0] != nullptr) {
        for (const char* const* arg = argv + 1; *arg != nullptr; ++arg)
            arguments.emplace_back(*arg);
    }
    // Pointers are taken only once arguments is complete, as a growing vector would move the
    // strings and could leave them dangling.
    std::vector<char*> childArgv;
    for (std::string& argument : arguments)
        childArgv.push_back(&argument[0]);
    childArgv.push_back(nullptr);
    char* const emptyEnvironment[] = {nullptr};
    // A null envp gives the child an empty environment, not the parent's.
    char* const* childEnvp = envp != nullptr ? const_cast<char* const*>(envp) : emptyEnvironment;

    // The child writes straight to the descriptors, so text still buffered here could otherwise
    // appear after its lines.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) {
        int error = errno;
        std::cerr << "KSCommon::exec() - \"fork\" call failed with error message \"" << std::strerror(error) << "\""
                  << std::endl;
        return false;
    }
    if (pid == 0) {
        writeText(STDOUT_FILENO, "KSCommon::exec() - Child process: doing \"execve\"...\n");
        ::execve(childArgv[0], childArgv.data(), childEnvp);
        // strerrordesc_np returns a fixed, untranslated text, where strerror might allocate or
        // take locks in the child.
        const char* reason = strerrordesc_np(errno);
        writeText(STDERR_FILENO, "KSCommon::exec() - \"execve\" call failed with error message \"");
        writeText(STDERR_FILENO, reason != nullptr ? reason : "Unknown error");
        writeText(STDERR_FILENO, "\"\n");
        // Never return into the caller: a second copy of the program would run on.
        ::_exit(127);
    }
    // True says only that fork worked. The child is not waited for, and a failed execve shows just
    // in its error text and exit status 127.
    std::cout << "KSCommon::exec() - Parent process: exiting..." << std::endl;
    return true;
}

} // namespace KSCommon
