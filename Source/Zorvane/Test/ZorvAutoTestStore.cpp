/*
 * Digs the pits and the terraced cut for the store pictures, and poses the camera, crew and props
 * around the shaft. DigShaftSwings and CutStrata work in small batches: counters, done flags and
 * the random stream stay in the spec between calls, and bDone stops further work. An attempt draws
 * a point, probes the terrain there, then edits the ground by a tool swing or a blast op, so the
 * next attempt measures the changed ground. AimShotCamera, FaceCrew and StaggerCrewSwings read the
 * shaft centre, ground height or crew from State(), which has to be filled before they are called.
 */
#include "Zorvane/Test/ZorvAutoTestStore.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/World/World.h"
#include "Zorvane/Blasting/ZorvBlastRequest.h"
#include "Zorvane/Blasting/ZorvExplosive.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Shift/ZorvDayNight.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "ZorvTerrain/Public/ZorvOp.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double Pi = 3.14159265358979323846;

/// rand(a, b) of one draw.
double Rand(FRandomStream& Stream, double A, double B) { return A + double(Stream.GetFraction()) * (B - A); }

/// ±R of one draw.
double PlusMinus(FRandomStream& Stream, double R) { return Rand(Stream, -R, R); }

/// A live crew member by index; none for a gone member or a bad index.
AZorvCharacter* CrewAt(int32 Index)
{
    const TArray<TWeakObjectPtr<AZorvCharacter>>& Crew = ZorvAutoTestStore::State().Crew;
    return Index >= 0 && Index < int32(Crew.size()) ? Crew[size_t(Index)].Get() : nullptr;
}

/// One floor swing of a pit: the highest of eight points inside it, struck from a little way off
/// while the floor there is not yet at depth.
void FloorSwing(const FZorvStoreContext& Context, FZorvStorePitSpec& Pit, FName Tool)
{
    using namespace ZorvAutoTestStore;
    // A scan that finds nothing still returns TopZ - Depth - 140, far above this start value, so
    // the first try always replaces it.
    FVector Best(Pit.Centre.X, Pit.Centre.Y, -1e9);
    const double ScanFrom = Pit.TopZ + 60.0, Scan = Pit.Depth + 200.0;
    for (int32 Try = 0; Try < 8; ++Try)
    {
        // The 22 cm margin keeps the points off the walls: a half size of 150 gives offsets within
        // 128. X is drawn before Y from the shared stream, so reordering or adding draws changes
        // every later hole.
        const double X = Pit.Centre.X + PlusMinus(Pit.Stream, Pit.HalfX - 22.0);
        const double Y = Pit.Centre.Y + PlusMinus(Pit.Stream, Pit.HalfY - 22.0);
        const double Z = FindGroundTop(Context.Terrain, X, Y, ScanFrom, Scan);
        if (Z > Best.Z)
        {
            Best = FVector(X, Y, Z);
        }
    }
    // FindGroundTop answers 6 cm above the solid sample, hence the 6 here. With TopZ 0 and Depth
    // 230, a solid sample at -230 reads as -224 and counts as finished floor.
    if (Best.Z <= Pit.TopZ - Pit.Depth + 6.0)
    {
        Pit.FloorMisses += 1;
        // Takes the 31st miss in a row, and wall hits above a fifth of the swings: after 100
        // swings, at least 21. Wall swings in between leave FloorMisses alone; a floor swing that
        // finds high ground resets it.
        if (Pit.FloorMisses > 30 && Pit.WallHits > Pit.Swings / 5)
        {
            Pit.bDone = true;
        }
        return;
    }
    Pit.FloorMisses = 0;
    const double A = double(Pit.Stream.GetFraction()) * 2.0 * Pi;
    const double R = Rand(Pit.Stream, 60.0, 90.0);
    // The eye stands 60 to 90 cm back from the point but at least 30 cm inside the planned walls,
    // so a half size of 150 limits it to 120 from the centre. Half sizes must not be under 30, as
    // std::clamp needs its low bound no higher than its high one.
    const double EyeX = std::clamp(Best.X - R * std::cos(A), Pit.Centre.X - (Pit.HalfX - 30.0), Pit.Centre.X + (Pit.HalfX - 30.0));
    const double EyeY = std::clamp(Best.Y - R * std::sin(A), Pit.Centre.Y - (Pit.HalfY - 30.0), Pit.Centre.Y + (Pit.HalfY - 30.0));
    const FVector Eye(EyeX, EyeY, FindGroundTop(Context.Terrain, EyeX, EyeY, ScanFrom, Scan) + 160.0);
    // Drawn as separate statements because C++ leaves the evaluation order of call arguments open;
    // drawing inside the parentheses could swap the two tilts between compilers and dig different
    // holes.
    const float F1 = Pit.Stream.GetFraction();
    const float F2 = Pit.Stream.GetFraction();
    const FVector Normal(-0.15 + double(F2) * 0.3, -0.15 + double(F1) * 0.3, 1.0);
    SwingToolAt(Context, Tool, Eye, Best, Normal);
}

