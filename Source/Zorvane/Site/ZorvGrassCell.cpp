#include "Zorvane/Site/ZorvGrassCell.h"

#include "ZorvTerrain/Public/ZorvSolidQuery.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float ChunkCm = 800.f;
} // namespace

void ZorvGrassCell::FindMeshFacts(const FRenderMeshSection& S, FZorvGrassMeshFacts& Out)
{
    const size_t NumVerts = S.Positions.size();
    Out.bGrows = false;
    if (S.UV[0].size() == NumVerts && S.Normals.size() == NumVerts)
    {
        for (size_t I = 0; I < NumVerts && !Out.bGrows; ++I)
        {
            Out.bGrows = S.UV[0][I].X >= 0.5f && std::fabs(S.Normals[I].Z) >= 0.86f;
        }
    }
    Out.Min = NumVerts > 0 ? S.Positions[0] : FRenderVec3{0, 0, 0};
    Out.Max = Out.Min;
    for (const FRenderVec3& P : S.Positions)
    {
        Out.Min = {std::min(Out.Min.X, P.X), std::min(Out.Min.Y, P.Y), std::min(Out.Min.Z, P.Z)};
        Out.Max = {std::max(Out.Max.X, P.X), std::max(Out.Max.Y, P.Y), std::max(Out.Max.Z, P.Z)};
    }
    // Vertices without a dug weight count as undug.
    Out.DugPositions.clear();
    const size_t Weighed = std::min(NumVerts, S.UV[1].size());
    for (size_t I = 0; I < Weighed; ++I)
    {
        if (S.UV[1][I].Y >= 0.25f)
        {
            Out.DugPositions.push_back(S.Positions[I]);
        }
    }
}

bool ZorvGrassCell::IsPlain(const FTransform& Transform)
{
    const FQuat& Turn = Transform.GetRotation();
    return Turn.X == 0.0 && Turn.Y == 0.0 && Turn.Z == 0.0 && Turn.W == 1.0 && Transform.GetScale3D() == FVector(1.0, 1.0, 1.0);
}

