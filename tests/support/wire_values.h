#pragma once

#include <initializer_list>
#include <string>

#include <XmlRpcCpp.h>

#include "platform/kscommon/binary_data.h"
#include "platform/ksstatsclient/exception.h"
#include "platform/ksstatsclient/score.h"
#include "platform/ksstatsclient/server_request.h"
#include "platform/ksstatsclient/xml_rpc_values.h"

namespace zvtest
{

// An XML-RPC value written as C++: scalars convert, braces make an array.
// W{"name", 7, 0.5, W{}} is ["name", 7, 0.5, []].
struct W {
    XmlRpcValue value;

    W(const char* text) : value(KSStatsClient::XmlRpc::makeString(text)) {}
    W(const std::string& text) : value(KSStatsClient::XmlRpc::makeString(text)) {}
    W(int number) : value(KSStatsClient::XmlRpc::makeInt(number)) {}
    W(double number) : value(KSStatsClient::XmlRpc::makeDouble(number)) {}
    W(const XmlRpcValue& other) : value(other) {}
    W(std::initializer_list<W> items) : value(KSStatsClient::XmlRpc::makeArray())
    {
        for (const W& item : items)
            KSStatsClient::XmlRpc::append(value, item.value);
    }

    operator const XmlRpcValue&() const { return value; }
};

inline W base64Item(const std::string& bytes)
{
    return W(KSStatsClient::XmlRpc::makeBase64(KSCommon::CBinaryData(bytes, true)));
}

inline W structItem()
{
    return W(XmlRpcValue::makeStruct());
}

// The library's text of a value, to compare two values.
inline std::string wireText(const XmlRpcValue& value)
{
    std::string text;
    KSStatsClient::XmlRpc::serializeValue(value, text);
    return text;
}

// The score a statistics request carries after the minigame's hash.
inline KSStatsClient::CScore requestScore(const KSStatsClient::CServerRequest& request)
{
    KSStatsClient::CScore score;
    score.fromXmlString(wireText(KSStatsClient::XmlRpc::arrayItem(request.getParamList(), 1)));
    return score;
}

// "code message" of the KSStatsClient::CException that action throws, or "no exception".
template <typename Action> std::string thrownStatsError(Action action)
{
    try {
        action();
    } catch (const KSStatsClient::CException& e) {
        return std::to_string(e.getErrorCode()) + " " + e.getMessage();
    }
    return "no exception";
}

} // namespace zvtest
