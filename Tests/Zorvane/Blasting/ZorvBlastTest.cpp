#include "ZorvBlastTestSite.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/PointLightComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/LightUnits.h"
#include "Engine/World/EngineUtils.h"
#include "Zorvane/Blasting/ZorvBlast.h"
#include "Zorvane/Blasting/ZorvBlastFX.h"
#include "Zorvane/Blasting/ZorvBlastRequest.h"
#include "Zorvane/Blasting/ZorvExplosive.h"
#include "Zorvane/Blasting/ZorvFuseSparkComponent.h"
#include "Zorvane/Items/ZorvSiteFinds.h"
#include "Zorvane/Scaffold/ZorvScaffold.h"
#include "Zorvane/Scaffold/ZorvScaffoldPiece.h"
#include "ZorvTerrain/Public/ZorvOp.h"
#include "ZorvTerrain/Public/ZorvOpResult.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
FZorvBlastRequest RequestAt(const UZorvToolDef* Tool, const FVector& Location, const FVector& Normal = FVector(0, 0, 1), float Yaw = 0.f)
{
    FZorvBlastRequest Request;
    Request.Tool = Tool;
    Request.Location = Location;
    Request.Normal = Normal;
    Request.Yaw = Yaw;
    return Request;
}

// The effect of a stick gone off in the air 20 m up, Seconds later; null without one.
AZorvBlastFX* StickInTheAir(FZorvBlastTestSite& S, float Seconds)
{
    ZorvBlast::Detonate(S.Site.World, RequestAt(FZorvBlastTestSite::MakeCharge("Dynamite", 100.f), FVector(0, 0, 2000)));
    S.Run(Seconds);
    TActorIterator<AZorvBlastFX> It(S.Site.World);
    return It ? *It : nullptr;
}
} // namespace

TEST(ZorvBlast, ChargeKindsAndTheRadiusTable)
{
    struct FCase
    {
        EZorvToolClass Class;
        const char* UseEffect;
        float Brush;
        EZorvChargeKind Kind;
        float Radius;
    };
    const FCase Cases[] = {
        {EZorvToolClass::Explosive, "Dynamite", 60.f, EZorvChargeKind::Dynamite, 120.f},
        {EZorvToolClass::Explosive, "dynamite", 100.f, EZorvChargeKind::Dynamite, 150.f},
        {EZorvToolClass::Explosive, "Shaped", 300.f, EZorvChargeKind::Shaped, 170.f},
        {EZorvToolClass::Explosive, "ROUND", 10.f, EZorvChargeKind::Round, 250.f},
        {EZorvToolClass::Explosive, "Flare", 140.f, EZorvChargeKind::None, 140.f},
        {EZorvToolClass::Drill, "Dynamite", 40.f, EZorvChargeKind::None, 100.f},
    };
    for (const FCase& C : Cases)
    {
        UZorvToolDef* Tool = FZorvBlastTestSite::MakeCharge(C.UseEffect, C.Brush);
        Tool->ToolClass = C.Class;
        EXPECT_EQ(ZorvBlast::ChargeKindOfTool(Tool), C.Kind) << C.UseEffect;
        EXPECT_FLOAT_EQ(ZorvBlast::ChargeRadius(Tool), C.Radius) << C.UseEffect;
    }
    EXPECT_EQ(ZorvBlast::ChargeKindOfTool(nullptr), EZorvChargeKind::None);
    EXPECT_FLOAT_EQ(ZorvBlast::ChargeRadius(nullptr), 100.f);
}

TEST(ZorvBlast, AChargeIsDueWhenItsFuseEndsOrTheBoxFiresIt)
{
    struct FCase
    {
        bool bLit;
        double FuseEndsAt;
        double FireAt;
        double Now;
        bool bDue;
    };
    const FCase Cases[] = {
        {true, 10.0, 0.0, 9.99, false}, {true, 10.0, 0.0, 10.0, true}, {false, 10.0, 0.0, 11.0, false},
        {false, 0.0, 20.0, 19.9, false}, {false, 0.0, 20.0, 20.0, true}, {false, 0.0, 0.0, 1e9, false},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(ZorvBlast::IsDue(C.bLit, C.FuseEndsAt, C.FireAt, C.Now), C.bDue) << C.Now;
    }
}

