#pragma once

#include <XmlRpcCpp.h>

#include "platform/ksstatsclient/vector_wrapper.h"
#include "platform/ksstatsclient/web_minigame.h"
#include "platform/ksstatsclient/xml_rpc_object.h"

namespace KSStatsClient
{

// The minigames the server offers, in its order.
class CWebMinigameList final : public IXmlRpcObject, public CVectorWrapper<CWebMinigame>
{
public:
    // An array of record arrays (any count); a non-array throws code 4, a
    // record that does not read its own error, the records before it staying.
    void fromXmlRpcValue(const XmlRpcValue& value) override;
    XmlRpcValue toXmlRpcValue() const override;
};

} // namespace KSStatsClient
