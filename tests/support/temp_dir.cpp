/*
 * Gives tests throwaway directories, helpers for the files in them, and a home mounted in
 * PhysicsFS. A TempHome has its directory made by the base class, then replaces the whole search
 * path with it; on destruction it unmounts before the base class deletes the files. The mounts
 * belong to the whole process, so a second TempHome displaces the first.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <physfs.h>

#include "media/fs_manager.h"

namespace fs = std::filesystem;

namespace zvtest
{

TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "zvtest-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_path = buffer.data();
}

TempDir::~TempDir()
{
    // With an error code remove_all reports a failed deletion without throwing, which from a
    // destructor would end the program.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

void TempDir::write(const std::string& name, const std::string& bytes) const
{
    fs::path target = fs::path(m_path) / name;
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool TempDir::writeSparse(const std::string& name, uint64_t size) const
{
    write(name, "");
    std::error_code failed;
    fs::resize_file(fs::path(m_path) / name, size, failed);
    return !failed;
}

std::string TempDir::read(const std::string& name) const
{
    return readFile(file(name));
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    // For an empty or unopened file this inserts nothing and only sets the fail bit of bytes, so
    // the result is "".
    bytes << in.rdbuf();
    return bytes.str();
}

bool TempDir::exists(const std::string& name) const
{
    return fs::exists(fs::path(m_path) / name);
}

namespace
{

void unmountAll()
{
    char** paths = PHYSFS_getSearchPath();
    if (paths == nullptr)
        return;
    // The list is a copy made for the caller, so unmounting does not disturb the walk.
    for (char** p = paths; *p != nullptr; ++p)
        PHYSFS_unmount(*p);
    PHYSFS_freeList(paths);
}

} // namespace

TempHome::TempHome()
{
    QVX::FsManager* files = QVX::FsManager::getInstance();
    unmountAll();
    if (!files->addPath(path().c_str(), 0) || !files->setWritePath(path().c_str()))
        throw std::runtime_error(std::string("cannot mount temporary home: ") + files->getError());
}

TempHome::~TempHome()
{
    unmountAll();
    PHYSFS_setWriteDir(nullptr);
}

std::string sourcePath(const std::string& relative)
{
    const char* root = std::getenv("ZV_SOURCE_DIR");
    return std::string(root ? root : ZV_CHECKOUT_DIR) + "/" + relative;
}

} // namespace zvtest
