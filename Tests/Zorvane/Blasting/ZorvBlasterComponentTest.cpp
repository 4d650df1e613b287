#include "ZorvBlastTestSite.h"

#include "Engine/World/EngineUtils.h"
#include "Zorvane/Blasting/ZorvBlast.h"
#include "Zorvane/Blasting/ZorvBlasterComponent.h"
#include "Zorvane/Blasting/ZorvExplosive.h"
#include "Zorvane/Blasting/ZorvFuseSparkComponent.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TArray<AZorvExplosive*> Charges(UWorld* World)
{
    TArray<AZorvExplosive*> Out;
    for (TActorIterator<AZorvExplosive> It(World); It; ++It)
    {
        Out.push_back(*It);
    }
    return Out;
}

/// The worker's view towards a point on the ground X cm ahead of his feet.
FVector ViewTo(const AZorvCharacter* Worker, double X)
{
    return (Worker->GetActorLocation() + FVector(X, 0, -93) - Worker->GetServerCameraLocation()).GetSafeNormal();
}
} // namespace

TEST(ZorvBlaster, LightingTakesAStickAndBurnsItsFuseButNeverLessThanASecond)
{
    struct FCase
    {
        float FuseSeconds;
        double Burns;
        const char* Message;
    };
    const FCase Cases[] = {{4.f, 4.0, "Lit. 4 s.  [Q] throw   [LMB] place   [G] drop.  Or keep holding it, to find out."},
                           {0.3f, 1.0, "Lit. 0 s.  [Q] throw   [LMB] place   [G] drop.  Or keep holding it, to find out."}};
    for (const FCase& C : Cases)
    {
        // A fresh site each time: the stick kept in the hand knocks its holder down.
        FZorvBlastTestSite S(FVector::ZeroVector, 1);
        AZorvCharacter* Ann = S.Workers[0];
        UZorvBlasterComponent* Blaster = Ann->Blaster.Get();
        UZorvToolDef* Stick = FZorvBlastTestSite::MakeCharge("Dynamite");
        Stick->FuseSeconds = C.FuseSeconds;
        FZorvBlastTestSite::Hold(Ann, Stick, 1);
        const double Now = ZorvBlast::ServerSeconds(S.Site.World);
        ASSERT_TRUE(Blaster->LightHeld());
        EXPECT_EQ(Blaster->HeldTool.Get(), Stick);
        EXPECT_NEAR(Blaster->HeldFuseEndsAt - Now, C.Burns, 1e-6);
        EXPECT_TRUE(Ann->Inventory->GetActiveItem().IsEmpty()); // the only stick is in the hand now
        EXPECT_EQ(FZorvBlastTestSite::LastMessage(Ann), C.Message);
        EXPECT_FALSE(Blaster->LightHeld()); // one lit stick at a time
        // Kept in the hand, it goes off there and the hand is empty again.
        S.Run(float(C.Burns) + 0.1f);
        EXPECT_FALSE(Blaster->HasLitCharge());
        EXPECT_TRUE(Charges(S.Site.World).empty());
        EXPECT_TRUE(Ann->Knock.bDown);
    }
}

