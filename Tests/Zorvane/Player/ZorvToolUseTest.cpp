/*
 * Drives the worker's tools on a small listen-host site and checks what they do to the ground, the
 * sack, the held item and the worker's messages. FDigSite builds the world, and its Hold, Stroke
 * and Run give the usual course of a test: put a tool in the active slot, use it, then tick the
 * world so that intervals and swings pass. Ops that the terrain applies are gathered in
 * AppliedOps, so an unchanged count means that no op reached the ground. Small test actors, such
 * as a barrow, a bin and a pile, keep count of the litres they take or give.
 */
#include "../../ZorvTerrain/ZorvGroundFixtures.h"
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Items/ZorvItemTestContent.h"

#include "Engine/Image/ImageUtils.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/Render/RenderSettings.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvGeoMaterial.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Items/ZorvSiteFinds.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Player/ZorvWorkerFixtures.h"
#include "Zorvane/Scaffold/ZorvScaffoldPiece.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <gtest/gtest.h>

namespace
{
/// Something placed that puts itself on the worker's fixture list while it plays.
class AZorvTestFixture : public AActor
{
    ZCLASS(AZorvTestFixture, AActor, Zorvane)
public:
    AZorvTestFixture() { RootComponent = CreateDefaultSubobject<USceneComponent>("Root"); }
    void BeginPlay() override
    {
        // Joins the list after the base class has begun play and leaves it before the base class
        // ends play, so the actor is listed just for its playing time.
        AActor::BeginPlay();
        ZorvWorkerFixtures::Add(this);
    }
    void EndPlay(EEndPlayReason Reason) override
    {
        ZorvWorkerFixtures::Remove(this);
        AActor::EndPlay(Reason);
    }
};

/// A barrow standing beside the worker that takes whatever a tool gives it.
class AZorvTestBarrow : public AZorvTestFixture, public IZorvPushable
{
    ZCLASS(AZorvTestBarrow, AZorvTestFixture, Zorvane)
public:
    bool IsPushedBy(const AActor*) const override { return false; }
    // Returns 0, meaning that nothing is left over, so a tool has no rest to drop elsewhere.
    // Resource and point are ignored; the litres simply add up.
    float TakeFromTool(AActor*, UZorvResourceDef*, float Litres, const FVector&) override
    {
        Taken += Litres;
        return 0.f;
    }
    float Taken = 0.f;
};
/// Ground that knows its finds: the nodes and gas pockets a test puts in.
class AZorvTestFindsTerrain : public AZorvTerrainActor, public IZorvSiteFinds
{
    ZCLASS(AZorvTestFindsTerrain, AZorvTerrainActor, Zorvane)
public:
    TArray<TPair<UZorvResourceDef*, FVector>> Nodes;
    TArray<FVector> Gas;
    UZorvResourceDef* FindNearestNode(const FVector&, float, FVector&, bool&) const override { return nullptr; }
    // A node exactly at Radius counts here, while a gas pocket at that distance does not. Results
    // are appended to Out, which is not cleared first.
    void GatherNodesNear(const FVector& Point, float Radius, TArray<TPair<UZorvResourceDef*, FVector>>& Out) const override
    {
        for (const auto& N : Nodes)
        {
            if (FVector::Dist(N.second, Point) <= Radius)
            {
                Out.push_back(N);
            }
        }
    }
    void GatherGasPocketsNear(const FVector& Point, float Radius, TArray<FVector>& Out) const override
    {
        for (const FVector& G : Gas)
        {
            if (FVector::Dist(G, Point) < Radius)
            {
                Out.push_back(G);
            }
        }
    }
    bool PryNodeOut(const FVector&) override { return false; }
    bool IsNodeMeshComponent(const UObject*) const override { return false; }
    // Records where finds would come out instead of spilling anything. SpillPoints gets one entry
    // per call, but bRolledFinds holds just the last call's flag.
    void SpillDugMaterial(const FZorvOpResult&, const FVector& Point, bool bRollFinds, bool) override
    {
        SpillPoints.push_back(Point);
        bRolledFinds = bRollFinds;
    }
    TArray<FVector> SpillPoints;
    bool bRolledFinds = false;
};
} // namespace
ZCLASS_IMPL(AZorvTestFixture)
ZCLASS_IMPL(AZorvTestBarrow)
ZCLASS_IMPL(AZorvTestFindsTerrain)

namespace
{
/// A worker standing on flat ground (surface at height 0) of a listen host's site whose every
/// ground material digs into soil.
struct FDigSite
{
    // Built first and destroyed last, since the members below refer to things in its world. The
    // raw pointers don't own their actors.
    FZorvTestSite Site{NM_ListenServer};
    FZorvItemTestContent Items;
    AZorvTerrainActor* Terrain = nullptr;
    AZorvPlayerController* PC = nullptr;
    AZorvCharacter* Worker = nullptr;
    TArray<FZorvOp> AppliedOps;

    explicit FDigSite(bool bRock = false, bool bWithFinds = false)
    {
        // Six materials are registered, the first as Topsoil and the rest as Ground. They share
        // the name Dirt, the soil resource and a swell of 1.25, so 100 L of loose soil is 80 L in
        // the ground.
        for (int32 I = 0; I < 6; ++I)
        {
            UZorvGeoMaterial* Geo = NewObject<UZorvGeoMaterial>(Site.Registry);
            Geo->MaterialId = FName(I == 0 ? "Topsoil" : "Ground");
            Geo->DisplayName = FText::FromString("Dirt");
            Geo->BulkResource = Items.Soil;
            Geo->SwellFactor = 1.25f;
            Site.Registry->GeoMaterials.push_back(Geo);
        }
        // Spawning is deferred because Config and Palette have to be set before FinishSpawning
        // completes the ground. Code that casts Terrain to AZorvTestFindsTerrain must have passed
        // bWithFinds.
        Terrain = bWithFinds ? Site.World->SpawnActorDeferred<AZorvTestFindsTerrain>(nullptr, FTransform::Identity)
                             : Site.World->SpawnActorDeferred<AZorvTerrainActor>(nullptr, FTransform::Identity);
        Terrain->Config = ZorvGroundFixtures::MakeFlatTestConfig(bRock);
        Terrain->Palette = ZorvGroundFixtures::MakeTestPalette();
        Terrain->FinishSpawning(FTransform::Identity);
        // The lambda keeps the address of this object, so an FDigSite has to stay where it was
        // built: ops would not reach the AppliedOps of a copy.
        Terrain->OnOpAppliedDelegate.AddLambda([this](const FZorvOp& Op, const FZorvOpResult&) { AppliedOps.push_back(Op); });
        AZorvPlayerState* Ann = Site.AddPlayer("Ann");
        PC = Site.World->SpawnActor<AZorvPlayerController>();
        PC->SetIsLocalPlayerController(true);
        Ann->SetOwner(PC);
        PC->SetPlayerState(Ann);
        Worker = Site.World->SpawnActor<AZorvCharacter>(nullptr, FVector(0, 0, 93), FRotator());
        PC->Possess(Worker);
        Site.World->BeginPlay();
        Run(0.5f);
    }
    void Run(float Seconds, float Step = 0.05f)
    {
        // Ticks in whole steps. The 1e-4 slack keeps float error from adding a step: 0.5 s is 10
        // ticks of 0.05 s. A time between steps is rounded up, so 0.53 s runs 11 ticks, or 0.55 s.
        for (float Done = 0.f; Done < Seconds - 1e-4f; Done += Step)
        {
            Site.World->Tick(LEVELTICK_All, Step);
        }
    }
    void Hold(UZorvToolDef* Tool)
    {
        // Puts a new item made from the tool into the active slot in place of what was there, so
        // wear and charge don't carry over from an earlier Hold.
        Worker->Inventory->SetSlot(Worker->Inventory->ActiveSlot, FZorvItemInstance::MakeTool(Tool));
    }
    void GiveSack(int32 Upgrades)
    {
        // Adds to the unlocks already there; clear them first for a lower count. The names
        // alternate, so GiveSack(3) adds "Upgrade.Sack", "upgrade.sack.big" and "Upgrade.Sack"
        // again.
        for (int32 I = 0; I < Upgrades; ++I)
        {
            Site.GS->Unlocks.push_back(FName(I % 2 ? "upgrade.sack.big" : "Upgrade.Sack"));
        }
    }
    /// A stroke at the ground 80 cm ahead of the worker's feet.
    void Stroke()
    {
        // The view starts at the server's own camera, so it is not replaced on the way. The second
        // of ticks afterwards lets the use interval pass before the next stroke.
        const FVector Camera = Worker->GetServerCameraLocation();
        Worker->ServerPrimary(Camera, (FVector(80, 0, 0) - Camera).GetSafeNormal());
        Run(1.0f);
    }
    int32 PileCount() const
    {
        int32 N = 0;
        for (TActorIterator<AZorvPileActor> It(Site.World); It; ++It)
        {
            N += IsValid(*It) ? 1 : 0;
        }
        return N;
    }
    TArray<FString> Messages() const
    {
        // Copies the lines in order, so back() is the latest message. That call needs at least one
        // line, which is why some tests assert first that the list isn't empty.
        TArray<FString> Out;
        for (const FZorvMessageLine& Line : Worker->Messages)
        {
            Out.push_back(Line.Text.ToString());
        }
        return Out;
    }
};

UZorvToolDef* MakeTool(EZorvToolClass Class, float BrushRadiusCm, float BiteWidthCm = 0.f, float BiteDepthCm = 0.f)
{
    // Bite sizes left at 0 make BuildCut fall back on its own values, as the plain shovel below
    // shows.
    UZorvToolDef* Tool = FZorvItemTestContent::MakeTool("T", "Tool", Class);
    Tool->BrushRadiusCm = BrushRadiusCm;
    Tool->BiteWidthCm = BiteWidthCm;
    Tool->BiteDepthCm = BiteDepthCm;
    return Tool;
}
} // namespace

