/*
 * Runs knocked-down workers, flung items and grabbing hands through small simulated worlds and
 * compares the outcome with figures worked out by hand. Most tests build an FRagdollSite, act
 * through KnockDown, Stagger or GrabComponent, step the world with Run, and then read the state of
 * the ragdoll or grab component. World time moves by ticks, so the number and length of the frames
 * are part of many expected values. The launch figures, the hang watch and the drive permission
 * are checked by direct calls without a world. The console variable and the command line outlive a
 * single test, so the tests that change them also put them back.
 */
#include "../../ZorvTerrain/ZorvGroundFixtures.h"
#include "Engine/Core/CommandLine.h"
#include "Engine/Core/ConsoleManager.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Physics/CapsuleComponent.h"
#include "Engine/Physics/SphereComponent.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Physics/PhysicalAnimationComponent.h"
#include "Engine/Physics/PhysicsRagdollComponent.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvTestGroundSlab.h"
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Items/ZorvItemTestContent.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Comedy/ZorvFlyingHat.h"
#include "Zorvane/Physics/ZorvBreakable.h"
#include "Zorvane/Physics/ZorvGrabComponent.h"
#include "Zorvane/Physics/ZorvHangingLampComponent.h"
#include "Zorvane/Physics/ZorvHangWatch.h"
#include "Zorvane/Physics/ZorvRagdollComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "Zorvane/Core/ZorvPlayerState.h"

#include <algorithm>
#include <cmath>

#include "Engine/Render/Components/AnimMontage.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"

#include <gtest/gtest.h>

namespace
{
/// A loose box of a given mass for the hands to grab.
class AZorvTestProp : public AActor
{
    ZCLASS(AZorvTestProp, AActor, Zorvane)
public:
    AZorvTestProp()
    {
        Box = CreateDefaultSubobject<UBoxComponent>("Box");
        RootComponent = Box.Get();
        // These are half sizes, so the box is a 40 cm cube and rests on the slab with its centre
        // at a height of 20.
        Box->SetBoxExtent(FVector(20, 20, 20));
        Box->SetCollisionProfileName(FName("PhysicsActor"));
        // A body that does not simulate is refused by CanGrab, so the prop has to simulate from
        // the start; WhatMayBeGrabbed turns this off again for its fixed prop.
        Box->SetSimulatePhysics(true);
    }
    TObjectPtr<UBoxComponent> Box;
};
} // namespace
// Stands outside the unnamed namespace and still finds the class, because names in an unnamed
// namespace are visible in the scope around it.
ZCLASS_IMPL(AZorvTestProp)

namespace
{
/// One worker on a 40 m slab in a standalone site, possessed by the crew's controller.
struct FRagdollSite
{
    // Declared first, so it is built before the members below and destroyed after them. The raw
    // pointers that follow refer to actors of this site's world and must not be used once the site
    // is gone.
    FZorvTestSite Site{NM_Standalone};
    FZorvItemTestContent Items;
    AZorvPlayerController* PC = nullptr;
    AZorvCharacter* Worker = nullptr;

    // Stays null on the slab; only a site built with bTerrain may use it.
    AZorvTerrainActor* Terrain = nullptr;

    /// On the slab, or with bTerrain on flat voxel ground (surface at height 0).
    explicit FRagdollSite(bool bTerrain = false)
    {
        if (bTerrain)
        {
            // Spawning is deferred so that the config and palette are in place before
            // FinishSpawning completes the actor.
            Terrain = Site.World->SpawnActorDeferred<AZorvTerrainActor>(nullptr, FTransform::Identity);
            Terrain->Config = ZorvGroundFixtures::MakeFlatTestConfig(false);
            Terrain->Palette = ZorvGroundFixtures::MakeTestPalette();
            Terrain->FinishSpawning(FTransform::Identity);
        }
        else
        {
            // The slab's centre lies 50 cm down, which puts its top at height 0, the same surface
            // height as the voxel ground. Expected heights therefore hold for both kinds of site.
            Site.World->SpawnActor<AZorvTestGroundSlab>(nullptr, FVector(0, 0, -50), FRotator());
        }
        AZorvPlayerState* Ann = Site.AddPlayer("Ann");
        PC = Site.World->SpawnActor<AZorvPlayerController>();
        // Controller and player state are linked in both directions before Possess, so the worker
        // is taken over by a controller that already has its player.
        Ann->SetOwner(PC);
        PC->SetPlayerState(Ann);
        Worker = Site.World->SpawnActor<AZorvCharacter>(nullptr, FVector(0, 0, 93), FRotator());
        PC->Possess(Worker);
        Site.World->BeginPlay();
        // Thirty frames pass before a test gets the site, so the worker has had time to come to
        // rest and world time is already past zero.
        Run(0.5f);
    }
    // Ticks whole steps until the time is covered. The 1e-4 slack keeps rounding in the float sum
    // from adding a frame: 0.5 s at 1/60 gives 30 ticks, not 31. A time shorter than one step
    // still ticks a full step, and zero ticks nothing.
    void Run(float Seconds, float Step = 1.f / 60.f)
    {
        for (float Done = 0.f; Done < Seconds - 1e-4f; Done += Step)
        {
            Site.World->Tick(LEVELTICK_All, Step);
        }
    }
    /// A crewmate nobody plays, in the worker's body.
    AZorvCharacter* SpawnMate(const FVector& At)
    {
        // No controller possesses the mate. The flinch tests depend on that, since a player's own
        // worker does not show its flinch.
        AZorvCharacter* Mate = Site.World->SpawnActor<AZorvCharacter>(nullptr, At, FRotator());
        Mate->Body->SetSkeletalMesh(Cast<USkeletalMesh>(FSoftObjectPath("/Game/Zorvane/Art/Character/SKM_Worker.SKM_Worker").TryLoad()));
        return Mate;
    }
    AZorvTestProp* SpawnProp(const FVector& At, float MassKg)
    {
        AZorvTestProp* Prop = Site.World->SpawnActor<AZorvTestProp>(nullptr, At, FRotator());
        // The empty name picks no particular bone. The mass set here decides both whether CanGrab
        // accepts the prop and how fast a throw sends it.
        Prop->Box->SetMassOverrideInKg(FName(), MassKg);
        return Prop;
    }
};

// Compares axis by axis, so a failure shows which axis is off. The tolerance applies to each axis
// and not to the distance: with 0.5, two points may lie almost 0.87 apart and still pass.
void ExpectVectorNear(const FVector& A, const FVector& B, double Tolerance, const char* What)
{
    EXPECT_NEAR(A.X, B.X, Tolerance) << What;
    EXPECT_NEAR(A.Y, B.Y, Tolerance) << What;
    EXPECT_NEAR(A.Z, B.Z, Tolerance) << What;
}
} // namespace

// --- Launch and fling figures ---

