#pragma once
// AZorvBeltJunction: where one belt meets the side of another. A split junction sits on its main
// belt and sends loads passing it down the branch by the splitter's filter (a full branch holds
// the main belt in the filter modes, lets the load carry on when alternating); a merge junction
// takes what the branch hands it and puts it on the main belt where there is room. It draws no
// power and is never picked up; it goes with its belts. Its links to them are not saved: after a
// load the junction finds the belt running through it and the branch end beside it again.
// Game thread only; the server decides, clients draw the replicated layout and filter.

#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Zorvane/Processing/ZorvBeltSplitter.h"

class AZorvConveyor;
class UStaticMeshComponent;

class AZorvBeltJunction : public AZorvBeltSplitter
{
    ZCLASS(AZorvBeltJunction, AZorvBeltSplitter, Zorvane)
public:
    AZorvBeltJunction();
    static void DeclareProperties(TPropertyBuilder<AZorvBeltJunction>& P);

    // --- Replicated (OnRep_Layout) ---
    bool bMerge = false;
    float MainD = 0.f;
    TObjectPtr<AZorvConveyor> Main;
    TObjectPtr<AZorvConveyor> Branch;

    TObjectPtr<UStaticMeshComponent> PartA;
    TObjectPtr<UStaticMeshComponent> PartB;
    TObjectPtr<UStaticMeshComponent> PartC;

    // --- Server ---
    bool bBranchNext = true;
    float RelinkTimer = 0.f;

    /// Spawns a junction on MainBelt at DistanceCm; none without a world or a main belt.
    static AZorvBeltJunction* SpawnJunction(UWorld* World, AZorvConveyor* MainBelt, float DistanceCm, AZorvConveyor* BranchBelt, bool bInMerge,
                                            const UZorvToolDef* Kit);
    void SetLayout(AZorvConveyor* MainBelt, float DistanceCm, AZorvConveyor* BranchBelt, bool bInMerge);
    /// A load on the main belt passing MainD: the litres taken off it, or -1 to hold it there.
    float OfferParcel(const FZorvParcel& Load);
    /// Finds the main belt through the junction and the branch end beside it again.
    void Relink();
    void UpdateVisuals();
    void OnRep_Layout();
    /// The plough in the kit's colour over the safety yellow.
    void PaintPlough();

    FText GetFilterText() const override;

    // --- Bulk container (the merge's branch hands over here) ---
    bool CanAcceptBulk(UZorvResourceDef* Resource) const override;
    float AddBulk(UZorvResourceDef* Resource, float Litres, IZorvWorker* Instigator) override;
    FText GetBulkDescription() const override;

    FText GetPromptText(IZorvWorker* Viewer) const override;
    void Interact(IZorvWorker* Worker) override;

    bool TryApplyKit(UZorvToolDef* Kit, AZorvCharacter* By) override;
    /// The splitter's filter keys, ";jm=%d" (1 for a merge) and the splitter's counter keys.
    FString CaptureSettings() const override;
    void ApplySettings(const TMap<FString, FString>& Settings) override;
    void OnRep_Source() override;
    bool CanPickUp(AZorvCharacter* By) const override;

    void BeginPlay() override;
    void EndPlay(EEndPlayReason Reason) override;
    void Tick(float DeltaSeconds) override;
};
