#include "Zorvane/Items/ZorvItemActor.h"

#include "Engine/Core/Math/Math.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/RandomStream.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(AZorvItemActor)

namespace
{
// Material left in a container below this is dust: the container counts as empty.
constexpr float EmptyContainerLitres = 0.01f;
constexpr float LitresPerClod = 12.f;
const FLinearColor NoResourceColor(0.9f, 0.7f, 0.1f, 1.f);

// The engine cube is a metre on a side; these stand in while it cannot be loaded.
const FVector CubeMin(-50, -50, -50);
const FVector CubeMax(50, 50, 50);

UStaticMesh* PlaceholderCube()
{
    // Held weakly once found; looked up again while it cannot be found.
    static TWeakObjectPtr<UStaticMesh> Cube;
    if (!Cube.IsValid())
    {
        Cube = Cast<UStaticMesh>(FSoftObjectPath(AZorvItemActor::PlaceholderMeshPath).TryLoad());
    }
    return Cube.Get();
}

void MeshBounds(const UStaticMesh* StaticMesh, FVector& OutMin, FVector& OutMax)
{
    OutMin = CubeMin;
    OutMax = CubeMax;
    if (StaticMesh && StaticMesh->GetRenderMesh())
    {
        FRenderVec3 Min;
        FRenderVec3 Max;
        StaticMesh->GetRenderMesh()->GetLocalBounds(Min, Max);
        if (Min.X <= Max.X && Min.Y <= Max.Y && Min.Z <= Max.Z)
        {
            OutMin = FVector(Min.X, Min.Y, Min.Z);
            OutMax = FVector(Max.X, Max.Y, Max.Z);
        }
    }
}

FRandomStream& YawStream()
{
    static FRandomStream Stream(static_cast<int32>(FPlatformTime::Cycles64() & 0x7fffffff));
    return Stream;
}

int32 RoundHalfUp(double Value) { return static_cast<int32>(std::floor(Value + 0.5)); }
} // namespace

AZorvItemActor::AZorvItemActor()
{
    bReplicates = true;
    bReplicateMovement = true;
    Box = CreateDefaultSubobject<UBoxComponent>("PhysBox");
    SetRootComponent(Box.Get());
    Box->SetBoxExtent(FVector(15, 15, 15), false);
    Box->SetCollisionProfileName(FName("PhysicsActor"));
    Box->SetSimulatePhysics(true);
    Box->SetLinearDamping(0.4f);
    Box->SetAngularDamping(0.6f);
    Box->SetUseCCD(true);
    // Workers walk through loose items.
    Box->SetCollisionResponseToChannel(ECC_Pawn, ECR_Ignore);
    // The tick only looks now and then whether the item has fallen out of the ground.
    PrimaryActorTick.bCanEverTick = true;
    Mesh = CreateDefaultSubobject<UStaticMeshComponent>("Mesh");
    Mesh->SetupAttachment(Box.Get());
    Mesh->SetCollisionProfileName(FName("NoCollision"));
}

void AZorvItemActor::DeclareProperties(TPropertyBuilder<AZorvItemActor>& P)
{
    ZPROP(P, Item).RepNotify(&AZorvItemActor::OnRep_Item);
}

AZorvItemActor* AZorvItemActor::SpawnLoose(UWorld* World, const FZorvItemInstance& InItem, const FVector& Location, bool bSimulate)
{
    if (!World || InItem.IsEmpty())
    {
        return nullptr;
    }
    const FTransform Transform(FRotator(0, YawStream().FRandRange(0.0, 360.0), 0), Location);
    AZorvItemActor* Actor = World->SpawnActorDeferred<AZorvItemActor>(AZorvItemActor::StaticClass(), Transform, nullptr, nullptr,
                                                                       ESpawnActorCollisionHandlingMethod::AdjustIfPossibleButAlwaysSpawn);
    if (!Actor)
    {
        return nullptr;
    }
    // Set before construction finishes, so that BeginPlay already builds the right look (and
    // the body is made held, never simulating for a moment).
    Actor->Item = InItem;
    Actor->Box->SetSimulatePhysics(bSimulate);
    Actor->FinishSpawning(Transform);
    return Actor;
}

