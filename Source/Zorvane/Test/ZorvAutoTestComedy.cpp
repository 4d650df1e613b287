// "comedy" / "comedycheck": the camp's running gags, end to end. The first launch checks the
// comedy fixtures, lets Kevin steal an ammonite left lying in camp and file it in his dumpster,
// rummages it back out, shoos him, posts a suggestion and waits for Compliance's reply, ends a
// shift for the awards and the plaque, resets the days-without-incident sign with a ragdoll,
// knocks the worker's hard hat off and walks it back on, slips the worker on clay, meets Kevin in
// the Grotto, and saves "ComedyCheck" with a pickaxe in the dumpster. The check launch, a new
// process on that save, finds the record, the plaque, the counts and Kevin's stash again.

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/Physics/CollisionTypes.h"
#include "Engine/Render/Components/PoseableMeshComponent.h"
#include "Engine/Render/Components/SkeletalMesh.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Comedy/ZorvCampPoster.h"
#include "Zorvane/Comedy/ZorvComedyDirector.h"
#include "Zorvane/Comedy/ZorvComedyProps.h"
#include "Zorvane/Comedy/ZorvComedyText.h"
#include "Zorvane/Comedy/ZorvFlyingHat.h"
#include "Zorvane/Comedy/ZorvIncidentSign.h"
#include "Zorvane/Comedy/ZorvShiftPlaque.h"
#include "Zorvane/Core/ZorvDepth.h"
#include "Zorvane/Core/ZorvGameMode.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Critters/ZorvCritters.h"
#include "Zorvane/Critters/ZorvKevin.h"
#include "Zorvane/Critters/ZorvKevinDumpster.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvGeoMaterial.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Physics/ZorvSlapCause.h"
#include "Zorvane/Physics/ZorvSlapstickSubsystem.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestGate.h"
#include "Zorvane/Test/ZorvAutoTestProbes.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvOp.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <cmath>

