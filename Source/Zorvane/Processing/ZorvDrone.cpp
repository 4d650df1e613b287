/*
 * Flies a collector bot along climb, level and sink legs and animates its rotors. On the server
 * each tick first refreshes the upgrade figures, then runs the collector bot's tick with them; the
 * rotor speed is worked out last, from the resulting state and height. PlanRoute tests the legs
 * for obstacles, while MoveToward takes one step at a time and does no collision sweep of its own.
 * The sound follows the same rotor speed as the visible spin.
 */
#include "Zorvane/Processing/ZorvDrone.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Physics/CollisionTypes.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvUnits.h"
#include "Zorvane/Items/ZorvWorkerSite.h"
#include "Zorvane/Processing/ZorvBotRules.h"

#include <algorithm>

ZCLASS_IMPL(AZorvDrone)

const FVector AZorvDrone::RotorOffsets[4] = {FVector(38.0, 38.0, 42.0), FVector(38.0, -38.0, 42.0), FVector(-38.0, 38.0, 42.0),
                                             FVector(-38.0, -38.0, 42.0)};

namespace
{
// Same order as RotorOffsets: the constructor pairs them by index, and Tick's choice of turning
// direction relies on 0 and 3 being diagonal.
const char* const RotorNames[4] = {"RotorFL", "RotorFR", "RotorBL", "RotorBR"};
// Rotor turn rates, degrees a second: a lazy idle on the ground, a blur in the air.
constexpr float IdleRotorSpeed = 120.f;
constexpr float FlyingRotorSpeed = 2400.f;
} // namespace

AZorvDrone::AZorvDrone()
{
    CruiseHeightCm = 450.f;
    BoxSizeCm = FVector(120.0, 120.0, 60.0);
    bSkipBinsNearHome = true;
    for (int32 I = 0; I < 4; ++I)
    {
        Rotors[I] = CreateDefaultSubobject<UStaticMeshComponent>(FName(RotorNames[I]));
        Rotors[I]->SetupAttachment(Mesh.Get());
        Rotors[I]->SetCollisionProfileName(FName("NoCollision"));
        Rotors[I]->SetRelativeLocation(RotorOffsets[I]);
    }
}

void AZorvDrone::DeclareProperties(TPropertyBuilder<AZorvDrone>& P)
{
    ZPROP(P, CruiseHeightCm).Edit();
}

// Every figure is rebuilt from the upgrades and RadiusScale, so a value written straight into
// WorkRadiusCm or SpeedCmPerSec lasts only until the next server tick. Without a site each
// modifier is 1 and Level keeps its last value.
void AZorvDrone::RefreshFigures()
{
    const IZorvWorkerSite* Site = IZorvWorkerSite::Find(GetWorld());
    const FName Family("Drone");
    const auto Mod = [Site, &Family](const char* Key) { return Site ? Site->GetUpgradeModifier(Family, FName(Key)) : 1.f; };
    if (Site)
    {
        Level = ZorvBotRules::LevelFromUpgrades(Site->CountUnlocksWithPrefix("Upgrade.Bot"));
    }
    const ZorvBotRules::FDroneValues Values = ZorvBotRules::DroneValues(RadiusScale, Mod("Capacity"), Mod("Speed"), Mod("Reach"), Mod("Radius"));
    CapacityLitres = Values.CapacityLitres;
    SpeedCmPerSec = Values.SpeedCmPerSec;
    UnloadReachCm = Values.UnloadReachCm;
    WorkRadiusCm = Values.WorkRadiusCm;
    bSkipBinsNearHome = true;
}

void AZorvDrone::Tick(float DeltaSeconds)
{
    if (HasAuthority())
    {
        // Upgrades bought since the last choice count at once, and a radius set in the panel
        // shows on the next frame.
        RefreshFigures();
    }
    AZorvCollectorBot::Tick(DeltaSeconds);
    // The height test keeps the rotors at flying speed while an idle drone is still more than 30
    // cm above its home.
    const bool bFlying = State != EZorvBotState::Idle || GetActorLocation().Z > HomeLocation.Z + 30.0;
    // At 3000 degrees a second each second, going from idle (120) to flying (2400) takes 0.76 s.
    RotorSpeed = FMath::FInterpConstantTo(RotorSpeed, bFlying ? FlyingRotorSpeed : IdleRotorSpeed, DeltaSeconds, 3000.f);
    // Unwinding keeps the angle within half a turn either way, so it does not grow and lose float
    // precision over a long session.
    RotorAngle = FMath::UnwindDegrees(RotorAngle + RotorSpeed * DeltaSeconds);
    for (int32 I = 0; I < 4; ++I)
    {
        // Neighbouring rotors turn opposite ways, as on a real quad.
        const float Sign = (I == 0 || I == 3) ? 1.f : -1.f;
        Rotors[I]->SetRelativeRotation(FRotator(0.0, Sign * RotorAngle, 0.0));
    }
}

