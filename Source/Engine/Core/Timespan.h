/*
 * Wraps one signed 64-bit tick count and converts it to and from larger units. The factories
 * taking fractional units scale to seconds and go through FromSeconds, so rounding happens in one
 * place. Sums, differences and comparisons work on the integer ticks, so they are exact within the
 * int64 range.
 */
#pragma once
// FTimespan: a signed length of time, held as 100-nanosecond ticks (the unit of FDateTime).
// A plain value; any thread may use it.

#include "Engine/Core/CoreTypes.h"

class FTimespan
{
public:
    static constexpr int64 TicksPerMillisecond = 10'000;
    static constexpr int64 TicksPerSecond = 10'000'000;
    static constexpr int64 TicksPerMinute = 60 * TicksPerSecond;
    static constexpr int64 TicksPerHour = 60 * TicksPerMinute;
    // This comes to 864,000,000,000 ticks, well past 32 bits, so the constants need int64.
    static constexpr int64 TicksPerDay = 24 * TicksPerHour;

    constexpr FTimespan() = default;
    constexpr explicit FTimespan(int64 InTicks) : Ticks(InTicks) {}

    /// From seconds (fractions kept to the tick, rounded to nearest).
    static FTimespan FromSeconds(double Seconds);
    // 1.5 ms becomes 0.0015 s and then 15,000 ticks.
    static FTimespan FromMilliseconds(double Milliseconds) { return FromSeconds(Milliseconds / 1000.0); }
    static FTimespan FromMinutes(double Minutes) { return FromSeconds(Minutes * 60.0); }
    static FTimespan FromHours(double Hours) { return FromSeconds(Hours * 3600.0); }
    static FTimespan FromDays(double Days) { return FromSeconds(Days * 86400.0); }
    static constexpr FTimespan Zero() { return FTimespan(0); }

    constexpr int64 GetTicks() const { return Ticks; }
    // The cast makes the division floating point: 15,000,000 ticks give 1.5, not 1.
    double GetTotalSeconds() const { return static_cast<double>(Ticks) / TicksPerSecond; }
    double GetTotalMilliseconds() const { return static_cast<double>(Ticks) / TicksPerMillisecond; }
    double GetTotalMinutes() const { return static_cast<double>(Ticks) / TicksPerMinute; }
    double GetTotalHours() const { return static_cast<double>(Ticks) / TicksPerHour; }
    double GetTotalDays() const { return static_cast<double>(Ticks) / TicksPerDay; }

    constexpr FTimespan operator+(FTimespan Other) const { return FTimespan(Ticks + Other.Ticks); }
    constexpr FTimespan operator-(FTimespan Other) const { return FTimespan(Ticks - Other.Ticks); }
    constexpr FTimespan operator-() const { return FTimespan(-Ticks); }
    FTimespan& operator+=(FTimespan Other) { Ticks += Other.Ticks; return *this; }
    FTimespan& operator-=(FTimespan Other) { Ticks -= Other.Ticks; return *this; }
    // Defaulting this also supplies ==, and negative spans sort before zero.
    constexpr auto operator<=>(const FTimespan&) const = default;

private:
    int64 Ticks = 0;
};
