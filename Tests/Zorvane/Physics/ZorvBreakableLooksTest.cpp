// The breakable props in a picture: the crate, the barrel and the boulder side by side, each in
// its third of the view, of about one size, in its own colours (ZORV_BREAKABLE_SHOTS names a
// folder to keep the picture in).

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/RenderConversions.h"
#include "Engine/Render/WorldSceneGatherer.h"
#include "Zorvane/Physics/ZorvBreakable.h"
#include "Zorvane/ZorvPictureRenderer.h"

#include <gtest/gtest.h>

TEST(ZorvBreakableLooks, TheCrateTheBarrelAndTheBoulderStandSideBySide)
{
    FZorvPictureRenderer Pictures("ZORV_BREAKABLE_SHOTS", 900, 420);
    if (!Pictures.Renderer)
    {
        GTEST_SKIP() << Pictures.Why;
    }
    FRenderScene Scene;
    double X = -130.0;
    for (const EZorvBreakableKind Kind : {EZorvBreakableKind::Crate, EZorvBreakableKind::Barrel, EZorvBreakableKind::Boulder})
    {
        const UStaticMesh* Mesh = AZorvBreakable::LoadKindMesh(Kind);
        ASSERT_NE(Mesh, nullptr) << int32(Kind);
        FRenderPrimitive P;
        P.Mesh = Mesh->GetRenderMesh();
        P.LocalToWorld = RenderConvert::ToRender(FTransform(FQuat(FRotator(0, -30, 0)), FVector(X, 0, 0)));
        Scene.Primitives.push_back(P);
        X += 130.0;
    }
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{0.f, 330.f, 160.f}, -20.f, -90.f, 70.f);
    const FRenderScene Bare;
    ExpectSubject(Pictures.ShootSubject(Scene, Bare, "Breakables.png"),
                  {.MinCoverage = 0.1118, .MaxCoverage = 0.358, .CentreX = 0.53, .CentreY = 0.51, .Width = 0.808, .Height = 0.519, .Slack = 0.08,
                   .R = 172, .G = 163, .B = 138},
                  "the three props");
}
