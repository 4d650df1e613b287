// "gas": the underground gas hazard. The site generates gas pockets below 15 m, the scanner
// flags one, digging into it releases exactly one gas cloud, and a worker standing in the cloud
// loses air fast.

#include "Engine/Core/StringUtil.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/FX/ZorvGasCloud.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvScanHit.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestProbes.h"
#include "Zorvane/Test/ZorvAutoTestQueries.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "Zorvane/ZorvLog.h"

namespace
{
// Picked in step 0 and read again in step 1. It sits outside the function because Gas is entered
// anew on each tick and its locals do not last.
FVector GPocket = FVector::ZeroVector;

void CutSphere(AZorvTerrainActor* Terrain, const FVector& Centre, float Radius, uint8 ToolClass)
{
    // The cut goes straight to the terrain as an operation, so a hole can be made without the pawn
    // swinging a tool.
    FZorvOp Op = ZorvAutoTest::MakePreparationOp(*Terrain, Centre, EZorvOpShape::Sphere, FVector::ZeroVector, Radius, 0, 999.f, 999.f, 9, ToolClass);
    Terrain->ApplyOpAuthority(Op);
}

int32 CountClouds(UWorld* World)
{
    int32 Count = 0;
    for (TActorIterator<AZorvGasCloud> It(World); It; ++It)
    {
        ++Count;
    }
    return Count;
}
} // namespace

namespace ZorvScenarios
{
void Gas(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter* Pawn = C.Character;
    AZorvSiteTerrain* Site = Cast<AZorvSiteTerrain>(C.Terrain);
    if (Runner.Step == 0)
    {
        if (!Runner.After(4.0f) || !Site || !Site->VoxelWorld)
        {
            // Leaves Step at 0, so the same tests run again next tick until the voxel world
            // exists. Site is also null when the terrain is not an AZorvSiteTerrain.
            return;
        }
        TArray<FVector> Pockets;
        Site->GatherGasPocketsNear(FVector::ZeroVector, 100000.f, Pockets);
        UE_LOG(LogZorvane, Display, "AUTOTEST gas pockets generated: %d (unreleased %d)", int32(Site->GasPockets.size()), int32(Pockets.size()));
        Runner.Check(!Pockets.empty(), "gas pockets exist below 15 m");
        if (Pockets.empty())
        {
            Runner.Finish();
            return;
        }
        GPocket = Pockets[0];
        // The four spheres overlap into one cavity along X. With radius 160 it runs from 640 to
        // 140 units short of the pocket centre, so the pocket itself is not cut yet.
        for (const double Back : {300.0, 360.0, 420.0, 480.0})
        {
            CutSphere(C.Terrain, GPocket - FVector(Back, 0.0, 0.0), 160.f, 5);
        }
        // Without gravity the pawn stays at the point it is placed, 380 units from the pocket and
        // inside the cavity.
        ZorvAutoTest::SetGravityScale(Pawn, 0.f);
        ZorvAutoTest::PlacePawn(Pawn, GPocket + FVector(-380.0, 0.0, 0.0));
        AZorvAutoTest::LookAt(Pawn, GPocket);
        Pawn->Air = Pawn->AirMax;
        Runner.NextStep();
        return;
    }
    if (Runner.Step != 1)
    {
        return;
    }
    if (Runner.AtTime(1.0f))
    {
        ZorvAutoTest::GiveTool(C.Registry, Pawn, FName("Scanner"), 2);
        // The scan uses the active item, so the scanner has to be handed over first.
        Pawn->RunScan(Pawn->Inventory->GetActiveItem());
        TArray<FString> Labels;
        for (const FZorvScanHit& Hit : Pawn->ScanHits)
        {
            Labels.push_back(Hit.Label);
        }
        Runner.Check(ZorvAutoTest::FindGasScanHit(Labels) >= 0, "scanner flags the gas pocket");
        // Digging comes after the scan in the same tick, so the scan still meets an unopened
        // pocket.
        CutSphere(C.Terrain, GPocket, 80.f, 3);
    }
    if (Runner.AtTime(2.0f))
    {
        const int32 Clouds = CountClouds(C.World);
        // Refilled here so that the check at 6 s measures four seconds of drain from a full
        // supply. With AirMax at 100, Air must be below 75 by then.
        Pawn->Air = Pawn->AirMax;
        Runner.Check(Clouds == 1, Str::Printf("digging into the pocket released a gas cloud (%d)", Clouds));
    }
    if (Runner.AtTime(4.5f))
    {
        Runner.Shot("cloud");
    }
    if (Runner.AtTime(6.0f))
    {
        Runner.Check(Pawn->Air < Pawn->AirMax - 25.f, Str::Printf("standing in gas drains air fast (%.0f / %.0f after 4 s)", Pawn->Air, Pawn->AirMax));
        Runner.Finish();
    }
}
} // namespace ZorvScenarios
