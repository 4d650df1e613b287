// The finds that turn up in the site's ground, each about a hand's size, pale so that the find
// material's colour of its resource shows: a rusted gear, a bone fragment, an ammonite, a quartz
// cluster, a trilobite, a split geode, a garnet, an old company badge, a gold nugget and a shard
// of alloy; the find material itself, and the plain cone that stands in for a rare resource
// without a mesh of its own. Built the same on every machine.

#include "Engine/Core/RandomStream.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "ZorvContent/Meshes/ZorvEffectMeshes.h"
#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvContentModule.h"

#include <cmath>

namespace
{
constexpr double Pi = 3.14159265358979;
using ZorvEffectMeshes::Faceted;
using ZorvEffectMeshes::MakeIcosphere;

FLinearColor Shade(float V) { return FLinearColor(V, V, V, 1.f); }
FRenderColor RenderShade(float V) { return FRenderColor{V, V, V, 1.f}; }

void Append(FRenderMeshSection& Into, const FRenderMeshSection& From)
{
    const uint32 Base = uint32(Into.Positions.size());
    Into.Positions.insert(Into.Positions.end(), From.Positions.begin(), From.Positions.end());
    Into.Normals.insert(Into.Normals.end(), From.Normals.begin(), From.Normals.end());
    Into.Colors.insert(Into.Colors.end(), From.Colors.begin(), From.Colors.end());
    for (const uint32 Index : From.Triangles)
    {
        Into.Triangles.push_back(Base + Index);
    }
}

// A faceted prism of Sides sides along Axis from Base, its end radius going from R0 to R1 (0: a
// point), both ends closed.
void AddPrism(FRenderMeshSection& Section, const FVector& Base, const FVector& Axis, double Length, double R0, double R1, int32 Sides,
              const FRenderColor& Color, double Turn = 0.0)
{
    const FVector Dir = Axis.GetSafeNormal();
    const FVector Side = std::fabs(Dir.Z) < 0.9 ? FVector::CrossProduct(Dir, FVector(0, 0, 1)).GetSafeNormal() : FVector(1, 0, 0);
    const FVector Up = FVector::CrossProduct(Side, Dir);
    TArray<FRenderVec3> Points;
    auto Ring = [&](double Along, double R)
    {
        for (int32 S = 0; S < Sides; ++S)
        {
            const double A = Turn + S * 2.0 * Pi / Sides;
            const FVector P = Base + Dir * Along + (Side * std::cos(A) + Up * std::sin(A)) * R;
            Points.push_back({float(P.X), float(P.Y), float(P.Z)});
        }
    };
    Ring(0.0, R0);
    Ring(Length, R1);
    const FVector C0 = Base, C1 = Base + Dir * Length;
    Points.push_back({float(C0.X), float(C0.Y), float(C0.Z)});
    Points.push_back({float(C1.X), float(C1.Y), float(C1.Z)});
    const uint32 Bottom = uint32(2 * Sides), Top = Bottom + 1;
    TArray<uint32> Triangles;
    for (int32 S = 0; S < Sides; ++S)
    {
        const uint32 A = uint32(S), B = uint32((S + 1) % Sides);
        const uint32 TA = A + uint32(Sides), TB = B + uint32(Sides);
        Triangles.insert(Triangles.end(), {A, B, TB, A, TB, TA, Bottom, B, A, Top, TA, TB});
    }
    Append(Section, Faceted(Points, Triangles, Color));
}

// A ball of Levels splits, pushed out of round by Stream and squashed by Scale.
FRenderMeshSection Lump(int32 Levels, uint32 Seed, const FVector& Scale, float Rough, const FRenderColor& Color)
{
    TArray<FRenderVec3> Points;
    TArray<uint32> Triangles;
    MakeIcosphere(Levels, Points, Triangles);
    FRandomStream Stream(int32(Seed & 0x7FFFFFFF));
    for (FRenderVec3& P : Points)
    {
        const float R = Stream.FRandRange(1.f - Rough, 1.f);
        P = {P.X * R * float(Scale.X), P.Y * R * float(Scale.Y), P.Z * R * float(Scale.Z)};
    }
    return Faceted(Points, Triangles, Color);
}

UObject* Build(UObject* Package, FName Name, const FRenderMeshSection& Section)
{
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, Section);
    return UStaticMesh::Create(Package, Name, std::move(Mesh));
}

