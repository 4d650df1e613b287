/*
 * Keeps, per square of dug ground, how high the ground was generated and how far down and up the
 * digging reaches. UpdateForOp rescans the cells around one edit through ScanCell, while
 * RebuildFromWorld works the spans out from the stored chunks in parallel; both compare present
 * solidity with the generator's. The spans sit in Cells, and MarkBaseline copies their bottoms
 * into Baseline, which GetCells and SaveRecords later pair with them by key. Coarsen therefore has
 * to halve the keys of both maps along with CellCm. The scans compute keys for 50 cm cells, so
 * they belong before any coarsening.
 */
#include "Zorvane/Site/ZorvDepthSurvey.h"

#include "Engine/Core/Compression.h"
#include "Engine/Core/Tasks/ParallelFor.h"
#include "Engine/World/World.h"
#include "Zorvane/Site/ZorvSiteGround.h"
#include "ZorvTerrain/Public/ZorvGroundQueries.h"
#include "ZorvTerrain/Public/ZorvOp.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
constexpr char SurveyMagic[4] = {'Z', 'V', 'S', '1'};
constexpr int32 SurveyVersion = 2;
// Magic, version, cell size, raw size and compressed size, four bytes each. PackBlob writes them
// in that order and LoadBlob reads them at offsets 0, 4, 8, 12 and 16.
constexpr int32 HeaderBytes = 20;
// Two int32 key parts, then surface, bottom, top and baseline as floats.
constexpr int32 RecordBytes = 24;
// A version 1 record has no top, so its baseline sits at offset 16 instead of 20.
constexpr int32 RecordBytesV1 = 20;
// A record's baseline value when the cell has none.
constexpr float NoBaseline = FLT_MAX;
constexpr int32 ChunkVoxels = 32;


// Rounds towards minus infinity: -1 and -2 both give -1, and -3 gives -2. Plain division would
// send -1 to 0 and so put voxels from both sides of the origin into one cell.
int32 FloorDiv2(int32 Value) { return Value >= 0 ? Value / 2 : -((-Value + 1) / 2); }

template <typename T> void Put(TArray<uint8>& Out, T Value)
{
    const size_t At = Out.size();
    Out.resize(At + sizeof(T));
    std::memcpy(Out.data() + At, &Value, sizeof(T));
}

// Does no bounds check: the caller must already know that sizeof(T) bytes follow Data. Copying
// lets the value start at an unaligned address.
template <typename T> T Get(const uint8* Data)
{
    T Value;
    std::memcpy(&Value, Data, sizeof(T));
    return Value;
}

// Generated solid and not solid now. The column's surface is handed in, so the generator works
// out only the density.
bool IsDug(const FZorvVoxelWorld& World, int32 X, int32 Y, int32 Z, float SurfaceCm)
{
    if (World.IsSolid(X, Y, Z))
    {
        return false;
    }
    int8 Generated = 0;
    ZorvGroundQueries::SampleGeneratedDensities(World, X, Y, Z, 1, SurfaceCm, &Generated);
    // Above zero is solid, the same test that RebuildChunkColumn applies to stored densities.
    return Generated > 0;
}
} // namespace

