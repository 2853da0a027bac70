#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/kscommon/platform_names.h"

namespace CryptoPP
{
class BufferedTransformation;
}

namespace KSCommon
{

// A byte buffer that either owns its bytes (allocated with new[], overwritten
// with zeros before they are released) or is a view over bytes kept alive
// elsewhere. A view must not be written through unless its bytes are writable.
//
// Failures that are programming errors are thrown as std::string texts
// "KSCommon::CBinaryData::<operation>() - <reason>". Operations that make a
// new buffer return it owned by the caller.
class CBinaryData
{
public:
    // Empty: not owning, null, 0.
    CBinaryData();
    // An owning copy of the other's bytes.
    CBinaryData(const CBinaryData& other);
    // copyBytes: an owning copy of the text's bytes; else a view over them.
    CBinaryData(const std::string& text, bool copyBytes);
    // copyBytes: an owning copy of size bytes; else adopts data and size as
    // they are, owning them (they must come from new[]) when owner is set.
    CBinaryData(unsigned char* data, uint32_t size, bool owner, bool copyBytes);
    ~CBinaryData();
    CBinaryData& operator=(const CBinaryData& other);

    // Replaces the bytes with an owning copy of the other's; null throws.
    void copy(const CBinaryData* other);
    // Releases the current bytes and makes size new owned bytes (zeroed when
    // zero is set); size 0 changes nothing.
    void alloc(uint32_t size, bool zero);
    // Zero-fills and releases owned bytes; the buffer becomes empty.
    void clear();

    unsigned char* getData() const { return m_data; }
    uint32_t getSize() const { return m_size; }
    bool isEmpty() const { return m_data == nullptr || m_size == 0; }
    // Exactly the buffer's bytes, zero bytes included.
    std::string toString() const;
    // Same size and same bytes, zero bytes included.
    bool operator==(const std::string& text) const;
    bool operator==(const CBinaryData& other) const;

    // A copy of length bytes from offset; offset must lie inside the buffer
    // and the slice must fit, else throws "... sub() - Out of bounds".
    std::unique_ptr<CBinaryData> sub(uint32_t offset, uint32_t length) const;
    std::unique_ptr<CBinaryData> sub(uint32_t offset) const;
    // Adds the other's bytes at the end (into new owned storage); null throws.
    void append(const CBinaryData* other);

    // Replaces the buffer with all bytes of the file. False, with the buffer
    // empty and error (when given) saying why, when it cannot be read, is no
    // regular file (a FIFO or a device would be read without end; nothing is
    // read from one), holds more than maxSize bytes (at most what the size
    // field holds), grows while it is read or, unless followLink, is a
    // symbolic link. The bytes go straight into storage of the file's size,
    // never more.
    bool readFile(const std::string& path, uint64_t maxSize = UINT32_MAX, std::string* error = nullptr,
                  bool followLink = true);
    // Replaces the file with the buffer's bytes atomically; false on failure,
    // leaving any earlier file as it was.
    bool writeFile(const std::string& path) const;

    // Two digits per byte, no separators.
    std::unique_ptr<CBinaryData> encodeToHex(bool upperCase) const;
    // Pairs of hex digits of either case; other characters are skipped.
    std::unique_ptr<CBinaryData> decodeFromHex() const;
    // Standard alphabet with "=" padding, no line breaks.
    std::unique_ptr<CBinaryData> encodeToBase64() const;
    // Characters outside the alphabet are skipped; leftover bits are dropped.
    std::unique_ptr<CBinaryData> decodeFromBase64() const;
    // Puts every byte through the transformation (not owned), ends the
    // message and collects the output; empty for a null transformation or
    // an empty buffer.
    std::unique_ptr<CBinaryData> _bufferedTransformation(CryptoPP::BufferedTransformation* transformation) const;
    // A buffer holding "abc".
    static std::unique_ptr<CBinaryData> test();

    // Symmetric container: HMAC prefix followed by AES-256-CTR cipher text.
    // The key buffer holds the key text's bytes; the cipher key and the
    // initial counter block are its first 32 and 16 bytes, completed with a
    // fixed fill byte; the HMAC uses all of it.

    // 0 for EHF_NONE, 32 for EHF_SHA256; other values throw.
    static uint32_t getHMACSize(EHashFunction hashFunction);
    // HMAC of this buffer's bytes under the key's bytes. Throws for a null
    // key, EHF_NONE and unknown hash functions.
    std::unique_ptr<CBinaryData> calculeHMAC(EHashFunction hashFunction, const CBinaryData* key) const;
    // AES-256-CTR; the result has this buffer's size. Null key throws.
    std::unique_ptr<CBinaryData> encryptSymmetrically(const CBinaryData* key) const;
    std::unique_ptr<CBinaryData> decryptSymmetrically(const CBinaryData* key) const;
    // The container of this buffer's bytes, as Base64 text when base64 is set.
    std::unique_ptr<CBinaryData> encryptSymmetricallyWithHMAC(EHashFunction hashFunction, const CBinaryData* key,
                                                              bool base64) const;
    // The plain text of the container held in this buffer, or null when it is
    // too short or its MAC does not match (wrong key, altered bytes).
    std::unique_ptr<CBinaryData> decryptSymmetricallyWithHMAC(EHashFunction hashFunction, const CBinaryData* key,
                                                              bool base64) const;

private:
    bool m_owns_data;
    unsigned char* m_data;
    uint32_t m_size;
};

} // namespace KSCommon
