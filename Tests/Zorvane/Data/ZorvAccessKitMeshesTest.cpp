// The held meshes of the access, power and haulage kits in the shipped content: every kit names
// its own mesh, the mesh is built (no placeholder cube) and has the size of what it is; a ladder,
// charger, support or fan put down from its kit still shows the look its actor had.
#include "Zorvane/Core/ZorvTestSite.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Canvas.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/OffscreenTestRenderer.h"
#include "Engine/Render/RenderConversions.h"
#include "Engine/Render/WorldSceneGatherer.h"
#include "Engine/Render/Renderer.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvShippedContentTest.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/ZorvPictureRenderer.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvLook.h"
#include "Zorvane/Building/ZorvLadder.h"
#include "Zorvane/Building/ZorvPlaceable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
struct FBounds
{
    FVector Min;
    FVector Max;
    double Largest() const { return std::max({Max.X - Min.X, Max.Y - Min.Y, Max.Z - Min.Z}); }
};

FBounds BoundsOf(const UStaticMesh* Mesh)
{
    FRenderVec3 Min{}, Max{};
    Mesh->GetRenderMesh()->GetLocalBounds(Min, Max);
    return {FVector(Min.X, Min.Y, Min.Z), FVector(Max.X, Max.Y, Max.Z)};
}

int32 TrianglesOf(const UStaticMesh* Mesh)
{
    int32 Count = 0;
    for (const FRenderMeshSection& Section : Mesh->GetRenderMesh()->Sections)
    {
        Count += Section.NumTriangles();
    }
    return Count;
}

UStaticMesh* PropMesh(const char* Name) { return AZorvPlaceable::LoadPropMesh(Name); }

class ZorvAccessKitMeshes : public FZorvShippedContentTest
{
};

// Kits carried packed: the whole kit fits in the arms, with the grip (the origin) on it.
const char* const PackedKits[] = {"BlastingBox", "SinkingRound", "CollectorBot", "DeliveryDrone", "BucketCart"};
// Kits of machines that stand full size where they are put down and are carried shrunk.
const char* const MachineKits[] = {"PartsBin", "Generator"};
// Kits built at the size they stand on the ground (the barrow is pushed by its own grips and
// wheel), carried shrunk to an armful.
const char* const StandingKits[] = {"Wheelbarrow"};

// Kits whose put-down actor shows the kit's mesh: the mesh the actor showed before it had one.
struct FPlacedCase
{
    const char* ToolId;
    const char* OwnMesh;
};
const FPlacedCase PlacedKits[] = {{"Ladder", "SM_Ladder"},         {"TimberLadder", "SM_Ladder"}, {"Ladderway", "SM_Ladder"},
                                  {"CagedLadderway", "SM_Ladder"}, {"RackClimber", "SM_Ladder"},  {"Charger", "SM_Charger"},
                                  {"SupportBeam", "SM_SupportBeam"}, {"SteelArch", "SM_SupportArch"}, {"VentFan", "SM_VentFan"}};
} // namespace

TEST_F(ZorvAccessKitMeshes, EveryKitHoldsItsOwnBuiltMeshOfASensibleSize)
{
    UStaticMesh* Cube = AZorvPlaceable::DefaultCubeMesh();
    TArray<const char*> Ids(std::begin(PackedKits), std::end(PackedKits));
    Ids.insert(Ids.end(), std::begin(MachineKits), std::end(MachineKits));
    Ids.insert(Ids.end(), std::begin(StandingKits), std::end(StandingKits));
    for (const FPlacedCase& Case : PlacedKits)
    {
        Ids.push_back(Case.ToolId);
    }
    for (const char* Id : Ids)
    {
        SCOPED_TRACE(Id);
        const UZorvToolDef* Tool = Registry->FindTool(FName(Id));
        ASSERT_NE(Tool, nullptr);
        EXPECT_EQ(Tool->HeldMesh.ToString(), Str::Printf("/Game/Zorvane/Art/Props/SM_%s.SM_%s", Id, Id));
        UStaticMesh* Mesh = Tool->HeldMesh.LoadSynchronous();
        ASSERT_NE(Mesh, nullptr);
        EXPECT_NE(Mesh, Cube);
        EXPECT_GT(TrianglesOf(Mesh), 36) << "built of parts, not one box";
    }
    for (const char* Id : PackedKits)
    {
        SCOPED_TRACE(Id);
        const UZorvToolDef* Tool = Registry->FindTool(FName(Id));
        const FBounds B = BoundsOf(Tool->HeldMesh.LoadSynchronous());
        EXPECT_GE(B.Largest(), 20.0);
        EXPECT_LE(B.Largest(), 120.0);
        for (int32 Axis = 0; Axis < 3; ++Axis)
        {
            EXPECT_LE(B.Min[Axis], 2.0) << "the grip is on the kit, axis " << Axis;
            EXPECT_GE(B.Max[Axis], -2.0) << "the grip is on the kit, axis " << Axis;
        }
        EXPECT_FLOAT_EQ(Tool->HeldScale, 1.f) << "hand-sized as built";
    }
    TArray<const char*> Shrunk(std::begin(MachineKits), std::end(MachineKits));
    for (const FPlacedCase& Case : PlacedKits)
    {
        Shrunk.push_back(Case.ToolId);
    }
    for (const char* Id : Shrunk)
    {
        // Built at the size it stands; carried (and lying about) shrunk to an armful.
        SCOPED_TRACE(Id);
        const UZorvToolDef* Tool = Registry->FindTool(FName(Id));
        const double Carried = BoundsOf(Tool->HeldMesh.LoadSynchronous()).Largest() * Tool->HeldScale;
        EXPECT_GE(Carried, 50.0);
        EXPECT_LE(Carried, 130.0);
    }
    for (const char* Id : StandingKits)
    {
        SCOPED_TRACE(Id);
        const UZorvToolDef* Tool = Registry->FindTool(FName(Id));
        const FBounds B = BoundsOf(Tool->HeldMesh.LoadSynchronous());
        EXPECT_DOUBLE_EQ(B.Min.Z, 0.0) << "standing on the ground";
        EXPECT_GE(B.Largest() * Tool->HeldScale, 50.0);
        EXPECT_LE(B.Largest() * Tool->HeldScale, 130.0);
    }
}

