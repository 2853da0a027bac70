/*
 * Reads a file list entry from a four-element XML-RPC array, writes it back and prints it. Both
 * conversions use the same element order, so a change to one has to be made in the other.
 */
#include "platform/ksstatsclient/file.h"

#include <ostream>

#include "platform/ksstatsclient/exception.h"
#include "platform/ksstatsclient/xml_rpc_values.h"

namespace KSStatsClient
{

SFile::SFile(const XmlRpcValue& value)
{
    // A malformed value throws out of the constructor, so no half-read entry comes into being.
    fromXmlRpcValue(value);
}

void SFile::fromXmlRpcValue(const XmlRpcValue& value)
{
    // Reset before the shape check, so that an object read a second time does not keep its
    // previous entry when the new value is refused.
    path.clear();
    url.clear();
    hash.clear();
    size = 0;
    if (!XmlRpc::isArrayOf(value, {XMLRPC_TYPE_STRING, XMLRPC_TYPE_STRING, XMLRPC_TYPE_STRING, XMLRPC_TYPE_INT}))
        throw CException(CException::EEC_MALFORMED,
                         std::string("KSStatsClient::SFile::fromTXmlRpcValue() - Incorrect xmlrpc value"));
    path = XmlRpc::stringAt(value, 0);
    url = XmlRpc::stringAt(value, 1);
    hash = XmlRpc::stringAt(value, 2);
    size = XmlRpc::intAt(value, 3);
}

XmlRpcValue SFile::toXmlRpcValue() const
{
    return XmlRpc::makeArray(
        {XmlRpc::makeString(path), XmlRpc::makeString(url), XmlRpc::makeString(hash), XmlRpc::makeInt(size)});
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
