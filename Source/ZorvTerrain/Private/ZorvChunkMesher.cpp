#include "ZorvTerrain/Private/ZorvChunkMesher.h"

#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"
#include "ZorvTerrain/Private/ZorvVoxelChunk.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include <emmintrin.h>
#include <immintrin.h>
#include <xmmintrin.h>

namespace
{
constexpr int32 Side = ZorvTerrain::MeshBlockSide; // 36
constexpr int32 Plane = Side * Side;               // 1296
constexpr int32 CellSide = 33;                     // cells -1..31 on each axis
constexpr int32 CellPlane = CellSide * CellSide;

// Corner i + 2j + 4k of a cell sits at these offsets from the cell's lowest corner.
constexpr int32 CornerOffset[8] = {0, 1, Side, Side + 1, Plane, Plane + 1, Plane + Side, Plane + Side + 1};
constexpr int32 CornerI[8] = {0, 1, 0, 1, 0, 1, 0, 1};
constexpr int32 CornerJ[8] = {0, 0, 1, 1, 0, 0, 1, 1};
constexpr int32 CornerK[8] = {0, 0, 0, 0, 1, 1, 1, 1};
constexpr int32 EdgeA[12] = {0, 2, 4, 6, 0, 1, 4, 5, 0, 1, 2, 3};
constexpr int32 EdgeB[12] = {1, 3, 5, 7, 2, 3, 6, 7, 4, 5, 6, 7};

// floor() without a library call; exact for every value the mesher rounds (|V| < 2^31).
inline int32 FloorToInt(float V)
{
    const int32 I = int32(V);
    return float(I) > V ? I - 1 : I;
}
inline int32 RoundHalfUp(float V) { return FloorToInt(V + 0.5f); }
inline float Clamp01(float V) { return V < 0.f ? 0.f : (V > 1.f ? 1.f : V); }
inline float SmoothStep(float T) { return T * T * (3.f - 2.f * T); }

// The edges of a cell whose two corners differ in solidity, per axis. A crossing on an edge
// along an axis lies at the edge's fraction t on that axis and at exactly 0 or 1 on the other
// two, so a cell's sum of crossings per axis is the sum of that axis's crossed fractions plus the
// number of crossed edges of the other axes that lie at 1.
struct FCrossedEdges
{
    uint8 Count = 0;          // crossed edges in all
    uint8 AlongAxis[3] = {};  // bit e for the crossed edge e of the four along each axis
    uint8 AtOne[3] = {};      // crossed edges of the other axes at coordinate 1, per axis
};

// The crossed edges of each corner mask, the weight of a neighbourhood voxel's density before
// scaling, and lane masks selecting the lanes of a 4-bit set.
struct FNeighbourTables
{
    float BaseWeight[256]; // indexed by the density's byte
    FCrossedEdges Crossed[256];
    alignas(16) uint32 LaneMask[16][4];
    // The freshness of each deviation from the generated ground (0 .. 255 density units).
    float Freshness[256];
    FNeighbourTables()
    {
        for (int32 Deviation = 0; Deviation < 256; ++Deviation)
        {
            Freshness[Deviation] = SmoothStep(Clamp01((float(Deviation) - 5.f) / 15.f));
        }
        const int32* const Coord[3] = {CornerI, CornerJ, CornerK};
        for (int32 Mask = 0; Mask < 256; ++Mask)
        {
            FCrossedEdges& Edges = Crossed[Mask];
            for (int32 E = 0; E < 12; ++E)
            {
                if (((Mask >> EdgeA[E]) & 1) == ((Mask >> EdgeB[E]) & 1))
                {
                    continue;
                }
                ++Edges.Count;
                const int32 EdgeAxis = E / 4; // edges 0-3 run along x, 4-7 along y, 8-11 along z
                Edges.AlongAxis[EdgeAxis] |= uint8(1 << (E % 4));
                for (int32 Axis = 0; Axis < 3; ++Axis)
                {
                    if (Axis != EdgeAxis)
                    {
                        Edges.AtOne[Axis] += uint8(Coord[Axis][EdgeA[E]]);
                    }
                }
            }
        }
        for (int32 B = 0; B < 256; ++B)
        {
            const int32 Dv = int8(uint8(B));
            BaseWeight[B] = Dv > -8 ? float(48 - std::clamp(Dv, 0, 48)) : 0.f;
        }
        for (int32 Bits = 0; Bits < 16; ++Bits)
        {
            for (int32 L = 0; L < 4; ++L)
            {
                LaneMask[Bits][L] = (Bits >> L) & 1 ? ~0u : 0u;
            }
        }
    }
};
const FNeighbourTables& NeighbourTables()
{
    static const FNeighbourTables Tables;
    return Tables;
}

// Neighbourhood weights come from 64 voxels around each cell (k outermost, then j, then i, each
// -1..2), scaled by 1 for the cell's own eight corners and by 0.35 for the rest.
constexpr float OuterScale = 0.35f;

// One voxel row (y, z) of the block as the neighbourhood sums read it, x from -2 at index 0; the
// entries past x = 33 are padding that weighs nothing.
struct alignas(16) FWeightRow
{
    static constexpr int32 Length = 48; // room for the eight-wide groups' last reads
    float Corner[Length];  // the voxel's weight at scale 1, an exact 0 where it weighs nothing
    float Outer[Length];   // the same at the outer scale
    int32 Slot[Length];    // its material's look slot, -1 for none
    int32 Surface[Length]; // all bits set where it weighs and is the surface material
    int32 Sum4[Length];    // the densities of entries c .. c + 3: cell x = c - 1's span along x
    // Bit s where it weighs for slot s, with 16 for the surface material or 32 for any other.
    uint8 Presence[Length + 8];
};

// The cells of a block row come in nine groups of four side by side (cells -1 .. 34 along x;
// those past 31 are never used), each group's neighbourhood sums worked out lane by lane.
// On processors with 256-bit vectors the groups are five of eight (cells -1 .. 38).
constexpr int32 CellGroups = 9;
constexpr int32 WideCellGroups = 5;
constexpr int32 GroupedCells = 8 * WideCellGroups;

// The neighbourhood sums of every cell of one block row, indexed by x + 1.
struct FRowSums
{
    alignas(16) float Total[GroupedCells];
    alignas(16) float Slot[GroupedCells][4];
    alignas(16) float Surface[GroupedCells];
    alignas(16) int32 Density[GroupedCells];
};

// One block row's vertices, gathered before they are appended to the mesh together.
struct FStagedVertices
{
    FVector Positions[CellSide];
    FVector Normals[CellSide];
    FColor Colors[CellSide];
    FVector2D UV0[CellSide];
    FVector2D UV1[CellSide];
    FVector2D UV2[CellSide];
    void AppendTo(FZorvChunkMeshData& Out, int32 Count) const
    {
        Out.Positions.insert(Out.Positions.end(), Positions, Positions + Count);
        Out.Normals.insert(Out.Normals.end(), Normals, Normals + Count);
        Out.Colors.insert(Out.Colors.end(), Colors, Colors + Count);
        Out.UV0.insert(Out.UV0.end(), UV0, UV0 + Count);
        Out.UV1.insert(Out.UV1.end(), UV1, UV1 + Count);
        Out.UV2.insert(Out.UV2.end(), UV2, UV2 + Count);
    }
};

inline int32 CellIndex(int32 X, int32 Y, int32 Z) { return ((Z + 1) * CellSide + (Y + 1)) * CellSide + (X + 1); }

struct FLookSlots
{
    int8 SlotOf[256];
};

// Step 1: histogram of near-surface materials, the look materials and the slot of every material.
void BuildLook(const int8* D, const uint8* M, const FZorvMeshContext& Context, FZorvChunkMeshData& Out,
               FLookSlots& Slots)
{
    // Densities -39 .. 99 only; air's count is never read. Four interleaved tallies keep runs
    // of one material from waiting on each other.
    // Rows of 36 with no voxel in range (deep ground, open air) are skipped after a quick test.
    int32 Lanes[4][256] = {};
    for (int32 RowStart = 0; RowStart < ZorvTerrain::MeshBlockSize; RowStart += Side)
    {
        // The row's 36 densities in three loads (the last overlapping the second).
        const int8* Row = D + RowStart;
        const __m128i Above = _mm_set1_epi8(-40);
        const __m128i Below = _mm_set1_epi8(100);
        // Which of the row's 36 voxels lie in range (bit x + 2), and whether its materials are all
        // the first one's.
        uint64 InRange = 0;
        uint32 SameMaterial = 0;
        const uint8* MaterialRow = M + RowStart;
        const __m128i FirstMaterial = _mm_set1_epi8(char(MaterialRow[0]));
        for (const int32 At : {0, 16, 20})
        {
            const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Row + At));
            InRange |= uint64(uint32(_mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(V, Above), _mm_cmplt_epi8(V, Below)))))
                       << At;
            const __m128i Mv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(MaterialRow + At));
            SameMaterial |= uint32(_mm_movemask_epi8(_mm_cmpeq_epi8(Mv, FirstMaterial))) ^ 0xFFFFu;
        }
        if (InRange == 0)
        {
            continue;
        }
        if (SameMaterial == 0)
        {
            // One material throughout: its count grows by the voxels in range.
            Lanes[0][MaterialRow[0]] += __builtin_popcountll(InRange & ((1ull << Side) - 1));
            continue;
        }
        for (int32 I = RowStart; I < RowStart + Side; I += 4)
        {
            for (int32 L = 0; L < 4; ++L)
            {
                Lanes[L][M[I + L]] += uint32(int32(D[I + L]) + 39) <= 138u;
            }
        }
    }
    int32 Counts[256];
    for (int32 Mat = 0; Mat < 256; ++Mat)
    {
        Counts[Mat] = Lanes[0][Mat] + Lanes[1][Mat] + Lanes[2][Mat] + Lanes[3][Mat];
    }

    struct FCountedMaterial
    {
        int32 Count;
        int32 Material;
    };
    FCountedMaterial Ranked[255];
    int32 NumRanked = 0;
    for (int32 Mat = 1; Mat < 256; ++Mat)
    {
        if (Counts[Mat] > 0)
        {
            Ranked[NumRanked++] = {Counts[Mat], Mat};
        }
    }
    std::sort(Ranked, Ranked + NumRanked, [](const FCountedMaterial& A, const FCountedMaterial& B) {
        return A.Count != B.Count ? A.Count > B.Count : A.Material < B.Material;
    });

    int32 LookMaterials[4] = {1, 1, 1, 1};
    int32 NumLook = std::min(NumRanked, 4);
    for (int32 I = 0; I < NumLook; ++I)
    {
        LookMaterials[I] = Ranked[I].Material;
    }
    for (int32 I = 1; I < NumLook; ++I) // at most four: a plain insertion sort
    {
        for (int32 J = I; J > 0 && LookMaterials[J - 1] > LookMaterials[J]; --J)
        {
            std::swap(LookMaterials[J - 1], LookMaterials[J]);
        }
    }
    if (NumLook == 0)
    {
        NumLook = 1;
        LookMaterials[0] = 1;
    }
    for (int32 I = 0; I < 4; ++I)
    {
        Out.Look[I] = uint8(I < NumLook ? LookMaterials[I] : LookMaterials[0]);
    }

    std::fill(std::begin(Slots.SlotOf), std::end(Slots.SlotOf), int8(-1));
    for (int32 I = 0; I < NumLook; ++I)
    {
        Slots.SlotOf[LookMaterials[I]] = int8(I);
    }
    const TArray<FZorvVoxelMaterialInfo>* Palette = Context.Palette;
    const int32 PaletteLength = Palette ? int32(Palette->size()) : 0;
    for (int32 Mat = 1; Mat < 256; ++Mat)
    {
        if (Counts[Mat] == 0 || Slots.SlotOf[Mat] >= 0)
        {
            continue;
        }
        int32 Best = 0;
        if (Mat < PaletteLength)
        {
            const FZorvVoxelMaterialInfo& Info = (*Palette)[Mat];
            float BestCost = 0.f;
            for (int32 S = 0; S < NumLook; ++S)
            {
                float Cost = 3.4e38f;
                if (LookMaterials[S] < PaletteLength)
                {
                    const FZorvVoxelMaterialInfo& LookInfo = (*Palette)[LookMaterials[S]];
                    Cost = std::fabs(Info.Hardness - LookInfo.Hardness) +
                           (Info.MaterialClass != LookInfo.MaterialClass ? 1000.f : 0.f);
                }
                if (S == 0 || Cost < BestCost)
                {
                    BestCost = Cost;
                    Best = S;
                }
            }
        }
        Slots.SlotOf[Mat] = int8(Best);
        Out.RemappedVoxels += Counts[Mat];
    }
}

