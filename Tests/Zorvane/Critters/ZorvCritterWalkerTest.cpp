// The critter walker with Frankie's and Kevin's settings on a slab with blocks: how far each turns
// in a step, which drops each steps off, that a wall blocks both, and a boxed-in walk's stuck
// time and detours, which a goal moved a little keeps.

#include "../Core/ZorvTestSite.h"
#include "Zorvane/Core/ZorvTestGroundSlab.h"

#include "Engine/World/SceneComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Critters/ZorvCritterWalker.h"
#include "Zorvane/Critters/ZorvFrankie.h"
#include "Zorvane/Critters/ZorvKevin.h"

#include <gtest/gtest.h>

namespace
{
struct FWalkSite
{
    FZorvTestSite Site;
    AActor* Critter = nullptr;

    FWalkSite()
    {
        Site.World->BeginPlay();
        Site.World->SpawnActor<AZorvTestGroundSlab>(FVector(0, 0, -AZorvTestGroundSlab::HalfThicknessCm), FRotator::ZeroRotator);
        Critter = Site.World->SpawnActor<AActor>(nullptr, FVector::ZeroVector, FRotator::ZeroRotator);
        USceneComponent* Root = NewObject<USceneComponent>(Critter);
        Critter->SetRootComponent(Root);
        Root->RegisterComponent();
    }

    void Block(const FVector& Centre, const FVector& Half)
    {
        AZorvTestGroundSlab* Box = Site.World->SpawnActor<AZorvTestGroundSlab>(Centre, FRotator::ZeroRotator);
        Box->Slab->SetBoxExtent(Half);
    }

    /// Stands him with his feet at Feet.
    void StandAt(const FZorvCritterWalker& Walker, const FVector& Feet) { Critter->SetActorLocation(Feet + FVector(0, 0, Walker.Settings.FeetDrop)); }
    FVector Feet(const FZorvCritterWalker& Walker) const { return Critter->GetActorLocation() - FVector(0, 0, Walker.Settings.FeetDrop); }
};

FZorvCritterWalker WalkerOf(bool bFrankie) { return FZorvCritterWalker(bFrankie ? AZorvFrankie::WalkSettings() : AZorvKevin::WalkSettings()); }
} // namespace

TEST(ZorvCritterWalker, EachTurnsAtHisOwnRateAndShufflesRoundFacingAway)
{
    struct FCase
    {
        FZorvCritterWalkSettings Settings;
        float Turned;
    };
    const FCase Cases[] = {{AZorvFrankie::WalkSettings(), 30.f}, {AZorvKevin::WalkSettings(), 54.f}};
    for (const FCase& C : Cases)
    {
        FWalkSite S;
        FZorvCritterWalker Walker(C.Settings);
        S.StandAt(Walker, FVector(0, 0, 0));
        float Yaw = 0.f;
        // The goal straight behind him: a tenth of a second turns him a tenth of his rate, and
        // facing away he moves only the shortest of steps (0.15 of his stride).
        EXPECT_FALSE(Walker.StepToward(*S.Critter, Yaw, FVector(-1000, 0, 0), 200.f, 0.1f));
        EXPECT_NEAR(std::abs(Yaw), C.Turned, 1e-3) << C.Settings.WalkTag;
        EXPECT_NEAR(FVector::Dist2D(S.Feet(Walker), FVector::ZeroVector), 3.0, 1e-3) << C.Settings.WalkTag;
        EXPECT_FALSE(Walker.bBlocked);
    }
}

