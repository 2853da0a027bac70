/*
 * Holds a ranking as two separate lists, columns and rows, and converts them to and from a pair of
 * arrays. Printing walks both lists by index and leaves each row's own cells to the row's
 * operator.
 */
#include "platform/ksstatsclient/ranking.h"

#include <ostream>

#include "platform/ksstatsclient/exception.h"
#include "platform/ksstatsclient/xml_rpc_values.h"

namespace KSStatsClient
{

void CRanking::clear()
{
    m_indicators.clear();
    m_ranking_positions.clear();
}

void CRanking::fromXmlRpcValue(const XmlRpcValue& value)
{
    clear();
    if (!XmlRpc::isArrayOf(value, {XMLRPC_TYPE_ARRAY, XMLRPC_TYPE_ARRAY}))
        throw CException(CException::EEC_MALFORMED,
                         std::string("KSStatsClient::CRanking::fromTXmlRpcValue() - Incorrect xmlrpc value"));
    // Columns are read before rows, so a bad column leaves no rows at all, while a bad row leaves
    // every column and the rows before it.
    XmlRpc::forEachItem(XmlRpc::arrayItem(value, 0), [&](const XmlRpcValue& item) { addIndicator(CIndicator(item)); });
    XmlRpc::forEachItem(XmlRpc::arrayItem(value, 1),
                        [&](const XmlRpcValue& item) { addRankingPosition(CRankingPosition(item)); });
}

XmlRpcValue CRanking::toXmlRpcValue() const
{
    return XmlRpc::makeArray({XmlRpc::arrayOf(m_indicators), XmlRpc::arrayOf(m_ranking_positions)});
}

std::ostream& operator<<(std::ostream& out, const CRanking& ranking)
{
    out << "player";
    for (unsigned int i = 0; i < ranking.countIndicators(); ++i)
        out << "\t|\t" << ranking.getIndicatorAt(i);
    out << std::endl << "--------";
    for (unsigned int i = 0; i < ranking.countIndicators(); ++i)
        out << "|-----------------------";
    // The line end comes before each row, so the text ends without one and an empty ranking stops
    // after the rule.
    for (unsigned int i = 0; i < ranking.countRankingPositions(); ++i)
        out << std::endl << ranking.getRankingPositionAt(i);
    return out;
}

} // namespace KSStatsClient
