/*
 * Finds the ground by line traces and cuts the terrain into the shapes that scenarios stand on.
 * The named ground probes go through ProbeGround, which gets its ignore list from MakeQuery and
 * its cast from Trace; the terrain probes call those two directly, because they must know which
 * actor was hit. Edits are built by MakePreparationOp and sent through ApplyPreparation, which
 * does nothing without authority. Two globals carry state between calls: SinkShaft digs at
 * GShaftCentre, and CutTestPad writes GPadPoint.
 */
#include "Zorvane/Test/ZorvAutoTestProbes.h"

#include "Engine/Physics/CollisionTypes.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Physics/PhysicsWorldSubsystem.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "ZorvTerrain/Public/ZorvPlaneFit.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <cmath>

namespace
{
// The physics layer names an actor's bodies by the actor's object id + 1.
uint64 BodyOwnerId(const AActor* Actor) { return Actor ? uint64(Actor->GetUniqueID()) + 1 : 0; }

// A null actor must be skipped here, since BodyOwnerId turns it into 0, which is no actor's id:
// object id 0 becomes 1.
void AddIgnored(FCollisionQueryParams& Params, const AActor* Actor)
{
    if (Actor)
    {
        Params.AddIgnoredActor(BodyOwnerId(Actor));
    }
}

// The ignore list is gathered afresh from the actors in the world at the time of the call, so a
// character spawned later is not in it. World must not be null for the character choices; callers
// check it first.
FCollisionQueryParams MakeQuery(const UWorld* World, FName Tag, ZorvAutoTest::EZorvProbeIgnore Ignore, const AActor* Pawn)
{
    using ZorvAutoTest::EZorvProbeIgnore;
    FCollisionQueryParams Params(Tag, false);
    switch (Ignore)
    {
    case EZorvProbeIgnore::Nothing: break;
    case EZorvProbeIgnore::Pawn: AddIgnored(Params, Pawn); break;
    // Both choices ignore characters, so they share this walk, and the test after it adds
    // placeables for the wider one.
    case EZorvProbeIgnore::Characters:
    case EZorvProbeIgnore::CharactersAndPlaceables:
        for (AZorvCharacter* Character : TActorRange<AZorvCharacter>(World))
        {
            AddIgnored(Params, Character);
        }
        if (Ignore == EZorvProbeIgnore::CharactersAndPlaceables)
        {
            for (AZorvPlaceable* Placeable : TActorRange<AZorvPlaceable>(World))
            {
                AddIgnored(Params, Placeable);
            }
        }
        break;
    }
    return Params;
}

// The object form selects bodies by their type, the channel form by their response to the channel,
// so the two can disagree about the same body.
bool Trace(const UWorld* World, FHitResult& Hit, ZorvAutoTest::EZorvProbeQuery Query, const FVector& Start, const FVector& End,
           const FCollisionQueryParams& Params)
{
    if (Query == ZorvAutoTest::EZorvProbeQuery::StaticObjects)
    {
        return World->LineTraceSingleByObjectType(Hit, Start, End, FCollisionObjectQueryParams(ECC_WorldStatic), Params);
    }
    return World->LineTraceSingleByChannel(Hit, Start, End, ECC_WorldStatic, Params);
}

FVector Up(double Cm) { return FVector(0.0, 0.0, Cm); }

// A refused edit gives a default-constructed result and leaves the ground unchanged, so callers
// need no authority test of their own.
FZorvOpResult ApplyPreparation(AZorvTerrainActor* Terrain, FZorvOp Op)
{
    if (!Terrain || !Terrain->HasAuthority())
    {
        return FZorvOpResult();
    }
    return Terrain->ApplyOpAuthority(Op);
}
} // namespace

