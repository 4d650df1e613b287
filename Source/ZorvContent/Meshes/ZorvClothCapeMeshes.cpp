// "SKM_ClothCape": the physics self-tests' cape, a skeletal mesh on the worker's skeleton (the
// bones of "SKM_Worker", so that it can follow a worker's body pose bone for bone). One sheet of
// 7 columns by 9 rows: the top row lies over the shoulders behind the neck, the rest hangs down
// the back to the backs of the knees, flaring from 30 cm across to 50 cm. Its one clothing
// asset lets the sheet swing: the top two rows stay on the upper back, each row below may swing
// 3 cm farther from its skinned place than the row above, the hem 21 cm. The mesh has no
// material slot: whoever shows it gives it "M_ClothCape", a plain dark red cloth.

#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Components/SkeletalMesh.h"
#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvContentModule.h"

#include <cmath>

namespace
{
constexpr int32 Columns = 7;
constexpr int32 Rows = 9;

/// Where column C of row R lies on the worker in its reference pose (facing +y, back at -y).
FVector CapePoint(int32 C, int32 R)
{
    const double U = double(C) / (Columns - 1) * 2.0 - 1.0; // -1 .. 1 across
    if (R == 0)
    {
        // Over the top of the shoulders, clear of the neck.
        return FVector(U * 14.0, -6.8, 151.2);
    }
    const double V = double(R - 1) / (Rows - 2); // 0 at the shoulder blades .. 1 at the hem
    const double HalfWidth = 16.0 + 9.0 * V;
    // A little curved round the back at the top, falling straight at the hem.
    const double Curve = 2.5 * (1.0 - V) * U * U;
    return FVector(U * HalfWidth, -(12.8 + 4.5 * V) + Curve, 146.0 - 74.0 * V);
}

UObject* BuildClothCape(UObject* Package, FName AssetName)
{
    USkeletalMesh* Mesh = NewObject<USkeletalMesh>(Package, nullptr, AssetName);
    const USkeletalMesh* Worker = Cast<USkeletalMesh>(FSoftObjectPath("/Game/Zorvane/Art/Character/SKM_Worker.SKM_Worker").TryLoad());
    if (Worker)
    {
        Mesh->Bones = Worker->Bones;
    }
    else
    {
        Mesh->AddBone(FName("root"), -1, FTransform::Identity);
    }
    const int32 UpperBack = std::max(Mesh->FindBone(FName("spine_05")), 0);
    const int32 LowerBack = Mesh->FindBone(FName("spine_03")) >= 0 ? Mesh->FindBone(FName("spine_03")) : UpperBack;

    Mesh->Sections.emplace_back();
    FSkeletalSection& Section = Mesh->Sections[0];
    FRenderMeshSection& S = Section.Mesh;
    FSkeletalClothingAsset Cloth;
    Cloth.Name = FName("CA_ClothCape");
    Cloth.Section = 0;
    for (int32 R = 0; R < Rows; ++R)
    {
        for (int32 C = 0; C < Columns; ++C)
        {
            const FVector P = CapePoint(C, R);
            // The normal faces out of the back: across the sheet crossed with down it.
            const FVector Across = CapePoint(std::min(C + 1, Columns - 1), R) - CapePoint(std::max(C - 1, 0), R);
            const FVector Down = CapePoint(C, std::min(R + 1, Rows - 1)) - CapePoint(C, std::max(R - 1, 0));
            FVector N = FVector::CrossProduct(Across, Down).GetSafeNormal();
            if (N.Y > 0.0)
            {
                N = -N;
            }
            S.Positions.push_back(FRenderVec3{float(P.X), float(P.Y), float(P.Z)});
            S.Normals.push_back(FRenderVec3{float(N.X), float(N.Y), float(N.Z)});
            S.UV[0].push_back(FRenderVec2{float(C) / (Columns - 1), float(R) / (Rows - 1)});
            // The hem a shade darker, worn by the ground.
            const float Shade = R == Rows - 1 ? 0.8f : 1.f;
            S.Colors.push_back(FRenderColor{Shade, Shade, Shade, 1.f});
            Section.VertexBones.push_back(R < Rows / 2 + 1 ? UpperBack : LowerBack);
            Cloth.MaxDistances.push_back(R < 2 ? 0.f : 3.f * float(R - 1));
        }
    }
    for (int32 R = 0; R + 1 < Rows; ++R)
    {
        for (int32 C = 0; C + 1 < Columns; ++C)
        {
            const uint32 I = uint32(R * Columns + C);
            S.Triangles.insert(S.Triangles.end(), {I, I + Columns, I + 1, I + 1, I + Columns, I + Columns + 1});
        }
    }
    Mesh->ClothingAssets.push_back(std::move(Cloth));
    return Mesh;
}

const FZorvContentRegistration GClothCape("/Game/Zorvane/Art/Physics/SKM_ClothCape", &BuildClothCape);
// Plain woven cloth: dark red, matt.
const FZorvContentRegistration GClothCapeMaterial = ZorvMeshKit::MaterialAsset("/Game/Zorvane/Art/Physics/M_ClothCape", EMaterialShader::VertexColor,
                                                                               FRenderColor{0.17f, 0.02f, 0.024f, 1.f}, 0.9f);
} // namespace
