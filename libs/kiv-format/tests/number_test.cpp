/*
 * Checks format_decimal on ties, signs, non-finite values and under a process locale that writes a
 * decimal comma.
 */
#include "kiv/format/number.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

namespace kiv::format {
namespace {

TEST(FormatDecimal, RoundsTheExactValueAndUsesTheGivenMark) {
    struct Case {
        double value;
        int decimals;
        char separator;
        const char* want;
    };
    // 12.25 is exact in binary, so it is a true tie. NaN and infinity print as zero, with as many
    // decimals as were asked for.
    const Case cases[] = {
        {12.25, 1, '.', "12.2"},   // an exact tie goes to even
        {12.35, 1, '.', "12.3"},   // 12.35 is stored just below the tie
        {0.125, 2, ',', "0,12"},
        {-0.05, 1, ',', "-0,1"},   // stored just above 0.05 in magnitude
        {3.0, 0, '.', "3"},
        {std::numeric_limits<double>::quiet_NaN(), 1, '.', "0.0"},
        {std::numeric_limits<double>::infinity(), 2, ',', "0,00"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_decimal(c.value, c.decimals, c.separator), c.want) << c.want;
}

TEST(FormatDecimal, IgnoresTheProcessLocale) {
    // Which names exist depends on the machine, so the first one that setlocale accepts is used.
    const char* locales[] = {"fr_FR.UTF-8", "de_DE.UTF-8", "fr_FR", "de_DE"};
    const char* set = nullptr;
    for (const char* l : locales)
        if ((set = std::setlocale(LC_NUMERIC, l)) != nullptr) break;
    if (set == nullptr) GTEST_SKIP() << "no locale with a decimal comma on this machine";
    EXPECT_EQ(format_decimal(3.5, 1), "3.5");
    // setlocale acts on the whole process, so the C locale is put back for the tests that run
    // afterwards.
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace
}  // namespace kiv::format