TEST(ZorvBlast, BlastOpsTakeTheirShapeFromTheChargeKind)
{
    // The terrain stands 1000 cm east of the world origin: every centre is stored in its frame.
    FZorvBlastTestSite S(FVector(1000, 0, 0));
    const FVector L(1200, 300, -40);
    struct FCase
    {
        const char* Name;
        UZorvToolDef* Tool;
        FVector Normal;
        float Yaw;
        EZorvOpShape Shape;
        float Radius;
        uint8 Noise;
        uint8 YawByte;
        FVector Centre;
        FVector Half;
    };
    const FCase Cases[] = {
        {"stick", FZorvBlastTestSite::MakeCharge("Dynamite", 100.f), FVector(0, 0, 1), 0.f, EZorvOpShape::Sphere, 100.f, 12, 0,
         FVector(200, 300, -40), FVector(0, 0, 0)},
        {"small stick", FZorvBlastTestSite::MakeCharge("Dynamite", 20.f), FVector(0, 0, 1), 0.f, EZorvOpShape::Sphere, 30.f, 7, 0,
         FVector(200, 300, -40), FVector(0, 0, 0)},
        {"shaped floor", FZorvBlastTestSite::MakeCharge("Shaped", 0.f), FVector(0, 0, 2), 90.f, EZorvOpShape::Box, 30.f, 3, 64,
         FVector(200, 300, -80), FVector(100, 100, 60)},
        {"shaped ceiling", FZorvBlastTestSite::MakeCharge("Shaped", 0.f, 120.f, 60.f), FVector(0, 0, -1), 0.f, EZorvOpShape::Box, 30.f, 3, 0,
         FVector(200, 300, -20), FVector(60, 60, 40)},
        {"round", FZorvBlastTestSite::MakeCharge("Round", 0.f), FVector(0, 0, 1), 359.9f, EZorvOpShape::Box, 30.f, 2, 0,
         FVector(200, 300, -127.5), FVector(150, 150, 112.5)},
        {"round turned", FZorvBlastTestSite::MakeCharge("Round", 0.f), FVector(0, 0, 1), 45.f, EZorvOpShape::Box, 30.f, 2, 32,
         FVector(200, 300, -127.5), FVector(150, 150, 112.5)},
    };
    for (const FCase& C : Cases)
    {
        FZorvOp Op;
        ASSERT_TRUE(AZorvExplosive::MakeBlastOp(RequestAt(C.Tool, L, C.Normal, C.Yaw), S.Terrain, nullptr, Op)) << C.Name;
        EXPECT_EQ(Op.Shape, C.Shape) << C.Name;
        EXPECT_FLOAT_EQ(Op.Radius, C.Radius) << C.Name;
        EXPECT_EQ(Op.NoiseCm, C.Noise) << C.Name;
        EXPECT_EQ(Op.Yaw, C.YawByte) << C.Name;
        EXPECT_NEAR(FVector::Dist(Op.Center, C.Centre), 0.0, 1e-6) << C.Name;
        EXPECT_NEAR(FVector::Dist(Op.HalfExtents, C.Half), 0.0, 1e-6) << C.Name;
        EXPECT_EQ(Op.Mode, EZorvOpMode::Subtract);
        EXPECT_FLOAT_EQ(Op.Strength, 400.f);
        EXPECT_EQ(Op.ToolClass, uint8(EZorvToolClass::Explosive));
    }

    // On a wall facing west the notch is turned to the wall (the request's yaw is not used), runs
    // from 15 cm in front of the face to the depth into it, and stands on the ground below.
    UZorvToolDef* Shaped = FZorvBlastTestSite::MakeCharge("Shaped", 0.f);
    Shaped->ClassAffinity[EZorvMaterialClass::Rock] = 1.254f;
    Shaped->Tier = 300;
    FZorvOp Wall;
    ASSERT_TRUE(AZorvExplosive::MakeBlastOp(RequestAt(Shaped, FVector(1000, 0, 60), FVector(-1, 0, 0), 33.f), S.Terrain, S.Site.World, Wall));
    EXPECT_EQ(Wall.Yaw, 128);
    EXPECT_NEAR(FVector::Dist(Wall.HalfExtents, FVector(57.5, 100, 100)), 0.0, 1e-6);
    EXPECT_NEAR(Wall.Center.X, 42.5, 1e-6);
    EXPECT_NEAR(Wall.Center.Z, 101.0, 1.0); // the ground at 0, found by the trace, plus 1 cm and half the width
    EXPECT_EQ(Wall.AffinityQ[2], 125);
    EXPECT_EQ(Wall.AffinityQ[0], 100);
    EXPECT_EQ(Wall.Tier, 255);

    FZorvOp Untouched;
    EXPECT_FALSE(AZorvExplosive::MakeBlastOp(RequestAt(nullptr, L), S.Terrain, nullptr, Untouched));
    EXPECT_FALSE(AZorvExplosive::MakeBlastOp(RequestAt(Shaped, L), nullptr, nullptr, Untouched));
}

