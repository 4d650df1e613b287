// The critter puppet kit: the automatic hold scale and the held item's lie, the depth of a held
// item behind the teeth, the tail rules, the shot series' frame gating, the ring search for
// shade, what stops sunlight, and a puppet built in a world, holding, hanging and putting away.

#include "Zorvane/Test/ZorvAutoTestCritters.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Physics/PrimitiveComponent.h"
#include "Engine/Render/Components/MeshComponent.h"
#include "Engine/Render/Components/PoseableMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Critters/ZorvCritters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using namespace ZorvAutoTestCritters;

void ExpectNear(const FVector& A, const FVector& B, double Tolerance)
{
    EXPECT_NEAR(A.X, B.X, Tolerance);
    EXPECT_NEAR(A.Y, B.Y, Tolerance);
    EXPECT_NEAR(A.Z, B.Z, Tolerance);
}
} // namespace

TEST(ZorvAutoTestCritters, AutomaticHoldScaleShrinksTheLongestSideToTheMouthAndNeverEnlarges)
{
    struct FCase
    {
        FVector Size;
        float Limit;
        float Scale;
    };
    for (const FCase& C : {FCase{FVector(92, 10, 5), FrankieHoldCm, 0.5f}, FCase{FVector(30, 8, 2), FrankieHoldCm, 1.f},
                           FCase{FVector(10, 92, 5), KevinHoldCm, 28.f / 92.f}, FCase{FVector(0, 0, 0), KevinHoldCm, 1.f}})
    {
        EXPECT_NEAR(AutoHoldScale(C.Size, C.Limit), C.Scale, 1e-6) << C.Size.ToString();
    }
}

TEST(ZorvAutoTestCritters, AHeldItemLiesAcrossTheMouthAndAGivenScaleTurnsItAbout)
{
    // A 44 x 9 x 4 box: its long x across the mouth (+Y), its thin z upright, its y forward
    // (backward, to keep the frame right-handed).
    const FQuat Lay = HeldRotationFor(FVector(44, 9, 4), false);
    ExpectNear(Lay.RotateVector(FVector(1, 0, 0)), FVector(0, 1, 0), 1e-9);
    ExpectNear(Lay.RotateVector(FVector(0, 0, 1)), FVector(0, 0, 1), 1e-9);
    ExpectNear(Lay.RotateVector(FVector(0, 1, 0)), FVector(-1, 0, 0), 1e-9);
    // A given scale (the stick) first turns it a half turn about its own z.
    const FQuat Turned = HeldRotationFor(FVector(44, 9, 4), true);
    ExpectNear(Turned.RotateVector(FVector(1, 0, 0)), FVector(0, -1, 0), 1e-9);
    ExpectNear(Turned.RotateVector(FVector(0, 0, 1)), FVector(0, 0, 1), 1e-9);
}

TEST(ZorvAutoTestCritters, RestOffsetHangsTheBoxAtTheMouthWithAtMostTwoAndAHalfCentimetresBehind)
{
    const FVector Mouth(50, 0, 17);
    // 40 cm deep: its back 2.5 cm behind the mouth, centred across and up.
    ExpectNear(ZorvCritters::RotatedBoundsOffset(Mouth, FVector(-10, -2, -1), FVector(30, 2, 1), FQuat::Identity, 1.f), FVector(57.5, 0, 17), 1e-9);
    // Half size and turned a quarter about z: 2 cm deep (1 behind), 20 cm across from -5 to 15.
    ExpectNear(ZorvCritters::RotatedBoundsOffset(Mouth, FVector(-10, -2, -1), FVector(30, 2, 1), FQuat(FVector(0, 0, 1), 1.5707963267948966), 0.5f),
               FVector(50, -5, 17), 1e-9);
}

