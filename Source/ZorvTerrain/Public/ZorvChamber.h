#pragma once
// An authored underground chamber and its shape.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Name.h"
#include "Engine/Object/ScriptStruct.h"

/// An underground chamber the generator cuts out of a site's ground: a box, or a cave whose
/// outline is an ellipsoid cut by a rounded box, widened by four random bulges, roughened with
/// noise and given a flat floor. Lengths in cm, in the terrain actor's local frame.
/// Plain value type; its queries are pure functions safe from any thread.
struct FZorvChamber
{
    ZSTRUCT(FZorvChamber)

    /// Centre of the chamber, cm.
    FVector Center = FVector(0, 0, 0);
    /// Half sizes along X, Y and Z, cm.
    FVector HalfExtents = FVector(400, 400, 400);
    /// Palette index lining the walls; 0: no lining.
    uint8 LiningMaterial = 0;
    /// 0: a box; any other value: a cave.
    uint8 Shape = 0;
    /// Amplitude of the wall noise of a cave, cm.
    float Roughness = 0.0f;
    /// The chamber's identity for its random shape.
    FName Tag;

    /// The random word behind bulge number Index of this cave: a hash of the tag's text, the
    /// number and the site's chamber seed.
    uint32 ShapeHash(uint32 Index, int32 Seed) const;

    /// Signed distance in cm from PointCm to the chamber's wall: negative inside, positive
    /// outside. NoiseOffset and ChamberSeed are the site generator's. A chamber whose half
    /// extents are not all above zero has no inside and answers a distance of 10 km.
    float SignedDistance(const FVector& PointCm, const FVector& NoiseOffset, int32 ChamberSeed) const;

    /// How far a cave's outline may reach beyond its half extents, cm: the pad of the box
    /// that bounds it. 0 for a box chamber.
    float GetPadCm() const;

    /// Chambers are authored in level files.
    static void DeclareProperties(TPropertyBuilder<FZorvChamber>& P)
    {
        ZPROP(P, Center);
        ZPROP(P, HalfExtents);
        ZPROP(P, LiningMaterial);
        ZPROP(P, Shape);
        ZPROP(P, Roughness);
        ZPROP(P, Tag);
    }
};
