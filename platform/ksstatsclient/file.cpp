#include "platform/ksstatsclient/file.h"

#include <ostream>

#include "platform/ksstatsclient/exception.h"
#include "platform/ksstatsclient/xml_rpc_values.h"

namespace KSStatsClient
{

SFile::SFile(const XmlRpcValue& value)
{
    fromXmlRpcValue(value);
}

void SFile::fromXmlRpcValue(const XmlRpcValue& value)
{
    path.clear();
    url.clear();
    hash.clear();
    size = 0;
    if (!XmlRpc::isArrayOf(value, {XMLRPC_TYPE_STRING, XMLRPC_TYPE_STRING, XMLRPC_TYPE_STRING, XMLRPC_TYPE_INT}))
        throw CException(CException::EEC_MALFORMED,
                         std::string("KSStatsClient::SFile::fromTXmlRpcValue() - Incorrect xmlrpc value"));
    path = XmlRpc::readString(XmlRpc::arrayItem(value, 0));
    url = XmlRpc::readString(XmlRpc::arrayItem(value, 1));
    hash = XmlRpc::readString(XmlRpc::arrayItem(value, 2));
    size = XmlRpc::readInt(XmlRpc::arrayItem(value, 3));
}

XmlRpcValue SFile::toXmlRpcValue() const
{
    XmlRpcValue array = XmlRpc::makeArray();
    XmlRpc::append(array, XmlRpc::makeString(path));
    XmlRpc::append(array, XmlRpc::makeString(url));
    XmlRpc::append(array, XmlRpc::makeString(hash));
    XmlRpc::append(array, XmlRpc::makeInt(size));
    return array;
}

std::ostream& operator<<(std::ostream& out, const SFile& file)
{
    out << "\t{" << std::endl;
    out << "\t\tpath = " << file.path << std::endl;
    out << "\t\turl = " << file.url << std::endl;
    out << "\t\thash = " << file.hash << std::endl;
    out << "\t\tsize = " << file.size << std::endl;
    return out << "\t}";
}

} // namespace KSStatsClient
