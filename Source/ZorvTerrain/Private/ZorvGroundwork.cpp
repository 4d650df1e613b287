/*
 * Turns one Smooth or Flatten op into voxel edits. The constructor derives the patch box and the
 * soft edge; Run then reads a snapshot, collects cut and fill proposals, scales each list by a
 * blend factor so that fills do not exceed cuts, and only then writes. Proposals read voxels from
 * the snapshot alone, so an earlier proposal cannot affect a later one. Volumes are measured with
 * the same rounding that the writes use, which keeps the reported litres in step with the voxels.
 */
#include "ZorvTerrain/Private/ZorvGroundwork.h"

#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"
#include "ZorvTerrain/Private/ZorvVoxelChunk.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include <algorithm>
#include <cmath>

namespace
{
// Voxels are 25 cm a side, and 25 x 25 x 25 is 15,625 cubic centimetres.
constexpr float LitresPerVoxel = 15.625f;

// Share of a voxel that counts as filled: density 0 is half full, 32 and above is full, -32 and
// below is empty. A change from 100 to 40 therefore moves no litres.
inline float Fill(int32 D) { return std::clamp(float(D) * (1.f / 64.f) + 0.5f, 0.f, 1.f); }

// Halves go up for negative values too: -2.5 becomes -2, where std::round would give -3.
inline float RoundHalfUp(float V) { return std::floor(V + 0.5f); }

} // namespace

// --- Shared steps ---

