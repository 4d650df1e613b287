// The camp's lost-and-found: an open bin of painted planks with things left about the site
// sticking out of it (a shovel, a hard hat, a bucket), and a white board on two posts behind it
// for its painted name. Stands on its origin, its front along +x; the board's face is at x -27,
// 118 to 152 cm up.

#include "ZorvContent/Meshes/ZorvMeshKit.h"

namespace
{
using ZorvMeshKit::AddBox;

void BuildLostAndFound(FRenderMeshSection& S)
{
    const double HalfX = 35.0;
    const double HalfY = 55.0;
    const double Height = 70.0;
    const double Wall = 2.5;
    const FLinearColor Post(0.20f, 0.24f, 0.30f, 1.f);
    // Four painted planks a side, a shade apart, with thin gaps between them.
    for (int32 Plank = 0; Plank < 4; ++Plank)
    {
        const float Shade = 0.035f * float(Plank % 2);
        const FLinearColor Paint(0.22f + Shade, 0.38f + Shade, 0.58f + Shade, 1.f);
        const double Z = Height * (Plank + 0.5) / 4.0;
        const double HalfZ = Height / 8.0 - 0.7;
        AddBox(S, FVector(HalfX - Wall * 0.5, 0, Z), FVector(Wall * 0.5, HalfY - Wall, HalfZ), Paint);
        AddBox(S, FVector(-HalfX + Wall * 0.5, 0, Z), FVector(Wall * 0.5, HalfY - Wall, HalfZ), Paint);
        AddBox(S, FVector(0, HalfY - Wall * 0.5, Z), FVector(HalfX, Wall * 0.5, HalfZ), Paint);
        AddBox(S, FVector(0, -HalfY + Wall * 0.5, Z), FVector(HalfX, Wall * 0.5, HalfZ), Paint);
    }
    AddBox(S, FVector(0, 0, 2.0), FVector(HalfX - Wall, HalfY - Wall, 2.0), FLinearColor(0.30f, 0.22f, 0.13f, 1.f));
    // Dark corner posts and a rim round the top.
    for (int32 Corner = 0; Corner < 4; ++Corner)
    {
        const double X = (Corner & 1) ? HalfX - 2.0 : -HalfX + 2.0;
        const double Y = (Corner & 2) ? HalfY - 2.0 : -HalfY + 2.0;
        AddBox(S, FVector(X, Y, Height * 0.5 + 1.0), FVector(2.6, 2.6, Height * 0.5 + 1.0), Post);
    }
    AddBox(S, FVector(HalfX - 1.5, 0, Height + 1.0), FVector(2.0, HalfY, 1.5), Post);
    AddBox(S, FVector(-HalfX + 1.5, 0, Height + 1.0), FVector(2.0, HalfY, 1.5), Post);
    AddBox(S, FVector(0, HalfY - 1.5, Height + 1.0), FVector(HalfX, 2.0, 1.5), Post);
    AddBox(S, FVector(0, -HalfY + 1.5, Height + 1.0), FVector(HalfX, 2.0, 1.5), Post);

    // What waits inside: a shovel leaning out, a yellow hard hat and a grey bucket.
    const FLinearColor Wood(0.62f, 0.45f, 0.25f, 1.f);
    const FLinearColor Steel(0.55f, 0.57f, 0.60f, 1.f);
    ZorvMeshKit::AddRod(S, FVector(-10, -30, 8), FVector(16, -40, 112), 1.8, 1.8, Wood);
    ZorvMeshKit::AddBeam(S, FVector(12, -46, 112), FVector(20, -34, 112), 1.2, Wood);
    AddBox(S, FVector(-14, -28, 16), FVector(2.0, 10.0, 13.0), Steel);
    ZorvMeshKit::AddDome(S, FVector(8, 16, Height - 8.0), 15.0, 13.0, 1.0, 12, 4, FLinearColor(0.95f, 0.78f, 0.10f, 1.f));
    ZorvMeshKit::AddDisc(S, FVector(8, 16, Height - 8.5), 18.0, 1.0, 1.2, 12, FLinearColor(0.92f, 0.74f, 0.08f, 1.f));
    ZorvMeshKit::AddFrustum(S, FVector(-12, 22, 4), 12.0, 15.0, 50.0, 12, FLinearColor(0.48f, 0.50f, 0.52f, 1.f));

    // The name board on two posts behind the bin.
    const FLinearColor Board(0.93f, 0.93f, 0.88f, 1.f);
    AddBox(S, FVector(-HalfX + 3.0, -HalfY + 8.0, 77.0), FVector(2.5, 2.5, 77.0), Post);
    AddBox(S, FVector(-HalfX + 3.0, HalfY - 8.0, 77.0), FVector(2.5, 2.5, 77.0), Post);
    AddBox(S, FVector(-HalfX + 6.5, 0, 135.0), FVector(1.5, HalfY + 2.0, 17.0), Board);
    AddBox(S, FVector(-HalfX + 6.8, 0, 135.0 - 17.0), FVector(1.8, HalfY + 3.0, 1.2), Post);
    AddBox(S, FVector(-HalfX + 6.8, 0, 135.0 + 17.0), FVector(1.8, HalfY + 3.0, 1.2), Post);
}

const FZorvContentRegistration GLostAndFound = ZorvMeshKit::SectionAsset("/Game/Zorvane/Art/Props/SM_LostAndFound", &BuildLostAndFound);
} // namespace
