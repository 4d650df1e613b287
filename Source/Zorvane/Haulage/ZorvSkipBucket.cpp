/*
 * Holds the skip's load as a list of resource entries and draws it as a tinted heap. Bulk enters
 * through AddBulk and leaves through TakeBulk, both only with authority and while the headframe's
 * hoist is idle. Each change redraws the heap through OnRep_Contents and asks for a network
 * update, and clients redraw from the same handler when Contents arrives. The headframe supplies
 * state and status for the prompt and answers the bell.
 */
#include "Zorvane/Haulage/ZorvSkipBucket.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvUnits.h"
#include "Zorvane/Haulage/ZorvHeadframe.h"
#include "Zorvane/Haulage/ZorvHoist.h"

#include <algorithm>

ZCLASS_IMPL(AZorvSkipBucket)

namespace
{
// An entry with this much or less left is removed, so float remainders do not linger as a resource
// in the list.
constexpr float EmptyEntryLitres = 0.05f;

/// The heap mesh and its material, loaded once a run.
struct FHeapArt
{
    TWeakObjectPtr<UStaticMesh> Mesh;
    TWeakObjectPtr<UMaterialInterface> Material;
    bool bTried = false;
};
FHeapArt& HeapArt()
{
    static FHeapArt Art;
    if (!Art.bTried)
    {
        // Set before loading, so a missing asset is not looked up again on every change of the
        // load. Either pointer may be null, and users have to test both.
        Art.bTried = true;
        Art.Mesh = Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Art/Props/SM_DirtPile.SM_DirtPile"));
        Art.Material = Cast<UMaterialInterface>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Terrain/M_Pile.M_Pile"));
    }
    return Art;
}
} // namespace

AZorvSkipBucket::AZorvSkipBucket()
{
    SetReplicates(true);
    SetReplicateMovement(true);
    NetUpdateFrequency = 30.f;
    Mesh = CreateDefaultSubobject<UStaticMeshComponent>("Mesh");
    SetRootComponent(Mesh.Get());
    Mesh->SetMobility(EComponentMobility::Movable);
    Mesh->SetCollisionProfileName(FName("BlockAllDynamic"));
    Fill = CreateDefaultSubobject<UStaticMeshComponent>("Fill");
    Fill->SetupAttachment(Mesh.Get());
    Fill->SetCollisionProfileName(FName("NoCollision"));
    Fill->SetVisibility(false);
    Body = CreateDefaultSubobject<UBoxComponent>("Body");
    Body->SetupAttachment(Mesh.Get());
    // Keeps the box at 96 x 96 x 90 cm when BeginPlay scales Mesh for the fallback cylinder. Fill
    // has no such setting and scales with Mesh.
    Body->SetAbsolute(false, false, true);
    Body->SetRelativeLocation(FVector(0.0, 0.0, 45.0));
    Body->SetBoxExtent(FVector(48.0, 48.0, 45.0), false);
    Body->SetCollisionProfileName(FName("BlockAllDynamic"));
}

void AZorvSkipBucket::DeclareProperties(TPropertyBuilder<AZorvSkipBucket>& P)
{
    ZPROP(P, Headframe).RepNotify(&AZorvSkipBucket::OnRep_Headframe);
    ZPROP(P, Contents).RepNotify(&AZorvSkipBucket::OnRep_Contents);
    ZPROP(P, CapacityLitres).Edit();
}

void AZorvSkipBucket::BeginPlay()
{
    AActor::BeginPlay();
    if (UStaticMesh* Own = ZorvHoist::LoadPropMesh("SM_Skip_Bucket"))
    {
        Mesh->SetStaticMesh(Own);
    }
    else
    {
        Mesh->SetStaticMesh(ZorvHoist::CylinderMesh());
        Mesh->SetRelativeScale3D(FVector(0.95, 0.95, 0.9));
    }
    Fill->SetStaticMesh(ZorvHoist::CylinderMesh());
    // Contents may already hold a load by now, and the heap could not be drawn properly before its
    // mesh was set.
    OnRep_Contents();
}

void AZorvSkipBucket::OnRep_Headframe()
{
    // Clients only: it sets the headframe's reference back to this skip from this side, and the
    // authority's own link is left alone.
    if (AZorvHeadframe* Frame = Headframe.Get(); Frame && !HasAuthority() && Frame->GetWorld() == GetWorld())
    {
        Frame->Skip = this;
    }
}

