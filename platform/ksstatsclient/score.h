#pragma once

#include <iosfwd>
#include <string>

#include <XmlRpcCpp.h>

#include "platform/ksstatsclient/value.h"
#include "platform/ksstatsclient/vector_wrapper.h"
#include "platform/ksstatsclient/xml_rpc_object.h"

namespace KSStatsClient
{

// A list of values, normally one per indicator name: a player's profile or
// one game's result. push_back appends without the uniqueness test.
class CScore : public IXmlRpcObject, public CVectorWrapper<CValue>
{
public:
    // Reads each item as a value, merging repeated indicator names with
    // addUniqueValue; a non-array throws code 4.
    void fromXmlRpcValue(const XmlRpcValue& value) override;
    // [value array, ...] in list order.
    XmlRpcValue toXmlRpcValue() const override;

    // The first value whose indicator has exactly that name, or end().
    iterator findByIndicatorName(const std::string& name);
    const_iterator findByIndicatorName(const std::string& name) const;
    // Overwrites the value of the same indicator name in its place, or appends.
    void addUniqueValue(const CValue& value);
    // Erases the first value of that indicator name; false when there is none.
    bool removeValue(const std::string& name);

protected:
    // Reads an array of values into this list, emptied first.
    void readValues(const XmlRpcValue& values);
};

// "{", one "\t<indicator> : <value>" line per value, "}".
std::ostream& operator<<(std::ostream& out, const CScore& score);

} // namespace KSStatsClient