// --- The cut ---

TEST(ZorvToolUse, AShovelCutsAFloorAWallAndACeilingByItsWidthAndDepth)
{
    const UZorvToolDef* Shovel = MakeTool(EZorvToolClass::Shovel, 25.f, 40.f, 30.f);
    // Floor: an ellipsoid of 17.25 cm each way, 17.25 cm under the impact, snapped to the grid.
    const FZorvOp Floor = AZorvCharacter::BuildCut(*Shovel, FVector(112, -30, 10), FVector(0, 0, 1), FVector(1, 0, 0), 90.0, FTransform::Identity);
    EXPECT_EQ(Floor.Shape, EZorvOpShape::Ellipsoid);
    EXPECT_TRUE(Floor.HalfExtents.Equals(FVector(17.25, 17.25, 17.25), 1e-4));
    // X and Y land on steps of 25 cm: 112 / 25 = 4.48 goes to 4, so 100, and -30 / 25 = -1.2 goes
    // to -1, so -25. Z isn't snapped; the ellipsoid's top just touches the impact at height 10.
    EXPECT_TRUE(Floor.Center.Equals(FVector(100, -25, 10 - 17.25), 1e-4)) << Floor.Center.ToString();
    EXPECT_EQ(Floor.Yaw, 64);
    EXPECT_EQ(Floor.NoiseCm, 3);
    EXPECT_EQ(Floor.Strength, 254.f);
    // Wall facing -Y: (0.75 d, w / 2, 0.55 w), pushed 0.35 d into it, turned to the normal.
    const FZorvOp Wall = AZorvCharacter::BuildCut(*Shovel, FVector(0, 50, 0), FVector(0, -1, 0), FVector(0, 1, 0), 0.0, FTransform::Identity);
    // With d = 30 and w = 40 the half extents are 0.75 x 30 = 22.5, 40 / 2 = 20 and 0.55 x 40 =
    // 22. The push is 0.35 x 30 = 10.5 along +Y, against the normal. X is the depth axis, so the
    // yaw has to carry the direction: -90 degrees is byte 256 - 64 = 192.
    EXPECT_TRUE(Wall.HalfExtents.Equals(FVector(22.5, 20, 22), 1e-4)) << Wall.HalfExtents.ToString();
    EXPECT_TRUE(Wall.Center.Equals(FVector(0, 50 + 10.5, 0), 1e-4));
    EXPECT_EQ(Wall.Yaw, 192);
    EXPECT_EQ(Wall.NoiseCm, 7);
    const FZorvOp Ceiling = AZorvCharacter::BuildCut(*Shovel, FVector(0, 0, 300), FVector(0, 0, -1), FVector(0, 0, 1), 0.0, FTransform::Identity);
    EXPECT_TRUE(Ceiling.HalfExtents.Equals(FVector(20, 20, 24), 1e-4));
    // The centre lies 6 cm above the impact, so the cut reaches 6 + 24 = 30 cm into the ceiling,
    // the shovel's bite depth.
    EXPECT_TRUE(Ceiling.Center.Equals(FVector(0, 0, 306), 1e-4));
    // No bite width: 1.4 x the brush radius; no bite depth: 20 cm.
    const UZorvToolDef* Plain = MakeTool(EZorvToolClass::Shovel, 20.f);
    const FZorvOp PlainWall = AZorvCharacter::BuildCut(*Plain, FVector(0, 0, 0), FVector(1, 0, 0), FVector(-1, 0, 0), 0.0, FTransform::Identity);
    // The width is 1.4 x 20 = 28 and the depth 20, which gives 0.75 x 20 = 15, 28 / 2 = 14 and
    // 0.55 x 28 = 15.4.
    EXPECT_TRUE(PlainWall.HalfExtents.Equals(FVector(15, 14, 15.4), 1e-4)) << PlainWall.HalfExtents.ToString();
}

TEST(ZorvToolUse, YawBytesAndAffinitiesQuantiseAsTheWireCarriesThem)
{
    // A full turn is 256 steps, so 90 degrees is 64 and -90 wraps to 192. 359.9 degrees comes to
    // 255.93, which rounds to 256 and has to wrap to 0 to fit the byte.
    EXPECT_EQ(AZorvCharacter::YawToByte(0.0), 0);
    EXPECT_EQ(AZorvCharacter::YawToByte(90.0), 64);
    EXPECT_EQ(AZorvCharacter::YawToByte(-90.0), 192);
    EXPECT_EQ(AZorvCharacter::YawToByte(359.9), 0);
    UZorvToolDef* Tool = MakeTool(EZorvToolClass::Pickaxe, 20.f);
    Tool->ClassAffinity = {{EZorvMaterialClass::Loose, 1.3f}, {EZorvMaterialClass::Rock, 0.f}, {EZorvMaterialClass::Hard, 3.f}, {EZorvMaterialClass::Soft, 0.5f}};
    uint8 Q[5];
    AZorvCharacter::QuantiseAffinity(*Tool, Q);
    // Affinities become hundredths in a fixed class order, whatever the order of the list above:
    // 1.3 is 130, while 3.0 would be 300 and is capped at 255. A class missing from the list
    // counts as 1, so the last entry is 100.
    EXPECT_EQ(Q[0], 130);
    EXPECT_EQ(Q[1], 50);
    EXPECT_EQ(Q[2], 0);
    EXPECT_EQ(Q[3], 255);
    EXPECT_EQ(Q[4], 100);
}

TEST(ZorvToolUse, GroundworkPadsFollowTheBrushRadius)
{
    // A radius of 15 still gives a compactor pad of 20 cm half width, so small brushes are raised.
    // The rake's pad is 1.1 times as long as wide, 44 to 40 and 110 to 100, and its height grows
    // far less than its radius.
    EXPECT_TRUE(AZorvCharacter::GroundworkHalfExtents(*MakeTool(EZorvToolClass::Compactor, 15.f), 15.f).Equals(FVector(20, 20, 60), 1e-4));
    EXPECT_TRUE(AZorvCharacter::GroundworkHalfExtents(*MakeTool(EZorvToolClass::Rake, 40.f), 40.f).Equals(FVector(44, 40, 35), 1e-4));
    EXPECT_TRUE(AZorvCharacter::GroundworkHalfExtents(*MakeTool(EZorvToolClass::Rake, 100.f), 100.f).Equals(FVector(110, 100, 45), 1e-4));
}

// --- The sack ---

TEST(ZorvToolUse, TheSackGrowsWithItsUpgradesAndTakesWhatFits)
{
    const float Table[][2] = {{0, 0}, {1, 150}, {2, 300}, {3, 500}, {4, 800}, {5, 1200}, {7, 1200}};
    // Past five upgrades the capacity stays at 1200 L, so seven give no more than five.
    for (const auto& Row : Table)
    {
        EXPECT_EQ(AZorvCharacter::SackCapacityFor(int32(Row[0])), Row[1]) << Row[0];
    }
    FDigSite S;
    AZorvCharacter& W = *S.Worker;
    EXPECT_EQ(W.GetSackCapacity(), 0.f);
    // AddToSack returns the litres that did not go in. With no upgrade there is no sack, and even
    // the last argument, which lets a load go over the capacity, gets nothing in: 25 comes back
    // both times.
    EXPECT_EQ(W.AddToSack(S.Items.Soil, 25.f, false), 25.f);
    EXPECT_EQ(W.AddToSack(S.Items.Soil, 25.f, true), 25.f);
    S.GiveSack(3);
    EXPECT_EQ(W.GetSackCapacity(), 500.f) << "unlocks in lower case count too";
    // GiveSack adds to the list, so the three earlier unlocks must go first to get down to one,
    // 150 L.
    S.Site.GS->Unlocks.clear();
    S.GiveSack(1);
    EXPECT_EQ(W.AddToSack(S.Items.Soil, 140.f, false), 0.f);
    // 140 L are in and 150 fit, so 10 of these 25 go in and 15 come back. The forced clay below
    // goes in whole, leaving 175 L in a 150 L sack, with one entry per resource.
    EXPECT_EQ(W.AddToSack(S.Items.Soil, 25.f, false), 15.f);
    EXPECT_EQ(W.AddToSack(S.Items.Clay, 25.f, true), 0.f);
    ASSERT_EQ(W.Sack.size(), 2u);
    EXPECT_EQ(W.Sack[0].Litres, 150.f);
    EXPECT_EQ(W.Sack[1].Litres, 25.f);
}

