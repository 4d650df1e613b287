// The office gate: the day starts with the crew inside the site office, the door shut and the
// shift clock held; each worker clocks in at the poster and the door swings open with the
// whistle, the radio and the company log. A late crew member is docked when the door opens on
// its own after the fallback time.
//   "gate"                      one worker alone, over two days
//   "gatehost" / "gateclient"   a host that starts the shift, then a client that joins it
//   "gate4host" / "gate4client" a crew of four; crew index 3 never clocks in on the first day
// The crew index and size come from "ZorvMpIndex=" and "ZorvMpCrew="; the door holds the shift
// in a self-test only with "-ZorvGate".

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/FX/ZorvSfx.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestGate.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Shift/ZorvDayNight.h"
#include "Zorvane/Building/ZorvLoreNote.h"
#include "Zorvane/Camp/ZorvOfficeDoor.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <cmath>

namespace
{
using namespace ZorvAutoTestGate;

// Solo, Host and Client each have a step function of their own, while Host4 and Client4 share
// StepCrewOfFour and differ there by role and crew index.
enum class EGateRole : uint8
{
    Solo,
    Host,
    Client,
    Host4,
    Client4,
};

// A view of the world for one tick. StepGate builds a new one on each call, so an actor that turns
// up late is picked up by itself. Anything that must last from tick to tick belongs in
// FZorvGateTestState.
struct FGateTick
{
    AZorvAutoTest& R;
    AZorvCharacter* Pawn;
    AZorvPlayerController* PC;
    UWorld* World;
    AZorvGameState* GameState;
    AZorvTerrainActor* Terrain;
    // Door, Poster, State, GameState and Terrain can each be null while the level or the
    // connection is still coming up. The first step of each role waits for them before its checks
    // use them.
    AZorvOfficeDoor* Door;
    AZorvLoreNote* Poster;
    AZorvPlayerState* State;
    EGateRole Role;
    int32 Index;
    int32 CrewSize;
    FString Label;
    // True on the first tick of a step. The step functions use it for one-time work such as
    // clearing marks and placing the pawn.
    bool bFirstTick;

    double Now() const { return World ? World->GetTimeSeconds() : 0.0; }
    float Leaf() const { return Door ? Door->CurrentYaw : 0.f; }
    // Needs a Door, since it is dereferenced here without a test. Teleport and LookAtOffice pass
    // through this and carry the same precondition.
    FVector Office(double X, double Y, double Z) const { return OfficePoint(*Door, X, Y, Z); }
    FWalkContext Walk() const { return {Door, Poster, State, &R, Pawn, Label, Role == EGateRole::Solo, Index}; }
    // False for a missing door as well as for an open one, so "not Shut" means open only where the
    // door is known to exist.
    bool Shut() const { return Door && Door->DoorState == EZorvOfficeDoorState::Shut; }
    int32 DoorStateValue() const { return Door ? int32(Door->DoorState) : -1; }
    bool Inside(const AActor* Actor) const { return Door && Actor && Door->IsInsideOffice(Actor->GetActorLocation()); }
    bool IsHost() const { return Role == EGateRole::Host || Role == EGateRole::Host4 || Role == EGateRole::Solo; }

