#pragma once
// UZorvBuilderComponent: the worker's building tool belt. While a build tool is in hand (the
// Scaffold Kit, a shaft rig or a line kit) it takes the primary, secondary, rotate and wheel
// keys. Every frame on the owning client it aims along the view: with the Scaffold Kit it
// snaps the selected piece to the nearest structure (or a new tower on level ground), with a
// headframe or sinking stage it fits the rig to the shaft under the crosshair, and it shows
// the green, amber or red ghost and writes the focus prompt; line kits go to the line planner.
// Clicks become server calls that the host checks again in full (tool in hand, reach, rate,
// finite numbers, the placement rules) before it places, bolts, takes down, cranks or lays
// anything; a refused call changes nothing.
//
// The worker sees it through IZorvBuilder and the line planner through IZorvLineHost; it lives
// with the scaffold actors it works on, above the worker and the shaft machines. Game thread
// only.

#include "Engine/Core/Math/Rotator.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Text.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/ActorComponent.h"
#include "Zorvane/Items/ZorvBuilder.h"
#include "Zorvane/Rails/ZorvLineHost.h"
#include "Zorvane/Scaffold/ZorvScaffold.h"

class AActor;
class AZorvCharacter;
class AZorvHoistWinch;
class AZorvPlaceable;
class AZorvScaffoldPiece;
class AZorvSplineSegment;
class UMaterialInstanceDynamic;
class UStaticMeshComponent;
class UZorvBeltKind;
class UZorvSplineKind;
class UZorvSplinePlanner;
class UZorvToolDef;
class UZorvTrackKind;
struct FHitResult;
struct FZorvItemInstance;

class UZorvBuilderComponent : public UActorComponent, public IZorvBuilder, public IZorvLineHost
{
    ZCLASS(UZorvBuilderComponent, UActorComponent, Zorvane)
public:
    UZorvBuilderComponent();
    /// The builder of a worker (its component of this class), or null.
    static UZorvBuilderComponent* Of(const AActor* Worker);

    // --- Host limits ---
    static constexpr double PlaceReachCm = 750.0;
    static constexpr double BoltReachCm = 480.0;
    static constexpr double RemoveReachCm = 520.0;
    static constexpr double PlaceIntervalSeconds = 0.1;
    static constexpr double BoltIntervalSeconds = 0.2;
    static constexpr double HammerIntervalSeconds = 0.26;
    /// A shaft rig goes no farther than this from the camera, measured flat.
    static constexpr double RigReachCm = 1200.0;
    /// A worker cranks or sets the stop of a winch whose root is nearer than this to his.
    static constexpr double CrankReachCm = 450.0;
    static constexpr double CrankIntervalSeconds = 0.2;
    /// A line segment's aim lies within this of the worker's root.
    static constexpr double LineReachCm = 4800.0;
    static constexpr double LineCommitIntervalSeconds = 0.1;
    /// The sinking stage needs a shaft at least this wide.
    static constexpr float StageMinWidthCm = 220.f;
    /// Another rig of the same kind this near (flat) to the collar means the shaft is taken.
    static constexpr double RigTakenRadiusCm = 400.0;
    /// The ghost mesh of a headframe.
    static constexpr const char* HeadframeMeshPath = "/Game/Zorvane/Art/Props/SM_Headframe_Timber.SM_Headframe_Timber";

    // --- Parts (default subobjects) ---
    /// The line planner for line kits ("LinePlanner"), and the two kinds of line.
    TObjectPtr<UZorvSplinePlanner> Planner;
    TObjectPtr<UZorvTrackKind> TrackKind;
    TObjectPtr<UZorvBeltKind> BeltKind;

    // --- Which tool is in hand ---
    static bool IsScaffoldKit(const UZorvToolDef* Tool);
    /// A headframe or sinking stage kit: its placeable class is one or derives from one.
    static bool IsShaftRigTool(const UZorvToolDef* Tool);
    /// A shaft rig whose class derives from the sinking stage.
    static bool IsSinkingStageTool(const UZorvToolDef* Tool);
    /// The kind of line a tool lays (track, else belt), or none: a kit a kind accepts is a line kit.
    UZorvSplineKind* KindForTool(const UZorvToolDef* Tool) const;
    bool IsHoldingBuildTool() const override;

