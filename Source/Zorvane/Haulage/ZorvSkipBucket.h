#pragma once
// AZorvSkipBucket: the bucket on a headframe's rope, a bulk container for up to 500 L of loose
// material of several resources. Workers empty their spoil sacks into it and anything that uses
// the bulk-container interface may add or take; it takes and gives only while its hoist stands
// still. [E] on it rings the headframe's bell. It never moves by itself: its headframe spawns,
// places, tips, upgrades and destroys it. Material changes on the server and reaches clients
// through the replicated Contents; its place through replicated movement. Game thread only.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/Actor.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Items/ZorvInteractable.h"
#include "Zorvane/Player/ZorvSackEntry.h"

class AZorvHeadframe;
class UBoxComponent;
class UStaticMeshComponent;

class AZorvSkipBucket : public AActor, public IZorvBulkContainer, public IZorvInteractable
{
    ZCLASS(AZorvSkipBucket, AActor, Zorvane)
public:
    AZorvSkipBucket();
    static void DeclareProperties(TPropertyBuilder<AZorvSkipBucket>& P);

    /// The headframe that owns the skip (replicated, OnRep_Headframe).
    TWeakObjectPtr<AZorvHeadframe> Headframe;
    /// The material held, one entry a resource in the order they first arrived (replicated).
    TArray<FZorvSackEntry> Contents;
    /// The most it holds, litres; the headframe rewrites it each tick from its upgrades.
    float CapacityLitres = 500.f;
    /// The bucket, the root.
    TObjectPtr<UStaticMeshComponent> Mesh;
    /// The heap of material inside; hidden while (nearly) empty.
    TObjectPtr<UStaticMeshComponent> Fill;
    /// What sacks, aims and feet meet.
    TObjectPtr<UBoxComponent> Body;

    // --- IZorvBulkContainer (changes on the server only) ---
    float AddBulk(UZorvResourceDef* Resource, float Litres, IZorvWorker* Instigator) override;
    /// From the last entry only, and only while the hoist is idle.
    float TakeBulk(UZorvResourceDef*& OutResource, float Litres, IZorvWorker* Instigator) override;
    /// A resource, room for more than 0.5 L, and an idle hoist.
    bool CanAcceptBulk(UZorvResourceDef* Resource) const override;
    float GetBulkLitres() const override { return GetTotalLitres(); }
    /// The entry with the most litres (the earlier on a tie); none when empty.
    UZorvResourceDef* GetBulkResource() const override;
    /// "empty (holds 42 clods)", "11/42 clods Sand", "... (mixed)".
    FText GetBulkDescription() const override;

    // --- IZorvInteractable ---
    FText GetPromptText(IZorvWorker* Viewer) const override;
    /// Rings the headframe's bell (server).
    void Interact(IZorvWorker* Worker) override;

    float GetTotalLitres() const;
    /// Client: introduces the skip to its headframe's copy. The frame's own reference to the skip
    /// was sent with the frame, before the skip itself reached this machine.
    void OnRep_Headframe();
    /// The fill look: the heap's size and colour; on clients when Contents arrives, on the
    /// server after every change.
    void OnRep_Contents();
    /// The world point where the rope holds the skip: the mesh's "Hook" socket, else 169.1 cm
    /// above its origin.
    FVector GetHookPoint() const;

    void BeginPlay() override;

private:
    bool IsHoistIdle() const;
};