namespace ZorvAutoTestComedy
{
/// The run's marks: seconds of step time or a count, -1 when unset.
struct FComedyRun
{
    // Most steps store a step time here, but StepSign stores a count in it. Advance clears only
    // MarkA and MarkB, so a step that relies on SavedC, FootfallD or HatPoint has to write it
    // before reading it, or it sees what an earlier step left there.
    float MarkA = -1.f;
    // Negative values other than -1 also carry meaning in StepTheft, which uses this field as a
    // small state code until Kevin starts to file the find.
    float MarkB = -1.f;
    int32 SavedC = 0;
    int32 FootfallD = 0;
    // Weak, because the item actor goes away when Kevin takes it. StepTheft expects Get() to
    // return null from then on and counts that as part of the proof of the theft.
    TWeakObjectPtr<AZorvItemActor> Ammonite;
    TWeakObjectPtr<AZorvCharacter> Crewmate;
    // Where the hat came to rest in StepHat. StepClay uses the same field for the ground point
    // above its pit, so that it can measure the pit's depth later.
    FVector HatPoint = FVector::ZeroVector;
    bool bGrottoVisited = false;
    /// The step seen on the last call: the family keeps its own, the runner's book is the
    /// dispatch's.
    int32 LastStep = -1;
};

FComedyRun& Run()
{
    // One state for the whole process, kept between ticks because each tick builds its FComedyTick
    // anew. The check launch is a new process and so begins with the defaults.
    static FComedyRun State;
    return State;
}

/// Everything a tick looks up afresh.
struct FComedyTick
{
    AZorvAutoTest& Runner;
    // The one pointer that is certain to be set, since StepComedy returns early without a
    // character. The others can be null while the world is still loading, so PlayCheck and
    // StepFixtures test them before use.
    AZorvCharacter* Pawn = nullptr;
    AZorvPlayerController* Controller = nullptr;
    UWorld* World = nullptr;
    AZorvGameState* GameState = nullptr;
    AZorvTerrainActor* Terrain = nullptr;
    UZorvContentRegistry* Registry = nullptr;
    AZorvComedyDirector* Director = nullptr;
    AZorvKevin* Kevin = nullptr;
    UZorvSlapstickSubsystem* Slapstick = nullptr;
    // True on the first tick in which this family sees the current step. Steps do their placing
    // and their baseline counts under it, so that those are done once and not on each tick.
    bool bFirstTick = false;
};

void Advance(AZorvAutoTest& Runner)
{
    // The marks are times within a step and mean nothing in the next one, so they are cleared
    // together with the step change. A mark left over, say 8.0, would make the next step believe
    // its event had already happened.
    Runner.NextStep();
    Run().MarkA = Run().MarkB = -1.f;
}

// A null actor, or one without a root, gives the world origin instead of failing, so a result of
// zero can mean that nothing was found.
FVector LocationOf(const AActor* Actor) { return Actor && Actor->GetRootComponent() ? Actor->GetRootComponent()->GetComponentLocation() : FVector::ZeroVector; }

/// The ground under (X, Y) from Z + 400 down to Z - 1200, blind to the workers and Kevin.
FVector ComedyGround(const UWorld* World, double X, double Y, double Z)
{
    FCollisionQueryParams Params{FName("ComedyGround")};
    // The workers and Kevin are left out of the trace, since otherwise a spot where one of them
    // stands would return the top of that body, and the pawn would be placed on it.
    for (AActor* Actor : TActorRange<AActor>(const_cast<UWorld*>(World)))
    {
        if (Cast<AZorvCharacter>(Actor) || Cast<AZorvKevin>(Actor))
        {
            Params.AddIgnoredActor(uint64(Actor->GetUniqueID()) + 1);
        }
    }
    FHitResult Hit;
    if (World && World->LineTraceSingleByChannel(Hit, FVector(X, Y, Z + 400.0), FVector(X, Y, Z - 1200.0), ECC_WorldStatic, Params))
    {
        return Hit.ImpactPoint;
    }
    // When nothing is hit the asked point comes back unchanged, height included, so callers always
    // get a usable position but can't tell a miss from ground at exactly Z.
    return FVector(X, Y, Z);
}

// Searches from 400 cm above Z 0 to 1200 cm below it, which suits camp level only. Points at other
// heights need ComedyGround or ComedyTerrainPoint with a Z of their own.
FVector Ground(const UWorld* World, double X, double Y) { return ComedyGround(World, X, Y, 0.0); }

/// The terrain itself under (X, Y), from Z + 600 down to Z - 1500, looking through up to seven
/// other things in the way.
FVector ComedyTerrainPoint(const UWorld* World, const AZorvTerrainActor* Terrain, double X, double Y, double Z)
{
    FCollisionQueryParams Params{FName("ComedyTerrain")};
    // Each try starts from the same height, and what blocked the last one has joined the ignore
    // list, so the trace gets one obstacle further each time. The limit of eight keeps a crowded
    // column from looping on.
    for (int32 Try = 0; World && Terrain && Try < 8; ++Try)
    {
        FHitResult Hit;
        if (!World->LineTraceSingleByChannel(Hit, FVector(X, Y, Z + 600.0), FVector(X, Y, Z - 1500.0), ECC_WorldStatic, Params))
        {
            break;
        }
        if (Hit.GetActor() == Terrain)
        {
            return Hit.ImpactPoint;
        }
        // A hit without an actor can't be put on the ignore list, and the next try would hit the
        // same thing again, so the search gives up here and returns the asked point.
        if (!Hit.GetActor())
        {
            break;
        }
        Params.AddIgnoredActor(uint64(Hit.GetActor()->GetUniqueID()) + 1);
    }
    return FVector(X, Y, Z);
}

void PlacePawn(AZorvCharacter* Pawn, const FVector& Point, float Yaw)
{
    // Point is a point on the ground, and the actor's origin goes 95 cm above it. Callers pass the
    // ground itself and must not add the height first.
    Pawn->SetActorLocationAndRotation(Point + FVector(0, 0, 95), FRotator(0, Yaw, 0), false, nullptr, ETeleportType::TeleportPhysics);
    if (UCharacterMovementComponent* Move = Pawn->GetCharacterMovement())
    {
        // A teleport alone would keep the old speed, and the worker would slide or fall on from
        // the new place, out of the position the next check or screenshot counts on.
        Move->Velocity = FVector::ZeroVector;
    }
}

bool Holds(const FZorvItemInstance& Item, FName Name)
{
    // An instance carries a resource or a tool, so one name can be tried against both, and an
    // empty instance matches neither.
    return (Item.Resource && Item.Resource->ResourceId == Name) || (Item.Tool && Item.Tool->ToolId == Name);
}

bool PawnHolds(const AZorvCharacter* Pawn, FName Name)
{
    const UZorvInventoryComponent* Hands = Pawn ? Pawn->Inventory.Get() : nullptr;
    return Hands && std::any_of(Hands->Slots.begin(), Hands->Slots.end(), [Name](const FZorvItemInstance& Item) { return Holds(Item, Name); });
}

const FZorvAward* FindAward(const TArray<FZorvAward>& Awards, FStringView Title)
{
    for (const FZorvAward& Award : Awards)
    {
        if (Str::EqualsIgnoreCase(Award.Title, Title))
        {
            return &Award;
        }
    }
    return nullptr;
}

bool WasTold(const AZorvCharacter* Pawn, FStringView Text)
{
    // Looks through all the lines in Messages, not just the newest, so Text should be a phrase
    // that only the awaited message contains.
    return std::any_of(Pawn->Messages.begin(), Pawn->Messages.end(),
                       [Text](const FZorvMessageLine& Line) { return Str::Contains(Line.Text.ToString(), Text, ESearchCase::IgnoreCase); });
}

bool RadioSaid(const AZorvGameState* GameState, FStringView Text)
{
    // Searches the whole radio log in the same way. The answer stays true for as long as the line
    // is in the log, which lets a step begin asking some time after the line was spoken.
    return std::any_of(GameState->RadioLog.begin(), GameState->RadioLog.end(),
                       [Text](const FZorvRadioLogEntry& Line) { return Str::Contains(Line.Message, Text, ESearchCase::IgnoreCase); });
}

bool Flag(const AZorvGameState* GameState, const char* Key) { return GameState->Unlocks.end() != std::find(GameState->Unlocks.begin(), GameState->Unlocks.end(), FName(Key)); }

/// Press E: the focus afresh, then the interact; the prompt read between the two.
FString PressE(AZorvCharacter* Pawn)
{
    // The steps usually turn the camera earlier in the same tick, so the focus is worked out again
    // here. Without it the interact could go to whatever was in view before the turn.
    Pawn->UpdateFocus();
    const FString Prompt = Pawn->FocusPrompt.ToString();
    Pawn->HandleInteract();
    return Prompt;
}

// The test for Mark >= 0 keeps an unset mark from counting as a time: -1 with an offset of 1 would
// give 0, a real moment in the step. It also shuts out the negative codes that StepTheft puts in
// MarkB.
bool Crossing(const AZorvAutoTest& Runner, float Mark, float Offset) { return Mark >= 0.f && Runner.AtTime(Mark + Offset); }

void LookAt(AZorvCharacter* Pawn, const FVector& At) { AZorvAutoTest::LookAt(Pawn, At); }

AZorvKevinDumpster* DumpsterOf(const AZorvComedyDirector* Director) { return Director ? Cast<AZorvKevinDumpster>(Director->Dumpster.Get()) : nullptr; }

bool StashHolds(const AZorvKevinDumpster* Dumpster, FName Name)
{
    return Dumpster && std::any_of(Dumpster->Stash.begin(), Dumpster->Stash.end(), [Name](const FZorvItemInstance& Item) { return Holds(Item, Name); });
}

// --- The check launch ---

void PlayCheck(FComedyTick& T)
{
    AZorvAutoTest& Runner = T.Runner;
    const AZorvComedyDirector* Director = T.Director;
    if (Runner.Step == 0)
    {
        // Returning without Advance tries again on the next tick, so the checks start once five
        // seconds have gone and the loaded world has its terrain, director and game state.
        if (!Runner.PastTime(5.f) || !T.Terrain || !T.Terrain->VoxelWorld || !Director || !T.GameState)
        {
            return;
        }
        // The first launch ended one clean shift, which made the record 1, and then had an
        // incident that set the running count back to 0. So the record is what has to come through
        // the load, and the current count is only printed.
        Runner.Check(Director->RecordDays >= 1,
                     Str::Printf("DAYS WITHOUT INCIDENT record survived the load (%d, sign on %d)", Director->RecordDays, Director->DaysWithoutIncident));
        const FString First = Director->Plaque.empty() ? FString("empty") : Director->Plaque[0];
        Runner.Check(!Director->Plaque.empty() && Str::StartsWith(Director->Plaque[0], "SHIFT", ESearchCase::IgnoreCase),
                     Str::Printf("Employee of the Shift plaque survived (%s)", First.c_str()));
        Runner.Check(Director->SuggestionsFiled >= 1 && Director->KevinThefts >= 1,
                     Str::Printf("suggestions filed (%d) and Kevin's thefts (%d) survived", Director->SuggestionsFiled, Director->KevinThefts));
        const AZorvKevinDumpster* Dumpster = DumpsterOf(Director);
        // StepSave puts this pickaxe in the stash just before it saves, so finding it shows that
        // the contents of the dumpster were written and read back.
        Runner.Check(StashHolds(Dumpster, FName("Pickaxe")),
                     Str::Printf("Kevin's dumpster still has the pickaxe (%d things)", Dumpster ? int32(Dumpster->Stash.size()) : -1));
        // Without a board the pawn goes to a fixed spot in camp, and the run carries on to the
        // next step, where the missing plaque is reported as a failed check.
        const FVector P = Director->PlaqueBoard.Get() ? LocationOf(Director->PlaqueBoard.Get()) : FVector(-4020, 800, 0);
        PlacePawn(T.Pawn, Ground(T.World, P.X + 280, P.Y + 300), 180.f);
        LookAt(T.Pawn, P + FVector(0, 0, 160));
        Advance(Runner);
        return;
    }
    if (Runner.Step == 1 && Runner.PastTime(1.5f))
    {
        const AZorvShiftPlaque* Plaque = Director ? Cast<AZorvShiftPlaque>(Director->PlaqueBoard.Get()) : nullptr;
        FString Text = Plaque ? Plaque->GetLinesText() : FString();
        // The plaque's text has several lines. Joining them with slashes keeps the check's message
        // on one line of the log.
        Text = Str::Replace(Text, "\n", " / ");
        Runner.Check(Str::Contains(Text, "SHIFT", ESearchCase::IgnoreCase), Str::Printf("the plaque at camp shows it: \"%s\"", Text.c_str()));
        Runner.Shot("00_plaque_after_load");
        Advance(Runner);
        return;
    }
    if (Runner.Step == 2 && Runner.PastTime(1.f))
    {
        Runner.Finish();
    }
}

// --- The first launch, steps 0 to 5 ---

void StepFixtures(FComedyTick& T)
{
    AZorvAutoTest& Runner = T.Runner;
    AZorvComedyDirector* Director = T.Director;
    AZorvKevin* Kevin = T.Kevin;
    // A world that isn't ready just makes this step wait. The objects tested here are used below
    // without further tests, so anything new that the step relies on belongs in this condition.
    if (!Runner.PastTime(4.f) || !T.Terrain || !T.Terrain->VoxelWorld || !Director || !Kevin || !T.GameState || !T.Registry || !T.Slapstick)
    {
        return;
    }
    // These settings shorten the waits to what the later steps allow for: a find is fair game
    // after 2 s and a reply comes after 3 s, well inside the limits of 75 s and 12 s. No later
    // step of the run sets them back.
    FZorvKevinTunables::Get().UnattendedTime = 2.f;
    FZorvComedyTunables::Get().SuggestionReplyDelaySeconds = 3.f;
    FZorvComedyTunables::Get().RadioCooldownSeconds = 0.f;
    T.GameState->RadioGapScale = 0.25f;

    int32 Posters = 0, Tagged = 0;
    for (AActor* Actor : TActorRange<AActor>(T.World))
    {
        Posters += Cast<AZorvCampPoster>(Actor) ? 1 : 0;
        Tagged += Actor->ActorHasTag(FName("CampOffice")) ? 1 : 0;
    }
    const bool bFixtures = Director->Sign.Get() && Director->Dumpster.Get() && Director->SuggestionBox.Get() && Director->Horn.Get() && Director->PlaqueBoard.Get();
    // Camp comes in two layouts. If an actor is tagged CampOffice, no poster boards may stand as
    // well; without one there must be at least four. So one tagged actor and 0 posters passes,
    // while none tagged and 3 posters fails.
    Runner.Check(bFixtures && (Tagged > 0 ? Posters == 0 : Posters >= 4),
                 Str::Printf("camp comedy fixtures: sign, Kevin's dumpster, suggestion box, PA horn, plaque; slogans %s (%d posters)",
                             Tagged > 0 ? "on the office and the yard signs" : "on boards", Posters));
    const int32 Replies = int32(ZorvComedy::GetSuggestionReplies().size());
    Runner.Check(Replies >= 30, Str::Printf("%d deadpan suggestion-box replies", Replies));
    const USkeletalMesh* Skin = Kevin->Skin ? Kevin->Skin->GetSkeletalMesh() : nullptr;
    const FString SkinName = Skin ? Skin->GetName() : FString("no mesh");
    Runner.Check(Str::EqualsIgnoreCase(SkinName, "SKM_Kevin") && Kevin->Rig.IsLive() && Kevin->bShown,
                 Str::Printf("Kevin the raccoon is at camp (v2: %s on all fours, rigged)", SkinName.c_str()));
    const FVector Q = ZorvCritters::PointInFrontOf(Director->Dumpster.Get());
    // Kevin is put beside his dumpster already, so that the next step finds him in the open when
    // it turns from the sign to him.
    Kevin->AppearAt(Ground(T.World, Q.X + 60, Q.Y - 60), 30.f, EZorvKevinMode::Idle, 8.f);
    const FVector S = LocationOf(Director->Sign.Get());
    PlacePawn(T.Pawn, Ground(T.World, S.X + 380, S.Y + 150), 180.f);
    LookAt(T.Pawn, S + FVector(0, 0, 190));
    Advance(Runner);
}

void StepCampAndKevin(FComedyTick& T)
{
    AZorvAutoTest& Runner = T.Runner;
    if (Runner.AtTime(1.2f))
    {
        Runner.Shot("00_camp_sign");
    }
    // The worker leaves the sign only after its screenshot at 1.2 s, and a full second passes
    // before Kevin's, which gives the view time to settle. The aim is taken again at 2.4 s because
    // Kevin may have moved by then.
    if (Runner.AtTime(1.4f) && T.Kevin)
    {
        const FVector K = LocationOf(T.Kevin);
        PlacePawn(T.Pawn, Ground(T.World, K.X + 260, K.Y + 120), 0.f);
        LookAt(T.Pawn, K + FVector(0, 0, 5));
    }
    if (Runner.AtTime(2.4f) && T.Kevin)
    {
        LookAt(T.Pawn, LocationOf(T.Kevin) + FVector(0, 0, 5));
        Runner.Shot("01_kevin");
    }
    if (Runner.PastTime(2.8f))
    {
        Advance(Runner);
    }
}

void StepTheft(FComedyTick& T)
{
    AZorvAutoTest& Runner = T.Runner;
    FComedyRun& R = Run();
    AZorvKevin* Kevin = T.Kevin;
    const AZorvKevinDumpster* Dumpster = DumpsterOf(T.Director);
    if (!Kevin)
    {
        return;
    }
    if (T.bFirstTick)
    {
        UZorvResourceDef* Find = T.Registry->FindResource(FName("Ammonite"));
        const FVector Spot = Ground(T.World, -4650, 1150) + FVector(0, 0, 15);
        R.Ammonite = Find ? AZorvItemActor::SpawnItem(T.World, FZorvItemInstance::MakeResource(Find, 1.f), Spot, FVector::ZeroVector) : nullptr;
        Runner.Check(R.Ammonite.Get() != nullptr, "an ammonite left lying in camp");
        // The worker waits about 17.7 m from the find (750 cm in X and 1600 cm in Y), so that it
        // counts as unattended. Moving this point close to the ammonite could keep Kevin from
        // going for it.
        PlacePawn(T.Pawn, Ground(T.World, -3900, -450), 90.f);
        R.SavedC = Kevin->Thefts;
        // A next theft time of 0 lies in the past, so no wait left from an earlier moment holds
        // him back.
        Kevin->NextTheftAt = 0.0;
    }
    const AZorvItemActor* Ammonite = R.Ammonite.Get();
    // MarkB is -1 until Kevin sets out, -2 minus the step time while he is on his way, -2000 once
    // the approach has been photographed, and a real step time from the moment he files the find.
    // Below -1.5 therefore means that he has set out, and the camera follows him and not the
    // ammonite.
    if (Ammonite && R.MarkB < -1.5f)
    {
        LookAt(T.Pawn, LocationOf(Kevin));
    }
    else if (Ammonite)
    {
        LookAt(T.Pawn, LocationOf(Ammonite));
    }
    if (Kevin->Mode == EZorvKevinMode::GoSteal && Ammonite && R.MarkB > -1.5f && R.MarkA < 0.f)
    {
        // If he sets out at 3.0 s this stores -5.0. The step ends at about 75 s, so the value
        // stays above roughly -77 and can't be mistaken for the -2000 below.
        R.MarkB = -2.f - Runner.StepTime;
        R.FootfallD = Kevin->Rig.Footfalls;
        const FVector A = LocationOf(Ammonite);
        // The worker comes within about 2.5 m of the find only now, when Kevin has already chosen
        // it, so the wait before that ran with nobody near.
        PlacePawn(T.Pawn, Ground(T.World, A.X + 170, A.Y - 190), 0.f);
    }
    if (R.MarkB < -1.5f && R.MarkB > -1000.f && R.MarkA < 0.f && Kevin->bShown && Ammonite && FVector::Dist2D(LocationOf(Ammonite), LocationOf(Kevin)) < 420.0)
    {
        // Also closes this branch, whose condition needs MarkB above -1000, so the screenshot is
        // taken once.
        R.MarkB = -2000.f;
        Runner.Shot("02a_kevin_goes_for_it");
    }
    // SavedC holds the count from the first tick, so only a theft made during this step counts.
    // The ammonite was the thing left out, and the check makes sure that it is also what he
    // carries.
    if (Kevin->Thefts > R.SavedC && R.MarkA < 0.f)
    {
        R.MarkA = Runner.StepTime;
        Runner.Check(!R.Ammonite.Get() && Holds(Kevin->Carried, FName("Ammonite")),
                     Str::Printf("Kevin took the unattended ammonite (%.1f s after it was left)", Runner.StepTime));
    }
    if (Crossing(Runner, R.MarkA, 1.f) && Kevin->Mode == EZorvKevinMode::Carry)
    {
        // A point 230 cm to his right and 170 cm ahead, so he walks into view while the pictures
        // are taken. It is worked out from where he faces at this moment, which is why it waits
        // until he is carrying the find.
        const FVector Beside = LocationOf(Kevin) + Kevin->GetActorRightVector() * 230.0 + Kevin->GetActorForwardVector() * 170.0;
        PlacePawn(T.Pawn, Ground(T.World, Beside.X, Beside.Y), 0.f);
    }
    if (Crossing(Runner, R.MarkA, 1.25f) && !Kevin->Carried.IsEmpty())
    {
        // Counted from the moment he set out for the find until 1.25 s after he took it, so steps
        // he made before this errand don't help the check to pass.
        const int32 Steps = Kevin->Rig.Footfalls - R.FootfallD;
        Runner.Check(Steps >= 4, Str::Printf("Kevin walks on all fours: %d footfalls on the way", Steps));
        const FVector Mouth = Kevin->GetMouthLocation();
        // The centre of the item's bounds is turned from mesh space into world space, because a
        // mesh's own origin may lie far from its middle. With no mesh the gap becomes 1e9 and the
        // test against 12 cm fails.
        const double Gap = Kevin->CarryMesh ? FVector::Dist(Mouth, Kevin->CarryMesh->GetComponentTransform().TransformPosition(Kevin->CarryBoundsCentre)) : 1e9;
        Runner.Check(Kevin->CarryMesh && Kevin->CarryMesh->IsVisible() && Gap < 12.0, Str::Printf("and carries it in his mouth (%.0f cm from it)", Gap));
    }
    if (R.MarkA >= 0.f && Kevin->Mode == EZorvKevinMode::Carry && Runner.StepTime > R.MarkA + 1.f)
    {
        LookAt(T.Pawn, LocationOf(Kevin));
    }
    if (Crossing(Runner, R.MarkA, 1.3f) && !Kevin->Carried.IsEmpty())
    {
        Runner.Shot("02_kevin_carries_the_find");
    }
    // MarkB < 0 accepts -1, the on-his-way values and -2000 alike, so filing is noticed whether or
    // not the approach was photographed. From here MarkB is a time that Crossing can use.
    if (Kevin->Mode == EZorvKevinMode::Deposit && R.MarkB < 0.f && Dumpster)
    {
        R.MarkB = Runner.StepTime;
        const FVector D = LocationOf(Dumpster);
        PlacePawn(T.Pawn, Ground(T.World, D.X + 420, D.Y - 260), 0.f);
        LookAt(T.Pawn, D + FVector(0, 0, 70));
    }
    if (Crossing(Runner, R.MarkB, 0.5f))
    {
        Runner.Shot("03_kevin_files_it");
    }
    if (Crossing(Runner, R.MarkB, 0.55f))
    {
        // Takes his feet to be 22 cm below the actor's origin. With the origin at 100 and the
        // mouth at 115 the result is 115 - 78 = 37 cm, which passes; standing on all fours he
        // would give about 23 and fail.
        const double Up = Kevin->GetMouthLocation().Z - (LocationOf(Kevin).Z - 22.0);
        Runner.Check(Up > 32.0, Str::Printf("up on his hind legs to file it (mouth %.0f cm up; about 23 on all fours)", Up));
    }
    // Waits 1.2 s from the start of the filing even if the deposit is counted sooner, so that the
    // screenshot and the height check at about half a second have had their turn.
    if (Kevin->Deposits >= 1 && R.MarkB >= 0.f && Runner.StepTime > R.MarkB + 1.2f)
    {
        Runner.Check(StashHolds(Dumpster, FName("Ammonite")) && Kevin->Carried.IsEmpty(),
                     Str::Printf("the ammonite is in Kevin's dumpster (%d things in it)", Dumpster ? int32(Dumpster->Stash.size()) : 0));
        Runner.Check(Flag(T.GameState, "Kevin.Stole") && T.Director->KevinThefts >= 1, "theft logged (Kevin.Stole: Duruda's R04 line)");
        Runner.Check(ZorvAutoTestGate::LogHasLine(T.GameState, "KEVIN took"), "event feed: KEVIN took a ...");
        Advance(Runner);
        return;
    }
    // The step fails but still moves on, so one missed theft doesn't hold up the rest of the run.
    // The next step then has no ammonite to fetch and will report that too.
    if (Runner.PastTime(75.f))
    {
        Runner.Check(false, Str::Printf("Kevin stole the find and filed it (thefts %d, deposits %d, mode %d)", Kevin->Thefts, Kevin->Deposits, int32(Kevin->Mode)));
        Advance(Runner);
    }
}

void StepRummage(FComedyTick& T)
{
    AZorvAutoTest& Runner = T.Runner;
    AZorvKevinDumpster* Dumpster = DumpsterOf(T.Director);
    if (!Dumpster || !T.Kevin)
    {
        Advance(Runner);
        return;
    }
    const FVector D = LocationOf(Dumpster);
    if (T.bFirstTick)
    {
        // Kevin is sent away from the dumpster, where he has just filed the find, because E also
        // works on him and he could take the focus that the dumpster needs.
        T.Kevin->AppearAt(Ground(T.World, -4400, 1250), 0.f, EZorvKevinMode::Idle, 10.f);
        // Two slots are emptied so that there is room for what comes out of the dumpster.
        T.Pawn->Inventory->SetSlot(2, FZorvItemInstance());
        T.Pawn->Inventory->SetSlot(3, FZorvItemInstance());
        PlacePawn(T.Pawn, Ground(T.World, D.X + 190, D.Y), 180.f);
    }
    LookAt(T.Pawn, D + FVector(30, 0, 100));
    if (Runner.AtTime(0.6f))
    {
        // Read before the key press, so the check can show that the ammonite came from this
        // rummage and wasn't in the worker's hands already. The stash has to be empty afterwards,
        // which means that it held nothing else.
        const bool bBefore = PawnHolds(T.Pawn, FName("Ammonite"));
        const FString Prompt = PressE(T.Pawn);
        Runner.Check(Str::Contains(Prompt, "Rummage", ESearchCase::IgnoreCase) && !bBefore && PawnHolds(T.Pawn, FName("Ammonite")) && Dumpster->Stash.empty(),
                     Str::Printf("E on Kevin's dumpster gets the ammonite back (prompt \"%s\")", Prompt.c_str()));
        Runner.Check(Flag(T.GameState, "Kevin.Returned") && WasTold(T.Pawn, "smells of bread"), "Kevin.Returned granted (side job S02), \"It smells of bread.\"");
    }
    if (Runner.AtTime(1.1f))
    {
        Runner.Shot("04_dumpster_rummage");
    }
    if (Runner.PastTime(1.5f))
    {
        Advance(Runner);
    }
}

void StepShoo(FComedyTick& T)
{
    AZorvAutoTest& Runner = T.Runner;
    FComedyRun& R = Run();
    AZorvKevin* Kevin = T.Kevin;
    if (!Kevin)
    {
        Advance(Runner);
        return;
    }
    if (T.bFirstTick)
    {
        Kevin->AppearAt(Ground(T.World, -5000, 1150), 0.f, EZorvKevinMode::Idle, 10.f);
        PlacePawn(T.Pawn, Ground(T.World, -4780, 1150), 180.f);
        R.SavedC = Kevin->Spooks;
    }
    LookAt(T.Pawn, LocationOf(Kevin));
    if (Runner.AtTime(0.6f))
    {
        const FString Prompt = PressE(T.Pawn);
        // Everything is read in the same tick as the key press, so the interact has to count the
        // spook and switch Kevin to Flee at once. A reaction put off to his next tick would fail
        // here.
        Runner.Check(Str::Contains(Prompt, "Kevin", ESearchCase::IgnoreCase) && Kevin->Spooks == R.SavedC + 1 && Kevin->Mode == EZorvKevinMode::Flee,
                     Str::Printf("E on Kevin shoos him and he runs (prompt \"%s\")", Prompt.c_str()));
    }
    if (Runner.AtTime(1.1f))
    {
        Runner.Shot("05_kevin_runs");
    }
    if (Runner.PastTime(1.6f))
    {
        Advance(Runner);
    }
}

void StepSuggestion(FComedyTick& T)
{
    AZorvAutoTest& Runner = T.Runner;
    FComedyRun& R = Run();
    AZorvComedyDirector* Director = T.Director;
    const FVector X = LocationOf(Director->SuggestionBox.Get());
    if (T.bFirstTick)
    {
        PlacePawn(T.Pawn, Ground(T.World, X.X + 170, X.Y), 180.f);
        R.SavedC = Director->SuggestionsFiled;
    }
    LookAt(T.Pawn, X + FVector(0, 0, 120));
    if (Runner.AtTime(0.6f))
    {
        const FString Prompt = PressE(T.Pawn);
        Runner.Check(Str::Contains(Prompt, "suggestion", ESearchCase::IgnoreCase) && Director->SuggestionsFiled == R.SavedC + 1 && WasTold(T.Pawn, "Suggestion #"),
                     Str::Printf("E on the suggestion box posts suggestion #%d (prompt \"%s\")", Director->SuggestionsFiled, Prompt.c_str()));
        // A second E on the same focus, straight after the first. The count must stay where the
        // first one put it: starting from 0, both presses together leave it at 1.
        T.Pawn->HandleInteract();
        Runner.Check(Director->SuggestionsFiled == R.SavedC + 1, "one suggestion at a time (the second E waits for Compliance)");
    }
    const double Now = T.World->GetTimeSeconds();
    // The title alone could belong to an older note, so the note must also have been shown within
    // the last 5 s of world time. The step relies on this to date the reply.
    if (R.MarkA < 0.f && Str::Contains(T.Pawn->NoteTitle, "SUGGESTION #", ESearchCase::IgnoreCase) && Now - T.Pawn->NoteShownAt < 5.0)
    {
        R.MarkA = Runner.StepTime;
        const TArray<FString>& Replies = ZorvComedy::GetSuggestionReplies();
        const bool bKnown = std::find(Replies.begin(), Replies.end(), Director->LastReply) != Replies.end();
        // The suggestion was posted at 0.6 s, so that is taken off the step time: a note seen at
        // 3.7 s is reported as a reply after 3.1 s.
        Runner.Check(Str::Contains(T.Pawn->NoteBody, "Our reply", ESearchCase::IgnoreCase) && bKnown,
                     Str::Printf("Compliance replied after %.1f s: \"%s\"", R.MarkA - 0.6f, Director->LastReply.c_str()));
    }
    if (Crossing(Runner, R.MarkA, 0.8f))
    {
        Runner.Shot("06_suggestion_reply");
    }
    if (R.MarkA >= 0.f && Runner.StepTime > R.MarkA + 1.2f)
    {
        Advance(Runner);
    }
    else if (R.MarkA < 0.f && Runner.PastTime(12.f))
    {
        Runner.Check(false, "a reply from the suggestion box");
        Advance(Runner);
    }
}

// --- The first launch, steps 6 to 11 ---

void StepShiftEnd(FComedyTick& T)
{
    AZorvAutoTest& Runner = T.Runner;
    FComedyRun& R = Run();
    AZorvGameState* GS = T.GameState;
    const AZorvComedyDirector* Director = T.Director;
    if (T.bFirstTick)
    {
        PlacePawn(T.Pawn, Ground(T.World, -3900, 0), 0.f);
        R.SavedC = GS->Day;
        // The clean day checked below depends on this. If the theft, the shooing or the suggestion
        // had counted as an incident, the sign would not go up when the shift ends.
        Runner.Check(GS->Incidents == GS->ShiftStartIncidents, Str::Printf("no incidents yet this shift (%d)", GS->Incidents));
        // Dates the suggestion's note far back, so that it no longer passes for a fresh one while
        // the awards are on show.
        T.Pawn->NoteShownAt = -100.0;
        // Leaves the shift a twentieth of a second, so it ends by its own countdown and goes
        // through the usual end of shift instead of a call made for the test.
        GS->ShiftSecondsRemaining = 0.05f;
    }
    LookAt(T.Pawn, T.Pawn->GetActorLocation() + FVector(1000, 0, 0));
    if (Runner.AtTime(2.2f))
    {
        Runner.Shot("07_shift_awards");
        FString List;
        for (const FZorvAward& Award : Director->Awards)
        {
            List += Str::Printf("[%s: %s] ", Award.Title.c_str(), Award.Winner.c_str());
        }
        UE_LOG(LogZorvane, Display, "AUTOTEST comedy awards: %s", List.c_str());
        const int32 C = R.SavedC;
        // The day has already moved on, but the awards and the plaque belong to the shift that
        // ended. With SavedC at 1 this expects day 2, awards for shift 1 and "SHIFT 1" on the
        // plaque.
        Runner.Check(GS->Day == C + 1 && Director->AwardsShift == C && Director->Awards.size() >= 3 &&
                         Str::EqualsIgnoreCase(Director->Awards[0].Title, "EMPLOYEE OF THE SHIFT"),
                     Str::Printf("shift %d ended with %d awards: %s", C, int32(Director->Awards.size()), List.c_str()));
        Runner.Check(FindAward(Director->Awards, "BEST ATTENDANCE") && FindAward(Director->Awards, "MOST SUGGESTIONS FILED") &&
                         FindAward(Director->Awards, "LEAST SEEN NEAR WORK"),
                     "deadpan awards from the shift's stats: Best Attendance (Kevin), Most Suggestions Filed, Least Seen Near Work");
        Runner.Check(Director->DaysWithoutIncident == 1 && Director->RecordDays == 1,
                     Str::Printf("DAYS WITHOUT INCIDENT counts the clean day: %d (record %d)", Director->DaysWithoutIncident, Director->RecordDays));
        const FString First = Director->Plaque.empty() ? FString() : Director->Plaque[0];
        Runner.Check(!Director->Plaque.empty() && Str::Contains(First, Str::Printf("SHIFT %d", C), ESearchCase::IgnoreCase),
                     Str::Printf("plaque updated: \"%s\"", First.c_str()));
    }
    if (!Runner.PastTime(15.f))
    {
        return;
    }
    const bool bSaid = RadioSaid(GS, "record");
    // The radio line has no fixed moment, so from 15 s on the log is asked each tick and the check
    // is settled by the line itself or by the limit of 30 s.
    if (bSaid || Runner.PastTime(30.f))
    {
        Runner.Check(bSaid, Str::Printf("Duruda comments on the new record (on air %.0f s after the shift ended)", Runner.StepTime));
        // The report is confirmed whether the line came or not, so that it isn't still open when
        // the next step starts.
        GS->ConfirmShiftReport();
        Advance(Runner);
    }
}

void StepSign(FComedyTick& T)
{
    AZorvAutoTest& Runner = T.Runner;
    FComedyRun& R = Run();
    const AZorvIncidentSign* Sign = Cast<AZorvIncidentSign>(T.Director->Sign.Get());
    if (!Sign)
    {
        Runner.Check(false, "the incident sign stands at camp");
        Advance(Runner);
        return;
    }
    const FVector S = LocationOf(Sign);
    if (T.bFirstTick)
    {
        PlacePawn(T.Pawn, Ground(T.World, S.X + 420, S.Y + 120), 180.f);
        // The flips so far, since the sign has already turned once for the clean day and only new
        // flips should count.
        R.SavedC = Sign->FlipCount;
    }
    LookAt(T.Pawn, S + FVector(0, 0, 185));
    if (Runner.AtTime(1.f))
    {
        Runner.Check(Sign->ShownDays == 1, Str::Printf("the sign shows %02d", Sign->ShownDays));
        Runner.Shot("08_sign_one");
    }
    if (Runner.AtTime(1.6f))
    {
        // A worker without a controller, wearing the worker's body; it stands where it is put.
        AZorvCharacter* Mate = ZorvAutoTest::SpawnCrewWorker(T.World, Ground(T.World, -3950, -1300) + FVector(0, 0, 95), 180.f);
        R.Crewmate = Mate;
        // A count and not a time in this step. It holds the resets before the incident, so
        // Crossing must not be used with MarkA here.
        R.MarkA = float(T.Director->SignResets);
    }
    if (Runner.AtTime(2.2f) && R.Crewmate.Get())
    {
        // The crewmate takes the fall, so the worker stays on their feet with the sign in view
        // while the cards turn. The check at 4 s leaves the flip 1.8 s to finish.
        T.Slapstick->RecordIncident(R.Crewmate.Get(), FVector(-200, 0, 520), EZorvSlapCause::Other, nullptr, true, FString());
    }
    if (Runner.AtTime(2.45f))
    {
        Runner.Shot("09_sign_flipping");
    }
    if (Runner.AtTime(4.f))
    {
        // Both sides have to agree: the director has dropped to 0 and reset once more, and the
        // sign has turned its cards, stopped flipping and shows 0.
        Runner.Check(T.Director->DaysWithoutIncident == 0 && T.Director->SignResets == int32(R.MarkA) + 1 && Sign->FlipStart <= 0.0 && Sign->ShownDays == 0 &&
                         Sign->FlipCount > R.SavedC,
                     Str::Printf("a ragdoll resets DAYS WITHOUT INCIDENT: %02d on the cards after %d flips", Sign->ShownDays, Sign->FlipCount - R.SavedC));
        Runner.Shot("10_sign_zero");
    }
    if (!Runner.PastTime(4.5f))
    {
        return;
    }
    const bool bSaid = RadioSaid(T.GameState, "The sign by the trailer was on 1");
    if (bSaid || Runner.PastTime(25.f))
    {
        Runner.Check(bSaid, "Duruda: \"The sign by the trailer was on 1. It's on zero now.\"");
        Advance(Runner);
    }
}

void StepHat(FComedyTick& T)
{
    AZorvAutoTest& Runner = T.Runner;
    FComedyRun& R = Run();
    AZorvCharacter* Pawn = T.Pawn;
    const AZorvComedyDirector* Director = T.Director;
    // Looked up anew on each tick, because the hat doesn't exist before the fall and is gone again
    // once it has been picked up.
    const AZorvFlyingHat* Hat = AZorvFlyingHat::FindForWearer(Pawn);
    if (T.bFirstTick)
    {
        PlacePawn(Pawn, Ground(T.World, -4450, 1250), 0.f);
        R.SavedC = Director->HatsKnockedOff;
    }
    if (Runner.AtTime(0.5f))
    {
        Runner.Check(Pawn->HardHat && Pawn->HardHat->GetStaticMesh() && !Pawn->HardHat->bHiddenInGame, "the employee is wearing a hard hat");
        T.Slapstick->RecordIncident(Pawn, FVector(60, 320, 680), EZorvSlapCause::Other, nullptr, true, FString());
        // The pointer from the top of the tick was fetched before the hat came off, so it has to
        // be looked up again before the check below can see the new prop.
        Hat = AZorvFlyingHat::FindForWearer(Pawn);
        Runner.Check(Pawn->Knock.bDown && Hat && Pawn->HardHat->bHiddenInGame && Director->HatsKnockedOff == R.SavedC + 1,
                     "knocked over: the hard hat flies off (a physics prop; the one on the head hidden)");
        R.MarkA = Runner.StepTime;
    }
    if (Crossing(Runner, R.MarkA, 0.55f))
    {
        Runner.Shot("11_hat_flies");
    }
    // MarkA is the fall and MarkB the moment the worker is up again. How long they stay down isn't
    // fixed, so the timings after this hang on MarkB.
    if (R.MarkA >= 0.f && R.MarkB < 0.f && !Pawn->Knock.bDown && Runner.StepTime > R.MarkA + 1.f)
    {
        R.MarkB = Runner.StepTime;
        Runner.Check(Hat != nullptr, "the hat is still lying where it landed after getting up");
    }
    if (Crossing(Runner, R.MarkB, 1.5f) && Hat)
    {
        // Kept for the later moves, since the hat is gone after the pickup and has no location to
        // ask for.
        R.HatPoint = LocationOf(Hat);
        const FVector& H = R.HatPoint;
        // The trace starts from the hat's own height and not from camp level, as the hat may have
        // come down on higher or lower ground. The worker stops 250 cm short, so it isn't picked
        // up before its picture is taken.
        PlacePawn(Pawn, ComedyGround(T.World, H.X - 250, H.Y, H.Z), 0.f);
        LookAt(Pawn, H);
        const FVector G = Ground(T.World, -4450, 1250);
        Runner.Check(WasTold(Pawn, "Walk over it"), Str::Printf("told where the hat is (it's %.1f m from where they fell)", FVector::Dist2D(G, H) / 100.0));
    }
    if (Crossing(Runner, R.MarkB, 1.9f))
    {
        Runner.Shot("12_hat_on_the_ground");
    }
    if (Crossing(Runner, R.MarkB, 2.3f))
    {
        // Puts the worker right on the hat's spot, and the pickup has to follow from that alone.
        // The check comes a second later.
        PlacePawn(Pawn, ComedyGround(T.World, R.HatPoint.X, R.HatPoint.Y, R.HatPoint.Z + 50), 0.f);
    }
    if (R.MarkB >= 0.f && Runner.StepTime > R.MarkB + 3.3f)
    {
        Runner.Check(!Hat && Pawn->HardHat->IsVisible() && Director->HatsReturned >= 1 && WasTold(Pawn, "Hard hat back on"),
                     "walking over the hat puts it back on (\"Hard hat back on. Compliance is satisfied.\")");
        Advance(Runner);
    }
    else if (Runner.PastTime(20.f))
    {
        Runner.Check(false, "the hard hat went back on");
        Advance(Runner);
    }
}

void StepClay(FComedyTick& T)
{
    AZorvAutoTest& Runner = T.Runner;
    FComedyRun& R = Run();
    AZorvCharacter* Pawn = T.Pawn;
    AZorvGameState* GS = T.GameState;
    if (T.bFirstTick && T.Terrain)
    {
        // N is the surface, and the box is centred 140 cm below it with half heights of 140, so it
        // reaches from N down to N - 280. Along X it runs from -4960 to -4040, which gives the
        // worker a stretch to sprint on.
        const double N = ComedyTerrainPoint(T.World, T.Terrain, -4500, 1850, 0).Z;
        // The same box is applied sixteen times with only Index changing. Whether that reached
        // clay isn't taken for granted: the material is read at 2 s.
        for (uint8 Index = 0; Index < 16; ++Index)
        {
            FZorvOp Op = ZorvAutoTest::MakePreparationOp(*T.Terrain, FVector(-4500, 1850, N - 140), EZorvOpShape::Box, FVector(460, 150, 140), 30.f, 0, 5000.f,
                                                         100000.f, 9, Index);
            T.Terrain->ApplyOpAuthority(Op);
        }
        // High enough that a slip comes almost at once, so the step doesn't depend on luck within
        // its few seconds of sprinting. It has to be lowered again before the step ends.
        FZorvComedyTunables::Get().ClaySlipChancePerSecond = 40.f;
        R.HatPoint = FVector(-4500, 1850, N);
    }
    if (Runner.AtTime(2.f))
    {
        const FVector F = ComedyTerrainPoint(T.World, T.Terrain, -4500, 1850, R.HatPoint.Z);
        // Read 12 cm below the floor, inside the ground, because a point exactly on the surface
        // lies on the border between soil and air. The depth in the message is the old surface
        // minus the floor, 2.8 m if the whole box was dug.
        const UZorvGeoMaterial* Material =
            Cast<AZorvSiteTerrain>(T.Terrain) ? AZorvSiteTerrain::GeoMaterialAt(T.World, T.Terrain->GetMaterialAt(F - FVector(0, 0, 12))) : nullptr;
        Runner.Check(Material && Material->MaterialId == FName("Clay"), Str::Printf("pit floor at %.1f m is clay (%s)", (R.HatPoint.Z - F.Z) / 100.0,
                                                                                     Material ? Material->MaterialId.ToString().c_str() : "none"));
        // The start lies 80 cm inside the pit's low X end, and the sprint goes towards +X, so
        // about 8.4 m of floor lies ahead.
        PlacePawn(Pawn, ComedyTerrainPoint(T.World, T.Terrain, -4880, 1850, F.Z + 60), 0.f);
        R.SavedC = GS->Incidents;
        Pawn->OnSprintStarted();
    }
    if (Runner.StepTime > 2.f && R.MarkA < 0.f)
    {
        LookAt(Pawn, Pawn->GetActorLocation() + FVector(600, 0, -60));
        // Movement input is used up by each movement update, so it has to be given again on every
        // tick until the worker slips or the attempt runs out.
        Pawn->AddMovementInput(FVector(1, 0, 0), 1.f);
        if (Pawn->Knock.bDown)
        {
            R.MarkA = Runner.StepTime;
            Pawn->OnSprintCompleted();
            Runner.Check(GS->Incidents == R.SavedC + 1 && Str::Contains(GS->LastIncidentText, "clay", ESearchCase::IgnoreCase) && T.Director->ClaySlips >= 1 &&
                             Flag(GS, "Slap.Clay"),
                         Str::Printf("sprinting on wet clay slips: \"%s\"", GS->LastIncidentText.c_str()));
        }
        else if (Runner.PastTime(6.f))
        {
            // The sprint is stopped in both outcomes, as the worker would otherwise go into the
            // next step still sprinting.
            Pawn->OnSprintCompleted();
            const FVector V = Pawn->GetVelocity();
            Runner.Check(false, Str::Printf("a slip on clay (on clay: %d, sprinting %d, speed %.0f)", ZorvComedy::IsOnClay(Pawn) ? 1 : 0, Pawn->bSprinting ? 1 : 0,
                                            FVector(V.X, V.Y, 0.0).Size()));
            // Set after a failure as well, because the end of the step waits for MarkA and would
            // never come without it.
            R.MarkA = Runner.StepTime;
        }
    }
    if (Crossing(Runner, R.MarkA, 0.6f))
    {
        Runner.Shot("13_floor_was_clay");
    }
    if (R.MarkA >= 0.f && Runner.StepTime > R.MarkA + 5.f && !Pawn->Knock.bDown)
    {
        // Undoes the test's raised chance only when the worker is up again, so that no later step
        // has them slipping on clay at that rate.
        FZorvComedyTunables::Get().ClaySlipChancePerSecond = 0.12f;
        Advance(Runner);
    }
}

/// The sump under the Grotto visit's landing spot, west of the tour note; its floor 76.5 m down.
const FVector GrottoSump(-2780.0, 2000.0, 0.0);
// 1.5 m deeper than the 75 m mark that the sighting needs. A shallower value uses up that margin,
// and Kevin would not appear.
constexpr double GrottoSumpDepthCm = 7650.0;

void StepGrotto(FComedyTick& T)
{
    AZorvAutoTest& Runner = T.Runner;
    FComedyRun& R = Run();
    AZorvKevin* Kevin = T.Kevin;
    AZorvCharacter* Pawn = T.Pawn;
    if (T.bFirstTick)
    {
        // The Grotto's floor lies short of Kevin's first mark, 75 m: a sump dug into it where the
        // visit lands takes the worker past the mark, as a crew sinking on below the Grotto would.
        const double FloorZ = (T.GameState ? double(T.GameState->GetSiteZeroZ()) : 0.0) - GrottoSumpDepthCm;
        // With the site zero at Z 0 the box runs from -7650 up to -7300, so it is 3.5 m high, and
        // it measures 4 m by 4.4 m across. The floor follows the site zero, while the top is a
        // fixed height.
        ZorvAutoTest::CarveBox(T.Terrain, FVector(GrottoSump.X - 200.0, GrottoSump.Y - 220.0, FloorZ), FVector(GrottoSump.X + 200.0, GrottoSump.Y + 220.0, -7300.0));
        R.bGrottoVisited = false;
    }
    if (!R.bGrottoVisited)
    {
        // The worker lands on the sump's floor once its colliders are rebuilt.
        if (!ZorvAutoTest::IsTerrainCollisionCurrent(T.World, T.Terrain) && !Runner.PastTime(10.f))
        {
            return;
        }
        // The visit happens at no set time, so a flag and not the first tick makes sure that it is
        // sent once. After 10 s it goes ahead even if the colliders are still behind.
        R.bGrottoVisited = true;
        if (T.Controller)
        {
            T.Controller->ConsoleCommand("ZorvVisit grotto", true);
        }
    }
    if (!Kevin)
    {
        Advance(Runner);
        return;
    }
    // Waits until he has finished rising, so the sight line is tested against where he really
    // stands. After 20 s the check is made anyway and fails through bSeen, which keeps the step
    // moving.
    if (R.MarkB < 0.f && ((Kevin->Mode == EZorvKevinMode::Sighting && !Kevin->bRising) || Runner.PastTime(20.f)))
    {
        R.MarkB = Runner.StepTime;
        const bool bSeen = Kevin->Mode == EZorvKevinMode::Sighting && Flag(T.GameState, "Kevin.Seen75");
        const double D = FVector::Dist(Pawn->GetActorLocation(), LocationOf(Kevin));
        FCollisionQueryParams Params{FName("ComedySight")};
        Params.AddIgnoredActor(uint64(Pawn->GetUniqueID()) + 1);
        Params.AddIgnoredActor(uint64(Kevin->GetUniqueID()) + 1);
        FHitResult Hit;
        // The worker and Kevin are both left out of the trace, so a hit can only be something
        // between them. No hit from the camera to a point 10 cm above his origin means that he can
        // be seen.
        const bool bClear = !T.World->LineTraceSingleByChannel(Hit, Pawn->Camera->GetComponentLocation(), LocationOf(Kevin) + FVector(0, 0, 10), ECC_WorldStatic, Params);
        const float Depth = ZorvDepth::GetActorDepthBelowSurfaceM(Pawn);
        Runner.Check(bSeen && Kevin->bShown && D < 700.0 && bClear && Depth > 60.f,
                     Str::Printf("reaching the Grotto: Kevin appears by himself at %.0f m, %.1f m from the player, in plain sight (%.1f s after arriving)", Depth,
                                 D / 100.0, Runner.StepTime));
    }
    // Follows him just past the screenshot at 0.9 s and then leaves the view alone, so the camera
    // doesn't chase him as he goes.
    if (R.MarkB >= 0.f && Runner.StepTime < R.MarkB + 1.2f)
    {
        LookAt(Pawn, LocationOf(Kevin) + FVector(0, 0, 20));
    }
    if (Crossing(Runner, R.MarkB, 0.9f))
    {
        Runner.Shot("14_kevin_at_70m");
    }
    if (R.MarkB >= 0.f && R.MarkA < 0.f && Kevin->Mode == EZorvKevinMode::Hidden)
    {
        R.MarkA = Runner.StepTime;
        Runner.Check(!Kevin->bShown, Str::Printf("then he scurries off into the rock (%.1f s later)", R.MarkA - R.MarkB));
    }
    // The height tells camp from the Grotto: down there Kevin is thousands of centimetres below
    // zero, so above -200 he must have come back up. MarkA has to be set first, which shows that
    // he really hid in between.
    if (R.MarkA >= 0.f && Kevin->bShown && LocationOf(Kevin).Z > -200.0)
    {
        const AActor* Dumpster = T.Director->Dumpster.Get();
        Runner.Check(Dumpster && FVector::Dist2D(LocationOf(Dumpster), LocationOf(Kevin)) < 800.0, "and turns up back at his dumpster at camp");
        Advance(Runner);
    }
    else if (Runner.PastTime(35.f))
    {
        Runner.Check(false, Str::Printf("Kevin left the Grotto and came back to camp (mode %d)", int32(Kevin->Mode)));
        Advance(Runner);
    }
}

void StepSave(FComedyTick& T)
{
    AZorvAutoTest& Runner = T.Runner;
    if (!Runner.PastTime(0.5f))
    {
        return;
    }
    AZorvComedyDirector* Director = T.Director;
    if (AZorvKevinDumpster* Dumpster = DumpsterOf(Director))
    {
        // Must come before the save, as the check launch looks for exactly this tool in the stash.
        // The ammonite can't serve for that, since StepRummage took it out again.
        Dumpster->AddToStash(FZorvItemInstance::MakeTool(T.Registry->FindTool(FName("Pickaxe"))));
    }
    if (AZorvGameMode* GameMode = T.World->GetAuthGameMode<AZorvGameMode>())
    {
        const TOptional<FZorvSaveSlot> Slot = FZorvSaveSlot::Make("ComedyCheck");
        // Slot is tested first because it is optional, and reading it when unset isn't allowed. A
        // refused name and a failed save both end as a failed check.
        Runner.Check(Slot && GameMode->SaveWorld(*Slot, true, false), "saved slot ComedyCheck");
    }
    const AZorvKevin* Kevin = T.Kevin;
    UE_LOG(LogZorvane, Display, "AUTOTEST comedy: %d comedy sounds played, %d hats flown / %d returned, %d slips, Kevin %d thefts / %d deposits / %d spooks / %d sightings",
           Director->SfxPlayed, Director->HatsKnockedOff, Director->HatsReturned, Director->ClaySlips, Kevin ? Kevin->Thefts : 0, Kevin ? Kevin->Deposits : 0,
           Kevin ? Kevin->Spooks : 0, Kevin ? Kevin->Sightings : 0);
    Runner.Check(Director->SfxPlayed >= 10,
                 Str::Printf("comedy sounds played (%d: bonks, clangs, slide whistles, flips, chitters, the PA jingle...)", Director->SfxPlayed));
    Runner.Finish();
}

void PlayFirst(FComedyTick& T)
{
    if (T.Runner.Step == 0)
    {
        // Step 0 is kept out of the guard below, because it does its own waiting for these objects
        // and also needs the terrain and Kevin.
        StepFixtures(T);
        return;
    }
    // The later steps use these four without testing them. Kevin isn't on the list, so a step that
    // needs him has to check for him itself.
    if (!T.Director || !T.GameState || !T.Registry || !T.Slapstick)
    {
        return;
    }
    using FStep = void (*)(FComedyTick&);
    // The index is the step number, so slot 0 is only a filler and a new step shifts all those
    // after it. The order matters: the rummage needs the stolen ammonite, the sign needs the clean
    // shift before it, and the save must come last.
    static const FStep Steps[] = {nullptr,        &StepCampAndKevin, &StepTheft, &StepRummage, &StepShoo,  &StepSuggestion,
                                  &StepShiftEnd, &StepSign,         &StepHat,   &StepClay,    &StepGrotto, &StepSave};
    // Past the last entry nothing is done.
    if (T.Runner.Step < int32(std::size(Steps)))
    {
        Steps[T.Runner.Step](T);
    }
}
} // namespace ZorvAutoTestComedy