TEST(ZorvRagdoll, TheLaunchTumblesAboutTheAxisAcrossThePushAtItsRate)
{
    struct FCase
    {
        const char* Name;
        FVector Impulse;
        FVector Spin; // worked out: axis Up x D (the right vector for a push straight up), rate clamp(|I|/220, 1.5, 6)
    };
    // 500 / 220 = 2.27 lies inside the limits and stays; 100 / 220 = 0.45 is raised to 1.5; 440 /
    // 220 = 2 stays; 3000 / 220 = 13.6 is cut to 6. For a push along +Y the axis Up x D is (-1, 0,
    // 0), hence the negative X spin.
    const FCase Cases[] = {
        {"push along +Y", FVector(0, 500, 0), FVector(-500.0 / 220.0, 0, 0)},
        {"push along +X, slow", FVector(100, 0, 0), FVector(0, 1.5, 0)},
        {"straight up: the right vector", FVector(0, 0, 440), FVector(0, 2.0, 0)},
        {"a huge push spins at most 6 rad/s", FVector(-3000, 0, 0), FVector(0, -6.0, 0)},
    };
    for (const FCase& C : Cases)
    {
        // The second argument is the right vector. It shows in the straight-up case, where the
        // push has no horizontal direction to build an axis from.
        ExpectVectorNear(ZorvRagdoll::LaunchSpin(C.Impulse, FVector(0, 1, 0), FVector::ZeroVector), C.Spin, 1e-6, C.Name);
    }
}

TEST(ZorvRagdoll, TheHeldItemFliesSidewaysAtHalfThePushAndNoSlowerThan300)
{
    // T = normalize(0.87 s (Up x D) + 0.5 D); |(0.87, 0.5)| = 1.003444.
    const double N = std::sqrt(0.87 * 0.87 + 0.25);
    struct FCase
    {
        const char* Name;
        FVector Impulse;
        float Side;
        FVector Velocity;
    };
    // Only the horizontal part of the push counts: (1000, 0, 300) gives 1000 / 2 = 500, while half
    // of its full length would be 522. A push of 200 would give 100 and is raised to 300. Straight
    // up leaves nothing horizontal, so the facing (1, 0, 0) stands in for D and the speed is the
    // 300 minimum.
    const FCase Cases[] = {
        {"push +X to the right", FVector(1000, 0, 300), 1.f, FVector(0.5 / N, 0.87 / N, 0) * 500.0},
        {"push +X to the left", FVector(1000, 0, 300), -1.f, FVector(0.5 / N, -0.87 / N, 0) * 500.0},
        {"a weak push still throws it at 300", FVector(0, 200, 0), 1.f, FVector(-0.87 / N, 0.5 / N, 0) * 300.0},
        {"straight up: along the facing", FVector(0, 0, 900), 1.f, FVector(0.5 / N, 0.87 / N, 0) * 300.0},
    };
    for (const FCase& C : Cases)
    {
        // Side is the s of the formula: with D along +X, Up x D is +Y, so 1 throws towards +Y and
        // -1 towards -Y.
        ExpectVectorNear(ZorvRagdoll::FlingVelocity(C.Impulse, FVector(1, 0, 0), C.Side), C.Velocity, 1e-6, C.Name);
    }
}

// --- The phases ---

TEST(ZorvRagdoll, AHardHitFlailsKicksGoesLimpAndComesToRest)
{
    FRagdollSite S;
    AZorvCharacter& W = *S.Worker;
    // An upward push of 900 is hard enough to start the flail; the push of 300 in the next test
    // goes straight to limp.
    W.KnockDown(FVector(0, 0, 900), 4.f, false);
    UZorvRagdollComponent& R = *W.Ragdoll;
    ASSERT_TRUE(W.bRagdolled);
    ASSERT_TRUE(R.GetBodies() && R.GetBodies()->GetNumBodies() == 14);
    EXPECT_EQ(R.Phase, EZorvRagdollPhase::Flail);
    S.Run(0.3f);
    EXPECT_EQ(R.Phase, EZorvRagdollPhase::Flail) << "still rising";
    // Two periods of 0.14 s end at 0.14 and 0.28 s, both inside the 0.3 s run. The check is a
    // lower bound, so a kick at the very start would pass too.
    EXPECT_GE(R.KickCount, 2) << "limbs kicked every 0.14 s in the air";
    FVector Pelvis;
    ASSERT_TRUE(R.GetPelvisLocation(Pelvis));
    EXPECT_GT(Pelvis.Z, 150.0) << "thrown up";
    // Brings the knock to 2.3 s, well past the 1.8 s at which even a body still in the air must
    // have gone limp.
    S.Run(2.0f);
    EXPECT_NE(R.Phase, EZorvRagdollPhase::Flail) << "limp at the latest 1.8 s into the flail";
    bool bSettled = false;
    // Looks after each frame, for 4 s at most. It also stops when the knock is over, so a body
    // that never settled fails at the check below.
    for (int32 Frame = 0; Frame < 240 && !bSettled && W.Knock.bDown; ++Frame)
    {
        S.Run(1.f / 60.f);
        bSettled = R.Phase == EZorvRagdollPhase::Settled;
    }
    EXPECT_TRUE(bSettled) << "the body comes to rest";
    // The pelvis is read again because the value from the flail is a copy taken while the body was
    // still rising.
    ASSERT_TRUE(R.GetPelvisLocation(Pelvis));
    EXPECT_LT(Pelvis.Z, 40.0) << "lying on the slab";
}

TEST(ZorvRagdoll, AWeakPushStaysLimpButRaisesTheEarlySpeedCap)
{
    FRagdollSite S;
    AZorvCharacter& W = *S.Worker;
    W.KnockDown(FVector(300, 0, 0), 2.f, false);
    EXPECT_EQ(W.Ragdoll->Phase, EZorvRagdollPhase::Limp);
    // The push of 300 cm/s lifts the cap to 375, above the push itself, so the cap does not
    // swallow the speed the push was meant to give.
    EXPECT_FLOAT_EQ(W.Ragdoll->EarlyLimpSpeedCap, 375.f);
    // Stops at 0.3 s, halfway through the 0.6 s in which the early cap applies; a later look could
    // find speeds it no longer limits.
    S.Run(0.3f);
    FVector Pelvis;
    ASSERT_TRUE(W.Ragdoll->GetPelvisLocation(Pelvis));
    for (int32 i = 0; i < W.Ragdoll->GetBodies()->GetNumBodies(); ++i)
    {
        // Only horizontal speed is compared, so a falling body's vertical speed cannot fail the
        // test. The extra 1 cm/s leaves room for the solver.
        const FVector V = W.Ragdoll->GetBodies()->GetBodyVelocity(i);
        EXPECT_LE(FVector(V.X, V.Y, 0).Size(), 375.0 + 1.0) << "capped in the first 0.6 s";
    }
}

// --- Getting up ---