namespace ZorvTerrain
{
// Fits a least-squares plane through the points and returns the root mean square of the height
// differences from it. With no points it returns 0 and leaves OutMeanHeight as it was.
float FitPlane(const TArray<FVector>& Points, float& OutMeanHeight)
{
    const size_t N = Points.size();
    if (N == 0)
    {
        return 0.f;
    }
    double Mx = 0, My = 0, Mz = 0;
    for (const FVector& P : Points)
    {
        Mx += P.X;
        My += P.Y;
        Mz += P.Z;
    }
    Mx /= double(N);
    My /= double(N);
    Mz /= double(N);
    // Sums are taken about the mean, which removes the plane's offset from the equations and
    // leaves a 2 x 2 system for the two slopes.
    double Sxx = 0, Syy = 0, Sxy = 0, Sxz = 0, Syz = 0;
    for (const FVector& P : Points)
    {
        const double Dx = P.X - Mx, Dy = P.Y - My, Dz = P.Z - Mz;
        Sxx += Dx * Dx;
        Syy += Dy * Dy;
        Sxy += Dx * Dy;
        Sxz += Dx * Dz;
        Syz += Dy * Dz;
    }
    const double Det = Sxx * Syy - Sxy * Sxy;
    double Gx = 0, Gy = 0;
    // Points that share one line in plan, or fewer than three of them, give no unique slope. The
    // plane then stays level: two points at heights 0 and 2 return 1.
    if (Det > 1e-6)
    {
        Gx = (Sxz * Syy - Syz * Sxy) / Det;
        Gy = (Syz * Sxx - Sxz * Sxy) / Det;
    }
    double SumSq = 0;
    for (const FVector& P : Points)
    {
        const double R = (P.Z - Mz) - Gx * (P.X - Mx) - Gy * (P.Y - My);
        SumSq += R * R;
    }
    OutMeanHeight = float(Mz);
    return float(std::sqrt(SumSq / double(N)));
}

uint8 PickFillMaterial(const FZorvGroundBlock& Block, int32 X, int32 Y, int32 Z)
{
    uint8 Best = 0;
    int32 BestDensity = 0;
    for (int32 K = -1; K <= 1; ++K)
    {
        for (int32 J = -1; J <= 1; ++J)
        {
            for (int32 I = -1; I <= 1; ++I)
            {
                // At the rim of the block some neighbours have no entry in the arrays, so they
                // must be skipped before Index is used.
                if (!Block.Contains(X + I, Y + J, Z + K))
                {
                    continue;
                }
                const int32 Index = Block.Index(X + I, Y + J, Z + K);
                const int32 D = Block.Density[Index];
                const uint8 M = Block.Material[Index];
                // BestDensity starts at 0, so only solid voxels qualify. The strict comparison
                // makes the scan order part of the result: reordering the loops could pick another
                // material among equals.
                if (D > BestDensity && M != 0 && M != 255)
                {
                    BestDensity = D;
                    Best = M;
                }
            }
        }
    }
    return Best;
}

void ProposeGroundChange(const FZorvGroundBlock& Block, const FZorvTerrainGenerator& Generator, int32 X, int32 Y,
                         int32 Z, float WantedDensity, TArray<FZorvGroundChange>& Cuts,
                         TArray<FZorvGroundChange>& Fills)
{
    const int32 Index = Block.Index(X, Y, Z);
    const int32 D = Block.Density[Index];
    const uint8 M = Block.Material[Index];
    float A = WantedDensity - float(D);
    if (std::fabs(A) < 1.f || M == 255 || !Generator.IsInsideClaim(X, Y, Z))
    {
        return;
    }
    uint8 NewMaterial = M;
    // Only a voxel that is not yet solid needs a material from its neighbours; a solid one keeps
    // its own.
    if (A > 0.f && D <= 0)
    {
        NewMaterial = PickFillMaterial(Block, X, Y, Z);
        if (NewMaterial == 0)
        {
            // No ground beside it: the voxel may rise to the surface but not become solid.
            A = std::min(A, float(-D));
            // A voxel at -40 that wants 20 has its rise cut from 60 to 40 and ends at 0, which is
            // not solid. One already at 0 has no rise left and is dropped.
            if (A < 1.f)
            {
                return;
            }
        }
    }
    FZorvGroundChange Change;
    Change.X = X;
    Change.Y = Y;
    Change.Z = Z;
    Change.OldDensity = int8(D);
    Change.TargetDensity = float(D) + A;
    Change.OldMaterial = M;
    Change.NewMaterial = NewMaterial;
    (A > 0.f ? Fills : Cuts).push_back(Change);
}

int32 BlendedDensity(const FZorvGroundChange& Change, double Blend)
{
    const double Old = double(Change.OldDensity);
    // Truncation rounds the step towards the old density, so a blend never overshoots. From 10
    // towards -25.5 at blend 0.5 the step is -17.75, cut to -17, which gives -7.
    const double Step = std::trunc((double(Change.TargetDensity) - Old) * Blend);
    return int32(std::clamp(Old + Step, -127.0, 127.0));
}

double BlendVolume(const TArray<FZorvGroundChange>& List, double Blend, bool bCutList)
{
    double Litres = 0;
    for (const FZorvGroundChange& Change : List)
    {
        const float Before = Fill(Change.OldDensity);
        // Going through BlendedDensity counts the whole density steps that will be written, not
        // the ideal fractional ones.
        const float After = Fill(BlendedDensity(Change, Blend));
        Litres += LitresPerVoxel * double(bCutList ? Before - After : After - Before);
    }
    return Litres;
}

double BalanceBlend(const TArray<FZorvGroundChange>& List, double TargetLitres, bool bCutList)
{
    // A list that fits in full keeps its whole strength, and an empty list has nothing to scale.
    if (List.empty() || BlendVolume(List, 1.0, bCutList) <= TargetLitres)
    {
        return 1.0;
    }
    double Lo = 0.0, Hi = 1.0;
    // The volume never shrinks as the blend grows, so halving the interval closes in on the limit.
    // The fixed number of rounds leaves an interval of about 0.00000006.
    for (int32 I = 0; I < 24; ++I)
    {
        const double Mid = (Lo + Hi) * 0.5;
        if (BlendVolume(List, Mid, bCutList) > TargetLitres)
        {
            Hi = Mid;
        }
        else
        {
            Lo = Mid;
        }
    }
    // Lo is either 0 or a blend that was tested and fits, so the target is not exceeded; Hi is the
    // side that was too much.
    return Lo;
}

double ApplyGroundChange(FZorvVoxelWorld& World, const FZorvGroundChange& Change, double Blend, bool bCut,
                         FIntVector& BoundsMin, FIntVector& BoundsMax, bool& bAnyWritten)
{
    const int32 D1 = BlendedDensity(Change, Blend);
    // A step that truncates to nothing must return before the chunk lookup, or it would create a
    // chunk and count an edit for no change.
    if (D1 == Change.OldDensity)
    {
        return 0.0;
    }
    FZorvVoxelChunk* Chunk = World.GetOrCreateChunk(FIntVector(
        FZorvVoxelChunk::ChunkOf(Change.X), FZorvVoxelChunk::ChunkOf(Change.Y), FZorvVoxelChunk::ChunkOf(Change.Z)));
    const int32 Local = FZorvVoxelChunk::LocalIndex(FZorvVoxelChunk::LocalOf(Change.X),
                                                    FZorvVoxelChunk::LocalOf(Change.Y),
                                                    FZorvVoxelChunk::LocalOf(Change.Z));
    Chunk->Density.Set(Local, int8(D1));
    // Material changes only when a fill takes a voxel from not solid to solid. A cut leaves the
    // old material in place even when the density falls to 0 or below.
    if (!bCut && D1 > 0 && Change.OldDensity <= 0)
    {
        Chunk->Material.Set(Local, Change.NewMaterial);
    }
    Chunk->EditCount += 1;
    Chunk->bModified = true;
    World.NoteChunkEdited(Chunk->Coord);
    // The first write sets both corners. Widening from the caller's zero vectors would stretch the
    // box to the world origin.
    if (!bAnyWritten)
    {
        BoundsMin = BoundsMax = FIntVector(Change.X, Change.Y, Change.Z);
        bAnyWritten = true;
    }
    else
    {
        BoundsMin = FIntVector(std::min(BoundsMin.X, Change.X), std::min(BoundsMin.Y, Change.Y),
                               std::min(BoundsMin.Z, Change.Z));
        BoundsMax = FIntVector(std::max(BoundsMax.X, Change.X), std::max(BoundsMax.Y, Change.Y),
                               std::max(BoundsMax.Z, Change.Z));
    }
    if (!bCut)
    {
        return 0.0;
    }
    const double Litres = LitresPerVoxel * double(Fill(Change.OldDensity) - Fill(D1));
    return Litres > 0.0 ? Litres : 0.0;
}
} // namespace ZorvTerrain