namespace ZorvAutoTest
{
// Read when SinkShaft runs, so set it before the call; until then the shaft is at the world
// origin.
FVector2D GShaftCentre(0.0, 0.0);
FVector GPadPoint(0.0, 0.0, 0.0);

TOptional<FVector> ProbeGround(const UWorld* World, FName Tag, EZorvProbeQuery Query, EZorvProbeIgnore Ignore, const FVector& Start,
                               const FVector& End, const AActor* Pawn)
{
    if (!World)
    {
        return {};
    }
    FHitResult Hit;
    // MakeQuery walks the world's actors, so it must stay behind the null check above.
    if (Trace(World, Hit, Query, Start, End, MakeQuery(World, Tag, Ignore, Pawn)) && Hit.bBlockingHit)
    {
        return Hit.ImpactPoint;
    }
    return {};
}

// Any blocking body answers, not only terrain. With P.Z at 200 the trace runs from 700 down to
// -600 and stops at the first surface, so a roof inside that reach hides the floor below it.
double BackfillGroundZ(const UWorld* World, const AActor* Pawn, const FVector& P)
{
    const TOptional<FVector> Hit = ProbeGround(World, FName("TestGround"), EZorvProbeQuery::StaticChannel, EZorvProbeIgnore::Pawn, P + Up(500), P - Up(800), Pawn);
    return Hit ? Hit->Z : NoGroundZ;
}

// A miss returns H, which a caller cannot tell from ground found exactly at H.
double HoistGroundZ(const UWorld* World, const AActor* Pawn, double X, double Y, double H)
{
    const TOptional<FVector> Hit = ProbeGround(World, FName("TestGround"), EZorvProbeQuery::StaticObjects, EZorvProbeIgnore::Pawn,
                                               FVector(X, Y, H + 500), FVector(X, Y, H - 2000), Pawn);
    return Hit ? Hit->Z : H;
}

namespace
{
// The trace starts at Z itself with no lift, so pass a height above the ground sought: Z = 2500
// searches down to -3500. A result of 0 can be a miss or real ground at 0.
float DownFrom(const UWorld* World, const char* Tag, EZorvProbeIgnore Ignore, float X, float Y, float Z)
{
    const TOptional<FVector> Hit = ProbeGround(World, FName(Tag), EZorvProbeQuery::StaticObjects, Ignore, FVector(X, Y, Z), FVector(X, Y, Z - 6000.0f));
    return Hit ? float(Hit->Z) : 0.0f;
}
} // namespace

float RailSlopeGroundZ(const UWorld* World, float X, float Y, float Z) { return DownFrom(World, "RailSlopeGround", EZorvProbeIgnore::Characters, X, Y, Z); }
float RailPlanGroundZ(const UWorld* World, float X, float Y, float Z) { return DownFrom(World, "RailPlanGround", EZorvProbeIgnore::Characters, X, Y, Z); }
float BeltPlanGroundZ(const UWorld* World, float X, float Y, float Z)
{
    return DownFrom(World, "BeltPlanGround", EZorvProbeIgnore::CharactersAndPlaceables, X, Y, Z);
}

// A miss drops X and Y as well, unlike MachinesGroundPoint, which hands P back.
FVector BeltsMpGroundPoint(const UWorld* World, const FVector& P)
{
    return ProbeGround(World, FName("BeltsMpGround"), EZorvProbeQuery::StaticObjects, EZorvProbeIgnore::CharactersAndPlaceables, P + Up(3000), P - Up(3000))
        .value_or(FVector::ZeroVector);
}

FVector MachinesGroundPoint(const UWorld* World, const AActor* Pawn, const FVector& P)
{
    return ProbeGround(World, FName("MachinesGround"), EZorvProbeQuery::StaticChannel, EZorvProbeIgnore::Pawn, P + Up(3000), P - Up(3000), Pawn).value_or(P);
}

float LookGroundZ(const UWorld* World, const AActor* Pawn, const FVector& P)
{
    const TOptional<FVector> Hit = ProbeGround(World, FName("LookGround"), EZorvProbeQuery::StaticChannel, EZorvProbeIgnore::Pawn, P + Up(3000), P - Up(3000), Pawn);
    return Hit ? float(Hit->Z) : 0.0f;
}

// The reach is fixed in world heights rather than relative to a point, so ground outside -4000 to
// 4000 is not found.
float BeltsGroundZ(const UWorld* World, double X, double Y)
{
    const TOptional<FVector> Hit = ProbeGround(World, FName(), EZorvProbeQuery::StaticChannel, EZorvProbeIgnore::Nothing, FVector(X, Y, 4000), FVector(X, Y, -4000));
    return Hit ? float(Hit->Z) : 0.0f;
}

FVector TntGroundPoint(const UWorld* World, double X, double Y)
{
    return ProbeGround(World, FName("TntGround"), EZorvProbeQuery::StaticObjects, EZorvProbeIgnore::Characters, FVector(X, Y, 3000), FVector(X, Y, -3000))
        .value_or(FVector(X, Y, 0.0));
}

// Differs from TntGroundPoint in its tag and in tracing the channel instead of object types.
FVector SlapGroundPoint(const UWorld* World, double X, double Y)
{
    return ProbeGround(World, FName("SlapGround"), EZorvProbeQuery::StaticChannel, EZorvProbeIgnore::Characters, FVector(X, Y, 3000), FVector(X, Y, -3000))
        .value_or(FVector(X, Y, 0.0));
}

float WorldgenGroundZ(const UWorld* World, const AActor* Pawn, const FVector& P)
{
    const TOptional<FVector> Hit = ProbeGround(World, FName("WorldgenGround"), EZorvProbeQuery::StaticChannel, EZorvProbeIgnore::Pawn, P + Up(3000), P - Up(3000), Pawn);
    return Hit ? float(Hit->Z) : 0.0f;
}

// Makes a single trace and does not look past an obstacle: a static body lying over the terrain
// yields NoGroundZ, not the terrain beneath it.
double ProbeTerrainZ(const UWorld* World, const AZorvTerrainActor* Terrain, const AActor* Pawn, const FVector& P)
{
    if (!World || !Terrain)
    {
        return NoGroundZ;
    }
    FHitResult Hit;
    const FCollisionQueryParams Params = MakeQuery(World, FName("TestGround"), EZorvProbeIgnore::Pawn, Pawn);
    if (Trace(World, Hit, EZorvProbeQuery::StaticObjects, P + Up(400), P - Up(800), Params) && Hit.bBlockingHit && Hit.GetActor() == Terrain)
    {
        return Hit.ImpactPoint.Z;
    }
    return NoGroundZ;
}

float ProbeTerrainDistance(const UWorld* World, const AZorvTerrainActor* Terrain, const FVector& Start, const FVector& End)
{
    if (!World || !Terrain)
    {
        return -1.0f;
    }
    FCollisionQueryParams Params = MakeQuery(World, FName("TntProbe"), EZorvProbeIgnore::Characters, nullptr);
    for (int32 Attempt = 0; Attempt < 8; ++Attempt)
    {
        FHitResult Hit;
        if (!Trace(World, Hit, EZorvProbeQuery::StaticChannel, Start, End, Params) || !Hit.bBlockingHit)
        {
            return -1.0f;
        }
        if (Hit.GetActor() == Terrain)
        {
            return float(Hit.Distance);
        }
        // Each retry starts again at Start with the blocker ignored, so the distance returned is
        // still measured from Start. A hit without an actor adds nothing to the list, and the
        // attempts then run out at -1.
        AddIgnored(Params, Hit.GetActor());
    }
    return -1.0f;
}

// The grid is anchored at -R, not at the centre. R = 20 tries -20, -10, 0, 10 and 20 on both axes
// and keeps 13 points; R = 25 tries -25, -15, -5 and so on, so the centre itself is not sampled. A
// radius of 0 gives the single offset (0, 0).
TArray<FVector2D> RoughnessOffsets(float RadiusCm)
{
    TArray<FVector2D> Offsets;
    const float R = RadiusCm;
    for (float Dx = -R; Dx <= R + 0.1f; Dx += 10.0f)
    {
        for (float Dy = -R; Dy <= R + 0.1f; Dy += 10.0f)
        {
            if (Dx * Dx + Dy * Dy <= R * R)
            {
                Offsets.push_back(FVector2D(Dx, Dy));
            }
        }
    }
    return Offsets;
}

float GroundRoughness(const UWorld* World, const AZorvTerrainActor* Terrain, const AActor* Pawn, const FVector& Centre, float RadiusCm,
                      double ReferenceZ, float* OutWorst)
{
    TArray<FVector> Points;
    float Worst = 0.0f;
    for (const FVector2D& Offset : RoughnessOffsets(RadiusCm))
    {
        const double H = ProbeTerrainZ(World, Terrain, Pawn, FVector(Centre.X + Offset.X, Centre.Y + Offset.Y, Centre.Z));
        // Drops probes that found no terrain. The limit lies well above NoGroundZ (-99999), so a
        // miss cannot enter the plane fit or the worst value.
        if (H >= -90000.0)
        {
            Points.push_back(FVector(Offset.X, Offset.Y, H));
            // Measured from ReferenceZ, not from the fitted plane. On an even slope rising 10 cm
            // per 100 cm, a disc of radius 100 has almost no roughness, yet its worst value is
            // about 10 when ReferenceZ is the height at the centre.
            Worst = std::max(Worst, float(std::fabs(H - ReferenceZ)));
        }
    }
    if (OutWorst)
    {
        *OutWorst = Worst;
    }
    float MeanHeight = 0.0f;
    return ZorvTerrain::FitPlane(Points, MeanHeight);
}

// Height is ignored, and a pile exactly RadiusCm away is not counted, so a radius of 0 counts
// none.
int32 CountPilesNear(const UWorld* World, const FVector& P, float RadiusCm)
{
    int32 Count = 0;
    for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(World))
    {
        if (FVector::Dist2D(Pile->GetActorLocation(), P) < RadiusCm)
        {
            ++Count;
        }
    }
    return Count;
}