TEST(ZorvBlast, AnAnchoredScaffoldKeepsItsGroundAndNothingIsPaidForIt)
{
    FZorvBlastTestSite S;
    UZorvToolDef* Stick = FZorvBlastTestSite::MakeCharge("Dynamite", 100.f);
    FZorvScafFrame Frame;
    Frame.Origin = FVector(190, 0, 0);
    AZorvScaffoldPiece* Jack = S.Site.World->SpawnActorDeferred<AZorvScaffoldPiece>(AZorvScaffoldPiece::StaticClass(), FTransform(Frame.Origin));
    Jack->StructureId = 1;
    Jack->Frame = Frame;
    Jack->Type = EZorvScafPiece::BaseJack;
    Jack->Cell = FIntVector(0, 0, 0);
    Jack->Bolts.assign(size_t(ZorvScaffold::GetPieceDef(EZorvScafPiece::BaseJack).BoltCount), 3);
    Jack->FinishSpawning(FTransform(Frame.Origin));
    ASSERT_TRUE(Jack->AreAllBoltsTight());

    EXPECT_EQ(ZorvBlast::Detonate(S.Site.World, RequestAt(Stick, FVector(150, 0, 0))), 0.0);
    EXPECT_TRUE(S.AppliedOps.empty());
    EXPECT_FLOAT_EQ(S.Site.GS->TotalExcavatedM3, 0.f);

    // Away from the jack the same stick breaks ground and the company is credited with it.
    const double Litres = ZorvBlast::Detonate(S.Site.World, RequestAt(Stick, FVector(-600, 0, 0)));
    EXPECT_GT(Litres, 100.0);
    EXPECT_EQ(S.AppliedOps.size(), 1u);
    EXPECT_NEAR(S.Site.GS->TotalExcavatedM3, Litres / 1000.0, 1e-4);
}

TEST(ZorvBlast, EverySinkingRoundFiredCountsOnTheSite)
{
    FZorvBlastTestSite S;
    UZorvToolDef* Round = FZorvBlastTestSite::MakeCharge("Round");
    ASSERT_GT(ZorvBlast::Detonate(S.Site.World, RequestAt(Round, FVector(0, 0, -10))), 0.05);
    ASSERT_GT(ZorvBlast::Detonate(S.Site.World, RequestAt(Round, FVector(1000, 0, -10))), 0.05);
    int32 Fired = 0;
    // Names keep the spelling they were first made with, whatever case: "fired.sinkinground2"
    // made anywhere earlier is the same unlock, so the prefix is matched ignoring case.
    for (const FName& Key : S.Site.GS->Unlocks)
    {
        Fired += Str::StartsWith(Key.ToString(), "Fired.SinkingRound", ESearchCase::IgnoreCase) ? 1 : 0;
    }
    EXPECT_EQ(Fired, 2);
    EXPECT_TRUE(S.Site.GS->IsUnlocked(FName("Fired.SinkingRound1")));
    EXPECT_TRUE(S.Site.GS->IsUnlocked(FName("Fired.SinkingRound2")));
    EXPECT_TRUE(S.Site.GS->IsUnlocked(FName("First.SinkingRound")));
    ASSERT_EQ(S.Site.Messages.size(), 2u);
    EXPECT_EQ(S.Site.Messages[1].rfind("SINKING ROUND #2 fired: ", 0), 0u) << S.Site.Messages[1];
}