// Per block row (y, z) over x = -1..32: 0 when all its voxels are air, 34 when all are solid,
// 1 otherwise. Rows of cells between uniform rows of one kind need no per-cell look.
void CountRowSolids(const int8* D, uint8* RowSolids)
{
    const __m128i Zero = _mm_setzero_si128();
    for (int32 Z = -2; Z <= 33; ++Z)
    {
        for (int32 Y = -2; Y <= 33; ++Y)
        {
            const int8* Row = D + ZorvTerrain::MeshBlockIndex(-1, Y, Z);
            const uint32 Solid =
                uint32(_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Row)), Zero))) |
                (uint32(_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Row + 16)), Zero)))
                 << 16);
            const uint32 Tail = uint32(Row[32] > 0) + uint32(Row[33] > 0);
            uint8 Kind = 1;
            if (Solid == 0 && Tail == 0)
            {
                Kind = 0;
            }
            else if (Solid == 0xFFFFFFFFu && Tail == 2)
            {
                Kind = 34;
            }
            RowSolids[(Z + 2) * Side + (Y + 2)] = Kind;
        }
    }
}

inline bool RowsUniform(const uint8* RowSolids, int32 Y0, int32 Z0, int32 Y1, int32 Z1, int32 Y2, int32 Z2, int32 Y3,
                        int32 Z3)
{
    const uint8 A = RowSolids[(Z0 + 2) * Side + (Y0 + 2)];
    if (A != 0 && A != 34)
    {
        return false;
    }
    return RowSolids[(Z1 + 2) * Side + (Y1 + 2)] == A && RowSolids[(Z2 + 2) * Side + (Y2 + 2)] == A &&
           RowSolids[(Z3 + 2) * Side + (Y3 + 2)] == A;
}

// What a voxel's material means for the neighbourhood sums of one chunk, packed per material:
// its look slot (-1 for none) in the low byte, its bits of FWeightRow::Presence in the next, and
// 1 in the third for the surface material (when it has a slot).
struct FMaterialWeighing
{
    uint32 Packed[256];
    FMaterialWeighing(const FLookSlots& Slots, uint8 SurfaceMaterial)
    {
        for (int32 Mat = 0; Mat < 256; ++Mat)
        {
            const int32 SlotOf = Slots.SlotOf[Mat];
            const bool bSurface = SlotOf >= 0 && SurfaceMaterial != 0 && Mat == SurfaceMaterial;
            const uint32 Presence = SlotOf >= 0 ? uint32((1 << SlotOf) | (bSurface ? 16 : 32)) : 0u;
            Packed[Mat] = uint32(uint8(int8(SlotOf))) | (Presence << 8) | (uint32(bSurface) << 16);
        }
    }
};

