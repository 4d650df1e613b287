// The site's breakable props: a nailed plank crate and a banded wooden barrel, both standing on
// their origin.

#include "ZorvContent/Meshes/ZorvMeshKit.h"

#include <cmath>

namespace
{
using ZorvMeshKit::AddBeam;
using ZorvMeshKit::AddBox;

// A crate of planks 80 cm a side: a plank face on every side with darker corner posts and a
// diagonal brace across the front and back, the wood a little lighter plank by plank.
void BuildCrate(FRenderMeshSection& S)
{
    const double H = 40.0;
    const FLinearColor Post(0.30f, 0.20f, 0.10f, 1.f);
    const FLinearColor Brace(0.36f, 0.25f, 0.13f, 1.f);
    for (int32 Plank = 0; Plank < 4; ++Plank)
    {
        const float Shade = 0.04f * float(Plank % 2);
        const FLinearColor Wood(0.48f + Shade, 0.35f + Shade, 0.19f + Shade * 0.5f, 1.f);
        const double Z = H * 0.25 + Plank * H * 0.5;
        // Four planks a side, with a thin gap between them.
        AddBox(S, FVector(0, -H + 1.5, Z), FVector(H - 3.0, 1.5, H * 0.25 - 0.6), Wood);
        AddBox(S, FVector(0, H - 1.5, Z), FVector(H - 3.0, 1.5, H * 0.25 - 0.6), Wood);
        AddBox(S, FVector(-H + 1.5, 0, Z), FVector(1.5, H - 3.0, H * 0.25 - 0.6), Wood);
        AddBox(S, FVector(H - 1.5, 0, Z), FVector(1.5, H - 3.0, H * 0.25 - 0.6), Wood);
    }
    AddBox(S, FVector(0, 0, 1.5), FVector(H - 3.0, H - 3.0, 1.5), FLinearColor(0.40f, 0.29f, 0.16f, 1.f));
    AddBox(S, FVector(0, 0, 2.0 * H - 1.5), FVector(H - 3.0, H - 3.0, 1.5), FLinearColor(0.50f, 0.37f, 0.21f, 1.f));
    for (int32 Corner = 0; Corner < 4; ++Corner)
    {
        const double X = (Corner & 1) ? H - 3.0 : -H + 3.0;
        const double Y = (Corner & 2) ? H - 3.0 : -H + 3.0;
        AddBox(S, FVector(X, Y, H), FVector(3.2, 3.2, H), Post);
    }
    AddBeam(S, FVector(-H + 5, -H - 0.5, 5), FVector(H - 5, -H - 0.5, 2.0 * H - 5), 2.2, Brace);
    AddBeam(S, FVector(H - 5, H + 0.5, 5), FVector(-H + 5, H + 0.5, 2.0 * H - 5), 2.2, Brace);
}

// A barrel 90 cm tall: sixteen staves bulging at the middle, dark iron hoops near the ends and
// the middle, and a lid.
void BuildBarrel(FRenderMeshSection& S)
{
    const int32 Staves = 16;
    const double Height = 90.0;
    const double EndR = 26.0;
    const double BellyR = 31.0;
    const FLinearColor Iron(0.16f, 0.15f, 0.14f, 1.f);
    const int32 Bands = 6;
    for (int32 Band = 0; Band < Bands; ++Band)
    {
        const double Z0 = Height * Band / Bands;
        const double Z1 = Height * (Band + 1) / Bands;
        auto RadiusAt = [&](double Z) { return EndR + (BellyR - EndR) * std::sin(UE_PI * Z / Height); };
        const double R0 = RadiusAt(Z0);
        const double R1 = RadiusAt(Z1);
        for (int32 Stave = 0; Stave < Staves; ++Stave)
        {
            const double A0 = 2.0 * UE_PI * Stave / Staves;
            const double A1 = 2.0 * UE_PI * (Stave + 1) / Staves;
            const float Shade = (Stave % 3) * 0.03f;
            const FLinearColor Wood(0.38f + Shade, 0.27f + Shade, 0.15f + Shade * 0.5f, 1.f);
            const double Inset = 2.5;
            const FVector Corners[8] = {
                FVector(std::cos(A0) * (R0 - Inset), std::sin(A0) * (R0 - Inset), Z0), FVector(std::cos(A0) * R0, std::sin(A0) * R0, Z0),
                FVector(std::cos(A1) * R0, std::sin(A1) * R0, Z0), FVector(std::cos(A1) * (R0 - Inset), std::sin(A1) * (R0 - Inset), Z0),
                FVector(std::cos(A0) * (R1 - Inset), std::sin(A0) * (R1 - Inset), Z1), FVector(std::cos(A0) * R1, std::sin(A0) * R1, Z1),
                FVector(std::cos(A1) * R1, std::sin(A1) * R1, Z1), FVector(std::cos(A1) * (R1 - Inset), std::sin(A1) * (R1 - Inset), Z1),
            };
            ZorvMeshKit::AddHexahedron(S, Corners, Wood);
        }
    }
    for (const double Z : {8.0, 30.0, 60.0, 82.0})
    {
        const double R = EndR + (BellyR - EndR) * std::sin(UE_PI * Z / Height) + 0.8;
        ZorvMeshKit::AddBeamRing(S, FVector(0, 0, Z), FVector(1, 0, 0), FVector(0, 1, 0), R, 1.6, Staves, Iron);
    }
    ZorvMeshKit::AddDisc(S, FVector(0, 0, Height - 3.0), EndR - 1.0, 1.0, 2.0, Staves, FLinearColor(0.33f, 0.23f, 0.13f, 1.f));
    ZorvMeshKit::AddDisc(S, FVector(0, 0, 2.0), EndR - 1.0, 1.0, 2.0, Staves, FLinearColor(0.30f, 0.21f, 0.12f, 1.f));
}

const FZorvContentRegistration GCrate = ZorvMeshKit::SectionAsset("/Game/Zorvane/Art/Props/SM_Crate", &BuildCrate);
const FZorvContentRegistration GBarrel = ZorvMeshKit::SectionAsset("/Game/Zorvane/Art/Props/SM_Barrel", &BuildBarrel);
} // namespace
