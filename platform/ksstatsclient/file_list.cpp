/*
 * Converts a file list between memory and its XML-RPC array, and prints it as text. Reader and
 * writer share one fixed item order, base URL, hash function text, entries, so a change to one
 * must be made in the other.
 */
#include "platform/ksstatsclient/file_list.h"

#include <ostream>

#include "platform/ksstatsclient/exception.h"
#include "platform/ksstatsclient/xml_rpc_values.h"

namespace KSStatsClient
{

void SFileList::fromXmlRpcValue(const XmlRpcValue& value)
{
    // Emptied first because the entries are appended below; a reused object would otherwise mix
    // old and new files.
    files.clear();
    if (!XmlRpc::isArrayOf(value, {XMLRPC_TYPE_STRING, XMLRPC_TYPE_STRING, XMLRPC_TYPE_ARRAY}))
        throw CException(CException::EEC_MALFORMED,
                         std::string("KSStatsClient::SFileList::fromTXmlRpcValue() - Incorrect xmlrpc value"));
    base_url = XmlRpc::stringAt(value, 0);
    hash_function = KSCommon::hashFunctionFromString(XmlRpc::stringAt(value, 1));
    // The SFile is built before push_back runs, so an entry that throws is never added.
    XmlRpc::forEachItem(XmlRpc::arrayItem(value, 2), [&](const XmlRpcValue& item) { files.push_back(SFile(item)); });
}

XmlRpcValue SFileList::toXmlRpcValue() const
{
    return XmlRpc::makeArray({XmlRpc::makeString(base_url),
                              XmlRpc::makeString(KSCommon::hashFunctionToString(hash_function)),
                              XmlRpc::arrayOf(files)});
}

std::ostream& operator<<(std::ostream& out, const SFileList& list)
{
    out << "{" << std::endl;
    out << "\tbase_url = " << list.base_url << std::endl;
    out << "\thash_function = " << KSCommon::hashFunctionToString(list.hash_function) << std::endl;
    for (const SFile& file : list.files)
        out << file << std::endl;
    return out << "}";
}

} // namespace KSStatsClient
