// The collector bot and the drone on a host's site: which pile they pick, the panel's actions,
// the drone's own figures at every task choice, and a bot saved while loaded.

#include "ZorvProcessingTestSite.h"

#include "Zorvane/Core/ZorvTestGroundSlab.h"

#include "Engine/World/EngineUtils.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Building/ZorvSellHopper.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Processing/ZorvCollectorBot.h"
#include "Zorvane/Processing/ZorvDrone.h"
#include "Zorvane/Save/ZorvSaveTestSupport.h"
#include "Zorvane/Save/ZorvSiteGather.h"
#include "Zorvane/Save/ZorvSiteRestore.h"
#include "Zorvane/Save/ZorvSiteTestSite.h"

#include <gtest/gtest.h>

// A hold that takes any loose material: where the bots of these tests unload.
class AZorvBotTestHold : public AActor, public IZorvBulkContainer
{
    ZCLASS(AZorvBotTestHold, AActor, Zorvane)
public:
    AZorvBotTestHold() { RootComponent = CreateDefaultSubobject<USceneComponent>("Root"); }
    float Litres = 0.f;
    bool CanAcceptBulk(UZorvResourceDef* Resource) const override { return Resource != nullptr; }
    // Takes the whole amount and reports it as taken, so a bot that unloads here is left with
    // nothing. There is no upper limit, and litres of different materials go into one total.
    float AddBulk(UZorvResourceDef*, float InLitres, IZorvWorker*) override
    {
        Litres += InLitres;
        return InLitres;
    }
};
ZCLASS_IMPL(AZorvBotTestHold)

namespace
{
struct FBotSite : FZorvProcessingTestSite
{
    // Members are built in the order they are declared, so the materials are made as Soil, Clay,
    // Sand, Gear, Coal. The panel test pages its filter through that order; swapping two of the
    // bulk ones breaks it.
    UZorvResourceDef* Soil = Resource("Soil", "Soil", EZorvResourceCategory::Common, EZorvResourceForm::Bulk);
    UZorvResourceDef* Clay = Resource("Clay", "Clay", EZorvResourceCategory::Common, EZorvResourceForm::Bulk);
    UZorvResourceDef* Sand = Resource("Sand", "Sand", EZorvResourceCategory::Common, EZorvResourceForm::Bulk);
    UZorvResourceDef* Gear = Resource("Gear", "Gear", EZorvResourceCategory::Common, EZorvResourceForm::Discrete);
    UZorvResourceDef* Coal = Resource("Coal", "Coal", EZorvResourceCategory::Common, EZorvResourceForm::Bulk);

    AZorvPileActor* Pile(UZorvResourceDef* Of, float Litres, const FVector& At)
    {
        AZorvPileActor* P = Spawn<AZorvPileActor>(At);
        P->Resource = Of;
        P->Litres = Litres;
        return P;
    }
};
} // namespace

