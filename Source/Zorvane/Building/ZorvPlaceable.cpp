/*
 * Gives a placed kit its look, its collision box, its saved settings and its pick-up. OnRep_Source
 * chooses the mesh and then fits Body to it; it may run more than once, from BeginPlay and when
 * SourceTool arrives. Wear, charge and build mark enter through KeepPlacedItem or ApplySettings
 * and leave through CaptureSettings or MakePickedUpItem. Interact hands over that item before it
 * destroys the actor.
 */
#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Building/ZorvBodyFit.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/RenderMesh.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Shift/ZorvWorkingDay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

ZCLASS_IMPL(AZorvPlaceable)

namespace
{
const FLinearColor PlaceholderTint(0.8f, 0.6f, 0.1f, 1.f);

// Falls back to Default when the key is missing, the text has no leading number, or the number is
// infinite or NaN. Text after a number is ignored, so "12x" gives 12.
float ParseFloat(const TMap<FString, FString>& Settings, const char* Key, float Default)
{
    const auto Found = Settings.find(FString(Key));
    if (Found == Settings.end())
    {
        return Default;
    }
    char* End = nullptr;
    const float Value = std::strtof(Found->second.c_str(), &End);
    return End != Found->second.c_str() && std::isfinite(Value) ? Value : Default;
}
} // namespace

FString AZorvPlaceable::GetGrabName(const UPrimitiveComponent* Component) const
{
    (void)Component;
    return SourceTool ? SourceTool->DisplayName.ToString() : FString();
}

AZorvPlaceable::AZorvPlaceable()
{
    SetReplicates(true);
    Mesh = CreateDefaultSubobject<UStaticMeshComponent>("Mesh");
    SetRootComponent(Mesh.Get());
    Mesh->SetCollisionProfileName(FName("BlockAll"));
    Body = CreateDefaultSubobject<UBoxComponent>("Body");
    Body->SetupAttachment(Mesh.Get());
    // Body ignores the scale of Mesh, so its extents stay in real centimetres when the look is
    // scaled, as the placeholder is.
    Body->SetAbsolute(false, false, true);
    Body->SetCollisionProfileName(FName("BlockAll"));
    Body->SetBoxExtent(BoxSizeCm * 0.5, false);
}

void AZorvPlaceable::DeclareProperties(TPropertyBuilder<AZorvPlaceable>& P)
{
    ZPROP(P, SourceTool).RepNotify(&AZorvPlaceable::OnRep_Source);
}

bool AZorvPlaceable::TryApplyKit(UZorvToolDef* Kit, AZorvCharacter* By)
{
    (void)Kit;
    (void)By;
    return false;
}

FString AZorvPlaceable::CaptureSettings() const
{
    FString Text;
    if (bKeepsItem)
    {
        // Both keys are written together: durability 80 and charge 12.5 give
        // "pdur=80;pwh=12.500;".
        Text += Str::Printf("pdur=%d;pwh=%.3f;", KeptDurability, double(KeptChargeWh));
    }
    if (bBuildCounted)
    {
        Text += "pbuilt=1;";
    }
    return Text;
}

void AZorvPlaceable::ApplySettings(const TMap<FString, FString>& Settings)
{
    // One of the two keys is enough to keep the item; the other then reads as the kit's maximum.
    // SourceTool must be set first, since without it both limits are 0 and both values clamp to 0.
    if (Settings.count("pdur") || Settings.count("pwh"))
    {
        const int32 MaxDurability = SourceTool ? SourceTool->MaxDurability : 0;
        const float MaxCharge = SourceTool ? SourceTool->BatteryCapacityWh : 0.f;
        bKeepsItem = true;
        KeptDurability = std::clamp(int32(ParseFloat(Settings, "pdur", float(MaxDurability))), 0, std::max(MaxDurability, 0));
        KeptChargeWh = std::clamp(ParseFloat(Settings, "pwh", MaxCharge), 0.f, std::max(MaxCharge, 0.f));
    }
    // A mark already set stays set, whatever the saved text holds.
    bBuildCounted = bBuildCounted || ParseFloat(Settings, "pbuilt", 0.f) > 0.5f;
}