/// One wall swing of a pit: a point of one of its four walls between the floor and the top,
/// struck square on so the walls come out straight.
void WallSwing(const FZorvStoreContext& Context, FZorvStorePitSpec& Pit, FName Tool)
{
    using namespace ZorvAutoTestStore;
    static const FVector2D Directions[4] = {FVector2D(1, 0), FVector2D(-1, 0), FVector2D(0, 1), FVector2D(0, -1)};
    // The min keeps the index at 3 should the draw ever come out as 1.
    const int32 Side = std::min(3, int32(std::floor(double(Pit.Stream.GetFraction()) * 4.0)));
    const FVector2D D = Directions[Side];
    // G is the half size toward the chosen wall, H the half size along it.
    const double G = Side < 2 ? Pit.HalfX : Pit.HalfY;
    const double H = Side < 2 ? Pit.HalfY : Pit.HalfX;
    const double O = PlusMinus(Pit.Stream, H - 30.0);
    // (-D.Y, D.X) is D turned by 90 degrees, so L slides along the wall only. For the +x wall and
    // O = 40, L is the centre moved 40 cm in y.
    const FVector2D L(Pit.Centre.X - O * D.Y, Pit.Centre.Y + O * D.X);
    const double Floor = FindGroundTop(Context.Terrain, L.X + (G - 50.0) * D.X, L.Y + (G - 50.0) * D.Y, Pit.TopZ + 60.0, Pit.Depth + 200.0);
    // A wall needs 60 cm of height before it is struck; at exactly 60 the swing height falls
    // between 20 and 45 cm above the floor. The skipped attempt still counts in DigShaftSwings.
    if (Pit.TopZ - Floor < 60.0)
    {
        return;
    }
    const double Height = Rand(Pit.Stream, Floor + 20.0, Pit.TopZ - 15.0);
    // Marches outward from 45 cm inside the planned wall; the first solid sample is the wall's
    // present face, and the search ends there whether or not it is struck.
    for (double S = G - 45.0; S < G + 60.0; S += 4.0)
    {
        const FVector W(L.X + S * D.X, L.Y + S * D.Y, Height);
        if (!Context.Terrain->IsSolidAt(W))
        {
            continue;
        }
        // The dot product equals S, since L is offset only along the wall. With G = 150 a face at
        // 165 is struck and one at 169 is left alone, which stops the walls from creeping outward.
        if ((W.X - Pit.Centre.X) * D.X + (W.Y - Pit.Centre.Y) * D.Y < G + 16.0)
        {
            const float F1 = Pit.Stream.GetFraction();
            const float F2 = Pit.Stream.GetFraction();
            const FVector Eye(W.X - 85.0 * D.X, W.Y - 85.0 * D.Y, Floor + 160.0);
            // Points from the wall back into the pit, with up to 0.2 of sideways jitter;
            // SwingToolAt brings it to unit length.
            const FVector Normal(-0.2 + double(F2) * 0.4 - D.X, -0.2 + double(F1) * 0.4 - D.Y, 0.0);
            SwingToolAt(Context, Tool, Eye, W, Normal);
            Pit.WallHits += 1;
        }
        return;
    }
}

