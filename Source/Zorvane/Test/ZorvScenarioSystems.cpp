// "systems": three site systems in a shaft the run digs itself. The deep scanner marks finds and
// ore pockets around the worker half way down; a mine cage put on the shaft floor spans the
// shaft, and [E] carries the worker up in it to the surface; a wide unsupported chamber worked
// from below raises the site's rockfall warning.

#include "Engine/Core/Math/Math.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvDepth.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Processing/ZorvCargoLift.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestProbes.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"

#include <cmath>
#include <random>

namespace
{
/// The shaft's top centre, at world height 0 whatever the surface does there.
const FVector ShaftTop(-1200, 1800, 0);

AZorvCargoLift* FirstLift(UWorld* World)
{
    for (AZorvCargoLift* Lift : TActorRange<AZorvCargoLift>(World))
    {
        return Lift;
    }
    return nullptr;
}

/// True on the tick the step's clock passes a multiple of half a second.
bool CrossedHalfSecond(const AZorvAutoTest& Runner)
{
    return std::floor(Runner.StepTime / 0.5f) != std::floor((Runner.StepTime - Runner.LastDeltaSeconds) / 0.5f);
}

/// The floor bites' own random stream, the same on every run.
std::mt19937& FloorBites()
{
    static std::mt19937 Stream(142);
    return Stream;
}
} // namespace

namespace ZorvScenarios
{
void Systems(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter& Worker = *C.Character;
    const FVector Chamber = ShaftTop + FVector(1600, 0, -800);
    if (Runner.Step == 0)
    {
        if (!Runner.PastTime(4.0f) || !C.IsTerrainReady() || !Cast<AZorvSiteTerrain>(C.Terrain))
        {
            return;
        }
        for (int32 D = 0; D <= 900; D += 60)
        {
            ZorvAutoTest::BlastSphere(C.Terrain, ShaftTop - FVector(0, 0, D), 160.f, 5);
        }
        Worker.SetActorLocation(ShaftTop - FVector(0, 0, 700), false, nullptr, ETeleportType::TeleportPhysics);
        Runner.NextStep();
        return;
    }
    if (Runner.Step == 1)
    {
        if (Runner.AtTime(2.0f) && C.Registry)
        {
            if (UZorvToolDef* Scanner = C.Registry->FindTool(FName("Scanner2")))
            {
                Worker.RunScan(FZorvItemInstance::MakeTool(Scanner));
                Runner.Check(!Worker.ScanHits.empty(), Str::Printf("deep scanner marked %d finds/ore pockets", int32(Worker.ScanHits.size())));
                AZorvAutoTest::LookAt(&Worker, Worker.GetActorLocation() + FVector(600, 0, -100));
            }
        }
        if (Runner.AtTime(3.5f))
        {
            Runner.Shot("scan");
        }
        if (Runner.PastTime(4.0f))
        {
            if (UZorvToolDef* Kit = C.Registry ? C.Registry->FindTool(FName("CargoLift")) : nullptr)
            {
                FHitResult Hit;
                const bool bFloor =
                    C.World->LineTraceSingleByChannel(Hit, ShaftTop - FVector(0, 0, 600), ShaftTop - FVector(0, 0, 2000), ECC_WorldStatic);
                const FVector Floor = bFloor ? FVector(Hit.ImpactPoint) : FVector::ZeroVector;
                if (UClass* Class = UZorvToolDef::LoadPlaceableClass(Kit->PlaceableClass))
                {
                    AZorvPlaceable* Lift = C.World->SpawnActorDeferred<AZorvPlaceable>(Class, FTransform(Floor), nullptr, nullptr,
                                                                                      ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
                    if (Lift)
                    {
                        Lift->SourceTool = Kit;
                        Lift->FinishSpawning(FTransform(Floor));
                    }
                }
                Worker.SetActorLocation(Floor + FVector(0, 0, 120), false, nullptr, ETeleportType::TeleportPhysics);
            }
            Runner.NextStep();
        }
        return;
    }
    if (Runner.Step == 2)
    {
        AZorvCargoLift* Lift = FirstLift(C.World);
        if (!Lift)
        {
            Runner.Check(false, "cargo lift spawned");
            Runner.Finish();
            return;
        }
        if (Runner.AtTime(1.0f))
        {
            Runner.Check(Lift->GetShaftCm() > 500.f, Str::Printf("lift spans the shaft (%.1f m)", Lift->GetShaftCm() / 100.f));
            Lift->Interact(&Worker);
        }
        if (Runner.AtTime(3.0f))
        {
            AZorvAutoTest::LookAt(&Worker, Worker.GetActorLocation() + FVector(300, 0, 200));
            Runner.Shot("lift_riding");
        }
        if (Runner.PastTime(8.0f))
        {
            Runner.Check(std::fabs(Lift->GetActorLocation().Z - Lift->TopZ) < 30.0, "lift reached the surface");
            const float Depth = ZorvDepth::GetActorDepthBelowSurfaceM(&Worker);
            Runner.Check(Depth < 2.5f, Str::Printf("player rode the lift up (depth %.1f m)", Depth));
            Runner.NextStep();
        }
        return;
    }
    if (Runner.Step == 3)
    {
        if (C.bFirstTickOfStep)
        {
            for (int32 I = 0; I < 12; ++I)
            {
                ZorvAutoTest::BlastSphere(C.Terrain, Chamber + FVector(420.0 * std::sin(0.52 * I), 420.0 * std::cos(0.52 * I), 0.0), 260.f, 5);
            }
            ZorvAutoTest::BlastSphere(C.Terrain, Chamber, 330.f, 5);
        }
        bool bWarned = false;
        for (const FZorvCompanyMessage& Line : C.GameState ? C.GameState->RecentMessages : TArray<FZorvCompanyMessage>())
        {
            bWarned = bWarned || Str::Contains(Line.Text, "GROUND WARNING", ESearchCase::IgnoreCase);
        }
        // Each bite works the chamber's floor from below its open span. The site sheds rock on a
        // roll, so the run keeps working until the warning comes; a wide span that never warns in
        // two minutes of work is a fault, not bad luck (the odds of that are below one in 10^20).
        if (!bWarned && Runner.StepTime > 0.5f && Runner.StepTime < 120.0f && CrossedHalfSecond(Runner))
        {
            std::uniform_real_distribution<double> Unit(0.0, 1.0);
            const double R1 = Unit(FloorBites());
            const double R2 = Unit(FloorBites());
            const FVector Above = Chamber + FVector(400.0 * R1 - 200.0, 400.0 * R2 - 200.0, 0.0);
            FHitResult Floor;
            const FCollisionQueryParams Params(FName("ZorvSystemsFloor"), false);
            if (C.World->LineTraceSingleByChannel(Floor, Above, Above - FVector(0, 0, 600), ECC_WorldStatic, Params))
            {
                ZorvAutoTest::BlastSphere(C.Terrain, Floor.ImpactPoint - FVector(0, 0, 10), 25.f, 2);
            }
        }
        if (bWarned || Runner.PastTime(120.0f))
        {
            Runner.Check(bWarned, "wide unsupported span triggered a rockfall warning");
            Runner.Finish();
        }
    }
}
} // namespace ZorvScenarios