// The answer holds only for the moment of the call; ask again after every edit before tracing the
// new ground.
bool IsTerrainCollisionCurrent(const UWorld* World, const AZorvTerrainActor* Terrain)
{
    return Terrain && UPhysicsWorldSubsystem::Get(World) && Terrain->AreCollidersCurrent();
}

FZorvOp MakePreparationOp(const AZorvTerrainActor& Terrain, const FVector& WorldCentre, EZorvOpShape Shape, const FVector& HalfExtents, float Radius,
                          uint8 NoiseCm, float Strength, float Power, uint8 Tier, uint8 ToolClass)
{
    FZorvOp Op;
    Op.Seq = 0;
    Op.Mode = EZorvOpMode::Subtract;
    // Only the centre is converted. HalfExtents go in as given with yaw 0, so the box lines up
    // with the world axes only while the terrain actor is unrotated.
    Op.Center = Terrain.GetActorTransform().InverseTransformPosition(WorldCentre);
    Op.Shape = Shape;
    Op.HalfExtents = HalfExtents;
    Op.Radius = Radius;
    Op.Yaw = 0;
    Op.NoiseCm = NoiseCm;
    Op.Strength = Strength;
    Op.Power = Power;
    Op.Tier = Tier;
    Op.ToolClass = ToolClass;
    std::fill(std::begin(Op.AffinityQ), std::end(Op.AffinityQ), uint8(100));
    Op.FillMaterial = 1;
    Op.MaxLitres = 0.0f;
    return Op;
}

