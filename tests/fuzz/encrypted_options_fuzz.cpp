// Encrypted option containers: opening any bytes, as Base64 text or raw,
// never crashes, and sealing then opening gives the input back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/kscommon/binary_data.h"
#include "platform/minigamelib/installed_minigame.h"

using KSCommon::CBinaryData;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the key length (0 to 63) and whether Base64 is used.
    size_t keySize = std::min<size_t>(data[0] & 0x3F, size - 1);
    bool base64 = (data[0] & 0x40) != 0;
    CBinaryData key(const_cast<uint8_t*>(data + 1), static_cast<uint32_t>(keySize), false, false);
    CBinaryData body(const_cast<uint8_t*>(data + 1 + keySize), static_cast<uint32_t>(size - 1 - keySize), false, false);

    std::unique_ptr<CBinaryData> opened = body.decryptSymmetricallyWithHMAC(KSCommon::EHF_SHA256, &key, base64);
    if (opened) {
        MiniGameLib::CInstalledMinigame record;
        record.importOptionsFromString(opened->toString());
    }

    std::unique_ptr<CBinaryData> sealed = body.encryptSymmetricallyWithHMAC(KSCommon::EHF_SHA256, &key, base64);
    std::unique_ptr<CBinaryData> reopened = sealed->decryptSymmetricallyWithHMAC(KSCommon::EHF_SHA256, &key, base64);
    if (body.isEmpty() ? reopened != nullptr : !reopened || !(*reopened == body))
        std::abort();
    return 0;
}