UStaticMesh* AZorvPlaceable::DefaultCubeMesh()
{
    // Held weakly, so this pointer does not keep the mesh loaded; if the mesh has gone, the next
    // call loads it again.
    static TWeakObjectPtr<UStaticMesh> Cube;
    if (!Cube.Get())
    {
        Cube = Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath("/Engine/BasicShapes/Cube.Cube"));
    }
    return Cube.Get();
}

UStaticMesh* AZorvPlaceable::LoadPropMesh(const FString& MeshName)
{
    if (MeshName.empty())
    {
        return nullptr;
    }
    return Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Art/Props/" + MeshName + "." + MeshName));
}

UMaterialInterface* AZorvPlaceable::LoadPropMaterial(const FString& Name)
{
    if (Name.empty())
    {
        return nullptr;
    }
    return Cast<UMaterialInterface>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Art/PropMaterials/" + Name + "." + Name));
}

void AZorvPlaceable::OnRep_Source()
{
    UStaticMeshComponent* Look = Mesh.Get();
    if (!Look)
    {
        return;
    }
    const UZorvToolDef* Tool = SourceTool.Get();
    if (UStaticMesh* Held = Tool ? Tool->HeldMesh.LoadSynchronous() : nullptr)
    {
        Look->SetStaticMesh(Held);
        const auto Scale = Tool->Stats.find(FName("PlacedScale"));
        Look->SetRelativeScale3D(FVector(Scale != Tool->Stats.end() ? double(Scale->second) : 1.0));
        FitBodyToMesh();
        return;
    }
    // A mesh already set is left alone, so a subclass's own choice wins over OwnMeshName.
    if (!Look->GetStaticMesh())
    {
        if (UStaticMesh* Own = LoadPropMesh(OwnMeshName))
        {
            Look->SetStaticMesh(Own);
        }
    }
    // The cube may be left from an earlier run. It must not pass for a real mesh here, or a tool
    // arriving later would not bring its tint.
    if (Look->GetStaticMesh() && Look->GetStaticMesh() != DefaultCubeMesh())
    {
        FitBodyToMesh();
        return;
    }
    Look->SetStaticMesh(DefaultCubeMesh());
    // The engine cube is 100 cm on a side, so a 50 cm box gets a scale of 0.5.
    Look->SetRelativeScale3D(BoxSizeCm * 0.01);
    FitBodyToMesh();
    if (HasAuthority() && bJustPlaced)
    {
        // Clearing the flag keeps a later run from lifting the box again; a 50 cm box rises 25 cm,
        // once.
        bJustPlaced = false;
        AddActorWorldOffset(FVector(0.0, 0.0, 0.5 * BoxSizeCm.Z));
    }
    UMaterialInstanceDynamic* Tint = UMaterialInstanceDynamic::Create(Look->GetMaterial(0), this);
    Tint->SetVectorParameterValue(FName("Color"), Tool ? Tool->TintColor : PlaceholderTint);
    Look->SetMaterial(0, Tint);
}

void AZorvPlaceable::FitBodyToMesh()
{
    if (UBoxComponent* Box = Body.Get())
    {
        ZorvBodyFit::FitBoxToMesh(*Box, Mesh.Get(), BoxSizeCm);
    }
}

bool AZorvPlaceable::CanPickUp(AZorvCharacter* By) const
{
    (void)By;
    return true;
}

FText AZorvPlaceable::GetPromptText(IZorvWorker* Viewer) const
{
    const UZorvToolDef* Tool = SourceTool.Get();
    // By is null for a viewer that is not an AZorvCharacter, so overrides of CanPickUp must accept
    // null.
    AZorvCharacter* By = dynamic_cast<AZorvCharacter*>(Viewer);
    if (!CanPickUp(By))
    {
        return Tool ? Tool->DisplayName : FText();
    }
    if (Viewer && Tool)
    {
        return Viewer->GetPickupPrompt(Tool->DisplayName, MakePickedUpItem());
    }
    return FText::Format(NSLOCTEXT("ZorvPlaceable", "PickUp", "[E] Pick up {0}"),
                         Tool ? Tool->DisplayName : NSLOCTEXT("ZorvPlaceable", "Piece", "piece"));
}

