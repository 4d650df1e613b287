/*
 * Drives one worker's arm pose by hand-fed animation ticks and checks the montage on its body: it
 * advances to 0.6 s, stays there while the pose is on, and gives way to the swing once the pose is
 * off.
 */
#include "Engine/Render/Components/AnimMontage.h"
#include "Engine/Render/Components/AnimSequence.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Player/ZorvCharacter.h"

#include <gtest/gtest.h>

namespace
{
FString PlayingName(const USkeletalMeshComponent& Body)
{
    // No montage, or one without a sequence, gives an empty name, so the comparison fails instead
    // of dereferencing null.
    const UAnimMontage* Montage = Body.GetCurrentMontage();
    return Montage && Montage->Sequence.Get() ? Montage->Sequence->GetName() : FString();
}
} // namespace

TEST(ZorvArmPose, TheBucketArmRisesAndIsHeldAtItsTimeUntilLetGo)
{
    FZorvTestSite Site;
    AZorvCharacter* Worker = Site.World->SpawnActor<AZorvCharacter>();
    ASSERT_NE(Worker, nullptr);
    AZorvCharacter::ApplyLook(Worker, FZorvLook());
    USkeletalMeshComponent* Body = Worker->Body.Get();
    ASSERT_TRUE(Body && Body->GetSkeletalMesh());

    Worker->SetArmPose(true);
    EXPECT_EQ(PlayingName(*Body), "MM_Attack_03");
    const int32 Hand = Body->GetBoneIndex(FName("hand_r"));
    // Read before the first tick, as the baseline for the lift checked below.
    const double RestZ = Body->GetBoneTransformComponentSpace(Hand).GetLocation().Z;
    for (int32 I = 0; I < 10; ++I) // 0.8 s, past the hold time
    {
        Body->TickAnimation(0.08f);
        // Asking again must not restart the montage: a restart on each pass would keep the
        // position from ever reaching 0.6.
        Worker->SetArmPose(true);
    }
    EXPECT_FLOAT_EQ(Body->GetMontagePosition(), 0.6f);
    EXPECT_TRUE(Body->IsMontagePaused());
    // This tick comes without a new request, so the hold must last by itself.
    Body->TickAnimation(0.5f);
    EXPECT_FLOAT_EQ(Body->GetMontagePosition(), 0.6f) << "held up, not played out";
    EXPECT_GT(Body->GetBoneTransformComponentSpace(Hand).GetLocation().Z, RestZ + 15.0) << "the right hand is lifted";

    Worker->SetArmPose(false);
    // No tick in between: letting go has to end the montage at once.
    EXPECT_FALSE(Body->IsMontagePlaying());
    // An empty hand swings with the one-handed stroke.
    Worker->PlayToolSwing();
    EXPECT_EQ(PlayingName(*Body), "MM_Attack_02");
}
