// "showcase": a screenshot tour. It digs a sloping adit with a chamber at its end and work
// lights along it, then photographs the camp, the adit, the chamber, the adit's mouth, a small
// pump-room tunnel, the river and a riverbank, and judges each picture by what it must show:
// sky over the camp, neither sky nor grass underground, grass at the adit's mouth, water at the
// river.

#include "Engine/Core/Math/Transform.h"
#include "Engine/Physics/CollisionTypes.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvDepth.h"
#include "Zorvane/ZorvLog.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestProbes.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/Test/ZorvShotRegion.h"
#include "Zorvane/Building/ZorvPlaceable.h"

#include <algorithm>
#include <cmath>

namespace
{
// The adit's mouth, its direction (along +X, a little to +Y, steeply down) and the chamber.
const FVector AditMouth(-2600.0, 0.0, 0.0);
const FVector AditDirection = FVector(1.0, 0.15, -0.45).GetSafeNormal();
const FVector ChamberCentre = AditMouth + AditDirection * 3150.0;

void SetGravityScale(AZorvCharacter* Character, float Scale)
{
    if (UCharacterMovementComponent* Movement = Character->GetCharacterMovement())
    {
        Movement->GravityScale = Scale;
    }
}

void Teleport(AZorvCharacter* Character, const FVector& Location)
{
    Character->SetActorLocation(Location, false, nullptr, ETeleportType::TeleportPhysics);
}

// A work light stood on the ground under Point (traced from 1 m above to 6 m below).
void PlaceWorkLight(const FZorvScenarioContext& C, const FVector& Point, float YawDeg)
{
    UZorvToolDef* Tool = C.Registry ? C.Registry->FindTool(FName("WorkLight")) : nullptr;
    UClass* Class = Tool ? Tool->PlaceableClass.Get() : nullptr;
    if (!Tool || !Class || !C.World)
    {
        return;
    }
    FHitResult Hit;
    FVector Location = Point;
    if (C.World->LineTraceSingleByChannel(Hit, Point + FVector(0, 0, 100), Point - FVector(0, 0, 600), ECC_WorldStatic) && Hit.bBlockingHit)
    {
        Location = Hit.ImpactPoint;
    }
    const FTransform Transform(FRotator(0.0, YawDeg, 0.0), Location);
    if (AZorvPlaceable* Light = C.World->SpawnActorDeferred<AZorvPlaceable>(Class, Transform, nullptr, nullptr,
                                                                            ESpawnActorCollisionHandlingMethod::AlwaysSpawn))
    {
        Light->SourceTool = Tool;
        Light->FinishSpawning(Transform);
    }
}

void CarveSphere(const FZorvScenarioContext& C, const FVector& Centre, float Radius) { ZorvAutoTest::BlastSphere(C.Terrain, Centre, Radius, 5); }

int32 CountFreedFinds(const UWorld* World)
{
    int32 Count = 0;
    for (AZorvItemActor* Item : TActorRange<AZorvItemActor>(World))
    {
        Count += (Item->Item.Resource && !Item->Item.Tool) ? 1 : 0;
    }
    return Count;
}

void DigAdit(const FZorvScenarioContext& C)
{
    for (int32 I = 0; I <= 45; ++I)
    {
        CarveSphere(C, AditMouth + AditDirection * (70.0 * I), 180.0f);
    }
    for (int32 I : {2, 11, 20, 29, 38})
    {
        PlaceWorkLight(C, AditMouth + AditDirection * (70.0 * I) - FVector(0, 0, 150), -100.0f);
    }
    for (int32 I = 0; I <= 9; ++I)
    {
        CarveSphere(C, ChamberCentre + FVector(280.0 * std::sin(0.7 * I), 280.0 * std::cos(0.7 * I), 40.0), 230.0f);
    }
    PlaceWorkLight(C, ChamberCentre + FVector(150, 100, -150), 160.0f);
}

// One photograph stop: on the first tick move and look, the shot at ShotAt, the next step
// once past LeaveAfter.
// What a tour stop shows, judged in the parts of the picture the interface leaves free: a strip
// at the top right of the work order, the view below it, and the lower left beside the hands.
enum class ESight : uint8
{
    Sky,         ///< open sky over the camp
    Underground, ///< in the ground: no sky, no grass
    Meadow,      ///< grass all round
    Water,       ///< the river in the view
};

void JudgeSight(AZorvAutoTest& Runner, const char* Name, ESight Sight, const FImage& Shot)
{
    const FZorvShotRegion Top = FZorvShotRegion::Measure(Shot, 0.63f, 0.f, 0.79f, 0.12f);
    const FZorvShotRegion Middle = FZorvShotRegion::Measure(Shot, 0.63f, 0.12f, 0.79f, 0.3f);
    const FZorvShotRegion Low = FZorvShotRegion::Measure(Shot, 0.f, 0.72f, 0.3f, 1.f);
    // Left of the hands under the work order: where the river runs across a view down at it.
    const FZorvShotRegion Band = FZorvShotRegion::Measure(Shot, 0.f, 0.6f, 0.3f, 0.72f);
    UE_LOG(LogZorvane, Display, "AUTOTEST showcase %s: top %s; middle %s; lower left %s; left band %s", Name, Top.Describe().c_str(),
           Middle.Describe().c_str(), Low.Describe().c_str(), Band.Describe().c_str());
    switch (Sight)
    {
    case ESight::Sky: Runner.Check(Top.SkyShare >= 0.6f, Str::Printf("%s: sky over the camp (%.2f of the top strip)", Name, Top.SkyShare)); break;
    case ESight::Underground:
    {
        float Open = 0.f;
        for (const FZorvShotRegion* Part : {&Top, &Middle, &Low})
        {
            Open = std::max(Open, std::max(Part->SkyShare, Part->GreenShare));
        }
        Runner.Check(Open <= 0.05f, Str::Printf("%s: inside the ground, no sky and no grass (at most %.2f of a part)", Name, Open));
        break;
    }
    case ESight::Meadow:
    {
        const float Grass = std::min(Top.GreenShare, std::min(Middle.GreenShare, Low.GreenShare));
        Runner.Check(Grass >= 0.6f, Str::Printf("%s: on the meadow (at least %.2f of each part green)", Name, Grass));
        break;
    }
    case ESight::Water:
        Runner.Check(Band.SkyShare >= 0.3f, Str::Printf("%s: the river's water in view (%.2f of the band left of the hands)", Name, Band.SkyShare));
        break;
    }
}

void JudgedShot(AZorvAutoTest& Runner, const char* Name, ESight Sight)
{
    Runner.JudgeShot(Name, [Name, Sight](AZorvAutoTest& R, const FImage& Shot) { JudgeSight(R, Name, Sight, Shot); });
}

void Stop(FZorvScenarioContext& C, const FVector& Place, const FVector& Target, float ShotAt, const char* ShotName, float LeaveAfter, ESight Sight)
{
    AZorvAutoTest& Runner = C.Runner;
    if (C.bFirstTickOfStep)
    {
        Teleport(C.Character, Place);
        AZorvAutoTest::LookAt(C.Character, Target);
    }
    if (Runner.AtTime(ShotAt))
    {
        JudgedShot(Runner, ShotName, Sight);
    }
    if (Runner.PastTime(LeaveAfter))
    {
        Runner.NextStep();
    }
}
} // namespace

