#pragma once
// AZorvWheelbarrow: the barrow a worker pushes by hand. It holds loose material of one resource
// (300 L, or the kit's "Capacity"), catches the spoil a worker digs beside it, takes and gives
// buckets like any bulk container, and on its pusher's primary key tips the load into the
// container ahead or onto the ground. While pushed it is placed by the server every tick in
// front of its pusher, wheel on the ground, turning after him at a limited rate, and slows him
// by its load. AZorvStorageBin is the same class with other defaults: a fixed, larger container
// that is never pushed. Game thread only; every change is made on the server.

#include "Engine/Object/WeakObjectPtr.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Player/ZorvWorkerFixtures.h"

class AZorvCharacter;
class UZorvResourceDef;

class AZorvWheelbarrow : public AZorvPlaceable, public IZorvBulkContainer, public IZorvPushable
{
    ZCLASS(AZorvWheelbarrow, AZorvPlaceable, Zorvane)
public:
    AZorvWheelbarrow();

    static void DeclareProperties(TPropertyBuilder<AZorvWheelbarrow>& P);

    TWeakObjectPtr<AZorvCharacter> Pusher;
    TObjectPtr<UZorvResourceDef> Resource;
    float Litres = 0.f;
    float CapacityLitres = 300.f;
    /// The load's heap on the tray (hidden while empty).
    TObjectPtr<UStaticMeshComponent> Fill;

    float BarrowYaw = 0.f;
    float LastPusherYaw = 0.f;
    float TipSeconds = -1.f;
    float TipPitch = 0.f;
    TWeakObjectPtr<AActor> TipTarget;
    TWeakObjectPtr<AZorvCharacter> SlowedPawn;
    float SlowFactor = 1.f;
    float SlowedSpeed = 0.f;

    /// The barrow (not a bin).
    bool IsPushableBarrow() const;
    bool StartPushing(AZorvCharacter* Worker);
    void StopPushing(bool bSettle);
    static AZorvWheelbarrow* FindPushedBy(const AActor* Character);
    /// Offers freshly dug spoil to the nearest barrow beside the worker; the litres not taken.
    static float TakeFromToolNear(AZorvCharacter* Worker, UZorvResourceDef* InResource, float InLitres, const FVector& DugAt);
    /// The walking-speed factor a pusher gets from the load (fill 0..1).
    static float PusherSpeedFactor(float Fill, bool bKitHasMass);
    void OnRep_Pusher();
    void OnRep_Contents();

    // IZorvPushable
    bool IsPushedBy(const AActor* Worker) const override;
    bool TipOut(AActor* Worker) override;
    float TakeFromTool(AActor* Worker, UZorvResourceDef* InResource, float InLitres, const FVector& Impact) override;
    // IZorvBulkContainer
    bool CanAcceptBulk(UZorvResourceDef* InResource) const override;
    float AddBulk(UZorvResourceDef* InResource, float InLitres, IZorvWorker* Instigator) override;
    float TakeBulk(UZorvResourceDef*& OutResource, float InLitres, IZorvWorker* Instigator) override;
    float GetBulkLitres() const override { return Litres; }
    UZorvResourceDef* GetBulkResource() const override { return Litres > 0.f ? Resource.Get() : nullptr; }
    FText GetBulkDescription() const override;
    // AZorvPlaceable
    FText GetPromptText(IZorvWorker* Viewer) const override;
    void Interact(IZorvWorker* Worker) override;
    bool CanPickUp(AZorvCharacter* By) const override;
    void OnRep_Source() override;
    void BeginPlay() override;
    void EndPlay(EEndPlayReason Reason) override;
    void Tick(float DeltaSeconds) override;

protected:
    /// Server: places the pushed barrow in front of its pusher.
    void UpdatePush(float DeltaSeconds);
    /// Server: the tip animation and pour.
    void UpdateTip(float DeltaSeconds);
    void ApplyPusherSlowdown();
    void RestorePusherSpeed();
    bool bIsBin = false;
};