TEST(ZorvBlaster, TheHeldStickBurnsInBothHandsUntilItLeaves)
{
    FZorvBlastTestSite S(FVector::ZeroVector, 1);
    AZorvCharacter* Ann = S.Workers[0];
    UZorvBlasterComponent* Blaster = Ann->Blaster.Get();
    FZorvBlastTestSite::Hold(Ann, FZorvBlastTestSite::MakeCharge("Dynamite"), 1);
    ASSERT_TRUE(Blaster->LightHeld());
    UZorvFuseSparkComponent* First = Blaster->SparkFirstPerson.Get();
    UZorvFuseSparkComponent* Third = Blaster->SparkThirdPerson.Get();
    ASSERT_NE(First, nullptr);
    ASSERT_NE(Third, nullptr);
    EXPECT_TRUE(Blaster->bHeldShown);
    // The holder's own: small, no light, no hiss, on the first-person stick; the others' full size.
    EXPECT_EQ(First->GetName(), "FuseSparkFP");
    EXPECT_EQ(First->GetAttachParent(), Ann->ViewModel.Get());
    EXPECT_EQ(First->ViewMode, 1);
    EXPECT_FLOAT_EQ(First->Scale, 0.6f);
    EXPECT_FALSE(First->bWithLight || First->bWithHiss);
    EXPECT_EQ(Third->GetName(), "FuseSparkTP");
    EXPECT_EQ(Third->GetAttachParent(), Ann->HeldThirdPerson.Get());
    EXPECT_EQ(Third->ViewMode, 2);
    EXPECT_TRUE(Third->bWithLight && Third->bWithHiss);
    EXPECT_TRUE(First->bLit && Third->bLit);
    // At the fuse tip: this stick has no mesh of its own, so the hand shows the engine cylinder
    // (50 cm round, 100 tall), whose tip is the end of its bounds along x.
    EXPECT_NEAR(FVector::Dist(Third->GetRelativeLocation(), FVector(50, 0, 0)), 0.0, 0.01);
    EXPECT_NEAR(FVector::Dist(First->GetRelativeLocation(), FVector(50, 0, 0)), 0.0, 0.01);

    ASSERT_TRUE(Blaster->ReturnToSender(0.f));
    EXPECT_FALSE(First->bLit || Third->bLit);
    EXPECT_FALSE(Blaster->bHeldShown);
}

TEST(ZorvBlaster, ThrowsLeaveAtTheirWindUpSpeedAndStillBurn)
{
    FZorvBlastTestSite S(FVector::ZeroVector, 1);
    AZorvCharacter* Ann = S.Workers[0];
    UZorvBlasterComponent* Blaster = Ann->Blaster.Get();
    UZorvToolDef* Stick = FZorvBlastTestSite::MakeCharge("Dynamite");
    Stick->FuseSeconds = 5.f;
    struct FCase
    {
        float WindUp;
        double Speed;
        double Lift;
    };
    for (const FCase& C : {FCase{1.f, 2300.0, 320.0}, FCase{0.f, 900.0, 200.0}, FCase{std::nanf(""), 900.0, 200.0}})
    {
        FZorvBlastTestSite::Hold(Ann, Stick, 1);
        ASSERT_TRUE(Blaster->LightHeld());
        const double FuseEnds = Blaster->HeldFuseEndsAt;
        const FVector D = Ann->GetHandsAim();
        ASSERT_TRUE(Blaster->ReturnToSender(C.WindUp));
        EXPECT_FALSE(Blaster->HasLitCharge());
        TArray<AZorvExplosive*> Thrown = Charges(S.Site.World);
        ASSERT_EQ(Thrown.size(), 1u);
        EXPECT_TRUE(Thrown[0]->bLit);
        EXPECT_DOUBLE_EQ(Thrown[0]->FuseEndsAt, FuseEnds);
        EXPECT_NEAR(FVector::Dist(Thrown[0]->Box->GetPhysicsLinearVelocity(), D * C.Speed + FVector(0, 0, C.Lift)), 0.0, 1.0) << C.WindUp;
        Thrown[0]->Destroy();
    }
    EXPECT_FALSE(Blaster->ReturnToSender(1.f)); // nothing in hand: the throw key throws the item instead
}

