/*
 * Adds a username to a score's values to form one ranking row, wired as the name followed by the
 * array of values. Clearing, reading and writing handle the name here and leave the values to
 * CScore.
 */
#include "platform/ksstatsclient/ranking_position.h"

#include <ostream>

#include "platform/ksstatsclient/exception.h"
#include "platform/ksstatsclient/xml_rpc_values.h"

namespace KSStatsClient
{

CRankingPosition::CRankingPosition(const std::string& username) : m_username(username) {}

CRankingPosition::CRankingPosition(const XmlRpcValue& value)
{
    fromXmlRpcValue(value);
}

void CRankingPosition::clear()
{
    m_username.clear();
    // The qualifier is needed: a plain clear() would call this method again without end.
    CScore::clear();
}

void CRankingPosition::fromXmlRpcValue(const XmlRpcValue& value)
{
    clear();
    if (!XmlRpc::isArrayOf(value, {XMLRPC_TYPE_STRING, XMLRPC_TYPE_ARRAY}))
        throw CException(CException::EEC_MALFORMED,
                         std::string("KSStatsClient::CRankingPosition::fromTXmlRpcValue() - Incorrect xmlrpc value"));
    m_username = XmlRpc::stringAt(value, 0);
    readValues(XmlRpc::arrayItem(value, 1));
}

XmlRpcValue CRankingPosition::toXmlRpcValue() const
{
    // Qualified for the same reason; the base writes just the values, which become the second
    // item.
    return XmlRpc::makeArray({XmlRpc::makeString(m_username), CScore::toXmlRpcValue()});
}

std::ostream& operator<<(std::ostream& out, const CRankingPosition& position)
{
    out << position.getUsername();
    for (const CValue& value : position)
        out << "\t|\t" << value;
    return out;
}

} // namespace KSStatsClient
