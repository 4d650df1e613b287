// The worker's look pieces under "/Game/Zorvane/Art/Looks": hair, beards and moustaches, face
// marks, hats, eyewear, extras and the outfits' parts. Every piece is modelled where it sits on
// the worker body in its reference pose (facing +y, left +x, up z, head from z 157.5 to 182.5,
// face at y 11.5), so it hangs on its bone as it is. A piece's sections are its material slots:
// "M_Hair" takes the hair colour, "M_Skin" the skin colour, "M_Tint" the row's tint (their
// vertex colours are white, shade only); "M_Detail" keeps its own colours. The sticker overlay is
// modelled in the hard hat's own frame (origin at the rim's centre, x forward, z up).

#include "Engine/Core/Math/Quat.h"
#include "Engine/Core/Math/Rotator.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvContentModule.h"
#include "ZorvContent/ZorvMeshColours.h"

#include <cmath>
#include <functional>

namespace
{
using ZorvMeshColours::GlassDim;
using ZorvMeshColours::LightShade;
using ZorvMeshColours::NearBlack;
using ZorvMeshColours::SteelBright;
using ZorvMeshColours::White;

/// A look mesh under construction: one section per named slot, parts placed by a transform.
struct FLookBuilder
{
    TArray<FName> Slots;
    TArray<FRenderMeshSection> Sections;

    FRenderMeshSection& Slot(const char* Name)
    {
        for (size_t I = 0; I < Slots.size(); ++I)
        {
            if (Slots[I] == FName(Name))
            {
                return Sections[I];
            }
        }
        Slots.push_back(FName(Name));
        Sections.emplace_back();
        return Sections.back();
    }

    /// Runs Build into a scratch section and places its result turned by Rotation about the
    /// origin and moved to At.
    void Place(const char* SlotName, const FVector& At, const FRotator& Rotation, const std::function<void(FRenderMeshSection&)>& Build)
    {
        FRenderMeshSection Local;
        Build(Local);
        ZorvMeshKit::AppendTransformed(Slot(SlotName), Local, FQuat(Rotation), At);
    }

    void Box(const char* S, const FVector& At, const FVector& Extent, const FLinearColor& C = White, const FRotator& R = FRotator::ZeroRotator,
             float Taper = 1.f)
    {
        Place(S, At, R, [&](FRenderMeshSection& L) { ZorvMeshKit::AddTaperedBox(L, FVector::ZeroVector, Extent, Taper, C); });
    }
    void Dome(const char* S, const FVector& At, double Radius, double Height, double YScale, const FLinearColor& C = White,
              const FRotator& R = FRotator::ZeroRotator)
    {
        Place(S, At, R, [&](FRenderMeshSection& L) { ZorvMeshKit::AddDome(L, FVector::ZeroVector, Radius, Height, YScale, 14, 4, C); });
    }
    void Disc(const char* S, const FVector& At, double Radius, double YScale, double Thick, const FLinearColor& C = White,
              const FRotator& R = FRotator::ZeroRotator)
    {
        Place(S, At, R, [&](FRenderMeshSection& L) { ZorvMeshKit::AddDisc(L, FVector::ZeroVector, Radius, YScale, Thick, 14, C); });
    }
    /// A frustum along its z axis from radius R0 at z 0 to R1 at Height (R1 0: a cone).
    void Frustum(const char* S, const FVector& At, double R0, double R1, double Height, const FLinearColor& C = White,
                 const FRotator& R = FRotator::ZeroRotator, int32 Segments = 12)
    {
        Place(S, At, R, [&](FRenderMeshSection& L) { ZorvMeshKit::AddFrustum(L, FVector::ZeroVector, R0, R1, Height, Segments, C); });
    }

