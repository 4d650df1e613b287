#include "ZorvGroundFixtures.h"

#include "ZorvTerrain/Private/ZorvGroundwork.h"
#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ZorvGroundFixtures;

// What groundwork must never do, whatever the tool: cut or measure ground under a roof, touch
// bedrock or ground outside the claim, make solid ground out of thin air; and what a capped
// fill must still do.

namespace
{
struct FVoxelBox
{
    FIntVector Lo, Hi; // inclusive
};

struct FVoxelState
{
    int8 Density = 0;
    uint8 Material = 0;
};

TArray<FVoxelState> Snapshot(const FZorvVoxelWorld& World, const FVoxelBox& Box)
{
    TArray<FVoxelState> Out;
    for (int32 Z = Box.Lo.Z; Z <= Box.Hi.Z; ++Z)
    {
        for (int32 Y = Box.Lo.Y; Y <= Box.Hi.Y; ++Y)
        {
            for (int32 X = Box.Lo.X; X <= Box.Hi.X; ++X)
            {
                FVoxelState S;
                World.GetVoxel(X, Y, Z, S.Density, S.Material);
                Out.push_back(S);
            }
        }
    }
    return Out;
}

// Calls Visit(x, y, z, before, after) for every voxel of the box.
template <typename FVisit>
void Compare(const FVoxelBox& Box, const TArray<FVoxelState>& Before, const TArray<FVoxelState>& After, FVisit Visit)
{
    size_t I = 0;
    for (int32 Z = Box.Lo.Z; Z <= Box.Hi.Z; ++Z)
    {
        for (int32 Y = Box.Lo.Y; Y <= Box.Hi.Y; ++Y)
        {
            for (int32 X = Box.Lo.X; X <= Box.Hi.X; ++X, ++I)
            {
                Visit(X, Y, Z, Before[I], After[I]);
            }
        }
    }
}

FZorvOp StrongBoxCut(const FVector& Center, const FVector& Half)
{
    FZorvOp Op = MakeToolDigOp(Center, 30, 400);
    Op.Shape = EZorvOpShape::Box;
    Op.HalfExtents = Half;
    Op.Strength = 254;
    Op.Tier = 9;
    return Op;
}

float Fill(int32 D) { return std::clamp(static_cast<float>(D) * (1.0f / 64.0f) + 0.5f, 0.0f, 1.0f); }
} // namespace

