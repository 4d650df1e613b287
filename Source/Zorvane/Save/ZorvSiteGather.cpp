#include "Zorvane/Save/ZorvSiteGather.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Object/Class.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/SceneComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvaneModule.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Data/ZorvWorkOrderDef.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Save/ZorvSaveGame.h"
#include "Zorvane/Save/ZorvSiteList.h"
#include "Zorvane/World/ZorvPileActor.h"
#include "Zorvane/World/ZorvPlaceable.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>

namespace
{
double NowMs()
{
    return FPlatformTime::Seconds() * 1000.0;
}

FTransform RootTransform(const AActor& Actor)
{
    const USceneComponent* Root = Actor.GetRootComponent();
    return Root ? Root->GetComponentTransform() : FTransform::Identity;
}

FZorvSavedItem SavedItem(const FZorvItemInstance& Item)
{
    FZorvSavedItem Saved;
    Saved.ToolId = Item.Tool ? Item.Tool->ToolId : FName();
    Saved.ResourceId = Item.Resource ? Item.Resource->ResourceId : FName();
    Saved.Amount = Item.Amount;
    Saved.Durability = Item.Durability;
    Saved.ChargeWh = Item.ChargeWh;
    return Saved;
}

// Terrain into the record; returns the dug chunk count.
int32 GatherTerrain(UWorld* World, const AZorvGameState& GS, const FString& Slot, const FZorvSiteFields& Fields, UZorvSaveGame& Record,
                    int32& OutEncoded)
{
    int32 Dug = 0;
    AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    const bool bHasVoxels = Terrain && Terrain->VoxelWorld;
    if (Terrain)
    {
        Record.TerrainSeed = Terrain->Config.Seed;
        Record.TerrainGenVersion = Terrain->Config.GeneratorVersion;
        Record.TerrainTraits = GS.SiteGen.Traits;
        if (bHasVoxels)
        {
            Terrain->SaveTerrainBlob(Record.TerrainBytes);
            Dug = Terrain->GetModifiedChunkCount();
            OutEncoded = Terrain->VoxelWorld->LastSaveEncodedRecords;
        }
    }
    else
    {
        Record.TerrainSeed = GS.SiteGen.Seed;
        Record.TerrainGenVersion = GS.SiteGen.Version;
        Record.TerrainTraits = GS.SiteGen.Traits;
    }
    if (Dug != 0)
    {
        return Dug;
    }
    // The slot's file may hold dug ground the live terrain does not show (not loaded yet, or
    // loading failed). Only ground this session knows to be this site's is carried on, so a
    // new site in an old slot of the same seed starts from natural ground.
    const auto Known = Fields.DugChunksBySlot.find(Slot);
    const bool bKnownDug = Known != Fields.DugChunksBySlot.end() && Known->second > 0;
    bool bKept = false;
    if (bKnownDug)
    {
        TArray<uint8> Blob;
        int32 Chunks = 0;
        FString FileName;
        if (ZorvSiteList::FindKeptTerrain(Slot, Record.TerrainSeed, Record.TerrainGenVersion, Blob, Chunks, FileName))
        {
            UE_LOG(LogZorvane, Warning, "SaveWorld: the terrain has no dug ground right now (%s) but slot '%s' holds %d dug chunks: keeping them (from %s).",
                   Record.TerrainBytes.empty() ? "gone" : "nothing modified", Slot.c_str(), Chunks, FileName.c_str());
            Record.TerrainBytes = std::move(Blob);
            Dug = Chunks;
            OutEncoded = 0;
            bKept = true;
        }
    }
    if (!bKept && !bHasVoxels)
    {
        UE_LOG(LogZorvane, Warning, "SaveWorld: no terrain to save for '%s', and no dug ground in the slot to keep.", Slot.c_str());
    }
    return Dug;
}

void GatherPlaceables(UWorld* World, UZorvSaveGame& Record)
{
    for (AZorvPlaceable* Placeable : TActorRange<AZorvPlaceable>(World))
    {
        if (!Placeable->SourceTool)
        {
            continue;
        }
        FZorvSavedPlaceable Saved;
        Saved.Class = FSoftClassPath(Placeable->GetClass());
        Saved.ToolId = Placeable->SourceTool->ToolId;
        Saved.Transform = RootTransform(*Placeable);
        if (const IZorvBulkContainer* Bulk = dynamic_cast<const IZorvBulkContainer*>(Placeable))
        {
            const UZorvResourceDef* Held = Bulk->GetBulkResource();
            const float Litres = Bulk->GetBulkLitres();
            if (Held && Litres > 0.f)
            {
                Saved.ContentsId = Held->ResourceId;
                Saved.ContentsLitres = Litres;
            }
        }
        Saved.Settings = Placeable->CaptureSettings();
        Record.Placeables.push_back(std::move(Saved));
    }
}

void GatherCrew(UWorld* World, const FZorvSiteFields& Fields, UZorvSaveGame& Record)
{
    TSet<FString> Written;
    for (const TObjectPtr<APlayerController>& Ptr : World->GetPlayerControllers())
    {
        APlayerController* PC = Ptr.Get();
        if (!PC || !PC->GetPlayerState() || !Fields.CapturePlayer)
        {
            continue; // not clocked in yet: nothing of theirs to keep
        }
        FZorvSavedPlayer Crew;
        Fields.CapturePlayer(PC, Crew);
        Written.insert(Crew.Name);
        Record.Players.push_back(std::move(Crew));
    }
    // Map order is not stable between runs; sort by key so two saves of one crew match.
    for (const TMap<FString, FZorvSavedPlayer>* Kept : {&Fields.RejoinKits, &Fields.SavedPlayers})
    {
        TArray<const FZorvSavedPlayer*> Sorted;
        for (const auto& [Key, Crew] : *Kept)
        {
            if (!Written.count(Key))
            {
                Sorted.push_back(&Crew);
            }
        }
        std::sort(Sorted.begin(), Sorted.end(), [](const FZorvSavedPlayer* A, const FZorvSavedPlayer* B) { return A->Name < B->Name; });
        for (const FZorvSavedPlayer* Crew : Sorted)
        {
            Written.insert(Crew->Name);
            Record.Players.push_back(*Crew);
        }
    }
}
} // namespace

