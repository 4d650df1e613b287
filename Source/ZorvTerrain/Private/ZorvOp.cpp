#include "ZorvTerrain/Public/ZorvOp.h"

#include "ZorvTerrain/Public/ZorvVoxelMaterialInfo.h"

#include <algorithm>

float FZorvOp::RemovalRate(const FZorvVoxelMaterialInfo& Material) const
{
    if (static_cast<int32>(Tier) < Material.MinToolTier)
    {
        return 0.0f;
    }
    if (Material.RequiredToolClassMask != 0 && (ToolClass >= 32 || (Material.RequiredToolClassMask & (1 << ToolClass)) == 0))
    {
        return 0.0f;
    }
    if (Material.Hardness > 3.0f * Power)
    {
        return 0.0f;
    }
    const float Affinity = static_cast<float>(AffinityQ[std::min<int32>(Material.MaterialClass, 4)]);
    return Affinity * 0.01f * Power / (1.5f * Material.Hardness + Power);
}
