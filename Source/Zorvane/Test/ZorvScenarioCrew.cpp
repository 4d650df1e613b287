// "crew": four extra employees side by side at the camp for a group photo, each in the hi-vis
// colour of its employee number, with its name tag and its own tool: shot standing, swinging
// their tools in a ripple, and in a close-up, from a viewpoint without the player's arms or HUD.

#include "Engine/Core/StringUtil.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Engine/Render/Components/TextRenderComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvLookComponent.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"

namespace
{
// Centre of the group. Only its X and Y go into the ground lookup for the workers, while the
// camera positions and aim points use it whole, so their heights count from Z 0 and not from the
// surface.
const FVector PhotoPoint(-2300.0, 300.0, 0.0);

struct FCrewRow
{
    const char* Name;
    int32 Number;
    const char* ToolId;
    float ClayLitres;
    double OffsetY;
    float Yaw;
};

// Offsets are 200 units apart and centred on the photo point. The order of the rows is also the
// order of the swings, and the number of rows must match the count checked in the last step.
const FCrewRow CrewTable[] = {
    {"Dave", 8845, "Shovel", 0.f, -300.0, -12.f},
    {"Bev", 1141, "Pickaxe", 0.f, -100.0, 6.f},
    {"Sully", 2207, "Bucket", 18.f, 100.0, -5.f},
    {"Marge", 3390, "Jackhammer", 0.f, 300.0, 14.f},
};

// Filled in step 0 and read in later ticks; the pointers are weak so that a worker destroyed in
// between reads as null.
TArray<TWeakObjectPtr<AZorvCharacter>> GCrew;

void Assemble(FZorvScenarioContext& C)
{
    GCrew.clear();
    for (const FCrewRow& Row : CrewTable)
    {
        const FVector Ground = ZorvAutoTest::SurfacePoint(C.World, PhotoPoint.X, PhotoPoint.Y + Row.OffsetY);
        AZorvCharacter* Worker = ZorvAutoTest::SpawnCrewWorker(C.World, Ground + FVector(0.0, 0.0, 95.0), Row.Yaw);
        if (!Worker)
        {
            // A failed spawn adds no entry, so the count at the end comes up short and the check
            // fails.
            continue;
        }
        ZorvAutoTest::DressCrewmate(Worker, Row.Name, Row.Number);
        if (ZorvAutoTest::FindToolDef(C.Registry, FName(Row.ToolId)))
        {
            ZorvAutoTest::HoldItem(Worker, 0, ZorvAutoTest::MakeFilledItem(C.Registry, FName(Row.ToolId), FName("Clay"), Row.ClayLitres));
        }
        GCrew.push_back(Worker);
    }
    ZorvAutoTest::PlacePawn(C.Character, PhotoPoint + FVector(520.0, 0.0, 120.0));
    // The pawn serves as the camera and would otherwise sink from its raised position between
    // shots.
    ZorvAutoTest::SetGravityScale(C.Character, 0.f);
    C.Character->Inventory->SetActiveSlot(3);
    ZorvAutoTest::ShowViewModelAndHud(C.Character, C.Controller, false);
}
} // namespace

namespace ZorvScenarios
{
void Crew(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter* Pawn = C.Character;
    switch (Runner.Step)
    {
    case 0:
        if (Runner.After(5.0f) && C.IsTerrainReady() && C.Registry)
        {
            Assemble(C);
            Runner.NextStep();
        }
        break;
    case 1:
        AZorvAutoTest::LookAt(Pawn, PhotoPoint + FVector(0.0, 0.0, 40.0));
        if (Runner.AtTime(2.0f))
        {
            Runner.Shot("00_crew_photo");
        }
        if (Runner.After(2.3f))
        {
            Runner.NextStep();
        }
        break;
    case 2:
        AZorvAutoTest::LookAt(Pawn, PhotoPoint + FVector(0.0, 0.0, 40.0));
        for (int32 I = 0; I < int32(GCrew.size()); ++I)
        {
            AZorvCharacter* Worker = GCrew[I].Get();
            // Each worker starts 0.12 s after the one before: 0.2, 0.32, 0.44 and 0.56 s. The shot
            // at 0.75 s therefore comes after the last has begun.
            if (Worker && Runner.AtTime(0.2f + 0.12f * float(I)))
            {
                Worker->PlayToolSwing();
            }
        }
        if (Runner.AtTime(0.75f))
        {
            Runner.Shot("01_crew_working");
        }
        if (Runner.After(1.6f))
        {
            Runner.NextStep();
        }
        break;
    case 3:
        if (C.bFirstTickOfStep)
        {
            // Y -200 lies midway between the first two workers, at -300 and -100, so the close-up
            // frames that pair.
            ZorvAutoTest::PlacePawn(Pawn, PhotoPoint + FVector(240.0, -200.0, 60.0));
        }
        AZorvAutoTest::LookAt(Pawn, PhotoPoint + FVector(0.0, -200.0, 50.0));
        if (Runner.AtTime(1.2f))
        {
            Runner.Shot("02_crew_closeup");
        }
        if (Runner.After(1.5f))
        {
            // Undoes the hiding done in Assemble before the run ends.
            ZorvAutoTest::ShowViewModelAndHud(Pawn, C.Controller, true);
            Runner.Check(GCrew.size() == 4, "four employees on site for the photo");
            Runner.Finish();
        }
        break;
    default:
        break;
    }
}
} // namespace ZorvScenarios
