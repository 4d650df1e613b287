#pragma once
// AZorvHeadframe: the timber frame a worker puts over a shaft opening, with its hand winch
// behind it and a skip on the rope. The builder finds the opening with FindShaftFit, places
// the frame there, and a worker at the winch cranks it and sets its bottom stop. Until the
// hoist arrives no opening is ever found, so no headframe is built from a kit: the skip hangs
// at the top, cranks are not counted and the bottom stop stays at the floor. Game thread only.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Text.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Zorvane/Building/ZorvPoweredPlaceable.h"

class AZorvCharacter;
class AZorvHoistWinch;
class UObject;

class AZorvHeadframe : public AZorvPoweredPlaceable
{
    ZCLASS(AZorvHeadframe, AZorvPoweredPlaceable, Zorvane)
public:
    AZorvHeadframe();

    /// Motor-driven (no cranking).
    bool bElectric = false;
    /// The winch that came with the frame.
    TWeakObjectPtr<AZorvHoistWinch> Winch;
    /// How far the skip hangs below its top stop, and the stop set from the winch (0: down to
    /// the floor), cm.
    float DepthCm = 0.f;
    float BottomStopCm = 0.f;

    /// The shaft opening under AimPoint (only its x and y count), probed from TopZ down: the
    /// collar point the rig stands on and the opening's larger and smaller spans. False with
    /// the reason ("NoShaft", "TooWide", "TooNarrow") when nothing fits.
    static bool FindShaftFit(const UObject* WorldContext, const FVector& AimPoint, float TopZ, FVector& OutCollar, float& OutMajorCm,
                             FText& OutReason, float& OutMinorCm);
    /// Server. Counts Character as cranking a hand frame's winch while the skip travels.
    void AddCranker(AZorvCharacter* Character);
    /// Server. Sets the skip's bottom stop where it hangs (100 cm down or more), else clears
    /// it, and tells the character.
    void SetBottomStop(AZorvCharacter* Character);
};

/// The headframe whose winch runs on a motor.
class AZorvHeadframeElectric : public AZorvHeadframe
{
    ZCLASS(AZorvHeadframeElectric, AZorvHeadframe, Zorvane)
public:
    AZorvHeadframeElectric();
};
