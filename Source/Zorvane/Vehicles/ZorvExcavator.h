#pragma once
// AZorvExcavator: the site's digger, a vehicle whose bed is a 250 L bucket on a slewing house
// with a boom and a stick. The driver aims with the mouse; the server keeps the aim (reach and
// sight limited) and every machine turns the house and bends the two-link arm toward it, so the
// arm looks the same everywhere without its joints being sent. Holding dig takes a bite out of
// the ground at the aim every 0.9 s at most; the tip key empties the bucket into what stands
// below it, or onto the ground. The bucket's load is the vehicle's cargo and is saved with the
// site. Game thread only.

#include "Zorvane/Vehicles/ZorvVehicle.h"

class UAudioComponent;

class AZorvExcavator : public AZorvVehicle
{
    ZCLASS(AZorvExcavator, AZorvVehicle, Zorvane)
public:
    AZorvExcavator();

    static void DeclareProperties(TPropertyBuilder<AZorvExcavator>& P);

    float SlewHeightCm = 62.f;
    FVector BoomPinInHouse = FVector(80.0, 0.0, 42.0);
    FVector StickPinInBoom = FVector(200.0, 0.0, 0.0);
    FVector BucketPinInStick = FVector(122.0, 0.0, 0.0);
    FVector TipInBucket = FVector(69.35, 0.0, 0.0);
    float SlewDegPerSec = 75.f;
    float BiteRadiusCm = 55.f;
    float BitePower = 60.f;
    int32 BiteTier = 2;
    float BiteInterval = 0.9f;
    float ReachCm = 460.f;
    /// The point the bucket tip works at (world; replicated).
    FVector AimTarget = FVector::ZeroVector;

    TObjectPtr<USceneComponent> House, BoomPivot, StickPivot, BucketPivot;
    TObjectPtr<UStaticMeshComponent> HouseMesh, BoomMesh, StickMesh, BucketMesh, BucketLoad;
    TObjectPtr<UAudioComponent> HydraulicAudio;

    float HouseYawDeg = 0.f;
    float BoomPitchDeg = 30.f;
    float StickPitchDeg = -90.f;
    float BucketPitchDeg = -60.f;
    float BucketAngleDeg = -125.f;
    float BitePulse = 0.f;
    bool bEmptyPulse = false;
    bool bDigHeld = false;
    float AimResendIn = 0.f;
    double NextBiteAt = 0.0;
    float BaseZ = -97.5f;
    float LastArmMotion = 0.f;
    /// The driving machine's own clock for dig requests: one is sent per bite interval, not one
    /// a frame, whatever the host's timer says.
    double NextDigRequestAt = 0.0;
    /// The host's: when it last took a dig request, and how many it dropped since it last said so.
    double LastDigRequestAt = -100.0;
    int32 DroppedDigRequests = 0;
    /// The host's: a dig request came before the bite was due and is kept until it is.
    bool bDigWaiting = false;
    /// The host's: calls refused because nobody sat in the seat.
    int32 RefusedDriverlessCalls = 0;
    /// The host's: aims refused for numbers no honest driver sends.
    int32 RefusedAims = 0;
    /// The driver turned the view since the aim was last sent (driving machine).
    bool bViewAimDirty = false;

    // --- Remote calls ---
    void ServerSetAim(const FVector& WorldTarget);
    virtual void ServerSetAim_Implementation(const FVector& WorldTarget);
    void ServerDig();
    virtual void ServerDig_Implementation();
    void ServerEmpty();
    virtual void ServerEmpty_Implementation();
    /// Server: whether a driver's call (named by Call for the log) is heard: only while somebody
    /// drives; refused ones are counted and said once in a while.
    bool HearsDriverCall(const char* Call);
    void MulticastBite(bool bEmpty);
    virtual void MulticastBite_Implementation(bool bEmpty);

    /// Server: one bite at the aim when due; the litres put into the bucket.
    float DigBite();
    /// Server: empties the bucket into the containers below it, the rest on the ground; the
    /// litres emptied.
    float EmptyBucket();
    /// Every machine: the house's slew and the arm's pose toward AimTarget.
    void UpdateArm(float DeltaSeconds);
    /// Shows the load in the bucket.
    void UpdateBucketLoad();
    /// The bucket tip in the world.
    FVector GetBucketTip() const;

    /// The aim after the machine's limits: the horizontal offset from the house at most Reach,
    /// the height within 420 cm below and 380 cm above it.
    static FVector LimitAim(const FVector& House, const FVector& Target, float Reach);
    /// How one bite's material goes: Litres of ground swell by Swell; what fits in Room goes in
    /// (nothing when the bucket holds another material) and the rest is returned for the ground.
    static float SplitBite(float Room, bool bFits, float Litres, float Swell, float& OutRest);

    // AZorvVehicle
    FString GetControlHints() const override;
    FString CaptureSettings() const override;
    void ApplySettings(const TMap<FString, FString>& Settings) override;
    void BuildVisuals() override;
    void OnDigPressed() override;
    void OnDigReleased() override;
    void OnDumpPressed() override;
    void OnDumpReleased() override {}
    void OnLookInput() override;
    void Tick(float DeltaSeconds) override;
    // IZorvBulkContainer: it gives from the bucket but takes nothing from outside.
    bool CanAcceptBulk(UZorvResourceDef* Resource) const override;
    float AddBulk(UZorvResourceDef* Resource, float Litres, IZorvWorker* Instigator) override;
    FText GetBulkDescription() const override;

protected:
    bool ShowsBedHeap() const override { return false; }
};
