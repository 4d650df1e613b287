// Pictures of the charges on request (ZORV_BLAST_SHOTS names a folder): the dynamite stick and
// bundle with a bright ball at their "Fuse" socket, where the fuse spark burns, and the shaped
// charge beside them.

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/RenderConversions.h"
#include "Zorvane/Blasting/ZorvBlast.h"
#include "Zorvane/ZorvPictureRenderer.h"

#include <gtest/gtest.h>

TEST(ZorvBlastLooks, PicturesOnRequest)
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
    Pictures.Shoot(Scene, "Charges.png");
}
