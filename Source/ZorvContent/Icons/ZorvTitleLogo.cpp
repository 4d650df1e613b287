#include "ZorvContent/Icons/ZorvTitleLogo.h"

#include "Engine/Core/Tasks/Task.h"
#include "ZorvContent/Icons/ZorvIconPainter.h"
#include "ZorvContent/Icons/ZorvIconTexture.h"
#include "ZorvContent/ZorvContentModule.h"

#include <algorithm>
#include <cmath>

namespace
{
using ZorvTitleLogo::Cream;
using ZorvTitleLogo::Earth;
using ZorvTitleLogo::Night;

// The letters on a grid five wide and ten high (y down). A letter with a counter is one
// outline that steps in to the counter and back along the same edge: the even-odd fill leaves
// the counter open.
using FOutline = TArray<FVector2D>;

FOutline LetterZ()
{
    return {{0, 0}, {5, 0}, {5, 1.6}, {1.9, 8.4}, {5, 8.4}, {5, 10}, {0, 10}, {0, 8.4}, {3.1, 1.6}, {0, 1.6}};
}

FOutline LetterO()
{
    return {{1.2, 0}, {3.8, 0}, {5, 1.2}, {5, 8.8}, {3.8, 10}, {1.2, 10}, {0, 8.8}, {0, 1.2}, {1.2, 0},
            {2.0, 1.5}, {1.5, 2.0}, {1.5, 8.0}, {2.0, 8.5}, {3.0, 8.5}, {3.5, 8.0}, {3.5, 2.0}, {3.0, 1.5}, {2.0, 1.5}};
}

FOutline LetterR()
{
    return {{0, 0}, {3.8, 0}, {5, 1.2}, {5, 4.0}, {4.1, 5.0}, {5, 10}, {3.4, 10}, {2.6, 5.4}, {1.5, 5.4}, {1.5, 10}, {0, 10}, {0, 0},
            {1.5, 1.5}, {1.5, 3.9}, {3.1, 3.9}, {3.5, 3.5}, {3.5, 1.9}, {3.1, 1.5}, {1.5, 1.5}};
}

// The V is the wide letter under the headframe, eight units across.
constexpr double VWidth = 8.0;
FOutline LetterV()
{
    return {{0, 0}, {2.3, 0}, {4, 7.0}, {5.7, 0}, {8, 0}, {5.2, 10}, {2.8, 10}};
}

FOutline LetterA()
{
    return {{1.7, 0}, {3.3, 0}, {5, 10}, {3.5, 10}, {3.15, 7.8}, {1.85, 7.8}, {1.5, 10}, {0, 10}, {1.7, 0},
            {2.5, 2.4}, {2.05, 6.3}, {2.95, 6.3}, {2.5, 2.4}};
}

FOutline LetterN()
{
    return {{0, 0}, {1.5, 0}, {3.5, 6.0}, {3.5, 0}, {5, 0}, {5, 10}, {3.5, 10}, {1.5, 4.0}, {1.5, 10}, {0, 10}};
}

FOutline LetterE()
{
    return {{0, 0}, {5, 0}, {5, 1.6}, {1.5, 1.6}, {1.5, 4.2}, {4.2, 4.2}, {4.2, 5.8}, {1.5, 5.8}, {1.5, 8.4}, {5, 8.4}, {5, 10}, {0, 10}};
}

// Grid units in pixels, and where the letters stand.
constexpr double Unit = 16.0;
constexpr double LetterTop = 240.0;
constexpr double LetterHeight = 10.0 * Unit;
constexpr double Pitch = 5.0 * Unit + 10.0;

FOutline Placed(const FOutline& Letter, double Left, double Top)
{
    FOutline Out;
    Out.reserve(Letter.size());
    for (const FVector2D& P : Letter)
    {
        Out.push_back({Left + P.X * Unit, Top + P.Y * Unit});
    }
    return Out;
}

// A letter with the depth of a block of stone under it, in cream; Strata paints its face in
// the four bands of the ground instead.
void DrawLetter(FZorvIconPainter& P, const FOutline& Letter, double Left, bool bStrata)
{
    for (const double Depth : {3.0, 6.0, 9.0})
    {
        P.Polygon(Placed(Letter, Left + Depth * 0.35, LetterTop + Depth), Night);
    }
    const FOutline Face = Placed(Letter, Left, LetterTop);
    if (!bStrata)
    {
        P.Polygon(Face, Cream);
        return;
    }
    for (int32 Band = 0; Band < 4; ++Band)
    {
        P.SetBand(float(LetterTop + LetterHeight * 0.25 * Band), float(LetterTop + LetterHeight * 0.25 * (Band + 1)));
        P.Polygon(Face, Earth[Band]);
    }
    P.ClearBand();
}

// The ground the word stands on: four wavy beds of earth with stones in them.
void DrawGround(FZorvIconPainter& P)
{
    constexpr double Left = 140.0, Right = 884.0, Top = 404.0, Bottom = 462.0;
    const double Beds[5] = {Top, 416.0, 430.0, 446.0, Bottom};
    // Each bed goes on in strips 8 px wide (a strip is four edges to test, the whole bed would
    // be hundreds).
    const auto Edge = [&Beds](int32 Line, double X) { return Beds[Line] + (Line == 0 || Line == 4 ? 0.0 : 2.5 * std::sin(X * 0.031 + 1.7 * Line)); };
    for (int32 Bed = 0; Bed < 4; ++Bed)
    {
        for (double X = Left; X < Right - 0.5; X += 8.0)
        {
            const double X1 = std::min(X + 8.0, Right);
            P.Polygon({{X, Edge(Bed, X)}, {X1, Edge(Bed, X1)}, {X1, Edge(Bed + 1, X1)}, {X, Edge(Bed + 1, X)}}, Earth[Bed]);
        }
    }
    // Stones from a fixed integer sequence, lighter than the bed they lie in.
    uint32 Seed = 2024;
    for (int32 Stone = 0; Stone < 36; ++Stone)
    {
        Seed = Seed * 1664525u + 1013904223u;
        const double X = Left + 10.0 + double(Seed >> 8) / double(1u << 24) * (Right - Left - 20.0);
        Seed = Seed * 1664525u + 1013904223u;
        const double Y = 420.0 + double(Seed >> 8) / double(1u << 24) * 36.0;
        const float Radius = 2.0f + float((Seed >> 4) % 4);
        P.Circle({X, Y}, Radius, FLinearColor(0.62f, 0.55f, 0.47f, 1));
    }
}

// The headframe over the V: two legs, braces and the sheave wheel with its rope.
void DrawHeadframe(FZorvIconPainter& P, double CentreX)
{
    const FVector2D FootL(CentreX - 44.0, LetterTop - 2.0), FootR(CentreX + 44.0, LetterTop - 2.0);
    const FVector2D HeadL(CentreX - 10.0, 96.0), HeadR(CentreX + 10.0, 96.0);
    P.Line(FootL, HeadL, 9.0f, Cream);
    P.Line(FootR, HeadR, 9.0f, Cream);
    const auto OnLeg = [](FVector2D Foot, FVector2D Head, double T) { return Foot + (Head - Foot) * T; };
    P.Line(OnLeg(FootL, HeadL, 0.33), OnLeg(FootR, HeadR, 0.33), 6.0f, Cream);
    P.Line(OnLeg(FootL, HeadL, 0.66), OnLeg(FootR, HeadR, 0.66), 6.0f, Cream);
    P.Line(OnLeg(FootL, HeadL, 0.0), OnLeg(FootR, HeadR, 0.33), 4.0f, Cream);
    P.Line(OnLeg(FootR, HeadR, 0.0), OnLeg(FootL, HeadL, 0.33), 4.0f, Cream);
    P.Line(OnLeg(FootL, HeadL, 0.33), OnLeg(FootR, HeadR, 0.66), 4.0f, Cream);
    P.Line(OnLeg(FootR, HeadR, 0.33), OnLeg(FootL, HeadL, 0.66), 4.0f, Cream);
    const FVector2D Wheel(CentreX, 82.0);
    P.Line({CentreX + 30.0, 82.0}, {CentreX + 30.0, LetterTop - 6.0}, 3.0f, Night);
    P.Circle(Wheel, 31.0f, Cream);
    P.Circle(Wheel, 24.0f, Night);
    P.Circle(Wheel, 20.0f, Cream);
    for (int32 Spoke = 0; Spoke < 4; ++Spoke)
    {
        const double A = 0.3927 + 0.7854 * Spoke;
        P.Line(Wheel + FVector2D(std::cos(A), std::sin(A)) * 20.0, Wheel - FVector2D(std::cos(A), std::sin(A)) * 20.0, 4.0f, Night);
    }
    P.Circle(Wheel, 6.0f, Night);
}

struct FLogoAhead
{
    bool bLaunched = false;
    FTask Task;
    FImage Picture;
    ~FLogoAhead()
    {
        if (Task.IsValid())
        {
            Task.Wait();
        }
    }
};

FLogoAhead& LogoAhead()
{
    static FLogoAhead Ahead;
    return Ahead;
}

UObject* BuildLogo(UObject* Package, FName AssetName)
{
    FLogoAhead& Ahead = LogoAhead();
    if (Ahead.Task.IsValid())
    {
        Ahead.Task.Wait();
        Ahead.Task = FTask();
        return UZorvIconTexture::Make(Package, AssetName, std::move(Ahead.Picture));
    }
    return UZorvIconTexture::Make(Package, AssetName, ZorvTitleLogo::Paint());
}

const FZorvContentRegistration GTitleLogo("/Game/Zorvane/UI/T_Logo_Zorvane", &BuildLogo);
} // namespace

