/*
 * Supplies the material and tint of placement ghosts, and lets a terrain edit be refused.
 * IsBlocked passes the edit to the world subsystem registered for the guard slot, while
 * AnchorInsideOp is a plain geometry test of a point against a sphere or a turned box.
 */
#include "Zorvane/Items/ZorvBuild.h"

#include "Engine/Object/Class.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/World/World.h"
#include "ZorvTerrain/Public/ZorvOp.h"
#include "Zorvane/Data/ZorvHandedClass.h"

#include <cmath>

UMaterialInterface* ZorvBuild::LoadHoloMaterial()
{
    // Held weakly, so this cache never keeps the material alive. A fallback is kept the same way,
    // and while it lives the hologram is not tried again.
    static TWeakObjectPtr<UMaterialInterface> Kept;
    if (UMaterialInterface* Material = Kept.Get())
    {
        return Material;
    }
    UMaterialInterface* Material =
        Cast<UMaterialInterface>(FSoftObjectPath("/Game/Zorvane/Art/PropMaterials/M_ScaffoldHolo.M_ScaffoldHolo").TryLoad());
    if (!Material)
    {
        Material = Cast<UMaterialInterface>(FSoftObjectPath("/Engine/BasicShapes/BasicShapeMaterial.BasicShapeMaterial").TryLoad());
    }
    Kept = Material;
    return Material;
}

FLinearColor ZorvBuild::GhostColor(int32 State)
{
    switch (State)
    {
    case 0:
        return FLinearColor(0.1f, 0.9f, 0.25f, 1.0f);
    case 1:
        return FLinearColor(1.0f, 0.55f, 0.02f, 1.0f);
    default:
        return FLinearColor(1.0f, 0.08f, 0.05f, 1.0f);
    }
}

bool ZorvDigGuard::IsBlocked(const UWorld* World, const AZorvTerrainActor* Terrain, const FZorvOp& Op, FText* OutReason)
{
    const UClass* GuardClass = TZorvHandedClass<FZorvDigGuardSlot>::Get();
    if (!World || !Terrain || !GuardClass)
    {
        return false;
    }
    // A subsystem that is absent or does not implement the guard interface gives null here, and
    // the edit goes ahead.
    const IZorvDigGuard* Guard = dynamic_cast<const IZorvDigGuard*>(World->GetSubsystemBase(GuardClass));
    return Guard && Guard->IsDigBlocked(Terrain, Op, OutReason);
}

bool ZorvDigGuard::AnchorInsideOp(const FVector& LocalAnchor, const FZorvOp& Op, double Margin)
{
    const FVector Rel = LocalAnchor - Op.Center;
    if (Op.Shape == EZorvOpShape::Sphere)
    {
        return Rel.Size() < double(Op.Radius) + Margin;
    }
    // The box turned back by its yaw: Yaw steps of 360/256 degrees.
    const double A = -double(Op.Yaw) * 360.0 / 256.0 * UE_DOUBLE_PI / 180.0;
    // Yaw 64 is 90 degrees, so A is -90 and an offset of (0, 100) becomes (100, 0), measured
    // against HalfExtents.X.
    const double X = Rel.X * std::cos(A) - Rel.Y * std::sin(A);
    const double Y = Rel.X * std::sin(A) + Rel.Y * std::cos(A);
    return std::abs(X) <= Op.HalfExtents.X + Margin && std::abs(Y) <= Op.HalfExtents.Y + Margin && std::abs(Rel.Z) <= Op.HalfExtents.Z + Margin;
}
