#pragma once
// AZorvExplosive: a charge lying in the world: a stick of dynamite dropped, thrown or stuck to a
// surface, a shaped charge stuck to rock, or a sinking round set on a shaft floor. It burns down
// in its own tick and goes off when its fuse ends or the blasting box's firing time comes
// (ZorvBlast::Detonate resolves the blast and the actor goes), or a player picks it up again.
// A loose charge that fell into the ground is lifted back onto it. Every change is the server's;
// clients draw the replicated state (OnRep_Charge). Game thread only.

#include "Engine/Core/Math/Vector2D.h"
#include "Zorvane/Blasting/ZorvBlast.h"
#include "Zorvane/Items/ZorvItemActor.h"

class AZorvTerrainActor;
class UInstancedStaticMeshComponent;
class UStaticMeshComponent;
class UZorvFuseSparkComponent;
struct FZorvBlastRequest;
struct FZorvOp;

class AZorvExplosive : public AZorvItemActor
{
    ZCLASS(AZorvExplosive, AZorvItemActor, Zorvane)
public:
    AZorvExplosive();

    // --- Replicated state ---
    /// The fuse burns.
    bool bLit = false;
    /// Stuck to a surface by a player: it never simulates physics.
    bool bPlaced = false;
    /// Server seconds at which the burning fuse reaches the charge.
    double FuseEndsAt = 0.0;
    /// Server seconds at which the blasting box fires it; 0: not armed.
    double FireAt = 0.0;
    /// Unit normal of the surface it was placed on.
    FVector PlacedNormal = FVector(0, 0, 1);
    /// A sinking round's footprint corners in the charge's yaw frame (x forward, y right), cm.
    FVector2D FootMin = FVector2D(-150, -150);
    FVector2D FootMax = FVector2D(150, 150);
    /// Who lit the fuse, and who last placed, threw, dropped or fired it.
    TWeakObjectPtr<AActor> LitBy;
    TWeakObjectPtr<AActor> Handler;

    // --- Local state ---
    /// The burning fuse, at the fuse tip of the mesh.
    TObjectPtr<UZorvFuseSparkComponent> Spark;
    /// A sinking round's nine hole markers (the round is drawn as them).
    TArray<TObjectPtr<UStaticMeshComponent>> Holes;
    /// The drawn firing wire segments: hole to hole, and on to the blasting box.
    TArray<TObjectPtr<UStaticMeshComponent>> Wires;
    /// The dashed ring at twice the blast radius while it is lit or armed (made on first use).
    TObjectPtr<UInstancedStaticMeshComponent> Ring;
    /// Seconds to the next refresh of the wires and the ring.
    float VisualTimer = 0.f;    /// Seconds to the next test for having fallen into the ground (server).
    float RescueTimer = 0.f;
    /// Set once when the charge goes off.
    bool bDetonated = false;
    /// Key of the place and footprint the hole markers were built for; -1: none built.
    int32 HoleLayoutKey = -1;

    /// The charge kind of the item's tool.
    EZorvChargeKind GetChargeKind() const;
    /// Server: the fuse burns until FuseEndsAtSeconds (server seconds); Lighter lit it.
    void Light(double FuseEndsAtSeconds, AActor* Lighter);
    /// Server: the box fires it at FireAtSeconds; a given InHandler becomes its handler.
    void Arm(double FireAtSeconds, AActor* InHandler);
    /// Seconds until it goes off: of the fuse while lit, else of the box while armed, else 0.
    float GetSecondsLeft() const;
    /// Server: goes off now (once): the blast is resolved where it lies and the actor destroyed.
    void DetonateNow();
    /// Drawn wired to a blasting box: one of the wire segments is visible.
    bool IsWireShown() const;
    /// Draws the wires: a round's holes joined in their order, and on to the box it is wired to.
    void UpdateWires();
    /// Draws the danger ring at twice the blast radius while lit or armed and nearly still.
    void UpdateDangerRing();
    /// The key telling whether a round's layout (place and footprint) changed.
    static int32 HoleLayoutKeyOf(const FVector& Location, const FVector2D& FootMin, const FVector2D& FootMax);
    /// The blast request of this charge as it lies now.
    FZorvBlastRequest MakeRequest() const;

    /// The terrain edit of a blast by its charge kind: a sphere for dynamite (and any other
    /// tool), a box cut into the floor, ceiling or wall for a shaped charge, the footprint's box
    /// for a sinking round. World is asked only for a shaped charge's floor on a wall. False
    /// (OutOp untouched) without a tool or a terrain actor.
    static bool MakeBlastOp(const FZorvBlastRequest& Request, const AZorvTerrainActor* Terrain, const UWorld* World, FZorvOp& OutOp);

    void OnRep_Charge();
    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

    // IZorvInteractable: a lit charge offers the grab, an armed one warns, a placed one tells
    // whether it is wired; anything not lit is picked up like any loose item.
    FText GetPromptText(IZorvWorker* Viewer) const override;
    void Interact(IZorvWorker* Worker) override;

    static void DeclareProperties(TPropertyBuilder<AZorvExplosive>& P);

private:
    /// Server: lifts a loose charge that ended up inside the ground to just above it.
    void RescueFromGround();
    /// Builds a round's nine hole markers again when its layout changed; hides the item mesh.
    void RebuildHoleMarkers();
    /// Wire segment I, made when missing.
    UStaticMeshComponent* WireSegment(int32 I);
    /// A marker mesh of Shape on the root, without collision or shadow.
    UStaticMeshComponent* MakeMarker(const char* Name, UStaticMesh* Shape);
};
