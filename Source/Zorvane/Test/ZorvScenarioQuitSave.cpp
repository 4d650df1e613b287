// "quitsave" and "quitsavecheck": a site survives every way of leaving the game. "quitsave" digs
// two holes, lets the autosave take them, digs a third, writes down what it expects and quits by
// the path "-ZorvQuitVia=" names (window, command, exit or menu), so that only the game's exit
// save can hold the third hole; "quitsavecheck", a second launch on the same slot, compares.

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Core/Ticker.h"
#include "Engine/Physics/CollisionTypes.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/World/Engine.h"
#include "Engine/World/MovementComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameMode.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSaveWriter.h"
#include "Zorvane/Save/ZorvSiteList.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestSave.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvOp.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace
{
// Both launches have to run on this slot. The scenarios do not select it; they only check that the
// game mode's SlotName matches.
const char* const QuitSlot = "QuitSave";
const char* const ExpectFile = "quitsave_expect.txt";

// Keeps the three test points from the step that digs each hole to step 2, which writes them down.
// They lie inside the holes, 60 cm below the ground, not on the surface.
struct FQuitSaveRun
{
    FVector Holes[3];
    // Handle of the delayed quit; it lives in the static state because the step function returns
    // before the timer fires.
    FTimerHandle QuitTimer;
};

FQuitSaveRun& Run()
{
    static FQuitSaveRun State;
    return State;
}

bool IsOurs(const FString& Name) { return Str::EqualsIgnoreCase(Name, "quitsave") || Str::EqualsIgnoreCase(Name, "quitsavecheck"); }

// The format that ParseVector reads back, for example "-2400.0,300.0,-60.0". One decimal moves a
// coordinate by at most 0.05 cm, which is negligible inside a hole 120 cm wide.
FString VectorText(const FVector& V) { return Str::Printf("%.1f,%.1f,%.1f", V.X, V.Y, V.Z); }

// An empty slot and a pawn without an inventory both give "None", so a slot that was empty at the
// quit compares equal to one that is empty after the load.
FString ToolIdIn(const AZorvCharacter* Pawn, int32 Slot)
{
    const UZorvToolDef* Tool = Pawn->Inventory ? Pawn->Inventory->GetSlot(Slot).Tool.Get() : nullptr;
    return Tool ? Tool->ToolId.ToString() : FString("None");
}

// Without the switch the window path is taken. Trimming and lower case matter because RunQuitPath
// compares exactly: "Menu" has to arrive as "menu".
FString QuitVia()
{
    FString Via;
    if (!FParse::Value(FCommandLine::Get(), "ZorvQuitVia=", Via))
    {
        Via = "window";
    }
    return Str::ToLower(Str::Trim(Via));
}

FString ExpectFilePath() { return FPaths::Combine(FPaths::AutoTestDir(), FString(ExpectFile)); }

// The terrain actor ends play before the rest of the world, as it did on a recorded exit, so
// the exit save has to work with the terrain already ended. Only the scenario's own world on
// an exit counts: a map change tears worlds down too.
void TerrainEndsPlayFirst(const TWeakObjectPtr<UWorld>& WeakWorld, UWorld* Tearing)
{
    if (!Tearing || Tearing != WeakWorld.Get() || !GEngine || !GEngine->IsExitRequested())
    {
        return;
    }
    if (AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(Tearing))
    {
        // Called by hand while the world is only beginning its teardown, so the terrain has
        // already ended when the game mode's exit hook, bound behind this one, does its save.
        Terrain->EndPlay(EEndPlayReason::Quit);
    }
    UE_LOG(LogZorvane, Display, "AUTOTEST quitsave: teardown: the terrain ends play first (the order of a window closed mid-shift)");
}

// The game mode's own hooks are bound again behind the teardown hook, so that it runs first.
void BindTeardownLog(UWorld* World, AZorvGameMode* GameMode)
{
    // The delegate is global and can fire for other worlds, also after this one is gone. Held
    // weakly, the world then simply fails the comparison in TerrainEndsPlayFirst.
    TWeakObjectPtr<UWorld> WeakWorld(World);
    GameMode->UnbindExitHooks();
    FWorldDelegates::OnWorldBeginTearDown.AddLambda([WeakWorld](UWorld* Tearing) { TerrainEndsPlayFirst(WeakWorld, Tearing); });
    GameMode->BindExitHooks();
}

// On the engine's core ticker, which keeps running across a map change: after Seconds, logs
// Line and asks the engine to exit with Reason.
void ExitAfter(float Seconds, const char* Line, const char* Reason)
{
    // Returning true keeps the ticker and returning false removes it, so the exit is requested
    // once. Waited adds up the frame times in the lambda's own copy. Line and Reason are stored as
    // bare pointers and read much later, so callers must pass string literals or other text that
    // lives as long.
    FTSTicker::GetCoreTicker().AddTicker(
        [Seconds, Line, Reason, Waited = 0.f](float DeltaSeconds) mutable {
            Waited += DeltaSeconds;
            if (Waited < Seconds)
            {
                return true;
            }
            UE_LOG(LogZorvane, Display, "%s", Line);
            GEngine->RequestExit(Reason);
            return false;
        },
        0.f);
}

// Ends the game 40 s on when the quit path under test has not ended it by then.
void QuitWatchdog() { ExitAfter(40.f, "AUTOTEST quitsave: the quit path did not end the game in time; exiting", "quitsave watchdog"); }

// The "menu" route's closer: the main menu is up by then, and the game is closed from there.
void CloseFromMenu() { ExitAfter(8.f, "AUTOTEST quitsave: closing the game from the main menu", "quitsave from the menu"); }

// Runs from a timer one second after step 2 has finished. "command", "exit" and "menu" have their
// own branches; "window" and any other name go on to the request at the end.
void RunQuitPath(const FString& Via, const TWeakObjectPtr<AZorvPlayerController>& WeakController)
{
    AZorvPlayerController* Controller = WeakController.Get();
    if (Via == "command")
    {
        // Without a controller this route asks for nothing, and the game then ends through the
        // watchdog.
        if (Controller)
        {
            Controller->ConsoleCommand("quit", true);
        }
        return;
    }
    if (Via == "exit")
    {
        GEngine->RequestExit("quitsave: exit request");
        return;
    }
    if (Via == "menu")
    {
        if (Controller)
        {
            Controller->QuitToMenu();
        }
        // Leaving for the menu replaces the world and its timers, so the second half of this route
        // is put on the core ticker.
        CloseFromMenu();
        return;
    }
    // Our windows belong to the platform layer, which turns a closed window into the engine's
    // exit request; a run without a window asks for it directly.
    UE_LOG(LogZorvane, Display, "AUTOTEST quitsave: no game window to close");
    GEngine->RequestExit("quitsave: no window");
}

// Step 0 digs A and B and makes an autosave due, step 1 digs C once that file is written, and step
// 2 records the state and starts the quit. C proves the exit save only as long as no further
// autosave runs between step 1 and the quit.
void StepQuitSave(AZorvAutoTest& R, AZorvCharacter* Pawn, AZorvPlayerController* Controller, AZorvGameMode* GameMode, AZorvTerrainActor* Terrain,
                  UZorvContentRegistry* Registry)
{
    FQuitSaveRun& S = Run();
    UWorld* World = R.GetWorld();
    switch (R.Step)
    {
    case 0:
    {
        if (!R.After(4.f))
        {
            return;
        }
        const FString Slot = GameMode->SlotName.Name();
        R.Check(Str::EqualsIgnoreCase(Slot, QuitSlot), Str::Printf("the site saves to slot %s (%s)", QuitSlot, Slot.c_str()));
        // Removes a site left by an earlier run. Step 1 takes any file with a size above zero as
        // proof of the autosave, and an old file would satisfy that.
        ZorvSiteList::DeleteSite(QuitSlot);
        // The two spots are 500 cm apart and each hole is 120 cm wide, so neither dig can open the
        // other's test point.
        const FVector2D Spots[2] = {{-2400.0, 300.0}, {-2400.0, 800.0}};
        for (int32 I = 0; I < 2; ++I)
        {
            const char Letter = char('A' + I);
            const FVector Ground = ZorvAutoTestSave::SaveGroundZ(World, Terrain, Spots[I].X, Spots[I].Y);
            S.Holes[I] = ZorvAutoTestSave::HoleTestPoint(Ground);
            // The point must be solid before the dig and empty after it. Where the ground was
            // already open, the later checks would pass without any digging.
            R.Check(Terrain->IsSolidAt(S.Holes[I]), Str::Printf("hole %c: solid ground before digging (%s)", Letter, VectorText(S.Holes[I]).c_str()));
            ZorvAutoTestSave::DigHole(Terrain, Ground);
            R.Check(!Terrain->IsSolidAt(S.Holes[I]), Str::Printf("hole %c dug", Letter));
        }
        ZorvAutoTestSave::PlacePawn(Pawn, ZorvAutoTestSave::SaveGroundZ(World, Terrain, -2700.0, 550.0));
        // Makes the autosave due now, so that the scenario does not have to sit through the normal
        // interval.
        GameMode->AutosaveCountdown = 0.f;
        R.NextStep();
        break;
    }
    case 1:
    {
        // Leaves the game mode time to notice the countdown and start the save; waiting for a
        // pending write helps only once there is one.
        if (!R.After(1.5f))
        {
            return;
        }
        // The autosave's file is written on the save writer, as long as the disk takes: the
        // check waits for it as anything that reads a site file does.
        ZorvSaveWriter::WaitForPendingWrite();
        const long long Bytes = FFileManager::Get().FileSize(ZorvSaveSlot::SaveFilePath(QuitSlot));
        R.Check(Bytes > 0, Str::Printf("the autosave wrote slot %s with holes A and B (%lld bytes)", QuitSlot, Bytes));
        const FVector Ground = ZorvAutoTestSave::SaveGroundZ(World, Terrain, -1900.0, 550.0);
        S.Holes[2] = ZorvAutoTestSave::HoleTestPoint(Ground);
        ZorvAutoTestSave::DigHole(Terrain, Ground);
        R.Check(!Terrain->IsSolidAt(S.Holes[2]), "hole C dug after the autosave");
        if (UZorvToolDef* Pickaxe = Registry->FindTool(FName("Pickaxe")); Pickaxe && Pawn->Inventory)
        {
            // Like hole C, the tool in slot 1 and the pawn's new place below are set after the
            // autosave, so the later checks on kit and position also look at what the exit save
            // wrote.
            Pawn->Inventory->SetSlot(1, FZorvItemInstance::MakeTool(Pickaxe));
        }
        ZorvAutoTestSave::PlacePawn(Pawn, ZorvAutoTestSave::SaveGroundZ(World, Terrain, -3100.0, -700.0));
        R.NextStep();
        break;
    }
    case 2:
    {
        if (!R.After(1.5f))
        {
            return;
        }
        const FString Via = QuitVia();
        // Same X and depth as hole A but 300 cm away in Y, well outside its 60 cm half width. It
        // guards against a load that lost the ground altogether, where all three holes would still
        // read as dug.
        const FVector Control = S.Holes[0] - FVector(0.0, 300.0, 0.0);
        // One key=value pair per line, ten in all. StepQuitSaveCheck looks them up by key, so a
        // key renamed here has to be renamed there, while the order is free.
        TArray<FString> Entries = {"via=" + Via};
        for (int32 I = 0; I < 3; ++I)
        {
            Entries.push_back(Str::Printf("hole%c=%s", char('A' + I), VectorText(S.Holes[I]).c_str()));
        }
        Entries.push_back("control=" + VectorText(Control));
        Entries.push_back(Str::Printf("modified=%d", Terrain->GetModifiedChunkCount()));
        // Eight hexadecimal digits with leading zeros; the check formats the live hash the same
        // way and compares the texts.
        Entries.push_back(Str::Printf("hash=%08x", Terrain->GetTerrainHash()));
        Entries.push_back("slot0=" + ToolIdIn(Pawn, 0));
        Entries.push_back("slot1=" + ToolIdIn(Pawn, 1));
        Entries.push_back("loc=" + VectorText(Pawn->GetRootComponent() ? Pawn->GetActorLocation() : FVector::ZeroVector));
        const FString Path = ExpectFilePath();
        // With the old file gone, a failed write leaves nothing to read, instead of an earlier
        // run's values that the check would compare against.
        FFileManager::Get().Delete(Path);
        FFileManager::Get().MakeDirectory(R.ShotDir, true);
        const bool bWritten = FFileManager::Get().SaveStringToFile(Str::Join(Entries, "\n") + "\n", Path);
        R.Check(bWritten, Str::Printf("expectations written (%s)", Str::Join(Entries, " ").c_str()));
        R.Check(Terrain->IsSolidAt(Control), "control point beside hole A is solid");
        // Cleared before Finish(), so that the quit path under test closes the game and not the
        // end of the test.
        R.bAutoQuit = false;
        UE_LOG(LogZorvane, Display, "AUTOTEST quitsave: quitting via %s", Via.c_str());
        R.Finish();
        // Started before the quit is attempted and on the core ticker, so it still fires if the
        // chosen path hangs or has already left this world.
        QuitWatchdog();
        // With this switch the teardown hook is not bound, and the world ends its actors in the
        // engine's own order.
        if (!FParse::Param(FCommandLine::Get(), "ZorvQuitAnyOrder"))
        {
            BindTeardownLog(World, GameMode);
        }
        const TWeakObjectPtr<AZorvPlayerController> WeakController(Controller);
        // The quit runs outside this step, one second later. The controller is captured weakly
        // because it may be gone by then, and RunQuitPath tests it.
        World->GetTimerManager().SetTimer(S.QuitTimer, &R, [Via, WeakController] { RunQuitPath(Via, WeakController); }, 1.f, false);
        break;
    }
    default: break;
    }
}

// A file that cannot be read gives an empty map, which the check scenario reports as missing
// values. Each line is split at its first '=', lines without one are skipped, and both halves are
// trimmed: "slot1=Pickaxe" becomes slot1 and Pickaxe.
TMap<FString, FString> ReadExpectations(const FString& Path)
{
    TMap<FString, FString> Values;
    FString Text;
    if (!FFileManager::Get().LoadFileToString(Text, Path))
    {
        return Values;
    }
    for (const FString& Line : Str::Split(Text, "\n"))
    {
        const size_t Eq = Line.find('=');
        if (Eq != FString::npos)
        {
            Values[FString(Str::Trim(Line.substr(0, Eq)))] = FString(Str::Trim(Line.substr(Eq + 1)));
        }
    }
    return Values;
}

// Makes all its comparisons in step 0, once the site has had 5 s to load. Each value is tested for
// presence first, so a missing or damaged expectation becomes a failed check and not a crash.
void StepQuitSaveCheck(AZorvAutoTest& R, AZorvCharacter* Pawn, AZorvGameMode* GameMode, AZorvTerrainActor* Terrain)
{
    switch (R.Step)
    {
    case 0:
    {
        if (!R.After(5.f))
        {
            return;
        }
        TMap<FString, FString> Values = ReadExpectations(ExpectFilePath());
        // Uses find instead of the map's [] operator, which would add the missing key and so
        // change the count tested below. The returned pointer stays valid because the map is not
        // altered afterwards.
        const auto Value = [&Values](const char* Key) -> const FString* {
            const auto It = Values.find(Key);
            return It == Values.end() ? nullptr : &It->second;
        };
        const FString* Via = Value("via");
        R.Check(Values.size() >= 9, Str::Printf("quitsave's expectations read (%d values, quit via %s)", int32(Values.size()), Via ? Via->c_str() : "?"));
        const FString Slot = GameMode->SlotName.Name();
        R.Check(Str::EqualsIgnoreCase(Slot, QuitSlot), Str::Printf("loaded slot %s (%s)", QuitSlot, Slot.c_str()));
        for (int32 I = 0; I < 3; ++I)
        {
            const char Letter = char('A' + I);
            const FString* Text = Value(Str::Printf("hole%c", Letter).c_str());
            FVector Point;
            // The order of the tests matters: Point holds a usable position only after ParseVector
            // has succeeded.
            const bool bDug = Text && ZorvAutoTestSave::ParseVector(*Text, Point) && !Terrain->IsSolidAt(Point);
            R.Check(bDug, Str::Printf("hole %c is still dug after the quit and reload%s", Letter,
                                      I < 2 ? " (in the autosave too)" : " (dug after the last autosave: only the quit save has it)"));
        }
        FVector Control;
        const FString* ControlText = Value("control");
        R.Check(ControlText && ZorvAutoTestSave::ParseVector(*ControlText, Control) && Terrain->IsSolidAt(Control),
                "the ground beside the holes is still there");
        const FString* Modified = Value("modified");
        // A missing entry gives -1 and unreadable text gives 0. Both fail the SavedModified > 0
        // test, so an untouched terrain with no modified chunks cannot pass as restored.
        const int32 SavedModified = Modified ? std::atoi(Modified->c_str()) : -1;
        const FString* Hash = Value("hash");
        const FString LiveHash = Str::Printf("%08x", Terrain->GetTerrainHash());
        R.Check(SavedModified > 0 && SavedModified == Terrain->GetModifiedChunkCount() && Hash && Str::EqualsIgnoreCase(*Hash, LiveHash),
                Str::Printf("terrain restored exactly: %d modified chunks (quit with %d), hash %s (quit with %s)", Terrain->GetModifiedChunkCount(),
                            SavedModified, LiveHash.c_str(), Hash ? Hash->c_str() : ""));
        const FString Live0 = ToolIdIn(Pawn, 0), Live1 = ToolIdIn(Pawn, 1);
        const FString* Saved0 = Value("slot0");
        const FString* Saved1 = Value("slot1");
        R.Check(Saved0 && Saved1 && Str::EqualsIgnoreCase(Live0, *Saved0) && Str::EqualsIgnoreCase(Live1, *Saved1),
                Str::Printf("host's kit came back: %s, %s (quit with %s, %s)", Live0.c_str(), Live1.c_str(), Saved0 ? Saved0->c_str() : "",
                            Saved1 ? Saved1->c_str() : ""));
        FVector Loc;
        const FString* LocText = Value("loc");
        const bool bLoc = LocText && ZorvAutoTestSave::ParseVector(*LocText, Loc);
        // Horizontal distance only; a difference in height does not count. -1 stands for an
        // unreadable position, and since it is also below 150, bLoc has to be tested as well.
        const double Away = bLoc ? FVector::Dist2D(Pawn->GetActorLocation(), Loc) : -1.0;
        R.Check(bLoc && Away < 150.0, Str::Printf("host is back where they quit (%.0f cm away)", Away));
        R.Shot("00_loaded");
        // Step 1 does nothing but wait a second, so that the screenshot is taken before the run
        // finishes.
        R.NextStep();
        break;
    }
    case 1:
        if (R.After(1.f))
        {
            R.Finish();
        }
        break;
    default: break;
    }
}
} // namespace