TEST(ZorvRagdoll, AirborneAbove250cmSendsTheMessageAndTheFlag)
{
    struct FCase
    {
        const char* Name;
        float RiseCm;
        bool bMessage;
    };
    // The limit is strict: 250 cm earns nothing and 251 does. The message rounds to one decimal,
    // so 251 cm reads as 2.5 m.
    const FCase Cases[] = {{"251 cm of air", 251.f, true}, {"250 cm of air", 250.f, false}};
    for (const FCase& C : Cases)
    {
        // Each case gets its own site because the unlock is kept in the game state; left over from
        // the first case, it would make the second one fail.
        FRagdollSite S;
        AZorvCharacter& W = *S.Worker;
        W.KnockDown(FVector::ZeroVector, 2.f, false);
        // The rise is written in directly, with no tick before GetUp, so the case hits the limit
        // exactly and does not depend on how high a simulated body flies.
        W.PeakRiseCm = C.RiseCm;
        // Cleared so that only lines written by GetUp are searched.
        W.Messages.clear();
        W.GetUp();
        bool bSaid = false;
        for (const FZorvMessageLine& Line : W.Messages)
        {
            bSaid |= Line.Text.ToString() == "Airborne Employee: 2.5 m of air.";
        }
        EXPECT_EQ(bSaid, C.bMessage) << C.Name;
        EXPECT_EQ(S.Site.GS->HasSiteUnlock("Slap.Airborne"), C.bMessage) << C.Name;
    }
}

TEST(ZorvRagdoll, TheStandUpSpotTriesTheRingThenTheKnockDownSpot)
{
    FRagdollSite S;
    AZorvCharacter& W = *S.Worker;
    W.KnockDown(FVector::ZeroVector, 2.f, false);
    S.Run(1.0f);
    // Taken once and used for every expected spot. No tick runs after it, so the body stays put
    // while the obstacles around it change.
    const FVector B = W.GetBodyLocation();
    // The ground below the body: the slab's top plus the standing half-height and 2 cm.
    const FVector Below(B.X, B.Y, 0.0 + AZorvCharacter::CapsuleHalfHeightCm + 2.0);
    ExpectVectorNear(W.FindStandUpSpot(), Below, 0.5, "free ground below the body");
    // A post over that spot: the first ring point, 60 cm along +X and 30 cm up.
    AZorvTestGroundSlab* Post = S.Site.World->SpawnActor<AZorvTestGroundSlab>(nullptr, Below, FRotator());
    // The post reaches 20 cm to each side of the blocked spot, which leaves the ring point 60 cm
    // away free.
    Post->Slab->SetBoxExtent(FVector(20, 20, 150));
    ExpectVectorNear(W.FindStandUpSpot(), Below + FVector(60, 0, 30), 0.5, "the ring's first point");
    // A wall over everything: back where the knock began.
    Post->Slab->SetBoxExtent(FVector(400, 400, 300));
    // The tolerance is tiny because the stored start of the knock comes back unchanged, with no
    // ground height or clearance worked into it.
    ExpectVectorNear(W.FindStandUpSpot(), W.KnockStartLocation, 1e-6, "the knock-down spot");
}

TEST(ZorvRagdoll, GettingUpBlendsTheBodyBackAndEndsTheRagdoll)
{
    FRagdollSite S;
    AZorvCharacter& W = *S.Worker;
    W.KnockDown(FVector(200, 0, 0), 1.f, false);
    S.Run(1.0f);
    // Called by hand, so the blend starts at a known moment and the times below count from here.
    W.GetUp();
    EXPECT_FALSE(W.bRagdolled);
    EXPECT_EQ(W.Ragdoll->Phase, EZorvRagdollPhase::GetUp);
    S.Run(0.2f);
    // The weight falls as the square of the time left out of 0.45 s: 1 - 0.2 / 0.45 = 0.556,
    // squared 0.309. One frame more or less moves it by about 0.04, which the tolerance of 0.06
    // covers.
    EXPECT_NEAR(W.Ragdoll->GetBodies()->GetBodyBlendWeight(0), (1.0 - 0.2 / 0.45) * (1.0 - 0.2 / 0.45), 0.06);
    // Half a second in all, past the 0.45 s blend, so the phase is over and the bodies have been
    // removed.
    S.Run(0.3f);
    EXPECT_EQ(W.Ragdoll->Phase, EZorvRagdollPhase::Off);
    EXPECT_FALSE(W.Ragdoll->GetBodies()->HasBodies());
}

// --- Out of the ground ---

TEST(ZorvRagdoll, ABodyInsideTheGroundIsLiftedOut)
{
    struct FCase
    {
        const char* Name;
        double DepthCm; // how far the whole body is pushed into the ground
        bool bRescue;   // lifted by the 0.1 s rescue (deep) rather than the every-tick unstick (shallow)
    };
    const FCase Cases[] = {{"a little sunk in", 30.0, false}, {"buried deep", 250.0, true}};
    for (const FCase& C : Cases)
    {
        // Needs the voxel ground, because the test asks the terrain whether the pelvis is inside
        // it.
        FRagdollSite S(true);
        AZorvCharacter& W = *S.Worker;
        W.KnockDown(FVector::ZeroVector, 4.f, false);
        S.Run(1.0f);
        UPhysicsRagdollComponent* Bodies = W.Ragdoll->GetBodies();
        ASSERT_TRUE(Bodies) << C.Name;
        FVector Pelvis;
        ASSERT_TRUE(W.Ragdoll->GetPelvisLocation(Pelvis));
        // Moves all bodies by one offset, so the pose is kept and the pelvis ends DepthCm below
        // the surface. With the pelvis at height 15 and a depth of 30 the shift is -45, which
        // leaves it at -30.
        Bodies->TeleportAllBodiesBy(FVector(0, 0, -(Pelvis.Z + C.DepthCm)), true);
        ASSERT_TRUE(W.Ragdoll->GetPelvisLocation(Pelvis));
        // Makes sure the pelvis really starts inside the ground; otherwise the check after the run
        // would pass without any lifting.
        ASSERT_TRUE(S.Terrain->IsSolidAt(Pelvis)) << C.Name;
        // Long enough for several rounds of the 0.1 s rescue as well as the unstick of every tick.
        S.Run(0.5f);
        ASSERT_TRUE(W.Ragdoll->GetPelvisLocation(Pelvis));
        EXPECT_FALSE(S.Terrain->IsSolidAt(Pelvis)) << C.Name << ": out of the ground at " << Pelvis.Z;
        // Together with the next line this demands exactly one of the two ways out: the deep case
        // must count rescues and no unsticks, the shallow case the reverse.
        EXPECT_EQ(W.Ragdoll->RescueCount > 0, C.bRescue) << C.Name;
        EXPECT_EQ(W.Ragdoll->UnstickCount > 0, !C.bRescue) << C.Name;
    }
}

// --- Flung held items ---

