#pragma once
// FZorvSitePreset: one site trait, with its label and the geology it changes. Plain value type.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector2D.h"
#include "Engine/Core/Name.h"

struct FZorvSitePreset
{
    /// The preset's name; looked up without regard to case.
    FString Key;
    /// Upper-case label shown to players.
    FString Label;
    /// One sentence shown with the label.
    FString Blurb;
    /// Weight when traits are rolled; 0 or less never rolls.
    float Weight = 1.0f;

    /// Palette id of the veins this preset changes, and how.
    FName VeinMaterial;
    float VeinThresholdAdd = 0.f;
    float VeinFlattenScale = 1.0f;
    float VeinElongateScale = 1.0f;

    /// Palette id of the stratum this preset moves, and the metres added to its bottom depth
    /// (negative: shallower).
    FName StratumMaterial;
    float StratumShiftM = 0.f;

    float FoldAmplitudeScale = 1.0f;
    float DipScale = 1.0f;
    /// Fault counts and throw are raised to at least these (0: unchanged).
    int32 MinFaultsFloor = 0;
    int32 MaxFaultsFloor = 0;
    float FaultThrowFloorM = 0.f;

    /// Karst chambers added in the limestone (summed over traits).
    int32 KarstChambers = 0;
    /// Size factor of the grotto's reach (multiplied over traits).
    float GrottoScale = 1.0f;
    /// Factor on the chance of finds and resource nodes (multiplied over traits).
    float FindsFactor = 1.0f;
    /// Wet depth bands (low, high) in metres added to the terrain.
    TArray<FVector2D> ExtraWetBandsM;
};