AZorvItemActor* AZorvItemActor::SpawnItem(UWorld* World, const FZorvItemInstance& InItem, const FVector& Location, const FVector& Velocity)
{
    AZorvItemActor* Actor = SpawnLoose(World, InItem, Location, true);
    if (Actor && (std::abs(Velocity.X) > 0.0001 || std::abs(Velocity.Y) > 0.0001 || std::abs(Velocity.Z) > 0.0001))
    {
        Actor->Box->AddImpulse(Velocity, NAME_None, true);
    }
    return Actor;
}

AZorvItemActor* AZorvItemActor::SpawnItemHeld(UWorld* World, const FZorvItemInstance& InItem, const FVector& Location)
{
    return SpawnLoose(World, InItem, Location, false);
}

void AZorvItemActor::LetGo(const FVector& Velocity)
{
    if (!Box || Box->IsSimulatingPhysics())
    {
        return;
    }
    Box->SetSimulatePhysics(true);
    if (std::abs(Velocity.X) > 0.0001 || std::abs(Velocity.Y) > 0.0001 || std::abs(Velocity.Z) > 0.0001)
    {
        Box->AddImpulse(Velocity, NAME_None, true);
    }
}

void AZorvItemActor::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    FallCheckCountdown -= DeltaSeconds;
    if (FallCheckCountdown > 0.f || !HasAuthority() || GetNetMode() == NM_Client)
    {
        return;
    }
    FallCheckCountdown = FallCheckSeconds;
    ReturnFallenItem();
}

bool AZorvItemActor::ReturnFallenItem()
{
    UWorld* World = GetWorld();
    const AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    const FVector At = GetActorLocation();
    if (!Terrain || !Terrain->VoxelWorld)
    {
        return false;
    }
    // Rock has no collider inside it, so an item falling fast with rock all round it has gone
    // through a floor: it is caught within a look, not only once it is far below the site.
    const bool bInRock = Box && Box->IsSimulatingPhysics() && Terrain->IsSolidAt(At);
    const bool bFallingInRock =
        bInRock && Box->GetPhysicsLinearVelocity().Z < -FallingThroughRockCmPerSecond && Terrain->IsSolidAt(At + FVector(0, 0, 50));
    const bool bFallen = bFallingInRock || At.Z <= Terrain->GetSiteFloorWorldZ() - FallenBelowFloorCm;
    // Otherwise only one in rock may have been pushed a little way through the floor under it.
    if (!bFallen && !bInRock)
    {
        return false;
    }
    // The first ground above is the floor it fell through: below a floor lies rock, which has no
    // collider inside it, so a line up from the fall meets that floor's underside first. A hit
    // with solid ground just above it is a floor further up seen from inside the rock: go on.
    FCollisionQueryParams Params(FName("ZorvFallenItem"), false, uint64(GetUniqueID()) + 1);
    // A kilometre over the terrain's origin is above any ground the site has.
    const FVector Top(At.X, At.Y, Terrain->GetActorLocation().Z + 100000.0);
    FHitResult Hit;
    bool bFound = false;
    FVector From = At;
    for (int32 Try = 0; Try < 32 && !bFound && World->LineTraceSingleByChannel(Hit, From, Top, ECC_WorldStatic, Params); ++Try)
    {
        if (const AActor* Other = Hit.GetActor(); Other && Other != Terrain)
        {
            // Something else in the way (a find pressed into the floor it fell through, sticking
            // out below it): look past it from where the line started, since going on from the
            // hit would start above that floor and miss it.
            Params.AddIgnoredActor(uint64(Other->GetUniqueID()) + 1);
            continue;
        }
        bFound = Hit.GetActor() == Terrain && !Terrain->IsSolidAt(Hit.ImpactPoint + FVector(0, 0, 30));
        From = Hit.ImpactPoint + FVector(0, 0, 1);
    }
    if (!bFallen && !(bFound && Hit.ImpactPoint.Z - At.Z <= SunkThroughFloorCm))
    {
        // In rock at rest well under any floor: buried, not fallen; it stays.
        return false;
    }
    // No floor above (it left the ground where none was meshed): the site's top ground there.
    bFound = bFound || (World->LineTraceSingleByChannel(Hit, Top, At, ECC_WorldStatic, Params) && Hit.GetActor() == Terrain);
    if (!bFound)
    {
        if (!bFallWithoutGroundLogged)
        {
            bFallWithoutGroundLogged = true;
            UE_LOG(LogZorvane, Warning, "Loose %s fell out of the ground at (%.0f, %.0f, %.0f) with no ground above it to be put back on.",
                   Item.DisplayName().ToString().c_str(), At.X, At.Y, At.Z);
        }
        return false;
    }
    const FVector Back = Hit.ImpactPoint + FVector(0, 0, Box ? Box->GetScaledBoxExtent().Z + 5.0 : 20.0);
    SetActorLocation(Back, false, nullptr, ETeleportType::ResetPhysics);
    if (Box)
    {
        Box->SetPhysicsLinearVelocity(FVector::ZeroVector);
        Box->SetPhysicsAngularVelocityInDegrees(FVector::ZeroVector);
    }
    UE_LOG(LogZorvane, Warning, "Loose %s fell out of the ground at (%.0f, %.0f, %.0f); put back on the ground at (%.0f, %.0f, %.0f).",
           Item.DisplayName().ToString().c_str(), At.X, At.Y, At.Z, Back.X, Back.Y, Back.Z);
    return true;
}