// --- The op ---

FZorvGroundwork::FZorvGroundwork(FZorvVoxelWorld& InWorld, const FZorvOp& InOp) : World(InWorld), Op(InOp)
{
    bFlatten = Op.Mode == EZorvOpMode::Flatten;
    // 254 is the whole span from -127 to 127, so at that limit one op can take a voxel from one
    // end to the other.
    StrengthLimit = std::clamp(Op.Strength, 1.f, 254.f);
    Hx = std::max(float(Op.HalfExtents.X), 1.f);
    Hy = std::max(float(Op.HalfExtents.Y), 1.f);
    const bool bOutlined = Op.EffectiveShape() != EZorvOpShape::Sphere;
    SmallestHalf = bOutlined ? std::min(Hx, Hy) : std::max(Op.Radius, 1.f);
    // Half the diagonal covers an outlined shape at any yaw: half extents of 300 and 400 cm give a
    // reach of 500 cm.
    Reach = bOutlined ? std::sqrt(Hx * Hx + Hy * Hy) : std::max(Op.Radius, 1.f);
    // A vertical half extent under 1 cm counts as not given, and half the reach is used instead,
    // with 50 cm as the least.
    const float HalfRangeZ = Op.HalfExtents.Z >= 1.0 ? float(Op.HalfExtents.Z) : std::max(Reach / 2.f, 50.f);
    // Width of the soft edge inside the outline. The 25 cm minimum is one voxel and keeps the
    // division in ShapeWeight away from zero.
    Falloff = std::max(0.3f * SmallestHalf, 25.f);
    const float Angle = Op.YawRadians();
    YawSin = std::sin(Angle);
    YawCos = std::cos(Angle);

    // 0.04 is 1/25 and turns centimetres into voxel units.
    const float Cx = float(Op.Center.X) * 0.04f;
    const float Cy = float(Op.Center.Y) * 0.04f;
    const float Cz = float(Op.Center.Z) * 0.04f;
    const float R = Reach * 0.04f;
    const float V = HalfRangeZ * 0.04f;
    // Lower bounds round down and upper bounds round up so the patch holds the whole shape: a
    // centre at 100 cm with a reach of 60 cm spans 1.6 to 6.4 and gives voxels 1 to 7.
    PatchX0 = int32(std::floor(Cx - R));
    PatchX1 = int32(std::ceil(Cx + R));
    PatchY0 = int32(std::floor(Cy - R));
    PatchY1 = int32(std::ceil(Cy + R));
    PatchZ0 = int32(std::floor(Cz - V));
    PatchZ1 = int32(std::ceil(Cz + V));
}

