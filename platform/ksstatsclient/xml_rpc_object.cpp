/*
 * Carries a wire object to and from XML text through its two virtual conversions. Writing
 * serialises the result of toXmlRpcValue; reading lifts the value element out of the text, builds
 * a complete response document around it, has that parsed and hands the result to fromXmlRpcValue,
 * so both directions share one description of the fields.
 */
#include "platform/ksstatsclient/xml_rpc_object.h"

#include <tinyxml.h>

#include "platform/kscommon/xml_text.h"
#include "platform/ksstatsclient/exception.h"
#include "platform/ksstatsclient/xml_rpc_values.h"

namespace KSStatsClient
{

std::string IXmlRpcObject::toXmlString() const
{
    std::string text;
    try {
        if (!XmlRpc::serializeValue(toXmlRpcValue(), text))
            return std::string();
    } catch (const CException&) {
        return std::string(); // a value the library refuses
    } catch (const std::string&) {
        return std::string(); // an enumeration without a text form
    }
    return text;
}

void IXmlRpcObject::fromXmlString(const std::string& text)
{
    TiXmlDocument document;
    if (!KSCommon::parseXml(text, document))
        return;
    const TiXmlElement* value = document.FirstChildElement("value");
    if (value == nullptr)
        return;

    // The XML-RPC parser reads whole responses only: wrap the value in one.
    TiXmlDocument response;
    response.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    TiXmlElement* param = new TiXmlElement("param");
    // InsertEndChild stores a copy, so the original element stays with document. LinkEndChild
    // takes over the pointer it is given, so response frees the nodes made with new.
    param->InsertEndChild(*value);
    TiXmlElement* params = new TiXmlElement("params");
    params->LinkEndChild(param);
    TiXmlElement* root = new TiXmlElement("methodResponse");
    root->LinkEndChild(params);
    response.LinkEndChild(root);

    TiXmlPrinter printer;
    printer.SetIndent("    ");
    printer.SetLineBreak("\n");
    response.Accept(&printer);

    XmlRpcValue parsed;
    if (!XmlRpc::parseResponseValue(printer.Str(), parsed))
        return;
    fromXmlRpcValue(parsed);
}

} // namespace KSStatsClient