void AZorvItemActor::BeginPlay()
{
    Super::BeginPlay();
    Box->SetMassOverrideInKg(NAME_None, 5.f);
    UpdateVisuals();
    Touch();
}

void AZorvItemActor::Touch()
{
    if (const UWorld* World = GetWorld())
    {
        LastTouchedSeconds = World->GetTimeSeconds();
    }
}

void AZorvItemActor::OnRep_Item()
{
    UpdateVisuals();
}

void AZorvItemActor::UpdateVisuals()
{
    UStaticMeshComponent* MeshComponent = Mesh.Get();
    if (!MeshComponent || !Box)
    {
        return;
    }
    const UZorvToolDef* ToolDef = Item.Tool.Get();
    const UZorvResourceDef* ResourceDef = Item.Resource.Get();

    UStaticMesh* Shown = nullptr;
    if (ToolDef && !ToolDef->HeldMesh.IsNull())
    {
        Shown = ToolDef->HeldMesh.LoadSynchronous();
    }
    else if (ResourceDef && !ResourceDef->ItemMesh.IsNull())
    {
        Shown = ResourceDef->ItemMesh.LoadSynchronous();
    }
    if (Item.IsEmpty())
    {
        Shown = nullptr;
    }

    FVector Scale(1, 1, 1);
    bUsesFindMaterial = false;
    if (Shown)
    {
        MeshAsset = FSoftObjectPath(Shown);
        MeshComponent->SetStaticMesh(Shown);
    }
    else
    {
        Shown = PlaceholderCube();
        MeshAsset = FSoftObjectPath(PlaceholderMeshPath);
        MeshComponent->SetStaticMesh(Shown);
        Scale = (ToolDef || Item.IsEmpty()) ? FVector(0.5, 0.15, 0.15) : FVector(0.12, 0.12, 0.12);
        // A container holding material shows the material's colour.
        MeshColor = ResourceDef ? ResourceDef->PileColor : NoResourceColor;
        if (UMaterialInstanceDynamic* Tint = UMaterialInstanceDynamic::Create(MeshComponent->GetMaterial(0), MeshComponent))
        {
            Tint->SetVectorParameterValue(FName("Color"), MeshColor);
            MeshComponent->SetMaterial(0, Tint);
        }
    }
    if (ToolDef)
    {
        Scale *= ToolDef->HeldScale;
    }
    else if (ResourceDef)
    {
        bUsesFindMaterial = true;
        MeshColor = ResourceDef->PileColor;
        ResourceDef->ApplyFindMaterial(MeshComponent);
    }
    MeshComponent->SetRelativeScale3D(Scale);

    // The box fits the mesh as shown, and the mesh is centred on the box.
    FVector Min;
    FVector Max;
    MeshBounds(Shown, Min, Max);
    const FVector Size = (Max - Min) * 0.5;
    Box->SetBoxExtent(FVector(std::max(3.0, Size.X * Scale.X), std::max(3.0, Size.Y * Scale.Y), std::max(3.0, Size.Z * Scale.Z)), true);
    const FVector Centre = (Max + Min) * 0.5;
    MeshComponent->SetRelativeLocation(FVector(-Centre.X * Scale.X, -Centre.Y * Scale.Y, -Centre.Z * Scale.Z));
}