// Strength of the op at a column: 0 on the outline and beyond, rising to 1 once the column lies
// Falloff or more inside. Height plays no part.
float FZorvGroundwork::ShapeWeight(int32 X, int32 Y) const
{
    const float Dx = 25.f * float(X) - float(Op.Center.X);
    const float Dy = 25.f * float(Y) - float(Op.Center.Y);
    // Turns the offset back by the yaw, so the outline can be tested along its own axes.
    const float U = YawCos * Dx + YawSin * Dy;
    const float V = YawCos * Dy - YawSin * Dx;
    float Distance;
    if (Op.Shape == EZorvOpShape::Box)
    {
        const float Qx = std::fabs(U) - Hx;
        const float Qy = std::fabs(V) - Hy;
        const float Ox = std::max(Qx, 0.f), Oy = std::max(Qy, 0.f);
        // Signed distance to the rectangle: the root is the distance when outside, and the second
        // term is the negative depth when inside.
        Distance = std::sqrt(Ox * Ox + Oy * Oy) + std::min(std::max(Qx, Qy), 0.f);
    }
    else if (Op.Shape == EZorvOpShape::Ellipsoid)
    {
        const float Ux = U / Hx, Vy = V / Hy;
        // Scaling by the smaller half extent turns the normalised radius into centimetres. This is
        // exact for a circle and an approximation for a stretched outline.
        Distance = (std::sqrt(Ux * Ux + Vy * Vy) - 1.f) * SmallestHalf;
    }
    else
    {
        Distance = std::sqrt(Dx * Dx + Dy * Dy) - Op.Radius;
    }
    const float T = std::clamp(-Distance / Falloff, 0.f, 1.f);
    // Smooth ramp with no kink at either end. With a Falloff of 60, a column 15 cm inside has T
    // 0.25 and a weight of about 0.16.
    return T * T * (3.f - 2.f * T);
}

void FZorvGroundwork::ReadBlock(int32 Margin, int32 MarginZ)
{
    Block.X0 = PatchX0 - Margin;
    Block.Y0 = PatchY0 - Margin;
    Block.Z0 = PatchZ0 - MarginZ;
    Block.NX = PatchX1 - PatchX0 + 1 + 2 * Margin;
    Block.NY = PatchY1 - PatchY0 + 1 + 2 * Margin;
    Block.NZ = PatchZ1 - PatchZ0 + 1 + 2 * MarginZ;
    const size_t Count = size_t(Block.NX) * Block.NY * Block.NZ;
    Block.Density.resize(Count);
    Block.Material.resize(Count);
    // The running index relies on X changing fastest, then Y, then Z, as in the block's Index.
    // Another loop order would put voxels in the wrong places.
    size_t I = 0;
    for (int32 Z = Block.Z0; Z < Block.Z0 + Block.NZ; ++Z)
    {
        for (int32 Y = Block.Y0; Y < Block.Y0 + Block.NY; ++Y)
        {
            for (int32 X = Block.X0; X < Block.X0 + Block.NX; ++X, ++I)
            {
                World.GetVoxel(X, Y, Z, Block.Density[I], Block.Material[I]);
            }
        }
    }
}

// A later call replaces the material of an earlier one. The mark is only a candidate, and Run
// decides whether it is reported.
void FZorvGroundwork::MarkBlocked(uint8 Material)
{
    bMarkedBlocked = true;
    MarkedMaterial = Material;
}