TEST(ZorvRagdoll, AHeldItemThatCannotBeThrownOrDroppedStaysInItsSlot)
{
    FRagdollSite S;
    AZorvCharacter& W = *S.Worker;
    // The slot is filled before it is made active, so the shovel is the item in hand when the
    // fling looks for one.
    W.Inventory->SetSlot(0, FZorvItemInstance::MakeTool(S.Items.Shovel));
    W.Inventory->SetActiveSlot(0);
    // No loose item can be spawned anywhere.
    auto Previous = S.Site.World->Hooks.SpawnCollisionCheck;
    // Returning false refuses the spawn. Item actors are refused wherever they would go; other
    // actors are passed to the earlier hook, or accepted if there was none. The earlier hook is
    // captured by value, so it stays callable after being replaced.
    S.Site.World->Hooks.SpawnCollisionCheck = [Previous](UWorld* World, AActor* Actor, ESpawnActorCollisionHandlingMethod Handling, FTransform& At) {
        return !Cast<AZorvItemActor>(Actor) && (!Previous || Previous(World, Actor, Handling, At));
    };
    EXPECT_FALSE(W.Ragdoll->FlingHeldItem(FVector(800, 0, 300)));
    EXPECT_EQ(W.Inventory->GetActiveItem().Tool.Get(), S.Items.Shovel) << "a refused fling gives the item back";
    // The same refusal reached through a knock-down with its last argument true, which flings the
    // held item as part of the fall.
    W.KnockDown(FVector(800, 0, 300), 2.f, true);
    EXPECT_EQ(W.Inventory->GetActiveItem().Tool.Get(), S.Items.Shovel) << "nothing is lost";
    S.Site.World->Hooks.SpawnCollisionCheck = Previous;
}

TEST(ZorvRagdoll, AFlungBucketIsReservedAndSpillsAnEleventhEvery008s)
{
    FRagdollSite S;
    AZorvCharacter& W = *S.Worker;
    // 22 litres make the eleventh an even 2 L, so the expected amounts below are whole numbers.
    W.Inventory->SetSlot(0, FZorvItemTestContent::Filled(S.Items.Bucket, S.Items.Clay, 22.f));
    W.Inventory->SetActiveSlot(0);
    W.KnockDown(FVector(800, 0, 300), 2.f, true);
    AZorvItemActor* Bucket = W.Ragdoll->LastFlungItem.Get();
    ASSERT_TRUE(Bucket);
    EXPECT_TRUE(W.Inventory->GetActiveItem().IsEmpty());
    EXPECT_EQ(Bucket->ReservedFor.Get(), &W);
    // No tick lies between the knock-down and this line, so the 30 s reservation can be compared
    // with the current time almost exactly.
    EXPECT_NEAR(Bucket->ReservedUntil, S.Site.World->GetTimeSeconds() + 30.0, 1e-6);
    // Steps of 2 L (22 / 11) every 0.08 s: frames of 0.05 s pour at the first, third and fifth.
    for (int32 Frame = 0; Frame < 5; ++Frame)
    {
        S.Site.World->Tick(LEVELTICK_All, 0.05f);
    }
    // The first frame pours at 0.05 s, the next pour is due at 0.13 and falls in the frame at
    // 0.15, and the one due at 0.23 falls in the frame at 0.25. Three pours of 2 L make 6, which
    // leaves 16 of the 22 in the bucket.
    EXPECT_NEAR(W.Ragdoll->SpilledLitres, 6.f, 1e-4);
    EXPECT_NEAR(Bucket->Item.Amount, 16.f, 1e-4);
    // Everything left pours out by 1.6 s, and the record ends once it lands empty.
    S.Run(4.5f);
    // The spilled total matches what was in the bucket, so nothing is counted twice or lost on the
    // last pour.
    EXPECT_NEAR(W.Ragdoll->SpilledLitres, 22.f, 1e-3);
    EXPECT_TRUE(W.Ragdoll->FlungItems.empty());
}

// --- The hang watch and the drives ---

TEST(ZorvHangWatch, LogsAStallPast20sAndPast40sAndNoMore)
{
    // Look takes a frame number and the time in seconds. The first call starts the clock, and
    // later calls with the same number measure the stall from there.
    FZorvHangWatch Watch;
    EXPECT_FALSE(Watch.Look(7, 0.0));
    EXPECT_FALSE(Watch.Look(7, 20.0)) << "20 s is not more than 20";
    EXPECT_TRUE(Watch.Look(7, 21.0));
    EXPECT_FALSE(Watch.Look(7, 39.0));
    // Counted from the start of the stall, not from the first log: 41 - 21 is exactly 20, which
    // would not be more than 20, but 41 s in all is past 40.
    EXPECT_TRUE(Watch.Look(7, 41.0));
    EXPECT_FALSE(Watch.Look(8, 42.0)) << "a new frame restarts the clock";
    // Frame 8 has stalled for 158 s by now, yet the two logs of the run are already used up.
    EXPECT_FALSE(Watch.Look(8, 200.0)) << "two logs a run at most";
    EXPECT_EQ(Watch.GetDumps(), 2);
}

TEST(ZorvRagdoll, AClientExtrapolatesTheHostsPelvisByTheSamplesOwnAge)
{
    // The host's pelvis ran at 200 cm/s when sampled; the client's sits exactly on the sample.
    struct FCase
    {
        const char* Name;
        double AgeSeconds;
        float ErrorCm;
    };
    // The client sits on the sample, so the error is simply speed times age: 200 x 0.05 = 10 cm
    // and 200 x 0.1 = 20 cm. The last age of 0.4 s counts as 0.25, which gives 50 and not 80.
    const FCase Cases[] = {{"a fresh sample", 0.0, 0.f}, {"50 ms old", 0.05, 10.f}, {"100 ms old", 0.1, 20.f}, {"stale: a quarter second at most", 0.4, 50.f}};
    FRagdollSite S;
    AZorvCharacter& W = *S.Worker;
    // Makes the worker a client's copy of a character that the host controls.
    W.SetRole(ROLE_SimulatedProxy);
    UZorvRagdollComponent& R = *W.Ragdoll;
    const FVector Sampled(100, 200, 30);
    for (const FCase& C : Cases)
    {
        R.ServerPelvis = Sampled;
        R.ServerPelvisVel = FVector(200, 0, 0);
        // The sample carries the number of the current knock-down; without a match it would be
        // skipped, as the end of the test shows.
        R.ServerPelvisSeq = W.GetKnockSeq();
        // The sample time is on the knock clock, so an age is made by setting it back from now,
        // without ticking.
        R.ServerPelvisTime = W.GetKnockClock() - C.AgeSeconds;
        R.LastServerPelvisTime = 1.0;
        R.SyncPelvis(Sampled, R.ServerPelvisVel, 1.f / 60.f);
        EXPECT_NEAR(R.NetError, C.ErrorCm, 0.01f) << C.Name;
    }
    // The cast keeps the number a byte, so 255 + 1 wraps to 0 and still differs from the current
    // one.
    R.ServerPelvisSeq = uint8(W.GetKnockSeq() + 1);
    // The position is 500 cm off, so a comparison would show a large error. The last case left 50
    // in NetError, so the 0 below also proves that the old value is cleared.
    R.SyncPelvis(Sampled + FVector(0, 0, 500), FVector::ZeroVector, 1.f / 60.f);
    EXPECT_EQ(R.NetError, 0.f) << "a sample of another knock-down is not compared";
}