// Works out the box of voxels the edit can reach, then visits every 2 x 2 cell that box overlaps.
// The box is generous; ScanCell decides what is really dug.
void FZorvDepthSurvey::UpdateForOp(const FZorvVoxelWorld* World, const FZorvOp& Op)
{
    if (!World)
    {
        return;
    }
    double Horizontal = Op.Radius;
    double Vertical = Op.Radius;
    if (Op.Shape != EZorvOpShape::Sphere)
    {
        // The half-diagonal of the footprint covers the shape however it is turned about the
        // vertical axis.
        Horizontal = std::sqrt(Op.HalfExtents.X * Op.HalfExtents.X + Op.HalfExtents.Y * Op.HalfExtents.Y);
        Vertical = Op.HalfExtents.Z;
    }
    // One voxel of margin plus the edit's noise. A sphere of radius 100 at X = 0 without noise
    // reaches 125 cm, which is voxels -5 to 5 and cells -3 to 2.
    Horizontal += 25.0 + Op.NoiseCm;
    Vertical += 25.0 + Op.NoiseCm;
    const int32 X0 = static_cast<int32>(std::floor((Op.Center.X - Horizontal) / 25.0));
    const int32 X1 = static_cast<int32>(std::ceil((Op.Center.X + Horizontal) / 25.0));
    const int32 Y0 = static_cast<int32>(std::floor((Op.Center.Y - Horizontal) / 25.0));
    const int32 Y1 = static_cast<int32>(std::ceil((Op.Center.Y + Horizontal) / 25.0));
    const int32 Z0 = static_cast<int32>(std::floor((Op.Center.Z - Vertical) / 25.0));
    const int32 Z1 = static_cast<int32>(std::ceil((Op.Center.Z + Vertical) / 25.0));
    for (int32 CY = FloorDiv2(Y0); CY <= FloorDiv2(Y1); ++CY)
    {
        for (int32 CX = FloorDiv2(X0); CX <= FloorDiv2(X1); ++CX)
        {
            const FCellKey Key(CX, CY);
            if (Op.Mode != EZorvOpMode::Subtract)
            {
                // A fill may have closed the bottom: rescan the cell from its old bottom up.
                if (const auto Found = Cells.find(Key); Found != Cells.end())
                {
                    // Undoes the bottom formula of ScanCell: -112.5 / 25 + 0.5 is -4, the lowest
                    // dug voxel.
                    const int32 Bottom = static_cast<int32>(std::floor(Found->second.BottomCm / 25.f + 0.5f));
                    // One voxel of slack on both sides. A fill that stays clear of the bottom
                    // cannot have raised it, so the deep rescan is skipped.
                    if (Bottom >= Z0 - 1 && Bottom <= Z1 + 1)
                    {
                        ScanCell(*World, Key, Bottom, static_cast<int32>(std::floor(Found->second.SurfaceCm / 25.f)) + 1, true);
                    }
                }
            }
            // Runs for fills too, after any replacing scan. It merges, so it can widen a span but
            // never shrink one.
            ScanCell(*World, Key, Z0, Z1, false);
        }
    }
}

// Searches each of the four columns from below for its lowest dug voxel and from above for its
// highest, so solid or open ground between the two makes no difference to the span. Heights are
// voxel layers, both ends included.
void FZorvDepthSurvey::ScanCell(const FZorvVoxelWorld& World, FCellKey Key, int32 LowZ, int32 HighZ, bool bReplace)
{
    int32 Lowest = INT_MAX;
    int32 Highest = INT_MIN;
    float Surface = -FLT_MAX;
    for (int32 Column = 0; Column < 4; ++Column)
    {
        // Bit 0 of Column steps X and bit 1 steps Y, giving (0,0), (1,0), (0,1) and (1,1).
        const int32 X = Key.first * 2 + (Column & 1);
        const int32 Y = Key.second * 2 + (Column >> 1);
        const float S = ZorvGroundQueries::GetSurfaceHeightAtColumn(World, X, Y);
        Surface = std::max(Surface, S);
        // Stops one layer above the column's generated surface: at 60 cm that is layer 3, even
        // when HighZ is larger.
        const int32 Top = std::min(static_cast<int32>(std::floor(S / 25.f)) + 1, HighZ);
        // Once a column has given a lowest voxel, the next ones need looking at only below it; the
        // downward search uses Highest in the same way.
        for (int32 Z = LowZ; Z <= Top && Z < Lowest; ++Z)
        {
            if (IsDug(World, X, Y, Z, S))
            {
                Lowest = Z;
                break;
            }
        }
        for (int32 Z = Top; Z >= LowZ && Z > Highest; --Z)
        {
            if (IsDug(World, X, Y, Z, S))
            {
                Highest = Z;
                break;
            }
        }
    }
    if (Lowest == INT_MAX)
    {
        // Finding nothing means the cell is undug only when the scan was meant to replace the
        // span. A merging scan saw just the edit's height range, so an older span outside it has
        // to stay.
        if (bReplace)
        {
            Cells.erase(Key);
        }
        return;
    }
    Highest = std::max(Highest, Lowest);
    // Voxel z is centred at z x 25 with its faces 12.5 cm away. Layers -4 to -1 give a bottom of
    // -112.5 and a top of -12.5.
    const float Bottom = (static_cast<float>(Lowest) - 0.5f) * 25.f;
    const float TopCm = static_cast<float>(Highest) * 25.f + 12.5f;
    // An existing entry keeps its SurfaceCm; both branches below write the bottom and top alone.
    auto [It, bNew] = Cells.try_emplace(Key, FZorvSurveySpan{Surface, Bottom, TopCm});
    if (bNew)
    {
        return;
    }
    if (bReplace)
    {
        It->second.BottomCm = Bottom;
        It->second.TopCm = TopCm;
    }
    else
    {
        It->second.BottomCm = std::min(It->second.BottomCm, Bottom);
        It->second.TopCm = std::max(It->second.TopCm, TopCm);
    }
}

