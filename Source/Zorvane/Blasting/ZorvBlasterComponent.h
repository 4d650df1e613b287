#pragma once
// UZorvBlasterComponent: the lit charge in a worker's hand. The worker asks it first on every
// primary use, throw, drop and knock-down. Until blasting arrives no charge is ever held, so
// every question answers "no charge held". Game thread only.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Text.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/World/ActorComponent.h"

class AZorvExplosive;
class UZorvToolDef;

class UZorvBlasterComponent : public UActorComponent
{
    ZCLASS(UZorvBlasterComponent, UActorComponent, Zorvane)
public:
    UZorvBlasterComponent();

    /// The lit charge in hand; none when there is none.
    TObjectPtr<UZorvToolDef> HeldTool;
    bool HasLitCharge() const { return HeldTool.Get() != nullptr; }

    /// Server. Whether an explosive in hand took the primary action (no charge held: false).
    bool UsePrimary(const FVector& ViewStart, const FVector& ViewDir);
    /// Server. Sets a charge where the worker aims; false with the reason in OutText.
    bool PlaceCharge(UZorvToolDef* Tool, const FVector& ViewStart, const FVector& ViewDir, bool bLit, FText& OutText);
    /// Server. Drops a lit stick at the feet; false when none is held.
    bool DropLit(const FVector& Point);
    /// Server. Throws a lit stick with Charge 0..1; false when none is held.
    bool ReturnToSender(float Charge);
    /// Server. Takes a lit charge off the ground into the hand; false when none can be held.
    bool GrabLit(AZorvExplosive* Charge);
    /// The HUD's fuse line ("LIT  %.1f s", "FIRE IN THE HOLE  -  %d") and its colour while lit
    /// dynamite is in hand or near; false when there is no line to show.
    bool GetHudText(FString& OutText, FLinearColor& OutColour) const;
};