// A thrown stick's yaw and spin are drawn for that throw alone: the same throw from the same spot
// at the same moment tumbles the same way whatever was thrown before, and a step aside does not.
TEST(ZorvBlaster, TheSameThrowFromTheSameSpotTumblesTheSameWay)
{
    FZorvBlastTestSite S(FVector::ZeroVector, 1);
    AZorvCharacter* Ann = S.Workers[0];
    UZorvBlasterComponent* Blaster = Ann->Blaster.Get();
    UZorvToolDef* Stick = FZorvBlastTestSite::MakeCharge("Dynamite");
    Stick->FuseSeconds = 5.f;
    const auto Throw = [&](FVector& OutSpin) {
        FZorvBlastTestSite::Hold(Ann, Stick, 1);
        EXPECT_TRUE(Blaster->LightHeld());
        EXPECT_TRUE(Blaster->ReturnToSender(0.f));
        TArray<AZorvExplosive*> Thrown = Charges(S.Site.World);
        EXPECT_EQ(Thrown.size(), 1u);
        if (Thrown.size() != 1u)
        {
            return 0.0;
        }
        OutSpin = Thrown[0]->Box->GetPhysicsAngularVelocityInDegrees();
        const double Yaw = Thrown[0]->GetActorRotation().Yaw;
        Thrown[0]->Destroy();
        return Yaw;
    };
    FVector First, Again, Aside;
    const double FirstYaw = Throw(First);
    const double AgainYaw = Throw(Again);
    EXPECT_NEAR(First.Size(), 540.0, 0.5); // 3 pi rad/s about a random axis
    EXPECT_NEAR(FVector::Dist(First, Again), 0.0, 1e-3);
    EXPECT_NEAR(FirstYaw, AgainYaw, 1e-6);
    Ann->SetActorLocation(Ann->GetActorLocation() + FVector(0, 50, 0));
    const double AsideYaw = Throw(Aside);
    EXPECT_NEAR(Aside.Size(), 540.0, 0.5);
    EXPECT_GT(FVector::Dist(First, Aside), 10.0);
    EXPECT_GT(std::abs(FirstYaw - AsideYaw), 0.1);
}

TEST(ZorvBlaster, PlacingNeedsTheRightSurfaceWithinReach)
{
    FZorvBlastTestSite S(FVector::ZeroVector, 1);
    AZorvCharacter* Ann = S.Workers[0];
    UZorvBlasterComponent* Blaster = Ann->Blaster.Get();
    const FVector Eye = Ann->GetServerCameraLocation();
    struct FCase
    {
        const char* Kind;
        FVector Dir;
        const char* Reason;
    };
    const FCase Cases[] = {
        {"Dynamite", FVector(1, 0, 0), "Aim at the ground or a wall within 3 m."},
        {"Round", ViewTo(Ann, 600.0), "Aim at the ground or a wall within 3 m."},
        {"Dynamite", ViewTo(Ann, 80.0), ""},
        {"Shaped", ViewTo(Ann, 120.0), ""},
        {"Round", ViewTo(Ann, 160.0), ""},
    };
    int32 Placed = 0;
    for (const FCase& C : Cases)
    {
        FText Why;
        AZorvExplosive* Charge = Blaster->PlaceCharge(FZorvBlastTestSite::MakeCharge(C.Kind), Eye, C.Dir, false, Why);
        EXPECT_EQ(Why.ToString(), C.Reason) << C.Kind;
        EXPECT_EQ(Charge != nullptr, *C.Reason == 0) << C.Kind;
        if (Charge)
        {
            ++Placed;
            EXPECT_TRUE(Charge->bPlaced);
            EXPECT_FALSE(Charge->Box->IsSimulatingPhysics());
            EXPECT_EQ(Charge->Handler.Get(), Ann);
            EXPECT_GT(Charge->PlacedNormal.Z, 0.99);
        }
    }
    EXPECT_EQ(int32(Charges(S.Site.World).size()), Placed);
    // The round on open ground, no wall in reach: 250 cm to every side, told in metres.
    EXPECT_EQ(FZorvBlastTestSite::LastMessage(Ann), "Sinking round set: nine holes, 5 x 5 m. Put a blasting box within 30 m to fire it.");
}