TEST(ZorvGrab, ThePromptCallsEachThingByItsName)
{
    FRagdollSite S;
    UWorld* World = S.Site.World;
    // Gives null for a null actor or for a root that is not a primitive component, so a failed
    // spawn stops at the assert in the last loop, with the case's name.
    const auto RootOf = [](const AActor* Actor) { return Actor ? Cast<UPrimitiveComponent>(Actor->GetRootComponent()) : nullptr; };
    struct FCase
    {
        const char* What;
        const UPrimitiveComponent* Component;
        const char* Name;
    };
    TArray<FCase> Cases;
    Cases.push_back(FCase{"a pile of soil", RootOf(AZorvPileActor::SpawnOrTopUp(World, S.Items.Soil, 30.f, FVector(300, 0, 20))), "loose soil"});
    // This pile is spawned without being told its soil, which brings out the fallback name.
    Cases.push_back(FCase{"a pile of nothing known", RootOf(World->SpawnActor<AZorvPileActor>(nullptr, FVector(300, 300, 20), FRotator())), "loose clods"});
    AActor* Holder = World->SpawnActor<AActor>(nullptr, FVector(0, 300, 400), FRotator());
    USceneComponent* Hook = NewObject<USceneComponent>(Holder, nullptr, FName("Root"));
    Holder->SetRootComponent(Hook);
    Hook->RegisterComponent();
    // The case below uses the lamp's own swinging body, because the holder's root is a plain scene
    // component and nothing a hand could grab.
    const UZorvHangingLampComponent* Lamp = UZorvHangingLampComponent::AddHangingLamp(Holder, Hook, FVector::ZeroVector, 200.f);
    ASSERT_TRUE(Lamp);
    Cases.push_back(FCase{"a hanging lamp", Lamp->Lamp.Get(), "work lamp"});
    struct FProp
    {
        EZorvBreakableKind Kind;
        const char* Whole;
        const char* Piece;
    };
    const FProp Props[] = {{EZorvBreakableKind::Crate, "crate", "plank"},
                           {EZorvBreakableKind::Barrel, "barrel", "barrel stave"},
                           {EZorvBreakableKind::Boulder, "boulder", "chunk of rock"}};
    for (const FProp& P : Props)
    {
        // The kind's number sets the place along Y, which keeps the props 300 cm apart per step so
        // that the pieces of one do not start inside another.
        AZorvBreakable* Prop = AZorvBreakable::SpawnBreakable(World, P.Kind, FTransform(FVector(-300, 300.0 * int32(P.Kind), 60)));
        ASSERT_TRUE(Prop);
        // Stored before Break but described in the last loop, after it. The broken prop's root
        // must therefore still exist then and still go by the name of the whole.
        Cases.push_back(FCase{P.Whole, RootOf(Prop), P.Whole});
        Prop->Break(Prop->GetActorLocation(), 200.f);
        // An assert and not an expect, because the next line reads the first piece and would run
        // past an empty list.
        ASSERT_FALSE(Prop->Debris.empty());
        Cases.push_back(FCase{P.Piece, RootOf(Prop->Debris[0].Get()), P.Piece});
    }
    Cases.push_back(FCase{"a hat knocked off", RootOf(AZorvFlyingHat::KnockOff(S.Worker, FVector(0, 200, 300))), "hard hat"});
    for (const FCase& C : Cases)
    {
        ASSERT_TRUE(C.Component) << C.What;
        EXPECT_EQ(UZorvGrabComponent::DescribeGrabbable(C.Component), C.Name) << C.What;
    }
}

TEST(ZorvRagdoll, PhysicalAnimationDrivesStayOffInANetworkedGame)
{
    IConsoleVariable* PhysAnim = IConsoleManager::Get().FindConsoleObject("zorv.Ragdoll.PhysAnim")->AsVariable();
    ASSERT_TRUE(PhysAnim);
    // Relies on the variable still having its default, so a test that leaves it at 1 would break
    // this one.
    EXPECT_FALSE(ZorvRagdoll::ArePhysAnimDrivesAllowed(NM_Standalone)) << "off by default";
    PhysAnim->Set("1");
    EXPECT_TRUE(ZorvRagdoll::ArePhysAnimDrivesAllowed(NM_Standalone));
    // From here on the variable is still 1, so a refusal can only come from the net mode.
    EXPECT_FALSE(ZorvRagdoll::ArePhysAnimDrivesAllowed(NM_ListenServer));
    EXPECT_FALSE(ZorvRagdoll::ArePhysAnimDrivesAllowed(NM_Client));
    EXPECT_FALSE(ZorvRagdoll::ArePhysAnimDrivesAllowed(NM_DedicatedServer));
    // Put back by hand. The checks since the Set are expects, which do not leave the test, so this
    // line is reached even when one of them fails.
    PhysAnim->Set("0");
}

namespace
{
/// Sets "zorv.Ragdoll.PhysAnim" (and the command line) for one test and puts both back after it.
struct FPhysAnimSetting
{
    IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleObject("zorv.Ragdoll.PhysAnim")->AsVariable();
    // Member initialisers run before the constructor body, so this copy holds the line as it was
    // before the switches are added.
    FString SavedLine = FCommandLine::Get();
    FPhysAnimSetting(const char* Value, const char* Switches = "")
    {
        Variable->Set(Value);
        // The switches are appended to the saved line, so whatever the test program was started
        // with stays in force.
        FCommandLine::Set(SavedLine + " " + Switches);
    }
    ~FPhysAnimSetting()
    {
        // Goes back to the default 0, not to a remembered value. As a destructor it also runs when
        // a failed assert leaves the test early.
        Variable->Set("0");
        FCommandLine::Set(SavedLine);
    }
};
} // namespace