TEST_F(ZorvAccessKitMeshes, ALadderKindKeepsTheLadderFrameItsClimbingVolumeFits)
{
    // The aluminium ladder: rails 44 cm apart on feet 50 cm across, 3 m tall, standing on its origin.
    const FBounds Ladder = BoundsOf(PropMesh("SM_Ladder"));
    EXPECT_EQ(Ladder.Min, FVector(-4, -25, 0));
    EXPECT_EQ(Ladder.Max, FVector(4, 25, 300));
    for (const char* Id : {"TimberLadder", "Ladderway", "CagedLadderway", "RackClimber"})
    {
        SCOPED_TRACE(Id);
        const FBounds B = BoundsOf(Registry->FindTool(FName(Id))->HeldMesh.LoadSynchronous());
        EXPECT_DOUBLE_EQ(B.Min.Z, 0.0);
        EXPECT_DOUBLE_EQ(B.Max.Z, 300.0);
        EXPECT_GE(B.Min.Y, -25.0);
        EXPECT_LE(B.Max.Y, 25.0);
        // Whatever a kind adds (cage, landing, climber) stays inside the climbing volume's depth.
        EXPECT_GE(B.Min.X, -60.0);
        EXPECT_LE(B.Max.X, 60.0);
    }
}

TEST_F(ZorvAccessKitMeshes, APlacedKitShowsTheLookItsActorHadAtFullSize)
{
    FZorvTestSite Site;
    Site.World->BeginPlay();
    for (const FPlacedCase& Case : PlacedKits)
    {
        SCOPED_TRACE(Case.ToolId);
        UZorvToolDef* Tool = Registry->FindTool(FName(Case.ToolId));
        UClass* Class = UZorvToolDef::LoadPlaceableClass(Tool->PlaceableClass);
        ASSERT_NE(Class, nullptr);
        const FTransform At(FRotator::ZeroRotator, FVector(0, 0, 0));
        auto* Placed = Cast<AZorvPlaceable>(
            Site.World->SpawnActorDeferred<AActor>(Class, At, nullptr, nullptr, ESpawnActorCollisionHandlingMethod::AlwaysSpawn));
        ASSERT_NE(Placed, nullptr);
        Placed->SourceTool = Tool;
        Placed->bJustPlaced = true;
        Placed->FinishSpawning(At);
        const UStaticMesh* Shown = Placed->Mesh->GetStaticMesh();
        ASSERT_NE(Shown, nullptr);
        EXPECT_EQ(Shown, Tool->HeldMesh.LoadSynchronous());
        EXPECT_EQ(Placed->Mesh->GetRelativeScale3D(), FVector(1.0));
        EXPECT_EQ(Placed->GetActorLocation(), FVector(0, 0, 0)) << "stands where it was put, not lifted";
        const UStaticMesh* Own = PropMesh(Case.OwnMesh);
        ASSERT_NE(Own, nullptr);
        if (FStringView(Case.OwnMesh) == "SM_Ladder" && FStringView(Case.ToolId) != "Ladder")
        {
            continue; // a new ladder kind: its frame is pinned above
        }
        // The very look the actor had: the same build of the same parts.
        EXPECT_EQ(TrianglesOf(Shown), TrianglesOf(Own));
        EXPECT_EQ(BoundsOf(Shown).Min, BoundsOf(Own).Min);
        EXPECT_EQ(BoundsOf(Shown).Max, BoundsOf(Own).Max);
        if (auto* Ladder = Cast<AZorvLadder>(Placed))
        {
            EXPECT_EQ(Ladder->ClimbVolume->GetScaledBoxExtent(), FVector(60, 40, 160));
        }
    }
}

