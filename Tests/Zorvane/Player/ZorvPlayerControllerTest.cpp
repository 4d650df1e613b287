#include "../../ZorvTerrain/ZorvGroundFixtures.h"

#include "Engine/Core/Log.h"
#include "Engine/World/World.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "ZorvTerrain/Public/ZorvTerrainSyncComponent.h"
#include "Zorvane/Player/ZorvPlayerController.h"

#include <gtest/gtest.h>

#include <mutex>

namespace
{
class FHashReportCounter : public FOutputDevice
{
public:
    FHashReportCounter() { FLog::AddOutputDevice(this); }
    ~FHashReportCounter() override { FLog::RemoveOutputDevice(this); }
    void Serialize(const FLogLine& Line) override
    {
        std::lock_guard<std::mutex> Lock(Mutex);
        Reports += Line.Message.find("Terrain hash report from") != FString::npos ? 1 : 0;
    }
    int32 Get() const
    {
        std::lock_guard<std::mutex> Lock(Mutex);
        return Reports;
    }

private:
    mutable std::mutex Mutex;
    int32 Reports = 0;
};
} // namespace

// Without a net layer every remote call runs on this machine, so a client-role controller's
// request and reports land on its own component: enough to see when they are sent.
TEST(ZorvPlayerController, AsksForTheGroundOnceAndReportsItsHashEvery30Seconds)
{
    UWorld* World = UWorld::CreateWorld(nullptr, FName("ControllerTest"));
    World->BeginPlay();
    AZorvTerrainActor* Terrain = World->SpawnActorDeferred<AZorvTerrainActor>(nullptr, FTransform::Identity);
    Terrain->Config = ZorvGroundFixtures::MakeFlatTestConfig();
    Terrain->Palette = ZorvGroundFixtures::MakeTestPalette();
    Terrain->FinishSpawning(FTransform::Identity);
    AZorvPlayerController* Controller = World->SpawnActorDeferred<AZorvPlayerController>(nullptr, FTransform::Identity);
    Controller->SetRole(ROLE_AutonomousProxy);
    Controller->FinishSpawning(FTransform::Identity);
    ASSERT_NE(Controller->TerrainSync.Get(), nullptr);
    EXPECT_EQ(Controller->TerrainSync->GetName(), "TerrainSync");

    Controller->Tick(0.1f);
    EXPECT_TRUE(Controller->bTerrainSyncRequested);
    EXPECT_TRUE(Controller->TerrainSync->bSnapshotStarted);

    FHashReportCounter Reports;
    for (int32 I = 0; I < 29; ++I)
    {
        Controller->Tick(1.0f);
    }
    EXPECT_EQ(Reports.Get(), 0);
    Controller->Tick(1.0f);
    EXPECT_EQ(Reports.Get(), 1);
    EXPECT_FLOAT_EQ(Controller->HashReportCountdown, AZorvPlayerController::HashReportIntervalSeconds);
    World->EndWorld(EEndPlayReason::Quit, true);
}