TEST(ZorvBlast, ARoundsHolesRunAsASerpentineAcrossItsFootprint)
{
    TArray<FVector> Holes;
    ZorvBlast::RoundHolePositions(FVector(0, 0, 7), 0.f, FVector2D(-150, -150), FVector2D(150, 150), Holes);
    ASSERT_EQ(Holes.size(), 9u);
    const FVector Expected[] = {{-100, -100, 7}, {-100, 0, 7}, {-100, 100, 7}, {0, 100, 7}, {0, 0, 7},
                                {0, -100, 7},    {100, -100, 7}, {100, 0, 7},  {100, 100, 7}};
    for (int32 I = 0; I < 9; ++I)
    {
        EXPECT_NEAR(FVector::Dist(Holes[I], Expected[I]), 0.0, 1e-3) << I;
    }
}

TEST(ZorvBlastFX, TheViewShakesByDistanceAndTheFlashFades)
{
    struct FCase
    {
        double Distance;
        bool bBroke;
        float Shake;
    };
    for (const FCase& C : {FCase{2000.0, false, 0.4f}, FCase{2000.0, true, 0.16f}, FCase{3000.0, false, 0.f}, FCase{0.0, false, 1.2f}})
    {
        EXPECT_NEAR(AZorvBlastFX::ShakeFor(C.Distance, C.bBroke), C.Shake, 1e-5) << C.Distance;
    }
    // Lumens: 1.2 million at a stick's brightest, held 0.06 s, then fading on the square.
    EXPECT_FLOAT_EQ(AZorvBlastFX::FlashIntensity(150.f, 0.f), 1.2e6f);
    EXPECT_FLOAT_EQ(AZorvBlastFX::FlashIntensity(60.f, 0.26f), 0.6f * 0.25f * 1.2e6f);
    EXPECT_FLOAT_EQ(AZorvBlastFX::FlashIntensity(500.f, 0.05f), 2.f * 1.2e6f);
    EXPECT_FLOAT_EQ(AZorvBlastFX::FlashIntensity(500.f, 0.46f), 0.f);
}

// The flash is a physical light: at its brightest it lights the ground 2 m from a stick with a
// fifth of the midday sun's light (2.1 scene units, about 130 klx), which warms the pit's
// colours without burning them white, and 1 m off still less than the sun itself.
TEST(ZorvBlastFX, TheFlashLightsTheGroundRoundItWithLessThanTheSunsLight)
{
    FZorvBlastTestSite S;
    const AZorvBlastFX* Effect = StickInTheAir(S, 0.05f);
    ASSERT_NE(Effect, nullptr);
    const UPointLightComponent* Flash = Effect->Flash.Get();
    ASSERT_NE(Flash, nullptr);
    EXPECT_EQ(Flash->IntensityUnits, ELightUnits::Lumens);
    EXPECT_FLOAT_EQ(Flash->AttenuationRadius, 1200.f);
    const float Sun = 2.1f;
    const float AtOne = LightUnits::SceneLightAtOneMetre(Flash->Intensity, Flash->IntensityUnits, false, 0.f);
    // 1.2e6 lm shining all round is 95 500 cd: 23 900 lx at 2 m, windowed by (1 - (2/12)^4)^2.
    const float Lux2 = 1.2e6f / (4.f * UE_PI) / 4.f * std::pow(1.f - std::pow(200.f / 1200.f, 4.f), 2.f);
    const float At2 = LightUnits::SceneLightAt(AtOne, 200.f, Flash->AttenuationRadius);
    EXPECT_NEAR(At2, Lux2 / LightUnits::LuxPerSceneUnit, 0.01f * Lux2 / LightUnits::LuxPerSceneUnit);
    EXPECT_GT(At2, 0.1f * Sun);
    EXPECT_LT(At2, 0.25f * Sun);
    EXPECT_LT(LightUnits::SceneLightAt(AtOne, 100.f, Flash->AttenuationRadius), Sun);
}

