/*
 * Wraps a sequence as a montage on a slot and derives its play time from the sequence.
 */
#include "Engine/Render/Components/AnimMontage.h"

#include "Engine/Object/Class.h"
#include "Engine/Render/Components/AnimSequence.h"

ZCLASS_IMPL(UAnimMontage)

UAnimMontage::UAnimMontage() = default;

UAnimMontage* UAnimMontage::CreateSlotAnimationAsDynamicMontage(UAnimSequence* InSequence, FName InSlotName, float BlendIn, float BlendOut,
                                                                int32 Loops)
{
    if (!InSequence)
    {
        return nullptr;
    }
    UAnimMontage* Montage = NewObject<UAnimMontage>(InSequence);
    Montage->Sequence = InSequence;
    Montage->SlotName = InSlotName;
    Montage->BlendInSeconds = BlendIn;
    Montage->BlendOutSeconds = BlendOut;
    // Counts below 1 become 1, so both 0 and -3 play once.
    Montage->LoopCount = Loops < 1 ? 1 : Loops;
    return Montage;
}

float UAnimMontage::GetPlayLength() const
{
    // A 2 s sequence looped 3 times gives 6 s; without a sequence the length is 0.
    const UAnimSequence* S = Sequence.Get();
    return S ? S->LengthSeconds * float(LoopCount) : 0.f;
}