/// One blast attempt of the cut: the point of ten that has the most ground left above its
/// terrace floor gets a charge sized to it, as the terrain edit a real charge would make.
void BlastAttempt(const FZorvStoreContext& Context, FZorvStoreCutSpec& Cut)
{
    using namespace ZorvAutoTestStore;
    // If none of the ten tries lands on a usable terrace, this value stays, ChargeForScore answers
    // with an empty name and the attempt counts as a miss.
    double BestScore = -1e9;
    FVector BestPoint = Cut.Centre;
    const double Outer = Cut.HalfSizes.empty() ? 0.0 : Cut.HalfSizes[0] - 60.0;
    for (int32 Try = 0; Try < 10; ++Try)
    {
        const double X = Cut.Centre.X + PlusMinus(Cut.Stream, Outer);
        const double Y = Cut.Centre.Y + PlusMinus(Cut.Stream, Outer);
        const int32 K = TerraceAt(RoundedSquareDistance(X - Cut.Centre.X, Y - Cut.Centre.Y), Cut.HalfSizes);
        // Corners of the drawn square lie outside the rounded one and are skipped here, as are
        // terraces without a positive depth. A skipped try has still used its two draws.
        if (K < 0 || K >= int32(Cut.Depths.size()) || Cut.Depths[size_t(K)] <= 0.f)
        {
            continue;
        }
        const double Depth = Cut.Depths[size_t(K)];
        const double Z = FindGroundTop(Context.Terrain, X, Y, Cut.TopZ + 60.0, Depth + 300.0);
        // With TopZ 0, a terrace depth of 200 and ground at -80, 120 cm are left, enough for a
        // bundle.
        const double Score = Z - (Cut.TopZ - Depth);
        if (Score > BestScore)
        {
            BestScore = Score;
            BestPoint = FVector(X, Y, Z);
        }
    }
    const char* Charge = ChargeForScore(BestScore);
    if (!*Charge)
    {
        Cut.BlastMisses += 1;
        // The 41st miss in a row ends the blasting, and CutStrata goes over to the mattock.
        Cut.bBlastingDone = Cut.BlastMisses > 40;
        return;
    }
    Cut.BlastMisses = 0;
    FZorvBlastRequest Request;
    Request.Tool = Context.Registry ? Context.Registry->FindTool(FName(Charge)) : nullptr;
    Request.Location = BestPoint;
    Request.Normal = FVector(0, 0, 1);
    Request.Instigator = Context.Pawn;
    Request.LitBy = Context.Pawn;
    FZorvOp Op;
    if (Request.Tool && AZorvExplosive::MakeBlastOp(Request, Context.Terrain, Context.World, Op))
    {
        Context.Terrain->ApplyOpAuthority(Op);
    }
    // Counted even when no op could be made, so the budget always brings this stage to an end.
    Cut.Blasts += 1;
    Cut.bBlastingDone = Cut.Blasts >= Cut.BlastBudget;
}

