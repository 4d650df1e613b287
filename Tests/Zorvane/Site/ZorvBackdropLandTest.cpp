#include "Zorvane/Site/ZorvBackdropLand.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// A gently rolling stand-in for the generator's surface.
float Rolling(int32 X, int32 Y)
{
    return 30.f * std::sin(X * 0.01f) + 20.f * std::cos(Y * 0.013f);
}

FZorvBackdropLand MakeLand(FZorvBackdropSettings Settings = {})
{
    return FZorvBackdropLand(Settings, -6400.f, 6400.f, -6400.f, 6400.f, &Rolling);
}
} // namespace

TEST(ZorvBackdropLand, RiverProfileAndWidth)
{
    const FZorvBackdropLand Land = MakeLand();
    EXPECT_FLOAT_EQ(Land.RiverProfileZ(0.f), -75.f - 110.f);
    EXPECT_FLOAT_EQ(Land.RiverProfileZ(850.f), -75.f);
    EXPECT_FLOAT_EQ(Land.RiverProfileZ(850.f + 280.f), -35.f);
    EXPECT_FLOAT_EQ(Land.RiverHalfWidthAtDepth(0.f), 850.f);
    EXPECT_FLOAT_EQ(Land.RiverHalfWidthAtDepth(110.f), 0.f);
    EXPECT_NEAR(Land.RiverHalfWidthAtDepth(55.f), 850.f * std::sqrt(0.5f), 1e-3f);
    // 500 sin(1.3) + 3400 + 0 + 6400 at Y = 0.
    EXPECT_NEAR(Land.RiverCenterX(0.f), 500.f * std::sin(1.3f) + 9800.f, 1e-2f);
}

TEST(ZorvBackdropLand, RiverBandReachesTheBankAndNeverDividesByZero)
{
    const FZorvBackdropLand Land = MakeLand();
    const float C = Land.RiverCenterX(0.f);
    EXPECT_FLOAT_EQ(Land.RiverBandWeight(C, 0.f), 1.f);
    EXPECT_FLOAT_EQ(Land.RiverBandWeight(C + 1000.f, 0.f), 1.f);  // within half width and shore
    EXPECT_FLOAT_EQ(Land.RiverBandWeight(C + 1900.f, 0.f), 0.f);  // the far bank's end
    EXPECT_GT(Land.RiverBandWeight(C + 1500.f, 0.f), 0.f);
    // On the site side the band reaches back to 150 cm short of the site edge.
    EXPECT_FLOAT_EQ(Land.RiverBandWeight(6400.f + 150.f, 0.f), 0.f);
    EXPECT_GT(Land.RiverBandWeight(6400.f + 400.f, 0.f), 0.f);

    // A bank no wider than the water and its shore: a sharp edge, no division by zero.
    FZorvBackdropSettings Narrow;
    Narrow.RiverBankCm = 1000.f;
    Narrow.RiverHalfWidthCm = 800.f;
    Narrow.RiverShoreCm = 200.f;
    const FZorvBackdropLand Sharp = MakeLand(Narrow);
    const float SC = Sharp.RiverCenterX(0.f);
    EXPECT_FLOAT_EQ(Sharp.RiverBandWeight(SC + 999.f, 0.f), 1.f);
    EXPECT_FLOAT_EQ(Sharp.RiverBandWeight(SC + 1001.f, 0.f), 0.f);
    EXPECT_TRUE(std::isfinite(Sharp.RiverBandWeight(SC + 1000.f, 0.f)));
}

TEST(ZorvBackdropLand, HeightsOnTheRiverAndInsideTheSite)
{
    const FZorvBackdropLand Land = MakeLand();
    float M = 0.f;
    const float C = Land.RiverCenterX(2000.f);
    EXPECT_NEAR(Land.LandHeightAt(C, 2000.f, M), -185.f, 1e-3f);
    // Inside the site the land follows the generator's surface.
    EXPECT_NEAR(Land.LandHeightAt(1000.f, 500.f, M), Rolling(40, 20), 1e-3f);
    EXPECT_FLOAT_EQ(M, 0.f);
    // The track leaves the west edge on the centre line.
    EXPECT_DOUBLE_EQ(Land.TrackCenterY(-6400.f), 0.0);
    EXPECT_FLOAT_EQ(Land.TrackBandWeight(-7000.f, float(Land.TrackCenterY(-7000.f))), 1.f);
    EXPECT_FLOAT_EQ(Land.TrackBandWeight(0.f, 0.f), 0.f);
}

TEST(ZorvBackdropLand, SameConfigurationSameMeshes)
{
    FZorvBackdropSettings Small;
    Small.AngularSegments = 8; // raised to 16
    Small.Rings = 2;           // raised to 4
    const FZorvBackdropMesh A = MakeLand(Small).BuildLandRing();
    const FZorvBackdropMesh B = MakeLand(Small).BuildLandRing();
    ASSERT_EQ(A.Vertices.size(), 64u);
    EXPECT_EQ(A.Triangles.size(), size_t(3 * 16 * 6));
    EXPECT_EQ(A.Hash(), B.Hash());
    // Ring 0 along +X lies 40 cm inside the site's edge.
    EXPECT_NEAR(A.Vertices[0].X, 6400.0 - 40.0, 1e-2);
    for (const FVector& N : A.Normals)
    {
        EXPECT_GE(N.Z, 0.0);
    }

    FZorvBackdropSettings Other = Small;
    Other.RiverOffsetCm = 5000.f;
    EXPECT_NE(MakeLand(Other).BuildLandRing().Hash(), A.Hash());

    const FZorvBackdropMesh WaterA = MakeLand().BuildWater();
    EXPECT_EQ(WaterA.Hash(), MakeLand().BuildWater().Hash());
    EXPECT_EQ(WaterA.Vertices.size() % 9, 0u);
    EXPECT_EQ(WaterA.Triangles.size(), (WaterA.Vertices.size() / 9 - 1) * 8 * 6);
}