// Fills one voxel row of the neighbourhood sums' table: Densities and Materials point at the
// row's voxel x = -2. Eight voxels at a time; the entries past the row weigh nothing.
void FillWeightRow(const int8* Densities, const uint8* Materials, const FMaterialWeighing& Weighing, FWeightRow& Row)
{
    constexpr int32 Length = FWeightRow::Length;
    alignas(16) int8 Bytes[Length] = {};
    alignas(16) uint32 Tags[Length];
    std::memcpy(Bytes, Densities, Side);
    for (int32 I = 0; I < Side; ++I)
    {
        Tags[I] = Weighing.Packed[Materials[I]];
    }
    for (int32 I = Side; I < Length; ++I)
    {
        Tags[I] = 0xFFu; // no slot
    }
    alignas(16) int32 Padded[Length + 4] = {};
    const __m128i Zero = _mm_setzero_si128();
    for (int32 I = 0; I < Length; I += 8)
    {
        // The base weight 48 - clamp(d, 0, 48) where d > -8, else 0, in eight 16-bit lanes.
        const __m128i Raw = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(Bytes + I));
        const __m128i D16 = _mm_srai_epi16(_mm_unpacklo_epi8(Raw, Raw), 8);
        const __m128i Clamped = _mm_min_epi16(_mm_max_epi16(D16, Zero), _mm_set1_epi16(48));
        const __m128i Base16 =
            _mm_and_si128(_mm_sub_epi16(_mm_set1_epi16(48), Clamped), _mm_cmpgt_epi16(D16, _mm_set1_epi16(-8)));
        __m128i PresenceHalves[2];
        for (int32 H = 0; H < 2; ++H)
        {
            const int32 At = I + 4 * H;
            const __m128i Tag = _mm_load_si128(reinterpret_cast<const __m128i*>(Tags + At));
            const __m128i Slot = _mm_srai_epi32(_mm_slli_epi32(Tag, 24), 24);
            const __m128i Base32 = H == 0 ? _mm_unpacklo_epi16(Base16, Zero) : _mm_unpackhi_epi16(Base16, Zero);
            // A voxel weighs only where its material has a slot; elsewhere it adds an exact zero.
            const __m128 Weight =
                _mm_and_ps(_mm_cvtepi32_ps(Base32), _mm_castsi128_ps(_mm_cmpgt_epi32(Slot, _mm_set1_epi32(-1))));
            const __m128i Weighs = _mm_castps_si128(_mm_cmpgt_ps(Weight, _mm_setzero_ps()));
            _mm_store_ps(Row.Corner + At, Weight);
            _mm_store_ps(Row.Outer + At, _mm_mul_ps(Weight, _mm_set1_ps(OuterScale)));
            _mm_store_si128(reinterpret_cast<__m128i*>(Row.Slot + At), Slot);
            const __m128i SurfaceBit = _mm_and_si128(_mm_srli_epi32(Tag, 16), _mm_set1_epi32(1));
            _mm_store_si128(reinterpret_cast<__m128i*>(Row.Surface + At),
                            _mm_and_si128(_mm_sub_epi32(Zero, SurfaceBit), Weighs));
            PresenceHalves[H] = _mm_and_si128(_mm_and_si128(_mm_srli_epi32(Tag, 8), _mm_set1_epi32(0xFF)), Weighs);
            const __m128i D32 = _mm_srai_epi32(H == 0 ? _mm_unpacklo_epi16(D16, D16) : _mm_unpackhi_epi16(D16, D16), 16);
            _mm_store_si128(reinterpret_cast<__m128i*>(Padded + At), D32);
        }
        const __m128i Presence8 = _mm_packus_epi16(_mm_packs_epi32(PresenceHalves[0], PresenceHalves[1]), Zero);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(Row.Presence + I), Presence8);
    }
    std::fill(Row.Presence + Length, std::end(Row.Presence), uint8(0));
    for (int32 I = 0; I < Length; I += 4)
    {
        const auto At = [&](int32 K) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(Padded + I + K)); };
        _mm_store_si128(reinterpret_cast<__m128i*>(Row.Sum4 + I),
                        _mm_add_epi32(_mm_add_epi32(At(0), At(1)), _mm_add_epi32(At(2), At(3))));
    }
}

// Row R of the sixteen around a cell (k = R / 4 - 1, j = R % 4 - 1) holds two of the cell's own
// corners (its entries 1 and 2 along x, i = 0 and 1) when j and k are 0 or 1.
inline bool HoldsCorners(int32 R)
{
    const auto Inner = [](int32 V) { return V == 1 || V == 2; };
    return Inner(R >> 2) && Inner(R & 3);
}

// Calls Step(Weights, I) for the 64 voxels of a cell's neighbourhood in order: row R of the
// sixteen, entry I of its four along x, with the weights at the voxel's scale.
template <typename FStep>
inline void ForNeighbourhood(const FWeightRow* const* Rows, FStep&& Step)
{
    for (int32 R = 0; R < 16; ++R)
    {
        const FWeightRow& Row = *Rows[R];
        const float* Middle = HoldsCorners(R) ? Row.Corner : Row.Outer;
        Step(Row, Row.Outer, 0);
        Step(Row, Middle, 1);
        Step(Row, Middle, 2);
        Step(Row, Row.Outer, 3);
    }
}

template <int32... G>
inline void AddGroupWeights(__m128* Sums, const float* Weights, std::integer_sequence<int32, G...>)
{
    ((Sums[G] = _mm_add_ps(Sums[G], _mm_loadu_ps(Weights + 4 * G))), ...);
}

// The slot sums of the present slots SlotIds (and the surface sum when bSurface) of the four
// cells from First, each lane adding its cell's weights in the neighbourhood's order.
template <int32 NumSlots, bool bSurface, int32... S>
void SumGroupSplit(const FWeightRow* const* Rows, int32 First, const int32* SlotIds, __m128* SlotOut, __m128& SurfaceOut,
                   std::integer_sequence<int32, S...>)
{
    __m128 Slot[NumSlots > 0 ? NumSlots : 1] = {};
    const __m128i Ids[NumSlots > 0 ? NumSlots : 1] = {_mm_set1_epi32(SlotIds[S])...};
    __m128 Surface = _mm_setzero_ps();
    ForNeighbourhood(Rows, [&](const FWeightRow& Row, const float* Weights, int32 I) {
        const __m128 Weight = _mm_loadu_ps(Weights + First + I);
        if constexpr (NumSlots > 0)
        {
            const __m128i SlotOf = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Row.Slot + First + I));
            ((Slot[S] = _mm_add_ps(Slot[S], _mm_and_ps(Weight, _mm_castsi128_ps(_mm_cmpeq_epi32(SlotOf, Ids[S]))))), ...);
        }
        if constexpr (bSurface)
        {
            Surface = _mm_add_ps(Surface, _mm_and_ps(Weight, _mm_loadu_ps(reinterpret_cast<const float*>(Row.Surface + First + I))));
        }
    });
    ((SlotOut[SlotIds[S]] = Slot[S]), ...);
    if constexpr (bSurface)
    {
        SurfaceOut = Surface;
    }
}

template <int32 NumSlots, bool bSurface>
void SumGroupSplit(const FWeightRow* const* Rows, int32 First, const int32* SlotIds, __m128* SlotOut, __m128& SurfaceOut)
{
    SumGroupSplit<NumSlots, bSurface>(Rows, First, SlotIds, SlotOut, SurfaceOut, std::make_integer_sequence<int32, NumSlots>());
}