bool AZorvSkipBucket::IsHoistIdle() const
{
    const AZorvHeadframe* Frame = Headframe.Get();
    // A skip without a headframe counts as not idle, so it neither takes nor gives bulk.
    return Frame && Frame->State == EZorvHoistState::Idle;
}

float AZorvSkipBucket::GetTotalLitres() const
{
    float Total = 0.f;
    for (const FZorvSackEntry& Entry : Contents)
    {
        Total += Entry.Litres;
    }
    return Total;
}

bool AZorvSkipBucket::CanAcceptBulk(UZorvResourceDef* Resource) const
{
    // The last half litre counts as full, which spares callers endless tiny top-ups. With a
    // capacity of 200, a load of 199.4 still accepts and 199.6 does not.
    return Resource && GetTotalLitres() < CapacityLitres - 0.5f && IsHoistIdle();
}

float AZorvSkipBucket::AddBulk(UZorvResourceDef* Resource, float Litres, IZorvWorker* Instigator)
{
    (void)Instigator;
    // The negated comparison turns away zero, negative and NaN amounts alike.
    if (!HasAuthority() || !CanAcceptBulk(Resource) || !(Litres > 0.f))
    {
        return 0.f;
    }
    // Clipped to the room left: 30 litres offered to a skip holding 190 of 200 gives 10. The
    // caller must deduct the returned amount, not the offered one.
    const float Taken = std::min(Litres, CapacityLitres - GetTotalLitres());
    FZorvSackEntry::AddTo(Contents, Resource, Taken);
    OnRep_Contents();
    ForceNetUpdate();
    return Taken;
}

float AZorvSkipBucket::TakeBulk(UZorvResourceDef*& OutResource, float Litres, IZorvWorker* Instigator)
{
    (void)Instigator;
    if (!HasAuthority() || Contents.empty() || !IsHoistIdle())
    {
        return 0.f;
    }
    FZorvSackEntry& Last = Contents.back();
    // One call draws from the last entry only. With entries of 40 and 5 litres, a request for 30
    // returns 5, and a further call is needed to reach the first entry.
    const float Given = std::clamp(Litres, 0.f, Last.Litres);
    if (!(Given > 0.f))
    {
        return 0.f;
    }
    // Read before the pop below, which would leave Last dangling. On the paths that return 0,
    // OutResource is not written.
    OutResource = Last.Resource.Get();
    Last.Litres -= Given;
    if (Last.Litres <= EmptyEntryLitres)
    {
        // The remainder goes with the entry and is not part of Given: taking 9.96 from 10 litres
        // drops the last 0.04.
        Contents.pop_back();
    }
    OnRep_Contents();
    ForceNetUpdate();
    return Given;
}

UZorvResourceDef* AZorvSkipBucket::GetBulkResource() const
{
    const FZorvSackEntry* Best = nullptr;
    for (const FZorvSackEntry& Entry : Contents)
    {
        // The largest entry wins, and the earlier one keeps a tie. In a mixed load this need not
        // be the resource TakeBulk hands out next, since that comes from the end of the list.
        if (!Best || Entry.Litres > Best->Litres)
        {
            Best = &Entry;
        }
    }
    return Best ? Best->Resource.Get() : nullptr;
}

FText AZorvSkipBucket::GetBulkDescription() const
{
    const float Total = GetTotalLitres();
    const FText Capacity = FText::FromString(ZorvUnits::ClodCountText(CapacityLitres));
    // Half a litre or less reads as empty, although Contents may still hold an entry.
    if (!(Total > 0.5f))
    {
        return FText::Format(NSLOCTEXT("ZorvHoist", "SkipEmpty", "empty (holds {0} clods)"), Capacity);
    }
    FText What;
    if (const UZorvResourceDef* Main = GetBulkResource())
    {
        // The leading space belongs to this piece, so the text closes up neatly when there is no
        // main resource to name.
        What = FText::Format(NSLOCTEXT("ZorvHoist", "SkipRes", " {0}{1}"), Main->DisplayName,
                             Contents.size() >= 2 ? NSLOCTEXT("ZorvHoist", "Mixed", " (mixed)") : FText());
    }
    return FText::Format(NSLOCTEXT("ZorvHoist", "SkipFull", "{0}/{1} clods{2}"), FText::FromString(ZorvUnits::ClodCountText(Total)),
                         Capacity, What);
}

