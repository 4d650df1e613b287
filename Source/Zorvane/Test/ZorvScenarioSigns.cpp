// "signs": the site's signs are kit meshes that settled onto the generated ground (or against
// their rock wall) at play time, no text floats in the air, every sign is photographed close and
// wide, the hopper's gauge swings when a load goes in, and the blasting box's LED shows the wired
// count, counts down in red and clears after the bang.

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/Physics/CollisionTypes.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/Components/TextRenderComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/HUD.h"
#include "Engine/World/World.h"
#include "Zorvane/Blasting/ZorvBlast.h"
#include "Zorvane/Blasting/ZorvExplosive.h"
#include "Zorvane/Building/ZorvBlastingBox.h"
#include "Zorvane/Building/ZorvSellHopper.h"
#include "Zorvane/Building/ZorvSign.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvAutoTestSigns.h"
#include "Zorvane/Test/ZorvAutoTestUi.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <cmath>

namespace
{
// Runs a sign tour as a state machine on Step, spread over repeated calls of StepSigns. Step 0
// fills GVisits and checks the level. The next two steps per visit place the pawn and photograph
// one sign, then one step exercises the hopper gauge, one the blasting box, and the last repeats
// the floating text count and finishes. The size of GVisits sets the number of every later step,
// so the list must not change once step 0 is done. The other globals carry actors and readings
// from a step's first call to its later ones.
TArray<FZorvSignVisit> GVisits;
TWeakObjectPtr<AZorvSellHopper> GHopper;
// Needle roll in degrees, read before the soil goes in; the check at 1.3 s measures the swing
// against it.
float GNeedleRollBefore = 0.f;
TWeakObjectPtr<AZorvBlastingBox> GBox;
// Ground point the box is spawned at. Both camera positions of the blasting step are offsets from
// it.
FVector GBoxPoint = FVector::ZeroVector;

const FName KitTag("ZorvSign");

bool IsKitSign(const AActor* Actor) { return std::find(Actor->Tags.begin(), Actor->Tags.end(), KitTag) != Actor->Tags.end(); }



// Accepts a null component, so the result of a failed component lookup can be passed straight in.
bool HasMesh(const UStaticMeshComponent* Mesh) { return Mesh && Mesh->GetStaticMesh(); }

/// The ground under a standing sign's feet: the lowest terrain hit under any of them.
bool GroundUnderFeet(UWorld* World, AZorvSign& Sign, const TArray<const AActor*>& Ignored, double& OutGround)
{
    FCollisionQueryParams Params(FName("SignsFeet"));
    for (const AActor* Actor : Ignored)
    {
        // Ignored actors are given as unique ID plus one, so even ID 0 yields a nonzero value.
        // LogProbeGrid builds its list the same way; keep the two alike or the probe will not
        // explain this result.
        Params.AddIgnoredActor(uint64(Actor->GetUniqueID()) + 1);
    }
    // A sign that lists no feet is probed once at its own pivot, so at least one ray is cast.
    const TArray<FVector2D> Feet = Sign.Feet.empty() ? TArray<FVector2D>{FVector2D(0, 0)} : Sign.Feet;
    bool bFound = false;
    for (const FVector2D& Foot : Feet)
    {
        // Feet are offsets in the sign's own space, so a turned sign has its probe points turned
        // with it.
        const FVector At = Sign.GetActorTransform().TransformPosition(FVector(Foot.X, Foot.Y, 0.0));
        FHitResult Hit;
        // The ray runs from 120 cm above the foot to 400 cm below it: a foot at Z 1000 is searched
        // from 1120 down to 600.
        if (ZorvAutoTest::TraceTerrainHit(World, At + FVector(0, 0, 120), At - FVector(0, 0, 400), Params, Hit))
        {
            // The first hit replaces whatever the caller passed in and later hits can only lower
            // it: hits at 12, 5 and 9 give 5. With no hit OutGround is left untouched, so use it
            // only when the result is true.
            OutGround = bFound ? std::min(OutGround, Hit.ImpactPoint.Z) : Hit.ImpactPoint.Z;
            bFound = true;
        }
    }
    return bFound;
}

// Diagnostic only: samples the terrain height at 49 points, up to 450 cm from the pivot along each
// world axis, and logs them as one line. It checks nothing.
void LogProbeGrid(UWorld* World, AZorvSign& Sign, const TArray<const AActor*>& Ignored)
{
    FCollisionQueryParams Params(FName("SignsFeet"));
    for (const AActor* Actor : Ignored)
    {
        Params.AddIgnoredActor(uint64(Actor->GetUniqueID()) + 1);
    }
    const FVector Pivot = Sign.GetActorLocation();
    FString Grid;
    for (int32 Row = -3; Row <= 3; ++Row)
    {
        for (int32 Col = -3; Col <= 3; ++Col)
        {
            const FVector At = Pivot + FVector(150.0 * Row, 150.0 * Col, 0.0);
            FHitResult Hit;
            // Both forms are five characters wide for ordinary heights, so the columns line up; x
            // marks a point where the ray met no terrain.
            Grid += ZorvAutoTest::TraceTerrainHit(World, At + FVector(0, 0, 250), At - FVector(0, 0, 400), Params, Hit)
                        ? Str::Printf(" %+4.0f", Hit.ImpactPoint.Z - Pivot.Z)
                        : FString("    x");
        }
        Grid += " |";
    }
    UE_LOG(LogZorvane, Display, "AUTOTEST signs probe %s (rows +X, cols +Y, 150 cm grid, cm above the pivot):%s", ZorvAutoTestSigns::SignName(&Sign).c_str(),
           Grid.c_str());
}

// Must run before any visit step, since it fills GVisits. It then makes two passes: one over all
// actors by tag, to count kit signs and collect the characters to ignore, and one over AZorvSign
// actors, to check how they settled.
void CheckSignsAtStart(AZorvAutoTest& R, UWorld* World)
{
    ZorvAutoTestSigns::VisitSigns(World, GVisits);
    FString Names;
    for (const FZorvSignVisit& Visit : GVisits)
    {
        Names += (Names.empty() ? "" : ", ") + Visit.Name;
    }
    UE_LOG(LogZorvane, Display, "AUTOTEST signs: %d signs to visit: %s", int32(GVisits.size()), Names.c_str());

    int32 TextActors = 0, Tagged = 0, WithMesh = 0;
    TArray<const AActor*> Ignored;
    for (AActor* Actor : TActorRange<AActor>(World))
    {
        // Only actors whose root is a text component count here; text attached further down an
        // actor does not.
        TextActors += Cast<UTextRenderComponent>(Actor->GetRootComponent()) ? 1 : 0;
        if (IsKitSign(Actor))
        {
            ++Tagged;
            WithMesh += HasMesh(Actor->FindComponentByClass<UStaticMeshComponent>()) ? 1 : 0;
        }
        if (Cast<AZorvCharacter>(Actor))
        {
            // Characters are left out of the ground traces, so that a pawn standing by a sign is
            // not taken for the ground.
            Ignored.push_back(Actor);
        }
    }
    // Needs at least ten tagged signs, because a level with none would otherwise pass with 0 equal
    // to 0.
    R.Check(Tagged > 9 && WithMesh == Tagged, Str::Printf("the level's signs are kit meshes: %d ZorvSign actors, %d with their mesh", Tagged, WithMesh));

    const bool bProbe = FParse::Param(FCommandLine::Get(), "ZorvSignProbe");
    int32 Settled = 0, Standing = 0, OnGround = 0;
    float LargestMove = 0.f;
    FString Misses;
    for (AZorvSign* Sign : TActorRange<AZorvSign>(World))
    {
        Settled += Sign->bSettled ? 1 : 0;
        LargestMove = std::max(LargestMove, Sign->SettledByCm);
        UE_LOG(LogZorvane, Display, "AUTOTEST signs: %s settled %d, moved %.0f cm", ZorvAutoTestSigns::SignName(Sign).c_str(), Sign->bSettled ? 1 : 0,
               double(Sign->SettledByCm));
        // Signs that settle in another way skip the ground test, but they have already been
        // counted in Settled and LargestMove.
        if (Sign->Settle != EZorvSignSettle::Ground)
        {
            continue;
        }
        ++Standing;
        // A fresh copy for each sign: the sign must not block its own rays, yet the other signs
        // should stay out of its ignore list.
        TArray<const AActor*> IgnoredHere = Ignored;
        IgnoredHere.push_back(Sign);
        if (bProbe)
        {
            LogProbeGrid(World, *Sign, IgnoredHere);
        }
        double Ground = 0.0;
        const bool bGround = GroundUnderFeet(World, *Sign, IgnoredHere, Ground);
        // Height error of the settled pivot. With a SettleOffset of 5, a pivot at 112 and ground
        // at 100 it is +17 and passes; a pivot at 120 gives +25 and is listed as a miss. The value
        // means nothing when bGround is false, as Ground is then still 0.
        const double Offset = double(Sign->SettleOffset) + Sign->GetActorLocation().Z - Ground;
        if (bGround && std::abs(Offset) <= 20.0)
        {
            ++OnGround;
        }
        else
        {
            // 9999 in the list stands for a sign with no ground found under any foot, not for a
            // measured distance.
            Misses += Str::Printf(" %s %+.0f cm;", ZorvAutoTestSigns::SignName(Sign).c_str(), bGround ? Offset : 9999.0);
        }
    }
    // Settled counts by class and Tagged by tag, so this also fails when the two sets differ in
    // size.
    R.Check(Settled == Tagged && LargestMove < 250.f,
            Str::Printf("every sign settled at play time (%d of %d; largest move %.0f cm)", Settled, Tagged, double(LargestMove)));
    R.Check(Standing > 0 && OnGround == Standing,
            Str::Printf("standing signs stand on the ground: %d of %d within 20 cm%s", OnGround, Standing, Misses.c_str()));
    R.Check(TextActors == 0, Str::Printf("no TextRenderActors left in the level (%d)", TextActors));
    int32 OnMeshes = 0, NameTags = 0;
    FString List;
    const int32 Floating = ZorvAutoTestSigns::CountWorldText(World, OnMeshes, NameTags, List);
    R.Check(Floating == 0, Str::Printf("no floating world text: %d floating, %d on sign meshes, %d pawn name tags left to the UI%s%s", Floating, OnMeshes,
                                       NameTags, List.empty() ? "" : ": ", List.c_str()));
}
} // namespace

