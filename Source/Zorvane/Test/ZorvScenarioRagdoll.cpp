// "ragdoll": a crewmate holding a bucket of clay is hit hard on open ground while the player
// watches: the body goes limp and tumbles away from where it stood, the bucket flies out of his
// hands sideways and spills, the body comes to rest, and he gets up near it within the
// knock-down's limits.

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/PhysicsRagdollComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Physics/ZorvRagdollComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"

#include <algorithm>

namespace
{
const FVector KnockPoint(-2300.0, 900.0, 0.0);
FVector GStart = FVector::ZeroVector;
TWeakObjectPtr<AZorvCharacter> GMate;
// Largest horizontal distance in cm between the pelvis and GStart while he was ragdolled.
double GFarthest = 0.0;
bool GSawLimp = false;
bool GSawFlail = false;
bool GSawSettled = false;
// Step time at which he was first seen out of the ragdoll; the negative value means not yet.
float GGotUpAt = -1.f;
} // namespace

namespace ZorvScenarios
{
void Ragdoll(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter* Pawn = GMate.Get();
    if (Runner.Step == 0)
    {
        if (!Runner.After(3.0f))
        {
            return;
        }
        const FVector Ground = ZorvAutoTest::SurfacePoint(C.World, KnockPoint.X, KnockPoint.Y);
        GMate = ZorvAutoTest::SpawnCrewWorker(C.World, Ground + FVector(0, 0, 95), 0.f);
        if (GMate.Get())
        {
            ZorvAutoTest::DressCrewmate(GMate.Get(), "Bev", 1140);
            // The 11 litres leave a margin of one over the 10 that the final spill check asks for.
            ZorvAutoTest::HoldItem(GMate.Get(), 0, ZorvAutoTest::MakeFilledItem(C.Registry, FName("Bucket"), FName("Clay"), 11.f));
            GMate->Inventory->SetActiveSlot(0);
        }
        // The player watches from the side the body tumbles past.
        const FVector Watch = ZorvAutoTest::SurfacePoint(C.World, KnockPoint.X + 250.0, KnockPoint.Y - 650.0);
        // The watcher stands 650 cm to the side and looks 250 cm along +X, the main direction of
        // the knock.
        ZorvAutoTest::PlacePawn(C.Character, Watch + FVector(0, 0, 95), Ground + FVector(250, 0, 40));
        ZorvAutoTest::SetGravityScale(C.Character, 0.f);
        Runner.NextStep();
        return;
    }
    // Step 0 has already returned, so a failed spawn shows up here on the next call, as does a
    // crewmate lost later.
    if (!Pawn)
    {
        Runner.Check(false, "the crewmate is on site");
        Runner.Finish();
        return;
    }
    if (Runner.Step == 1)
    {
        if (!Runner.After(1.0f))
        {
            return;
        }
        // Taken before the hit, because both the tumble distance and the final position are
        // measured from it.
        GStart = Pawn->GetActorLocation();
        Pawn->KnockDown(FVector(650, 120, 520), 2.5f, true);
        Runner.Check(Pawn->bRagdolled && Pawn->Ragdoll->GetBodies() && Pawn->Ragdoll->GetBodies()->HasBodies(),
                     "a hard hit turns the worker into a ragdoll of bodies");
        // Read in the same call as KnockDown, so the item has to be flung before KnockDown
        // returns.
        const AZorvItemActor* Bucket = Pawn->Ragdoll->LastFlungItem.Get();
        Runner.Check(Bucket && Bucket->ReservedFor.Get() == Pawn && Pawn->Inventory->GetActiveItem().IsEmpty(),
                     "the bucket flies out of his hands, still his for 30 s");
        Runner.NextStep();
        return;
    }
    if (Runner.Step != 2)
    {
        return;
    }
    UZorvRagdollComponent* Body = Pawn->Ragdoll.Get();
    // The flags only ever turn on, so a phase seen once still counts after the body has moved on
    // to the next.
    GSawFlail |= Body->Phase == EZorvRagdollPhase::Flail;
    GSawLimp |= Body->Phase == EZorvRagdollPhase::Limp;
    GSawSettled |= Body->Phase == EZorvRagdollPhase::Settled;
    if (Pawn->bRagdolled)
    {
        FVector Pelvis;
        if (Body->GetPelvisLocation(Pelvis))
        {
            // Keeping the maximum means a body that rolls back does not lose the distance it
            // reached, and the 2D distance leaves the height of the throw out.
            GFarthest = std::max(GFarthest, FVector::Dist2D(Pelvis, GStart));
        }
    }
    else if (GGotUpAt < 0.f)
    {
        GGotUpAt = Runner.StepTime;
    }
    if (Runner.AtTime(0.5f))
    {
        Runner.Shot("00_tumble");
    }
    if (Runner.AtTime(2.0f))
    {
        Runner.Shot("01_lying");
    }
    if (Runner.AtTime(8.0f))
    {
        // Whether the settled phase was seen is printed further down but is not required for a
        // pass.
        Runner.Check(GSawFlail && GSawLimp, Str::Printf("the body flailed in the air and went limp (flail %d, limp %d, kicks %d)", int32(GSawFlail),
                                                          int32(GSawLimp), Body->KickCount));
        Runner.Check(GFarthest > 150.0, Str::Printf("the body tumbled away from where he stood (%.0f cm)", GFarthest));
        Runner.Check(Body->SpilledLitres > 10.f, Str::Printf("the flung bucket spilled its clay (%.1f L)", double(Body->SpilledLitres)));
        // The lower bound rejects the initial -1, so a man still lying at 8 s fails here.
        Runner.Check(GGotUpAt > 0.f && GGotUpAt <= 6.6f && !Pawn->Knock.bDown && Body->Phase == EZorvRagdollPhase::Off,
                     Str::Printf("he got up by himself (%.1f s after the hit, settled %d)", double(GGotUpAt), int32(GSawSettled)));
        // Both distances are needed: the first ties him to the recovery point, the second rules
        // out his snapping back to where he was hit.
        Runner.Check(FVector::Dist2D(Pawn->GetActorLocation(), Pawn->Knock.RecoverAt) < 60.0 && FVector::Dist2D(Pawn->GetActorLocation(), GStart) > 100.0,
                     "he stands where his body came to rest");
        Runner.Shot("02_up_again");
        Runner.Finish();
    }
}
} // namespace ZorvScenarios
