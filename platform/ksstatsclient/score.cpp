/*
 * Turns a list of values into an XML-RPC array and back, and prints it. Reading passes each item
 * through addUniqueValue, so a list read from the wire holds one value per indicator name. The
 * lookups and the erasure rest on the base wrapper's search, which takes the first match in list
 * order.
 */
#include "platform/ksstatsclient/score.h"

#include <ostream>

#include "platform/ksstatsclient/exception.h"
#include "platform/ksstatsclient/xml_rpc_values.h"

namespace KSStatsClient
{

void CScore::fromXmlRpcValue(const XmlRpcValue& value)
{
    // The list is emptied before the shape test, so a non-array throws with no old values left
    // behind.
    clear();
    if (!XmlRpc::isArray(value))
        throw CException(CException::EEC_MALFORMED,
                         std::string("KSStatsClient::CScore::fromTXmlRpcValue() - Incorrect xmlrpc value"));
    readValues(value);
}

void CScore::readValues(const XmlRpcValue& values)
{
    clear();
    XmlRpc::forEachItem(values, [&](const XmlRpcValue& item) { addUniqueValue(CValue(item)); });
}

XmlRpcValue CScore::toXmlRpcValue() const
{
    return XmlRpc::arrayOf(*this);
}

CScore::iterator CScore::findByIndicatorName(const std::string& name)
{
    return findIndicator(name);
}

CScore::const_iterator CScore::findByIndicatorName(const std::string& name) const
{
    return findIndicator(name);
}

// Adding names a, b, a leaves two values: the second a in the first place, then b.
void CScore::addUniqueValue(const CValue& value)
{
    iterator present = findByIndicatorName(value.getIndicator().getName());
    if (present != end())
        *present = value;
    else
        push_back(value);
}

bool CScore::removeValue(const std::string& name)
{
    return eraseIndicator(name);
}

std::ostream& operator<<(std::ostream& out, const CScore& score)
{
    out << "{" << std::endl;
    for (const CValue& value : score)
        out << "\t" << value.getIndicator() << " : " << value << std::endl;
    return out << "}" << std::endl;
}

} // namespace KSStatsClient