TEST(ZorvAutoTestCritters, DepthBehindTheTeethIsHowFarTheBoxReachesBackPastTheMouth)
{
    const FVector Min(0, -5, -5), Max(20, 5, 5);
    struct FCase
    {
        FTransform Frame;
        FTransform Box;
        FVector Mouth;
        float Depth;
    };
    const FQuat Yaw90(FVector(0, 0, 1), 1.5707963267948966);
    for (const FCase& C : {
             // The box starts exactly at the mouth: nothing behind.
             FCase{FTransform::Identity, FTransform(FVector(10, 0, 0)), FVector(10, 0, 0), 0.f},
             // Pushed 4 cm back: 4 cm behind the teeth, over a 3 cm limit.
             FCase{FTransform::Identity, FTransform(FVector(6, 0, 0)), FVector(10, 0, 0), 4.f},
             // The same in a frame facing +Y from (100, 0, 0): depth is along the frame's forward.
             FCase{FTransform(Yaw90, FVector(100, 0, 0)), FTransform(Yaw90, FVector(100, 6, 0)), FVector(100, 10, 0), 4.f},
         })
    {
        EXPECT_NEAR(DepthBehindTeethOfBox(C.Frame, C.Box, Min, Max, C.Mouth), C.Depth, 1e-6);
    }
    EXPECT_EQ(DepthBehindTeeth(FTransform::Identity, nullptr, FVector::ZeroVector), 0.f);
}

TEST(ZorvAutoTestCritters, TheTailTipCarriesOnPastTheLastJoint)
{
    // A tail bent down: joints 12, 10 and 5 cm up put the tip at 2 cm.
    EXPECT_NEAR(TailLowestOf(112, 110, 105, 100), 2.f, 1e-5);
    EXPECT_NEAR(TailTipHighestOf(110, 105, 100), 5.f, 1e-5);
    // Raised: 4, 8 and 14 cm put the tip at 17.6 cm, the lowest at the base.
    EXPECT_NEAR(TailLowestOf(4, 8, 14, 0), 4.f, 1e-5);
    EXPECT_NEAR(TailTipHighestOf(8, 14, 0), 17.6f, 1e-5);
    EXPECT_EQ(TailLowestAbove(nullptr, 0.0), 1e9f);
    EXPECT_EQ(TailTipHighestAbove(nullptr, 0.0), -1e9f);
}

TEST(ZorvAutoTestCritters, AShotWaitsForItsSettlingAndThreeFramesAndTheNextPoseTwoFramesMore)
{
    FZorvShotSeries Series;
    TArray<FString> Events;
    auto Tick = [&](int32 Count, float Settle, float StepTime, int64 Frame) {
        return RunShotSeries(
            Series, StepTime, Frame, Count, Settle, [&](int32 I) { Events.push_back(Str::Printf("%lld pose %d", (long long)Frame, I)); },
            [&](int32 I) { Events.push_back(Str::Printf("%lld shot %d", (long long)Frame, I)); },
            [&](int32 I) { Events.push_back(Str::Printf("%lld after %d", (long long)Frame, I)); });
    };
    EXPECT_TRUE(Tick(0, 0.35f, 0.f, 1));
    EXPECT_TRUE(Events.empty());

    // One frame every half second: the 0.35 s settle is met after one frame, yet each shot
    // waits for the third frame after its pose.
    int64 DoneAt = -1;
    for (int64 Frame = 1; Frame <= 20 && DoneAt < 0; ++Frame)
    {
        if (Tick(2, 0.35f, 0.5f * float(Frame), Frame))
        {
            DoneAt = Frame;
        }
    }
    const TArray<FString> Want = {"1 pose 0", "4 shot 0", "4 after 0", "7 pose 1", "10 shot 1", "10 after 1"};
    EXPECT_EQ(Events, Want);
    EXPECT_EQ(DoneAt, 13);

    // At four frames a second the settle decides: a pose at 0.25 s is shot at 1.25 s.
    Series.Reset();
    Events.clear();
    for (int64 Frame = 1; Frame <= 8; ++Frame)
    {
        Tick(1, 1.f, 0.25f * float(Frame), Frame);
    }
    EXPECT_EQ(Events, (TArray<FString>{"1 pose 0", "5 shot 0", "5 after 0"}));
}

