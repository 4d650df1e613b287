/*
 * Stateless geometry helpers and cached asset lookups for hoisting gear. Straight ropes go through
 * PlaceRopeBetween, which UpdateStraightRope calls after turning a radius into a mesh scale. Two
 * queries look beneath a hanging load: SweepFloor for the ground and FindWorkerBelow for people.
 * Only the loaded rope material and cylinder persist between calls, behind weak pointers, so
 * callers get a borrowed pointer that may be null.
 */
#include "Zorvane/Haulage/ZorvHoist.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/Math/Quat.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/Physics/PrimitiveComponent.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Engine/Physics/CapsuleComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Building/ZorvPlaceable.h"

#include <cmath>

FText ZorvHoist::MetresText(float LengthCm)
{
    // Always one decimal, so a depth read off the prompt never jumps between "10" and "10.1".
    static const FNumberFormattingOptions OneDecimal = FNumberFormattingOptions().SetMinimumFractionalDigits(1).SetMaximumFractionalDigits(1);
    // Rounds half up to a tenth of a metre: 1234 cm gives floor(123.9) = 123, shown as 12.3.
    return FText::AsNumber(std::floor(double(LengthCm) * 0.1 + 0.5) * 0.1, &OneDecimal);
}

UStaticMesh* ZorvHoist::LoadPropMesh(const FString& MeshName) { return AZorvPlaceable::LoadPropMesh(MeshName); }

UMaterialInterface* ZorvHoist::GetRopeMaterial()
{
    // A weak pointer does not keep the material alive; if it has been unloaded, the next call
    // loads it again.
    static TWeakObjectPtr<UMaterialInterface> Steel;
    static bool bTried = false;
    if (!bTried || !Steel.Get())
    {
        bTried = true;
        Steel = Cast<UMaterialInterface>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Art/PropMaterials/MI_SteelDark.MI_SteelDark"));
    }
    return Steel.Get();
}

UStaticMesh* ZorvHoist::CylinderMesh()
{
    static TWeakObjectPtr<UStaticMesh> Cylinder;
    if (!Cylinder.Get())
    {
        Cylinder = Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath("/Engine/BasicShapes/Cylinder.Cylinder"));
    }
    return Cylinder.Get();
}

void ZorvHoist::PlaceRopeBetween(UStaticMeshComponent* Cylinder, const FVector& From, const FVector& To, double SideScale, double MinLengthCm)
{
    if (!Cylinder)
    {
        return;
    }
    const FVector Line = To - From;
    const double Length = Line.Size();
    // Written as a negation so a NaN length hides the rope too; with a limit of zero or more it
    // also keeps the division below from dividing by zero.
    if (!(Length > MinLengthCm))
    {
        Cylinder->SetVisibility(false);
        return;
    }
    // The cylinder stands along its own z: turn z onto the line.
    const FQuat Turn = FQuat::FindBetweenNormals(FVector(0.0, 0.0, 1.0), Line / Length);
    Cylinder->SetWorldLocationAndRotation((From + To) * 0.5, Turn.Rotator());
    // The mesh is 100 cm tall and centred on its origin, hence the midpoint above and a z scale of
    // 2.5 for a 250 cm rope.
    Cylinder->SetWorldScale3D(FVector(SideScale, SideScale, Length * 0.01));
    Cylinder->SetVisibility(true);
}

void ZorvHoist::UpdateStraightRope(UStaticMeshComponent* Cylinder, const FVector& From, const FVector& To, float RadiusCm)
{
    // The mesh's radius is 50 cm, so the scale is the radius over 50: 1.5 cm gives 0.03, a rope 3
    // cm across.
    PlaceRopeBetween(Cylinder, From, To, double(RadiusCm) * 0.02, 2.0);
}

bool ZorvHoist::SweepFloor(const UWorld* World, FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rotation,
                           const FCollisionShape& Shape, const FCollisionQueryParams& Params)
{
    if (!World)
    {
        return false;
    }
    // The ignore list grows below, so it is a copy and the caller's stays as it was.
    FCollisionQueryParams Passing = Params;
    const FCollisionObjectQueryParams Static(ECC_WorldStatic);
    // Each pass goes through one more query-only collider; a shaft crosses only a few of them.
    constexpr int32 MostPasses = 32;
    // Each pass sweeps again from Start with the collider just met ignored. After 32 of them the
    // result is no hit.
    for (int32 Pass = 0; Pass < MostPasses && World->SweepSingleByObjectType(OutHit, Start, End, Rotation, Static, Shape, Passing); ++Pass)
    {
        const UPrimitiveComponent* Met = OutHit.GetComponent();
        // A hit without a component counts as floor, since there is nothing to ignore.
        if (!Met || ECollisionEnabled::HasPhysics(Met->GetCollisionEnabled()))
        {
            return true;
        }
        Passing.AddIgnoredComponent(uint64(Met->GetUniqueID()) + 1);
    }
    // Clears the last collider passed through, which must not be read as a floor.
    OutHit = FHitResult();
    return false;
}

AZorvCharacter* ZorvHoist::FindWorkerBelow(const UWorld* World, const FTransform& Frame, double HalfX, double HalfY, double BottomNowZ,
                                           double BottomNextZ, const TFunction<bool(const AZorvCharacter&)>& Skip)
{
    if (!World)
    {
        return nullptr;
    }
    for (AZorvCharacter* Worker : TActorRange<AZorvCharacter>(World))
    {
        if (Skip && Skip(*Worker))
        {
            continue;
        }
        const UCapsuleComponent* Capsule = Worker->Capsule.Get();
        const double Radius = Capsule ? Capsule->GetScaledCapsuleRadius() : 34.0;
        const double HalfHeight = Capsule ? Capsule->GetScaledCapsuleHalfHeight() : 88.0;
        const FVector At = Worker->GetActorLocation();
        const FVector Local = Frame.InverseTransformPosition(At);
        // The footprint is tested in the frame's own axes and widened by the worker's radius,
        // while heights are world z. With the bottom going from 200 to 150, a worker centred at 70
        // with a half height of 88 has the head at 158, above 148, and blocks it. One centred at
        // or above the load's present bottom does not count.
        if (std::abs(Local.X) < HalfX + Radius && std::abs(Local.Y) < HalfY + Radius && At.Z < BottomNowZ && At.Z + HalfHeight > BottomNextZ - 2.0)
        {
            return Worker;
        }
    }
    return nullptr;
}
