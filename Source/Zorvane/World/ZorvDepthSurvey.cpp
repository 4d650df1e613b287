/*
 * Records how high and how deep the ground has been worked, as a sorted grid of cells that each
 * hold the highest top and lowest bottom noted. NoteOp spreads an edit over the grid through
 * NoteColumn, and MarkBaseline copies the present bottoms for later comparison. Cell keys mean
 * something only together with CellSizeCm, so Coarsen and LoadBlob change cells, baseline and size
 * together.
 */
#include "Zorvane/World/ZorvDepthSurvey.h"

#include "ZorvTerrain/Public/ZorvOp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr char SurveyMagic[4] = {'Z', 'V', 'S', '1'};
// Version 2 added the baseline block: LoadBlob still takes version 1 and leaves the baseline empty
// for it.
constexpr uint32 SurveyVersion = 2;

template <typename T> void Put(TArray<uint8>& Out, T Value)
{
    const size_t At = Out.size();
    Out.resize(At + sizeof(T));
    std::memcpy(Out.data() + At, &Value, sizeof(T));
}

// Reads little-endian values off a byte array; a read past the end fails the whole blob.
struct FSurveyReader
{
    const TArray<uint8>& Bytes;
    size_t At = 0;
    bool bOk = true;

    template <typename T> T Get()
    {
        T Value{};
        // After the first failed read every later one returns zero and At stays put, so callers
        // can read several values and test bOk once.
        if (!bOk || At + sizeof(T) > Bytes.size())
        {
            bOk = false;
            return Value;
        }
        std::memcpy(&Value, Bytes.data() + At, sizeof(T));
        At += sizeof(T);
        return Value;
    }
};

int32 FloorDiv2(int32 Value)
{
    // Rounds down for negatives as well: -1 gives -1 and -3 gives -2. Plain division would turn -1
    // into 0 and merge cells from both sides of the origin.
    return Value >= 0 ? Value / 2 : -((-Value + 1) / 2);
}
} // namespace

std::pair<int32, int32> FZorvDepthSurvey::CellOf(double X, double Y) const
{
    // At least 1 cm, so a zero size can't divide by zero. Floor rather than a cast puts X -10 in
    // cell -1, not in cell 0, at a size of 100.
    const double Size = std::max(1.0, static_cast<double>(CellSizeCm));
    return {static_cast<int32>(std::floor(X / Size)), static_cast<int32>(std::floor(Y / Size))};
}

void FZorvDepthSurvey::NoteColumn(double X, double Y, float TopZ, float BottomZ)
{
    if (TopZ < BottomZ)
    {
        std::swap(TopZ, BottomZ);
    }
    const auto Key = CellOf(X, Y);
    auto Found = Cells.find(Key);
    if (Found == Cells.end())
    {
        Cells.emplace(Key, FCell{TopZ, BottomZ});
        return;
    }
    // A known cell only ever widens: noting a shallower column later changes nothing.
    Found->second.TopZ = std::max(Found->second.TopZ, TopZ);
    Found->second.BottomZ = std::min(Found->second.BottomZ, BottomZ);
}

void FZorvDepthSurvey::NoteOp(const FZorvVoxelWorld* World, const FZorvOp& Op)
{
    (void)World;
    // The edit's footprint: the sphere's radius, or a box's half extents.
    const double ReachX = Op.HalfExtents.X > 0.0 ? Op.HalfExtents.X : Op.Radius;
    // Each axis decides for itself: an extent of zero falls back on Radius.
    const double ReachY = Op.HalfExtents.Y > 0.0 ? Op.HalfExtents.Y : Op.Radius;
    const double ReachZ = Op.HalfExtents.Z > 0.0 ? Op.HalfExtents.Z : Op.Radius;
    const double Size = std::max(1.0, static_cast<double>(CellSizeCm));
    for (double X = Op.Center.X - ReachX; X <= Op.Center.X + ReachX; X += Size)
    {
        for (double Y = Op.Center.Y - ReachY; Y <= Op.Center.Y + ReachY; Y += Size)
        {
            // Every sampled cell gets the edit's full height, so a sphere is noted as the box
            // around it.
            NoteColumn(X, Y, static_cast<float>(Op.Center.Z + ReachZ), static_cast<float>(Op.Center.Z - ReachZ));
        }
    }
}

void FZorvDepthSurvey::RebuildFromWorld(const FZorvVoxelWorld* World)
{
    (void)World;
    Cells.clear();
    Baseline.clear();
}

void FZorvDepthSurvey::MarkBaseline()
{
    // Replaces the earlier baseline entirely. Cells first noted after this call have no entry in
    // it.
    Baseline.clear();
    for (const auto& [Key, Cell] : Cells)
    {
        Baseline.emplace(Key, Cell.BottomZ);
    }
}

