#pragma once
// AZorvKevinDumpster: Kevin's dumpster at the camp, where he files what he steals. The stash is
// in filing order, the last thing on top; a worker rummaging with the interact key gets the top
// thing back. Every clunk of the lid flips it open, holds it, drops it shut and lets it bounce
// once, on every machine. Game thread only.

#include "Engine/Object/ObjectPtr.h"
#include "Engine/World/Actor.h"
#include "Zorvane/Comedy/ZorvCritterLinks.h"
#include "Zorvane/Items/ZorvInteractable.h"
#include "Zorvane/Items/ZorvItemInstance.h"

class UBoxComponent;
class UStaticMeshComponent;
class UTextRenderComponent;

class AZorvKevinDumpster : public AActor, public IZorvInteractable, public IZorvStashLink
{
    ZCLASS(AZorvKevinDumpster, AActor, Zorvane)
public:
    AZorvKevinDumpster();
    static void DeclareProperties(TPropertyBuilder<AZorvKevinDumpster>& P);

    /// The first dumpster of the context's world, or none.
    static AZorvKevinDumpster* Find(const UObject* WorldContext);

    // --- Replicated ---
    TArray<FZorvItemInstance> Stash;
    uint8 LidSeq = 0;

    TObjectPtr<UStaticMeshComponent> Body;
    TObjectPtr<USceneComponent> Hinge;
    TObjectPtr<UStaticMeshComponent> Lid;
    TObjectPtr<UTextRenderComponent> Label, SmallPrint;
    /// What a worker's view meets: the dumpster's size, view traces only.
    TObjectPtr<UBoxComponent> AimBox;

    /// World seconds of the last clunk; the lid starts shut.
    double LidOpenedAt = -100.0;

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

    /// Server: files a copy of Item (with a tool or a resource) on top.
    void AddToStash(const FZorvItemInstance& Item);
    /// Server: the lid flips open and shuts again, with its clunk.
    void ClunkLid();
    void OnRep_Lid();

    /// How far open the lid is (0 shut, 1 open) Seconds after a clunk.
    static float LidOpening(double Seconds);

    const TArray<FZorvItemInstance>& GetStashItems() const override { return Stash; }
    void ReplaceStash(const TArray<FZorvItemInstance>& Items) override;

    FText GetPromptText(IZorvWorker* Viewer) const override;
    /// Server: the top thing to the worker, or a word about why not.
    void Interact(IZorvWorker* Worker) override;
};
