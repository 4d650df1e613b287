#include "Zorvane/Save/ZorvSiteRestore.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/PlayerState.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvaneModule.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Data/ZorvWorkOrderDef.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Save/ZorvSaveGame.h"
#include "Zorvane/Save/ZorvSaveMigrations.h"
#include "Zorvane/Save/ZorvSettingsText.h"
#include "Zorvane/Save/ZorvSiteList.h"
#include "Zorvane/World/ZorvPileActor.h"
#include "Zorvane/World/ZorvPlaceable.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "ZorvTerrain/Public/ZorvTerrainBlob.h"

#include <cmath>

namespace
{
void TellCrew(AZorvGameState& GS, const FString& Message)
{
    GS.PostEvent(Message);
}

void RestoreGameState(AZorvGameState& GS, const UZorvSaveGame& R)
{
    GS.bRelaxed = R.bRelaxed;
    GS.BalanceCents = R.BalanceCents;
    GS.FootageRecordM = R.FootageRecordM != 0 ? R.FootageRecordM : ZorvSaveMigrations::FootageRecordFromCrew(R.Players);
    GS.LifetimeEarningsCents = R.LifetimeEarningsCents;
    GS.CompanyXP = R.CompanyXP;
    GS.CompanyLevel = R.CompanyLevel;
    GS.Day = R.Day;
    GS.ShiftSecondsRemaining = R.ShiftSecondsRemaining > 0.f ? R.ShiftSecondsRemaining : GS.ShiftLengthSeconds;
    GS.DeepestM = R.DeepestM;
    GS.TotalExcavatedM3 = R.TotalExcavatedM3;

    GS.Unlocks = R.Unlocks;
    const int64 Refund = ZorvSaveMigrations::RetireClaimHopperCards(GS.Unlocks);
    if (Refund > 0)
    {
        GS.BalanceCents += Refund;
        TellCrew(GS, ZorvSaveMigrations::ClaimHopperRefundMessage(Refund));
        UE_LOG(LogZorvane, Log, "LoadWorld: Claim Hopper retired, refunded $%.2f", static_cast<double>(Refund) / 100.0);
    }

    GS.Discoveries = R.Discoveries;
    GS.Blackouts = R.Blackouts;
    GS.Rockfalls = R.Rockfalls;
    GS.PiecesBuilt = R.PiecesBuilt;
    GS.Incidents = R.Incidents;
    GS.CurrentAct = ZorvSaveMigrations::ClampAct(R.Act);

    if (R.DepthModel < 1)
    {
        const ZorvSaveMigrations::FZorvMigratedDepth Depth = ZorvSaveMigrations::MigrateOldDepth(GS.DeepestM, R.ShaftFloorM);
        GS.DeepestM = Depth.DeepestM;
        GS.DayStartDeepestM = Depth.DayStartDeepestM;
        GS.ShiftDeepestM = Depth.ShiftDeepestM;
        UE_LOG(LogZorvane, Log, "LoadWorld: depth migrated from the staked shaft (floor %.1f m): crew record %.1f m, 0 m at %.1f cm", R.ShaftFloorM,
               GS.DeepestM, GS.GetSiteZeroZ());
    }
    else
    {
        if (GS.bSiteZeroSet && std::fabs(GS.SiteZeroZ - R.SiteZeroZ) > 1.f)
        {
            UE_LOG(LogZorvane, Warning, "LoadWorld: the site's saved 0 m (%.1f cm) differs from the generated one (%.1f cm); keeping the saved one",
                   R.SiteZeroZ, GS.SiteZeroZ);
        }
        GS.SiteZeroZ = R.SiteZeroZ;
        GS.bSiteZeroSet = true;
        GS.ShiftDeepestM = R.ShiftDeepestM;
        GS.DayStartDeepestM = R.DayStartDeepestM;
    }

    GS.ShiftTargetLitres = R.ShiftTargetLitres;
    GS.ShiftHopperLitres = R.ShiftHopperLitres;
    GS.ShiftTargetStreak = R.ShiftTargetStreak;

    const TArray<UZorvWorkOrderDef*> AllOrders = GS.GetAllOrders();
    GS.CompletedOrders = ZorvSaveMigrations::RebuildCompletedOrders(R.CompletedOrders, AllOrders);
    GS.ActiveOrders.clear();
    for (const ZorvSaveMigrations::FZorvRestoredOrder& Order : ZorvSaveMigrations::RebuildActiveOrders(R.ActiveOrders, GS.CompletedOrders, AllOrders))
    {
        FZorvWorkOrderState State;
        State.Def = Order.Def;
        State.bComplete = false;
        State.Progress = Order.Progress;
        State.Target = Order.Target;
        GS.ActiveOrders.push_back(State);
    }
    GS.ForceNetUpdate();
}

void RestorePlaceables(UWorld* World, UZorvContentRegistry& Registry, const UZorvSaveGame& R)
{
    for (const FZorvSavedPlaceable& Saved : R.Placeables)
    {
        // Only classes registered as placeables may come out of a file: a path naming any other
        // class (a game mode, a terrain, a controller) is dropped.
        UClass* Class = Saved.Class.IsNull() ? nullptr : Saved.Class.ResolveClass();
        if (!Class || !Class->IsChildOf<AZorvPlaceable>())
        {
            UE_LOG(LogZorvane, Warning, "LoadWorld: dropped a saved placeable of class '%s' (not a placeable class of this build).",
                   Str::StripControlChars(Saved.Class.ToString()).c_str());
            continue;
        }
        UZorvToolDef* Tool = Registry.FindTool(Saved.ToolId);
        if (!Tool)
        {
            UE_LOG(LogZorvane, Warning, "LoadWorld: dropped a saved '%s': its kit '%s' is not in the content.", Class->GetName().c_str(),
                   Str::StripControlChars(Saved.ToolId.ToString()).c_str());
            continue;
        }
        AZorvPlaceable* Placeable =
            World->SpawnActorDeferred<AZorvPlaceable>(Class, Saved.Transform, nullptr, nullptr, ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
        if (!Placeable)
        {
            continue;
        }
        Placeable->SourceTool = Tool;
        Placeable->FinishSpawning(Saved.Transform);
        if (IZorvBulkContainer* Bulk = dynamic_cast<IZorvBulkContainer*>(Placeable))
        {
            if (UZorvResourceDef* Contents = Registry.FindResource(Saved.ContentsId); Contents && Saved.ContentsLitres > 0.f)
            {
                Bulk->AddBulk(Contents, Saved.ContentsLitres, nullptr);
            }
        }
        Placeable->ApplySettings(ZorvSettingsText::Parse(Saved.Settings));
    }
}

} // namespace

namespace ZorvSiteRestore
{
FString FindCrewKey(const TMap<FString, FZorvSavedPlayer>& Saved, const FString& Key, const FString& PlayerName)
{
    if (Saved.count(Key))
    {
        return Key;
    }
    if (auto It = Saved.find(PlayerName); It != Saved.end() && It->second.Name == It->second.DisplayName)
    {
        return PlayerName;
    }
    return FString();
}

bool Restore(UWorld* World, AZorvGameState* GameState, UZorvContentRegistry* Registry, const FString& Slot, const FZorvSiteFields& Fields)
{
    FString FileName;
    UZorvSaveGame* Record = ZorvSiteList::LoadSiteRecord(Slot, &FileName);
    if (!Record)
    {
        UE_LOG(LogZorvane, Warning, "LoadWorld: no save at %s", ZorvSiteList::SaveFilePath(Slot).c_str());
        return false;
    }
    const bool bRestored = RestoreRecord(World, GameState, Registry, Slot, *Record, Fields);
    Record->MarkAsGarbage();
    return bRestored;
}

bool RestoreRecord(UWorld* World, AZorvGameState* GameState, UZorvContentRegistry* Registry, const FString& Slot, const UZorvSaveGame& R,
                   const FZorvSiteFields& Fields)
{
    if (!GameState || !Registry)
    {
        return false;
    }
    AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    if (Terrain && !R.TerrainBytes.empty())
    {
        const int32 SavedVersion = std::max(R.TerrainGenVersion, 1);
        const bool bFits = R.TerrainSeed == Terrain->Config.Seed && SavedVersion == Terrain->Config.GeneratorVersion;
        if (!bFits || !Terrain->LoadTerrainBlob(R.TerrainBytes))
        {
            UE_LOG(LogZorvane, Error, "LoadWorld: terrain data rejected (seed %d v%d vs %d v%d).", R.TerrainSeed, SavedVersion, Terrain->Config.Seed,
                   Terrain->Config.GeneratorVersion);
            return false;
        }
    }

    if (!R.SiteName.empty())
    {
        Fields.SiteName = Str::StripControlChars(R.SiteName);
    }
    RestoreGameState(*GameState, R);

    if (World)
    {
        for (const FZorvSavedPile& Pile : R.Piles)
        {
            if (UZorvResourceDef* Resource = Registry->FindResource(Pile.ResourceId))
            {
                AZorvPileActor::SpawnOrTopUp(World, Resource, Pile.Litres, Pile.Location, false, 0, FVector::ZeroVector);
            }
        }
        for (const FZorvSavedWorldItem& Saved : R.Items)
        {
            UZorvToolDef* Tool = Saved.Item.ToolId.IsNone() ? nullptr : Registry->FindTool(Saved.Item.ToolId);
            UZorvResourceDef* Resource = Saved.Item.ResourceId.IsNone() ? nullptr : Registry->FindResource(Saved.Item.ResourceId);
            if (!Tool && !Resource)
            {
                continue;
            }
            FZorvItemInstance Item;
            Item.Tool = Tool;
            Item.Resource = Resource;
            Item.Amount = Saved.Item.Amount;
            Item.Durability = Saved.Item.Durability;
            Item.ChargeWh = Saved.Item.ChargeWh;
            AZorvItemActor::SpawnItem(World, Item, Saved.Transform.GetLocation() + FVector(0.0, 0.0, 5.0), FVector::ZeroVector);
        }
        RestorePlaceables(World, *Registry, R);
    }

    Fields.SavedPlayers = ZorvSaveMigrations::CrewByKey(R.Players);

    if (World)
    {
        for (const TObjectPtr<APlayerController>& Ptr : World->GetPlayerControllers())
        {
            APlayerController* PC = Ptr.Get();
            AZorvCharacter* Character = PC ? PC->GetPawn<AZorvCharacter>() : nullptr;
            if (!Character || !PC->GetPlayerState() || !Fields.PlayerSaveKey || !Fields.ApplySavedPlayer)
            {
                continue;
            }
            const FString Key = FindCrewKey(Fields.SavedPlayers, Fields.PlayerSaveKey(PC->GetPlayerState()), PC->GetPlayerState()->GetPlayerName());
            if (!Key.empty())
            {
                const FZorvSavedPlayer Crew = Fields.SavedPlayers[Key];
                Fields.SavedPlayers.erase(Key);
                Fields.ApplySavedPlayer(Character, Crew);
            }
        }
    }

    Fields.DugChunksBySlot[Slot] = Terrain ? Terrain->GetModifiedChunkCount() : std::max(ZorvTerrain::PeekBlobHeader(R.TerrainBytes), 0);

    UE_LOG(LogZorvane, Log, "Loaded '%s' (saved %s): $%.2f, day %d, %d piles, %d items, %d placeables, %d players", Slot.c_str(), R.SavedAtUtc.c_str(),
           static_cast<double>(R.BalanceCents) / 100.0, R.Day, static_cast<int32>(R.Piles.size()), static_cast<int32>(R.Items.size()),
           static_cast<int32>(R.Placeables.size()), static_cast<int32>(R.Players.size()));
    TellCrew(*GameState, Str::Printf("Site restored from save '%s' (day %d).", Slot.c_str(), R.Day));
    return true;
}
} // namespace ZorvSiteRestore