// --- Strokes on the host ---

TEST(ZorvToolUse, AForgedViewStartBeyond150CmIsReplacedByTheCamera)
{
    FDigSite S;
    const FVector Camera = S.Worker->GetServerCameraLocation();
    // A start within 150 cm is kept as sent. A farther one is replaced by the camera position as a
    // whole, not pulled back to the limit, so 151 cm aside gives Camera itself.
    EXPECT_TRUE(S.Worker->CheckedViewStart(Camera + FVector(0, 140, 0), "ZorvViewStart").Equals(Camera + FVector(0, 140, 0)));
    EXPECT_TRUE(S.Worker->CheckedViewStart(Camera + FVector(0, 151, 0), "ZorvViewStart").Equals(Camera));
    EXPECT_TRUE(S.Worker->CheckedViewStart(FVector(5000, 0, 400), "ZorvViewStart").Equals(Camera));
    // A stroke sent from 2 m away still digs where the worker himself looks.
    S.Hold(S.Items.Shovel);
    // The direction was worked out from the camera. If the shifted start were used, the cut would
    // land near Y = 200; from the camera it lands near 0.
    S.Worker->ServerPrimary(Camera + FVector(0, 200, 0), (FVector(80, 0, 0) - Camera).GetSafeNormal());
    ASSERT_EQ(S.AppliedOps.size(), 1u);
    EXPECT_NEAR(S.AppliedOps[0].Center.Y, 0.0, 1.0);
}

TEST(ZorvToolUse, SpoilGoesToTheSackThenABarrowThenTheRim)
{
    struct FCase
    {
        const char* Label;
        int32 SackUpgrades;
        bool bBarrow;
    };
    // Without a sack upgrade the spoil goes on to the barrow, and with no barrow either it ends in
    // piles on the rim. A fresh site per row keeps the loads apart.
    for (const FCase& Case : {FCase{"sack", 1, false}, FCase{"barrow", 0, true}, FCase{"rim", 0, false}})
    {
        SCOPED_TRACE(Case.Label);
        FDigSite S;
        S.GiveSack(Case.SackUpgrades);
        AZorvTestBarrow* Barrow = Case.bBarrow ? S.Site.World->SpawnActor<AZorvTestBarrow>(nullptr, FVector(0, 100, 50), FRotator()) : nullptr;
        S.Hold(S.Items.Shovel);
        S.Stroke();
        ASSERT_EQ(S.AppliedOps.size(), 1u);
        const float Sack = S.Worker->GetSackLitres();
        // Comparing the truth of both sides checks the yes and the no cases at once, so spoil in a
        // wrong place fails too.
        EXPECT_EQ(Sack > 1.f, Case.SackUpgrades > 0);
        EXPECT_EQ(Barrow && Barrow->Taken > 1.f, Case.bBarrow);
        EXPECT_EQ(S.PileCount() > 0, !Case.bBarrow && Case.SackUpgrades == 0);
        ASSERT_FALSE(S.Worker->Popups.empty());
        EXPECT_NE(S.Worker->Popups.back().Text.find("Soil"), FString::npos) << S.Worker->Popups.back().Text;
    }
}

TEST(ZorvToolUse, ARefusedOrFailedStrokeNeverWearsTheToolOrFillsTheSack)
{
    // The ground is made from the rock setting, too hard for a power of 10. The op still reaches
    // the terrain and is counted, but it yields nothing, so neither wear nor spoil may follow.
    FDigSite S(true);
    S.GiveSack(1);
    UZorvToolDef* Weak = MakeTool(EZorvToolClass::Shovel, 25.f);
    Weak->Power = 10.f;
    Weak->MaxDurability = 5;
    S.Hold(Weak);
    S.Stroke();
    ASSERT_EQ(S.AppliedOps.size(), 1u);
    EXPECT_EQ(S.Worker->Inventory->GetActiveItem().Durability, 5);
    EXPECT_EQ(S.Worker->GetSackLitres(), 0.f);
    ASSERT_FALSE(S.Messages().empty());
    EXPECT_EQ(S.Messages().back(), "Dirt is too hard for a Tool. You need better equipment.");
    // A full sack refuses the stroke before the ground is touched.
    S.Worker->AddToSack(S.Items.Soil, 149.6f, true);
    S.Hold(S.Items.Shovel);
    S.Stroke();
    // Still 1 from the weak shovel. With 149.6 of 150 L in the sack, the remaining 0.4 L already
    // counts as full.
    EXPECT_EQ(S.AppliedOps.size(), 1u);
    EXPECT_NE(S.Messages().back().find("Spoil sack full."), FString::npos);
}

// A stroke at ground outside the claim is refused on the host whatever the ground itself would
// allow: the site box's edge, and below the claim depth the claim's column.
TEST(ZorvToolUse, StrokesOutsideTheClaimNeverTouchTheGround)
{
    const struct
    {
        const char* What;
        TFunction<void(FZorvTerrainConfig&)> Claim;
    } Cases[] = {
        {"beyond the site box's edge at x = 37.5 cm", [](FZorvTerrainConfig& C) { C.SiteMaxVoxel.X = 2; }},
        {"below the claim depth, outside the claim column",
         [](FZorvTerrainConfig& C)
         {
             // The surface is declared at 1000 cm while the ground lies at 0. Ground more than 1 m
             // under the declared surface, below 900, has to be in the claim column, and the
             // column around voxel (40, 40) does not hold the stroke.
             C.SurfaceBaseZ = 1000.f;
             C.ClaimColumnDepthM = 1.f;
             C.ClaimCenterVoxel = FIntPoint(40, 40);
             C.ClaimColumnHalfVoxels = 2;
         }},
    };
    for (const auto& Case : Cases)
    {
        FDigSite S;
        S.GiveSack(1);
        S.Hold(S.Items.Shovel);
        const int32 Durability = S.Worker->Inventory->GetActiveItem().Durability;
        const FZorvTerrainConfig Honest = S.Terrain->Config;
        // The config is changed after the ground was made, so it is the claim and not the soil
        // that refuses the stroke. Honest puts the claim back for the second stroke, which proves
        // that tool and aim were good.
        Case.Claim(S.Terrain->Config);
        S.Stroke();
        EXPECT_TRUE(S.AppliedOps.empty()) << Case.What;
        EXPECT_EQ(S.Worker->GetSackLitres(), 0.f) << Case.What;
        EXPECT_EQ(S.Worker->Inventory->GetActiveItem().Durability, Durability) << Case.What;
        // The same stroke inside the claim digs.
        S.Terrain->Config = Honest;
        S.Stroke();
        EXPECT_EQ(S.AppliedOps.size(), 1u) << Case.What;
    }
}

// The finds of a floor stroke come out where it struck, 25 cm off the surface, even when the
// rim beside the hole stands higher and the spoil piles go up there.
TEST(ZorvToolUse, AFloorStrokesFindsComeOutAtTheStrokeNotAtTheRim)
{
    FDigSite S(false, true);
    AZorvTestFindsTerrain* Terrain = static_cast<AZorvTestFindsTerrain*>(S.Terrain);
    S.Hold(S.Items.Shovel);
    const FVector Camera = S.Worker->GetServerCameraLocation();
    // Builds the hit by hand instead of tracing for it, so that the impact point and the normal
    // are exact. Calling UsePrimaryTool directly also lets two strokes follow each other with no
    // ticks between them.
    auto StrokeAt = [&](const FVector& Impact)
    {
        FHitResult Hit;
        Hit.bBlockingHit = true;
        Hit.HitActor = S.Terrain;
        Hit.ImpactPoint = Impact;
        Hit.Location = Impact;
        Hit.ImpactNormal = FVector(0, 0, 1);
        Hit.Normal = FVector(0, 0, 1);
        Hit.TraceStart = Camera;
        Hit.TraceEnd = Impact + (Impact - Camera).GetSafeNormal() * 10.0;
        S.Worker->UsePrimaryTool(*S.Worker->Inventory->GetActiveItemPtr(), Hit);
    };
    StrokeAt(FVector(80, 0, 0));
    ASSERT_EQ(Terrain->SpillPoints.size(), 1u);
    EXPECT_TRUE(Terrain->SpillPoints[0].Equals(FVector(80, 0, 25), 1e-3));
    EXPECT_TRUE(Terrain->bRolledFinds);
    // Into the floor of that hole: the rim beside it is still at the ground's height.
    StrokeAt(FVector(80, 0, -15));
    ASSERT_EQ(Terrain->SpillPoints.size(), 2u);
    // -15 + 25 = 10. Finds lifted from the rim at height 0 would come out at 25 instead.
    EXPECT_TRUE(Terrain->SpillPoints[1].Equals(FVector(80, 0, 10), 1e-3)) << Terrain->SpillPoints[1].ToString();
}

