/*
 * Checks how a gas cloud's radius follows its age, how a fan speeds that up, and that two machines
 * give a cloud the same shape. The fixture makes a fresh world for a test and ends it afterwards.
 * RunTo ticks that world in fixed frames and watches the cloud through a weak pointer, as the
 * cloud destroys itself at the end of its life.
 */
#include "Engine/Object/ObjectTable.h"
#include "Engine/World/World.h"
#include "Zorvane/FX/ZorvGasCloud.h"
#include "Zorvane/FX/ZorvGasVent.h"

#include <gtest/gtest.h>

// A fan with the standard reach of 1400 cm.
class AGasTestFan : public AActor, public IZorvGasVent
{
    ZCLASS(AGasTestFan, AActor, Zorvane)
public:
    AGasTestFan() { SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root")); }
    float GetVentReachCm() const override { return 1400.0f; }
};
ZCLASS_IMPL(AGasTestFan)

namespace
{
class ZorvGasCloudTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(nullptr, FName("L_Site"), NM_ListenServer);
        World->BeginPlay();
    }
    void TearDown() override
    {
        World->EndWorld(EEndPlayReason::Quit, true);
        FObjectTable::Get().PurgeGarbage();
    }
    // Runs whole seconds in 0.05 s frames; false once the cloud is gone.
    bool RunTo(TWeakObjectPtr<AZorvGasCloud> Cloud, double Seconds)
    {
        // Seconds is a time on the world's clock, not a span, so one call carries on from the
        // last. The 1e-6 saves an extra frame when the summed steps end a hair below the target.
        while (World->GetTimeSeconds() < Seconds - 1e-6 && Cloud.IsValid())
        {
            World->Tick(LEVELTICK_All, 0.05f);
        }
        return Cloud.IsValid();
    }
    UWorld* World = nullptr;
};

TEST_F(ZorvGasCloudTest, SwellsHangsShrinksAndGoes)
{
    AZorvGasCloud* Cloud = World->SpawnActor<AZorvGasCloud>(FVector(0, 0, 0), FRotator::ZeroRotator);
    TWeakObjectPtr<AZorvGasCloud> Weak(Cloud);
    EXPECT_FLOAT_EQ(Cloud->RadiusCm, 150.0f);
    ASSERT_EQ(Cloud->Puffs.size(), 7u);
    struct FCase
    {
        double Time;
        float Radius;
    };
    // The radius grows from 150 to 650 in 4 s, so 2 s gives the midpoint, 400. It holds until 32
    // s, then shrinks towards 195 at 40 s: halfway, (650 + 195) / 2 = 422.5.
    for (const FCase& Case : {FCase{2.0, 400.0f}, FCase{4.0, 650.0f}, FCase{32.0, 650.0f}, FCase{36.0, 422.5f}})
    {
        ASSERT_TRUE(RunTo(Weak, Case.Time));
        EXPECT_NEAR(Cloud->RadiusCm, Case.Radius, 0.05f) << Case.Time;
    }
    EXPECT_FALSE(RunTo(Weak, 40.05));
}

TEST_F(ZorvGasCloudTest, AFanInReachAgesItThreeTimesAsFast)
{
    // The reach of 1400 is measured to the cloud's edge: 1500 - 150 leaves 1350 even at the
    // smallest radius.
    World->SpawnActor<AGasTestFan>(FVector(1500, 0, 0), FRotator::ZeroRotator);
    AZorvGasCloud* Cloud = World->SpawnActor<AZorvGasCloud>(FVector(0, 0, 0), FRotator::ZeroRotator);
    TWeakObjectPtr<AZorvGasCloud> Weak(Cloud);
    // 1.35 s at three times the speed is an age of 4.05 s, just past the growth.
    ASSERT_TRUE(RunTo(Weak, 1.35));
    EXPECT_NEAR(Cloud->RadiusCm, 650.0f, 0.05f);
    // 13.4 * 3 = 40.2, past the life of 40 s.
    EXPECT_FALSE(RunTo(Weak, 13.4));
}

TEST_F(ZorvGasCloudTest, AFanJustShortOfTheEdgeDoesNotHelp)
{
    World->SpawnActor<AGasTestFan>(FVector(1560, 0, 0), FRotator::ZeroRotator);
    AZorvGasCloud* Cloud = World->SpawnActor<AZorvGasCloud>(FVector(0, 0, 0), FRotator::ZeroRotator);
    World->Tick(LEVELTICK_All, 0.05f);
    // The edge is 1560 - 150 = 1410 away, 10 cm too far. With the fan's help the age would be
    // 0.15.
    EXPECT_NEAR(Cloud->Age, 0.05f, 1e-6f);
    EXPECT_FLOAT_EQ(AZorvGasCloud::RadiusAtAge(40.0f, 650.0f, 40.0f), 195.0f); // its last radius
}
} // namespace

TEST_F(ZorvGasCloudTest, TheHostAndAClientLayOutTheSameCloud)
{
    // A client's copy is a different object (another id) at the same place.
    UWorld* Client = UWorld::CreateWorld(nullptr, FName("L_SiteClient"), NM_Client);
    Client->BeginPlay();
    World->SpawnActor<AActor>(); // ids on the two machines drift apart
    const FVector At(-575, -150, -4475);
    AZorvGasCloud* Host = World->SpawnActor<AZorvGasCloud>(nullptr, At, FRotator());
    AZorvGasCloud* Copy = Client->SpawnActor<AZorvGasCloud>(nullptr, At, FRotator());
    // The ids must differ, or equal offsets would not show that the layout is free of them.
    ASSERT_NE(Host->GetUniqueID(), Copy->GetUniqueID());
    ASSERT_EQ(Host->PuffOffsets.size(), 7u);
    EXPECT_EQ(Host->PuffOffsets, Copy->PuffOffsets);
    // Another place, another shape.
    AZorvGasCloud* Elsewhere = World->SpawnActor<AZorvGasCloud>(nullptr, At + FVector(300, 0, 0), FRotator());
    EXPECT_NE(Host->PuffOffsets, Elsewhere->PuffOffsets);
    Client->EndWorld(EEndPlayReason::Quit, true);
}
