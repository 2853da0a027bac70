#pragma once

#include <iosfwd>

#include <XmlRpcCpp.h>

#include "platform/ksstatsclient/indicator.h"
#include "platform/ksstatsclient/ranking_position.h"
#include "platform/ksstatsclient/vector_wrapper.h"
#include "platform/ksstatsclient/xml_rpc_object.h"

namespace KSStatsClient
{

// A ranking table: its columns (indicators) and its rows (players), in the
// server's order. Neither list is checked for repeats or matched to the other.
class CRanking final : public IXmlRpcObject
{
public:
    // [[indicator array, ...], [position array, ...]]; any other shape
    // throws code 4; an element that does not read throws its own message
    // and the elements before it stay.
    void fromXmlRpcValue(const XmlRpcValue& value) override;
    XmlRpcValue toXmlRpcValue() const override;

    void clear();

    unsigned int countIndicators() const { return m_indicators.size(); }
    unsigned int countRankingPositions() const { return m_ranking_positions.size(); }
    // An index not below the count throws code 1.
    CIndicator& getIndicatorAt(unsigned int index) { return m_indicators[index]; }
    const CIndicator& getIndicatorAt(unsigned int index) const { return m_indicators[index]; }
    CRankingPosition& getRankingPositionAt(unsigned int index) { return m_ranking_positions[index]; }
    const CRankingPosition& getRankingPositionAt(unsigned int index) const { return m_ranking_positions[index]; }

    void addIndicator(const CIndicator& indicator) { m_indicators.push_back(indicator); }
    void addRankingPosition(const CRankingPosition& position) { m_ranking_positions.push_back(position); }

private:
    CVectorWrapper<CIndicator> m_indicators;
    CVectorWrapper<CRankingPosition> m_ranking_positions;
};

// A header line of the columns, a rule, then one line per row (no final line end).
std::ostream& operator<<(std::ostream& out, const CRanking& ranking);

} // namespace KSStatsClient