TEST(ZorvCollectorBot, APileIsChosenByTheLoadTheFilterTheRadiusAndItsSize)
{
    const struct
    {
        const char* Name;
        const char* Carry;  // carried material, "" for none
        const char* Filter; // "" for any
        // A key into Piles below. "none" is not a key there, so the lookup gives end() and the
        // test expects a null pile.
        const char* Expected;
    } Cases[] = {
        {"empty bot takes the nearest", "", "", "sand near"},
        {"clay on board passes the nearer sand", "Clay", "", "clay far"},
        {"coal filter ignores the rest", "", "Coal", "coal far"},
        {"soil on board finds no soil in reach", "Soil", "", "none"},
    };
    for (const auto& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        FBotSite S;
        AZorvCollectorBot* Bot = S.Spawn<AZorvCollectorBot>(FVector::ZeroVector);
        ASSERT_EQ(Bot->HomeLocation, FVector::ZeroVector);
        const TMap<FString, AZorvPileActor*> Piles = {
            {"sand near", S.Pile(S.Sand, 30.f, FVector(300, 0, 0))},
            {"clay far", S.Pile(S.Clay, 30.f, FVector(0, 800, 0))},
            {"coal far", S.Pile(S.Coal, 30.f, FVector(-900, 0, 0))},
        };
        S.Pile(S.Soil, 0.5f, FVector(100, 0, 0));     // too small to bother with
        S.Pile(S.Soil, 30.f, FVector(1600, 0, 0));    // outside the Mk1 work area of 15 m
        S.Pile(S.Clay, 30.f, FVector(-1000, 1300, 0)); // 16.4 m from home, though nearer the bot's path
        // No time is stepped here, so the figures are worked out by this call before FindPile
        // needs the radius. With soil aboard, the 0.5 L pile at 1 m is too small and the other
        // lies 16 m out, past the 15 m, so nothing is found.
        Bot->RefreshFigures();
        ASSERT_FLOAT_EQ(Bot->WorkRadiusCm, 1500.f);
        Bot->CarryResource = *C.Carry ? S.Site.Registry->FindResource(FName(C.Carry)) : nullptr;
        Bot->CarryLitres = *C.Carry ? 10.f : 0.f;
        Bot->FilterResource = *C.Filter ? S.Site.Registry->FindResource(FName(C.Filter)) : nullptr;
        const AActor* Found = Bot->FindPile();
        const auto Expected = Piles.find(C.Expected);
        EXPECT_EQ(Found, Expected == Piles.end() ? nullptr : Expected->second);
    }
}

TEST(ZorvCollectorBot, ABotDrivesAndADroneFliesAPileIntoTheHold)
{
    for (const bool bDrone : {false, true})
    {
        SCOPED_TRACE(bDrone ? "drone" : "collector bot");
        FBotSite S;
        // Lowered by half its thickness, the slab has its top face at Z = 0, where the bot starts.
        S.Spawn<AZorvTestGroundSlab>(FVector(0, 0, -AZorvTestGroundSlab::HalfThicknessCm));
        AZorvCollectorBot* Bot = bDrone ? S.Spawn<AZorvDrone>(FVector::ZeroVector) : S.Spawn<AZorvCollectorBot>(FVector::ZeroVector);
        S.Pile(S.Clay, 30.f, FVector(500, 200, 10));
        // A drone never hauls back to within 6 m of home: the hold stands 8 m out.
        AZorvBotTestHold* Hold = S.Spawn<AZorvBotTestHold>(FVector(-800, 0, 0));
        double Highest = 0.0;
        // At most 800 frames of 0.05 s, 40 s in all; the loop ends early once the hold has all but
        // the last 0.1 L.
        for (int32 Frame = 0; Frame < 40 * 20 && Hold->Litres < 29.9f; ++Frame)
        {
            S.Run(0.05f);
            Highest = std::max(Highest, Bot->GetActorLocation().Z);
        }
        EXPECT_NEAR(Hold->Litres, 30.f, 0.1f) << Bot->StatusText;
        S.Run(0.5f);
        EXPECT_FLOAT_EQ(Bot->CarryLitres, 0.f);
        EXPECT_EQ(Bot->CarryResource.Get(), nullptr);
        EXPECT_EQ(Bot->StatusText, "Idle - no loose material inside work area");
        // The ground bot keeps to the slab; the drone went up to its cruising height.
        EXPECT_EQ(Highest > 400.0, bDrone) << Highest;
    }
}

TEST(ZorvCollectorBot, AHopperAtTenMetresWinsOverAHoldAtNineAndAHalf)
{
    const struct
    {
        double HopperCm, HoldCm;
        bool bHopperWins;
    } Cases[] = {{1000.0, 950.0, true}, {1000.0, 880.0, false}, {2700.0, 500.0, false}};
    for (const auto& C : Cases)
    {
        FBotSite S;
        AZorvCollectorBot* Bot = S.Spawn<AZorvCollectorBot>(FVector::ZeroVector);
        Bot->CarryResource = S.Soil;
        Bot->CarryLitres = 40.f;
        AZorvSellHopper* Hopper = S.Spawn<AZorvSellHopper>(FVector(C.HopperCm, 0, 0));
        AZorvBotTestHold* Hold = S.Spawn<AZorvBotTestHold>(FVector(0, -C.HoldCm, 0));
        // 0.8 x 100 m² against 90.25 m² and 77.4 m²; a hopper beyond the 26 m reach never counts.
        EXPECT_EQ(Bot->FindUnloadTarget(), C.bHopperWins ? static_cast<AActor*>(Hopper) : static_cast<AActor*>(Hold)) << C.HopperCm << " " << C.HoldCm;
    }
}

