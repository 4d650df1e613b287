#pragma once
// A montage: a one-shot animation played on a named slot over the looping pose ("DefaultSlot"),
// with its own position, rate and pause. Game thread only.

#include "Engine/Core/Name.h"
#include "Engine/Object/Object.h"
#include "Engine/Object/ObjectPtr.h"

class UAnimSequence;

class UAnimMontage : public UObject
{
    ZCLASS(UAnimMontage, UObject, Engine)
public:
    UAnimMontage();

    /// A montage of Sequence on SlotName (made on the fly for an animation that is no montage).
    static UAnimMontage* CreateSlotAnimationAsDynamicMontage(UAnimSequence* Sequence, FName SlotName, float BlendInSeconds,
                                                             float BlendOutSeconds, int32 LoopCount);

    TObjectPtr<UAnimSequence> Sequence;
    FName SlotName = FName("DefaultSlot");
    float BlendInSeconds = 0.1f;
    float BlendOutSeconds = 0.15f;
    int32 LoopCount = 1;

    float GetPlayLength() const;
};