    /// Every multiplayer precondition of a check.
    bool Ready() const
    {
        // The machine with authority over the terrain has nothing to wait for; another machine
        // waits for bSynced. A missing terrain passes here and is caught by the return below.
        const bool bSynced = !Terrain || Terrain->HasAuthority() || Terrain->bSynced;
        // A client checks the door only once the door's own state has reached it (the day it
        // was shut for), not merely once it counts the crew.
        const bool bDoorState = Door && (Door->HasAuthority() || Door->GateDay >= 1);
        return R.After(3.f) && Terrain && Terrain->VoxelWorld && bSynced && GameState && State && Door && Poster && bDoorState;
    }
    // Counts characters in the world, which is a separate number from the player records that
    // CountCrew returns. The arrival checks want both to reach the crew size.
    int32 Bodies() const
    {
        int32 N = 0;
        for (AZorvCharacter* Worker : TActorRange<AZorvCharacter>(World))
        {
            (void)Worker;
            ++N;
        }
        return N;
    }
    int32 BodiesInside() const
    {
        int32 N = 0;
        for (AZorvCharacter* Worker : TActorRange<AZorvCharacter>(World))
        {
            N += Inside(Worker) ? 1 : 0;
        }
        return N;
    }
    bool Arrived() const
    {
        int32 Clocked = 0;
        // Ready is tested first so that CountCrew is reached only with a game state. Clocked is
        // filled in but not needed here.
        return Ready() && CountCrew(GameState, Clocked) >= CrewSize && Bodies() >= CrewSize;
    }
    void Teleport(double X, double Y, double Z) const { ZorvAutoTest::PlacePawn(Pawn, Office(X, Y, Z)); }
    void LookAtOffice(double X, double Y, double Z) const { AZorvAutoTest::LookAt(Pawn, Office(X, Y, Z)); }
    void SetHour(float Hour) const
    {
        for (AZorvDayNight* DayNight : TActorRange<AZorvDayNight>(World))
        {
            DayNight->FixedHour = Hour;
            // The first day-night actor found gets the hour; the loop stops there.
            break;
        }
    }
    /// The door swung through more than 30 degrees past open and settled open.
    bool SawSwing(const FZorvGateTestState& S) const
    {
        // Three things must hold: one sample more than 30 degrees above OpenYaw, one sample below
        // that line, and the leaf now at rest within half a degree of OpenYaw. Were OpenYaw -100,
        // samples of -20 and -100 would pass with the leaf at -100, while a leaf first seen at
        // -100 would fail because it was not caught swinging.
        return Door && S.LeafMax > Door->OpenYaw + 30.f && Door->OpenYaw + 30.f > S.LeafMin && std::fabs(Leaf() - Door->OpenYaw) <= 0.5f;
    }
    bool WhistleSince(double Since) const
    {
        // The half second of slack is there because the opening is noticed on a tick, which can
        // come after the call itself. With Since at 20.0, a whistle at 19.6 counts. Only the
        // latest site call is looked at, so a different call after the whistle makes this false.
        return GameState && GameState->LastSiteCall == int32(EZorvSfx::ShiftWhistle) && GameState->SiteCallAt >= Since - 0.5;
    }
};

// The run state is one shared object that outlives the ticks, so it is overwritten with defaults
// before a run uses its marks.
void ResetRun() { FZorvGateTestState::Get() = FZorvGateTestState(); }

// Each worker clocks in or waits while the door swings; the leaf angles between are kept.
void NoteOpening(FGateTick& T, FZorvGateTestState& S)
{
    if (!T.Shut() && S.DoorOpenedAt < 0.0)
    {
        S.DoorOpenedAt = T.Now();
        // StepGate has already widened the range with this tick's angle. Setting the ends to 1000
        // and -1000 throws that away, and the next sample replaces both, so the range covers the
        // swing and not the time the door stood shut.
        S.LeafMin = 1000.f;
        S.LeafMax = -1000.f;
        // What opened it is judged as it was then: a loaded machine may look again only after
        // the host has moved the day on.
        S.OpenedState = T.DoorStateValue();
        S.OpenedPlayers = T.GameState ? CountCrew(T.GameState, S.OpenedClockedIn) : 0;
    }
}

// Entered once per tick and driven by R.Step: steps 0 to 3 play the first day, step 4 ends the
// shift and looks at the new morning, step 5 clocks in again. A time-out that moves on with
// NextStep lets the later steps run and report as well.
void StepSolo(FGateTick& T)
{
    AZorvAutoTest& R = T.R;
    FZorvGateTestState& S = FZorvGateTestState::Get();
    AZorvGameState* GS = T.GameState;
    switch (R.Step)
    {
    case 0:
    {
        if (T.bFirstTick)
        {
            ResetRun();
        }
        if (!R.After(4.f) || !T.Terrain || !T.Terrain->VoxelWorld || !GS || !T.State)
        {
            return;
        }
        // By now the terrain, game state and player state are there, so a missing door or poster
        // is reported as a failure and not waited for. The run ends because every check below
        // needs the door.
        if (!T.Door || !T.Poster)
        {
            R.Check(false, "the office door (AZorvOfficeDoor) and the clock-in poster are in the level");
            R.Finish();
            return;
        }
        // A negative TimeMark means no sample yet. The first tick to get here stores the step time
        // and the shift clock, and the checks wait 2.5 s more: a sample at 4.0 s is judged from
        // 6.5 s on.
        if (S.TimeMark < 0.f)
        {
            S.TimeMark = R.StepTime;
            S.ClockMark = GS->ShiftSecondsRemaining;
        }
        if (R.StepTime < S.TimeMark + 2.5f)
        {
            return;
        }
        AZorvOfficeDoor& Door = *T.Door;
        R.Check(Door.GetIsReplicated() && Door.bAlwaysRelevant && Door.GetClass() == AZorvOfficeDoor::StaticClass(),
                "ZORV-35 the office door is a replicated actor (AZorvOfficeDoor, always relevant)");
        R.Check(T.Shut() && std::fabs(T.Leaf()) < 0.5f && GS->bShiftGateShut,
                Str::Printf("ZORV-35 the day starts with the door shut (state %d, leaf %.1f deg, shift held %d)", T.DoorStateValue(), T.Leaf(),
                            GS->bShiftGateShut ? 1 : 0));
        R.Check(T.Inside(T.Pawn) && !T.State->bClockedIn, Str::Printf("ZORV-35 the employee starts inside the office, not clocked in (%.0f, %.0f)",
                                                                        T.Pawn->GetActorLocation().X, T.Pawn->GetActorLocation().Y));
        // The first half shows that the clock stood still between the two samples. The second
        // catches a clock that had run before the first one: of a 600 s shift, at least 597 s must
        // be left.
        R.Check(std::fabs(GS->ShiftSecondsRemaining - S.ClockMark) <= 0.01f && GS->ShiftSecondsRemaining >= GS->ShiftLengthSeconds - 3.f,
                Str::Printf("ZORV-35 the shift clock waits for the door (%.2f s left, %.2f s ago %.2f)", GS->ShiftSecondsRemaining,
                            R.StepTime - S.TimeMark, S.ClockMark));
        AActor* Hit = nullptr;
        const bool bClear = SweepDoorway(T.World, Door, Hit);
        // A blocked sweep is not enough; the actor it hit must be the door itself, or some other
        // obstacle could pass for it.
        R.Check(!bClear && Hit == &Door, Str::Printf("ZORV-35 the shut door blocks the doorway (hit %s)", Hit ? Hit->GetName().c_str() : "nothing"));
        FString Leaks;
        const int32 Holding = CheckOfficeSealed(T.World, Door, Leaks);
        R.Check(Holding == 7, Str::Printf("ZORV-35 nobody leaves another way: %d of 7 walls, windows and doors hold%s", Holding,
                                          Leaks.empty() ? "" : Str::Printf(" (leaks:%s)", Leaks.c_str()).c_str()));
        // The prompt is read before the interaction, and Shut is tested after it, so the check
        // covers both the wording and the door not moving.
        const FString Prompt = Door.GetPromptText(T.Pawn).ToString();
        Door.Interact(T.Pawn);
        R.Check(Str::Contains(Prompt, "clocked in", ESearchCase::IgnoreCase) && T.Shut(),
                Str::Printf("ZORV-35 [E] on the shut door says what it waits for and it stays shut (\"%s\")", Prompt.c_str()));
        T.SetHour(7.4f);
        R.NextStep();
        break;
    }
    case 1:
        // Repeated each tick so the view is still on the door when the two shots are taken.
        T.LookAtOffice(300, 0, 150);
        if (T.bFirstTick)
        {
            T.Pawn->Inventory->SetActiveSlot(3);
            T.Teleport(-80, -60, 112);
        }
        if (R.AtTime(3.f))
        {
            ShotIfEnabled(R, "01_door_shut");
        }
        if (R.AtTime(3.8f))
        {
            ShotIfEnabled(R, "01b_door_shut_ui");
        }
        if (R.After(4.3f))
        {
            // The walk to the poster keeps its progress between ticks, so it is cleared before the
            // step that starts a new one.
            ResetWalk();
            R.NextStep();
        }
        break;
    case 2:
    {
        // The second argument is a step time, here 0.3 s into the step. Other callers add it to a
        // mark taken from StepTime.
        WalkToPosterAndRead(T.Walk(), 0.3f);
        // Having reached the poster, the pawn is moved once to a spot that frames the door;
        // bPlaced keeps later ticks from moving it again.
        if (S.bAtPoster && !S.bPlaced)
        {
            S.bPlaced = true;
            T.Teleport(-75, 35, 112);
        }
        // Records the first tick on which the worker is clocked in and the door is no longer shut.
        // The leaf range is restarted with it, so SawSwing judges this swing alone.
        if (T.State->bClockedIn && S.DoorOpenedAt < 0.0 && !T.Shut())
        {
            S.DoorOpenedAt = T.Now();
            S.LeafMin = 1000.f;
            S.LeafMax = -1000.f;
        }
        if (S.bPlaced)
        {
            // Backdates the moment the note was shown, on each tick, so it counts as long past
            // while the door is being filmed.
            T.Pawn->NoteShownAt = -100.0;
            T.LookAtOffice(287, 0, 128);
        }
        if (S.DoorOpenedAt >= 0.0)
        {
            const double D = T.Now() - S.DoorOpenedAt;
            // ShotPhase moves from 0 to 1 to 2, so each shot is taken once although its time test
            // stays true. The order is swing at 0.18 s, open door at 2.4 s, checks at 2.6 s.
            if (D > 0.18 && S.ShotPhase == 0)
            {
                S.ShotPhase = 1;
                ShotIfEnabled(R, "02_door_swinging");
            }
            if (D > 2.4 && S.ShotPhase == 1)
            {
                S.ShotPhase = 2;
                ShotIfEnabled(R, "03_door_open");
            }
            if (D > 2.6)
            {
                R.Check(T.Door->DoorState == EZorvOfficeDoorState::CrewIn && GS->IsCrewClockedIn() && !GS->bShiftGateShut,
                        Str::Printf("ZORV-35 reading the poster clocks the (solo) crew in and the door opens (state %d)", T.DoorStateValue()));
                R.Check(T.SawSwing(S), Str::Printf("ZORV-35 the door swings open (from %.0f through %.0f, now %.1f deg; open is %.0f)", S.LeafMax,
                                                   S.LeafMin, T.Leaf(), T.Door->OpenYaw));
                R.Check(T.WhistleSince(S.DoorOpenedAt), "ZORV-35 the shift whistle blows as it opens");
                bool bDuruda = false;
                for (const FZorvRadioLogEntry& Line : GS->RadioLog)
                {
                    // Only a line from about the time of opening counts, with the same half second
                    // of slack as WhistleSince. An earlier message from the same speaker does not.
                    if (Str::Contains(Line.Speaker, "Duruda", ESearchCase::IgnoreCase) && Line.Time >= S.DoorOpenedAt - 0.5)
                    {
                        bDuruda = true;
                        break;
                    }
                }
                R.Check(bDuruda && LogHasLine(GS, "SHIFT 1 STARTED"), "ZORV-35 Duruda says so on the radio, and the company log: SHIFT 1 STARTED");
                R.Check(T.Door->DockedNames.empty() && T.Door->DockedTotalCents == 0, "ZORV-35 nobody docked when everyone clocked in");
                // Taken again because step 3 compares the running clock with its value at this
                // point.
                S.ClockMark = GS->ShiftSecondsRemaining;
                R.NextStep();
                break;
            }
        }
        // Applies only while no opening has been recorded. Once DoorOpenedAt is set, the block
        // above decides the step, even past 14 s.
        if (S.DoorOpenedAt < 0.0 && R.After(14.f))
        {
            R.Check(false, Str::Printf("ZORV-35 clocked in (%d) and the door opened (%d)", T.State->bClockedIn ? 1 : 0, T.Shut() ? 0 : 1));
            R.NextStep();
        }
        break;
    }
    case 3:
    {
        if (T.bFirstTick)
        {
            AActor* Hit = nullptr;
            R.Check(SweepDoorway(T.World, *T.Door, Hit), "ZORV-35 the open door leaves the doorway clear");
            // The pawn's own height in office space is kept for both waypoints, so the path is
            // level and runs straight out along the office X axis.
            const double Z = ToOffice(*T.Door, T.Pawn->GetActorLocation()).Z;
            S.Waypoints = {T.Office(150, 0, Z), T.Office(560, 0, Z)};
            S.WaypointIndex = 0;
        }
        // WalkWaypoints is called each tick until it returns true; after that bWalkedOut stops
        // further calls.
        if (!S.bWalkedOut && WalkWaypoints(*T.Pawn))
        {
            S.bWalkedOut = true;
        }
        if (R.AtTime(1.f))
        {
            // About a second has passed since ClockMark was taken, and a loss of more than half a
            // second is enough. A mark of 600.0 must have fallen below 599.5.
            R.Check(GS->ShiftSecondsRemaining < S.ClockMark - 0.5f,
                    Str::Printf("ZORV-35 the shift clock runs once the door is open (%.1f -> %.1f)", S.ClockMark, GS->ShiftSecondsRemaining));
        }
        // Phase 2 is what step 2 leaves behind after its last shot. If the door did not open
        // there, this block is not entered and the 16 s time-out reports the failure.
        if (S.bWalkedOut && S.ShotPhase == 2)
        {
            S.ShotPhase = 3;
            // Judged before the teleport below, which would put the pawn outside whether it had
            // walked or not. The last waypoint is at X 560, so passing 450 shows it got well along
            // the path.
            R.Check(!T.Inside(T.Pawn) && ToOffice(*T.Door, T.Pawn->GetActorLocation()).X > 450.0,
                    Str::Printf("ZORV-35 the employee walks out through the door onto the veranda steps (%.1f s)", R.StepTime));
            T.Teleport(1080, -320, 112);
            T.SetHour(8.2f);
        }
        if (S.ShotPhase == 3)
        {
            T.LookAtOffice(250, 20, 160);
            // The time counts from the start of the step, not from the end of the walk. A walk
            // that ends at 3 s waits until 6 s for its shot, and one that ends at 8 s gets it at
            // once.
            if (R.After(6.f))
            {
                S.ShotPhase = 4;
                ShotIfEnabled(R, "04_open_from_the_yard");
            }
        }
        if (S.ShotPhase >= 4 && R.After(6.5f))
        {
            R.NextStep();
        }
        else if (R.After(16.f))
        {
            R.Check(false, "ZORV-35 walked out of the office");
            R.NextStep();
        }
        break;
    }
    case 4:
        if (T.bFirstTick)
        {
            T.SetHour(-1.f);
        }
        if (R.AtTime(0.5f))
        {
            T.PC->ConsoleCommand("ZorvEndShift");
        }
        if (R.AtTime(2.5f))
        {
            // The day number has already moved on while the report is still open, so the door, the
            // pawn and the clock-in state are checked for day 2 before the report is closed.
            R.Check(GS->bShiftReportOpen && GS->Day == 2, Str::Printf("the shift ends into the report (day %d)", GS->Day));
            R.Check(T.Shut() && T.Door->GateDay == 2 && GS->bShiftGateShut, "ZORV-35 the next day starts with the door shut");
            R.Check(T.Inside(T.Pawn) && !T.State->bClockedIn,
                    Str::Printf("ZORV-35 the next day starts inside the office, off the clock (%.0f, %.0f, clocked %d)", T.Pawn->GetActorLocation().X,
                                T.Pawn->GetActorLocation().Y, T.State->bClockedIn ? 1 : 0));
        }
        if (R.AtTime(3.5f))
        {
            T.PC->CloseShiftReport();
            // Sampled as the report closes and compared 2.5 s later. Closing the report must not
            // set the shift clock going; opening the door does that.
            S.ClockMark = GS->ShiftSecondsRemaining;
        }
        if (R.AtTime(6.f))
        {
            R.Check(!GS->bShiftReportOpen && std::fabs(GS->ShiftSecondsRemaining - S.ClockMark) <= 0.01f && T.Shut(),
                    "ZORV-35 after CLOCK IN on the report the shift clock still waits for the door");
            T.Pawn->NoteShownAt = -100.0;
            T.LookAtOffice(300, 0, 150);
        }
        if (R.AtTime(10.5f))
        {
            ShotIfEnabled(R, "05_next_day_inside_ui");
        }
        if (R.After(11.f))
        {
            ResetWalk();
            // The value from day 1 has to go. Left in place, step 5 would take the door as opened
            // long ago and judge it on its first tick, before anyone had clocked in.
            S.DoorOpenedAt = -1.0;
            R.NextStep();
        }
        break;
    case 5:
        WalkToPosterAndRead(T.Walk(), 0.3f);
        if (T.State->bClockedIn && !T.Shut() && S.DoorOpenedAt < 0.0)
        {
            // The leaf range is not restarted here, since day 2 checks the state of the door and
            // the log but not the swing.
            S.DoorOpenedAt = T.Now();
        }
        if (S.DoorOpenedAt >= 0.0 && T.Now() - S.DoorOpenedAt > 1.6)
        {
            R.Check(T.Door->DoorState == EZorvOfficeDoorState::CrewIn && LogHasLine(GS, "SHIFT 2 STARTED") && !GS->bShiftGateShut,
                    "ZORV-35 day 2: clocking in again opens the door (SHIFT 2 STARTED)");
            R.Finish();
        }
        else if (R.After(14.f))
        {
            R.Check(false, "ZORV-35 day 2: clocked in and the door opened");
            R.Finish();
        }
        break;
    default:
        break;
    }
}

// The host first opens the door as a crew of one, then waits for the client, then holds for three
// seconds. The client therefore arrives at a shift that is already running.
void StepPairHost(FGateTick& T)
{
    AZorvAutoTest& R = T.R;
    FZorvGateTestState& S = FZorvGateTestState::Get();
    switch (R.Step)
    {
    case 0:
    {
        if (T.bFirstTick)
        {
            ResetRun();
        }
        if (!R.After(3.f) || !T.Terrain || !T.Terrain->VoxelWorld || !T.GameState || !T.State || !T.Door || !T.Poster)
        {
            return;
        }
        int32 Clocked = 0;
        // Runs once, on the first tick with everything present. It must come before the walk,
        // because it checks that the door is still shut and the host is alone.
        if (S.TimeMark < 0.f)
        {
            S.TimeMark = R.StepTime;
            R.Check(T.Shut() && T.Inside(T.Pawn) && CountCrew(T.GameState, Clocked) == 1, "host: alone at the start of the day, inside, the door shut");
        }
        WalkToPosterAndRead(T.Walk(), S.TimeMark + 0.3f);
        // The door may open on any tick after the mark, so the state is judged as soon as it is
        // seen. After 60 s without it the step fails but moves on, and the client's arrival is
        // still tested.
        if (!T.Shut())
        {
            R.Check(T.Door->DoorState == EZorvOfficeDoorState::CrewIn && CountCrew(T.GameState, Clocked) == 1,
                    "host: a crew of one clocks in and the door opens");
            R.NextStep();
        }
        else if (R.After(60.f))
        {
            R.Check(false, "host: clocked in and the door opened before the client came");
            R.NextStep();
        }
        break;
    }
    case 1:
    {
        if (T.bFirstTick)
        {
            // The mark from step 0 is cleared because this step uses a negative TimeMark to mean
            // that the client has not been seen.
            S.TimeMark = -1.f;
        }
        int32 Clocked = 0;
        const int32 Players = CountCrew(T.GameState, Clocked);
        if (S.TimeMark < 0.f && Players >= 2 && T.Bodies() >= 2)
        {
            // TimeMark is only a flag here. ClockMark holds the step time of the arrival, not the
            // shift clock: a client seen at 42 s is judged after 45 s, which leaves time for its
            // state to settle.
            S.TimeMark = 0.f;
            S.ClockMark = R.StepTime;
        }
        if (S.TimeMark >= 0.f && R.StepTime > S.ClockMark + 3.f)
        {
            // IsCrewClockedIn turns false again because the newcomer has not clocked in. The check
            // is that this neither shuts the door nor holds the shift.
            R.Check(!T.Shut() && !T.GameState->IsCrewClockedIn() && !T.GameState->bShiftGateShut,
                    "host: a crew member joined mid-shift, not clocked in, and the door stays open");
            ShotIfEnabled(R, "host_mid_shift");
            R.NextStep();
        }
        else if (S.TimeMark < 0.f && R.After(180.f))
        {
            R.Check(false, "host: the client joined");
            R.NextStep();
        }
        break;
    }
    case 2:
        // The crew's runner keeps this site open until the client has quit.
        if (R.After(3.f))
        {
            R.Finish();
        }
        break;
    default:
        break;
    }
}

// Step 0 of every client and of the crew of four: the crew arrives; a time-out finishes the run.
bool WaitForCrew(FGateTick& T)
{
    AZorvAutoTest& R = T.R;
    FZorvGateTestState& S = FZorvGateTestState::Get();
    if (T.bFirstTick)
    {
        ResetRun();
    }
    // The first arrival is kept. If the counts drop later, the mark stays, so the wait is not
    // restarted and the time-out below no longer applies.
    if (S.TimeMark < 0.f && T.Arrived())
    {
        S.TimeMark = R.StepTime;
    }
    // StepTime is rounded down to a multiple of 20, so 47 s gives 40. That yields a new mark every
    // 20 s, and the log repeats for as long as the crew is incomplete.
    if (S.TimeMark < 0.f && R.After(20.f) && R.AtTime(std::floor(R.StepTime / 20.f) * 20.f))
    {
        int32 Clocked = 0;
        UE_LOG(LogZorvane, Display,
               "AUTOTEST gate: %s waiting for the crew: terrain %d, synced %d, game state %d, player state %d, door %d (day %d), poster %d; %d players, %d bodies",
               T.Label.c_str(), T.Terrain && T.Terrain->VoxelWorld ? 1 : 0, T.Terrain && (T.Terrain->HasAuthority() || T.Terrain->bSynced) ? 1 : 0,
               T.GameState ? 1 : 0, T.State ? 1 : 0, T.Door ? 1 : 0, T.Door ? T.Door->GateDay : -1, T.Poster ? 1 : 0,
               CountCrew(T.GameState, Clocked), T.Bodies());
    }
    if (S.TimeMark < 0.f && R.After(240.f))
    {
        int32 Clocked = 0;
        R.Check(false, Str::Printf("%s: the crew of %d arrived (%d players, %d bodies)", T.Label.c_str(), T.CrewSize,
                                   T.GameState ? CountCrew(T.GameState, Clocked) : -1, T.Bodies()));
        // Finishes the run here, so callers just return on false and need not tell waiting from
        // failure.
        R.Finish();
        return false;
    }
    // The three extra seconds after arrival let the last worker's state settle before the caller's
    // checks. Until then the answer is false.
    return S.TimeMark >= 0.f && R.StepTime > S.TimeMark + 3.f;
}

void StepPairClient(FGateTick& T)
{
    AZorvAutoTest& R = T.R;
    if (R.Step == 0)
    {
        if (!WaitForCrew(T))
        {
            return;
        }
        R.Check(T.Inside(T.Pawn), Str::Printf("client: joined mid-shift and spawned inside the office (%.0f, %.0f)", T.Pawn->GetActorLocation().X,
                                              T.Pawn->GetActorLocation().Y));
        // A late joiner must get the finished state: the leaf within half a degree of open and no
        // swing start recorded. A leaf still moving, or a start time of zero or more, means the
        // opening was played again.
        R.Check(!T.Shut() && std::fabs(T.Leaf() - T.Door->OpenYaw) <= 0.5f && T.Door->SwingStartedAt < 0.0,
                Str::Printf("client: the door is already open when it arrives, no swing replayed (state %d, leaf %.1f, swing at %.1f)",
                            T.DoorStateValue(), T.Leaf(), T.Door->SwingStartedAt));
        R.Check(!T.State->bClockedIn && !T.GameState->bShiftGateShut, "client: not clocked in, and the shift runs");
        R.NextStep();
        return;
    }
    if (R.Step == 1)
    {
        if (T.bFirstTick)
        {
            T.LookAtOffice(300, 0, 150);
        }
        if (R.AtTime(2.f))
        {
            ShotIfEnabled(R, "client_joined_door_open");
        }
        if (R.After(3.f))
        {
            R.Finish();
        }
    }
}

// Each machine of the crew runs this same sequence and judges what it sees itself. Index 0 is the
// host and ends the shift, and the other indexes set when a worker walks to the poster. Each step
// waits on the shared game state, not on messages between the tests.
void StepCrewOfFour(FGateTick& T)
{
    AZorvAutoTest& R = T.R;
    FZorvGateTestState& S = FZorvGateTestState::Get();
    const bool bHost = T.Role == EGateRole::Host4;
    // The absent worker still runs all the checks; it just skips the walk in step 1. On day 2 it
    // clocks in like the others.
    const bool bAbsent = !bHost && T.Index == 3;
    const bool bShots = T.Index <= 1 && AreShotsEnabled();
    // Used in shot names only. Indexes 2 and 3 get "client1" too, but they take no shots, so no
    // file name is shared.
    const FString RoleName = bHost ? "host" : "client1";
    AZorvGameState* GS = T.GameState;
    switch (R.Step)
    {
    case 0:
    {
        if (!WaitForCrew(T))
        {
            return;
        }
        const int32 Bodies = T.Bodies(), InsideCount = T.BodiesInside();
        // Both counts must match: the bodies show that the whole crew has spawned, and the inside
        // count that none of them stands elsewhere.
        R.Check(InsideCount == T.CrewSize && Bodies == T.CrewSize,
                Str::Printf("%s: all %d of the crew spawned inside the office (%d inside)", T.Label.c_str(), Bodies, InsideCount));
        R.Check(T.Shut() && std::fabs(T.Leaf()) < 0.5f && GS->bShiftGateShut, Str::Printf("%s: the door is shut, the shift waits", T.Label.c_str()));
        R.Check(!T.State->bClockedIn, Str::Printf("%s: not clocked in yet", T.Label.c_str()));
        if (bShots)
        {
            T.LookAtOffice(300, 0, 150);
        }
        R.NextStep();
        break;
    }
    case 1:
    {
        if (T.bFirstTick)
        {
            // The walk and the marks carry over from step 0, so each is put back to its unset
            // value. TimeMark is still set by WaitForCrew at this point.
            ResetWalk();
            S.DoorOpenedAt = -1.0;
            S.TimeMark = -1.f;
            S.FallbackMark = -1.0;
        }
        if (T.Shut())
        {
            // Overwritten on each tick while the door is shut, so it ends up as the last balance
            // seen before the opening took the dock off.
            S.BalanceBefore = GS->BalanceCents;
        }
        // FallbackAt becomes positive when the countdown is running. The moment is stored in this
        // machine's own step time, because the walk delays and the 60 s check are both worked out
        // in it.
        if (T.Door->FallbackAt > 0.0 && S.FallbackMark < 0.0)
        {
            S.FallbackMark = R.StepTime;
        }
        if (bHost)
        {
            WalkToPosterAndRead(T.Walk(), 0.5f);
        }
        else if (!bAbsent && S.FallbackMark >= 0.0)
        {
            // Clients start one after another behind the countdown. With the mark at 8 s, index 1
            // sets off at 14 s and index 2 at 20 s.
            WalkToPosterAndRead(T.Walk(), float(T.Index * 6.0 + S.FallbackMark));
        }
        // Comes after the balance sample above, so the tick on which the door is first seen open
        // leaves BalanceBefore as it was.
        NoteOpening(T, S);
        if (S.DoorOpenedAt >= 0.0)
        {
            const double Since = T.Now() - S.DoorOpenedAt;
            if (bShots)
            {
                // As in the solo run, the note is backdated each tick so that it counts as long
                // past in the shots.
                T.Pawn->NoteShownAt = -100.0;
                T.LookAtOffice(320, 30, 140);
                if (Since > 0.5 && S.ShotPhase == 0)
                {
                    S.ShotPhase = 1;
                    ShotIfEnabled(R, RoleName + "_fallback_swing");
                }
                if (Since > 2.2 && S.ShotPhase == 1)
                {
                    S.ShotPhase = 2;
                    ShotIfEnabled(R, RoleName + "_fallback_open");
                }
            }
            // Judged once the leaf has finished its swing (or the door has shut again), not after
            // a set time: a loaded machine's frames may stretch any wait past the host's next day.
            const bool bSwung = std::fabs(T.Leaf() - T.Door->OpenYaw) <= 0.5f && S.LeafMax > T.Door->OpenYaw + 30.f;
            // The first condition is the normal end. A door that is shut again means the host has
            // already moved to the next day, and the 30 s limit ends the wait for a leaf that does
            // not settle; both go on to the checks and let them fail if need be.
            if ((bSwung && Since > 2.5) || T.Shut() || Since > 30.0)
            {
                // Uses the values NoteOpening stored, since the live door and crew may belong to
                // the next day by now. Three of four clocked in is what separates the fallback
                // from a normal opening.
                R.Check(S.OpenedState == int32(EZorvOfficeDoorState::Fallback) && S.OpenedPlayers == 4 && S.OpenedClockedIn == 3,
                        Str::Printf("%s: with one of four not clocked in, the door opened on the fallback (state %d, %d of %d clocked in)",
                                    T.Label.c_str(), S.OpenedState, S.OpenedClockedIn, S.OpenedPlayers));
                // StepTime less Since is the step time at which the door opened. With StepTime 75,
                // Since 5 and the mark at 9.5, W is 60.5, within the limits of 55 and 66.
                const double W = (R.StepTime - Since) - S.FallbackMark;
                R.Check(W > 55.0 && W < 66.0, Str::Printf("%s: about 60 s after the first clock-in (%.1f s)", T.Label.c_str(), W));
                R.Check(T.SawSwing(S), Str::Printf("%s: this machine saw the door swing open (from %.0f to %.1f)", T.Label.c_str(), S.LeafMax, T.Leaf()));
                R.Check(LogHasLine(GS, "Docked") && GS->LastSiteCall == int32(EZorvSfx::ShiftWhistle),
                        Str::Printf("%s: the whistle, and the company log says who was docked", T.Label.c_str()));
                if (bAbsent)
                {
                    const FString Name = T.State->GetPlayerName();
                    R.Check(!T.State->bClockedIn && LogHasLine(GS, Name), Str::Printf("client 3 (AFK): not clocked in, and docked by name (%s)", Name.c_str()));
                }
                if (bHost)
                {
                    FString Names;
                    for (const FString& Name : T.Door->DockedNames)
                    {
                        Names += (Names.empty() ? "" : ",") + Name;
                    }
                    // The dock cannot take more than the account held. With LateDockCents at 5000
                    // and a balance of 3000, the expected total is 3000.
                    const int64 Expected = std::min<int64>(T.Door->LateDockCents, S.BalanceBefore);
                    // One name must be listed, and the door's own total must equal both the
                    // expected amount and the real fall in the balance. A sum that is shown but
                    // not charged would fail the last part.
                    R.Check(T.Door->DockedNames.size() == 1 && T.Door->DockedTotalCents == Expected &&
                                S.BalanceBefore - GS->BalanceCents == T.Door->DockedTotalCents,
                            Str::Printf("host: one straggler docked (%s), $%.2f off the company account (balance %.2f -> %.2f)", Names.c_str(),
                                        double(T.Door->DockedTotalCents) / 100.0, double(S.BalanceBefore) / 100.0, double(GS->BalanceCents) / 100.0));
                    R.Check(!GS->bShiftGateShut, "host: the shift clock runs");
                }
                R.NextStep();
                break;
            }
        }
        else if (R.After(110.f))
        {
            // The limit has to cover the first walk and the whole 60 s countdown, hence 110 s.
            R.Check(false, Str::Printf("%s: the door opened within 110 s (state %d, fallback at %.1f)", T.Label.c_str(), T.DoorStateValue(),
                                       T.Door->FallbackAt));
            R.NextStep();
        }
        break;
    }
    case 2:
    {
        if (T.bFirstTick)
        {
            S.TimeMark = -1.f;
        }
        if (bHost && R.AtTime(3.f))
        {
            // Only the host ends the shift and closes the report. The clients learn of both
            // through the game state, which is why the wait below reads GS and not a fixed time.
            T.PC->ConsoleCommand("ZorvEndShift");
        }
        if (bHost && R.AtTime(6.f))
        {
            T.PC->CloseShiftReport();
        }
        if (S.TimeMark < 0.f && GS->Day == 2 && !GS->bShiftReportOpen)
        {
            // Each machine marks day 2 when its own copy of the game state shows it with the
            // report closed, then allows two seconds for the door and the workers to follow.
            S.TimeMark = R.StepTime;
        }
        if (S.TimeMark >= 0.f && R.StepTime > S.TimeMark + 2.f)
        {
            int32 Clocked = 0;
            // The number of players is not used here; the call is made for Clocked, which must be
            // zero on the new morning.
            CountCrew(GS, Clocked);
            const int32 InsideCount = T.BodiesInside(), Bodies = T.Bodies();
            R.Check(InsideCount == 4 && InsideCount == Bodies && T.Shut() && T.Door->GateDay == 2 && Clocked == 0 && GS->bShiftGateShut,
                    Str::Printf("%s: day 2 starts with all four inside (%d), the door shut (%d), nobody clocked in (%d)", T.Label.c_str(), InsideCount,
                                T.Shut() ? 1 : 0, Clocked));
            if (bShots)
            {
                T.LookAtOffice(300, 0, 150);
            }
            R.NextStep();
        }
        else if (S.TimeMark < 0.f && R.After(60.f))
        {
            R.Check(false, Str::Printf("%s: day 2 began (day %d, report %d)", T.Label.c_str(), GS->Day, GS->bShiftReportOpen ? 1 : 0));
            R.NextStep();
        }
        break;
    }
    case 3:
    {
        if (T.bFirstTick)
        {
            ResetWalk();
            // Cleared for the same reason as in the solo run: the opening of day 1 must not be
            // taken for that of day 2.
            S.DoorOpenedAt = -1.0;
            S.ShotPhase = 0;
            if (T.Index <= 1)
            {
                ShotIfEnabled(R, RoleName + "_day2_inside");
            }
        }
        // The whole crew walks this time, six seconds apart: indexes 0 to 3 start at 1, 7, 13 and
        // 19 s. The spacing keeps them from all reaching for the poster together.
        WalkToPosterAndRead(T.Walk(), float(T.Index * 6 + 1));
        if (!T.Shut() && S.DoorOpenedAt < 0.0)
        {
            S.DoorOpenedAt = T.Now();
        }
        if (S.DoorOpenedAt >= 0.0 && T.Now() - S.DoorOpenedAt > 2.0)
        {
            int32 Clocked = 0;
            CountCrew(GS, Clocked);
            // The 33 s limit leaves 14 s after the last worker sets off. It also lies well short
            // of the 60 s countdown, so together with the CrewIn state it shows that the door
            // opened for the full crew.
            R.Check(T.Door->DoorState == EZorvOfficeDoorState::CrewIn && Clocked == 4 && R.StepTime < 33.f,
                    Str::Printf("%s: day 2, all four clocked in and the door opened for everyone at once (state %d, %.1f s)", T.Label.c_str(),
                                T.DoorStateValue(), R.StepTime));
            if (bHost)
            {
                // DockedNames must be empty again, so the straggler from day 1 must not linger in
                // the list.
                R.Check(T.Door->DockedNames.empty(), "host: nobody docked on day 2");
            }
            R.NextStep();
        }
        else if (S.DoorOpenedAt < 0.0 && R.After(60.f))
        {
            R.Check(false, Str::Printf("%s: day 2 door opened (state %d)", T.Label.c_str(), T.DoorStateValue()));
            R.NextStep();
        }
        break;
    }
    case 4:
        // The host's site stays open after its result until the last client has quit (the crew's
        // runner lets it go only then), so the host holds no longer than its clients.
        if (R.After(3.f))
        {
            R.Finish();
        }
        break;
    default:
        break;
    }
}

// The player's own employee record, as this machine knows it.
AZorvPlayerState* OwnState(AZorvPlayerController* Controller, AZorvCharacter* Character)
{
    // The controller's record is preferred. When it is missing or of another class, the
    // character's is tried instead.
    if (AZorvPlayerState* State = Cast<AZorvPlayerState>(Controller->FindOwnPlayerState()))
    {
        return State;
    }
    // Can still be null, for instance before the player state has arrived, so the first steps test
    // T.State before they go on.
    return Cast<AZorvPlayerState>(Character->GetPlayerState());
}

int32 CommandLineInt(const char* Key, int32 Default)
{
    // The result of the parse is not looked at. Starting from Default means that value stands when
    // the key is not found.
    int32 Value = Default;
    FParse::Value(FCommandLine::Get(), Key, Value);
    return Value;
}
} // namespace

