/*
 * Curve, price, ground and spawn helpers for lines, written as free functions that work from their
 * arguments. Lengths are summed from chords between Hermite points, and the price and text
 * functions turn such a length in centimetres into cents or metres. TraceGroundFrom picks a start
 * height in open air and leaves the trace itself to TraceGround. The bar mesh is built on first
 * use and shared by later calls.
 */
#include "Zorvane/Rails/ZorvSplines.h"

#include "Engine/Object/Class.h"
#include "Engine/Physics/CollisionTypes.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/RenderMesh.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/Pawn.h"
#include "Engine/World/World.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "Zorvane/Items/ZorvInteractable.h"
#include "Zorvane/Rails/ZorvSplineSegment.h"

#include <algorithm>
#include <cmath>

namespace ZorvSplines
{
// The weights of P0, T0, P1 and T1 are 1, 0, 0, 0 at U = 0 and 0, 0, 1, 0 at U = 1, so the curve
// runs through both points. Halfway they are 0.5, 0.125, 0.5 and -0.125.
FVector HermitePoint(const FVector& P0, const FVector& T0, const FVector& P1, const FVector& T1, double U)
{
    const double U2 = U * U, U3 = U2 * U;
    return P0 * (2 * U3 - 3 * U2 + 1) + T0 * (U3 - 2 * U2 + U) + P1 * (-2 * U3 + 3 * U2) + T1 * (U3 - U2);
}

float CurveLengthCm(const TArray<FVector>& Points, const TArray<FVector>& Tangents)
{
    const int32 Steps = AZorvSplineSegment::SamplesPerSpan;
    const float Step = 1.f / float(Steps);
    float Total = 0.f;
    for (size_t I = 0; I + 1 < Points.size() && I + 1 < Tangents.size(); ++I)
    {
        FVector Previous = Points[I];
        for (int32 J = 1; J <= Steps; ++J)
        {
            const FVector Point = HermitePoint(Points[I], Tangents[I], Points[I + 1], Tangents[I + 1], double(float(J) * Step));
            Total += float(FVector::Dist(Previous, Point));
            Previous = Point;
        }
    }
    return Total;
}

int64 PriceCents(float LengthCm, int64 CentsPerMetre)
{
    // Rounding happens once, on the finished amount: 1250 cm at 25 cents a metre is 312.5, which
    // becomes 313. A negative rate counts as 0.
    return int64(std::floor(double(LengthCm) / 100.0 * double(std::max<int64>(CentsPerMetre, 0)) + 0.5));
}

FText MetresText(float LengthCm)
{
    FNumberFormattingOptions Options;
    Options.MaximumFractionalDigits = 1;
    // Rounds in tenths of a metre: 1234 cm is 123.4 tenths, which becomes 123 and is shown as
    // 12.3.
    return FText::AsNumber(std::floor(double(LengthCm) * 0.1 + 0.5) * 0.1, &Options);
}

bool IsEndFree(const UWorld* World, UClass* Class, const FVector& Point, const AZorvSplineSegment* Skip, const AZorvSplineSegment* Skip2)
{
    if (!World)
    {
        return true;
    }
    // Compared squared and strictly below, so an end exactly LinkRadiusCm away leaves Point free.
    const double Reach = double(AZorvSplineSegment::LinkRadiusCm) * AZorvSplineSegment::LinkRadiusCm;
    for (TActorIterator<AZorvSplineSegment> It(World); It; ++It)
    {
        const AZorvSplineSegment* Other = *It;
        if (Other == Skip || Other == Skip2 || Other->SampleDistances.empty() || (Class && !Other->GetClass()->IsChildOf(Class)))
        {
            continue;
        }
        if (FVector::DistSquared(Other->GetLocationAtDistance(0.f), Point) < Reach ||
            FVector::DistSquared(Other->GetLocationAtDistance(Other->GetLength()), Point) < Reach)
        {
            return false;
        }
    }
    return true;
}

bool TraceGround(const UWorld* World, const FVector& Point, float UpCm, float DownCm, float& OutHeight)
{
    if (!World)
    {
        return false;
    }
    static const FName Tag("ZorvSplineGround");
    FCollisionQueryParams Params(Tag, false);
    const FVector From(Point.X, Point.Y, Point.Z + UpCm);
    const FVector To(Point.X, Point.Y, Point.Z - DownCm);
    // Each actor looked through joins the ignore list in Params, so the next try sends the same
    // ray past it. OutHeight is written only on success, so a caller must check the result before
    // using it.
    for (int32 Try = 0; Try < 6; ++Try)
    {
        FHitResult Hit;
        if (!World->LineTraceSingleByObjectType(Hit, From, To, FCollisionObjectQueryParams(ECC_WorldStatic), Params) || !Hit.bBlockingHit)
        {
            return false;
        }
        AActor* Actor = Hit.GetActor();
        // Things standing on the ground are not the ground: look through them.
        if (Actor && (dynamic_cast<IZorvInteractable*>(Actor) || Cast<APawn>(Actor) || Cast<AZorvSplineSegment>(Actor)))
        {
            Params.AddIgnoredActor(uint64(Actor->GetUniqueID()) + 1);
            continue;
        }
        OutHeight = float(Hit.ImpactPoint.Z);
        return true;
    }
    return false;
}

bool TraceGroundFrom(const UWorld* World, double X, double Y, double Z, float& OutHeight)
{
    float Offset = 130.f;
    if (const AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World); Terrain && Terrain->IsSolidAt(FVector(X, Y, Z + 30.0)))
    {
        float Step = 55.f;
        // Climbs 25 cm at a time until a probe finds air. With solid ground up to 100 cm above Z,
        // the probes at 55 and 80 are buried, the one at 105 is free and the trace starts at 120.
        // The last height probed is 630 cm, as the next would pass 650.
        while (Terrain->IsSolidAt(FVector(X, Y, Z + Step)))
        {
            Step += 25.f;
            if (Step > 650.f)
            {
                return false;
            }
        }
        Offset = Step + 15.f;
    }
    return TraceGround(World, FVector(X, Y, Z), Offset, 300.f, OutHeight);
}