// The neighbourhood sums of the cells of one block row: Rows are the sixteen voxel rows around
// it, (y + j, z + k) at (k + 1) x 4 + (j + 1). Each lane of a group is one cell and adds the
// weights of its 64 voxels one after another in the neighbourhood's order, exactly as a cell on
// its own would; a voxel that weighs nothing adds an exact zero, which leaves every sum (never -0)
// as it was. Active has bit x + 1 for the cells whose slot, surface and density sums are used.
void SumRowNeighbourhoods(const FWeightRow* const* Rows, uint64 Active, FRowSums& Sums)
{
    uint32 ActiveGroups = 0;
    for (int32 G = 0; G < CellGroups; ++G)
    {
        ActiveGroups |= uint32(((Active >> (4 * G)) & 15) != 0) << G;
    }
    const FNeighbourTables& Tables = NeighbourTables();
    // The totals of all nine groups at once: nine sums side by side keep the adders busy.
    {
        __m128 Total[CellGroups];
        for (__m128& V : Total)
        {
            V = _mm_setzero_ps();
        }
        ForNeighbourhood(Rows, [&Total](const FWeightRow&, const float* Weights, int32 I) {
            AddGroupWeights(Total, Weights + I, std::make_integer_sequence<int32, CellGroups>());
        });
        for (int32 G = 0; G < CellGroups; ++G)
        {
            _mm_store_ps(Sums.Total + 4 * G, Total[G]);
        }
    }
    for (uint32 Groups = ActiveGroups; Groups != 0; Groups &= Groups - 1)
    {
        const int32 G = __builtin_ctz(Groups);
        const int32 First = 4 * G;
        __m128i Density = _mm_setzero_si128();
        uint64 Presence = 0;
        for (int32 R = 0; R < 16; ++R)
        {
            Density = _mm_add_epi32(Density, _mm_loadu_si128(reinterpret_cast<const __m128i*>(Rows[R]->Sum4 + First)));
            uint64 Eight;
            std::memcpy(&Eight, Rows[R]->Presence + First, 8);
            Presence |= Eight;
        }
        _mm_store_si128(reinterpret_cast<__m128i*>(Sums.Density + First), Density);
        // The group's cells read entries First .. First + 6 of each row.
        Presence &= 0x00FFFFFFFFFFFFFFull;
        Presence |= Presence >> 32;
        Presence |= Presence >> 16;
        Presence |= Presence >> 8;
        const uint32 Kinds = uint32(Presence & 0xFF);
        const uint32 SlotsPresent = Kinds & 15;
        // Where at most one slot weighs anywhere around these cells, that slot's sum adds the
        // very weights of the total in the same order, and the other slots' sums only zeros;
        // where the weighing voxels are all surface material or none of them, the surface sum
        // is likewise the total or zero. Only the other sums are added up lane by lane.
        const bool bOneSlot = (SlotsPresent & (SlotsPresent - 1)) == 0;
        const bool bMixedSurface = (Kinds & 48) == 48;
        __m128 Slot[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
        __m128 Surface = _mm_and_ps(_mm_load_ps(Sums.Total + First), _mm_castsi128_ps(_mm_set1_epi32((Kinds & 16) ? -1 : 0)));
        if (bOneSlot)
        {
            if (bMixedSurface)
            {
                SumGroupSplit<0, true>(Rows, First, nullptr, Slot, Surface);
            }
            const __m128 Lanes = _mm_load_ps(reinterpret_cast<const float*>(Tables.LaneMask[SlotsPresent]));
            for (int32 C = First; C < First + 4; ++C)
            {
                _mm_store_ps(Sums.Slot[C], _mm_and_ps(_mm_set1_ps(Sums.Total[C]), Lanes));
            }
            _mm_store_ps(Sums.Surface + First, Surface);
            continue;
        }
        int32 SlotIds[4];
        int32 NumSlots = 0;
        for (int32 S = 0; S < 4; ++S)
        {
            if (SlotsPresent & (1u << S))
            {
                SlotIds[NumSlots++] = S;
            }
        }
        switch (NumSlots * 2 + int32(bMixedSurface))
        {
        case 4: SumGroupSplit<2, false>(Rows, First, SlotIds, Slot, Surface); break;
        case 5: SumGroupSplit<2, true>(Rows, First, SlotIds, Slot, Surface); break;
        case 6: SumGroupSplit<3, false>(Rows, First, SlotIds, Slot, Surface); break;
        case 7: SumGroupSplit<3, true>(Rows, First, SlotIds, Slot, Surface); break;
        case 8: SumGroupSplit<4, false>(Rows, First, SlotIds, Slot, Surface); break;
        default: SumGroupSplit<4, true>(Rows, First, SlotIds, Slot, Surface); break;
        }
        // Slot sums come out per slot across the four cells; each cell wants its four slots.
        _MM_TRANSPOSE4_PS(Slot[0], Slot[1], Slot[2], Slot[3]);
        for (int32 L = 0; L < 4; ++L)
        {
            _mm_store_ps(Sums.Slot[First + L], Slot[L]);
        }
        _mm_store_ps(Sums.Surface + First, Surface);
    }
}

// SumRowNeighbourhoods with eight cells a lane group in 256-bit vectors, for processors that
// have them: every lane still adds its own cell's weights one after another in the same order,
// so the sums are the same to the bit.
__attribute__((target("avx2"))) void SumRowNeighbourhoodsWide(const FWeightRow* const* Rows, uint64 Active, FRowSums& Sums)
{
    {
        __m256 T0 = _mm256_setzero_ps(), T1 = _mm256_setzero_ps(), T2 = _mm256_setzero_ps(), T3 = _mm256_setzero_ps(),
               T4 = _mm256_setzero_ps();
        for (int32 R = 0; R < 16; ++R)
        {
            const FWeightRow& Row = *Rows[R];
            const float* Middle = HoldsCorners(R) ? Row.Corner : Row.Outer;
            const float* const Entries[4] = {Row.Outer, Middle + 1, Middle + 2, Row.Outer + 3};
            for (const float* Weights : Entries)
            {
                T0 = _mm256_add_ps(T0, _mm256_loadu_ps(Weights));
                T1 = _mm256_add_ps(T1, _mm256_loadu_ps(Weights + 8));
                T2 = _mm256_add_ps(T2, _mm256_loadu_ps(Weights + 16));
                T3 = _mm256_add_ps(T3, _mm256_loadu_ps(Weights + 24));
                T4 = _mm256_add_ps(T4, _mm256_loadu_ps(Weights + 32));
            }
        }
        _mm256_storeu_ps(Sums.Total, T0);
        _mm256_storeu_ps(Sums.Total + 8, T1);
        _mm256_storeu_ps(Sums.Total + 16, T2);
        _mm256_storeu_ps(Sums.Total + 24, T3);
        _mm256_storeu_ps(Sums.Total + 32, T4);
    }
    const FNeighbourTables& Tables = NeighbourTables();
    for (int32 G = 0; G < WideCellGroups; ++G)
    {
        if (((Active >> (8 * G)) & 0xFF) == 0)
        {
            continue;
        }
        const int32 First = 8 * G;
        __m256i Density = _mm256_setzero_si256();
        __m128i Presence = _mm_setzero_si128();
        for (int32 R = 0; R < 16; ++R)
        {
            Density = _mm256_add_epi32(Density, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Rows[R]->Sum4 + First)));
            Presence = _mm_or_si128(Presence, _mm_loadu_si128(reinterpret_cast<const __m128i*>(Rows[R]->Presence + First)));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Sums.Density + First), Density);
        // The group's cells read entries First .. First + 10 of each row.
        Presence = _mm_and_si128(Presence, _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0));
        Presence = _mm_or_si128(Presence, _mm_srli_si128(Presence, 8));
        Presence = _mm_or_si128(Presence, _mm_srli_si128(Presence, 4));
        Presence = _mm_or_si128(Presence, _mm_srli_si128(Presence, 2));
        Presence = _mm_or_si128(Presence, _mm_srli_si128(Presence, 1));
        const uint32 Kinds = uint32(_mm_cvtsi128_si32(Presence)) & 0xFF;
        const uint32 SlotsPresent = Kinds & 15;
        const __m256 Total = _mm256_loadu_ps(Sums.Total + First);
        if ((SlotsPresent & (SlotsPresent - 1)) == 0 && (Kinds & 48) != 48)
        {
            // As in SumRowNeighbourhoods: the one slot's sum and the surface sum are the total's.
            const __m128 Lanes = _mm_load_ps(reinterpret_cast<const float*>(Tables.LaneMask[SlotsPresent]));
            for (int32 C = First; C < First + 8; ++C)
            {
                _mm_store_ps(Sums.Slot[C], _mm_and_ps(_mm_set1_ps(Sums.Total[C]), Lanes));
            }
            _mm256_storeu_ps(Sums.Surface + First,
                             _mm256_and_ps(Total, _mm256_castsi256_ps(_mm256_set1_epi32((Kinds & 16) ? -1 : 0))));
            continue;
        }
        __m256 S0 = _mm256_setzero_ps(), S1 = _mm256_setzero_ps(), S2 = _mm256_setzero_ps(), S3 = _mm256_setzero_ps(),
               Surface = _mm256_setzero_ps();
        for (int32 R = 0; R < 16; ++R)
        {
            const FWeightRow& Row = *Rows[R];
            const float* Middle = HoldsCorners(R) ? Row.Corner : Row.Outer;
            const float* const Entries[4] = {Row.Outer, Middle, Middle, Row.Outer};
            for (int32 I = 0; I < 4; ++I)
            {
                const int32 At = First + I;
                const __m256 Weight = _mm256_loadu_ps(Entries[I] + At);
                const __m256i SlotOf = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Row.Slot + At));
                S0 = _mm256_add_ps(S0, _mm256_and_ps(Weight, _mm256_castsi256_ps(_mm256_cmpeq_epi32(SlotOf, _mm256_set1_epi32(0)))));
                S1 = _mm256_add_ps(S1, _mm256_and_ps(Weight, _mm256_castsi256_ps(_mm256_cmpeq_epi32(SlotOf, _mm256_set1_epi32(1)))));
                S2 = _mm256_add_ps(S2, _mm256_and_ps(Weight, _mm256_castsi256_ps(_mm256_cmpeq_epi32(SlotOf, _mm256_set1_epi32(2)))));
                S3 = _mm256_add_ps(S3, _mm256_and_ps(Weight, _mm256_castsi256_ps(_mm256_cmpeq_epi32(SlotOf, _mm256_set1_epi32(3)))));
                Surface = _mm256_add_ps(Surface, _mm256_and_ps(Weight, _mm256_loadu_ps(reinterpret_cast<const float*>(Row.Surface + At))));
            }
        }
        alignas(32) float BySlot[4][8];
        _mm256_store_ps(BySlot[0], S0);
        _mm256_store_ps(BySlot[1], S1);
        _mm256_store_ps(BySlot[2], S2);
        _mm256_store_ps(BySlot[3], S3);
        for (int32 L = 0; L < 8; ++L)
        {
            _mm_store_ps(Sums.Slot[First + L], _mm_setr_ps(BySlot[0][L], BySlot[1][L], BySlot[2][L], BySlot[3][L]));
        }
        _mm256_storeu_ps(Sums.Surface + First, Surface);
    }
}