TEST(ZorvCollectorBot, ThePanelsActionsStepTheRadiusAndPageTheFilterRound)
{
    FBotSite S;
    AZorvCollectorBot* Bot = S.Spawn<AZorvCollectorBot>(FVector::ZeroVector);
    // The list: any material, then Soil, Clay, Sand, Coal (the discrete gear is no choice).
    const struct
    {
        // Action 0 narrows the radius by a quarter of the full one and 1 widens it; 2 pages the
        // filter forward and 3 back. The fourth row stays at 0.25, the smallest scale. Paging back
        // from any material wraps to Coal, and forward from Coal wraps to any. Action 4 comes
        // without a worker and changes nothing.
        uint8 Action;
        float RadiusScale;
        const char* Filter;
    } Steps[] = {
        {0, 0.75f, ""}, {0, 0.5f, ""}, {0, 0.25f, ""}, {0, 0.25f, ""}, {1, 0.5f, ""},     {2, 0.5f, "Soil"},
        {2, 0.5f, "Clay"}, {3, 0.5f, "Soil"}, {3, 0.5f, ""}, {3, 0.5f, "Coal"}, {2, 0.5f, ""}, {4, 0.5f, ""},
    };
    // One bot takes all the steps, so a row starts from what the row before it left.
    for (const auto& Step : Steps)
    {
        Bot->HandleConfig(Step.Action, nullptr);
        EXPECT_FLOAT_EQ(Bot->RadiusScale, Step.RadiusScale) << int32(Step.Action);
        const FString Filter = Bot->FilterResource ? Bot->FilterResource->ResourceId.ToString() : FString();
        EXPECT_EQ(Filter, Step.Filter) << int32(Step.Action);
    }
    EXPECT_FLOAT_EQ(Bot->WorkRadiusCm, 750.f) << "half of Mk1's 15 m after the last choice";
    EXPECT_EQ(Bot->HomeLocation, FVector::ZeroVector) << "work around here needs a worker";
    // Players' calls come in a burst of eight, then eight a second.
    int32 Taken = 0;
    for (int32 I = 0; I < 20; ++I)
    {
        Taken += Bot->TakeConfigCall();
    }
    EXPECT_EQ(Taken, 8);
    // Two seconds would earn sixteen calls, but no more than eight can be saved up, so the total
    // goes from 8 to 16 and not to 24.
    S.Run(2.f);
    for (int32 I = 0; I < 20; ++I)
    {
        Taken += Bot->TakeConfigCall();
    }
    EXPECT_EQ(Taken, 16);
}

TEST(ZorvCollectorBot, TheDroneKeepsItsOwnCapacityAndRadiusThroughEveryTaskChoice)
{
    FBotSite S;
    AZorvDrone* Drone = S.Spawn<AZorvDrone>(FVector::ZeroVector);
    // 20 m from home: inside the drone's 25 m, outside a Mk1 bot's 15 m.
    AZorvPileActor* Far = S.Pile(S.Soil, 30.f, FVector(2000, 0, 0));
    // The figures are checked after every choice because a bot's own values slipping in for a
    // single frame would otherwise go unseen. In these 2 s the drone covers at most 1040 cm at 520
    // cm/s, so it has not reached the pile 2000 cm away and FindPile can still return it.
    for (int32 Frame = 0; Frame < 40; ++Frame)
    {
        Drone->ChooseTask();
        S.Run(0.05f);
        ASSERT_FLOAT_EQ(Drone->CapacityLitres, 60.f) << Frame;
        ASSERT_FLOAT_EQ(Drone->WorkRadiusCm, 2500.f) << Frame;
        ASSERT_FLOAT_EQ(Drone->SpeedCmPerSec, 520.f) << Frame;
    }
    EXPECT_EQ(Drone->FindPile(), Far);
    EXPECT_FLOAT_EQ(Drone->UnloadReachCm, 4500.f);
    EXPECT_TRUE(Drone->bSkipBinsNearHome);
    S.Site.GS->GrantUnlock(FName("Upgrade.Bot1"));
    S.Site.GS->GrantUnlock(FName("Upgrade.Bot2"));
    // With both unlocks granted, this choice brings the drone to level 3. The level 3 bot in the
    // save test holds 88 L, so 60 here shows that the drone does not take on the bot's capacity
    // with the level.
    Drone->ChooseTask();
    EXPECT_EQ(Drone->Level, 3);
    EXPECT_FLOAT_EQ(Drone->CapacityLitres, 60.f) << "the Mk names the level; the drone's hold is its own";
}

