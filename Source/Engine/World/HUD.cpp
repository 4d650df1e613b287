/*
 * Rebuilds the hit boxes on every PostRender: the old ones go first, then DrawHUD may register new
 * ones for the same frame.
 */
#include "Engine/World/HUD.h"

#include "Engine/World/Pawn.h"
#include "Engine/World/PlayerController.h"

ZCLASS_IMPL(AHUD)

AHUD::AHUD()
{
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.bTickEvenWhenPaused = true;
}

void AHUD::AddHitBox(FVector2D Position, FVector2D Size, FName Name, bool bConsumesInput, int32 Priority)
{
    HitBoxes.Add({float(Position.X), float(Position.Y), float(Size.X), float(Size.Y), Name.ToString(), bConsumesInput, Priority});
}

void AHUD::PostRender()
{
    // Done even when the HUD is hidden or has no canvas, so boxes from an earlier frame cannot
    // still take clicks.
    HitBoxes.Clear();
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