void FZorvDepthSurvey::Coarsen(int32 MaxCells)
{
    if (MaxCells < 1)
    {
        return;
    }
    while (NumCells() > MaxCells)
    {
        TSortedMap<std::pair<int32, int32>, FCell> Merged;
        for (const auto& [Key, Cell] : Cells)
        {
            // Four neighbouring cells share a parent: (2, -1) and (3, -2) both go to (1, -1). The
            // parent keeps the highest top and lowest bottom, so no recorded depth is lost, only
            // its position gets coarser.
            const std::pair<int32, int32> Parent{FloorDiv2(Key.first), FloorDiv2(Key.second)};
            auto [It, bNew] = Merged.emplace(Parent, Cell);
            if (!bNew)
            {
                It->second.TopZ = std::max(It->second.TopZ, Cell.TopZ);
                It->second.BottomZ = std::min(It->second.BottomZ, Cell.BottomZ);
            }
        }
        TSortedMap<std::pair<int32, int32>, float> MergedBase;
        for (const auto& [Key, Bottom] : Baseline)
        {
            const std::pair<int32, int32> Parent{FloorDiv2(Key.first), FloorDiv2(Key.second)};
            auto [It, bNew] = MergedBase.emplace(Parent, Bottom);
            if (!bNew)
            {
                It->second = std::min(It->second, Bottom);
            }
        }
        // Blocks on either side of the origin never share a parent: once merging stops
        // shrinking the survey (a cap of one cell over such ground), it is as coarse as it gets.
        const bool bShrank = Merged.size() < Cells.size();
        Cells = std::move(Merged);
        Baseline = std::move(MergedBase);
        // Halved keys need a doubled size to cover the same ground, so this also runs on the last
        // pass that merged nothing.
        CellSizeCm *= 2.f;
        if (!bShrank)
        {
            break;
        }
    }
}

void FZorvDepthSurvey::SaveBlob(TArray<uint8>& OutBytes) const
{
    // Appends to OutBytes without clearing it, whereas LoadBlob expects the magic at the very
    // start. Two cells and one baseline entry take 16 + 32 + 4 + 12 = 64 bytes.
    OutBytes.insert(OutBytes.end(), std::begin(SurveyMagic), std::end(SurveyMagic));
    Put<uint32>(OutBytes, SurveyVersion);
    Put<float>(OutBytes, CellSizeCm);
    Put<uint32>(OutBytes, static_cast<uint32>(Cells.size()));
    for (const auto& [Key, Cell] : Cells)
    {
        Put<int32>(OutBytes, Key.first);
        Put<int32>(OutBytes, Key.second);
        Put<float>(OutBytes, Cell.TopZ);
        Put<float>(OutBytes, Cell.BottomZ);
    }
    Put<uint32>(OutBytes, static_cast<uint32>(Baseline.size()));
    for (const auto& [Key, Bottom] : Baseline)
    {
        Put<int32>(OutBytes, Key.first);
        Put<int32>(OutBytes, Key.second);
        Put<float>(OutBytes, Bottom);
    }
}

bool FZorvDepthSurvey::LoadBlob(const TArray<uint8>& Bytes)
{
    // Eight bytes hold the magic and the version, so both can be read before anything else is
    // checked.
    if (Bytes.size() < 8 || std::memcmp(Bytes.data(), SurveyMagic, 4) != 0)
    {
        return false;
    }
    FSurveyReader Reader{Bytes, 4};
    const uint32 Version = Reader.Get<uint32>();
    if (Version < 1 || Version > SurveyVersion)
    {
        return false;
    }
    // Tested below as !(Size > 0), which turns away NaN along with zero and negative sizes.
    const float Size = Reader.Get<float>();
    const uint32 Count = Reader.Get<uint32>();
    // Each cell takes 16 bytes: a count the blob cannot hold is a broken blob, not an allocation.
    if (!Reader.bOk || !(Size > 0.f) || Count > (Bytes.size() - Reader.At) / 16)
    {
        return false;
    }
    TSortedMap<std::pair<int32, int32>, FCell> NewCells;
    for (uint32 Index = 0; Index < Count; ++Index)
    {
        const int32 X = Reader.Get<int32>();
        const int32 Y = Reader.Get<int32>();
        const float Top = Reader.Get<float>();
        const float Bottom = Reader.Get<float>();
        // If a key occurs twice, the later entry wins.
        NewCells[{X, Y}] = FCell{Top, Bottom};
    }
    TSortedMap<std::pair<int32, int32>, float> NewBaseline;
    if (Version >= 2)
    {
        const uint32 BaseCount = Reader.Get<uint32>();
        // A baseline entry takes 12 bytes, two keys and a float. The subtraction can't wrap,
        // because At never passes the end of the blob.
        if (!Reader.bOk || BaseCount > (Bytes.size() - Reader.At) / 12)
        {
            return false;
        }
        for (uint32 Index = 0; Index < BaseCount; ++Index)
        {
            const int32 X = Reader.Get<int32>();
            const int32 Y = Reader.Get<int32>();
            NewBaseline[{X, Y}] = Reader.Get<float>();
        }
    }
    if (!Reader.bOk)
    {
        return false;
    }
    // Members change only here, after every read has succeeded, so a rejected blob leaves the
    // present survey as it was.
    CellSizeCm = Size;
    Cells = std::move(NewCells);
    Baseline = std::move(NewBaseline);
    return true;
}