// What part of a mesh block holds, for the uniform test. The mesher makes triangles only where
// solid meets air and ranks look materials only among densities -39 to 99, so a block of
// nothing but densities of -40 and below (or of 100 and above) meshes to an empty mesh with
// the default look, whatever its materials.
enum class EBlockFill : uint8
{
    Air,
    Solid,
    Mixed,
};

EBlockFill ClassifyStoredPart(const FZorvVoxelChunk& Chunk, int32 X0, int32 X1, int32 Y0, int32 Y1, int32 Z0, int32 Z1)
{
    if (Chunk.Density.IsCompact())
    {
        const int32 D = Chunk.Density.UniformValue();
        return D <= -40 ? EBlockFill::Air : (D >= 100 ? EBlockFill::Solid : EBlockFill::Mixed);
    }
    bool bAir = true;
    bool bSolid = true;
    for (int32 Z = Z0; Z <= Z1; ++Z)
    {
        for (int32 Y = Y0; Y <= Y1; ++Y)
        {
            const int8* Row = Chunk.Density.Data() + FZorvVoxelChunk::LocalIndex(0, Y, Z);
            for (int32 X = X0; X <= X1; ++X)
            {
                bAir &= Row[X] <= -40;
                bSolid &= Row[X] >= 100;
            }
            if (!bAir && !bSolid)
            {
                return EBlockFill::Mixed;
            }
        }
    }
    return bAir ? EBlockFill::Air : EBlockFill::Solid;
}
} // namespace

