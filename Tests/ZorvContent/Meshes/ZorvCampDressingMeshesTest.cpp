// The camp's dressing meshes load by their art paths and stand on their own origin at the sizes
// they are drawn to (worked out from the pieces each is built of).

#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Components/StaticMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
struct FExtent
{
    float MinZ = 1e9f, MaxZ = -1e9f, HalfX = 0.f, HalfY = 0.f;
};

FExtent ExtentOf(const char* Name)
{
    FExtent Out;
    const FString Path = FString("/Game/Zorvane/Art/Props/") + Name + "." + Name;
    const UStaticMesh* Mesh = Cast<UStaticMesh>(FSoftObjectPath(Path).TryLoad());
    if (!Mesh || !Mesh->GetRenderMesh())
    {
        return Out;
    }
    for (const FRenderMeshSection& Section : Mesh->GetRenderMesh()->Sections)
    {
        for (const FRenderVec3& P : Section.Positions)
        {
            Out.MinZ = std::min(Out.MinZ, P.Z);
            Out.MaxZ = std::max(Out.MaxZ, P.Z);
            Out.HalfX = std::max(Out.HalfX, std::fabs(P.X));
            Out.HalfY = std::max(Out.HalfY, std::fabs(P.Y));
        }
    }
    return Out;
}
} // namespace

TEST(ZorvCampDressingMeshes, EachStandsOnItsOriginAtItsSize)
{
    struct FCase
    {
        const char* Name;
        float Top, HalfX, HalfY;
    };
    // Tent: the poles reach 12 cm over the 125 cm ridge, the pegs 40 and 45 cm out past the
    // 110 by 90 cm floor (+1.2 for the peg). Cabin: the 4 cm roof sheet centred at 259, 5 cm
    // over the walls; the lowest step 165 +- 8 cm out. Scaffold frame: 4 m standards, ledgers
    // 10 cm past them. Deck: toe boards 12 +- 7.5. Pallet: top boards 13.5 + 1.1. Time
    // capsule: the dome 14 cm over 70, the 28 cm plinth. Workbench: the vice's jaws 95 + 5; its
    // screw handle 52 cm out, a hexagonal bar 0.8 cm round (its corner 0.8 x sin 60 deg off the
    // line, 52.69). Picnic table: 74 + 2.5; the legs' foot 72 cm out plus 3.5 x 72 / 95 of the
    // beam's slant (74.65). Cooler: the handle bar 47 + 1.2; the grips 32.5 + 1.2 out.
    for (const FCase& C : {FCase{"SM_Tent", 137.f, 151.2f, 136.2f}, FCase{"SM_SiteCabin", 263.f, 305.f, 173.f},
                           FCase{"SM_ScaffoldFrame", 400.f, 110.f, 60.f}, FCase{"SM_ScaffoldDeck", 19.5f, 100.f, 52.5f},
                           FCase{"SM_Pallet", 14.6f, 60.f, 40.f}, FCase{"SM_TimeCapsule", 84.f, 28.f, 28.f},
                           FCase{"SM_Workbench", 100.f, 90.f, 52.69f}, FCase{"SM_PicnicTable", 76.5f, 90.f, 74.65f},
                           FCase{"SM_Cooler", 48.2f, 33.7f, 22.f}})
    {
        const FExtent E = ExtentOf(C.Name);
        EXPECT_NEAR(E.MinZ, 0.f, 0.05f) << C.Name;
        EXPECT_NEAR(E.MaxZ, C.Top, 0.05f) << C.Name;
        EXPECT_NEAR(E.HalfX, C.HalfX, 0.05f) << C.Name;
        EXPECT_NEAR(E.HalfY, C.HalfY, 0.05f) << C.Name;
    }
    for (const char* Name : {"SM_CampChair", "SM_CampfireFlame"})
    {
        const FExtent E = ExtentOf(Name);
        EXPECT_GT(E.MaxZ, 40.f) << Name;
        EXPECT_GE(E.MinZ, -0.01f) << Name;
    }
}
