// The cloth cape's particle model: its rest shape, its 392 links and the leash and cone that
// hold every particle to its column's pinned one, step after step.

#include "Engine/Object/ObjectTable.h"
#include "Zorvane/Physics/ZorvClothCape.h"

#include <cmath>

#include <gtest/gtest.h>

namespace
{
/// A cape 60 cm wide and 60 tall hanging 20 cm behind the shoulders (+Y).
const FBox CapeBounds(FVector(-30, -5, -60), FVector(30, 20, 0));

UZorvClothCape* MakeCape(const FBox& Bounds = CapeBounds)
{
    UZorvClothCape* Cape = NewObject<UZorvClothCape>();
    Cape->BuildRestShape(Bounds, FTransform::Identity);
    return Cape;
}

/// Every free particle within its leash and within 65 degrees of its rest direction.
void ExpectLeashAndCone(const UZorvClothCape& Cape, const FTransform& Anchor, const char* When)
{
    for (int32 J = UZorvClothCape::Columns; J < UZorvClothCape::NumParticles; ++J)
    {
        const int32 Top = J % UZorvClothCape::Columns;
        const FVector Off = Cape.Positions[size_t(J)] - Cape.Positions[size_t(Top)];
        ASSERT_TRUE(std::isfinite(Off.X) && std::isfinite(Off.Y) && std::isfinite(Off.Z)) << When << " particle " << J;
        EXPECT_LE(Off.Size(), Cape.LeashLengths[size_t(J)] + 1e-3) << When << " particle " << J;
        const FVector Dir = Anchor.GetRotation().RotateVector((Cape.RestLocal[size_t(J)] - Cape.RestLocal[size_t(Top)]).GetSafeNormal());
        EXPECT_GE(Dir | Off.GetSafeNormal(), UZorvClothCape::ConeCos - 1e-4) << When << " particle " << J;
    }
}
} // namespace

TEST(ZorvClothCape, TheRestShapeHangsOnTheDeeperSideWithItsLinks)
{
    UZorvClothCape* Cape = MakeCape();
    EXPECT_EQ(Cape->Links.size(), 392u);
    // Link kinds in creation order: particle 0 makes horizontal, vertical, two shears, a
    // horizontal bend and a vertical bend.
    const std::pair<int32, float> First[] = {{1, 1.f}, {8, 1.f}, {9, 0.5f}, {8, 0.5f}, {2, 0.2f}, {16, 0.35f}};
    for (size_t I = 0; I < 6; ++I)
    {
        EXPECT_EQ(Cape->Links[I].B, First[I].first) << I;
        EXPECT_FLOAT_EQ(Cape->Links[I].Stiffness, First[I].second) << I;
    }
    // Hem corner (column 0, row 9): x = -W = -30, y = +(0.54 x 20 + 2) = 12.8, z = -60 + 2.
    const FVector Hem = Cape->RestPoint(0, 9);
    EXPECT_NEAR(Hem.X, -30.0, 1e-9);
    EXPECT_NEAR(Hem.Y, 12.8, 1e-9);
    EXPECT_NEAR(Hem.Z, -58.0, 1e-9);
    // The top row's leash is half a centimetre; a free particle's is 1.06 x its rest distance + 0.5.
    EXPECT_FLOAT_EQ(Cape->LeashLengths[3], 0.5f);
    EXPECT_NEAR(Cape->LeashLengths[72], FVector::Dist(Cape->RestLocal[72], Cape->RestLocal[0]) * 1.06 + 0.5, 1e-4);

    // Wider on -Y hangs towards -Y; a flat mesh still gets 10 cm of depth: the hem corner sits
    // at -(0.54 x 10 + 2) = -7.4.
    UZorvClothCape* Flat = MakeCape(FBox(FVector(-30, -4, -60), FVector(30, 1, 0)));
    EXPECT_NEAR(Flat->RestPoint(0, 9).Y, -7.4, 1e-9);
}

