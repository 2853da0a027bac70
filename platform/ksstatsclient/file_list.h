#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include <XmlRpcCpp.h>

#include "platform/kscommon/platform_names.h"
#include "platform/ksstatsclient/file.h"
#include "platform/ksstatsclient/xml_rpc_object.h"

namespace KSStatsClient
{

// The files an installation's current version is made of: a base URL, the
// hash function of every entry's hash, and the entries in the server's order.
struct SFileList final : public IXmlRpcObject {
    // [base URL, hash function text, [file array, ...]]. A wrong shape throws
    // code 4 with the files emptied and the base URL and hash function as
    // they were; an entry that does not read throws its own message, the
    // entries before it staying.
    void fromXmlRpcValue(const XmlRpcValue& value) override;
    // Throws the hash function's text for a value outside the enumeration.
    XmlRpcValue toXmlRpcValue() const override;

    std::string base_url;
    KSCommon::EHashFunction hash_function = KSCommon::EHF_NONE;
    std::vector<SFile> files;
};

// "{", the base URL and hash function lines, each file, "}" without a line end.
std::ostream& operator<<(std::ostream& out, const SFileList& list);

} // namespace KSStatsClient