// Putting a kit down swings the arms like any other use.
TEST(ZorvToolUse, PuttingAKitDownSwings)
{
    FDigSite S;
    // A crew member of another machine: the host plays his swing on his body.
    S.PC->SetIsLocalPlayerController(false);
    ASSERT_FALSE(S.Worker->IsLocallyControlled());
    // The kit has no tool class; its PlaceableClass is what makes the press put something down.
    UZorvToolDef* Kit = MakeTool(EZorvToolClass::None, 20.f);
    Kit->PlaceableClass = TSoftClassPtr<AActor>(AZorvPileActor::StaticClass());
    Kit->RangeCm = 400.f;
    S.Hold(Kit);
    S.Worker->SwingPhase = 0.f;
    const FVector Camera = S.Worker->GetServerCameraLocation();
    S.Worker->ServerPrimary(Camera, (FVector(150, 0, 0) - Camera).GetSafeNormal());
    // SwingPhase starts at 1 and runs down to 0, so 1 right after the call, with no tick between,
    // means that this use started a swing.
    EXPECT_FLOAT_EQ(S.Worker->SwingPhase, 1.f);
}

TEST(ZorvToolUse, StrokesWaitForTheUseInterval)
{
    FDigSite S;
    S.Hold(S.Items.Shovel);
    const FVector Camera = S.Worker->GetServerCameraLocation();
    const FVector Dir = (FVector(80, 0, 0) - Camera).GetSafeNormal();
    S.Worker->ServerPrimary(Camera, Dir);
    // Sent at the same world time as the first, so it falls inside the use interval and is
    // dropped. The count of 2 at the end shows that it wasn't saved up either.
    S.Worker->ServerPrimary(Camera, Dir);
    EXPECT_EQ(S.AppliedOps.size(), 1u);
    S.Run(0.8f * 0.6f + 0.05f);
    S.Worker->ServerPrimary(Camera, Dir);
    EXPECT_EQ(S.AppliedOps.size(), 2u);
}

TEST(ZorvToolUse, TheCompactorRefusesAPadItsWorkerStandsOnAndMessagesWaitThreeSeconds)
{
    FDigSite S;
    UZorvToolDef* Compactor = MakeTool(EZorvToolClass::Compactor, 15.f);
    Compactor->RangeCm = 400.f;
    S.Hold(Compactor);
    const FVector Camera = S.Worker->GetServerCameraLocation();
    // E = 20 cm: anyone within 1.42 x 20 + 30 = 58.4 cm of the pad stands on it.
    EXPECT_EQ(S.Worker->DoGroundwork(Camera, (FVector(55, 0, 0) - Camera).GetSafeNormal(), true), 0.f);
    EXPECT_EQ(S.Messages().back(), "Step back - you're standing on the pad.");
    EXPECT_TRUE(S.AppliedOps.empty());
    S.Worker->DoGroundwork(Camera, (FVector(61, 0, 0) - Camera).GetSafeNormal(), true);
    ASSERT_EQ(S.AppliedOps.size(), 1u);
    EXPECT_EQ(S.AppliedOps[0].Mode, EZorvOpMode::Flatten);
    EXPECT_TRUE(S.AppliedOps[0].HalfExtents.Equals(FVector(20, 20, 60), 1e-4));
    // The flat pad of level ground moves nothing: "Already level" is held back within 3 s.
    const size_t Before = S.Worker->Messages.size();
    // "first" starts the wait unless an earlier groundwork message has already done so, and
    // "second" falls inside it. "third" comes after more than 3 s. So one or two lines are added,
    // which is why the bound is not an exact count.
    S.Worker->GroundworkMessage(FText::FromString("first"));
    S.Worker->GroundworkMessage(FText::FromString("second"));
    S.Run(3.05f);
    S.Worker->GroundworkMessage(FText::FromString("third"));
    EXPECT_EQ(S.Messages().back(), "third");
    EXPECT_LE(S.Worker->Messages.size(), Before + 2);
}

// The compactor's battery goes into the thump before the ground is asked: a pad that a built
// scaffold stands on is refused with the scaffold's reason, and the charge stays spent.
TEST(ZorvToolUse, AThumpOnAScaffoldsGroundIsRefusedAndItsChargeStaysSpent)
{
    FDigSite S;
    UZorvToolDef* Compactor = MakeTool(EZorvToolClass::Compactor, 30.f);
    Compactor->RangeCm = 400.f;
    Compactor->EnergyPerUseWh = 2.f;
    Compactor->BatteryCapacityWh = 10.f;
    S.Hold(Compactor);
    // A base jack with every bolt tight, 40 cm beside the aimed spot: its footing lies under the pad.
    FZorvScafFrame Frame;
    Frame.Origin = FVector(190, 0, 0);
    // Spawned deferred, because structure, frame, type, cell and bolts have to be in place before
    // FinishSpawning. The bolt count is taken from the piece's own definition, so no bolt is left
    // without a value.
    AZorvScaffoldPiece* Jack = S.Site.World->SpawnActorDeferred<AZorvScaffoldPiece>(AZorvScaffoldPiece::StaticClass(), FTransform(Frame.Origin));
    Jack->StructureId = 1;
    Jack->Frame = Frame;
    Jack->Type = EZorvScafPiece::BaseJack;
    Jack->Cell = FIntVector(0, 0, 0);
    Jack->Bolts.assign(size_t(ZorvScaffold::GetPieceDef(EZorvScafPiece::BaseJack).BoltCount), 3);
    Jack->FinishSpawning(FTransform(Frame.Origin));
    ASSERT_TRUE(Jack->AreAllBoltsTight());
    const FVector Camera = S.Worker->GetServerCameraLocation();
    EXPECT_EQ(S.Worker->DoGroundwork(Camera, (FVector(150, 0, 0) - Camera).GetSafeNormal(), true), 0.f);
    EXPECT_TRUE(S.AppliedOps.empty());
    ASSERT_FALSE(S.Messages().empty());
    EXPECT_EQ(S.Messages().back(), "A scaffold base jack stands on this ground. Take the tower down first, or dig somewhere else.");
    // One thump costs 2 Wh of the 10 Wh battery, so 8 remain although no op was applied.
    EXPECT_FLOAT_EQ(S.Worker->Inventory->GetActiveItem().ChargeWh, 8.f);
}

// Groundwork looks only for world-static ground: shaved-off chunks lying in the aim do not stop
// the next thump or pull.
TEST(ZorvToolUse, GroundworkAimsThroughLoosePilesToTheGround)
{
    for (const EZorvToolClass Class : {EZorvToolClass::Compactor, EZorvToolClass::Rake})
    {
        FDigSite S;
        UZorvToolDef* Tool = MakeTool(Class, 30.f);
        Tool->RangeCm = 400.f;
        S.Hold(Tool);
        const FVector Camera = S.Worker->GetServerCameraLocation();
        const FVector Target(150, 0, 0);
        const FVector Dir = (Target - Camera).GetSafeNormal();
        // A 30 L pile (about 19 cm round) sitting on the line of sight, two thirds of the way out.
        AZorvPileActor* Pile = AZorvPileActor::SpawnOrTopUp(S.Site.World, S.Items.Soil, 30.f, Camera + (Target - Camera) * 0.66);
        ASSERT_NE(Pile, nullptr);
        // Remembered so that the loop below looks just at messages from this use.
        const size_t MessagesBefore = S.Worker->Messages.size();
        S.Worker->DoGroundwork(Camera, Dir, true);
        ASSERT_EQ(S.AppliedOps.size(), 1u) << int(Class);
        // If the aim stopped at the pile, the op would lie about a third of the way short of X =
        // 150.
        EXPECT_NEAR(S.AppliedOps[0].Center.X, Target.X, 3.0) << int(Class);
        for (size_t I = MessagesBefore; I < S.Worker->Messages.size(); ++I)
        {
            EXPECT_EQ(S.Worker->Messages[I].Text.ToString().find("not on that"), FString::npos);
            EXPECT_EQ(S.Worker->Messages[I].Text.ToString().find("only rake dirt"), FString::npos);
        }
    }
}

TEST(ZorvToolUse, TheRakeSmoothsAnEllipsoidWhereItAims)
{
    FDigSite S;
    UZorvToolDef* Rake = MakeTool(EZorvToolClass::Rake, 40.f);
    S.Hold(Rake);
    const FVector Camera = S.Worker->GetServerCameraLocation();
    S.Worker->ServerGroundwork(Camera, (FVector(150, 0, 0) - Camera).GetSafeNormal(), true);
    ASSERT_EQ(S.AppliedOps.size(), 1u);
    EXPECT_EQ(S.AppliedOps[0].Mode, EZorvOpMode::Smooth);
    EXPECT_EQ(S.AppliedOps[0].Shape, EZorvOpShape::Ellipsoid);
    EXPECT_TRUE(S.AppliedOps[0].HalfExtents.Equals(FVector(44, 40, 35), 1e-4));
    EXPECT_NEAR(S.AppliedOps[0].Center.X, 150.0, 2.0);
}

