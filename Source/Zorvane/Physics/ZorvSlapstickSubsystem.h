#pragma once
// UZorvSlapstickSubsystem: the site's incident recorder. It watches moving vehicles and mine
// carts for workers in their way, follows thrown items until they hit a worker or come to rest,
// resolves blasts against the workers around them, and applies every hit through
// RecordIncident: a knock-down or only a stagger by the site's slapstick mode (Full, Friendly,
// Off), the incident number, the blame, a deadpan report on every machine, a short line in the
// crew's feed, the flags and the comedy director's cue. Everything runs on the server; clients
// see the results through the worker's replicated knock state, the game state's incident
// report and the feed. Game thread only.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/RandomStream.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/WorldSubsystem.h"
#include "Zorvane/Physics/ZorvSlapCause.h"

class AActor;
class IZorvRagdollBody;

/// One thrown item followed until it hits a worker or comes to rest.
struct FZorvFlyingItem
{
    TWeakObjectPtr<AActor> Item;
    TWeakObjectPtr<AActor> Thrower;
    /// The item's position at the previous check (cm).
    FVector LastLocation = FVector::ZeroVector;
    float AgeSeconds = 0.f;
    /// The stack's weight when it was thrown (kg).
    float WeightKg = 0.f;
    /// What the incident calls it ("{W}").
    FString Name;
    /// A lit stick: it bonks but never knocks down.
    bool bLitCharge = false;
};

class UZorvSlapstickSubsystem : public UTickableWorldSubsystem
{
    ZCLASS(UZorvSlapstickSubsystem, UTickableWorldSubsystem, Zorvane)
public:
    // --- Rules (cm/s unless said) ---
    static constexpr double VehicleMinSpeed = 300.0;
    static constexpr double CartMinSpeed = 150.0;
    /// A cart's last pusher is to blame for this long after the push, s.
    static constexpr double PusherBlameSeconds = 30.0;
    /// Items are followed while faster than this.
    static constexpr double ItemHitSpeed = 450.0;
    static constexpr float ItemMaxAgeSeconds = 4.f;

    /// The subsystem of the actor's world, or null.
    static UZorvSlapstickSubsystem* Get(const AActor* Actor);

    /// The site's mode: Full 0, Friendly 1, Off 2 (above 2 reads Off; Full without a site).
    uint8 GetSiteMode() const;
    /// The mode's name as the HUD shows it: "FULL", "FRIENDLY" or "OFF" (any other value).
    static FString GetModeName(uint8 Mode);

    /// Server. Applies a hit on the worker Victim: Impulse (cm/s) knocks down with bKnock, else
    /// staggers, by the site's mode; What names the thing that did it. True when a knock-down
    /// or a stagger was applied (then it is counted, reported and announced).
    bool RecordIncident(AActor* Victim, const FVector& Impulse, EZorvSlapCause Cause, AActor* Instigator, bool bKnock, const FString& What);
    /// Server. Follows a thrown loose item so that a hit on a worker is blamed on Thrower.
    void TrackFlyingItem(AActor* Item, AActor* Thrower, bool bLitCharge);
    /// Server. A blast of Radius cm at Location (the charge facing Direction) launches the
    /// workers in reach with a clear line; Instigator set it off, Lighter lit it, bInHand when
    /// it went off in the instigator's hand. What is the charge's name.
    void ApplyBlast(const FVector& Location, float Radius, AActor* Instigator, const FVector& Direction, const FString& What, AActor* Lighter,
                    bool bInHand);

    /// Server: the vehicle and cart hits, then the flying items.
    void Tick(float DeltaSeconds) override;

    /// The items followed now (tests and self-tests read it).
    const TArray<FZorvFlyingItem>& GetFlyingItems() const { return FlyingItems; }

    /// Whether a worker stands where a vehicle, a cart or an item can hit them (not down, not
    /// hidden, not riding something; bWithGrace also not in their incident grace).
    static bool IsCandidate(const AActor* Worker, bool bWithGrace);

    /// The places in the world's actor list (GetActors()) of the actors that can be movers
    /// (IZorvSlapstickMover), in spawn order, those being destroyed included; taken again only
    /// after the list changed.
    const TArray<uint32>& GetMoverPlaces();

private:
    void UpdateVehicleHits();
    void CheckVehicleHit(AActor* Vehicle, const FVector& Velocity, double MinSpeed, EZorvSlapCause Cause, AActor* Instigator,
                         const FString& Name, const TArray<AActor*>& Candidates);
    void UpdateFlyingItems(float DeltaSeconds);

    TArray<FZorvFlyingItem> FlyingItems;
    FRandomStream Random{0x51A9};
    /// The places in the world's actor list of the actors that can be movers, as of the list's
    /// version MoverPlacesVersion (0: not taken yet).
    TArray<uint32> MoverPlaces;
    uint64 MoverPlacesVersion = 0;
};