namespace
{
// Adds nothing to its base but a name: TEST_F names the suite after the fixture class.
class ZorvCollectorBotSaveTest : public FZorvSaveFolderTest
{
};
} // namespace

TEST_F(ZorvCollectorBotSaveTest, ABotSavedWhileLoadedComesBackLoaded)
{
    {
        // The first site lives in this block and is gone before the second is built, so what the
        // restored bot knows has to come through the save slot.
        FZorvSaveTestSite Site(false);
        Site.World->BeginPlay();
        UZorvToolDef* Kit = Site.AddTool("CollectorBot");
        UZorvResourceDef* Clay = Site.AddResource("Clay");
        AZorvCollectorBot* Bot = Site.World->SpawnActor<AZorvCollectorBot>(nullptr, FVector(100, 200, 0), FRotator());
        Bot->SourceTool = Kit;
        Bot->RadiusScale = 0.5f;
        Bot->FilterResource = Clay;
        // Home differs from the bot's position, so a restore that simply took the spawn place as
        // home would fail the check below.
        Bot->HomeLocation = FVector(-300, 40, 5);
        Bot->CarryResource = Clay;
        Bot->CarryLitres = 52.5f;
        Bot->Level = 3;
        Bot->SetState(EZorvBotState::ToUnload, "Hauling to unload point");
        FZorvSaveTestFields Fields;
        ASSERT_TRUE(ZorvSiteGather::SaveSite(Site.World, Site.GS, TestSlot("bot"), Fields.Get(), false, false));
    }
    FZorvSaveTestSite Fresh(false);
    Fresh.AddTool("CollectorBot");
    // A new definition object in the fresh site: the checks below compare with this pointer, so
    // the saved material has to be resolved to it.
    UZorvResourceDef* Clay = Fresh.AddResource("Clay");
    Fresh.World->BeginPlay();
    FZorvSaveTestFields Fields;
    ASSERT_TRUE(ZorvSiteRestore::Restore(Fresh.World, Fresh.GS, Fresh.Registry, TestSlot("bot"), Fields.Get()));
    // Without this count the loop below would pass with no bot at all.
    ASSERT_EQ(Fresh.Count<AZorvCollectorBot>(), 1);
    for (AZorvCollectorBot* Bot : TActorRange<AZorvCollectorBot>(Fresh.World))
    {
        EXPECT_EQ(Bot->CarryResource.Get(), Clay);
        EXPECT_FLOAT_EQ(Bot->CarryLitres, 52.5f);
        EXPECT_EQ(Bot->State, EZorvBotState::ToUnload);
        EXPECT_EQ(Bot->Level, 3);
        // Not set before the save: the 88 L come with level 3 during the restore.
        EXPECT_FLOAT_EQ(Bot->CapacityLitres, 88.f);
        EXPECT_FLOAT_EQ(Bot->RadiusScale, 0.5f);
        EXPECT_EQ(Bot->FilterResource.Get(), Clay);
        EXPECT_EQ(Bot->HomeLocation, FVector(-300, 40, 5));
        EXPECT_FALSE(Bot->CanPickUp(nullptr)) << "a loaded bot is not picked up";
    }
}
