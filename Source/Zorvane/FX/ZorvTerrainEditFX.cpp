/*
 * Sorts an edit by mode first, then by litres moved, then by tool and size, and fills one recipe
 * on the way. Each branch returns as soon as its recipe is complete, so the order of the tests
 * decides which effect wins. The shake is stored only as a kind; the seconds are worked out later,
 * per viewer, from the distance to SoundAt.
 */
#include "Zorvane/FX/ZorvTerrainEditFX.h"

#include "Engine/Core/Math/Math.h"
#include "Zorvane/Data/ZorvContentEnums.h"

#include <cmath>

namespace
{
const FVector Up(0, 0, 1);

void AddBurst(FZorvTerrainEditRecipe& Recipe, const FVector& Start, const FVector& Direction, const FLinearColor& Colour, int32 Count,
              float Speed, float Size)
{
    Recipe.Bursts.push_back(FZorvDebrisBurst{Start, Direction, Colour, Count, Speed, Size});
}

// Halves go to the even neighbour, as the engine's default float rounding does.
int32 RoundHalfToEven(float V) { return int32(std::nearbyint(V)); }
} // namespace

float FZorvTerrainEditRecipe::ShakeSecondsAt(double Distance) const
{
    switch (Shake)
    {
    case EZorvEditShake::Thump:
        return Distance <= 500.0 ? 0.08f : 0.0f;
    case EZorvEditShake::Blast:
        return float(FMath::Clamp(1.2 - 0.0004 * Distance, 0.0, 1.2));
    default:
        return 0.0f;
    }
}

float FZorvTerrainEditRecipe::ShakeSecondsFor(const FVector& Viewer) const { return ShakeSecondsAt(FVector::Dist(Viewer, SoundAt)); }

namespace ZorvTerrainEditFX
{
double GroundworkLitres(const FZorvOpResult& Result) { return Result.CutLitres + Result.FillLitres; }

uint8 DominantMaterial(const FZorvOpResult& Result)
{
    uint8 Best = 0;
    double BestLitres = 0.0;
    for (const auto& [Material, Litres] : Result.LitresByMaterial)
    {
        // The strict comparison keeps the first of equal amounts and never lets a zero or negative
        // amount win.
        if (Litres > BestLitres)
        {
            Best = Material;
            BestLitres = Litres;
        }
    }
    return Best;
}

FZorvTerrainEditRecipe MakeRecipe(const FZorvOp& Op, const FZorvOpResult& Result, const FVector& P, const FZorvEditMaterial& Material)
{
    FZorvTerrainEditRecipe Recipe;
    // Set before any return, because even a silent recipe needs its centre for the shake.
    Recipe.SoundAt = P;
    const FLinearColor& Colour = Material.Colour;
    if (Op.Mode == EZorvOpMode::Smooth || Op.Mode == EZorvOpMode::Flatten)
    {
        // Cut and fill are added, so levelling that moves 3 litres down and 3 up counts as 6.
        const double G = GroundworkLitres(Result);
        if (G < 0.05)
        {
            return Recipe;
        }
        if (Op.Mode == EZorvOpMode::Smooth)
        {
            // The rake: a quiet scrape and a few crumbs.
            Recipe.bHasSound = true;
            Recipe.bDigSound = true;
            Recipe.Cue = EZorvSfx::DigSoil;
            Recipe.Volume = 0.35f;
            // Half the litres, cut to a whole number: 13 litres give 6 crumbs, and small or large
            // strokes stay within 3 to 10.
            AddBurst(Recipe, P + FVector(0, 0, 4), Up, Colour * 1.1f, FMath::Clamp(int32(G * 0.5), 3, 10), 110.0f, 0.4f);
            return Recipe;
        }
        // The thump: a ring of chips thrown outward from the rim.
        const double R = FMath::Max(Op.HalfExtents.X, Op.HalfExtents.Y);
        for (int32 I = 0; I < 8; ++I)
        {
            const double Angle = FMath::DegreesToRadians(45.0 * I);
            const double C = std::cos(Angle);
            const double S = std::sin(Angle);
            AddBurst(Recipe, FVector(P.X + 0.9 * R * C, P.Y + 0.9 * R * S, P.Z + 5), FVector(C, S, 0.6).GetSafeNormal(), Colour * 1.25f, 2,
                     160.0f, 0.35f);
        }
        Recipe.Shake = EZorvEditShake::Thump;
        return Recipe;
    }

    const double L = Result.TotalLitres;
    if (L <= 0.0)
    {
        return Recipe;
    }
    Recipe.bHasSound = true;
    const EZorvToolClass Tool = static_cast<EZorvToolClass>(Op.ToolClass);
    // Tested before shape and hardness, so a radius above 100 cm makes a blast with any tool.
    if (Tool == EZorvToolClass::Explosive || Op.Radius > 100.0f)
    {
        Recipe.Cue = EZorvSfx::Explosion;
        Recipe.Volume = 1.5f;
        AddBurst(Recipe, P, Up, Colour, 110, 1300.0f, 1.5f);
        Recipe.Shake = EZorvEditShake::Blast;
        return Recipe;
    }
    const bool bHard = Material.bHard;
    if (Op.Shape != EZorvOpShape::Sphere)
    {
        // A shaped cut (a spade's bite) throws a lump of chips and a puff of fine crumbs.
        const FVector Start = P + FVector(0, 0, 0.6 * Op.HalfExtents.Z);
        // The division is on whole numbers: 20 litres give 16.5, rounded to the even 16, then 8
        // chips.
        const int32 N = FMath::Clamp(RoundHalfToEven(float(L) * 0.8f + 0.5f) / 2, 6, 22);
        AddBurst(Recipe, Start, Up, Colour, N, bHard ? 260.0f : 240.0f, bHard ? 1.1f : 1.4f);
        AddBurst(Recipe, Start, Up, Colour * 1.15f, N, 180.0f, 0.5f);
    }
    // Shaped cuts run on into this part too, so they end up with three bursts.
    Recipe.bDigSound = true;
    Recipe.Volume = 0.9f;
    // The drill sound wins over hardness, which only chooses between rock and soil for other
    // tools.
    Recipe.Cue = (Tool == EZorvToolClass::Drill || Tool == EZorvToolClass::Jackhammer) ? EZorvSfx::Drill
                 : bHard                                                             ? EZorvSfx::DigRock
                                                                                     : EZorvSfx::DigSoil;
    AddBurst(Recipe, P, Up, Colour, FMath::Clamp(int32(L * 0.8), 4, 24), bHard ? 420.0f : 260.0f, bHard ? 0.8f : 1.1f);
    return Recipe;
}
} // namespace ZorvTerrainEditFX