// Does a little of the current step per call and returns true on every path; the end is signalled
// through Finish, not through the return value.
bool AZorvAutoTest::StepSigns(AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    UWorld* World = GetWorld();
    // True only on the first call that sees a new step. The comparison has to come before
    // LastSeenStep is updated, or no step would ever run its entry work.
    const bool bEntry = LastSeenStep != Step;
    LastSeenStep = Step;
    if (!Character || !Controller || !World)
    {
        return true;
    }
    // With three visits, steps 1 to 6 are the signs, 7 the hopper, 8 the box and 9 the end. N is 0
    // until step 0 has filled the list, which is why step 0 is handled first.
    const int32 N = int32(GVisits.size());
    if (Step == 0)
    {
        if (!After(4.f) || !ZorvAutoTest::ReadyForTour(World, Character, Controller))
        {
            return true;
        }
        CheckSignsAtStart(*this, World);
        NextStep();
        return true;
    }
    if (Step <= 2 * N)
    {
        // Two steps share one visit: steps 3 and 4 both give K = 1, the odd one close and the even
        // one wide.
        const int32 K = (Step - 1) / 2;
        const bool bWide = (Step - 1) % 2 == 1;
        const FZorvSignVisit& Visit = GVisits[size_t(K)];
        if (bEntry)
        {
            const FVector Eye = ZorvAutoTestSigns::SignsEyeProbe(World, Visit, bWide, Character);
            Character->Air = Character->AirMax;
            ZorvAutoTestSigns::PlacePawnEyeAt(Character, Eye, Visit.ReferencePoint, Visit.bDeep);
        }
        LookAt(Character, Visit.ReferencePoint);
        // A deep visit waits 4 s for either view; elsewhere the close view waits longer than the
        // wide one.
        const float ShotAt = Visit.bDeep ? 4.f : (bWide ? 1.6f : 2.2f);
        if (AtTime(ShotAt))
        {
            Shot(Str::Printf("%02d_%s_%s", K, Visit.Name.c_str(), bWide ? "wide" : "close"));
        }
        // Leaves 0.4 s after the shot before the next step moves the pawn.
        if (After(ShotAt + 0.4f))
        {
            NextStep();
        }
        return true;
    }
    if (Step == 2 * N + 1)
    {
        // Resolved afresh on each call, so a hopper destroyed during the step gives null and the
        // step ends early below.
        AZorvSellHopper* Hopper = GHopper.Get();
        if (bEntry)
        {
            Hopper = nullptr;
            for (AZorvSellHopper* Found : TActorRange<AZorvSellHopper>(World))
            {
                Hopper = Found;
                break;
            }
            GHopper = Hopper;
            // The rest of the step dereferences both the plate and the needle, so a hopper lacking
            // either is reported and skipped here.
            const bool bParts = Hopper && HasMesh(Hopper->SignPlate.Get()) && HasMesh(Hopper->GaugeNeedle.Get());
            Check(bParts, "hopper: sign plate and gauge needle have their meshes");
            if (!bParts)
            {
                NextStep();
                return true;
            }
            GNeedleRollBefore = float(Hopper->GaugeNeedle->GetRelativeRotation().Roll);
            Check(Hopper->NeedleFill < 0.05f,
                  Str::Printf("hopper gauge reads empty before a delivery (%.2f, needle roll %.0f)", double(Hopper->NeedleFill), double(GNeedleRollBefore)));
            if (UZorvContentRegistry* Registry = UZorvContentRegistry::Get(this))
            {
                Hopper->AddBulk(Registry->FindResource(FName("Soil")), 390.f, Character);
            }
            const UStaticMeshComponent* Plate = Hopper->SignPlate.Get();
            const FVector Needle = Hopper->GaugeNeedle->GetComponentLocation();
            ZorvAutoTestSigns::PlacePawnEyeAt(Character, Needle + Plate->GetForwardVector() * 85.0 - Plate->GetRightVector() * 12.0 + FVector(0, 0, 18),
                                             Needle + FVector(0, 0, 10), false);
        }
        if (!Hopper)
        {
            NextStep();
            return true;
        }
        const UStaticMeshComponent* Plate = Hopper->SignPlate.Get();
        if (AtTime(1.3f))
        {
            const float Roll = float(Hopper->GaugeNeedle->GetRelativeRotation().Roll);
            // Cosine of the angle between the needle and the right-hand side as seen by someone
            // facing the plate, which is the plate's own negative right. Above 0.6 means within
            // about 53 degrees of it.
            const double Points = -Plate->GetRightVector().Dot(Hopper->GaugeNeedle->GetUpVector());
            Check(Hopper->NeedleFill > 0.6f && Points > 0.6 && std::abs(Roll - GNeedleRollBefore) > 120.f,
                  Str::Printf("hopper gauge swings toward full when 390 L go in (shows %.2f, buffer %.0f L, needle roll %.0f, points %.2f to the right)",
                              double(Hopper->NeedleFill), double(Hopper->BufferedLitres), double(Roll), Points));
            Shot("90_hopper_gauge_filling");
        }
        if (AtTime(2.f))
        {
            const FVector At = Plate->GetComponentLocation();
            ZorvAutoTestSigns::PlacePawnEyeAt(Character, At + Plate->GetForwardVector() * 420.0 + Plate->GetRightVector() * 160.0 + FVector(0, 0, 170),
                                             At + FVector(0, 0, 150), false);
        }
        if (AtTime(2.8f))
        {
            Shot("91_hopper_in_use");
        }
        if (After(3.2f))
        {
            NextStep();
        }
        return true;
    }
    if (Step == 2 * N + 2)
    {
        AZorvBlastingBox* Box = GBox.Get();
        if (bEntry)
        {
            GBoxPoint = ZorvAutoTestSigns::SignsGroundZ(World, -1800, -4000);
            UZorvContentRegistry* Registry = UZorvContentRegistry::Get(this);
            UZorvToolDef* Kit = Registry ? Registry->FindTool(FName("BlastingBox")) : nullptr;
            UZorvToolDef* Stick = Registry ? Registry->FindTool(FName("Dynamite")) : nullptr;
            Box = nullptr;
            if (Kit && Stick)
            {
                const FTransform At(GBoxPoint);
                // Spawning is deferred so that SourceTool and bJustPlaced are set before
                // FinishSpawning completes the box.
                Box = World->SpawnActorDeferred<AZorvBlastingBox>(AZorvBlastingBox::StaticClass(), At, nullptr, nullptr,
                                                                  ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
                if (Box)
                {
                    Box->SourceTool = Kit;
                    Box->bJustPlaced = true;
                    Box->FinishSpawning(At);
                }
                const FVector ChargeAt = ZorvAutoTestSigns::SignsGroundZ(World, -500, -4000) + FVector(0, 0, 3);
                // The result is not tested here; a charge that did not appear would show up at 1.4
                // s, when the LED has to read 01.
                ZorvBlast::SpawnCharge(World, Stick, FTransform(FRotator(0, 30, 0), ChargeAt), true, FVector(0, 0, 1), FVector::ZeroVector, Character);
            }
            GBox = Box;
            Check(Box != nullptr, "blasting box spawned in the meadow with one charge placed 13 m away");
            if (!Box)
            {
                NextStep();
                return true;
            }
            ZorvAutoTestSigns::PlacePawnEyeAt(Character, GBoxPoint + FVector(18, 78, 40), GBoxPoint + FVector(0, 12, 13), false);
        }
        if (!Box)
        {
            NextStep();
            return true;
        }
        if (AtTime(1.4f))
        {
            Check(Box->LedText == "01" && Box->LedMode != 1, Str::Printf("blasting box LED shows the wired count in amber: \"%s\"", Box->LedText.c_str()));
            Shot("92_blastingbox_idle");
        }
        if (AtTime(1.6f))
        {
            // Comes after the idle check at 1.4 s, because firing starts the countdown and changes
            // the LED.
            Check(Box->Fire(Character) == 1, "blasting box fired its one wired charge");
        }
        if (AtTime(2.9f))
        {
            const float Left = Box->GetSecondsToFire();
            // Seconds are rounded up and padded to two characters, so 3.2 s left must read as a
            // space followed by 4.
            const FString Expected = Str::Printf("%2d", int32(std::ceil(Left)));
            Check(Box->LedMode == 1 && Box->LedText == Expected,
                  Str::Printf("blasting box LED counts down in red: \"%s\" with %.1f s left", Box->LedText.c_str(), double(Left)));
            Shot("93_blastingbox_countdown");
        }
        if (AtTime(3.3f))
        {
            // Moves the pawn from about 13 m to about 27 m from the charge, measured along the
            // ground.
            ZorvAutoTestSigns::PlacePawnEyeAt(Character, GBoxPoint + FVector(-900, 1600, 300), GBoxPoint, false);
        }
        if (AtTime(4.f))
        {
            Shot("94_blastingbox_from_cover");
        }
        if (AtTime(8.5f))
        {
            // Read 6.9 s after firing, so the whole countdown and the blast have to fit in that
            // time; a longer fuse needs a later check.
            Check(!Box->IsCountingDown() && Box->LedText == "--", Str::Printf("after the bang the LED shows nothing wired: \"%s\"", Box->LedText.c_str()));
        }
        if (After(8.8f))
        {
            NextStep();
        }
        return true;
    }
    // Any step past the box lands here, and the entry guard keeps further calls from finishing
    // twice. The text count is repeated because the hopper load, the new box and the blast came
    // after the first one.
    if (bEntry)
    {
        int32 OnMeshes = 0, NameTags = 0;
        FString List;
        const int32 Floating = ZorvAutoTestSigns::CountWorldText(World, OnMeshes, NameTags, List);
        Check(Floating == 0, Str::Printf("still no floating world text at the end (%d)%s%s", Floating, List.empty() ? "" : ": ", List.c_str()));
        ZorvAutoTest::SetGravityScale(Character, 1.f);
        ZorvAutoTest::ShowHud(Controller, true);
        Finish();
    }
    return true;
}
