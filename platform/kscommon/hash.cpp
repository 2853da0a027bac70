/*
 * Computes digests over a Crypto++ engine that is absent for selectors other than EHF_SHA256,
 * which is why the methods test the engine before using it. Bytes go in through update and come
 * out through finalize; the static helpers wrap that sequence for one buffer or one file and turn
 * the digest into lower-case hex.
 */
#include "platform/kscommon/hash.h"

#include <unistd.h>

#include <crypto++/sha.h>

#include "platform/kscommon/utils.h"

namespace KSCommon
{

CHash::CHash(EHashFunction hashFunction)
{
    if (hashFunction == EHF_SHA256)
        m_engine = std::make_unique<CryptoPP::SHA256>();
}

// Defaulted here, where the engine type is complete; the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
CHash::~CHash() = default;
CHash::CHash(CHash&& other) noexcept = default;
CHash& CHash::operator=(CHash&& other) noexcept = default;

void CHash::update(const CBinaryData* data)
{
    if (m_engine && data != nullptr && !data->isEmpty())
        m_engine->Update(data->getData(), data->getSize());
}

std::unique_ptr<CBinaryData> CHash::finalize()
{
    if (!m_engine)
        return nullptr;
    auto digest = std::make_unique<CBinaryData>();
    digest->alloc(m_engine->DigestSize(), false);
    m_engine->Final(digest->getData());
    return digest;
}

std::unique_ptr<CBinaryData> CHash::calcule(const CBinaryData* data)
{
    if (!m_engine || data == nullptr)
        return nullptr;
    update(data);
    return finalize();
}

std::string CHash::stringHashFromData(EHashFunction hashFunction, const CBinaryData* data)
{
    CHash hash(hashFunction);
    std::unique_ptr<CBinaryData> digest = hash.calcule(data);
    if (!digest)
        return "";
    return digest->encodeToHex(false)->toString();
}

std::string CHash::stringHashFromFile(EHashFunction hashFunction, const std::string& path)
{
    CHash hash(hashFunction);
    uint64_t size = 0;
    std::string why;
    const int fd = openRegularFile(path, size, why);
    // The file may have opened although there is no engine, so the descriptor still has to be
    // closed.
    if (!hash.m_engine || fd < 0) {
        if (fd >= 0)
            close(fd);
        return "";
    }
    // Fed through a small buffer: a file of any size takes no more memory.
    unsigned char buffer[64 * 1024];
    ssize_t n;
    while ((n = readSome(fd, buffer, sizeof buffer)) > 0) {
        const CBinaryData view(buffer, static_cast<uint32_t>(n), false, false);
        hash.update(&view);
    }
    close(fd);
    // n keeps the result that ended the loop: 0 at the end of the file, negative for a failed
    // read, whose partial digest is dropped.
    if (n < 0)
        return "";
    return hash.finalize()->encodeToHex(false)->toString();
}

bool CHash::testFile(EHashFunction hashFunction, const std::string& path, const std::string& expected)
{
    return stringHashFromFile(hashFunction, path) == expected;
}

} // namespace KSCommon
