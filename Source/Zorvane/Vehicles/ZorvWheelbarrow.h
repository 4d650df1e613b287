#pragma once
// AZorvWheelbarrow: the barrow a worker pushes by hand. It holds loose material of one resource
// (300 L, or the kit's "Capacity"), catches the spoil a worker digs beside it, takes and gives
// buckets like any bulk container, and on its pusher's primary key tips the load into the
// container ahead or onto the ground. While pushed it is placed by the server every tick in
// front of its pusher, wheel on the ground, turning after him at a limited rate, and slows him
// by its load. It wobbles on side slopes and in fast turns and goes over when the wobble builds
// up or when it is run into something at speed; going over spills the load as piles. Parked it
// is an ordinary physics box. AZorvStorageBin is the same class with other defaults: a fixed,
// larger container that is never pushed. Game thread only; every change is made on the server.

#include "Engine/Object/WeakObjectPtr.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Player/ZorvWorkerFixtures.h"

class AZorvCharacter;
class UBoxComponent;
class UInstancedStaticMeshComponent;
class UZorvResourceDef;

namespace ZorvBarrow
{
/// The 48 clod positions of the tray (cm in the barrow mesh's frame, before the 35 cm lift),
/// filled from the bottom middle outwards: built once, shared by every barrow.
const TArray<FVector>& GetClodSlots();
/// How many clods a tray filled to Fill (0..1) shows: never none while it holds anything.
int32 ClodCountFor(float Fill);
/// What the wobble eases towards: side slope RollDeg, sideways acceleration LateralCmS2.
float WobbleTarget(float RollDeg, float LateralCmS2, float Fill, float Stability);
/// A clod's colour packed as 8-bit sRGB with alpha (alpha 24..31, red 16..23, green 8..15, blue
/// 0..7), and back to linear.
uint32 PackColor(const FLinearColor& Color);
FLinearColor UnpackColor(uint32 Packed);
} // namespace ZorvBarrow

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
    /// The load's heap on the tray (hidden while empty), for a bin or without the clod mesh.
    TObjectPtr<UStaticMeshComponent> Fill;
    /// The load as clods in the tray (hidden while empty).
    TObjectPtr<UInstancedStaticMeshComponent> FillClods;
    /// The root: a physics body while parked, placed by the server while pushed.
    TObjectPtr<UBoxComponent> PhysBox;

    float BarrowYaw = 0.f;
    float LastPusherYaw = 0.f;
    /// How close the pushed barrow is to going over (1: over), and the side it would go to.
    float Wobble = 0.f;
    float TipSide = 1.f;
    FVector LastWheelTarget = FVector::ZeroVector;
    float TipSeconds = -1.f;
    float TipPitch = 0.f;
    TWeakObjectPtr<AActor> TipTarget;
    TWeakObjectPtr<AZorvCharacter> LastPusher;
    /// The pusher on this machine whose view limit the barrow holds, the limit to give back and
    /// how long the view has been eased down to the tray.
    TWeakObjectPtr<AZorvCharacter> ViewPawn;
    float SavedViewPitchMax = 89.9f;
    float ViewEaseSeconds = 0.f;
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
    /// Parked and lying on its side (its up vector's Z below 0.55).
    bool IsOverturned() const;
    /// The clods the tray shows (0 while they are hidden).
    int32 GetClodCount() const;
    /// Server: over it goes, spilling the load; a crash knocks the pusher down, a wobble only
    /// staggers him.
    void Overturn(const FVector& Impulse, bool bCrash);
    /// Every machine but a dedicated server: a caught clod flies from From into the tray.
    void MulticastCatch(const FVector& From, uint32 Color, float RadiusCm);
    virtual void MulticastCatch_Implementation(const FVector& From, uint32 Color, float RadiusCm);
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
    /// Shows the load as clods; false without the clod mesh.
    bool UpdateClodVisuals(float F);
    /// The pusher's own machine: the view kept down on the tray.
    void UpdatePusherView(float DeltaSeconds);
    void RestoreViewPitchLimit();
    void ApplyPusherSlowdown();
    void RestorePusherSpeed();
    /// The wheel axle's world position now.
    FVector WheelWorld() const;
    bool bIsBin = false;
    /// This barrow has tipped into a hopper already (the site's first is marked once anyway).
    bool bTippedIntoHopper = false;
};
