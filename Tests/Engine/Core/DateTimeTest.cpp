/*
 * Pins FDateTime to known instants: calendar parts, ticks counted from 1 January of year 1, Unix
 * time, ISO 8601 text in both directions, and sums with FTimespan.
 */
#include "Engine/Core/DateTime.h"
#include "Engine/Core/PlatformTime.h"

#include <gtest/gtest.h>

TEST(DateTime, ComponentsAndUnixTime)
{
    const FDateTime Time(2026, 12, 18, 19, 52, 22, 45);
    EXPECT_EQ(Time.GetYear(), 2026);
    EXPECT_EQ(Time.GetMonth(), 12);
    EXPECT_EQ(Time.GetDay(), 18);
    EXPECT_EQ(Time.GetHour(), 19);
    EXPECT_EQ(Time.GetMinute(), 52);
    EXPECT_EQ(Time.GetSecond(), 22);
    EXPECT_EQ(Time.GetMillisecond(), 45);
    EXPECT_EQ(Time.GetDayOfWeek(), EDayOfWeek::Friday);
    // 334 days come before December in a common year, plus 18 makes 352.
    EXPECT_EQ(Time.GetDayOfYear(), 352);
    EXPECT_EQ(Time.ToUnixMilliseconds(), 1797623542045LL);
    EXPECT_EQ(FDateTime::FromUnixMilliseconds(1797623542045LL), Time);
    EXPECT_EQ(FDateTime(1970, 1, 1).GetTicks(), FDateTime::UnixEpochTicks);
    EXPECT_EQ(FDateTime(1, 1, 1).GetTicks(), 0);
    EXPECT_EQ(FDateTime(2024, 2, 29).GetDayOfYear(), 60);
    EXPECT_EQ(FDateTime(2023, 2, 29).GetTicks(), 0); // no such day
    EXPECT_EQ(Time.ToString(), "2026.12.18-19.52.22");
}

TEST(DateTime, Iso8601RoundTrip)
{
    const FDateTime Time(2026, 12, 18, 19, 52, 22, 45);
    EXPECT_EQ(Time.ToIso8601(), "2026-12-18T19:52:22.045Z");
    FDateTime Parsed;
    ASSERT_TRUE(FDateTime::ParseIso8601(Time.ToIso8601(), Parsed));
    EXPECT_EQ(Parsed, Time);

    struct FCase { const char* In; const char* Out; };
    // Digits past the milliseconds are cut in the printed text, not rounded: .0456789 gives .045.
    // An offset is taken off to reach UTC, so 23:30 at -01:00 becomes 00:30 on the next day, here
    // in the next year.
    const FCase Good[] = {
        {"2026-12-18", "2026-12-18T00:00:00.000Z"},
        {"2026-12-18T19:52", "2026-12-18T19:52:00.000Z"},
        {"2026-12-18T19:52:22.0456789Z", "2026-12-18T19:52:22.045Z"},
        {"2026-12-18T21:52:22+02:00", "2026-12-18T19:52:22.000Z"},
        {"2026-12-31T23:30:00-01:00", "2027-01-01T00:30:00.000Z"},
    };
    for (const FCase& Case : Good)
    {
        FDateTime Out;
        ASSERT_TRUE(FDateTime::ParseIso8601(Case.In, Out)) << Case.In;
        EXPECT_EQ(Out.ToIso8601(), Case.Out) << Case.In;
    }
    // Among the reasons to refuse: a month or day that does not exist, hour 24, a point without
    // digits, text after the Z, a two-digit year, and an hour without minutes.
    const char* Bad[] = {"", "2026-13-01", "2026-02-30", "2026-12-18T24:00:00", "2026-12-18T19:52:22.Z",
                         "2026-12-18T19:52:22Zjunk", "26-12-18", "2026-12-18T19"};
    for (const char* In : Bad)
    {
        // Starts at 5 ticks, so a failed parse that wrote to Out would show.
        FDateTime Out(5);
        EXPECT_FALSE(FDateTime::ParseIso8601(In, Out)) << In;
        EXPECT_EQ(Out.GetTicks(), 5) << In;
    }
}

TEST(DateTime, Arithmetic)
{
    const FDateTime Start(2026, 12, 31, 23, 59, 30);
    // 30 s plus 45.5 s is 75.5 s, which passes midnight and the year's end by 15.5 s.
    const FDateTime Later = Start + FTimespan::FromSeconds(45.5);
    EXPECT_EQ(Later.ToIso8601(), "2027-01-01T00:00:15.500Z");
    EXPECT_DOUBLE_EQ((Later - Start).GetTotalSeconds(), 45.5);
    EXPECT_LT(Start, Later);
    EXPECT_EQ(Later - FTimespan::FromSeconds(45.5), Start);

    const FDateTime Now = FDateTime::UtcNow();
    EXPECT_GE(Now.GetYear(), 2024);
    const double T0 = FPlatformTime::Seconds();
    // Two readings may be equal, hence not strictly greater.
    EXPECT_GE(FPlatformTime::Seconds(), T0);
}
