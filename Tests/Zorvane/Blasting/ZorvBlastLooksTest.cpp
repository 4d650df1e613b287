// The charges in pictures: the dynamite stick and bundle with a bright ball at their "Fuse"
// socket, where the fuse spark burns, and the shaped charge beside them; the blasting box and the
// markers of set charges. Each is judged by where it stands, its size and its colours
// (ZORV_BLAST_SHOTS names a folder to keep the pictures in).

#include "ZorvBlastTestSite.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/RenderConversions.h"
#include "Engine/Render/WorldSceneGatherer.h"
#include "Zorvane/Blasting/ZorvBlast.h"
#include "Zorvane/Blasting/ZorvExplosive.h"
#include "Zorvane/Building/ZorvBlastingBox.h"
#include "Zorvane/ZorvPictureRenderer.h"

#include <gtest/gtest.h>

TEST(ZorvBlastLooks, TheChargesLieSideBySideWithTheirFuseSparks)
{
    FZorvPictureRenderer Pictures("ZORV_BLAST_SHOTS", 900, 420);
    if (!Pictures.Renderer)
    {
        GTEST_SKIP() << Pictures.Why;
    }
    const UStaticMesh* Ball = ZorvBlast::LoadBasicShape("Sphere");
    FRenderScene Scene;
    double X = -40.0;
    for (const char* Name : {"SM_DynamiteStick", "SM_DynamiteBundle", "SM_ShapedCharge"})
    {
        const UStaticMesh* Mesh = Cast<UStaticMesh>(FSoftObjectPath(Str::Printf("/Game/Zorvane/Art/Props/%s.%s", Name, Name)).TryLoad());
        ASSERT_NE(Mesh, nullptr) << Name;
        const FQuat Turn(FRotator(0, -60, 0));
        FRenderPrimitive P;
        P.Mesh = Mesh->GetRenderMesh();
        P.LocalToWorld = RenderConvert::ToRender(FTransform(Turn, FVector(X, 0, 0)));
        Scene.Primitives.push_back(P);
        if (FVector Tip; Mesh->FindSocket(FName("Fuse"), Tip) && Ball)
        {
            FRenderPrimitive Spark;
            Spark.Mesh = Ball->GetRenderMesh();
            Spark.LocalToWorld = RenderConvert::ToRender(FTransform(FQuat::Identity, FVector(X, 0, 0) + Turn.RotateVector(Tip), FVector(0.02, 0.02, 0.02)));
            Scene.Primitives.push_back(Spark);
        }
        X += 40.0;
    }
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{0.f, 70.f, 25.f}, -18.f, -90.f, 80.f);
    const FRenderScene Bare;
    ExpectSubject(Pictures.ShootSubject(Scene, Bare, "Charges.png"),
                  {.MinCoverage = 0.0232, .MaxCoverage = 0.074, .CentreX = 0.49, .CentreY = 0.53, .Width = 0.802, .Height = 0.242, .Slack = 0.08,
                   .R = 169, .G = 128, .B = 98},
                  "the charges");
}

// The blasting box showing "03" in amber beside a sinking round drawn as its holes and wires,
// with a lit stick's danger ring round it, from above the box's LED side.
TEST(ZorvBlastLooks, TheBoxAndTheMarkersShowFromAbove)
{
    FZorvPictureRenderer Pictures("ZORV_BLAST_SHOTS", 900, 600);
    if (!Pictures.Renderer)
    {
        GTEST_SKIP() << Pictures.Why;
    }
    FZorvBlastTestSite S;
    FRenderScene Bare;
    FWorldSceneGatherer::Gather(S.Site.World, Bare, false);
    UZorvToolDef* Kit = NewObject<UZorvToolDef>();
    Kit->HeldMesh = TSoftObjectPtr<UStaticMesh>(FSoftObjectPath("/Game/Zorvane/Art/Props/SM_BlastingBox.SM_BlastingBox"));
    AZorvBlastingBox* Box = S.Site.World->SpawnActorDeferred<AZorvBlastingBox>(nullptr, FTransform(FVector(0, 0, 0)));
    Box->SourceTool = Kit;
    Box->FinishSpawning(FTransform(FVector(0, 0, 0)));
    const FVector2D Min(-150, -150);
    const FVector2D Max(150, 150);
    // The round as the shop sells it: its holes show its own cartridge mesh.
    UZorvToolDef* Round = FZorvBlastTestSite::MakeCharge("Round");
    Round->HeldMesh = TSoftObjectPtr<UStaticMesh>(FSoftObjectPath("/Game/Zorvane/Art/Props/SM_SinkingRound.SM_SinkingRound"));
    ZorvBlast::SpawnCharge(S.Site.World, Round, FTransform(FVector(400, 300, 2)), true, FVector(0, 0, 1), FVector::ZeroVector, nullptr, &Min, &Max);
    ZorvBlast::SpawnCharge(S.Site.World, FZorvBlastTestSite::MakeCharge("Round"), FTransform(FVector(400, -350, 2)), true, FVector(0, 0, 1),
                           FVector::ZeroVector, nullptr, &Min, &Max);
    ZorvBlast::SpawnCharge(S.Site.World, FZorvBlastTestSite::MakeCharge("Shaped"), FTransform(FVector(150, -250, 2)), true, FVector(0, 0, 1),
                           FVector::ZeroVector, nullptr);
    AZorvExplosive* Lit = ZorvBlast::SpawnCharge(S.Site.World, FZorvBlastTestSite::MakeCharge("Dynamite"), FTransform(FVector(-300, -300, 2)),
                                                 true, FVector(0, 0, 1), FVector::ZeroVector, nullptr);
    Lit->Light(ZorvBlast::ServerSeconds(S.Site.World) + 60.0, nullptr);
    S.Run(1.0f);
    EXPECT_EQ(Box->LedText, "03");
    FRenderScene Scene;
    FWorldSceneGatherer::Gather(S.Site.World, Scene, false);
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{-200.f, 300.f, 330.f}, -42.f, -20.f, 75.f);
    ExpectSubject(Pictures.ShootSubject(Scene, Bare, "BoxAndMarkers.png", 60),
                  {.MinCoverage = 0.0666, .MaxCoverage = 0.213, .CentreX = 0.52, .CentreY = 0.54, .Slack = 0.08,
                   .R = 166, .G = 124, .B = 82},
                  "the box and the markers");
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{35.f, 95.f, 45.f}, -18.f, -110.f, 50.f);
    ExpectSubject(Pictures.ShootSubject(Scene, Bare, "BoxLed.png"),
                  {.MinCoverage = 0.1263, .MaxCoverage = 0.404, .CentreX = 0.5, .CentreY = 0.4, .Slack = 0.08,
                   .R = 143, .G = 136, .B = 104},
                  "the box's LED side");
}