void FZorvGroundwork::ProposeFlatten()
{
    const FZorvTerrainGenerator& Generator = World.Generator;
    // Flatten's block reaches one layer above the patch, and that layer shows whether a column is
    // covered.
    const int32 TopZ = Block.TopZ();
    for (int32 Z = PatchZ0; Z <= PatchZ1; ++Z)
    {
        // Density of a level surface at the op's centre height: 1.28 units per centimetre is 32
        // per voxel. With the centre at 100 cm, Z 4 gets 0, Z 3 gets 32 and Z 5 gets -32.
        const float Pad = std::clamp(RoundHalfUp((float(Op.Center.Z) - 25.f * float(Z)) * 1.28f), -127.f, 127.f);
        for (int32 Y = PatchY0; Y <= PatchY1; ++Y)
        {
            for (int32 X = PatchX0; X <= PatchX1; ++X)
            {
                const float W = ShapeWeight(X, Y);
                const int32 Index = Block.Index(X, Y, Z);
                const int32 D = Block.Density[Index];
                uint8 M = Block.Material[Index];
                if (W == 0.f || M == 255)
                {
                    continue;
                }
                const float A = Pad - float(D);
                if (std::fabs(A) < 1.f)
                {
                    continue;
                }
                // Flatten never cuts under ground that covers the patch.
                if (A < 0.f && Block.Density[Block.Index(X, Y, TopZ)] > 0)
                {
                    continue;
                }
                if (A > 0.f && D <= 0)
                {
                    // A fill in a voxel that is not solid is rated by the material it would take
                    // on, not by what is there now.
                    M = ZorvTerrain::PickFillMaterial(Block, X, Y, Z);
                }
                const float Rate = M == 0 ? 1.f : Op.RemovalRate(World.Palette[M]);
                if (Rate < 0.05f)
                {
                    // A voxel that is not solid and would only be lowered meets no resistance, so
                    // it does not mark the op as blocked.
                    if (D > 0 || A > 0.f)
                    {
                        MarkBlocked(M);
                    }
                    continue;
                }
                // Rates above 1 give no extra strength, while a rate of 0.5 with a strength of 40
                // limits the change to 20 units.
                const float Limit = std::min(Rate, 1.f) * StrengthLimit;
                const float Wanted = float(D) + std::clamp(A * W, -Limit, Limit);
                ZorvTerrain::ProposeGroundChange(Block, Generator, X, Y, Z, Wanted, Cuts, Fills);
            }
        }
    }
}

