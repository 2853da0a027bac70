/*
 * Implements a byte buffer that either owns its storage or borrows someone else's, with file
 * reading and writing, slicing, and hex and Base64 conversion. The pointer, the size and the
 * ownership flag change together: clear() resets all three, and operations that store new bytes
 * set them again. Sizes are held in 32 bits, so lengths are checked in a wider type before they
 * are narrowed. Most failures are thrown as std::string, while file errors are returned as false.
 */
#include "platform/kscommon/binary_data.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <unistd.h>

#include <crypto++/base64.h>
#include <crypto++/filters.h>
#include <crypto++/hex.h>

#include "platform/kscommon/atomic_file.h"
#include "platform/kscommon/utils.h"

namespace KSCommon
{

namespace
{

const uint64_t MAX_SIZE = std::numeric_limits<uint32_t>::max();
const char* const READ_FAILURE = "KSCommon::CBinaryData::readFile() - \"new byte[]\"";

// Throws failure when the bytes cannot be allocated.
unsigned char* newBytes(uint64_t size, const char* failure)
{
    // The nothrow form gives null on failure, so an excessive size and a lack of memory end in the
    // same std::string exception instead of std::bad_alloc.
    unsigned char* bytes = size <= MAX_SIZE ? new (std::nothrow) unsigned char[size] : nullptr;
    if (bytes == nullptr)
        throw std::string(failure);
    return bytes;
}

// Overwrites the bytes before freeing them, so bytes must come from new[] and hold at least size
// bytes.
void releaseBytes(unsigned char* bytes, uint64_t size)
{
    zerofill(bytes, size);
    delete[] bytes;
}

// Reads the file open at fd into bytes, at most size of them, which must
// take it to its end: one more byte read finds none. How many it read, and
// why it failed ("" when it did not).
uint64_t readToTheEnd(int fd, unsigned char* bytes, uint64_t size, std::string& failure)
{
    uint64_t filled = 0;
    // Starts positive so that a size of 0 skips the loop but still reaches the probe below. With
    // size 10, reads of 6 and 4 fill the buffer and the probe follows; a read of 6 and then 0 ends
    // with 6 and no failure, as the file merely shrank.
    ssize_t n = 1;
    while (n > 0 && filled < size) {
        n = readSome(fd, bytes + filled, size - filled);
        if (n > 0)
            filled += static_cast<uint64_t>(n);
    }
    if (n > 0) {
        unsigned char beyond;
        n = readSome(fd, &beyond, 1);
        if (n > 0)
            failure = "grew while it was read";
    }
    if (n < 0)
        failure = std::string("cannot be read: ") + std::strerror(errno);
    return filled;
}

uint32_t checkedSize(size_t size, const char* operation)
{
    if (size > MAX_SIZE)
        throw std::string("KSCommon::CBinaryData::") + operation + "() - Too large";
    return static_cast<uint32_t>(size);
}

} // namespace

CBinaryData::CBinaryData() : m_owns_data(false), m_data(nullptr), m_size(0) {}

CBinaryData::CBinaryData(const CBinaryData& other) : CBinaryData()
{
    copy(&other);
}

// Without copyBytes the buffer only points into text, which must then outlive it and stay
// unmodified; m_owns_data stays false, so clear() will not free those bytes.
CBinaryData::CBinaryData(const std::string& text, bool copyBytes) : CBinaryData()
{
    uint32_t size = checkedSize(text.size(), "CBinaryData");
    if (size == 0)
        return;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(const_cast<char*>(text.data()));
    if (copyBytes) {
        alloc(size, false);
        std::memcpy(m_data, bytes, size);
    } else {
        m_data = bytes;
        m_size = size;
    }
}

// The owner flag matters only when the bytes are not copied. An owned pointer must come from
// new[], because clear() releases it with delete[].
CBinaryData::CBinaryData(unsigned char* data, uint32_t size, bool owner, bool copyBytes) : CBinaryData()
{
    if (!copyBytes) {
        // No bytes means an empty buffer, whatever size was given.
        m_owns_data = owner && data != nullptr;
        m_data = data;
        m_size = data != nullptr ? size : 0;
    } else if (size > 0 && data != nullptr) {
        alloc(size, false);
        std::memcpy(m_data, data, size);
    }
}

CBinaryData::~CBinaryData()
{
    clear();
}

CBinaryData& CBinaryData::operator=(const CBinaryData& other)
{
    if (this != &other)
        copy(&other);
    return *this;
}

void CBinaryData::copy(const CBinaryData* other)
{
    if (other == nullptr)
        throw std::string("KSCommon::CBinaryData::copy() - \"other==NULL\"");
    if (other == this)
        return;
    // The old contents go first, so if the allocation below throws, this buffer is left empty.
    clear();
    if (!other->isEmpty()) {
        alloc(other->m_size, false);
        std::memcpy(m_data, other->m_data, other->m_size);
    }
}

void CBinaryData::alloc(uint32_t size, bool zero)
{
    if (size == 0)
        return;
    // Allocated before clear(), so a failure here leaves the current contents in place. A size of
    // 0 returned above without touching them either.
    unsigned char* bytes = newBytes(size, "KSCommon::CBinaryData::alloc() - \"new byte[]\"");
    if (zero)
        std::memset(bytes, 0, size);
    clear();
    m_owns_data = true;
    m_data = bytes;
    m_size = size;
}

void CBinaryData::clear()
{
    if (m_owns_data && m_data != nullptr)
        releaseBytes(m_data, m_size);
    m_owns_data = false;
    m_data = nullptr;
    m_size = 0;
}

std::string CBinaryData::toString() const
{
    if (isEmpty())
        return std::string();
    return std::string(reinterpret_cast<const char*>(m_data), m_size);
}

bool CBinaryData::operator==(const std::string& text) const
{
    if (text.size() != m_size)
        return false;
    // The size test keeps memcmp() away from the null pointer of an empty buffer.
    return m_size == 0 || std::memcmp(m_data, text.data(), m_size) == 0;
}

bool CBinaryData::operator==(const CBinaryData& other) const
{
    if (isEmpty() || other.isEmpty())
        return isEmpty() && other.isEmpty();
    return m_size == other.m_size && std::memcmp(m_data, other.m_data, m_size) == 0;
}

std::unique_ptr<CBinaryData> CBinaryData::sub(uint32_t offset, uint32_t length) const
{
    // Compared by subtraction because offset + length could wrap around in 32 bits. With 10 bytes,
    // offset 8 allows length 2 but not 3; offset 10 is refused even for length 0.
    if (offset >= m_size || length > m_size - offset)
        throw std::string("KSCommon::CBinaryData::sub() - Out of bounds");
    return std::make_unique<CBinaryData>(m_data + offset, length, false, true);
}

std::unique_ptr<CBinaryData> CBinaryData::sub(uint32_t offset) const
{
    if (offset >= m_size)
        throw std::string("KSCommon::CBinaryData::sub() - Out of bounds");
    return sub(offset, m_size - offset);
}

void CBinaryData::append(const CBinaryData* other)
{
    if (other == nullptr)
        throw std::string("KSCommon::CBinaryData::append() - \"other==NULL\"");
    if (other->isEmpty())
        return;
    // Added in 64 bits so that the sum cannot wrap before it is checked.
    uint64_t size = uint64_t(m_size) + other->m_size;
    if (size > MAX_SIZE)
        throw std::string("KSCommon::CBinaryData::append() - Too large");
    // The joined bytes go into new storage, so a borrowed buffer becomes an owned one and the
    // bytes it borrowed are not written to. If this throws, the buffer is unchanged.
    unsigned char* bytes = newBytes(size, "KSCommon::CBinaryData::append() - \"new byte[]\"");
    if (m_size > 0)
        std::memcpy(bytes, m_data, m_size);
    // other may be this buffer: copy its bytes before the old storage goes.
    std::memcpy(bytes + m_size, other->m_data, other->m_size);
    clear();
    m_owns_data = true;
    m_data = bytes;
    m_size = static_cast<uint32_t>(size);
}

bool CBinaryData::readFile(const std::string& path, uint64_t maxSize, std::string* error, bool followLink)
{
    // Cleared first, so every failure below leaves the buffer empty.
    clear();
    auto refuse = [&](const std::string& why) {
        if (error != nullptr)
            *error = path + " " + why;
        return false;
    };
    // Only a regular file is read, into storage of its size and no more.
    uint64_t size = 0;
    std::string why;
    const int fd = openRegularFile(path, size, why, followLink);
    if (fd < 0)
        return refuse(why);
    // Capping at MAX_SIZE, whatever the caller allows, is what makes the narrowing to 32 bits at
    // the end lossless.
    const uint64_t limit = std::min(maxSize, MAX_SIZE);
    if (size > limit) {
        ::close(fd);
        return refuse("is larger than " + std::to_string(limit) + " bytes");
    }
    // An empty file gets no storage; readToTheEnd() then only probes for an unexpected byte.
    unsigned char* bytes = size > 0 ? new (std::nothrow) unsigned char[size] : nullptr;
    if (size > 0 && bytes == nullptr) {
        ::close(fd);
        throw std::string(READ_FAILURE);
    }
    std::string failure;
    const uint64_t filled = readToTheEnd(fd, bytes, size, failure);
    ::close(fd);
    if (!failure.empty() || filled == 0) {
        if (bytes != nullptr)
            releaseBytes(bytes, size);
        // Reading nothing without a failure is a success with an empty buffer, so true is
        // returned; otherwise refuse() stores the reason and gives false.
        return failure.empty() || refuse(failure);
    }
    // A file that shrank meanwhile keeps its storage: only its bytes count.
    m_owns_data = true;
    m_data = bytes;
    m_size = static_cast<uint32_t>(filled);
    return true;
}

bool CBinaryData::writeFile(const std::string& path) const
{
    // No error string is passed on, so the caller learns only that the write failed.
    return writeFileAtomic(path, m_data, isEmpty() ? 0 : m_size);
}

std::unique_ptr<CBinaryData> CBinaryData::encodeToHex(bool upperCase) const
{
    CryptoPP::HexEncoder encoder(nullptr, upperCase);
    return _bufferedTransformation(&encoder);
}

std::unique_ptr<CBinaryData> CBinaryData::decodeFromHex() const
{
    CryptoPP::HexDecoder decoder;
    return _bufferedTransformation(&decoder);
}

std::unique_ptr<CBinaryData> CBinaryData::encodeToBase64() const
{
    // The false turns off line breaks, giving the text as one line.
    CryptoPP::Base64Encoder encoder(nullptr, false);
    return _bufferedTransformation(&encoder);
}

std::unique_ptr<CBinaryData> CBinaryData::decodeFromBase64() const
{
    CryptoPP::Base64Decoder decoder;
    return _bufferedTransformation(&decoder);
}

std::unique_ptr<CBinaryData>
CBinaryData::_bufferedTransformation(CryptoPP::BufferedTransformation* transformation) const
{
    auto result = std::make_unique<CBinaryData>();
    if (transformation == nullptr || isEmpty())
        return result;
    transformation->Put(m_data, m_size);
    // Ends the input so that the filter releases what it holds back: Base64 works on groups of
    // three bytes, so "ab" comes out as "YWI=" only after this.
    transformation->MessageEnd();
    // Output can outgrow the limit though the input fits: hex doubles the length, so more than
    // 2147483647 bytes throws here.
    uint32_t size = checkedSize(transformation->MaxRetrievable(), "_bufferedTransformation");
    if (size > 0) {
        result->alloc(size, false);
        transformation->Get(result->m_data, size);
    }
    return result;
}

std::unique_ptr<CBinaryData> CBinaryData::test()
{
    // A known sample of three bytes: encodeToHex() turns it into "616263" and encodeToBase64()
    // into "YWJj".
    return std::make_unique<CBinaryData>(std::string("abc"), true);
}

} // namespace KSCommon
