#pragma once

#include <string>

#include <XmlRpcCpp.h>

#include "platform/ksstatsclient/indicator.h"
#include "platform/ksstatsclient/ordenation_pair.h"
#include "platform/ksstatsclient/vector_wrapper.h"
#include "platform/ksstatsclient/xml_rpc_object.h"

namespace KSStatsClient
{

// The ordered sort keys of a ranking query.
class CIndicatorOrdenation final : public IXmlRpcObject, public CVectorWrapper<COrdenationPair>
{
public:
    // Reads each item as a pair and appends it, repeated names included; a
    // non-array throws code 4.
    void fromXmlRpcValue(const XmlRpcValue& value) override;
    XmlRpcValue toXmlRpcValue() const override;

    iterator findByIndicatorName(const std::string& name);
    const_iterator findByIndicatorName(const std::string& name) const;
    // Sets the mode of the pair of the same indicator name, or appends.
    void addUniqueValue(const COrdenationPair& pair);
    // Erases the first pair of that indicator name; false when there is none.
    bool remove(const std::string& name);
    bool remove(const CIndicator& indicator);
};

} // namespace KSStatsClient
