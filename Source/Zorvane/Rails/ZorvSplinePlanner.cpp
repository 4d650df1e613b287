#include "Zorvane/Rails/ZorvSplinePlanner.h"

#include "Engine/Object/Class.h"
#include "Zorvane/Items/ZorvBuilder.h"

ZCLASS_IMPL(UZorvSplinePlanner)

UZorvSplinePlanner::UZorvSplinePlanner() = default;

void UZorvSplinePlanner::UpdatePreview(AZorvCharacter* Owner, UZorvSplineKind* Kind, float DeltaSeconds)
{
    (void)Owner;
    (void)Kind;
    (void)DeltaSeconds;
}

bool UZorvSplinePlanner::OnClick(AZorvCharacter* Owner)
{
    // No line can be started yet: the press is used up and nothing is sent.
    (void)Owner;
    return true;
}

bool UZorvSplinePlanner::Finish() { return false; }

bool UZorvSplinePlanner::RequestUndo(AZorvCharacter* Owner)
{
    (void)Owner;
    return false;
}

bool UZorvSplinePlanner::GetPromptText(AZorvCharacter* Owner, FText& OutTitle, FText& OutLine, FText& OutKeys, FText& OutStatus,
                                       FLinearColor& OutColour) const
{
    (void)Owner;
    (void)OutTitle;
    (void)OutLine;
    (void)OutKeys;
    (void)OutStatus;
    (void)OutColour;
    return false;
}

bool UZorvSplinePlanner::GetAimPoint(const IZorvBuilder* Builder, FVector& OutPoint) const
{
    if (bHasAimOverride)
    {
        OutPoint = AimOverride;
        return true;
    }
    return Builder && Builder->TraceOwnerView(4500.f, OutPoint);
}

void UZorvSplinePlanner::HandleResult(bool bOk, const FText& Reason, const FVector& NewStart, const FVector& NewDir, bool bUndo, uint8 StartKind)
{
    (void)bOk;
    (void)Reason;
    (void)NewStart;
    (void)NewDir;
    (void)bUndo;
    (void)StartKind;
}

AZorvSplineSegment* UZorvSplinePlanner::Commit(UWorld* World, UZorvSplineKind* Kind, const FZorvItemInstance& HeldItem, const FVector& StartPoint,
                                               const FVector& StartDir, const FVector& Aim, bool bStraight, AZorvCharacter* Character,
                                               FText& OutReason)
{
    (void)World;
    (void)Kind;
    (void)HeldItem;
    (void)StartPoint;
    (void)StartDir;
    (void)Aim;
    (void)bStraight;
    (void)Character;
    (void)OutReason;
    return nullptr;
}

bool UZorvSplinePlanner::Undo(AZorvCharacter* Character, FText& OutReason, FVector& OutStartPoint, FVector& OutStartDir, uint8& OutStartKind)
{
    (void)Character;
    (void)OutReason;
    (void)OutStartPoint;
    (void)OutStartDir;
    (void)OutStartKind;
    return false;
}
