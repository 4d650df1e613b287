#pragma once
// UZorvLookComponent: puts a worker's look on the body: the skin, shirt and trouser colours on
// the body's named material slots, and the look pieces (hair, hats, eyewear) that hang on it.
// The pieces themselves come with the locker; until then a look is its colours. Game thread only.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/World/ActorComponent.h"
#include "Zorvane/Player/ZorvLook.h"

class UMeshComponent;
class USkeletalMeshComponent;
class UStaticMeshComponent;

class UZorvLookComponent : public UActorComponent
{
    ZCLASS(UZorvLookComponent, UActorComponent, Zorvane)
public:
    UZorvLookComponent();

    /// Colours of the look's palette entries (linear).
    static FLinearColor SkinColor(uint8 Index);
    static FLinearColor ShirtColor(uint8 Index);
    static FLinearColor TrousersColor(uint8 Index);

    /// Sets "Color" on the named slot's own dynamic instance (made when the slot has none).
    static void SetSlotColor(USkeletalMeshComponent* Body, FName Slot, const FLinearColor& Color);
    /// Puts Look on Body ("M_Skin", "M_Shirt", "M_Trousers" get their "Color") and HardHat.
    void ApplyLook(const FZorvLook& Look, USkeletalMeshComponent* Body, UStaticMeshComponent* HardHat);
    /// The look pieces hidden from (true) or shown to the owner.
    void SetPiecesOwnerNoSee(bool bOwnerNoSee);

    FZorvLook Applied;
    bool bPiecesOwnerNoSee = true;
};
