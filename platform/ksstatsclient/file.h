#pragma once

#include <iosfwd>
#include <string>

#include <XmlRpcCpp.h>

#include "platform/ksstatsclient/xml_rpc_object.h"

namespace KSStatsClient
{

// One entry of an update file list: where a file of the installation lies,
// where to fetch it, its hash and its size.
struct SFile final : public IXmlRpcObject {
    explicit SFile(const XmlRpcValue& value);

    // [path, url, hash, size]; any other shape throws code 4 and leaves
    // empty texts and size 0.
    void fromXmlRpcValue(const XmlRpcValue& value) override;
    XmlRpcValue toXmlRpcValue() const override;

    std::string path;
    std::string url;
    std::string hash;
    int size = 0;
};

// "\t{", one "\t\tfield = value" line per field, "\t}" without a line end.
std::ostream& operator<<(std::ostream& out, const SFile& file);

} // namespace KSStatsClient
