/*
 * Turns a site's land, seed and layout into one plan of meshes and instance transforms, and then
 * into render sections and a collider. Make sizes the layer lists first and fills the plan in five
 * parallel parts, each drawing from its own random stream or from none. The scatter results depend
 * on the order of draws, so the pines and rocks that share a stream stay in one part, one after
 * the other. CookLand reads the rings, so it has to follow Make on the same plan.
 */
#include "Zorvane/Site/ZorvBackdropPlan.h"

#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/Tasks/ParallelFor.h"
#include "Engine/Render/MeshSectionBuilder.h"
#include "Zorvane/Site/ZorvBackdropScatter.h"

namespace
{
// A negative count becomes 0 here; cast straight to size_t, -1 would ask for an enormous array.
TArray<TArray<FTransform>> Layers(int32 Count) { return TArray<TArray<FTransform>>(size_t(std::max(Count, 0))); }

// Every scatter proposal of the site's first stream after the pines, in their order of draws.
void ScatterRocksAndBushes(const FZorvBackdropLand& Land, FRandomStream& Stream, FZorvBackdropPlan& Plan)
{
    using FPropose = bool (*)(const FZorvBackdropLand&, FRandomStream&, FVector2D&, float&);
    // Appends to Into instead of replacing it, so two calls can fill the same layers. Made has as
    // many layers as Into, which keeps each drawn variant on its own mesh. With no layers the
    // scatter takes no draws, so a group without meshes shifts the draws of the groups after it.
    const auto Scatter = [&](TArray<TArray<FTransform>>& Into, int32 Attempts, FPropose Propose, float Sink, bool bTilt) {
        TArray<TArray<FTransform>> Made(Into.size());
        ZorvBackdropScatter::ScatterInstances(
            Land, Stream, Attempts, [&Land, Propose](FRandomStream& S, FVector2D& Point, float& Scale) { return Propose(Land, S, Point, Scale); }, Sink,
            bTilt, Made);
        for (size_t I = 0; I < Made.size(); ++I)
        {
            Into[I].insert(Into[I].end(), Made[I].begin(), Made[I].end());
        }
    };
    // The calls continue one stream: reordering them or changing an attempt count moves whatever
    // is placed afterwards.
    Scatter(Plan.Boulders, 900, &ZorvBackdropScatter::ProposeBoulder, 0.f, true);
    Scatter(Plan.CliffChunks, 70, &ZorvBackdropScatter::ProposeCliffChunk, 40.f, false);
    Scatter(Plan.Bushes, 1400, &ZorvBackdropScatter::ProposeBush, 5.f, false);
    Scatter(Plan.WetStones, 1500, &ZorvBackdropScatter::ProposeEdgeStone, 4.f, true);
    Scatter(Plan.WetStones, 220, &ZorvBackdropScatter::ProposeBedStone, 6.f, true);
    Scatter(Plan.DryStones, 900, &ZorvBackdropScatter::ProposeBankStone, 3.f, true);
}
} // namespace

uint32 FZorvBackdropPlan::Hash() const
{
    // The multiplication makes the mix lopsided, so a ring and water hash that are equal do not
    // simply cancel out in the XOR.
    uint32 Crc = Ring.Hash() ^ (Water.Hash() * 0x9E3779B1u);
    for (const TArray<TArray<FTransform>>* Group : {&Pines, &Grass, &Boulders, &CliffChunks, &Bushes, &WetStones, &DryStones})
    {
        for (const TArray<FTransform>& Layer : *Group)
        {
            // An empty list returns its starting value, so the added 1 lets empty layers count
            // too: two of them take 10 to 12.
            Crc = ZorvBackdropScatter::HashInstances(Layer, Crc + 1u);
        }
    }
    for (const TArray<FTransform>* List : {&FenceSegments, &FencePosts, &Poles, &Cables})
    {
        Crc = ZorvBackdropScatter::HashInstances(*List, Crc + 1u);
    }
    return Crc;
}

