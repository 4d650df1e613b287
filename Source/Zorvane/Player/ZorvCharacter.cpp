#include "Zorvane/Player/ZorvCharacter.h"

#include "Engine/Object/Class.h"

ZCLASS_IMPL(AZorvCharacter)

AZorvCharacter::AZorvCharacter() = default;

void AZorvCharacter::ApplyLook(AZorvCharacter* Character, const FZorvLook& Look)
{
    if (Character)
    {
        Character->AppliedLook = Look;
    }
}

void AZorvCharacter::ApplyWorkerAppearance(AZorvCharacter* Character)
{
    if (Character && !Character->bAppearanceApplied)
    {
        Character->bAppearanceApplied = true;
    }
}
