#pragma once
// FDateTime: a calendar date and time of day, held as 100-nanosecond ticks since midnight at
// the start of 0001-01-01 in the proleptic Gregorian calendar. Years 1 to 9999 are valid.
// Whether a value is UTC or local time is the caller's knowledge; UtcNow and file time stamps
// are UTC, Now is local. A plain value; any thread may use it.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Timespan.h"

enum class EDayOfWeek : uint8
{
    Monday,
    Tuesday,
    Wednesday,
    Thursday,
    Friday,
    Saturday,
    Sunday,
};

class FDateTime
{
public:
    /// Ticks at 1970-01-01T00:00:00.
    static constexpr int64 UnixEpochTicks = 621'355'968'000'000'000LL;

    constexpr FDateTime() = default;
    constexpr explicit FDateTime(int64 InTicks) : Ticks(InTicks) {}
    /// From components; invalid components (see Validate) give 0001-01-01T00:00:00.
    FDateTime(int32 Year, int32 Month, int32 Day, int32 Hour = 0, int32 Minute = 0, int32 Second = 0,
              int32 Millisecond = 0);

    static FDateTime UtcNow();
    /// The local wall-clock time (as the operating system's time zone sees it).
    static FDateTime Now();
    static FDateTime FromUnixTimestamp(int64 Seconds) { return FDateTime(UnixEpochTicks + Seconds * FTimespan::TicksPerSecond); }
    static FDateTime FromUnixMilliseconds(int64 Millis) { return FDateTime(UnixEpochTicks + Millis * FTimespan::TicksPerMillisecond); }
    static FDateTime MinValue() { return FDateTime(0); }
    static FDateTime MaxValue();

    static bool Validate(int32 Year, int32 Month, int32 Day, int32 Hour, int32 Minute, int32 Second, int32 Millisecond);
    static bool IsLeapYear(int32 Year);
    static int32 DaysInMonth(int32 Year, int32 Month);

    constexpr int64 GetTicks() const { return Ticks; }
    int64 ToUnixTimestamp() const;
    int64 ToUnixMilliseconds() const;

    void GetDate(int32& OutYear, int32& OutMonth, int32& OutDay) const;
    int32 GetYear() const;
    int32 GetMonth() const;
    int32 GetDay() const;
    int32 GetHour() const;
    int32 GetMinute() const;
    int32 GetSecond() const;
    int32 GetMillisecond() const;
    EDayOfWeek GetDayOfWeek() const;
    /// 1 for January 1st.
    int32 GetDayOfYear() const;
    /// Midnight of the same day.
    FDateTime GetDate() const;
    FTimespan GetTimeOfDay() const;

    /// "2026-12-18T19:52:22.045Z": always milliseconds and a Z (the value is taken as UTC).
    FString ToIso8601() const;
    /// Reads "YYYY-MM-DD", optionally followed by "THH:MM" or "THH:MM:SS" with an optional
    /// fraction of any length, then optionally "Z" or an offset "+HH:MM"/"-HH:MM" (the result is
    /// moved to UTC). Anything else, or an out-of-range field, returns false and leaves Out unchanged.
    static bool ParseIso8601(FStringView Text, FDateTime& Out);
    /// "2026.12.18-19.52.22": the form used in file names and log lines.
    FString ToString() const;
    /// strftime-like: %Y year, %m month, %d day, %H hour, %M minute, %S second, %s millisecond
    /// (3 digits), %% a percent sign; other characters are copied.
    FString ToString(FStringView Format) const;

    FDateTime operator+(FTimespan Span) const { return FDateTime(Ticks + Span.GetTicks()); }
    FDateTime operator-(FTimespan Span) const { return FDateTime(Ticks - Span.GetTicks()); }
    FTimespan operator-(FDateTime Other) const { return FTimespan(Ticks - Other.Ticks); }
    FDateTime& operator+=(FTimespan Span) { Ticks += Span.GetTicks(); return *this; }
    FDateTime& operator-=(FTimespan Span) { Ticks -= Span.GetTicks(); return *this; }
    constexpr auto operator<=>(const FDateTime&) const = default;

private:
    int64 Ticks = 0;
};
