/*
 * Judges, one call per tick, how a crewmate goes down and gets up again. CheckCrewmateRagdoll
 * waits for the fall, follows the body while it lies, then measures the stand-up. The stage
 * follows from Runner.DownAt and Knock.bDown alone, so nothing is kept here between ticks.
 * BodiesOf supplies the ragdoll figures for the fall check.
 */
#include "Zorvane/Test/ZorvAutoTestCrewmate.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CapsuleComponent.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/Physics/PhysicsRagdollComponent.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Zorvane/Physics/ZorvRagdollComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Test/ZorvAutoTest.h"

namespace
{
struct FBodies
{
    int32 Count = 0;
    bool bSimulating = false;
};

// Count is the ragdoll's full number of bodies, while the loop stops at the first one that
// simulates. Without a ragdoll the result stays 0 and false, which fails the fall check.
FBodies BodiesOf(const AZorvCharacter& Crewmate)
{
    FBodies Out;
    const UPhysicsRagdollComponent* Bodies = Crewmate.Ragdoll ? Crewmate.Ragdoll->GetBodies() : nullptr;
    if (!Bodies)
    {
        return Out;
    }
    Out.Count = Bodies->GetNumBodies();
    for (int32 I = 0; I < Out.Count && !Out.bSimulating; ++I)
    {
        Out.bSimulating = Bodies->IsBodySimulating(I);
    }
    return Out;
}

double Flat(const FVector& A, const FVector& B) { return FVector::Dist2D(A, B); }
} // namespace

namespace ZorvAutoTest
{
bool IsBodySimulating(const AZorvCharacter& Worker) { return BodiesOf(Worker).bSimulating; }

bool CheckCrewmateRagdoll(AZorvAutoTest& R, AZorvCharacter* Crewmate, AZorvCharacter* TestCharacter, const FString& Label, const FString& ShotName,
                          float TimeLimitSeconds, bool bLookAt)
{
    if (!Crewmate)
    {
        R.Check(false, "dummy employee exists");
        return true;
    }
    if (bLookAt && TestCharacter)
    {
        AZorvAutoTest::LookAt(TestCharacter, Crewmate->GetBodyLocation());
    }
    // A negative DownAt means the fall has not been seen yet. Once it is stamped, this branch is
    // skipped for the rest of the trial.
    if (R.DownAt < 0.f)
    {
        if (Crewmate->Knock.bDown)
        {
            R.DownAt = R.StepTime;
            R.KnockLocation = Crewmate->GetActorLocation();
            const FBodies Bodies = BodiesOf(*Crewmate);
            R.Check(Bodies.bSimulating && Bodies.Count > 10,
                    Str::Printf("%s ragdolls the crewmate (%d physics bodies simulating)", Label.c_str(), Bodies.Count));
            return false;
        }
        if (R.StepTime > TimeLimitSeconds)
        {
            R.Check(false, Str::Printf("%s ragdolls the crewmate - nothing happened in %.0f s", Label.c_str(), TimeLimitSeconds));
            return true;
        }
        return false;
    }
    if (Crewmate->Knock.bDown)
    {
        // Refreshed on each tick spent down, so after the stand-up it still holds the last place
        // where the body lay.
        R.BodyLocation = Crewmate->GetBodyLocation();
        const float Mark = R.DownAt + 0.6f;
        // True only on the tick that crosses Mark. With DownAt 2.0 and ticks of 0.03 s, 2.61
        // passes because 2.58 was still before 2.6; at 2.64 the previous tick was already past it.
        if (R.StepTime > Mark && R.StepTime - R.LastDeltaSeconds <= Mark)
        {
            R.Shot(ShotName);
        }
        // Later than the 5 s limit on purpose of the message: a rise after 5.8 s still reaches the
        // final check and fails there with its measured time.
        if (R.StepTime - R.DownAt > 6.5f)
        {
            R.Check(false, Str::Printf("%s: crewmate got up within 5 s (still down after 6.5 s)", Label.c_str()));
            return true;
        }
        return false;
    }
    const float Elapsed = R.StepTime - R.DownAt;
    const USceneComponent* Root = Crewmate->GetRootComponent();
    const USkeletalMeshComponent* Mesh = Crewmate->Body.Get();
    const UCharacterMovementComponent* Move = Crewmate->GetCharacterMovement();
    // Getting up ends the ragdoll at once; its bodies then only blend back onto the animation for
    // a moment, which is the animation showing again, not physics.
    const bool bUpright = (!Root || Root->GetUpVector().Z > 0.99) && !Crewmate->bRagdolled &&
                          (!Mesh || Mesh->GetAttachParent() == Crewmate->Capsule.Get()) && Move && Move->MovementMode != MOVE_None;
    const double Gap = Flat(R.BodyLocation, Crewmate->GetActorLocation());
    // Centimetres to metres: a body lying 250 cm from the knock reads as 2.5 m.
    const double Thrown = Flat(R.KnockLocation, R.BodyLocation) * 0.01;
    R.Check(Elapsed <= 5.f && bUpright && Gap < 150.0,
            Str::Printf("%s: got up upright after %.1f s, capsule %.0f cm from where the body lay (thrown %.1f m)", Label.c_str(), Elapsed, Gap, Thrown));
    return true;
}
} // namespace ZorvAutoTest
