#pragma once

#include <iosfwd>
#include <string>

#include <XmlRpcCpp.h>

#include "platform/ksstatsclient/indicator.h"
#include "platform/ksstatsclient/xml_rpc_object.h"

namespace KSStatsClient
{

// One value of a statistic: a text, an integer and a real number together,
// under an indicator. On the wire the indicator's items follow the three
// values in the same array (3, 4 or 7 items).
class CValue final : public IXmlRpcObject
{
public:
    CValue(const std::string& s, int i, double f, const CIndicator& indicator);
    explicit CValue(const XmlRpcValue& value);

    // Throws code 4 with a numbered message for a wrong shape, or the
    // indicator's message when only its items are wrong (the three values
    // are then read).
    void fromXmlRpcValue(const XmlRpcValue& value) override;
    // Never throws: a real number that is not finite is held in the value,
    // which then writes no text.
    XmlRpcValue toXmlRpcValue() const override;

    void clear();

    const std::string& getValueString() const { return m_string; }
    void setValueString(const std::string& s) { m_string = s; }
    int getValueInteger() const { return m_integer; }
    void setValueInteger(int i) { m_integer = i; }
    double getValueFloat() const { return m_float; }
    void setValueFloat(double f) { m_float = f; }
    const CIndicator& getIndicator() const { return m_indicator; }
    void setIndicator(const CIndicator& indicator) { m_indicator = indicator; }

private:
    std::string m_string;
    int m_integer;
    double m_float;
    CIndicator m_indicator;
};

// <"string", integer, float>
std::ostream& operator<<(std::ostream& out, const CValue& value);

} // namespace KSStatsClient
