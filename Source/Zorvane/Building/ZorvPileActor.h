#pragma once
// AZorvPileActor: a loose heap of clods of one resource lying on the ground, at most 120 litres.
// Spoil that leaves a bucket, a sack, a machine or a blast ends up here through SpawnOrTopUp,
// and the site save keeps every pile. Piles fall and roll under physics on the server; once at
// rest they stop simulating, stop ticking and go quiet on the network, so hundreds of resting
// piles cost nothing a frame, until the ground under them changes (WakePilesNear). A pile is a
// bulk container (a bucket scoops it, the shovel moves it into a container beside the worker)
// and shows its focus prompt; emptied to 0.05 litres or less it goes.
//
// Game thread only. Contents and rest state change on the server; clients follow the
// replicated members in OnRep_Contents and OnRep_Resting.

#include "Engine/Core/Math/Box.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/World/Actor.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Items/ZorvInteractable.h"
#include "Zorvane/Physics/ZorvGrabbable.h"
#include "Zorvane/Player/ZorvWorkerFixtures.h"

class UMaterialInstanceDynamic;
class USphereComponent;
class UStaticMeshComponent;
class UWorld;
class UZorvResourceDef;

class AZorvPileActor : public AActor, public IZorvBulkContainer, public IZorvInteractable, public IZorvSpoilPile, public IZorvGrabbable
{
    ZCLASS(AZorvPileActor, AActor, Zorvane)
public:
    AZorvPileActor();
    /// "loose soil": the resource's name in lower case; "loose clods" without one.
    FString GetGrabName(const UPrimitiveComponent* Component) const override;
    static void DeclareProperties(TPropertyBuilder<AZorvPileActor>& P);

    /// Litres one pile holds at most.
    static constexpr float MaxPileLitres = 120.f;
    /// From this many piles on, new spoil tops up nearby piles of its material first.
    static constexpr int32 CrowdedPileCount = 600;
    /// How near (cm) a pile of the same resource must be to be topped up.
    static constexpr float TopUpRadius = 250.f;
    /// This much (litres) or less counts as nothing.
    static constexpr float MinLitres = 0.01f;
    /// A pile keeping this much or less after a take goes.
    static constexpr float EmptyLitres = 0.05f;
    /// One call spawns at most this many piles.
    static constexpr int32 MaxSpawnsPerCall = 60;
    /// A pile rests once it has kept within RestSpeed x RestStillSeconds (cm) of one spot for
    /// RestStillSeconds (it crept slower than RestSpeed, cm/s, however its ball jittered), or
    /// after RestAwakeSeconds awake whatever it does.
    static constexpr float RestSpeed = 6.f;
    static constexpr float RestStillSeconds = 0.8f;
    static constexpr float RestAwakeSeconds = 15.f;

    // --- Replicated ---
    TObjectPtr<UZorvResourceDef> Resource;
    float Litres = 0.f;
    bool bResting = false;

    // --- Components ---
    TObjectPtr<USphereComponent> Ball;
    TObjectPtr<UStaticMeshComponent> Mesh;
    TObjectPtr<UMaterialInstanceDynamic> MID;

    bool bLookChosen = false;
    float StillSeconds = 0.f;
    /// Where the pile was when its still time last began.
    FVector StillFrom = FVector::ZeroVector;
    float AwakeSeconds = 0.f;

    /// Drops Litres of Resource at At (world cm); server only. Discrete resources join a loose
    /// item within 60 cm or make one, as max(1, round(Litres)) whole pieces. Bulk resources:
    /// with 600 piles or more, nearby piles of the material are topped up first; the rest is
    /// planned into piles thrown about
    /// from At (bScatter) or laid at rest exactly at At. Count asks for a number of piles
    /// (0: chosen here); Direction throws them to one side. Returns the last pile spawned or
    /// topped up, null when none. OutLeftover, when given, receives the litres that found no
    /// pile (the 60-pile limit or a failed spawn); without it they go into further rounds of
    /// piles from At, thrown or laid as the first, so no litre is lost.
    static AZorvPileActor* SpawnOrTopUp(UWorld* World, UZorvResourceDef* Resource, float Litres, const FVector& At, bool bScatter = false,
                                        int32 Count = 0, const FVector& Direction = FVector::ZeroVector, float* OutLeftover = nullptr);
    /// Wakes every authority pile whose root is within Radius horizontally of Centre and
    /// within 2 x Radius vertically.
    static void WakePilesNear(UWorld* World, const FVector& Centre, float Radius);
    /// The same piles (within Radius of Centre as WakePilesNear has them), but only those the
    /// changed ground can move: a pile whose ball comes within ChangedGroundMarginCm of
    /// ChangedWorld (world cm) and, when ShapeReachCm is above 0, of the sphere of that radius
    /// round Centre (a round edit moves the ground's surface no farther out), and every pile
    /// lying on one of those (touching it, its centre higher by more than LyingOnRise of the
    /// distance between them), pile on pile. A pile on ground the edit left alone, on none that
    /// falls, lies on undisturbed: waking it would only make it settle where it lies (and, were
    /// it still settling, start its still time again). An invalid box wakes as WakePilesNear.
    static void WakePilesOnChangedGround(UWorld* World, const FVector& Centre, float Radius, const FBox& ChangedWorld,
                                         double ShapeReachCm = 0.0);
    /// How near (cm) the changed ground must come to a pile's ball to wake it.
    static constexpr double ChangedGroundMarginCm = 10.0;
    /// A pile lies on another when the line between their centres rises more than 30 degrees (its
    /// sine); less steeply it leans on it from the side and stands on its own footing.
    static constexpr double LyingOnRise = 0.5;
    /// Gap (cm) between two balls up to which they count as touching: a falling pile takes the
    /// one lying on it along.
    static constexpr double TouchGapCm = 6.0;
    /// The radius (cm) of a ball holding Litres: cbrt(max(Litres, 0.2) x 238.7324).
    static float RadiusForLitres(float Litres);
    /// The clods a player is shown for Litres: max(1, round(Litres / 12)).
    static int32 ClodsFor(float Litres);
    /// Whole pieces of a discrete spill of Litres: max(1, round(Litres)), halves up.
    static int32 WholePiecesFor(float Litres);
    /// Piles of World (any state).
    static int32 CountPiles(const UWorld* World);

    /// Server: starts simulating again (the ground under it changed). A pile woken while
    /// already awake keeps its time awake, so one kept stirring still rests after
    /// RestAwakeSeconds.
    void Wake();
    /// Switches between simulating and resting on this machine.
    void SetAwake(bool bAwake);
    /// Server: puts the pile to rest now.
    void Rest();
    void OnRep_Contents();
    void OnRep_Resting();

    void BeginPlay() override;
    void EndPlay(EEndPlayReason Reason) override;
    void Tick(float DeltaSeconds) override;

    // IZorvBulkContainer
    float AddBulk(UZorvResourceDef* InResource, float InLitres, IZorvWorker* Instigator) override;
    float TakeBulk(UZorvResourceDef*& OutResource, float InLitres, IZorvWorker* Instigator) override;
    bool CanAcceptBulk(UZorvResourceDef* InResource) const override;
    float GetBulkLitres() const override { return Litres; }
    UZorvResourceDef* GetBulkResource() const override { return Resource.Get(); }
    FText GetBulkDescription() const override;

    // IZorvInteractable: a prompt only; piles are taken with a bucket.
    FText GetPromptText(IZorvWorker* Viewer) const override;
    void Interact(IZorvWorker* Worker) override { (void)Worker; }
};