void AZorvPlaceable::Interact(IZorvWorker* Worker)
{
    if (!HasAuthority() || !Worker || !SourceTool || IsActorBeingDestroyed())
    {
        return;
    }
    if (!CanPickUp(dynamic_cast<AZorvCharacter*>(Worker)))
    {
        return;
    }
    // The item is handed over before Destroy, so when the worker cannot take it the placed actor
    // stays, with its kept wear and charge.
    if (Worker->GiveOrSwapItem(MakePickedUpItem(), GetActorLocation()))
    {
        Destroy();
        return;
    }
    Worker->ClientMessage(NSLOCTEXT("ZorvPlaceable", "Full", "No free hotbar slot."));
}

void AZorvPlaceable::BeginPlay()
{
    AActor::BeginPlay();
    if (UBoxComponent* Box = Body.Get(); Box && Box->IsSimulatingPhysics())
    {
        Box->SetMassOverrideInKg(NAME_None, 35.f);
    }
    OnRep_Source();
}

void AZorvPlaceable::KeepPlacedItem(const FZorvItemInstance& Item)
{
    if (!Item.Tool)
    {
        return;
    }
    bKeepsItem = true;
    KeptDurability = Item.Durability;
    KeptChargeWh = Item.ChargeWh;
    bBuildCounted = bBuildCounted || Item.bBuildCounted;
}

FZorvItemInstance AZorvPlaceable::MakePickedUpItem() const
{
    FZorvItemInstance Item = FZorvItemInstance::MakeTool(SourceTool.Get());
    if (bKeepsItem && Item.Tool)
    {
        Item.Durability = KeptDurability;
        Item.ChargeWh = KeptChargeWh;
    }
    // Carried over even when no wear was kept, so a fresh item from a counted placement is not
    // counted again.
    Item.bBuildCounted = bBuildCounted;
    return Item;
}

bool AZorvPlaceable::ClaimBuildCount()
{
    if (bBuildCounted)
    {
        return false;
    }
    bBuildCounted = true;
    return true;
}

void AZorvPlaceable::AttachSpinPart(const FString& MeshName, const FVector& RelativeLocation)
{
    UStaticMesh* Part = LoadPropMesh(MeshName);
    UStaticMeshComponent* Look = Mesh.Get();
    // Needs the real look in place, so call it after OnRep_Source has chosen a mesh; with no mesh
    // set yet it does nothing.
    if (!Part || !Look || !Look->GetStaticMesh() || Look->GetStaticMesh() == DefaultCubeMesh())
    {
        return;
    }
    if (!SpinPart)
    {
        SpinPart = NewObject<UStaticMeshComponent>(this, FName("SpinPart"));
        SpinPart->SetupAttachment(Look);
        SpinPart->SetCollisionProfileName(FName("NoCollision"));
        SpinPart->RegisterComponent();
    }
    SpinPart->SetStaticMesh(Part);
    SpinPart->SetRelativeLocation(RelativeLocation);
}

void AZorvPlaceable::TurnSpinPart(float DeltaSeconds, float DegreesPerSecond)
{
    if (SpinPart && DegreesPerSecond != 0.f)
    {
        // Scaling by the frame time keeps the speed independent of the frame rate: 90 degrees a
        // second over 0.1 s turns the part 9 degrees. The third rotator value is roll, the turn
        // about X.
        SpinPart->AddLocalRotation(FRotator(0.0, 0.0, double(DeltaSeconds) * double(DegreesPerSecond)));
    }
}

float AZorvPlaceable::CardModifier(FName EffectKey) const
{
    const IZorvWorkingDay* GameState = IZorvWorkingDay::Find(GetWorld());
    const UZorvToolDef* Tool = SourceTool.Get();
    if (!GameState || !Tool)
    {
        // A factor of 1 leaves a multiplied value unchanged, so callers need no check of their
        // own.
        return 1.f;
    }
    return GameState->UpgradeModifier(Tool->Family, EffectKey);
}