// Returns true only on arrival, and that call does not move the drone. A null target gives false,
// the same answer as still being on the way.
bool AZorvDrone::MoveToward(AActor* TargetActor, float DeltaSeconds, float ArrivalCm)
{
    if (!TargetActor)
    {
        return false;
    }
    const ZorvBotRules::FFlightStep Step =
        ZorvBotRules::FlightStep(GetActorLocation(), float(GetActorRotation().Yaw), TargetActor->GetActorLocation(), HomeLocation.Z, CruiseHeightCm,
                                 SpeedCmPerSec, DeltaSeconds, ArrivalCm);
    if (Step.bArrived)
    {
        return true;
    }
    SetActorLocationAndRotation(Step.Location, FRotator(0.0, Step.YawDegrees, 0.0), false, nullptr, ETeleportType::None);
    return false;
}

// Fails on the first blocked leg and gives the reason; with no world it fails and leaves OutReason
// as it was.
bool AZorvDrone::PlanRoute(const FVector& From, const FVector& To, FString& OutReason, AActor* TargetActor)
{
    UWorld* World = GetWorld();
    if (!World)
    {
        return false;
    }
    // The drone and its target are both ignored, since the legs start inside one and end at the
    // other and would otherwise hit them.
    FCollisionQueryParams Params(FName("DroneFlight"), false, uint64(GetUniqueID()) + 1);
    if (TargetActor)
    {
        Params.AddIgnoredActor(uint64(TargetActor->GetUniqueID()) + 1);
    }
    const TArray<FVector> Legs = ZorvBotRules::FlightLegs(From, To, CruiseHeightCm);
    // Writing the test as I + 1 keeps it right for an empty list, where size() - 1 would wrap
    // round to a huge unsigned number.
    for (size_t I = 0; I + 1 < Legs.size(); ++I)
    {
        FHitResult Hit;
        if (World->LineTraceSingleByChannel(Hit, Legs[I], Legs[I + 1], ECC_WorldStatic, Params))
        {
            OutReason = "no clear flight path (roofed over?)";
            return false;
        }
    }
    return true;
}

FText AZorvDrone::GetPromptText(IZorvWorker* Viewer) const
{
    (void)Viewer;
    return FText::FromString(Str::Printf("Delivery Drone: %s | %s/%s clods | [E] settings", StatusText.c_str(),
                                         ZorvUnits::ClodCountText(CarryLitres).c_str(), ZorvUnits::ClodCountText(CapacityLitres).c_str()));
}

void AZorvDrone::OnRep_Source()
{
    // Calls AZorvPlaceable directly, so the collector bot's level of the chain is passed over and
    // the drone's own meshes are set here.
    AZorvPlaceable::OnRep_Source();
    // This Body is the loaded mesh and hides the member of the same name, which is the collision
    // box used after the block.
    if (UStaticMesh* Body = LoadPropMesh("SM_Drone"))
    {
        Mesh->SetStaticMesh(Body);
        Mesh->SetRelativeScale3D(FVector(1.0));
        FitBodyToMesh();
        UStaticMesh* Rotor = LoadPropMesh("SM_DroneRotor");
        for (const TObjectPtr<UStaticMeshComponent>& Part : Rotors)
        {
            Part->SetStaticMesh(Rotor);
        }
    }
    // Players walk through a drone.
    if (UBoxComponent* Box = Body.Get())
    {
        Box->SetCollisionResponseToChannel(ECC_Pawn, ECR_Ignore);
    }
}

const char* AZorvDrone::MotorCuePath() const
{
    return "/Game/Zorvane/Audio/AMB_DroneRotors.AMB_DroneRotors";
}

// The threshold lies one above idle, so grounded rotors make no buzz, and after landing it lasts
// until the slowing rotors drop to 121.
void AZorvDrone::TickSound(float DeltaSeconds)
{
    // The rotors' buzz rises with their speed.
    Motor.Tick(*this, RotorSpeed > IdleRotorSpeed + 1.f, DeltaSeconds, MotorCuePath(), 0.45f, 0.85f, 0.3f);
}