// A cog of ten square teeth around a rim, four spokes and a hub, eaten at by rust.
FRenderMeshSection MakeRustedGear()
{
    FRenderMeshSection S;
    constexpr int32 Teeth = 10;
    for (int32 I = 0; I < 20; ++I)
    {
        const double A0 = I * 2.0 * Pi / 20, A1 = (I + 1) * 2.0 * Pi / 20;
        const float Rust = I % 3 == 0 ? 0.62f : 0.8f;
        // Rim segment, a ring 6.5 .. 8 cm, 2 cm thick.
        const auto Corner = [](double A, double R, double Z) { return FVector(std::cos(A) * R, std::sin(A) * R, Z); };
        const FVector Rim[8] = {Corner(A0, 6.5, -1), Corner(A0, 8, -1), Corner(A1, 8, -1), Corner(A1, 6.5, -1),
                                Corner(A0, 6.5, 1),  Corner(A0, 8, 1),  Corner(A1, 8, 1),  Corner(A1, 6.5, 1)};
        ZorvMeshKit::AddHexahedron(S, Rim, Shade(Rust));
    }
    for (int32 I = 0; I < Teeth; ++I)
    {
        const double A = I * 2.0 * Pi / Teeth;
        const FVector Dir(std::cos(A), std::sin(A), 0);
        AddPrism(S, Dir * 7.6, Dir, 2.4, 1.3, 0.95, 4, RenderShade(I % 2 ? 0.78f : 0.66f), Pi / 4);
    }
    for (int32 I = 0; I < 4; ++I)
    {
        const double A = I * Pi / 2 + 0.3;
        const FVector Dir(std::cos(A), std::sin(A), 0);
        AddPrism(S, Dir * 1.8, Dir, 5.0, 0.8, 0.7, 4, RenderShade(0.72f), Pi / 4);
    }
    AddPrism(S, FVector(0, 0, -1.4), FVector(0, 0, 1), 2.8, 2.2, 2.2, 10, RenderShade(0.7f));
    return S;
}

// A broken length of long bone: a shaft pinched in the middle with a knuckled end and a
// splintered one.
FRenderMeshSection MakeBoneFragment()
{
    TArray<FRenderVec3> Points;
    TArray<uint32> Triangles;
    MakeIcosphere(2, Points, Triangles);
    for (FRenderVec3& P : Points)
    {
        const float X = P.X;
        // Thick at the knuckle (x = -1), thin along the shaft, ragged at the break (x = +1).
        float Radial = 0.32f + 0.68f * std::pow(std::max(0.f, -X), 3.f) + (X > 0.75f ? 0.12f * std::sin(P.Y * 9.f + P.Z * 7.f) : 0.f);
        if (X < -0.6f)
        {
            // Two condyles side by side.
            Radial *= 1.f + 0.25f * std::fabs(P.Y);
        }
        P = {X * 9.f, P.Y * 2.4f * Radial, P.Z * 2.0f * Radial};
    }
    return Faceted(Points, Triangles, RenderShade(0.93f));
}

// A coiled shell: a ribbed tube that widens as it winds out three turns.
FRenderMeshSection MakeAmmonite()
{
    FRenderMeshSection S;
    constexpr int32 Steps = 54, Around = 8;
    const auto Centre = [](int32 Step, double& OutR)
    {
        const double T = Step / double(Steps) * 3.0 * 2.0 * Pi;
        const double Rad = 0.8 * std::exp(0.14 * T);
        OutR = 0.35 * Rad;
        return FVector(std::cos(T) * Rad, std::sin(T) * Rad, 0.0);
    };
    TArray<FRenderVec3> Points;
    TArray<uint32> Triangles;
    for (int32 Step = 0; Step <= Steps; ++Step)
    {
        double R = 0.0;
        const FVector C = Centre(Step, R);
        const FVector Out = FVector(C.X, C.Y, 0).GetSafeNormal();
        const double Rib = Step % 3 == 0 ? 1.12 : 1.0;
        for (int32 K = 0; K < Around; ++K)
        {
            const double A = K * 2.0 * Pi / Around;
            const FVector P = C + (Out * std::cos(A) * 1.0 + FVector(0, 0, 1) * std::sin(A) * 0.8) * R * Rib;
            Points.push_back({float(P.X), float(P.Y), float(P.Z)});
        }
    }
    for (int32 Step = 0; Step < Steps; ++Step)
    {
        for (int32 K = 0; K < Around; ++K)
        {
            const uint32 A = uint32(Step * Around + K), B = uint32(Step * Around + (K + 1) % Around);
            const uint32 C = A + Around, D = B + Around;
            Triangles.insert(Triangles.end(), {A, C, D, A, D, B});
        }
    }
    S = Faceted(Points, Triangles, RenderShade(0.88f));
    // The open mouth of the last whorl, closed with a darker plug.
    double R = 0.0;
    const FVector Mouth = Centre(Steps, R);
    const double T = 3.0 * 2.0 * Pi;
    AddPrism(S, Mouth, FVector(-std::sin(T), std::cos(T), 0), 0.3, R * 0.9, R * 0.9, 8, RenderShade(0.55f));
    return S;
}

