#include "Engine/Physics/BoxComponent.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Vehicles/ZorvStorageBin.h"
#include "Zorvane/Vehicles/ZorvWheelbarrow.h"
#include "ZorvVehicleTestSite.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float Frame = FZorvVehicleTestSite::Frame;

/// A barrow and its pusher on the flat test slab.
struct FBarrowSite : FZorvVehicleTestSite
{
    AZorvWheelbarrow* Barrow = nullptr;
    AZorvCharacter* Worker = nullptr;
    /// The side a wobble throws the barrow to: its right side as it stood before the last frame
    /// Spin ran, by the tip side that frame left.
    FVector ThrowSide = FVector::ZeroVector;

    FBarrowSite()
    {
        Worker = Spawn<AZorvCharacter>(FVector(0, 0, 100));
        Barrow = Spawn<AZorvWheelbarrow>(FVector(120, 0, 40));
        Site.World->BeginPlay();
    }
    /// The pusher whips round at YawRate degrees a second, walking at Speed cm/s; true when the
    /// barrow went over within Seconds.
    bool Spin(float YawRate, float Speed, float Seconds)
    {
        for (float T = 0.f; T < Seconds; T += Frame)
        {
            const FVector Right = Barrow->GetActorRightVector().GetSafeNormal2D();
            Worker->SetActorRotation(FRotator(0.0, double(YawRate * T), 0.0));
            Worker->GetCharacterMovement()->Velocity = FRotator(0.0, double(YawRate * T), 0.0).Vector() * double(Speed);
            Site.World->Tick(LEVELTICK_All, Frame);
            // The side as the frame's push step left it, which is the side a wobble throws to.
            ThrowSide = Right * double(Barrow->TipSide);
            if (!Barrow->Pusher.Get())
            {
                return true;
            }
        }
        return false;
    }
};
} // namespace

TEST(ZorvWheelbarrow, TheTrayFillsFromTheBottomMiddleOutwardsInFortyEightSlots)
{
    const TArray<FVector>& Slots = ZorvBarrow::GetClodSlots();
    ASSERT_EQ(Slots.size(), 48u);
    // Layers of 24, 15, 6, 2 and 1 slots at 7, 17, 27, 37 and 47 cm.
    const double Heights[] = {7.0, 17.0, 27.0, 37.0, 47.0};
    const int32 PerLayer[] = {24, 15, 6, 2, 1};
    for (int32 L = 0; L < 5; ++L)
    {
        EXPECT_EQ(std::count_if(Slots.begin(), Slots.end(), [&](const FVector& P) { return P.Z == Heights[L]; }), PerLayer[L]) << "layer " << L;
    }
    // The bottom slot nearest the middle first; the one slot of the top layer last.
    EXPECT_EQ(Slots.front(), FVector(3, -7, 7));
    EXPECT_EQ(Slots[47], FVector(-5, 3, 47));
    EXPECT_EQ(Slots[46], FVector(-14, -5, 37));
}

TEST(ZorvWheelbarrow, TheClodsShownFollowTheLoadAndNeverDropToNone)
{
    const struct
    {
        float Fill;
        int32 Clods;
    } Cases[] = {{0.f, 1}, {0.005f, 1}, {0.26f, 12}, {0.5f, 24}, {0.99f, 48}, {1.f, 48}, {3.f, 48}};
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(ZorvBarrow::ClodCountFor(Case.Fill), Case.Clods) << Case.Fill;
    }
}

TEST(ZorvWheelbarrow, SideSlopesAndFastTurnsRockALoadedBarrowTheMore)
{
    const struct
    {
        float Roll, Lateral, Fill, Stability, Wobble;
    } Cases[] = {
        {0.f, 0.f, 1.f, 1.f, 0.f},          // straight and level
        {6.f, 650.f, 1.f, 1.f, 0.f},        // up to 6 degrees and 650 cm/s2 is steady
        {-28.f, 0.f, 1.f, 1.f, 1.15f},      // 22 degrees over the limit, full
        {0.f, 1950.f, 0.f, 1.f, 0.15f},     // an empty barrow rocks a little
        {-17.f, 1300.f, 0.5f, 2.f, 0.325f}, // a steadier kit halves it
    };
    for (const auto& C : Cases)
    {
        EXPECT_NEAR(ZorvBarrow::WobbleTarget(C.Roll, C.Lateral, C.Fill, C.Stability), C.Wobble, 1e-5f) << C.Roll << " " << C.Lateral;
    }
}