TEST(ZorvToolUse, BackfillPacksLooseDirtByItsSwell)
{
    FDigSite S;
    S.GiveSack(1);
    S.Worker->AddToSack(S.Items.Soil, 100.f, true);
    S.Hold(S.Items.Pick);
    const FVector Camera = S.Worker->GetServerCameraLocation();
    // DoBackfill returns loose litres, as they leave the sack, while the op's limit is in packed
    // litres: 100 / 1.25 = 80. The ground may take less than the limit, so Packed is checked by
    // bounds and against the sack.
    const float Packed = S.Worker->DoBackfill(Camera, (FVector(200, 0, 0) - Camera).GetSafeNormal());
    ASSERT_EQ(S.AppliedOps.size(), 1u);
    EXPECT_EQ(S.AppliedOps[0].Mode, EZorvOpMode::Add);
    EXPECT_FLOAT_EQ(S.AppliedOps[0].MaxLitres, 80.f) << "100 L of loose dirt packs into 80 L";
    ASSERT_GT(Packed, 0.f);
    EXPECT_NEAR(S.Worker->GetSackLitres(), 100.f - Packed, 1e-3);
    EXPECT_LE(Packed, 100.f);
}

TEST(ZorvToolUse, ABucketPoursIntoTheGroundAndItsPourPlaysOnce)
{
    FDigSite S;
    S.Worker->Inventory->SetSlot(S.Worker->Inventory->ActiveSlot, FZorvItemInstance(FZorvItemTestContent::Filled(S.Items.Bucket, S.Items.Soil, 30.f)));
    const FVector Camera = S.Worker->GetServerCameraLocation();
    S.Worker->ServerSecondary(Camera, (FVector(120, 0, 0) - Camera).GetSafeNormal());
    EXPECT_EQ(S.Worker->Inventory->GetActiveItem().Amount, 0.f);
    EXPECT_GT(S.PileCount(), 0);
    // The owner played the pour; the multicast arriving within 1.05 s does not play it again.
    AZorvCharacter& W = *S.Worker;
    ASSERT_TRUE(W.IsLocallyControlled());
    const double Started = W.PourStartedAt;
    EXPECT_TRUE(W.IsPouring());
    S.Run(0.5f);
    // 0.5 s after the owner's pour, so this multicast is taken for the same pour and the start
    // time stays. The next one comes 1.1 s after it, past 1.05 s, and starts a new pour.
    W.MulticastPour_Implementation(FVector(0, 0, 0), 3, FColor(200, 100, 50, 255));
    EXPECT_EQ(W.PourStartedAt, Started);
    S.Run(0.6f);
    W.MulticastPour_Implementation(FVector(0, 0, 0), 3, FColor(200, 100, 50, 255));
    EXPECT_GT(W.PourStartedAt, Started);
}

TEST(ZorvToolUse, ABucketHoldsFiveClodsOfSixtyLitres)
{
    EXPECT_EQ(AZorvCharacter::BucketCapacityClods(60.f), 5);
    // Even a capacity of 0 gives one clod rather than none.
    EXPECT_EQ(AZorvCharacter::BucketCapacityClods(0.f), 1);
}

// --- A working day with the tools, on camera ---

namespace
{
/// A bin of soil with a solid box: it takes soil and gives it back.
class AZorvTestBin : public AActor, public IZorvBulkContainer
{
    ZCLASS(AZorvTestBin, AActor, Zorvane)
public:
    AZorvTestBin()
    {
        // The box is the root and blocks everything, so an aim can hit the bin. Its half extents
        // of 30 make a cube of 60 cm.
        Box = CreateDefaultSubobject<UBoxComponent>("Bin");
        Box->SetBoxExtent(FVector(30, 30, 30));
        Box->SetCollisionProfileName(FName("BlockAll"));
        RootComponent = Box;
    }
    // Returns the litres taken, which is the whole load, unlike the barrow's TakeFromTool, which
    // returns what is left. The resource is overwritten without a check, so a mixed load counts as
    // the last kind.
    float AddBulk(UZorvResourceDef* R, float L, IZorvWorker*) override
    {
        Resource = R;
        Litres += L;
        return L;
    }
    float TakeBulk(UZorvResourceDef*& Out, float L, IZorvWorker*) override
    {
        // The smaller of the two keeps Litres from going below zero. Out is set even when nothing
        // is taken.
        const float Taken = std::min(L, Litres);
        Litres -= Taken;
        Out = Resource;
        return Taken;
    }
    bool CanAcceptBulk(UZorvResourceDef*) const override { return true; }
    float GetBulkLitres() const override { return Litres; }
    UZorvResourceDef* GetBulkResource() const override { return Litres > 0.f ? Resource : nullptr; }
    FText GetBulkDescription() const override { return FText::FromString("Bin"); }
    TObjectPtr<UBoxComponent> Box;
    UZorvResourceDef* Resource = nullptr;
    float Litres = 0.f;
};
} // namespace
ZCLASS_IMPL(AZorvTestBin)

TEST(ZorvToolUse, AWorkerDigsFillsAndEmptiesHisSackScoopsPoursRakesAndCompacts)
{
    FDigSite S;
    S.GiveSack(1);
    AZorvCharacter& W = *S.Worker;
    // Standing at height 30 with half extents of 30, the bin rests on the ground.
    AZorvTestBin* Bin = S.Site.World->SpawnActor<AZorvTestBin>(nullptr, FVector(40, -160, 30), FRotator());
    Bin->Resource = S.Items.Soil;
    Bin->Litres = 40.f;
    // Reads the camera anew on each call, since the view can move while the world ticks.
    auto Aim = [&](const FVector& At) { return (At - W.GetServerCameraLocation()).GetSafeNormal(); };

    // Dig a trench ahead: the spoil fills the sack.
    S.Hold(S.Items.Shovel);
    for (int32 I = 0; I < 8; ++I)
    {
        // Four spots 12 cm apart in each of two rows, going 10 cm deeper every second stroke. For
        // I = 5: X = 110 + 12 = 122, Y = -20 + 20 = 0, Z = -20.
        W.ServerPrimary(W.GetServerCameraLocation(), Aim(FVector(110.0 + 12.0 * (I % 4), -20.0 + 20.0 * (I / 4), -10.0 * (I / 2))));
        S.Run(0.6f);
    }
    EXPECT_GT(W.GetSackLitres(), 30.f);
    // Empty it into the bin, then fill it again and tip it out on the floor.
    const float InSack = W.GetSackLitres();
    W.ServerSackAction(Bin, Bin->GetActorLocation());
    EXPECT_EQ(W.GetSackLitres(), 0.f);
    EXPECT_NEAR(Bin->Litres, 40.f + InSack, 1e-3);
    for (int32 I = 0; I < 3; ++I)
    {
        W.ServerPrimary(W.GetServerCameraLocation(), Aim(FVector(130, 30, -20)));
        S.Run(0.6f);
    }
    ASSERT_GT(W.GetSackLitres(), 1.f);
    W.ServerSackAction(nullptr, FVector(70, 90, 0));
    EXPECT_EQ(W.GetSackLitres(), 0.f);
    // Tipping has left piles already, so the later pour is checked against this count, not against
    // zero.
    const int32 PilesAfterTip = S.PileCount();
    EXPECT_GT(PilesAfterTip, 0);

    // Scoop from the bin with a bucket and pour it on the ground beside the trench.
    S.Hold(S.Items.Bucket);
    W.ServerPrimary(W.GetServerCameraLocation(), Aim(Bin->GetActorLocation()));
    S.Run(1.0f);
    EXPECT_GT(W.Inventory->GetActiveItem().Amount, 0.f);
    W.ServerSecondary(W.GetServerCameraLocation(), Aim(FVector(90, 140, 0)));
    EXPECT_EQ(W.Inventory->GetActiveItem().Amount, 0.f);
    EXPECT_GT(S.PileCount(), PilesAfterTip);
    S.Run(1.2f);

    // Rake the trench's lip and thump a pad flat beside it.
    const size_t OpsBefore = S.AppliedOps.size();
    UZorvToolDef* Rake = MakeTool(EZorvToolClass::Rake, 40.f);
    S.Hold(Rake);
    W.ServerGroundwork(W.GetServerCameraLocation(), Aim(FVector(170, 0, -5)), true);
    S.Run(0.6f);
    UZorvToolDef* Compactor = MakeTool(EZorvToolClass::Compactor, 30.f);
    S.Hold(Compactor);
    W.ServerGroundwork(W.GetServerCameraLocation(), Aim(FVector(150, -90, 0)), true);
    S.Run(0.6f);
    // Asserted before the indexing below, which reads the op at OpsBefore and the one after it.
    // The modes follow the order of use, rake then compactor.
    ASSERT_EQ(S.AppliedOps.size(), OpsBefore + 2);
    EXPECT_EQ(S.AppliedOps[OpsBefore].Mode, EZorvOpMode::Smooth);
    EXPECT_EQ(S.AppliedOps[OpsBefore + 1].Mode, EZorvOpMode::Flatten);

    // The picture of it, when this machine can render offscreen (written to the test's temp
    // folder for a person to look at).
    FRenderSettings Settings;
    Settings.Mode = ERenderMode::Offscreen;
    Settings.Width = 640;
    Settings.Height = 360;
    TUniquePtr<FGameViewport> Viewport = FGameViewport::Create(Settings);
    // Create gives null where this machine can't render offscreen. By then the checks of the
    // working day are done, so the test ends here without failing.
    if (!Viewport)
    {
        return;
    }
    Viewport->bDrawHUD = false;
    Viewport->ViewOverride = FRenderCamera::FromRotation({-60, 0, 220}, -40, 0, 80);
    S.Run(0.2f);
    Viewport->Draw(S.Site.World);
    Viewport->Draw(S.Site.World);
    if (TOptional<FImage> Frame = Viewport->GetRenderer().ReadLastFrame())
    {
        const FString Path = FString(::testing::TempDir()) + "ZorvToolUse_Day.png";
        EXPECT_TRUE(FImageUtils::SavePngFile(*Frame, Path)) << Path;
    }
}