namespace ZorvAutoTestSave
{
// Returns the whole ground point, not only its height. It traces straight down from 30 m above
// zero to 30 m below, looking through other actors until the terrain is hit, and falls back to the
// terrain's own depth query when the traces do not find it.
FVector SaveGroundZ(const UWorld* World, const AZorvTerrainActor* Terrain, double X, double Y)
{
    if (World)
    {
        FCollisionQueryParams Params(FName("SaveTestGround"), false);
        // Each pass can look through one actor, so up to seven objects may lie above the terrain
        // before the fallback is used.
        for (int32 Trace = 0; Trace < 8; ++Trace)
        {
            FHitResult Hit;
            if (!World->LineTraceSingleByChannel(Hit, FVector(X, Y, 3000.0), FVector(X, Y, -3000.0), ECC_WorldStatic, Params))
            {
                break;
            }
            AActor* Actor = Hit.GetActor();
            if (Terrain && Actor == Terrain)
            {
                return Hit.ImpactPoint;
            }
            if (!Actor)
            {
                break;
            }
            // Without this the next trace would stop at the same actor again.
            Params.AddIgnoredActor(uint64(Actor->GetUniqueID()) + 1);
        }
    }
    // The depth in metres of the point at Z = 0 is the surface height once it is turned into
    // centimetres: a surface at Z 120 lies 1.2 m above that point and gives 120. Without a terrain
    // the height is 0.
    const double H = Terrain ? double(Terrain->GetDepthBelowSurfaceM(FVector(X, Y, 0.0))) * 100.0 : 0.0;
    return FVector(X, Y, H);
}

// DigHole centres its box on this same point, so the checks probe the middle of the hole, away
// from its walls.
FVector HoleTestPoint(const FVector& Ground) { return Ground - FVector(0.0, 0.0, 60.0); }

// Removes a box of 120 x 120 x 140 cm. Its centre is 60 cm down and its half height 70 cm, so it
// reaches from 130 cm below the ground to 10 cm above and opens the surface. Without authority
// over the terrain nothing is dug, which the callers notice through IsSolidAt.
void DigHole(AZorvTerrainActor* Terrain, const FVector& Ground)
{
    if (!Terrain || !Terrain->HasAuthority())
    {
        return;
    }
    FZorvOp Op;
    Op.Seq = 0;
    Op.Mode = EZorvOpMode::Subtract;
    // Ground is a world position, while the operation is given in the terrain actor's own space.
    Op.Center = Terrain->GetActorTransform().InverseTransformPosition(HoleTestPoint(Ground));
    Op.Radius = 30.f;
    Op.Shape = EZorvOpShape::Box;
    Op.HalfExtents = FVector(60.0, 60.0, 70.0);
    // No turn and no noise, so each hole has the same plain box shape and the test points stay
    // well inside it.
    Op.Yaw = 0.f;
    Op.NoiseCm = 0;
    Op.Strength = 999.f;
    Op.Power = 999.f;
    Op.Tier = 9;
    Op.ToolClass = uint8(EZorvToolClass::Drill);
    for (uint8& Q : Op.AffinityQ)
    {
        Q = 100;
    }
    Op.FillMaterial = 1;
    Op.MaxLitres = 0.f;
    Terrain->ApplyOpAuthority(Op);
}

// Out is written only when all three numbers are good; on failure it keeps its former value. Empty
// pieces are dropped before counting, so a trailing comma does no harm, but two or four numbers
// are refused.
bool ParseVector(const FString& Text, FVector& Out)
{
    TArray<FString> Pieces;
    for (const FString& Piece : Str::Split(Text, ","))
    {
        if (!Piece.empty())
        {
            Pieces.push_back(Piece);
        }
    }
    if (Pieces.size() != 3)
    {
        return false;
    }
    double V[3];
    for (size_t I = 0; I < 3; ++I)
    {
        const TOptional<float> Number = Str::ToFloat(Str::Trim(Pieces[I]));
        // Text such as "inf" or "nan" may parse as a number, yet it is no position to probe, so it
        // is refused too.
        if (!Number || !std::isfinite(*Number))
        {
            return false;
        }
        V[I] = *Number;
    }
    Out = FVector(V[0], V[1], V[2]);
    return true;
}

// Sets the pawn 100 cm above the ground point so that its body does not start inside the terrain,
// and moves it without a sweep so that nothing on the way stops it.
void PlacePawn(AZorvCharacter* Pawn, const FVector& Ground)
{
    if (!Pawn)
    {
        return;
    }
    Pawn->SetActorLocation(Ground + FVector(0.0, 0.0, 100.0), false, nullptr, ETeleportType::TeleportPhysics);
    if (UCharacterMovementComponent* Move = Pawn->GetCharacterMovement())
    {
        // Clears speed left from before the move, which would otherwise carry the pawn away from
        // the chosen place.
        Move->Velocity = FVector::ZeroVector;
    }
}
} // namespace ZorvAutoTestSave

