// The crewmate knock-down trial judged tick by tick on a real worker: a knock-down that ends in
// a get-up gives its two passing checks, a hit that never lands fails once the time limit is
// past, and a missing crewmate fails at once.

#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvTestGroundSlab.h"
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestCrewmate.h"

#include <gtest/gtest.h>

namespace
{
constexpr float Step = 1.f / 60.f;

struct FTrialSite
{
    FZorvTestSite Site{NM_Standalone};
    AZorvAutoTest* Runner = nullptr;
    AZorvCharacter* Mate = nullptr;

    FTrialSite()
    {
        Site.World->SpawnActor<AZorvTestGroundSlab>(nullptr, FVector(0, 0, -50), FRotator());
        Runner = Site.World->SpawnActor<AZorvAutoTest>();
        Runner->Scenario = "slapstick";
        Mate = Site.World->SpawnActor<AZorvCharacter>(nullptr, FVector(300, 0, 93), FRotator());
        Mate->Body->SetSkeletalMesh(Cast<USkeletalMesh>(FSoftObjectPath("/Game/Zorvane/Art/Character/SKM_Worker.SKM_Worker").TryLoad()));
        Site.World->BeginPlay();
        Site.World->Tick(LEVELTICK_All, Step);
    }

    /// Ticks the world and the trial together until the trial is decided or Seconds pass; the
    /// StepTime at which it was decided, or -1.
    float RunTrial(AZorvCharacter* Crewmate, float TimeLimit, float Seconds)
    {
        Runner->DownAt = -1.f;
        Runner->StepTime = 0.f;
        for (float T = 0.f; T < Seconds; T += Step)
        {
            // The runner's own tick keeps its step clock.
            Site.World->Tick(LEVELTICK_All, Step);
            if (ZorvAutoTest::CheckCrewmateRagdoll(*Runner, Crewmate, nullptr, "a test hit", "00_test", TimeLimit, false))
            {
                return Runner->StepTime;
            }
        }
        return -1.f;
    }
};
} // namespace

TEST(ZorvAutoTestCrewmate, AKnockDownAndGetUpPassBothChecks)
{
    FTrialSite S;
    S.Mate->KnockDown(FVector(250, 0, 200), 1.5f, false);
    const float Decided = S.RunTrial(S.Mate, 6.f, 10.f);
    ASSERT_GT(Decided, 0.f);
    EXPECT_LE(Decided - S.Runner->DownAt, 5.f);
    EXPECT_EQ(S.Runner->PassCount, 2);
    EXPECT_EQ(S.Runner->FailCount, 0);
    // The bodies blend back onto the animation within half a second.
    for (int32 I = 0; I < 36; ++I)
    {
        S.Site.World->Tick(LEVELTICK_All, Step);
    }
    EXPECT_FALSE(ZorvAutoTest::IsBodySimulating(*S.Mate));
}

TEST(ZorvAutoTestCrewmate, NoFallWithinTheLimitAndNoCrewmateFail)
{
    FTrialSite S;
    // Nothing hits the crewmate: the trial ends on the first tick past the 2 s limit.
    const float Decided = S.RunTrial(S.Mate, 2.f, 4.f);
    EXPECT_NEAR(Decided, 2.f, Step + 1e-4f);
    EXPECT_EQ(S.Runner->PassCount, 0);
    EXPECT_EQ(S.Runner->FailCount, 1);
    // No crewmate: decided at once.
    EXPECT_NEAR(S.RunTrial(nullptr, 2.f, 1.f), Step, 1e-5f);
    EXPECT_EQ(S.Runner->FailCount, 2);
}
