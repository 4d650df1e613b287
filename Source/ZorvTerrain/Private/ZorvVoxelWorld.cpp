/*
 * Answers voxel queries and applies digging and building edits on a terrain that is mostly not
 * stored. A voxel is a signed density, solid above 0, plus a material byte. Reads look in the
 * chunk map first and fall back to the generator, so an untouched chunk costs no memory. An edit
 * goes through ApplyOp, which rounds it and picks a path; the volume path pulls chunks into the
 * map as it reaches them, rewrites their voxels and returns the litres moved and the chunks whose
 * meshes are now stale. Chunks in the map belong to the world, and callers get only raw pointers.
 */
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include "Engine/Core/Math/Math.h"
#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"
#include "ZorvTerrain/Private/ZorvValueNoise.h"
#include "ZorvTerrain/Private/ZorvVoxelChunk.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32 ChunkSize = FZorvVoxelChunk::Size;

// The solid fraction of a voxel of density D: nothing at -32 and below, half at 0, full at 32.
float FillFraction(int32 D) { return std::clamp(static_cast<float>(D) * (1.0f / 64.0f) + 0.5f, 0.0f, 1.0f); }

// A voxel is a cube with 25 cm sides, and 25 * 25 * 25 = 15,625 cubic cm.
constexpr float LitresPerVoxel = 15.625f;
} // namespace

// Generator is a reference into OwnedGenerator. Members are initialised in the order the class
// declares them, so OwnedGenerator has to be declared ahead of Generator there.
FZorvVoxelWorld::FZorvVoxelWorld(const FZorvTerrainConfig& InConfig, const TArray<FZorvVoxelMaterialInfo>& InPalette)
    : Config(InConfig), OwnedGenerator(std::make_unique<const FZorvTerrainGenerator>(InConfig)), Generator(*OwnedGenerator)
{
    // One entry for every value a material byte can take, so Palette can be indexed by a voxel's
    // material without a range check. Entries past the given palette keep their defaults, and
    // given entries past 256 are ignored.
    Palette.resize(256);
    const size_t NumGiven = std::min<size_t>(InPalette.size(), 256);
    for (size_t I = 0; I < NumGiven; ++I)
    {
        Palette[I] = InPalette[I];
    }
    // Entries 0 and 255 are reserved and set after the copy, so the caller's palette cannot rename
    // them. Entry 0 keeps its other given values, while 255 also has its hardness and colour
    // replaced.
    Palette[0].Id = FName("Air");
    FZorvVoxelMaterialInfo& Bedrock = Palette[255];
    Bedrock.Id = FName("Bedrock");
    Bedrock.Hardness = 1000.0f;
    Bedrock.Color = FColor(40, 38, 42, 255);
}

FZorvVoxelWorld::~FZorvVoxelWorld() = default;

// --- Voxels ---

void FZorvVoxelWorld::GetVoxel(int32 X, int32 Y, int32 Z, int8& OutDensity, uint8& OutMaterial) const
{
    const auto It = Chunks.find(FIntVector(FZorvVoxelChunk::ChunkOf(X), FZorvVoxelChunk::ChunkOf(Y), FZorvVoxelChunk::ChunkOf(Z)));
    if (It == Chunks.end())
    {
        // The generator answers directly and nothing is stored, so reading never grows the chunk
        // map.
        Generator.SampleVoxel(X, Y, Z, OutDensity, OutMaterial);
        return;
    }
    const int32 Index = FZorvVoxelChunk::LocalIndex(FZorvVoxelChunk::LocalOf(X), FZorvVoxelChunk::LocalOf(Y), FZorvVoxelChunk::LocalOf(Z));
    OutDensity = It->second->Density[Index];
    OutMaterial = It->second->Material[Index];
}

bool FZorvVoxelWorld::IsSolid(int32 X, int32 Y, int32 Z) const
{
    int8 Density = 0;
    uint8 Material = 0;
    GetVoxel(X, Y, Z, Density, Material);
    // Density 0 counts as empty; the same boundary is used by IsSolidThroughout and
    // FindSurfaceBelow.
    return Density > 0;
}

