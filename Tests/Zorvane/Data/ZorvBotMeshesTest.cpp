// The bots as they stand once put down: the collector bot at work, the drone and its rotor are
// built of parts at the size their placement boxes give, standing on their origins; with
// ZORV_BOT_SHOTS naming a folder, each from three sides and the drone with its rotors on.
#include "Engine/Core/StringUtil.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/RenderConversions.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Data/ZorvShippedContentTest.h"
#include "Zorvane/Processing/ZorvDrone.h"
#include "Zorvane/ZorvPictureRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
struct FBotMeshCase
{
    const char* Name;
    FVector Size; ///< width of its bounds along x, y and z, cm, within 20 %
    bool bStandsOnOrigin;
};
const FBotMeshCase BotMeshes[] = {
    {"SM_CollectorBotBody", {98, 66, 60}, true},
    {"SM_Drone", {126, 126, 48}, true},
    {"SM_DroneRotor", {46, 4, 3}, false},
};

void Bounds(const UStaticMesh* Mesh, FVector& OutMin, FVector& OutSize)
{
    FRenderVec3 Min{}, Max{};
    Mesh->GetRenderMesh()->GetLocalBounds(Min, Max);
    OutMin = FVector(Min.X, Min.Y, Min.Z);
    OutSize = FVector(Max.X - Min.X, Max.Y - Min.Y, Max.Z - Min.Z);
}

class ZorvBotMeshes : public FZorvShippedContentTest
{
};
} // namespace

TEST_F(ZorvBotMeshes, EveryBotIsBuiltAtItsWorkingSize)
{
    for (const FBotMeshCase& Case : BotMeshes)
    {
        SCOPED_TRACE(Case.Name);
        UStaticMesh* Mesh = AZorvPlaceable::LoadPropMesh(Case.Name);
        ASSERT_NE(Mesh, nullptr);
        EXPECT_NE(Mesh, AZorvPlaceable::DefaultCubeMesh());
        int32 Triangles = 0;
        for (const FRenderMeshSection& Section : Mesh->GetRenderMesh()->Sections)
        {
            Triangles += Section.NumTriangles();
        }
        EXPECT_GT(Triangles, 24) << "built of parts, not one box";
        FVector Min, Size;
        Bounds(Mesh, Min, Size);
        for (int32 Axis = 0; Axis < 3; ++Axis)
        {
            EXPECT_NEAR(Size[Axis], Case.Size[Axis], 0.2 * Case.Size[Axis] + 0.5) << "axis " << Axis;
        }
        if (Case.bStandsOnOrigin)
        {
            EXPECT_NEAR(Min.Z, 0.0, 1.0) << "stands on its origin";
        }
    }
}

TEST_F(ZorvBotMeshes, PicturesOnRequest)
{
    FZorvPictureRenderer Pictures("ZORV_BOT_SHOTS", 900, 420);
    if (!Pictures.Renderer)
    {
        GTEST_SKIP() << Pictures.Why;
    }
    const UStaticMesh* Rotor = AZorvPlaceable::LoadPropMesh("SM_DroneRotor");
    for (const char* Name : {"SM_CollectorBotBody", "SM_Drone"})
    {
        const UStaticMesh* Mesh = AZorvPlaceable::LoadPropMesh(Name);
        ASSERT_NE(Mesh, nullptr);
        FVector Min, Size;
        Bounds(Mesh, Min, Size);
        const double Wide = std::max({Size.X, Size.Y, Size.Z});
        FRenderScene Scene;
        const double Yaws[3] = {30.0, 150.0, 270.0};
        for (int32 I = 0; I < 3; ++I)
        {
            const FTransform Place(FQuat(FRotator(0, Yaws[I], 0)), FVector((I - 1) * 1.5 * Wide, 0, 0));
            FRenderPrimitive P;
            P.Mesh = Mesh->GetRenderMesh();
            P.LocalToWorld = RenderConvert::ToRender(Place);
            Scene.Primitives.push_back(P);
            if (FString(Name) == "SM_Drone")
            {
                for (int32 R = 0; R < 4; ++R)
                {
                    FRenderPrimitive Blades;
                    Blades.Mesh = Rotor->GetRenderMesh();
                    const FTransform Local(FQuat(FRotator(0, 35.0 * R, 0)), AZorvDrone::RotorOffsets[R]);
                    Blades.LocalToWorld = RenderConvert::ToRender(Local * Place);
                    Scene.Primitives.push_back(Blades);
                }
            }
        }
        Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{0.f, float(3.2 * Wide), float(1.2 * Wide)}, -20.f, -90.f, 80.f);
        Pictures.Shoot(Scene, Str::Printf("%s.png", Name));
    }
}
