#pragma once
// AZorvCargoLift: the mine cage. Put down on the floor of a shaft it finds its two stops itself
// (the floor where it stands and 5 cm above the generated ground surface over it) and carries a
// short rail stub (an AZorvLiftRail) across its floor on which one mine cart rides. A loaded cart
// resting at the bottom for 2.5 s sends it up; at the top the cart is pushed off onto the rail
// that meets the stub's front end after 1.5 s; [E] sends it to the other stop, with or without a
// cart. It never comes down by itself. A worker under it is shoved aside, or it stops; workers on
// its floor ride along. It draws no power.
//
// Saved as "lbot=%.1f;ltop=%.1f;lup=%d" after the placeable's own keys. All logic runs on the
// server; clients see the replicated stops, direction, cart-aboard flag and movement. Game thread
// only.

#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Processing/ZorvLoopCue.h"
#include "Zorvane/Processing/ZorvUseGate.h"
#include "Zorvane/Rails/ZorvCartCage.h"

class AZorvLiftRail;
class AZorvMineCart;
class UStaticMeshComponent;

class AZorvCargoLift : public AZorvPlaceable, public IZorvCartCage
{
    ZCLASS(AZorvCargoLift, AZorvPlaceable, Zorvane)
public:
    AZorvCargoLift();
    static void DeclareProperties(TPropertyBuilder<AZorvCargoLift>& P);

    // --- Figures ---
    /// A travel shorter than this is no shaft, cm.
    static constexpr float MinShaftCm = 100.f;
    /// Within this of its target the cage stands at its stop, cm.
    static constexpr float AtStopCm = 0.5f;
    /// A cart waits this long at the top before it is pushed off, s.
    static constexpr float PushOffSeconds = 1.5f;
    /// A loaded cart waits this long at the bottom before the cage rises, s.
    static constexpr float AutoRaiseSeconds = 2.5f;
    /// The stub lies this far (cm, local) from the cage's centre: 100 behind, 15.2 up.
    static inline const FVector StubOffset = FVector(-100.0, 0.0, 15.2);
    /// Host: [E] calls closer together than this are refused, s.
    static constexpr double UseIntervalSeconds = 0.25;

    // --- Replicated ---
    float BottomZ = 0.f;
    float TopZ = 0.f;
    bool bGoingUp = false;
    bool bCartAboard = false;

    // --- Configurable ---
    /// Travel speed before upgrades, cm/s.
    float SpeedCmPerSec = 220.f;

    // --- Server ---
    TWeakObjectPtr<AZorvLiftRail> RailStub;
    bool bStopsSet = false;
    bool bResnapCarts = true;
    float WaitTimer = 0.f;
    TWeakObjectPtr<AZorvMineCart> BoardedCart;
    FZorvUseGate UseGate;

    // --- Every machine but a dedicated server ---
    /// The guide frame standing in the shaft from the bottom stop to above the top one.
    TObjectPtr<UStaticMeshComponent> ShaftFrame;
    float BuiltFrameSpanCm = -1.f;
    FZorvLoopCue MotorCue;

    /// TopZ - BottomZ, cm.
    float GetShaftCm() const { return TopZ - BottomZ; }
    bool HasShaft() const { return GetShaftCm() >= MinShaftCm; }
    /// Whether the cage stands at the stop it is bound for.
    bool IsAtStop() const;
    /// The stub, spawned on the cage's floor and attached to it unless it exists.
    void SpawnRailStub();
    /// Seats saved carts, forgets a cart that left, pushes off at the top, rises with a load.
    void UpdateCart(float DeltaSeconds);

    // IZorvCartCage
    void BoardCart(AZorvMineCart* Cart) override;
    float GetBottomStopZ() const override { return BottomZ; }
    float GetTopStopZ() const override { return TopZ; }

    // Placeable and interactable
    FString CaptureSettings() const override;
    void ApplySettings(const TMap<FString, FString>& Settings) override;
    /// The cage at its own size ("SM_CargoLift_Cage") and its shaft frame, not the packed kit.
    void OnRep_Source() override;
    /// Never: the cage's own [E] gives it back when it stands in no shaft.
    bool CanPickUp(AZorvCharacter* By) const override;
    FText GetPromptText(IZorvWorker* Viewer) const override;
    void Interact(IZorvWorker* Worker) override;

    void BeginPlay() override;
    void EndPlay(EEndPlayReason Reason) override;
    void Tick(float DeltaSeconds) override;

private:
    void UpdateShaftFrame();
};