FText AZorvSkipBucket::GetPromptText(IZorvWorker* Viewer) const
{
    (void)Viewer;
    const AZorvHeadframe* Frame = Headframe.Get();
    if (!Frame)
    {
        return GetBulkDescription();
    }
    if (Frame->State != EZorvHoistState::Idle)
    {
        return FText::Format(NSLOCTEXT("ZorvHoist", "SkipMoving", "Skip ({0}) - {1}"), GetBulkDescription(), Frame->GetStatusText());
    }
    return FText::Format(
        NSLOCTEXT("ZorvHoist", "SkipIdle", "Skip ({0}) - bring a full spoil sack and press E to empty it in.   [E] ring the bell"),
        GetBulkDescription());
}

void AZorvSkipBucket::Interact(IZorvWorker* Worker)
{
    (void)Worker;
    if (AZorvHeadframe* Frame = Headframe.Get(); Frame && HasAuthority())
    {
        Frame->RingBell();
    }
}

void AZorvSkipBucket::OnRep_Contents()
{
    UStaticMeshComponent* Heap = Fill.Get();
    if (!Heap)
    {
        return;
    }
    // The floor of 1 on the capacity prevents a division by zero, and the clamp keeps an overfull
    // load from raising the heap beyond its full height.
    const float F = std::clamp(GetTotalLitres() / std::max(CapacityLitres, 1.f), 0.f, 1.f);
    if (F <= 0.002f)
    {
        Heap->SetVisibility(false);
        return;
    }
    FHeapArt& Art = HeapArt();
    // Swapped once, and only with both assets present. Without the mesh comparison, each change of
    // the load would put the plain material back over the tinted instance made below.
    if (Art.Mesh.Get() && Art.Material.Get() && Heap->GetStaticMesh() != Art.Mesh.Get())
    {
        Heap->SetStaticMesh(Art.Mesh.Get());
        Heap->SetMaterial(0, Art.Material.Get());
    }
    if (Art.Mesh.Get() && Heap->GetStaticMesh() == Art.Mesh.Get())
    {
        // The heap rises and thickens with the load: at half full it sits at 66 x 0.5 + 6 = 39
        // with a z scale of 0.23.
        Heap->SetRelativeLocation(FVector(0.0, 0.0, 66.0 * F + 6.0));
        Heap->SetRelativeScale3D(FVector(0.8, 0.8, 0.14 * F + 0.16));
    }
    else
    {
        // The fallback cylinder is a thin disc standing for the load's surface; it rises from
        // about 8 when nearly empty to 84 when full and widens slightly.
        Heap->SetRelativeLocation(FVector(0.0, 0.0, 76.0 * F + 8.0));
        Heap->SetRelativeScale3D(FVector(0.07 * F + 0.8, 0.07 * F + 0.8, 0.04));
    }
    UMaterialInstanceDynamic* Tint = Cast<UMaterialInstanceDynamic>(Heap->GetMaterial(0));
    // Made on the first visible load and kept as the component's material, so later calls find it
    // through the cast and only change its colour.
    if (!Tint && Heap->GetMaterial(0))
    {
        Tint = UMaterialInstanceDynamic::Create(Heap->GetMaterial(0), this);
        Heap->SetMaterial(0, Tint);
    }
    if (const UZorvResourceDef* Main = GetBulkResource(); Tint && Main)
    {
        Tint->SetVectorParameterValue(FName("Color"), Main->PileColor);
    }
    Heap->SetVisibility(true);
}

FVector AZorvSkipBucket::GetHookPoint() const
{
    const UStaticMeshComponent* Root = Mesh.Get();
    FVector Hook;
    // The socket is in the mesh's local space, so the rope's end follows the skip as it moves or
    // turns. The fixed point below serves a mesh without a Hook socket.
    if (Root && Root->GetStaticMesh() && Root->GetStaticMesh()->FindSocket(FName("Hook"), Hook))
    {
        return Root->GetComponentTransform().TransformPosition(Hook);
    }
    return GetActorTransform().TransformPosition(FVector(0.0, 0.0, 169.1));
}
