/*
 * Builds the parts that comedy props share and answers two questions about the ground. The
 * builders attach their components to the parent they are given and hand them back for further
 * setup, while a missing mesh is replaced by a scaled cube. The ground queries trace static
 * objects only, so a moving body does not pass for floor. Nothing is remembered between calls.
 */
#include "Zorvane/Comedy/ZorvComedyProps.h"

#include "Engine/Physics/BoxComponent.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/CollisionTypes.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/Components/TextRenderComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvGeoMaterial.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"

namespace ZorvComedy
{
UStaticMesh* LoadPropMesh(const char* Name)
{
    const FString Asset(Name);
    return Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Art/Comedy/" + Asset + "." + Asset));
}

void SetPropMesh(UStaticMeshComponent* Mesh, const char* Name, const FVector& FallbackSize, const FVector& FallbackOffset)
{
    if (!Mesh)
    {
        return;
    }
    if (UStaticMesh* Own = LoadPropMesh(Name))
    {
        // The prop's own mesh keeps the component's scale and place; the size and offset apply to
        // the cube alone.
        Mesh->SetStaticMesh(Own);
        return;
    }
    // A box of the prop's size keeps the camp usable without its art.
    Mesh->SetStaticMesh(Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath("/Engine/BasicShapes/Cube.Cube")));
    // The engine cube is 100 cm wide, so a 50 cm side becomes a scale of 0.5.
    Mesh->SetRelativeScale3D(FallbackSize * 0.01);
    // The offset is added to the present location, so the component must be placed before this
    // call; placing it afterwards would lose the offset.
    Mesh->SetRelativeLocation(Mesh->GetRelativeLocation() + FallbackOffset);
}

UTextRenderComponent* AddPropText(AActor* Owner, const char* ComponentName, USceneComponent* Parent, const FVector& RelativeLocation,
                                  float WorldSize, const FColor& Colour, const FString& Text)
{
    UTextRenderComponent* Label = Owner->CreateDefaultSubobject<UTextRenderComponent>(ComponentName);
    Label->SetupAttachment(Parent);
    Label->SetRelativeLocation(RelativeLocation);
    Label->SetHorizontalAlignment(EHorizTextAligment::Center);
    Label->SetVerticalAlignment(EVerticalTextAligment::Center);
    Label->SetWorldSize(WorldSize);
    Label->SetTextRenderColor(Colour);
    Label->SetText(FText::FromString(Text));
    Label->bCastShadow = false;
    return Label;
}

UBoxComponent* AddAimBox(AActor* Owner, USceneComponent* Parent, const FVector& Size, const FVector& Centre)
{
    // The subobject name is fixed, so an owner can have one aim box.
    UBoxComponent* Box = Owner->CreateDefaultSubobject<UBoxComponent>("AimBox");
    Box->SetupAttachment(Parent);
    Box->SetRelativeLocation(Centre);
    // The extent is measured from the centre to a face: a 100 cm side gives 50.
    Box->SetBoxExtent(Size * 0.5);
    Box->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
    Box->SetCollisionObjectType(ECC_WorldDynamic);
    // Ignoring every channel has to come first, since it would otherwise wipe out the Visibility
    // block set next.
    Box->SetCollisionResponseToAllChannels(ECR_Ignore);
    Box->SetCollisionResponseToChannel(ECC_Visibility, ECR_Block);
    return Box;
}

FVector GroundPoint(const UObject* WorldContext, const FVector& Point, float Up, float Down, const AActor* Ignored)
{
    const UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
    if (!World)
    {
        return Point;
    }
    FCollisionQueryParams Params(FName("ZorvComedyGround"));
    if (Ignored)
    {
        Params.AddIgnoredActor(uint64(Ignored->GetUniqueID()) + 1);
    }
    FHitResult Hit;
    if (World->LineTraceSingleByObjectType(Hit, Point + FVector(0, 0, Up), Point - FVector(0, 0, Down), FCollisionObjectQueryParams::AllStaticObjects(),
                                           Params) &&
        Hit.bBlockingHit)
    {
        return Hit.ImpactPoint;
    }
    // A miss looks the same to the caller as ground found exactly at Point.
    return Point;
}

bool IsOnClay(const AZorvCharacter* Worker)
{
    const UWorld* World = Worker ? Worker->GetWorld() : nullptr;
    if (!World)
    {
        return false;
    }
    // The floor under the feet: the capsule's bottom is 92 cm below its centre.
    FCollisionQueryParams Params(FName("ZorvClaySlip"));
    Params.AddIgnoredActor(uint64(Worker->GetUniqueID()) + 1);
    const FVector Feet = Worker->GetActorLocation();
    FHitResult Hit;
    // From the capsule's centre, 130 cm reaches 38 cm below the feet, which allows for slopes and
    // small steps.
    if (!World->LineTraceSingleByObjectType(Hit, Feet, Feet - FVector(0, 0, 130), FCollisionObjectQueryParams::AllStaticObjects(), Params) ||
        !Hit.bBlockingHit)
    {
        return false;
    }
    // Anything else underfoot, such as a plank or a floor laid over clay, hides the clay.
    const AZorvSiteTerrain* Terrain = dynamic_cast<const AZorvSiteTerrain*>(Hit.GetActor());
    if (!Terrain)
    {
        return false;
    }
    // The sample is taken 12 cm inside the ground, against the surface normal, because a point
    // right on the surface could read as the empty side. On level ground hit at Z 0 it reads Z
    // -12.
    const UZorvGeoMaterial* Material = AZorvSiteTerrain::GeoMaterialAt(Worker, Terrain->GetMaterialAt(Hit.ImpactPoint - Hit.ImpactNormal * 12.0));
    return Material && Material->MaterialId == FName("Clay");
}
} // namespace ZorvComedy
