#pragma once

#include <iosfwd>
#include <string>

#include <XmlRpcCpp.h>

#include "platform/ksstatsclient/score.h"

namespace KSStatsClient
{

// One row of a ranking: a player's account name and that player's values.
class CRankingPosition final : public CScore
{
public:
    explicit CRankingPosition(const std::string& username);
    explicit CRankingPosition(const XmlRpcValue& value);

    // [username, score array]; any other shape throws code 4. The values
    // are read as a score's (repeated names merged).
    void fromXmlRpcValue(const XmlRpcValue& value) override;
    XmlRpcValue toXmlRpcValue() const override;

    // Empty username, no values.
    void clear();

    const std::string& getUsername() const { return m_username; }
    void setUsername(const std::string& username) { m_username = username; }

private:
    std::string m_username;
};

// The username, then "\t|\t" and each value; no line end.
std::ostream& operator<<(std::ostream& out, const CRankingPosition& position);

} // namespace KSStatsClient
