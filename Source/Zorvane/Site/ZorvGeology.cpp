/*
 * Answers layout questions from fixed tables and simple box arithmetic, keeping no changing state.
 * The overlap test widens each chamber by its rim before comparing, so the rim formula decides how
 * much room chambers get.
 */
#include "Zorvane/Site/ZorvGeology.h"

#include "ZorvTerrain/Public/ZorvTerrainConfig.h"

#include <algorithm>

namespace ZorvGeology
{
float TierDepthM(int32 MinToolTier)
{
    static constexpr float Depths[] = {0.f, 0.f, 30.f, 120.f, 165.f, 300.f, 450.f};
    // Out-of-range tiers take the nearest end: -1 reads 0 m and 9 reads 450 m.
    return Depths[std::clamp(MinToolTier, 0, 6)];
}

double ChamberRimCm(const FZorvChamber& Chamber)
{
    if (Chamber.Shape == 0)
    {
        return 0.0;
    }
    // Horizontal half extents of 400 and 300 with roughness 20 give 0.55 x 300 + 20 = 185 cm.
    return 0.55 * std::min(Chamber.HalfExtents.X, Chamber.HalfExtents.Y) + Chamber.Roughness;
}

bool OverlapsChamber(const FZorvTerrainConfig& Config, const FVector& Center, const FVector& HalfExtents, double MarginCm)
{
    for (const FZorvChamber& Chamber : Config.Chambers)
    {
        const double Rim = ChamberRimCm(Chamber);
        bool bMisses = false;
        for (int32 Axis = 0; Axis < 3 && !bMisses; ++Axis)
        {
            const double Low = Center[Axis] - HalfExtents[Axis];
            const double High = Center[Axis] + HalfExtents[Axis];
            const double ChamberLow = Chamber.Center[Axis] - Chamber.HalfExtents[Axis];
            const double ChamberHigh = Chamber.Center[Axis] + Chamber.HalfExtents[Axis];
            // A gap on one axis is enough to miss, and ends the loop. The comparisons are strict,
            // so boxes that just touch count as overlapping. Rounded chambers are tested as boxes
            // too, so a hit near a corner may be empty space.
            bMisses = Low - MarginCm > ChamberHigh + Rim || High + MarginCm < ChamberLow - Rim;
        }
        if (!bMisses)
        {
            return true;
        }
    }
    return false;
}

void VeinShape(FName PaletteId, float& OutFlatten, float& OutElongate)
{
    struct FShape
    {
        const char* Id;
        float Flatten;
        float Elongate;
    };
    static const FShape Shapes[] = {
        {"CoalSeam", 3.5f, 2.2f},  {"GravelLens", 2.5f, 1.4f}, {"IronRock", 2.0f, 1.6f},   {"CopperRock", 1.7f, 2.4f},
        {"Cobaltite", 1.6f, 1.8f}, {"GoldQuartz", 1.5f, 2.6f}, {"BlackGlass", 1.3f, 1.4f},
    };
    // Set before any lookup, so an empty or unlisted id still leaves both outputs valid.
    OutFlatten = 1.6f;
    OutElongate = 1.5f;
    if (PaletteId.IsNone())
    {
        return;
    }
    for (const FShape& Shape : Shapes)
    {
        if (PaletteId == FName(Shape.Id))
        {
            OutFlatten = Shape.Flatten;
            OutElongate = Shape.Elongate;
            return;
        }
    }
}
} // namespace ZorvGeology