/// One mattock attempt: a swing square at a terrace wall between its floor and the terrace above.
void MattockAttempt(const FZorvStoreContext& Context, FZorvStoreCutSpec& Cut)
{
    using namespace ZorvAutoTestStore;
    // The shorter list decides, so K is a valid index into both.
    const int32 Count = int32(std::min(Cut.HalfSizes.size(), Cut.Depths.size()));
    const int32 K = Count > 0 ? std::min(Count - 1, int32(std::floor(double(Cut.Stream.GetFraction()) * Count))) : 0;
    if (Count > 0)
    {
        const double Upper = K > 0 ? Cut.Depths[size_t(K - 1)] : 0.0;
        const double A = double(Cut.Stream.GetFraction()) * 2.0 * Pi;
        const FVector2D D(std::cos(A), std::sin(A));
        const double Height = Cut.TopZ - MattockDepthBelowTop(Upper, Cut.Depths[size_t(K)], Cut.Stream.GetFraction());
        const double Half = Cut.HalfSizes[size_t(K)];
        // On the diagonals a rounded-square wall lies about 1.19 times as far out as on the axes,
        // so the march covers a wide band around the half size. It starts on the open side, making
        // the first solid sample the wall face.
        for (double S = Half - 160.0; S < Half + 160.0; S += 5.0)
        {
            const FVector W(Cut.Centre.X + S * D.X, Cut.Centre.Y + S * D.Y, Height);
            if (Context.Terrain->IsSolidAt(W))
            {
                const FVector Eye(W.X - 85.0 * D.X, W.Y - 85.0 * D.Y, Cut.TopZ - Cut.Depths[size_t(K)] + 160.0);
                SwingToolAt(Context, FName("Mattock"), Eye, W, FVector(-D.X, -D.Y, 0.0));
                break;
            }
        }
    }
    // An attempt that met no wall counts too, so the trimming ends after MattockBudget attempts at
    // the latest.
    Cut.MattockSwings += 1;
    Cut.bDone = Cut.MattockSwings >= Cut.MattockBudget;
}
} // namespace

