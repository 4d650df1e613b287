// The water of the site: the flat plane a still water surface is drawn on, and the water
// material of the grotto's lake.

#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/RenderMaterial.h"
#include "Engine/Render/RenderMesh.h"
#include "ZorvContent/ZorvContentModule.h"

#include <memory>

namespace
{
/// A 1 m square facing up, centred on the origin, in a 4 x 4 grid so vertex lighting stays
/// even across a large scale.
UObject* BuildPlane(UObject* Package, FName Name)
{
    constexpr int32 Cells = 4;
    FRenderMeshSection Section;
    for (int32 Y = 0; Y <= Cells; ++Y)
    {
        for (int32 X = 0; X <= Cells; ++X)
        {
            const float U = static_cast<float>(X) / Cells;
            const float V = static_cast<float>(Y) / Cells;
            Section.Positions.push_back({-50.f + 100.f * U, -50.f + 100.f * V, 0.f});
            Section.Normals.push_back({0.f, 0.f, 1.f});
            Section.UV[0].push_back({U, V});
        }
    }
    for (int32 Y = 0; Y < Cells; ++Y)
    {
        for (int32 X = 0; X < Cells; ++X)
        {
            const uint32 A = static_cast<uint32>(Y * (Cells + 1) + X);
            const uint32 B = A + 1;
            const uint32 C = A + Cells + 1;
            const uint32 D = C + 1;
            Section.Triangles.insert(Section.Triangles.end(), {A, B, D, A, D, C});
        }
    }
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(Section));
    return UStaticMesh::Create(Package, Name, Mesh);
}

/// Dark green-blue still water, a little translucent, glossy.
UObject* BuildWater(UObject* Package, FName Name)
{
    auto Material = std::make_shared<FRenderMaterial>("/Game/Zorvane/Terrain/M_Water", EMaterialShader::Translucent);
    Material->Vectors["Color"] = FRenderColor{0.10f, 0.28f, 0.34f, 1.0f};
    Material->Scalars["Opacity"] = 0.82f;
    Material->Scalars["Roughness"] = 0.08f;
    Material->Scalars["Metallic"] = 0.0f;
    return UMaterialInterface::Create(Package, Name, Material);
}

const FZorvContentRegistration GPlane("/Engine/BasicShapes/Plane", &BuildPlane);
const FZorvContentRegistration GWater("/Game/Zorvane/Terrain/M_Water", &BuildWater);
} // namespace
