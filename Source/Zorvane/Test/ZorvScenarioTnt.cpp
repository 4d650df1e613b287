// "tnt": blasting from end to end on a fresh site. Step 0 digs three pits (A for the thrown
// stick, B with a wall for the shaped charge, C with a floor for the sinking round), puts a
// blasting box between B and C and a crewmate, Dave, on standby, and checks the explosives in
// the catalog. Step 1 lights a stick in hand and throws it into pit A; step 2 holds a lit stick
// until it goes off in the hand; step 3 sticks a shaped charge to pit B's wall and fires it from
// the box; step 4 sets a sinking round on pit C's floor and fires it from the box.
// Step 5 has Dave grab the player's thrown stick and return it to sender; step 6 tries the
// slapstick modes Off and Friendly on Dave and the bundle against the stick; step 7 checks the
// awards, the work order "Q42" and the incidents filed, and finishes.

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/Components/TextRenderComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Blasting/ZorvBlast.h"
#include "Zorvane/Blasting/ZorvBlastRequest.h"
#include "Zorvane/Blasting/ZorvBlasterComponent.h"
#include "Zorvane/Blasting/ZorvExplosive.h"
#include "Zorvane/Building/ZorvBlastingBox.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Data/ZorvWorkOrderDef.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestQueries.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvOp.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <cmath>

namespace ZorvAutoTestTnt
{
// Traces straight down from 3000 to -3000 cm, looking past workers so that nobody standing there
// is taken for ground. A miss gives height 0 at the same X and Y. Over a dug pit it finds the pit
// floor, not the old surface.
FVector GroundPoint(const UWorld* World, double X, double Y)
{
    FHitResult Hit;
    const FCollisionQueryParams Params = ZorvBlast::QueryIgnoringWorkers(World, FName("TntGround"), nullptr);
    if (World && World->LineTraceSingleByChannel(Hit, FVector(X, Y, 3000), FVector(X, Y, -3000), ECC_WorldStatic, Params))
    {
        return Hit.ImpactPoint;
    }
    return FVector(X, Y, 0);
}

// Point is where the feet go; the 95 cm lifts the actor's own position above it. The velocity is
// cleared so that a fall or a knock from before the move does not carry the character away from
// the new spot.
void PlaceCharacter(AZorvCharacter* Character, const FVector& Point, double Yaw)
{
    if (!Character)
    {
        return;
    }
    Character->SetActorLocationAndRotation(Point + FVector(0, 0, 95), FRotator(0, Yaw, 0), false, nullptr, ETeleportType::TeleportPhysics);
    if (UCharacterMovementComponent* Movement = Character->GetCharacterMovement())
    {
        Movement->Velocity = FVector::ZeroVector;
    }
}

// Centre is in world space, and HalfExtents reach from it to each side, so 150 makes a box 300 cm
// across. Without a terrain, or without authority over it, nothing is dug and the caller is not
// told.
void CarveBox(AZorvTerrainActor* Terrain, const FVector& Centre, const FVector& HalfExtents)
{
    if (!Terrain || !Terrain->HasAuthority())
    {
        return;
    }
    FZorvOp Op;
    Op.Mode = EZorvOpMode::Subtract;
    Op.Shape = EZorvOpShape::Box;
    Op.Radius = 30.f;
    Op.HalfExtents = HalfExtents;
    Op.Yaw = 0;
    Op.NoiseCm = 0;
    Op.Strength = 999.f;
    Op.Power = 999.f;
    Op.Tier = 9;
    Op.ToolClass = 3;
    for (uint8& Q : Op.AffinityQ)
    {
        Q = 100;
    }
    Op.FillMaterial = 1;
    Op.MaxLitres = 0.f;
    // The operation wants its centre in the terrain's own space. A world position would dig in the
    // wrong place as soon as the terrain actor is moved or turned.
    Op.Center = Terrain->GetActorTransform().InverseTransformPosition(Centre);
    Terrain->ApplyOpAuthority(Op);
}

// The scenario's own names for the harness's queries.
AZorvExplosive* FindLitCharge(const UWorld* World) { return static_cast<AZorvExplosive*>(ZorvAutoTest::FirstLitCharge(World)); }

int32 CountPiles(const UWorld* World) { return ZorvAutoTest::CountPiles(World); }

bool HasUnlock(const AZorvGameState* GameState, const char* Key) { return ZorvAutoTest::HasFlag(GameState, FName(Key)); }

// A stack of Count charges of the tool in the player's hotbar slot 3, made the active slot.
void GiveChargeStack(const UZorvContentRegistry* Registry, AZorvCharacter* Player, const char* ToolId, int32 Count)
{
    ZorvAutoTest::LoadCharges(Registry, Player, FName(ToolId), Count);
}

// Distance from From to the terrain along the line, or -1 when no terrain is met. Other actors in
// the way are skipped one by one, with at most eight traces in all. Callers must treat -1 as a
// miss and not as a very short distance.
float ProbeDistance(const UWorld* World, const FVector& From, const FVector& To)
{
    const AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    if (!World || !Terrain)
    {
        return -1.f;
    }
    FCollisionQueryParams Params = ZorvBlast::QueryIgnoringWorkers(World, FName("TntProbe"), nullptr);
    for (int32 I = 0; I < 8; ++I)
    {
        FHitResult Hit;
        if (!World->LineTraceSingleByChannel(Hit, From, To, ECC_WorldStatic, Params))
        {
            return -1.f;
        }
        if (Hit.GetActor() == Terrain)
        {
            return float(FVector::Dist(From, Hit.ImpactPoint));
        }
        if (const AActor* Other = Hit.GetActor())
        {
            // Once this actor is ignored, the next trace starts again from the same point and
            // reaches what lies behind it, so a cable, a pile or a charge does not hide the rock.
            Params.AddIgnoredActor(uint64(Other->GetUniqueID()) + 1);
        }
    }
    return -1.f;
}

// Sets the tool off at once, with no fuse and no charge actor, and returns the rock it removed as
// the growth of the site's running total: 12.0 before and 12.4 after gives 0.4 m3. The result
// holds only what is counted before Detonate returns, and is 0 without a game state.
float DetonateAt(AZorvCharacter* Player, const AZorvGameState* GameState, const UZorvContentRegistry* Registry, const FVector& Point,
                 const char* ToolId)
{
    FZorvBlastRequest Request;
    Request.Tool = Registry ? Registry->FindTool(FName(ToolId)) : nullptr;
    Request.Location = Point;
    Request.Instigator = Player;
    Request.LitBy = Player;
    const float Before = GameState ? GameState->TotalExcavatedM3 : 0.f;
    ZorvBlast::Detonate(Player, Request);
    return (GameState ? GameState->TotalExcavatedM3 : 0.f) - Before;
}
} // namespace ZorvAutoTestTnt

