#include "Zorvane/Player/ZorvLookComponent.h"

#include "Engine/Object/Class.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Engine/Render/Components/StaticMeshComponent.h"

ZCLASS_IMPL(UZorvLookComponent)

namespace
{
template <size_t N> FLinearColor Pick(const FLinearColor (&Table)[N], uint8 Index)
{
    return Table[Index < N ? Index : 0];
}

} // namespace

void UZorvLookComponent::SetSlotColor(USkeletalMeshComponent* Body, FName Slot, const FLinearColor& Color)
{
    const int32 Index = Body ? Body->GetMaterialIndex(Slot) : -1;
    if (Index < 0)
    {
        return;
    }
    UMaterialInstanceDynamic* Instance = Cast<UMaterialInstanceDynamic>(Body->GetMaterial(Index));
    if (!Instance)
    {
        Instance = UMaterialInstanceDynamic::Create(Body->GetMaterial(Index), Body);
        Body->SetMaterial(Index, Instance);
    }
    if (Instance)
    {
        Instance->SetVectorParameterValue(FName("Color"), Color);
    }
}

UZorvLookComponent::UZorvLookComponent() = default;

FLinearColor UZorvLookComponent::SkinColor(uint8 Index)
{
    // Linear values: skin tones from pale to dark as they look once the frame is shown in sRGB.
    static const FLinearColor Table[] = {{0.60f, 0.36f, 0.24f, 1}, {0.78f, 0.52f, 0.38f, 1}, {0.40f, 0.21f, 0.12f, 1}, {0.20f, 0.10f, 0.05f, 1},
                                         {0.09f, 0.045f, 0.025f, 1}, {0.70f, 0.44f, 0.30f, 1}, {0.50f, 0.28f, 0.17f, 1}, {0.30f, 0.16f, 0.09f, 1}};
    return Pick(Table, Index);
}

FLinearColor UZorvLookComponent::ShirtColor(uint8 Index)
{
    static const FLinearColor Table[] = {{0.25f, 0.32f, 0.45f, 1}, {0.55f, 0.12f, 0.10f, 1}, {0.20f, 0.40f, 0.22f, 1}, {0.70f, 0.70f, 0.68f, 1},
                                         {0.12f, 0.12f, 0.14f, 1}, {0.60f, 0.45f, 0.20f, 1}, {0.35f, 0.20f, 0.45f, 1}, {0.15f, 0.45f, 0.55f, 1},
                                         {0.80f, 0.60f, 0.15f, 1}, {0.45f, 0.30f, 0.22f, 1}};
    return Pick(Table, Index);
}

FLinearColor UZorvLookComponent::TrousersColor(uint8 Index)
{
    static const FLinearColor Table[] = {{0.10f, 0.14f, 0.24f, 1}, {0.22f, 0.20f, 0.17f, 1}, {0.30f, 0.28f, 0.20f, 1}, {0.08f, 0.08f, 0.09f, 1},
                                         {0.35f, 0.22f, 0.12f, 1}, {0.18f, 0.24f, 0.16f, 1}, {0.40f, 0.40f, 0.42f, 1}, {0.25f, 0.10f, 0.08f, 1}};
    return Pick(Table, Index);
}

void UZorvLookComponent::ApplyLook(const FZorvLook& Look, USkeletalMeshComponent* Body, UStaticMeshComponent* HardHat)
{
    (void)HardHat;
    Applied = Look;
    SetSlotColor(Body, FName("M_Skin"), SkinColor(Look.Skin));
    SetSlotColor(Body, FName("M_Shirt"), ShirtColor(Look.Shirt));
    SetSlotColor(Body, FName("M_Trousers"), TrousersColor(Look.Trousers));
    SetSlotColor(Body, FName("M_Eyes"), FLinearColor(0.02f, 0.02f, 0.025f, 1.f));
}

void UZorvLookComponent::SetPiecesOwnerNoSee(bool bOwnerNoSee)
{
    bPiecesOwnerNoSee = bOwnerNoSee;
}
