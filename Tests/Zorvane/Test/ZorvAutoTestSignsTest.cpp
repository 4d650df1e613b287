// The signs tour's helpers: where a label counts as sitting on its mesh, the facing, the view
// distance and the viewpoints, a sign's name, and the world-text census on a small world.

#include "Zorvane/Test/ZorvAutoTestSigns.h"

#include "Engine/Object/ObjectTable.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/Components/TextRenderComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvSign.h"

#include <gtest/gtest.h>

TEST(ZorvAutoTestSigns, ALabelWithinTenCentimetresOfItsMeshSitsOnIt)
{
    const FBox Mesh(FVector(-50, -20, 0), FVector(50, 20, 100));
    const struct
    {
        FVector At;
        bool bOn;
    } Cases[] = {
        {FVector(0, 0, 50), true},    {FVector(0, 29, 50), true},   {FVector(0, 31, 50), false},
        {FVector(59, 0, 50), true},   {FVector(61, 0, 50), false},  {FVector(0, 0, 109), true},
        {FVector(0, 0, -11), false},  {FVector(0, 30, 50), false}, // on the grown box's face is not inside
    };
    for (const auto& C : Cases)
    {
        EXPECT_EQ(ZorvAutoTestSigns::SitsOnMesh(Mesh, C.At), C.bOn) << C.At.X << " " << C.At.Y << " " << C.At.Z;
    }
    EXPECT_FALSE(ZorvAutoTestSigns::SitsOnMesh(FBox(), FVector::ZeroVector));
}

TEST(ZorvAutoTestSigns, FacingViewDistanceAndViewpoints)
{
    EXPECT_EQ(ZorvAutoTestSigns::FlatFacing(FVector(0.6, 0.8, 0.5)), FVector(0.6, 0.8, 0));
    EXPECT_EQ(ZorvAutoTestSigns::FlatFacing(FVector(3, 4, 0)), FVector(0.6, 0.8, 0));
    EXPECT_EQ(ZorvAutoTestSigns::FlatFacing(FVector(0.00005, 0, 1)), FVector::ZeroVector);

    EXPECT_DOUBLE_EQ(ZorvAutoTestSigns::ViewDistance(10.f), 150.0);   // 74.5 is too close
    EXPECT_DOUBLE_EQ(ZorvAutoTestSigns::ViewDistance(100.f), 205.0);
    EXPECT_DOUBLE_EQ(ZorvAutoTestSigns::ViewDistance(2000.f), 1100.0);

    FZorvSignVisit Visit;
    Visit.ReferencePoint = FVector(1000, 0, 200);
    Visit.Facing = FVector(1, 0, 0);
    Visit.Size = 100.f; // a = 205
    // Near: 205 out, 0.16 a = 32.8 to the side (the facing turned left, +y), 12 up.
    const FVector Near = ZorvAutoTestSigns::EyeCandidate(Visit, 0.0, false);
    EXPECT_NEAR(Near.X, 1205.0, 1e-9);
    EXPECT_NEAR(Near.Y, 32.8, 1e-9);
    EXPECT_NEAR(Near.Z, 212.0, 1e-9);
    // Far: 2.3 a = 471.5 out, 0.9 a = 184.5 aside, 70 up.
    const FVector Far = ZorvAutoTestSigns::EyeCandidate(Visit, 0.0, true);
    EXPECT_NEAR(Far.X, 1471.5, 1e-9);
    EXPECT_NEAR(Far.Y, 184.5, 1e-9);
    EXPECT_NEAR(Far.Z, 270.0, 1e-9);
    // Turned 90 degrees the facing is +y and the side -x.
    const FVector Turned = ZorvAutoTestSigns::EyeCandidate(Visit, 90.0, false);
    EXPECT_NEAR(Turned.X, 1000.0 - 32.8, 1e-9);
    EXPECT_NEAR(Turned.Y, 205.0, 1e-9);
}

