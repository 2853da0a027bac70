// The text form of a score ("stats.xml"): any bytes either read, are left
// alone, or throw the statistics client's own exception; a score that was
// read is written again and reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/ksstatsclient/exception.h"
#include "platform/ksstatsclient/score.h"

namespace
{

std::string describe(const KSStatsClient::CScore& score)
{
    std::string text;
    for (const KSStatsClient::CValue& value : score)
        text += value.getIndicator().getName() + '\0' + std::to_string(value.getValueInteger()) + '\0' +
                std::to_string(value.getValueFloat()) + '\0';
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KSStatsClient::CScore score;
    score.push_back(KSStatsClient::CValue("", 1, 0.0, KSStatsClient::CIndicator("untouched")));
    try {
        score.fromXmlString(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const KSStatsClient::CException&) {
        return 0;
    }
    const std::string text = score.toXmlString();
    if (text.empty())
        return 0; // texts the writer refuses
    KSStatsClient::CScore back;
    try {
        back.fromXmlString(text);
    } catch (const KSStatsClient::CException&) {
        std::abort(); // the writer made a text of the wrong shape
    }
    if (describe(back) != describe(score))
        std::abort();
    return 0;
}
