/*
 * Runs KSCommon::readDecimal over a table of texts. The whole text has to be one finite decimal
 * number: spaces, hex, a comma, an exponent without digits and values too large for a double are
 * refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/kscommon/decimal.h"

namespace
{

TEST(Decimal, ReadsDecimalNumbersAndNothingElse)
{
    const struct {
        // A std::string keeps the embedded zero of the last row; as a C string it would end after
        // "1" and be read.
        std::string text;
        bool read;
        double value;
    } rows[] = {
        {"12", true, 12.0},
        {"-2.5", true, -2.5},
        {"+.5", true, 0.5},
        {"5.", true, 5.0},
        {"1E3", true, 1000.0},
        {"1e-2", true, 0.01},
        {"", false, 0.0},
        {".", false, 0.0},
        {"1e", false, 0.0},
        {"0x64", false, 0.0},
        {"0x1p8", false, 0.0},
        {"inf", false, 0.0},
        {"nan", false, 0.0},
        {"1e999", false, 0.0},
        {" 1", false, 0.0},
        {"1 ", false, 0.0},
        {"1,5", false, 0.0},
        {std::string("1\0"
                     "2",
                     3),
         false, 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        double value = -7.0;
        EXPECT_EQ(row.read, KSCommon::readDecimal(row.text, value));
        EXPECT_EQ(row.read ? row.value : -7.0, value) << "left alone when not read";
    }
}

} // namespace
