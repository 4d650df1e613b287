// The carried kits of the belts, the track, the hoists, the bins and the site machines: each
// shipped kit names its own held mesh, which loads, is no stand-in cube, is built of many parts,
// is carried at a worker's size, shows the kit's belt colour where the kit has one, and lies on
// the ground and stands on the catalog's stage as itself. Set ZORV_KIT_SHOTS to a folder to get
// a picture of each.
#include "Engine/Object/ObjectTable.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Canvas.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/RenderConversions.h"
#include "Engine/Render/RenderMaterial.h"
#include "Engine/Render/Renderer.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvShippedContentTest.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/HUD/ZorvCatalogPreview.h"
#include "Zorvane/UI/ZorvUITestSupport.h"
#include "Zorvane/Building/ZorvPlaceable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace
{
// The ids double as file names: "Silo" stands for the mesh SM_Silo. Three of the four tests walk
// this list; the belt test keeps its own lists, so a kit added here has to be sorted into those by
// hand.
const char* const KitIds[] = {"Conveyor",   "ConveyorBlack", "ConveyorBlue", "ConveyorGreen",     "ConveyorYellow", "InclineRed",
                              "InclineYellow", "InclineWinch", "SplitterRed", "ElevatorBlue",    "ElevatorYellow", "Rail",
                              "MineCart",   "CargoLift",     "BigBin",       "HeadframeBin",      "OrePassBin",     "Silo",
                              "StorageBin", "Headframe",     "HeadframeElectric", "SinkingStage", "Dumper",         "Excavator"};

class HaulageKitMeshes : public FZorvShippedContentTest
{
};

// Takes a null tool and gives null back, so a lookup can be nested in the call and an unknown id
// ends in the caller's null check instead of a crash.
UStaticMesh* HeldOf(const UZorvToolDef* Tool) { return Tool ? Tool->HeldMesh.LoadSynchronous() : nullptr; }

// One matching vertex anywhere in the mesh is enough, since only parts of a kit wear the belt
// colour. Alpha is not compared.
bool ShowsColour(const FRenderMesh& Mesh, const FLinearColor& C)
{
    for (const FRenderMeshSection& S : Mesh.Sections)
    {
        for (const FRenderColor& V : S.Colors)
        {
            // The small tolerance absorbs rounding: 0.5004 matches 0.5, while 0.502 does not.
            if (std::abs(V.R - C.R) < 1e-3f && std::abs(V.G - C.G) < 1e-3f && std::abs(V.B - C.B) < 1e-3f)
            {
                return true;
            }
        }
    }
    return false;
}
} // namespace

TEST_F(HaulageKitMeshes, EveryKitNamesItsOwnCarriedMesh)
{
    const UStaticMesh* Cube = AZorvPlaceable::DefaultCubeMesh();
    for (const char* Id : KitIds)
    {
        SCOPED_TRACE(Id);
        const UZorvToolDef* Tool = Registry->FindTool(FName(Id));
        ASSERT_NE(Tool, nullptr);
        const FString Name = FString("SM_") + Id;
        // A full object path repeats the name after the dot: "Rail" must give
        // "/Game/Zorvane/Art/Props/SM_Rail.SM_Rail".
        EXPECT_EQ(Tool->HeldMesh.ToString(), "/Game/Zorvane/Art/Props/" + Name + "." + Name);
        EXPECT_FALSE(Tool->PlaceableClass.IsNull()) << "every one of these kits places something";
        EXPECT_FLOAT_EQ(Tool->HeldScale, 1.f) << "packed small, a kit is carried at its own size";
        UStaticMesh* Mesh = HeldOf(Tool);
        // The mesh is dereferenced from here on. A failed ASSERT leaves the whole test, so kits
        // later in the list then go unchecked, while a failed EXPECT lets the loop go on.
        ASSERT_NE(Mesh, nullptr);
        EXPECT_NE(Mesh, Cube);
        ASSERT_TRUE(Mesh->GetRenderMesh());
        const FRenderMesh& Render = *Mesh->GetRenderMesh();
        int32 Triangles = 0;
        for (const FRenderMeshSection& S : Render.Sections)
        {
            EXPECT_TRUE(S.IsConsistent());
            EXPECT_EQ(S.Colors.size(), S.Positions.size()) << "vertex-coloured";
            // Summed over all sections, so the limit below holds for the whole kit however it is
            // split. Sixteen plain boxes of 12 triangles make 192 and would still fall short.
            Triangles += S.NumTriangles();
        }
        EXPECT_GT(Triangles, 200) << "a machine of many parts, not a block";
        FRenderVec3 Min, Max;
        Render.GetLocalBounds(Min, Max);
        // These are the sides in the mesh's own space. They equal the carried size only because
        // HeldScale was checked to be 1 above.
        const double Size[3] = {Max.X - Min.X, Max.Y - Min.Y, Max.Z - Min.Z};
        EXPECT_GE(*std::max_element(Size, Size + 3), 40.0) << "no toy";
        EXPECT_LE(*std::max_element(Size, Size + 3), 100.0) << "a worker carries it";
        // The thinnest side is held to a limit too: a kit of 90 x 50 x 30 passes all three checks,
        // one of 90 x 50 x 15 fails this one.
        EXPECT_GE(*std::min_element(Size, Size + 3), 20.0) << "a solid kit, not a sheet";
        // The hand holds the kit about its middle.
        EXPECT_TRUE(Min.X < 0 && Max.X > 0 && Min.Y < 0 && Max.Y > 0 && Min.Z < 0 && Max.Z > 0);
    }
}