TEST(ZorvGroundworkProtection, GroundUnderARoofIsNeverCutOrMeasured)
{
    // A low tunnel 3.5 to 4 m down with a heap of earth on its floor: the tools are used in
    // the tunnel, where the sampled block reaches up into the roof.
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeFlatTestConfig());
    World->ApplyOp(StrongBoxCut(FVector(0, 0, -375), FVector(250, 250, 25)));
    World->ApplyOp(MakeAddSphere(FVector(0, 0, -400), 45, 1));
    World->ApplyOp(MakeAddSphere(FVector(60, -40, -400), 30, 1));
    const FVoxelBox Box{FIntVector(-12, -12, -22), FIntVector(12, 12, -10)};
    const TArray<FVoxelState> Before = Snapshot(*World, Box);

    for (const FZorvOp& Op : {MakeThumpOp(FVector(0, 0, -400), 75), MakeRakeOp(FVector(0, 0, -390))})
    {
        const FZorvOpResult R = World->ApplyOp(Op);
        EXPECT_EQ(R.CutLitres, 0.0) << int32(Op.Mode);
        EXPECT_EQ(R.FillLitres, 0.0) << int32(Op.Mode);
        EXPECT_TRUE(R.ChangedChunks.empty()) << int32(Op.Mode);
    }
    const TArray<FVoxelState> After = Snapshot(*World, Box);
    Compare(Box, Before, After, [](int32 X, int32 Y, int32 Z, const FVoxelState& A, const FVoxelState& B) {
        EXPECT_TRUE(A.Density == B.Density && A.Material == B.Material) << X << ", " << Y << ", " << Z;
    });

    // A roof just above the sampled block's top level with a clear gap below it: the rake
    // would find the heap's surface under it if it did not ask the top level first.
    TUniquePtr<FZorvVoxelWorld> Low = MakeWorld(MakeFlatTestConfig());
    Low->ApplyOp(StrongBoxCut(FVector(0, 0, -331), FVector(250, 250, 69)));
    Low->ApplyOp(MakeAddSphere(FVector(0, 0, -400), 45, 1));
    Low->ApplyOp(MakeAddSphere(FVector(60, -40, -400), 30, 1));
    const FZorvOpResult Raked = Low->ApplyOp(MakeRakeOp(FVector(0, 0, -390)));
    EXPECT_EQ(Raked.CutLitres + Raked.FillLitres, 0.0);
    EXPECT_TRUE(Raked.ChangedChunks.empty());

    // The same heap in the open is worked: the roof alone held the tools back.
    TUniquePtr<FZorvVoxelWorld> Open = MakeWorld(MakeFlatTestConfig());
    Open->ApplyOp(MakeAddSphere(FVector(0, 0, 0), 45, 1));
    Open->ApplyOp(MakeAddSphere(FVector(60, -40, 0), 30, 1));
    TUniquePtr<FZorvVoxelWorld> OpenRake = MakeWorld(MakeFlatTestConfig());
    OpenRake->ApplyOp(MakeAddSphere(FVector(0, 0, 0), 45, 1));
    OpenRake->ApplyOp(MakeAddSphere(FVector(60, -40, 0), 30, 1));
    EXPECT_GT(Open->ApplyOp(MakeThumpOp(FVector(0, 0, 0), 75)).CutLitres, 1.0);
    EXPECT_GT(OpenRake->ApplyOp(MakeRakeOp(FVector(0, 0, 10))).CutLitres, 1.0);
}

TEST(ZorvGroundworkProtection, ProposedChangesFollowTheRules)
{
    // One voxel (1, 1, 1) of a 3 x 3 x 3 block, the rest air of density -50 unless a case puts
    // ground beside it at (0, 1, 1); worked out by hand from the rules.
    const FZorvTerrainGenerator Generator(MakeFlatTestConfig());
    struct FCase
    {
        const char* What;
        int32 X0; // the block's lowest x: moves the block out of the claim
        int8 Density;
        uint8 Material;
        bool bGroundBeside;
        float Wanted;
        int32 Cuts, Fills;
        float Target;
        uint8 NewMaterial;
    };
    const FCase Cases[] = {
        {"a cut of solid ground", 0, 100, 3, false, 20.f, 1, 0, 20.f, 3},
        {"a fill beside ground takes its material", 0, -40, 0, true, 30.f, 0, 1, 30.f, 5},
        {"a fill beside no ground stops at the surface", 0, -40, 0, false, 30.f, 0, 1, 0.f, 0},
        {"a fill of a voxel at the surface beside no ground", 0, 0, 0, false, 30.f, 0, 0, 0.f, 0},
        {"a fill that would stop under one unit", 0, -1, 0, false, 30.f, 0, 1, 0.f, 0},
        {"a fill of solid ground keeps its material", 0, 10, 3, false, 60.f, 0, 1, 60.f, 3},
        {"under one unit", 0, 10, 3, true, 10.9f, 0, 0, 0.f, 0},
        {"bedrock is never cut", 0, 120, 255, false, -100.f, 0, 0, 0.f, 0},
        {"bedrock is never filled", 0, 20, 255, true, 100.f, 0, 0, 0.f, 0},
        {"outside the claim nothing is cut", 300, 100, 3, false, 20.f, 0, 0, 0.f, 0},
        {"outside the claim nothing is filled", -300, -40, 0, true, 30.f, 0, 0, 0.f, 0},
    };
    for (const FCase& Case : Cases)
    {
        FZorvGroundBlock Block;
        Block.X0 = Case.X0;
        Block.Y0 = Block.Z0 = 0;
        Block.NX = Block.NY = Block.NZ = 3;
        Block.Density.assign(27, -50);
        Block.Material.assign(27, 0);
        Block.Density[Block.Index(Case.X0 + 1, 1, 1)] = Case.Density;
        Block.Material[Block.Index(Case.X0 + 1, 1, 1)] = Case.Material;
        if (Case.bGroundBeside)
        {
            Block.Density[Block.Index(Case.X0, 1, 1)] = 80;
            Block.Material[Block.Index(Case.X0, 1, 1)] = 5;
        }
        TArray<FZorvGroundChange> Cuts, Fills;
        ZorvTerrain::ProposeGroundChange(Block, Generator, Case.X0 + 1, 1, 1, Case.Wanted, Cuts, Fills);
        ASSERT_EQ(int32(Cuts.size()), Case.Cuts) << Case.What;
        ASSERT_EQ(int32(Fills.size()), Case.Fills) << Case.What;
        const TArray<FZorvGroundChange>& List = Case.Cuts ? Cuts : Fills;
        if (!List.empty())
        {
            EXPECT_EQ(List[0].X, Case.X0 + 1) << Case.What;
            EXPECT_EQ(List[0].OldDensity, Case.Density) << Case.What;
            EXPECT_EQ(List[0].TargetDensity, Case.Target) << Case.What;
            EXPECT_EQ(List[0].OldMaterial, Case.Material) << Case.What;
            EXPECT_EQ(List[0].NewMaterial, Case.NewMaterial) << Case.What;
        }
    }
}