// True means the scenario is one of the save tests, even on a tick where nothing could be done
// yet; false leaves the name to the caller. The quit scenarios are handled in this file, and the
// others are dispatched through the table.
bool AZorvAutoTest::StepSave(AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    using ZorvAutoTestSave::FSaveTick;
    const TPair<const char*, void (*)(FSaveTick&)> Robustness[] = {
        {"savehitch", &ZorvAutoTestSave::StepSaveHitch}, {"saveguard", &ZorvAutoTestSave::StepSaveGuard}, {"loadbad", &ZorvAutoTestSave::StepLoadBad}};
    const auto Robust = std::find_if(std::begin(Robustness), std::end(Robustness),
                                     [this](const auto& Entry) { return Str::EqualsIgnoreCase(Scenario, Entry.first); });
    if (!IsOurs(Scenario) && Robust == std::end(Robustness))
    {
        return false;
    }
    UWorld* World = GetWorld();
    AZorvGameState* GameState = World ? World->GetGameState<AZorvGameState>() : nullptr;
    AZorvGameMode* GameMode = World ? World->GetAuthGameMode<AZorvGameMode>() : nullptr;
    AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    UZorvContentRegistry* Registry = UZorvContentRegistry::Get(this);
    // Compared before LastSeenStep is updated; the other way round it would never be true. When a
    // handler moves the step on, the flag is set on the next tick that gets here.
    const bool bFirstTickOfStep = LastSeenStep != Step;
    LastSeenStep = Step;
    if (Robust != std::end(Robustness))
    {
        // Only the character is guaranteed to these handlers. Controller, game mode, game state,
        // terrain and registry are passed as found and may be null.
        if (Character)
        {
            FSaveTick Tick{*this, Character, Controller, GameMode, GameState, Terrain, Registry, bFirstTickOfStep};
            Robust->second(Tick);
        }
        return true;
    }
    // The quit scenarios use these without further checks, so they wait until all of them exist,
    // including the terrain's voxel world. The step does not advance meanwhile.
    if (!Character || !GameMode || !GameState || !Terrain || !Terrain->VoxelWorld)
    {
        return true;
    }
    if (Str::EqualsIgnoreCase(Scenario, "quitsave"))
    {
        if (Registry)
        {
            StepQuitSave(*this, Character, Controller, GameMode, Terrain, Registry);
        }
    }
    else
    {
        StepQuitSaveCheck(*this, Character, GameMode, Terrain);
    }
    return true;
}
