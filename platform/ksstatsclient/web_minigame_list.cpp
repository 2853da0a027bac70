/*
 * The list is emptied before the shape check, so a value that is not an array throws and leaves it
 * empty, while items are converted and appended one at a time in array order.
 */
#include "platform/ksstatsclient/web_minigame_list.h"

#include "platform/ksstatsclient/exception.h"
#include "platform/ksstatsclient/xml_rpc_values.h"

namespace KSStatsClient
{

void CWebMinigameList::fromXmlRpcValue(const XmlRpcValue& value)
{
    clear();
    if (!XmlRpc::isArray(value))
        throw CException(CException::EEC_MALFORMED,
                         std::string("KSStatsClient::CWebMinigameList::fromTXmlRpcValue() - Incorrect xmlrpc value"));
    XmlRpc::forEachItem(value, [&](const XmlRpcValue& item) { push_back(CWebMinigame(item)); });
}

XmlRpcValue CWebMinigameList::toXmlRpcValue() const
{
    return XmlRpc::arrayOf(*this);
}

} // namespace KSStatsClient