namespace
{
constexpr EZorvOpShape ShapeSphere = EZorvOpShape::Sphere;
constexpr EZorvOpShape ShapeBox = EZorvOpShape::Box;
constexpr uint8 ToolClassDrill = 3;
constexpr uint8 ToolClassExplosive = 5;

// Absolute differences let the corners come in any order: (0, 0, 0) and (200, -100, 50) give half
// extents (100, 50, 25).
FVector HalfBetween(const FVector& A, const FVector& B)
{
    return FVector(std::fabs(A.X - B.X) * 0.5, std::fabs(A.Y - B.Y) * 0.5, std::fabs(A.Z - B.Z) * 0.5);
}
} // namespace

double CarveBox(AZorvTerrainActor* Terrain, const FVector& A, const FVector& B, uint8 NoiseCm)
{
    if (!Terrain)
    {
        return 0.0;
    }
    const FVector Centre = (A + B) * 0.5;
    return ApplyPreparation(Terrain, MakePreparationOp(*Terrain, Centre, ShapeBox, HalfBetween(A, B), 30.0f, NoiseCm, 254.0f, 999.0f, 99, ToolClassDrill))
        .TotalLitres;
}

// HalfExtents are half sizes, so (150, 150, 50) spans 300 by 300 by 100 cm. The edit's result is
// dropped.
void CarveBoxAt(AZorvTerrainActor* Terrain, const FVector& Centre, const FVector& HalfExtents)
{
    if (Terrain)
    {
        ApplyPreparation(Terrain, MakePreparationOp(*Terrain, Centre, ShapeBox, HalfExtents, 30.0f, 0, 999.0f, 999.0f, 9, ToolClassDrill));
    }
}

