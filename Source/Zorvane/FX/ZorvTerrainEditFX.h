#pragma once
// What a terrain edit looks and sounds like: from the edit, its result, the edit's world
// centre and the ground material it touched, one recipe of a sound, debris bursts and a view
// shake. Pure: the FX subsystem finds the inputs in the world and plays the recipe.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Vector.h"
#include "Zorvane/FX/ZorvSfx.h"
#include "ZorvTerrain/Public/ZorvOp.h"
#include "ZorvTerrain/Public/ZorvOpResult.h"

/// One SpawnDebris call.
struct FZorvDebrisBurst
{
    FVector Start = FVector::ZeroVector;
    FVector Direction = FVector(0, 0, 1);
    FLinearColor Colour;
    int32 Count = 0;
    float Speed = 0.0f;
    float Size = 1.0f;
};

enum class EZorvEditShake : uint8
{
    None,
    /// A thump: a short shake for a player within 500 cm.
    Thump,
    /// A blast: up to 1.2 s, less with distance, none from 30 m.
    Blast,
};

struct FZorvTerrainEditRecipe
{
    bool bHasSound = false;
    EZorvSfx Cue = EZorvSfx::DigSoil;
    float Volume = 0.0f;
    /// Played as a dig (quiet and far-off in the menu world) rather than a plain cue.
    bool bDigSound = false;
    /// The edit's centre: where the sound plays and what the shake is measured from, for
    /// every recipe (a thump has a shake but no sound).
    FVector SoundAt = FVector::ZeroVector;
    TArray<FZorvDebrisBurst> Bursts;
    EZorvEditShake Shake = EZorvEditShake::None;

    /// The shake this edit gives a player at Distance cm from it: the seconds to shake for
    /// (the subsystem keeps the longer of this and the shake already running).
    float ShakeSecondsAt(double Distance) const;
    /// The same for a player standing at Viewer (world cm).
    float ShakeSecondsFor(const FVector& Viewer) const;
};

/// The ground an edit touched: its colour and whether it is hard (rock, hard or special).
struct FZorvEditMaterial
{
    FLinearColor Colour = FLinearColor(0.3f, 0.22f, 0.15f, 1.0f);
    bool bHard = false;
};

namespace ZorvTerrainEditFX
{
/// The debris colour of ground whose material is unknown.
inline const FLinearColor DefaultColour(0.3f, 0.22f, 0.15f, 1.0f);

/// Groundwork (smooth or flatten) moves this many litres (its cut and fill together).
double GroundworkLitres(const FZorvOpResult& Result);
/// The palette index with the most litres in the result (the first of equal amounts); 0 when
/// no amount is positive.
uint8 DominantMaterial(const FZorvOpResult& Result);
/// The recipe of an edit centred at P (world cm; for groundwork, already dropped onto the
/// ground below it) on the given ground. An edit that moved nothing gives an empty recipe.
FZorvTerrainEditRecipe MakeRecipe(const FZorvOp& Op, const FZorvOpResult& Result, const FVector& P, const FZorvEditMaterial& Material);
} // namespace ZorvTerrainEditFX