namespace ZorvAutoTestStore
{
FZorvStoreState& State()
{
    // Built on the first call and shared by reference from then on; nothing in these helpers
    // resets it.
    static FZorvStoreState Store;
    return Store;
}

// Halves go up, not away from zero: 7.5 gives 15 but -7.5 gives 0, where std::round would lead to
// -15.
float SnapYaw15(float YawDeg) { return float(std::floor(double(YawDeg) / 15.0 + 0.5) * 15.0); }

// The count is the number of swings already made. Swing 38 also leaves 2 but still goes to the
// floor, so the pit has some depth before its walls are worked.
bool IsWallSwing(int32 Swings) { return Swings % 3 == 2 && Swings > 40; }

// Equal distances form a square with rounded corners: (100, 0) gives 100 and (100, 100) gives
// about 119.
double RoundedSquareDistance(double Dx, double Dy) { return std::pow(std::pow(std::abs(Dx), 4.0) + std::pow(std::abs(Dy), 4.0), 0.25); }

int32 TerraceAt(double Q, const TArray<float>& HalfSizes)
{
    // A point within an inner terrace is within the outer ones too, so the search has to begin at
    // the innermost. With half sizes 400 and 250, Q = 180 gives 1, Q = 200 gives 0 and Q = 350
    // gives -1.
    for (int32 K = int32(HalfSizes.size()) - 1; K >= 0; --K)
    {
        if (Q < double(HalfSizes[size_t(K)]) - 60.0)
        {
            return K;
        }
    }
    return -1;
}

// The result is never null, so a caller can test its first character to see whether there is a
// charge.
const char* ChargeForScore(double Score)
{
    if (Score < 25.0)
    {
        return "";
    }
    return Score > 110.0 ? "DynamiteBundle" : "Dynamite";
}

// For Upper 100, Depth 250 and F 0.5 the height is 120 + 0.5 x (220 - 120) = 170. Depth has to be
// at least Upper + 50, or the range runs backwards.
double MattockDepthBelowTop(double Upper, double Depth, float F) { return Upper + 20.0 + double(F) * ((Depth - 30.0) - (Upper + 20.0)); }

float StoreGroundZ(const FZorvStoreContext& Context, const FVector& Point)
{
    if (!Context.World)
    {
        return 0.f;
    }
    FCollisionQueryParams Params{FName("StoreGround")};
    if (Context.Pawn)
    {
        // Ignored actors are named by unique id plus one, the same form BodyOwnerId gives in the
        // UI helpers, where 0 means no actor.
        Params.AddIgnoredActor(uint64(Context.Pawn->GetUniqueID()) + 1);
    }
    for (const TWeakObjectPtr<AZorvCharacter>& Member : State().Crew)
    {
        if (const AZorvCharacter* Worker = Member.Get())
        {
            Params.AddIgnoredActor(uint64(Worker->GetUniqueID()) + 1);
        }
    }
    FHitResult Hit;
    if (Context.World->LineTraceSingleByChannel(Hit, Point + FVector(0, 0, 3000), Point - FVector(0, 0, 6000), ECC_WorldStatic, Params))
    {
        return float(Hit.ImpactPoint.Z);
    }
    // A caller cannot tell this from real ground at height 0.
    return 0.f;
}

float FindGroundTop(const AZorvTerrainActor* Terrain, double X, double Y, double FromZ, double ScanCm)
{
    if (Terrain)
    {
        for (double Z = FromZ; Z > FromZ - ScanCm; Z -= 5.0)
        {
            if (Terrain->IsSolidAt(FVector(X, Y, Z)))
            {
                // For a start above ground the answer lies 1 to 6 cm over the true surface: with
                // ground at 2 and samples at 5 and 0, the sample at 0 is solid and gives 6. A
                // start already in solid ground gives FromZ + 6.
                return float(Z + 6.0);
            }
        }
    }
    // Also the answer without a terrain. Callers compare heights, so a miss simply reads as very
    // deep ground.
    return float(FromZ - ScanCm);
}

void SwingToolAt(const FZorvStoreContext& Context, FName ToolId, const FVector& Eye, const FVector& Target, const FVector& Normal)
{
    UZorvToolDef* Tool = Context.Registry ? Context.Registry->FindTool(ToolId) : nullptr;
    AZorvCharacter* Pawn = Context.Pawn;
    // Checked before anything moves, so a refused swing leaves the pawn where it was.
    if (!Tool || !Pawn || !Context.Terrain)
    {
        return;
    }
    // The worker's own reach rule measures from its camera, so the camera goes where the swing
    // is aimed from.
    const FVector CameraOffset = Pawn->Camera ? Pawn->Camera->GetComponentLocation() - Pawn->GetActorLocation() : FVector::ZeroVector;
    Pawn->SetActorLocation(Eye - CameraOffset, false, nullptr, ETeleportType::TeleportPhysics);
    const FVector Dir = (Target - Eye).GetSafeNormal();
    if (AController* Controller = Pawn->GetController())
    {
        Controller->SetControlRotation(Dir.Rotation());
    }
    // The hit is filled in by hand, not traced, so the tool strikes exactly the point the digger
    // chose even if something stands between eye and target.
    FHitResult Hit;
    Hit.bBlockingHit = true;
    Hit.HitActor = Context.Terrain;
    Hit.Location = Target;
    Hit.ImpactPoint = Target;
    Hit.Normal = Normal.SizeSquared() > 1e-8 ? Normal.GetSafeNormal() : FVector::ZeroVector;
    Hit.ImpactNormal = Hit.Normal;
    Hit.TraceStart = Eye;
    Hit.TraceEnd = Target + Dir * 30.0;
    Hit.Distance = float(FVector::Dist(Eye, Target));
    // A new item for each swing, so nothing the use changes on it carries over to the next.
    FZorvItemInstance Item = FZorvItemInstance::MakeTool(Tool);
    Pawn->UsePrimaryTool(Item, Hit);
    Pawn->Sack.clear();
}

bool DigShaftSwings(const FZorvStoreContext& Context, FZorvStorePitSpec& Pit, int32 Attempts)
{
    for (int32 Attempt = 0; Attempt < Attempts && !Pit.bDone; ++Attempt)
    {
        // Tested before the swing, so a spent budget is reported as done on the attempt after the
        // last swing.
        if (Pit.Swings >= Pit.Budget)
        {
            Pit.bDone = true;
            break;
        }
        FName Tool;
        if (!Pit.Tools.empty())
        {
            // With three tools a draw of 0.5 gives floor(1.5) = 1, the second. This draw precedes
            // the swing's own draws from the same stream.
            const int32 K = std::min(int32(Pit.Tools.size()) - 1, int32(std::floor(double(Pit.Stream.GetFraction()) * double(Pit.Tools.size()))));
            Tool = Pit.Tools[size_t(K)];
        }
        if (Context.Terrain)
        {
            if (IsWallSwing(Pit.Swings))
            {
                WallSwing(Context, Pit, Tool);
            }
            else
            {
                FloorSwing(Context, Pit, Tool);
            }
        }
        // Counted even without a terrain or a hit, so a pit cannot go on past its budget.
        Pit.Swings += 1;
    }
    return Pit.bDone;
}

bool CutStrata(const FZorvStoreContext& Context, FZorvStoreCutSpec& Cut, int32 Attempts)
{
    for (int32 Attempt = 0; Attempt < Attempts && !Cut.bDone; ++Attempt)
    {
        // Both kinds of attempt use the terrain unchecked, so this test has to come first. Unlike
        // a pit, a cut without terrain uses up no budget and stays unfinished.
        if (!Context.Terrain)
        {
            break;
        }
        if (!Cut.bBlastingDone)
        {
            BlastAttempt(Context, Cut);
        }
        else
        {
            MattockAttempt(Context, Cut);
        }
    }
    return Cut.bDone;
}

void PlacePawnEyeAt(AZorvCharacter* Pawn, const FVector& Eye, const FVector& Target, float FovDeg)
{
    if (!Pawn)
    {
        return;
    }
    if (UCharacterMovementComponent* Move = Pawn->GetCharacterMovement())
    {
        // Leftover speed would carry the pawn off the framed spot on the following ticks.
        Move->Velocity = FVector::ZeroVector;
    }
    const FVector CameraOffset = Pawn->Camera ? Pawn->Camera->GetComponentLocation() - Pawn->GetActorLocation() : FVector::ZeroVector;
    Pawn->SetActorLocation(Eye - CameraOffset, false, nullptr, ETeleportType::TeleportPhysics);
    if (AZorvPlayerController* Controller = Cast<AZorvPlayerController>(Pawn->GetController()))
    {
        Controller->TestFieldOfViewDeg = FovDeg;
    }
    // Comes after the move, since the direction to Target depends on where the pawn now stands.
    AZorvAutoTest::LookAt(Pawn, Target);
}

void AimShotCamera(AZorvCharacter* Pawn, float YawDeg, float DistanceCm, float HeightCm, float LookHeightCm, float FovDeg)
{
    // ShaftCentre and GroundZ have to be set by now; their defaults would frame the world origin.
    const FZorvStoreState& S = State();
    const double C = std::cos(double(YawDeg) * Pi / 180.0), Sn = std::sin(double(YawDeg) * Pi / 180.0);
    const FVector Eye(S.ShaftCentre.X + C * DistanceCm, S.ShaftCentre.Y + Sn * DistanceCm, S.GroundZ + HeightCm + S.ShaftCentre.Z);
    const FVector Target(S.ShaftCentre.X - 120.0 * C, S.ShaftCentre.Y - 120.0 * Sn, S.GroundZ + LookHeightCm);
    PlacePawnEyeAt(Pawn, Eye, Target, FovDeg);
}

void SetFixedHour(float Hour)
{
    if (AZorvDayNight* DayNight = State().DayNight.Get())
    {
        DayNight->FixedHour = Hour;
    }
}

void StaggerCrewSwings(const AZorvAutoTest& Runner, float Mark)
{
    const FZorvStoreState& S = State();
    for (int32 I = 0; I < int32(S.Crew.size()); ++I)
    {
        // Has to be called on every tick around Mark, or a start is missed. For Mark 3, members 0,
        // 1 and 2 start at 2.45, 2.54 and 2.63 and the clods fly at 2.8.
        if (Runner.AtTime(Mark - 0.55f + 0.09f * float(I)))
        {
            PlayCrewSwing(I);
        }
    }
    if (Runner.AtTime(Mark - 0.2f))
    {
        const UZorvContentRegistry* Registry = UZorvContentRegistry::Get(&Runner);
        SpawnClayClods(&Runner, Registry, FVector(S.ShaftCentre.X - 60, S.ShaftCentre.Y - 40, S.GroundZ - 60), 26, 470.f, 1.4f);
        SpawnClayClods(&Runner, Registry, FVector(S.ShaftCentre.X + 60, S.ShaftCentre.Y + 50, S.GroundZ - 80), 18, 420.f, 1.3f);
    }
}

void PlayCrewSwing(int32 Index)
{
    if (AZorvCharacter* Worker = CrewAt(Index))
    {
        Worker->PlayToolSwing();
    }
}

void FaceCrew(bool bTowardCameraSide)
{
    const FZorvStoreState& S = State();
    // The offset is 900 x cos 150 and 900 x sin 150 written out, so it does not follow a different
    // yaw given to AimShotCamera.
    const FVector Point = bTowardCameraSide ? S.ShaftCentre + FVector(-779.42, 450.0, 0.0) : S.ShaftCentre;
    for (int32 I = 0; I < int32(S.Crew.size()); ++I)
    {
        AZorvCharacter* Worker = S.Crew[size_t(I)].Get();
        if (!Worker)
        {
            continue;
        }
        const bool bOdd = I % 2 == 1;
        // Alternating offsets keep neighbours from standing in parallel.
        const double Offset = bTowardCameraSide ? (bOdd ? 18.0 : -14.0) : (bOdd ? 12.0 : -10.0);
        const FVector To = Point - Worker->GetActorLocation();
        // Only x and y enter, so a worker stays upright however high or low the point lies.
        const double Yaw = std::atan2(To.Y, To.X) * 180.0 / Pi + Offset;
        Worker->SetActorRotation(FRotator(0.0, Yaw, 0.0));
    }
}

void PlaceCrew(int32 Index, const FVector& Point, float YawDeg)
{
    AZorvCharacter* Worker = CrewAt(Index);
    if (!Worker)
    {
        return;
    }
    Worker->SetActorLocationAndRotation(Point + FVector(0, 0, 95), FRotator(0.0, YawDeg, 0.0), false, nullptr, ETeleportType::TeleportPhysics);
    if (UCharacterMovementComponent* Move = Worker->GetCharacterMovement())
    {
        Move->Velocity = FVector::ZeroVector;
    }
}

void SpawnClayClods(const UObject* WorldContext, const UZorvContentRegistry* Registry, const FVector& Point, int32 Count, float Speed, float Size)
{
    UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(WorldContext);
    if (!FX)
    {
        return;
    }
    const UZorvResourceDef* Clay = Registry ? Registry->FindResource(FName("Clay")) : nullptr;
    // A plain brown stands in when the registry or the clay is missing, so the burst still shows.
    const FLinearColor Colour = Clay ? Clay->PileColor : FLinearColor(0.45f, 0.25f, 0.12f, 1.f);
    FX->SpawnDebris(Point, FVector(0, 0, 1), Colour, Count, Speed, Size);
}

void AddToContainer(AActor* Actor, const UZorvContentRegistry* Registry, FName ResourceId, float Litres)
{
    // A cross-cast from the actor to the interface: null for a null actor as well as for one that
    // holds no loose material. The caller is not told how much was taken.
    IZorvBulkContainer* Container = dynamic_cast<IZorvBulkContainer*>(Actor);
    UZorvResourceDef* Resource = Registry ? Registry->FindResource(ResourceId) : nullptr;
    if (Container && Resource)
    {
        Container->AddBulk(Resource, Litres, nullptr);
    }
}

AZorvPlaceable* SpawnPlaceable(const FZorvStoreContext& Context, FName Id, const FVector& Point, float YawDeg)
{
    return ZorvAutoTest::SpawnFreshKitAt(Context.World, Context.Registry, Id, FTransform(FRotator(0.0, SnapYaw15(YawDeg), 0.0), Point));
}
} // namespace ZorvAutoTestStore