namespace ZorvBackdropPlan
{
FZorvBackdropPlan Make(const FZorvBackdropLand& Land, int32 Seed, const FZorvBackdropLayout& Layout)
{
    const double Start = FPlatformTime::Seconds();
    FZorvBackdropPlan Plan;
    // The layer counts must be set before the parts start, because the scatter uses them to pick
    // variants and to skip missing groups.
    Plan.Pines = Layers(Layout.Pines);
    Plan.Grass = Layers(Layout.GrassClumps);
    Plan.Boulders = Layers(Layout.Boulders);
    Plan.CliffChunks = Layers(Layout.CliffChunks);
    Plan.Bushes = Layers(Layout.Bushes);
    Plan.WetStones = Layers(Layout.Stones);
    Plan.DryStones = Layers(Layout.Stones);
    // Each part writes only its own members; the two streams stay each in one part.
    ParallelFor(5, [&](int32 Part) {
        switch (Part)
        {
        case 0:
            Plan.Ring = Land.BuildLandRing();
            // Both thinner rings are picked from the finished full ring, so they stay in this
            // part, after it.
            Plan.CoarseRing = Land.BuildCoarseLandRing(Plan.Ring);
            Plan.CoarsestRing = Land.BuildCoarseLandRing(Plan.Ring, FZorvBackdropLand::CoarsestShape);
            break;
        case 1:
        {
            FRandomStream StreamA = ZorvBackdropScatter::MakeStreamA(Seed);
            ZorvBackdropScatter::PlacePines(Land, StreamA, Plan.Pines);
            ScatterRocksAndBushes(Land, StreamA, Plan);
            break;
        }
        case 2:
        {
            // A separate stream lets the grass run beside the pines without depending on how many
            // draws they take.
            FRandomStream StreamB = ZorvBackdropScatter::MakeStreamB(Seed);
            ZorvBackdropScatter::PlaceGrass(Land, StreamB, Plan.Grass);
            break;
        }
        case 3:
            Plan.Water = Land.BuildWater();
            if (Layout.bFence)
            {
                ZorvBackdropScatter::PlaceFence(Land, Plan.FenceSegments, Plan.FencePosts);
            }
            break;
        default:
            if (Layout.bPowerLine)
            {
                ZorvBackdropScatter::PlacePowerLine(Land, Layout.bCables, Plan.Poles, Plan.Cables);
            }
            break;
        }
    });
    Plan.BuildMs = (FPlatformTime::Seconds() - Start) * 1000.0;
    return Plan;
}
} // namespace ZorvBackdropPlan

void ZorvBackdropPlan::CookLand(FZorvBackdropPlan& Plan)
{
    // Static, so the lambda can use it without a capture and the pointers to it stay valid.
    static const TArray<FVector2D> NoUV;
    const auto BuildSection = [](const FZorvBackdropMesh& Ring, FRenderMeshSection& Out, const char* Name) {
        FMeshSectionInput Input;
        Input.Positions = &Ring.Vertices;
        Input.Triangles = &Ring.Triangles;
        Input.Normals = &Ring.Normals;
        Input.UV[0] = &Ring.UV0;
        Input.UV[1] = &NoUV;
        Input.UV[2] = &NoUV;
        Input.UV[3] = &NoUV;
        Input.Colors = &Ring.Colors;
        return FMeshSectionBuilder::Build(Input, Out, Name);
    };
    const FZorvBackdropMesh& Ring = Plan.Ring;
    Plan.bLandBuilt = BuildSection(Ring, Plan.LandSection, "Land");
    // Each left empty when it cannot be built.
    if (!Plan.CoarseRing.Vertices.empty())
    {
        BuildSection(Plan.CoarseRing, Plan.CoarseLandSection, "CoarseLand");
    }
    if (!Plan.CoarsestRing.Vertices.empty())
    {
        BuildSection(Plan.CoarsestRing, Plan.CoarsestLandSection, "CoarsestLand");
    }
    // Without a section there are no positions to cook, so the collider is left unset.
    if (!Plan.bLandBuilt)
    {
        return;
    }
    // The triangles the physics layer would read back from the component's section.
    TArray<FVector3f> Positions;
    Positions.reserve(Plan.LandSection.Positions.size());
    for (const FRenderVec3& P : Plan.LandSection.Positions)
    {
        Positions.emplace_back(P.X, P.Y, P.Z);
    }
    // The indices come from the ring but the positions from the section, so this relies on the
    // section keeping the ring's vertex order.
    Plan.LandCollision = FPhysicsTriangleMesh::Build(Positions, Ring.Triangles);
}