namespace ZorvTerrain
{
namespace
{
std::atomic<bool> GMeshWideLanesAllowed{true};
}

void SetMeshWideLanesAllowed(bool bAllowed) { GMeshWideLanesAllowed.store(bAllowed, std::memory_order_relaxed); }

bool AreMeshWideLanesUsed()
{
    static const bool bProcessorHasThem = __builtin_cpu_supports("avx2");
    return bProcessorHasThem && GMeshWideLanesAllowed.load(std::memory_order_relaxed);
}

void FillMeshSurfaceTable(const FZorvTerrainGenerator& Generator, const FIntVector& C, float* OutCm)
{
    // Every column's surface height, worked out together.
    float ColumnX[Plane];
    float ColumnY[Plane];
    for (int32 Y = -2; Y <= 33; ++Y)
    {
        for (int32 X = -2; X <= 33; ++X)
        {
            ColumnX[(Y + 2) * Side + (X + 2)] = 25.0f * float(C.X * 32 + X);
            ColumnY[(Y + 2) * Side + (X + 2)] = 25.0f * float(C.Y * 32 + Y);
        }
    }
    Generator.GetSurfaceHeightsCm(ColumnX, ColumnY, Plane, OutCm);
}

void MeshChunk(const TArray<int8>& Density, const TArray<uint8>& Material, const FZorvMeshContext& Context,
               FZorvChunkMeshData& Out)
{
    MeshChunk(Density, Material, Context, TArray<float>(), Out);
}

void MeshChunk(const TArray<int8>& Density, const TArray<uint8>& Material, const FZorvMeshContext& Context,
               const TArray<float>& SurfaceCm, FZorvChunkMeshData& Out)
{
    Out.Positions.clear();
    Out.Normals.clear();
    Out.Colors.clear();
    Out.UV0.clear();
    Out.UV1.clear();
    Out.UV2.clear();
    Out.Triangles.clear();
    Out.RemappedVoxels = 0;
    for (uint8& L : Out.Look)
    {
        L = 1;
    }
    if (int32(Density.size()) != MeshBlockSize || int32(Material.size()) != MeshBlockSize)
    {
        return; // not a padded block: nothing to mesh
    }
    const int8* D = Density.data();
    const uint8* M = Material.data();

    FLookSlots Slots;
    BuildLook(D, M, Context, Out, Slots);

    uint8 RowSolids[Plane];
    CountRowSolids(D, RowSolids);

    const FNeighbourTables& Tables = NeighbourTables();

    const FIntVector C = Context.ChunkCoord;
    const FZorvTerrainGenerator* Gen = Context.Generator;
    // The chambers that can reach a cell corner of this chunk (local -1 to 32 on each axis);
    // where none can, its generated densities are the surface's alone, a row at a time.
    thread_local TArray<int32> NearChambers;
    NearChambers.clear();
    if (Gen && !Gen->Config.Chambers.empty())
    {
        Gen->CollectChambersNear(FIntVector(C.X * 32 - 1, C.Y * 32 - 1, C.Z * 32 - 1), FIntVector(C.X * 32 + 32, C.Y * 32 + 32, C.Z * 32 + 32),
                                 NearChambers);
    }
    const bool bChambers = !NearChambers.empty();
    float Surface[Plane];
    if (Gen && int32(SurfaceCm.size()) == Plane)
    {
        std::memcpy(Surface, SurfaceCm.data(), sizeof(Surface));
    }
    else if (Gen)
    {
        FillMeshSurfaceTable(*Gen, C, Surface);
    }
    // Fresh vertices whose wetness waits for their strata shifts, worked out together at the end.
    thread_local TArray<int32> WetVertex;
    thread_local TArray<FVector> WetPoint;
    thread_local TArray<float> WetDepth;
    thread_local TArray<float> Shift;
    WetVertex.clear();
    WetPoint.clear();
    WetDepth.clear();

    // Vertex of each cell, -1 for none. Most rows of cells hold no surface, so a row is cleared
    // only when the vertex pass reaches it; a row never reached reads as all -1.
    thread_local TArray<int32> CellVertex;
    CellVertex.resize(size_t(CellSide) * CellPlane);
    uint8 CellRowReady[CellPlane] = {};
    const auto VertexAt = [&](int32 X, int32 Y, int32 Z) {
        const int32 Row = (Z + 1) * CellSide + (Y + 1);
        return CellRowReady[Row] ? CellVertex[size_t(Row) * CellSide + (X + 1)] : -1;
    };

    // The voxel rows the neighbourhood sums read, filled on first use. A row of cells at z reads
    // the voxel rows at z - 1 .. z + 2, and the rows of cells are visited upwards, so four planes
    // of rows, each slot holding the plane z with (z + 2) mod 4, are enough.
    const FMaterialWeighing Weighing(Slots, Context.SurfaceMaterial);
    thread_local TArray<FWeightRow> WeightRows;
    WeightRows.resize(size_t(4) * Side);
    int8 WeightRowZ[4][Side];
    std::memset(WeightRowZ, 0x80, sizeof(WeightRowZ)); // no plane yet
    const auto WeightRowAt = [&](int32 Ly, int32 Lz) -> const FWeightRow* {
        const int32 Ring = (Lz + 2) & 3;
        FWeightRow& Row = WeightRows[size_t(Ring) * Side + size_t(Ly + 2)];
        if (WeightRowZ[Ring][Ly + 2] != Lz)
        {
            WeightRowZ[Ring][Ly + 2] = int8(Lz);
            const int32 First = MeshBlockIndex(-2, Ly, Lz);
            FillWeightRow(D + First, M + First, Weighing, Row);
        }
        return &Row;
    };
    FRowSums RowSums;
    const bool bWideLanes = AreMeshWideLanesUsed();
    FStagedVertices Staged;

    // Generated density of each cell corner (local -1..32 on each axis), filled on first use;
    // rows of corners are marked unknown when first touched.
    // Without chambers a row is worked out whole when first touched, four corners at a time
    // (rows are 36 entries apart so that the last four fit).
    constexpr int32 GenSide = 34;
    constexpr int32 GenStride = 36;
    constexpr int16 GenUnknown = INT16_MIN;
    thread_local TArray<int16> Generated;
    uint8 GenRowReady[GenSide * GenSide] = {};
    if (Gen)
    {
        Generated.resize(size_t(GenSide) * GenSide * GenStride);
    }
    const auto FillGeneratedRow = [&](int32 Ly, int32 Lz, int16* Row) {
        // Per corner: clamp(round(32 x (surface - 25 x z) x 0.04), -127, 127), round being the
        // floor of v + 0.5 (the truncation, less one where it lies above).
        const __m128 Z25 = _mm_set1_ps(25.f * float(C.Z * 32 + Lz));
        const float* SurfaceRow = Surface + (Ly + 2) * Side + 1; // from local x -1
        for (int32 I = 0; I < GenStride; I += 4)
        {
            const __m128 G = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(SurfaceRow + I), Z25), _mm_set1_ps(0.04f));
            const __m128 V = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(32.f), G), _mm_set1_ps(0.5f));
            __m128i R = _mm_cvttps_epi32(V);
            R = _mm_add_epi32(R, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(R), V)));
            __m128i R16 = _mm_packs_epi32(R, R);
            R16 = _mm_max_epi16(_mm_min_epi16(R16, _mm_set1_epi16(127)), _mm_set1_epi16(-127));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(Row + I), R16);
        }
    };

    // --- Vertices ---
    for (int32 Z = -1; Z <= 31; ++Z)
    {
        for (int32 Y = -1; Y <= 31; ++Y)
        {
            if (RowsUniform(RowSolids, Y, Z, Y + 1, Z, Y, Z + 1, Y + 1, Z + 1))
            {
                continue;
            }
            {
                const int32 Row = (Z + 1) * CellSide + (Y + 1);
                CellRowReady[Row] = 1;
                std::fill_n(CellVertex.data() + size_t(Row) * CellSide, CellSide, -1);
            }
            // The generated densities of the row's corners: rows (y, z), (y + 1, z), (y, z + 1)
            // and (y + 1, z + 1), local x from -1.
            int16* GenRows[4] = {};
            if (Gen)
            {
                for (int32 R = 0; R < 4; ++R)
                {
                    const int32 Ly = Y + (R & 1);
                    const int32 Lz = Z + (R >> 1);
                    const int32 GenRow = (Lz + 1) * GenSide + (Ly + 1);
                    GenRows[R] = Generated.data() + size_t(GenRow) * GenStride;
                    if (!GenRowReady[GenRow])
                    {
                        GenRowReady[GenRow] = 1;
                        if (bChambers)
                        {
                            std::fill_n(GenRows[R], GenSide, GenUnknown);
                        }
                        else
                        {
                            FillGeneratedRow(Ly, Lz, GenRows[R]);
                        }
                    }
                }
            }
            // Solidity of the four voxels (y, z), (y + 1, z), (y, z + 1), (y + 1, z + 1) at each x,
            // spread to the corner bits of a cell's low-x face; a cell's mask is its two faces.
            // Sixteen x at a time (the last sixteen overlapping the middle ones).
            alignas(16) uint8 Face[64] = {}; // the last unaligned load reads one byte past the 48 the cells use
            {
                const int8* R00 = D + MeshBlockIndex(-1, Y, Z);
                const int8* R10 = R00 + Side;
                const int8* R01 = R00 + Plane;
                const int8* R11 = R01 + Side;
                const __m128i Zero = _mm_setzero_si128();
                const auto Bits = [&](const int8* Row, int32 At, int8 Bit) {
                    const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Row + At));
                    return _mm_and_si128(_mm_cmpgt_epi8(V, Zero), _mm_set1_epi8(Bit));
                };
                for (const int32 At : {0, 16, 18})
                {
                    const __m128i F = _mm_or_si128(_mm_or_si128(Bits(R00, At, 1), Bits(R10, At, 4)),
                                                   _mm_or_si128(Bits(R01, At, 16), Bits(R11, At, 64)));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(Face + At), F);
                }
            }
            // The row's cells with a surface (bit x + 1), and their neighbourhood sums.
            // A cell's mask is its low face's bits and its high face's shifted up by one (face
            // bits are the even ones, so adding a byte to itself shifts it without carries).
            uint64 Active = 0;
            for (const int32 At : {0, 16, 32})
            {
                const __m128i Low = _mm_load_si128(reinterpret_cast<const __m128i*>(Face + At));
                const __m128i High = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Face + At + 1));
                const __m128i Mask = _mm_or_si128(Low, _mm_add_epi8(High, High));
                const __m128i Uniform = _mm_or_si128(_mm_cmpeq_epi8(Mask, _mm_setzero_si128()),
                                                     _mm_cmpeq_epi8(Mask, _mm_set1_epi8(char(0xFF))));
                Active |= uint64(uint32(_mm_movemask_epi8(Uniform)) ^ 0xFFFFu) << At;
            }
            Active &= (1ull << CellSide) - 1; // cells -1 .. 31
            if (Active == 0)
            {
                continue;
            }
            {
                const FWeightRow* Rows[16];
                for (int32 R = 0; R < 16; ++R)
                {
                    Rows[R] = WeightRowAt(Y + (R & 3) - 1, Z + (R >> 2) - 1);
                }
                if (bWideLanes)
                {
                    SumRowNeighbourhoodsWide(Rows, Active, RowSums);
                }
                else
                {
                    SumRowNeighbourhoods(Rows, Active, RowSums);
                }
            }
            // The row's vertices are staged and appended together.
            const size_t RowStart = Out.Positions.size();
            int32 RowCount = 0;
            for (; Active != 0; Active &= Active - 1)
            {
                const int32 X = __builtin_ctzll(Active) - 1;
                const uint32 Mask = uint32(Face[X + 1]) | (uint32(Face[X + 2]) << 1);
                const int32 Base = MeshBlockIndex(X, Y, Z);
                // The eight corner densities, two along x at a time, widened side by side; their
                // gradient and sum come out of whole-number products and sums.
                alignas(16) int32 Dc[8];
                __m128i Corners16;
                alignas(16) int32 GradientAndSum[4];
                {
                    const int8* P = D + Base;
                    const auto Pair = [](const int8* At) {
                        uint16 Two;
                        std::memcpy(&Two, At, 2);
                        return uint64(Two);
                    };
                    const uint64 Eight = Pair(P) | (Pair(P + Side) << 16) | (Pair(P + Plane) << 32) |
                                         (Pair(P + Plane + Side) << 48);
                    const __m128i Bytes = _mm_cvtsi64_si128(int64(Eight));
                    Corners16 = _mm_srai_epi16(_mm_unpacklo_epi8(Bytes, Bytes), 8);
                    _mm_store_si128(reinterpret_cast<__m128i*>(Dc), _mm_srai_epi32(_mm_unpacklo_epi16(Corners16, Corners16), 16));
                    _mm_store_si128(reinterpret_cast<__m128i*>(Dc + 4), _mm_srai_epi32(_mm_unpackhi_epi16(Corners16, Corners16), 16));
                    const __m128i Gx = _mm_madd_epi16(Corners16, _mm_setr_epi16(-1, 1, -1, 1, -1, 1, -1, 1));
                    const __m128i Gy = _mm_madd_epi16(Corners16, _mm_setr_epi16(-1, -1, 1, 1, -1, -1, 1, 1));
                    const __m128i Gz = _mm_madd_epi16(Corners16, _mm_setr_epi16(-1, -1, -1, -1, 1, 1, 1, 1));
                    const __m128i Ones = _mm_madd_epi16(Corners16, _mm_set1_epi16(1));
                    const __m128i XY = _mm_add_epi32(_mm_unpacklo_epi32(Gx, Gy), _mm_unpackhi_epi32(Gx, Gy));
                    const __m128i ZS = _mm_add_epi32(_mm_unpacklo_epi32(Gz, Ones), _mm_unpackhi_epi32(Gz, Ones));
                    _mm_store_si128(reinterpret_cast<__m128i*>(GradientAndSum),
                                    _mm_add_epi32(_mm_unpacklo_epi64(XY, ZS), _mm_unpackhi_epi64(XY, ZS)));
                }

                // Position: mean of the surface crossings on the cell's edges. The crossing of every
                // edge is divided out at once (four edges a lane, the edges along X, then Y, then
                // Z); the crossed ones are then summed in edge order. On a crossed edge one corner
                // is solid and the other not, so the two densities differ by a whole unit or more.
                alignas(16) float EdgeT[12];
                {
                    const __m128 F0123 = _mm_cvtepi32_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(Dc)));
                    const __m128 F4567 = _mm_cvtepi32_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(Dc + 4)));
                    const __m128 Zero = _mm_setzero_ps();
                    const __m128 One = _mm_set1_ps(1.f);
                    const auto Crossing = [&](__m128 A, __m128 B) {
                        return _mm_min_ps(_mm_max_ps(_mm_div_ps(A, _mm_sub_ps(A, B)), Zero), One);
                    };
                    _mm_store_ps(EdgeT, Crossing(_mm_shuffle_ps(F0123, F4567, _MM_SHUFFLE(2, 0, 2, 0)),
                                                 _mm_shuffle_ps(F0123, F4567, _MM_SHUFFLE(3, 1, 3, 1))));
                    _mm_store_ps(EdgeT + 4, Crossing(_mm_shuffle_ps(F0123, F4567, _MM_SHUFFLE(1, 0, 1, 0)),
                                                     _mm_shuffle_ps(F0123, F4567, _MM_SHUFFLE(3, 2, 3, 2))));
                    _mm_store_ps(EdgeT + 8, Crossing(F0123, F4567));
                }
                // The crossed fractions of each axis summed in double precision: a fraction is 0
                // or at least 1/256 (the densities are whole numbers of at most 255 apart), so
                // its bits reach no lower than 2^-32, and twelve of them plus whole numbers
                // below 16 fit a double's 53 bits. Every sum is exact and its order free.
                const FCrossedEdges& Crossed = Tables.Crossed[Mask];
                const int32 NumCrossings = Crossed.Count;
                double Sum[3];
                for (int32 Axis = 0; Axis < 3; ++Axis)
                {
                    const __m128 T = _mm_and_ps(_mm_load_ps(EdgeT + 4 * Axis),
                                                _mm_load_ps(reinterpret_cast<const float*>(Tables.LaneMask[Crossed.AlongAxis[Axis]])));
                    const __m128d Pairs = _mm_add_pd(_mm_cvtps_pd(T), _mm_cvtps_pd(_mm_movehl_ps(T, T)));
                    Sum[Axis] = _mm_cvtsd_f64(_mm_add_sd(Pairs, _mm_unpackhi_pd(Pairs, Pairs))) + double(Crossed.AtOne[Axis]);
                }
                const FVector Position((Sum[0] / NumCrossings + X) * 25.0, (Sum[1] / NumCrossings + Y) * 25.0,
                                       (Sum[2] / NumCrossings + Z) * 25.0);

                // Normal: the density gradient across the cell, pointing out of the ground.
                const double Gx = double(GradientAndSum[0]);
                const double Gy = double(GradientAndSum[1]);
                const double Gz = double(GradientAndSum[2]);
                FVector Normal(0.0, 0.0, 1.0);
                const double LenSq = Gx * Gx + Gy * Gy + Gz * Gz;
                if (LenSq >= 1e-8)
                {
                    if (LenSq == 1.0)
                    {
                        Normal = FVector(-Gx, -Gy, -Gz);
                    }
                    else
                    {
                        const double Inv = 1.0 / std::sqrt(LenSq);
                        Normal = FVector(-Gx * Inv, -Gy * Inv, -Gz * Inv);
                    }
                }

                // Neighbourhood: material weights and curvature over the 4 x 4 x 4 voxels around the
                // cell, summed for the whole row above.
                const int32 Cell = X + 1;
                const __m128 SlotSums = _mm_load_ps(RowSums.Slot[Cell]);
                float SlotWeight[4];
                _mm_storeu_ps(SlotWeight, SlotSums);
                const float TotalWeight = RowSums.Total[Cell];
                const float SurfaceWeight = RowSums.Surface[Cell];
                const int32 NeighbourSum = RowSums.Density[Cell];

                FColor Color(0, 0, 0, 0);
                uint8 Bytes[4] = {0, 0, 0, 0};
                if (TotalWeight > 0.f)
                {
                    // The four shares side by side: 255 x weight / W rounded half up (all of them
                    // 0 or more, so cutting off the fraction is the floor).
                    // Saturating packs clamp each share to 0 .. 255 as they narrow it to a byte.
                    const __m128i Rounded = _mm_cvttps_epi32(
                        _mm_add_ps(_mm_div_ps(_mm_mul_ps(_mm_set1_ps(255.f), SlotSums), _mm_set1_ps(TotalWeight)),
                                   _mm_set1_ps(0.5f)));
                    const __m128i Packed =
                        _mm_packus_epi16(_mm_packs_epi32(Rounded, _mm_setzero_si128()), _mm_setzero_si128());
                    const int32 ByteSum = _mm_cvtsi128_si32(_mm_sad_epu8(Packed, _mm_setzero_si128()));
                    const uint32 Four = uint32(_mm_cvtsi128_si32(Packed));
                    std::memcpy(Bytes, &Four, 4);
                    int32 Largest = 0;
                    for (int32 S = 1; S < 4; ++S)
                    {
                        Largest = SlotWeight[S] > SlotWeight[Largest] ? S : Largest;
                    }
                    Bytes[Largest] = uint8(std::clamp(int32(Bytes[Largest]) + 255 - ByteSum, 0, 255));
                }
                else
                {
                    int32 Densest = 0;
                    for (int32 K = 1; K < 8; ++K)
                    {
                        if (Dc[K] > Dc[Densest])
                        {
                            Densest = K;
                        }
                    }
                    const int32 Slot = Slots.SlotOf[M[Base + CornerOffset[Densest]]];
                    Bytes[Slot < 0 ? 0 : Slot] = 255;
                }
                Color.R = Bytes[0];
                Color.G = Bytes[1];
                Color.B = Bytes[2];
                Color.A = Bytes[3];

                const int32 CornerSum = GradientAndSum[3];
                const float Curvature =
                    std::clamp(float(CornerSum) / 128.f - float(NeighbourSum) / 1024.f, -1.f, 1.f);

                // Freshness, depth and wetness compare the ground with what the generator made.
                float Fresh = 0.f;
                float Depth = 0.f;
                float Wetness = 0.f;
                if (Gen)
                {
                    // Up to eight cells share a corner: its generated density is worked out once.
                    // Corner K = i + 2j + 4k lies in the row K / 2 of the cell row's four.
                    if (bChambers)
                    {
                        for (int32 K = 0; K < 8; ++K)
                        {
                            int16& Cached = GenRows[K >> 1][X + 1 + (K & 1)];
                            if (Cached == GenUnknown)
                            {
                                const int32 Lx = X + CornerI[K];
                                const int32 Ly = Y + CornerJ[K];
                                const int32 Gz = C.Z * 32 + Z + CornerK[K];
                                float G = (Surface[(Ly + 2) * Side + (Lx + 2)] - 25.f * float(Gz)) * 0.04f;
                                const FVector P(double(C.X * 32 + Lx) * 25.0, double(C.Y * 32 + Ly) * 25.0,
                                                double(Gz) * 25.0);
                                G = std::min(G, Gen->GetGroundChamberDistance(P, NearChambers.data(), int32(NearChambers.size())));
                                Cached = int16(std::clamp(RoundHalfUp(32.f * G), -127, 127));
                            }
                        }
                    }
                    // The eight differences side by side: the corners' pairs along x lie next to
                    // each other in their rows.
                    int32 Deviation;
                    {
                        const auto Pair = [&](int32 R) {
                            int32 Two;
                            std::memcpy(&Two, GenRows[R] + X + 1, 4);
                            return Two;
                        };
                        const __m128i Generated8 = _mm_setr_epi32(Pair(0), Pair(1), Pair(2), Pair(3));
                        const __m128i Actual8 = Corners16;
                        const __m128i Diff = _mm_sub_epi16(Generated8, Actual8);
                        __m128i Abs = _mm_max_epi16(Diff, _mm_sub_epi16(_mm_setzero_si128(), Diff));
                        Abs = _mm_max_epi16(Abs, _mm_srli_si128(Abs, 8));
                        Abs = _mm_max_epi16(Abs, _mm_srli_si128(Abs, 4));
                        Abs = _mm_max_epi16(Abs, _mm_srli_si128(Abs, 2));
                        Deviation = int32(int16(_mm_cvtsi128_si32(Abs)));
                    }
                    Fresh = Tables.Freshness[Deviation];

                    const float Vx = std::clamp(float(Position.X * 0.04), -2.f, 32.999f);
                    const float Vy = std::clamp(float(Position.Y * 0.04), -2.f, 32.999f);
                    const int32 X0 = FloorToInt(Vx);
                    const int32 Y0 = FloorToInt(Vy);
                    const int32 X1 = std::min(X0 + 1, 33);
                    const int32 Y1 = std::min(Y0 + 1, 33);
                    const float Tx = Vx - float(X0);
                    const float Ty = Vy - float(Y0);
                    const float S00 = Surface[(Y0 + 2) * Side + (X0 + 2)];
                    const float S10 = Surface[(Y0 + 2) * Side + (X1 + 2)];
                    const float S01 = Surface[(Y1 + 2) * Side + (X0 + 2)];
                    const float S11 = Surface[(Y1 + 2) * Side + (X1 + 2)];
                    const float H0 = S00 + (S10 - S00) * Tx;
                    const float H1 = S01 + (S11 - S01) * Tx;
                    const float Height = H0 + (H1 - H0) * Ty;
                    const double GlobalZ = double(C.Z) * 800.0 + Position.Z;
                    Depth = (Height - float(GlobalZ)) * 0.01f;

                    if (Fresh > 0.f && !Context.WetBands.empty())
                    {
                        WetVertex.push_back(int32(RowStart + RowCount));
                        WetPoint.push_back(FVector(double(C.X) * 800.0 + Position.X, double(C.Y) * 800.0 + Position.Y, GlobalZ));
                        WetDepth.push_back(Depth);
                    }
                }

                const float SurfaceShare = TotalWeight > 0.f ? SurfaceWeight / TotalWeight * (1.f - Fresh) : 0.f;
                CellVertex[size_t(CellIndex(X, Y, Z))] = int32(RowStart + RowCount);
                Staged.Positions[RowCount] = Position;
                Staged.Normals[RowCount] = Normal;
                Staged.Colors[RowCount] = Color;
                Staged.UV0[RowCount] = FVector2D(SurfaceShare, 0.0);
                Staged.UV1[RowCount] = FVector2D(Curvature, Fresh);
                Staged.UV2[RowCount] = FVector2D(std::clamp(Depth, 0.f, 5.f), Wetness);
                ++RowCount;
            }
            Staged.AppendTo(Out, RowCount);
        }
    }
    if (Out.Positions.empty())
    {
        return;
    }
    if (!WetVertex.empty())
    {
        Shift.resize(WetVertex.size());
        Gen->GetStrataShiftsM(WetPoint.data(), int32(WetPoint.size()), Shift.data());
        for (size_t I = 0; I < WetVertex.size(); ++I)
        {
            const float StrataDepth = Shift[I] + WetDepth[I];
            float Best = 0.f;
            for (const TPair<float, float>& Band : Context.WetBands)
            {
                const float Rise = SmoothStep(Clamp01((StrataDepth - (Band.first - 0.15f)) * 4.f));
                const float Fall = SmoothStep(Clamp01((StrataDepth - (Band.second - 0.1f)) * 4.f));
                Best = std::max(Best, (1.f - Fall) * Rise);
            }
            FVector2D& Channels = Out.UV2[WetVertex[I]];
            Channels.Y = Best * float(Out.UV1[WetVertex[I]].Y);
        }
    }

    // --- Faces ---
    // Each chunk emits the faces of the grid edges that start in its own 32^3 voxels; the edges
    // that reach its voxel 0 from -1 belong to the neighbour, so no face is emitted twice.
    // A row's triangles are staged and appended together: at most two for each of its 32 x 3 edges.
    int32 RowTriangles[32 * 3 * 6];
    int32 NumRowIndices = 0;
    auto Emit = [&](int32 N, int32 B, int32 Cc, int32 Dd, bool bSolid) {
        if (N < 0 || B < 0 || Cc < 0 || Dd < 0)
        {
            return;
        }
        int32* Tri = RowTriangles + NumRowIndices;
        Tri[0] = N;
        Tri[3] = N;
        if (bSolid)
        {
            Tri[1] = Cc;
            Tri[2] = B;
            Tri[4] = Dd;
            Tri[5] = Cc;
        }
        else
        {
            Tri[1] = B;
            Tri[2] = Cc;
            Tri[4] = Cc;
            Tri[5] = Dd;
        }
        NumRowIndices += 6;
    };
    for (int32 Z = 0; Z <= 31; ++Z)
    {
        for (int32 Y = 0; Y <= 31; ++Y)
        {
            if (RowsUniform(RowSolids, Y, Z, Y + 1, Z, Y, Z + 1, Y, Z))
            {
                continue;
            }
            NumRowIndices = 0;
            // Solidity of the row's 32 voxels and of their neighbours along each axis, a bit a voxel.
            const int8* Row = D + MeshBlockIndex(0, Y, Z);
            const auto SolidBits = [](const int8* At) {
                const __m128i Zero = _mm_setzero_si128();
                const uint32 Low = uint32(_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(At)), Zero)));
                const uint32 High =
                    uint32(_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(At + 16)), Zero)));
                return Low | (High << 16);
            };
            const uint32 Solid = SolidBits(Row);
            const uint32 CrossX = Solid ^ SolidBits(Row + 1);
            const uint32 CrossY = Solid ^ SolidBits(Row + Side);
            const uint32 CrossZ = Solid ^ SolidBits(Row + Plane);
            for (uint32 Crossing = CrossX | CrossY | CrossZ; Crossing != 0; Crossing &= Crossing - 1)
            {
                const int32 X = __builtin_ctz(Crossing);
                const bool bSolid = (Solid >> X) & 1;
                if ((CrossX >> X) & 1)
                {
                    Emit(VertexAt(X, Y - 1, Z - 1), VertexAt(X, Y, Z - 1),
                         VertexAt(X, Y, Z), VertexAt(X, Y - 1, Z), bSolid);
                }
                if ((CrossY >> X) & 1)
                {
                    Emit(VertexAt(X - 1, Y, Z - 1), VertexAt(X - 1, Y, Z),
                         VertexAt(X, Y, Z), VertexAt(X, Y, Z - 1), bSolid);
                }
                if ((CrossZ >> X) & 1)
                {
                    Emit(VertexAt(X - 1, Y - 1, Z), VertexAt(X, Y - 1, Z),
                         VertexAt(X, Y, Z), VertexAt(X - 1, Y, Z), bSolid);
                }
            }
            Out.Triangles.insert(Out.Triangles.end(), RowTriangles, RowTriangles + NumRowIndices);
        }
    }
}