// The first frames read as an explosion: a fireball of warm billows that swells out with the
// bang, cools from its rim in and is gone by 0.6 s, and smoke in the ground's colour that comes
// out of it, billows up and thins out to nothing by the end of the effect's 2.5 s.
TEST(ZorvBlastFX, AFireballSwellsAndCoolsAndItsSmokeBillowsUpAndThinsOut)
{
    TArray<FZorvBlastPuffSeed> Fire, Smoke;
    AZorvBlastFX::MakeSeeds(FVector(120, -40, 7), Fire, Smoke);
    ASSERT_EQ(Fire.size(), size_t(AZorvBlastFX::NumFire));
    ASSERT_EQ(Smoke.size(), size_t(AZorvBlastFX::NumSmoke));
    const float R = 150.f;
    const FLinearColor Dust(0.4f, 0.3f, 0.2f, 1.f);
    const FZorvBlastPuff Heart = AZorvBlastFX::FirePuffAt(Fire[0], R, 0.05f);
    EXPECT_GT(Heart.RadiusCm, 0.3f * R);
    EXPECT_GT(Heart.Strength, 1.f); // it glows brighter than white shows
    EXPECT_GE(Heart.Colour.R, Heart.Colour.G);
    EXPECT_GT(Heart.Colour.G, Heart.Colour.B);
    const FZorvBlastPuff Later = AZorvBlastFX::FirePuffAt(Fire[0], R, 0.3f);
    EXPECT_LT(Later.Strength, 0.25f * Heart.Strength);
    EXPECT_LT(Later.Colour.G / Later.Colour.R, Heart.Colour.G / Heart.Colour.R); // redder as it cools
    for (const FZorvBlastPuffSeed& Seed : Fire)
    {
        const FZorvBlastPuff Early = AZorvBlastFX::FirePuffAt(Seed, R, 0.05f);
        EXPECT_GT(Early.RadiusCm, 0.15f * R);
        EXPECT_LT(Early.Offset.Size(), 1.2 * R); // one ball, not scattered blobs
        EXPECT_GT(Early.Offset.Z, 0.0);
        EXPECT_LE(AZorvBlastFX::FirePuffAt(Seed, R, 0.05f).Strength, Heart.Strength + 1e-4f); // the heart is the hottest
        EXPECT_FLOAT_EQ(AZorvBlastFX::FirePuffAt(Seed, R, AZorvBlastFX::FireSeconds).RadiusCm, 0.f);
    }
    for (const FZorvBlastPuffSeed& Seed : Smoke)
    {
        EXPECT_FLOAT_EQ(AZorvBlastFX::SmokePuffAt(Seed, R, 0.02f, Dust).Strength, 0.f); // not out yet
        const FZorvBlastPuff Billow = AZorvBlastFX::SmokePuffAt(Seed, R, 0.8f, Dust);
        EXPECT_GT(Billow.Strength, 0.2f);
        EXPECT_LT(Billow.Strength, 0.42f);
        EXPECT_GT(Billow.RadiusCm, 0.25f * R);
        EXPECT_GT(Billow.Offset.Z, 0.2 * R);
        // The ground's dust half and half with the blast's grey smoke.
        EXPECT_NEAR(Billow.Colour.G / Billow.Colour.R, (0.5f * Dust.G + 0.15f) / (0.5f * Dust.R + 0.16f), 1e-4f);
        EXPECT_LT(AZorvBlastFX::SmokePuffAt(Seed, R, 2.0f, Dust).Strength, 0.1f * Billow.Strength + 0.05f);
        EXPECT_FLOAT_EQ(AZorvBlastFX::SmokePuffAt(Seed, R, 2.5f, Dust).Strength, 0.f);
    }
}

