// A site saved by one process and restored by another: ctest runs the save half, then the load
// half in a new process, both pointed at one folder through ZORV_TWO_PROCESS_DIR. Without that
// variable (an ordinary test run) both halves skip.

#include "Engine/Core/FileManager.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/StringUtil.h"
#include "Zorvane/Save/ZorvSaveTestSupport.h"
#include "Zorvane/Save/ZorvSiteGather.h"
#include "Zorvane/Save/ZorvSiteRestore.h"
#include "Zorvane/Save/ZorvSiteTestSite.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
const char* SharedFolder()
{
    return std::getenv("ZORV_TWO_PROCESS_DIR");
}

// What the save half saw, written beside the save for the load half.
FString Expected(const FZorvSaveTestSite& Site)
{
    return Str::Printf("balance=%lld;day=%d;hash=%u;items=%d", static_cast<long long>(Site.GS->BalanceCents), Site.GS->Day,
                       Site.Terrain->GetTerrainHash(), Site.Count<AZorvItemActor>());
}

class ZorvSiteTwoProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!SharedFolder())
        {
            GTEST_SKIP() << "run by ctest in two processes";
        }
        Previous = FPaths::ProjectSavedDir();
        FPaths::SetProjectSavedDir(FString(SharedFolder()) + "/Saved");
    }
    void TearDown() override
    {
        if (SharedFolder())
        {
            FPaths::SetProjectSavedDir(Previous);
        }
    }
    FString ExpectedPath() const { return FString(SharedFolder()) + "/expected.txt"; }
    FString Previous;
};

TEST_F(ZorvSiteTwoProcess, Save)
{
    FZorvSaveTestSite Site;
    Site.GS->BalanceCents = 424242;
    Site.GS->Day = 5;
    Site.Dig(FVector(0, 0, 0));
    Site.Dig(FVector(-700, 300, -50));
    AZorvPileActor::SpawnOrTopUp(Site.World, Site.Dirt, 30.f, FVector(0, 100, 50));
    AZorvItemActor::SpawnItem(Site.World, FZorvItemInstance::MakeTool(Site.Shovel), FVector(20, 0, 300), FVector::ZeroVector);
    AZorvItemActor::SpawnItem(Site.World, FZorvItemInstance::MakeResource(Site.Dirt, 4.f), FVector(-20, 0, 300), FVector::ZeroVector);
    FZorvSaveTestFields Fields;
    auto& F = Fields.Get();
    ASSERT_TRUE(ZorvSiteGather::SaveSite(Site.World, Site.GS, TestSlot("TwoProcess"), F, false, false));
    ASSERT_TRUE(FFileManager::Get().SaveStringToFile(Expected(Site), ExpectedPath()));
}

TEST_F(ZorvSiteTwoProcess, Load)
{
    FString Want;
    ASSERT_TRUE(FFileManager::Get().LoadFileToString(Want, ExpectedPath()));
    FZorvSaveTestSite Site;
    FZorvSaveTestFields Fields;
    auto& F = Fields.Get();
    ASSERT_TRUE(ZorvSiteRestore::Restore(Site.World, Site.GS, Site.Registry, TestSlot("TwoProcess"), F));
    EXPECT_EQ(Expected(Site), Want);
}
} // namespace
