/*
 * Computes display values from plain inputs and keeps no state outside the purchase toast. In the
 * toast, NoteTerminalOpen stamps TerminalSeenTime, NoteReportedTotal turns growth of a reported
 * total into an amount, NotePurchase checks that amount against the stamp and adds it to SumCents,
 * and Alpha reads the outcome. The times given to one toast must come from the same clock, since
 * they are subtracted from each other.
 */
#include "Zorvane/HUD/ZorvHUDRules.h"

#include "Engine/World/PlayerState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ZorvHUD
{
int32 ClockMinutes(float ShiftSecondsRemaining, float ShiftLengthSeconds)
{
    // The floor of 1 on the length prevents division by zero. With 300 s left of 600 s, F is 0.5
    // and the clock reads 420 + 360 = 780, or 13:00.
    const float F = std::clamp(1.0f - ShiftSecondsRemaining / std::max(ShiftLengthSeconds, 1.0f), 0.0f, 1.0f);
    return 420 + int32(std::floor(720.0f * F));
}

FString ClockText(int32 Day, int32 Minutes)
{
    char Buffer[64];
    std::snprintf(Buffer, sizeof(Buffer), "DAY %d  \xC2\xB7  %02d:%02d", Day, Minutes / 60, Minutes % 60);
    return Buffer;
}

int64 LevelStartXP(int32 Level)
{
    if (Level < 2)
    {
        return 0;
    }
    const int64 L = Level - 1;
    return 250 * L * L;
}

float LevelFraction(int32 Level, int64 XP)
{
    const int64 A = LevelStartXP(Level);
    // The next level's start is written out here, so a change to the 250 in LevelStartXP must be
    // made here too. Level 2 spans 1000 - 250 = 750 XP.
    const int64 B = std::max<int64>(250 * int64(Level) * int64(Level) - A, 1);
    return std::clamp(float(double(XP - A) / double(B)), 0.0f, 1.0f);
}

int32 Clods(float Litres)
{
    // The negated test also sends NaN to 0.
    if (!(Litres > 0.01f))
    {
        return 0;
    }
    return std::max(1, int32(std::floor(Litres / 12.0f + 0.5f)));
}

float CarriedKilograms(float ItemWeightKg, float SackLitres)
{
    return ItemWeightKg + 0.12f * SackLitres;
}

bool IsHeavyLoad(float ItemWeightKg, float SackLitres)
{
    return CarriedKilograms(ItemWeightKg, SackLitres) > 60.0f;
}

float PromptFirstLineY(int32 Lines)
{
    return 719.34f - 52.4f * float(std::max(Lines, 1) - 1);
}

float LuggageTagWidth(float ContentWidth)
{
    return std::clamp(ContentWidth, 460.0f, 620.0f);
}

float NameTagAlpha(float DistanceCm)
{
    return std::clamp((2500.0f - DistanceCm) / 1300.0f, 0.0f, 1.0f);
}

FString CleanName(FStringView Name, int32 MaxChars)
{
    FString Clean = Str::StripControlChars(Name);
    // Cut by characters, never inside a UTF-8 sequence.
    int32 Count = 0;
    for (size_t I = 0; I < Clean.size(); ++I)
    {
        if ((uint8(Clean[I]) & 0xC0) != 0x80)
        {
            // Stopping at the next lead byte keeps all continuation bytes of the last character
            // kept.
            if (Count == MaxChars)
            {
                Clean.resize(I);
                break;
            }
            ++Count;
        }
    }
    return Clean;
}

bool CrewBoardOrder(const APlayerState* A, const APlayerState* B, const APlayerState* Host)
{
    if (!A || !B)
    {
        return A && !B;
    }
    const bool bHostA = Host && A == Host, bHostB = Host && B == Host;
    if (bHostA != bHostB)
    {
        return bHostA;
    }
    return A->GetPlayerId() < B->GetPlayerId();
}

FString GroupedCount(int64 Value)
{
    const FString Digits = std::to_string(Value < 0 ? -Value : Value);
    FString Out;
    for (size_t I = 0; I < Digits.size(); ++I)
    {
        if (I > 0 && (Digits.size() - I) % 3 == 0)
        {
            Out += ',';
        }
        Out += Digits[I];
    }
    return Value < 0 ? "-" + Out : Out;
}

bool FZorvPurchaseToast::NotePurchase(int64 Cents, double Now)
{
    if (Cents <= 0 || Now - TerminalSeenTime >= 5.0)
    {
        return false;
    }
    // A gap of 3 s or more restarts the sum, while a shorter one extends it and renews the toast's
    // time.
    SumCents = (Now - LastPurchaseTime >= 3.0 ? 0 : SumCents) + Cents;
    LastPurchaseTime = Now;
    return true;
}

bool FZorvPurchaseToast::NoteReportedTotal(int64 TotalCents, double Now)
{
    const std::optional<int64> Prev = PrevReportedCents;
    // Stored before the test, so growth that is rejected is not counted again on a later call.
    PrevReportedCents = TotalCents;
    return Prev && TotalCents > *Prev && NotePurchase(TotalCents - *Prev, Now);
}

float FZorvPurchaseToast::Alpha(double Now) const
{
    const double Age = Now - LastPurchaseTime;
    if (SumCents <= 0 || Age < 0 || Age > 3.5)
    {
        return 0.0f;
    }
    // The factor is 1 / 0.6, so at an age of 3.2 s the alpha is about 0.5.
    return float(std::clamp((3.5 - Age) * 1.6666666, 0.0, 1.0));
}
} // namespace ZorvHUD