// Both corners are inclusive. The box is walked chunk by chunk so the map is searched once per
// chunk, not once per voxel as repeated IsSolid calls would do. An inverted box holds no voxels
// and gives true.
bool FZorvVoxelWorld::IsSolidThroughout(const FIntVector& MinVoxel, const FIntVector& MaxVoxel) const
{
    using Chunk = FZorvVoxelChunk;
    for (int32 CZ = Chunk::ChunkOf(MinVoxel.Z); CZ <= Chunk::ChunkOf(MaxVoxel.Z); ++CZ)
    {
        for (int32 CY = Chunk::ChunkOf(MinVoxel.Y); CY <= Chunk::ChunkOf(MaxVoxel.Y); ++CY)
        {
            for (int32 CX = Chunk::ChunkOf(MinVoxel.X); CX <= Chunk::ChunkOf(MaxVoxel.X); ++CX)
            {
                // The part of the box in this chunk.
                const FIntVector Lo(std::max(MinVoxel.X, CX * Chunk::Size), std::max(MinVoxel.Y, CY * Chunk::Size),
                                    std::max(MinVoxel.Z, CZ * Chunk::Size));
                const FIntVector Hi(std::min(MaxVoxel.X, CX * Chunk::Size + Chunk::Size - 1), std::min(MaxVoxel.Y, CY * Chunk::Size + Chunk::Size - 1),
                                    std::min(MaxVoxel.Z, CZ * Chunk::Size + Chunk::Size - 1));
                const FZorvVoxelChunk* Stored = FindChunk(FIntVector(CX, CY, CZ));
                for (int32 Z = Lo.Z; Z <= Hi.Z; ++Z)
                {
                    for (int32 Y = Lo.Y; Y <= Hi.Y; ++Y)
                    {
                        for (int32 X = Lo.X; X <= Hi.X; ++X)
                        {
                            int8 Density = 0;
                            uint8 Material = 0;
                            if (Stored)
                            {
                                Density = Stored->Density[Chunk::LocalIndex(Chunk::LocalOf(X), Chunk::LocalOf(Y), Chunk::LocalOf(Z))];
                            }
                            else
                            {
                                Generator.SampleVoxel(X, Y, Z, Density, Material);
                            }
                            // One voxel that is not solid settles the answer, so the rest of the
                            // box is not read.
                            if (Density <= 0)
                            {
                                return false;
                            }
                        }
                    }
                }
            }
        }
    }
    return true;
}

// Returns null for a chunk that is not stored, which does not mean it is empty: its voxels still
// come from the generator. The world keeps ownership of the chunk.
FZorvVoxelChunk* FZorvVoxelWorld::FindChunk(const FIntVector& ChunkCoord)
{
    const auto It = Chunks.find(ChunkCoord);
    return It == Chunks.end() ? nullptr : It->second.get();
}

const FZorvVoxelChunk* FZorvVoxelWorld::FindChunk(const FIntVector& ChunkCoord) const
{
    const auto It = Chunks.find(ChunkCoord);
    return It == Chunks.end() ? nullptr : It->second.get();
}

// The indexing inserts an empty slot when the coordinate is new, and the slot is then filled from
// the generator, so the first edit in a chunk starts from the same ground that reads were already
// seeing.
FZorvVoxelChunk* FZorvVoxelWorld::GetOrCreateChunk(const FIntVector& ChunkCoord)
{
    TUniquePtr<FZorvVoxelChunk>& Slot = Chunks[ChunkCoord];
    if (!Slot)
    {
        Slot = std::make_unique<FZorvVoxelChunk>(ChunkCoord);
        Generator.FillChunk(*Slot);
    }
    return Slot.get();
}

