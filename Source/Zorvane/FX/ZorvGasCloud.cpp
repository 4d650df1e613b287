/*
 * Shows a gas cloud as a cluster of pulsing sphere meshes and ages it until it destroys itself.
 * The authority alone advances the age, turns it into a radius and ends the cloud; clients receive
 * only the radius. Each machine builds its own puffs in BeginPlay, then places and scales them
 * every tick from that radius and its world time. Vents within reach make the cloud age faster.
 */
#include "Zorvane/FX/ZorvGasCloud.h"

#include "Engine/Core/Math/Math.h"
#include "Engine/Core/HashCombine.h"
#include "Engine/Core/RandomStream.h"
#include "Engine/Object/Class.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/FX/ZorvGasVent.h"

#include <cmath>

ZCLASS_IMPL(AZorvGasCloud)

AZorvGasCloud::AZorvGasCloud()
{
    PrimaryActorTick.bCanEverTick = true;
    SetReplicates(true);
    NetUpdateFrequency = 4.0f;
    SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root"));
}

void AZorvGasCloud::DeclareProperties(TPropertyBuilder<AZorvGasCloud>& P)
{
    ZPROP(P, RadiusCm).Replicated();
    ZPROP(P, MaxRadiusCm).Edit();
    ZPROP(P, LifeSeconds).Edit();
    ZPROP(P, AirDrainPerSec).Edit();
}

// Growth takes the first 4 s and fading the last 8 s, down to 30 percent rather than zero. With a
// maximum of 600 and a life of 40, age 0 gives 150, age 2 gives 375, age 36 gives 390 and age 40
// gives 180. A life under 8 s starts already partly faded.
float AZorvGasCloud::RadiusAtAge(float InAge, float InMaxRadiusCm, float InLifeSeconds)
{
    const float Grow = FMath::Clamp(InAge / 4.0f, 0.0f, 1.0f);
    const float Fade = FMath::Clamp((InLifeSeconds - InAge) / 8.0f, 0.0f, 1.0f);
    return (150.0f + (InMaxRadiusCm - 150.0f) * Grow) * (0.3f + 0.7f * Fade);
}

void AZorvGasCloud::BeginPlay()
{
    Super::BeginPlay();
    UStaticMesh* Sphere = TSoftObjectPtr<UStaticMesh>(FSoftObjectPath("/Engine/BasicShapes/Sphere.Sphere")).LoadSynchronous();
    UMaterialInterface* Gas = TSoftObjectPtr<UMaterialInterface>(FSoftObjectPath("/Game/Zorvane/FX/M_Gas.M_Gas")).LoadSynchronous();
    // Seeded by where the cloud stands (whole cm), which every machine is told: object ids
    // differ between host and clients, so they would give each machine its own shape.
    const FVector At = GetActorLocation();
    const uint32 Seed = HashCombine(HashCombine(uint32(int32(std::lround(At.X))), uint32(int32(std::lround(At.Y)))),
                                    uint32(int32(std::lround(At.Z))));
    // The mask clears the sign bit, so the seed is never negative.
    FRandomStream Stream(int32(Seed & 0x7fffffff));
    for (int32 I = 0; I < NumPuffs; ++I)
    {
        UStaticMeshComponent* Puff = NewObject<UStaticMeshComponent>(this, FName("Puff" + std::to_string(I)));
        Puff->SetStaticMesh(Sphere);
        if (Gas)
        {
            Puff->SetMaterial(0, Gas);
        }
        Puff->SetCollisionProfileName(FName("NoCollision"));
        Puff->SetCastShadow(false);
        Puff->SetupAttachment(GetRootComponent());
        Puff->RegisterComponent();
        Puffs.push_back(Puff);
        FVector Direction;
        for (;;)
        {
            // Separate statements fix the draw order; as constructor arguments it would be
            // unspecified and could differ between machines. Points outside the unit ball are
            // redrawn to keep directions even, and those near zero to keep the division sound.
            const double X = Stream.FRandRange(-1.0f, 1.0f);
            const double Y = Stream.FRandRange(-1.0f, 1.0f);
            const double Z = Stream.FRandRange(-1.0f, 1.0f);
            Direction = FVector(X, Y, Z);
            const double L2 = Direction.SizeSquared();
            if (L2 > 0.0001 && L2 <= 1.0)
            {
                Direction /= std::sqrt(L2);
                break;
            }
        }
        // Halving the height makes the cloud wider than it is tall.
        Direction.Z *= 0.5;
        PuffOffsets.push_back(Direction);
    }
}

void AZorvGasCloud::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    UWorld* World = GetWorld();
    if (!World)
    {
        return;
    }
    if (HasAuthority())
    {
        float Rate = 1.0f;
        for (const AActor* Actor : TActorRange<AActor>(World))
        {
            const IZorvGasVent* Vent = dynamic_cast<const IZorvGasVent*>(Actor);
            if (Vent && FVector::Dist(Actor->GetActorLocation(), GetActorLocation()) < double(Vent->GetVentReachCm() + RadiusCm))
            {
                // One vent is enough, and several do not add up. The faster rate also shortens the
                // growth phase.
                Rate = 3.0f;
                break;
            }
        }
        Age += Rate * DeltaSeconds;
        RadiusCm = RadiusAtAge(Age, MaxRadiusCm, LifeSeconds);
        if (LifeSeconds <= Age)
        {
            Destroy();
            return;
        }
    }
    const double T = World->GetTimeSeconds();
    for (int32 I = 0; I < int32(Puffs.size()) && I < int32(PuffOffsets.size()); ++I)
    {
        UStaticMeshComponent* Puff = Puffs[size_t(I)].Get();
        if (!Puff)
        {
            continue;
        }
        // V swings between 0.5 and 1, with the index shifting each puff's phase so they do not
        // pulse together.
        const double V = 0.75 + 0.25 * std::sin(1.7 * I + 0.9 * T);
        Puff->SetRelativeLocation(PuffOffsets[size_t(I)] * double(RadiusCm) * 0.55 * V);
        Puff->SetRelativeScale3D(FVector((0.011 + 0.002 * (I % 3)) * double(RadiusCm) * V));
    }
}
