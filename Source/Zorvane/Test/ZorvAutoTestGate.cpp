/*
 * Supplies the probes and the poster walk that gate scenarios poll from their ticks. Points given
 * in the office's own frame pass through the door's office transform into world space, where they
 * become sweep ends or walking targets. WalkToPosterAndRead has to be called again until it
 * returns true: it lays a route, WalkWaypoints steers the pawn along it, and the read request
 * shows its result later in the player state. Progress sits in the single FZorvGateTestState, so
 * one process drives one walk at a time, and ResetWalk has to come before another.
 */
#include "Zorvane/Test/ZorvAutoTestGate.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CollisionTypes.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Building/ZorvLoreNote.h"
#include "Zorvane/Camp/ZorvOfficeDoor.h"
#include "Zorvane/ZorvLog.h"

#include <cmath>

namespace
{
struct FOpening
{
    const char* Name;
    FVector From;
    FVector To;
};

// Office coordinates in metres: each opening is one sweep from its first point to its second.
const FOpening Openings[] = {
    {"door", {0.0, 0.0, 1.15}, {5.0, 0.0, 1.15}},
    {"front window L", {1.6, -2.8, 1.35}, {4.6, -2.8, 1.35}},
    {"front window R", {1.6, 2.8, 1.35}, {4.6, 2.8, 1.35}},
    {"side wall -Y", {0.0, -3.4, 1.15}, {0.0, -6.5, 1.15}},
    {"side wall +Y", {0.0, 3.4, 1.15}, {0.0, 6.5, 1.15}},
    {"back doors", {-3.9, 0.0, 1.15}, {-7.5, 0.0, 1.15}},
    {"stockroom side", {-3.9, 3.4, 1.15}, {-3.9, 6.5, 1.15}},
};

// A worker-sized capsule from Start to End on the pawn channel, blind to every worker.
bool SweepBlocked(UWorld* World, const FVector& Start, const FVector& End, const char* Tag, AActor*& OutHit)
{
    // Cleared before the world check, so no stale actor survives a miss. A null world reads as
    // unblocked.
    OutHit = nullptr;
    if (!World)
    {
        return false;
    }
    FCollisionQueryParams Params{FName(Tag)};
    for (AZorvCharacter* Worker : TActorRange<AZorvCharacter>(World))
    {
        // Without this a crew member standing in an opening would count as something that closes
        // it.
        Params.AddIgnoredActor(uint64(Worker->GetUniqueID()) + 1);
    }
    FHitResult Hit;
    // The capsule has radius 34 and half height 80, so centred at 115 cm it spans 35 to 195 cm: an
    // obstacle lower than 35 cm does not block it.
    if (!World->SweepSingleByChannel(Hit, Start, End, FQuat::Identity, ECC_Pawn, FCollisionShape::MakeCapsule(34.0, 80.0), Params))
    {
        return false;
    }
    OutHit = Hit.GetActor();
    return true;
}

FVector Flat(const FVector& V)
{
    // A vector that points straight up or down has no horizontal direction and gives zero, so
    // offsets along it vanish.
    const FVector F(V.X, V.Y, 0.0);
    return F.IsNearlyZero() ? FVector::ZeroVector : F.GetSafeNormal();
}

// Only the rotation is applied, so the result keeps unit length and callers can multiply it by
// centimetres.
FVector OfficeX(const AZorvOfficeDoor& Door) { return Door.GetOfficePoint().GetRotation().RotateVector(FVector(1.0, 0.0, 0.0)); }
} // namespace

FZorvGateTestState& FZorvGateTestState::Get()
{
    // Built on the first call and kept until the process ends, so values carry over until
    // something resets them.
    static FZorvGateTestState Instance;
    return Instance;
}

