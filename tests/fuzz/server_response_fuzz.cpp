// Host data: any bytes, read as a server response for any method (the first
// byte picks it) and as a request call, either read or are refused with the
// statistics client's own failures; what was read holds finite real numbers
// only, and is written again and reads back the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/ksstatsclient/exception.h"
#include "platform/ksstatsclient/server_request.h"
#include "platform/ksstatsclient/server_response.h"
#include "platform/ksstatsclient/xml_rpc_values.h"

namespace
{

std::string wireText(const XmlRpcValue& value)
{
    std::string text;
    KSStatsClient::XmlRpc::serializeValue(value, text);
    return text;
}

bool allFinite(const XmlRpcValue& value)
{
    if (value.getType() == XMLRPC_TYPE_DOUBLE)
        return std::isfinite(KSStatsClient::XmlRpc::readDouble(value));
    bool finite = true;
    KSStatsClient::XmlRpc::forEachItem(value, [&](const XmlRpcValue& item) { finite = finite && allFinite(item); });
    return finite;
}

void checkResponse(const std::string& text, KSStatsClient::CProtocol::ERemoteMethod method)
{
    KSStatsClient::CServerResponse response(KSStatsClient::CProtocol::ERM_UNKNOWN);
    response.fromXmlString(text, method); // never throws
    try {
        response.testData();
    } catch (const KSStatsClient::CException&) {
    }
    if (response.getResultState().getErrorCode() != KSStatsClient::CException::EEC_SUCCESS)
        return;
    const std::string written = response.toXmlString();
    if (written.empty())
        return; // a value the writer refuses
    KSStatsClient::CServerResponse back(KSStatsClient::CProtocol::ERM_UNKNOWN);
    back.fromXmlString(written, method);
    if (back.getResultState().getErrorCode() != KSStatsClient::CException::EEC_SUCCESS)
        std::abort();
}

void checkRequest(const std::string& text)
{
    KSStatsClient::CServerRequest request;
    request.fromXmlString(text); // never throws
    if (request.getRemoteMethod() == KSStatsClient::CProtocol::ERM_UNKNOWN)
        return;
    if (!allFinite(request.getParamList()))
        std::abort();
    const std::string written = request.toXmlString();
    if (written.empty())
        return;
    KSStatsClient::CServerRequest back;
    back.fromXmlString(written);
    if (back.getRemoteMethod() != request.getRemoteMethod() ||
        wireText(back.getParamList()) != wireText(request.getParamList()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const auto method = static_cast<KSStatsClient::CProtocol::ERemoteMethod>(data[0] % 14);
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    checkResponse(text, method);
    checkRequest(text);
    return 0;
}
