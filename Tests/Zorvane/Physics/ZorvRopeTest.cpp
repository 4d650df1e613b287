// The simulated rope: how the shared helper makes, stretches, hides and shows it, and how the
// cable itself hangs between its ends.

#include "Engine/Core/ConsoleManager.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/Render/RenderMesh.h"
#include "Engine/World/Actor.h"
#include "Engine/World/SceneComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Physics/ZorvCableComponent.h"
#include "Zorvane/Physics/ZorvRope.h"

#include <gtest/gtest.h>

#include <algorithm>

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
    /// A cable on the owner placed in the world by itself, its start at At.
    UZorvCableComponent* Cable(const FVector& At)
    {
        UZorvCableComponent* Made = NewObject<UZorvCableComponent>(Owner, FName("Cable"));
        Made->SetupAttachment(Parent);
        Made->SetAbsolute(true, true, true);
        Made->RegisterComponent();
        Made->SetWorldLocation(At);
        return Made;
    }
};

void StepFrames(UZorvCableComponent* Cable, int32 Frames)
{
    for (int32 I = 0; I < Frames; ++I)
    {
        Cable->StepCable(1.f / 60.f);
    }
}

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
    UZorvCableComponent* Cable = Site.Cable(FVector(0, 0, 1000));
    // 200 cm apart on a 300 cm cable: the catenary of that span and length, a cosh(x / a) with
    // 2a sinh(100 / a) = 300, so a = 61.6 cm, sags a (cosh(100 / a) - 1) = 100.5 cm at its middle.
    Cable->EndLocation = FVector(200, 0, 0);
    Cable->CableLength = 300.f;
    Cable->NumSegments = 16;
    Cable->SolverIterations = 6;
    StepFrames(Cable, 600);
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

TEST(ZorvCableComponent, ItsTubeIsARingOfSidesRoundEveryParticleInTheComponentsOwnSpace)
{
    FRopeWorld Site;
    UZorvCableComponent* Cable = Site.Cable(FVector(30, -20, 1000));
    Cable->SetWorldRotation(FRotator(0, 90, 0));
    Cable->EndLocation = FVector(200, 0, 0);
    Cable->CableLength = 250.f;
    Cable->CableWidth = 4.f;
    Cable->NumSegments = 8;
    Cable->NumSides = 6;
    StepFrames(Cable, 30);
    const TArray<FVector>& P = Cable->GetParticles();
    ASSERT_EQ(P.size(), size_t(9));
    const FRenderMeshSection* Tube = Cable->GetProcMeshSection(0);
    ASSERT_NE(Tube, nullptr);
    ASSERT_EQ(Tube->Positions.size(), size_t(9 * 6));
    ASSERT_EQ(Tube->Normals.size(), Tube->Positions.size());
    ASSERT_EQ(Tube->UV[0].size(), Tube->Positions.size());
    EXPECT_TRUE(Tube->UV[1].empty() && Tube->Colors.empty());
    const FTransform& ToWorld = Cable->GetComponentTransform();
    for (size_t Ring = 0; Ring < 9; ++Ring)
    {
        for (size_t S = 0; S < 6; ++S)
        {
            const size_t V = Ring * 6 + S;
            const FRenderVec3& At = Tube->Positions[V];
            const FRenderVec3& N = Tube->Normals[V];
            const FVector World = ToWorld.TransformPosition(FVector(At.X, At.Y, At.Z));
            // Two centimetres out from its particle, square to the rope, its normal pointing out.
            EXPECT_NEAR(FVector::Dist(World, P[Ring]), 2.0, 1e-3) << Ring << " " << S;
            const FVector Out = ToWorld.TransformVectorNoScale(FVector(N.X, N.Y, N.Z));
            EXPECT_NEAR(Out.Size(), 1.0, 1e-5);
            EXPECT_LT(FVector::Dist(P[Ring] + Out * 2.0, World), 1e-3);
            const FVector Along = (P[std::min(Ring + 1, size_t(8))] - P[Ring == 0 ? 0 : Ring - 1]).GetSafeNormal();
            EXPECT_NEAR(Out | Along, 0.0, 1e-5);
            EXPECT_EQ(Tube->UV[0][V].X, float(double(S) / 6.0));
            EXPECT_EQ(Tube->UV[0][V].Y, float(double(Ring) / 8.0));
        }
    }
    // Two triangles for every side between neighbouring rings.
    ASSERT_EQ(Tube->Triangles.size(), size_t(8 * 6 * 6));
    const uint32 FirstQuad[6] = {0, 6, 1, 1, 6, 7};
    const uint32 LastQuad[6] = {47, 53, 42, 42, 53, 48};
    for (size_t K = 0; K < 6; ++K)
    {
        EXPECT_EQ(Tube->Triangles[K], FirstQuad[K]);
        EXPECT_EQ(Tube->Triangles[Tube->Triangles.size() - 6 + K], LastQuad[K]);
    }
}

TEST(ZorvCableComponent, ItsTubeIsMadeAgainWhenItsLinksOrSidesChange)
{
    FRopeWorld Site;
    UZorvCableComponent* Cable = Site.Cable(FVector(0, 0, 1000));
    Cable->EndLocation = FVector(200, 0, 0);
    // One cable changed in turn: fewer links on as many sides, then fewer sides on as many links.
    // The last quad closes the last but one ring onto the last.
    struct FShape
    {
        int32 Links, Sides;
        uint32 LastQuad[6];
    };
    const FShape Shapes[3] = {{8, 6, {47, 53, 42, 42, 53, 48}}, {4, 6, {23, 29, 18, 18, 29, 24}}, {4, 4, {15, 19, 12, 12, 19, 16}}};
    for (const FShape& Shape : Shapes)
    {
        Cable->NumSegments = Shape.Links;
        Cable->NumSides = Shape.Sides;
        StepFrames(Cable, 10);
        const FRenderMeshSection* Tube = Cable->GetProcMeshSection(0);
        const size_t Sides = size_t(Shape.Sides);
        ASSERT_EQ(Tube->Positions.size(), size_t(Shape.Links + 1) * Sides);
        ASSERT_EQ(Tube->Triangles.size(), size_t(Shape.Links) * Sides * 6);
        for (size_t K = 0; K < 6; ++K)
        {
            EXPECT_EQ(Tube->Triangles[Tube->Triangles.size() - 6 + K], Shape.LastQuad[K]) << Shape.Links << " " << Shape.Sides;
        }
        // Each side's U and each ring's V, and every corner a radius (1 cm) out from its particle.
        const TArray<FVector>& P = Cable->GetParticles();
        const FTransform& ToWorld = Cable->GetComponentTransform();
        for (size_t V = 0; V < Tube->Positions.size(); ++V)
        {
            EXPECT_EQ(Tube->UV[0][V].X, float(double(V % Sides) / double(Sides))) << V;
            EXPECT_EQ(Tube->UV[0][V].Y, float(double(V / Sides) / double(Shape.Links))) << V;
            const FRenderVec3& At = Tube->Positions[V];
            EXPECT_NEAR(FVector::Dist(ToWorld.TransformPosition(FVector(At.X, At.Y, At.Z)), P[V / Sides]), 1.0, 1e-3) << V;
        }
    }
}