namespace
{
using namespace ZorvAutoTestTnt;

// Kept for the whole run.
FVector GA = FVector::ZeroVector;
// GA, GB and GC are the ground points at the pit centres, measured before the digging. They stay
// at surface height for the rest of the run, and the steps place people and judge depths from
// them.
FVector GB = FVector::ZeroVector;
FVector GC = FVector::ZeroVector;
// GBF and GCF are the floor centres of pits B and C, 250 cm under their ground points.
FVector GBF = FVector::ZeroVector;
FVector GCF = FVector::ZeroVector;
TWeakObjectPtr<AZorvBlastingBox> GBox;
// Weak on purpose: the pointer turns invalid when the charge actor is destroyed, and the steps
// read that as the charge having gone off. Steps that throw or set a charge clear it first.
TWeakObjectPtr<AZorvExplosive> GTracked;
TWeakObjectPtr<AZorvCharacter> GDave;
// Last position seen while the stick still existed. The crater check needs it after the actor is
// gone.
FVector GStickPos = FVector::ZeroVector;
FVector GShapedPos = FVector::ZeroVector;
// World time of the expected bang; 0 means none is expected, and PassesBang then stays false.
// Steps 1, 3 and 4 clear it on their first tick.
double GBangTime = 0.0;
double GLitTime = 0.0;
float GVolumeAtStart = 0.f;
// Rock dug by the single stick in step 6, kept so that the bundle can be compared with it later in
// the same step.
float GStickCrater = 0.f;
int32 GPilesAtStart = 0;
// Step time at which the player was first seen knocked down, or -1 while that has not happened.
// GGotUpTime is its counterpart for getting up, with 0 for not yet. Steps 2 and 5 reset both,
// since step time starts afresh.
float GKnockTime = -1.f;
double GGotUpTime = 0.0;
int32 GIncidentsAtStart = 0;

// The primary button goes down at PressAt and up at ReleaseAt.
void ClickPrimary(const AZorvAutoTest& Runner, AZorvCharacter& Player, float PressAt, float ReleaseAt)
{
    if (Runner.AtTime(PressAt))
    {
        Player.OnPrimaryStarted();
    }
    if (Runner.AtTime(ReleaseAt))
    {
        Player.OnPrimaryCompleted();
    }
}

FString VectorText(const FVector& V) { return Str::Printf("X=%3.3f Y=%3.3f Z=%3.3f", V.X, V.Y, V.Z); }

double Horizontal(const FVector& A, const FVector& B) { return FVector::Dist2D(A, B); }

// A stack of charges keeps its count in the slot's Durability, so a stack of 3 with one stick lit
// reads 2. No inventory reads as 0.
int32 SlotCount(const AZorvCharacter& Character)
{
    return Character.Inventory ? Character.Inventory->GetSlot(3).Durability : 0;
}

bool PassesBang(const FZorvScenarioContext& C, double Offset)
{
    const double Now = C.World->GetTimeSeconds();
    const double At = GBangTime + Offset;
    return GBangTime > 0.0 && Now > At && Now - C.Runner.LastDeltaSeconds <= At;
}

void ShootAtBang(FZorvScenarioContext& C, double Offset, const char* Shot)
{
    if (PassesBang(C, Offset))
    {
        C.Runner.Shot(Shot);
    }
}

// The world time the tracked charge goes off at (its fuse end, or the box's firing time).
double BangTimeOf(const UWorld* World, const AZorvExplosive* Charge, double DueAt)
{
    // DueAt is on the server's clock, so only the time left is carried over to world time. Server
    // time 130.0, due at 133.5 and world time 52.0 give a bang at 55.5. A missing charge gives 0,
    // which means no bang.
    return Charge ? World->GetTimeSeconds() + (DueAt - ZorvBlast::ServerSeconds(World)) : 0.0;
}

// Does the whole set-up in one tick, once everything it needs is there. The positions, the box and
// Dave stored here are used by the later steps, which do not build them again.
void StepSetUp(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    // Later steps use the registry and the game state without testing them, so the run must not
    // leave step 0 until both exist.
    if (!Runner.PastTime(4.0f) || !C.IsTerrainReady() || !C.Registry || !C.GameState)
    {
        return;
    }
    UWorld* World = C.World;
    // All three ground points are taken before any carving; a trace after it would return the pit
    // floor and shift the heights derived from it.
    GA = GroundPoint(World, -1200, 3200);
    GB = GroundPoint(World, -1200, 4800);
    GC = GroundPoint(World, -1200, 6200);
    // Centre and half height set the depth: -25 and 125 make pit A reach from 150 cm below the
    // ground to 100 above it, while -75 and 175 take B and C down to 250. The part above ground
    // clears bumps at the rim.
    CarveBox(C.Terrain, GA + FVector(0, 0, -25), FVector(150, 150, 125));
    CarveBox(C.Terrain, GB + FVector(0, 0, -75), FVector(200, 200, 175));
    CarveBox(C.Terrain, GC + FVector(0, 0, -75), FVector(200, 200, 175));
    GBF = GB - FVector(0, 0, 250);
    GCF = GC - FVector(0, 0, 250);
    const FVector BoxPoint = GroundPoint(World, GB.X - 700, (GB.Y + GC.Y) / 2);
    if (UZorvToolDef* Kit = C.Registry->FindTool(FName("BlastingBox")))
    {
        const FTransform At(BoxPoint);
        // Spawning is deferred so that the tool and the just-placed mark are on the box before
        // FinishSpawning completes it.
        if (AZorvBlastingBox* Box = World->SpawnActorDeferred<AZorvBlastingBox>(AZorvBlastingBox::StaticClass(), At, nullptr, nullptr,
                                                                                  ESpawnActorCollisionHandlingMethod::AlwaysSpawn))
        {
            Box->SourceTool = Kit;
            Box->bJustPlaced = true;
            Box->FinishSpawning(At);
            GBox = Box;
        }
    }
    FActorSpawnParameters Params;
    // Without this override an overlap at the spawn point could refuse Dave, and step 5 has no one
    // else to return the stick.
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    AZorvCharacter* Dave = World->SpawnActor<AZorvCharacter>(AZorvCharacter::StaticClass(), GroundPoint(World, GA.X - 80, GA.Y - 1500) + FVector(0, 0, 95),
                                                             FRotator(0, 180, 0), Params);
    if (Dave)
    {
        // The engine's character movement runs without a controller as it is.
        if (Dave->NameTag)
        {
            Dave->NameTag->SetText(FText::FromString("Dave\nEMP-0000"));
        }
        GDave = Dave;
    }
    // Baseline for step 7, so incidents filed before this scenario are not counted as its own.
    GIncidentsAtStart = C.GameState->Incidents;
    UE_LOG(LogZorvane, Display, "AUTOTEST tnt: ground pit A %.0f, pit B %.0f, box %.0f", GA.Z, GB.Z, BoxPoint.Z);
    int32 Listed = 0;
    FString Family;
    for (const char* Id : {"Dynamite", "DynamiteBundle", "ShapedCharge", "SinkingRound", "BlastingBox"})
    {
        // A missing definition and one that is kept out of the catalog both leave Listed short of
        // 5. The log text then shows which ones were found.
        if (const UZorvToolDef* Tool = C.Registry->FindTool(FName(Id)); Tool && Tool->bInCatalog)
        {
            ++Listed;
            Family += Str::Printf("%s $%lld, ", Tool->DisplayName.ToString().c_str(), static_cast<long long>(Tool->PriceCents / 100));
        }
    }
    Runner.Check(Listed == 5, Str::Printf("TNT family in the catalog: %s", Family.c_str()));
    const UZorvToolDef* Old = C.Registry->FindTool(FName("Charge"));
    // Both halves matter: the old tool must still be found by its id, and it must not be offered
    // for sale.
    Runner.Check(Old && !Old->bInCatalog, "the old Mining Charge left the catalog (kept for saves)");
    Runner.Check(GBox.IsValid() && GDave.IsValid(), "pits dug, blasting box placed, Dave on standby");
    Runner.NextStep();
}

void StepThrow(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter& Player = *C.Character;
    UZorvBlasterComponent* Blaster = Player.Blaster.Get();
    if (C.bFirstTickOfStep)
    {
        PlaceCharacter(&Player, GroundPoint(C.World, GA.X - 400, GA.Y), 0);
        GiveChargeStack(C.Registry, &Player, "Dynamite", 3);
        Player.Sack.clear();
        GVolumeAtStart = C.GameState->TotalExcavatedM3;
        GStickPos = FVector::ZeroVector;
        GTracked = nullptr;
        GBangTime = 0.0;
    }
    // Keeps the aim on the pit floor until the throw. From 2.0 to 6.2 s the call further down
    // replaces it in the same tick, for as long as the stick exists.
    AZorvAutoTest::LookAt(&Player, GA + FVector(30, 0, -150));
    ClickPrimary(Runner, Player, 1.0f, 1.15f);
    if (Runner.AtTime(1.4f))
    {
        GLitTime = C.World->GetTimeSeconds();
        const float Left = Blaster ? Blaster->GetHeldSecondsLeft() : 0.f;
        // Read 0.4 s after the press, so a 4 s fuse shows roughly 3.6 s left. The stack must have
        // gone from 3 to 2: the lit stick leaves it when lit, not when thrown.
        Runner.Check(Blaster && Blaster->HasLitCharge() && SlotCount(Player) == 2 && Left > 3.0f && Left <= 4.0f,
                     Str::Printf("LMB lights a stick in hand (%.1f s of fuse; %d left in the stack)", Left, SlotCount(Player)));
        FString Hud;
        FLinearColor Colour;
        const bool bLine = Blaster && Blaster->GetHudText(Hud, Colour);
        Runner.Check(bLine && Str::StartsWith(Hud, "LIT", ESearchCase::IgnoreCase), Str::Printf("HUD shows the fuse: \"%s\"", Hud.c_str()));
        if (Blaster && Blaster->HasLitCharge())
        {
            // The fuse end is on the server's clock and is turned into world time here. The same
            // fuse goes on burning after the throw, so this stays the bang time while the stick
            // flies.
            GBangTime = C.World->GetTimeSeconds() + (Blaster->HeldFuseEndsAt - ZorvBlast::ServerSeconds(C.World));
        }
    }
    if (Runner.AtTime(1.65f))
    {
        Runner.Shot("01_lit_in_hand");
    }
    if (Runner.AtTime(1.9f))
    {
        Player.OnThrowPressed();
    }
    if (Runner.AtTime(2.0f))
    {
        Player.OnThrowReleased();
        // Counted at the throw, well before the bang, so that the later difference is the rubble
        // this blast left.
        GPilesAtStart = CountPiles(C.World);
        AZorvExplosive* Lit = FindLitCharge(C.World);
        GTracked = Lit;
        Runner.Check(Lit && Blaster && !Blaster->HasLitCharge() && Lit->LitBy.Get() == &Player, "Q throws the lit stick (it keeps burning in flight)");
    }
    if (AZorvExplosive* Stick = GTracked.Get())
    {
        // Followed for as long as the actor lives, which leaves the resting place in GStickPos
        // when it goes off.
        GStickPos = Stick->GetActorLocation();
        if (Runner.StepTime > 2.0f && Runner.StepTime < 6.2f)
        {
            AZorvAutoTest::LookAt(&Player, GStickPos);
        }
    }
    if (Runner.AtTime(3.4f))
    {
        const double Down = GA.Z - GStickPos.Z;
        // The pit is 150 cm deep and reaches 150 cm from its centre on each axis, so more than 100
        // cm down and less than 160 cm off on X and Y means inside it. A stick 140 cm down and 60
        // cm off passes.
        Runner.Check(Down > 100.0 && std::abs(GStickPos.X - GA.X) < 160.0 && std::abs(GStickPos.Y - GA.Y) < 160.0,
                     Str::Printf("the stick landed in the pit (%.0f cm down, %.0f cm from its centre)", Down, Horizontal(GA, GStickPos)));
        // On X this stands the player 65 cm outside the rim: close enough to see the stick in the
        // pit, while the check at 6.2 s still expects them to be on their feet.
        PlaceCharacter(&Player, GroundPoint(C.World, GA.X - 215, GA.Y - 40), 0);
    }
    if (Runner.AtTime(3.8f))
    {
        Runner.Shot("02_stick_in_pit");
    }
    ShootAtBang(C, 0.06, "02b_bang");
    if (Runner.AtTime(6.2f))
    {
        const float Crater = C.GameState->TotalExcavatedM3 - GVolumeAtStart;
        const int32 NewPiles = CountPiles(C.World) - GPilesAtStart;
        // Three signs together: the charge actor is gone, the site's total has grown since the
        // step began, and the rock 30 cm under the resting place is now air. The volume alone
        // would not show where the hole is.
        Runner.Check(!GTracked.IsValid() && Crater > 0.15f && C.Terrain && !C.Terrain->IsSolidAt(GStickPos - FVector(0, 0, 30)),
                     Str::Printf("~4 s later it blew a crater in the pit floor (%.2f m3; 30 cm under where it lay is air)", Crater));
        Runner.Check(NewPiles >= 1, Str::Printf("the blast left rubble piles (%d new)", NewPiles));
        Runner.Check(!Player.Knock.bDown, "the thrower, up at the rim, stayed on their feet");
        AZorvAutoTest::LookAt(&Player, GStickPos - FVector(0, 0, 20));
    }
    if (Runner.AtTime(6.6f))
    {
        Runner.Shot("03_crater");
    }
    if (Runner.PastTime(7.0f))
    {
        Runner.NextStep();
    }
}

// Lights a stick and does not throw it. The step then follows events and not fixed times: first
// the knock, then getting up, then half a second more. The 14 s limit records a failure and moves
// on, so a stick that does nothing cannot hold up the run.
void StepHeldTooLong(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter& Player = *C.Character;
    UZorvBlasterComponent* Blaster = Player.Blaster.Get();
    if (C.bFirstTickOfStep)
    {
        PlaceCharacter(&Player, GroundPoint(C.World, GA.X - 400, GA.Y - 700), 0);
        GKnockTime = -1.f;
        GGotUpTime = 0.0;
    }
    if (Runner.StepTime < 1.0f)
    {
        AZorvAutoTest::LookAt(&Player, Player.GetActorLocation() + FVector(300, 0, -60));
    }
    ClickPrimary(Runner, Player, 0.5f, 0.65f);
    if (Runner.AtTime(0.9f))
    {
        // Taken 0.4 s after the press, so the time measured at the bang comes out short by about
        // that much. A 4 s fuse reads as about 3.6 s, inside the 3.3 to 4.6 s allowed below.
        GLitTime = C.World->GetTimeSeconds();
        Runner.Check(Blaster && Blaster->HasLitCharge(), "lit a second stick, and kept holding it");
    }
    if (Runner.AtTime(3.2f))
    {
        Runner.Shot("04_holding_it");
    }
    // The negative start value lets this run once, on the first tick the player is seen down,
    // which keeps the measured time within a tick of the bang.
    if (GKnockTime < 0.f && Player.Knock.bDown)
    {
        GKnockTime = Runner.StepTime;
        const double After = C.World->GetTimeSeconds() - GLitTime;
        Runner.Check(After > 3.3 && After < 4.6 && Blaster && !Blaster->HasLitCharge(),
                     Str::Printf("held too long: it went off in the hand %.1f s after lighting, and the holder ragdolled", After));
        const FString Text = C.GameState->LastIncidentText;
        Runner.Check(HasUnlock(C.GameState, "Slap.HeldTooLong") && Str::Contains(Text, ZorvBlast::CrewName(&Player), ESearchCase::IgnoreCase),
                     Str::Printf("incident report #%d: \"%s\"", C.GameState->LastIncidentNumber, Text.c_str()));
    }
    // The moment is worked out from the knock, since the step cannot know beforehand when the
    // stick goes off. It still lies ahead when GKnockTime is set, so AtTime can catch it.
    if (GKnockTime >= 0.f && Runner.AtTime(GKnockTime + 0.7f))
    {
        Runner.Shot("05_held_too_long");
    }
    if (GKnockTime >= 0.f && GGotUpTime <= 0.0 && !Player.Knock.bDown)
    {
        GGotUpTime = Runner.StepTime;
        Runner.Check(Runner.StepTime - GKnockTime <= 6.6f, Str::Printf("holder got up after %.1f s", Runner.StepTime - GKnockTime));
    }
    if (GGotUpTime > 0.0 && Runner.StepTime > GGotUpTime + 0.5)
    {
        Runner.NextStep();
    }
    else if (GGotUpTime <= 0.0 && Runner.PastTime(14.0f))
    {
        // Covers both ways to get stuck: the stick did not knock the holder down, or the holder
        // did not get up again.
        Runner.Check(false, "held stick went off and the holder got up");
        Runner.NextStep();
    }
}

// The last charge of Kind in the world.
AZorvExplosive* LastChargeOf(const UWorld* World, EZorvChargeKind Kind)
{
    // Later matches overwrite earlier ones, so the last in iteration order wins. Steps 3 and 4 ask
    // for different kinds, which keeps them from picking up each other's charge.
    AZorvExplosive* Found = nullptr;
    for (AZorvExplosive* Charge : TActorRange<AZorvExplosive>(World))
    {
        if (Charge->GetChargeKind() == Kind)
        {
            Found = Charge;
        }
    }
    return Found;
}

// Fires the box with [E] as the player; the bang time follows the tracked charge.
void UseBox(FZorvScenarioContext& C)
{
    if (AZorvBlastingBox* Box = GBox.Get())
    {
        // Callers read the countdown, the armed count and the charge's firing time straight after
        // this, so the arming has to be complete when Interact returns.
        Box->Interact(C.Character);
    }
}

// Order matters here: the charge must be on the wall and wired before the box is used at 2.5 s,
// and the cut is measured at 8.6 s, after the countdown. The checks at 4.5 s show that the charge
// waited for the box.
void StepShaped(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter& Player = *C.Character;
    AZorvBlastingBox* Box = GBox.Get();
    // A point on the +Y wall of pit B, which lies 200 cm from the pit's centre, at 110 cm above
    // the floor. The later probes use its Y as the plane of the wall before the blast.
    const FVector W(GBF.X, GBF.Y + 200, GBF.Z + 110);
    if (C.bFirstTickOfStep)
    {
        // Stands 60 cm behind the pit's centre facing +Y, which puts the wall 260 cm ahead.
        PlaceCharacter(&Player, GBF + FVector(0, -60, 0), 90);
        GiveChargeStack(C.Registry, &Player, "ShapedCharge", 2);
        GTracked = nullptr;
        GBangTime = 0.0;
    }
    if (Runner.StepTime < 2.0f)
    {
        AZorvAutoTest::LookAt(&Player, W);
    }
    ClickPrimary(Runner, Player, 0.8f, 0.95f);
    if (Runner.AtTime(1.3f))
    {
        AZorvExplosive* Shaped = LastChargeOf(C.World, EZorvChargeKind::Shaped);
        GTracked = Shaped;
        GShapedPos = Shaped ? Shaped->GetActorLocation() : FVector::ZeroVector;
        // The wall faces back into the pit, so its normal must point along -Y. The charge must
        // also sit within 25 cm of the wall plane, and the stack must have gone from 2 to 1.
        Runner.Check(Shaped && Shaped->bPlaced && !Shaped->bLit && Shaped->PlacedNormal.Y < -0.8 && std::abs(GShapedPos.Y - W.Y) < 25.0 &&
                         SlotCount(Player) == 1,
                     Str::Printf("LMB sticks a shaped charge to the wall (normal %s, one left)", Shaped ? VectorText(Shaped->PlacedNormal).c_str() : "-"));
        Runner.Check(Shaped && Box && AZorvBlastingBox::FindFor(Shaped) == Box && Shaped->IsWireShown(),
                     "it is wired to the blasting box 7 m away (cable drawn)");
    }
    if (Runner.AtTime(1.6f))
    {
        Runner.Shot("06_shaped_on_wall");
    }
    if (Box && Runner.AtTime(2.0f))
    {
        PlaceCharacter(&Player, Box->GetActorLocation() + FVector(-110, -60, 0), 0);
    }
    if (Box && Runner.AtTime(2.5f))
    {
        UseBox(C);
        AZorvExplosive* Shaped = GTracked.Get();
        Runner.Check(Box->IsCountingDown() && Box->ArmedCount == 1 && Shaped && Shaped->FireAt > 0.0,
                     Str::Printf("E on the blasting box: siren and FIRE IN THE HOLE countdown (%d charge armed)", Box->ArmedCount));
        // The firing time exists only once the box has armed the charge, so the bang time cannot
        // be set when the charge is placed.
        GBangTime = Shaped ? BangTimeOf(C.World, Shaped, Shaped->FireAt) : 0.0;
    }
    if (Box && Runner.StepTime > 2.5f && Runner.StepTime < 4.6f)
    {
        AZorvAutoTest::LookAt(&Player, Box->GetActorLocation() + FVector(0, 0, 60));
    }
    if (Runner.AtTime(4.5f))
    {
        // Tests rock 60 cm inside the wall, a spot the cut is expected to remove. Solid now and
        // open later shows that the blast, and not the placing, made the hole.
        Runner.Check(GTracked.IsValid() && C.Terrain && C.Terrain->IsSolidAt(GShapedPos + FVector(0, 60, 0)),
                     Str::Printf("2 s into the countdown nothing has gone off yet (%.1f s left)", Box ? Box->GetSecondsToFire() : -1.f));
        Runner.Shot("07_countdown");
        PlaceCharacter(&Player, GroundPoint(C.World, GB.X - 60, GB.Y - 330), 90);
    }
    if (Runner.StepTime > 4.5f && Runner.StepTime < 8.6f)
    {
        AZorvAutoTest::LookAt(&Player, FVector(GBF.X, W.Y + 40, GBF.Z + 100));
    }
    ShootAtBang(C, 0.05, "07b_shaped_bang");
    if (Runner.AtTime(8.6f))
    {
        int32 FaceHits = 0, FaceProbes = 0, Flat = 0;
        double Lowest = 1.0e9, Highest = -1.0e9;
        for (double Dx : {-65.0, 0.0, 65.0})
        {
            for (double Dz : {30.0, 100.0, 170.0})
            {
                ++FaceProbes;
                // Probes start 100 cm in front of the old wall. An untouched wall reads 100, a
                // face moved back by 1 m reads 200, and 175 to 225 is accepted. Of the nine probes
                // one may miss, which allows for a rough edge.
                const float D = ProbeDistance(C.World, FVector(GBF.X + Dx, W.Y - 100, GBF.Z + Dz), FVector(GBF.X + Dx, W.Y + 300, GBF.Z + Dz));
                FaceHits += D > 175.f && D < 225.f ? 1 : 0;
            }
            // Looks straight down from 55 cm inside the cut, starting 150 cm above the pit floor.
            // A distance of 150 therefore means a cut floor level with the pit's.
            const float D = ProbeDistance(C.World, FVector(GBF.X + Dx, W.Y + 55, GBF.Z + 150), FVector(GBF.X + Dx, W.Y + 55, GBF.Z - 300));
            if (D > 0.f)
            {
                const double Floor = GBF.Z + 150 - D;
                Lowest = std::min(Lowest, Floor);
                Highest = std::max(Highest, Floor);
                Flat += std::abs(Floor - GBF.Z) < 20.0 ? 1 : 0;
            }
        }
        // Rock 222 cm above the floor shows that the cut stops near 2 m and did not open the wall
        // right to the top.
        const bool bRock = C.Terrain && C.Terrain->IsSolidAt(FVector(GBF.X, W.Y + 50, GBF.Z + 222));
        Runner.Check(!GTracked.IsValid() && FaceHits >= 8,
                     Str::Printf("the shaped charge cut 1 m straight into the wall (%d/%d probes found the new face 1 m back)", FaceHits, FaceProbes));
        // Flat must be 3, so all three floor probes have to hit. Without that, the starting values
        // of Lowest and Highest would give a large negative spread that passes the 15 cm limit.
        Runner.Check(Flat == 3 && Highest - Lowest < 15.0 && bRock,
                     Str::Printf("the cut is flat-bottomed and flush with the pit floor (%+.0f..%+.0f cm) and 2 m tall (rock above it)", Lowest - GBF.Z,
                                 Highest - GBF.Z));
    }
    if (Runner.StepTime > 8.6f)
    {
        AZorvAutoTest::LookAt(&Player, FVector(GBF.X, W.Y + 50, GBF.Z + 90));
    }
    if (Runner.AtTime(9.2f))
    {
        Runner.Shot("08_shaped_cut");
    }
    if (Runner.PastTime(9.4f))
    {
        Runner.NextStep();
    }
}

// Works like the shaped charge step, but on the floor of pit C and with a stack of one, so the
// hotbar slot must be empty afterwards. The player leaves the pit once the round is set, because
// the blast takes out the floor they stood on.
void StepRound(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter& Player = *C.Character;
    AZorvBlastingBox* Box = GBox.Get();
    if (C.bFirstTickOfStep)
    {
        PlaceCharacter(&Player, GCF + FVector(-120, -120, 0), 45);
        GiveChargeStack(C.Registry, &Player, "SinkingRound", 1);
        GTracked = nullptr;
        GBangTime = 0.0;
        GVolumeAtStart = C.GameState->TotalExcavatedM3;
    }
    if (Runner.StepTime < 1.3f)
    {
        AZorvAutoTest::LookAt(&Player, GCF + FVector(40, 40, 0));
    }
    ClickPrimary(Runner, Player, 0.8f, 0.95f);
    if (Runner.AtTime(1.3f))
    {
        AZorvExplosive* Round = LastChargeOf(C.World, EZorvChargeKind::Round);
        GTracked = Round;
        const double SizeX = Round ? Round->FootMax.X - Round->FootMin.X : 0.0;
        const double SizeY = Round ? Round->FootMax.Y - Round->FootMin.Y : 0.0;
        const int32 Holes = Round ? int32(Round->Holes.size()) : 0;
        // Pit C is 400 cm wide, so a footprint of 300 to 500 cm on both axes counts as wall to
        // wall while allowing for uneven rock.
        Runner.Check(Round && Holes == 9 && SizeX >= 300.0 && SizeX <= 500.0 && SizeY >= 300.0 && SizeY <= 500.0,
                     Str::Printf("one click set a 9-hole sinking round, wall to wall (%.1f x %.1f m, %d holes)", SizeX / 100.0, SizeY / 100.0, Holes));
        const bool bUsedUp = Player.Inventory && Player.Inventory->GetSlot(3).IsEmpty();
        Runner.Check(Round && Box && AZorvBlastingBox::FindFor(Round) == Box && Round->IsWireShown() && bUsedUp,
                     "the round is wired to the blasting box, and used up from the hotbar");
        PlaceCharacter(&Player, GroundPoint(C.World, GC.X - 300, GC.Y - 300), 45);
    }
    if (Runner.StepTime > 1.3f && Runner.StepTime < 2.2f)
    {
        AZorvAutoTest::LookAt(&Player, GCF + FVector(0, 0, 20));
    }
    if (Runner.AtTime(1.9f))
    {
        Runner.Shot("09_round_set");
    }
    if (Box && Runner.AtTime(2.2f))
    {
        PlaceCharacter(&Player, Box->GetActorLocation() + FVector(-110, -60, 0), 0);
    }
    if (Box && Runner.AtTime(2.6f))
    {
        UseBox(C);
        // One armed charge means the box found the round and nothing left over from step 3. It
        // also shows that the box can be fired a second time.
        Runner.Check(Box->IsCountingDown() && Box->ArmedCount == 1, "blasting box fired: countdown running for the round");
        AZorvExplosive* Round = GTracked.Get();
        GBangTime = Round ? BangTimeOf(C.World, Round, Round->FireAt) : 0.0;
    }
    if (Runner.AtTime(4.3f))
    {
        // Rock 60 cm below the floor, 1.7 s after the box was used, rules out a round that digs
        // when it is placed or when the countdown begins.
        Runner.Check(GTracked.IsValid() && C.Terrain && C.Terrain->IsSolidAt(GCF - FVector(0, 0, 60)),
                     "during the countdown the floor is still there (it waits for the box)");
        PlaceCharacter(&Player, GroundPoint(C.World, GC.X - 300, GC.Y - 520), 70);
    }
    if (Runner.StepTime > 4.3f && Runner.StepTime < 8.4f)
    {
        AZorvAutoTest::LookAt(&Player, GCF - FVector(0, 0, 60));
    }
    ShootAtBang(C, 0.05, "09b_round_bang");
    if (Runner.AtTime(8.4f))
    {
        int32 Hits = 0, Probes = 0;
        double Lowest = 1.0e9, Highest = -1.0e9;
        for (double Dx : {-150.0, -50.0, 50.0, 150.0})
        {
            for (double Dy : {-150.0, -50.0, 50.0, 150.0})
            {
                ++Probes;
                // Sixteen probes on a 4 by 4 grid, starting 60 cm under the old floor. A hit after
                // 138 cm puts the new floor at 60 + 138 = 198 cm down, the depth expected below,
                // with 20 cm allowed either way.
                const FVector From(GCF.X + Dx, GCF.Y + Dy, GCF.Z - 60);
                const float D = ProbeDistance(C.World, From, From - FVector(0, 0, 400));
                if (D >= 0.f)
                {
                    const double Floor = GCF.Z - 60 - D;
                    Lowest = std::min(Lowest, Floor);
                    Highest = std::max(Highest, Floor);
                    // A matching distance is not enough: the terrain must also be air at 130 cm
                    // down and rock at 250 cm, so that the hit is the real floor and not a thin
                    // shell.
                    const bool bOpen = C.Terrain && !C.Terrain->IsSolidAt(FVector(From.X, From.Y, GCF.Z - 130));
                    const bool bBelow = C.Terrain && C.Terrain->IsSolidAt(FVector(From.X, From.Y, GCF.Z - 250));
                    Hits += std::abs(Floor - (GCF.Z - 198)) < 20.0 && bOpen && bBelow ? 1 : 0;
                }
            }
        }
        const float Crater = C.GameState->TotalExcavatedM3 - GVolumeAtStart;
        const float Rounds = C.GameState->GetStat(FName("SinkingRounds"));
        // One of the 16 probes may fail. The spread covers all probes that hit, so a single deep
        // hole or high lump still fails the round.
        Runner.Check(!GTracked.IsValid() && Hits >= Probes - 1 && Highest - Lowest < 20.0,
                     Str::Printf("the round took a flat 2 m off the floor (%d/%d probes 2 m down, floor %.0f..%.0f cm; %.1f m3)", Hits, Probes,
                                 Lowest - GCF.Z, Highest - GCF.Z, Crater));
        Runner.Check(HasUnlock(C.GameState, "First.SinkingRound") && Rounds >= 1.f, Str::Printf("sinking rounds fired: %.0f (Q42 counts them)", Rounds));
        PlaceCharacter(&Player, GroundPoint(C.World, GC.X - 300, GC.Y - 300), 45);
    }
    if (Runner.StepTime > 8.4f)
    {
        AZorvAutoTest::LookAt(&Player, GCF - FVector(0, 0, 200));
    }
    if (Runner.AtTime(9.0f))
    {
        Runner.Shot("10_round_fired");
    }
    if (Runner.PastTime(9.2f))
    {
        Runner.NextStep();
    }
}
// Without a worker or a body this gives the world origin, so a distance measured from it means
// nothing in that case.
FVector HandOf(const AZorvCharacter* Worker)
{
    return Worker && Worker->Body ? Worker->Body->GetSocketLocation(FName("hand_r")) : FVector::ZeroVector;
}

// One stick passes through three hands: the player lights and throws it by 1.5 s, Dave picks it up
// at 2.6 s and throws it back at 3.3 s, all on the same fuse. As in step 2, the end follows the
// knock and the getting up, with a limit of 12 s.
void StepReturnToSender(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter& Player = *C.Character;
    AZorvCharacter* Dave = GDave.Get();
    if (C.bFirstTickOfStep)
    {
        GKnockTime = -1.f;
        GGotUpTime = 0.0;
        GTracked = nullptr;
        const FVector P = GroundPoint(C.World, GA.X - 400, GA.Y - 1500);
        PlaceCharacter(&Player, P, 0);
        if (Dave)
        {
            // Dave stands 320 cm in front of the player and faces them.
            PlaceCharacter(Dave, GroundPoint(C.World, P.X + 320, P.Y), 180);
        }
        GiveChargeStack(C.Registry, &Player, "Dynamite", 2);
    }
    if (Dave && Runner.StepTime < 1.6f)
    {
        // Aims at the ground 40 cm short of Dave's feet, so that the stick comes to rest near him.
        AZorvAutoTest::LookAt(&Player, Dave->GetActorLocation() - FVector(40, 0, 90));
    }
    ClickPrimary(Runner, Player, 0.8f, 0.95f);
    if (Runner.AtTime(1.4f))
    {
        Player.OnThrowPressed();
    }
    if (Runner.AtTime(1.5f))
    {
        Player.OnThrowReleased();
        GTracked = FindLitCharge(C.World);
    }
    if (Dave && Runner.AtTime(2.6f))
    {
        AZorvExplosive* Stick = GTracked.Get();
        const double Distance = Stick ? Horizontal(Dave->GetActorLocation(), Stick->GetActorLocation()) : -1.0;
        if (Stick)
        {
            // The grab goes through the charge's own Interact with Dave as the user, the call a
            // player's key would stand for.
            Stick->Interact(Dave);
        }
        UZorvBlasterComponent* Hands = Dave->Blaster.Get();
        // The stick must still name the player as the one who lit it while Dave holds it. Without
        // that the returned stick would count as Dave's own and not as the player's.
        Runner.Check(Hands && Hands->HasLitCharge() && Hands->HeldLitBy.Get() == &Player,
                     Str::Printf("Dave grabbed the player's lit stick (%.1f m from him, %.1f s left)", Distance / 100.0,
                                 Hands ? Hands->GetHeldSecondsLeft() : 0.f));
        UStaticMeshComponent* Held = Dave->HeldThirdPerson.Get();
        const double HandDistance = Held ? FVector::Dist(HandOf(Dave), Held->GetComponentLocation()) : -1.0;
        const FString MeshName = Held && Held->GetStaticMesh() ? Held->GetStaticMesh()->GetName() : FString("nothing");
        // Checks the mesh that others see and not just the blaster's state: it must be set,
        // visible and within 30 cm of the hand bone.
        Runner.Check(Held && Held->GetStaticMesh() && Held->IsVisible() && HandDistance >= 0.0 && HandDistance < 30.0,
                     Str::Printf("everyone sees it in Dave's hand (%s, %.0f cm from the hand bone)", MeshName.c_str(), HandDistance));
        if (Held)
        {
            // The bounds radius: half the mesh's box diagonal at the component's scale.
            double Radius = 0.0;
            if (const UStaticMesh* Mesh = Held->GetStaticMesh(); Mesh && Mesh->GetRenderMesh())
            {
                FRenderVec3 Min;
                FRenderVec3 Max;
                Mesh->GetRenderMesh()->GetLocalBounds(Min, Max);
                const FVector Scale = Held->GetComponentScale();
                Radius = 0.5 * FVector((Max.X - Min.X) * Scale.X, (Max.Y - Min.Y) * Scale.Y, (Max.Z - Min.Z) * Scale.Z).Size();
            }
            UE_LOG(LogZorvane, Display, "AUTOTEST tnt: Dave's held mesh scale %s radius %.1f hidden %d visible %d owner-no-see %d at %s, hand %s",
                   VectorText(Held->GetComponentScale()).c_str(), Radius, Held->bHiddenInGame ? 1 : 0, Held->IsVisible() ? 1 : 0,
                   Held->bOwnerNoSee ? 1 : 0, VectorText(Held->GetComponentLocation()).c_str(), VectorText(HandOf(Dave)).c_str());
        }
        PlaceCharacter(&Player, GroundPoint(C.World, Dave->GetActorLocation().X - 130, Dave->GetActorLocation().Y - 90), 0);
    }
    if (Dave && Runner.StepTime > 2.6f && Runner.StepTime < 3.25f)
    {
        AZorvAutoTest::LookAt(&Player, HandOf(Dave) + FVector(0, 0, 25));
    }
    if (Runner.AtTime(3.0f))
    {
        Runner.Shot("11_dave_has_it");
    }
    if (Dave && Runner.AtTime(3.25f))
    {
        // Moves the player back to 320 cm after the close picture and before Dave turns, because
        // his aim is taken from where the player stands at 3.3 s.
        PlaceCharacter(&Player, GroundPoint(C.World, Dave->GetActorLocation().X - 320, Dave->GetActorLocation().Y), 0);
    }
    if (Dave && Runner.AtTime(3.3f))
    {
        const FVector Towards = Player.GetActorLocation() - Dave->GetActorLocation();
        // The yaw comes from the flat direction to the player, in degrees. A player at (-320, 0)
        // from Dave gives 180.
        Dave->SetActorRotation(FRotator(0, std::atan2(Towards.Y, Towards.X) * 180.0 / UE_DOUBLE_PI, 0));
        UZorvBlasterComponent* Hands = Dave->Blaster.Get();
        const bool bThrown = Hands && Hands->ReturnToSender(0.f);
        // bThrown can be true only when Hands exists, so the second half does not touch a null
        // pointer.
        Runner.Check(bThrown && !Hands->HasLitCharge(), "Dave throws it back");
        // Tracks the charge now in flight; the knock test below waits for this one to be gone.
        GTracked = FindLitCharge(C.World);
    }
    // The knock counts only once the tracked stick is gone, which ties it to this blast and not to
    // some other fall.
    if (GKnockTime < 0.f && Runner.StepTime > 3.3f && Player.Knock.bDown && !GTracked.IsValid())
    {
        GKnockTime = Runner.StepTime;
        const FString Text = C.GameState->LastIncidentText;
        Runner.Check(HasUnlock(C.GameState, "Slap.ReturnToSender") && Str::Contains(Text, "Dave", ESearchCase::IgnoreCase),
                     Str::Printf("returned to sender: the player is launched by their own stick (incident #%d: \"%s\")", C.GameState->LastIncidentNumber,
                                 Text.c_str()));
    }
    if (GKnockTime >= 0.f && Runner.AtTime(GKnockTime + 0.6f))
    {
        Runner.Shot("12_return_to_sender");
    }
    if (GKnockTime >= 0.f && GGotUpTime <= 0.0 && !Player.Knock.bDown)
    {
        GGotUpTime = Runner.StepTime;
    }
    if (GGotUpTime > 0.0 && Runner.StepTime > GGotUpTime + 0.5)
    {
        Runner.NextStep();
    }
    else if (GGotUpTime <= 0.0 && Runner.PastTime(12.0f))
    {
        // The text tells the cases apart: a stick that is still lit, and one that is gone without
        // having launched the player.
        Runner.Check(false, Str::Printf("returned stick launched the player (ragdolled %d, stick %s)", Player.Knock.bDown ? 1 : 0,
                                        GTracked.IsValid() ? "still lit" : "gone"));
        Runner.NextStep();
    }
}

// Sets the charges off directly, since throwing was covered before. The order matters: the blast
// with slapstick off also supplies the stick's crater for the bundle, and the mode goes back to
// Full before the bundle goes off.
void StepModesAndBundle(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter& Player = *C.Character;
    AZorvCharacter* Dave = GDave.Get();
    AZorvGameState* GS = C.GameState;
    if (C.bFirstTickOfStep && Dave)
    {
        PlaceCharacter(Dave, GroundPoint(C.World, GA.X + 600, GA.Y - 900), 180);
        PlaceCharacter(&Player, GroundPoint(C.World, GA.X + 600, GA.Y - 1500), 90);
    }
    if (Dave && Runner.AtTime(1.0f))
    {
        GS->SlapstickMode = EZorvSlapstickMode::Off;
        // Taken before the blast, so a stagger stamped at or after T0 comes from this stick. Off
        // demands an older stamp and Friendly a new one; both demand that Dave stays on his feet.
        const double T0 = C.World->GetTimeSeconds();
        const FVector Near = GroundPoint(C.World, Dave->GetActorLocation().X - 90, Dave->GetActorLocation().Y) + FVector(0, 0, 3);
        const float Dug = DetonateAt(&Player, GS, C.Registry, Near, "Dynamite");
        GStickCrater = Dug;
        Runner.Check(Dug > 0.1f && !Dave->Knock.bDown && Dave->LastStaggerAt < T0,
                     Str::Printf("slapstick OFF: a crewmate's stick still digs (%.2f m3) but leaves Dave alone", Dug));
    }
    if (Dave && Runner.AtTime(2.0f))
    {
        GS->SlapstickMode = EZorvSlapstickMode::Friendly;
        const double T0 = C.World->GetTimeSeconds();
        // This stick lies on Dave's -Y side and the first lay on his -X side. If he has not moved
        // the two are about 127 cm apart, which leaves rock for the second to dig.
        const FVector Near = GroundPoint(C.World, Dave->GetActorLocation().X, Dave->GetActorLocation().Y - 90) + FVector(0, 0, 3);
        const float Dug = DetonateAt(&Player, GS, C.Registry, Near, "Dynamite");
        Runner.Check(Dug > 0.1f && !Dave->Knock.bDown && Dave->LastStaggerAt >= T0,
                     Str::Printf("slapstick FRIENDLY: it digs (%.2f m3) and only staggers Dave", Dug));
        GS->SlapstickMode = EZorvSlapstickMode::Full;
    }
    if (Runner.AtTime(2.4f))
    {
        const UZorvToolDef* Stick = C.Registry->FindTool(FName("Dynamite"));
        const UZorvToolDef* Bundle = C.Registry->FindTool(FName("DynamiteBundle"));
        // About 894 cm from where Dave was placed, on ground the two sticks did not touch, so the
        // bundle's volume is its own.
        const float BundleCrater = DetonateAt(&Player, GS, C.Registry, GroundPoint(C.World, GA.X + 1400, GA.Y - 1300) + FVector(0, 0, 3), "DynamiteBundle");
        // The bundle must burn longer and dig more than three times as much: with 0.4 m3 for the
        // stick it needs over 1.2 m3.
        Runner.Check(Stick && Bundle && Stick->FuseSeconds < Bundle->FuseSeconds && BundleCrater > 3.f * GStickCrater,
                     Str::Printf("dynamite bundle: %.0f s fuse (stick %.0f s), %.2f m3 crater (stick %.2f m3)", Bundle ? Bundle->FuseSeconds : 0.f,
                                 Stick ? Stick->FuseSeconds : 0.f, BundleCrater, GStickCrater));
    }
    if (Runner.PastTime(2.8f))
    {
        Runner.NextStep();
    }
}

// Judges what the earlier steps left behind: the awards depend on the stick held too long in step
// 2 and the one returned in step 5, so a failure there shows up here again.
void StepAwards(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    if (!Runner.PastTime(2.5f))
    {
        return;
    }
    const UZorvWorkOrderDef* Q42 = nullptr;
    for (const UZorvWorkOrderDef* Order : C.Registry->WorkOrders)
    {
        if (Order && Order->OrderId == FName("Q42"))
        {
            Q42 = Order;
        }
    }
    Runner.Check(HasUnlock(C.GameState, "Ach.HoldMyDynamite") && HasUnlock(C.GameState, "Ach.ReturnToSender"),
                 "achievements awarded: Hold My Dynamite, Return to Sender");
    // An empty RequiresFeature means no feature gate holds the order back, and the Stat type means
    // it is met by a counter such as the one step 4 reads.
    Runner.Check(Q42 && Q42->RequiresFeature.empty() && Q42->Type == EZorvWorkOrderType::Stat, "Q42 Sinking Round is no longer parked (counts rounds fired)");
    const int32 Filed = C.GameState->Incidents - GIncidentsAtStart;
    // Only incidents since step 0 count. Two is the least to expect, one from step 2 and one from
    // step 5; the blasts of step 6 may add more.
    Runner.Check(Filed >= 2, Str::Printf("%d incidents logged", Filed));
    Runner.Finish();
}
} // namespace

namespace ZorvScenarios
{
// Runs the current step's function and nothing else. Steps pass results on through the variables
// above, so their order is fixed: the pits, the box and Dave from step 0 must exist before the
// rest. A step number beyond 7 does nothing.
void Tnt(FZorvScenarioContext& C)
{
    switch (C.Runner.Step)
    {
    case 0: StepSetUp(C); break;
    case 1: StepThrow(C); break;
    case 2: StepHeldTooLong(C); break;
    case 3: StepShaped(C); break;
    case 4: StepRound(C); break;
    case 5: StepReturnToSender(C); break;
    case 6: StepModesAndBundle(C); break;
    case 7: StepAwards(C); break;
    default: break;
    }
}
} // namespace ZorvScenarios
