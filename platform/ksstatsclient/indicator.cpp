/*
 * Holds a statistic's identity in one of three states and converts it to and from XML-RPC arrays
 * of one or four strings. The state decides what is written, so it is set together with the fields
 * it stands for. Value types have two spellings: the long one is written to the wire, the short
 * one is used for display, and reading accepts both.
 */
#include "platform/ksstatsclient/indicator.h"

#include <ostream>

#include "platform/ksstatsclient/exception.h"
#include "platform/ksstatsclient/xml_rpc_values.h"

namespace KSStatsClient
{

namespace
{

// The full form's type items are written in the server's spelling; the
// short spelling of fromEValueToString is read as well, so that an indicator
// written by an older writer keeps its types.
const char* const WIRE_TYPES[] = {"", "string", "integer", "float"};
// Both tables are indexed by EValue, so a new type needs an entry at its own position in each, and
// the loops and range checks that end at EV_FLOAT need a new upper bound.
const char* const SHORT_TYPES[] = {"NOS", "STR", "INT", "FLO"};

// Tries the long spelling first and the short table only when that finds nothing. "integer" gives
// 2 at once; "INT" fails the first lookup and matches at i = 2; "NOS" is not compared, because the
// loop starts at 1, and so gives EV_NONE.
CIndicator::EValue typeFromWire(const std::string& text)
{
    CIndicator::EValue type = CIndicator::fromStringToEValue(text);
    for (int i = CIndicator::EV_STRING; type == CIndicator::EV_NONE && i <= CIndicator::EV_FLOAT; ++i) {
        if (text == SHORT_TYPES[i])
            type = static_cast<CIndicator::EValue>(i);
    }
    return type;
}

std::string typeToWire(CIndicator::EValue type)
{
    // The range check keeps a value outside the enumeration from indexing past the table.
    return type >= CIndicator::EV_STRING && type <= CIndicator::EV_FLOAT ? WIRE_TYPES[type] : "";
}

// Always throws, so callers carry on without a return after it. The number names the check: 1 not
// an array, 2 a single item that is no string, 3 four items not all strings, 4 another item count.
void fail(int check)
{
    throw CException(CException::EEC_MALFORMED,
                     "KSStatsClient::CIndicator::fromTXmlRpcValue() - Incorrect (%d) xmlrpc value", check);
}

} // namespace

CIndicator::CIndicator(const std::string& name) : m_state(ES_EMPTY), m_type1(EV_NONE), m_type2(EV_NONE)
{
    if (!name.empty()) {
        m_state = ES_NAME;
        m_name = name;
    }
}

CIndicator::CIndicator(const std::string& name, const std::string& info, EValue type1, EValue type2) : CIndicator(name)
{
    // setFull does not test the name itself, so an empty one has to be stopped here to keep the
    // indicator empty.
    if (!name.empty())
        setFull(name, info, type1, type2);
}

CIndicator::CIndicator(const std::string& name, const std::string& info, const std::string& type1,
                       const std::string& type2)
    : CIndicator(name, info, fromStringToEValue(type1), fromStringToEValue(type2))
{
}

CIndicator::CIndicator(const XmlRpcValue& value) : CIndicator(std::string())
{
    fromXmlRpcValue(value);
}

void CIndicator::setFull(const std::string& name, const std::string& info, EValue type1, EValue type2)
{
    // Returning before any assignment leaves the name-only state from the delegated constructor: a
    // name with type1 = EV_INTEGER but an empty info keeps the name, and both types stay EV_NONE.
    if (info.empty() || type1 == EV_NONE || type2 == EV_NONE)
        return;
    m_state = ES_FULL;
    m_name = name;
    m_info = info;
    m_type1 = type1;
    m_type2 = type2;
}

void CIndicator::clear()
{
    m_state = ES_EMPTY;
    m_name.clear();
    m_info.clear();
    m_type1 = EV_NONE;
    m_type2 = EV_NONE;
}

void CIndicator::fromXmlRpcValue(const XmlRpcValue& value)
{
    // Every shape check fails before a field is assigned, so after such a throw the indicator is
    // empty and not half old, half new.
    clear();
    if (!XmlRpc::isArray(value))
        fail(1);
    const size_t count = XmlRpc::arraySize(value);
    if (count == 1) {
        if (!XmlRpc::isArrayOf(value, {XMLRPC_TYPE_STRING}))
            fail(2);
        // Set even for an empty name, unlike the constructor, which makes an empty name ES_EMPTY.
        m_state = ES_NAME;
        m_name = XmlRpc::stringAt(value, 0);
    } else if (count == 4) {
        if (!XmlRpc::isArrayOf(value, {XMLRPC_TYPE_STRING, XMLRPC_TYPE_STRING, XMLRPC_TYPE_STRING, XMLRPC_TYPE_STRING}))
            fail(3);
        // Full even when a type text names no type: the server said so.
        m_state = ES_FULL;
        m_name = XmlRpc::stringAt(value, 0);
        m_info = XmlRpc::stringAt(value, 1);
        m_type1 = typeFromWire(XmlRpc::stringAt(value, 2));
        m_type2 = typeFromWire(XmlRpc::stringAt(value, 3));
    } else {
        fail(4);
    }
}

XmlRpcValue CIndicator::toXmlRpcValue() const
{
    if (m_state == ES_NAME)
        return XmlRpc::makeArray({XmlRpc::makeString(m_name)});
    if (m_state == ES_FULL)
        return XmlRpc::makeArray({XmlRpc::makeString(m_name), XmlRpc::makeString(m_info),
                                  XmlRpc::makeString(typeToWire(m_type1)), XmlRpc::makeString(typeToWire(m_type2))});
    return XmlRpc::makeArray();
}

std::string CIndicator::fromEValueToString(EValue type)
{
    return type >= EV_STRING && type <= EV_FLOAT ? SHORT_TYPES[type] : SHORT_TYPES[EV_NONE];
}

CIndicator::EValue CIndicator::fromStringToEValue(const std::string& text)
{
    for (int i = EV_STRING; i <= EV_FLOAT; ++i) {
        if (text == WIRE_TYPES[i])
            return static_cast<EValue>(i);
    }
    return EV_NONE;
}

std::ostream& operator<<(std::ostream& out, CIndicator::EValue type)
{
    return out << CIndicator::fromEValueToString(type);
}

std::ostream& operator<<(std::ostream& out, const CIndicator& indicator)
{
    return out << indicator.getName() << " [" << indicator.getInfo() << "] (" << indicator.getType1() << ", "
               << indicator.getType2() << ")";
}

} // namespace KSStatsClient