TEST(ZorvRagdoll, ThePhysicalAnimationComponentIsMadeOnlyInAStandaloneGameThatAsksForIt)
{
    struct FCase
    {
        const char* Name;
        const char* Value;
        const char* Switches;
        ENetMode NetMode;
        bool bMade;
    };
    const FCase Cases[] = {
        {"off by default", "0", "", NM_Standalone, false},
        {"asked for", "1", "", NM_Standalone, true},
        {"the switch wins", "1", "-ZorvNoPhysAnim", NM_Standalone, false},
        {"never on a networked host", "1", "", NM_ListenServer, false},
        {"never on a client", "1", "", NM_Client, false},
    };
    for (const FCase& C : Cases)
    {
        // Comes before the site so that the variable and switch are in force when the character is
        // spawned, and stay so until the world is gone.
        FPhysAnimSetting Setting(C.Value, C.Switches);
        FZorvTestSite Site(C.NetMode);
        AZorvCharacter* W = Site.World->SpawnActor<AZorvCharacter>(nullptr, FVector(0, 0, 93), FRotator());
        Site.World->BeginPlay();
        UPhysicalAnimationComponent* Made = W->Ragdoll->GetPhysAnim();
        EXPECT_EQ(Made != nullptr, C.bMade) << C.Name;
        // Looks at the actor itself too, so a component that was made but not handed out by
        // GetPhysAnim would be noticed.
        EXPECT_EQ(W->FindComponentByClass<UPhysicalAnimationComponent>() != nullptr, C.bMade) << C.Name;
        if (Made)
        {
            EXPECT_EQ(Made->GetName(), "PhysicalAnimation");
            EXPECT_EQ(Made->GetBodies(), nullptr) << "bound only by a flail or a flinch";
        }
    }
}

TEST(ZorvRagdoll, TheFlailDrivesFollowTheSineAndFadeOverAQuarterSecondOfLimp)
{
    FPhysAnimSetting Setting("1");
    FRagdollSite S;
    AZorvCharacter& W = *S.Worker;
    UZorvRagdollComponent& R = *W.Ragdoll;
    UPhysicalAnimationComponent* Drives = R.GetPhysAnim();
    ASSERT_TRUE(Drives);
    W.KnockDown(FVector(0, 0, 900), 4.f, false);
    ASSERT_EQ(R.Phase, EZorvRagdollPhase::Flail);
    S.Run(1.f / 60.f);
    ASSERT_TRUE(R.bDrivesOn);
    EXPECT_EQ(Drives->GetBodies(), R.GetBodies());
    const USkeletalMeshComponent* Body = W.GetRagdollMesh();
    ASSERT_TRUE(Body);
    ASSERT_TRUE(Body->GetCurrentMontage()) << "the limbs follow the fall loop";
    EXPECT_TRUE(Body->IsMontagePlaying());
    EXPECT_EQ(Body->GetCurrentMontage()->LoopCount, 20);
    FPhysicalAnimationData Arm;
    ASSERT_TRUE(Drives->GetDriveSettings(FName("upperarm_l"), Arm));
    EXPECT_TRUE(Arm.bIsLocalSimulation);
    EXPECT_DOUBLE_EQ(Arm.OrientationStrength, 420.0);
    EXPECT_DOUBLE_EQ(Arm.AngularVelocityStrength, 30.0);
    // With no pull on position the drives turn the limbs towards the animation but do not hold the
    // thrown body in place.
    EXPECT_DOUBLE_EQ(Arm.PositionStrength, 0.0);
    EXPECT_FALSE(Drives->GetDriveSettings(FName("pelvis"), Arm)) << "the hips themselves hang free";
    // 0.55 + 0.45 sin(16 / 60) = 0.55 + 0.45 x 0.263518 = 0.668583
    EXPECT_NEAR(Drives->GetStrengthMultiplyer(), 0.668583, 1e-4);

    // 150 frames are 2.5 s, enough to outlast the 1.8 s limit of the flail; the loop leaves at the
    // first limp frame so that the fade is caught from its beginning.
    for (int32 Frame = 0; Frame < 150 && R.Phase == EZorvRagdollPhase::Flail; ++Frame)
    {
        S.Run(1.f / 60.f);
    }
    ASSERT_EQ(R.Phase, EZorvRagdollPhase::Limp);
    EXPECT_FALSE(Body->IsMontagePlaying()) << "the fall loop stops as he goes limp";
    EXPECT_FLOAT_EQ(R.DriveFade, 1.f) << "limp with the drives on: full strength left to fade";
    EXPECT_TRUE(R.bDrivesOn);
    int32 Frames = 0;
    // Ends on the very frame in which the fade first drops, which is why the checks below can name
    // the size of a single step.
    for (; Frames < 60 && R.DriveFade >= 1.f; ++Frames)
    {
        S.Run(1.f / 60.f);
    }
    // The fade starts on the first tick from 0.6 s into Limp: 1 - 4/60, strength 0.6 of it.
    EXPECT_NEAR(R.PhaseTime, 0.6f, 1.f / 60.f + 1e-4f);
    EXPECT_NEAR(R.DriveFade, 1.f - 4.f / 60.f, 1e-5f);
    // The fade loses 4 a second, so one frame takes 4 / 60 = 0.0667 and leaves 0.9333; times the
    // limp strength of 0.6 that is 0.56.
    EXPECT_NEAR(Drives->GetStrengthMultiplyer(), 0.6 * (1.0 - 4.0 / 60.0), 1e-5);
    EXPECT_EQ(R.Phase, EZorvRagdollPhase::Limp) << "no settling while the drives fade";
    Frames = 0;
    for (; Frames < 30 && R.bDrivesOn; ++Frames)
    {
        S.Run(1.f / 60.f);
    }
    // After the first step 14/15 of the fade is left and each frame takes 1/15, so 14 frames empty
    // it. Float rounding can leave a tiny rest that needs a fifteenth.
    EXPECT_GE(Frames, 14) << "a quarter of a second at 4 a second";
    EXPECT_LE(Frames, 15);
    EXPECT_FALSE(R.bDrivesOn);
    EXPECT_FLOAT_EQ(R.DriveFade, 0.f);
    EXPECT_EQ(Drives->GetBodies(), nullptr) << "released";
}

