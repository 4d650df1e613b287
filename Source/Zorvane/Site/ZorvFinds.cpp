/*
 * Turns drop lists and random rolls into finds. Totals and picks share one template each for plain
 * and resolved drops, so both forms follow the same rules. A pick needs the total summed from the
 * same list first, since it spends that total drop by drop. The rolls share one process-wide
 * generator, which has no lock.
 */
#include "Zorvane/Site/ZorvFinds.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace ZorvFinds
{
namespace
{
template <typename FDrop>
float TotalOf(const TArray<FDrop>& Drops)
{
    float Total = 0.f;
    for (const FDrop& Drop : Drops)
    {
        if (Drop.Resource)
        {
            Total += Drop.ExpectedPerCubicMetre;
        }
    }
    return Total;
}

// Entries without a resource are skipped but still counted, so the result indexes the full list.
// With shares 0.3 and 0.4, Total 0.7 and roll 0.5, Left goes 0.35, 0.05, -0.35 and index 1 wins.
template <typename FDrop>
int32 PickOf(const TArray<FDrop>& Drops, float Total, float PickRoll)
{
    float Left = Total * PickRoll;
    int32 Last = -1;
    for (int32 Index = 0; Index < static_cast<int32>(Drops.size()); ++Index)
    {
        if (!Drops[size_t(Index)].Resource)
        {
            continue;
        }
        Last = Index;
        Left -= Drops[size_t(Index)].ExpectedPerCubicMetre;
        if (!(Left > 0.f))
        {
            return Index;
        }
    }
    return Last;
}
} // namespace

float TotalPerCubicMetre(const TArray<FZorvDropEntry>& Drops) { return TotalOf(Drops); }

float TotalPerCubicMetre(const TArray<FZorvResolvedDrop>& Drops) { return TotalOf(Drops); }

TArray<FZorvResolvedDrop> Resolve(const TArray<FZorvDropEntry>& Drops)
{
    TArray<FZorvResolvedDrop> Out;
    Out.reserve(Drops.size());
    for (const FZorvDropEntry& Drop : Drops)
    {
        Out.push_back({Drop.Resource.Get(), Drop.ExpectedPerCubicMetre});
    }
    return Out;
}

float NodeChance(float TotalPerCubicMetre, float FindsFactor)
{
    // At factor 1 a total of 0.1 gives 0.35; totals above about 0.243 hit the 0.85 cap.
    const float Cap = FindsFactor > 1.f ? 0.92f : 0.85f;
    return std::clamp(FindsFactor * TotalPerCubicMetre * 3.5f, 0.f, Cap);
}

int32 PickDrop(const TArray<FZorvDropEntry>& Drops, float Total, float PickRoll) { return PickOf(Drops, Total, PickRoll); }

int32 PickResolvedDrop(const TArray<FZorvResolvedDrop>& Drops, float Total, float PickRoll) { return PickOf(Drops, Total, PickRoll); }

float InstanceScale(bool bRareOrBetter, float SizeFactor, float MeshSideCm)
{
    // The floor of 1 cm on the side avoids dividing by zero. A 26 cm mesh at SizeFactor 1 becomes
    // 0.5 for a common find.
    const float Target = bRareOrBetter ? 17.f : 13.f;
    return std::clamp(Target * SizeFactor / std::max(MeshSideCm, 1.f), 0.05f, 4.f);
}

float SpillFindChance(double Litres, float ExpectedPerCubicMetre)
{
    // Not clamped: 250 litres at 2 per cubic metre give 0.25, but 1000 litres at 4 give 2.
    return static_cast<float>(Litres / 1000.0 * ExpectedPerCubicMetre * 0.5);
}

int32 Rand15()
{
    // One plain generator for the whole process: these rolls never need to repeat between runs
    // or agree between machines.
    static std::minstd_rand Generator(std::random_device{}());
    return static_cast<int32>(Generator() % 32768u);
}

float RandUnit() { return static_cast<float>(Rand15()) / 32767.f; }

FVector RandomDirection()
{
    for (;;)
    {
        const FVector V(Rand15() * 2.0 / 32767.0 - 1.0, Rand15() * 2.0 / 32767.0 - 1.0, Rand15() * 2.0 / 32767.0 - 1.0);
        const double Sq = V.SizeSquared();
        // Dropping points outside the ball keeps directions from crowding towards the cube's
        // corners; the lower bound keeps the division away from zero length.
        if (Sq <= 1.0 && Sq >= 0.0001)
        {
            return V / std::sqrt(Sq);
        }
    }
}
} // namespace ZorvFinds