TEST(ZorvAutoTestCritters, ShadeIsTheFirstFullyShadedCandidateOnTheSmallestRingAtTheSmallestAngle)
{
    constexpr double Pi = 3.14159265358979;
    auto On = [Pi](double Radius, double AngleDeg) { return FVector(Radius * std::cos(AngleDeg * Pi / 180.0), Radius * std::sin(AngleDeg * Pi / 180.0), 0.0); };
    struct FCase
    {
        const char* Name;
        TArray<FVector> Shaded;
        /// A candidate with its own ground height, and whether it is indoors (no open ground).
        FVector Special;
        double SpecialZ;
        bool bSpecialIndoors;
        bool bFound;
        FVector Spot;
        float Radius;
    };
    const FCase Cases[] = {
        {"150 cm up is tried", {On(200, 0)}, On(200, 0), 150.0, false, true, On(200, 0) + FVector(0, 0, 150), 200.f},
        {"151 cm up is skipped", {On(200, 0), On(300, 0)}, On(200, 0), 151.0, false, true, On(300, 0), 300.f},
        {"150 cm down is tried", {On(200, 0)}, On(200, 0), -150.0, false, true, On(200, 0) - FVector(0, 0, 150), 200.f},
        {"the smaller angle on a ring wins", {On(300, 20), On(300, 10), On(400, 0)}, FVector(1e6, 0, 0), 0.0, false, true, On(300, 10), 300.f},
        {"an indoor floor is no shade spot", {On(200, 0), On(500, 90)}, On(200, 0), 0.0, true, true, On(500, 90), 500.f},
        {"nothing shaded up to 30 m", {On(3100, 0)}, FVector(1e6, 0, 0), 0.0, false, false, FVector::ZeroVector, -1.f},
    };
    for (const FCase& C : Cases)
    {
        auto Ground = [&C](const FVector& P) -> TOptional<FVector> {
            const bool bSpecial = FVector::Dist2D(P, C.Special) < 1.0;
            if (bSpecial && C.bSpecialIndoors)
            {
                return {};
            }
            return FVector(P.X, P.Y, bSpecial ? C.SpecialZ : 0.0);
        };
        // A probe is shaded within 104 cm (across the ground) of a shaded candidate: all six of
        // a candidate's probes lie 103 cm from it at most, and some of every neighbour's further.
        auto Shaded = [&C](const FVector& Probe) {
            return std::any_of(C.Shaded.begin(), C.Shaded.end(), [&Probe](const FVector& S) { return FVector::Dist2D(Probe, S) <= 104.0; });
        };
        const FZorvShadeSpot Spot = FindShadeSpot(FVector::ZeroVector, FVector(0, 1, 0), FVector(1, 0, 0), Ground, Shaded);
        EXPECT_EQ(Spot.bFound, C.bFound) << C.Name;
        EXPECT_EQ(Spot.RadiusCm, C.Radius) << C.Name;
        if (C.bFound)
        {
            ExpectNear(Spot.Point, C.Spot, 1e-6);
        }
    }
}

