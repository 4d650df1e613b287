// "grab": a worker grabs a loose shovel lying in front of him, carries it before his view, and
// throws it; then a crewmate is knocked down beside him, and he grabs the limp body and drags
// it back with him until the crewmate gets up, which makes him let go.

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/PhysicsRagdollComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Physics/ZorvGrabComponent.h"
#include "Zorvane/Physics/ZorvRagdollComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestProbes.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"

namespace
{
// Steps a worker through three stages, re-entered while the test runs: Runner.Step picks the
// stage, and within a stage the step's own clock picks the action. What one call must hand to a
// later one sits in these file-level variables: the two spawned actors, the spot where the worker
// stands and the body's position at the grab. The stages depend on one another, since the standing
// spot set up in the first is the origin of the placing, knocking down and dragging in the last.
const FVector GrabPoint(-2300.0, -900.0, 0.0);
// Held weakly because the world owns the actors. Each use goes through Get(), so a shovel or
// crewmate that has vanished fails a check instead of being dereferenced.
TWeakObjectPtr<AZorvItemActor> GShovel;
TWeakObjectPtr<AZorvCharacter> GMate;
FVector GBodyAtGrab = FVector::ZeroVector;
FVector GStand = FVector::ZeroVector;
} // namespace

namespace ZorvScenarios
{
void Grab(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter* Pawn = C.Character;
    UZorvGrabComponent* Hands = Pawn->Grab.Get();
    if (Runner.Step == 0)
    {
        // The worker and the shovel go down on ground whose collider is in, or they would fall
        // into it on a loaded machine.
        if (!Runner.After(3.0f) || !ZorvAutoTest::IsTerrainCollisionCurrent(C.World, C.Terrain))
        {
            return;
        }
        const FVector Ground = ZorvAutoTest::SurfacePoint(C.World, GrabPoint.X, GrabPoint.Y);
        // Later offsets build on this height of 95 cm above the ground: looking at GStand + (150,
        // 0, -80) means a point 15 cm above it.
        GStand = Ground + FVector(0, 0, 95);
        ZorvAutoTest::PlacePawn(Pawn, GStand, Ground + FVector(140, 0, 0));
        // Spawned 20 cm above the very point he was just turned to, so it drops into his view.
        GShovel = AZorvItemActor::SpawnItem(C.World, ZorvAutoTest::MakeFilledItem(C.Registry, FName("Shovel"), FName(), 0.f),
                                            Ground + FVector(140, 0, 20), FVector::ZeroVector);
        Runner.NextStep();
        return;
    }
    if (Runner.Step == 1)
    {
        if (Runner.AtTime(1.5f))
        {
            const FZorvGrabTarget Target = Hands->FindGrabTarget();
            Runner.Check(GShovel.Get() && Target.Component && Target.Component->GetOwner() == GShovel.Get(), "the loose shovel in front is a grab target");
            // The grab itself happens inside this check's argument, and the && order keeps it from
            // running without a target. Removing the check would remove the grab too.
            Runner.Check(Target.Component && Hands->GrabComponent(Target.Component, Target.Bone, Target.Point) && Hands->IsGrabbing(),
                         "he grabs the shovel");
        }
        if (Runner.AtTime(3.0f))
        {
            AZorvItemActor* Shovel = GShovel.Get();
            Runner.Check(Shovel && Hands->IsGrabbing() && Hands->HoldError < 80.f,
                         Str::Printf("the shovel is carried before his view (%.0f cm off)", double(Hands->HoldError)));
            Runner.Shot("00_carrying");
            // HoldError and the picture are taken before this, while the shovel is still in his
            // hands; the speed is read straight after it, in the same tick, and must exceed 800
            // cm/s.
            Hands->Release(true);
            const UPrimitiveComponent* Root = Shovel ? Cast<UPrimitiveComponent>(Shovel->GetRootComponent()) : nullptr;
            Runner.Check(!Hands->IsGrabbing() && Root && Root->GetPhysicsLinearVelocity().Size() > 800.0, "he throws it");
            Runner.NextStep();
        }
        return;
    }
    if (Runner.Step == 2)
    {
        if (Runner.AtTime(1.0f))
        {
            ZorvAutoTest::PlacePawn(Pawn, GStand, GStand + FVector(150, 0, -80));
            GMate = ZorvAutoTest::SpawnCrewWorker(C.World, GStand + FVector(150, 0, 0), 180.f);
        }
        if (Runner.AtTime(1.5f) && GMate.Get())
        {
            GMate->KnockDown(FVector(0, 0, 150), 4.f, false);
        }
        if (Runner.AtTime(3.5f))
        {
            AZorvCharacter* Mate = GMate.Get();
            UPhysicsRagdollComponent* Body = Mate ? Mate->Ragdoll->GetBodies() : nullptr;
            Runner.Check(Body && UZorvGrabComponent::CanGrab(Body, Pawn), "the downed crewmate can be grabbed");
            FVector Pelvis;
            if (Body && Mate->Ragdoll->GetPelvisLocation(Pelvis))
            {
                // Stored before the drag begins, as the start from which the pull is measured.
                GBodyAtGrab = Pelvis;
                Runner.Check(Hands->GrabComponent(Body, FName("spine_03"), Pelvis), "he grabs the crewmate by the chest");
            }
        }
        if (Runner.StepTime > 3.5f && Runner.StepTime < 5.0f)
        {
            // Walking backwards, dragging the body along.
            const double Back = (Runner.StepTime - 3.5) * 120.0;
            ZorvAutoTest::PlacePawn(Pawn, GStand - FVector(Back, 0, 0), GStand + FVector(150 - Back, 0, -80));
        }
        if (Runner.AtTime(5.0f))
        {
            FVector Pelvis;
            const bool bHas = GMate.Get() && GMate->Ragdoll->GetPelvisLocation(Pelvis);
            // He backs toward negative X, so a body that follows gives a positive number. The 80
            // cm asked for leaves room for it to trail behind his 180 cm.
            const double Moved = bHas ? GBodyAtGrab.X - Pelvis.X : 0.0;
            Runner.Check(Hands->IsGrabbing() && Moved > 80.0, Str::Printf("the body is dragged along (%.0f cm)", Moved));
            Runner.Shot("01_dragging");
        }
        if (Runner.AtTime(8.0f))
        {
            // Nothing in this step calls Release, so an empty hand here must come from the
            // crewmate getting up.
            Runner.Check(GMate.Get() && !GMate->Knock.bDown && !Hands->IsGrabbing(), "the crewmate got up and was let go");
            Runner.Finish();
        }
    }
}
} // namespace ZorvScenarios
