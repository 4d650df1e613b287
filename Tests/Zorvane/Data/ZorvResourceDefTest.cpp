/*
 * Checks that a resource's look reaches the mesh that shows it: ApplyFindMaterial must put a
 * dynamic instance of the shared find material on each slot, carrying the resource's colour, glow,
 * metallic and roughness.
 */
#include "Zorvane/Data/ZorvResourceDef.h"

#include "Engine/Asset/Package.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/StaticMeshComponent.h"

#include <gtest/gtest.h>

TEST(ZorvResourceDef, FindMaterialTintsEverySlotOnceTheMaterialExists)
{
    // The three scalars differ (2, 0.5 and 0.2), so a value written to the wrong parameter fails a
    // check.
    UZorvResourceDef* Gem = NewObject<UZorvResourceDef>();
    Gem->PileColor = FLinearColor(0.1f, 0.8f, 0.3f, 1.f);
    Gem->Glow = 2.f;
    Gem->Metallic = 0.5f;
    Gem->Roughness = 0.2f;
    UStaticMeshComponent* Mesh = NewObject<UStaticMeshComponent>();

    // A null component must be tolerated; the call has nothing to tint and only has to return.
    Gem->ApplyFindMaterial(nullptr);
    // The content module builds the find material; every slot gets a tinted instance of it.
    UMaterialInterface* FindMaterial = Cast<UMaterialInterface>(FSoftObjectPath(UZorvResourceDef::FindMaterialPath).TryLoad());
    ASSERT_NE(FindMaterial, nullptr);
    // No static mesh is assigned, so naming index 2 is what gives the component slots 0 to 2 for
    // the loop below.
    Mesh->SetMaterial(2, nullptr);
    Gem->ApplyFindMaterial(Mesh);
    for (int32 Slot = 0; Slot < 3; ++Slot)
    {
        const UMaterialInstanceDynamic* Instance = Cast<UMaterialInstanceDynamic>(Mesh->GetMaterial(Slot));
        ASSERT_NE(Instance, nullptr) << Slot;
        EXPECT_EQ(Instance->GetParent(), FindMaterial);
        EXPECT_EQ(Instance->K2_GetVectorParameterValue(FName("Color")), Gem->PileColor);
        EXPECT_FLOAT_EQ(Instance->K2_GetScalarParameterValue(FName("Glow")), 2.f);
        EXPECT_FLOAT_EQ(Instance->K2_GetScalarParameterValue(FName("Metallic")), 0.5f);
        EXPECT_FLOAT_EQ(Instance->K2_GetScalarParameterValue(FName("Roughness")), 0.2f);
    }
    Mesh->MarkAsGarbage();
}
