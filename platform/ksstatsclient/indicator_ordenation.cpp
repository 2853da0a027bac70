/*
 * Keeps the sort keys of a query in order and looks them up by indicator name through the vector
 * wrapper it inherits. Reading rebuilds the whole list, while addUniqueValue and remove edit
 * single keys.
 */
#include "platform/ksstatsclient/indicator_ordenation.h"

#include "platform/ksstatsclient/exception.h"
#include "platform/ksstatsclient/xml_rpc_values.h"

namespace KSStatsClient
{

void CIndicatorOrdenation::fromXmlRpcValue(const XmlRpcValue& value)
{
    clear();
    if (!XmlRpc::isArray(value))
        throw CException(
            CException::EEC_MALFORMED,
            std::string("KSStatsClient::CIndicatorOrdenation::fromTXmlRpcValue() - Incorrect xmlrpc value"));
    XmlRpc::forEachItem(value, [&](const XmlRpcValue& item) { push_back(COrdenationPair(item)); });
}

XmlRpcValue CIndicatorOrdenation::toXmlRpcValue() const
{
    return XmlRpc::arrayOf(*this);
}

CIndicatorOrdenation::iterator CIndicatorOrdenation::findByIndicatorName(const std::string& name)
{
    return findIndicator(name);
}

CIndicatorOrdenation::const_iterator CIndicatorOrdenation::findByIndicatorName(const std::string& name) const
{
    return findIndicator(name);
}

void CIndicatorOrdenation::addUniqueValue(const COrdenationPair& pair)
{
    // A key already present keeps its place, and so its priority in the sort; only its mode
    // changes, and the info and types stored with its indicator are kept.
    iterator present = findByIndicatorName(pair.getIndicator().getName());
    if (present != end())
        present->setOrderMode(pair.getOrderMode());
    else
        push_back(pair);
}

bool CIndicatorOrdenation::remove(const std::string& name)
{
    return eraseIndicator(name);
}

bool CIndicatorOrdenation::remove(const CIndicator& indicator)
{
    // Only the name is compared, so an indicator with other info or types still removes the key.
    return remove(indicator.getName());
}

} // namespace KSStatsClient
