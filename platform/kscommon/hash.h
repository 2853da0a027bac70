#pragma once

#include <memory>
#include <string>

#include "platform/kscommon/binary_data.h"
#include "platform/kscommon/platform_names.h"

namespace CryptoPP
{
class HashTransformation;
}

namespace KSCommon
{

// An incremental hash. EHF_SHA256 makes a SHA-256 engine; any other selector
// makes none, and then every operation does nothing or gives null / "".
class CHash
{
public:
    explicit CHash(EHashFunction hashFunction);
    ~CHash();
    CHash(CHash&& other) noexcept;
    CHash& operator=(CHash&& other) noexcept;

    // Feeds the buffer's bytes; nothing without an engine or buffer.
    void update(const CBinaryData* data);
    // The digest of everything fed since the engine last finished; the
    // engine starts over. Null without an engine.
    std::unique_ptr<CBinaryData> finalize();
    // The digest of what was fed so far followed by data; the engine starts
    // over. Null without an engine or buffer.
    std::unique_ptr<CBinaryData> calcule(const CBinaryData* data);

    // Lower-case hex digest of data; "" for a null buffer or no engine.
    static std::string stringHashFromData(EHashFunction hashFunction, const CBinaryData* data);
    // stringHashFromData over the bytes of the file, read through a small
    // buffer; "" when it is no regular file or cannot be read.
    static std::string stringHashFromFile(EHashFunction hashFunction, const std::string& path);
    // True when the file's digest text equals expected exactly.
    static bool testFile(EHashFunction hashFunction, const std::string& path, const std::string& expected);

private:
    std::unique_ptr<CryptoPP::HashTransformation> m_engine;
};

} // namespace KSCommon
