#pragma once
// AZorvItemActor: an item lying in the world: a small physics body that shows the item, is
// picked up with the interact key and, when it is a container, fills and empties like any
// other holder of loose material. Replicated with its movement; Item reaches clients, which
// rebuild the look (OnRep_Item). The placed explosive charge builds on it.
//
// The body is the box ("PhysicsActor" profile, simulated, damped, continuous collision, 5 kg,
// ignoring pawns so workers walk through loose items); the look is the Mesh component, sized
// and centred on the box by UpdateVisuals. Changing operations are server only.
// Game thread only.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/Actor.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Items/ZorvInteractable.h"
#include "Zorvane/Items/ZorvItemInstance.h"

class IZorvWorker;
class UWorld;

class AZorvItemActor : public AActor, public IZorvInteractable, public IZorvBulkContainer
{
    ZCLASS(AZorvItemActor, AActor, Zorvane)
public:
    /// Seconds an item knocked out of a worker's hands stays theirs.
    static constexpr double ReservationSeconds = 30.0;
    /// The shape shown when an item has no mesh of its own.
    static constexpr const char* PlaceholderMeshPath = "/Engine/BasicShapes/Cube.Cube";

    AZorvItemActor();

    /// The item lying here; replicated, notifying OnRep_Item.
    FZorvItemInstance Item;
    /// The worker the item was knocked out of the hands of (server only, not replicated).
    TWeakObjectPtr<AActor> ReservedFor;
    /// World time in seconds until which only ReservedFor may pick it up.
    double ReservedUntil = 0.0;
    /// World time in seconds when a worker last put it down, took from it or filled it (server
    /// only): the site's tidy-up takes the longest untouched loose items first.
    double LastTouchedSeconds = 0.0;
    /// Root and physics body, "PhysBox".
    TObjectPtr<UBoxComponent> Box;
    /// The visible item, "Mesh", attached to the box; it has no collision of its own.
    TObjectPtr<UStaticMeshComponent> Mesh;

    // --- The look, as UpdateVisuals last built it ---
    /// The static mesh asset shown: the tool's or resource's own, else the placeholder cube.
    FSoftObjectPath MeshAsset;
    /// Colour of the placeholder's material, or of the find material.
    FLinearColor MeshColor = FLinearColor(0.9f, 0.7f, 0.1f, 1.f);
    /// The resource's find material replaces the mesh's materials.
    bool bUsesFindMaterial = false;

    /// Spawns a loose item at Location (cm) with a random yaw, always (moved aside when it
    /// would overlap), giving its body Velocity (cm/s) at once. Null for a null world or an
    /// empty item, or when the spawn fails. Server only.
    static AZorvItemActor* SpawnItem(UWorld* World, const FZorvItemInstance& InItem, const FVector& Location, const FVector& Velocity);

    /// SpawnItem's item held still where it is put, its body not simulated, until LetGo: what
    /// comes out of ground whose colliders are still being built waits for them. Server only.
    static AZorvItemActor* SpawnItemHeld(UWorld* World, const FZorvItemInstance& InItem, const FVector& Location);
    /// Server: a held item's body simulates from now on, with Velocity (cm/s) at once.
    void LetGo(const FVector& Velocity);

    /// How far below the site's floor an item counts as fallen out of the ground, cm.
    static constexpr double FallenBelowFloorCm = 5000.0;
    /// How fast an item inside solid rock must be falling to count as fallen through a floor, cm/s.
    static constexpr double FallingThroughRockCmPerSecond = 300.0;
    /// How far under a floor an item with its middle in rock counts as pushed through that floor
    /// (a find at the bottom of a heap, pressed down by the heap's weight), cm.
    static constexpr double SunkThroughFloorCm = 60.0;
    /// How often the host looks whether the item has fallen out of the ground, seconds.
    static constexpr float FallCheckSeconds = 1.f;
    /// Server: an item that has fallen out of the ground (falling through solid rock, or
    /// FallenBelowFloorCm under the site's floor) is put back at rest on the first ground above
    /// where it fell, or on the site's ground at its place when none is above it; one with its
    /// middle in rock at most SunkThroughFloorCm under a floor is put back on that floor; whether
    /// it was put back.
    bool ReturnFallenItem();

    /// Rebuilds the look and the box from Item.
    void UpdateVisuals();
    void OnRep_Item();
    void BeginPlay() override;
    /// Server: every FallCheckSeconds, ReturnFallenItem.
    void Tick(float DeltaSeconds) override;
    /// Server: marks the item as touched now.
    void Touch();

    // IZorvInteractable
    FText GetPromptText(IZorvWorker* Viewer) const override;
    /// Server only: hands the item (or, for a large loose stack, one portion) to Character.
    void Interact(IZorvWorker* Worker) override;

    // IZorvBulkContainer: a container tool fills and empties; a loose stack takes more of its
    // own resource; anything else takes nothing. Server only (0 on clients).
    float AddBulk(UZorvResourceDef* Resource, float Litres, IZorvWorker* Instigator) override;
    float TakeBulk(UZorvResourceDef*& OutResource, float Litres, IZorvWorker* Instigator) override;
    bool CanAcceptBulk(UZorvResourceDef* Resource) const override;
    float GetBulkLitres() const override;
    UZorvResourceDef* GetBulkResource() const override;
    FText GetBulkDescription() const override;

    static void DeclareProperties(TPropertyBuilder<AZorvItemActor>& P);

private:
    /// Spawns the item at Location with a random yaw, its body simulating or held.
    static AZorvItemActor* SpawnLoose(UWorld* World, const FZorvItemInstance& InItem, const FVector& Location, bool bSimulate);
    /// Seconds until the next look for a fall out of the ground.
    float FallCheckCountdown = FallCheckSeconds;
    /// A fall with no ground anywhere to put the item back on has been logged.
    bool bFallWithoutGroundLogged = false;
};