// --- The held button ---

TEST(ZorvToolUse, AHeldBucketPoursOncePerPressIntoTheBinItAims)
{
    FDigSite S;
    AZorvCharacter& W = *S.Worker;
    AZorvTestBin* Bin = S.Site.World->SpawnActor<AZorvTestBin>(nullptr, FVector(150, 0, 60), FRotator());
    W.Inventory->SetSlot(W.Inventory->ActiveSlot, FZorvItemTestContent::Filled(S.Items.Bucket, S.Items.Soil, 30.f));
    S.PC->SetControlRotation((Bin->GetActorLocation() - W.Camera->GetComponentLocation()).Rotation());
    S.Run(0.1f);
    W.OnPrimaryStarted();
    // A single tick, so the world time read after it is the time at which the pour must have
    // started.
    S.Run(0.05f);
    // The pour plays here at once, on the first frame, the press is used up and the button
    // waits out the pour.
    const double Ticked = S.Site.World->GetTimeSeconds();
    EXPECT_TRUE(W.IsPouring());
    EXPECT_NEAR(W.PourStartedAt, Ticked, 1e-6);
    EXPECT_FALSE(W.bPrimaryHeld);
    EXPECT_NEAR(W.NextPrimaryRepeatTime, Ticked + 1.05, 1e-6);
    EXPECT_NEAR(Bin->Litres, 30.f, 1e-3);
    EXPECT_EQ(W.Inventory->GetActiveItem().Amount, 0.f);
    // Still holding the button scoops nothing back.
    S.Run(1.5f);
    // 1.5 s is past the 1.05 s wait, so a button still counted as held would by now have scooped
    // soil back out of the bin.
    EXPECT_NEAR(Bin->Litres, 30.f, 1e-3);
    EXPECT_EQ(W.Inventory->GetActiveItem().Amount, 0.f);
}

TEST(ZorvToolUse, ACompactorPressNotesTheLevelOfTheGroundInView)
{
    struct FCase
    {
        const char* Name;
        FVector AimAt;
        bool bLocked;
    };
    const FCase Cases[] = {{"flat ground ahead", FVector(160, 0, 0), true}, {"the sky", FVector(160, 0, 400), false}};
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        FDigSite S;
        AZorvCharacter& W = *S.Worker;
        UZorvToolDef* Compactor = MakeTool(EZorvToolClass::Compactor, 30.f);
        Compactor->RangeCm = 400.f;
        S.Hold(Compactor);
        S.PC->SetControlRotation((C.AimAt - W.Camera->GetComponentLocation()).Rotation());
        S.Run(0.1f);
        // Far from the ground's height, so that a value near 0 later shows that the press wrote
        // it.
        W.CompactHeight = 55.f;
        W.OnPrimaryStarted();
        S.Run(0.05f);
        EXPECT_EQ(W.bCompactLockedHeight, C.bLocked);
        if (C.bLocked)
        {
            // The flat test ground's surface is at height 0.
            EXPECT_NEAR(W.CompactHeight, 0.f, 1.f);
        }
        W.OnPrimaryCompleted();
        EXPECT_FALSE(W.bCompactLockedHeight);
    }
}

namespace
{
/// A loose pile on the ground, on the worker's fixture list as piles are.
class AZorvTestPile : public AZorvTestFixture, public IZorvBulkContainer, public IZorvSpoilPile
{
    ZCLASS(AZorvTestPile, AZorvTestFixture, Zorvane)
public:
    // The pile refuses soil but gives it out. GetBulkResource names the resource even when the
    // pile is empty, where the bin above returns null.
    float AddBulk(UZorvResourceDef*, float, IZorvWorker*) override { return 0.f; }
    float TakeBulk(UZorvResourceDef*& Out, float L, IZorvWorker*) override
    {
        const float Taken = std::min(L, Litres);
        Litres -= Taken;
        Out = Resource;
        return Taken;
    }
    bool CanAcceptBulk(UZorvResourceDef*) const override { return false; }
    float GetBulkLitres() const override { return Litres; }
    UZorvResourceDef* GetBulkResource() const override { return Resource; }
    FText GetBulkDescription() const override { return FText::FromString("Pile"); }
    UZorvResourceDef* Resource = nullptr;
    float Litres = 0.f;
};
} // namespace
ZCLASS_IMPL(AZorvTestPile)

TEST(ZorvToolUse, TheFixtureListKeepsItsOrderAndTheTypedListsLeaveThePilesOut)
{
    FDigSite S;
    UWorld* World = S.Site.World;
    AZorvTestBarrow* First = World->SpawnActor<AZorvTestBarrow>(nullptr, FVector(0, 0, 10), FRotator());
    AZorvTestPile* Pile = World->SpawnActor<AZorvTestPile>(nullptr, FVector(50, 0, 10), FRotator());
    AZorvTestBarrow* Second = World->SpawnActor<AZorvTestBarrow>(nullptr, FVector(100, 0, 10), FRotator());
    AZorvTestPile* Gone = World->SpawnActor<AZorvTestPile>(nullptr, FVector(150, 0, 10), FRotator());
    Gone->Destroy();
    TArray<AActor*> Ours;
    for (AActor* Actor : ZorvWorkerFixtures::Listed(World))
    {
        // Other fixtures of the site may be listed as well, so just these four are picked out.
        // Gone is compared by address and not followed.
        if (Actor == First || Actor == Pile || Actor == Second || Actor == Gone)
        {
            Ours.push_back(Actor);
        }
    }
    EXPECT_EQ(Ours, (TArray<AActor*>{First, Pile, Second})) << "everything live, in the order it came";
    for (AActor* Actor : ZorvWorkerFixtures::ListedFixtures(World))
    {
        // A cast across to the interface, which the static type AActor doesn't reveal. Null means
        // that the fixture is no pile.
        EXPECT_EQ(dynamic_cast<IZorvSpoilPile*>(Actor), nullptr) << Actor->GetName();
    }
    EXPECT_EQ(ZorvWorkerFixtures::All<IZorvPushable>(World), (TArray<IZorvPushable*>{First, Second}));
    EXPECT_EQ(ZorvWorkerFixtures::All<IZorvSpoilPile>(World), (TArray<IZorvSpoilPile*>{Pile}));
}

TEST(ZorvToolUse, ABucketOfSixtyLitresScoopsOnePileUpTo65_88Litres)
{
    FDigSite S;
    UZorvToolDef* Bucket = FZorvItemTestContent::MakeTool("Bucket60", "Bucket", EZorvToolClass::Container, 60.f);
    EXPECT_EQ(AZorvCharacter::BucketCapacityClods(60.f), 5);
    S.Hold(Bucket);
    AZorvTestPile* Near = S.Site.World->SpawnActor<AZorvTestPile>(nullptr, FVector(100, 0, 10), FRotator());
    // About 22 cm from the other pile, so both lie close to the aimed spot and either could be
    // scooped from.
    AZorvTestPile* Next = S.Site.World->SpawnActor<AZorvTestPile>(nullptr, FVector(110, 20, 10), FRotator());
    for (AZorvTestPile* Pile : {Near, Next})
    {
        Pile->Resource = S.Items.Soil;
        Pile->Litres = 200.f;
    }
    const FVector Camera = S.Worker->GetServerCameraLocation();
    S.Worker->ServerPrimary(Camera, (FVector(100, 0, 0) - Camera).GetSafeNormal());
    const FZorvItemInstance& Held = S.Worker->Inventory->GetActiveItem();
    // A scoop may go past the nominal 60 L: 65.88 L still shows as 5 clods, the bucket's full
    // count.
    EXPECT_NEAR(Held.Amount, 65.88f, 1e-3);
    EXPECT_EQ(Held.Resource.Get(), S.Items.Soil);
    EXPECT_EQ(AZorvCharacter::ClodCount(Held.Amount), 5);
    EXPECT_NEAR(Near->Litres + Next->Litres, 400.f - 65.88f, 1e-3);
    // Together with the sum above, an untouched pile shows that the whole scoop came from the
    // other one.
    EXPECT_TRUE(Near->Litres == 200.f || Next->Litres == 200.f) << "no second pile once the bucket shows 5 clods";
}

// --- Focus and the scanner ---