TEST_F(HaulageKitMeshes, BeltKitsWearTheirKitsColourOnOneShape)
{
    // Only kits listed here must show their TintColor. The colour is read from the tool itself, so
    // a changed tint needs a rebuilt mesh but no change to this test.
    const char* const Tinted[] = {"Conveyor",     "ConveyorBlack", "ConveyorBlue", "ConveyorGreen", "ConveyorYellow",
                                  "InclineRed",   "InclineYellow", "SplitterRed",  "ElevatorBlue",  "ElevatorYellow"};
    for (const char* Id : Tinted)
    {
        SCOPED_TRACE(Id);
        const UZorvToolDef* Tool = Registry->FindTool(FName(Id));
        ASSERT_NE(Tool, nullptr);
        const UStaticMesh* Mesh = HeldOf(Tool);
        ASSERT_TRUE(Mesh && Mesh->GetRenderMesh());
        EXPECT_TRUE(ShowsColour(*Mesh->GetRenderMesh(), Tool->TintColor));
    }
    // The five flat belts are one kit in five colours; the two inclines and the two elevators too.
    const char* const Families[][5] = {{"Conveyor", "ConveyorBlack", "ConveyorBlue", "ConveyorGreen", "ConveyorYellow"},
                                       {"InclineRed", "InclineYellow", nullptr, nullptr, nullptr},
                                       {"ElevatorBlue", "ElevatorYellow", nullptr, nullptr, nullptr}};
    // Rows are padded with nullptr to the length of the longest family. The first id of each row
    // is the shape that the others are held against.
    for (const auto& Family : Families)
    {
        const UStaticMesh* First = HeldOf(Registry->FindTool(FName(Family[0])));
        ASSERT_TRUE(First && First->GetRenderMesh());
        for (const char* Id : Family)
        {
            if (!Id)
            {
                continue;
            }
            SCOPED_TRACE(Id);
            const UStaticMesh* Other = HeldOf(Registry->FindTool(FName(Id)));
            ASSERT_TRUE(Other && Other->GetRenderMesh());
            // Indexing the sections of both meshes relies on equal counts. Only the positions of
            // the first section are compared; colours are left out because they are what may
            // differ.
            ASSERT_EQ(Other->GetRenderMesh()->Sections.size(), First->GetRenderMesh()->Sections.size());
            const TArray<FRenderVec3>& A = First->GetRenderMesh()->Sections[0].Positions;
            const TArray<FRenderVec3>& B = Other->GetRenderMesh()->Sections[0].Positions;
            // Must come before std::equal, which walks B for as long as A runs and would read past
            // the end of a shorter B.
            ASSERT_EQ(A.size(), B.size());
            EXPECT_TRUE(std::equal(A.begin(), A.end(), B.begin(),
                                   [](const FRenderVec3& P, const FRenderVec3& Q) { return P.X == Q.X && P.Y == Q.Y && P.Z == Q.Z; }));
        }
    }
    // Every other kit is a shape of its own.
    const char* const Distinct[] = {"Conveyor",  "InclineRed", "InclineWinch", "SplitterRed", "ElevatorBlue", "Rail",
                                    "MineCart",  "CargoLift",  "BigBin",       "HeadframeBin", "OrePassBin",  "Silo",
                                    "StorageBin", "Headframe", "HeadframeElectric", "SinkingStage", "Dumper", "Excavator"};
    // Each colour family is represented by one id, leaving 18 kits. Starting J at I + 1 compares
    // each pair once, 153 in all, and never a kit with itself.
    for (size_t I = 0; I < std::size(Distinct); ++I)
    {
        for (size_t J = I + 1; J < std::size(Distinct); ++J)
        {
            // Compares the loaded mesh objects, not their vertices: two ids that share one asset
            // fail here.
            EXPECT_NE(HeldOf(Registry->FindTool(FName(Distinct[I]))), HeldOf(Registry->FindTool(FName(Distinct[J]))))
                << Distinct[I] << " " << Distinct[J];
        }
    }
}

