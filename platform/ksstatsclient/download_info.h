#pragma once

#include <cstdint>
#include <string>

#include <XmlRpcCpp.h>

#include "platform/kscommon/platform_names.h"
#include "platform/ksstatsclient/xml_rpc_object.h"

namespace KSStatsClient
{

enum EDownloadState : int32_t {
    EDS_IDLE = 0, // not started
    EDS_DOWNLOADING = 1,
    EDS_DONE = 2, // written; the hash matched, or there was no hash function
    EDS_BAD_HASH = 3,
    EDS_FAILED = 4,
};

// A download ticket: the file the server points to and, once a download
// ran, its outcome. Only filename, url, size, hash function and hash travel
// on the wire; the rest is local.
struct SDownloadInfo final : public IXmlRpcObject {
    // Idle, empty texts, sizes 0, no hash function.
    SDownloadInfo();
    // Idle, with full_filename the file name in directory ("/"-separated).
    SDownloadInfo(const std::string& url, const std::string& filename, const std::string& directory, uint32_t size,
                  KSCommon::EHashFunction hashFunction, const std::string& hash);

    // full_filename becomes filename in directory: the bare name for an
    // empty directory, no separator added when it already ends with one.
    void concatDirectoryToFilename(const std::string& directory, char separator);

    // [filename, url, size, hash function text, hash]; any other shape
    // throws code 4 and leaves the ticket unchanged. A read ticket is idle,
    // with full_filename equal to filename.
    void fromXmlRpcValue(const XmlRpcValue& value) override;
    // Throws the hash function's text for a value outside the enumeration.
    XmlRpcValue toXmlRpcValue() const override;

    // Every field, one "name: value" line each, on the standard output.
    void debug() const;

    EDownloadState state;
    std::string error_message;
    std::string filename;
    std::string full_filename;
    std::string url;
    uint32_t size;        // announced by the server; never compared
    uint32_t byte_offset; // first byte to request; 0 for a whole download
    KSCommon::EHashFunction hash_function;
    std::string hash; // lower-case hexadecimal
};

} // namespace KSStatsClient