TEST(ZorvClothCape, LeashAndConeHoldUnderTwelveStepsOfAWildAnchor)
{
    UZorvClothCape* Cape = MakeCape();
    FTransform Start = FTransform::Identity;
    Cape->ResetToRest(Start);
    EXPECT_EQ(Cape->RestartCount, 1);
    // The shoulders sprint sideways 40 cm and turn 60 degrees within the twelve steps.
    const FTransform End(FQuat(FVector(0, 0, 1), 1.0472), FVector(40, 0, 10));
    for (int32 M = 1; M <= 12; ++M)
    {
        const float Alpha = float(M) / 12.f;
        Cape->StepCloth(UZorvClothCape::StepSeconds, Start, End, Alpha);
        ExpectLeashAndCone(*Cape, UZorvClothCape::Blend(Start, End, Alpha), "wild anchor");
    }
    // The pinned row sits exactly on the shoulders.
    EXPECT_NEAR(FVector::Dist(Cape->Positions[0], End.TransformPosition(Cape->RestLocal[0])), 0.0, 1e-6);
}

TEST(ZorvClothCape, AParticleStraightBehindItsRestDirectionGoesBackOnTheConeWithoutNaN)
{
    // The fallback: off exactly against the rest direction has no "across" part of its own.
    const FVector Dir(0, 0, -1);
    const FVector Side = UZorvClothCape::ConeSide(FVector(0, 0, 7), Dir);
    EXPECT_NEAR(Side.Size(), 1.0, 1e-9);
    EXPECT_NEAR(Side | Dir, 0.0, 1e-9);
    const FVector Ordinary = UZorvClothCape::ConeSide(FVector(3, 0, 4), Dir);
    EXPECT_NEAR(Ordinary.X, 1.0, 1e-9);

    UZorvClothCape* Cape = MakeCape();
    Cape->ResetToRest(FTransform::Identity);
    // Particle 36 (row 4) thrown straight up above its pinned particle 4, at its rest distance.
    const FVector Rest = Cape->RestLocal[36] - Cape->RestLocal[4];
    Cape->Positions[36] = Cape->Positions[4] - Rest;
    Cape->PrevPositions[36] = Cape->Positions[36];
    Cape->StepCloth(UZorvClothCape::StepSeconds, FTransform::Identity, FTransform::Identity, 1.f);
    ExpectLeashAndCone(*Cape, FTransform::Identity, "after the throw");
}

TEST(ZorvClothCape, TheFloorAndTheBodyPushParticlesOut)
{
    UZorvClothCape* Cape = MakeCape();
    Cape->ResetToRest(FTransform::Identity);
    // A particle exactly at a sphere centre goes straight up by the radius + 1.5.
    const FVector Centre = Cape->Positions[40];
    Cape->CollideCloth({Centre}, {10.f}, -1e30);
    EXPECT_NEAR(Cape->Positions[40].Z, Centre.Z + 11.5, 1e-6);
    // Below the floor: up to it, half the horizontal speed lost.
    Cape->Positions[50] = FVector(10, 0, -100);
    Cape->PrevPositions[50] = FVector(0, 0, -90);
    Cape->CollideCloth({}, {}, -80.0);
    EXPECT_NEAR(Cape->Positions[50].Z, -80.0, 1e-9);
    EXPECT_NEAR(Cape->PrevPositions[50].X, 5.0, 1e-9);
    EXPECT_NEAR(Cape->PrevPositions[50].Z, -90.0, 1e-9);
}

#include "Engine/Core/ConsoleManager.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Components/SkeletalMesh.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvTestSite.h"

namespace
{
/// A worker body with the mole cape on it, in a standalone world.
struct FCapeSite
{
    FZorvTestSite Site{NM_Standalone};
    AActor* Wearer = nullptr;
    USkeletalMeshComponent* Body = nullptr;
    UStaticMeshComponent* Piece = nullptr;
    UZorvClothCape* Cape = nullptr;