FZorvOpResult BlastSphere(AZorvTerrainActor* Terrain, const FVector& Centre, float Radius, uint8 ToolClass)
{
    if (!Terrain)
    {
        return FZorvOpResult();
    }
    return ApplyPreparation(Terrain, MakePreparationOp(*Terrain, Centre, ShapeSphere, FVector::ZeroVector, Radius, 0, 254.0f, 1000.0f, 99, ToolClass));
}

// Top 250 and bottom 0 give centres 200, 100 and 25 with half heights 52, 52 and 27.
TArray<FZorvShaftSlice> ShaftSlices(float TopZ, float BottomZ)
{
    TArray<FZorvShaftSlice> Slices;
    // Written as a negated comparison so that a NaN height also gives no slices.
    if (!(TopZ > BottomZ))
    {
        return Slices;
    }
    float A = TopZ;
    while (true)
    {
        const float Lo = std::max(A - 100.0f, BottomZ);
        // The extra 2 cm makes the slice at 200 reach down to 148 and the one at 100 reach up to
        // 152, leaving no skin between them. The shaft therefore also passes its top and bottom by
        // 2 cm.
        Slices.push_back(FZorvShaftSlice{(Lo + A) / 2.0f, (A - Lo) / 2.0f + 2.0f});
        // Stops when the next slice would have no height: top 200 and bottom 0 end after two
        // slices.
        if (!(A - 100.0f > BottomZ))
        {
            break;
        }
        A = A - 100.0f;
    }
    return Slices;
}

void SinkShaft(AZorvTerrainActor* Terrain, float TopZ, float BottomZ)
{
    if (!Terrain)
    {
        return;
    }
    for (const FZorvShaftSlice& Slice : ShaftSlices(TopZ, BottomZ))
    {
        const FVector Centre(GShaftCentre.X, GShaftCentre.Y, Slice.CentreZ);
        ApplyPreparation(Terrain, MakePreparationOp(*Terrain, Centre, ShapeBox, FVector(150.0, 150.0, Slice.HalfHeight), 30.0f, 0, 999.0f, 999.0f, 9,
                                                    ToolClassExplosive));
    }
}

void CutTestPad(const UWorld* World, AZorvTerrainActor* Terrain, const FVector& P)
{
    if (!Terrain)
    {
        return;
    }
    // The ground must be sampled before the cut, since both the box and the floor point derive
    // from it.
    const FVector G = ProbeGround(World, FName(), EZorvProbeQuery::StaticChannel, EZorvProbeIgnore::Nothing, P + Up(3000), P - Up(3000)).value_or(P);
    ApplyPreparation(Terrain, MakePreparationOp(*Terrain, FVector(G.X, G.Y, G.Z + 70.0), ShapeBox, FVector(300.0, 300.0, 130.0), 30.0f, 0, 254.0f,
                                                1000.0f, 99, ToolClassExplosive));
    // Calculated rather than traced again, because colliders may still show the old ground right
    // after an edit. Ground at 1000 puts the box centre at 1070, its span at 940 to 1200 and this
    // point at 940.
    GPadPoint = FVector(G.X, G.Y, G.Z - 60.0);
}
} // namespace ZorvAutoTest