bool AZorvAutoTest::StepComedy(AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    using namespace ZorvAutoTestComedy;
    if (!Character)
    {
        return true;
    }
    FComedyTick T{*this};
    // Compared before LastStep is updated on the next line; the other way round it would never be
    // true. LastStep starts at -1, so step 0 gets its first tick too.
    T.bFirstTick = Run().LastStep != Step;
    Run().LastStep = Step;
    T.Pawn = Character;
    T.Controller = Controller;
    T.World = GetWorld();
    T.GameState = T.World ? Cast<AZorvGameState>(T.World->GetGameState()) : nullptr;
    T.Terrain = AZorvTerrainActor::FindTerrainActor(T.World);
    T.Registry = UZorvContentRegistry::Get(this);
    T.Director = AZorvComedyDirector::Get(this);
    // Kevin is reached through the director and not searched for in the world, so without a
    // director there is no Kevin either.
    T.Kevin = T.Director ? Cast<AZorvKevin>(T.Director->Kevin.Get()) : nullptr;
    T.Slapstick = UZorvSlapstickSubsystem::Get(this);
    // Any other scenario name that arrives here plays the first launch.
    if (Str::EqualsIgnoreCase(Scenario, "comedycheck"))
    {
        PlayCheck(T);
    }
    else
    {
        PlayFirst(T);
    }
    return true;
}
