/*
 * Checks that cent amounts become dollar text with the sign before the $, commas between thousands
 * and cents padded to two digits.
 */
#include "Zorvane/UI/ZorvMoneyText.h"

#include <gtest/gtest.h>

#include <climits>

TEST(ZorvMoneyText, FormatsCentsAsDollarsWithThousandsCommas)
{
    struct FCase
    {
        int64 Cents;
        const char* WithCents;
        const char* Without;
    };
    const FCase Cases[] = {
        {0, "$0.00", "$0"},
        {5, "$0.05", "$0"},
        {99, "$0.99", "$0"},
        {100, "$1.00", "$1"},
        {123456, "$1,234.56", "$1,234"},
        {-250, "-$2.50", "-$2"},
        {99900, "$999.00", "$999"},
        {100000, "$1,000.00", "$1,000"},
        {-123456789, "-$1,234,567.89", "-$1,234,567"},
        // The HUD's "no balance seen yet" mark must format, not overflow.
        {INT64_MIN, "-$92,233,720,368,547,758.08", "-$92,233,720,368,547,758"},
        {INT64_MAX, "$92,233,720,368,547,758.07", "$92,233,720,368,547,758"},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(ZorvUI::FormatMoney(C.Cents, true), C.WithCents) << C.Cents;
        // Leaving out the cents cuts toward zero instead of rounding: 99 gives $0 and -250 gives
        // -$2. INT64_MIN has no positive int64 counterpart, so its magnitude cannot come from
        // plain negation.
        EXPECT_EQ(ZorvUI::FormatMoney(C.Cents, false), C.Without) << C.Cents;
    }
}