#include "Zorvane/Site/ZorvBackdrop.h"

TEST(ZorvBackdrop, ForestFadesAsTheListenerDigsDown)
{
    EXPECT_FLOAT_EQ(AZorvBackdrop::ForestVolumeAt(0.f), 0.35f);
    EXPECT_FLOAT_EQ(AZorvBackdrop::ForestVolumeAt(-150.f), 0.35f);
    EXPECT_FLOAT_EQ(AZorvBackdrop::ForestVolumeAt(-450.f), 0.175f);
    EXPECT_FLOAT_EQ(AZorvBackdrop::ForestVolumeAt(-750.f), 0.001f);
    EXPECT_FLOAT_EQ(AZorvBackdrop::ForestVolumeAt(-5000.f), 0.001f);
}

#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/World/World.h"

TEST(ZorvBackdrop, CulledLayersFadeFromTheirStartDistanceToTheirEnd)
{
    UWorld* World = UWorld::CreateWorld(nullptr, FName("BackdropFadeTest"));
    World->BeginPlay();
    AZorvBackdrop* Backdrop = World->SpawnActor<AZorvBackdrop>();
    ASSERT_NE(Backdrop, nullptr);
    UStaticMesh* Mesh = NewObject<UStaticMesh>();
    struct FCase
    {
        int32 Start, End;
        float FadeStart, FadeEnd, MaxDraw;
    };
    // Grass thins out over its band; boulders, culled from 0, stop at 900 m without thinning
    // from the camera; pines are never culled.
    for (const FCase& C : {FCase{3200, 5200, 3200.f, 5200.f, 5200.f}, FCase{0, 90000, 0.f, 0.f, 90000.f}, FCase{0, 0, 0.f, 0.f, 0.f}})
    {
        const UInstancedStaticMeshComponent* Layer = Backdrop->AddInstancedLayer(Mesh, C.Start, C.End, false);
        ASSERT_NE(Layer, nullptr);
        EXPECT_FLOAT_EQ(Layer->GetDistanceFade().StartCm, C.FadeStart) << C.Start << ".." << C.End;
        EXPECT_FLOAT_EQ(Layer->GetDistanceFade().EndCm, C.FadeEnd) << C.Start << ".." << C.End;
        EXPECT_FLOAT_EQ(Layer->CachedMaxDrawDistance, C.MaxDraw) << C.Start << ".." << C.End;
    }
    World->EndWorld(EEndPlayReason::Quit, true);
}

#include "Zorvane/Site/ZorvBackdropScatter.h"

TEST(ZorvBackdropScatter, PowerLineHasThirtyNineSpansOfThreeSaggingCables)
{
    const FZorvBackdropLand Land = MakeLand();
    TArray<FTransform> Poles, Cables;
    ZorvBackdropScatter::PlacePowerLine(Land, true, Poles, Cables);
    ASSERT_EQ(Poles.size(), 40u);
    EXPECT_EQ(Cables.size(), size_t(39 * 3 * 6));
    // Every 35 m westward from 9 m beyond the site's west edge, 6.5 m beside the track.
    EXPECT_NEAR(Poles[0].GetTranslation().X, -6400.0 - 900.0, 1e-3);
    EXPECT_NEAR(Poles[1].GetTranslation().X, -6400.0 - 4400.0, 1e-3);
    EXPECT_NEAR(Poles[0].GetTranslation().Y, Land.TrackCenterY(-7300.f) + 650.0, 1e-2);
    // The cables are 2.5 cm thick and sag: the middle piece of a span hangs below its ends.
    EXPECT_DOUBLE_EQ(Cables[0].GetScale3D().X, 0.025);
    EXPECT_LT(Cables[2].GetTranslation().Z, Cables[0].GetTranslation().Z + 1.0);
    TArray<FTransform> NoCables;
    Poles.clear();
    ZorvBackdropScatter::PlacePowerLine(Land, false, Poles, NoCables);
    EXPECT_TRUE(NoCables.empty());
    EXPECT_EQ(Poles.size(), 40u);
}

TEST(ZorvBackdropScatter, SameSeedSamePines)
{
    const FZorvBackdropLand Land = MakeLand();
    auto Place = [&](int32 Seed)
    {
        FRandomStream Stream = ZorvBackdropScatter::MakeStreamA(Seed);
        TArray<TArray<FTransform>> Layers(3);
        ZorvBackdropScatter::PlacePines(Land, Stream, Layers);
        uint32 Crc = 0;
        size_t Count = 0;
        for (const TArray<FTransform>& Layer : Layers)
        {
            Crc = ZorvBackdropScatter::HashInstances(Layer, Crc);
            Count += Layer.size();
            for (const FTransform& Tree : Layer)
            {
                EXPECT_FALSE(ZorvBackdropScatter::IsInRiverClearing(Land, float(Tree.GetTranslation().X), float(Tree.GetTranslation().Y)));
            }
        }
        return std::make_pair(Crc, Count);
    };
    const auto A = Place(42);
    EXPECT_EQ(A, Place(42));
    EXPECT_NE(A.first, Place(43).first);
    EXPECT_GT(A.second, 0u);
    EXPECT_LE(A.second, 9000u);
    // Without pine meshes the stream is untouched.
    FRandomStream Untouched = ZorvBackdropScatter::MakeStreamA(42);
    TArray<TArray<FTransform>> None;
    ZorvBackdropScatter::PlacePines(Land, Untouched, None);
    FRandomStream Fresh = ZorvBackdropScatter::MakeStreamA(42);
    EXPECT_EQ(Untouched.FRand(), Fresh.FRand());
}