TEST(ZorvGroundworkProtection, BedrockAndGroundOutsideTheClaimAreNeverChanged)
{
    // Bedrock from 1.25 m down and the claim's edge at x = 100 cm; a pit opens both to the tools.
    FZorvTerrainConfig Config = MakeFlatTestConfig();
    Config.SiteMinVoxel.Z = -4;
    Config.SiteMaxVoxel.X = 4;
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(Config);
    World->ApplyOp(StrongBoxCut(FVector(-100, 0, -50), FVector(150, 150, 50)));
    World->ApplyOp(MakeAddSphere(FVector(-150, 40, -100), 40, 1));
    const FVoxelBox Box{FIntVector(-14, -10, -10), FIntVector(12, 10, 4)};
    const TArray<FVoxelState> Before = Snapshot(*World, Box);

    double Moved = 0.0;
    for (const FZorvOp& Op : {MakeThumpOp(FVector(-100, 0, -150), 120), MakeThumpOp(FVector(50, 0, -40), 120),
                              MakeRakeOp(FVector(-150, 40, -110)), MakeRakeOp(FVector(80, 0, 0))})
    {
        FZorvOp Strong = Op;
        Strong.Power = 5000;
        Strong.Tier = 99;
        Strong.Strength = 254;
        const FZorvOpResult R = World->ApplyOp(Strong);
        Moved += R.CutLitres + R.FillLitres;
    }
    EXPECT_GT(Moved, 10.0) << "the tools did work inside the claim";
    const TArray<FVoxelState> After = Snapshot(*World, Box);
    int32 Bedrock = 0, Outside = 0;
    Compare(Box, Before, After, [&](int32 X, int32 Y, int32 Z, const FVoxelState& A, const FVoxelState& B) {
        if (A.Material == 255 || X >= 4)
        {
            Bedrock += A.Material == 255 ? 1 : 0;
            Outside += X >= 4 ? 1 : 0;
            EXPECT_TRUE(A.Density == B.Density && A.Material == B.Material) << X << ", " << Y << ", " << Z;
        }
    });
    EXPECT_GT(Bedrock, 100);
    EXPECT_GT(Outside, 100);
}

