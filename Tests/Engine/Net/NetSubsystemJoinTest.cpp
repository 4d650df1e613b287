// A join begun before any map (an address on the command line) waits for the host in an empty
// world, not on the default map, and goes to the default map only when it ends without the host.
#include "TestPort.h"

#include "Engine/Core/FileManager.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/ScopedTempDir.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Net/NetDriver.h"
#include "Engine/Net/NetSubsystem.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/World/Engine.h"
#include "Engine/World/GameInstance.h"
#include "Engine/World/World.h"

#include <gtest/gtest.h>

namespace
{
// Gives each test its own engine and a temporary content directory whose only map is T_JoinMenu.
// The content directory and the net switch are process-wide, so TearDown has to put both back or
// later tests would inherit them.
class NetSubsystemJoinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OldContentDir = FPaths::ContentDir();
        FPaths::SetContentDir(Content.Get());
        FFileManager::Get().MakeDirectory(Content.Get() + "/Zorvane/Maps", true);
        ASSERT_TRUE(FFileManager::Get().SaveStringToFile(R"({ "Actors": [ { "Class": "/Script/Engine.PlayerStart", "Name": "MenuStart" } ] })",
                                                         Content.Get() + "/Zorvane/Maps/T_JoinMenu.json"));
        // Switched on before Init, so the setting is in place when the engine starts and its game
        // instance is asked for the subsystem below.
        UNetSubsystem::SetEnabledForProcess(true);
        Engine = NewObject<UEngine>(nullptr, nullptr, FName("JoinWaitEngine"));
        Engine->Init();
        Engine->DefaultMap = "T_JoinMenu";
        Net = Engine->GetGameInstance()->GetSubsystem<UNetSubsystem>();
    }
    void TearDown() override
    {
        // The order matters: the engine shuts down while its objects still exist, is then marked,
        // and the purge comes last to collect what was marked.
        Engine->Shutdown();
        Engine->MarkAsGarbage();
        UNetSubsystem::SetEnabledForProcess(false);
        FPaths::SetContentDir(OldContentDir);
        FObjectTable::Get().PurgeGarbage();
    }
    // Nobody listens there: the connection waits for an answer that never comes.
    FString SilentAddress() const { return Str::Printf("127.0.0.1:%d", ZorvTest::TestPort(27797)); }

    FScopedTempDir Content;
    FString OldContentDir;
    // Neither pointer is deleted by the fixture. The engine goes through MarkAsGarbage and the
    // purge, and Net is borrowed from the game instance, so it must not be used after Shutdown.
    UEngine* Engine = nullptr;
    UNetSubsystem* Net = nullptr;
};
} // namespace

TEST_F(NetSubsystemJoinTest, AStartAddressWaitsInAnEmptyWorldAndAJoinGivenUpOpensTheDefaultMap)
{
    ASSERT_NE(Net, nullptr);
    FString Error;
    // Success here means that the join has begun, not that a host answered.
    ASSERT_TRUE(Engine->LoadStartMap(SilentAddress(), Error)) << Error;
    UWorld* Waiting = Engine->GetCurrentWorld();
    ASSERT_NE(Waiting, nullptr) << "the frames need a world to go on in";
    EXPECT_NE(Waiting->GetMapName(), "T_JoinMenu") << "nothing of the default map is built before the join";
    EXPECT_TRUE(Waiting->GetActors().empty());
    EXPECT_EQ(Waiting->GetNetMode(), NM_Client);
    ASSERT_NE(Net->GetDriver(), nullptr);
    EXPECT_TRUE(Net->GetDriver()->IsClient());
    Engine->Tick(1.f / 60.f);
    EXPECT_EQ(Engine->GetCurrentWorld(), Waiting) << "it waits there for the host";
    EXPECT_FALSE(Engine->HasPendingTravel());

    // Cancelling only queues the travel. The map changes in the next Tick, which is why the
    // pending flag is checked before it and the map name after it.
    ASSERT_TRUE(Net->CancelPendingConnection());
    EXPECT_TRUE(Engine->HasPendingTravel()) << "the default map says why, at the end of the frame";
    Engine->Tick(1.f / 60.f);
    ASSERT_NE(Engine->GetCurrentWorld(), nullptr);
    EXPECT_EQ(Engine->GetCurrentWorld()->GetMapName(), "T_JoinMenu");
}

TEST_F(NetSubsystemJoinTest, AJoinFromAMapWaitsOnItAndAJoinGivenUpStaysThere)
{
    ASSERT_NE(Net, nullptr);
    FString Error;
    ASSERT_TRUE(Engine->LoadMap("T_JoinMenu", Error)) << Error;
    UWorld* Menu = Engine->GetCurrentWorld();
    // This too is only a request; the following Tick acts on it, and the driver exists after that.
    ASSERT_TRUE(Engine->RequestTravel(SilentAddress()));
    Engine->Tick(1.f / 60.f);
    // Compares world pointers, not map names, so loading the same map a second time would fail as
    // well.
    EXPECT_EQ(Engine->GetCurrentWorld(), Menu) << "the map keeps the frames going while the host answers";
    ASSERT_NE(Net->GetDriver(), nullptr);
    ASSERT_TRUE(Net->CancelPendingConnection());
    // Unlike a join from the command line, there is already a map to stay on, so giving up must
    // queue nothing.
    EXPECT_FALSE(Engine->HasPendingTravel());
    Engine->Tick(1.f / 60.f);
    EXPECT_EQ(Engine->GetCurrentWorld(), Menu);
}
