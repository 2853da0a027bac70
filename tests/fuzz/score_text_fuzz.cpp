// The text form of a score ("stats.xml"): any bytes either read, are left
// alone, or throw the statistics client's own exception; a score that was
// read is written again and reads back the same, real numbers bit for bit.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ksstatsclient/exception.h"
#include "platform/ksstatsclient/score.h"

namespace
{

// Also tells -0 from 0; no score holds NaN.
bool sameReal(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameScore(const KSStatsClient::CScore& a, const KSStatsClient::CScore& b)
{
    if (a.size() != b.size())
        return false;
    for (unsigned int i = 0; i < a.size(); ++i) {
        if (a[i].getIndicator().getName() != b[i].getIndicator().getName() ||
            a[i].getIndicator().getState() != b[i].getIndicator().getState() ||
            a[i].getValueInteger() != b[i].getValueInteger() || !std::isfinite(a[i].getValueFloat()) ||
            !sameReal(a[i].getValueFloat(), b[i].getValueFloat()))
            return false;
    }
    return true;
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
    if (!sameScore(score, back))
        std::abort();
    return 0;
}
