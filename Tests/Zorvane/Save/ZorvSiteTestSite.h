#pragma once
// A test site for the site save tests: a world with a game state, shared content (a resource,
// a tool, an order) and flat ground that can be dug, and one session's save fields.

#include "Engine/World/EngineUtils.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "ZorvTerrain/ZorvGroundFixtures.h"
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSiteSession.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Building/ZorvPlaceable.h"

// One session's save state, owned by the test, with short names for its parts.
struct FZorvSaveTestFields : FZorvSiteSession
{
    FZorvSaveTestFields() { SiteName = "SITE 12 · SLATE CREEK"; }
    FZorvSaveTestFields(const FZorvSaveTestFields&) = delete;
    FZorvSaveTestFields& operator=(const FZorvSaveTestFields&) = delete;

    TMap<FString, FZorvSavedPlayer>& SavedPlayers = Crew.SavedPlayers;
    TMap<FString, FZorvSavedPlayer>& RejoinKits = Crew.RejoinKits;
    TMap<FString, int32>& DugChunks = DugChunksBySlot;

    FZorvSiteSession& Get() { return *this; }
};


// A test site with the content both sessions share and its ground.
struct FZorvSaveTestSite : FZorvTestSite
{
    UZorvResourceDef* Dirt = nullptr;
    UZorvToolDef* Shovel = nullptr;
    UZorvWorkOrderDef* Order = nullptr;
    AZorvTerrainActor* Terrain = nullptr;

    explicit FZorvSaveTestSite(bool bWithTerrain = true)
    {
        Dirt = AddResource("Dirt");
        Shovel = AddTool("Shovel");
        Order = AddOrder("Order.Dig", EZorvWorkOrderType::DeliverResource, 50.f);
        if (bWithTerrain)
        {
            Terrain = World->SpawnActor<AZorvTerrainActor>();
            Terrain->Config = ZorvGroundFixtures::MakeFlatTestConfig();
            Terrain->Palette = ZorvGroundFixtures::MakeTestPalette();
            Terrain->InitializeTerrain();
        }
    }

    void Dig(const FVector& At)
    {
        FZorvOp Op = ZorvGroundFixtures::MakeToolDigOp(At, 120.f, 200.f);
        Op.Strength = 254;
        Op.Tier = 9;
        Terrain->ApplyOpAuthority(Op);
    }

    template <typename T> int32 Count() const
    {
        int32 N = 0;
        for (T* Actor : TActorRange<T>(World))
        {
            (void)Actor;
            ++N;
        }
        return N;
    }
};
