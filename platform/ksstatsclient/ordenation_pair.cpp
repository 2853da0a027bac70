/*
 * Pairs an indicator with a sort direction and converts the two to and from a two-item array. Text
 * conversion falls back to ascending for whatever is not descending.
 */
#include "platform/ksstatsclient/ordenation_pair.h"

#include <istream>

#include "platform/ksstatsclient/exception.h"
#include "platform/ksstatsclient/xml_rpc_values.h"

namespace KSStatsClient
{

COrdenationPair::COrdenationPair(const CIndicator& indicator, EOrderMode mode) : m_indicator(indicator), m_mode(mode) {}

// CIndicator has no default constructor, so an empty one is built first and then filled by the
// read.
COrdenationPair::COrdenationPair(const XmlRpcValue& value) : m_indicator(std::string()), m_mode(EOM_ASC)
{
    fromXmlRpcValue(value);
}

void COrdenationPair::clear()
{
    m_indicator.clear();
    m_mode = EOM_ASC;
}

void COrdenationPair::fromXmlRpcValue(const XmlRpcValue& value)
{
    clear();
    if (!XmlRpc::isArrayOf(value, {XMLRPC_TYPE_ARRAY, XMLRPC_TYPE_STRING}))
        throw CException(CException::EEC_MALFORMED,
                         std::string("KSStatsClient::COrdenationPair::fromTXmlRpcValue() - Incorrect xmlrpc value"));
    // Read before the mode, so an indicator that throws leaves the order ascending from clear().
    m_indicator.fromXmlRpcValue(XmlRpc::arrayItem(value, 0));
    m_mode = fromStringToEOrderMode(XmlRpc::stringAt(value, 1));
}

XmlRpcValue COrdenationPair::toXmlRpcValue() const
{
    return XmlRpc::makeArray({m_indicator.toXmlRpcValue(), XmlRpc::makeString(fromEOrderModeToString(m_mode))});
}

std::string COrdenationPair::fromEOrderModeToString(EOrderMode mode)
{
    // A mode of 7 taken from a stream is therefore written as "ASC".
    return mode == EOM_DESC ? "DESC" : "ASC";
}

COrdenationPair::EOrderMode COrdenationPair::fromStringToEOrderMode(const std::string& text)
{
    return text == "DESC" ? EOM_DESC : EOM_ASC;
}

std::istream& operator>>(std::istream& in, COrdenationPair::EOrderMode& mode)
{
    int number = 0;
    // A failed extraction leaves the caller's mode untouched and the failure set on the stream.
    if (in >> number)
        mode = static_cast<COrdenationPair::EOrderMode>(number);
    return in;
}

} // namespace KSStatsClient
