#include "ZorvBlastTestSite.h"

#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Zorvane/Blasting/ZorvBlast.h"
#include "Zorvane/Blasting/ZorvExplosive.h"
#include "Zorvane/Building/ZorvBlastingBox.h"

#include <gtest/gtest.h>

namespace
{
int32 VisibleCount(const TArray<TObjectPtr<UStaticMeshComponent>>& Parts)
{
    int32 Count = 0;
    for (const TObjectPtr<UStaticMeshComponent>& Part : Parts)
    {
        Count += Part && Part->IsVisible() ? 1 : 0;
    }
    return Count;
}

void ExpectNear(const FVector& Got, const FVector& Want)
{
    EXPECT_NEAR(Got.X, Want.X, 0.05);
    EXPECT_NEAR(Got.Y, Want.Y, 0.05);
    EXPECT_NEAR(Got.Z, Want.Z, 0.05);
}
} // namespace

TEST(ZorvExplosiveMarkers, ARoundIsDrawnAsNineHolesJoinedByWiresAndWiredOnToTheBox)
{
    FZorvBlastTestSite S;
    const FVector2D Min(-200, -150);
    const FVector2D Max(200, 150);
    AZorvExplosive* Round = ZorvBlast::SpawnCharge(S.Site.World, FZorvBlastTestSite::MakeCharge("Round"), FTransform(FVector(0, 0, 30)), true,
                                                   FVector(0, 0, 1), FVector::ZeroVector, nullptr, &Min, &Max);
    ASSERT_NE(Round, nullptr);
    S.Run(0.3f);
    // Without a held mesh each hole is a red peg 4 cm above it; the round's own mesh is hidden.
    ASSERT_EQ(Round->Holes.size(), 9u);
    EXPECT_EQ(VisibleCount(Round->Holes), 9);
    EXPECT_FALSE(Round->Mesh->IsVisible());
    ExpectNear(Round->Holes[0]->GetComponentLocation(), FVector(-200 + 400 / 6.0, -100, 34));
    ExpectNear(Round->Holes[3]->GetComponentLocation(), FVector(0, 100, 34)); // row 1 runs back
    ExpectNear(Round->Holes[0]->GetComponentScale(), FVector(0.04, 0.04, 0.22));
    const int32 Key = Round->HoleLayoutKey;
    EXPECT_EQ(Key, AZorvExplosive::HoleLayoutKeyOf(FVector(0, 0, 30), Min, Max));

    // Eight segments hole to hole, 10 cm up; no box yet, so not wired.
    EXPECT_EQ(VisibleCount(Round->Wires), 8);
    ExpectNear(Round->Wires[0]->GetComponentLocation(), FVector(-200 + 400 / 6.0, -50, 40));
    EXPECT_NEAR(Round->Wires[0]->GetComponentScale().Z, 1.0, 1e-3);              // 100 cm across a row
    EXPECT_NEAR(Round->Wires[2]->GetComponentScale().Z, 400 / 3.0 * 0.01, 1e-3); // 133 cm to the next row

    // A box 20 m off: a ninth segment from the last hole to the box, 20 cm up.
    S.Site.World->SpawnActor<AZorvBlastingBox>(nullptr, FVector(2000, 0, 30), FRotator());
    S.Run(0.3f);
    EXPECT_EQ(VisibleCount(Round->Wires), 9);
    const FVector Last(200 - 400 / 6.0, 100, 40);
    ExpectNear(Round->Wires[8]->GetComponentLocation(), (Last + FVector(2000, 0, 50)) * 0.5);
    EXPECT_NEAR(Round->Wires[8]->GetComponentScale().Z, FVector::Dist(Last, FVector(2000, 0, 50)) * 0.01, 1e-3);
    EXPECT_EQ(Round->HoleLayoutKey, Key);
}

TEST(ZorvExplosiveMarkers, APlacedChargeIsWiredOnlyWithABoxWithin30Metres)
{
    FZorvBlastTestSite S;
    AZorvExplosive* Stick = ZorvBlast::SpawnCharge(S.Site.World, FZorvBlastTestSite::MakeCharge("Dynamite"), FTransform(FVector(0, 0, 30)),
                                                   true, FVector(0, 0, 1), FVector::ZeroVector, nullptr);
    S.Run(0.3f);
    EXPECT_FALSE(Stick->IsWireShown());
    AZorvBlastingBox* Box = S.Site.World->SpawnActor<AZorvBlastingBox>(nullptr, FVector(0, 2900, 30), FRotator());
    S.Run(0.3f);
    EXPECT_TRUE(Stick->IsWireShown());
    EXPECT_EQ(VisibleCount(Stick->Wires), 1);
    Box->SetActorLocation(FVector(0, 3100, 30));
    S.Run(0.3f);
    EXPECT_FALSE(Stick->IsWireShown());
}

TEST(ZorvExplosiveMarkers, TheDangerRingMarksTwiceTheRadiusWhileLitAndAtRest)
{
    FZorvBlastTestSite S;
    UZorvToolDef* Dynamite = FZorvBlastTestSite::MakeCharge("Dynamite", 60.f); // R = max(90, 120) = 120
    AZorvExplosive* Stick =
        ZorvBlast::SpawnCharge(S.Site.World, Dynamite, FTransform(FVector(0, 0, 30)), true, FVector(0, 0, 1), FVector::ZeroVector, nullptr);
    S.Run(0.3f);
    EXPECT_TRUE(!Stick->Ring || !Stick->Ring->IsVisible()); // neither lit nor armed
    Stick->Light(ZorvBlast::ServerSeconds(S.Site.World) + 30.0, nullptr);
    ASSERT_NE(Stick->Ring, nullptr);
    EXPECT_TRUE(Stick->Ring->IsVisible());
    ASSERT_EQ(Stick->Ring->GetInstanceCount(), 36);
    // Dash 9 lies at 90 degrees, 240 cm out, 4 cm over the ground, turned across the radius.
    const FTransform Dash = Stick->Ring->GetInstanceWorldTransform(9);
    ExpectNear(Dash.GetLocation(), FVector(0, 240, 4));
    EXPECT_NEAR(Dash.Rotator().Yaw, 180.0, 0.01);
    ExpectNear(Dash.GetScale3D(), FVector(0.16, 0.035, 0.012));

    // A lit stick still flying fast shows no ring.
    AZorvExplosive* Thrown =
        ZorvBlast::SpawnCharge(S.Site.World, Dynamite, FTransform(FVector(500, 0, 300)), false, FVector(0, 0, 1), FVector(2000, 0, 0), nullptr);
    Thrown->Light(ZorvBlast::ServerSeconds(S.Site.World) + 30.0, nullptr);
    EXPECT_TRUE(!Thrown->Ring || !Thrown->Ring->IsVisible());
}