namespace ZorvTitleLogo
{
FImage Paint()
{
    FZorvIconPainter P(Width, Height);
    DrawGround(P);
    // "ZOR" closes up to the V from the left and "ANE" from the right, clear of where the
    // pieces part; the V stands in the middle of the narrow piece under its headframe.
    const double ZorLeft = 433.0 - 12.0 - (3.0 * Pitch - 10.0);
    const double VLeft = 433.0 + (176.0 - VWidth * Unit) / 2.0;
    const double AneLeft = 609.0 + 8.0;
    DrawHeadframe(P, VLeft + VWidth / 2.0 * Unit);
    DrawLetter(P, LetterZ(), ZorLeft, false);
    DrawLetter(P, LetterO(), ZorLeft + Pitch, false);
    DrawLetter(P, LetterR(), ZorLeft + 2.0 * Pitch, false);
    DrawLetter(P, LetterV(), VLeft, false);
    DrawLetter(P, LetterA(), AneLeft, true);
    DrawLetter(P, LetterN(), AneLeft + Pitch, true);
    DrawLetter(P, LetterE(), AneLeft + 2.0 * Pitch, true);
    // A dark edge round everything, so the logo reads over the sky and the pines alike.
    for (int32 Pass = 0; Pass < 4; ++Pass)
    {
        P.Outline(Night);
    }
    return P.TakeImage();
}

void PaintAhead()
{
    FLogoAhead& Ahead = LogoAhead();
    if (Ahead.bLaunched)
    {
        return;
    }
    Ahead.bLaunched = true;
    Ahead.Task = LaunchTask("PaintTitleLogo", [] { LogoAhead().Picture = Paint(); });
}
} // namespace ZorvTitleLogo
