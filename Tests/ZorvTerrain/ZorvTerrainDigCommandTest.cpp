/*
 * Runs the ZorvTerrainDigs console command against a flat test terrain in a world of its own and
 * watches what it leaves behind. Simulated ticks drive the digs, LastSeq shows how many were made,
 * and the timer count shows whether work is still pending. A listen server must dig; bad arguments
 * or a client must leave both at zero.
 */
#include "ZorvGroundFixtures.h"

#include "Engine/Core/ConsoleManager.h"
#include "Engine/World/World.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <gtest/gtest.h>

namespace
{
struct FDigWorld
{
    UWorld* World = nullptr;
    AZorvTerrainActor* Terrain = nullptr;

    explicit FDigWorld(ENetMode Mode)
    {
        World = UWorld::CreateWorld(nullptr, FName("DigCommandWorld"), Mode);
        World->BeginPlay();
        // Spawning is deferred because Config and Palette must be set before FinishSpawning
        // completes the actor.
        Terrain = World->SpawnActorDeferred<AZorvTerrainActor>(nullptr, FTransform::Identity);
        Terrain->Config = ZorvGroundFixtures::MakeFlatTestConfig();
        Terrain->Palette = ZorvGroundFixtures::MakeTestPalette();
        Terrain->FinishSpawning(FTransform::Identity);
    }
    ~FDigWorld() { World->EndWorld(EEndPlayReason::Quit, true); }

    void Run(const FString& Line) { IConsoleManager::Get().ProcessConsoleCommand(Line, World); }
    void Advance(float Seconds)
    {
        // Time moves in whole ticks: 0.5 runs five, and a length between ticks is rounded up.
        for (float T = 0; T < Seconds; T += 0.1f)
        {
            World->Tick(LEVELTICK_All, 0.1f);
        }
    }
};
} // namespace

TEST(ZorvTerrainDigCommand, DigsTheAskedNumberOnTheHostOverTime)
{
    FDigWorld Host(NM_ListenServer);
    const uint32 Before = Host.Terrain->GetTerrainHash();
    Host.Run("ZorvTerrainDigs 3 1");
    Host.Advance(0.5f);
    // Checks fall at about 0.5, 1.5 and 11.5 s, well away from the moments a dig is due.
    EXPECT_EQ(Host.Terrain->LastSeq, 0u);
    Host.Advance(1.0f);
    EXPECT_EQ(Host.Terrain->LastSeq, 1u);
    Host.Advance(10.0f);
    EXPECT_EQ(Host.Terrain->LastSeq, 3u);
    EXPECT_NE(Host.Terrain->GetTerrainHash(), Before);
    // The repeating work must clear its timer after the last dig.
    EXPECT_EQ(Host.World->GetTimerManager().GetNumTimers(), 0);
}

TEST(ZorvTerrainDigCommand, RefusesBadArgumentsAndMachinesWithoutAuthority)
{
    const char* BadLines[] = {"ZorvTerrainDigs",        "ZorvTerrainDigs 5",      "ZorvTerrainDigs 0 1",
                              "ZorvTerrainDigs 1001 1", "ZorvTerrainDigs -2 1",   "ZorvTerrainDigs 5 0",
                              "ZorvTerrainDigs 5 x",    "ZorvTerrainDigs 5x 1",   "ZorvTerrainDigs 5 1 2",
                              "ZorvTerrainDigs 5 1e9"};
    FDigWorld Host(NM_ListenServer);
    for (const char* Line : BadLines)
    {
        SCOPED_TRACE(Line);
        Host.Run(Line);
        // Checked after each line, since a timer left by one would blur the next.
        EXPECT_EQ(Host.World->GetTimerManager().GetNumTimers(), 0);
    }
    Host.Advance(5.0f);
    EXPECT_EQ(Host.Terrain->LastSeq, 0u);

    FDigWorld Client(NM_Client);
    // This same line digs three times on the host, so only the net mode can make it fail here.
    Client.Run("ZorvTerrainDigs 3 1");
    Client.Advance(5.0f);
    EXPECT_EQ(Client.Terrain->LastSeq, 0u);
    EXPECT_EQ(Client.World->GetTimerManager().GetNumTimers(), 0);
}
