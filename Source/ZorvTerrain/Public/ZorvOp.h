#pragma once
// One terrain edit: what to do to the ground, where, in which shape and with which tool.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"

struct FZorvVoxelMaterialInfo;

/// What a terrain edit does.
enum class EZorvOpMode : uint8
{
    /// Dig: lower the density inside the shape.
    Subtract = 0,
    /// Fill: raise the density inside the shape with FillMaterial.
    Add = 1,
    /// Rake: move earth from bumps into hollows, keeping the volume.
    Smooth = 2,
    /// Compact: cut above and fill below a level pad, returning the excess as spoil.
    Flatten = 3,
};

/// The shape of an edit. The byte is sent and kept exactly as set: a value outside the named
/// ones is carried unchanged and digs as a sphere.
enum class EZorvOpShape : uint8
{
    Sphere = 0,
    /// Turned about the vertical by Yaw.
    Box = 1,
    /// Turned about the vertical by Yaw.
    Ellipsoid = 2,
};

/// A terrain edit. Built by tools, machines and blasts, numbered and applied by the terrain
/// actor, and sent unchanged to every client; applying one is a pure function of the voxels
/// and the edit, so every peer reaches the same ground. Positions are cm in terrain space
/// (voxel (x, y, z) sits at (25x, 25y, 25z) cm); density units are 1/32 of a 25 cm voxel.
struct FZorvOp
{
    /// Sequence number stamped by the terrain actor on the server; not read when applied.
    uint32 Seq = 0;
    EZorvOpMode Mode = EZorvOpMode::Subtract;
    /// Centre of the shape, cm; for Flatten also the height of the pad.
    FVector Center = FVector(0, 0, 0);
    /// Radius of the sphere, cm; for groundwork the radius of the disc.
    float Radius = 30.0f;
    /// Sphere, box or ellipsoid; any other value acts as a sphere (see EffectiveShape).
    EZorvOpShape Shape = EZorvOpShape::Sphere;
    /// Half sizes of box and ellipsoid along their local X, Y and the vertical, cm; for
    /// groundwork Z is the vertical half range.
    FVector HalfExtents = FVector(0, 0, 0);
    /// Rotation of box and ellipsoid about the vertical in 1/256 of a turn (+X toward +Y).
    uint8 Yaw = 0;
    /// One step of Yaw in radians: 2 pi / 256 written out as the single-precision literal, so
    /// every peer turns a shape by the very same float. A value worked out from pi at run time
    /// may round differently on another build, and the peers' ground would split.
    static constexpr float YawStepRadians = 0.024543693f;
    /// Amplitude of the value noise added to the shape's distance, cm.
    uint8 NoiseCm = 0;
    /// Density units: removed per edit at dig rate 1 (Subtract), added per edit (Add), the
    /// largest change per edit (groundwork). 32 is one whole voxel.
    float Strength = 32.0f;
    /// Tool power, weighed against a material's hardness.
    float Power = 20.0f;
    /// Tool tier, compared with a material's minimum tier.
    uint8 Tier = 0;
    /// The tool's class value: a bit index into a material's required-class mask.
    uint8 ToolClass = 0;
    /// Digging affinity in percent for the material classes Loose, Soft, Rock, Hard, Special.
    uint8 AffinityQ[5] = {100, 100, 100, 100, 100};
    /// Palette index that Add puts into the ground.
    uint8 FillMaterial = 1;
    /// Add only: the most litres this edit may add; 0 or less: no cap.
    float MaxLitres = 0.0f;

    /// This edit's dig rate on one palette material (single precision): 0 when the tier, the
    /// tool-class mask or the hardness (above three times the power) shuts the tool out,
    /// otherwise affinity% x Power / (1.5 x Hardness + Power). Any thread.
    float RemovalRate(const FZorvVoxelMaterialInfo& Material) const;

    /// The shape the edit digs in: Shape when it is a box or an ellipsoid, else a sphere.
    EZorvOpShape EffectiveShape() const
    {
        return Shape == EZorvOpShape::Box || Shape == EZorvOpShape::Ellipsoid ? Shape : EZorvOpShape::Sphere;
    }
    /// The turn of box and ellipsoid about the vertical, radians (single precision).
    float YawRadians() const { return static_cast<float>(Yaw) * YawStepRadians; }

    /// The largest radius and half size, cm, any tool, machine or blast gives an edit (the
    /// biggest, a pit backfill, is about 5 m). Every voxel of an edit's reach is visited on
    /// the game thread, so the authority holds each extent within this, either sign.
    static constexpr float MaxExtentCm = 1000.0f;
};

namespace ZorvTerrain
{
/// Authority side: false, with the op unchanged, when any of its numbers is not finite;
/// otherwise clamps Radius and each half extent into +-FZorvOp::MaxExtentCm and returns true.
bool BoundOpExtents(FZorvOp& Op);
} // namespace ZorvTerrain