// An eye opened to the dark (exposed for EV100 4, ten stops under the sunlit day's 14) is shown
// the fire as the day's eye is and the flash at most five stops brighter than the day's eye
// sees it; a day's eye, or a darker one, is shown the physical flash.
TEST(ZorvBlastFX, AnEyeOpenedToTheDarkIsShownTheBlastAsTheDaysEyeIs)
{
    struct FCase
    {
        float EV100;
        float Gain;
        float Flash;
    };
    for (const FCase& C : {FCase{14.f, 1.f, 1.2e6f}, FCase{16.f, 1.f, 1.2e6f}, FCase{12.f, 4.f, 1.2e6f}, FCase{9.f, 32.f, 1.2e6f},
                           FCase{4.f, 1024.f, 1.2e6f * 32.f / 1024.f}, FCase{-2.f, 65536.f, 1.2e6f * 32.f / 65536.f}})
    {
        EXPECT_FLOAT_EQ(AZorvBlastFX::EyeGain(C.EV100), C.Gain) << C.EV100;
        EXPECT_FLOAT_EQ(AZorvBlastFX::FlashForEye(1.2e6f, C.EV100), C.Flash) << C.EV100;
    }
}

// A blast's effect draws its fire and smoke as billows of the game's own mesh and materials.
TEST(ZorvBlastFX, TheFireAndSmokeAreDrawnAsTheGamesOwnBillows)
{
    FZorvBlastTestSite S;
    AZorvBlastFX* Effect = StickInTheAir(S, 0.25f);
    ASSERT_NE(Effect, nullptr);
    for (const UInstancedStaticMeshComponent* Billows : {Effect->Fire.Get(), Effect->Smoke.Get()})
    {
        ASSERT_NE(Billows, nullptr);
        ASSERT_NE(Billows->GetStaticMesh(), nullptr);
        EXPECT_EQ(Billows->GetStaticMesh()->GetName(), "SM_BlastPuff");
        ASSERT_NE(Billows->GetMaterial(0), nullptr);
    }
    EXPECT_EQ(Effect->Fire->GetMaterial(0)->GetName(), "M_BlastFire");
    EXPECT_EQ(Effect->Smoke->GetMaterial(0)->GetName(), "M_BlastSmoke");
    EXPECT_EQ(Effect->Fire->GetShownInstanceCount(), AZorvBlastFX::NumFire);
    EXPECT_EQ(Effect->Smoke->GetShownInstanceCount(), AZorvBlastFX::NumSmoke);
    S.Run(0.5f);
    EXPECT_EQ(Effect->Fire->GetShownInstanceCount(), 0);
    EXPECT_EQ(Effect->Smoke->GetShownInstanceCount(), AZorvBlastFX::NumSmoke);
}

TEST(ZorvBlastFX, EveryBlastLeavesItsEffectWithTheGroundsDust)
{
    FZorvBlastTestSite S;
    UZorvToolDef* Stick = FZorvBlastTestSite::MakeCharge("Dynamite", 100.f);
    ZorvBlast::Detonate(S.Site.World, RequestAt(Stick, FVector(0, 0, 2000))); // in the air
    ZorvBlast::Detonate(S.Site.World, RequestAt(Stick, FVector(0, 0, 0)));
    TArray<AZorvBlastFX*> Effects;
    for (TActorIterator<AZorvBlastFX> It(S.Site.World); It; ++It)
    {
        Effects.push_back(*It);
    }
    ASSERT_EQ(Effects.size(), 2u);
    EXPECT_FALSE(Effects[0]->bTerrainBoom);
    EXPECT_TRUE(Effects[1]->bTerrainBoom);
    EXPECT_FLOAT_EQ(Effects[0]->Size, 150.f);
    EXPECT_FLOAT_EQ(Effects[0]->DustColor.R, 0.35f);
    S.Run(2.6f);
    EXPECT_FALSE(TActorIterator<AZorvBlastFX>(S.Site.World)); // gone after 2.5 s
}

TEST(ZorvFuseSpark, APutOutFuseStopsTickingOnceItsLastSparkHasDied)
{
    FZorvBlastTestSite S;
    AZorvExplosive* Charge = ZorvBlast::SpawnCharge(S.Site.World, FZorvBlastTestSite::MakeCharge("Dynamite"), FTransform(FVector(0, 0, 10)),
                                                    true, FVector(0, 0, 1), FVector::ZeroVector, nullptr);
    Charge->Light(ZorvBlast::ServerSeconds(S.Site.World) + 60.0, nullptr);
    S.Run(0.3f);
    UZorvFuseSparkComponent* Spark = Charge->Spark.Get();
    ASSERT_TRUE(Spark->bBuilt);
    EXPECT_EQ(Spark->Sparks.size(), 6u);
    EXPECT_FALSE(Spark->Particles.empty());
    EXPECT_TRUE(Spark->IsComponentTickEnabled());
    Spark->SetLit(false);
    S.Run(0.35f); // the longest spark lives 0.3 s
    EXPECT_TRUE(Spark->Particles.empty());
    EXPECT_FALSE(Spark->IsComponentTickEnabled());
}

