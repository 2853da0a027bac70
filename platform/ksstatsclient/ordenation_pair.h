#pragma once

#include <iosfwd>
#include <string>

#include <XmlRpcCpp.h>

#include "platform/ksstatsclient/indicator.h"
#include "platform/ksstatsclient/xml_rpc_object.h"

namespace KSStatsClient
{

// One sort key of a ranking query: an indicator and an order.
class COrdenationPair final : public IXmlRpcObject
{
public:
    // A fixed underlying type: a mode read from a stream is stored unchecked.
    enum EOrderMode : int { EOM_ASC = 1, EOM_DESC = 2 };

    COrdenationPair(const CIndicator& indicator, EOrderMode mode);
    explicit COrdenationPair(const XmlRpcValue& value);

    // [indicator array, mode text]; any other shape throws code 4.
    void fromXmlRpcValue(const XmlRpcValue& value) override;
    XmlRpcValue toXmlRpcValue() const override;

    // Indicator cleared, ascending.
    void clear();

    EOrderMode getOrderMode() const { return m_mode; }
    void setOrderMode(EOrderMode mode) { m_mode = mode; }
    const CIndicator& getIndicator() const { return m_indicator; }
    std::string getIndicatorName() const { return m_indicator.getName(); }

    // 2 "DESC", anything else "ASC".
    static std::string fromEOrderModeToString(EOrderMode mode);
    // "DESC" (exact) descending, anything else ascending.
    static EOrderMode fromStringToEOrderMode(const std::string& text);

private:
    CIndicator m_indicator;
    EOrderMode m_mode;
};

// Reads a decimal integer and stores it unchecked.
std::istream& operator>>(std::istream& in, COrdenationPair::EOrderMode& mode);

} // namespace KSStatsClient