// Looking at the kits: each kit's mesh from three sides ("SM_<id>.png") and a row of workers each
// holding one kit ("held_N.png"), each view judged by where they stand and how much of it they
// fill (ZORV_KIT_SHOTS names a folder to keep the pictures in).
TEST_F(ZorvAccessKitMeshes, TheAccessKitsShowInTheirViews)
{
    FZorvPictureRenderer Pictures("ZORV_KIT_SHOTS", 900, 420);
    if (!Pictures.Renderer)
    {
        GTEST_SKIP() << Pictures.Why;
    }
    TArray<const char*> Ids(std::begin(PackedKits), std::end(PackedKits));
    Ids.insert(Ids.end(), std::begin(MachineKits), std::end(MachineKits));
    Ids.insert(Ids.end(), std::begin(StandingKits), std::end(StandingKits));
    for (const FPlacedCase& Case : PlacedKits)
    {
        Ids.push_back(Case.ToolId);
    }
    for (const char* Id : Ids)
    {
        const UStaticMesh* Mesh = Registry->FindTool(FName(Id))->HeldMesh.LoadSynchronous();
        ASSERT_NE(Mesh, nullptr) << Id;
        const FBounds B = BoundsOf(Mesh);
        const FVector Size = B.Max - B.Min;
        const double Wide = std::max(Size.X, Size.Y);
        const double Apart = 1.4 * std::max(Wide, 0.45 * Size.Z);
        const double Away = std::max((Apart + 0.75 * Wide) / 0.75, 1.5 * Size.Z);
        const FVector Centre = (B.Min + B.Max) * 0.5;
        FRenderScene Scene;
        const double Yaws[3] = {30.0, 150.0, 270.0};
        for (int32 I = 0; I < 3; ++I)
        {
            FRenderPrimitive P;
            P.Mesh = Mesh->GetRenderMesh();
            const FQuat Turn(FRotator(0, Yaws[I], 0));
            P.LocalToWorld = RenderConvert::ToRender(FTransform(Turn, FVector((I - 1) * Apart, 0, 0) - Turn.RotateVector(Centre)));
            Scene.Primitives.push_back(P);
        }
        Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{0.f, float(Away), float(0.15 * Away)}, -8.5f, -90.f, 80.f);
        ExpectSubject(Pictures.ShootSubject(Scene, FRenderScene(), Str::Printf("SM_%s.png", Id)),
                      {.MinCoverage = 0.0160, .MaxCoverage = 1.000, .CentreX = 0.50, .CentreY = 0.45, .Slack = 0.18}, Str::Printf("SM_%s.png", Id));
    }

    // Six workers a picture, each holding one kit in third person.
    for (size_t First = 0; First < Ids.size(); First += 6)
    {
        FZorvTestSite Site;
        Site.World->BeginPlay();
        for (size_t I = First; I < std::min(Ids.size(), First + 6); ++I)
        {
            const double Y = (double(I - First) - 2.5) * 110.0;
            AZorvCharacter* Worker = Site.World->SpawnActor<AZorvCharacter>(nullptr, FVector(0, Y, 93), FRotator(0, 30, 0));
            AZorvCharacter::ApplyLook(Worker, FZorvLook());
            Worker->Inventory->AddItem(FZorvItemInstance::MakeTool(Registry->FindTool(FName(Ids[I]))));
            Worker->Inventory->SetActiveSlot(0);
            Worker->SetThirdPersonView(true);
            Worker->RefreshViewModel();
        }
        for (int32 Frame = 0; Frame < 10; ++Frame)
        {
            Site.World->Tick(LEVELTICK_All, 0.05f);
        }
        FRenderScene Scene;
        FWorldSceneGatherer::Gather(Site.World, Scene, false);
        Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{420.f, 0.f, 160.f}, -8.f, 180.f, 90.f);
        ExpectSubject(Pictures.ShootSubject(Scene, FRenderScene(), Str::Printf("held_%d.png", int32(First / 6))),
                      {.MinCoverage = 0.0565, .MaxCoverage = 0.221, .CentreX = 0.53, .CentreY = 0.75, .Slack = 0.11,
                       .R = 133, .G = 116, .B = 84},
                      Str::Printf("held_%d.png", int32(First / 6)));
    }
}
