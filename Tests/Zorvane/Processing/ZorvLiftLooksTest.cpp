// The lifts' placed looks: each piece built of parts at the size its machine places it, the
// elevator a stack of its own sections with cups on the chain rather than the packed kit, and on
// request pictures of a placed winch, cage and elevator.
#include "Zorvane/Core/ZorvTestSite.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/RenderConversions.h"
#include "Engine/Render/WorldSceneGatherer.h"
#include "Zorvane/Data/ZorvShippedContentTest.h"
#include "Zorvane/Processing/ZorvBucketElevator.h"
#include "Zorvane/Processing/ZorvCargoLift.h"
#include "Zorvane/Processing/ZorvInclineWinch.h"
#include "Zorvane/Rails/ZorvMineCart.h"
#include "Zorvane/Rails/ZorvRail.h"
#include "Zorvane/ZorvPictureRenderer.h"

#include <gtest/gtest.h>

namespace
{
// One expected size for a piece's mesh, measured from its bounds and not from where its pivot
// lies. The test adds half a centimetre of slack to the 20 %, so that very thin pieces are not
// held to a millimetre.
struct FLookCase
{
    const char* Name;
    FVector Size; ///< width of its bounds along x, y and z, cm, within 20 %
};
const FLookCase Looks[] = {{"SM_CargoLift_Cage", {216, 216, 330}},      {"SM_CargoLift_Frame", {240, 240, 100}},
                           {"SM_Winch_Electric", {156, 96, 116}},         {"SM_Winch_Electric_Drum", {48, 76, 48}},
                           {"SM_BucketElevator_Section", {43, 79, 200}}, {"SM_BucketElevator_Boot", {56, 68, 94}},
                           {"SM_BucketElevator_Bucket", {18, 26, 10}}};

// Takes the extents from the render mesh's local bounds, largest corner minus smallest, so an
// off-centre pivot does not change the result. The mesh must not be null; the caller asserts that
// first.
FVector SizeOf(const UStaticMesh* Mesh)
{
    FRenderVec3 Min{}, Max{};
    Mesh->GetRenderMesh()->GetLocalBounds(Min, Max);
    return FVector(Max.X - Min.X, Max.Y - Min.Y, Max.Z - Min.Z);
}

// The base fixture supplies Registry, the shipped content in which the tests find their kits and
// resources.
class ZorvLiftLooks : public FZorvShippedContentTest
{
protected:
    // Spawns deferred so that SourceTool is already set when FinishSpawning runs; a plain spawn
    // would finish the actor before it knew its kit. The same transform goes into both calls, and
    // the yaw is in degrees.
    template <typename T> T* Place(FZorvTestSite& Site, const char* Kit, const FVector& At, float Yaw = 0.f)
    {
        const FTransform Where(FRotator(0.0, Yaw, 0.0), At);
        T* Actor = Site.World->SpawnActorDeferred<T>(T::StaticClass(), Where);
        Actor->SourceTool = Registry->FindTool(Kit);
        Actor->FinishSpawning(Where);
        return Actor;
    }
};
} // namespace

TEST_F(ZorvLiftLooks, EveryPieceIsBuiltOfPartsAtItsPlacedSize)
{
    for (const FLookCase& Case : Looks)
    {
        SCOPED_TRACE(Case.Name);
        UStaticMesh* Mesh = AZorvPlaceable::LoadPropMesh(Case.Name);
        ASSERT_NE(Mesh, nullptr);
        // A plain box has 12 triangles, so more than 24 means more than two boxes' worth. Only the
        // first section is counted, so a mesh split over several sections must still pass with
        // that one.
        EXPECT_GT(Mesh->GetRenderMesh()->Sections[0].NumTriangles(), 24) << "built of parts, not one box";
        const FVector Size = SizeOf(Mesh);
        for (int32 Axis = 0; Axis < 3; ++Axis)
        {
            // The slack grows with the expected size: the bucket's 10 cm height may be off by 0.2
            // * 10 + 0.5 = 2.5 cm, the frame's 240 cm width by 48.5 cm.
            EXPECT_NEAR(Size[Axis], Case.Size[Axis], 0.2 * Case.Size[Axis] + 0.5) << "axis " << Axis;
        }
    }
}

TEST_F(ZorvLiftLooks, ThePlacedElevatorIsAStackOfSectionsWithCupsOnItsChain)
{
    FZorvTestSite Site;
    // The registry is handed to the game state before play begins, so that whatever looks up
    // content from then on finds the shipped kits.
    Site.GS->ContentRegistry = Registry;
    Site.World->BeginPlay();
    AZorvBucketElevator* Elevator = Place<AZorvBucketElevator>(Site, "ElevatorYellow", FVector::ZeroVector);
    Elevator->SetNumSections(4);
    Site.World->Tick(LEVELTICK_All, 0.05f);
    EXPECT_EQ(Elevator->Mesh->GetStaticMesh(), AZorvPlaceable::LoadPropMesh("SM_BucketElevator_Section")) << "not the packed kit";
    // Four sections give three instances because the actor's own Mesh, checked just above, is the
    // remaining one.
    EXPECT_EQ(Elevator->SectionISM->GetInstanceCount(), 3);
    // The chain has two sides, one going up and one coming down, hence twice the count for one
    // side.
    EXPECT_EQ(Elevator->BucketISM->GetInstanceCount(), 2 * AZorvBucketElevator::BucketsPerSide(4));
    EXPECT_EQ(Elevator->BucketISM->GetStaticMesh(), AZorvPlaceable::LoadPropMesh("SM_BucketElevator_Bucket"));
    // The head sits on top of the stack: four sections of 200 cm make 800 cm, and the remaining 15
    // cm lie on top of that sum. A change to the section's height has to be followed here.
    EXPECT_NEAR(Elevator->HeadMesh->GetRelativeLocation().Z, 815.0, 0.5);
    // The cage and the winch are placed after the only tick, so their meshes must already be right
    // when FinishSpawning returns.
    AZorvCargoLift* Cage = Place<AZorvCargoLift>(Site, "CargoLift", FVector(0, 600, 0));
    EXPECT_EQ(Cage->Mesh->GetStaticMesh(), AZorvPlaceable::LoadPropMesh("SM_CargoLift_Cage"));
    AZorvInclineWinch* Winch = Place<AZorvInclineWinch>(Site, "InclineWinch", FVector(0, -600, 0));
    EXPECT_EQ(Winch->Drum->GetStaticMesh(), AZorvPlaceable::LoadPropMesh("SM_Winch_Electric_Drum"));
}

