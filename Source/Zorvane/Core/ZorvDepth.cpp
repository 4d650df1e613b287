/*
 * Converts between world heights, terrain-local heights and the depths in metres that the game
 * uses, and plans the digging of vertical shafts. Depth below the surface is asked of the terrain
 * actor, while depth below site zero is worked out here from the feet height. For a shaft,
 * PlanShaftSlabs splits the drop into boxes and MakeShaftOp turns one box into a terrain edit.
 */
#include "Zorvane/Core/ZorvDepth.h"

#include "Engine/Physics/CapsuleComponent.h"
#include "Engine/World/Actor.h"
#include "Engine/Physics/Character.h"
#include "Engine/World/SceneComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Site/ZorvSiteGround.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>

namespace ZorvDepth
{
float GetActorDepthBelowSurfaceM(const AActor* Actor)
{
    const AZorvTerrainActor* Terrain = Actor ? AZorvTerrainActor::FindTerrainActor(Actor->GetWorld()) : nullptr;
    return Terrain ? Terrain->GetDepthBelowSurfaceM(Actor->GetActorLocation()) : 0.f;
}

FVector TerrainToWorld(const AActor* Terrain, const FVector& LocalPosition)
{
    const USceneComponent* Root = Terrain ? Terrain->GetRootComponent() : nullptr;
    return Root ? Root->GetComponentTransform().TransformPosition(LocalPosition) : LocalPosition;
}

double GetFeetZ(const AActor* Actor)
{
    const USceneComponent* Root = Actor ? Actor->GetRootComponent() : nullptr;
    if (!Root)
    {
        return 0.0;
    }
    double Z = Root->GetComponentTransform().GetLocation().Z;
    if (Actor->IsA<ACharacter>())
    {
        // A character whose root is not a capsule keeps the plain root height.
        if (const UCapsuleComponent* Capsule = Cast<UCapsuleComponent>(Root))
        {
            Z -= Capsule->GetScaledCapsuleHalfHeight();
        }
    }
    return Z;
}

float GetActorDepthBelowZeroM(const AActor* Actor)
{
    const UWorld* World = Actor ? Actor->GetWorld() : nullptr;
    const IZorvSiteGround* Ground = IZorvSiteGround::Find(World);
    if (!Ground)
    {
        return 0.f;
    }
    // World z grows upwards, so zero minus feet is positive underground: site zero at 500 cm and
    // feet at 200 cm give 3 m.
    return static_cast<float>((Ground->GetSiteZeroZ() - GetFeetZ(Actor)) * 0.01);
}

TArray<FShaftSlab> PlanShaftSlabs(double SurfaceLocalZ, double TargetLocalZ)
{
    constexpr double SlabCm = 180.0;
    TArray<FShaftSlab> Slabs;
    double Top = std::max(TargetLocalZ, SurfaceLocalZ) + 60.0;
    // Surface 0 and target -400 start at 60 and give the slabs -120 to 60, -300 to -120 and -400
    // to -300. A target above the surface gives one slab of 60 cm.
    while (Top > TargetLocalZ + 1.0)
    {
        const double Bottom = std::max(Top - SlabCm, TargetLocalZ);
        Slabs.push_back({Bottom, Top});
        Top -= SlabCm;
    }
    return Slabs;
}

FZorvOp MakeShaftOp(double X, double Y, const FShaftSlab& Slab)
{
    FZorvOp Op;
    Op.Mode = EZorvOpMode::Subtract;
    Op.Shape = EZorvOpShape::Box;
    Op.Center = FVector(X, Y, (Slab.Bottom + Slab.Top) * 0.5);
    Op.Radius = 30.f;
    // Half sizes: 100 each way makes the 2 m square, and half the slab's height makes neighbouring
    // boxes meet without a gap.
    Op.HalfExtents = FVector(100, 100, (Slab.Top - Slab.Bottom) * 0.5);
    Op.Yaw = 0;
    Op.NoiseCm = 0;
    Op.Strength = 254.f;
    Op.Power = 1000.f;
    Op.Tier = 99;
    Op.ToolClass = 5; // explosive
    for (uint8& Affinity : Op.AffinityQ)
    {
        Affinity = 100;
    }
    Op.FillMaterial = 1;
    Op.MaxLitres = 0.f;
    return Op;
}
} // namespace ZorvDepth
