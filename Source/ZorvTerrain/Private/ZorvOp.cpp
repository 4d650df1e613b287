/*
 * Rates how fast a tool removes a voxel material, and readies an op's numbers by refusing
 * non-finite ones and limiting its size.
 */
#include "ZorvTerrain/Public/ZorvOp.h"

#include "ZorvTerrain/Public/ZorvVoxelMaterialInfo.h"

#include <algorithm>
#include <cmath>

float FZorvOp::RemovalRate(const FZorvVoxelMaterialInfo& Material) const
{
    if (static_cast<int32>(Tier) < Material.MinToolTier)
    {
        return 0.0f;
    }
    // A zero mask accepts every tool class. The range test must precede the shift, since shifting
    // a 32-bit 1 by 32 or more is undefined.
    if (Material.RequiredToolClassMask != 0 && (ToolClass >= 32 || (Material.RequiredToolClassMask & (1 << ToolClass)) == 0))
    {
        return 0.0f;
    }
    if (Material.Hardness > 3.0f * Power)
    {
        return 0.0f;
    }
    // Classes above 4 share entry 4. Affinity counts hundredths: 100 with Power 1 and Hardness 1
    // gives 1 / 2.5 = 0.4.
    const float Affinity = static_cast<float>(AffinityQ[std::min<int32>(Material.MaterialClass, 4)]);
    return Affinity * 0.01f * Power / (1.5f * Material.Hardness + Power);
}

namespace ZorvTerrain
{
bool BoundOpExtents(FZorvOp& Op)
{
    const double Numbers[] = {Op.Center.X,      Op.Center.Y,      Op.Center.Z, Op.Radius, Op.HalfExtents.X,
                              Op.HalfExtents.Y, Op.HalfExtents.Z, Op.Strength, Op.Power,  Op.MaxLitres};
    // Checked before clamping because std::clamp lets a NaN through; a refused op stays unchanged.
    for (double V : Numbers)
    {
        if (!std::isfinite(V))
        {
            return false;
        }
    }
    constexpr float Max = FZorvOp::MaxExtentCm;
    Op.Radius = std::clamp(Op.Radius, -Max, Max);
    Op.HalfExtents.X = std::clamp(Op.HalfExtents.X, double(-Max), double(Max));
    Op.HalfExtents.Y = std::clamp(Op.HalfExtents.Y, double(-Max), double(Max));
    Op.HalfExtents.Z = std::clamp(Op.HalfExtents.Z, double(-Max), double(Max));
    return true;
}
} // namespace ZorvTerrain