TEST(ZorvBlast, ARoundInTheOpenTurnsWithTheViewAndSpansWhatNoWallLimits)
{
    // No walls: the nearest quarter turn, on the byte grid of terrain edits.
    EXPECT_FLOAT_EQ(ZorvBlast::RoundYaw(nullptr, FVector::ZeroVector, 44.f), 0.f);
    EXPECT_FLOAT_EQ(ZorvBlast::RoundYaw(nullptr, FVector::ZeroVector, 46.f), 90.f);
    EXPECT_FLOAT_EQ(ZorvBlast::RoundYaw(nullptr, FVector::ZeroVector, -100.f), 270.f);
    FVector2D Min;
    FVector2D Max;
    ZorvBlast::MeasureRoundFootprint(nullptr, FVector::ZeroVector, 0.f, Min, Max);
    EXPECT_EQ(Min, FVector2D(-250, -250));
    EXPECT_EQ(Max, FVector2D(250, 250));
}

TEST(ZorvBlast, TheFuseTipIsTheMeshsFuseSocketElseTheEndOfItsLength)
{
    const UStaticMesh* Stick = Cast<UStaticMesh>(FSoftObjectPath("/Game/Zorvane/Art/Props/SM_DynamiteStick.SM_DynamiteStick").TryLoad());
    const UStaticMesh* Bundle = Cast<UStaticMesh>(FSoftObjectPath("/Game/Zorvane/Art/Props/SM_DynamiteBundle.SM_DynamiteBundle").TryLoad());
    const UStaticMesh* Cube = ZorvBlast::LoadBasicShape("Cube");
    ASSERT_TRUE(Stick && Bundle && Cube);
    EXPECT_EQ(ZorvBlast::GetFuseOffset(Stick), FVector(16, 0, 0));
    EXPECT_EQ(ZorvBlast::GetFuseOffset(Bundle), FVector(17, 0, 2.9));
    EXPECT_NEAR(FVector::Dist(ZorvBlast::GetFuseOffset(Cube), FVector(50, 0, 0)), 0.0, 1e-3);
    EXPECT_EQ(ZorvBlast::GetFuseOffset(nullptr), FVector(12, 0, 0));
}

namespace
{
/// Ground that writes down every spill of dug material it is asked for, and lets nothing down.
class AZorvSpillTestTerrain : public AZorvTerrainActor, public IZorvSiteFinds
{
    ZCLASS(AZorvSpillTestTerrain, AZorvTerrainActor, Zorvane)
public:
    struct FSpill
    {
        double Litres = 0.0;
        double MaterialLitres = 0.0;
        FVector Point;
    };
    TArray<FSpill> Spills;
    UZorvResourceDef* FindNearestNode(const FVector&, float, FVector&, bool&) const override { return nullptr; }
    void GatherNodesNear(const FVector&, float, TArray<TPair<UZorvResourceDef*, FVector>>&) const override {}
    void GatherGasPocketsNear(const FVector&, float, TArray<FVector>&) const override {}
    bool PryNodeOut(const FVector&) override { return false; }
    bool IsNodeMeshComponent(const UObject*) const override { return false; }
    void SpillDugMaterial(const FZorvOpResult& Result, const FVector& Point, bool, bool) override
    {
        double ByMaterial = 0.0;
        for (const auto& [Material, Litres] : Result.LitresByMaterial)
        {
            ByMaterial += Litres;
        }
        Spills.push_back({Result.TotalLitres, ByMaterial, Point});
    }
};
} // namespace
ZCLASS_IMPL(AZorvSpillTestTerrain)