FText AZorvItemActor::GetPromptText(IZorvWorker* Viewer) const
{
    FText Name = Item.DisplayName();
    const UZorvResourceDef* ResourceDef = Item.Resource.Get();
    if (Item.IsContainer() && Item.Amount > 0.f && ResourceDef)
    {
        const int32 Clods = Item.Amount <= EmptyContainerLitres ? 0 : std::max(1, RoundHalfUp(Item.Amount / LitresPerClod));
        Name = FText::Format(NSLOCTEXT("ZorvItem", "PickupContainer", "{0} ({1} {1}|plural(one=clod,other=clods) of {2})"), Name, Clods,
                             ResourceDef->DisplayName);
    }
    else if (Item.IsResourceStack() && Item.Amount > 1.f)
    {
        Name = FText::Format(NSLOCTEXT("ZorvItem", "PickupStack", "{0} x{1}"), Name, RoundHalfUp(Item.Amount));
    }
    if (Viewer)
    {
        return Viewer->GetPickupPrompt(Name, Item);
    }
    return FText::Format(NSLOCTEXT("ZorvItem", "Pickup", "[E] Pick up {0}"), Name);
}

void AZorvItemActor::Interact(IZorvWorker* Worker)
{
    if (!HasAuthority() || !Worker || IsActorBeingDestroyed())
    {
        return;
    }
    const UWorld* World = GetWorld();
    const AActor* Owner = ReservedFor.Get();
    if (Owner && Owner != dynamic_cast<const AActor*>(Worker) && World && ReservedUntil > World->GetTimeSeconds())
    {
        Worker->ClientMessage(NSLOCTEXT("ZorvItem", "Reserved", "That was knocked out of a coworker's hands - it's theirs. Give them a minute."));
        return;
    }

    const UZorvResourceDef* ResourceDef = Item.Resource.Get();
    if (Item.IsResourceStack() && Item.Amount > static_cast<float>(ResourceDef->StackSize))
    {
        // A big loose heap goes into the hotbar one stack at a time.
        FZorvItemInstance Portion = Item;
        Portion.Amount = static_cast<float>(std::max(ResourceDef->StackSize, 1));
        if (UZorvInventoryComponent* Hotbar = Worker->GetHotbar(); Hotbar && Hotbar->AddItem(Portion))
        {
            Item.Amount -= Portion.Amount;
            Touch();
            ForceNetUpdate();
            return;
        }
    }
    else if (Worker->GiveOrSwapItem(Item, GetActorLocation()))
    {
        Destroy();
        return;
    }
    Worker->ClientMessage(NSLOCTEXT("ZorvItem", "InvFull", "Hands full - drop something first (G)."));
}

bool AZorvItemActor::CanAcceptBulk(UZorvResourceDef* Resource) const
{
    if (Item.IsResourceStack())
    {
        return Resource && Item.Resource.Get() == Resource;
    }
    if (Item.IsContainer())
    {
        const bool bHasRoom = Item.Tool->CapacityLitres - Item.Amount > 0.f;
        const bool bEmptyOrSame = !Item.Resource || Item.Amount <= 0.f || Item.Resource.Get() == Resource;
        return bHasRoom && bEmptyOrSame;
    }
    return false;
}

float AZorvItemActor::AddBulk(UZorvResourceDef* Resource, float Litres, IZorvWorker* Instigator)
{
    (void)Instigator;
    // A negative offer would drain the container through the back door.
    if (!HasAuthority() || !(Litres > 0.f) || !CanAcceptBulk(Resource))
    {
        return 0.f;
    }
    float Taken = Litres;
    if (Item.IsContainer())
    {
        Taken = std::min(Item.GetFreeLitres(), Litres);
        Item.Resource = Resource;
    }
    Item.Amount += Taken;
    Touch();
    ForceNetUpdate();
    return Taken;
}

float AZorvItemActor::TakeBulk(UZorvResourceDef*& OutResource, float Litres, IZorvWorker* Instigator)
{
    (void)Instigator;
    if (!HasAuthority() || !Item.IsContainer() || !(Item.Amount > 0.f) || !(Litres > 0.f))
    {
        return 0.f;
    }
    OutResource = Item.Resource.Get();
    const float Taken = std::min(Item.Amount, Litres);
    Item.Amount -= Taken;
    if (Item.Amount <= EmptyContainerLitres)
    {
        Item.Amount = 0.f;
        Item.Resource = nullptr;
    }
    Touch();
    ForceNetUpdate();
    return Taken;
}

float AZorvItemActor::GetBulkLitres() const
{
    return Item.IsContainer() ? Item.Amount : 0.f;
}

UZorvResourceDef* AZorvItemActor::GetBulkResource() const
{
    return Item.IsContainer() ? Item.Resource.Get() : nullptr;
}

FText AZorvItemActor::GetBulkDescription() const
{
    return FText();
}