    FCapeSite()
    {
        Wearer = Site.World->SpawnActor<AActor>(nullptr, FVector(0, 0, 100), FRotator());
        Body = NewObject<USkeletalMeshComponent>(Wearer);
        Wearer->SetRootComponent(Body);
        Body->SetSkeletalMesh(Cast<USkeletalMesh>(FSoftObjectPath("/Game/Zorvane/Art/Character/SKM_Worker.SKM_Worker").TryLoad()));
        Body->RegisterComponent();
        Piece = NewObject<UStaticMeshComponent>(Wearer);
        Piece->SetStaticMesh(Cast<UStaticMesh>(FSoftObjectPath("/Game/Zorvane/Art/Looks/SM_Look_Cape_Mole.SM_Look_Cape_Mole").TryLoad()));
        Piece->SetupAttachment(Body);
        Piece->RegisterComponent();
        Site.World->BeginPlay();
        Cape = UZorvClothCape::AttachToBody(Piece, Body);
    }
};
} // namespace

TEST(ZorvClothCape, OnAWorkerItShowsStepsAtNinetyAndRestartsOnATeleport)
{
    FCapeSite S;
    ASSERT_NE(S.Piece->GetStaticMesh(), nullptr);
    ASSERT_TRUE(UZorvClothCape::IsCapeMesh(S.Piece));
    ASSERT_NE(S.Cape, nullptr);
    EXPECT_EQ(UZorvClothCape::AttachToBody(S.Piece, S.Body), S.Cape) << "one cape per piece";
    S.Cape->TickCloth(1.f / 60.f);
    ASSERT_TRUE(S.Cape->bBuilt);
    EXPECT_TRUE(S.Cape->bClothOn);
    EXPECT_TRUE(S.Piece->bHiddenInGame) << "the rigid piece steps aside";
    EXPECT_EQ(S.Cape->Links.size(), 392u);
    EXPECT_GE(S.Cape->BodySpheres.size(), 9u);
    EXPECT_EQ(S.Cape->GetNumSections(), 2);
    const int32 Restarts = S.Cape->RestartCount;
    // A 0.005 s frame takes no step and banks the time; a 0.5 s frame takes the twelve-step cap.
    S.Cape->TickCloth(0.005f);
    EXPECT_EQ(S.Cape->LastSteps, 0);
    S.Cape->TickCloth(0.5f);
    EXPECT_EQ(S.Cape->LastSteps, 12);
    EXPECT_NEAR(S.Cape->TimeBank, 0.f, 1e-4f);
    // Teleported 500 cm: one restart at rest.
    S.Wearer->SetActorLocation(FVector(500, 0, 100));
    S.Cape->TickCloth(1.f / 60.f);
    EXPECT_EQ(S.Cape->RestartCount, Restarts + 1);
    for (const FVector& P : S.Cape->Positions)
    {
        ASSERT_TRUE(std::isfinite(P.X) && std::isfinite(P.Y) && std::isfinite(P.Z));
    }
    // The console variable off shows the rigid piece again.
    IConsoleManager::Get().FindConsoleVariable("zorv.ClothCapes")->Set(int32(0));
    S.Cape->TickCloth(1.f / 60.f);
    EXPECT_FALSE(S.Cape->bClothOn);
    EXPECT_FALSE(S.Piece->bHiddenInGame);
    IConsoleManager::Get().FindConsoleVariable("zorv.ClothCapes")->Set(int32(1));
}

TEST(ZorvClothCape, StandingItHangsDownTheWearersBack)
{
    FCapeSite S;
    ASSERT_NE(S.Cape, nullptr);
    for (int32 Frame = 0; Frame < 120; ++Frame)
    {
        S.Cape->TickCloth(1.f / 60.f);
    }
    ASSERT_TRUE(S.Cape->bClothOn);
    // The hem's middle (particles 75, 76) against the shoulders' middle (particles 3, 4).
    const FVector Shoulders = (S.Cape->Positions[3] + S.Cape->Positions[4]) * 0.5;
    const FVector Hem = (S.Cape->Positions[75] + S.Cape->Positions[76]) * 0.5;
    const double Below = Shoulders.Z - Hem.Z;
    const double Behind = (Shoulders - Hem) | S.Wearer->GetActorForwardVector();
    EXPECT_GT(Below, 70.0);
    EXPECT_GT(Behind, -15.0);
    EXPECT_LT(Behind, 30.0);
}