TEST(ZorvCritterWalker, FrankieStepsOffDropsKevinWillNotAndAWallBlocksBoth)
{
    struct FCase
    {
        double Ledge;
        bool bFrankieSteps, bKevinSteps;
    };
    // A ledge he stands on, its edge 10 cm in front of him: Frankie drops up to 80 cm, Kevin 70.
    const FCase Cases[] = {{20.0, true, true}, {66.0, true, true}, {75.0, true, false}, {85.0, false, false}};
    for (const FCase& C : Cases)
    {
        for (const bool bFrankie : {true, false})
        {
            FWalkSite S;
            S.Block(FVector(-490, 0, C.Ledge * 0.5), FVector(500, 300, C.Ledge * 0.5));
            FZorvCritterWalker Walker = WalkerOf(bFrankie);
            S.StandAt(Walker, FVector(0, 0, C.Ledge));
            float Yaw = 0.f;
            Walker.StepToward(*S.Critter, Yaw, FVector(1000, 0, 0), 100.f, 0.5f);
            const bool bStepped = S.Feet(Walker).X > 49.0;
            EXPECT_EQ(bStepped, bFrankie ? C.bFrankieSteps : C.bKevinSteps) << C.Ledge << (bFrankie ? " Frankie" : " Kevin");
            EXPECT_EQ(Walker.bBlocked, !bStepped);
            if (bStepped)
            {
                EXPECT_NEAR(S.Feet(Walker).Z, 0.0, 0.5) << "down on the slab";
            }
        }
    }
    for (const bool bFrankie : {true, false})
    {
        FWalkSite S;
        S.Block(FVector(60, 0, 100), FVector(10, 300, 100));
        FZorvCritterWalker Walker = WalkerOf(bFrankie);
        S.StandAt(Walker, FVector(0, 0, 0));
        float Yaw = 0.f;
        for (int32 I = 0; I < 3; ++I)
        {
            EXPECT_FALSE(Walker.StepToward(*S.Critter, Yaw, FVector(1000, 0, 0), 300.f, 0.1f));
        }
        EXPECT_TRUE(Walker.bBlocked);
        EXPECT_NEAR(Walker.BlockedSeconds, 0.3f, 1e-4);
        EXPECT_NEAR(S.Feet(Walker).X, 0.0, 1e-6) << "a blocked step leaves him where he was";
    }
}

TEST(ZorvCritterWalker, BoxedInHeCountsHisStuckTimeAndTriesDetoursAndAGoalMovedALittleIsTheSameWalk)
{
    for (const bool bFrankie : {true, false})
    {
        FWalkSite S;
        // Four walls a metre and a half high round him, no way out for a detour.
        S.Block(FVector(70, 0, 75), FVector(10, 80, 75));
        S.Block(FVector(-70, 0, 75), FVector(10, 80, 75));
        S.Block(FVector(0, 70, 75), FVector(80, 10, 75));
        S.Block(FVector(0, -70, 75), FVector(80, 10, 75));
        FZorvCritterWalker Walker = WalkerOf(bFrankie);
        // Near the east wall: his first step is already refused.
        S.StandAt(Walker, FVector(30, 0, 0));
        float Yaw = 0.f;
        for (int32 I = 0; I < 20; ++I)
        {
            EXPECT_FALSE(Walker.WalkTo(*S.Critter, Yaw, FVector(1000, 0, 0), 150.f, 0.1f));
        }
        EXPECT_FALSE(Walker.bOnDetour);
        EXPECT_GT(Walker.DetoursTried, 0) << "he looked for a way round";
        // Stuck from the second tick on: the first one only set his best distance.
        EXPECT_NEAR(Walker.StuckSeconds, 1.9f, 1e-3);
        // A goal moved by 60 cm or less is the same walk: its record and detours go on.
        const int32 Detours = Walker.DetoursTried;
        Walker.WalkTo(*S.Critter, Yaw, FVector(1000, 60, 0), 150.f, 0.1f);
        EXPECT_NEAR(Walker.StuckSeconds, 2.0f, 1e-3);
        EXPECT_GE(Walker.DetoursTried, Detours);
        EXPECT_TRUE(Walker.bBlocked);
        Walker.Reset();
        EXPECT_EQ(Walker.StuckSeconds, 0.f);
        EXPECT_EQ(Walker.DetoursTried, 0);
        EXPECT_GT(Walker.Goal.X, 1e8);
        EXPECT_TRUE(Walker.bBlocked) << "a reset walk keeps the blocked state";
    }
}
