/*
 * Holds a single ragdoll body 90 degrees off its animated pose and checks how the orientation
 * drive turns it back. The fixture's pose callback reads the body's current place, so the error is
 * in rotation alone, even while the body moves. The first test calls the drives directly and
 * compares the spin after one step with the closed formula; the second ticks the whole world and
 * looks at the tilt that is left.
 */
#include "Engine/Object/ObjectTable.h"
#include "Engine/Physics/PhysicalAnimationComponent.h"
#include "Engine/Physics/PhysicsAsset.h"
#include "Engine/Physics/PhysicsRagdollComponent.h"
#include "Engine/World/World.h"

#include <cmath>

#include <gtest/gtest.h>

namespace
{
/// One capsule body on the bone "pelvis", made tipped over by 90 degrees about X while its
/// animated pose stands upright at the same spot, with an orientation drive in world space.
class PhysicalAnimationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(nullptr, FName("PhysicalAnimationTestWorld"));
        World->BeginPlay();
        AActor* Owner = World->SpawnActor<AActor>(FVector(0, 0, 0), FRotator(0, 0, 0));
        Asset = NewObject<UPhysicsAsset>();
        FPhysicsAssetBody Body;
        Body.Bone = FName("pelvis");
        // The expected spins contain the drive's own terms only, so the body must bring no damping
        // of its own.
        Body.AngularDamping = 0.0;
        Asset->Bodies.push_back(Body);
        Bodies = NewObject<UPhysicsRagdollComponent>(Owner, nullptr, FName("Bodies"));
        Bodies->RegisterComponent();
        const FTransform Tipped(FQuat(FVector(1, 0, 0), UE_PI / 2.0), FVector(0, 0, 500));
        // The comma expression stores the pose in Out, then yields true as the callback's result.
        ASSERT_TRUE(Bodies->CreateBodies(*Asset, [Tipped](FName, FTransform& Out) { return Out = Tipped, true; }, FName("Ragdoll")));
        Bodies->SetAllBodiesSimulatePhysics(true);
        Drives = NewObject<UPhysicalAnimationComponent>(Owner, nullptr, FName("PhysicalAnimation"));
        Drives->RegisterComponent();
        Drives->SetBodies(Bodies, [this](FName, FTransform& Out) {
            // Upright where the body is now: only the orientation is off.
            Out = FTransform(FQuat::Identity, Bodies->GetBoneWorldTransform(0).Translation);
            return true;
        });
        FPhysicalAnimationData Data;
        Data.bIsLocalSimulation = false;
        // With K = 420 and D = 30 the damping ratio is 30 / (2 sqrt(420)) = 0.73, a little under
        // critical: the body settles fast and hardly overshoots.
        Data.OrientationStrength = 420.0;
        Data.AngularVelocityStrength = 30.0;
        Drives->ApplyPhysicalAnimationSettingsBelow(FName("pelvis"), Data, true);
    }
    void TearDown() override
    {
        World->EndWorld(EEndPlayReason::Quit, true);
        FObjectTable::Get().PurgeGarbage();
    }
    // The angle has no sign: pi/2 when tipped to either side, 0 when upright.
    double TiltRadians() const { return Bodies->GetBoneWorldTransform(0).Rotation.AngularDistance(FQuat::Identity); }

    UWorld* World = nullptr;
    UPhysicsAsset* Asset = nullptr;
    UPhysicsRagdollComponent* Bodies = nullptr;
    UPhysicalAnimationComponent* Drives = nullptr;
};
} // namespace

TEST_F(PhysicalAnimationTest, OneStepTurnsTheBodyBackAtTheImplicitSpringDamperRate)
{
    struct FCase
    {
        const char* Name;
        double Strength;
        bool bSimulate;
        double SpinX; // rad/s about X after one 1/60 s step from rest, 90 degrees off
    };
    // w = dt s K e / (1 + dt^2 s K + dt s D), e = -pi/2 about X, K = 420, D = 30, dt = 1/60:
    // s = 1: 7 (-1.570796) / 1.616667 = -6.80140; s = 0.5: 3.5 (-1.570796) / 1.308333 = -4.20213.
    const FCase Cases[] = {
        {"full strength", 1.0, true, -6.80140},
        {"half strength", 0.5, true, -4.20213},
        {"strength 0 leaves the body alone", 0.0, true, 0.0},
        {"a kinematic body is not driven", 1.0, false, 0.0},
    };
    for (const FCase& C : Cases)
    {
        Bodies->SetAllBodiesSimulatePhysics(C.bSimulate);
        // The cases share one body, so the spin left by the case before has to be cleared.
        Bodies->SetBodyAngularVelocityRadians(0, FVector::ZeroVector);
        Drives->SetStrengthMultiplyer(C.Strength);
        // The world is not ticked here, so the body gains spin but does not turn, and each case
        // starts from the same 90 degrees.
        Drives->ApplyDrives(1.f / 60.f);
        const FVector W = Bodies->GetBodyAngularVelocityRadians(0);
        EXPECT_NEAR(W.X, C.SpinX, 1e-3) << C.Name;
        EXPECT_NEAR(W.Y, 0.0, 1e-6) << C.Name;
        EXPECT_NEAR(W.Z, 0.0, 1e-6) << C.Name;
    }
}

TEST_F(PhysicalAnimationTest, ABodyHeldOffItsPoseIsPulledBackOnlyWithTheDrivesOn)
{
    EXPECT_NEAR(TiltRadians(), UE_PI / 2.0, 1e-3);
    for (int32 i = 0; i < 60; ++i)
    {
        World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    EXPECT_LT(TiltRadians(), 5.0 * UE_PI / 180.0) << "a second of drives stands the body up";

    Bodies->SetAllBodiesSimulatePhysics(false);
    // The drives have stood the body up by now; it is made tipped again so that the next check
    // starts from pi/2.
    Bodies->CreateBodies(*Asset, [](FName, FTransform& Out) { return Out = FTransform(FQuat(FVector(1, 0, 0), UE_PI / 2.0), FVector(0, 0, 500)), true; },
                         FName("Ragdoll"));
    // A kinematic body would keep its tilt whatever the strength, so the check needs it
    // simulating.
    Bodies->SetAllBodiesSimulatePhysics(true);
    Drives->SetStrengthMultiplyer(0.0);
    for (int32 i = 0; i < 60; ++i)
    {
        World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    EXPECT_NEAR(TiltRadians(), UE_PI / 2.0, 1e-3) << "strength 0: the body stays as it was";

    // Full strength again, so that only the unbinding can keep the body still: a driven tick would
    // reach about 6.8 rad/s and turn it by some 0.11 rad, far beyond the tolerance.
    Drives->SetStrengthMultiplyer(1.0);
    Drives->SetBodies(nullptr, {});
    World->Tick(LEVELTICK_All, 1.f / 60.f);
    EXPECT_NEAR(TiltRadians(), UE_PI / 2.0, 1e-3) << "unbound drives touch nothing";
}
