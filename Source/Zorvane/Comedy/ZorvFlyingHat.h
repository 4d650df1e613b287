#pragma once
// AZorvFlyingHat: a worker's hard hat knocked off in a knock-down. It flies as a small physics
// box on the server (clients follow its replicated movement) while the worn hat is hidden; the
// worker puts it back on by walking over it, and Rozo brings it back after the hat lifetime or
// when it falls out of the world. At most one flies per worker. Game thread only.

#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/Actor.h"

class APawn;
class AZorvCharacter;
class UBoxComponent;
class UStaticMeshComponent;

class AZorvFlyingHat : public AActor
{
    ZCLASS(AZorvFlyingHat, AActor, Zorvane)
public:
    AZorvFlyingHat();
    static void DeclareProperties(TPropertyBuilder<AZorvFlyingHat>& P);

    /// The pick-up reach: horizontal distance under this, height within the band around the
    /// wearer's location (cm).
    static constexpr double PickUpRadiusCm = 95.0, PickUpBelowCm = 170.0, PickUpAboveCm = 110.0;
    /// Whether a hat at HatLocation is within a wearer's pick-up reach at WearerLocation.
    static bool IsInPickUpReach(const FVector& WearerLocation, const FVector& HatLocation);

    /// Server: knocks the worker's hat off with Velocity (cm/s); none when the worker has no
    /// worn hat showing or one of theirs already flies.
    static AZorvFlyingHat* KnockOff(AZorvCharacter* Worker, const FVector& Velocity);
    /// The live flying hat of Worker, or none.
    static AZorvFlyingHat* FindForWearer(const APawn* Worker);

    /// Hides or shows the wearer's worn hat.
    void SetWearerHatHidden(bool bHidden) const;
    void OnRep_Wearer();

    TWeakObjectPtr<APawn> Wearer;
    TObjectPtr<UBoxComponent> Box;
    TObjectPtr<UStaticMeshComponent> Mesh;
    double SpawnTime = 0.0;
    bool bToldWearer = false;

    void BeginPlay() override;
    void EndPlay(EEndPlayReason Reason) override;
    void Tick(float DeltaSeconds) override;
};
