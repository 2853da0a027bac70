#pragma once

#include <cstddef>

#include <crypto++/secblock.h>

namespace KSCommon
{

// The byte that completes a key text shorter than the cipher key or the
// counter block. Option files written with another value do not open.
const unsigned char KEY_FILL_BYTE = 0x00;

// The first length bytes of the key, completed with the fill byte when the
// key is shorter. Used for cipher keys and initial counter blocks.
inline CryptoPP::SecByteBlock fitKeyMaterial(const unsigned char* key, size_t keySize, size_t length)
{
    CryptoPP::SecByteBlock block(length);
    for (size_t i = 0; i < length; ++i)
        block[i] = i < keySize ? key[i] : KEY_FILL_BYTE;
    return block;
}

} // namespace KSCommon
