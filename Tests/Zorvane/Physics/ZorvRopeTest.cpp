// The simulated rope: how the shared helper makes, stretches, hides and shows it, and how the
// cable itself hangs between its ends.

#include "Engine/Core/ConsoleManager.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/World/Actor.h"
#include "Engine/World/SceneComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Physics/ZorvCableComponent.h"
#include "Zorvane/Physics/ZorvRope.h"

#include <gtest/gtest.h>

namespace
{
struct FRopeWorld
{
    UWorld* World = nullptr;
    AActor* Owner = nullptr;
    USceneComponent* Parent = nullptr;
    explicit FRopeWorld(ENetMode Mode = NM_ListenServer)
    {
        World = UWorld::CreateWorld(nullptr, "L_Site", Mode);
        World->BeginPlay();
        Owner = World->SpawnActor<AActor>(FVector(0, 0, 0), FRotator());
        Parent = NewObject<USceneComponent>(Owner, FName("Root"));
        Owner->SetRootComponent(Parent);
        Parent->RegisterComponent();
    }
    ~FRopeWorld()
    {
        World->EndWorld(EEndPlayReason::Quit, true);
        FObjectTable::Get().PurgeGarbage();
    }
};

void SetCableRopes(int32 Value) { IConsoleManager::Get().FindConsoleVariable("zorv.CableRopes")->Set(Value); }
} // namespace

TEST(ZorvRope, KeepsOneCableBetweenTheEndsWithItsSlack)
{
    FRopeWorld Site;
    TObjectPtr<UZorvCableComponent> Rope;
    UZorvCableComponent* Made = ZorvPhysics::UpdateCableRope(Rope, Site.Parent, FVector(0, 0, 500), FVector(0, 0, 100), nullptr, 2.8f, 0.004f);
    ASSERT_NE(Made, nullptr);
    EXPECT_EQ(Rope.Get(), Made);
    EXPECT_EQ(Made->GetOwner(), Site.Owner);
    EXPECT_FLOAT_EQ(Made->CableLength, 401.6f);
    EXPECT_EQ(Made->NumSegments, 16);
    EXPECT_EQ(Made->NumSides, 6);
    EXPECT_EQ(Made->SolverIterations, 6);
    EXPECT_TRUE(Made->bEnableStiffness);
    EXPECT_FLOAT_EQ(Made->CableWidth, 2.8f);
    EXPECT_EQ(Made->GetCableEndWorld(), FVector(0, 0, 100));
    // The next update moves the same cable, never a second one.
    EXPECT_EQ(ZorvPhysics::UpdateCableRope(Rope, Site.Parent, FVector(10, 0, 500), FVector(10, 0, 300), nullptr, 2.8f, 0.01f), Made);
    EXPECT_FLOAT_EQ(Made->CableLength, 202.f);
    EXPECT_EQ(Made->GetComponentLocation(), FVector(10, 0, 500));
    EXPECT_EQ(Made->GetCableEndWorld(), FVector(10, 0, 300));
}

TEST(ZorvRope, HidesWhenSwitchedOffOrTooShortAndComesBack)
{
    FRopeWorld Site;
    TObjectPtr<UZorvCableComponent> Rope;
    const FVector Top(0, 0, 300), Bottom(0, 0, 0);
    ASSERT_NE(ZorvPhysics::UpdateCableRope(Rope, Site.Parent, Top, Bottom, nullptr, 2.8f, 0.f), nullptr);
    SetCableRopes(0);
    EXPECT_EQ(ZorvPhysics::UpdateCableRope(Rope, Site.Parent, Top, Bottom, nullptr, 2.8f, 0.f), nullptr);
    EXPECT_FALSE(Rope->IsVisible());
    SetCableRopes(1);
    EXPECT_NE(ZorvPhysics::UpdateCableRope(Rope, Site.Parent, Top, Bottom, nullptr, 2.8f, 0.f), nullptr);
    EXPECT_TRUE(Rope->IsVisible());
    // Ends 1 cm apart hide the cable; its length never goes below 1 cm.
    EXPECT_NE(ZorvPhysics::UpdateCableRope(Rope, Site.Parent, Top, Top + FVector(1, 0, 0), nullptr, 2.8f, 0.f), nullptr);
    EXPECT_FALSE(Rope->IsVisible());
    EXPECT_FLOAT_EQ(Rope->CableLength, 1.f);
    // A cable first made with its ends 1 cm apart shows until its next update.
    TObjectPtr<UZorvCableComponent> Short;
    ASSERT_NE(ZorvPhysics::UpdateCableRope(Short, Site.Parent, Top, Top + FVector(0, 0.5, 0), nullptr, 2.8f, 0.f), nullptr);
    EXPECT_TRUE(Short->IsVisible());
    EXPECT_FLOAT_EQ(Short->CableLength, 1.f);
    // Without a parent nothing is made.
    TObjectPtr<UZorvCableComponent> None;
    EXPECT_EQ(ZorvPhysics::UpdateCableRope(None, nullptr, Top, Bottom, nullptr, 2.8f, 0.f), nullptr);
    EXPECT_EQ(None.Get(), nullptr);
}

TEST(ZorvRope, NoCableOnADedicatedServer)
{
    FRopeWorld Site(NM_DedicatedServer);
    TObjectPtr<UZorvCableComponent> Rope;
    EXPECT_EQ(ZorvPhysics::UpdateCableRope(Rope, Site.Parent, FVector(0, 0, 300), FVector::ZeroVector, nullptr, 2.8f, 0.f), nullptr);
    EXPECT_EQ(Rope.Get(), nullptr);
}

TEST(ZorvCableComponent, HangsBetweenPinnedEndsAndKeepsItsLength)
{
    FRopeWorld Site;
    UZorvCableComponent* Cable = NewObject<UZorvCableComponent>(Site.Owner, FName("Cable"));
    Cable->SetupAttachment(Site.Parent);
    Cable->SetAbsolute(true, true, true);
    Cable->RegisterComponent();
    Cable->SetWorldLocation(FVector(0, 0, 1000));
    // 200 cm apart on a 300 cm cable: the catenary of that span and length, a cosh(x / a) with
    // 2a sinh(100 / a) = 300, so a = 61.6 cm, sags a (cosh(100 / a) - 1) = 100.5 cm at its middle.
    Cable->EndLocation = FVector(200, 0, 0);
    Cable->CableLength = 300.f;
    Cable->NumSegments = 16;
    Cable->SolverIterations = 6;
    for (int32 I = 0; I < 600; ++I)
    {
        Cable->StepCable(1.f / 60.f);
    }
    const TArray<FVector>& P = Cable->GetParticles();
    ASSERT_EQ(P.size(), size_t(17));
    EXPECT_EQ(P.front(), FVector(0, 0, 1000));
    EXPECT_EQ(P.back(), FVector(200, 0, 1000));
    const double Sag = 1000.0 - Cable->GetPointAlong(0.5f).Z;
    EXPECT_GT(Sag, 92.0);
    EXPECT_LT(Sag, 108.0);
    double Length = 0.0;
    for (size_t I = 0; I + 1 < P.size(); ++I)
    {
        Length += FVector::Dist(P[I], P[I + 1]);
    }
    EXPECT_NEAR(Length, 300.0, 6.0);
    // The tube has a ring of four sides (the default) at every particle.
    ASSERT_NE(Cable->GetProcMeshSection(0), nullptr);
    EXPECT_EQ(Cable->GetProcMeshSection(0)->Positions.size(), size_t(17 * 4));
}