TEST(ZorvToolUse, ALoadedSackOffersTheFloorWithinReachOnly)
{
    FDigSite S;
    AZorvCharacter& W = *S.Worker;
    S.GiveSack(1);
    W.AddToSack(S.Items.Soil, 24.f, true);
    const double Eye = W.Camera->GetComponentLocation().Z;
    struct FCase
    {
        double Distance;
        bool bOffered;
    };
    for (const FCase& Case : {FCase{300.0, true}, FCase{340.0, false}})
    {
        SCOPED_TRACE(Case.Distance);
        // The ground leg of a right triangle whose slant side is Distance. With an eye at 160 cm,
        // say, 300 gives sqrt(90000 - 25600) = 254 cm ahead. Reach is thus tried from the eye, not
        // from the feet.
        const double Ahead = std::sqrt(Case.Distance * Case.Distance - Eye * Eye);
        S.PC->SetControlRotation((FVector(Ahead, 0, 0) - W.Camera->GetComponentLocation()).Rotation());
        S.Run(0.1f);
        W.UpdateFocus();
        EXPECT_EQ(W.FocusMaterialName.ToString(), "Dirt");
        EXPECT_EQ(W.bDumpSpotValid, Case.bOffered);
        EXPECT_EQ(W.FocusPrompt.ToString(),
                  Case.bOffered ? "[E] Tip the spoil sack out here (2 clods)   [R] pack it into the ground" : "");
    }
}

TEST(ZorvToolUse, LookingAwayFromANodeOrAFloorTakesTheirOffersAway)
{
    FDigSite S;
    AZorvCharacter& W = *S.Worker;
    // Set by hand as if left over from an earlier look, so that the test can see UpdateFocus take
    // both offers back.
    W.bPryAvailable = true;
    W.bDumpSpotValid = true;
    S.PC->SetControlRotation(FRotator(80, 0, 0)); // the sky: the view hits nothing
    S.Run(0.1f);
    W.UpdateFocus();
    EXPECT_EQ(W.FocusDistance, 0.f);
    EXPECT_FALSE(W.bPryAvailable);
    EXPECT_FALSE(W.bDumpSpotValid);
}

TEST(ZorvToolUse, TheCompactorsPadPromptFollowsItsUpgradedWidth)
{
    FDigSite S;
    AZorvCharacter& W = *S.Worker;
    UZorvToolDef* Pad = S.Site.AddTool("Pad", "Compactor");
    Pad->ToolClass = EZorvToolClass::Compactor;
    Pad->BrushRadiusCm = 40.f;
    Pad->RangeCm = 400.f;
    // The card multiplies "Bite" by 1.5 for the Compactor family. A radius of 40 makes a pad 80 cm
    // wide, 0.8 m, and 80 x 1.5 = 120 cm makes it 1.2 m.
    S.Site.AddCard("PadWide", "Compactor", "Upgrade.PadWide", {{"Bite", 1.5f}});
    S.Hold(Pad);
    S.PC->SetControlRotation((FVector(150, 0, 0) - W.Camera->GetComponentLocation()).Rotation());
    S.Run(0.1f);
    W.UpdateFocus();
    EXPECT_EQ(W.FocusPrompt.ToString(),
              "[Hold LMB] Thump a 0.8 m pad flat at this height (+/-0 cm now). Dirt it shaves off comes out as chunks.");
    S.Site.GS->GrantUnlock("Upgrade.PadWide");
    W.UpdateFocus();
    EXPECT_EQ(W.FocusPrompt.ToString(),
              "[Hold LMB] Thump a 1.2 m pad flat at this height (+/-0 cm now). Dirt it shaves off comes out as chunks.");
}

TEST(ZorvToolUse, AScanOnGroundThatIsNotTheSitesShowsNothing)
{
    FDigSite S; // plain ground: no finds, no geology of a site
    UZorvToolDef* Scanner = MakeTool(EZorvToolClass::Scanner, 10.f);
    Scanner->Tier = 2;
    S.Hold(Scanner);
    // A mark from an earlier scan. The new scan has to clear it even though this ground gives no
    // results and no message.
    S.Worker->ScanHits.push_back({FVector::ZeroVector, "old", FLinearColor(1, 1, 1, 1)});
    const size_t MessagesBefore = S.Worker->Messages.size();
    S.Worker->RunScan(S.Worker->Inventory->GetActiveItem());
    EXPECT_TRUE(S.Worker->ScanHits.empty());
    EXPECT_EQ(S.Worker->Messages.size(), MessagesBefore);
}

TEST(ZorvToolUse, ADownedWorkmateAheadOffersATossByTheirWholeName)
{
    FDigSite S;
    AZorvCharacter& W = *S.Worker;
    AZorvCharacter* Mate = S.Site.World->SpawnActor<AZorvCharacter>(nullptr, FVector(250, 0, 93), FRotator());
    // Eight letters of three bytes each: a cut by bytes would break the last one.
    const FString Name = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE5\x90\x8D\xE5\x89\x8D\xE3\x81\xA7\xE3\x81\x99";
    Mate->SetPlayerState(S.Site.AddPlayer(Name));
    // 25 degrees above the body (cosine 0.91): the view passes over it, nothing is in focus.
    FRotator View = (Mate->GetActorLocation() - W.Camera->GetComponentLocation()).Rotation();
    View.Pitch += 25.0;
    S.PC->SetControlRotation(View);
    S.Run(0.1f);
    Mate->Knock.bDown = true; // no world step follows that could get them up again
    W.UpdateFocus();
    // Called after UpdateFocus, which works out focus and prompt afresh; the toss offer then fills
    // a prompt that nothing in view has claimed.
    W.UpdateTossTarget();
    EXPECT_EQ(W.FocusActor.Get(), nullptr);
    EXPECT_EQ(W.TossTarget.Get(), Mate);
    EXPECT_EQ(W.FocusPrompt.ToString(), "[E] Toss " + Name + " (they're down anyway)");
    S.Site.GS->SlapstickMode = EZorvSlapstickMode::Friendly;
    W.UpdateFocus();
    W.UpdateTossTarget();
    EXPECT_EQ(W.TossTarget.Get(), nullptr);
}

TEST(ZorvToolUse, AScanMarksRareFindsFirstAndAtMostFourteen)
{
    FDigSite S(false, true);
    AZorvTestFindsTerrain* Ground = static_cast<AZorvTestFindsTerrain*>(S.Terrain);
    UZorvResourceDef* Relic = FZorvItemTestContent::MakeResource("Relic", "Old Lamp", 1);
    Relic->Category = EZorvResourceCategory::Discovery;
    UZorvResourceDef* Gem = S.Items.Gem;
    Gem->Rarity = EZorvRarity::Rare;
    const FVector P = S.Worker->GetActorLocation();
    // The first three nodes are gems 500 cm ahead. The rest run from 130 to 290 cm ahead, Relic on
    // odd numbers and Clay on even ones, so plain sorting by distance would put the gems last.
    for (int32 I = 0; I < 20; ++I)
    {
        // Rare gems farther out than the common finds.
        Ground->Nodes.push_back({I < 3 ? Gem : (I % 2 ? Relic : S.Items.Clay), P + FVector(100.0 + (I < 3 ? 400.0 : 10.0 * I), 0, -100)});
    }
    // The third pocket lies 50 m down, outside the 6 m scan; the other two are about 2.5 m and 3.4
    // m from the worker.
    Ground->Gas = {P + FVector(0, 200, -150), P + FVector(0, -300, -150), P + FVector(0, 0, -5000)};
    UZorvToolDef* Scanner = MakeTool(EZorvToolClass::Scanner, 10.f);
    // The scan goes farther than the tool's 400 cm: its message speaks of 6 m, so a short range is
    // raised, while 1500 stays 1500 in the last check.
    Scanner->RangeCm = 400.f;
    Scanner->Tier = 1;
    S.Hold(Scanner);
    S.Worker->RunScan(S.Worker->Inventory->GetActiveItem());
    const TArray<FZorvScanHit>& Hits = S.Worker->ScanHits;
    ASSERT_EQ(Hits.size(), 16u); // 14 finds and the two gas pockets within 6 m
    EXPECT_EQ(Hits[0].Label, "Mineral 5m");
    EXPECT_EQ(Hits[0].Color, FLinearColor(1.0f, 0.4f, 1.0f, 1.0f));
    // The gems fill 0 to 2, so 3 and 4 are the nearest common finds, a Relic at 130 and Clay at
    // 140 cm ahead. Tier 1 tells just the kind, Object or Mineral; tier 2 below gives the name,
    // Gem.
    EXPECT_EQ(Hits[3].Color, FLinearColor(0.4f, 1.0f, 0.9f, 1.0f));
    EXPECT_EQ(Hits[3].Label, "Object 2m");
    EXPECT_EQ(Hits[4].Label, "Mineral 2m");
    // Gas marks follow the finds and don't count against the limit of 14.
    EXPECT_EQ(Hits[14].Label, "GAS 2m");
    EXPECT_EQ(S.Messages().back(), "Scan: 14 finds, 0 ore pockets, 2 gas pockets within 6 m");
    EXPECT_NEAR(S.Worker->ScanUntil - S.Worker->ScanTime, 12.0, 1e-9);

    Scanner->Tier = 2;
    S.Worker->RunScan(S.Worker->Inventory->GetActiveItem());
    EXPECT_EQ(S.Worker->ScanHits[0].Label, "Gem 5m");
    EXPECT_FLOAT_EQ(AZorvCharacter::ScanRadiusFor(1500.f), 1500.f);
}

