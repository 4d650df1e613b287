#pragma once
// AZorvBreakable: a crate, a barrel or a boulder standing about the site. Digging tools, thrown
// and flying items, hard knocks, carts and vehicles running into it and blasts wear down its
// hits; at none left it breaks: the intact mesh goes and a handful of fragments fly apart and
// are cleaned up after a few seconds. Crates and barrels are simulated props that can be pushed,
// grabbed and thrown; boulders stand still. Damage is decided on the server; the kind, the hits
// left and the broken flag replicate and the break itself is shown on every machine. Flying
// items are found by a query around the breakable, not by a walk over every loose item. Game
// thread only.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Transform.h"
#include "Engine/Object/EnumInfo.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/Actor.h"
#include "Zorvane/Physics/ZorvGrabbable.h"

class UBoxComponent;
class UPrimitiveComponent;
class UStaticMesh;
class UStaticMeshComponent;
class UZorvToolDef;
struct FBox;
struct FHitResult;

enum class EZorvBreakableKind : uint8
{
    Crate = 0,
    Barrel = 1,
    Boulder = 2,
};
ZENUM(EZorvBreakableKind, Crate, Barrel, Boulder)

/// One row of the kind table.
struct FZorvBreakableKindInfo
{
    const char* MeshPath;
    /// Hits it takes (a shovel stroke is half a hit).
    float Hits;
    bool bSimulates;
    /// Mass of a simulated kind; for a boulder the mass its knocks are measured against.
    float MassKg;
    FLinearColor DebrisColor;
    const char* GrabName;
};

class AZorvBreakable : public AActor, public IZorvGrabbable
{
    ZCLASS(AZorvBreakable, AActor, Zorvane)
public:
    AZorvBreakable();
    static void DeclareProperties(TPropertyBuilder<AZorvBreakable>& P);

    /// How long the fragments of a break live, s.
    static constexpr float DebrisLifeSeconds = 7.f;
    /// A boulder does not simulate and has no mass of its own: its knocks are measured
    /// against this one, so only a hard blow does damage.
    static constexpr float BoulderMassKg = 1500.f;

    /// The row of Kind (anything above Boulder reads Boulder).
    static const FZorvBreakableKindInfo& KindInfo(EZorvBreakableKind Kind);
    /// The damage a tool of class ToolClass does (0: too hard for it).
    static float ToolDamage(uint8 ToolClass, EZorvBreakableKind Kind);

    // --- Replicated ---
    EZorvBreakableKind Kind = EZorvBreakableKind::Crate;
    /// Hits left; set from the kind table at BeginPlay.
    float Health = 1.f;
    bool bBroken = false;
    void OnRep_Kind();
    void OnRep_Broken();

    /// Settle onto the ground at BeginPlay (not replicated).
    bool bSitOnGround = true;

    TObjectPtr<UBoxComponent> Body;
    TObjectPtr<UStaticMeshComponent> Mesh;

    // --- Server state ---
    /// Items that were faster than 400 cm/s at the last look: their position and speed.
    struct FWatchedItem
    {
        TWeakObjectPtr<AActor> Item;
        FVector LastPosition = FVector::ZeroVector;
        float LastSpeed = 0.f;
    };
    TArray<FWatchedItem> Watched;
    bool bDebrisSpawned = false;
    /// The fragments of the break (this machine's).
    TArray<TWeakObjectPtr<AActor>> Debris;
    int32 DebrisPieces = 0;
    float ScanTimer = 0.f;
    double LastHitTime = -10.0;

    /// Spawns a breakable of Kind at Transform (the kind is set before BeginPlay). Server.
    static AZorvBreakable* SpawnBreakable(UWorld* World, EZorvBreakableKind InKind, const FTransform& Transform);
    /// The kind's mesh, loaded quietly (null when missing).
    static UStaticMesh* LoadKindMesh(EZorvBreakableKind InKind);

    /// Server: a worker's tool hit at Point. True when consumed (damage dealt, or refused with
    /// the "too hard" message to Character); false when broken or without a tool.
    bool TakeToolHit(const FVector& Point, AActor* Character, const UZorvToolDef* ToolDef);
    /// Server: Amount of hits off at Point; breaks (with Strength, cm/s) at none left.
    void DealDamage(float Amount, const FVector& Point, float Strength, AActor* Instigator);
    /// Server: breaks at once.
    void Break(const FVector& From, float Strength);
    /// Everyone: the break's fragments and the hidden mesh.
    void MulticastBreak(const FVector& From, float Strength);
    void MulticastBreak_Implementation(const FVector& From, float Strength);
    /// Server: a knock on the body (bound to its hit event).
    void OnMeshHit(UPrimitiveComponent* HitComp, AActor* Other, UPrimitiveComponent* OtherComp, FVector NormalImpulse, const FHitResult& Hit);

    /// The damage a knock does: Impulse (kg cm/s) on a body of MassKg by Other; an item's
    /// relative speed and watched speed (negative: not watched) and its weight. 0: none.
    static float KnockDamage(double Impulse, double MassKg, bool bItem, double RelativeSpeed, double WatchedSpeed, float ItemWeightKg);
    /// The mass a knock is measured against (the boulder's stated one when it has none).
    double GetKnockMassKg() const;

    void OnConstruction(const FTransform& Transform) override;
    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

    // IZorvGrabbable
    FString GetGrabName(const UPrimitiveComponent* Component) const override;

private:
    void ApplyKind(bool bFull);
    void SitOnGround();
    void ScanFlyingItems();
    /// Whether the body of any loose item reaches into Box.
    bool AnyItemBodyIn(const FBox& Box) const;
    void ScanMovers();
    void SpawnBreakDebris(const FVector& From, float Strength);
    void HideIntact();
};