namespace ZorvAutoTestGate
{
FVector OfficeLocalToWorld(const FTransform& Office, double X, double Y, double Z)
{
    return Office.TransformPosition(FVector(100.0 * X, 100.0 * Y, 100.0 * Z));
}

FVector OfficePoint(const AZorvOfficeDoor& Door, double X, double Y, double Z)
{
    return Door.GetOfficePoint().TransformPosition(FVector(X, Y, Z));
}

FVector ToOffice(const AZorvOfficeDoor& Door, const FVector& World) { return Door.GetOfficePoint().InverseTransformPosition(World); }

bool AreShotsEnabled()
{
    // The command line is parsed once; later calls reuse the answer.
    static const bool bEnabled = !FParse::Param(FCommandLine::Get(), "nullrhi");
    return bEnabled;
}

void ShotIfEnabled(AZorvAutoTest& Runner, const FString& Name)
{
    if (AreShotsEnabled())
    {
        Runner.Shot(Name);
    }
}

int32 CheckOfficeSealed(UWorld* World, const AZorvOfficeDoor& Door, FString& OutLeaks)
{
    const FTransform Office = Door.GetOfficePoint();
    int32 Holding = 0;
    for (const FOpening& Opening : Openings)
    {
        AActor* Hit = nullptr;
        if (SweepBlocked(World, OfficeLocalToWorld(Office, Opening.From.X, Opening.From.Y, Opening.From.Z),
                         OfficeLocalToWorld(Office, Opening.To.X, Opening.To.Y, Opening.To.Z), "GateSealed", Hit))
        {
            ++Holding;
        }
        else
        {
            // Names are appended and OutLeaks is not cleared here, so pass an empty string. If
            // just the door and the back doors are open, the result is 5 and the text " door back
            // doors".
            OutLeaks += Str::Printf(" %s", Opening.Name);
        }
    }
    return Holding;
}

bool SweepDoorway(UWorld* World, const AZorvOfficeDoor& Door, AActor*& OutHit)
{
    // The same path as the "door" opening, in centimetres, with the result negated: true means
    // clear.
    return !SweepBlocked(World, OfficePoint(Door, 0.0, 0.0, 115.0), OfficePoint(Door, 500.0, 0.0, 115.0), "GateDoorway", OutHit);
}

int32 CountCrew(const AZorvGameState* GameState, int32& OutClockedIn)
{
    OutClockedIn = 0;
    int32 Count = 0;
    if (!GameState)
    {
        return 0;
    }
    for (APlayerState* State : GameState->PlayerArray)
    {
        const AZorvPlayerState* Employee = Cast<AZorvPlayerState>(State);
        // The cast also turns a null entry into null, so empty slots are skipped along with
        // spectators.
        if (!Employee || Employee->IsOnlyASpectator())
        {
            continue;
        }
        ++Count;
        // Counted after the filter, so OutClockedIn never exceeds the returned count.
        OutClockedIn += Employee->bClockedIn ? 1 : 0;
    }
    return Count;
}

bool LogHasLine(const AZorvGameState* GameState, FStringView Text)
{
    if (!GameState)
    {
        return false;
    }
    for (const FZorvCompanyMessage& Line : GameState->RecentMessages)
    {
        if (Str::Contains(Line.Text, Text, ESearchCase::IgnoreCase))
        {
            return true;
        }
    }
    return false;
}

AZorvLoreNote* FindSafetyPoster(UWorld* World)
{
    if (!World)
    {
        return nullptr;
    }
    for (AZorvLoreNote* Note : TActorRange<AZorvLoreNote>(World))
    {
        if (Note->NoteId == FName("SafetyPoster"))
        {
            return Note;
        }
    }
    return nullptr;
}

FVector PosterFrontPoint(const AZorvOfficeDoor& Door, const AZorvLoreNote& Poster, double Z)
{
    // When the two directions are perpendicular, the reader stands about 136 cm from the poster
    // horizontally (118 out, 68 aside).
    FVector Point = Poster.GetActorLocation() + Flat(Poster.GetActorForwardVector()) * 118.0 + OfficeX(Door) * 68.0;
    Point.Z = Z;
    return Point;
}

void PosterReadSpot(const AZorvCharacter& Pawn, const AZorvOfficeDoor& Door, const AZorvLoreNote& Poster)
{
    FZorvGateTestState& S = FZorvGateTestState::Get();
    const FVector Front = PosterFrontPoint(Door, Poster, Pawn.GetActorLocation().Z);
    const FVector FrontOffice = ToOffice(Door, Front);
    const FVector PawnOffice = ToOffice(Door, Pawn.GetActorLocation());
    // The route is an L: first along the office's x at the pawn's present y, then along y. From
    // office (300, 0) to a front point at (-100, -200) it turns at (-100, 0).
    S.Waypoints = {OfficePoint(Door, FrontOffice.X, PawnOffice.Y, FrontOffice.Z), Front};
    S.WaypointIndex = 0;
}

FVector CrewWaitSpot(const AZorvOfficeDoor& Door, const AZorvLoreNote& Poster, int32 Index, double Z)
{
    // Index 0 waits 190 cm further out than the reading spot, index 1 260 cm and index 2 330 cm,
    // so the crew lines up 70 cm apart.
    FVector Point = PosterFrontPoint(Door, Poster, Z) + OfficeX(Door) * 80.0 + Flat(Poster.GetActorForwardVector()) * (70.0 * Index + 190.0);
    Point.Z = Z;
    return Point;
}

FVector YawDirection(double YawDeg)
{
    const double R = YawDeg * UE_DOUBLE_PI / 180.0;
    return FVector(std::cos(R), std::sin(R), 0.0);
}

bool WalkWaypoints(AZorvCharacter& Pawn)
{
    FZorvGateTestState& S = FZorvGateTestState::Get();
    // Looping lets one call pass several waypoints already within 22 cm. Height is ignored, so a
    // target above or below the pawn's centre still counts as reached.
    while (S.WaypointIndex < int32(S.Waypoints.size()))
    {
        const FVector To = S.Waypoints[S.WaypointIndex] - Pawn.GetActorLocation();
        const FVector Flat2D(To.X, To.Y, 0.0);
        if (Flat2D.Size() >= 22.0)
        {
            // Movement input lasts for one tick, so the pawn stops unless this is called every
            // tick.
            Pawn.AddMovementInput(Flat2D.GetSafeNormal(), 1.f);
            return false;
        }
        S.WaypointIndex += 1;
    }
    return true;
}

void ResetWalk()
{
    // Clears just the walk's fields. Leftover waypoints would keep a new route from being laid,
    // and a phase left at 3 would end the next walk at once.
    FZorvGateTestState& S = FZorvGateTestState::Get();
    S.Waypoints.clear();
    S.WaypointIndex = 0;
    S.bAtPoster = false;
    S.WalkPhase = 0;
    S.Tries = 0;
    S.NextTryTime = -1.f;
}

bool WalkToPosterAndRead(const FWalkContext& C, float StartTime)
{
    FZorvGateTestState& S = FZorvGateTestState::Get();
    // A missing participant also counts as done, so true alone does not prove that the poster was
    // read; bClockedIn does.
    if (!C.Door || !C.Poster || !C.PlayerState || !C.Pawn || !C.Runner || S.WalkPhase == 3)
    {
        return true;
    }
    const float Now = C.Runner->StepTime;
    if (Now < StartTime)
    {
        return false;
    }
    AZorvCharacter& Pawn = *C.Pawn;
    switch (S.WalkPhase)
    {
    case 0:
        if (S.Waypoints.empty())
        {
            PosterReadSpot(Pawn, *C.Door, *C.Poster);
        }
        if (WalkWaypoints(Pawn))
        {
            S.WalkPhase = 1;
            S.NextTryTime = Now + 0.4f;
        }
        else if (Now > StartTime + 12.f)
        {
            // After 12 seconds the worker stops walking and reads from where it stands, without
            // the 0.4 second pause. With StartTime 2 that happens once step time passes 14.
            S.WalkPhase = 1;
            S.NextTryTime = Now;
            UE_LOG(LogZorvane, Display, "AUTOTEST gate: %s stuck walking to the poster at (%.0f, %.0f)", C.RoleLabel.c_str(),
                   Pawn.GetActorLocation().X, Pawn.GetActorLocation().Y);
        }
        return false;
    case 1:
        AZorvAutoTest::LookAt(&Pawn, C.Poster->GetActorLocation());
        // Tested before any try, so a worker who is already clocked in sends no request.
        if (C.PlayerState->bClockedIn)
        {
            S.WalkPhase = C.bSolo ? 3 : 2;
            const FVector Front = PosterFrontPoint(*C.Door, *C.Poster, Pawn.GetActorLocation().Z);
            // Sidestep 80 cm first, then straight out along the poster's facing to the waiting
            // spot. A solo run is already in phase 3 and does not walk this route here.
            S.Waypoints = {Front + OfficeX(*C.Door) * 80.0, CrewWaitSpot(*C.Door, *C.Poster, C.CrewIndex, Pawn.GetActorLocation().Z)};
            S.WaypointIndex = 0;
            return C.bSolo;
        }
        // Reaching the spot at 5.0 gives tries at 5.4, 6.9, 8.4 and 9.9. After the fourth the
        // phase stays 1 and returns false until the clock-in shows, so the caller needs its own
        // time limit.
        if (Now >= S.NextTryTime && S.Tries < 4)
        {
            S.Tries += 1;
            S.bAtPoster = true;
            S.NextTryTime = Now + 1.5f;
            UE_LOG(LogZorvane, Display, "AUTOTEST gate: %s reads the poster from (%.0f, %.0f), %.0f cm away (try %d)", C.RoleLabel.c_str(),
                   Pawn.GetActorLocation().X, Pawn.GetActorLocation().Y, FVector::Dist(C.Poster->GetActorLocation(), Pawn.GetActorLocation()),
                   S.Tries);
            Pawn.ServerInteract(C.Poster);
        }
        return false;
    case 2:
        if (WalkWaypoints(Pawn))
        {
            S.WalkPhase = 3;
            return true;
        }
        return false;
    default:
        return true;
    }
}
} // namespace ZorvAutoTestGate