// Three six-sided crystals with pointed tips growing out of one small matrix lump.
FRenderMeshSection MakeQuartzCrystal()
{
    FRenderMeshSection S = Lump(1, 0x51, FVector(3.0, 2.6, 1.4), 0.3f, RenderShade(0.6f));
    const struct
    {
        FVector Dir;
        double Length, Radius;
    } Crystals[] = {{FVector(0.05, 0.1, 1), 7.5, 1.5}, {FVector(0.6, -0.2, 0.8), 5.5, 1.1}, {FVector(-0.5, 0.4, 0.75), 4.6, 1.0}};
    for (const auto& C : Crystals)
    {
        const FVector Dir = C.Dir.GetSafeNormal();
        AddPrism(S, FVector(0, 0, 0.4), Dir, C.Length, C.Radius, C.Radius, 6, RenderShade(0.97f));
        AddPrism(S, FVector(0, 0, 0.4) + Dir * C.Length, Dir, C.Radius * 1.6, C.Radius, 0.0, 6, RenderShade(1.0f));
    }
    return S;
}

// A trilobite: an oval body of three lobes, a half-moon head shield and a ribbed thorax.
FRenderMeshSection MakeTrilobite()
{
    FRenderMeshSection S;
    ZorvMeshKit::AddDome(S, FVector(0, 0, 0), 4.2, 1.3, 1.9, 14, 3, Shade(0.82f));
    ZorvMeshKit::AddDome(S, FVector(0, 0, 0.6), 1.3, 1.5, 5.5, 8, 3, Shade(0.9f));
    // The head shield at +y, the tail at -y.
    ZorvMeshKit::AddDome(S, FVector(0, 5.6, 0), 3.6, 1.4, 0.6, 12, 2, Shade(0.86f));
    for (int32 I = 0; I < 8; ++I)
    {
        const double Y = 3.8 - I * 1.05;
        const double Half = 3.6 * std::sqrt(std::max(0.05, 1.0 - (Y / 8.0) * (Y / 8.0)));
        ZorvMeshKit::AddBox(S, FVector(0, Y, 1.05), FVector(Half, 0.22, 0.25), Shade(I % 2 ? 0.7f : 0.76f));
    }
    return S;
}

// A geode split in half: a rough grey shell and, on its flat face, a hollow lined with crystals.
FRenderMeshSection MakeGeode()
{
    TArray<FRenderVec3> Points;
    TArray<uint32> Triangles;
    MakeIcosphere(2, Points, Triangles);
    FRandomStream Stream(0x47656F);
    for (FRenderVec3& P : Points)
    {
        const float R = Stream.FRandRange(0.88f, 1.f) * 6.f;
        P = {P.X * R, P.Y * R, std::min(P.Z, 0.f) * R * 0.9f};
    }
    FRenderMeshSection S = Faceted(Points, Triangles, RenderShade(0.55f));
    // The cut face: a pale rind, then a ring of crystal points around a dark hollow.
    ZorvMeshKit::AddDisc(S, FVector(0, 0, 0.05), 5.4, 1.0, 0.1, 16, Shade(0.85f));
    ZorvMeshKit::AddDisc(S, FVector(0, 0, 0.12), 3.6, 1.0, 0.1, 16, Shade(0.3f));
    for (int32 I = 0; I < 14; ++I)
    {
        const double A = I * 2.0 * Pi / 14;
        const double R = I % 2 ? 3.3 : 2.4;
        const FVector Base(std::cos(A) * R, std::sin(A) * R, 0.1);
        AddPrism(S, Base, FVector(-std::cos(A) * 0.5, -std::sin(A) * 0.5, 1), 1.4, 0.55, 0.0, 4, RenderShade(1.0f));
    }
    return S;
}