AZorvSplineSegment* SpawnSegment(UWorld* World, UClass* Class, const FTransform& Transform)
{
    if (!World || !Class || !Class->IsChildOf(AZorvSplineSegment::StaticClass()))
    {
        return nullptr;
    }
    return Cast<AZorvSplineSegment>(
        World->SpawnActorDeferred<AActor>(Class, Transform, nullptr, nullptr, ESpawnActorCollisionHandlingMethod::AlwaysSpawn));
}
UStaticMesh* SlicedBarMesh()
{
    static TWeakObjectPtr<UStaticMesh> Made;
    if (UStaticMesh* Existing = Made.Get())
    {
        return Existing;
    }
    constexpr int32 Slices = 16;
    FRenderMeshSection Section;
    // Four long faces (top, bottom and both sides), each a strip of quads along X.
    const FRenderVec3 Corners[4] = {{0, -50, 50}, {0, 50, 50}, {0, 50, -50}, {0, -50, -50}};
    for (int32 Face = 0; Face < 4; ++Face)
    {
        const FRenderVec3 A = Corners[Face], B = Corners[(Face + 1) % 4];
        // Adding a face's two corners cancels the coordinate in which they differ and leaves the
        // outward direction: (-50, 50) and (50, 50) in Y and Z sum to (0, 100), straight up.
        const FRenderVec3 Normal = FRenderVec3{0, A.Y + B.Y, A.Z + B.Z}.Normalized();
        const uint32 Base = uint32(Section.Positions.size());
        for (int32 K = 0; K <= Slices; ++K)
        {
            const float X = -50.f + 100.f * float(K) / Slices;
            Section.Positions.push_back({X, A.Y, A.Z});
            Section.Positions.push_back({X, B.Y, B.Z});
            Section.Normals.push_back(Normal);
            Section.Normals.push_back(Normal);
        }
        for (uint32 K = 0; K < uint32(Slices); ++K)
        {
            const uint32 I = Base + K * 2;
            Section.Triangles.insert(Section.Triangles.end(), {I, I + 2, I + 1, I + 1, I + 2, I + 3});
        }
    }
    // The two end caps.
    for (const float X : {-50.f, 50.f})
    {
        const uint32 Base = uint32(Section.Positions.size());
        for (const FRenderVec3& C : Corners)
        {
            Section.Positions.push_back({X, C.Y, C.Z});
            Section.Normals.push_back({X > 0.f ? 1.f : -1.f, 0.f, 0.f});
        }
        // Both caps list the corners in the same order, so one needs the opposite winding for both
        // to face outwards.
        if (X > 0.f)
        {
            Section.Triangles.insert(Section.Triangles.end(), {Base, Base + 2, Base + 1, Base, Base + 3, Base + 2});
        }
        else
        {
            Section.Triangles.insert(Section.Triangles.end(), {Base, Base + 1, Base + 2, Base, Base + 2, Base + 3});
        }
    }
    TSharedPtr<FRenderMesh> Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(Section));
    UStaticMesh* Bar = UStaticMesh::Create(nullptr, FName("SM_LineBar"), Mesh);
    // Made holds the mesh only weakly; the root set is what keeps it from being garbage collected.
    Bar->AddToRoot();
    Made = Bar;
    return Bar;
}
} // namespace ZorvSplines