namespace
{
constexpr int32 ColumnsPerChunk = ChunkVoxels * ChunkVoxels;
constexpr int32 CellsPerChunk = ColumnsPerChunk / 4;

// The dug cells of one column of stacked chunks (X and Y shared), keyed by their place in the
// chunk column's 16 x 16 cells. Cells never straddle two chunk columns, so columns rebuild on
// their own and their cells never meet.
struct FChunkColumnCells
{
    // Filled on demand by SurfaceAt; an entry holds no value until its bHasSurface flag is set.
    float Surface[ColumnsPerChunk];
    bool bHasSurface[ColumnsPerChunk] = {};
    FZorvSurveySpan Spans[CellsPerChunk];
    bool bFound[CellsPerChunk] = {};
};

// Stack and StackZ run in parallel: the densities of one stored chunk and its chunk Z. Densities
// are laid out X first, then Y, then Z, so a column's next layer lies 1024 entries on. Spans grow
// by minimum and maximum from chunk to chunk, which lets a hole run through several of them.
void RebuildChunkColumn(const FZorvVoxelWorld& World, int32 ChunkX, int32 ChunkY, const TArray<const int8*>& Stack, const TArray<int32>& StackZ,
                        FChunkColumnCells& Out)
{
    // Asks for a column's surface once and shares it between the chunks of the stack.
    const auto SurfaceAt = [&](int32 LX, int32 LY)
    {
        const int32 I = LY * ChunkVoxels + LX;
        if (!Out.bHasSurface[I])
        {
            Out.Surface[I] = ZorvGroundQueries::GetSurfaceHeightAtColumn(World, ChunkX * ChunkVoxels + LX, ChunkY * ChunkVoxels + LY);
            Out.bHasSurface[I] = true;
        }
        return Out.Surface[I];
    };
    int8 Generated[ChunkVoxels];
    for (size_t C = 0; C < Stack.size(); ++C)
    {
        const int8* Stored = Stack[C];
        const int32 Z0 = StackZ[C] * ChunkVoxels;
        // The lowest (first) and one past the highest (last) open layer of every column, read
        // layer by layer in memory order; 255 and 0 for a column with none.
        alignas(16) uint8 FirstOpen[ColumnsPerChunk];
        alignas(16) uint8 LastOpen[ColumnsPerChunk];
        std::memset(FirstOpen, 255, sizeof(FirstOpen));
        std::memset(LastOpen, 0, sizeof(LastOpen));
        // Sixteen columns at a time: a solid voxel's lane is all ones, so it never lowers the
        // first open layer and never raises the last.
        using FLanes = uint8 __attribute__((vector_size(16)));
        using FSignedLanes = int8 __attribute__((vector_size(16)));
        constexpr int32 NumLanes = 16;
        for (int32 LZ = 0; LZ < ChunkVoxels; ++LZ)
        {
            const int8* Layer = Stored + LZ * ColumnsPerChunk;
            // Layers run from 0 to 31, so even LZ + 1 fits a byte and never meets the 255 that
            // marks a column without an open layer.
            const FLanes Here = FLanes{} + uint8(LZ), Above = FLanes{} + uint8(LZ + 1);
            for (int32 I = 0; I < ColumnsPerChunk; I += NumLanes)
            {
                FSignedLanes Densities;
                std::memcpy(&Densities, Layer + I, sizeof(Densities));
                // A vector comparison sets a lane to all ones where it holds, here where the
                // density is above zero.
                const FLanes Solid = reinterpret_cast<FLanes>(Densities > FSignedLanes{});
                FLanes First, Last;
                std::memcpy(&First, FirstOpen + I, sizeof(First));
                std::memcpy(&Last, LastOpen + I, sizeof(Last));
                // In a solid lane these become 255 and 0, which lose the minimum and maximum
                // below. A column open at layers 3 to 5 ends with 3 and 6.
                const FLanes FirstHere = Here | Solid, LastHere = Above & ~Solid;
                First = First < FirstHere ? First : FirstHere;
                Last = Last > LastHere ? Last : LastHere;
                std::memcpy(FirstOpen + I, &First, sizeof(First));
                std::memcpy(LastOpen + I, &Last, sizeof(Last));
            }
        }
        // Cell by cell (2 x 2 columns, never split by a chunk edge).
        for (int32 Cell = 0; Cell < CellsPerChunk; ++Cell)
        {
            const int32 CellX = Cell % (ChunkVoxels / 2), CellY = Cell / (ChunkVoxels / 2);
            int32 Lowest = INT_MAX, Highest = INT_MIN;
            for (int32 Column = 0; Column < 4; ++Column)
            {
                const int32 LX = CellX * 2 + (Column & 1);
                const int32 LY = CellY * 2 + (Column >> 1);
                const int32 First = FirstOpen[LY * ChunkVoxels + LX];
                if (First == 255)
                {
                    continue;
                }
                const float S = SurfaceAt(LX, LY);
                // Turns "one past" back into a layer and cuts it at one layer above the surface,
                // counted from this chunk's floor. With the surface at 60 cm, a chunk starting at
                // voxel 32 gets 3 - 32 = -29 and the column is skipped.
                const int32 Last = std::min(int32(LastOpen[LY * ChunkVoxels + LX]) - 1, static_cast<int32>(std::floor(S / 25.f)) + 1 - Z0);
                if (Last < First)
                {
                    continue;
                }
                // Generates just the run between the two open ends, at most 32 values, so it fits
                // Generated. Generated[0] belongs to layer First, not to layer 0.
                ZorvGroundQueries::SampleGeneratedDensities(World, ChunkX * ChunkVoxels + LX, ChunkY * ChunkVoxels + LY, Z0 + First, Last - First + 1,
                                                            S, Generated);
                const int8* Run = Stored + LY * ChunkVoxels + LX;
                for (int32 LZ = First; LZ <= Last; ++LZ)
                {
                    // The run can hold solid voxels between its open ends and voxels that were
                    // generated empty, so both conditions are tested layer by layer.
                    if (Run[LZ * ColumnsPerChunk] <= 0 && Generated[LZ - First] > 0)
                    {
                        Lowest = std::min(Lowest, Z0 + LZ);
                        Highest = std::max(Highest, Z0 + LZ);
                    }
                }
            }
            if (Lowest == INT_MAX)
            {
                continue;
            }
            FZorvSurveySpan& Span = Out.Spans[Cell];
            if (!Out.bFound[Cell])
            {
                Out.bFound[Cell] = true;
                // Starts from values that any real height replaces in the minimum and maximum
                // steps.
                Span = FZorvSurveySpan{-FLT_MAX, FLT_MAX, -FLT_MAX};
                for (int32 Column = 0; Column < 4; ++Column)
                {
                    // The surface is taken over all four columns, including those without a dug
                    // voxel, as ScanCell does.
                    Span.SurfaceCm = std::max(Span.SurfaceCm, SurfaceAt(CellX * 2 + (Column & 1), CellY * 2 + (Column >> 1)));
                }
            }
            Span.BottomCm = std::min(Span.BottomCm, (static_cast<float>(Lowest) - 0.5f) * 25.f);
            Span.TopCm = std::max(Span.TopCm, static_cast<float>(Highest) * 25.f + 12.5f);
        }
    }
}
} // namespace