// Takes ownership of the chunk and files it under its own Coord, replacing whatever was stored
// there. A null chunk is ignored.
void FZorvVoxelWorld::InsertChunk(TUniquePtr<FZorvVoxelChunk> Chunk)
{
    if (!Chunk)
    {
        return;
    }
    // Copied because Chunk is null once it has been moved into the map.
    const FIntVector Coord = Chunk->Coord;
    TUniquePtr<FZorvVoxelChunk>& Slot = Chunks[Coord];
    // A modified chunk in, or one out: the saved index must hear of either.
    if (Chunk->bModified || (Slot && Slot->bModified))
    {
        NoteChunkEdited(Coord);
    }
    // This destroys any chunk previously held in the slot, so pointers to it from FindChunk or
    // GetOrCreateChunk dangle from here on. The bModified flags of both chunks therefore have to
    // be read before this line.
    Slot = std::move(Chunk);
    ++ChunkEpoch;
}

// --- Chunk lists ---

void FZorvVoxelWorld::CollectSiteChunks(TArray<FIntVector>& OutCoords) const
{
    // Appends to OutCoords without clearing it or looking for duplicates. Stored chunks are listed
    // even where the generator calls them uniform, since an edit may have dug a tunnel through
    // buried rock or built above the ground.
    const FZorvTerrainGenerator& Gen = Generator; // stays in a register through the loop's calls
    FIntVector Lo;
    FIntVector Hi;
    Gen.GetSiteChunkRange(Lo, Hi);
    for (int32 Z = Lo.Z; Z <= Hi.Z; ++Z)
    {
        for (int32 Y = Lo.Y; Y <= Hi.Y; ++Y)
        {
            for (int32 X = Lo.X; X <= Hi.X; ++X)
            {
                const FIntVector C(X, Y, Z);
                // Chunks the generator proves uniform are never stored: their voxels are answered
                // by the generator on demand, which keeps a fresh site at a few hundred chunks.
                if (Chunks.count(C) != 0 || (!Gen.IsChunkBuriedSolid(C) && !Gen.IsChunkAboveGround(C)))
                {
                    OutCoords.push_back(C);
                }
            }
        }
    }
}

// Lists the chunks whose meshes depend on any voxel of the inclusive box, neighbours included.
// Coordinates already in OutCoords are not added again, so several boxes can be gathered into one
// list.
void FZorvVoxelWorld::CollectChunksTouching(const FIntVector& MinVoxel, const FIntVector& MaxVoxel, TArray<FIntVector>& OutCoords) const
{
    // A chunk's mesh reads voxels 32c - 2 ... 32c + 33 on each axis.
    auto FirstChunk = [](int32 V) { return FZorvVoxelChunk::ChunkOf(V - 34); };
    auto LastChunk = [](int32 V) { return FZorvVoxelChunk::ChunkOf(V + 2); };
    // FirstChunk can start one chunk too low, and Sees drops it. Voxel 34 gives the range 0 to 1,
    // but chunk 0 reads only up to voxel 33, so just chunk 1 stays. Voxel 33 is read by both and
    // keeps both.
    auto Sees = [](int32 C, int32 Lo, int32 Hi) { return Hi >= ChunkSize * C - 2 && Lo <= ChunkSize * C + 33; };
    for (int32 Z = FirstChunk(MinVoxel.Z); Z <= LastChunk(MaxVoxel.Z); ++Z)
    {
        if (!Sees(Z, MinVoxel.Z, MaxVoxel.Z))
        {
            continue;
        }
        for (int32 Y = FirstChunk(MinVoxel.Y); Y <= LastChunk(MaxVoxel.Y); ++Y)
        {
            if (!Sees(Y, MinVoxel.Y, MaxVoxel.Y))
            {
                continue;
            }
            for (int32 X = FirstChunk(MinVoxel.X); X <= LastChunk(MaxVoxel.X); ++X)
            {
                if (!Sees(X, MinVoxel.X, MaxVoxel.X))
                {
                    continue;
                }
                const FIntVector C(X, Y, Z);
                // A linear search, so the cost grows with the length of the list.
                if (std::find(OutCoords.begin(), OutCoords.end(), C) == OutCoords.end())
                {
                    OutCoords.push_back(C);
                }
            }
        }
    }
}

