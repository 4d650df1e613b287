#include "Engine/World/HUD.h"

#include "Engine/World/Pawn.h"
#include "Engine/World/PlayerController.h"

ZCLASS_IMPL(AHUD)

AHUD::AHUD()
{
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.bTickEvenWhenPaused = true;
}

void AHUD::PostRender()
{
    if (bShowHUD && Canvas)
    {
        DrawHUD();
    }
}

APlayerController* AHUD::GetOwningPlayerController() const
{
    return Cast<APlayerController>(GetOwner());
}

APawn* AHUD::GetOwningPawn() const
{
    APlayerController* PC = GetOwningPlayerController();
    return PC ? PC->GetPawn() : nullptr;
}