TEST(ZorvToolUse, TheHeldPickaxeSwingsAlongItsCurveAndComesBackToRest)
{
    FDigSite S;
    AZorvCharacter& W = *S.Worker;
    UZorvToolDef* Pick = MakeTool(EZorvToolClass::Pickaxe, 20.f);
    Pick->UseInterval = 0.5f;
    S.Hold(Pick);
    W.RefreshViewModel();
    EXPECT_EQ(W.ViewModelStyle, 2);
    // 0.85 x the use interval of 0.5 s, so the swing is over before the next use.
    EXPECT_FLOAT_EQ(W.SwingTime, 0.425f);
    EXPECT_EQ(W.ViewModelOffset, FVector(52, 30, -36));
    W.SwingPhase = 1.f;
    S.Run(0.15f);
    EXPECT_GT(W.SwingPhase, 0.f);
    FVector Offset;
    FRotator Turn;
    // SwingPhase runs from 1 down to 0, while GetSwingOffset wants the progress from 0 up, hence 1
    // - SwingPhase.
    W.GetSwingOffset(1.f - W.SwingPhase, Offset, Turn);
    // The swing's offset is turned with the tool's resting tilt (pitch 25, yaw -10).
    EXPECT_TRUE(W.ViewModel->GetRelativeLocation().Equals(W.ViewModelOffset + FRotator(25, -10, 0).RotateVector(Offset), 1e-3));
    // Shows that the tool really moved; with an offset of zero the check above would pass on a
    // tool at rest.
    EXPECT_FALSE(W.ViewModel->GetRelativeLocation().Equals(W.ViewModelOffset, 0.5));
    S.Run(0.5f);
    // 0.65 s have passed in all, more than the 0.425 s of the swing, so the tool must be back on
    // its exact resting place.
    EXPECT_EQ(W.SwingPhase, 0.f);
    EXPECT_TRUE(W.ViewModel->GetRelativeLocation().Equals(W.ViewModelOffset, 1e-6));
}

TEST(ZorvToolUse, AHeldThingWithoutItsOwnMeshShowsASmallBlock)
{
    FDigSite S;
    AZorvCharacter& W = *S.Worker;
    S.Hold(MakeTool(EZorvToolClass::Shovel, 20.f)); // no held mesh of its own
    W.RefreshViewModel();
    ASSERT_NE(W.HeldThirdPerson->GetStaticMesh(), nullptr);
    EXPECT_EQ(W.HeldThirdPerson->GetStaticMesh(), W.ViewModel->GetStaticMesh());
    EXPECT_EQ(W.HeldThirdPerson->GetStaticMesh()->GetPathName(), "/Engine/BasicShapes/Cube.Cube");
    EXPECT_TRUE(W.HeldThirdPerson->GetRelativeScale3D().Equals(FVector(0.15), 1e-6));
    EXPECT_TRUE(W.ViewModel->GetRelativeScale3D().Equals(FVector(0.15), 1e-6));

    // An empty item in the slot: after the refresh the hand must be bare and not keep the block.
    W.Inventory->SetSlot(W.Inventory->ActiveSlot, FZorvItemInstance());
    W.RefreshViewModel();
    EXPECT_EQ(W.HeldThirdPerson->GetStaticMesh(), nullptr);
}

TEST(ZorvToolUse, AStrokeReachesAsFarAsTheToolsOwnRangeWhateverTheUpgrades)
{
    FDigSite S;
    UZorvToolDef* Shovel = S.Items.Shovel;
    // The card applies by family, so the shovel's family has to match its "Shovel". A "Range" of 2
    // turns 250 cm into 500.
    Shovel->Family = "Shovel";
    Shovel->RangeCm = 250.f;
    S.Site.AddCard("UpgShovelReach", "Shovel", "Upgrade.ShovelReach", {{FName("Range"), 2.f}});
    S.Site.GS->GrantUnlock("Upgrade.ShovelReach");
    ASSERT_FLOAT_EQ(S.Site.GS->GetToolRangeCm(Shovel), 500.f);
    S.Hold(Shovel);
    const FVector Camera = S.Worker->GetServerCameraLocation();
    const FVector Near(80, 0, 0);
    // 400 cm ahead lies between the shovel's own 250 and the upgraded 500, so digging there would
    // show that the stroke used the upgraded range. The asserts below confirm this for the slant
    // distance from the camera.
    const FVector Far(400, 0, 0);
    ASSERT_LT(FVector::Dist(Camera, Near), 250.0);
    ASSERT_GT(FVector::Dist(Camera, Far), 250.0);
    ASSERT_LT(FVector::Dist(Camera, Far), 500.0);
    S.Worker->ServerPrimary(Camera, (Far - Camera).GetSafeNormal());
    EXPECT_TRUE(S.AppliedOps.empty()) << "ground beyond the shovel's own 250 cm";
    S.Run(1.0f);
    S.Worker->ServerPrimary(Camera, (Near - Camera).GetSafeNormal());
    // The same shovel digs at 80 cm, so the first refusal came from the distance.
    EXPECT_EQ(S.AppliedOps.size(), 1u);
}

// An explosive without a charge kind (the old mining charge) goes off where it is aimed: the
// crater, the charge used up, and a blast of its radius that throws the workers it reaches.
TEST(ZorvToolUse, AnOldMiningChargeBlowsItsCraterAndThrowsTheWorkersItReaches)
{
    FDigSite S;
    UZorvToolDef* Charge = MakeTool(EZorvToolClass::Explosive, 150.f);
    Charge->MaxDurability = 1;
    Charge->Power = 200.f;
    FActorSpawnParameters Params;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    // 220 cm past the impact: inside twice the radius; 600 cm: beyond it.
    AZorvCharacter* Near = S.Site.World->SpawnActor<AZorvCharacter>(FVector(300, 0, 93), FRotator(), Params);
    // The stroke lands at X = 80, so Near stands 300 - 80 = 220 cm off, inside 2 x 150 = 300, and
    // Far 680 - 80 = 600.
    AZorvCharacter* Far = S.Site.World->SpawnActor<AZorvCharacter>(FVector(680, 0, 93), FRotator(), Params);
    ASSERT_TRUE(Near && Far);
    S.Run(0.2f);
    const int32 IncidentsBefore = S.Site.GS->Incidents;
    FZorvItemInstance Item = FZorvItemInstance::MakeTool(Charge);
    Item.Durability = 1;
    S.Worker->Inventory->SetSlot(S.Worker->Inventory->ActiveSlot, Item);
    S.Stroke();
    ASSERT_EQ(S.AppliedOps.size(), 1u);
    EXPECT_EQ(S.AppliedOps[0].Radius, 150.f);
    EXPECT_TRUE(S.Worker->Inventory->GetActiveItem().IsEmpty()) << "its one charge is spent";
    EXPECT_TRUE(Near->Knock.bDown);
    EXPECT_FALSE(Far->Knock.bDown);
    // Checked from below, since the charge's holder stands just 80 cm from the impact and may add
    // an incident too.
    EXPECT_GE(S.Site.GS->Incidents, IncidentsBefore + 1);
}

TEST(ZorvToolUse, ASackIsEmptiedIntoTheNearSideOfALongContainer)
{
    // Two bins with their middle 5.6 m ahead, beyond the sack's 5 m from the camera: one 6 m
    // long, whose near end is well within reach, and one 60 cm long, which is not.
    for (const double HalfLength : {300.0, 30.0})
    {
        FDigSite S;
        S.GiveSack(1);
        AZorvCharacter& W = *S.Worker;
        const FTransform At(FVector(560, 0, 60));
        AZorvTestBin* Bin = S.Site.World->SpawnActorDeferred<AZorvTestBin>(nullptr, At);
        // Set before FinishSpawning, so the box has its full length when the bin's spawning
        // completes.
        Bin->Box->SetBoxExtent(FVector(HalfLength, 30, 30));
        Bin->FinishSpawning(At);
        S.Run(0.1f);
        // The middle is the same for both bins: farther than 500 cm from the camera, but within
        // 650 cm of the body. What differs is the near end, 560 - 300 = 260 cm ahead against 560 -
        // 30 = 530.
        ASSERT_GT(FVector::Dist(Bin->GetActorLocation(), W.GetServerCameraLocation()), 500.0);
        ASSERT_LT(FVector::Dist(Bin->GetActorLocation(), W.GetActorLocation()), 650.0);
        W.AddToSack(S.Items.Soil, 40.f, true);
        W.ServerSackAction(Bin, Bin->GetActorLocation());
        const bool bReached = HalfLength > 100.0;
        // The 40 L are either all in the bin or still all in the sack, so a refusal must lose
        // nothing.
        EXPECT_FLOAT_EQ(W.GetSackLitres(), bReached ? 0.f : 40.f) << HalfLength;
        EXPECT_FLOAT_EQ(Bin->Litres, bReached ? 40.f : 0.f) << HalfLength;
    }
}