// Finds one surface height per column, blurs those heights, and then slides each column's
// densities up or down by its balanced change. Heights are in voxel units, and columns without a
// usable surface take no part.
void FZorvGroundwork::ProposeSmooth()
{
    const FZorvTerrainGenerator& Generator = World.Generator;
    // The column grid is the block less its outermost ring of columns.
    const int32 GX0 = Block.X0 + 1, GY0 = Block.Y0 + 1;
    const int32 GNX = Block.NX - 2, GNY = Block.NY - 2;
    const int32 Bottom = Block.Z0, Top = Block.TopZ();
    const size_t NumColumns = size_t(GNX) * GNY;
    TArray<float> Height(NumColumns, 0.f);
    TArray<uint8> Valid(NumColumns, 0);
    auto Col = [&](int32 X, int32 Y) { return size_t(Y - GY0) * GNX + size_t(X - GX0); };
    auto Dens = [&](int32 X, int32 Y, int32 Z) { return int32(Block.Density[Block.Index(X, Y, Z)]); };

    for (int32 Y = GY0; Y < GY0 + GNY; ++Y)
    {
        for (int32 X = GX0; X < GX0 + GNX; ++X)
        {
            // Ground that is solid at the top of the block has its surface somewhere above, so the
            // column stays invalid.
            if (Dens(X, Y, Top) > 0)
            {
                continue;
            }
            for (int32 Z = Top - 1; Z >= Bottom + 1; --Z)
            {
                const int32 Di = Dens(X, Y, Z);
                if (Di <= 0)
                {
                    continue;
                }
                const int32 Above = Dens(X, Y, Z + 1);
                // Height where the density crosses zero between this voxel and the next one up: 30
                // below -10 puts it 0.75 of the way. Di is positive and Above is not, so the
                // divisor cannot be zero.
                const float H = float(Z) + float(Di) / float(Di - Above);
                if (H >= float(PatchZ0 - 1) && H <= float(PatchZ1 + 1))
                {
                    Height[Col(X, Y)] = H;
                    Valid[Col(X, Y)] = 1;
                }
                // The search ends at the first solid voxel even when its height was rejected, so a
                // cave floor further down is not taken for the surface.
                break;
            }
        }
    }

    TArray<float> Smoothed = Height;
    TArray<float> Next(NumColumns);
    // Each pass looks one column further, so three passes draw on heights up to three columns
    // outside the patch. The column grid extends four beyond it.
    for (int32 Pass = 0; Pass < 3; ++Pass)
    {
        // The copy carries invalid columns over unchanged, and reading from Smoothed while writing
        // to Next keeps the result independent of the visiting order.
        Next = Smoothed;
        for (int32 Y = GY0; Y < GY0 + GNY; ++Y)
        {
            for (int32 X = GX0; X < GX0 + GNX; ++X)
            {
                if (!Valid[Col(X, Y)])
                {
                    continue;
                }
                float Sum = 0.f, WeightSum = 0.f;
                for (int32 J = -1; J <= 1; ++J)
                {
                    for (int32 I = -1; I <= 1; ++I)
                    {
                        const int32 Nx = X + I, Ny = Y + J;
                        if (Nx < GX0 || Nx >= GX0 + GNX || Ny < GY0 || Ny >= GY0 + GNY || !Valid[Col(Nx, Ny)])
                        {
                            continue;
                        }
                        // The centre counts 4, sides 2 and corners 1. Missing neighbours are left
                        // out of both sums, and the centre alone keeps WeightSum at 4 or more.
                        const float W = (I == 0 && J == 0) ? 4.f : ((I == 0 || J == 0) ? 2.f : 1.f);
                        Sum += W * Smoothed[Col(Nx, Ny)];
                        WeightSum += W;
                    }
                }
                Next[Col(X, Y)] = Sum / WeightSum;
            }
        }
        std::swap(Smoothed, Next);
    }

    struct FMove
    {
        int32 X, Y;
        float H;
        float Weight;
        float Change;
    };
    TArray<FMove> Moves;
    double SumWeight = 0, SumChange = 0;
    for (int32 Y = PatchY0; Y <= PatchY1; ++Y)
    {
        for (int32 X = PatchX0; X <= PatchX1; ++X)
        {
            if (!Valid[Col(X, Y)])
            {
                continue;
            }
            const float W = ShapeWeight(X, Y);
            if (W <= 0.f)
            {
                continue;
            }
            const float H = Height[Col(X, Y)];
            const int32 Level = std::clamp(int32(std::floor(H)), Bottom, Top);
            const uint8 M = Block.Material[Block.Index(X, Y, Level)];
            const float Rate = M == 0 ? 1.f : Op.RemovalRate(World.Palette[M]);
            if (M == 255 || (M != 0 && Rate < 0.05f))
            {
                // Resistant ground counts as blocking only if the blur wanted to move it by more
                // than 0.04 voxel, which is 1 cm.
                if (std::fabs(Smoothed[Col(X, Y)] - H) > 0.04f)
                {
                    MarkBlocked(M);
                }
                continue;
            }
            const float Weight = std::min(Rate, 1.f) * W;
            const float Change = (Smoothed[Col(X, Y)] - H) * Weight;
            Moves.push_back({X, Y, H, Weight, Change});
            SumWeight += double(Weight);
            SumChange += double(Change);
        }
    }
    if (Moves.empty() || SumWeight <= 0.0)
    {
        return;
    }

    // Volume balance of the heights: the weighted changes add up to nothing.
    const double MeanChange = SumChange / SumWeight;
    // At 32 density units per voxel of height, a strength of 64 lets a column move by up to 2
    // voxels.
    const float MaxShift = StrengthLimit / 32.f;
    for (const FMove& Move : Moves)
    {
        if (Move.Weight <= 0.f)
        {
            continue;
        }
        // Takes the mean off in proportion to weight. Weights 1 and 0.5 with changes 0.3 and 0
        // have a mean of 0.2 and end at 0.1 and -0.1, which add up to nothing.
        float F = float(double(Move.Change) - MeanChange * double(Move.Weight));
        // Limiting single columns can upset that sum again, which is one reason why Run still
        // balances the litres.
        F = std::clamp(F, -MaxShift, MaxShift);
        if (std::fabs(F) < 1.f / 64.f)
        {
            continue;
        }
        // Covers the old and the moved surface with three voxels to spare on both sides, and stays
        // off the block's first and last layers.
        const int32 Z0 = std::max(int32(std::floor(Move.H - std::fabs(F))) - 3, Bottom + 1);
        const int32 Z1 = std::min(int32(std::ceil(Move.H + std::fabs(F))) + 3, Top - 1);
        for (int32 Z = Z0; Z <= Z1; ++Z)
        {
            // The new density at Z is the old one F lower down, so a positive F raises the ground.
            // With F 0.25, Z 10 reads from 9.75.
            const float P = std::clamp(float(Z) - F, float(Bottom), float(Top));
            // Stopping one below Top keeps the I + 1 lookup inside the block.
            const int32 I = std::min(int32(std::floor(P)), Top - 1);
            const float Di = float(Dens(Move.X, Move.Y, I));
            const float Shifted = Di + (P - float(I)) * (float(Dens(Move.X, Move.Y, I + 1)) - Di);
            if (std::fabs(Shifted - float(Dens(Move.X, Move.Y, Z))) < 1.f)
            {
                continue;
            }
            ZorvTerrain::ProposeGroundChange(Block, Generator, Move.X, Move.Y, Z, Shifted, Cuts, Fills);
        }
    }
}

