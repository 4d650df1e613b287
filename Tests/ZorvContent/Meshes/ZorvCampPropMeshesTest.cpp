// The camp furniture meshes: each builds, stands on its origin and has the size of the thing it
// names (heights and widths worked out from their parts).

#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Components/StaticMesh.h"

#include <gtest/gtest.h>

namespace
{
struct FPropSize
{
    const char* Path;
    double Height;
    double HalfWidth;
};
} // namespace

TEST(ZorvCampPropMeshes, EachStandsOnTheGroundAtTheSizeOfWhatItNames)
{
    const FPropSize Props[] = {
        {"/Game/Zorvane/Art/Props/SM_ClockInBoard.SM_ClockInBoard", 201.0, 72.0},       // the roof over the clock
        {"/Game/Zorvane/Art/Props/SM_ElevatorCage.SM_ElevatorCage", 300.0, 73.0},       // the bow's eye over a 2.3 m cage
        {"/Game/Zorvane/Art/Props/SM_FloodlightTower.SM_FloodlightTower", 787.0, 103.0}, // lamps on a 7.4 m mast, pads 95 cm out
    };
    for (const FPropSize& Prop : Props)
    {
        const UStaticMesh* Mesh = Cast<UStaticMesh>(FSoftObjectPath(Prop.Path).TryLoad());
        ASSERT_NE(Mesh, nullptr) << Prop.Path;
        ASSERT_TRUE(Mesh->GetRenderMesh()) << Prop.Path;
        FRenderVec3 Min{}, Max{};
        Mesh->GetRenderMesh()->GetLocalBounds(Min, Max);
        EXPECT_NEAR(Min.Z, 0.0, 0.5) << Prop.Path;
        EXPECT_NEAR(Max.Z, Prop.Height, 1.0) << Prop.Path;
        EXPECT_NEAR(Max.Y, Prop.HalfWidth, 1.0) << Prop.Path;
        EXPECT_NEAR(Min.Y, -Prop.HalfWidth, 1.0) << Prop.Path;
    }
}