    // --- Owning client ---
    /// Called every frame while the primary action is held with a build tool; true ends the press.
    bool OnPrimary() override;
    void OnSecondary() override;
    /// Whether it took the rotate key R.
    bool OnRotate() override;
    /// Whether it took the mouse wheel (stepping the scaffold piece by Step).
    bool CyclePiece(int32 Step) override;
    /// With a line kit in hand ends the line in progress; whether there was one.
    bool TryFinishLine() override;
    /// The interact key at a hand winch (its headframe set and not electric): cranking starts
    /// and goes on while the key is held. False for anything else.
    bool BeginCrank(AActor* Winch) override;
    /// The per-frame aim, ghost and prompt.
    void UpdateAim(float DeltaSeconds) override;
    /// The HUD's card for the held build tool; false without one.
    bool DescribeHeldTool(FText& OutTitle, FText& OutLine, FText& OutKeys, FText& OutStatus, FLinearColor& OutColour) const;
    bool TraceOwnerView(float DistanceCm, FVector& OutPoint) const override;

    // IZorvLineHost: the line planner's view of the owner and its calls to the host.
    bool TraceLineAim(float DistanceCm, FVector& OutPoint) const override { return TraceOwnerView(DistanceCm, OutPoint); }
    const UZorvToolDef* GetLineKit() const override;
    bool IsLineStraightHeld() const override;
    bool IsLineOwnerCrouching() const override;
    AActor* GetLineGhostOwner() const override;
    void SendLineCommit(const FVector& StartPoint, const FVector& StartDir, const FVector& Aim, bool bStraight) override
    {
        ServerSplineCommit(StartPoint, StartDir, Aim, bStraight);
    }
    void SendLineUndo() override { ServerSplineUndo(); }
    void SendLineUpgrade(AZorvSplineSegment* Segment) override;
    static FText PieceHint(EZorvScafPiece Kind);

    // --- Aim steps (owning client; public for the self-tests) ---
    void FindBoltTargets(const FVector& Start, const FVector& Dir, const FHitResult* Hit);
    void FindSnapCandidates(const FVector& Start, const FVector& Dir, const FHitResult* Hit);
    void TryCandidate(int32 StructureId, const FZorvScafFrame& Frame, const TArray<FZorvScafEntry>& Entries, const FZorvScafEntry& Entry,
                      double ExtraCost, const FVector& Start, const FVector& Dir, double& BestScore);
    void UpdateGhost();
    /// The terrain's height under a point (a trace from 120 cm above to 250 cm below).
    static bool GroundZAt(const UWorld* World, const FVector& Point, double& OutZ);
    /// The rig aim: fits the held rig to the shaft under the view every 0.2 s, then the ghost
    /// and the prompt.
    void UpdateRigAim(const FVector& Start, const FVector& Dir, const FHitResult* Hit);
    /// Takes the shaft fit's answer for the rig in hand: whether it fits, where it would go
    /// (the collar, or the aimed target without a fit), why not, and its yaw.
    void ApplyRigFit(bool bFound, const FVector& Target, const FVector& Collar, const FText& FitReason, float WidthCm, bool bStage,
                     double ControlYaw);
    void UpdateRigGhost(bool bStage);
    /// The focus prompt for the rig in hand.
    FText RigPrompt(bool bStage, const FText& ItemName) const;
    /// The held-tool card of a shaft rig (a stage or a headframe) named ItemName.
    static void DescribeRig(bool bStage, const FText& ItemName, bool bFits, const FText& Reason, FText& OutTitle, FText& OutLine,
                            FText& OutKeys, FText& OutStatus, FLinearColor& OutColour);
    /// The crank hold: renews the crank every 0.2 s while the key is held near the winch.
    void UpdateCrank();

