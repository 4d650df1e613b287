// "loadcheck": the check run of "core", a new process on the site "core" saved. Its log line
// carries the same terrain values as the core run's, so a script can compare the two.

#include "Engine/World/EngineUtils.h"
#include "Zorvane/Core/ZorvGameMode.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/ZorvLog.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestQueries.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/Building/ZorvWorkLight.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

namespace ZorvScenarios
{
void LoadCheck(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    if (Runner.Step != 0 || !Runner.PastTime(4.0f) || !C.IsTerrainReady())
    {
        return;
    }
    const int32 Piles = ZorvAutoTest::CountPiles(C.World);
    int32 Lights = 0;
    for (AZorvWorkLight* Light : TActorRange<AZorvWorkLight>(C.World))
    {
        Lights += Light->SourceTool ? 1 : 0;
    }
    const AZorvTerrainActor& Terrain = *C.Terrain;
    const double Balance = C.GameState ? double(C.GameState->BalanceCents) / 100.0 : 0.0;
    UE_LOG(LogZorvane, Display, "AUTOTEST loaded terrain seq=%u hash=%08x modified=%d balance=%.2f piles=%d lights=%d", Terrain.LastSeq,
           Terrain.GetTerrainHash(), Terrain.GetModifiedChunkCount(), Balance, Piles, Lights);
    Runner.Check(Terrain.GetModifiedChunkCount() > 0, "terrain modifications restored");
    Runner.Check(Lights > 0, "placed work light restored");
    Runner.Check(C.GameState && C.GameState->BalanceCents > AZorvGameMode::StartingBalanceCents, "company balance restored");
    Runner.Shot("00_loaded");
    Runner.Finish();
}
} // namespace ZorvScenarios
