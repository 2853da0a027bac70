#pragma once

#include <iosfwd>
#include <string>

#include <XmlRpcCpp.h>

#include "platform/ksstatsclient/xml_rpc_object.h"

namespace KSStatsClient
{

// One statistic's identity: empty, a name only, or full (name, a second
// text the server gives, two value types).
class CIndicator final : public IXmlRpcObject
{
public:
    enum EValue : int { EV_NONE = 0, EV_STRING = 1, EV_INTEGER = 2, EV_FLOAT = 3 };
    enum EState { ES_EMPTY = 0, ES_NAME = 1, ES_FULL = 2 };

    // A non-empty name gives a name-only indicator, an empty one an empty indicator.
    explicit CIndicator(const std::string& name);
    // Full only with a non-empty name, a non-empty info and two non-zero
    // types; else as the name-only constructor.
    CIndicator(const std::string& name, const std::string& info, EValue type1, EValue type2);
    // The same with the types converted by fromStringToEValue.
    CIndicator(const std::string& name, const std::string& info, const std::string& type1, const std::string& type2);
    explicit CIndicator(const XmlRpcValue& value);

    // Reads [] never, [name], or [name, info, type, type] (types in either
    // spelling); any other shape throws code 4 with a numbered message.
    void fromXmlRpcValue(const XmlRpcValue& value) override;
    // [] for an empty indicator, [name], or [name, info, type, type] with the
    // types as "string", "integer", "float" ("" for none).
    XmlRpcValue toXmlRpcValue() const override;

    void clear();

    int getState() const { return m_state; }
    const std::string& getName() const { return m_name; }
    const std::string& getInfo() const { return m_info; }
    EValue getType1() const { return m_type1; }
    EValue getType2() const { return m_type2; }

    // 1 "STR", 2 "INT", 3 "FLO", anything else "NOS".
    static std::string fromEValueToString(EValue type);
    // "string", "integer", "float" (exact); anything else EV_NONE.
    static EValue fromStringToEValue(const std::string& text);

private:
    void setFull(const std::string& name, const std::string& info, EValue type1, EValue type2);

    int m_state;
    std::string m_name;
    std::string m_info;
    EValue m_type1;
    EValue m_type2;
};

// The fromEValueToString text.
std::ostream& operator<<(std::ostream& out, CIndicator::EValue type);
// name [info] (type1, type2)
std::ostream& operator<<(std::ostream& out, const CIndicator& indicator);

} // namespace KSStatsClient
