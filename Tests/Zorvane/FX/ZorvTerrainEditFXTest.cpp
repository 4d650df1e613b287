/*
 * Checks the recipes that ZorvTerrainEditFX::MakeRecipe draws up for a terrain edit: which cue,
 * which debris bursts and how much shake. The recipe is made from the op, its result, the centre
 * and the ground's material, so no world or subsystem is needed here. MakeOp, Dug and Groundwork
 * build the inputs, and Counts reduces a recipe to the sizes of its bursts. The mode and tool
 * choose the kind of effect, but a large cut or an explosive tool turns it into a blast.
 */
#include "Zorvane/Data/ZorvContentEnums.h"
#include "Zorvane/FX/ZorvTerrainEditFX.h"

#include <gtest/gtest.h>

namespace
{
FZorvOp MakeOp(EZorvOpMode Mode, EZorvToolClass Tool, uint8 Shape = 0, float Radius = 30.0f)
{
    FZorvOp Op;
    Op.Mode = Mode;
    Op.ToolClass = uint8(Tool);
    Op.Shape = EZorvOpShape(Shape);
    Op.Radius = Radius;
    // The three sizes differ so that a test can tell which one was used: 40 gives the thump's ring
    // and 20 the box's height.
    Op.HalfExtents = FVector(40, 30, 20);
    return Op;
}

FZorvOpResult Dug(double Litres, uint8 Material = 3)
{
    FZorvOpResult Result;
    // The total has to match the material's own amount, as one describes how much was dug and the
    // other what it was.
    Result.LitresByMaterial.Add(Material, Litres);
    Result.TotalLitres = Litres;
    return Result;
}

FZorvOpResult Groundwork(double Cut, double Fill)
{
    FZorvOpResult Result;
    // Levelling is described by cut and fill alone; no litres by material and no total are set.
    Result.CutLitres = Cut;
    Result.FillLitres = Fill;
    return Result;
}

TArray<int32> Counts(const FZorvTerrainEditRecipe& Recipe)
{
    TArray<int32> Out;
    for (const FZorvDebrisBurst& Burst : Recipe.Bursts)
    {
        Out.push_back(Burst.Count);
    }
    return Out;
}

const FZorvEditMaterial Soil{FLinearColor(0.4f, 0.3f, 0.2f, 1.0f), false};
const FZorvEditMaterial Rock{FLinearColor(0.5f, 0.5f, 0.5f, 1.0f), true};

TEST(ZorvTerrainEditFXTest, RakeStrokesGiveAQuietScrapeAndFewChips)
{
    struct FCase
    {
        double Litres;
        int32 Chips;
    };
    // The chips fit half the litres held between 3 and 10: 12 l gives 6, 4 l gives 2 and is raised
    // to 3, 30 l gives 15 and is cut to 10.
    for (const FCase& Case : {FCase{4.0, 3}, FCase{12.0, 6}, FCase{30.0, 10}})
    {
        const FZorvTerrainEditRecipe R =
            ZorvTerrainEditFX::MakeRecipe(MakeOp(EZorvOpMode::Smooth, EZorvToolClass::None), Groundwork(Case.Litres / 2, Case.Litres / 2),
                                          FVector(0, 0, 0), Soil);
        ASSERT_TRUE(R.bHasSound);
        EXPECT_EQ(R.Cue, EZorvSfx::DigSoil);
        EXPECT_TRUE(R.bDigSound);
        EXPECT_FLOAT_EQ(R.Volume, 0.35f);
        EXPECT_EQ(Counts(R), TArray<int32>{Case.Chips}) << Case.Litres;
        EXPECT_FLOAT_EQ(R.Bursts[0].Speed, 110.0f);
        EXPECT_EQ(R.Bursts[0].Start, FVector(0, 0, 4));
    }
}

TEST(ZorvTerrainEditFXTest, ThumpsThrowARingOfChipsAndShakeNearby)
{
    const FZorvOp Thump = MakeOp(EZorvOpMode::Flatten, EZorvToolClass::None);
    // A thump that moves less than 0.05 l throws nothing.
    EXPECT_TRUE(ZorvTerrainEditFX::MakeRecipe(Thump, Groundwork(0.04, 0.0), FVector::ZeroVector, Soil).Bursts.empty());
    const FZorvTerrainEditRecipe R = ZorvTerrainEditFX::MakeRecipe(Thump, Groundwork(0.05, 0.0), FVector::ZeroVector, Soil);
    EXPECT_FALSE(R.bHasSound);
    // Eight bursts of two chips each. The round brackets matter: in braces this would be a list
    // holding 8 and 2.
    EXPECT_EQ(Counts(R), TArray<int32>(8, 2));
    EXPECT_NEAR(R.Bursts[0].Start.X, 36.0, 1e-9); // 0.9 of the larger half extent, at 0 degrees
    // Eight bursts share the circle at steps of 45 degrees, so the third one stands at 90.
    EXPECT_NEAR(R.Bursts[2].Start.Y, 36.0, 1e-9); // and at 90
    EXPECT_FLOAT_EQ(R.ShakeSecondsAt(400.0), 0.08f);
    EXPECT_FLOAT_EQ(R.ShakeSecondsAt(600.0), 0.0f);
    // Far from the world's origin the shake is measured from the thump itself.
    const FVector At(12000, -3000, -450);
    const FZorvTerrainEditRecipe Far = ZorvTerrainEditFX::MakeRecipe(Thump, Groundwork(0.05, 0.0), At, Soil);
    EXPECT_FALSE(Far.bHasSound);
    EXPECT_FLOAT_EQ(Far.ShakeSecondsFor(At + FVector(300, 400, 0)), 0.08f);   // 500 cm away
    // The squares add up to 250100, a distance of about 500.1 cm, so the limit lies at 500.
    EXPECT_FLOAT_EQ(Far.ShakeSecondsFor(At + FVector(300, 400, 10)), 0.0f);   // just beyond
    EXPECT_FLOAT_EQ(Far.ShakeSecondsFor(FVector::ZeroVector), 0.0f);
}

TEST(ZorvTerrainEditFXTest, ToolStrokesPickSoundAndChipsByToolShapeAndGround)
{
    const FZorvTerrainEditRecipe Box =
        ZorvTerrainEditFX::MakeRecipe(MakeOp(EZorvOpMode::Subtract, EZorvToolClass::Shovel, 1), Dug(10.0), FVector::ZeroVector, Soil);
    // A box gets two extra bursts of 6 besides the 8 that a sphere of the same litres throws.
    EXPECT_EQ(Counts(Box), (TArray<int32>{6, 6, 8}));
    EXPECT_EQ(Box.Bursts[0].Start, FVector(0, 0, 12)); // 0.6 of the half height above the centre
    EXPECT_EQ(Box.Cue, EZorvSfx::DigSoil);
    EXPECT_FLOAT_EQ(Box.Volume, 0.9f);

    const FZorvTerrainEditRecipe Sphere =
        ZorvTerrainEditFX::MakeRecipe(MakeOp(EZorvOpMode::Subtract, EZorvToolClass::Shovel, 0), Dug(10.0), FVector::ZeroVector, Soil);
    EXPECT_EQ(Counts(Sphere), TArray<int32>{8});
    EXPECT_FLOAT_EQ(Sphere.Bursts[0].Speed, 260.0f);
    EXPECT_FLOAT_EQ(Sphere.Bursts[0].Size, 1.1f);

    const FZorvTerrainEditRecipe Pick =
        ZorvTerrainEditFX::MakeRecipe(MakeOp(EZorvOpMode::Subtract, EZorvToolClass::Pickaxe), Dug(3.0), FVector::ZeroVector, Rock);
    // The material's flag picks the rock cue here; the same op on soil would not get it from the
    // tool alone.
    EXPECT_EQ(Pick.Cue, EZorvSfx::DigRock);
    EXPECT_EQ(Counts(Pick), TArray<int32>{4});
    EXPECT_FLOAT_EQ(Pick.Bursts[0].Speed, 420.0f);
    EXPECT_FLOAT_EQ(Pick.Bursts[0].Size, 0.8f);

    for (const EZorvToolClass Tool : {EZorvToolClass::Drill, EZorvToolClass::Jackhammer})
    {
        // Both powered tools have the drill cue, whatever they dig in.
        EXPECT_EQ(ZorvTerrainEditFX::MakeRecipe(MakeOp(EZorvOpMode::Subtract, Tool), Dug(50.0), FVector::ZeroVector, Soil).Cue, EZorvSfx::Drill);
    }
    EXPECT_TRUE(ZorvTerrainEditFX::MakeRecipe(MakeOp(EZorvOpMode::Subtract, EZorvToolClass::Shovel), Dug(0.0), FVector::ZeroVector, Soil)
                    .Bursts.empty());
}

TEST(ZorvTerrainEditFXTest, LargeCutsAreBlastsWhateverTheTool)
{
    // The tool is a plain shovel, so it is the size of the cut that makes this a blast.
    const FZorvTerrainEditRecipe R = ZorvTerrainEditFX::MakeRecipe(MakeOp(EZorvOpMode::Subtract, EZorvToolClass::Shovel, 0, 150.0f), Dug(900.0),
                                                                   FVector(10, 20, 30), Soil);
    EXPECT_EQ(R.Cue, EZorvSfx::Explosion);
    EXPECT_FALSE(R.bDigSound);
    EXPECT_FLOAT_EQ(R.Volume, 1.5f);
    ASSERT_EQ(Counts(R), TArray<int32>{110});
    EXPECT_FLOAT_EQ(R.Bursts[0].Speed, 1300.0f);
    EXPECT_FLOAT_EQ(R.Bursts[0].Size, 1.5f);
    EXPECT_FLOAT_EQ(R.ShakeSecondsAt(0.0), 1.2f);
    // The shake fades evenly to nothing at 3000 cm: 1.2 * (1 - 1000 / 3000) = 0.8.
    EXPECT_NEAR(R.ShakeSecondsAt(1000.0), 0.8f, 1e-6f);
    EXPECT_FLOAT_EQ(R.ShakeSecondsAt(3000.0), 0.0f);
    // The explosive tool is enough by itself, even with a small amount and in Add mode.
    EXPECT_EQ(ZorvTerrainEditFX::MakeRecipe(MakeOp(EZorvOpMode::Add, EZorvToolClass::Explosive), Dug(5.0), FVector::ZeroVector, Soil).Cue,
              EZorvSfx::Explosion);
}

TEST(ZorvTerrainEditFXTest, EveryRecipeIsLaidOutFromItsOwnCentreFarFromTheOrigin)
{
    // P is far out on purpose: a burst laid out from the origin would miss its place by thousands
    // of centimetres.
    const FVector P(12000, -3000, -450);
    const struct
    {
        const char* What;
        FZorvOp Op;
        FZorvOpResult Result;
        // For the thump this is the burst at 0 degrees, and the last is the eighth, at 315: 36 *
        // 0.7071 = 25.46 along X and -25.46 along Y.
        FVector Start; ///< the first burst's start, from P
        FVector Last;  ///< the last burst's start, from P
    } Cases[] = {
        {"rake", MakeOp(EZorvOpMode::Smooth, EZorvToolClass::None), Groundwork(6, 6), FVector(0, 0, 4), FVector(0, 0, 4)},
        {"thump", MakeOp(EZorvOpMode::Flatten, EZorvToolClass::None), Groundwork(1, 0), FVector(36, 0, 5),
         FVector(36 * 0.70710678, -36 * 0.70710678, 5)},
        {"shovel box", MakeOp(EZorvOpMode::Subtract, EZorvToolClass::Shovel, 1), Dug(10.0), FVector(0, 0, 12), FVector(0, 0, 0)},
        {"pick", MakeOp(EZorvOpMode::Subtract, EZorvToolClass::Pickaxe), Dug(3.0), FVector(0, 0, 0), FVector(0, 0, 0)},
        {"blast", MakeOp(EZorvOpMode::Subtract, EZorvToolClass::Explosive), Dug(50.0), FVector(0, 0, 0), FVector(0, 0, 0)},
    };
    for (const auto& Case : Cases)
    {
        const FZorvTerrainEditRecipe R = ZorvTerrainEditFX::MakeRecipe(Case.Op, Case.Result, P, Soil);
        // This has to stop the test, because front() and back() need at least one burst.
        ASSERT_FALSE(R.Bursts.empty()) << Case.What;
        EXPECT_TRUE(R.Bursts.front().Start.Equals(P + Case.Start, 1e-6)) << Case.What << " " << R.Bursts.front().Start.ToString();
        EXPECT_TRUE(R.Bursts.back().Start.Equals(P + Case.Last, 1e-6)) << Case.What << " " << R.Bursts.back().Start.ToString();
        // The thump has no sound, so its SoundAt is not looked at.
        if (R.bHasSound)
        {
            EXPECT_TRUE(R.SoundAt.Equals(P, 1e-6)) << Case.What;
        }
    }
    // The blast's shake fades with the distance from the blast, not from the origin.
    const FZorvTerrainEditRecipe Blast = ZorvTerrainEditFX::MakeRecipe(MakeOp(EZorvOpMode::Subtract, EZorvToolClass::Explosive), Dug(50.0), P, Soil);
    EXPECT_FLOAT_EQ(Blast.ShakeSecondsFor(P), 1.2f);
    // 600 and 800 make a distance of 1000 cm, which again leaves two thirds of 1.2 s.
    EXPECT_NEAR(Blast.ShakeSecondsFor(P + FVector(600, 800, 0)), 0.8f, 1e-6f);
    EXPECT_FLOAT_EQ(Blast.ShakeSecondsFor(FVector::ZeroVector), 0.0f);
}

TEST(ZorvTerrainEditFXTest, TheMaterialWithTheMostLitresWinsAndTheFirstOfEqualAmounts)
{
    FZorvOpResult Result;
    Result.LitresByMaterial.Add(4, 2.0);
    Result.LitresByMaterial.Add(7, 5.0);
    Result.LitresByMaterial.Add(2, 5.0);
    // 7 and 2 tie at 5 l. 7 was added first and wins, so neither the lower id nor the later entry
    // breaks a tie.
    EXPECT_EQ(ZorvTerrainEditFX::DominantMaterial(Result), 7);
    // A result without materials falls back to 0.
    EXPECT_EQ(ZorvTerrainEditFX::DominantMaterial(FZorvOpResult()), 0);
}
} // namespace
