// The collector bot at work and the drone with its rotors on, each from three sides, judged by
// where they stand and how much of the view they fill (their sizes are checked with the other
// processing props; ZORV_BOT_SHOTS names a folder to keep the pictures in).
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
class ZorvBotMeshes : public FZorvShippedContentTest
{
};

// The widest of the mesh's sides, cm.
double WidestSide(const UStaticMesh* Mesh)
{
    FRenderVec3 Min{}, Max{};
    Mesh->GetRenderMesh()->GetLocalBounds(Min, Max);
    return std::max({Max.X - Min.X, Max.Y - Min.Y, Max.Z - Min.Z});
}
} // namespace

TEST_F(ZorvBotMeshes, TheBotAndTheDroneShowFromThreeSides)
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
        const double Wide = WidestSide(Mesh);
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
        ExpectSubject(Pictures.ShootSubject(Scene, FRenderScene(), Str::Printf("%s.png", Name)),
                      {.MinCoverage = 0.0184, .MaxCoverage = 0.146, .CentreX = 0.50, .CentreY = 0.43, .Slack = 0.09}, Str::Printf("%s.png", Name));
    }
}
