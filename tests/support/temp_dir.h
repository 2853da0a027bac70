#pragma once

#include <cstdint>
#include <string>

namespace zvtest
{

// A fresh directory under /tmp, removed with its contents on destruction.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    // Absolute path of a name inside the directory.
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    // Writes bytes to a name inside the directory, creating parent folders.
    void write(const std::string& name, const std::string& bytes) const;
    // Makes a file of size zero bytes that takes no disk space (a sparse
    // file); false where the file system cannot.
    bool writeSparse(const std::string& name, uint64_t size) const;
    // The bytes of a name inside the directory ("" when absent).
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;

private:
    std::string m_path;
};

// A temporary home directory mounted as the file system's only search path
// and as its write directory, as the game does at start-up.
class TempHome : public TempDir
{
public:
    TempHome();
    ~TempHome();
};

// Path of a file under the source tree (tests/..., data/...): under
// ZV_SOURCE_DIR when it is set, else under the checkout the build came from.
std::string sourcePath(const std::string& relative);

// The bytes of the file at path ("" when it cannot be read).
std::string readFile(const std::string& path);

} // namespace zvtest