TEST(ZorvBlast, EachDustPointLetsDownItsShareOfTheBrokenGroundAQuarterSecondLater)
{
    struct FCase
    {
        const char* Name;
        UZorvToolDef* Tool;
        /// A stick's three points round its centre; a round's nine holes over its 3 m square.
        size_t Points;
    };
    const FCase Cases[] = {
        {"stick", FZorvBlastTestSite::MakeCharge("Dynamite", 100.f), 3},
        {"round", FZorvBlastTestSite::MakeCharge("Round", 0.f), 9},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        FZorvBlastTestSite S(FVector::ZeroVector, 0, AZorvSpillTestTerrain::StaticClass());
        AZorvSpillTestTerrain* Ground = Cast<AZorvSpillTestTerrain>(S.Terrain);
        ASSERT_NE(Ground, nullptr);
        double Broken = 0.0;
        S.Terrain->OnOpAppliedDelegate.AddLambda([&Broken](const FZorvOp&, const FZorvOpResult& Result) {
            for (const auto& [Material, Litres] : Result.LitresByMaterial)
            {
                Broken += Litres;
            }
        });
        const double Litres = ZorvBlast::Detonate(S.Site.World, RequestAt(C.Tool, FVector(0, 0, -10)));
        ASSERT_GT(Litres, 100.0);
        ASSERT_GT(Broken, 100.0);
        S.Run(0.2f);
        EXPECT_TRUE(Ground->Spills.empty()) << "the dust has not come down yet";
        S.Run(0.1f);
        ASSERT_EQ(Ground->Spills.size(), C.Points);
        double Spilled = 0.0;
        for (const AZorvSpillTestTerrain::FSpill& Spill : Ground->Spills)
        {
            EXPECT_NEAR(Spill.Litres, Litres / double(C.Points), 1e-6 * Litres);
            EXPECT_NEAR(Spill.MaterialLitres, Broken / double(C.Points), 1e-6 * Broken);
            Spilled += Spill.MaterialLitres;
        }
        EXPECT_NEAR(Spilled, Broken, 1e-6 * Broken) << "all the broken ground comes down, once";
        S.Run(1.f);
        EXPECT_EQ(Ground->Spills.size(), C.Points);
    }
}

TEST(ZorvBlast, ALooseChargeInsideTheGroundIsLiftedOutAndAPlacedOneStaysWhereItWasPut)
{
    FZorvBlastTestSite S;
    UZorvToolDef* Stick = FZorvBlastTestSite::MakeCharge("Dynamite", 100.f);
    struct FCase
    {
        const char* Name;
        bool bPlaced;
        FVector At;
    };
    const FCase Cases[] = {
        {"loose, 40 cm down", false, FVector(0, 0, -40)},
        {"loose, 2 m down", false, FVector(600, 0, -200)},
        {"placed, 40 cm down", true, FVector(-600, 0, -40)},
        {"placed on the surface", true, FVector(0, 600, 2)},
    };
    TArray<AZorvExplosive*> Charges;
    for (const FCase& C : Cases)
    {
        Charges.push_back(ZorvBlast::SpawnCharge(S.Site.World, Stick, FTransform(C.At), C.bPlaced, FVector(0, 0, 1), FVector::ZeroVector, nullptr));
        ASSERT_NE(Charges.back(), nullptr) << C.Name;
    }
    S.Run(1.f);
    for (size_t I = 0; I < Charges.size(); ++I)
    {
        const FCase& C = Cases[I];
        SCOPED_TRACE(C.Name);
        const FVector Now = Charges[I]->GetActorLocation();
        if (C.bPlaced)
        {
            EXPECT_NEAR(FVector::Dist(Now, C.At), 0.0, 1e-6) << Now.ToString();
        }
        else
        {
            // Put back on the surface above where it lay, then at rest on it.
            EXPECT_NEAR(Now.Z, 0.0, 15.0) << Now.ToString();
            EXPECT_NEAR(FVector::Dist2D(Now, C.At), 0.0, 15.0) << Now.ToString();
            EXPECT_FALSE(S.Terrain->IsSolidAt(Now + FVector(0, 0, 12)));
        }
    }
}