TEST(ZorvAutoTestCritters, SunlightIsStoppedByDrawnShadowCastersAndTheCollisionThatStandsForThem)
{
    UWorld* World = UWorld::CreateWorld(nullptr, "L_Site");
    AActor* Lamp = World->SpawnActor<AActor>();
    UStaticMeshComponent* Shade = NewObject<UStaticMeshComponent>(Lamp, nullptr, FName("Shade"));
    Lamp->SetRootComponent(Shade);
    Shade->RegisterComponent();
    EXPECT_TRUE(BlocksSunlight(Shade, Lamp));
    Shade->SetCastShadow(false);
    EXPECT_FALSE(BlocksSunlight(Shade, Lamp));

    // An office: walls of collision only, its drawn pieces on an actor hung on it.
    AActor* Office = World->SpawnActor<AActor>();
    UBoxComponent* Wall = NewObject<UBoxComponent>(Office, nullptr, FName("Solid00"));
    Office->SetRootComponent(Wall);
    Wall->RegisterComponent();
    EXPECT_FALSE(BlocksSunlight(Wall, Office));
    AActor* Piece = World->SpawnActor<AActor>();
    UStaticMeshComponent* Drawn = NewObject<UStaticMeshComponent>(Piece, nullptr, FName("Mesh"));
    Piece->SetRootComponent(Drawn);
    Drawn->RegisterComponent();
    Piece->AttachToActor(Office, FAttachmentTransformRules::KeepWorldTransform);
    EXPECT_TRUE(BlocksSunlight(Wall, Office));
    Office->SetActorHiddenInGame(true);
    EXPECT_FALSE(BlocksSunlight(Wall, Office));
    EXPECT_FALSE(BlocksSunlight(nullptr, nullptr));
    World->EndWorld(EEndPlayReason::Quit, true);
    FObjectTable::Get().PurgeGarbage();
}

TEST(ZorvAutoTestCritters, APuppetWearsKevinOnTheRigHoldsAnItemInFrontOfHisFaceAndPutsItAway)
{
    UWorld* World = UWorld::CreateWorld(nullptr, "L_Site");
    const TSharedPtr<FZorvCritterPuppet> Kevin = SpawnPuppet(World, true);
    ASSERT_TRUE(Kevin->Actor.Get() && Kevin->Skin.Get() && Kevin->Held.Get());
    EXPECT_TRUE(Kevin->Rig.bBound);
    EXPECT_EQ(Kevin->Gait.StrideCm, 26.f);
    EXPECT_FALSE(Kevin->Held->IsVisible());

    UStaticMesh* Stick = Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Art/Comedy/SM_Frankie_Stick.SM_Frankie_Stick"));
    ASSERT_NE(Stick, nullptr);
    FVector Min, Max;
    ASSERT_TRUE(MeshBounds(Stick, Min, Max));
    const FVector Size = Max - Min;
    GiveHeld(Kevin, Stick, 0.f);
    // The stick is longer than his 28 cm mouth: shrunk until its longest side is 28 cm.
    EXPECT_NEAR(std::max({Size.X, Size.Y, Size.Z}) * Kevin->HeldScale, 28.0, 1e-3);
    EXPECT_TRUE(Kevin->Held->IsVisible());
    EXPECT_EQ(Kevin->Pose.Carry, 1.f);

    PlacePuppet(Kevin, FVector(300, 200, 0), 30.f);
    TickPuppet(Kevin, 0.05f);
    const FTransform Frame = Kevin->Actor->GetRootComponent()->GetComponentTransform();
    const FVector Mouth = BoneLocation(Kevin->Skin.Get(), "mouth");
    // Hung at the mouth: 2.5 cm of it behind the teeth, the rest in front of his face.
    EXPECT_NEAR(DepthBehindTeeth(Frame, Kevin->Held.Get(), Mouth), 2.5f, 0.01f);
    EXPECT_LT(Kevin->TailLowest, 1e9f);

    HidePuppetItem(Kevin);
    EXPECT_FALSE(Kevin->Held->IsVisible());
    EXPECT_EQ(Kevin->Pose.Carry, 0.f);
    EXPECT_EQ(DepthBehindTeeth(Frame, Kevin->Held.Get(), Mouth), 0.f);

    // A hidden puppet is left as it is.
    HidePuppet(Kevin);
    Kevin->TailLowest = 1e9f;
    TickPuppet(Kevin, 0.05f);
    EXPECT_EQ(Kevin->TailLowest, 1e9f);
    World->EndWorld(EEndPlayReason::Quit, true);
    FObjectTable::Get().PurgeGarbage();
}