TEST(ZorvWheelbarrow, AFullBarrowWhippedRoundGoesOverAndSpillsItsLoad)
{
    FBarrowSite S;
    ASSERT_TRUE(S.Barrow->AddBulk(S.Soil, 300.f, nullptr) > 299.f);
    ASSERT_TRUE(S.Barrow->StartPushing(S.Worker));
    S.Tick(0.2f);
    EXPECT_EQ(S.Barrow->Wobble, 0.f) << "standing still on the level it does not rock";
    // 330 degrees a second at 450 cm/s is 2590 cm/s2 sideways.
    ASSERT_TRUE(S.Spin(330.f, 450.f, 3.f)) << "wobble " << S.Barrow->Wobble;
    EXPECT_EQ(S.Barrow->Litres, 0.f);
    EXPECT_NEAR(S.PileLitres(), 300.f, 0.5f) << "the load lies on the ground, none lost";
    EXPECT_TRUE(S.Barrow->PhysBox->IsSimulatingPhysics());
    EXPECT_TRUE(S.Site.GS->IsUnlocked(FName("Barrow.Overturned")));
    S.Tick(2.f);
    EXPECT_TRUE(S.Barrow->IsOverturned()) << "up " << S.Barrow->GetActorUpVector().Z;
    // It went over the way it leant and was thrown, where the load spilt: its top points there.
    EXPECT_GT(S.Barrow->GetActorUpVector() | S.ThrowSide, 0.9) << "up " << S.Barrow->GetActorUpVector().ToString() << ", thrown to "
                                                                << S.ThrowSide.ToString();
    EXPECT_FALSE(S.Barrow->StartPushing(S.Worker)) << "not from its side";
    // [E] sets it back on its wheel.
    S.Barrow->Interact(S.Worker);
    S.Tick(1.f);
    EXPECT_FALSE(S.Barrow->IsOverturned());
    EXPECT_GT(S.Barrow->GetActorUpVector().Z, 0.95);
}

TEST(ZorvWheelbarrow, AnEmptyBarrowNeverGoesOverFromWobbling)
{
    FBarrowSite S;
    ASSERT_TRUE(S.Barrow->StartPushing(S.Worker));
    EXPECT_FALSE(S.Spin(330.f, 450.f, 3.f));
    EXPECT_EQ(S.Barrow->Pusher.Get(), S.Worker);
    EXPECT_GT(S.Barrow->Wobble, 0.1f) << "it rocks all the same";
}

TEST(ZorvWheelbarrow, TheLoadShowsAsClodsAndABinShowsAHeap)
{
    FBarrowSite S;
    AZorvStorageBin* Bin = S.Site.World->SpawnActor<AZorvStorageBin>(nullptr, FVector(900, 0, 60), FRotator());
    ASSERT_TRUE(Bin);
    EXPECT_EQ(S.Barrow->GetClodCount(), 0);
    S.Barrow->AddBulk(S.Soil, 150.f, nullptr);
    EXPECT_EQ(S.Barrow->GetClodCount(), 24);
    EXPECT_FALSE(S.Barrow->Fill->IsVisible());
    S.Barrow->AddBulk(S.Soil, 150.f, nullptr);
    EXPECT_EQ(S.Barrow->GetClodCount(), 48);
    UZorvResourceDef* Taken = nullptr;
    S.Barrow->TakeBulk(Taken, 300.f, nullptr);
    EXPECT_EQ(S.Barrow->GetClodCount(), 0);
    Bin->AddBulk(S.Soil, 700.f, nullptr);
    EXPECT_EQ(Bin->GetClodCount(), 0);
    EXPECT_TRUE(Bin->Fill->IsVisible());
}

