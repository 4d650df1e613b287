// "backfill" and "groundwork": how loose earth goes back into the ground and how the ground is
// finished. "backfill" packs eight buckets of soil into one spot and checks that the ground rose
// by a believable amount. "groundwork" roughs up a patch with fifteen random shovel bites, rakes
// it smooth, builds a mound beside it and thumps the mound into a level pad with the plate
// compactor, checking the aim prompts, the roughness, the pad's level, the shaved-off chunks and
// the compactor's battery on the way.

#include "Engine/Core/RandomStream.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/Physics/CollisionTypes.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestHelpers.h"
#include "Zorvane/Test/ZorvAutoTestProbes.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <cmath>

namespace
{
// --- Shared by both scenarios ---

/// Turns the worker's view to Point; the unit direction from its camera to the point.
FVector AimAt(AZorvCharacter& Character, const FVector& Point)
{
    AZorvAutoTest::LookAt(&Character, Point);
    // The eye point is read after the turn, so the direction starts from where the camera is once
    // he faces Point.
    return (Point - ZorvAutoTest::EyePoint(&Character)).GetSafeNormal();
}

// Stops the worker before moving him, so that speed from walking or falling does not carry over to
// the new place. The move is unswept: nothing between the two places can hold him up.
void Teleport(AZorvCharacter& Character, const FVector& To)
{
    if (UCharacterMovementComponent* Movement = Character.GetCharacterMovement())
    {
        Movement->Velocity = FVector::ZeroVector;
    }
    Character.SetActorLocation(To, false, nullptr, ETeleportType::TeleportPhysics);
}

/// A fresh bucket of 20 L of soil in slot 1, made the active item.
void MakeFilledBucket(AZorvCharacter& Character, const UZorvContentRegistry& Registry)
{
    UZorvInventoryComponent* Inventory = Character.Inventory.Get();
    if (!Inventory)
    {
        return;
    }
    // A new bucket replaces whatever the slot held, so each call starts from a full 20 L even if
    // the last bucket was not emptied. Slot 1 is the one that "groundwork" leaves free between its
    // shovel, rake and compactor.
    Inventory->SetSlot(1, FZorvItemInstance::MakeTool(Registry.FindTool("Bucket")));
    Inventory->SetActiveSlot(1);
    // Fetched only after slot 1 became active, so the pointer is to the new bucket. The contents
    // are written through it directly, which is why MarkChanged comes last.
    if (FZorvItemInstance* Bucket = Inventory->GetActiveItemPtr())
    {
        Bucket->Resource = Registry.FindResource("Soil");
        Bucket->Amount = 20.0f;
    }
    Inventory->MarkChanged();
}

/// Packs the bucket in hand into the ground at Point; the litres packed.
float PackAt(AZorvCharacter& Character, const FVector& Point)
{
    const FVector Dir = AimAt(Character, Point);
    return Character.DoBackfill(ZorvAutoTest::EyePoint(&Character), Dir);
}

// --- "backfill" ---

const FVector BackfillSpot(-1500, -2500, 0);
// Ground height before the first bucket; the rise is measured against it.
double GBackfillStartZ = 0.0;
double GBackfillLitres = 0.0;

// --- "groundwork" ---

FVector GPatch = FVector::ZeroVector;    // A
FVector GPad = FVector::ZeroVector;      // B
// The constant seed gives the same sequence of bite positions in each run, so the roughness limits
// are tried against the same pattern.
FRandomStream GBites(7);
// Counts bites whose trace hit something, not bites attempted.
int32 GBitesInReach = 0;
float GRoughDug = 0.f;                   // R0
float GRoughRaked = 0.f;                 // R1
// Goes into the log only; no check depends on it.
float GRoughMound = 0.f;                 // M
// Sums the rake pulls and later the compactor's thumps as well. The check on raking reads it
// before the first thump, while it still holds the rake's share alone.
double GLitresMoved = 0.0;
// Height at the first thump's aim point, and the reference against which the finished pad is
// measured.
double GPadLevel = 0.0;                  // L
double GChunkLitres = 0.0;
// Piles already near the pad before the first thump, taken off the final count.
int32 GBasePiles = 0;

double GroundUnder(const FZorvScenarioContext& C, const FVector& P)
{
    return ZorvAutoTest::ProbeTerrainZ(C.World, C.Terrain, C.Character, P);
}

// Keeps X and Y and puts in the terrain height, so callers can give a point with Z 0.
FVector OnGround(const FZorvScenarioContext& C, const FVector& P) { return FVector(P.X, P.Y, GroundUnder(C, P)); }

// Collects the piles first and destroys them afterwards, so the world's actors are not changed
// while they are being walked. Distance is measured in plan, whatever the height: a pile 200 cm
// off on both axes is 283 cm away and goes, one at 250 and 200 is 320 cm away and stays. Returns
// how many were destroyed.
int32 ClearPilesNear(UWorld* World, const FVector& P)
{
    TArray<AZorvPileActor*> Near;
    for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(World))
    {
        const FVector At = Pile->GetActorLocation();
        if (FVector2D(At.X - P.X, At.Y - P.Y).Size() < 300.0)
        {
            Near.push_back(Pile);
        }
    }
    for (AZorvPileActor* Pile : Near)
    {
        Pile->Destroy();
    }
    return int32(Near.size());
}