TEST(ZorvRagdoll, AFlinchWithDrivesShowsInFullAndStiffensAsItEnds)
{
    FPhysAnimSetting Setting("1");
    FRagdollSite S;
    // A mate is used because the player's own worker does not flinch in its own view.
    AZorvCharacter* Mate = S.SpawnMate(FVector(300, 0, 93));
    S.Run(0.2f);
    UZorvRagdollComponent& R = *Mate->Ragdoll;
    UPhysicalAnimationComponent* Drives = R.GetPhysAnim();
    ASSERT_TRUE(Drives);
    Mate->Stagger(FVector(400, 0, 0));
    S.Run(1.f / 60.f);
    ASSERT_EQ(R.Phase, EZorvRagdollPhase::HitReact);
    ASSERT_TRUE(R.bDrivesOn);
    FPhysicalAnimationData Chest;
    ASSERT_TRUE(Drives->GetDriveSettings(FName("spine_01"), Chest)) << "the top bone itself is driven";
    EXPECT_DOUBLE_EQ(Chest.OrientationStrength, 1600.0);
    EXPECT_DOUBLE_EQ(Chest.AngularVelocityStrength, 120.0);
    // The legs get no drive: a flinch works on the upper body while the legs keep to the
    // animation. Chest only serves as the out parameter here.
    EXPECT_FALSE(Drives->GetDriveSettings(FName("thigh_l"), Chest));
    const UPhysicsRagdollComponent& B = *R.GetBodies();
    const int32 Spine = B.FindBody(FName("spine_01"));
    EXPECT_FLOAT_EQ(B.GetBodyBlendWeight(Spine), 1.f) << "driven bodies show in full";
    // One frame in, the strength is still exactly its starting 0.7, so the stiffening does not
    // begin at once.
    EXPECT_NEAR(Drives->GetStrengthMultiplyer(), 0.7, 1e-6);
    // 27 frames in: a = 0.45 / 0.75 = 0.6, strength 0.7 + 2.5 x 0.4 = 1.7; u = 0.5, weight 1 - 0.75 + 0.25.
    S.Run(26.f / 60.f);
    ASSERT_EQ(R.Phase, EZorvRagdollPhase::HitReact);
    EXPECT_NEAR(R.PhaseTime, 0.45f, 1e-4f);
    EXPECT_NEAR(Drives->GetStrengthMultiplyer(), 1.7, 1e-3);
    // The weight follows 1 - 3u² + 2u³. At u = 0.5 that is 1 - 0.75 + 0.25 = 0.5, halfway back to
    // the animation.
    EXPECT_NEAR(B.GetBodyBlendWeight(Spine), 0.5f, 1e-3f);
    // 0.45 + 0.35 = 0.8 s, just past the 0.75 s at which the reaction ends and lets go of its
    // drives.
    S.Run(0.35f);
    EXPECT_EQ(R.Phase, EZorvRagdollPhase::Off);
    EXPECT_FALSE(R.bDrivesOn);
    EXPECT_EQ(Drives->GetBodies(), nullptr);
}

// --- Grab and carry ---

TEST(ZorvGrab, WhatMayBeGrabbed)
{
    FRagdollSite S;
    AZorvCharacter& W = *S.Worker;
    AZorvCharacter* Mate = S.SpawnMate(FVector(300, 0, 93));
    // The props differ from each other in mass, tag or simulation and stand 100 cm apart, so each
    // refusal below has one cause.
    AZorvTestProp* Light = S.SpawnProp(FVector(100, 0, 30), 100.f);
    AZorvTestProp* Heavy = S.SpawnProp(FVector(100, 100, 30), 300.f);
    AZorvTestProp* Tagged = S.SpawnProp(FVector(100, -100, 30), 10.f);
    Tagged->Tags.push_back(FName("ZorvNoGrab"));
    AZorvTestProp* Fixed = S.SpawnProp(FVector(100, 200, 30), 10.f);
    Fixed->Box->SetSimulatePhysics(false);
    S.Run(0.1f);
    EXPECT_TRUE(UZorvGrabComponent::CanGrab(Light->Box.Get(), &W)) << "a 100 kg prop";
    EXPECT_FALSE(UZorvGrabComponent::CanGrab(Heavy->Box.Get(), &W)) << "over 260 kg";
    EXPECT_FALSE(UZorvGrabComponent::CanGrab(Tagged->Box.Get(), &W)) << "tagged ZorvNoGrab";
    EXPECT_FALSE(UZorvGrabComponent::CanGrab(Fixed->Box.Get(), &W)) << "not simulating";
    // The second argument is the actor that wants to grab, and an actor may not take hold of its
    // own body.
    EXPECT_FALSE(UZorvGrabComponent::CanGrab(Light->Box.Get(), Light)) << "its own";
    EXPECT_FALSE(UZorvGrabComponent::CanGrab(Mate->Capsule.Get(), &W)) << "a standing coworker";
    Mate->KnockDown(FVector::ZeroVector, 3.f, false);
    // A downed worker is held by the ragdoll's bodies; the capsule tried above belongs to the
    // standing one.
    UPrimitiveComponent* Body = Mate->Ragdoll->GetBodies();
    EXPECT_TRUE(UZorvGrabComponent::CanGrab(Body, &W)) << "a downed coworker, slapstick Full";
    // Changed on the same site with the same body still down, so the mode alone turns the answer
    // round.
    S.Site.GS->SlapstickMode = EZorvSlapstickMode::Friendly;
    EXPECT_FALSE(UZorvGrabComponent::CanGrab(Body, &W)) << "a downed coworker, slapstick Friendly";
}

TEST(ZorvGrab, AStrainedGripIsLostAfter07sForAPropAnd12sForABody)
{
    struct FCase
    {
        const char* Name;
        bool bBody;
        float LostAfter;
    };
    const FCase Cases[] = {{"a prop", false, 0.7f}, {"a downed worker", true, 1.2f}};
    for (const FCase& C : Cases)
    {
        FRagdollSite S;
        AZorvCharacter& W = *S.Worker;
        UZorvGrabComponent& Hands = *W.Grab;
        UPrimitiveComponent* Held = nullptr;
        AZorvCharacter* Mate = nullptr;
        if (C.bBody)
        {
            Mate = S.SpawnMate(FVector(120, 0, 93));
            Mate->KnockDown(FVector::ZeroVector, 4.f, false);
            S.Run(0.2f);
            Held = Mate->Ragdoll->GetBodies();
        }
        else
        {
            Held = S.SpawnProp(FVector(120, 0, 30), 20.f)->Box.Get();
            S.Run(0.1f);
        }
        FVector Start;
        FVector Dir;
        W.GetGrabView(Start, Dir);
        // The grab point lies 120 cm along the view, within reach, so the grip starts out valid
        // and is strained only by the moves in the loop.
        ASSERT_TRUE(Hands.GrabComponent(Held, FName("pelvis"), Start + Dir * 120.0)) << C.Name;
        // Held fast 10 m away: the grip strains from the first frame on.
        const float Step = 0.05f;
        float HeldFor = 0.f;
        // Allows 60 frames of 0.05 s, so 3 s. A grip that never breaks ends the loop there and
        // fails the timing check.
        for (int32 Frame = 0; Frame < 60 && Hands.IsGrabbing(); ++Frame)
        {
            if (C.bBody)
            {
                Mate->Ragdoll->GetBodies()->SetAllBodiesSimulatePhysics(false);
                // The shift takes the first body from wherever it is to exactly 1000 cm from the
                // worker: at an offset of 120 along X it moves 880. The bodies stop simulating for
                // the move and start again after it. This is repeated each frame because the
                // simulation in between moves them.
                Mate->Ragdoll->GetBodies()->TeleportAllBodiesBy(FVector(1000, 0, 0) - (Mate->Ragdoll->GetBodies()->GetBodyLocation(0) - W.GetActorLocation()), false);
                Mate->Ragdoll->GetBodies()->SetAllBodiesSimulatePhysics(true);
            }
            else
            {
                Held->SetWorldLocation(W.GetActorLocation() + FVector(1000, 0, 0), false, nullptr, ETeleportType::TeleportPhysics);
            }
            S.Site.World->Tick(LEVELTICK_All, Step);
            HeldFor += Step;
        }
        // Time is counted in whole frames, so the loss may be noticed a frame late. For a prop the
        // window is 0.75 ± 0.05, so 0.7 to 0.8 s; for a body it is 1.2 to 1.3 s.
        EXPECT_NEAR(HeldFor, C.LostAfter + Step, Step + 1e-4) << C.Name;
    }
}