TEST_F(HaulageKitMeshes, AKitShowsItselfOnTheGroundAndInTheCatalog)
{
    UWorld* World = UWorld::CreateWorld(nullptr, FName("L_KitGround"));
    World->BeginPlay();
    // One stage serves the whole loop, so each ShowTool has to replace the mesh of the kit before
    // it.
    AZorvCatalogPreview* Stage = AZorvCatalogPreview::SpawnStage(World);
    ASSERT_NE(Stage, nullptr);
    for (const char* Id : KitIds)
    {
        SCOPED_TRACE(Id);
        UZorvToolDef* Tool = Registry->FindTool(FName(Id));
        ASSERT_NE(Tool, nullptr);
        AZorvItemActor* Item = AZorvItemActor::SpawnItem(World, FZorvItemInstance::MakeTool(Tool), FVector(0, 0, 50), FVector::ZeroVector);
        ASSERT_NE(Item, nullptr);
        EXPECT_EQ(Item->MeshAsset.ToString(), Tool->HeldMesh.ToString());
        // The dropped item keeps the size it has in the hand, in line with the HeldScale of 1 that
        // the first test asks for.
        EXPECT_EQ(Item->Mesh->GetRelativeScale3D(), FVector(1.0));
        EXPECT_TRUE(Stage->ShowTool(Tool));
        EXPECT_EQ(Stage->Mesh->GetStaticMesh(), HeldOf(Tool));
    }
    World->EndWorld(EEndPlayReason::Quit, false);
}

// Every kit rendered from the front quarter and the back quarter, side by side, and judged
// against the empty stage: something is drawn in each half. With ZORV_KIT_SHOTS set to a folder
// each picture is written there too.
TEST_F(HaulageKitMeshes, EveryKitShowsInBothHalvesOfItsPicture)
{
    const char* Folder = std::getenv("ZORV_KIT_SHOTS");
    if (!ZorvUITest::Offscreen())
    {
        GTEST_SKIP() << "no offscreen renderer here";
    }
    // Builds the same view with or without a kit. A null mesh skips the loop and leaves the bare
    // stage, which is the reference for the pixel comparison.
    const auto Shoot = [&](const UStaticMesh* Mesh, const FString& File)
    {
        FRenderScene Scene;
        // The two turns lie 180 degrees apart, so whatever faces away in one copy faces the camera
        // in the other.
        const double Yaws[2] = {-35.0, 145.0};
        for (int32 I = 0; Mesh && I < 2; ++I)
        {
            FRenderPrimitive P;
            P.Mesh = Mesh->GetRenderMesh();
            // The copies stand at X -55 and 55, which this camera shows in the left and the right
            // half. Drawn below depends on that split.
            P.LocalToWorld = RenderConvert::ToRender(FTransform(FRotator(0, Yaws[I], 0), FVector(-55.0 + 110.0 * I, 0, 0)));
            P.Materials.push_back(FRenderMaterial::Default());
            Scene.Primitives.push_back(P);
        }
        // From 180 away and 62 up, a pitch of -18 drops the line of sight by about 58 on the way,
        // so it meets the kits close to their origin.
        Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{0, 180, 62}, -18.f, -90.f, 60.f);
        // Only a kit's picture gets a file name, and only when the folder is set; the bare stage
        // is passed an empty one.
        return ZorvUITest::RenderScene(Scene, Folder && Mesh ? FString(Folder) + "/" + File : FString());
    };
    const TOptional<FImage> Stage = Shoot(nullptr, "");
    ASSERT_TRUE(Stage.has_value() && Stage->IsValid());
    for (const char* Id : KitIds)
    {
        UStaticMesh* Mesh = HeldOf(Registry->FindTool(FName(Id)));
        ASSERT_TRUE(Mesh && Mesh->GetRenderMesh()) << Id;
        const TOptional<FImage> Frame = Shoot(Mesh, FString("SM_") + Id + ".png");
        // Equal sizes let one X and Y address the same pixel in both images.
        ASSERT_TRUE(Frame.has_value() && Frame->Width == Stage->Width && Frame->Height == Stage->Height) << Id;
        // The share of each half that differs from the empty stage by more than grain.
        double Drawn[2] = {0.0, 0.0};
        for (int32 Half = 0; Half < 2; ++Half)
        {
            int64 Changed = 0;
            // At a width of 640 the halves start at 0 and 320. With an odd width the last column
            // is left out of both.
            const int32 X0 = Half * Frame->Width / 2;
            for (int32 Y = 0; Y < Frame->Height; ++Y)
            {
                for (int32 X = X0; X < X0 + Frame->Width / 2; ++X)
                {
                    const uint8* A = Frame->At(X, Y);
                    const uint8* B = Stage->At(X, Y);
                    // The bytes widen to int before the subtraction, so the difference can be
                    // negative and abs is right. The largest of the three channel differences
                    // decides: 100 against 126 counts, 100 against 124 does not.
                    Changed += std::max({std::abs(A[0] - B[0]), std::abs(A[1] - B[1]), std::abs(A[2] - B[2])}) > 24 ? 1 : 0;
                }
            }
            // Divides by exactly the pixels walked. A half of 320 x 360 has 115200, so more than
            // 3456 must change to pass the 0.03 below.
            Drawn[Half] = double(Changed) / double(Frame->Height * (Frame->Width / 2));
        }
        EXPECT_GT(Drawn[0], 0.03) << Id << " is not seen from the front";
        EXPECT_GT(Drawn[1], 0.03) << Id << " is not seen from the back";
    }
    FObjectTable::Get().PurgeGarbage();
}
