#pragma once
// AZorvBeltSplitter: a small powered machine at the end of a belt. What reaches it waits in a
// 30-litre intake and goes out again through its left or right outlet, each feeding the nearest
// container in front of it (or the ground). [E] cycles the filter: alternate, ore left, waste
// left, or (holding a bucket of it) one material left. It sends at its kit's rate and a kit of a
// higher tier upgrades it in place, refunding the old kit. The intake and the counters ride in
// its settings text. Placed, it shows its own housing with the two outlet chutes and a lamp in
// the filter's colour. Game thread only; the server changes everything, clients draw it.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Zorvane/Building/ZorvPoweredPlaceable.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Processing/ZorvParcel.h"

class UMaterialInstanceDynamic;
class UStaticMeshComponent;
class UZorvContentRegistry;

class AZorvBeltSplitter : public AZorvPoweredPlaceable, public IZorvBulkContainer
{
    ZCLASS(AZorvBeltSplitter, AZorvPoweredPlaceable, Zorvane)
public:
    AZorvBeltSplitter();
    static void DeclareProperties(TPropertyBuilder<AZorvBeltSplitter>& P);

    /// The most litres one intake load holds when topped up.
    static constexpr float LoadLitres = 15.f;
    static constexpr int32 MaxSendsPerFrame = 8;
    static constexpr float BudgetCapLitres = 30.f;

    // --- Replicated ---
    /// 0 alternate, 1 ore left, 2 waste left, 3 FilterResource left.
    uint8 FilterMode = 0;
    TObjectPtr<UZorvResourceDef> FilterResource;
    float LitresLeft = 0.f;
    float LitresRight = 0.f;

    // --- Configurable ---
    float BufferLitres = 30.f;

    // --- Server ---
    /// Oldest first; only the resource and the litres count.
    TArray<FZorvParcel> Held;
    bool bSendLeftNext = true;
    float SendBudgetLitres = 0.f;
    TWeakObjectPtr<AActor> LeftTarget;
    TWeakObjectPtr<AActor> RightTarget;
    float TargetSearchTimer = 0.f;

    // --- Looks ---
    TArray<TWeakObjectPtr<UMaterialInstanceDynamic>> AnimMids;
    bool bWasPowered = false;
    /// The mode lamp: grey alternating, amber ore, brown waste, the material's own colour.
    TObjectPtr<UStaticMeshComponent> Lamp;
    TWeakObjectPtr<UMaterialInstanceDynamic> LampMID;
    int32 LampMode = -1;
    TWeakObjectPtr<UZorvResourceDef> LampResource;
    /// Gives the lamp a material of its own and lights it for the filter.
    void PrepareLamp();
    /// Relights the lamp when the filter changed since it was last lit.
    void UpdateLamp();

    /// The kit's litres a second; 30 without one.
    float Rate() const;
    /// Litres in the intake.
    float HeldLitres() const;
    bool MatchesFilter(const UZorvResourceDef* Resource) const;
    static bool IsOre(const UZorvResourceDef* Resource);
    virtual FText GetFilterText() const;
    FVector GetOutletPoint(bool bLeft) const;
    AActor* FindOutputTarget(bool bLeft) const;
    /// Sends up to the budget of Load through the outlet; returns the litres that left.
    float SendToOutlet(const FZorvParcel& Load, bool bLeft);
    /// Steps 2 to 4 of the [E] cycle: a bucket of a material selects it, else the mode moves on.
    void CycleFilter(IZorvWorker* Worker);

    // --- Bulk container ---
    bool CanAcceptBulk(UZorvResourceDef* Resource) const override;
    float AddBulk(UZorvResourceDef* Resource, float Litres, IZorvWorker* Instigator) override;
    FText GetBulkDescription() const override;

    // --- Interactable ---
    FText GetPromptText(IZorvWorker* Viewer) const override;
    void Interact(IZorvWorker* Worker) override;

    // --- Placeable ---
    bool TryApplyKit(UZorvToolDef* Kit, AZorvCharacter* By) override;
    /// "mode=%d;filter=%s" and, for the intake and counters, "held=<id>:<litres>|...;ll=;lr=".
    FString CaptureSettings() const override;
    void ApplySettings(const TMap<FString, FString>& Settings) override;
    void OnRep_Source() override;
    bool CanPickUp(AZorvCharacter* By) const override;

    void Tick(float DeltaSeconds) override;

protected:
    /// The filter half of the settings, shared with the junction.
    FString CaptureFilterSettings() const;
    void ApplyFilterSettings(const TMap<FString, FString>& Settings);
    /// The counters the status text shows, "ll=%.3f;lr=%.3f", shared with the junction; a text
    /// without them leaves the counters as they are.
    FString CaptureCounterSettings() const;
    void ApplyCounterSettings(const TMap<FString, FString>& Settings);
};