// A garnet: the twelve rhombic faces of a dodecahedron, as it grows in the rock.
FRenderMeshSection MakeGarnet()
{
    TArray<FRenderVec3> Points;
    TArray<uint32> Triangles;
    const double R = 2.6;
    for (int32 A1 = 0; A1 < 3; ++A1)
    {
        for (int32 A2 = A1 + 1; A2 < 3; ++A2)
        {
            const int32 A3 = 3 - A1 - A2;
            for (int32 S1 = -1; S1 <= 1; S1 += 2)
            {
                for (int32 S2 = -1; S2 <= 1; S2 += 2)
                {
                    double P[4][3] = {};
                    P[0][A1] = 2 * S1;
                    P[2][A2] = 2 * S2;
                    P[1][A1] = S1, P[1][A2] = S2, P[1][A3] = 1;
                    P[3][A1] = S1, P[3][A2] = S2, P[3][A3] = -1;
                    const uint32 Base = uint32(Points.size());
                    for (auto& Q : P)
                    {
                        Points.push_back({float(Q[0] * R), float(Q[1] * R), float(Q[2] * R)});
                    }
                    // Wind each rhombus outwards.
                    const FVector C((P[0][0] + P[2][0]) * 0.5, (P[0][1] + P[2][1]) * 0.5, (P[0][2] + P[2][2]) * 0.5);
                    const FVector E1(P[1][0] - P[0][0], P[1][1] - P[0][1], P[1][2] - P[0][2]);
                    const FVector E2(P[2][0] - P[0][0], P[2][1] - P[0][1], P[2][2] - P[0][2]);
                    const bool bOut = FVector::DotProduct(FVector::CrossProduct(E1, E2), C) > 0;
                    if (bOut)
                    {
                        Triangles.insert(Triangles.end(), {Base, Base + 1, Base + 2, Base, Base + 2, Base + 3});
                    }
                    else
                    {
                        Triangles.insert(Triangles.end(), {Base, Base + 2, Base + 1, Base, Base + 3, Base + 2});
                    }
                }
            }
        }
    }
    return Faceted(Points, Triangles, RenderShade(0.95f));
}

// The company's old six-pointed badge: a star plate with a raised boss and a pin bar behind.
FRenderMeshSection MakeOldBadge()
{
    FRenderMeshSection S;
    TArray<FRenderVec3> Points;
    TArray<uint32> Triangles;
    constexpr int32 Tips = 6;
    for (int32 Face = 0; Face < 2; ++Face)
    {
        const float Z = Face ? 0.35f : -0.35f;
        for (int32 I = 0; I < Tips * 2; ++I)
        {
            const double A = I * Pi / Tips + Pi / 2;
            const double R = I % 2 ? 3.0 : 6.0;
            Points.push_back({float(std::cos(A) * R), float(std::sin(A) * R), Z});
        }
        Points.push_back({0.f, 0.f, Z});
    }
    const uint32 N = uint32(Tips * 2), Lower = N, Upper = 2 * N + 1;
    for (uint32 I = 0; I < N; ++I)
    {
        const uint32 J = (I + 1) % N;
        Triangles.insert(Triangles.end(), {Lower, J, I, Upper, (N + 1) + I, (N + 1) + J});
        Triangles.insert(Triangles.end(), {I, J, (N + 1) + J, I, (N + 1) + J, (N + 1) + I});
    }
    S = Faceted(Points, Triangles, RenderShade(0.82f));
    ZorvMeshKit::AddDisc(S, FVector(0, 0, 0.6), 2.4, 1.0, 0.5, 14, Shade(0.95f));
    ZorvMeshKit::AddDisc(S, FVector(0, 0, 0.95), 1.5, 1.0, 0.2, 14, Shade(0.7f));
    ZorvMeshKit::AddBox(S, FVector(0, 1.5, -0.7), FVector(3.0, 0.25, 0.25), Shade(0.6f));
    return S;
}

// A gold nugget: a rounded, dented lump, flatter than it is long.
FRenderMeshSection MakeGoldNugget()
{
    FRenderMeshSection S = Lump(1, 0x4E75, FVector(4.6, 3.4, 2.4), 0.38f, RenderShade(1.0f));
    Append(S, Lump(1, 0x4E76, FVector(2.2, 2.0, 1.8), 0.3f, RenderShade(0.95f)));
    for (FRenderVec3& P : S.Positions)
    {
        if (&P >= &S.Positions[S.Positions.size() / 2])
        {
            P.X += 3.2f;
            P.Z += 0.6f;
        }
    }
    return S;
}