// The elevator of four sections with material in its buckets, a cage in a 6 m shaft frame and a
// winch, each view judged by where they stand and how much of it they fill (ZORV_LIFT_SHOTS names
// a folder to keep "lifts_*.png" in).
TEST_F(ZorvLiftLooks, TheElevatorTheCageAndTheWinchStandInTheirViews)
{
    FZorvPictureRenderer Pictures("ZORV_LIFT_SHOTS", 900, 600);
    if (!Pictures.Renderer)
    {
        // Without a renderer the test is skipped with the reason given, not failed, so it can run
        // on machines that cannot draw.
        GTEST_SKIP() << Pictures.Why;
    }
    FZorvTestSite Site;
    Site.GS->ContentRegistry = Registry;
    Site.World->BeginPlay();
    AZorvBucketElevator* Elevator = Place<AZorvBucketElevator>(Site, "ElevatorYellow", FVector::ZeroVector, 180.f);
    Elevator->SetNumSections(4);
    Elevator->AddBulk(Registry->FindResource("IronOre"), 200.f, nullptr);
    Elevator->bPowered = true;
    AZorvCargoLift* Cage = Place<AZorvCargoLift>(Site, "CargoLift", FVector(0, 500, 0));
    Cage->ApplySettings({{"lbot", "0"}, {"ltop", "600"}, {"lup", "0"}});
    // A short line running off along -x from the winch, its cart on the rope.
    AZorvRail* Rail = Site.World->SpawnActor<AZorvRail>(AZorvRail::StaticClass(), FTransform(FVector(-200, -400, 0)));
    Rail->SetKnotsWorld({FVector(-1000, -400, 0), FVector(-600, -400, 0), FVector(-200, -400, 0)}, {FVector(400, 0, 0), FVector(400, 0, 0), FVector(400, 0, 0)});
    // The distance runs from the first knot, so 200 cm along puts the cart at x = -800, 600 cm
    // short of the rail end near the winch.
    AZorvMineCart* Cart = Site.World->SpawnActor<AZorvMineCart>(AZorvMineCart::StaticClass(), FTransform(Rail->GetTrackSurfaceAtDistance(200.f)));
    AZorvInclineWinch* Winch = Place<AZorvInclineWinch>(Site, "InclineWinch", FVector(-60, -400, 0));
    // The haul has to start before the frames run, or the cart would not be on the rope in the
    // pictures.
    EXPECT_TRUE(Winch->StartHaul(Cart, EZorvInclineState::Hauling));
    for (int32 Frame = 0; Frame < 40; ++Frame)
    {
        // No generator is placed here, and a power allocation switches off machines that nothing
        // feeds. Setting the flag again before each tick keeps the chain running through the 40 *
        // 0.05 = 2 s.
        Elevator->bPowered = true;
        Site.World->Tick(LEVELTICK_All, 0.05f);
    }
    FRenderScene Scene;
    FWorldSceneGatherer::Gather(Site.World, Scene, false);
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{-900.f, -300.f, 450.f}, -15.f, 15.f, 75.f);
    ExpectSubject(Pictures.ShootSubject(Scene, FRenderScene(), "lifts_all.png"),
                  {.MinCoverage = 0.0561, .MaxCoverage = 0.18, .CentreX = 0.59, .CentreY = 0.5, .Slack = 0.08,
                   .R = 129, .G = 126, .B = 81},
                  "lifts_all.png");
    // The scene was gathered once, after the last tick; from here only the camera changes, so all
    // three pictures show the same moment.
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{-300.f, -120.f, 260.f}, -12.f, 22.f, 60.f);
    ExpectSubject(Pictures.ShootSubject(Scene, FRenderScene(), "lifts_elevator.png"),
                  {.MinCoverage = 0.1265, .MaxCoverage = 0.405, .CentreX = 0.69, .CentreY = 0.5, .Slack = 0.08,
                   .R = 137, .G = 130, .B = 42},
                  "lifts_elevator.png");
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{-300.f, -900.f, 300.f}, -22.f, 70.f, 60.f);
    ExpectSubject(Pictures.ShootSubject(Scene, FRenderScene(), "lifts_winch.png"),
                  {.MinCoverage = 0.0683, .MaxCoverage = 0.219, .CentreX = 0.6, .CentreY = 0.44, .Slack = 0.08,
                   .R = 119, .G = 116, .B = 81},
                  "lifts_winch.png");
}