/// One shovel bite: a world-static trace against complex collision from the camera toward
/// Point over Reach, and the tool in hand used on what it hits. Whether it hit.
bool ShovelBite(const FZorvScenarioContext& C, const FVector& Point, float ReachCm)
{
    AZorvCharacter& Character = *C.Character;
    const FVector Dir = AimAt(Character, Point);
    const FVector Start = ZorvAutoTest::EyePoint(&Character);
    FCollisionQueryParams Params("TestBite", true);
    Params.AddIgnoredActor(uint64(Character.GetUniqueID()) + 1);
    FHitResult Hit;
    // The reach is counted from the camera, not from Point, and the ray does not stop at Point: it
    // goes on to its full length if the ground there has been dug away.
    if (!C.World->LineTraceSingleByObjectType(Hit, Start, Start + Dir * ReachCm, FCollisionObjectQueryParams(ECC_WorldStatic), Params))
    {
        return false;
    }
    // An empty hand digs nothing, yet the bite still returns true, since the result speaks only of
    // the trace.
    if (FZorvItemInstance* Item = Character.Inventory ? Character.Inventory->GetActiveItemPtr() : nullptr)
    {
        Character.UsePrimaryTool(*Item, Hit);
    }
    return true;
}

// FocusPrompt is a stored text, so the focus is brought up to date first; otherwise the prompt
// could belong to an earlier aim or tool. Turn the worker and select the tool before calling this.
FString PromptOf(AZorvCharacter& Character)
{
    Character.UpdateFocus();
    return Character.FocusPrompt.ToString();
}

void SelectSlot(AZorvCharacter& Character, int32 Slot)
{
    if (Character.Inventory)
    {
        Character.Inventory->SetActiveSlot(Slot);
    }
}

// Looks for the name anywhere in the mesh path, so the folder does not matter. A missing tool
// gives false.
bool HeldMeshHas(const UZorvToolDef* Tool, const char* Name)
{
    return Tool && Str::Contains(Tool->HeldMesh.ToString(), Name, ESearchCase::IgnoreCase);
}

/// Runs Action(i) for each i in 0..Count-1 whose moment First + Gap x i the step passes on this tick.
template <typename FAction> void AtEach(const AZorvAutoTest& Runner, float First, float Gap, int32 Count, FAction&& Action)
{
    // Every moment is tested on every tick, so a slow tick that passes two of them runs both
    // actions, in order, and drops none. With First 1.0, Gap 0.4 and Count 8 the moments run from
    // 1.0 to 3.8 s.
    for (int32 I = 0; I < Count; ++I)
    {
        if (Runner.AtTime(First + Gap * float(I)))
        {
            Action(I);
        }
    }
}
} // namespace

