#include "ZorvTerrain/Private/ZorvChunkLodMesher.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace
{
constexpr double ChunkCm = 800.0;

// The voxels a coarse level takes on each axis: every Step-th fine voxel 0..32, and below 0 the
// padded block's fine voxel -2, so that the level reaches as far into the neighbour below as
// the half-resolution one does. Coarse cells -1..Hi lie between them.
template <int32 Step>
struct TCoarseGrid
{
    static constexpr int32 Hi = 32 / Step - 1;
    static constexpr int32 CellSide = Hi + 2;
    static int32 Fine(int32 K) { return K < 0 ? -2 : Step * K; }
    static int32 CellIndex(int32 X, int32 Y, int32 Z) { return ((Z + 1) * CellSide + (Y + 1)) * CellSide + (X + 1); }
    // Centimetres of a point S of the way (0..1) across coarse cell K.
    static double Place(double S, int32 K)
    {
        if constexpr (Step == 2)
        {
            return (S + K) * 50.0;
        }
        else
        {
            return (double(Fine(K)) + S * double(Fine(K + 1) - Fine(K))) * 25.0;
        }
    }
};

// Corner K of a cell: bit 0 x, bit 1 y, bit 2 z, as the fine mesher numbers them.
constexpr int32 EdgeA[12] = {0, 2, 4, 6, 0, 1, 4, 5, 0, 1, 2, 3};
constexpr int32 EdgeB[12] = {1, 3, 5, 7, 2, 3, 6, 7, 4, 5, 6, 7};

// The fine mesh's vertices by the 25 cm cell they lie in, to find the nearest one quickly.
struct FFineLookup
{
    static constexpr int32 Side = 35; // fine cells -1..33
    TArray<int32> First;
    TArray<int32> Next;

    explicit FFineLookup(const FZorvChunkMeshData& Fine)
        : First(size_t(Side) * Side * Side, -1)
        , Next(Fine.Positions.size(), -1)
    {
        for (size_t I = 0; I < Fine.Positions.size(); ++I)
        {
            const int32 Cell = CellOf(Fine.Positions[I]);
            Next[I] = First[size_t(Cell)];
            First[size_t(Cell)] = int32(I);
        }
    }
    static int32 Clamp(int32 V) { return std::clamp(V, 0, Side - 1); }
    static int32 CellOf(const FVector& P)
    {
        return (Clamp(int32(std::floor(P.Z / 25.0)) + 1) * Side + Clamp(int32(std::floor(P.Y / 25.0)) + 1)) * Side +
               Clamp(int32(std::floor(P.X / 25.0)) + 1);
    }
    // The nearest fine vertex within MaxRing fine cells, or -1.
    int32 Nearest(const FZorvChunkMeshData& Fine, const FVector& P, int32 MaxRing) const
    {
        const int32 Cx = Clamp(int32(std::floor(P.X / 25.0)) + 1), Cy = Clamp(int32(std::floor(P.Y / 25.0)) + 1),
                    Cz = Clamp(int32(std::floor(P.Z / 25.0)) + 1);
        int32 Best = -1;
        double BestSq = 1e30;
        for (int32 Ring = 1; Ring <= MaxRing && Best < 0; ++Ring)
        {
            for (int32 Z = std::max(Cz - Ring, 0); Z <= std::min(Cz + Ring, Side - 1); ++Z)
            {
                for (int32 Y = std::max(Cy - Ring, 0); Y <= std::min(Cy + Ring, Side - 1); ++Y)
                {
                    for (int32 X = std::max(Cx - Ring, 0); X <= std::min(Cx + Ring, Side - 1); ++X)
                    {
                        for (int32 V = First[size_t((Z * Side + Y) * Side + X)]; V >= 0; V = Next[size_t(V)])
                        {
                            const double DSq = (Fine.Positions[size_t(V)] - P).SizeSquared();
                            if (DSq < BestSq)
                            {
                                BestSq = DSq;
                                Best = V;
                            }
                        }
                    }
                }
            }
        }
        return Best;
    }
};

void CopyLook(const FZorvChunkMeshData& Fine, int32 From, FZorvChunkMeshData& Out)
{
    if (From >= 0)
    {
        Out.Colors.push_back(Fine.Colors[size_t(From)]);
        Out.UV0.push_back(Fine.UV0[size_t(From)]);
        Out.UV1.push_back(Fine.UV1[size_t(From)]);
        Out.UV2.push_back(Fine.UV2[size_t(From)]);
    }
    else
    {
        Out.Colors.push_back(FColor(255, 0, 0, 0));
        Out.UV0.push_back(FVector2D(0.0, 0.0));
        Out.UV1.push_back(FVector2D(0.0, 0.0));
        Out.UV2.push_back(FVector2D(0.0, 0.0));
    }
}

// Depth: how far the skirt's foot reaches into the ground; Reach: how near a chunk face (cm) a
// border vertex lies that the face's strip belongs to (a little over the level's cell).
void AddSkirts(FZorvChunkMeshData& Out, double Depth, double Reach)
{
    // An edge used by one triangle only lies on the mesh's open border.
    std::unordered_map<uint64, int32> EdgeUse;
    const size_t NumTriangles = Out.Triangles.size() / 3;
    auto Key = [](int32 A, int32 B) { return (uint64(uint32(std::min(A, B))) << 32) | uint32(std::max(A, B)); };
    for (size_t T = 0; T < NumTriangles; ++T)
    {
        for (int32 E = 0; E < 3; ++E)
        {
            ++EdgeUse[Key(Out.Triangles[T * 3 + size_t(E)], Out.Triangles[T * 3 + size_t((E + 1) % 3)])];
        }
    }
    // Two rows below each border vertex: a flange just under the border reaching out past the
    // chunk face (it closes a step up to a finer neighbour that lies a little higher), and the
    // skirt's foot deep in the ground (it closes a step down to one that lies lower).
    std::unordered_map<int64, int32> Lowered;
    auto LoweredOf = [&Out, &Lowered, Reach](int32 V, double Below) {
        auto [It, bNew] = Lowered.try_emplace(int64(V) * 2 + (Below > 20.0 ? 1 : 0), int32(Out.Positions.size()));
        if (bNew)
        {
            // Into the ground, and out past the side face of the chunk the border runs along, so
            // that seen from above too the skirt covers the strip up to where a finer neighbour
            // begins; down past a bottom face too, but never up past a top face: above a slope
            // it would stand in the air.
            const FVector Border = Out.Positions[size_t(V)];
            FVector P = Border - Out.Normals[size_t(V)] * Below;
            for (int32 Axis = 0; Axis < 2; ++Axis)
            {
                if (Border[Axis] > ChunkCm - Reach)
                {
                    P[Axis] = std::max(Border[Axis], ChunkCm) + 25.0;
                }
                else if (Border[Axis] < Reach)
                {
                    P[Axis] = std::min(Border[Axis], 0.0) - 25.0;
                }
            }
            if (Border.Z < Reach)
            {
                P.Z = std::min(P.Z, std::min(Border.Z, 0.0) - 25.0);
            }
            const FVector N = Out.Normals[size_t(V)];
            const FColor C = Out.Colors[size_t(V)];
            const FVector2D A = Out.UV0[size_t(V)], B = Out.UV1[size_t(V)], D = Out.UV2[size_t(V)];
            Out.Positions.push_back(P);
            Out.Normals.push_back(N);
            Out.Colors.push_back(C);
            Out.UV0.push_back(A);
            Out.UV1.push_back(B);
            Out.UV2.push_back(D);
        }
        return It->second;
    };
    for (size_t T = 0; T < NumTriangles; ++T)
    {
        for (int32 E = 0; E < 3; ++E)
        {
            const int32 A = Out.Triangles[T * 3 + size_t(E)], B = Out.Triangles[T * 3 + size_t((E + 1) % 3)];
            if (EdgeUse[Key(A, B)] != 1)
            {
                continue;
            }
            const int32 FA = LoweredOf(A, 10.0), FB = LoweredOf(B, 10.0);
            const int32 LA = LoweredOf(A, Depth), LB = LoweredOf(B, Depth);
            Out.Triangles.insert(Out.Triangles.end(), {A, FB, B, A, FA, FB, FA, LB, FB, FA, LA, LB});
        }
    }
}
template <int32 Step>
void MeshCoarseLevel(const TArray<int8>& Density, const TArray<uint8>& Material, const FZorvChunkMeshData& Fine, FZorvChunkMeshData& Out,
                     int32 LookRing, double SkirtDepth)
{
    using FGrid = TCoarseGrid<Step>;
    constexpr int32 CoarseCellsLo = -1, CoarseCellsHi = FGrid::Hi, CellSide = FGrid::CellSide;
    Out = FZorvChunkMeshData();
    std::copy(std::begin(Fine.Look), std::end(Fine.Look), std::begin(Out.Look));
    if (Fine.Triangles.empty() || int32(Density.size()) != ZorvTerrain::MeshBlockSize || int32(Material.size()) != ZorvTerrain::MeshBlockSize ||
        Fine.Colors.size() != Fine.Positions.size() || Fine.UV0.size() != Fine.Positions.size() ||
        Fine.UV1.size() != Fine.Positions.size() || Fine.UV2.size() != Fine.Positions.size())
    {
        return;
    }
    auto D = [&Density](int32 X, int32 Y, int32 Z) {
        return int32(Density[size_t(ZorvTerrain::MeshBlockIndex(FGrid::Fine(X), FGrid::Fine(Y), FGrid::Fine(Z)))]);
    };
    const FFineLookup Lookup(Fine);
    TArray<int32> CellVertex(size_t(CellSide) * CellSide * CellSide, -1);

    for (int32 Z = CoarseCellsLo; Z <= CoarseCellsHi; ++Z)
    {
        for (int32 Y = CoarseCellsLo; Y <= CoarseCellsHi; ++Y)
        {
            for (int32 X = CoarseCellsLo; X <= CoarseCellsHi; ++X)
            {
                int32 Dc[8];
                uint32 Mask = 0;
                for (int32 K = 0; K < 8; ++K)
                {
                    Dc[K] = D(X + (K & 1), Y + ((K >> 1) & 1), Z + ((K >> 2) & 1));
                    Mask |= uint32(Dc[K] > 0) << K;
                }
                if (Mask == 0 || Mask == 0xFF)
                {
                    continue;
                }
                double Sum[3] = {0, 0, 0};
                int32 Crossings = 0;
                for (int32 E = 0; E < 12; ++E)
                {
                    const int32 A = EdgeA[E], B = EdgeB[E];
                    if (((Mask >> A) & 1) == ((Mask >> B) & 1))
                    {
                        continue;
                    }
                    const float Da = float(Dc[A]), Db = float(Dc[B]);
                    const float T = std::fabs(Da - Db) > 0.0001f ? std::clamp(Da / (Da - Db), 0.0f, 1.0f) : 0.5f;
                    Sum[0] += double((A & 1) + (((B & 1) - (A & 1)) * T));
                    Sum[1] += double(((A >> 1) & 1) + ((((B >> 1) & 1) - ((A >> 1) & 1)) * T));
                    Sum[2] += double(((A >> 2) & 1) + ((((B >> 2) & 1) - ((A >> 2) & 1)) * T));
                    ++Crossings;
                }
                const FVector Position(FGrid::Place(Sum[0] / Crossings, X), FGrid::Place(Sum[1] / Crossings, Y),
                                       FGrid::Place(Sum[2] / Crossings, Z));
                const double Gx = double((Dc[1] + Dc[3] + Dc[5] + Dc[7]) - (Dc[0] + Dc[2] + Dc[4] + Dc[6]));
                const double Gy = double((Dc[2] + Dc[3] + Dc[6] + Dc[7]) - (Dc[0] + Dc[1] + Dc[4] + Dc[5]));
                const double Gz = double((Dc[4] + Dc[5] + Dc[6] + Dc[7]) - (Dc[0] + Dc[1] + Dc[2] + Dc[3]));
                const double Len = std::sqrt(Gx * Gx + Gy * Gy + Gz * Gz);
                const FVector Normal = Len > 1e-6 ? FVector(-Gx / Len, -Gy / Len, -Gz / Len) : FVector(0, 0, 1);
                CellVertex[size_t(FGrid::CellIndex(X, Y, Z))] = int32(Out.Positions.size());
                Out.Positions.push_back(Position);
                Out.Normals.push_back(Normal);
                CopyLook(Fine, Lookup.Nearest(Fine, Position, LookRing), Out);
            }
        }
    }

    // Faces of the grid edges that start in the chunk's own coarse voxels 0..15, wound as the
    // fine mesher winds them.
    auto Emit = [&Out](int32 N, int32 B, int32 C, int32 Dd, bool bSolid) {
        if (N < 0 || B < 0 || C < 0 || Dd < 0)
        {
            return;
        }
        if (bSolid)
        {
            Out.Triangles.insert(Out.Triangles.end(), {N, C, B, N, Dd, C});
        }
        else
        {
            Out.Triangles.insert(Out.Triangles.end(), {N, B, C, N, C, Dd});
        }
    };
    auto Cell = [&CellVertex](int32 X, int32 Y, int32 Z) { return CellVertex[size_t(FGrid::CellIndex(X, Y, Z))]; };
    for (int32 Z = 0; Z <= CoarseCellsHi; ++Z)
    {
        for (int32 Y = 0; Y <= CoarseCellsHi; ++Y)
        {
            for (int32 X = 0; X <= CoarseCellsHi; ++X)
            {
                const bool bSolid = D(X, Y, Z) > 0;
                if ((D(X + 1, Y, Z) > 0) != bSolid)
                {
                    Emit(Cell(X, Y - 1, Z - 1), Cell(X, Y, Z - 1), Cell(X, Y, Z), Cell(X, Y - 1, Z), bSolid);
                }
                if ((D(X, Y + 1, Z) > 0) != bSolid)
                {
                    Emit(Cell(X - 1, Y, Z - 1), Cell(X - 1, Y, Z), Cell(X, Y, Z), Cell(X, Y, Z - 1), bSolid);
                }
                if ((D(X, Y, Z + 1) > 0) != bSolid)
                {
                    Emit(Cell(X - 1, Y - 1, Z), Cell(X, Y - 1, Z), Cell(X, Y, Z), Cell(X - 1, Y, Z), bSolid);
                }
            }
        }
    }
    if (!Out.Triangles.empty())
    {
        AddSkirts(Out, SkirtDepth, FGrid::Place(1.0, 0) + 10.0);
    }
}
} // namespace

namespace ZorvTerrain
{
void MeshChunkCoarse(const TArray<int8>& Density, const TArray<uint8>& Material, const FZorvChunkMeshData& Fine,
                     FZorvChunkMeshData& Out)
{
    MeshCoarseLevel<2>(Density, Material, Fine, Out, 3, double(LodSkirtDepthCm));
}

void MeshChunkQuarter(const TArray<int8>& Density, const TArray<uint8>& Material, const FZorvChunkMeshData& Fine,
                      FZorvChunkMeshData& Out)
{
    MeshCoarseLevel<4>(Density, Material, Fine, Out, 6, double(QuarterSkirtDepthCm));
}
} // namespace ZorvTerrain