// A shard of some alloy: a long splinter of thin plate, broken to a point at one end.
FRenderMeshSection MakeAlloyShard()
{
    FRenderMeshSection S;
    const FVector Blade[8] = {FVector(-6, -1.6, -0.4), FVector(2, -2.0, -0.4), FVector(2, 1.4, -0.4), FVector(-6, 1.0, -0.4),
                              FVector(-6, -1.5, 0.4),  FVector(2, -1.9, 0.4),  FVector(2, 1.3, 0.4),  FVector(-6, 0.9, 0.4)};
    ZorvMeshKit::AddHexahedron(S, Blade, Shade(0.9f));
    const FVector Tip[8] = {FVector(2, -2.0, -0.4), FVector(8, -0.2, -0.15), FVector(8, 0.1, -0.15), FVector(2, 1.4, -0.4),
                            FVector(2, -1.9, 0.4),  FVector(8, -0.2, 0.15),  FVector(8, 0.1, 0.15),  FVector(2, 1.3, 0.4)};
    ZorvMeshKit::AddHexahedron(S, Tip, Shade(0.97f));
    const FVector Break[8] = {FVector(-7.5, -0.8, -0.35), FVector(-6, -1.6, -0.4), FVector(-6, 1.0, -0.4), FVector(-6.8, 0.3, -0.35),
                              FVector(-7.5, -0.8, 0.35),  FVector(-6, -1.5, 0.4),  FVector(-6, 0.9, 0.4),  FVector(-6.8, 0.3, 0.35)};
    ZorvMeshKit::AddHexahedron(S, Break, Shade(0.8f));
    return S;
}

// The plain cone, 100 cm across and 100 cm tall, base at z = -50.
FRenderMeshSection MakeCone()
{
    FRenderMeshSection S;
    AddPrism(S, FVector(0, 0, -50), FVector(0, 0, 1), 100.0, 50.0, 0.0, 24, RenderShade(1.f));
    return S;
}

FZorvContentRegistration Find(const char* Path, FRenderMeshSection (*Make)())
{
    return FZorvContentRegistration(Path, [Make](UObject* Package, FName Name) { return Build(Package, Name, Make()); });
}

const FZorvContentRegistration GGear = Find("/Game/Zorvane/Art/Props/SM_RustedGear", &MakeRustedGear);
const FZorvContentRegistration GBone = Find("/Game/Zorvane/Art/Props/SM_BoneFragment", &MakeBoneFragment);
const FZorvContentRegistration GAmmonite = Find("/Game/Zorvane/Art/Props/SM_Ammonite", &MakeAmmonite);
const FZorvContentRegistration GQuartz = Find("/Game/Zorvane/Art/Props/SM_QuartzCrystal", &MakeQuartzCrystal);
const FZorvContentRegistration GTrilobite = Find("/Game/Zorvane/Art/Props/SM_Trilobite", &MakeTrilobite);
const FZorvContentRegistration GGeode = Find("/Game/Zorvane/Art/Props/SM_Geode", &MakeGeode);
const FZorvContentRegistration GGarnet = Find("/Game/Zorvane/Art/Props/SM_Garnet", &MakeGarnet);
const FZorvContentRegistration GBadge = Find("/Game/Zorvane/Art/Props/SM_OldBadge", &MakeOldBadge);
const FZorvContentRegistration GNugget = Find("/Game/Zorvane/Art/Props/SM_GoldNugget", &MakeGoldNugget);
const FZorvContentRegistration GShard = Find("/Game/Zorvane/Art/Props/SM_AlloyShard", &MakeAlloyShard);
const FZorvContentRegistration GCone = Find("/Engine/BasicShapes/Cone", &MakeCone);

// The finds' material: lit, a little glossy; the find's resource tints it through "Color".
const FZorvContentRegistration GFindMaterial("/Game/Zorvane/FX/M_Find",
                                             [](UObject* Package, FName Name) -> UObject*
                                             {
                                                 auto Material = std::make_shared<FRenderMaterial>("/Game/Zorvane/FX/M_Find", EMaterialShader::VertexColor);
                                                 Material->SetScalarParameterValue("Roughness", 0.5f);
                                                 return UMaterialInterface::Create(Package, Name, std::move(Material));
                                             });
} // namespace
