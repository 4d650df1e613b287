#pragma once
// AZorvInclineWinch: hauls mine carts up a rail incline and lowers them down it on a rope. It
// stands just beyond the free top end of a rail line, works out the chain of rails from that end
// down the line, measures every cart's distance along the chain (0 at the winch's end, growing
// down the line) and hooks one cart at a time to its rope; the cart then moves at the rope's
// speed until it reaches an end of the line. By hand ([E]) it runs at 1.2 m/s; powered at 2 m/s,
// and it also starts by itself: it hauls up loaded carts that wait on the line and lowers empty
// ones that wait at the top.
//
// Saved as "wstate=%d;wdist=%.1f" while busy with a cart, after the placeable's own keys; a
// loaded haul resumes with the cart nearest the saved distance. All decisions run on the server;
// every machine builds the chain from the replicated rails and draws the rope. Game thread only.

#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Zorvane/Building/ZorvPoweredPlaceable.h"
#include "Zorvane/Processing/ZorvLoopCue.h"
#include "Zorvane/Processing/ZorvUseGate.h"
#include "Zorvane/Rails/ZorvCartWinch.h"

class AZorvMineCart;
class AZorvRail;
class UStaticMeshComponent;

enum class EZorvInclineState : uint8
{
    Idle = 0,
    Hauling = 1,
    Lowering = 2,
};
ZENUM(EZorvInclineState, Idle, Hauling, Lowering)

/// One rail of the winch's line; bWinchAtEnd: the rail's end (distance = its length) is the one
/// nearer the winch.
struct FZorvWinchChainLink
{
    TWeakObjectPtr<AZorvRail> Rail;
    bool bWinchAtEnd = false;
};

class AZorvInclineWinch : public AZorvPoweredPlaceable, public IZorvCartWinch
{
    ZCLASS(AZorvInclineWinch, AZorvPoweredPlaceable, Zorvane)
public:
    AZorvInclineWinch();
    static void DeclareProperties(TPropertyBuilder<AZorvInclineWinch>& P);

    // --- Figures ---
    /// A free rail end qualifies within this horizontal distance (cm) and height difference.
    static constexpr float RailSearchCm = 350.f;
    static constexpr float RailHeightCm = 220.f;
    /// The snapped winch stands this far beyond the rail end, cm.
    static constexpr float StandOffCm = 200.f;
    /// The longest chain, in rails.
    static constexpr int32 MaxChainRails = 400;
    /// [E] hauls the nearest cart when it is farther than this down the line, else lowers it, cm.
    static constexpr float HaulOrLowerCm = 250.f;
    /// A cart this close to an end of the line is already there, cm.
    static constexpr float EndSlackCm = 30.f;
    /// Host: [E] calls closer together than this from anyone are refused, s.
    static constexpr double UseIntervalSeconds = 0.25;

    // --- Replicated ---
    EZorvInclineState State = EZorvInclineState::Idle;
    TWeakObjectPtr<AZorvMineCart> Cart;
    TWeakObjectPtr<AZorvRail> TopRail;
    bool bTopIsEnd = false;
    FString Status = "Ready";

    // --- Configurable ---
    float HandSpeedCmPerSec = 120.f;
    float PoweredSpeedCmPerSec = 200.f;

    // --- Every machine ---
    TObjectPtr<UStaticMeshComponent> Drum;
    TArray<TObjectPtr<UStaticMeshComponent>> RopeSegs;
    TArray<FZorvWinchChainLink> RailChain;
    float ChainAge = 0.f;
    float RopeLengthCm = -1.f;
    float LastRopeLengthCm = -1.f;
    /// The motor's whine while the rope runs.
    FZorvLoopCue MotorCue;

    // --- Server ---
    float RailSearchTimer = 0.f;
    float AutoTimer = 0.f;
    TWeakObjectPtr<AZorvMineCart> AutoCandidate;
    float CandidateTimer = 0.f;
    EZorvInclineState PendingState = EZorvInclineState::Idle;
    float PendingDistance = -1.f;
    FZorvUseGate UseGate;

    // --- The line ---
    /// Looks for the nearest free rail end (lift rails excluded); with bSnap the winch moves to
    /// stand 200 cm beyond it on the ground, facing it. Sets Status; true when found.
    bool FindRailEnd(bool bSnap);
    /// The rails from TopRail down the line, following the switches, 400 at most.
    void BuildChain();
    /// Chain distance of Cart, cm: -1 when it is on no rail of the chain.
    float GetCartDistance(const AZorvMineCart* InCart) const;
    /// Length of the chain's rails that still exist, cm.
    float GetChainLength() const;
    /// Every cart on the line, nearest to the winch first.
    TArray<AZorvMineCart*> GetCartsOnLine() const;

    // --- The rope (server) ---
    /// Hooks InCart and starts InState; refused (false) when the cart hangs on another winch.
    bool StartHaul(AZorvMineCart* InCart, EZorvInclineState InState);
    bool HaulNearestCart();
    bool LowerNearestCart();
    /// One server frame: the rail search, the chain, a saved haul, a lost cart, the automatic mode.
    void UpdateWinch(float DeltaSeconds);
    bool IsBusy() const { return State != EZorvInclineState::Idle; }

    // IZorvCartWinch
    bool IsHauling(const AZorvMineCart* InCart) const override;
    int32 GetSegmentDirection(const AZorvRail* Rail) override;
    float GetLineSpeed() const override;
    void OnCartArrived(AZorvMineCart* InCart, bool bAtTop) override;
    void StopWithReason(const FString& Reason) override;

    // Placeable and interactable
    FString CaptureSettings() const override;
    void ApplySettings(const TMap<FString, FString>& Settings) override;
    /// The winch frame at its own size ("SM_Winch_Electric") with its drum, not the packed kit.
    void OnRep_Source() override;
    bool CanPickUp(AZorvCharacter* By) const override;
    FText GetPromptText(IZorvWorker* Viewer) const override;
    void Interact(IZorvWorker* Worker) override;

    void BeginPlay() override;
    void EndPlay(EEndPlayReason Reason) override;
    void Tick(float DeltaSeconds) override;

private:
    /// Rope pieces from the drum along the chain to the cart; turns the drum with the rope.
    void DrawRope();
    void HideRope(int32 From);
    void SetStatusLine(const FString& Line);
    int32 FindInChain(const AZorvRail* Rail) const;
};