FZorvOpResult FZorvGroundwork::Run()
{
    FZorvOpResult Result;
    if (bFlatten)
    {
        // One extra voxel all round serves the neighbour search for fill material and the check
        // for covering ground.
        ReadBlock(1, 1);
        ProposeFlatten();
    }
    else
    {
        // The wider margin feeds the blur, and one ring of columns is then dropped from its grid.
        ReadBlock(5, 4);
        ProposeSmooth();
    }

    double CutBlend = 1.0;
    if (!bFlatten)
    {
        const double FillAtOne = ZorvTerrain::BlendVolume(Fills, 1.0, false);
        // Smooth must not lose earth, so cuts larger than the fills are scaled down to match them.
        // Flatten keeps its cuts whole and returns the surplus as spoil.
        if (ZorvTerrain::BlendVolume(Cuts, 1.0, true) > FillAtOne)
        {
            CutBlend = ZorvTerrain::BalanceBlend(Cuts, FillAtOne, true);
        }
    }
    const double C = ZorvTerrain::BlendVolume(Cuts, CutBlend, true);
    // Fills are limited to what the scaled cuts really yield, so this has to come after CutBlend
    // is settled.
    const double FillBlend = ZorvTerrain::BalanceBlend(Fills, C, false);
    const double D = ZorvTerrain::BlendVolume(Fills, FillBlend, false);

    FIntVector BoundsMin(0, 0, 0), BoundsMax(0, 0, 0);
    bool bAnyWritten = false;
    FZorvLitresByMaterial CutTally;
    for (const FZorvGroundChange& Change : Cuts)
    {
        const double Litres = ZorvTerrain::ApplyGroundChange(World, Change, CutBlend, true, BoundsMin, BoundsMax,
                                                             bAnyWritten);
        if (Litres > 0.0)
        {
            CutTally.Add(Change.OldMaterial, Litres);
        }
    }
    for (const FZorvGroundChange& Change : Fills)
    {
        ZorvTerrain::ApplyGroundChange(World, Change, FillBlend, false, BoundsMin, BoundsMax, bAnyWritten);
    }

    Result.CutLitres = C;
    Result.FillLitres = D;
    if (bFlatten && C > D && C > 0.0)
    {
        // The excess cut comes back as spoil, shared out by what was cut.
        const double Share = (C - D) / C;
        // With 100 litres cut and 60 filled the share is 0.4, so a material that made up 50 litres
        // of the cut returns 20 as spoil.
        for (const FZorvLitresByMaterial::FEntry& Entry : CutTally)
        {
            const double Spoil = Share * Entry.second;
            if (Spoil > 1e-6)
            {
                Result.LitresByMaterial.Add(Entry.first, Spoil);
                Result.TotalLitres += Spoil;
            }
        }
    }
    // Blocking is reported only when practically nothing moved; a patch that gave way in part
    // counts as a success.
    if (bMarkedBlocked && C + D < 0.05)
    {
        Result.bBlocked = true;
        Result.BlockedMaterial = MarkedMaterial;
    }
    // Without a write the bounds are still the zero vectors and would name chunks at the origin as
    // changed.
    if (bAnyWritten)
    {
        World.CollectChunksTouching(BoundsMin, BoundsMax, Result.ChangedChunks);
        Result.ChangedVoxelMin = BoundsMin;
        Result.ChangedVoxelMax = BoundsMax;
    }
    return Result;
}