    UObject* Finish(UObject* Package, FName AssetName)
    {
        auto Mesh = std::make_shared<FRenderMesh>();
        for (size_t I = 0; I < Sections.size(); ++I)
        {
            Mesh->SetSection(int32(I), std::move(Sections[I]));
        }
        UStaticMesh* Object = UStaticMesh::Create(Package, AssetName, Mesh);
        Object->MaterialSlotNames = Slots;
        return Object;
    }
};

using FLookRecipe = void (*)(FLookBuilder&);

// --- Hair ---

void HairBald(FLookBuilder& B)
{
    // A polished scalp a hair's breadth over the head, with a shine spot.
    B.Dome("M_Skin", FVector(0, 0.5, 176.5), 10.6, 7.0, 1.08);
    B.Disc("M_Detail", FVector(2.5, 4.5, 183.2), 2.2, 1.0, 0.2, FLinearColor(1.4f, 1.3f, 1.2f, 1), FRotator(-12, 0, 10));
}

void HairCombover(FLookBuilder& B)
{
    B.Dome("M_Skin", FVector(0, 0.5, 176.5), 10.5, 6.8, 1.08);
    // Long strands combed from the left parting across the crown.
    for (int32 I = 0; I < 5; ++I)
    {
        B.Box("M_Hair", FVector(-1.0 + 0.4 * I, -5.0 + 3.2 * I, 183.3 - 0.35 * std::abs(I - 2)), FVector(10.0, 1.4, 0.5), White, FRotator(0, 8 - 2 * I, 0));
    }
    B.Box("M_Hair", FVector(10.3, 0.5, 174), FVector(0.9, 9.5, 3.5));
    B.Box("M_Hair", FVector(-10.3, 0.5, 174), FVector(0.9, 9.5, 3.5));
}

void HairMullet(FLookBuilder& B)
{
    B.Dome("M_Hair", FVector(0, 0, 178), 11.0, 6.5, 1.06);
    B.Box("M_Hair", FVector(0, 9.8, 180), FVector(9.0, 2.0, 2.0));
    // The back flows down to the shoulders.
    B.Box("M_Hair", FVector(0, -11.2, 166), FVector(9.5, 2.0, 13.0), LightShade, FRotator::ZeroRotator, 1.05f);
    B.Box("M_Hair", FVector(0, -12.0, 152), FVector(8.5, 2.4, 4.0), LightShade);
}

void HairQuiff(FLookBuilder& B)
{
    B.Dome("M_Hair", FVector(0, 0, 178.5), 10.8, 5.5, 1.06);
    // The roll of hair rising over the forehead.
    B.Box("M_Hair", FVector(0, 8.5, 185.5), FVector(7.5, 4.5, 3.5), White, FRotator(0, 0, -20), 0.8f);
    B.Box("M_Hair", FVector(0, 11.5, 187.5), FVector(6.5, 2.5, 2.2), LightShade, FRotator(0, 0, -35));
}

void HairMohawk(FLookBuilder& B)
{
    // Shaved sides, one crest of spikes from brow to nape.
    for (int32 I = 0; I < 6; ++I)
    {
        const double Y = 9.0 - 3.8 * I;
        const double Z = 182.0 - (I > 3 ? (I - 3) * 2.0 : 0.0);
        B.Box("M_Hair", FVector(0, Y, Z + 4.0), FVector(1.6, 2.0, 4.5), I % 2 ? LightShade : White, FRotator::ZeroRotator, 0.4f);
    }
}

// --- Facial hair ---

void BeardFull(FLookBuilder& B)
{
    B.Box("M_Hair", FVector(0, 10.5, 161.5), FVector(9.8, 3.0, 6.0), White, FRotator::ZeroRotator, 1.05f);
    B.Box("M_Hair", FVector(0, 11.5, 154.5), FVector(8.0, 3.2, 3.5), LightShade, FRotator::ZeroRotator, 1.2f);
    B.Box("M_Hair", FVector(9.8, 5.0, 164.0), FVector(1.2, 6.5, 6.0));
    B.Box("M_Hair", FVector(-9.8, 5.0, 164.0), FVector(1.2, 6.5, 6.0));
    B.Box("M_Hair", FVector(0, 12.9, 165.0), FVector(4.5, 0.9, 1.2));
}

void BeardShort(FLookBuilder& B)
{
    B.Box("M_Hair", FVector(0, 11.0, 160.5), FVector(8.8, 1.4, 3.2), White, FRotator::ZeroRotator, 1.08f);
    B.Box("M_Hair", FVector(9.6, 5.5, 163.0), FVector(0.9, 6.0, 4.5));
    B.Box("M_Hair", FVector(-9.6, 5.5, 163.0), FVector(0.9, 6.0, 4.5));
    B.Box("M_Hair", FVector(0, 12.2, 164.5), FVector(3.5, 0.7, 0.9));
}

void BeardChops(FLookBuilder& B)
{
    for (int32 Side = 0; Side < 2; ++Side)
    {
        const double X = Side ? -1.0 : 1.0;
        B.Box("M_Hair", FVector(9.9 * X, 5.0, 165.0), FVector(1.3, 5.5, 7.0), White, FRotator::ZeroRotator, 0.7f);
        B.Box("M_Hair", FVector(7.5 * X, 10.0, 161.0), FVector(2.5, 2.0, 3.0), LightShade);
    }
}

void TacheHandlebar(FLookBuilder& B)
{
    B.Box("M_Hair", FVector(0, 12.3, 164.8), FVector(3.5, 0.9, 0.9));
    for (int32 Side = 0; Side < 2; ++Side)
    {
        const double X = Side ? -1.0 : 1.0;
        B.Box("M_Hair", FVector(5.5 * X, 12.2, 165.2), FVector(2.5, 0.7, 0.6), White, FRotator(0, 0, 20 * X));
        // The waxed ends curl up.
        B.Box("M_Hair", FVector(8.2 * X, 12.0, 167.3), FVector(0.6, 0.6, 1.8), LightShade);
    }
}

void TacheWalrus(FLookBuilder& B)
{
    B.Box("M_Hair", FVector(0, 12.2, 163.5), FVector(6.0, 1.8, 2.6), White, FRotator::ZeroRotator, 1.25f);
    B.Box("M_Hair", FVector(4.5, 12.0, 160.5), FVector(2.0, 1.5, 2.0), LightShade);
    B.Box("M_Hair", FVector(-4.5, 12.0, 160.5), FVector(2.0, 1.5, 2.0), LightShade);
}

void TacheComic(FLookBuilder& B)
{
    // A moustache wider than the head.
    B.Box("M_Hair", FVector(0, 13.0, 164.5), FVector(4.0, 2.2, 2.4));
    for (int32 Side = 0; Side < 2; ++Side)
    {
        const double X = Side ? -1.0 : 1.0;
        B.Box("M_Hair", FVector(9.0 * X, 12.8, 165.5), FVector(6.0, 2.0, 2.2), White, FRotator(0, 0, 14 * X), 0.8f);
        B.Box("M_Hair", FVector(15.5 * X, 12.4, 168.0), FVector(1.8, 1.8, 2.5), LightShade);
    }
}

// --- Face ---

void FaceMonobrow(FLookBuilder& B)
{
    B.Box("M_Hair", FVector(0, 11.9, 174.6), FVector(7.0, 0.6, 0.9));
}

void FaceMask(FLookBuilder& B)
{
    // A band over the eyes and cheeks: soot round clean goggle rings, or a tan round pale ones.
    B.Box("M_Tint", FVector(0, 11.55, 169.5), FVector(9.6, 0.25, 5.5), White, FRotator::ZeroRotator, 0.95f);
    B.Box("M_Tint", FVector(9.9, 6.0, 169.0), FVector(0.3, 5.0, 5.0));
    B.Box("M_Tint", FVector(-9.9, 6.0, 169.0), FVector(0.3, 5.0, 5.0));
}

// --- Hats ---

void HatBeanie(FLookBuilder& B)
{
    B.Dome("M_Tint", FVector(0, 0.5, 177.0), 11.2, 10.0, 1.05);
    B.Frustum("M_Tint", FVector(0, 0.5, 175.0), 11.6, 11.4, 3.5, LightShade);
    B.Dome("M_Tint", FVector(0, 0.5, 186.0), 2.8, 4.5, 1.0, White);
}

void HatTrucker(FLookBuilder& B)
{
    B.Dome("M_Tint", FVector(0, 0, 178.0), 11.0, 8.5, 1.06);
    // A white foam front panel and the long peak.
    B.Box("M_Detail", FVector(0, 9.0, 182.0), FVector(7.0, 2.2, 4.0), FLinearColor(0.9f, 0.9f, 0.88f, 1), FRotator(0, 0, -25));
    B.Box("M_Tint", FVector(0, 16.5, 178.2), FVector(8.5, 6.0, 0.6), LightShade, FRotator(0, 0, -8), 0.8f);
    B.Box("M_Detail", FVector(0, 10.8, 182.5), FVector(3.5, 0.3, 1.8), FLinearColor(0.8f, 0.15f, 0.1f, 1), FRotator(0, 0, -25));
}

void HatMiner(FLookBuilder& B)
{
    B.Dome("M_Tint", FVector(0, 0.5, 177.0), 12.0, 10.5, 1.08);
    B.Disc("M_Tint", FVector(0, 1.5, 177.0), 14.5, 1.02, 1.0, LightShade);
    // The lamp on its bracket.
    B.Box("M_Detail", FVector(0, 12.0, 183.0), FVector(2.5, 1.2, 2.5), SteelBright);
    B.Frustum("M_Detail", FVector(0, 12.5, 183.0), 2.2, 3.2, 3.0, SteelBright, FRotator(0, 0, -90));
    B.Disc("M_Detail", FVector(0, 15.6, 183.0), 3.0, 1.0, 0.3, FLinearColor(3.0f, 2.8f, 2.0f, 1), FRotator(0, 0, 90));
}

void HatParty(FLookBuilder& B)
{
    B.Frustum("M_Tint", FVector(0, 0.5, 180.0), 6.5, 0.0, 20.0, White, FRotator(0, 0, 8));
    // Stripes and the pompom.
    B.Frustum("M_Detail", FVector(0, 0.8, 183.0), 5.6, 5.0, 1.2, FLinearColor(1.0f, 0.85f, 0.1f, 1), FRotator(0, 0, 8));
    B.Frustum("M_Detail", FVector(0, 1.6, 189.0), 3.9, 3.3, 1.2, FLinearColor(0.2f, 0.8f, 1.0f, 1), FRotator(0, 0, 8));
    B.Dome("M_Detail", FVector(0, 3.3, 198.5), 2.0, 3.5, 1.0, FLinearColor(1.0f, 0.95f, 0.3f, 1));
}

void HatCone(FLookBuilder& B)
{
    const FLinearColor Reflect(1.6f, 1.6f, 1.6f, 1);
    B.Box("M_Tint", FVector(0, 0.5, 181.5), FVector(13.0, 13.0, 1.0), LightShade);
    B.Frustum("M_Tint", FVector(0, 0.5, 182.5), 9.5, 1.5, 32.0);
    B.Frustum("M_Detail", FVector(0, 0.5, 189.0), 7.7, 6.8, 3.2, Reflect);
    B.Frustum("M_Detail", FVector(0, 0.5, 198.0), 5.2, 4.3, 3.2, Reflect);
}

void HatBucket(FLookBuilder& B)
{
    // A pail upside down: rim at the ears, base on top, the wire handle under the chin.
    B.Frustum("M_Tint", FVector(0, 0.5, 170.0), 13.0, 10.5, 22.0);
    B.Frustum("M_Detail", FVector(0, 0.5, 169.5), 13.4, 13.4, 1.5, SteelBright);
    B.Box("M_Detail", FVector(13.2, 0.5, 163.0), FVector(0.4, 0.4, 7.0), SteelBright);
    B.Box("M_Detail", FVector(-13.2, 0.5, 163.0), FVector(0.4, 0.4, 7.0), SteelBright);
    B.Box("M_Detail", FVector(0, 0.5, 156.0), FVector(13.2, 0.4, 0.4), SteelBright);
}

void HatPlunger(FLookBuilder& B)
{
    B.Dome("M_Tint", FVector(0, 0.5, 178.0), 9.5, 7.5, 1.0);
    B.Frustum("M_Tint", FVector(0, 0.5, 178.0), 10.0, 9.6, 1.2, LightShade);
    B.Frustum("M_Detail", FVector(0, 0.5, 185.0), 1.5, 1.5, 34.0, FLinearColor(0.55f, 0.35f, 0.18f, 1), FRotator::ZeroRotator, 8);
}

void HatLampshade(FLookBuilder& B)
{
    B.Frustum("M_Tint", FVector(0, 0.5, 174.0), 16.0, 9.0, 20.0);
    // Fringe along the lower edge and the bulb fitting on top.
    for (int32 I = 0; I < 16; ++I)
    {
        const double A = 2 * UE_DOUBLE_PI * I / 16;
        B.Box("M_Detail", FVector(16.2 * std::cos(A), 0.5 + 16.2 * std::sin(A), 172.5), FVector(0.5, 0.5, 1.6), FLinearColor(0.8f, 0.55f, 0.2f, 1));
    }
    B.Frustum("M_Detail", FVector(0, 0.5, 194.0), 2.5, 2.0, 3.0, SteelBright);
}

void HatKevin(FLookBuilder& B)
{
    // Kevin: a plump grey-brown rat curled on the crown, head over the brow, tail down the back.
    B.Dome("M_Tint", FVector(0, -1.0, 181.0), 8.0, 7.5, 1.5);
    B.Dome("M_Tint", FVector(0, 9.5, 183.0), 4.5, 5.5, 1.4, White, FRotator(0, 0, -30));
    B.Disc("M_Detail", FVector(3.2, 9.0, 188.0), 2.2, 1.0, 0.5, FLinearColor(0.85f, 0.55f, 0.55f, 1), FRotator(0, 0, 90));
    B.Disc("M_Detail", FVector(-3.2, 9.0, 188.0), 2.2, 1.0, 0.5, FLinearColor(0.85f, 0.55f, 0.55f, 1), FRotator(0, 0, 90));
    B.Box("M_Detail", FVector(1.6, 13.2, 186.0), FVector(0.6, 0.4, 0.6), NearBlack);
    B.Box("M_Detail", FVector(-1.6, 13.2, 186.0), FVector(0.6, 0.4, 0.6), NearBlack);
    B.Box("M_Detail", FVector(0, 15.6, 183.5), FVector(0.8, 0.6, 0.7), FLinearColor(0.9f, 0.5f, 0.5f, 1));
    B.Box("M_Detail", FVector(0, -13.0, 175.0), FVector(0.6, 0.6, 9.0), FLinearColor(0.85f, 0.6f, 0.6f, 1), FRotator(0, 0, 20), 0.4f);
}

void HardHatStickers(FLookBuilder& B)
{
    // Stickers on the dome in the hat's frame: a skull, a star, a flag and a smiley.
    const FLinearColor Colors[4] = {{0.95f, 0.95f, 0.95f, 1}, {0.9f, 0.1f, 0.1f, 1}, {0.1f, 0.4f, 0.9f, 1}, {0.2f, 0.8f, 0.2f, 1}};
    const double Yaw[4] = {20, 110, 200, 300};
    for (int32 I = 0; I < 4; ++I)
    {
        const double A = Yaw[I] * UE_DOUBLE_PI / 180.0;
        const FVector At(12.6 * std::cos(A), 11.6 * std::sin(A), 5.5);
        B.Box("M_Detail", At, FVector(0.3, 2.4, 2.0), Colors[I], FRotator(-25, Yaw[I], 0));
    }
    B.Box("M_Detail", FVector(6.0, 0, 11.4), FVector(2.5, 2.5, 0.3), FLinearColor(1.0f, 0.6f, 0.1f, 1));
}

// --- Eyewear ---

void EyesGoggles(FLookBuilder& B)
{
    B.Box("M_Detail", FVector(0, 11.9, 172.0), FVector(8.0, 1.3, 2.6), FLinearColor(0.15f, 0.15f, 0.17f, 1));
    B.Box("M_Detail", FVector(4.0, 13.3, 172.0), FVector(3.2, 0.3, 2.0), GlassDim);
    B.Box("M_Detail", FVector(-4.0, 13.3, 172.0), FVector(3.2, 0.3, 2.0), GlassDim);
    // The strap round the head.
    B.Box("M_Detail", FVector(10.4, 0.5, 172.0), FVector(0.4, 11.0, 1.2), FLinearColor(0.7f, 0.45f, 0.1f, 1));
    B.Box("M_Detail", FVector(-10.4, 0.5, 172.0), FVector(0.4, 11.0, 1.2), FLinearColor(0.7f, 0.45f, 0.1f, 1));
    B.Box("M_Detail", FVector(0, -10.9, 172.0), FVector(10.4, 0.4, 1.2), FLinearColor(0.7f, 0.45f, 0.1f, 1));
}

void Spectacles(FLookBuilder& B, double LensRadius, double Thick, const FLinearColor& Frame, const FLinearColor& Lens)
{
    for (int32 Side = 0; Side < 2; ++Side)
    {
        const double X = Side ? -4.3 : 4.3;
        B.Frustum("M_Detail", FVector(X, 12.0, 172.0), LensRadius + 0.5, LensRadius + 0.5, Thick, Frame, FRotator(0, 0, -90));
        B.Disc("M_Detail", FVector(X, 12.0 + Thick + 0.1, 172.0), LensRadius, 1.0, 0.2, Lens, FRotator(0, 0, 90));
        B.Box("M_Detail", FVector(Side ? -10.4 : 10.4, 5.5, 172.5), FVector(0.3, 6.5, 0.35), Frame);
    }
    B.Box("M_Detail", FVector(0, 12.3, 172.8), FVector(1.2, 0.3, 0.35), Frame);
}

void EyesNerd(FLookBuilder& B)
{
    // Thick-rimmed round glasses with lenses like bottle ends.
    Spectacles(B, 2.6, 1.6, NearBlack, FLinearColor(0.75f, 0.85f, 0.95f, 1));
}

void EyesGroucho(FLookBuilder& B)
{
    Spectacles(B, 2.2, 0.6, NearBlack, FLinearColor(0.7f, 0.8f, 0.9f, 1));
    const FLinearColor Brow(0.08f, 0.06f, 0.05f, 1);
    B.Box("M_Detail", FVector(4.3, 12.2, 176.0), FVector(3.0, 1.0, 1.0), Brow);
    B.Box("M_Detail", FVector(-4.3, 12.2, 176.0), FVector(3.0, 1.0, 1.0), Brow);
    // The big pink nose and the moustache below it.
    B.Dome("M_Detail", FVector(0, 12.5, 167.0), 2.6, 5.0, 1.0, FLinearColor(0.95f, 0.55f, 0.5f, 1), FRotator(0, 0, -90));
    B.Box("M_Detail", FVector(0, 12.6, 163.8), FVector(5.0, 1.2, 1.3), Brow, FRotator::ZeroRotator, 0.7f);
}

void EyesShades(FLookBuilder& B)
{
    const FLinearColor Gold(0.9f, 0.7f, 0.25f, 1);
    const FLinearColor Tinted(0.04f, 0.05f, 0.07f, 1);
    for (int32 Side = 0; Side < 2; ++Side)
    {
        const double X = Side ? -4.4 : 4.4;
        // Teardrop lenses, wider at the top.
        B.Box("M_Detail", FVector(X, 12.4, 172.0), FVector(3.2, 0.3, 2.2), Tinted, FRotator::ZeroRotator, 1.2f);
        B.Box("M_Detail", FVector(Side ? -10.4 : 10.4, 5.5, 172.8), FVector(0.25, 6.5, 0.3), Gold);
    }
    B.Box("M_Detail", FVector(0, 12.5, 173.8), FVector(1.4, 0.25, 0.3), Gold);
}

// --- Extras ---

void AccBandage(FLookBuilder& B)
{
    const FLinearColor Cloth(0.95f, 0.93f, 0.88f, 1);
    B.Frustum("M_Detail", FVector(0, 0.5, 175.0), 11.2, 10.8, 3.5, Cloth, FRotator(0, 0, 10), 14);
    B.Box("M_Detail", FVector(6.0, 11.3, 177.5), FVector(2.0, 0.4, 1.6), FLinearColor(0.75f, 0.2f, 0.18f, 1), FRotator(0, 0, 10));
}

void AccPencil(FLookBuilder& B)
{
    // Behind the right ear, point forward.
    B.Box("M_Detail", FVector(-11.3, 0.5, 171.0), FVector(0.5, 6.5, 0.5), FLinearColor(1.0f, 0.78f, 0.1f, 1), FRotator(0, 0, -10));
    B.Box("M_Detail", FVector(-11.3, 7.6, 172.2), FVector(0.35, 0.8, 0.35), FLinearColor(0.9f, 0.75f, 0.55f, 1), FRotator(0, 0, -10), 0.3f);
    B.Box("M_Detail", FVector(-11.3, -6.5, 169.8), FVector(0.55, 0.7, 0.55), FLinearColor(0.95f, 0.5f, 0.55f, 1), FRotator(0, 0, -10));
}

void AccEarmuffs(FLookBuilder& B)
{
    for (int32 Side = 0; Side < 2; ++Side)
    {
        const double X = Side ? -1.0 : 1.0;
        B.Frustum("M_Tint", FVector(11.0 * X, 0.0, 169.0), 4.2, 3.6, 3.2, White, FRotator(0, 0, 90 * X));
        B.Box("M_Detail", FVector(11.2 * X, 0.0, 177.0), FVector(0.6, 1.2, 5.0), NearBlack);
    }
    B.Box("M_Detail", FVector(0, 0.0, 183.4), FVector(10.5, 1.2, 0.6), NearBlack);
}

void AccPlaster(FLookBuilder& B)
{
    const FLinearColor Tan(0.9f, 0.72f, 0.55f, 1);
    B.Box("M_Detail", FVector(0, 13.9, 167.5), FVector(2.4, 0.25, 0.7), Tan);
    B.Box("M_Detail", FVector(0, 13.9, 167.5), FVector(0.7, 0.25, 2.2), Tan);
}

void AccSash(FLookBuilder& B)
{
    // Across the chest from the left shoulder to the right hip, with a rosette.
    const FLinearColor Red(0.75f, 0.08f, 0.1f, 1);
    B.Box("M_Detail", FVector(0, 11.3, 125.0), FVector(3.5, 0.6, 21.0), Red, FRotator::ZeroRotator);
    B.Box("M_Detail", FVector(0, -11.3, 125.0), FVector(3.5, 0.6, 21.0), Red);
    B.Disc("M_Detail", FVector(-5.0, 12.2, 130.0), 3.5, 1.0, 0.6, FLinearColor(1.0f, 0.8f, 0.2f, 1), FRotator(0, 0, 90));
    // The sash leans: rebuilt leaning by placing its two halves turned about y.
    for (FRenderMeshSection& S : B.Sections)
    {
        for (FRenderVec3& P : S.Positions)
        {
            const double Z = P.Z - 125.0;
            P.X = float(P.X + Z * 0.55);
        }
    }
}

// --- Outfits ---

void OutfitMoleCowl(FLookBuilder& B)
{
    B.Dome("M_Tint", FVector(0, 0.5, 160.0), 12.0, 25.0, 1.06);
    // Pointed ears, a dark eye band and a pink snout.
    B.Box("M_Tint", FVector(7.0, 0.5, 186.0), FVector(1.6, 1.2, 5.0), White, FRotator::ZeroRotator, 0.2f);
    B.Box("M_Tint", FVector(-7.0, 0.5, 186.0), FVector(1.6, 1.2, 5.0), White, FRotator::ZeroRotator, 0.2f);
    B.Box("M_Detail", FVector(0, 12.0, 172.0), FVector(9.0, 0.6, 3.0), FLinearColor(0.93f, 0.85f, 0.7f, 1));
    B.Box("M_Detail", FVector(4.2, 12.7, 172.0), FVector(1.8, 0.3, 1.4), NearBlack);
    B.Box("M_Detail", FVector(-4.2, 12.7, 172.0), FVector(1.8, 0.3, 1.4), NearBlack);
}

void CapeMole(FLookBuilder& B)
{
    // A rigid cape from the shoulders down the back to the knees.
    B.Box("M_Tint", FVector(0, -12.5, 100.0), FVector(20.0, 0.8, 48.0), White, FRotator::ZeroRotator, 0.75f);
    B.Box("M_Tint", FVector(0, -6.0, 148.0), FVector(14.0, 7.0, 1.5), LightShade);
}

void OutfitMoleBelt(FLookBuilder& B)
{
    B.Box("M_Detail", FVector(0, 0, 100.0), FVector(17.8, 11.2, 2.2), FLinearColor(0.85f, 0.7f, 0.15f, 1));
    B.Box("M_Detail", FVector(0, 11.5, 100.0), FVector(3.0, 0.6, 3.0), FLinearColor(0.95f, 0.85f, 0.3f, 1));
}

void OutfitMoleEmblem(FLookBuilder& B)
{
    B.Disc("M_Detail", FVector(0, 11.9, 138.0), 6.5, 0.6, 0.4, FLinearColor(0.95f, 0.8f, 0.15f, 1), FRotator(0, 0, 90));
    B.Dome("M_Detail", FVector(0, 12.2, 137.0), 3.0, 1.2, 1.0, NearBlack, FRotator(0, 0, 90));
}

void OutfitHotDog(FLookBuilder& B)
{
    // Two bun halves either side of the worker, the sausage poking out over the head and feet,
    // and a stripe of mustard down the front.
    const FLinearColor Bun(0.85f, 0.6f, 0.3f, 1);
    for (int32 Side = 0; Side < 2; ++Side)
    {
        const double X = Side ? -1.0 : 1.0;
        B.Box("M_Detail", FVector(21.0 * X, 0, 125.0), FVector(6.0, 13.0, 45.0), Bun, FRotator::ZeroRotator, 0.85f);
        B.Box("M_Detail", FVector(21.0 * X, 0, 79.0), FVector(5.0, 11.0, 2.0), FLinearColor(0.72f, 0.5f, 0.25f, 1));
    }
    B.Box("M_Tint", FVector(0, 0, 125.0), FVector(16.0, 11.5, 40.0), White, FRotator::ZeroRotator, 0.95f);
    for (int32 I = 0; I < 6; ++I)
    {
        B.Box("M_Detail", FVector(I % 2 ? 2.0 : -2.0, 11.8, 95.0 + 10.0 * I), FVector(3.0, 0.4, 3.5), FLinearColor(1.0f, 0.85f, 0.05f, 1),
              FRotator(0, 0, I % 2 ? 30 : -30));
    }
}

void OutfitHotDogHood(FLookBuilder& B)
{
    B.Dome("M_Tint", FVector(0, 0, 160.0), 13.0, 35.0, 1.0);
    B.Box("M_Detail", FVector(0, 12.3, 170.0), FVector(9.0, 0.8, 9.0), FLinearColor(0.93f, 0.75f, 0.6f, 1));
}

void OutfitSuit(FLookBuilder& B)
{
    // Jacket over the torso, lapels, a shirt front and a red tie.
    B.Box("M_Tint", FVector(0, 0, 126.0), FVector(19.0, 11.6, 24.0), White, FRotator::ZeroRotator, 1.0f);
    B.Box("M_Detail", FVector(0, 11.7, 140.0), FVector(4.0, 0.3, 9.0), FLinearColor(0.92f, 0.92f, 0.9f, 1), FRotator::ZeroRotator, 1.6f);
    B.Box("M_Detail", FVector(0, 12.1, 134.0), FVector(1.2, 0.3, 11.0), FLinearColor(0.7f, 0.08f, 0.08f, 1), FRotator::ZeroRotator, 0.7f);
    B.Box("M_Tint", FVector(5.0, 12.0, 141.0), FVector(2.0, 0.4, 7.0), LightShade, FRotator(0, 0, -15));
    B.Box("M_Tint", FVector(-5.0, 12.0, 141.0), FVector(2.0, 0.4, 7.0), LightShade, FRotator(0, 0, 15));
    B.Box("M_Detail", FVector(0, 12.0, 118.0), FVector(0.6, 0.3, 0.6), NearBlack);
    B.Box("M_Detail", FVector(0, 12.0, 112.0), FVector(0.6, 0.3, 0.6), NearBlack);
}

void OutfitBallgown(FLookBuilder& B)
{
    const FLinearColor Band(1.6f, 1.6f, 1.6f, 1);
    B.Frustum("M_Tint", FVector(0, 0, 8.0), 40.0, 16.0, 94.0, White, FRotator::ZeroRotator, 16);
    B.Frustum("M_Detail", FVector(0, 0, 30.0), 35.5, 35.0, 3.5, Band, FRotator::ZeroRotator, 16);
    B.Frustum("M_Detail", FVector(0, 0, 60.0), 28.0, 27.3, 3.5, Band, FRotator::ZeroRotator, 16);
    B.Box("M_Tint", FVector(0, 0, 112.0), FVector(16.5, 11.0, 12.0), LightShade);
}

void OutfitHazmatHood(FLookBuilder& B)
{
    B.Box("M_Tint", FVector(0, 0.5, 168.0), FVector(13.5, 13.5, 17.0), White, FRotator::ZeroRotator, 0.85f);
    B.Box("M_Detail", FVector(0, 14.0, 171.0), FVector(9.0, 0.5, 6.0), FLinearColor(0.35f, 0.5f, 0.6f, 1));
    B.Frustum("M_Detail", FVector(0, 14.0, 160.0), 3.0, 2.6, 3.0, NearBlack, FRotator(0, 0, -90));
    B.Frustum("M_Detail", FVector(0, 0.5, 150.0), 15.0, 13.0, 2.0, FLinearColor(0.6f, 0.6f, 0.6f, 1));
}

void OutfitOnesieHood(FLookBuilder& B)
{
    B.Dome("M_Tint", FVector(0, -0.5, 160.0), 12.5, 26.0, 1.1);
    // Round bear ears.
    B.Disc("M_Tint", FVector(8.0, 0.5, 186.0), 3.5, 1.0, 2.0, White, FRotator(0, 0, 90));
    B.Disc("M_Tint", FVector(-8.0, 0.5, 186.0), 3.5, 1.0, 2.0, White, FRotator(0, 0, 90));
    B.Disc("M_Detail", FVector(8.0, 1.6, 186.0), 2.0, 1.0, 0.3, FLinearColor(0.95f, 0.8f, 0.85f, 1), FRotator(0, 0, 90));
    B.Disc("M_Detail", FVector(-8.0, 1.6, 186.0), 2.0, 1.0, 0.3, FLinearColor(0.95f, 0.8f, 0.85f, 1), FRotator(0, 0, 90));
}

void OutfitOnesieTail(FLookBuilder& B)
{
    B.Dome("M_Tint", FVector(0, -11.0, 92.0), 4.0, 6.0, 1.0, White, FRotator(0, 0, 90));
}

struct FRecipe
{
    const char* Name;
    FLookRecipe Build;
};

const FRecipe Recipes[] = {
    {"SM_Look_Hair_Bald", &HairBald},
    {"SM_Look_Hair_Combover", &HairCombover},
    {"SM_Look_Hair_Mullet", &HairMullet},
    {"SM_Look_Hair_Quiff", &HairQuiff},
    {"SM_Look_Hair_Mohawk", &HairMohawk},
    {"SM_Look_Beard_Full", &BeardFull},
    {"SM_Look_Beard_Short", &BeardShort},
    {"SM_Look_Beard_Chops", &BeardChops},
    {"SM_Look_Tache_Handlebar", &TacheHandlebar},
    {"SM_Look_Tache_Walrus", &TacheWalrus},
    {"SM_Look_Tache_Comic", &TacheComic},
    {"SM_Look_Face_Monobrow", &FaceMonobrow},
    {"SM_Look_Face_Mask", &FaceMask},
    {"SM_Look_Hat_Beanie", &HatBeanie},
    {"SM_Look_Hat_Trucker", &HatTrucker},
    {"SM_Look_Hat_Miner", &HatMiner},
    {"SM_Look_Hat_Party", &HatParty},
    {"SM_Look_Hat_Cone", &HatCone},
    {"SM_Look_Hat_Bucket", &HatBucket},
    {"SM_Look_Hat_Plunger", &HatPlunger},
    {"SM_Look_Hat_Lampshade", &HatLampshade},
    {"SM_Look_Hat_Kevin", &HatKevin},
    {"SM_Look_HardHat_Stickers", &HardHatStickers},
    {"SM_Look_Eyes_Goggles", &EyesGoggles},
    {"SM_Look_Eyes_Nerd", &EyesNerd},
    {"SM_Look_Eyes_Groucho", &EyesGroucho},
    {"SM_Look_Eyes_Shades", &EyesShades},
    {"SM_Look_Acc_Bandage", &AccBandage},
    {"SM_Look_Acc_Pencil", &AccPencil},
    {"SM_Look_Acc_Earmuffs", &AccEarmuffs},
    {"SM_Look_Acc_Plaster", &AccPlaster},
    {"SM_Look_Acc_Sash", &AccSash},
    {"SM_Look_Outfit_MoleCowl", &OutfitMoleCowl},
    {"SM_Look_Cape_Mole", &CapeMole},
    {"SM_Look_Outfit_MoleBelt", &OutfitMoleBelt},
    {"SM_Look_Outfit_MoleEmblem", &OutfitMoleEmblem},
    {"SM_Look_Outfit_HotDog", &OutfitHotDog},
    {"SM_Look_Outfit_HotDogHood", &OutfitHotDogHood},
    {"SM_Look_Outfit_Suit", &OutfitSuit},
    {"SM_Look_Outfit_Ballgown", &OutfitBallgown},
    {"SM_Look_Outfit_HazmatHood", &OutfitHazmatHood},
    {"SM_Look_Outfit_OnesieHood", &OutfitOnesieHood},
    {"SM_Look_Outfit_OnesieTail", &OutfitOnesieTail},
};

UObject* BuildLookPiece(UObject* Package, FName AssetName)
{
    for (const FRecipe& Recipe : Recipes)
    {
        if (AssetName == FName(Recipe.Name))
        {
            FLookBuilder B;
            Recipe.Build(B);
            return B.Finish(Package, AssetName);
        }
    }
    return nullptr;
}

struct FRegisterAll
{
    FRegisterAll()
    {
        for (const FRecipe& Recipe : Recipes)
        {
            const FString Path = FString("/Game/Zorvane/Art/Looks/") + Recipe.Name;
            const FZorvContentRegistration Registration(Path.c_str(), &BuildLookPiece);
        }
    }
};
const FRegisterAll GLookPieces;

// The looks' own materials. The worker's parts are white, shade only, so each takes its colour
// from the material's "Color": the plain cloth an outfit's fixed shirt and trousers are made of,
// the hair and brows (which also carry the eye colour the looks set), and the golden hard hat's
// polished metal, which turns the hat's safety yellow into a warm gold.
const FZorvContentRegistration GWorkerPlain =
    ZorvMeshKit::MaterialAsset("/Game/Zorvane/Art/Looks/M_WorkerPlain", EMaterialShader::VertexColor, FRenderColor{1.f, 1.f, 1.f, 1.f}, 0.85f);
const FZorvContentRegistration GWorkerHair =
    ZorvMeshKit::MaterialAsset("/Game/Zorvane/Art/Looks/M_WorkerHair", EMaterialShader::VertexColor, FRenderColor{1.f, 1.f, 1.f, 1.f}, 0.75f);
const FZorvContentRegistration GLookGold = ZorvMeshKit::MaterialAsset("/Game/Zorvane/Art/Looks/MI_Look_Gold", EMaterialShader::VertexColor,
                                                                      FRenderColor{0.4f, 0.22f, 0.1f, 1.f}, 0.25f, "Metallic", 1.0f);
} // namespace