namespace ZorvSiteGather
{
FZorvGatherStats Gather(UWorld* World, const AZorvGameState& GS, const FString& Slot, const FZorvSiteFields& Fields, UZorvSaveGame& Record)
{
    FZorvGatherStats Stats;
    const double Start = NowMs();
    Record.SavedAtUtc = FDateTime::UtcNow().ToIso8601();
    Record.SiteName = Fields.SiteName;
    Record.bRelaxed = GS.bRelaxed;
    Stats.DugChunks = GatherTerrain(World, GS, Slot, Fields, Record, Stats.EncodedNow);
    const double TerrainEnd = NowMs();

    Record.BalanceCents = GS.BalanceCents;
    Record.FootageRecordM = GS.FootageRecordM;
    Record.LifetimeEarningsCents = GS.LifetimeEarningsCents;
    Record.CompanyXP = GS.CompanyXP;
    Record.CompanyLevel = GS.CompanyLevel;
    Record.Day = GS.Day;
    Record.ShiftSecondsRemaining = GS.ShiftSecondsRemaining;
    Record.DeepestM = GS.DeepestM;
    Record.TotalExcavatedM3 = GS.TotalExcavatedM3;
    Record.Unlocks = GS.Unlocks;
    Record.CompletedOrders = GS.CompletedOrders;
    Record.Discoveries = GS.Discoveries;
    Record.Blackouts = GS.Blackouts;
    Record.Rockfalls = GS.Rockfalls;
    Record.PiecesBuilt = GS.PiecesBuilt;
    Record.Incidents = GS.Incidents;
    Record.Act = GS.CurrentAct;
    Record.DepthModel = UZorvSaveGame::CurrentDepthModel;
    Record.SiteZeroZ = GS.GetSiteZeroZ();
    Record.ShiftDeepestM = GS.ShiftDeepestM;
    Record.DayStartDeepestM = GS.DayStartDeepestM;
    Record.ShiftTargetLitres = GS.ShiftTargetLitres;
    Record.ShiftHopperLitres = GS.ShiftHopperLitres;
    Record.ShiftTargetStreak = GS.ShiftTargetStreak;

    for (const FZorvWorkOrderState& Order : GS.ActiveOrders)
    {
        if (Order.Def)
        {
            FZorvSavedOrder Saved;
            Saved.OrderId = Order.Def->OrderId;
            Saved.Progress = Order.Progress;
            Saved.Target = Order.Target;
            Record.ActiveOrders.push_back(Saved);
        }
    }
    if (World)
    {
        for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(World))
        {
            if (Pile->Resource && Pile->Litres > 0.f)
            {
                const USceneComponent* Root = Pile->GetRootComponent();
                FZorvSavedPile Saved;
                Saved.ResourceId = Pile->Resource->ResourceId;
                Saved.Litres = Pile->Litres;
                Saved.Location = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
                Record.Piles.push_back(Saved);
            }
        }
        for (AZorvItemActor* Item : TActorRange<AZorvItemActor>(World))
        {
            if (!Item->Item.IsEmpty())
            {
                FZorvSavedWorldItem Saved;
                Saved.Item = SavedItem(Item->Item);
                Saved.Transform = RootTransform(*Item);
                Record.Items.push_back(Saved);
            }
        }
        GatherPlaceables(World, Record);
        GatherCrew(World, Fields, Record);
    }
    Stats.TerrainMs = TerrainEnd - Start;
    Stats.WorldMs = NowMs() - TerrainEnd;
    return Stats;
}

