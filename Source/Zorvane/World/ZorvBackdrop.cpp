#include "Zorvane/World/ZorvBackdrop.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Object/Class.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/ProceduralMeshComponent.h"
#include "ZorvTerrain/Public/ZorvGroundQueries.h"
#include "Zorvane/World/ZorvSiteTerrain.h"

ZCLASS_IMPL(AZorvBackdrop)

AZorvBackdrop::AZorvBackdrop()
{
    Mesh = CreateDefaultSubobject<UProceduralMeshComponent>("Land");
    Mesh->SetCollisionProfileName(FName("BlockAll"));
    SetRootComponent(Mesh.Get());
    Water = CreateDefaultSubobject<UProceduralMeshComponent>("Water");
    Water->SetupAttachment(Mesh.Get());
    Water->SetCollisionProfileName(FName("NoCollision"));
    Water->SetCastShadow(false);
}

void AZorvBackdrop::Build(const AZorvSiteTerrain* Terrain)
{
    if (!Terrain)
    {
        return;
    }
    if (const USceneComponent* Root = Terrain->GetRootComponent())
    {
        SetActorTransform(Root->GetComponentTransform());
    }
    const FZorvTerrainConfig& Config = Terrain->Config;
    const float MinX = float(Config.SiteMinVoxel.X) * 25.f, MaxX = float(Config.SiteMaxVoxel.X) * 25.f;
    const float MinY = float(Config.SiteMinVoxel.Y) * 25.f, MaxY = float(Config.SiteMaxVoxel.Y) * 25.f;
    SiteMaxXCm = MaxX;
    Land = std::make_unique<FZorvBackdropLand>(Settings, MinX, MaxX, MinY, MaxY, ZorvGroundQueries::MakeColumnSurfaceSampler(Config));

    const FZorvBackdropMesh Ring = Land->BuildLandRing();
    Mesh->CreateMeshSection(0, Ring.Vertices, Ring.Triangles, Ring.Normals, Ring.UV0, Ring.Colors, {}, true);
    if (UMaterialInterface* Material = Terrain->TerrainMaterial.Get())
    {
        Mesh->SetMaterial(0, Material);
    }
    const FZorvBackdropMesh River = Land->BuildWater();
    TArray<FProcMeshTangent> Tangents(River.Vertices.size());
    Water->CreateMeshSection(0, River.Vertices, River.Triangles, River.Normals, River.UV0, River.Colors, Tangents, false);
    FAssetRegistry& Registry = FAssetRegistry::Get();
    UMaterialInterface* WaterMaterial = Cast<UMaterialInterface>(Registry.LoadObjectByPath("/Game/Zorvane/Terrain/M_River.M_River"));
    if (!WaterMaterial)
    {
        WaterMaterial = Cast<UMaterialInterface>(Registry.LoadObjectByPath("/Game/Zorvane/Terrain/M_Water.M_Water"));
    }
    if (WaterMaterial)
    {
        Water->SetMaterial(0, WaterMaterial);
    }
    Mesh->SetCastShadow(true);
}

namespace ZorvBackdrop
{
void Build(AZorvBackdrop* Backdrop, const AZorvSiteTerrain& Terrain)
{
    if (Backdrop)
    {
        Backdrop->Build(&Terrain);
    }
}
} // namespace ZorvBackdrop
