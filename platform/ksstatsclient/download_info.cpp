/*
 * Builds, reads, writes and prints the ticket a download works from. Reading resets the local
 * fields and makes full_filename the bare filename, so a caller that wants the file in a directory
 * calls concatDirectoryToFilename after fromXmlRpcValue, not before.
 */
#include "platform/ksstatsclient/download_info.h"

#include <iostream>

#include "platform/ksstatsclient/exception.h"
#include "platform/ksstatsclient/xml_rpc_values.h"

namespace KSStatsClient
{

SDownloadInfo::SDownloadInfo() : state(EDS_IDLE), size(0), byte_offset(0), hash_function(KSCommon::EHF_NONE) {}

SDownloadInfo::SDownloadInfo(const std::string& url, const std::string& filename, const std::string& directory,
                             uint32_t size, KSCommon::EHashFunction hashFunction, const std::string& hash)
    : state(EDS_IDLE), filename(filename), url(url), size(size), byte_offset(0), hash_function(hashFunction), hash(hash)
{
    // Reads the member filename, which the initializer list has already set by now.
    concatDirectoryToFilename(directory, '/');
}

void SDownloadInfo::concatDirectoryToFilename(const std::string& directory, char separator)
{
    // The empty case is tested first because back() is undefined on an empty string. With
    // separator '/', both "a/b" and "a/b/" combined with "c.bin" give "a/b/c.bin".
    if (directory.empty())
        full_filename = filename;
    else if (directory.back() == separator)
        full_filename = directory + filename;
    else
        full_filename = directory + separator + filename;
}

void SDownloadInfo::fromXmlRpcValue(const XmlRpcValue& value)
{
    if (!XmlRpc::isArrayOf(
            value, {XMLRPC_TYPE_STRING, XMLRPC_TYPE_STRING, XMLRPC_TYPE_INT, XMLRPC_TYPE_STRING, XMLRPC_TYPE_STRING}))
        throw CException(CException::EEC_MALFORMED,
                         std::string("KSStatsClient::SDownloadInfo::fromTXmlRpcValue() - Incorrect xmlrpc value"));
    state = EDS_IDLE;
    error_message.clear();
    filename = XmlRpc::stringAt(value, 0);
    full_filename = filename;
    url = XmlRpc::stringAt(value, 1);
    // An XML-RPC integer is signed, so a size of 2^31 or more travels as a negative number and the
    // cast restores it: -1 becomes 4294967295. toXmlRpcValue makes the opposite cast.
    size = static_cast<uint32_t>(XmlRpc::intAt(value, 2));
    // A reused ticket must not resume the new file at the position reached in the previous one.
    byte_offset = 0;
    hash_function = KSCommon::hashFunctionFromString(XmlRpc::stringAt(value, 3));
    hash = XmlRpc::stringAt(value, 4);
}

XmlRpcValue SDownloadInfo::toXmlRpcValue() const
{
    return XmlRpc::makeArray(
        {XmlRpc::makeString(filename), XmlRpc::makeString(url), XmlRpc::makeInt(static_cast<int>(size)),
         XmlRpc::makeString(KSCommon::hashFunctionToString(hash_function)), XmlRpc::makeString(hash)});
}

void SDownloadInfo::debug() const
{
    std::cout << "state: " << state << std::endl;
    std::cout << "error_message: " << error_message << std::endl;
    std::cout << "filename: " << filename << std::endl;
    std::cout << "full_filename: " << full_filename << std::endl;
    std::cout << "url: " << url << std::endl;
    std::cout << "size: " << size << std::endl;
    std::cout << "byte_offset: " << byte_offset << std::endl;
    std::cout << "hash_function: " << hash_function << " (" << KSCommon::hashFunctionToString(hash_function) << ")"
              << std::endl;
    std::cout << "hash: " << hash << std::endl;
}

} // namespace KSStatsClient