// Gives the same set of chunks as CollectChunksTouching for one box, but as two inclusive corners
// instead of a list. For voxel 33 the corners are ChunkOf(31) = 0 and ChunkOf(35) = 1.
void FZorvVoxelWorld::ChunkBoxTouching(const FIntVector& MinVoxel, const FIntVector& MaxVoxel, FIntVector& OutMin, FIntVector& OutMax)
{
    // Chunk c is seen when Max >= 32c - 2 and Min <= 32c + 33: from the chunk of Min - 2 to
    // that of Max + 2.
    OutMin = FZorvVoxelChunk::ChunkOf(MinVoxel - FIntVector(2, 2, 2));
    OutMax = FZorvVoxelChunk::ChunkOf(MaxVoxel + FIntVector(2, 2, 2));
}

// Walks down one column from TopZ to BottomZ inclusive, looking for the first step from empty to
// solid. It returns false, leaving OutHeightCm untouched, when the start is already solid or no
// ground is met.
bool FZorvVoxelWorld::FindSurfaceBelow(int32 X, int32 Y, int32 TopZ, int32 BottomZ, float& OutHeightCm) const
{
    int8 Density = 0;
    uint8 Material = 0;
    GetVoxel(X, Y, TopZ, Density, Material);
    if (Density >= 1)
    {
        return false;
    }
    int32 Previous = Density;
    for (int32 Z = TopZ - 1; Z >= BottomZ; --Z)
    {
        GetVoxel(X, Y, Z, Density, Material);
        const int32 D = Density;
        if (D > 0)
        {
            // Interpolates to where the density crosses zero between this voxel and the one above.
            // With Z = 10, D = 64 and Previous = -64 the crossing is at 10.5 voxels, or 262.5 cm.
            // Previous is never above 0 here and D is at least 1, so the divisor is at least 1.
            OutHeightCm = (static_cast<float>(Z) + static_cast<float>(D) / static_cast<float>(D - Previous)) * 25.0f;
            return true;
        }
        Previous = D;
    }
    return false;
}

// Appends to OutCoords without clearing it, in whatever order the map is walked.
void FZorvVoxelWorld::GetModifiedChunkCoords(TArray<FIntVector>& OutCoords) const
{
    std::lock_guard<std::mutex> Guard(ChunksLock);
    for (const auto& [Coord, Chunk] : Chunks)
    {
        if (Chunk->bModified)
        {
            OutCoords.push_back(Coord);
        }
    }
}

int32 FZorvVoxelWorld::CountModifiedChunks() const
{
    int32 Count = 0;
    for (const auto& Entry : Chunks)
    {
        Count += Entry.second->bModified ? 1 : 0;
    }
    return Count;
}

FZorvVoxelStorage FZorvVoxelWorld::MeasureVoxelStorage() const
{
    FZorvVoxelStorage Storage;
    for (const auto& Entry : Chunks)
    {
        const FZorvVoxelChunk& Chunk = *Entry.second;
        const bool bDensity = Chunk.Density.IsCompact();
        const bool bMaterial = Chunk.Material.IsCompact();
        Storage.Chunks += 1;
        Storage.CompactDensity += bDensity ? 1 : 0;
        Storage.CompactMaterial += bMaterial ? 1 : 0;
        Storage.CompactBoth += bDensity && bMaterial ? 1 : 0;
        // Counts planes, not chunks: those that are not compact although they hold a single value.
        // One chunk can add 0, 1 or 2.
        Storage.FullUniformPlanes += (!bDensity && Chunk.Density.HoldsOneValue() ? 1 : 0) + (!bMaterial && Chunk.Material.HoldsOneValue() ? 1 : 0);
        Storage.BytesHeld += int64(Chunk.BytesHeld());
    }
    return Storage;
}

// --- Edits ---

FZorvOpResult FZorvVoxelWorld::ApplyOp(const FZorvOp& Op)
{
    // Every peer must start from the same centre, whatever rounding its caller's maths left.
    FZorvOp Rounded = Op;
    // Rounds to whole centimetres, with halves going up: 2.5 becomes 3 and -2.5 becomes -2.
    Rounded.Center = FVector(std::floor(Op.Center.X + 0.5), std::floor(Op.Center.Y + 0.5), std::floor(Op.Center.Z + 0.5));
    Rounded.HalfExtents = FVector(std::floor(Op.HalfExtents.X + 0.5), std::floor(Op.HalfExtents.Y + 0.5), std::floor(Op.HalfExtents.Z + 0.5));
    if (Rounded.Mode == EZorvOpMode::Smooth || Rounded.Mode == EZorvOpMode::Flatten)
    {
        return ApplyGroundwork(Rounded);
    }
    return ApplyVolumeOp(Rounded);
}