// Returns false when the scenario name is not one of the gate's, and true otherwise, even on a
// tick that did nothing but wait. The answer says whose scenario it is, not whether a check
// passed.
bool AZorvAutoTest::StepGate(AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    static const struct
    {
        const char* Name;
        EGateRole Role;
        // Index and Crew are defaults for when the command line gives none. The clients of the
        // larger crew share one row, so the second and third need "ZorvMpIndex=" to be told apart
        // from the first.
        int32 Index;
        int32 Crew;
    } Roles[] = {{"gate", EGateRole::Solo, 0, 1},
                 {"gatehost", EGateRole::Host, 0, 2},
                 {"gateclient", EGateRole::Client, 1, 2},
                 {"gate4host", EGateRole::Host4, 0, 4},
                 {"gate4client", EGateRole::Client4, 1, 4}};
    const auto* Found = std::find_if(std::begin(Roles), std::end(Roles), [this](const auto& Row) { return Str::EqualsIgnoreCase(Scenario, Row.Name); });
    if (Found == std::end(Roles))
    {
        return false;
    }
    // Compares the step with the one seen on the last call, so the flag is true for one call after
    // each change. It has to be read before LastSeenStep is updated on the next line.
    const bool bFirstTick = LastSeenStep != Step;
    LastSeenStep = Step;
    if (!Character || !Controller)
    {
        // The pawn or its controller is not there yet. The tick is still claimed, since the
        // scenario is one of the gate's.
        return true;
    }
    UWorld* World = GetWorld();
    const int32 Index = CommandLineInt("ZorvMpIndex=", Found->Index);
    const int32 Crew = CommandLineInt("ZorvMpCrew=", Found->Crew);
    FString Label = Found->Role == EGateRole::Solo ? FString("solo")
                    : (Found->Role == EGateRole::Host || Found->Role == EGateRole::Host4) ? FString("host")
                                                                                       : Str::Printf("client %d", Index);
    // The values are matched to the fields of FGateTick by position, so a field added or moved
    // there needs the same change here.
    FGateTick T{*this,
                Character,
                Controller,
                World,
                World ? World->GetGameState<AZorvGameState>() : nullptr,
                AZorvTerrainActor::FindTerrainActor(World),
                AZorvOfficeDoor::Find(World),
                FindSafetyPoster(World),
                OwnState(Controller, Character),
                Found->Role,
                Index,
                Crew,
                Label,
                bFirstTick};
    // Topped up on every tick so that a long wait for the crew cannot cost the worker any air.
    Character->Air = Character->AirMax;
    if (T.Door)
    {
        FZorvGateTestState& S = FZorvGateTestState::Get();
        // Sampled before the step function runs, so SawSwing already has this tick's angle. The
        // range depends on frames: a machine that drew none during the swing has no angle from it.
        S.LeafMin = std::min(S.LeafMin, T.Leaf());
        S.LeafMax = std::max(S.LeafMax, T.Leaf());
    }
    switch (Found->Role)
    {
    case EGateRole::Solo:
        StepSolo(T);
        break;
    case EGateRole::Host:
        StepPairHost(T);
        break;
    case EGateRole::Client:
        StepPairClient(T);
        break;
    // Takes Host4 and Client4, the two roles without a case of their own.
    default:
        StepCrewOfFour(T);
        break;
    }
    return true;
}
