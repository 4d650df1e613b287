// The site office stands up as its parts and lamps: each part its own camp mesh in the office's
// frame, the lamps where the plan hangs them, every one tagged as the camp's office.

#include "Engine/Render/Components/PointLightComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "ZorvContent/Meshes/ZorvSiteOfficePlan.h"
#include "Zorvane/Camp/ZorvOfficeLamp.h"
#include "Zorvane/Camp/ZorvOfficePiece.h"
#include "Zorvane/Camp/ZorvSiteOffice.h"
#include "Zorvane/Core/ZorvTestSite.h"

#include <gtest/gtest.h>

TEST(ZorvSiteOffice, ItStandsAsTenCampPartsAndSixLampsInItsFrameAndTakesThemAlongWhenItGoes)
{
    FZorvTestSite Site;
    // Placed away from the origin and turned by 30 degrees, so a part or lamp that ignored the
    // office's transform would show up in the checks below.
    AZorvSiteOffice* Office = Site.World->SpawnActor<AZorvSiteOffice>(FVector(-4600.0, 0.0, 0.0), FRotator(0.0, 30.0, 0.0));
    ASSERT_NE(Office, nullptr);
    Site.World->BeginPlay();
    // The order is part of the check: each name is matched with the part at the same index, and
    // the bounds checks further down rely on 1 being the veranda and 9 the roof.
    const char* Expected[] = {"SM_Camp_OfficeFrame",    "SM_Camp_OfficeVeranda",   "SM_Camp_OfficeFrontWall", "SM_Camp_OfficeBackWall",
                              "SM_Camp_OfficeWallLeft", "SM_Camp_OfficeWallRight", "SM_Camp_OfficeStockroom", "SM_Camp_OfficeDesk",
                              "SM_Camp_OfficeClockBoard", "SM_Camp_OfficeRoof"};
    ASSERT_EQ(Office->Parts.size(), 10u);
    for (int32 Index = 0; Index < 10; ++Index)
    {
        const AZorvOfficePiece* Part = Office->Parts[Index].Get();
        ASSERT_NE(Part, nullptr) << Index;
        const UStaticMesh* Mesh = Part->Mesh->GetStaticMesh();
        ASSERT_NE(Mesh, nullptr) << Expected[Index];
        EXPECT_EQ(Mesh->GetName(), FString(Expected[Index]));
        ASSERT_TRUE(Mesh->GetRenderMesh()) << Expected[Index];
        EXPECT_TRUE(Part->ActorHasTag("CampOffice"));
        // Parts have no offset of their own. Each mesh is modelled in the office's frame, so all
        // ten actors share its location and yaw.
        EXPECT_LT(FVector::Dist(Part->GetActorLocation(), Office->GetActorLocation()), 0.01);
        EXPECT_NEAR(Part->GetActorRotation().Yaw, 30.0, 0.01);
    }
    // The roof carries the ridge, 430 cm up; the veranda runs out past the front wall.
    FRenderVec3 Lo{}, Hi{};
    // These are bounds in the mesh's own space, which here is the office's frame, so the office's
    // place and yaw do not change the numbers.
    Office->Parts[9]->Mesh->GetStaticMesh()->GetRenderMesh()->GetLocalBounds(Lo, Hi);
    EXPECT_GT(Hi.Z, 430.0);
    Office->Parts[1]->Mesh->GetStaticMesh()->GetRenderMesh()->GetLocalBounds(Lo, Hi);
    EXPECT_GT(Lo.X, ZorvSiteOffice::FrontOuter - 1.0);
    EXPECT_GT(Hi.X, ZorvSiteOffice::VerandaEnd + 60.0);

    ASSERT_EQ(Office->Lamps.size(), 6u);
    const FTransform Frame = Office->GetActorTransform();
    // Positions in the office's frame, in the order of the lamps. Each lamp's world location is
    // taken back through the inverse transform before it is compared.
    const FVector Spots[] = {{-150, -180, 300}, {-150, 180, 300}, {120, 0, 300}, {-480, 345, 290}, {320, 92, 250}, {360, -164, 305}};
    int32 Lit = 0;
    for (int32 Index = 0; Index < 6; ++Index)
    {
        const AZorvOfficeLamp* Lamp = Office->Lamps[Index].Get();
        ASSERT_NE(Lamp, nullptr) << Index;
        EXPECT_LT(FVector::Dist(Frame.InverseTransformPosition(Lamp->GetActorLocation()), Spots[Index]), 0.01) << Index;
        // A lamp actor is just a light; the visible fittings have to come from the part meshes.
        EXPECT_EQ(Lamp->FindComponentByClass<UStaticMeshComponent>(), nullptr);
        EXPECT_TRUE(Lamp->ActorHasTag("CampOffice"));
        Lit += Lamp->Light->Intensity > 0.f ? 1 : 0;
    }
    EXPECT_EQ(Lit, 6);
    EXPECT_EQ(Office->FindComponentByClass<UStaticMeshComponent>(), nullptr) << "the office itself is its boxes only";

    Office->Destroy();
    Site.World->Tick(LEVELTICK_All, 1.f / 60.f);
    int32 Left = 0;
    for (const AZorvOfficePiece* Part : TActorRange<AZorvOfficePiece>(Site.World))
    {
        // An actor already marked for destruction can still turn up in the range, so it is not
        // counted as left over.
        Left += Part->IsActorBeingDestroyed() ? 0 : 1;
    }
    for (const AZorvOfficeLamp* Lamp : TActorRange<AZorvOfficeLamp>(Site.World))
    {
        Left += Lamp->IsActorBeingDestroyed() ? 0 : 1;
    }
    EXPECT_EQ(Left, 0);
}
