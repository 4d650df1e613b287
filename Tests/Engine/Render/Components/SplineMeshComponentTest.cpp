#include "Engine/Render/Components/SplineMeshComponent.h"
#include "Engine/Render/RenderMesh.h"

#include <gtest/gtest.h>

namespace
{
/// A mesh of two points 1 m apart along X, 10 cm to the side and 5 cm up.
UStaticMesh* Stick()
{
    TSharedPtr<FRenderMesh> Mesh = std::make_shared<FRenderMesh>();
    FRenderMeshSection Section;
    Section.Positions = {{-50.f, 10.f, 5.f}, {50.f, 10.f, 5.f}, {50.f, -10.f, 5.f}};
    Section.Triangles = {0, 1, 2};
    Mesh->SetSection(0, Section);
    return UStaticMesh::Create(nullptr, FName("Stick"), Mesh);
}
} // namespace

TEST(SplineMeshComponent, BendsTheMeshAlongItsSpanKeepingItsSideAndUp)
{
    USplineMeshComponent* Piece = NewObject<USplineMeshComponent>();
    Piece->SetStaticMesh(Stick());
    struct FCase
    {
        FVector StartT, End, EndT;
        FRenderVec3 First, Last;
    };
    // Straight along X: the mesh is stretched over 2 m. A quarter turn to the left: at the
    // end the curve runs along +Y, so the mesh's side (+Y) points to -X there.
    for (const FCase& Case : {FCase{{200, 0, 0}, {200, 0, 0}, {200, 0, 0}, {0, 10, 5}, {200, 10, 5}},
                              FCase{{100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 10, 5}, {90, 100, 5}}})
    {
        Piece->SetStartAndEnd(FVector::ZeroVector, Case.StartT, Case.End, Case.EndT);
        const TSharedPtr<FRenderMesh> Bent = Piece->GetRenderMesh();
        ASSERT_TRUE(Bent);
        const FRenderMeshSection& S = Bent->Sections[0];
        EXPECT_NEAR(S.Positions[0].X, Case.First.X, 1e-3f);
        EXPECT_NEAR(S.Positions[0].Y, Case.First.Y, 1e-3f);
        EXPECT_NEAR(S.Positions[0].Z, Case.First.Z, 1e-3f);
        EXPECT_NEAR(S.Positions[1].X, Case.Last.X, 1e-3f);
        EXPECT_NEAR(S.Positions[1].Y, Case.Last.Y, 1e-3f);
        EXPECT_NEAR(S.Positions[1].Z, Case.Last.Z, 1e-3f);
    }
    // Scaling the cross-section narrows and flattens it.
    Piece->SetCrossScale(FVector2D(0.5, 2.0));
    const FRenderMeshSection& S = Piece->GetRenderMesh()->Sections[0];
    EXPECT_NEAR(S.Positions[1].X, 95.f, 1e-3f);
    EXPECT_NEAR(S.Positions[1].Z, 10.f, 1e-3f);
}
