/*
 * Plays a new player's first minutes as a scripted test, from the spawn to the radio captions.
 * Tick is called again and again; R.Step picks the case, which sets its scene on entry, acts and
 * checks at fixed times within the step, and ends with NextStep or, in the last one, Finish. The
 * cases build on one another: soil dug in step 1 is counted after the clock-in of step 2, and the
 * barrel made in step 4 gives step 5 its prompt. What must last between ticks sits in one static
 * record reached through RunOf.
 */
#include "Zorvane/Test/ZorvAutoTestFirstShift.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Input/InputKey.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvLoreNote.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Comedy/ZorvFlyingHat.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/HUD/ZorvHUD.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Physics/ZorvBreakable.h"
#include "Zorvane/Physics/ZorvGrabComponent.h"
#include "Zorvane/Physics/ZorvHangingLampComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvAutoTestUi.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <cctype>
#include <cmath>
#include <map>

namespace
{
enum EFirstShiftFlag : int32
{
    SeenLineBits = 0x7,
    PromptWithSubtitle = 1 << 8,
    AllInOrder = 1 << 9,
    LayoutShot = 1 << 10,
};

const char* const RadioLines[] = {"Radio test one: the first of three lines sent at once.", "Radio test two: waits its turn.", "Radio test three: last."};

/// What the steps keep from one tick to the next; one runner a process.
struct FFirstShiftRun
{
    // Compared, never followed: it tells whose run the record belongs to.
    const AZorvAutoTest* Runner = nullptr;
    /// 0 loose pickaxe, 1 soil pile, 2 crate, 3 barrel, 4 boulder, 5 wheelbarrow, 6 lamp holder,
    /// 7 flying hat; a thing that could not be made is left out.
    TArray<TWeakObjectPtr<AActor>> Grabbables;
    // Kept apart from Grabbables so that the barrel can still be reached after step 4 has cleared
    // that list.
    TWeakObjectPtr<AActor> Barrel;
    int32 Flags = 0;
    // Radio lines that came on in order so far, and so the index of the one expected next.
    int32 InOrder = 0;
    int32 MostLinesAtOnce = 0;
    // Step time at which the prompt and the subtitle were first seen together; -1 before that.
    float TogetherAt = -1.f;
};

// The record outlives a tick because it is static. A different runner, or the first call, starts
// it over, which drops the weak pointers without destroying their actors.
FFirstShiftRun& RunOf(const AZorvAutoTest* Runner)
{
    static FFirstShiftRun Run;
    if (Run.Runner != Runner)
    {
        Run = FFirstShiftRun();
        Run.Runner = Runner;
    }
    return Run;
}

/// Company-log lines of this player ending in ") clocked in.".
TArray<FString> ClockInLines(const AZorvGameState& State, const FString& PlayerName)
{
    TArray<FString> Lines;
    for (const FZorvCompanyMessage& Message : State.RecentMessages)
    {
        if (Str::EndsWith(Message.Text, ") clocked in.", ESearchCase::IgnoreCase) && Str::Contains(Message.Text, PlayerName, ESearchCase::IgnoreCase))
        {
            Lines.push_back(Message.Text);
        }
    }
    return Lines;
}

// Facing is a point in the world to look at, not a direction. The height comes from the surface at
// X and Y, with 100 units on top so that the pawn is not placed at ground level itself.
void Stand(AZorvCharacter& Pawn, double X, double Y, const FVector& Facing)
{
    const FVector Ground = ZorvAutoTest::SurfacePoint(Pawn.GetWorld(), X, Y);
    ZorvAutoTest::TeleportAndLook(&Pawn, Ground + FVector(0, 0, 100), Facing);
}

AZorvLoreNote* FindPoster(UWorld* World)
{
    for (AZorvLoreNote* Note : TActorRange<AZorvLoreNote>(World))
    {
        if (Note->NoteId == FName("SafetyPoster"))
        {
            return Note;
        }
    }
    return nullptr;
}

FString NameOf(const TArray<TWeakObjectPtr<AActor>>& Grabbables, int32 Index)
{
    // An index past the end and an actor destroyed since then both give the same text. Index must
    // not be negative.
    const AActor* Actor = Index < int32(Grabbables.size()) ? Grabbables[size_t(Index)].Get() : nullptr;
    if (!Actor)
    {
        return "(not spawned)";
    }
    return UZorvGrabComponent::DescribeGrabbable(Cast<UPrimitiveComponent>(Actor->GetRootComponent()));
}

// Puts the things in a row along X, 220 units apart, and appends them in a fixed order. Step 4
// asks for them by number, so with nothing left out the pile is 1, the crate 2, the barrel 3, the
// boulder 4 and the wheelbarrow 5; a new thing belongs at the end.
void MakeGrabbables(FFirstShiftRun& Run, AZorvCharacter& Pawn, const FVector& G0)
{
    UWorld* World = Pawn.GetWorld();
    const UZorvContentRegistry* Registry = UZorvContentRegistry::Get(&Pawn);
    // Spot(3), for the barrel, lies 660 units along X from G0 and 50 above the surface there; the
    // breakables get 20 more.
    const auto Spot = [&](int32 N) { return ZorvAutoTest::SurfacePoint(World, G0.X + 220.0 * N, G0.Y) + FVector(0, 0, 50); };
    const auto Add = [&](AActor* Actor) {
        if (Actor)
        {
            Run.Grabbables.push_back(Actor);
        }
    };
    UZorvToolDef* Pick = Registry ? Registry->FindTool(FName("Pickaxe")) : nullptr;
    if (Pick)
    {
        Add(AZorvItemActor::SpawnItem(World, FZorvItemInstance::MakeTool(Pick), Spot(0), FVector::ZeroVector));
    }
    Add(AZorvPileActor::SpawnOrTopUp(World, Registry ? Registry->FindResource(FName("Soil")) : nullptr, 30.f, Spot(1)));
    const EZorvBreakableKind Kinds[] = {EZorvBreakableKind::Crate, EZorvBreakableKind::Barrel, EZorvBreakableKind::Boulder};
    for (int32 I = 0; I < 3; ++I)
    {
        AZorvBreakable* Prop = AZorvBreakable::SpawnBreakable(World, Kinds[I], FTransform(Spot(2 + I) + FVector(0, 0, 20)));
        Add(Prop);
        if (Kinds[I] == EZorvBreakableKind::Barrel)
        {
            Run.Barrel = Prop;
        }
    }
    UZorvToolDef* BarrowTool = Registry ? Registry->FindTool(FName("Wheelbarrow")) : nullptr;
    if (UClass* Class = BarrowTool ? UZorvToolDef::LoadPlaceableClass(BarrowTool->PlaceableClass) : nullptr)
    {
        const FTransform Place(Spot(5));
        // Spawning is deferred because SourceTool and bJustPlaced have to be set before
        // FinishSpawning completes the actor.
        if (AZorvPlaceable* Barrow =
                World->SpawnActorDeferred<AZorvPlaceable>(Class, Place, nullptr, nullptr, ESpawnActorCollisionHandlingMethod::AlwaysSpawn))
        {
            Barrow->SourceTool = BarrowTool;
            Barrow->bJustPlaced = true;
            Barrow->FinishSpawning(Place);
            Add(Barrow);
        }
    }
    FActorSpawnParameters Params;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    const FVector Hook = Spot(6) + FVector(0, 0, 300);
    if (AActor* Holder = World->SpawnActor<AActor>(AActor::StaticClass(), Hook, FRotator(), Params))
    {
        // The holder is a plain AActor, so it is given a root here, and the root itself is then
        // moved to the hook. This root is no primitive component, so NameOf would pass on null for
        // it; SurveyNames goes through the components instead.
        USceneComponent* Root = NewObject<USceneComponent>(Holder, nullptr, FName("Root"));
        Holder->SetRootComponent(Root);
        Root->RegisterComponent();
        Root->SetWorldLocation(Hook);
        UZorvHangingLampComponent::AddHangingLamp(Holder, Root, FVector::ZeroVector, 200.f);
        Add(Holder);
    }
    Add(AZorvFlyingHat::KnockOff(&Pawn, FVector(0, 200, 300)));
}

/// Every registered thing in the world the pawn may grab, by owner and component class, with the
/// name the prompt would give it; the names that do not read as a player's words go to Bad.
std::map<FString, FString> SurveyNames(AZorvCharacter& Pawn, TArray<FString>& Bad)
{
    std::map<FString, FString> Names;
    for (AActor* Owner : TActorRange<AActor>(Pawn.GetWorld()))
    {
        if (Owner == &Pawn)
        {
            continue;
        }
        for (UActorComponent* Component : Owner->GetComponents())
        {
            const UPrimitiveComponent* Prim = Cast<UPrimitiveComponent>(Component);
            if (!Prim || !Prim->IsRegistered() || !UZorvGrabComponent::CanGrab(Prim, &Pawn))
            {
                continue;
            }
            const FString Name = UZorvGrabComponent::DescribeGrabbable(Prim);
            const FString OwnerClass = Owner->GetClass()->GetName();
            // Things of one kind share a key, so three barrels make one entry with the last name
            // read, and the size of the map is a count of kinds. Bad, in contrast, gets a line for
            // each component that fails.
            Names[OwnerClass + "/" + Prim->GetClass()->GetName()] = Name;
            if (!ZorvAutoTestFirstShift::IsPlayerName(Name, OwnerClass, Cast<AZorvPlaceable>(Owner) != nullptr))
            {
                Bad.push_back(Str::Printf("%s -> \"%s\"", OwnerClass.c_str(), Name.c_str()));
            }
        }
    }
    return Names;
}

// Keep is spared but leaves the list like the others, so the caller needs its own pointer to it.
// Entries whose actor has gone in the meantime are skipped.
void DestroyGrabbables(FFirstShiftRun& Run, const AActor* Keep)
{
    for (const TWeakObjectPtr<AActor>& Entry : Run.Grabbables)
    {
        if (AActor* Actor = Entry.Get(); Actor && Actor != Keep)
        {
            Actor->Destroy();
        }
    }
    Run.Grabbables.clear();
}
} // namespace

