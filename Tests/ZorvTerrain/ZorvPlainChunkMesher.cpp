/*
 * Turns a padded block of densities and materials into a chunk mesh in three passes. The first
 * picks up to four look materials and gives the others near the surface one of their slots. The
 * second puts one vertex in each cell the surface passes through, with its blend weights,
 * curvature, freshness, depth and wetness, and notes its index in CellVertex. The third joins
 * those vertices into faces, so it must run last. Density above 0 is solid throughout, and 0
 * itself is open.
 */
#include "ZorvPlainChunkMesher.h"

#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"
#include "ZorvTerrain/Public/ZorvVoxelMaterialInfo.h"

#include <algorithm>
#include <cmath>

namespace ZorvTerrainTests
{
namespace
{
constexpr int32 Side = ZorvTerrain::MeshBlockSide;

// Halves go up, also below zero: -2.5 becomes -2, where std::round would give -3.
int32 RoundHalfUp(float V) { return int32(std::floor(V + 0.5f)); }
float Clamp01(float V) { return std::clamp(V, 0.f, 1.f); }
float SmoothStep(float T) { return T * T * (3.f - 2.f * T); }

// Holds references only, so it must not outlive the two arrays. The mesher reads coordinates from
// -2 to 33 on each axis: the chunk's 32 voxels plus two of padding on either side.
struct FPlainBlock
{
    const TArray<int8>& Density;
    const TArray<uint8>& Material;
    int32 D(int32 X, int32 Y, int32 Z) const { return Density[size_t(ZorvTerrain::MeshBlockIndex(X, Y, Z))]; }
    uint8 M(int32 X, int32 Y, int32 Z) const { return Material[size_t(ZorvTerrain::MeshBlockIndex(X, Y, Z))]; }
};
} // namespace

void PlainMeshChunk(const TArray<int8>& Density, const TArray<uint8>& Material, const FZorvMeshContext& Context,
                    FZorvChunkMeshData& Out)
{
    // Cleared before the size check, so a block of the wrong size yields an empty mesh and not the
    // caller's old one.
    Out = FZorvChunkMeshData();
    if (int32(Density.size()) != ZorvTerrain::MeshBlockSize || int32(Material.size()) != ZorvTerrain::MeshBlockSize)
    {
        return;
    }
    const FPlainBlock Block{Density, Material};

    // The look: materials counted near the surface, ranked, and every other one mapped to the
    // most alike look material.
    int32 Counts[256] = {};
    for (int32 I = 0; I < ZorvTerrain::MeshBlockSize; ++I)
    {
        if (Density[size_t(I)] >= -39 && Density[size_t(I)] <= 99 && Material[size_t(I)] != 0)
        {
            ++Counts[Material[size_t(I)]];
        }
    }
    TArray<TPair<int32, int32>> Ranked; // (count, material)
    for (int32 Mat = 1; Mat < 256; ++Mat)
    {
        if (Counts[Mat] > 0)
        {
            Ranked.emplace_back(Counts[Mat], Mat);
        }
    }
    // The lower material number breaks ties. Without that, equal counts could come out in any
    // order, as std::sort isn't stable, and the fourth slot could go to either material.
    std::sort(Ranked.begin(), Ranked.end(), [](const TPair<int32, int32>& A, const TPair<int32, int32>& B) {
        return A.first != B.first ? A.first > B.first : A.second < B.second;
    });
    TArray<int32> LookMaterials;
    for (size_t I = 0; I < Ranked.size() && I < 4; ++I)
    {
        LookMaterials.push_back(Ranked[I].second);
    }
    // Slots follow the material number, not the count, so the same set of materials gets the same
    // slots whichever is most common. Ranked as 9, 2, 7, 4, 5, the look becomes 2, 4, 7, 9 and 5
    // is mapped to one of them.
    std::sort(LookMaterials.begin(), LookMaterials.end());
    if (LookMaterials.empty())
    {
        LookMaterials.push_back(1);
    }
    for (int32 I = 0; I < 4; ++I)
    {
        // Spare slots repeat the first material: a look of 2 and 7 is stored as 2, 7, 2, 2.
        Out.Look[I] = uint8(I < int32(LookMaterials.size()) ? LookMaterials[size_t(I)] : LookMaterials[0]);
    }
    int32 SlotOf[256];
    // -1 marks a material without a slot. Air keeps it, and so is left out of the blend weights
    // below.
    std::fill(std::begin(SlotOf), std::end(SlotOf), -1);
    for (size_t S = 0; S < LookMaterials.size(); ++S)
    {
        SlotOf[LookMaterials[S]] = int32(S);
    }
    const int32 PaletteLength = Context.Palette ? int32(Context.Palette->size()) : 0;
    for (int32 Mat = 1; Mat < 256; ++Mat)
    {
        if (Counts[Mat] == 0 || SlotOf[Mat] >= 0)
        {
            continue;
        }
        // Slot 0 also serves a material that has no palette entry, or any material when there is
        // no palette.
        int32 Best = 0;
        if (Mat < PaletteLength)
        {
            const FZorvVoxelMaterialInfo& Info = (*Context.Palette)[size_t(Mat)];
            float BestCost = 0.f;
            for (size_t S = 0; S < LookMaterials.size(); ++S)
            {
                float Cost = 3.4e38f; // a look material without palette entry is never the most alike
                if (LookMaterials[S] < PaletteLength)
                {
                    const FZorvVoxelMaterialInfo& Look = (*Context.Palette)[size_t(LookMaterials[S])];
                    // Another class costs 1000, so a hardness gap of 2 within the class beats
                    // equal hardness outside it. On equal cost the lower slot stays.
                    Cost = std::fabs(Info.Hardness - Look.Hardness) + (Info.MaterialClass != Look.MaterialClass ? 1000.f : 0.f);
                }
                if (S == 0 || Cost < BestCost)
                {
                    BestCost = Cost;
                    Best = int32(S);
                }
            }
        }
        SlotOf[Mat] = Best;
        Out.RemappedVoxels += Counts[Mat];
    }

    const FIntVector C = Context.ChunkCoord;
    const FZorvTerrainGenerator* Gen = Context.Generator;
    // Turns chunk columns into world columns. Gen may be null, so this is called only inside the
    // branch that checks it.
    const auto SurfaceAt = [&](int32 X, int32 Y) { return Gen->GetSurfaceHeightAtColumn(C.X * 32 + X, C.Y * 32 + Y); };

    // Vertices, one per cell with corners on both sides of the surface.
    TArray<int32> CellVertex(size_t(33 * 33 * 33), -1);
    // Cells run from -1 to 31, hence 33 a side and the shift by one.
    const auto CellAt = [](int32 X, int32 Y, int32 Z) { return size_t(((Z + 1) * 33 + (Y + 1)) * 33 + (X + 1)); };
    // Bit 0 of a corner number is its X, bit 1 its Y and bit 2 its Z. The edges come as four along
    // X, four along Y and four along Z: the first joins corners 0 and 1, the last corners 3 and 7.
    constexpr int32 EdgeA[12] = {0, 2, 4, 6, 0, 1, 4, 5, 0, 1, 2, 3};
    constexpr int32 EdgeB[12] = {1, 3, 5, 7, 2, 3, 6, 7, 4, 5, 6, 7};
    // Starts one cell before the chunk because a face on voxel 0 needs vertices from the cells at
    // -1.
    for (int32 Z = -1; Z <= 31; ++Z)
        for (int32 Y = -1; Y <= 31; ++Y)
            for (int32 X = -1; X <= 31; ++X)
            {
                int32 Dc[8];
                int32 NumSolid = 0;
                for (int32 K = 0; K < 8; ++K)
                {
                    Dc[K] = Block.D(X + (K & 1), Y + ((K >> 1) & 1), Z + (K >> 2));
                    NumSolid += Dc[K] > 0;
                }
                if (NumSolid == 0 || NumSolid == 8)
                {
                    continue;
                }
                double Sum[3] = {0.0, 0.0, 0.0};
                int32 NumCrossings = 0;
                for (int32 E = 0; E < 12; ++E)
                {
                    const int32 A = EdgeA[E];
                    const int32 B = EdgeB[E];
                    if ((Dc[A] > 0) == (Dc[B] > 0))
                    {
                        continue;
                    }
                    const float Da = float(Dc[A]);
                    const float Db = float(Dc[B]);
                    // The share of the way from A to B at which density reaches zero: 32 against
                    // -96 crosses at 0.25.
                    const float T = std::fabs(Da - Db) <= 0.0001f ? 0.5f : std::clamp(Da / (Da - Db), 0.f, 1.f);
                    const float CornerA[3] = {float(A & 1), float((A >> 1) & 1), float(A >> 2)};
                    const float CornerB[3] = {float(B & 1), float((B >> 1) & 1), float(B >> 2)};
                    for (int32 Axis = 0; Axis < 3; ++Axis)
                    {
                        Sum[Axis] += double(CornerA[Axis] + (CornerB[Axis] - CornerA[Axis]) * T);
                    }
                    ++NumCrossings;
                }
                // The mean of the edge crossings, scaled from cells to centimetres from the
                // chunk's corner. A cell with both sides present has at least one crossing, so the
                // division is sound. With 16 below and -16 above, cell (0, 0, 0) gets (12.5, 12.5,
                // 12.5).
                const FVector Position((Sum[0] / NumCrossings + X) * 25.0, (Sum[1] / NumCrossings + Y) * 25.0,
                                       (Sum[2] / NumCrossings + Z) * 25.0);

                double G[3] = {0.0, 0.0, 0.0};
                for (int32 K = 0; K < 8; ++K)
                {
                    G[0] += (K & 1) ? Dc[K] : -Dc[K];
                    G[1] += ((K >> 1) & 1) ? Dc[K] : -Dc[K];
                    G[2] += (K >> 2) ? Dc[K] : -Dc[K];
                }
                // The gradient points into the solid, so it is negated. Level ground with 16 below
                // and -16 above sums to (0, 0, -128) and gives a normal straight up. The upward
                // default stays when the corner differences cancel out.
                FVector Normal(0.0, 0.0, 1.0);
                const double LenSq = G[0] * G[0] + G[1] * G[1] + G[2] * G[2];
                if (LenSq >= 1e-8)
                {
                    const double Inv = LenSq == 1.0 ? 1.0 : 1.0 / std::sqrt(LenSq);
                    Normal = FVector(-G[0] * Inv, -G[1] * Inv, -G[2] * Inv);
                }

                float SlotWeight[4] = {0.f, 0.f, 0.f, 0.f};
                float TotalWeight = 0.f;
                float SurfaceWeight = 0.f;
                int32 NeighbourSum = 0;
                // Covers the 4 x 4 x 4 voxels around the cell. The weights are float sums, so the
                // loop order is part of the result: another order may round differently and change
                // a byte.
                for (int32 K = -1; K <= 2; ++K)
                    for (int32 J = -1; J <= 2; ++J)
                        for (int32 I = -1; I <= 2; ++I)
                        {
                            const int32 D = Block.D(X + I, Y + J, Z + K);
                            const uint8 Mat = Block.M(X + I, Y + J, Z + K);
                            NeighbourSum += D;
                            const bool bCorner = I >= 0 && I <= 1 && J >= 0 && J <= 1 && K >= 0 && K <= 1;
                            // Voxels at the surface count most: densities from -7 to 0 weigh 48,
                            // 16 weighs 32, and 48 or more weighs nothing. Those outside the
                            // cell's own corners get 0.35 of that, so 16 weighs 11.2 there.
                            const float W = D > -8 ? float(48 - std::clamp(D, 0, 48)) * (bCorner ? 1.f : 0.35f) : 0.f;
                            if (W > 0.f && SlotOf[Mat] >= 0)
                            {
                                SlotWeight[SlotOf[Mat]] += W;
                                TotalWeight += W;
                                // Compares the voxel's own material, not its slot, so others
                                // mapped to the same slot add nothing to the surface share.
                                // Material 0 turns the share off.
                                if (Context.SurfaceMaterial != 0 && Mat == Context.SurfaceMaterial)
                                {
                                    SurfaceWeight += W;
                                }
                            }
                        }

                uint8 Bytes[4] = {0, 0, 0, 0};
                if (TotalWeight > 0.f)
                {
                    int32 ByteSum = 0;
                    int32 Largest = 0;
                    for (int32 S = 0; S < 4; ++S)
                    {
                        Bytes[S] = uint8(std::clamp(RoundHalfUp(255.f * SlotWeight[S] / TotalWeight), 0, 255));
                        ByteSum += Bytes[S];
                        if (SlotWeight[S] > SlotWeight[Largest])
                        {
                            Largest = S;
                        }
                    }
                    // Rounding can miss 255, so the heaviest slot takes the difference. Two equal
                    // weights round to 128 each, 256 in all, and the lower slot drops to 127.
                    Bytes[Largest] = uint8(std::clamp(int32(Bytes[Largest]) + 255 - ByteSum, 0, 255));
                }
                else
                {
                    // No voxel around had weight, for instance where density jumps from 60 to -60.
                    // The material of the densest corner then takes the whole blend, with the
                    // lowest corner winning ties.
                    int32 Densest = 0;
                    for (int32 K = 1; K < 8; ++K)
                    {
                        if (Dc[K] > Dc[Densest])
                        {
                            Densest = K;
                        }
                    }
                    const int32 Slot = SlotOf[Block.M(X + (Densest & 1), Y + ((Densest >> 1) & 1), Z + (Densest >> 2))];
                    Bytes[Slot < 0 ? 0 : Slot] = 255;
                }
                const int32 CornerSum = Dc[0] + Dc[1] + Dc[2] + Dc[3] + Dc[4] + Dc[5] + Dc[6] + Dc[7];
                // The corner mean minus the mean of all 64 voxels, over 16. Corners averaging 8
                // amid a neighbourhood averaging 0 give 0.5, so bulges come out positive and
                // hollows negative.
                const float Curvature = std::clamp(float(CornerSum) / 128.f - float(NeighbourSum) / 1024.f, -1.f, 1.f);

                float Fresh = 0.f;
                float Depth = 0.f;
                float Wetness = 0.f;
                if (Gen)
                {
                    int32 Deviation = 0;
                    for (int32 K = 0; K < 8; ++K)
                    {
                        const int32 Lx = X + (K & 1);
                        const int32 Ly = Y + ((K >> 1) & 1);
                        const int32 Gz = C.Z * 32 + Z + (K >> 2);
                        // Rebuilds the density the generator would give, to compare with the one
                        // stored: 50 cm below the surface is 2 voxels, so 64.
                        float Ground = (SurfaceAt(Lx, Ly) - 25.f * float(Gz)) * 0.04f;
                        if (!Gen->Config.Chambers.empty())
                        {
                            const FVector P(double(C.X * 32 + Lx) * 25.0, double(C.Y * 32 + Ly) * 25.0, double(Gz) * 25.0);
                            // The smaller distance wins, so a generated chamber counts as open and
                            // its walls aren't taken for changed ground.
                            Ground = std::min(Ground, Gen->GetChamberDistance(P));
                        }
                        const int32 Generated = std::clamp(RoundHalfUp(32.f * Ground), -127, 127);
                        Deviation = std::max(Deviation, std::abs(Generated - Dc[K]));
                    }
                    // The corner that differs most decides. Up to 5 counts as untouched, 20 or
                    // more as fully fresh, and 10 gives about 0.26.
                    Fresh = SmoothStep(Clamp01((float(Deviation) - 5.f) / 15.f));

                    const float Vx = std::clamp(float(Position.X * 0.04), -2.f, 32.999f);
                    const float Vy = std::clamp(float(Position.Y * 0.04), -2.f, 32.999f);
                    const int32 X0 = int32(std::floor(Vx));
                    const int32 Y0 = int32(std::floor(Vy));
                    const int32 X1 = std::min(X0 + 1, 33);
                    const int32 Y1 = std::min(Y0 + 1, 33);
                    const float Tx = Vx - float(X0);
                    const float Ty = Vy - float(Y0);
                    // Blends the heights of the four columns around the vertex. The clamps above
                    // keep the columns within -2 to 33.
                    const float H0 = SurfaceAt(X0, Y0) + (SurfaceAt(X1, Y0) - SurfaceAt(X0, Y0)) * Tx;
                    const float H1 = SurfaceAt(X0, Y1) + (SurfaceAt(X1, Y1) - SurfaceAt(X0, Y1)) * Tx;
                    const float Height = H0 + (H1 - H0) * Ty;
                    const double GlobalZ = double(C.Z) * 800.0 + Position.Z;
                    // Metres below the generated surface, negative above it. It is limited to 0 to
                    // 5 only when stored, so the wet bands see the full value.
                    Depth = (Height - float(GlobalZ)) * 0.01f;
                    if (Fresh > 0.f && !Context.WetBands.empty())
                    {
                        const FVector P(double(C.X) * 800.0 + Position.X, double(C.Y) * 800.0 + Position.Y, GlobalZ);
                        const float StrataDepth = Gen->GetStrataShiftM(P) + Depth;
                        float Best = 0.f;
                        for (const TPair<float, float>& Band : Context.WetBands)
                        {
                            // For a band from 2 to 3 m, wetness rises between 1.85 and 2.10 and
                            // fades between 2.90 and 3.15. Where bands overlap the wettest one
                            // counts, not their sum.
                            const float Rise = SmoothStep(Clamp01((StrataDepth - (Band.first - 0.15f)) * 4.f));
                            const float Fall = SmoothStep(Clamp01((StrataDepth - (Band.second - 0.1f)) * 4.f));
                            Best = std::max(Best, (1.f - Fall) * Rise);
                        }
                        Wetness = Best * Fresh;
                    }
                }
                const float SurfaceShare = TotalWeight > 0.f ? SurfaceWeight / TotalWeight * (1.f - Fresh) : 0.f;
                // Must come before the push, while the size is still the new vertex's index. The
                // six arrays grow together, so one index serves them all.
                CellVertex[CellAt(X, Y, Z)] = int32(Out.Positions.size());
                Out.Positions.push_back(Position);
                Out.Normals.push_back(Normal);
                Out.Colors.push_back(FColor(Bytes[0], Bytes[1], Bytes[2], Bytes[3]));
                Out.UV0.push_back(FVector2D(SurfaceShare, 0.0));
                Out.UV1.push_back(FVector2D(Curvature, Fresh));
                Out.UV2.push_back(FVector2D(std::clamp(Depth, 0.f, 5.f), Wetness));
            }

    // Faces: two triangles for every grid edge from the chunk's own voxels that crosses the surface.
    for (int32 Z = 0; Z <= 31; ++Z)
        for (int32 Y = 0; Y <= 31; ++Y)
            for (int32 X = 0; X <= 31; ++X)
            {
                const bool bSolid = Block.D(X, Y, Z) > 0;
                const FIntVector P(X, Y, Z);
                const FIntVector Axes[3] = {FIntVector(1, 0, 0), FIntVector(0, 1, 0), FIntVector(0, 0, 1)};
                for (int32 A = 0; A < 3; ++A)
                {
                    // Looks only toward the higher neighbour, so each edge is met once, and at
                    // voxel 31 the neighbour comes from the padding.
                    const FIntVector Q = P + Axes[A];
                    if ((Block.D(Q.X, Q.Y, Q.Z) > 0) == bSolid)
                    {
                        continue;
                    }
                    const FIntVector E1 = Axes[(A + 1) % 3];
                    const FIntVector E2 = Axes[(A + 2) % 3];
                    const auto Vertex = [&](const FIntVector& Cell) { return CellVertex[CellAt(Cell.X, Cell.Y, Cell.Z)]; };
                    // These are the four cells around the edge from P to Q. Each has P and Q among
                    // its corners, one solid and one open, so the second pass gave each a vertex.
                    const int32 N = Vertex(P - E1 - E2);
                    const int32 B = Vertex(P - E2);
                    const int32 Cc = Vertex(P);
                    const int32 Dd = Vertex(P - E1);
                    if (N < 0 || B < 0 || Cc < 0 || Dd < 0)
                    {
                        continue;
                    }
                    if (bSolid)
                    {
                        // Both branches split the quad along N to Cc but wind it in opposite
                        // directions, since the open side lies the other way. In either case the
                        // cross product of a triangle's first two edges points into the solid,
                        // against the vertex normals.
                        Out.Triangles.insert(Out.Triangles.end(), {N, Cc, B, N, Dd, Cc});
                    }
                    else
                    {
                        Out.Triangles.insert(Out.Triangles.end(), {N, B, Cc, N, Cc, Dd});
                    }
                }
            }
}
} // namespace ZorvTerrainTests