TEST(ZorvGroundworkProtection, AFillBesideNoGroundRisesOnlyToTheSurface)
{
    // A pad 30 cm above level ground with a tall heap to cut: the earth cut is laid where the
    // pad wants it, but the voxels 25 cm up, with no solid ground around them, only reach 0.
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeFlatTestConfig());
    for (double Z : {40.0, 100.0, 160.0, 220.0})
    {
        World->ApplyOp(MakeAddSphere(FVector(0, 0, Z), 60, 1));
    }
    const FVoxelBox Box{FIntVector(-10, -10, -2), FIntVector(10, 10, 12)};
    const TArray<FVoxelState> Before = Snapshot(*World, Box);
    FZorvOp Thump = MakeThumpOp(FVector(0, 0, 30), 110);
    Thump.Strength = 254;
    Thump.Power = 400;
    const FZorvOpResult R = World->ApplyOp(Thump);
    EXPECT_GT(R.FillLitres, 1.0);
    const TArray<FVoxelState> After = Snapshot(*World, Box);

    auto SolidBeside = [&](int32 X, int32 Y, int32 Z) {
        for (int32 C = -1; C <= 1; ++C)
        {
            for (int32 B = -1; B <= 1; ++B)
            {
                for (int32 A = -1; A <= 1; ++A)
                {
                    const int32 Xi = X + A - Box.Lo.X, Yi = Y + B - Box.Lo.Y, Zi = Z + C - Box.Lo.Z;
                    const int32 Nx = Box.Hi.X - Box.Lo.X + 1, Ny = Box.Hi.Y - Box.Lo.Y + 1;
                    const FVoxelState& S = Before[size_t((Zi * Ny + Yi) * Nx + Xi)];
                    if (S.Density > 0 && S.Material != 0 && S.Material != 255)
                    {
                        return true;
                    }
                }
            }
        }
        return false;
    };
    int32 Lonely = 0, Raised = 0;
    Compare(Box, Before, After, [&](int32 X, int32 Y, int32 Z, const FVoxelState& A, const FVoxelState& B) {
        if (X == Box.Lo.X || X == Box.Hi.X || Y == Box.Lo.Y || Y == Box.Hi.Y || Z == Box.Lo.Z || Z == Box.Hi.Z ||
            A.Density > 0 || SolidBeside(X, Y, Z))
        {
            return;
        }
        ++Lonely;
        Raised += B.Density > A.Density ? 1 : 0;
        EXPECT_LE(B.Density, 0) << X << ", " << Y << ", " << Z;
    });
    EXPECT_GT(Raised, 0) << "the scene must raise voxels beside no ground";
    EXPECT_GT(Lonely, 0);
}

TEST(ZorvGroundworkProtection, UnderACapALaterSmallerFillStillFits)
{
    // The same fill without a cap tells each voxel's gain in the scan's order (z, then y, then
    // x, ascending); under the cap a voxel whose gain does not fit is left and the scan goes on.
    const FZorvOp Free = MakeAddSphere(FVector(10, -20, 20), 70, 1);
    TUniquePtr<FZorvVoxelWorld> Plain = MakeWorld(MakeFlatTestConfig());
    const FVoxelBox Box{FIntVector(-6, -7, -4), FIntVector(6, 5, 6)};
    const TArray<FVoxelState> Before = Snapshot(*Plain, Box);
    Plain->ApplyOp(Free);
    const TArray<FVoxelState> After = Snapshot(*Plain, Box);
    TArray<float> Gains;
    Compare(Box, Before, After, [&](int32, int32, int32, const FVoxelState& A, const FVoxelState& B) {
        const float L = 15.625f * (Fill(B.Density) - Fill(A.Density));
        if (L > 0.0f)
        {
            Gains.push_back(L);
        }
    });
    ASSERT_GT(Gains.size(), 20u);

    for (float Cap : {10.0f, 37.5f, 100.0f})
    {
        float Expected = 0.0f;
        int32 SkippedThenFitted = 0;
        bool bSkipped = false;
        for (float G : Gains)
        {
            if (Expected + G > Cap)
            {
                bSkipped = true;
                continue;
            }
            SkippedThenFitted += bSkipped ? 1 : 0;
            Expected += G;
        }
        ASSERT_GT(SkippedThenFitted, 0) << "the scene must hold a smaller gain after a skipped one, cap " << Cap;
        FZorvOp Capped = Free;
        Capped.MaxLitres = Cap;
        TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeFlatTestConfig());
        const FZorvOpResult R = World->ApplyOp(Capped);
        EXPECT_LE(R.TotalLitres, double(Cap) + 1e-4);
        EXPECT_NEAR(R.TotalLitres, double(Expected), 1e-3) << Cap;
    }
}
