/*
 * Converts between calendar fields, text and a single count of 100-nanosecond ticks since
 * 0001-01-01. Two helpers translate dates to and from day numbers relative to 1970, and a constant
 * shifts these to the year 1 origin that the ticks use. The getters derive their field from the
 * ticks on each call, with floor division so that values before an origin still round downwards.
 * Parsing consumes a shrinking text view, checks the fields and only then builds a value through
 * the same constructor.
 */
#include "Engine/Core/DateTime.h"

#include "Engine/Core/StringUtil.h"

#include <ctime>

namespace
{
// Days from 0001-01-01 to 1970-01-01.
constexpr int64 DaysToUnixEpoch = 719'162;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil algorithms).
int64 DaysFromCivil(int64 Y, int64 M, int64 D)
{
    // Counts years from March, so January and February belong to the year before and a leap day
    // comes last.
    Y -= M <= 2 ? 1 : 0;
    // An era is 400 years, or 146097 days, after which the calendar repeats. The adjustment makes
    // the division round down for negative years.
    const int64 Era = (Y >= 0 ? Y : Y - 399) / 400;
    const int64 YearOfEra = Y - Era * 400;
    // The 153/5 term gives the days before a month counted from March, following the 31 and 30 day
    // pattern. For 1970-01-01 the month index is 10, which gives day 306 of year 1969.
    const int64 DayOfYear = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
    const int64 DayOfEra = YearOfEra * 365 + YearOfEra / 4 - YearOfEra / 100 + DayOfYear;
    return Era * 146097 + DayOfEra - 719468;
}

// The inverse of DaysFromCivil. Day 0 becomes 719468, which is era 4 and day 135080 in it, then
// year 369 and day 306, and so 1970-01-01.
void CivilFromDays(int64 Z, int32& OutY, int32& OutM, int32& OutD)
{
    Z += 719468;
    const int64 Era = (Z >= 0 ? Z : Z - 146096) / 146097;
    const int64 DayOfEra = Z - Era * 146097;
    // Takes out the leap days before dividing by 365, so that the last day of a leap year doesn't
    // spill into the next year.
    const int64 YearOfEra = (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
    const int64 DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
    const int64 MP = (5 * DayOfYear + 2) / 153;
    const int64 D = DayOfYear - (153 * MP + 2) / 5 + 1;
    const int64 M = MP < 10 ? MP + 3 : MP - 9;
    // January and February were counted with the previous year, so the year is put back here.
    OutY = static_cast<int32>(YearOfEra + Era * 400 + (M <= 2 ? 1 : 0));
    OutM = static_cast<int32>(M);
    OutD = static_cast<int32>(D);
}

// Rounds towards minus infinity where plain division rounds towards zero: -1 divided by 10 gives
// -1, not 0.
int64 FloorDiv(int64 A, int64 B) { return A / B - ((A % B != 0 && (A < 0) != (B < 0)) ? 1 : 0); }

// Needs exactly Count digits, with no sign or spaces. Text and Out change only on success.
bool ReadDigits(FStringView& Text, int32 Count, int32& Out)
{
    if (Text.size() < static_cast<size_t>(Count))
    {
        return false;
    }
    int32 Value = 0;
    for (int32 I = 0; I < Count; ++I)
    {
        const char C = Text[static_cast<size_t>(I)];
        if (C < '0' || C > '9')
        {
            return false;
        }
        Value = Value * 10 + (C - '0');
    }
    Text.remove_prefix(static_cast<size_t>(Count));
    Out = Value;
    return true;
}

// Consumes the character only on a match, so calls can be chained with || to try alternatives.
bool ReadChar(FStringView& Text, char Expected)
{
    if (Text.empty() || Text[0] != Expected)
    {
        return false;
    }
    Text.remove_prefix(1);
    return true;
}
} // namespace

FDateTime::FDateTime(int32 Year, int32 Month, int32 Day, int32 Hour, int32 Minute, int32 Second, int32 Millisecond)
{
    if (!Validate(Year, Month, Day, Hour, Minute, Second, Millisecond))
    {
        Ticks = 0;
        return;
    }
    // 1970-01-01 is day 0 plus 719162, which times the ticks in a day equals UnixEpochTicks.
    const int64 Days = DaysFromCivil(Year, Month, Day) + DaysToUnixEpoch;
    Ticks = Days * FTimespan::TicksPerDay + Hour * FTimespan::TicksPerHour + Minute * FTimespan::TicksPerMinute +
            Second * FTimespan::TicksPerSecond + Millisecond * FTimespan::TicksPerMillisecond;
}

FDateTime FDateTime::UtcNow()
{
    timespec Now{};
    clock_gettime(CLOCK_REALTIME, &Now);
    // One tick is 100 nanoseconds, hence the division.
    return FDateTime(UnixEpochTicks + static_cast<int64>(Now.tv_sec) * FTimespan::TicksPerSecond + Now.tv_nsec / 100);
}

FDateTime FDateTime::Now()
{
    timespec Now{};
    clock_gettime(CLOCK_REALTIME, &Now);
    std::tm Local{};
    const time_t Seconds = Now.tv_sec;
    // The offset is looked up for the same clock reading that gives the time, so both agree around
    // a daylight saving change.
    localtime_r(&Seconds, &Local);
    // tm_gmtoff is the local offset from UTC in seconds, daylight saving included.
    return FDateTime(UnixEpochTicks + (static_cast<int64>(Now.tv_sec) + Local.tm_gmtoff) * FTimespan::TicksPerSecond +
                     Now.tv_nsec / 100);
}

// The constructor stops at milliseconds, so the remaining ticks are added to reach the last tick
// of year 9999.
FDateTime FDateTime::MaxValue() { return FDateTime(9999, 12, 31, 23, 59, 59, 999) + FTimespan(FTimespan::TicksPerMillisecond - 1); }

// Century years count only when divisible by 400: 2000 is a leap year, 1900 is not.
bool FDateTime::IsLeapYear(int32 Year) { return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0; }

int32 FDateTime::DaysInMonth(int32 Year, int32 Month)
{
    static constexpr int32 Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (Month < 1 || Month > 12)
    {
        return 0;
    }
    return Month == 2 && IsLeapYear(Year) ? 29 : Days[Month - 1];
}

bool FDateTime::Validate(int32 Year, int32 Month, int32 Day, int32 Hour, int32 Minute, int32 Second, int32 Millisecond)
{
    // A second of 60 is refused, so leap seconds can't be represented.
    return Year >= 1 && Year <= 9999 && Month >= 1 && Month <= 12 && Day >= 1 && Day <= DaysInMonth(Year, Month) &&
           Hour >= 0 && Hour < 24 && Minute >= 0 && Minute < 60 && Second >= 0 && Second < 60 && Millisecond >= 0 &&
           Millisecond < 1000;
}

// Half a second before 1970 gives -1, not 0.
int64 FDateTime::ToUnixTimestamp() const { return FloorDiv(Ticks - UnixEpochTicks, FTimespan::TicksPerSecond); }
int64 FDateTime::ToUnixMilliseconds() const { return FloorDiv(Ticks - UnixEpochTicks, FTimespan::TicksPerMillisecond); }

void FDateTime::GetDate(int32& OutYear, int32& OutMonth, int32& OutDay) const
{
    CivilFromDays(FloorDiv(Ticks, FTimespan::TicksPerDay) - DaysToUnixEpoch, OutYear, OutMonth, OutDay);
}

int32 FDateTime::GetYear() const
{
    int32 Y, M, D;
    GetDate(Y, M, D);
    return Y;
}

int32 FDateTime::GetMonth() const
{
    int32 Y, M, D;
    GetDate(Y, M, D);
    return M;
}

int32 FDateTime::GetDay() const
{
    int32 Y, M, D;
    GetDate(Y, M, D);
    return D;
}

// Flooring the day keeps the remainder between zero and one tick short of a day, even for negative
// ticks.
FTimespan FDateTime::GetTimeOfDay() const { return FTimespan(Ticks - FloorDiv(Ticks, FTimespan::TicksPerDay) * FTimespan::TicksPerDay); }
FDateTime FDateTime::GetDate() const { return FDateTime(Ticks - GetTimeOfDay().GetTicks()); }

int32 FDateTime::GetHour() const { return static_cast<int32>(GetTimeOfDay().GetTicks() / FTimespan::TicksPerHour); }
// Takes whole minutes since midnight and drops the hours: 19:52 is minute 1192, which leaves 52.
int32 FDateTime::GetMinute() const { return static_cast<int32>(GetTimeOfDay().GetTicks() / FTimespan::TicksPerMinute % 60); }
int32 FDateTime::GetSecond() const { return static_cast<int32>(GetTimeOfDay().GetTicks() / FTimespan::TicksPerSecond % 60); }
int32 FDateTime::GetMillisecond() const
{
    return static_cast<int32>(GetTimeOfDay().GetTicks() / FTimespan::TicksPerMillisecond % 1000);
}

EDayOfWeek FDateTime::GetDayOfWeek() const
{
    // 0001-01-01 was a Monday.
    const int64 Days = FloorDiv(Ticks, FTimespan::TicksPerDay);
    // The second modulo brings negative days into 0 to 6: day -1 gives 6, a Sunday. 1970-01-01,
    // day 719162, gives 3, a Thursday.
    return static_cast<EDayOfWeek>(((Days % 7) + 7) % 7);
}

int32 FDateTime::GetDayOfYear() const
{
    int32 Y, M, D;
    GetDate(Y, M, D);
    // March 1st of a leap year lies 60 days after January 1st, so it is day 61.
    return static_cast<int32>(DaysFromCivil(Y, M, D) - DaysFromCivil(Y, 1, 1)) + 1;
}

// The Z is fixed text and no conversion takes place, so a value from Now would be labelled as UTC.
FString FDateTime::ToIso8601() const { return ToString("%Y-%m-%dT%H:%M:%S.%sZ"); }

FString FDateTime::ToString() const { return ToString("%Y.%m.%d-%H.%M.%S"); }

FString FDateTime::ToString(FStringView Format) const
{
    int32 Y, M, D;
    GetDate(Y, M, D);
    FString Result;
    for (size_t I = 0; I < Format.size(); ++I)
    {
        const char C = Format[I];
        // A percent sign at the very end has no specifier and is copied as it is.
        if (C != '%' || I + 1 >= Format.size())
        {
            Result.push_back(C);
            continue;
        }
        const char Spec = Format[++I];
        switch (Spec)
        {
        case 'Y': Result += Str::Printf("%04d", Y); break;
        case 'm': Result += Str::Printf("%02d", M); break;
        case 'd': Result += Str::Printf("%02d", D); break;
        case 'H': Result += Str::Printf("%02d", GetHour()); break;
        case 'M': Result += Str::Printf("%02d", GetMinute()); break;
        case 'S': Result += Str::Printf("%02d", GetSecond()); break;
        case 's': Result += Str::Printf("%03d", GetMillisecond()); break;
        case '%': Result.push_back('%'); break;
        // Unknown specifiers are kept with their percent sign.
        default:
            Result.push_back('%');
            Result.push_back(Spec);
            break;
        }
    }
    return Result;
}

// Each successful read removes its part from the front of Text, so the order of the checks is the
// grammar. Out is assigned only after the last check.
bool FDateTime::ParseIso8601(FStringView Text, FDateTime& Out)
{
    int32 Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
    int64 FractionTicks = 0;
    if (!ReadDigits(Text, 4, Year) || !ReadChar(Text, '-') || !ReadDigits(Text, 2, Month) || !ReadChar(Text, '-') ||
        !ReadDigits(Text, 2, Day))
    {
        return false;
    }
    int64 OffsetMinutes = 0;
    // A date alone means midnight UTC.
    if (!Text.empty())
    {
        if (!(ReadChar(Text, 'T') || ReadChar(Text, 't') || ReadChar(Text, ' ')) || !ReadDigits(Text, 2, Hour) ||
            !ReadChar(Text, ':') || !ReadDigits(Text, 2, Minute))
        {
            return false;
        }
        if (ReadChar(Text, ':'))
        {
            if (!ReadDigits(Text, 2, Second))
            {
                return false;
            }
            if (ReadChar(Text, '.') || ReadChar(Text, ','))
            {
                // The first digit is worth a tenth of a second, and each further one ten times
                // less: ".045" adds 400,000 and 50,000 ticks. After seven digits Scale is 0, so
                // the rest are read but add nothing.
                int64 Scale = FTimespan::TicksPerSecond / 10;
                size_t DigitCount = 0;
                while (!Text.empty() && Text[0] >= '0' && Text[0] <= '9')
                {
                    FractionTicks += (Text[0] - '0') * Scale;
                    Scale /= 10;
                    Text.remove_prefix(1);
                    ++DigitCount;
                }
                if (DigitCount == 0)
                {
                    return false;
                }
            }
        }
        const bool bUtc = ReadChar(Text, 'Z') || ReadChar(Text, 'z');
        if (!bUtc && !Text.empty() && (Text[0] == '+' || Text[0] == '-'))
        {
            const bool bNegative = Text[0] == '-';
            Text.remove_prefix(1);
            int32 OffsetHours = 0, OffsetMins = 0;
            if (!ReadDigits(Text, 2, OffsetHours))
            {
                return false;
            }
            // The result is ignored because the colon is optional: "+0530" reads like "+05:30".
            ReadChar(Text, ':');
            if (!ReadDigits(Text, 2, OffsetMins) || OffsetHours > 23 || OffsetMins > 59)
            {
                return false;
            }
            // The sign covers hours and minutes together, so "-05:30" is -330.
            OffsetMinutes = (bNegative ? -1 : 1) * (OffsetHours * 60 + OffsetMins);
        }
        // Leftover text fails the parse, including an offset after a Z.
        if (!Text.empty())
        {
            return false;
        }
    }
    if (!Validate(Year, Month, Day, Hour, Minute, Second, 0))
    {
        return false;
    }
    // Local time is UTC plus the offset, so the offset is subtracted: 12:00+02:00 becomes 10:00.
    Out = FDateTime(Year, Month, Day, Hour, Minute, Second) + FTimespan(FractionTicks) -
          FTimespan(OffsetMinutes * FTimespan::TicksPerMinute);
    return true;
}