TEST(ZorvGrab, AThrownPropFliesAt1500ScaledByItsMass)
{
    struct FCase
    {
        const char* Name;
        float MassKg;
        double K; // clamp(25 / mass, 0.25, 1)
    };
    // 25 / 100 = 0.25 is just at the lower limit, 25 / 10 = 2.5 is cut to 1, and 25 / 50 = 0.5
    // lies in between.
    const FCase Cases[] = {{"a 100 kg crate", 100.f, 0.25}, {"a 10 kg bucket", 10.f, 1.0}, {"a 50 kg barrel", 50.f, 0.5}};
    for (const FCase& C : Cases)
    {
        FRagdollSite S;
        AZorvCharacter& W = *S.Worker;
        AZorvTestProp* Prop = S.SpawnProp(FVector(120, 0, 30), C.MassKg);
        S.Run(0.1f);
        FVector Start;
        FVector Dir;
        W.GetGrabView(Start, Dir);
        ASSERT_TRUE(W.Grab->GrabComponent(Prop->Box.Get(), FName(), Prop->GetActorLocation())) << C.Name;
        // True throws the prop instead of just letting it go.
        W.Grab->Release(true);
        // Read before any tick, so gravity and drag have not touched the speed yet. The upward 180
        // is scaled along with the rest: the 100 kg crate gets 375 along the view and 45 upwards.
        ExpectVectorNear(Prop->Box->GetPhysicsLinearVelocity(), (Dir * 1500.0 + FVector(0, 0, 180)) * C.K, 1e-3, C.Name);
        EXPECT_FALSE(W.Grab->IsGrabbing());
    }
}

TEST(ZorvGrab, TheHostRefusesAGrabOutOfReach)
{
    FRagdollSite S;
    // 600 cm away and light enough to carry, so the distance is what gets it refused; the other
    // tests grab props at 110 and 120 cm.
    AZorvTestProp* Far = S.SpawnProp(FVector(600, 0, 30), 10.f);
    S.Run(0.1f);
    EXPECT_FALSE(S.Worker->Grab->GrabComponent(Far->Box.Get(), FName(), Far->GetActorLocation()));
    EXPECT_FALSE(S.Worker->Grab->IsGrabbing());
}

TEST(ZorvGrab, ThePromptOffersTheGrabAndThenTheCarry)
{
    FRagdollSite S;
    AZorvCharacter& W = *S.Worker;
    AZorvTestProp* Prop = S.SpawnProp(FVector(110, 0, 20), 10.f);
    S.Run(0.2f);
    FVector Start;
    FVector Dir;
    W.GetGrabView(Start, Dir);
    // Turns the view from its start point towards the prop's centre, so that the prop comes into
    // focus.
    S.PC->SetControlRotation((Prop->GetActorLocation() - Start).Rotation());
    // The prompt is refreshed as the world ticks, so it needs some frames after the turn.
    S.Run(0.3f);
    // The test prop has no name of its own, so the prompt falls back on "that".
    EXPECT_EQ(W.FocusPrompt.ToString(), "[V] Grab that");
    W.GetGrabView(Start, Dir);
    ASSERT_TRUE(W.Grab->GrabComponent(Prop->Box.Get(), FName(), Prop->GetActorLocation()));
    S.Run(0.1f);
    EXPECT_EQ(W.FocusPrompt.ToString(), "Carrying that   [V] let go   [Q] throw");
}

TEST(ZorvRagdoll, AStaggerRagdollsTheUpperBodyForThreeQuartersOfASecond)
{
    FRagdollSite S;
    AZorvCharacter* Mate = S.SpawnMate(FVector(300, 0, 93));
    S.Run(0.2f);
    Mate->Stagger(FVector(400, 0, 0));
    S.Run(1.f / 60.f);
    UZorvRagdollComponent& R = *Mate->Ragdoll;
    ASSERT_EQ(R.Phase, EZorvRagdollPhase::HitReact);
    EXPECT_EQ(R.HitReactCount, 1);
    const UPhysicsRagdollComponent& B = *R.GetBodies();
    // Bones from spine_01 upwards, arms and head included, are handed to the simulation; the next
    // loop checks that the hips and legs are not.
    for (const char* Bone : {"spine_01", "spine_03", "head", "upperarm_l", "lowerarm_r"})
    {
        EXPECT_TRUE(B.IsBodySimulating(B.FindBody(FName(Bone)))) << Bone << " hangs loose";
    }
    for (const char* Bone : {"pelvis", "thigh_l", "calf_r", "foot_l"})
    {
        EXPECT_FALSE(B.IsBodySimulating(B.FindBody(FName(Bone)))) << Bone << " keeps to the animation";
    }
    // The reaction ends at 0.75 s and its bodies go.
    S.Run(0.8f);
    EXPECT_EQ(R.Phase, EZorvRagdollPhase::Off);
    EXPECT_FALSE(R.GetBodies()->HasBodies());
    // The player's own worker never sees its own flinch.
    S.Worker->Stagger(FVector(400, 0, 0));
    S.Run(1.f / 60.f);
    // The same push that made the mate flinch leaves the count at zero on the possessed worker.
    EXPECT_EQ(S.Worker->Ragdoll->HitReactCount, 0);
}

TEST(ZorvGrab, TheGrabKeyGrabsAndTheThrowKeyThrows)
{
    FRagdollSite S;
    AZorvCharacter& W = *S.Worker;
    AZorvTestProp* Prop = S.SpawnProp(FVector(110, 0, 20), 10.f);
    S.Run(0.2f);
    FVector Start;
    FVector Dir;
    W.GetGrabView(Start, Dir);
    // The key press below names no target, so the view must already rest on the prop, with a few
    // frames for the focus to follow.
    S.PC->SetControlRotation((Prop->GetActorLocation() - Start).Rotation());
    S.Run(0.1f);
    W.Grab->OnGrabPressed();
    EXPECT_TRUE(W.Grab->IsGrabbing());
    EXPECT_EQ(W.Grab->HeldActor.Get(), Prop);
    EXPECT_TRUE(W.Grab->bCarryMode);
    // The throw ends the grip and the carry together, so both flags have to be down straight away,
    // without a tick.
    W.Grab->OnThrowPressed();
    EXPECT_FALSE(W.Grab->IsGrabbing());
    EXPECT_FALSE(W.Grab->bCarryMode);
    // 25 / 10 is cut to 1, so the speed is not scaled down. The bound is loose because the exact
    // velocity is checked in AThrownPropFliesAt1500ScaledByItsMass.
    EXPECT_GT(Prop->Box->GetPhysicsLinearVelocity().Size(), 1000.0) << "a 10 kg prop flies at the full 1500";
}
