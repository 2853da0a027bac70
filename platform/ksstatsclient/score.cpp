#include "platform/ksstatsclient/score.h"

#include <ostream>

#include "platform/ksstatsclient/exception.h"
#include "platform/ksstatsclient/xml_rpc_values.h"

namespace KSStatsClient
{

void CScore::fromXmlRpcValue(const XmlRpcValue& value)
{
    clear();
    if (!XmlRpc::isArray(value))
        throw CException(CException::EEC_MALFORMED,
                         std::string("KSStatsClient::CScore::fromTXmlRpcValue() - Incorrect xmlrpc value"));
    readValues(value);
}

void CScore::readValues(const XmlRpcValue& values)
{
    clear();
    for (size_t i = 0, n = XmlRpc::arraySize(values); i < n; ++i)
        addUniqueValue(CValue(XmlRpc::arrayItem(values, i)));
}

XmlRpcValue CScore::toXmlRpcValue() const
{
    XmlRpcValue array = XmlRpc::makeArray();
    for (const CValue& value : *this)
        XmlRpc::append(array, value.toXmlRpcValue());
    return array;
}

CScore::iterator CScore::findByIndicatorName(const std::string& name)
{
    return findIndicator(name);
}

CScore::const_iterator CScore::findByIndicatorName(const std::string& name) const
{
    return findIndicator(name);
}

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
