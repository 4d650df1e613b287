#include "ZorvContent/Meshes/ZorvEffectMeshes.h"

#include "Engine/Core/Math/Math.h"
#include "Engine/Core/RandomStream.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "ZorvContent/ZorvContentModule.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace ZorvEffectMeshes
{
// An icosahedron split Levels times, its points on the unit sphere.
void MakeIcosphere(int32 Levels, TArray<FRenderVec3>& Points, TArray<uint32>& Triangles)
{
    const float T = (1.0f + std::sqrt(5.0f)) / 2.0f;
    Points = {{-1, T, 0}, {1, T, 0}, {-1, -T, 0}, {1, -T, 0}, {0, -1, T}, {0, 1, T},
              {0, -1, -T}, {0, 1, -T}, {T, 0, -1}, {T, 0, 1}, {-T, 0, -1}, {-T, 0, 1}};
    Triangles = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4, 11, 10, 2, 10, 7, 6, 7, 1, 8,
                 3, 9, 4, 3, 4, 2, 3, 2, 6, 3, 6, 8, 3, 8, 9, 4, 9, 5, 2, 4, 11, 6, 2, 10, 8, 6, 7, 9, 8, 1};
    for (int32 Level = 0; Level < Levels; ++Level)
    {
        std::map<std::pair<uint32, uint32>, uint32> Midpoints;
        auto Mid = [&](uint32 A, uint32 B)
        {
            const auto Key = std::make_pair(std::min(A, B), std::max(A, B));
            auto Found = Midpoints.find(Key);
            if (Found != Midpoints.end())
            {
                return Found->second;
            }
            const FRenderVec3& P = Points[A];
            const FRenderVec3& Q = Points[B];
            Points.push_back({(P.X + Q.X) / 2, (P.Y + Q.Y) / 2, (P.Z + Q.Z) / 2});
            return Midpoints[Key] = uint32(Points.size() - 1);
        };
        TArray<uint32> Next;
        for (size_t I = 0; I < Triangles.size(); I += 3)
        {
            const uint32 A = Triangles[I], B = Triangles[I + 1], C = Triangles[I + 2];
            const uint32 AB = Mid(A, B), BC = Mid(B, C), CA = Mid(C, A);
            Next.insert(Next.end(), {A, AB, CA, B, BC, AB, C, CA, BC, AB, BC, CA});
        }
        Triangles = std::move(Next);
    }
    for (FRenderVec3& P : Points)
    {
        const float L = std::sqrt(P.X * P.X + P.Y * P.Y + P.Z * P.Z);
        P = {P.X / L, P.Y / L, P.Z / L};
    }
}

// Flat-shaded section (each triangle its own corners), so chips read as faceted.
FRenderMeshSection Faceted(const TArray<FRenderVec3>& Points, const TArray<uint32>& Triangles, const FRenderColor& Color)
{
    FRenderMeshSection Section;
    for (size_t I = 0; I < Triangles.size(); I += 3)
    {
        const FRenderVec3& A = Points[Triangles[I]];
        const FRenderVec3& B = Points[Triangles[I + 1]];
        const FRenderVec3& C = Points[Triangles[I + 2]];
        const FRenderVec3 U{B.X - A.X, B.Y - A.Y, B.Z - A.Z};
        const FRenderVec3 V{C.X - A.X, C.Y - A.Y, C.Z - A.Z};
        FRenderVec3 N{U.Y * V.Z - U.Z * V.Y, U.Z * V.X - U.X * V.Z, U.X * V.Y - U.Y * V.X};
        const float L = std::sqrt(N.X * N.X + N.Y * N.Y + N.Z * N.Z);
        N = L > 0 ? FRenderVec3{N.X / L, N.Y / L, N.Z / L} : FRenderVec3{0, 0, 1};
        for (const FRenderVec3* P : {&A, &B, &C})
        {
            Section.Triangles.push_back(uint32(Section.Positions.size()));
            Section.Positions.push_back(*P);
            Section.Normals.push_back(N);
            Section.Colors.push_back(Color);
        }
    }
    return Section;
}

} // namespace ZorvEffectMeshes

namespace
{
using ZorvEffectMeshes::Faceted;
using ZorvEffectMeshes::MakeIcosphere;

UObject* BuildMesh(UObject* Package, FName Name, FRenderMeshSection (*Make)())
{
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, Make());
    return UStaticMesh::Create(Package, Name, std::move(Mesh));
}

// The engine's plain sphere, 100 cm across, smooth: what a gas cloud's puffs are drawn with.
const FZorvContentRegistration GSphere("/Engine/BasicShapes/Sphere",
                                       [](UObject* Package, FName Name) { return BuildMesh(Package, Name, &ZorvEffectMeshes::MakeSphere); });

// Debris: rough and matt; its colour is the piece's (the instance tint), so the base is white.
const FZorvContentRegistration GDebrisMaterial("/Game/Zorvane/FX/M_Debris",
                                               [](UObject* Package, FName Name) -> UObject*
                                               {
                                                   auto Material = std::make_shared<FRenderMaterial>("/Game/Zorvane/FX/M_Debris", EMaterialShader::VertexColor);
                                                   Material->SetScalarParameterValue("Roughness", 0.95f);
                                                   return UMaterialInterface::Create(Package, Name, std::move(Material));
                                               });