// Collects the stored chunks, groups them into chunk columns, rebuilds the columns in parallel and
// merges the results in key order. A null world leaves Cells empty.
void FZorvDepthSurvey::RebuildFromWorld(const FZorvVoxelWorld* World)
{
    Cells.clear();
    if (!World)
    {
        return;
    }
    TArray<FIntVector> Chunks;
    World->GetModifiedChunkCoords(Chunks);
    // Stored chunks grouped by chunk column; the columns' order is fixed by sorting, so the
    // result never depends on the world's walk or on which worker takes which column.
    struct FStacked
    {
        FIntVector Coord;
        // Read later by the workers, so the world's stored densities must stay in place and
        // unchanged until the ParallelFor is done.
        const int8* Stored;
    };
    TArray<FStacked> Stored;
    Stored.reserve(Chunks.size());
    for (const FIntVector& Chunk : Chunks)
    {
        if (const int8* Densities = ZorvGroundQueries::FindStoredDensities(*World, Chunk))
        {
            Stored.push_back({Chunk, Densities});
        }
    }
    std::sort(Stored.begin(), Stored.end(), [](const FStacked& A, const FStacked& B) {
        return A.Coord.X != B.Coord.X ? A.Coord.X < B.Coord.X : A.Coord.Y != B.Coord.Y ? A.Coord.Y < B.Coord.Y : A.Coord.Z < B.Coord.Z;
    });
    TArray<size_t> ColumnStarts;
    for (size_t I = 0; I < Stored.size(); ++I)
    {
        if (I == 0 || Stored[I].Coord.X != Stored[I - 1].Coord.X || Stored[I].Coord.Y != Stored[I - 1].Coord.Y)
        {
            ColumnStarts.push_back(I);
        }
    }
    ColumnStarts.push_back(Stored.size());
    const int32 NumColumns = static_cast<int32>(ColumnStarts.size()) - 1;
    // One result list per column, sized beforehand: a worker writes to its own list alone and
    // needs no lock.
    TArray<TArray<std::pair<FCellKey, FZorvSurveySpan>>> Found(size_t(std::max(NumColumns, 0)));
    ParallelFor(NumColumns, [&](int32 Column) {
        const size_t Begin = ColumnStarts[size_t(Column)], End = ColumnStarts[size_t(Column) + 1];
        TArray<const int8*> Stack;
        TArray<int32> StackZ;
        for (size_t I = Begin; I < End; ++I)
        {
            Stack.push_back(Stored[I].Stored);
            StackZ.push_back(Stored[I].Coord.Z);
        }
        const int32 ChunkX = Stored[Begin].Coord.X, ChunkY = Stored[Begin].Coord.Y;
        // This local hides the member of the same name; the workers leave the survey's map
        // untouched.
        auto Cells = std::make_unique<FChunkColumnCells>();
        RebuildChunkColumn(*World, ChunkX, ChunkY, Stack, StackZ, *Cells);
        TArray<std::pair<FCellKey, FZorvSurveySpan>>& Out = Found[size_t(Column)];
        for (int32 Cell = 0; Cell < CellsPerChunk; ++Cell)
        {
            if (Cells->bFound[Cell])
            {
                // Sixteen cells span a chunk edge. Chunk -1 with local cell 15 gives -16 + 15 =
                // -1, the key FloorDiv2 gives for voxels -1 and -2.
                Out.emplace_back(FCellKey(ChunkX * (ChunkVoxels / 2) + Cell % (ChunkVoxels / 2), ChunkY * (ChunkVoxels / 2) + Cell / (ChunkVoxels / 2)),
                                 Cells->Spans[Cell]);
            }
        }
    });
    // Every key belongs to one chunk column only: the merge is a plain sort.
    TArray<std::pair<FCellKey, FZorvSurveySpan>> Sorted;
    for (const auto& Column : Found)
    {
        Sorted.insert(Sorted.end(), Column.begin(), Column.end());
    }
    std::sort(Sorted.begin(), Sorted.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    for (const auto& [Key, Span] : Sorted)
    {
        // Keys arrive in ascending order, so the end is the right hint and no search is needed.
        Cells.emplace_hint(Cells.end(), Key, Span);
    }
}

// Replaces the old baseline completely. A cell first dug later has no entry, which GetCells reads
// as ground that was untouched at the start.
void FZorvDepthSurvey::MarkBaseline()
{
    Baseline.clear();
    for (const auto& [Key, Span] : Cells)
    {
        Baseline.emplace(Key, Span.BottomCm);
    }
}

void FZorvDepthSurvey::Coarsen(int32 MaxCells)
{
    if (MaxCells <= 0)
    {
        return;
    }
    // Keys halve towards minus infinity and end at -1 and 0 on each axis: fewer than four cells
    // can never be reached over ground on both sides of the origin.
    const int32 Budget = std::max(MaxCells, 4);
    while (NumCells() > Budget)
    {
        TSortedMap<FCellKey, FZorvSurveySpan> Merged;
        for (const auto& [Key, Span] : Cells)
        {
            // Four neighbouring cells fold into one; keys -2 and -1 both become -1. The merged
            // cell keeps the highest surface, the lowest bottom and the highest top.
            auto [It, bNew] = Merged.try_emplace(FCellKey(FloorDiv2(Key.first), FloorDiv2(Key.second)), Span);
            if (!bNew)
            {
                It->second.SurfaceCm = std::max(It->second.SurfaceCm, Span.SurfaceCm);
                It->second.BottomCm = std::min(It->second.BottomCm, Span.BottomCm);
                It->second.TopCm = std::max(It->second.TopCm, Span.TopCm);
            }
        }
        TSortedMap<FCellKey, float> MergedBase;
        for (const auto& [Key, Bottom] : Baseline)
        {
            // Folds the baseline by the same rule, or its keys would no longer match those of
            // Cells.
            auto [It, bNew] = MergedBase.try_emplace(FCellKey(FloorDiv2(Key.first), FloorDiv2(Key.second)), Bottom);
            if (!bNew)
            {
                It->second = std::min(It->second, Bottom);
            }
        }
        // Has to be compared before Merged is moved from.
        const bool bShrank = Merged.size() < Cells.size();
        Cells = std::move(Merged);
        Baseline = std::move(MergedBase);
        // The keys have been halved even in a round that merged nothing, so the cell size doubles
        // before the loop can end.
        CellCm *= 2.f;
        if (!bShrank)
        {
            break;
        }
    }
}

void FZorvDepthSurvey::GetCells(TArray<FZorvSurveyCell>& OutCells) const
{
    OutCells.clear();
    OutCells.reserve(Cells.size());
    for (const auto& [Key, Span] : Cells)
    {
        FZorvSurveyCell Cell;
        Cell.CellX = Key.first;
        Cell.CellY = Key.second;
        Cell.SurfaceCm = Span.SurfaceCm;
        Cell.BottomCm = Span.BottomCm;
        // A span whose top comes within 50 cm of the surface is drawn open to the surface. With
        // the surface at 60, a top of 12.5 becomes 60, while a top of -12.5 stays and leaves a
        // roof.
        Cell.DrawnTopCm = Span.TopCm >= Span.SurfaceCm - 50.f ? Span.SurfaceCm : std::max(Span.TopCm, Span.BottomCm);
        const auto Base = Baseline.find(Key);
        // The start bottom is never below the present one: a start of -200 filled back to -100
        // gives -100. Without a baseline it is the surface, so the whole depth counts as dug since
        // the mark.
        Cell.StartBottomCm = Base != Baseline.end() ? std::max(Span.BottomCm, Base->second) : Span.SurfaceCm;
        OutCells.push_back(Cell);
    }
}

void FZorvDepthSurvey::SaveBlob(TArray<uint8>& OutBytes) const
{
    TArray<uint8> Raw;
    SaveRecords(Raw);
    PackBlob(Raw, CellCm, OutBytes);
}

void FZorvDepthSurvey::SaveRecords(TArray<uint8>& OutRecords) const
{
    TArray<uint8>& Raw = OutRecords;
    Raw.clear();
    // The count plus the records: 2500 cells take 60004 bytes.
    Raw.reserve(4 + Cells.size() * RecordBytes);
    Put<int32>(Raw, static_cast<int32>(Cells.size()));
    // Both maps are sorted by the same key: one walk of the baseline beside the cells.
    auto Base = Baseline.begin();
    for (const auto& [Key, Span] : Cells)
    {
        // The baseline can hold keys whose cell a fill has removed; they are passed over and do
        // not reach the blob.
        while (Base != Baseline.end() && Base->first < Key)
        {
            ++Base;
        }
        const bool bHasBase = Base != Baseline.end() && Base->first == Key;
        Put<int32>(Raw, Key.first);
        Put<int32>(Raw, Key.second);
        Put<float>(Raw, Span.SurfaceCm);
        Put<float>(Raw, Span.BottomCm);
        Put<float>(Raw, Span.TopCm);
        Put<float>(Raw, bHasBase ? Base->second : NoBaseline);
    }
}

// Needs no survey, only the records and the cell size they were saved with. OutBytes is cleared
// first, so a failed compression leaves it empty.
void FZorvDepthSurvey::PackBlob(const TArray<uint8>& Raw, float CellCm, TArray<uint8>& OutBytes)
{
    OutBytes.clear();
    TArray<uint8> Compressed;
    if (!FCompression::CompressMemory(Compressed, Raw.data(), static_cast<int64>(Raw.size())) || Compressed.empty())
    {
        return;
    }
    OutBytes.reserve(HeaderBytes + Compressed.size());
    OutBytes.insert(OutBytes.end(), std::begin(SurveyMagic), std::end(SurveyMagic));
    Put<int32>(OutBytes, SurveyVersion);
    Put<float>(OutBytes, CellCm);
    Put<int32>(OutBytes, static_cast<int32>(Raw.size()));
    Put<int32>(OutBytes, static_cast<int32>(Compressed.size()));
    OutBytes.insert(OutBytes.end(), Compressed.begin(), Compressed.end());
}

// Clears both maps before anything is read, so every early return leaves the survey empty. CellCm
// changes only after all records are in.
bool FZorvDepthSurvey::LoadBlob(const TArray<uint8>& Bytes)
{
    Cells.clear();
    Baseline.clear();
    if (Bytes.size() < size_t(HeaderBytes) || std::memcmp(Bytes.data(), SurveyMagic, 4) != 0)
    {
        return false;
    }
    const int32 Version = Get<int32>(Bytes.data() + 4);
    const float Cell = Get<float>(Bytes.data() + 8);
    const int32 RawSize = Get<int32>(Bytes.data() + 12);
    const int32 CompSize = Get<int32>(Bytes.data() + 16);
    // Adding in int64 keeps a huge CompSize from wrapping past the length check, and !(Cell > 0)
    // also turns away NaN.
    if ((Version != 1 && Version != 2) || RawSize < 4 || RawSize > MaxRawBytes || CompSize < 1 ||
        static_cast<int64>(CompSize) + HeaderBytes > static_cast<int64>(Bytes.size()) || !(Cell > 0.f))
    {
        return false;
    }
    // Memory follows what the stream really holds, never the header's claim.
    TArray<uint8> Raw;
    if (!FCompression::UncompressBounded(Raw, Bytes.data() + HeaderBytes, CompSize, RawSize) || Raw.size() < 4)
    {
        return false;
    }
    const int32 Count = Get<int32>(Raw.data());
    // Being int64, this makes Count * Record below a 64-bit product that a large count cannot
    // overflow.
    const int64 Record = Version == 2 ? RecordBytes : RecordBytesV1;
    // The records have to fit both the size the header states and the bytes that were really
    // unpacked.
    if (Count < 0 || static_cast<int64>(RawSize) < 4 + Count * Record || static_cast<int64>(Raw.size()) < 4 + Count * Record)
    {
        return false;
    }
    const uint8* At = Raw.data() + 4;
    for (int32 Index = 0; Index < Count; ++Index, At += Record)
    {
        const FCellKey Key(Get<int32>(At), Get<int32>(At + 4));
        FZorvSurveySpan Span;
        Span.SurfaceCm = Get<float>(At + 8);
        Span.BottomCm = Get<float>(At + 12);
        // Without a stored top the span is taken as open up to the surface.
        Span.TopCm = Version == 2 ? Get<float>(At + 16) : Span.SurfaceCm;
        const float Base = Get<float>(At + (Version == 2 ? 20 : 16));
        // Should a key occur twice, the later record's span wins.
        Cells[Key] = Span;
        if (Base != NoBaseline)
        {
            Baseline[Key] = Base;
        }
    }
    CellCm = Cell;
    return true;
}

// Loads the blob into a temporary survey, so no live survey is touched. OutZeroCm is set before
// loading and OutCellCm starts at the default 50, so both hold values even when false is returned.
bool FZorvDepthSurvey::BuildDrawModel(const TArray<uint8>& Bytes, const UObject* WorldContext, TArray<FZorvSurveyCell>& OutCells,
                                      float& OutCellCm, float& OutZeroCm)
{
    OutCells.clear();
    const UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
    const IZorvSiteGround* Ground = IZorvSiteGround::Find(World);
    const float ZeroWorldZ = Ground ? Ground->GetSiteZeroZ() : 0.f;
    const AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    // Without a terrain actor the world height is used as it is; without a site ground, zero
    // stands in for it.
    OutZeroCm = Terrain ? static_cast<float>(Terrain->GetActorTransform().InverseTransformPosition(FVector(0, 0, ZeroWorldZ)).Z) : ZeroWorldZ;
    FZorvDepthSurvey Survey;
    OutCellCm = Survey.CellCm;
    if (!Survey.LoadBlob(Bytes))
    {
        return false;
    }
    Survey.GetCells(OutCells);
    OutCellCm = Survey.CellCm;
    return true;
}