namespace ZorvScenarios
{
void Backfill(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter& Character = *C.Character;
    if (Runner.Step == 0)
    {
        // PastTime rather than AtTime, because the terrain may be ready late: a condition that
        // held on a single tick could be missed, and the step would then never start.
        if (Runner.PastTime(4.0f) && C.IsTerrainReady() && C.Registry)
        {
            const double G = ZorvAutoTest::BackfillGroundZ(C.World, &Character, BackfillSpot);
            Teleport(Character, FVector(BackfillSpot.X - 260, BackfillSpot.Y, G + 120));
            // Probed again once the worker stands where he will be during the later probes, so
            // start and end heights are taken under the same conditions.
            GBackfillStartZ = ZorvAutoTest::BackfillGroundZ(C.World, &Character, BackfillSpot);
            Runner.NextStep();
        }
        return;
    }
    if (Runner.Step != 1 || !C.Registry)
    {
        return;
    }
    // Probes afresh on each call, so the aim climbs with the mound and each bucket goes onto its
    // present surface instead of the height the ground once had.
    const auto GroundPoint = [&] {
        return FVector(BackfillSpot.X, BackfillSpot.Y, ZorvAutoTest::BackfillGroundZ(C.World, &Character, BackfillSpot));
    };
    // Offers 8 x 20 = 160 L in all; the last bucket comes at 3.8 s, which leaves 1.2 s before the
    // height is measured.
    AtEach(Runner, 1.0f, 0.4f, 8, [&](int32) {
        MakeFilledBucket(Character, *C.Registry);
        GBackfillLitres += PackAt(Character, GroundPoint());
    });
    if (Runner.AtTime(5.0f))
    {
        const double Rise = GroundPoint().Z - GBackfillStartZ;
        UE_LOG(LogZorvane, Display, "AUTOTEST backfill packed %.0f L, ground rose %.0f cm", GBackfillLitres, Rise);
        AZorvAutoTest::LookAt(&Character, GroundPoint());
        // DoBackfill may take less than a bucket holds, so the check asks for more than half of
        // the 160 L offered.
        Runner.Check(GBackfillLitres > 80.0, Str::Printf("eight buckets packed into the ground (%.0f L used)", GBackfillLitres));
        // Bounded on both sides: a rise of 8 cm means the soil hardly showed, one of 130 cm that
        // the ground shot up. Both fail.
        Runner.Check(Rise > 10.0 && Rise < 120.0, Str::Printf("ground at the spot rose a believable amount (%.0f cm for %.0f L)", Rise, GBackfillLitres));
    }
    if (Runner.AtTime(6.5f))
    {
        Runner.Shot("mound");
    }
    if (Runner.PastTime(7.0f))
    {
        Runner.Finish();
    }
}

void Groundwork(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter& Character = *C.Character;
    UZorvInventoryComponent* Inventory = Character.Inventory.Get();
    if (Runner.Step == 0)
    {
        if (!Runner.PastTime(4.0f) || !C.IsTerrainReady() || !C.Registry)
        {
            return;
        }
        // On the camp's level ground, clear of its buildings: the compactor locks its level at
        // the first thump, so on a slope that level would sit above most of the pad.
        GPatch = OnGround(C, FVector(-3600, -1700, 0));
        // Patch and pad lie 260 cm apart along Y, and each gets its own ground height, which later
        // serves as the reference for its roughness.
        GPad = OnGround(C, FVector(GPatch.X, GPatch.Y + 260, 0));
        Teleport(Character, GPatch + FVector(-140, 0, 100));
        UZorvToolDef* Shovel = C.Registry->FindTool("Shovel");
        UZorvToolDef* Rake = C.Registry->FindTool("GardenRake");
        UZorvToolDef* Landscape = C.Registry->FindTool("LandscapeRake");
        UZorvToolDef* Compactor = C.Registry->FindTool("PlateCompactor");
        if (Inventory)
        {
            // Shovel, rake and compactor go into slots 0, 2 and 3, and the later steps select them
            // by these numbers. Slot 1 is left for the buckets that MakeFilledBucket puts there,
            // so no tool is overwritten.
            Inventory->SetSlot(0, FZorvItemInstance::MakeTool(Shovel));
            Inventory->SetSlot(2, FZorvItemInstance::MakeTool(Rake));
            Inventory->SetSlot(3, FZorvItemInstance::MakeTool(Compactor));
            Inventory->SetActiveSlot(0);
            Inventory->MarkChanged();
        }
        // The landscape rake is only looked up here; it never goes into a slot or gets used.
        Runner.Check(Rake && Landscape && Compactor, "garden rake, landscape rake and plate compactor are in the catalog data");
        Runner.Check(Rake && Compactor && HeldMeshHas(Rake, "SM_GardenRake") && HeldMeshHas(Compactor, "SM_PlateCompactor") &&
                         Rake->ToolClass == EZorvToolClass::Rake && Compactor->ToolClass == EZorvToolClass::Compactor &&
                         Compactor->BatteryCapacityWh > 0.f,
                     "rake / compactor data: tool classes, held meshes, the compactor's battery");
        Runner.NextStep();
        return;
    }
    // Active() returns a reference, so the fallback for a missing inventory must outlive the call;
    // a temporary would leave the reference dangling.
    static const FZorvItemInstance NoItem;
    const auto Active = [&]() -> const FZorvItemInstance& { return Inventory ? Inventory->GetActiveItem() : NoItem; };
    switch (Runner.Step)
    {
    case 1:
        AtEach(Runner, 0.6f, 0.2f, 15, [&](int32) {
            const double Angle = GBites.GetFraction() * UE_DOUBLE_TWO_PI;
            // The square root spreads the bites evenly over the disc's area; a plain fraction
            // would crowd them at the centre. A fraction of 0.25 gives 25 cm, and the circle of
            // that radius holds just a quarter of the 50 cm disc.
            const double Radius = std::sqrt(GBites.GetFraction()) * 50.0;
            const float Reach = Active().Tool ? Active().Tool->RangeCm : 260.f;
            // Z stays at the original ground height while the holes deepen, so each bite is aimed
            // at where the surface was at the start.
            const FVector Point = GPatch + FVector(std::cos(Angle) * Radius, std::sin(Angle) * Radius, 0);
            GBitesInReach += ShovelBite(C, Point, Reach) ? 1 : 0;
        });
        if (Runner.AtTime(4.2f))
        {
            // The last bite falls at 3.4 s. Its spoil is cleared before the patch is measured and
            // raked, so that loose piles do not lie on the ground under test.
            const int32 Cleared = ClearPilesNear(C.World, GPatch);
            UE_LOG(LogZorvane, Display, "AUTOTEST groundwork: %d bites in reach left %d piles of spoil (cleared)", GBitesInReach, Cleared);
            Runner.Check(GBitesInReach == 15, Str::Printf("all 15 shovel bites were in reach (%d)", GBitesInReach));
        }
        if (Runner.PastTime(4.5f))
        {
            Runner.NextStep();
        }
        break;
    case 2:
        if (C.bFirstTickOfStep)
        {
            AimAt(Character, GPatch);
        }
        if (Runner.AtTime(1.5f))
        {
            // Measured with the same centre, size and reference height as after the raking, or the
            // two figures could not be compared.
            GRoughDug = ZorvAutoTest::GroundRoughness(C.World, C.Terrain, &Character, GPatch, 50.f, GPatch.Z);
            UE_LOG(LogZorvane, Display, "AUTOTEST groundwork: dug patch roughness %.1f cm", GRoughDug);
            Runner.Check(GRoughDug > 2.0f, Str::Printf("15 shovel bites leave a sloppy patch (roughness %.1f cm)", GRoughDug));
        }
        if (Runner.AtTime(2.0f))
        {
            Runner.Shot("1_sloppy");
        }
        if (Runner.AtTime(2.3f))
        {
            // Switched half a second before the prompt is read, with the view still on the patch
            // from this step's first tick.
            SelectSlot(Character, 2);
        }
        if (Runner.AtTime(2.8f))
        {
            const FString Prompt = PromptOf(Character);
            UE_LOG(LogZorvane, Display, "AUTOTEST groundwork: rake aim prompt: %s", Prompt.c_str());
            Runner.Check(Str::Contains(Prompt, "[LMB] Rake", ESearchCase::IgnoreCase),
                         Str::Printf("the aim prompt says what the rake will do (\"%s\")", Prompt.c_str()));
        }
        if (Runner.AtTime(3.1f))
        {
            Runner.Shot("2_rake_hint");
        }
        if (Runner.PastTime(3.3f))
        {
            Runner.NextStep();
        }
        break;
    case 3:
        AtEach(Runner, 0.2f, 0.45f, 12, [&](int32 I) {
            // A grid of four rows by three columns around the patch centre. I / 3 is a
            // whole-number division, so the rows lie at -33, -11, 11 and 33 cm and the columns at
            // -30, 0 and 30. Pull 7 has row 2 and column 1, which gives (11, 0).
            const FVector Point = GPatch + FVector((I / 3 - 1.5) * 22.0, (I % 3 - 1) * 30.0, 0);
            const FVector Dir = AimAt(Character, Point);
            Character.SwingPhase = 1.0f;
            GLitresMoved += Character.DoGroundwork(ZorvAutoTest::EyePoint(&Character), Dir, false);
        });
        // The twelfth pull comes at 0.2 + 11 x 0.45 = 5.15 s, so leaving earlier would cut the
        // raking short.
        if (Runner.PastTime(5.8f))
        {
            Runner.NextStep();
        }
        break;
    case 4:
        if (Runner.AtTime(1.5f))
        {
            GRoughRaked = ZorvAutoTest::GroundRoughness(C.World, C.Terrain, &Character, GPatch, 50.f, GPatch.Z);
            UE_LOG(LogZorvane, Display, "AUTOTEST groundwork: raked roughness %.1f -> %.1f cm, %.0f L moved in 12 pulls", GRoughDug, GRoughRaked,
                   GLitresMoved);
            AimAt(Character, GPatch);
            Runner.Check(GLitresMoved > 10.0, Str::Printf("twelve rake pulls moved earth (%.0f L cut + filled)", GLitresMoved));
            // Strictly more than half: from 6.0 cm, 2.9 passes and 3.0 does not.
            Runner.Check(GRoughDug * 0.5f > GRoughRaked,
                         Str::Printf("raking cuts the roughness by more than half (%.1f -> %.1f cm)", GRoughDug, GRoughRaked));
        }
        if (Runner.AtTime(2.0f))
        {
            Runner.Shot("3_raked");
        }
        if (Runner.AtTime(2.2f))
        {
            // Holds the swing at one phase so that the picture shows the rake in mid-pull; it is
            // set back to -1 once the picture is taken.
            Character.ForcedSwingPhase = 0.45f;
        }
        if (Runner.AtTime(2.6f))
        {
            Runner.Shot("4_rake_fp_pull");
        }
        if (Runner.AtTime(2.9f))
        {
            Character.ForcedSwingPhase = -1.0f;
        }
        if (Runner.PastTime(3.0f))
        {
            Teleport(Character, GPad + FVector(-210, 0, 100));
            Runner.NextStep();
        }
        break;
    case 5:
        AtEach(Runner, 0.4f, 0.4f, 6, [&](int32) {
            MakeFilledBucket(Character, *C.Registry);
            // The height is probed anew for each bucket, so the aim rises with the mound. The
            // point lies 10 cm off the centre on both axes, which makes the heap lopsided.
            PackAt(Character, FVector(GPad.X + 10, GPad.Y - 10, GroundUnder(C, GPad)));
        });
        AtEach(Runner, 3.0f, 0.3f, 2, [&](int32 J) {
            // The last filled bucket is still the active item, so the shovel must be selected
            // again before it can bite.
            SelectSlot(Character, 0);
            // One hole on either side, at Y -38 and +38. The reach is a set 400 cm here instead of
            // the tool's own range.
            ShovelBite(C, GPad + FVector(-35, J == 0 ? -38 : 38, 0), 400.f);
        });
        if (Runner.AtTime(3.8f))
        {
            // Clears the shovel's spoil before the pad is measured and the piles are counted, so
            // that it is not taken for the compactor's chunks.
            ClearPilesNear(C.World, GPad);
            SelectSlot(Character, 3);
        }
        if (Runner.AtTime(5.2f))
        {
            // Measured against the old ground height, so the mound's height counts along with its
            // unevenness.
            GRoughMound = ZorvAutoTest::GroundRoughness(C.World, C.Terrain, &Character, GPad, 40.f, GPad.Z);
            UE_LOG(LogZorvane, Display, "AUTOTEST groundwork: mound + holes, pad roughness %.1f cm (top %.0f cm above the old ground)", GRoughMound,
                   GroundUnder(C, GPad) - GPad.Z);
            AimAt(Character, GPad);
            const FString Prompt = PromptOf(Character);
            UE_LOG(LogZorvane, Display, "AUTOTEST groundwork: compactor aim prompt: %s", Prompt.c_str());
            Runner.Check(Str::Contains(Prompt, "Thump", ESearchCase::IgnoreCase),
                         Str::Printf("the aim prompt says what the compactor will do (\"%s\")", Prompt.c_str()));
        }
        if (Runner.AtTime(5.6f))
        {
            Runner.Shot("5_mound");
        }
        if (Runner.PastTime(5.8f))
        {
            // Counted after the clearing and before the first thump. The count reaches 400 cm
            // while the clearing reaches only 300, so piles in the ring between them may remain
            // and have to be subtracted later.
            GBasePiles = ZorvAutoTest::CountPilesNear(C.World, GPad, 400.f);
            Runner.NextStep();
        }
        break;
    case 6:
        // Sixteen thumps from 0.2 to 5.0 s. The first fixes the level, and the others work the
        // mound down around the pad's centre.
        AtEach(Runner, 0.2f, 0.32f, 16, [&](int32 I) {
            FVector Point;
            if (I == 0)
            {
                // Aimed 75 cm out from the centre, away from where the buckets and bites were
                // aimed. Starting on top of the mound would take the level from the heap instead
                // of the ground beside it.
                Point = GPad + FVector(-75, 0, 0);
                GPadLevel = GroundUnder(C, Point);
                Point.Z = GPadLevel;
            }
            else
            {
                // Sine and cosine run at different rates, so the thumps wander within 12 cm of the
                // centre on each axis instead of hitting one spot; thump 1 lands at about (11.9,
                // 5.4). The height is probed each time, since the surface changes under the plate.
                Point = OnGround(C, GPad + FVector(12.0 * std::sin(1.7 * I), 12.0 * std::cos(1.1 * I), 0));
            }
            const FVector Dir = AimAt(Character, Point);
            Character.SwingPhase = 1.0f;
            // Lasts 0.4 s, longer than the 0.32 s gap, so the rumble does not break off between
            // thumps.
            Character.CompactRumbleUntil = C.World->GetTimeSeconds() + 0.4;
            FZorvOpResult Result;
            // Only the first thump passes true, the one at which the level is locked; passing true
            // again would take a new level partway through the work. Result is new for each thump,
            // so its litres are added once.
            GLitresMoved += Character.DoGroundwork(ZorvAutoTest::EyePoint(&Character), Dir, I == 0, &Result);
            // The thump's shaved-off surplus is what falls beside the pad as chunks.
            GChunkLitres += Result.TotalLitres;
            if (I == 0)
            {
                UE_LOG(LogZorvane, Display, "AUTOTEST groundwork: level locked at z %.1f (plane %.1f local)", GPadLevel, Character.CompactHeight);
            }
        });
        if (Runner.AtTime(3.0f))
        {
            // Set while the thumping still goes on, so the picture at 3.1 s shows the compactor at
            // a chosen phase; it returns to -1 at 3.3 s.
            Character.ForcedSwingPhase = 0.92f;
        }
        if (Runner.AtTime(3.1f))
        {
            Runner.Shot("6_compactor_fp");
        }
        if (Runner.AtTime(3.3f))
        {
            Character.ForcedSwingPhase = -1.0f;
        }
        if (Runner.PastTime(5.6f))
        {
            Runner.NextStep();
        }
        break;
    case 7:
        if (Runner.AtTime(1.5f))
        {
            float Worst = 0.f;
            // The reference is the locked level, not the old ground height, since the pad should
            // be flat at the height the first thump chose.
            const float PadRough = ZorvAutoTest::GroundRoughness(C.World, C.Terrain, &Character, GPad, 35.f, GPadLevel, &Worst);
            const int32 NewPiles = ZorvAutoTest::CountPilesNear(C.World, GPad, 400.f) - GBasePiles;
            UE_LOG(LogZorvane, Display,
                   "AUTOTEST groundwork: pad roughness %.1f -> %.1f cm, worst %.1f cm off the locked level, %.0f L shaved off into %d new piles",
                   GRoughMound, PadRough, Worst, GChunkLitres, NewPiles);
            // Moved only after the measuring, to a place from which the closing pictures look at
            // the pad and then at the patch.
            Teleport(Character, GPad + FVector(-260, -180, 120));
            // Judged by the single worst deviation, not by the roughness: one bump of 5 cm fails
            // the pad even if the rest is flat.
            Runner.Check(Worst <= 4.0f, Str::Printf("the compacted pad is level within a few cm (worst %.1f cm off the locked level, roughness %.1f cm)",
                                                    Worst, PadRough));
            // Needs both signs of the surplus: litres reported by the thumps and at least one more
            // pile than before. With 2 piles at the start and 3 now, the difference of 1 is
            // enough.
            Runner.Check(GChunkLitres > 5.0 && NewPiles >= 1,
                         Str::Printf("the excess cut came out as chunks (%.0f L, %d piles)", GChunkLitres, NewPiles));
            const UZorvToolDef* Compactor = C.Registry->FindTool("PlateCompactor");
            // Active() is still the compactor, as slot 3 has been selected since before the
            // thumping, so its remaining charge can be held against the catalog's capacity.
            Runner.Check(Compactor && Compactor->BatteryCapacityWh > Active().ChargeWh, "thumping used compactor battery");
        }
        if (Runner.AtTime(1.7f))
        {
            AimAt(Character, GPad);
        }
        if (Runner.AtTime(2.2f))
        {
            Runner.Shot("7_compacted");
        }
        if (Runner.AtTime(2.4f))
        {
            AimAt(Character, GPatch);
        }
        if (Runner.AtTime(2.8f))
        {
            Runner.Shot("8_raked_and_pad");
        }
        if (Runner.PastTime(3.2f))
        {
            // Ends the scenario only after the last picture, taken at 2.8 s.
            Runner.Finish();
        }
        break;
    default: break;
    }
}
} // namespace ZorvScenarios
