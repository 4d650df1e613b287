#pragma once
// UZorvActDef: a story act: its number, its question, when it starts and its named depths.
// Loaded once by the content registry; never changed at run time. Game thread only.

#include "Engine/Asset/PrimaryDataAsset.h"
#include "Engine/Core/Text.h"
#include "Zorvane/Data/ZorvMilestone.h"

class UZorvActDef : public UPrimaryDataAsset
{
    ZCLASS(UZorvActDef, UPrimaryDataAsset, Zorvane)
public:
    /// The act number.
    int32 Act = 1;
    FText Title;
    FText Question;
    /// Depth in metres at which the act starts.
    float StartDepthM = 0.f;
    /// Order whose completion starts the act.
    FName StartAfterOrder;
    TArray<FZorvMilestone> Milestones;

    /// ("ZorvAct", "Act<n>"): act 2 is named Act2.
    FPrimaryAssetId GetPrimaryAssetId() const override;

    static void DeclareProperties(TPropertyBuilder<UZorvActDef>& P)
    {
        ZPROP(P, Act).Edit();
        ZPROP(P, Title).Edit();
        ZPROP(P, Question).Edit();
        ZPROP(P, StartDepthM).Edit();
        ZPROP(P, StartAfterOrder).Edit();
        ZPROP(P, Milestones).Edit();
    }
};
