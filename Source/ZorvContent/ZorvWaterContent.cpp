// The water of the site: the flat plane a still water surface is drawn on, the water material
// of the grotto's lake and the river's water beyond the site's east edge.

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

/// A translucent, non-metallic water surface of the given tint, opacity and roughness.
UObject* MakeWater(UObject* Package, FName Name, const char* Path, const FRenderColor& Tint, float Opacity, float Roughness)
{
    auto Material = std::make_shared<FRenderMaterial>(Path, EMaterialShader::Translucent);
    Material->Vectors["Color"] = Tint;
    Material->Scalars["Opacity"] = Opacity;
    Material->Scalars["Roughness"] = Roughness;
    Material->Scalars["Metallic"] = 0.0f;
    return UMaterialInterface::Create(Package, Name, Material);
}

/// Dark green-blue still water, a little translucent, glossy.
UObject* BuildWater(UObject* Package, FName Name)
{
    return MakeWater(Package, Name, "/Game/Zorvane/Terrain/M_Water", FRenderColor{0.10f, 0.28f, 0.34f, 1.0f}, 0.82f, 0.08f);
}

/// The river: shallow running water over a stony bed, greener and cloudier than the lake's
/// still water, its surface broken enough by the current that the sky's glint spreads.
UObject* BuildRiver(UObject* Package, FName Name)
{
    return MakeWater(Package, Name, "/Game/Zorvane/Terrain/M_River", FRenderColor{0.06f, 0.15f, 0.14f, 1.0f}, 0.88f, 0.24f);
}

const FZorvContentRegistration GPlane("/Engine/BasicShapes/Plane", &BuildPlane);
const FZorvContentRegistration GWater("/Game/Zorvane/Terrain/M_Water", &BuildWater);
const FZorvContentRegistration GRiver("/Game/Zorvane/Terrain/M_River", &BuildRiver);
} // namespace
