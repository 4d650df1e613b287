/*
 * Turns one saved site's plain values into the short texts a site card shows. The texts are built
 * afresh on each call from the record's own fields, and only the ground line depends on shared
 * state: a describer function pointer, which has to be set before the line is asked for if its
 * wording is to appear.
 */
#include "Zorvane/Save/ZorvSiteInfo.h"

#include "Engine/Core/StringUtil.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
std::atomic<FZorvSiteInfo::FGroundDescriber> GGroundDescriber{nullptr};
}

FString FZorvSiteInfo::RelativeTimeText(FDateTime NowUtc) const
{
    static const char* const Months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    const double Ticks = static_cast<double>(NowUtc.GetTicks() - LastPlayed.GetTicks());
    const double Minutes = std::floor(Ticks / 600000000.0);
    const double Hours = std::floor(Ticks / 36000000000.0);
    const double Days = std::floor(Ticks / 864000000000.0);
    // A LastPlayed later than NowUtc gives negative minutes and also ends here.
    if (Minutes < 2.0)
    {
        return "JUST NOW";
    }
    if (Minutes < 60.0)
    {
        return Str::Printf("%d MIN AGO", int32(Minutes));
    }
    if (Hours < 24.0)
    {
        return Str::Printf("%d H AGO", int32(Hours));
    }
    // Days are elapsed spans of 24 hours, not calendar days: 47 hours floors to 1 and reads
    // "YESTERDAY", 48 hours gives "2 DAYS AGO".
    if (Days < 2.0)
    {
        return "YESTERDAY";
    }
    if (Days < 7.0)
    {
        return Str::Printf("%d DAYS AGO", int32(Days));
    }
    // The two clock reads differ by a few microseconds; time zones are whole minutes.
    const int64 TicksPerMinute = 600000000LL;
    const int64 RawOffset = (FDateTime::Now() - FDateTime::UtcNow()).GetTicks();
    // An offset read as 71,999,999,990 ticks rounds to 120 minutes, exactly two hours, so the
    // clock jitter cannot push a time near midnight onto the wrong day.
    const FTimespan LocalOffset(int64(std::llround(double(RawOffset) / double(TicksPerMinute))) * TicksPerMinute);
    const FDateTime Local = LastPlayed + LocalOffset;
    const int32 Month = std::clamp(Local.GetMonth() - 1, 0, 11);
    return Str::Printf("%d %s", Local.GetDay(), Months[Month]);
}

FString FZorvSiteInfo::CardLine() const
{
    FString Line = Str::Printf("DAY %d  \xC2\xB7  %.1f M DEEP", Day, double(DeepestM));
    if (!Crew.empty())
    {
        Line += Str::Printf("  \xC2\xB7  %d CREW", int32(Crew.size()));
    }
    if (bRelaxed)
    {
        Line += "  \xC2\xB7  RELAXED";
    }
    return Line;
}

FString FZorvSiteInfo::GroundLine() const
{
    if (Gen <= 0 && Seed == 0)
    {
        return FString();
    }
    const int32 Version = std::max(Gen, 1);
    // The pointer is loaded once, so the test and the call use the same value even if another
    // thread stores a new one between them.
    if (const FGroundDescriber Describer = GGroundDescriber.load())
    {
        return Describer(Seed, Version, Traits);
    }
    return Version <= 1 ? Str::Printf("SEED %d  \xC2\xB7  CLASSIC GROUND", Seed) : Str::Printf("SEED %d", Seed);
}

void FZorvSiteInfo::SetGroundDescriber(FGroundDescriber Describer)
{
    GGroundDescriber.store(Describer);
}