namespace ZorvScenarios
{
void Showcase(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter* Character = C.Character;
    switch (Runner.Step)
    {
    case 0:
        if (Runner.PastTime(4.0f) && C.IsTerrainReady())
        {
            Teleport(Character, FVector(-5600, -1800, 600));
            SetGravityScale(Character, 0.0f);
            if (UCharacterMovementComponent* Movement = Character->GetCharacterMovement())
            {
                Movement->Velocity = FVector::ZeroVector;
            }
            AZorvAutoTest::LookAt(Character, FVector(-3800, 0, 50));
            Runner.NextStep();
        }
        break;
    case 1:
        if (Runner.AtTime(2.0f))
        {
            JudgedShot(Runner, "00_camp_overview", ESight::Sky);
        }
        if (Runner.PastTime(2.5f))
        {
            DigAdit(C);
            Runner.NextStep();
        }
        break;
    case 2:
        if (C.bFirstTickOfStep)
        {
            SetGravityScale(Character, 1.0f);
        }
        Stop(C, AditMouth + AditDirection * 300.0 + FVector(0, 0, 40), AditMouth + AditDirection * 1600.0, 6.0f, "01_adit_down", 6.5f, ESight::Underground);
        break;
    case 3:
        if (C.bFirstTickOfStep)
        {
            Teleport(Character, ChamberCentre + FVector(-100, -150, -60));
            AZorvAutoTest::LookAt(Character, ChamberCentre + FVector(400, 250, -40));
        }
        if (Runner.AtTime(6.0f))
        {
            JudgedShot(Runner, "02_chamber", ESight::Underground);
        }
        if (Runner.AtTime(6.5f))
        {
            AZorvAutoTest::LookAt(Character, ChamberCentre + FVector(-300, 300, -100));
        }
        if (Runner.AtTime(8.0f))
        {
            JudgedShot(Runner, "03_chamber_wall", ESight::Underground);
        }
        if (Runner.PastTime(8.5f))
        {
            UE_LOG(LogZorvane, Display, "AUTOTEST showcase: freed %d finds, depth %.1f m", CountFreedFinds(C.World),
                   ZorvDepth::GetActorDepthBelowSurfaceM(Character));
            Runner.NextStep();
        }
        break;
    case 4:
        Stop(C, AditMouth + FVector(-400, 300, 260), AditMouth + AditDirection * 600.0, 5.0f, "04_adit_entrance", 5.5f, ESight::Meadow);
        break;
    case 5:
    {
        const FVector PumpRoom(-2300, -1700, -650);
        if (C.bFirstTickOfStep)
        {
            for (int32 I = 0; I <= 11; ++I)
            {
                CarveSphere(C, PumpRoom + FVector(-60.0 * I - 300.0, 0.0, 55.0 * I - 100.0), 150.0f);
            }
        }
        Stop(C, PumpRoom + FVector(-380, -80, -80), PumpRoom + FVector(200, 120, -120), 7.0f, "05_pump_room", 7.5f, ESight::Underground);
        break;
    }
    case 6:
        // The river is seen from 9 m up, hanging there as over the camp: a fall from that
        // height would floor the worker and the picture would show the incident card instead.
        if (C.bFirstTickOfStep)
        {
            SetGravityScale(Character, 0.0f);
        }
        Stop(C, FVector(6300, -900, 900), FVector(9800, 600, -150), 4.0f, "06_river", 4.5f, ESight::Water);
        break;
    case 7:
        if (C.bFirstTickOfStep)
        {
            SetGravityScale(Character, 1.0f);
            Teleport(Character, FVector(9000, -2600, 120));
            AZorvAutoTest::LookAt(Character, FVector(9900, 1500, -60));
        }
        if (Runner.AtTime(4.0f))
        {
            JudgedShot(Runner, "07_riverbank", ESight::Water);
        }
        if (Runner.PastTime(4.5f))
        {
            Runner.Finish();
        }
        break;
    default: break;
    }
}
} // namespace ZorvScenarios