bool SaveSite(UWorld* World, AZorvGameState* GameState, const FString& Slot, const FZorvSiteFields& Fields, bool bThumbnail, bool bQueued,
              ZorvSiteSave::FOnSaved OnSaved, double* OutMs)
{
    if (!GameState)
    {
        return false;
    }
    const double Start = NowMs();
    UZorvSaveGame* Record = NewObject<UZorvSaveGame>();
    const FZorvGatherStats Stats = Gather(World, *GameState, Slot, Fields, *Record);
    const double WriteStart = NowMs();
    int32 Bytes = 0;
    const bool bWritten = ZorvSiteSave::WriteRecord(World, Slot, *Record, bQueued, bThumbnail, std::move(OnSaved), &Bytes);
    const double End = NowMs();
    if (bWritten)
    {
        Fields.DugChunksBySlot[Slot] = Stats.DugChunks;
        UE_LOG(LogZorvane, Log,
               "Saved '%s': %d bytes (terrain %d bytes, %d chunks (%d encoded now), %d piles, %d items, %d placeables, %d players) in %.1f ms on the game "
               "thread: terrain %.1f, world %.1f, serialise and %s %.1f",
               Slot.c_str(), Bytes, static_cast<int32>(Record->TerrainBytes.size()), Stats.DugChunks, Stats.EncodedNow,
               static_cast<int32>(Record->Piles.size()), static_cast<int32>(Record->Items.size()), static_cast<int32>(Record->Placeables.size()),
               static_cast<int32>(Record->Players.size()), End - Start, Stats.TerrainMs, Stats.WorldMs, bQueued ? "file write queued" : "file write",
               End - WriteStart);
    }
    Record->MarkAsGarbage();
    if (OutMs)
    {
        *OutMs = End - Start;
    }
    return bWritten;
}
} // namespace ZorvSiteGather
