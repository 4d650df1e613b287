#pragma once
// UZorvBuilderComponent: the worker's building tool belt. While the Scaffold Kit is in hand it
// takes the primary, secondary, rotate and wheel keys: every frame on the owning client it aims
// along the view, snaps the selected piece to the nearest structure (or a new tower on level
// ground), shows the green, amber or red ghost and writes the focus prompt; clicks become server
// calls that the host checks again in full (kit in hand, reach, rate, the placement rules)
// before it places, bolts or takes down a piece. Shaft rigs and line kits keep their branches
// for when their machines exist: no tool counts as one today.
//
// The worker sees only this header; the body lives with the scaffold actors it works on
// (Zorvane/Scaffold), which stand above the worker. Game thread only.

#include "Engine/Core/Math/Rotator.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Text.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/ActorComponent.h"
#include "Zorvane/Building/ZorvScaffold.h"

class AActor;
class AZorvScaffoldPiece;
class UMaterialInstanceDynamic;
class UStaticMeshComponent;
class UZorvToolDef;
struct FHitResult;
struct FZorvItemInstance;

class UZorvBuilderComponent : public UActorComponent
{
    ZCLASS(UZorvBuilderComponent, UActorComponent, Zorvane)
public:
    UZorvBuilderComponent();

    // --- Host limits ---
    static constexpr double PlaceReachCm = 750.0;
    static constexpr double BoltReachCm = 480.0;
    static constexpr double RemoveReachCm = 520.0;
    static constexpr double PlaceIntervalSeconds = 0.1;
    static constexpr double BoltIntervalSeconds = 0.2;
    static constexpr double HammerIntervalSeconds = 0.26;

    // --- Which tool is in hand ---
    static bool IsScaffoldKit(const UZorvToolDef* Tool);
    /// A headframe or sinking stage kit: none exists yet.
    static bool IsShaftRigTool(const UZorvToolDef* Tool);
    /// The line kind a tool builds (track or belt); none until lines exist: -1.
    static int32 KindForTool(const UZorvToolDef* Tool);
    bool IsHoldingBuildTool() const;

    // --- Owning client ---
    /// Called every frame while the primary action is held with a build tool; true ends the press.
    bool OnPrimary();
    void OnSecondary();
    /// Whether it took the rotate key R.
    bool OnRotate();
    /// Whether it took the mouse wheel (stepping the scaffold piece by Step).
    bool CyclePiece(int32 Step);
    /// With a line kit in hand ends the line in progress; none exist yet: false.
    bool TryFinishLine();
    /// The per-frame aim, ghost and prompt.
    void UpdateAim(float DeltaSeconds);
    /// The HUD's card for the held build tool; false without one.
    bool DescribeHeldTool(FText& OutTitle, FText& OutLine, FText& OutKeys, FText& OutStatus, FLinearColor& OutColour) const;
    bool TraceOwnerView(float DistanceCm, FVector& OutPoint) const;
    static FText PieceHint(EZorvScafPiece Kind);

    // --- Aim steps (owning client; public for the self-tests) ---
    void FindBoltTargets(const FVector& Start, const FVector& Dir, const FHitResult* Hit);
    void FindSnapCandidates(const FVector& Start, const FVector& Dir, const FHitResult* Hit);
    void TryCandidate(int32 StructureId, const FZorvScafFrame& Frame, const TArray<FZorvScafEntry>& Entries, const FZorvScafEntry& Entry,
                      double ExtraCost, const FVector& Start, const FVector& Dir, double& BestScore);
    void UpdateGhost();
    /// The terrain's height under a point (a trace from 120 cm above to 250 cm below).
    static bool GroundZAt(const UWorld* World, const FVector& Point, double& OutZ);

    // --- Server calls ---
    void ServerPlacePiece(uint8 Type, int32 StructureId, const FIntVector& Cell, uint8 Rot, const FVector& Origin, float Yaw);
    void ServerPlacePiece_Implementation(uint8 Type, int32 StructureId, const FIntVector& Cell, uint8 Rot, const FVector& Origin, float Yaw);
    void ServerHitBolt(AActor* P, int32 Bolt, bool bLoosen);
    void ServerHitBolt_Implementation(AActor* P, int32 Bolt, bool bLoosen);
    void ServerRemovePiece(AActor* P);
    void ServerRemovePiece_Implementation(AActor* P);
    void MulticastPlaced(const FVector& At);
    void MulticastPlaced_Implementation(const FVector& At);

    /// Server bodies: the placed piece or none with the reason; whether the hit went through.
    AZorvScaffoldPiece* TryPlacePiece(uint8 Type, int32 StructureId, const FIntVector& Cell, uint8 Rot, const FVector& Origin, float Yaw,
                                      FText& OutReason);
    bool HitBolt(AZorvScaffoldPiece* Piece, int32 Bolt, bool bLoosen);
    bool RemovePiece(AZorvScaffoldPiece* Piece);
    /// Server: puts the held kit down at the aimed point (the worker's PlaceHeldItem); the
    /// item is used up only when something was spawned. False when nothing was placed.
    bool PlaceHeldItem(FZorvItemInstance& Item, const FHitResult& Hit);
    /// The yaw a placed kit gets: the view yaw in 15 degree steps, turned to face the worker.
    static double PlacedYaw(double ControlYaw);

    // --- Aim state (owning client) ---
    TObjectPtr<UStaticMeshComponent> Ghost;
    TObjectPtr<UMaterialInstanceDynamic> GhostMID;
    EZorvScafPiece SelectedPiece = EZorvScafPiece::BaseJack;
    uint8 PieceRot = 0;
    int32 TowerTurn = 0;
    FZorvScafCandidate Candidate;
    TWeakObjectPtr<AZorvScaffoldPiece> HammerPiece;
    int32 HammerBolt = -1;
    TWeakObjectPtr<AZorvScaffoldPiece> LoosenPiece;
    int32 LoosenBolt = -1;
    bool bRigFits = false;
    FVector RigAim = FVector::ZeroVector;
    float RigYaw = 0.f;
    FText RigReason;
    double NextHammerTime = 0.0;
    double NextServerActionTime = 0.0;
    double NextCrankTime = 0.0;
    double NextSearchTime = 0.0;
    double LastPrimaryTime = -100.0;
    bool bHammering = false;

    /// The hand winch being cranked and the world time until which it counts as cranked.
    TWeakObjectPtr<AActor> CrankTarget;
    double CrankUntil = -100.0;

private:
    void EnsureGhost();
    void HideGhost();
    void ClearTargets();
    void WriteScaffoldPrompt();
    double Now() const;
};