// Gas: a sickly yellow-green haze, see-through.
const FZorvContentRegistration GGasMaterial("/Game/Zorvane/FX/M_Gas",
                                            [](UObject* Package, FName Name) -> UObject*
                                            {
                                                auto Material = std::make_shared<FRenderMaterial>("/Game/Zorvane/FX/M_Gas", EMaterialShader::Translucent);
                                                Material->SetVectorParameterValue("Color", FRenderColor{0.62f, 0.7f, 0.32f, 1.0f});
                                                Material->SetScalarParameterValue("Opacity", 0.28f);
                                                Material->SetScalarParameterValue("Roughness", 1.0f);
                                                return UMaterialInterface::Create(Package, Name, std::move(Material));
                                            });
// A blast's fire: it shines by itself, each puff in its own colour (custom floats 0 to 2) and
// as bright as its float 3 says, so the puffs of one fireball run from a white-hot heart to a
// dull red rim and cool as it grows.
const FZorvContentRegistration GBlastFireMaterial("/Game/Zorvane/FX/M_BlastFire",
                                                  [](UObject* Package, FName Name) -> UObject*
                                                  {
                                                      auto Material = std::make_shared<FRenderMaterial>("/Game/Zorvane/FX/M_BlastFire", EMaterialShader::Unlit);
                                                      Material->SetScalarParameterValue("EmissiveScale", 1.0f);
                                                      Material->InstanceDataScalars.push_back({"EmissiveScale", 3});
                                                      return UMaterialInterface::Create(Package, Name, std::move(Material));
                                                  });
// A blast's smoke and dust: lit, matt and see-through, each puff in its own colour and as
// opaque as its float 3 says.
const FZorvContentRegistration GBlastSmokeMaterial("/Game/Zorvane/FX/M_BlastSmoke",
                                                   [](UObject* Package, FName Name) -> UObject*
                                                   {
                                                       auto Material = std::make_shared<FRenderMaterial>("/Game/Zorvane/FX/M_BlastSmoke", EMaterialShader::Translucent);
                                                       Material->SetScalarParameterValue("Roughness", 1.0f);
                                                       Material->SetScalarParameterValue("Opacity", 1.0f);
                                                       Material->InstanceDataScalars.push_back({"Opacity", 3});
                                                       // Only the near side: seen through, both sides drew each billow as a bubble.
                                                       Material->bTwoSided = false;
                                                       return UMaterialInterface::Create(Package, Name, std::move(Material));
                                                   });
// The billow both are drawn with.
const FZorvContentRegistration GBlastPuff("/Game/Zorvane/FX/SM_BlastPuff",
                                          [](UObject* Package, FName Name) { return BuildMesh(Package, Name, &ZorvEffectMeshes::MakeBillow); });
} // namespace

namespace ZorvEffectMeshes
{
FRenderMeshSection MakeBillow()
{
    TArray<FRenderVec3> Points;
    TArray<uint32> Triangles;
    MakeIcosphere(2, Points, Triangles);
    // A few broad lobes over the ball: a cloud's cauliflower outline, not a marble. The normals
    // stay the ball's, so the lobes shade softly.
    FRandomStream Stream(0x426C6F77);
    FRenderVec3 Lobes[6];
    for (FRenderVec3& Lobe : Lobes)
    {
        const float Z = Stream.FRandRange(-1.0f, 1.0f);
        const float A = Stream.FRandRange(0.0f, 2.0f * UE_PI);
        const float S = std::sqrt(1.0f - Z * Z);
        Lobe = {S * std::cos(A), S * std::sin(A), Z};
    }
    FRenderMeshSection Section;
    for (const FRenderVec3& P : Points)
    {
        float Bulge = 0.0f;
        for (const FRenderVec3& Lobe : Lobes)
        {
            const float Dot = P.X * Lobe.X + P.Y * Lobe.Y + P.Z * Lobe.Z;
            Bulge += 0.16f * std::max(0.0f, Dot * Dot * Dot);
        }
        const float R = 50.0f * (0.86f + Bulge + Stream.FRandRange(-0.03f, 0.03f));
        Section.Positions.push_back({P.X * R, P.Y * R, P.Z * R});
        Section.Normals.push_back(P);
        // Mottled: the lobes' crowns brightest, the folds between them darker, so a glowing or
        // sunlit billow shows its shape.
        const float Shade = std::clamp(0.5f + 2.4f * Bulge + Stream.FRandRange(-0.08f, 0.08f), 0.0f, 1.0f);
        Section.Colors.push_back(FRenderColor{Shade, Shade, Shade, 1.0f});
    }
    Section.Triangles = Triangles;
    return Section;
}

FRenderMeshSection MakeSphere()
{
    TArray<FRenderVec3> Points;
    TArray<uint32> Triangles;
    MakeIcosphere(2, Points, Triangles);
    FRenderMeshSection Section;
    for (const FRenderVec3& P : Points)
    {
        Section.Positions.push_back({P.X * 50.0f, P.Y * 50.0f, P.Z * 50.0f});
        Section.Normals.push_back(P);
    }
    Section.Triangles = Triangles;
    return Section;
}

FRenderMeshSection MakeClod()
{
    TArray<FRenderVec3> Points;
    TArray<uint32> Triangles;
    MakeIcosphere(1, Points, Triangles);
    FRandomStream Stream(0x436C6F64);
    for (FRenderVec3& P : Points)
    {
        const float R = 50.0f * Stream.FRandRange(0.8f, 1.0f);
        P = {P.X * R, P.Y * R, P.Z * R * 0.8f};
    }
    return Faceted(Points, Triangles, FRenderColor{1.0f, 1.0f, 1.0f, 1.0f});
}
} // namespace ZorvEffectMeshes
