/*
 * Converts one statistic value between its members and a flat XML-RPC array, and prints it.
 * Reading clears the value, checks the item count and the first three types, and then gives the
 * remaining items to the indicator; writing joins the two parts again in the same order.
 */
#include "platform/ksstatsclient/value.h"

#include <ostream>

#include "platform/ksstatsclient/exception.h"
#include "platform/ksstatsclient/xml_rpc_values.h"

namespace KSStatsClient
{

namespace
{

// The number in the message tells which test failed: 1 not an array, 4 a wrong item count, 2 wrong
// types in a three-item array, 3 wrong types in a longer one.
void fail(int check)
{
    throw CException(CException::EEC_MALFORMED,
                     "KSStatsClient::CValue::fromTXmlRpcValue() - Incorrect (%d) xmlrpc value", check);
}

// Reads items 0 to 2 without a size test, so the caller must have checked the count first.
bool hasValueTypes(const XmlRpcValue& value)
{
    return XmlRpc::arrayItem(value, 0).getType() == XMLRPC_TYPE_STRING &&
           XmlRpc::arrayItem(value, 1).getType() == XMLRPC_TYPE_INT &&
           XmlRpc::arrayItem(value, 2).getType() == XMLRPC_TYPE_DOUBLE;
}

} // namespace

CValue::CValue(const std::string& s, int i, double f, const CIndicator& indicator)
    : m_string(s), m_integer(i), m_float(f), m_indicator(indicator)
{
}

CValue::CValue(const XmlRpcValue& value) : m_integer(0), m_float(0.0), m_indicator(std::string())
{
    fromXmlRpcValue(value);
}

void CValue::clear()
{
    m_string.clear();
    m_integer = 0;
    m_float = 0.0;
    m_indicator.clear();
}

void CValue::fromXmlRpcValue(const XmlRpcValue& value)
{
    clear();
    if (!XmlRpc::isArray(value))
        fail(1);
    const size_t count = XmlRpc::arraySize(value);
    if (count != 3 && count != 4 && count != 7)
        fail(4);
    if (!hasValueTypes(value))
        fail(count == 3 ? 2 : 3);
    m_string = XmlRpc::stringAt(value, 0);
    m_integer = XmlRpc::intAt(value, 1);
    m_float = XmlRpc::doubleAt(value, 2);
    // The indicator gets the array from item 3 on: one item of a four-item array, four of a
    // seven-item one. With three items it stays as clear left it.
    if (count > 3)
        m_indicator.fromXmlRpcValue(XmlRpc::arrayTail(value, 3));
}

XmlRpcValue CValue::toXmlRpcValue() const
{
    XmlRpcValue array =
        XmlRpc::makeArray({XmlRpc::makeString(m_string), XmlRpc::makeInt(m_integer), XmlRpc::makeDouble(m_float)});
    // The indicator's items follow the values in the same array.
    XmlRpc::forEachItem(m_indicator.toXmlRpcValue(), [&](const XmlRpcValue& item) { XmlRpc::append(array, item); });
    return array;
}

std::ostream& operator<<(std::ostream& out, const CValue& value)
{
    // The indicator is not printed here; the CScore output writes it in front of the value.
    return out << "<\"" << value.getValueString() << "\", " << value.getValueInteger() << ", " << value.getValueFloat()
               << ">";
}

} // namespace KSStatsClient