void ZorvGrassCell::Build(const FZorvGrassCellInput& In, FZorvGrassCellResult& Out)
{
    for (TArray<FTransform>& Kind : Out.Clumps)
    {
        Kind.clear();
    }
    Out.Scatter.resize(size_t(ZorvGroundScatter::NumKinds));
    for (TArray<FTransform>& Kind : Out.Scatter)
    {
        Kind.clear();
    }
    Out.GroundMisses = 0;
    if (In.CellFacts.empty())
    {
        return;
    }
    const FTransform& ToWorld = In.ToWorld;
    const bool bPlain = IsPlain(ToWorld);
    // Without a turn or a scale a local position only moves: the same values as the full
    // transform (which turns by the identity exactly), without its arithmetic.
    const FVector Shift = ToWorld.GetTranslation();
    const auto Place = [&ToWorld, &Shift, bPlain](const FVector& Local) { return bPlain ? Local + Shift : ToWorld.TransformPosition(Local); };
    // The union of the cell's meshes' bounds seen from above, and the growing meshes' vertices
    // in world space, each taken there once.
    FVector2D Min(1e30, 1e30), Max(-1e30, -1e30);
    if (bPlain)
    {
        // Moving is monotonic, so the moved bounds are the bounds of the moved vertices.
        for (const FZorvGrassFactsChunk& Chunk : In.CellFacts)
        {
            const FVector Origin = FVector(Chunk.Coord.X, Chunk.Coord.Y, Chunk.Coord.Z) * double(ChunkCm);
            Min.X = std::min(Min.X, Origin.X + double(Chunk.Facts->Min.X) + Shift.X);
            Min.Y = std::min(Min.Y, Origin.Y + double(Chunk.Facts->Min.Y) + Shift.Y);
            Max.X = std::max(Max.X, Origin.X + double(Chunk.Facts->Max.X) + Shift.X);
            Max.Y = std::max(Max.Y, Origin.Y + double(Chunk.Facts->Max.Y) + Shift.Y);
        }
    }
    TArray<TArray<FVector>> WorldPositions(In.CellChunks.size());
    for (size_t C = 0; C < In.CellChunks.size(); ++C)
    {
        const FIntVector& Coord = In.CellChunks[C].Coord;
        const FRenderMeshSection& S = In.CellChunks[C].Section;
        const FVector Origin = FVector(Coord.X, Coord.Y, Coord.Z) * double(ChunkCm);
        TArray<FVector>& Positions = WorldPositions[C];
        Positions.resize(S.Positions.size());
        for (size_t I = 0; I < S.Positions.size(); ++I)
        {
            const FRenderVec3& P = S.Positions[I];
            if (bPlain)
            {
                Positions[I] = FVector(Origin.X + double(P.X) + Shift.X, Origin.Y + double(P.Y) + Shift.Y, Origin.Z + double(P.Z) + Shift.Z);
                continue;
            }
            const FVector W = Place(Origin + FVector(P.X, P.Y, P.Z));
            Positions[I] = W;
            Min.X = std::min(Min.X, W.X);
            Min.Y = std::min(Min.Y, W.Y);
            Max.X = std::max(Max.X, W.X);
            Max.Y = std::max(Max.Y, W.Y);
        }
    }
    const double Grow = In.MarginCm + 20.0;
    Min -= FVector2D(Grow, Grow);
    Max += FVector2D(Grow, Grow);
    FZorvDugGrid Dug(Min, Max, In.MarginCm);
    // A chunk's mesh stays within its box and the mesher's apron: a chunk whose box misses the
    // grid adds nothing.
    const auto Reaches = [&](const FIntVector& Coord) {
        const FVector Lo = ToWorld.TransformPosition(FVector(Coord.X, Coord.Y, Coord.Z) * double(ChunkCm) - FVector(60, 60, 60));
        const FVector Hi = ToWorld.TransformPosition(FVector(Coord.X + 1, Coord.Y + 1, Coord.Z + 1) * double(ChunkCm) + FVector(60, 60, 60));
        return !(std::max(Lo.X, Hi.X) < Min.X || std::min(Lo.X, Hi.X) > Max.X || std::max(Lo.Y, Hi.Y) < Min.Y || std::min(Lo.Y, Hi.Y) > Max.Y);
    };
    for (const TArray<FZorvGrassFactsChunk>* Chunks : {&In.CellFacts, &In.AroundChunks})
    {
        for (const FZorvGrassFactsChunk& Chunk : *Chunks)
        {
            if (Chunk.Facts->DugPositions.empty() || !Reaches(Chunk.Coord))
            {
                continue;
            }
            const FVector Origin = FVector(Chunk.Coord.X, Chunk.Coord.Y, Chunk.Coord.Z) * double(ChunkCm);
            for (const FRenderVec3& P : Chunk.Facts->DugPositions)
            {
                const FVector W = Place(Origin + FVector(P.X, P.Y, P.Z));
                Dug.AddDugVertex(W.X, W.Y);
            }
        }
    }
    // The cell's probes read the same few chunks over and over: resolve each once.
    FZorvSolidQuery Solid(In.Ground);
    auto IsSolid = [&Solid](const FVector& P) { return Solid.IsSolidAt(P); };
    const float GrassSpacing = 100.f / std::sqrt(In.GrassDensity);
    FZorvGrowingSurface Surface;
    size_t MostTriangles = 0;
    for (const FZorvGrassChunk& Chunk : In.CellChunks)
    {
        MostTriangles += Chunk.Section.Triangles.size() / 3;
    }
    Surface.Reserve(MostTriangles);
    // Whether grass may grow at each vertex of a chunk: undug top soil facing up or down.
    TArray<uint8> VertexGrows;
    for (size_t C = 0; C < In.CellChunks.size(); ++C)
    {
        const FRenderMeshSection& S = In.CellChunks[C].Section;
        const TArray<FVector>& Corners = WorldPositions[C];
        const size_t NumVerts = S.Positions.size();
        if (S.UV[0].size() != NumVerts || S.Normals.size() != NumVerts)
        {
            continue;
        }
        VertexGrows.resize(NumVerts);
        for (size_t I = 0; I < NumVerts; ++I)
        {
            VertexGrows[I] = S.UV[0][I].X >= 0.5f && std::fabs(S.Normals[I].Z) >= 0.86f;
        }
        for (size_t T = 0; T + 2 < S.Triangles.size(); T += 3)
        {
            const uint32 I0 = S.Triangles[T], I1 = S.Triangles[T + 1], I2 = S.Triangles[T + 2];
            if (I0 >= NumVerts || I1 >= NumVerts || I2 >= NumVerts || !(VertexGrows[I0] & VertexGrows[I1] & VertexGrows[I2]))
            {
                continue;
            }
            const FZorvGrowingSurface::FFrame Frame(Corners[I0], Corners[I1], Corners[I2]);
            const FVector Cross = Frame.Cross();
            if (std::fabs(Cross.Z) < 1.0)
            {
                continue;
            }
            // At least 1 long and facing no steeper than 0.6 from up (the normal is turned
            // to face up). A square length of 1 or more and a square z of 0.4 of it or more
            // (z at least 0.63 of the length) pass whatever the rounding, without the root
            // and the division; only the rest are worked out in full.
            const double Square = Cross.X * Cross.X + Cross.Y * Cross.Y + Cross.Z * Cross.Z;
            if (!(Square >= 1.0 && Cross.Z * Cross.Z >= 0.4 * Square))
            {
                const double Length = Cross.Size();
                if (Length < 1.0 || std::fabs(Cross.Z) / Length < 0.6)
                {
                    continue;
                }
            }
            Surface.Add(Frame);
        }
    }
    // Each kind's candidates over all the growing triangles at once, in triangle order.
    Surface.Finish();
    const auto NormalOf = [&Surface](int32 Index) {
        const FVector Cross = Surface.GetFrame(Index).Cross();
        return FZorvGrowingSurface::FFrame::UpwardNormal(Cross, Cross.Size());
    };
    // A candidate is placed first and its probes read only when the placement keeps it.
    int32 Clump = 0;
    FTransform Transform;
    for (TArray<FTransform>& Kind : Out.Clumps)
    {
        Kind.reserve(size_t(Surface.Num() / 4));
    }
    Surface.Sample(
        GrassSpacing, 0u, In.Seed, IsSolid,
        [&](int32 Index, const FVector& P, uint32 State) {
            return ZorvGroundScatter::PlaceClump(P, NormalOf(Index), State, In.NoiseOffset, Dug, In.ClumpHalfExtents, Clump, Transform);
        },
        [&] { Out.Clumps[Clump].push_back(Transform); });

    for (int32 K = 0; K < ZorvGroundScatter::NumKinds; ++K)
    {
        if (!In.bKindMeshes[K])
        {
            continue;
        }
        const FZorvScatterKind& Row = ZorvGroundScatter::Kinds[K];
        const float Spacing = 100.f / std::sqrt((Row.bPatchy ? 2.2f : 1.f) * Row.Density);
        Surface.Sample(
            Spacing, ZorvGroundScatter::KindSalt(K), In.Seed, IsSolid,
            [&](int32 Index, const FVector& P, uint32 State) {
                return ZorvGroundScatter::PlaceScatter(K, P, NormalOf(Index), State, In.NoiseOffset, Dug, In.KindHalfExtents[K], Transform);
            },
            [&] { Out.Scatter[size_t(K)].push_back(Transform); });
    }
    Out.GroundMisses = Solid.GetMisses();
}