TEST(ZorvBlaster, TheHostChecksWhatTheClientSends)
{
    FZorvBlastTestSite S(FVector::ZeroVector, 2);
    AZorvCharacter* Ann = S.Workers[0];
    AZorvCharacter* Bob = S.Workers[1];
    UZorvBlasterComponent* Blaster = Ann->Blaster.Get();
    UZorvToolDef* Shaped = FZorvBlastTestSite::MakeCharge("Shaped");
    FZorvBlastTestSite::Hold(Ann, Shaped, 3);

    // A view start forged 2.4 m off, looking at ground 1.5 m from it, is replaced by the camera,
    // from where that ground is out of reach; a direction that is no number is the host's aim.
    EXPECT_TRUE(Blaster->UsePrimary(FVector(200, 0, 30), FVector(1, 0, -0.2).GetSafeNormal()));
    EXPECT_EQ(FZorvBlastTestSite::LastMessage(Ann), "Aim at the ground or a wall within 3 m.");
    EXPECT_EQ(Ann->Inventory->GetActiveItem().Durability, 3);
    S.Run(0.35f);
    EXPECT_TRUE(Blaster->UsePrimary(Ann->GetServerCameraLocation(), FVector(NAN, 0, 0)));
    EXPECT_EQ(Ann->Inventory->GetActiveItem().Durability, 3); // the host's own aim is level: nothing in reach
    // Two uses within the use interval place one charge.
    S.Run(0.35f);
    EXPECT_TRUE(Blaster->UsePrimary(Ann->GetServerCameraLocation(), ViewTo(Ann, 80.0)));
    EXPECT_TRUE(Blaster->UsePrimary(Ann->GetServerCameraLocation(), ViewTo(Ann, 120.0)));
    EXPECT_EQ(Charges(S.Site.World).size(), 1u);
    EXPECT_EQ(Ann->Inventory->GetActiveItem().Durability, 2);

    // A lit stick lying 4 m off is beyond Bob's grab; beside him it is his, and the crew hears.
    UZorvToolDef* Stick = FZorvBlastTestSite::MakeCharge("Dynamite");
    AZorvExplosive* Lit = ZorvBlast::SpawnCharge(S.Site.World, Stick, FTransform(FVector(0, 0, 20)), true, FVector(0, 0, 1), FVector::ZeroVector, Ann);
    Lit->Light(ZorvBlast::ServerSeconds(S.Site.World) + 30.0, Ann);
    EXPECT_FALSE(Bob->Blaster->GrabLit(Lit));
    EXPECT_FALSE(Lit->IsActorBeingDestroyed());
    Lit->SetActorLocation(Bob->GetActorLocation() + FVector(60, 0, -80));
    ASSERT_TRUE(Bob->Blaster->GrabLit(Lit));
    EXPECT_TRUE(Bob->Blaster->HasLitCharge());
    EXPECT_EQ(Bob->Blaster->HeldLitBy.Get(), Ann);
    EXPECT_EQ(FZorvBlastTestSite::LastMessage(Ann), "Bob picked up Ann's lit dynamite.");
}

TEST(ZorvBlaster, TheHudWarnsOfALitStickOnlyWithinItsReach)
{
    FZorvBlastTestSite S(FVector::ZeroVector, 1);
    AZorvCharacter* Ann = S.Workers[0];
    UZorvToolDef* Stick = FZorvBlastTestSite::MakeCharge("Dynamite"); // blast 120 cm: warned within 390 cm
    FString Text;
    FLinearColor Colour;
    AZorvExplosive* Lit = ZorvBlast::SpawnCharge(S.Site.World, Stick, FTransform(FVector(400, 0, 93)), true, FVector(0, 0, 1), FVector::ZeroVector, Ann);
    Lit->Light(ZorvBlast::ServerSeconds(S.Site.World) + 9.0, Ann);
    EXPECT_FALSE(Ann->Blaster->GetHudText(Text, Colour));
    Lit->SetActorLocation(FVector(380, 0, 93));
    ASSERT_TRUE(Ann->Blaster->GetHudText(Text, Colour));
    EXPECT_EQ(Text, "LIT DYNAMITE  9.0 s  -  run, or grab it [E] and throw it");
    // The stick in hand comes first.
    FZorvBlastTestSite::Hold(Ann, Stick, 1);
    ASSERT_TRUE(Ann->Blaster->LightHeld());
    ASSERT_TRUE(Ann->Blaster->GetHudText(Text, Colour));
    EXPECT_EQ(Text.rfind("LIT  ", 0), 0u) << Text;
    EXPECT_FLOAT_EQ(Colour.R, 1.f);
}
