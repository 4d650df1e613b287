// "deep": floats the worker to the camera spots of the site's authored underground places,
// checks that each camera stands in open air and photographs it, then checks that the
// "ZorvVisit lowdown" command puts the worker at the lowdown camp.

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestSetPieces.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestQueries.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

namespace
{
// One stop of the tour. Name serves both as the screenshot's name and as the label of the open-air
// check; Camera and LookAt are world positions in cm.
struct FDeepView
{
    const char* Name;
    FVector Camera;
    FVector LookAt;
};

const FDeepView DeepViews[] = {
    {"station", FVector(1450, 1300, -3000), FVector(2250, 1700, -3120)},
    {"station_back", FVector(2150, 1650, -2980), FVector(1300, 1500, -3100)},
    {"floor", FVector(2100, -1800, -30100), FVector(3200, -2500, -30350)},
    {"floor_alcove", FVector(2700, -2000, -30150), FVector(3500, -1500, -30400)},
    {"grotto", FVector(-2700, 2000, -7200), FVector(-1200, 2600, -7380)},
    {"lowdown_camp", FVector(-900, -2000, -22550), FVector(-1800, -2500, -22700)},
    {"black_site", FVector(-2900, 1300, -45050), FVector(-1700, 1900, -45250)},
    {"marjorie", FVector(0, 200, -59500), FVector(1400, 800, -59800)},
};
// Taken from the table, so a new row gets its own step: steps 1 to NumDeepViews are the views and
// the step after them is the visit command.
constexpr int32 NumDeepViews = int32(sizeof(DeepViews) / sizeof(DeepViews[0]));
const FVector LowdownCamp(-900, -2000, -22550);
} // namespace

namespace ZorvScenarios
{
void Deep(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter* Character = C.Character;
    UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
    // Gravity goes off before the first view because each stop leaves the worker hanging in
    // mid-air for over four seconds; with gravity on he would drop away from the camera spot
    // before the picture.
    if (Runner.Step == 0)
    {
        if (Runner.PastTime(4.0f) && C.IsTerrainReady())
        {
            if (Movement)
            {
                Movement->GravityScale = 0.0f;
            }
            Runner.NextStep();
        }
        return;
    }
    if (Runner.Step >= 1 && Runner.Step <= NumDeepViews)
    {
        const FDeepView& View = DeepViews[Runner.Step - 1];
        if (C.bFirstTickOfStep)
        {
            if (Movement)
            {
                Movement->Velocity = FVector::ZeroVector;
            }
            Character->Air = Character->AirMax;
            Character->SetActorLocation(View.Camera, false, nullptr, ETeleportType::TeleportPhysics);
            AZorvAutoTest::LookAt(Character, View.LookAt);
            // The readiness test stands first so that the terrain is not dereferenced while it is
            // not ready; the check then simply fails.
            Runner.Check(C.IsTerrainReady() && ZorvAutoTestSetPieces::IsOpenAirAt(*C.Terrain, View.Camera),
                         Str::Printf("%s: chamber is open air at the camera", View.Name));
        }
        if (Runner.AtTime(4.0f))
        {
            Runner.Shot(View.Name);
        }
        if (Runner.PastTime(4.5f))
        {
            Runner.NextStep();
        }
        return;
    }
    // Command and check share one tick, so the visit has to move the worker at once. The last view
    // left him at marjorie, some 370 m from the camp, so passing within 60 cm cannot be a leftover
    // of the tour. Keep lowdown_camp away from the table's last row for that reason.
    if (Runner.Step == NumDeepViews + 1 && C.bFirstTickOfStep)
    {
        if (C.Controller)
        {
            C.Controller->ConsoleCommand("ZorvVisit lowdown", true);
        }
        Runner.Check(FVector::Dist(Character->GetActorLocation(), LowdownCamp) < 60.0, "ZorvVisit lowdown puts you in Lowdown Camp (225 m)");
        Runner.Finish();
    }
}
} // namespace ZorvScenarios
