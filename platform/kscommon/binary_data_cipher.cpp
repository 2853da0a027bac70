/*
 * Builds and opens the symmetric container of CBinaryData. Sealing runs the bytes through AES-256
 * in counter mode, takes the HMAC of the cipher text and puts that MAC in front; opening undoes
 * any Base64, checks the MAC and decrypts only once it matches. One key buffer serves both steps,
 * so the two sides must agree on it and on the hash function. A null key is thrown as a text,
 * while data that does not verify gives null.
 */
#include "platform/kscommon/binary_data.h"

#include <crypto++/aes.h>
#include <crypto++/hmac.h>
#include <crypto++/misc.h>
#include <crypto++/modes.h>
#include <crypto++/sha.h>

#include "platform/kscommon/key_material.h"

namespace KSCommon
{

namespace
{

// AES-256-CTR; encryption and decryption are the same operation.
std::unique_ptr<CBinaryData> aes256Ctr(const CBinaryData& source, const CBinaryData* key, const char* noKeyFailure)
{
    // The key is tested before the source, so a null key throws even when there is nothing to
    // encrypt.
    if (key == nullptr)
        throw std::string(noKeyFailure);
    auto result = std::make_unique<CBinaryData>();
    if (source.isEmpty())
        return result;
    // With size 0 the key pointer is never read, and both blocks consist of the fill byte alone.
    size_t keySize = key->isEmpty() ? 0 : key->getSize();
    CryptoPP::SecByteBlock cipherKey = fitKeyMaterial(key->getData(), keySize, CryptoPP::AES::MAX_KEYLENGTH);
    CryptoPP::SecByteBlock counter = fitKeyMaterial(key->getData(), keySize, CryptoPP::AES::BLOCKSIZE);
    CryptoPP::CTR_Mode<CryptoPP::AES>::Encryption cipher(cipherKey, cipherKey.size(), counter);
    // Counter mode needs no padding, so 100 bytes in give 100 bytes out, and ProcessData
    // overwrites all of them, which makes zeroing pointless.
    result->alloc(source.getSize(), false);
    cipher.ProcessData(result->getData(), source.getData(), source.getSize());
    return result;
}

} // namespace

uint32_t CBinaryData::getHMACSize(EHashFunction hashFunction)
{
    switch (hashFunction) {
    case EHF_NONE:
        return 0;
    case EHF_SHA256:
        return CryptoPP::SHA256::DIGESTSIZE;
    }
    throw std::string("KSCommon::CBinaryData::getHMACSize() - Invalid hash function");
}

std::unique_ptr<CBinaryData> CBinaryData::calculeHMAC(EHashFunction hashFunction, const CBinaryData* key) const
{
    if (key == nullptr)
        throw std::string("KSCommon::CBinaryData::calculeHMAC() - \"key==NULL\"");
    if (hashFunction == EHF_NONE)
        throw std::string("KSCommon::CBinaryData::calculeHMAC() - \"ehf==EHF_NONE\"");
    if (hashFunction != EHF_SHA256)
        throw std::string("KSCommon::CBinaryData::calculeHMAC() - Invalid hash function");

    // An empty key still needs a valid pointer for the engine.
    const unsigned char noKey = 0;
    CryptoPP::HMAC<CryptoPP::SHA256> hmac(key->isEmpty() ? &noKey : key->getData(),
                                          key->isEmpty() ? 0 : key->getSize());
    if (!isEmpty())
        hmac.Update(m_data, m_size);
    auto mac = std::make_unique<CBinaryData>();
    mac->alloc(hmac.DigestSize(), false);
    hmac.Final(mac->getData());
    return mac;
}

std::unique_ptr<CBinaryData> CBinaryData::encryptSymmetrically(const CBinaryData* key) const
{
    return aes256Ctr(*this, key, "KSCommon::CBinaryData::encryptSymmetrically() - \"key==NULL\"");
}

std::unique_ptr<CBinaryData> CBinaryData::decryptSymmetrically(const CBinaryData* key) const
{
    return aes256Ctr(*this, key, "KSCommon::CBinaryData::decryptSymmetrically() - \"key==NULL\"");
}

std::unique_ptr<CBinaryData> CBinaryData::encryptSymmetricallyWithHMAC(EHashFunction hashFunction,
                                                                       const CBinaryData* key, bool base64) const
{
    std::unique_ptr<CBinaryData> cipherText = encryptSymmetrically(key);
    // The MAC covers the cipher text, not the plain text. With EHF_SHA256, 100 plain bytes become
    // a container of 32 + 100 = 132 bytes, or 176 characters of Base64.
    std::unique_ptr<CBinaryData> container = cipherText->calculeHMAC(hashFunction, key);
    container->append(cipherText.get());
    if (base64)
        return container->encodeToBase64();
    return container;
}

std::unique_ptr<CBinaryData> CBinaryData::decryptSymmetricallyWithHMAC(EHashFunction hashFunction,
                                                                       const CBinaryData* key, bool base64) const
{
    uint32_t macSize = getHMACSize(hashFunction);
    // Base64 text is longer than what it encodes, so this early test holds for both forms; the
    // decoded size is tested again below.
    if (isEmpty() || m_size <= macSize)
        return nullptr;
    std::unique_ptr<CBinaryData> decoded;
    const CBinaryData* container = this;
    if (base64) {
        decoded = decodeFromBase64();
        container = decoded.get();
    }
    if (container->isEmpty() || container->getSize() <= macSize)
        return nullptr;

    // A view, not a copy: the bytes belong to this buffer or to decoded, which must outlive it.
    CBinaryData cipherText(container->getData() + macSize, container->getSize() - macSize, false, false);
    std::unique_ptr<CBinaryData> mac = cipherText.calculeHMAC(hashFunction, key);
    // Constant-time comparison: the time taken tells nothing about the MAC.
    if (mac->getSize() != macSize || !CryptoPP::VerifyBufsEqual(mac->getData(), container->getData(), macSize))
        return nullptr;
    return cipherText.decryptSymmetrically(key);
}

} // namespace KSCommon