void MeshChunkNarrow(const TArray<int8>& Density, const TArray<uint8>& Material, FZorvChunkMeshData& Out)
{
    TArray<int8> WideDensity(MeshBlockSize, int8(-127));
    TArray<uint8> WideMaterial(MeshBlockSize, uint8(0));
    if (int32(Density.size()) == NarrowMeshBlockSize && int32(Material.size()) == NarrowMeshBlockSize)
    {
        constexpr int32 N = NarrowMeshBlockSide;
        for (int32 Z = -2; Z <= 33; ++Z)
        {
            const int32 Sz = std::clamp(Z, -1, 32) + 1;
            for (int32 Y = -2; Y <= 33; ++Y)
            {
                const int32 Sy = std::clamp(Y, -1, 32) + 1;
                for (int32 X = -2; X <= 33; ++X)
                {
                    const int32 Src = (Sz * N + Sy) * N + (std::clamp(X, -1, 32) + 1);
                    const int32 Dst = MeshBlockIndex(X, Y, Z);
                    WideDensity[Dst] = Density[Src];
                    WideMaterial[Dst] = Material[Src];
                }
            }
        }
    }
    else
    {
        WideDensity.clear(); // the wrong size: MeshChunk leaves an empty mesh
    }
    const FZorvMeshContext Empty;
    MeshChunk(WideDensity, WideMaterial, Empty, Out);
}