TEST(ZorvAutoTestSigns, SignNamesAndTheTextCensus)
{
    UWorld* World = UWorld::CreateWorld(nullptr, FName("L_SignsCensusTest"));
    World->BeginPlay();
    AZorvSign* Sign = World->SpawnActor<AZorvSign>(FVector(0, 0, 0), FRotator());
    ASSERT_NE(Sign, nullptr);
    EXPECT_EQ(ZorvAutoTestSigns::SignName(Sign), Sign->GetName());
    Sign->Tags.push_back(FName("SIGN.Office"));
    Sign->Tags.push_back(FName("Sign.Later"));
    EXPECT_EQ(ZorvAutoTestSigns::SignName(Sign), "Office");
    EXPECT_EQ(ZorvAutoTestSigns::SignName(nullptr), "?");
    // A sign is found by its tag whatever tags the map gave it.
    EXPECT_NE(std::find(Sign->Tags.begin(), Sign->Tags.end(), FName("ZorvSign")), Sign->Tags.end());
    EXPECT_EQ(ZorvAutoTestSigns::FindNamedComponent(Sign, {"Nothing", "MESH"}), static_cast<USceneComponent*>(Sign->Mesh.Get()));
    EXPECT_EQ(ZorvAutoTestSigns::FindNamedComponent(Sign, {"Nothing"}), nullptr);

    // A text on a mesh-less root floats; an empty or hidden one is not counted.
    AActor* Loose = World->SpawnActor<AActor>(FVector(0, 0, 500), FRotator());
    ASSERT_NE(Loose, nullptr);
    Loose->Tags.push_back(FName("Sign.Loose"));
    UTextRenderComponent* Line = NewObject<UTextRenderComponent>(Loose, nullptr, FName("Words"));
    Line->SetText(FText::FromString("KEEP\nOUT"));
    Line->RegisterComponent();
    UTextRenderComponent* Empty = NewObject<UTextRenderComponent>(Loose, nullptr, FName("Blank"));
    Empty->RegisterComponent();
    int32 OnMeshes = -1, NameTags = -1;
    FString List = "";
    EXPECT_EQ(ZorvAutoTestSigns::CountWorldText(World, OnMeshes, NameTags, List), 1);
    EXPECT_EQ(OnMeshes, 0);
    EXPECT_EQ(NameTags, 0);
    EXPECT_EQ(List, "Loose.Words \"KEEP / OUT\"");
    Line->SetHiddenInGame(true);
    List.clear();
    EXPECT_EQ(ZorvAutoTestSigns::CountWorldText(World, OnMeshes, NameTags, List), 0);
    EXPECT_EQ(List, "");
    World->EndWorld(EEndPlayReason::Quit, true);
    FObjectTable::Get().PurgeGarbage();
}

TEST(ZorvAutoTestSigns, TheMapsSignArtLoads)
{
    UWorld* World = UWorld::CreateWorld(nullptr, FName("L_SignArtTest"));
    World->BeginPlay();
    AZorvSign* Sign = World->SpawnActorDeferred<AZorvSign>(AZorvSign::StaticClass(), FTransform(FVector(0, 0, 0)));
    Sign->Settle = EZorvSignSettle::None;
    Sign->SignMesh = FName("SM_Sign_Blasting");
    Sign->FinishSpawning(FTransform(FVector(0, 0, 0)));
    ASSERT_TRUE(Sign->Mesh->GetStaticMesh());
    const FBox Bounds = ZorvAutoTestSigns::MeshWorldBounds(Sign->Mesh.Get());
    // The board stands on its posts from 20 cm under the feet to 180 cm, 120 cm wide.
    EXPECT_NEAR(Bounds.Min.Z, -20.0, 1e-3);
    EXPECT_NEAR(Bounds.Max.Z, 180.0, 1e-3);
    EXPECT_NEAR(Bounds.Max.Y - Bounds.Min.Y, 120.0, 1e-3);
    Sign->SignMesh = FName("SM_Sign_NoSuchBoard");
    EXPECT_FALSE(Sign->ApplySignMesh());
    World->EndWorld(EEndPlayReason::Quit, true);
    FObjectTable::Get().PurgeGarbage();
}