namespace ZorvAutoTestFirstShift
{
bool IsPlayerName(const FString& Name, const FString& OwnerClassName, bool bOwnerIsPlaceable)
{
    if (Name.empty() || Str::EqualsIgnoreCase(Name, "that") || Str::Contains(Name, "Actor", ESearchCase::IgnoreCase))
    {
        return false;
    }
    for (size_t I = 1; I < Name.size(); ++I)
    {
        // A small letter followed by a capital marks a name from the code: "WoodCrate" is refused
        // at "dC", "Wood Crate" passes. The casts are needed because these functions are undefined
        // for negative char values, which UTF-8 bytes can be.
        if (std::islower(static_cast<unsigned char>(Name[I - 1])) && std::isupper(static_cast<unsigned char>(Name[I])))
        {
            return false;
        }
    }
    FString Bare = OwnerClassName;
    if (Str::StartsWith(Bare, "Zorv", ESearchCase::IgnoreCase))
    {
        Bare = Bare.substr(4);
    }
    // A class name without its prefix is no player name either: "breakable" is refused for the
    // owner class ZorvBreakable. Placeables are exempt, as the two may rightly be the same word.
    return bOwnerIsPlaceable || !Str::EqualsIgnoreCase(Name, Bare);
}

void Tick(AZorvAutoTest& R, AZorvCharacter& Pawn, AZorvPlayerController& Controller)
{
    UWorld* World = R.GetWorld();
    AZorvGameState* State = World ? Cast<AZorvGameState>(World->GetGameState()) : nullptr;
    const AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    const UZorvContentRegistry* Registry = UZorvContentRegistry::Get(&R);
    AZorvPlayerState* Player = Cast<AZorvPlayerState>(Pawn.GetPlayerState());
    AZorvHUD* Hud = Cast<AZorvHUD>(Controller.GetHUD());
    const FString PlayerName = Player ? Player->GetPlayerName() : FString();
    FFirstShiftRun& Run = RunOf(&R);
    // True on the first tick of a step, which is when the cases set up their scene. It has to be
    // worked out before LastSeenStep is stored, or it would never be true.
    const bool bEntered = R.Step != R.LastSeenStep;
    R.LastSeenStep = R.Step;
    FGameViewport* Viewport = FGameViewport::GetActive();
    // Leads the name of each picture, as in 1280x720_00_spawn, so runs at different window sizes
    // do not share a name.
    const FString Res = Viewport ? Str::Printf("%dx%d", Viewport->GetRenderer().GetWidth(), Viewport->GetRenderer().GetHeight()) : FString("0x0");
    const auto ShotPrefixed = [&](const char* Name) { R.Shot(Res + "_" + Name); };
    const auto ClockIns = [&] { return State ? int32(ClockInLines(*State, PlayerName).size()) : 0; };
    const auto FirstShiftStep = [&] { return Hud ? Hud->TutorialStep : -2; };
    const double Now = World ? World->GetTimeSeconds() : 0.0;
    // The claim's centre stays at the world origin.
    const double Cx = 0.0, Cy = 0.0;

    switch (R.Step)
    {
    case 0: // at spawn
    {
        // Waits, without a check, until the world, the player and the HUD are there; the code
        // below uses them without testing for null again.
        if (!R.PastTime(4.f) || !Terrain || !Terrain->VoxelWorld || !State || !Registry || !Player || !Hud)
        {
            return;
        }
        FString LogText;
        for (const FZorvCompanyMessage& Message : State->RecentMessages)
        {
            LogText += " | " + Message.Text;
        }
        R.Check(ClockIns() == 0, Str::Printf("ZORV-08 at spawn the company log does not say %s clocked in:%s", PlayerName.c_str(), LogText.c_str()));
        // Taken before the test does anything, so that step 2, which looks for the opposite, shows
        // a change that came with the poster.
        R.Check(std::find(State->CompletedOrders.begin(), State->CompletedOrders.end(), FName("Q01")) == State->CompletedOrders.end(),
                "ZORV-08 the CLOCK IN work order is still to do");
        R.Check(!Player->bClockedIn && !State->IsCrewClockedIn(), "ZORV-08 / ZORV-35 nobody is clocked in at spawn (IsClockedIn, IsCrewClockedIn)");
        R.Check(Hud->TutorialStep == 0, Str::Printf("the first-shift steps start at step 1 (-ZorvTutorial; at %d)", Hud->TutorialStep + 1));
        R.Check(R.StartTimeOffset <= 0.0,
                Str::Printf("ZORV-31 no controls card at the start of a site (it would show %.0f s)", std::max(R.StartTimeOffset, 0.0)));
        ShotPrefixed("00_spawn");
        R.NextStep();
        return;
    }
    case 1: // digging before clocking in
    {
        if (bEntered)
        {
            const FVector A = ZorvAutoTest::SurfacePoint(World, Cx, Cy);
            Stand(Pawn, Cx + 170, Cy + 40, FVector(Cx, Cy, A.Z - 20));
            if (Pawn.Inventory)
            {
                Pawn.Inventory->SetActiveSlot(0);
            }
        }
        // The primary action is held from 0.5 s to 6.5 s, and its release comes before the litres
        // are read.
        if (R.AtTime(0.5f))
        {
            Pawn.OnPrimaryStarted();
        }
        if (R.PastTime(0.5f))
        {
            const FVector G = ZorvAutoTest::SurfacePoint(World, Cx, Cy);
            const double T = R.StepTime;
            // The aim swings up to 40 units about the centre, at a different rate on each axis,
            // and 30 below the surface as it is now, so the digging spreads instead of staying on
            // one spot.
            AZorvAutoTest::LookAt(&Pawn, FVector(Cx + 40 * std::sin(1.7 * T), Cy + 40 * std::cos(1.3 * T), G.Z - 30));
        }
        if (R.AtTime(6.5f))
        {
            Pawn.OnPrimaryCompleted();
            const float Dug = Player ? Player->LitresExcavated : 0.f;
            R.Check(Dug >= 20.f, Str::Printf("ZORV-08 digging works before clocking in (%.0f L dug)", Dug));
        }
        // Three more seconds go by after the digging before the first shift is looked at, which
        // gives a wrong step forward time to show.
        if (R.AtTime(9.5f))
        {
            R.Check(Hud && Hud->TutorialStep == 0 && ClockIns() == 0,
                    Str::Printf("ZORV-08 dug but not clocked in: the first shift still waits on CLOCK IN (step %d) and the log agrees",
                                Hud ? Hud->TutorialStep + 1 : -1));
            ShotPrefixed("01_dug_not_clocked_in");
            R.NextStep();
        }
        return;
    }
    case 2: // clocking in at the poster
    {
        AZorvLoreNote* Poster = FindPoster(World);
        if (!Poster)
        {
            // Without the poster the rest of this step has nothing to act on, so it fails once and
            // goes on.
            R.Check(false, "the safety poster on the clock-in board");
            R.NextStep();
            return;
        }
        const FVector P = Poster->GetActorLocation();
        if (bEntered)
        {
            Stand(Pawn, P.X - 170, P.Y + 10, P + FVector(0, 0, 10));
        }
        // The poster is read at 0.6 s and again at 2.5 s. The checks at 2.5 s stand before the
        // second reading, so they judge the first one alone.
        if (R.AtTime(0.6f) || R.AtTime(2.5f))
        {
            if (R.AtTime(2.5f))
            {
                R.Check(State && std::find(State->CompletedOrders.begin(), State->CompletedOrders.end(), FName("Q01")) != State->CompletedOrders.end(),
                        "ZORV-08 the CLOCK IN work order is done");
                R.Check(Player && Player->bClockedIn && State && State->IsCrewClockedIn(),
                        "ZORV-08 / ZORV-35 clocked in, and the (solo) crew is (IsClockedIn, IsCrewClockedIn)");
                R.Check(FirstShiftStep() >= 1, Str::Printf("ZORV-08 the first shift moves on from CLOCK IN (step %d)", Hud ? Hud->TutorialStep + 1 : -1));
                Pawn.NoteShownAt = -100.0;
            }
            Poster->Interact(&Pawn);
        }
        if (R.AtTime(1.2f))
        {
            const TArray<FString> Lines = State ? ClockInLines(*State, PlayerName) : TArray<FString>();
            const FString Last = Lines.empty() ? FString() : Lines.back();
            // The number is padded to four digits: employee 7 must show as EMP-0007.
            const FString Badge = Player ? Str::Printf("EMP-%04d", Player->EmployeeNumber) : FString("EMP-?");
            R.Check(Lines.size() == 1u && Str::Contains(Last, Badge, ESearchCase::IgnoreCase),
                    Str::Printf("ZORV-08 reading the poster clocks you in: the company log says so now, once (\"%s\")", Last.c_str()));
        }
        if (R.AtTime(3.5f))
        {
            R.Check(ClockIns() == 1, "ZORV-08 reading the poster again does not clock you in twice");
        }
        if (R.AtTime(4.5f))
        {
            // This rests on the digging done in step 1, since nothing is dug after clocking in.
            R.Check(FirstShiftStep() >= 2, Str::Printf("ZORV-08 the ground already broken counts at once (step %d)", Hud ? Hud->TutorialStep + 1 : -1));
            Pawn.NoteShownAt = -100.0;
            ShotPrefixed("02_clocked_in");
            R.NextStep();
        }
        return;
    }
    case 3: // the controls card and the handbook
        if (bEntered)
        {
            // Brings up the card by its timer, 25 s ahead, with the handbook closed. Setting the
            // frame count to 0 makes a later count above 0 proof of a drawing since then.
            Controller.bHandbookOpen = false;
            Controller.HandbookShowUntil = Now + 25.0;
            if (Hud)
            {
                Hud->HandbookFrames = 0;
            }
        }
        if (R.AtTime(0.6f))
        {
            R.Check(Hud && Hud->HandbookFrames > 0, "ZORV-11 the controls card shows [H] HIDE");
            ShotPrefixed("03_controls_card");
        }
        // The three presses in turn hide the card, open the handbook and close it; each is judged
        // 0.4 s later.
        if (R.AtTime(0.8f) || R.AtTime(1.4f) || R.AtTime(2.0f))
        {
            ZorvUI::SimulateKeyPress(EKeys::H);
        }
        if (R.AtTime(1.2f))
        {
            // The timer had more than 20 s left to run, so its end at or before Now cannot come
            // from waiting.
            R.Check(!Controller.bHandbookOpen && Controller.HandbookShowUntil <= Now, "ZORV-11 H hides the card (it does not pin the handbook open)");
            if (Hud)
            {
                Hud->HandbookFrames = 0;
            }
        }
        if (R.AtTime(1.8f))
        {
            R.Check(Controller.bHandbookOpen && Hud && Hud->HandbookFrames > 0, "H again opens the handbook, which says [H] HIDE too");
            ShotPrefixed("04_handbook");
        }
        if (R.AtTime(2.4f))
        {
            R.Check(!Controller.bHandbookOpen, "and H closes it");
            // Set by hand as well, so a failed check does not leave the handbook open over the
            // next steps.
            Controller.bHandbookOpen = false;
            Controller.HandbookShowUntil = 0.0;
            R.NextStep();
        }
        return;
    case 4: // the names of grabbable things and the grab prompt
    {
        const FVector G0 = ZorvAutoTest::SurfacePoint(World, Cx - 900, Cy + 300);
        if (bEntered)
        {
            // Must come before MakeGrabbables, which appends: the numbers used below hold only for
            // a list that starts empty.
            DestroyGrabbables(Run, nullptr);
            Stand(Pawn, G0.X - 300, G0.Y - 300, G0);
            MakeGrabbables(Run, Pawn, G0);
        }
        // The crate is broken 0.6 s before the survey, so that anything it leaves behind is
        // surveyed too.
        if (R.AtTime(1.0f) && Run.Grabbables.size() > 2u)
        {
            if (AZorvBreakable* Crate = Cast<AZorvBreakable>(Run.Grabbables[2].Get()))
            {
                Crate->Break(Crate->GetActorLocation() - FVector(0, 0, 40), 200.f);
            }
        }
        if (R.AtTime(1.6f))
        {
            TArray<FString> Bad;
            const std::map<FString, FString> Names = SurveyNames(Pawn, Bad);
            FString Listed;
            for (const auto& [Key, Name] : Names)
            {
                Listed += Str::Printf(" %s=\"%s\"", Key.c_str(), Name.c_str());
            }
            UE_LOG(LogZorvane, Display, "AUTOTEST pt1ui grabbables:%s", Listed.c_str());
            R.Check(Bad.empty() && Names.size() >= 6u, Str::Printf("ZORV-04 every grabbable (%d kinds) has a player name%s", int32(Names.size()),
                                                                  Bad.empty() ? "" : (" - not: " + Str::Join(Bad, "; ")).c_str()));
            const FString Pile = NameOf(Run.Grabbables, 1), Barrel = NameOf(Run.Grabbables, 3), Boulder = NameOf(Run.Grabbables, 4),
                          Barrow = NameOf(Run.Grabbables, 5);
            R.Check(Str::StartsWith(Pile, "loose ", ESearchCase::IgnoreCase) && Str::EqualsIgnoreCase(Barrel, "barrel") &&
                        Str::EqualsIgnoreCase(Boulder, "boulder") && Str::EqualsIgnoreCase(Barrow, "Wheelbarrow"),
                    Str::Printf("ZORV-04 names: pile \"%s\", barrel \"%s\", boulder \"%s\", wheelbarrow \"%s\"", Pile.c_str(), Barrel.c_str(),
                                Boulder.c_str(), Barrow.c_str()));
        }
        const AActor* BarrelActor = Run.Barrel.Get();
        if (R.AtTime(2.0f) && BarrelActor)
        {
            const FVector B = BarrelActor->GetActorLocation();
            Stand(Pawn, B.X - 170, B.Y, B);
        }
        // Keeps the view on the barrel until the prompt is read, even if the barrel moves.
        if (R.PastTime(2.0f) && !R.PastTime(2.8f) && BarrelActor)
        {
            AZorvAutoTest::LookAt(&Pawn, BarrelActor->GetActorLocation());
        }
        if (R.AtTime(2.8f))
        {
            // As the player saw it: the HUD draws the prompt once every part of the worker has
            // had its say this frame.
            const FString Prompt = Hud ? Hud->PromptShown : Pawn.FocusPrompt.ToString();
            R.Check(Str::Contains(Prompt, "[V] Grab barrel", ESearchCase::IgnoreCase) && !Str::Contains(Prompt, "Breakable", ESearchCase::IgnoreCase),
                    Str::Printf("ZORV-04 the [V] prompt on a barrel: \"%s\"", Prompt.c_str()));
            ShotPrefixed("05_grab_prompt");
        }
        if (R.AtTime(3.2f))
        {
            DestroyGrabbables(Run, BarrelActor);
            R.NextStep();
        }
        return;
    }
    case 5: // the bottom middle of the screen and the radio
    {
        // Looking at the barrel on each tick keeps the grab prompt up while the radio lines pass.
        if (const AActor* BarrelActor = Run.Barrel.Get())
        {
            AZorvAutoTest::LookAt(&Pawn, BarrelActor->GetActorLocation());
        }
        if (bEntered)
        {
            Run.InOrder = Run.MostLinesAtOnce = Run.Flags = 0;
            Run.TogetherAt = -1.f;
        }
        if (R.AtTime(0.5f) && State)
        {
            // The three lines go out in one tick, along with a toast, so any spacing between them
            // has to come from the code under test.
            for (const char* Line : RadioLines)
            {
                State->MulticastRadio("Duruda", Line, false);
            }
            Pawn.Messages.push_back({Now, FText::FromString("A toast at the same time (radio test).")});
        }
        if (R.PastTime(0.5f) && Hud)
        {
            // The caption is the one panel radio lines are drawn in.
            Run.MostLinesAtOnce = std::max(Run.MostLinesAtOnce, Hud->bCaptionShown ? 1 : 0);
            for (int32 I = 0; I < 3; ++I)
            {
                // A line counts at its first showing, and in InOrder only if its index is the one
                // expected: 0, 1, 2 gives 3, while 0, 2, 1 gives 2 with the seen mask still at 7.
                if (Hud->bCaptionShown && Str::EqualsIgnoreCase(Hud->CaptionMessage, RadioLines[I]) && !(Run.Flags & (1 << I)))
                {
                    Run.Flags |= 1 << I;
                    Run.InOrder += Run.InOrder == I ? 1 : 0;
                }
            }
            // Measured once, on the first tick that has both; a negative top means not on screen.
            // Screen heights grow downwards, so a bottom no greater than the next top means no
            // overlap.
            if (!(Run.Flags & PromptWithSubtitle) && Hud->PromptStackTop >= 0 && Hud->CaptionTop >= 0)
            {
                Run.Flags |= PromptWithSubtitle;
                R.Check(Hud->PromptStackBottom <= Hud->CaptionTop,
                        Str::Printf("ZORV-31 the prompt has its own line above the subtitle (prompt %.0f-%.0f, subtitle %.0f-%.0f)", Hud->PromptStackTop,
                                    Hud->PromptStackBottom, Hud->CaptionTop, Hud->CaptionBottom));
                // A feed bottom below 0 stands for no toast on screen, which passes.
                R.Check(Hud->FeedBottom < 0 || Hud->FeedBottom <= Hud->PromptStackTop,
                        Str::Printf("ZORV-31 toasts sit above the prompt (toast bottom %.0f, prompt top %.0f)", Hud->FeedBottom, Hud->PromptStackTop));
                Run.TogetherAt = R.StepTime;
            }
            // The picture waits until 1.2 s after the two were first seen together, and the flag
            // keeps it to one.
            if ((Run.Flags & PromptWithSubtitle) && !(Run.Flags & LayoutShot) && R.StepTime > Run.TogetherAt + 1.2f)
            {
                Run.Flags |= LayoutShot;
                ShotPrefixed("06_bottom_middle");
            }
        }
        if (R.PastTime(2.f) && Run.InOrder >= 3)
        {
            Run.Flags |= AllInOrder;
        }
        // Ends early once the lines have come in order and the picture is taken; otherwise 30 s is
        // the limit, after which the checks below report what was missing.
        if (R.PastTime(30.f) || ((Run.Flags & AllInOrder) && (Run.Flags & LayoutShot)))
        {
            R.Check(Run.MostLinesAtOnce <= 1, Str::Printf("ZORV-31 one radio line on screen at a time (at most %.0f)", double(Run.MostLinesAtOnce)));
            R.Check(Run.InOrder >= 3, Str::Printf("ZORV-31 three lines sent at once all came on, in order (%d of 3 in order, seen mask %d)", Run.InOrder,
                                                  Run.Flags & SeenLineBits));
            R.Check((Run.Flags & PromptWithSubtitle) != 0, "a prompt and a subtitle were on screen together");
            DestroyGrabbables(Run, nullptr);
            // The barrel left the list in step 4, so it has to be destroyed on its own.
            if (AActor* BarrelActor = Run.Barrel.Get())
            {
                BarrelActor->Destroy();
            }
            R.Finish();
        }
        return;
    }
    default: return;
    }
}
} // namespace ZorvAutoTestFirstShift