    // --- Server calls ---
    void ServerPlacePiece(uint8 Type, int32 StructureId, const FIntVector& Cell, uint8 Rot, const FVector& Origin, float Yaw);
    void ServerPlacePiece_Implementation(uint8 Type, int32 StructureId, const FIntVector& Cell, uint8 Rot, const FVector& Origin, float Yaw);
    void ServerHitBolt(AActor* P, int32 Bolt, bool bLoosen);
    void ServerHitBolt_Implementation(AActor* P, int32 Bolt, bool bLoosen);
    void ServerRemovePiece(AActor* P);
    void ServerRemovePiece_Implementation(AActor* P);
    void ServerPlaceHeadframe(const FVector& Aim, float Yaw);
    void ServerPlaceHeadframe_Implementation(const FVector& Aim, float Yaw);
    void ServerCrank(AActor* W);
    void ServerCrank_Implementation(AActor* W);
    void ServerWinchStop(AActor* W);
    void ServerWinchStop_Implementation(AActor* W);
    void ServerSplineCommit(const FVector& StartPoint, const FVector& StartDir, const FVector& Aim, bool bStraight);
    void ServerSplineCommit_Implementation(const FVector& StartPoint, const FVector& StartDir, const FVector& Aim, bool bStraight);
    void ServerSplineUndo();
    void ServerSplineUndo_Implementation();
    void ServerSplineUpgrade(AActor* Seg);
    void ServerSplineUpgrade_Implementation(AActor* Seg);
    void ClientSplineResult(bool bOk, const FText& Why, const FVector& NewStart, const FVector& NewDir, bool bUndo, uint8 StartKind);
    void ClientSplineResult_Implementation(bool bOk, const FText& Why, const FVector& NewStart, const FVector& NewDir, bool bUndo,
                                           uint8 StartKind);
    void MulticastPlaced(const FVector& At);
    void MulticastPlaced_Implementation(const FVector& At);

    /// Server bodies: the placed piece or none with the reason; whether the hit went through.
    AZorvScaffoldPiece* TryPlacePiece(uint8 Type, int32 StructureId, const FIntVector& Cell, uint8 Rot, const FVector& Origin, float Yaw,
                                      FText& OutReason);
    bool HitBolt(AZorvScaffoldPiece* Piece, int32 Bolt, bool bLoosen);
    bool RemovePiece(AZorvScaffoldPiece* Piece);
    /// The placed rig or none with the reason (empty when silently refused).
    AZorvPlaceable* TryPlaceShaftRig(const FVector& Aim, float Yaw, FText& OutReason);
    /// Whether the crank or the bottom stop went through to the winch's headframe.
    bool Crank(AZorvHoistWinch* Winch);
    bool WinchStop(AZorvHoistWinch* Winch);
    /// The line calls' bodies: whether a segment was laid or upgraded.
    bool SplineCommit(const FVector& StartPoint, const FVector& StartDir, const FVector& Aim, bool bStraight);
    bool SplineUpgrade(AZorvSplineSegment* Segment);
    /// Server: puts the held kit down at the aimed point (the worker's PlaceHeldItem); the
    /// item is used up only when something was spawned. False when nothing was placed.
    bool PlaceHeldItem(FZorvItemInstance& Item, const FHitResult& Hit) override;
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
    /// Host: the next crank call it takes from this worker.
    double NextServerCrankTime = 0.0;
    double NextSearchTime = 0.0;
    double LastPrimaryTime = -100.0;
    /// Host: when this worker's last line commit was taken.
    double LastLineCommitTime = -100.0;
    bool bHammering = false;

    /// The hand winch being cranked (owning client).
    TWeakObjectPtr<AZorvHoistWinch> CrankWinch;

private:
    void EnsureGhost();
    void HideGhost();
    void ClearTargets();
    void WriteScaffoldPrompt();
    /// The winch a crank or stop call may work: a live winch with a headframe whose root is
    /// nearer than CrankReachCm to the owner's; none otherwise.
    AZorvHoistWinch* WinchInReach(AZorvHoistWinch* Winch) const;
    double Now() const;
};