void MeshWorldChunk(const FZorvVoxelWorld& World, const FZorvMeshContext& Context, TArray<int8>& Density,
                    TArray<uint8>& Material, FZorvChunkMeshData& Out)
{
    if (IsMeshBlockUniform(World, Context.ChunkCoord))
    {
        Out = FZorvChunkMeshData();
        return;
    }
    thread_local TArray<float> Surface;
    GatherBlockForMeshing(World, Context.ChunkCoord, Density, Material, Surface);
    if (Context.Generator != &World.Generator)
    {
        Surface.clear(); // another generator's table
    }
    MeshChunk(Density, Material, Context, Surface, Out);
}

bool IsMeshBlockUniform(const FZorvVoxelWorld& World, const FIntVector& ChunkCoord)
{
    // The block reaches two voxels into each neighbour: local 30..31 of the one below, 0..31 of
    // its own, 0..1 of the one above, on every axis.
    constexpr int32 Lo[3] = {FZorvVoxelChunk::Size - 2, 0, 0};
    constexpr int32 Hi[3] = {FZorvVoxelChunk::Size - 1, FZorvVoxelChunk::Size - 1, 1};
    const FZorvTerrainGenerator& Generator = World.Generator;
    EBlockFill Fill = EBlockFill::Mixed;
    for (int32 K = -1; K <= 1; ++K)
    {
        for (int32 J = -1; J <= 1; ++J)
        {
            for (int32 I = -1; I <= 1; ++I)
            {
                const FIntVector N(ChunkCoord.X + I, ChunkCoord.Y + J, ChunkCoord.Z + K);
                EBlockFill Part;
                if (const FZorvVoxelChunk* Stored = World.FindChunk(N))
                {
                    Part = ClassifyStoredPart(*Stored, Lo[I + 1], Hi[I + 1], Lo[J + 1], Hi[J + 1], Lo[K + 1], Hi[K + 1]);
                }
                else if (Generator.IsChunkAboveGround(N))
                {
                    Part = EBlockFill::Air;
                }
                else if (Generator.IsChunkBuriedSolid(N))
                {
                    Part = EBlockFill::Solid;
                }
                else
                {
                    return false;
                }
                if (Part == EBlockFill::Mixed || (Fill != EBlockFill::Mixed && Part != Fill))
                {
                    return false;
                }
                Fill = Part;
            }
        }
    }
    return true;
}
} // namespace ZorvTerrain
