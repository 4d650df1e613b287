#pragma once
// One entry of the terrain palette: how a voxel material digs and how it looks.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Color.h"
#include "Engine/Core/Name.h"
#include "Engine/Object/ScriptStruct.h"

/// One of the 256 palette entries of a site's ground. The voxel world always holds exactly
/// 256 of them; entry 0 is "Air" and entry 255 is "Bedrock" (hardness 1000), whatever the
/// palette it was given says. Plain value type; any thread may read it.
struct FZorvVoxelMaterialInfo
{
    ZSTRUCT(FZorvVoxelMaterialInfo)

    /// Name of the material.
    FName Id;
    /// Resistance to digging, weighed against a tool's power. A tool is blocked outright when
    /// the hardness exceeds three times its power.
    float Hardness = 10.0f;
    /// Material class as a byte: Loose 0, Soft 1, Rock 2, Hard 3, Special 4. An edit carries
    /// one digging affinity per class.
    uint8 MaterialClass = 0;
    /// Lowest tool tier that can dig the material.
    int32 MinToolTier = 0;
    /// Bit n set: tool class n may dig it. 0: any class may.
    int32 RequiredToolClassMask = 0;
    /// Colour of the material in the terrain mesh.
    FColor Color = FColor(110, 80, 55, 255);

    static void DeclareProperties(TPropertyBuilder<FZorvVoxelMaterialInfo>& P)
    {
        ZPROP(P, Id);
        ZPROP(P, Hardness);
        ZPROP(P, MaterialClass);
        ZPROP(P, MinToolTier);
        ZPROP(P, RequiredToolClassMask);
        ZPROP(P, Color);
    }
};