// Visits each voxel in a box around the shape, turns its signed distance from the surface into a
// target density, and moves the stored density towards that target by a limited step. Digging only
// lowers density and Add only raises it. Any mode other than Add digs.
FZorvOpResult FZorvVoxelWorld::ApplyVolumeOp(const FZorvOp& Op)
{
    FZorvOpResult Result;
    const bool bAdd = Op.Mode == EZorvOpMode::Add;
    const FZorvTerrainGenerator& Gen = Generator; // stays in a register through the voxel loop
    const EZorvOpShape Shape = Op.EffectiveShape();

    const float Angle = Op.YawRadians();
    const float S = std::sin(Angle);
    const float C = std::cos(Angle);
    // Half extents are at least 1 cm, which keeps the ellipsoid's divisions away from zero.
    const float HX = static_cast<float>(std::max(Op.HalfExtents.X, 1.0));
    const float HY = static_cast<float>(std::max(Op.HalfExtents.Y, 1.0));
    const float HZ = static_cast<float>(std::max(Op.HalfExtents.Z, 1.0));
    const float MinHalf = std::min({HX, HY, HZ});
    // The diagonal of the half extents bounds a box or ellipsoid at any yaw, so the search range
    // need not be rotated.
    const float Reach = Shape != EZorvOpShape::Sphere ? std::sqrt(HX * HX + HY * HY + HZ * HZ) : Op.Radius;
    // In voxels, as 0.04 is 1/25. A sphere of radius 100 cm without noise gives 4 + 2 = 6, so
    // around the origin each axis runs from -6 to 6.
    const float Margin = static_cast<float>(Op.NoiseCm) * 0.04f + Reach * 0.04f + 2.0f;

    const FVector& Center = Op.Center;
    const int32 X0 = static_cast<int32>(std::floor(Center.X * 0.04 - Margin));
    const int32 X1 = static_cast<int32>(std::ceil(Center.X * 0.04 + Margin));
    const int32 Y0 = static_cast<int32>(std::floor(Center.Y * 0.04 - Margin));
    const int32 Y1 = static_cast<int32>(std::ceil(Center.Y * 0.04 + Margin));
    const int32 Z0 = static_cast<int32>(std::floor(Center.Z * 0.04 - Margin));
    const int32 Z1 = static_cast<int32>(std::ceil(Center.Z * 0.04 + Margin));

    // Dig rates by material, worked out on first need.
    float Rates[256];
    // Rates starts uninitialised, so an entry may be read only after its flag here is set.
    bool bRateKnown[256] = {};
    // At least 1, so that even a very weak op makes progress on each application.
    const int32 AddStep = std::max(1, static_cast<int32>(std::floor(Op.Strength + 0.5f)));

    FZorvVoxelChunk* Chunk = nullptr;
    FIntVector ChunkCoord(0, 0, 0);
    bool bWrote = false;
    FIntVector ChangedMin(0, 0, 0);
    FIntVector ChangedMax(0, 0, 0);

    for (int32 Z = Z0; Z <= Z1; ++Z)
    {
        for (int32 Y = Y0; Y <= Y1; ++Y)
        {
            for (int32 X = X0; X <= X1; ++X)
            {
                if (!Gen.IsInsideClaim(X, Y, Z))
                {
                    continue;
                }
                // Subtracted in double and only then narrowed, so the offset stays precise far
                // from the origin.
                const float DX = static_cast<float>(25.0 * X - Center.X);
                const float DY = static_cast<float>(25.0 * Y - Center.Y);
                const float DZ = static_cast<float>(25.0 * Z - Center.Z);
                float Distance;
                if (Shape == EZorvOpShape::Box)
                {
                    // Turns the offset by minus the yaw into the box's own axes, so the tests
                    // below can treat the box as unrotated.
                    const float U = C * DX + S * DY;
                    const float V = C * DY - S * DX;
                    const float QX = std::abs(U) - HX;
                    const float QY = std::abs(V) - HY;
                    const float QZ = std::abs(DZ) - HZ;
                    const float OX = std::max(QX, 0.0f);
                    const float OY = std::max(QY, 0.0f);
                    const float OZ = std::max(QZ, 0.0f);
                    // The first term is the distance outside the box, the second the depth inside
                    // it, and at most one of them is nonzero. With half extents of 100, a point
                    // 130 along U gives 30, and the centre gives -100.
                    Distance = std::sqrt(OX * OX + OY * OY + OZ * OZ) + std::min(std::max({QX, QY, QZ}), 0.0f);
                }
                else if (Shape == EZorvOpShape::Ellipsoid)
                {
                    const float U = (C * DX + S * DY) / HX;
                    const float V = (C * DY - S * DX) / HY;
                    const float W = DZ / HZ;
                    // An approximation scaled by the shortest half extent. With half extents of
                    // 200, 100 and 100, a point 300 cm out on the long axis gives (1.5 - 1) * 100
                    // = 50, though it is 100 cm from the surface.
                    Distance = (std::sqrt(U * U + V * V + W * W) - 1.0f) * MinHalf;
                }
                else
                {
                    Distance = std::sqrt(DX * DX + DY * DY + DZ * DZ) - Op.Radius;
                }
                if (Op.NoiseCm > 0)
                {
                    // Noise is sampled at the voxel's world coordinates, not its offset from the
                    // centre, so the rough pattern does not travel with the op.
                    Distance += static_cast<float>(Op.NoiseCm) * ZorvTerrain::ValueNoise(X, Y, Z);
                }
                // More than 100 cm (four voxels) outside the shape the target density saturates
                // at the far end of the range, so neither mode can change the voxel: it is
                // skipped before its chunk is looked up, and an edit never creates a chunk it
                // cannot change.
                if (Distance > 100.0f)
                {
                    continue;
                }

                const FIntVector Coord(FZorvVoxelChunk::ChunkOf(X), FZorvVoxelChunk::ChunkOf(Y), FZorvVoxelChunk::ChunkOf(Z));
                // X varies fastest, so consecutive voxels mostly share a chunk and the map is
                // searched only when the coordinate changes.
                if (!Chunk || Coord != ChunkCoord)
                {
                    Chunk = GetOrCreateChunk(Coord);
                    ChunkCoord = Coord;
                }
                const int32 Index = FZorvVoxelChunk::LocalIndex(FZorvVoxelChunk::LocalOf(X), FZorvVoxelChunk::LocalOf(Y), FZorvVoxelChunk::LocalOf(Z));
                const int32 D0 = Chunk->Density[Index];
                // The material is read only for a voxel the edit may change: most voxels of the
                // box are skipped on their density alone.
                uint8 M0 = 0;
                int32 D1 = D0;
                uint8 M1 = 0;

                if (!bAdd)
                {
                    // Targets are never below -127, so there is nothing left to remove.
                    if (D0 <= -127)
                    {
                        continue;
                    }
                    // Maps about 100 cm either side of the surface onto the density range. On the
                    // surface the target is 0, 10 cm inside it is -13, and from 100 cm outside it
                    // is 127.
                    const int32 Target = std::clamp(static_cast<int32>(std::floor(1.28f * Distance + 0.5f)), -127, 127);
                    if (Target >= D0)
                    {
                        continue;
                    }
                    M0 = Chunk->Material[Index];
                    M1 = M0;
                    float Rate = 0.0f;
                    if (M0 != 255)
                    {
                        if (!bRateKnown[M0])
                        {
                            Rates[M0] = Op.RemovalRate(Palette[M0]);
                            bRateKnown[M0] = true;
                        }
                        Rate = Rates[M0];
                    }
                    if (M0 == 255 || Rate <= 0.0f)
                    {
                        // Only solid voxels report a block; material left in a voxel that is
                        // already empty does not count. With several blocking materials the last
                        // one visited is reported.
                        if (D0 > 0)
                        {
                            Result.bBlocked = true;
                            Result.BlockedMaterial = M0;
                        }
                        continue;
                    }
                    const int32 Step = std::max(1, static_cast<int32>(std::floor(Rate * Op.Strength + 0.5f)));
                    // Stops at the target, so repeated digs settle on the shape and do not cut
                    // past it.
                    D1 = std::max(D0 - Step, Target);
                    // Only the part of the change between densities 32 and -32 yields volume.
                    // Going from 100 to 70 gives 0 litres, while 32 to 0 gives half a voxel,
                    // 7.8125 litres. Because it is a difference of fractions, many small steps add
                    // up to the same total as one large one.
                    const float Litres = LitresPerVoxel * (FillFraction(D0) - FillFraction(D1));
                    if (Litres > 0.0f)
                    {
                        Result.LitresByMaterial.Add(M0, Litres);
                        Result.TotalLitres += Litres;
                    }
                }
                else
                {
                    // The digging formula with the sign turned round: positive inside the shape,
                    // negative outside.
                    const int32 Target = std::clamp(static_cast<int32>(std::floor(-1.28f * Distance + 0.5f)), -127, 127);
                    if (Target <= D0)
                    {
                        continue;
                    }
                    M0 = Chunk->Material[Index];
                    M1 = M0;
                    // Add does not build over another material's ground.
                    if (D0 > 0 && M0 != Op.FillMaterial && M0 != 0)
                    {
                        continue;
                    }
                    D1 = std::min(D0 + AddStep, Target);
                    const float Litres = LitresPerVoxel * (FillFraction(D1) - FillFraction(D0));
                    // A voxel that would exceed the budget is skipped, but the loop goes on, so
                    // later voxels with a smaller or zero volume can still be filled. A MaxLitres
                    // of 0 or less means no limit.
                    if (Op.MaxLitres > 0.0f && Result.TotalLitres + Litres > Op.MaxLitres)
                    {
                        continue;
                    }
                    // An empty voxel takes the fill material at once, even if its density stays at
                    // or below 0 after this step. Digging leaves the old material in place, so
                    // without this a refilled hole would show what was dug out.
                    if (D0 <= 0 || M0 == 0)
                    {
                        M1 = Op.FillMaterial;
                    }
                    if (Litres > 0.0f)
                    {
                        Result.LitresByMaterial.Add(Op.FillMaterial, Litres);
                        Result.TotalLitres += Litres;
                    }
                }

                // Every voxel that gets here changes density, since the target lies strictly
                // beyond D0 and the step is at least 1. D1 lies between D0 and a target clamped to
                // -127 to 127, so the cast to int8 loses nothing.
                Chunk->Density.Set(Index, static_cast<int8>(D1));
                if (M1 != M0)
                {
                    Chunk->Material.Set(Index, M1);
                }
                // Counts voxel writes, not ops: one op adds as many as the voxels it changes in
                // this chunk.
                Chunk->EditCount += 1;
                Chunk->bModified = true;
                NoteChunkEdited(ChunkCoord);
                if (!bWrote)
                {
                    bWrote = true;
                    ChangedMin = ChangedMax = FIntVector(X, Y, Z);
                }
                else
                {
                    ChangedMin = FIntVector(std::min(ChangedMin.X, X), std::min(ChangedMin.Y, Y), std::min(ChangedMin.Z, Z));
                    ChangedMax = FIntVector(std::max(ChangedMax.X, X), std::max(ChangedMax.Y, Y), std::max(ChangedMax.Z, Z));
                }
            }
        }
    }
    if (bWrote)
    {
        // Uses the bounds of the voxels actually written, not the search box, so an op that
        // changed little refreshes few meshes. If nothing was written, ChangedChunks stays empty.
        CollectChunksTouching(ChangedMin, ChangedMax, Result.ChangedChunks);
        Result.ChangedVoxelMin = ChangedMin;
        Result.ChangedVoxelMax = ChangedMax;
    }
    return Result;
}