TEST(ZorvWheelbarrow, ABinStaysWhereItIsSetWhileAParkedBarrowFalls)
{
    FBarrowSite S;
    // Both set 60 cm above the slab; only the barrow is a body of its own.
    AZorvStorageBin* Bin = S.Site.World->SpawnActor<AZorvStorageBin>(nullptr, FVector(900, 0, 110), FRotator());
    ASSERT_TRUE(Bin && Bin->PhysBox);
    S.Barrow->SetActorLocation(FVector(120, 0, 90));
    S.Tick(1.5f);
    EXPECT_NEAR(Bin->GetActorLocation().Z, 110.0, 0.01);
    EXPECT_LT(S.Barrow->GetActorLocation().Z, 60.0) << "the parked barrow drops onto the slab";
    EXPECT_FALSE(Bin->PhysBox->IsSimulatingPhysics());
    EXPECT_EQ(Bin->PhysBox->GetCollisionProfileName(), FName("BlockAll"));
}

TEST(ZorvWheelbarrow, ACaughtClodKeepsItsColourOnTheWire)
{
    const FLinearColor Soil = FLinearColor::FromSRGBColor(FColor(120, 80, 40, 255));
    const uint32 Packed = ZorvBarrow::PackColor(Soil);
    EXPECT_EQ(Packed, 0xFF785028u);
    const FLinearColor Back = ZorvBarrow::UnpackColor(Packed);
    EXPECT_NEAR(Back.R, Soil.R, 1e-3f);
    EXPECT_NEAR(Back.B, Soil.B, 1e-3f);
    EXPECT_EQ(Back.A, 1.f);
}

TEST(ZorvWheelbarrow, APusherSeesTheLoadAndBothHandlesAboveTheHotbar)
{
    FBarrowSite S;
    APlayerController* PC = S.Spawn<APlayerController>(FVector::ZeroVector);
    ASSERT_TRUE(PC);
    PC->SetIsLocalPlayerController(true);
    PC->Possess(S.Worker);
    // The kit's own model, so the barrow has its true size.
    UZorvToolDef* Kit = S.Site.AddTool(FName("Wheelbarrow"));
    Kit->HeldMesh = TSoftObjectPtr<UStaticMesh>(FSoftObjectPath("/Game/Zorvane/Art/Props/SM_Wheelbarrow.SM_Wheelbarrow"));
    S.Barrow->SourceTool = Kit;
    S.Barrow->OnRep_Source();
    ASSERT_DOUBLE_EQ(S.Barrow->Mesh->GetRelativeScale3D().X, 1.0);
    // Standing on the slab: the capsule's foot at z = 0.
    S.Worker->SetActorLocation(FVector(0, 0, double(AZorvCharacter::CapsuleHalfHeightCm)));
    PC->SetControlRotation(FRotator(-10.0, 0.0, 0.0));
    ASSERT_TRUE(S.Barrow->AddBulk(S.Soil, 300.f, nullptr) > 299.f);
    ASSERT_TRUE(S.Barrow->StartPushing(S.Worker));
    S.Tick(0.8f);
    const FRotator View = PC->GetControlRotation();
    EXPECT_NEAR(FRotator::NormalizeAxis(View.Pitch), -34.0, 0.3) << "eased down to look at the load";
    EXPECT_FLOAT_EQ(S.Worker->ViewPitchMax, -18.f);
    // Points of the barrow model, from the body's reference point (-7.45, 0, 36.1), through the
    // eye at 95 degrees across a 16:9 picture: the share of the picture's height down to each.
    // Worked by hand on the level with the handles at 76 cm and the eye at 158: tray 62 %,
    // heap top 45 %, handles 82 %, all above the hotbar's line at 86 %.
    const FVector Eye = S.Worker->Camera->GetComponentLocation();
    const double Focal = 0.5 / std::tan(0.5 * 95.0 * 3.14159265358979 / 180.0);
    auto Down = [&](const FVector& ModelPoint) {
        const FVector Rel = S.Barrow->GetActorTransform().TransformPosition(ModelPoint - FVector(-7.45, 0, 36.1)) - Eye;
        return 0.5 + (-(Rel | View.GetUpVector()) / (Rel | View.Vector())) * Focal * 16.0 / 9.0;
    };
    EXPECT_NEAR(Down(FVector(-3, 0, 50)), 0.618, 0.01);
    EXPECT_NEAR(Down(FVector(-3, 0, 82)), 0.448, 0.01);
    EXPECT_NEAR(Down(FVector(-48, -24, 44)), 0.823, 0.01);
    EXPECT_NEAR(Down(FVector(-48, 24, 44)), 0.823, 0.01);
}
