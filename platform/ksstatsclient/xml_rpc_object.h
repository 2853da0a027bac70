#pragma once

#include <string>

class XmlRpcValue;

namespace KSStatsClient
{

// The contract of every wire object: its XML-RPC value is an array of its
// fields in a fixed order. fromXmlRpcValue resets the object, checks the
// value's shape (KSStatsClient::CException code 4 when it does not fit) and
// reads it. Wire objects are owned and deleted by their concrete type, never
// through this interface.
class IXmlRpcObject
{
public:
    virtual void fromXmlRpcValue(const XmlRpcValue& value) = 0;
    virtual XmlRpcValue toXmlRpcValue() const = 0;

    // The value as the text of one bare XML-RPC value element; "" when it
    // cannot be written.
    std::string toXmlString() const;
    // Reads the first top-level "value" element of text. Malformed XML, no
    // such element, or a value the XML-RPC parser refuses leave the object
    // as it was; a well-formed value of the wrong shape throws as
    // fromXmlRpcValue does.
    void fromXmlString(const std::string& text);

protected:
    IXmlRpcObject() = default;
    IXmlRpcObject(const IXmlRpcObject&) = default;
    IXmlRpcObject& operator=(const IXmlRpcObject&) = default;
    ~IXmlRpcObject() = default;
};

} // namespace KSStatsClient
