#include "Zorvane/Save/ZorvSiteGather.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Object/Class.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/SceneComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Blasting/ZorvExplosive.h"
#include "Zorvane/ComedyLink/ZorvComedyLink.h"
#include "Zorvane/Data/ZorvHandedClass.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Camp/ZorvLostAndFound.h"
#include "Zorvane/Rails/ZorvLiftRail.h"
#include "Zorvane/Rails/ZorvSplineSegment.h"
#include "Zorvane/Save/ZorvSaveGame.h"
#include "Zorvane/Save/ZorvSettingsText.h"
#include "Zorvane/Save/ZorvSiteList.h"
#include "Zorvane/Save/ZorvSiteRecord.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Physics/ZorvBreakable.h"
#include "Zorvane/Building/ZorvSellHopper.h"
#include "Zorvane/Processing/ZorvCollectorBot.h"
#include "Zorvane/Processing/ZorvGenerator.h"
#include "Zorvane/Vehicles/ZorvVehicle.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <atomic>
#include <memory>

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

// The live ground into the record. Its blob is written out by the record's finishing steps,
// from references to the terrain's kept chunk records: copying megabytes of dug ground here
// would cost the game thread more the more the crew has dug. Returns false when the ground
// could not be written; OutDug gets the dug chunks the blob holds, OutBytes its length.
bool GatherLiveTerrain(AZorvTerrainActor& Terrain, UZorvSaveGame& Record, int32& OutDug, int32& OutBytes)
{
    auto Snapshot = std::make_shared<FZorvBlobSnapshot>();
    if (!Terrain.SaveTerrainSnapshot(*Snapshot))
    {
        return false;
    }
    OutDug = Snapshot->NumRecords();
    OutBytes = int32(Snapshot->NumBytes());
    if (Snapshot->NumRecords() == 0)
    {
        // The bare header, so a record of undug ground reads as such at once.
        Snapshot->WriteBlob(Record.TerrainBytes);
        return true;
    }
    Record.AddFinishStep([Snapshot](UZorvSaveGame& Finished) { Snapshot->WriteBlob(Finished.TerrainBytes); });
    return true;
}

// Terrain into the record; returns the dug chunk count. bOutFailed: the live ground could not
// be written. OutBytes: the length of the record's terrain blob.
int32 GatherTerrain(UWorld* World, const IZorvSiteRecord& Site, const FZorvSaveSlot& Slot, const FZorvSiteSession& Session,
                    UZorvSaveGame& Record, int32& OutEncoded, int32& OutBytes, bool& bOutFailed)
{
    int32 Dug = 0;
    AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    const bool bHasVoxels = Terrain && Terrain->VoxelWorld;
    if (Terrain)
    {
        Record.TerrainSeed = Terrain->Config.Seed;
        Record.TerrainGenVersion = Terrain->Config.GeneratorVersion;
        Record.TerrainTraits = Site.GetSiteGen().Traits;
        if (bHasVoxels)
        {
            if (!GatherLiveTerrain(*Terrain, Record, Dug, OutBytes))
            {
                bOutFailed = true;
                return 0;
            }
            OutEncoded = Terrain->VoxelWorld->LastSaveEncodedRecords;
        }
    }
    else
    {
        Record.TerrainSeed = Site.GetSiteGen().Seed;
        Record.TerrainGenVersion = Site.GetSiteGen().Version;
        Record.TerrainTraits = Site.GetSiteGen().Traits;
    }
    if (Dug != 0)
    {
        return Dug;
    }
    // The slot's file may hold dug ground the live terrain does not show (not loaded yet, or
    // loading failed). Only ground this session knows to be this site's is carried on, so a
    // new site in an old slot of the same seed starts from natural ground.
    const auto Known = Session.DugChunksBySlot.find(Slot.Name());
    const bool bKnownDug = Known != Session.DugChunksBySlot.end() && Known->second > 0;
    bool bKept = false;
    if (bKnownDug)
    {
        TArray<uint8> Blob;
        int32 Chunks = 0;
        FString FileName;
        if (ZorvSiteList::FindKeptTerrain(Slot, Record.TerrainSeed, Record.TerrainGenVersion, Blob, Chunks, FileName))
        {
            UE_LOG(LogZorvane, Warning, "SaveWorld: the terrain has no dug ground right now (%s) but slot '%s' holds %d dug chunks: keeping them (from %s).",
                   Record.TerrainBytes.empty() ? "gone" : "nothing modified", Slot.Name().c_str(), Chunks, FileName.c_str());
            Record.TerrainBytes = std::move(Blob);
            OutBytes = int32(Record.TerrainBytes.size());
            Dug = Chunks;
            OutEncoded = 0;
            bKept = true;
        }
    }
    if (!bKept && !bHasVoxels)
    {
        UE_LOG(LogZorvane, Warning, "SaveWorld: no terrain to save for '%s', and no dug ground in the slot to keep.", Slot.Name().c_str());
    }
    return Dug;
}

// A charge as it lies: its item, where, stuck or loose, its face, its round's footprint, and
// whether it burned or was armed (which a load does not carry on).
FZorvSavedCharge SaveCharge(const AZorvExplosive& Charge, const FTransform& Transform)
{
    FZorvSavedCharge Saved;
    Saved.Item = FZorvSavedItem::FromItem(Charge.Item);
    Saved.Transform = Transform;
    Saved.bPlaced = Charge.bPlaced;
    Saved.PlacedNormal = Charge.PlacedNormal;
    Saved.FootMin = Charge.FootMin;
    Saved.FootMax = Charge.FootMax;
    Saved.bWasLit = Charge.bLit;
    Saved.bWasArmed = Charge.FireAt > 0.0;
    return Saved;
}

// What a save keeps of the site's actors, found in one walk of the world's actors (engine
// actor order within each kind): a site of a crew's evening holds thousands of actors the save
// has no use for, so each class is judged once, not once per kind it might be.
struct FSiteActors
{
    TArray<AZorvPileActor*> Piles;
    TArray<AZorvItemActor*> Items;
    AZorvLostAndFound* LostAndFound = nullptr;
    TArray<AZorvPlaceable*> Placeables;
    TArray<AZorvVehicle*> Vehicles;
    TArray<AZorvSplineSegment*> Lines;
    AZorvSellHopper* Hopper = nullptr;
    IZorvComedyLink* Comedy = nullptr;
    TArray<AZorvBreakable*> Breakables;
};

enum ESiteActorKind : uint16
{
    KindPile = 1 << 0,
    KindItem = 1 << 1,
    KindLostAndFound = 1 << 2,
    KindPlaceable = 1 << 3,
    KindVehicle = 1 << 4,
    KindLine = 1 << 5,
    KindHopper = 1 << 6,
    KindComedy = 1 << 7,
    KindBreakable = 1 << 8,
};

uint16 KindsOf(const UClass* Class)
{
    UClass* const ComedyClass = TZorvHandedClass<FZorvComedyDirectorSlot>::Get();
    uint16 Kinds = 0;
    Kinds |= Class->IsChildOf(AZorvPileActor::StaticClass()) ? KindPile : 0;
    Kinds |= Class->IsChildOf(AZorvItemActor::StaticClass()) ? KindItem : 0;
    Kinds |= Class->IsChildOf(AZorvLostAndFound::StaticClass()) ? KindLostAndFound : 0;
    Kinds |= Class->IsChildOf(AZorvPlaceable::StaticClass()) ? KindPlaceable : 0;
    Kinds |= Class->IsChildOf(AZorvVehicle::StaticClass()) ? KindVehicle : 0;
    Kinds |= Class->IsChildOf(AZorvSplineSegment::StaticClass()) ? KindLine : 0;
    Kinds |= Class->IsChildOf(AZorvSellHopper::StaticClass()) ? KindHopper : 0;
    Kinds |= ComedyClass && Class->IsChildOf(ComedyClass) ? KindComedy : 0;
    Kinds |= Class->IsChildOf(AZorvBreakable::StaticClass()) ? KindBreakable : 0;
    return Kinds;
}

FSiteActors FindSiteActors(const UWorld* World)
{
    FSiteActors Found;
    if (!World)
    {
        return Found;
    }
    TMap<const UClass*, uint16> KindsByClass;
    for (AActor* Actor : World->GetActors())
    {
        if (!Actor || Actor->IsActorBeingDestroyed() || !Actor->GetClass())
        {
            continue;
        }
        auto Known = KindsByClass.find(Actor->GetClass());
        if (Known == KindsByClass.end())
        {
            Known = KindsByClass.emplace(Actor->GetClass(), KindsOf(Actor->GetClass())).first;
        }
        const uint16 Kinds = Known->second;
        if (Kinds == 0)
        {
            continue;
        }
        if (Kinds & KindPile)
        {
            Found.Piles.push_back(static_cast<AZorvPileActor*>(Actor));
        }
        if (Kinds & KindItem)
        {
            Found.Items.push_back(static_cast<AZorvItemActor*>(Actor));
        }
        if ((Kinds & KindLostAndFound) && !Found.LostAndFound)
        {
            Found.LostAndFound = static_cast<AZorvLostAndFound*>(Actor);
        }
        if (Kinds & KindPlaceable)
        {
            Found.Placeables.push_back(static_cast<AZorvPlaceable*>(Actor));
        }
        if (Kinds & KindVehicle)
        {
            Found.Vehicles.push_back(static_cast<AZorvVehicle*>(Actor));
        }
        if (Kinds & KindLine)
        {
            Found.Lines.push_back(static_cast<AZorvSplineSegment*>(Actor));
        }
        if ((Kinds & KindHopper) && !Found.Hopper)
        {
            Found.Hopper = static_cast<AZorvSellHopper*>(Actor);
        }
        if ((Kinds & KindComedy) && !Found.Comedy)
        {
            Found.Comedy = dynamic_cast<IZorvComedyLink*>(Actor);
        }
        if (Kinds & KindBreakable)
        {
            Found.Breakables.push_back(static_cast<AZorvBreakable*>(Actor));
        }
    }
    return Found;
}

void GatherPlaceables(const FSiteActors& Site, UZorvSaveGame& Record)
{
    for (AZorvPlaceable* Placeable : Site.Placeables)
    {
        // Laid lines keep their own record (their knots), written by GatherLines.
        if (!Placeable->SourceTool || Cast<AZorvSplineSegment>(Placeable))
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
        // The generator keeps no settings of its own: its firebox is written here.
        if (const AZorvGenerator* Generator = Cast<AZorvGenerator>(Placeable))
        {
            Saved.Settings = ZorvSettingsText::Join(Saved.Settings, ZorvSettingsText::GeneratorSettings(Generator->FuelKWh));
        }
        // A collector bot or drone: its panel settings and home, and what it has on board.
        if (const AZorvCollectorBot* Bot = Cast<AZorvCollectorBot>(Placeable))
        {
            const FString Filter = Bot->FilterResource ? Bot->FilterResource->ResourceId.ToString() : FString();
            const FString Carry = Bot->CarryResource && Bot->CarryLitres > 0.f ? Bot->CarryResource->ResourceId.ToString() : FString();
            Saved.Settings = ZorvSettingsText::Join(Saved.Settings, ZorvSettingsText::CollectorBotSettings(Bot->RadiusScale, Filter, Bot->HomeLocation));
            Saved.Settings = ZorvSettingsText::Join(
                Saved.Settings, ZorvSettingsText::CollectorBotLoadSettings(Carry, Carry.empty() ? 0.f : Bot->CarryLitres, int32(Bot->State), Bot->Level));
        }
        Record.Placeables.push_back(std::move(Saved));
    }
    // Vehicles are pawns, not placeables, but they are kept the same way: kit, place, load and
    // their own settings text (the excavator's bucket, the bucket cart's racks).
    for (AZorvVehicle* Vehicle : Site.Vehicles)
    {
        if (!Vehicle->SourceTool)
        {
            continue;
        }
        FZorvSavedPlaceable Saved;
        Saved.Class = FSoftClassPath(Vehicle->GetClass());
        Saved.ToolId = Vehicle->SourceTool->ToolId;
        Saved.Transform = RootTransform(*Vehicle);
        if (const UZorvResourceDef* Held = Vehicle->GetBulkResource(); Held && Vehicle->GetBulkLitres() > 0.f)
        {
            Saved.ContentsId = Held->ResourceId;
            Saved.ContentsLitres = Vehicle->GetBulkLitres();
        }
        Saved.Settings = Vehicle->CaptureSettings();
        Record.Placeables.push_back(std::move(Saved));
    }
}

// Every laid line segment with a curve; its settings text carries the knots in its own frame. A
// cage's stub is the cage's own part: the cage lays it again when it comes back.
void GatherLines(const FSiteActors& Site, UZorvSaveGame& Record)
{
    for (AZorvSplineSegment* Segment : Site.Lines)
    {
        if (Segment->Knots.size() < 2 || Cast<AZorvLiftRail>(Segment))
        {
            continue;
        }
        FZorvSavedPlaceable Saved;
        Saved.Class = FSoftClassPath(Segment->GetClass());
        if (Segment->SourceTool)
        {
            Saved.ToolId = Segment->SourceTool->ToolId;
        }
        Saved.Transform = RootTransform(*Segment);
        Saved.Settings = Segment->CaptureSettings();
        Record.Lines.push_back(std::move(Saved));
    }
}

// What the site's hopper was handed and has not paid for yet is sold after the load.
void GatherHopperQueue(const FSiteActors& Site, UZorvSaveGame& Record)
{
    // A site has one hopper.
    if (const AZorvSellHopper* Hopper = Site.Hopper)
    {
        for (const FZorvHopperLoad& Load : Hopper->SellQueue)
        {
            if (Load.Resource && Load.Litres > 0.f)
            {
                Record.HopperQueue.push_back(FZorvSavedHopperLoad{Load.Resource->ResourceId, Load.Litres});
            }
        }
        Record.HopperSaleRemainder = Hopper->SaleRemainder;
    }
}
} // namespace

namespace ZorvSiteGather
{
FZorvGatherStats Gather(UWorld* World, const IZorvSiteRecord& Site, const FZorvSaveSlot& Slot, const FZorvSiteSession& Session,
                        UZorvSaveGame& Record)
{
    FZorvGatherStats Stats;
    const double Start = NowMs();
    Record.SavedAtUtc = FDateTime::UtcNow().ToIso8601();
    Record.SiteName = Session.SiteName;
    Stats.DugChunks = GatherTerrain(World, Site, Slot, Session, Record, Stats.EncodedNow, Stats.TerrainBytes, Stats.bTerrainFailed);
    const double TerrainEnd = NowMs();

    Site.WriteCompanyRecord(Record, true);
    if (World)
    {
        const FSiteActors Found = FindSiteActors(World);
        for (AZorvPileActor* Pile : Found.Piles)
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
        for (AZorvItemActor* Item : Found.Items)
        {
            if (Item->Item.IsEmpty())
            {
                continue;
            }
            if (const AZorvExplosive* Charge = Cast<AZorvExplosive>(Item))
            {
                if (!Charge->bDetonated)
                {
                    Record.Charges.push_back(SaveCharge(*Charge, RootTransform(*Item)));
                }
                continue;
            }
            FZorvSavedWorldItem Saved;
            Saved.Item = FZorvSavedItem::FromItem(Item->Item);
            Saved.Transform = RootTransform(*Item);
            Record.Items.push_back(Saved);
        }
        if (const AZorvLostAndFound* Lost = Found.LostAndFound)
        {
            for (const FZorvLostItem& Entry : Lost->Held)
            {
                Record.LostAndFound.push_back(FZorvSavedLostItem{FZorvSavedItem::FromItem(Entry.Item), Entry.Count});
            }
        }
        GatherPlaceables(Found, Record);
        GatherLines(Found, Record);
        GatherHopperQueue(Found, Record);
        // A broken one is gone for good: only those still standing are kept.
        for (const AZorvBreakable* Breakable : Found.Breakables)
        {
            if (!Breakable->bBroken)
            {
                Record.Breakables.push_back(FZorvSavedBreakable{uint8(Breakable->Kind), RootTransform(*Breakable), Breakable->Health});
            }
        }
        Session.Crew.WriteInto(World, Record);
        if (const IZorvComedyLink* Comedy = Found.Comedy)
        {
            Comedy->SaveState(Record.Comedy);
        }
    }
    Stats.TerrainMs = TerrainEnd - Start;
    Stats.WorldMs = NowMs() - TerrainEnd;
    return Stats;
}

bool SaveSite(UWorld* World, const IZorvSiteRecord* Site, const FZorvSaveSlot& Slot, FZorvSiteSession& Session, bool bThumbnail, bool bQueued,
              ZorvSiteSave::FOnSaved OnSaved, double* OutMs, ZorvSiteSave::FOnWrittenOnWorker OnWorker)
{
    if (!Site)
    {
        return false;
    }
    const double Start = NowMs();
    UZorvSaveGame* Record = NewObject<UZorvSaveGame>();
    const FZorvGatherStats Stats = Gather(World, *Site, Slot, Session, *Record);
    if (Stats.bTerrainFailed)
    {
        // Writing this record would replace the site's dug ground with natural ground (and a
        // second failure would carry that into the .bak): keep both files as they are.
        UE_LOG(LogZorvane, Error, "SaveWorld: the dug ground of '%s' could not be written; the site is NOT saved and its files are left as they were.",
               Slot.Name().c_str());
        Record->MarkAsGarbage();
        if (OutMs)
        {
            *OutMs = NowMs() - Start;
        }
        return false;
    }
    // The save's line, once its size is known: at once for a file written now, on the writer's
    // worker for a queued one (whose serialisation runs there).
    struct FLine
    {
        FString Slot;
        int32 TerrainBytes = 0;
        int32 Piles = 0;
        int32 Items = 0;
        int32 Placeables = 0;
        int32 Lines = 0;
        int32 Players = 0;
        FZorvGatherStats Gathered;
        bool bQueued = false;
        double GameThreadMs = 0.0;
        ZorvSiteSave::FZorvWriteStats Written;
        void Log(const ZorvSiteSave::FZorvWriteStats& Made) const
        {
            UE_LOG(LogZorvane, Log,
                   "Saved '%s': %d bytes (terrain %d bytes, %d chunks (%d encoded now), %d piles, %d items, %d placeables, %d lines, %d players) in %.1f ms on the "
                   "game thread: terrain %.1f, world %.1f, serialise %.1f, %s %.1f, thumbnail request %.1f",
                   Slot.c_str(), Made.Bytes, TerrainBytes, Gathered.DugChunks, Gathered.EncodedNow, Piles, Items, Placeables, Lines, Players, GameThreadMs,
                   Gathered.TerrainMs, Gathered.WorldMs, Made.SerialiseMs, bQueued ? "file write queued" : "file write", Written.WriteMs, Written.ThumbnailMs);
        }
    };
    auto Line = std::make_shared<FLine>();
    Line->Slot = Slot.Name();
    Line->TerrainBytes = Stats.TerrainBytes;
    Line->Piles = static_cast<int32>(Record->Piles.size());
    Line->Items = static_cast<int32>(Record->Items.size());
    Line->Placeables = static_cast<int32>(Record->Placeables.size());
    Line->Lines = static_cast<int32>(Record->Lines.size());
    Line->Players = static_cast<int32>(Record->Players.size());
    Line->Gathered = Stats;
    Line->bQueued = bQueued;
    bool bWritten = true;
    if (bQueued)
    {
        // The worker logs once the record is serialised; the game thread's figures are set
        // before the writer can get there, since the pipe only starts on what it was handed.
        auto Ready = std::make_shared<std::atomic<bool>>(false);
        auto Made = std::make_shared<ZorvSiteSave::FZorvWriteStats>();
        auto Serialised = [Line, Ready, Made](const ZorvSiteSave::FZorvWriteStats& Stats) {
            *Made = Stats;
            if (Ready->exchange(true))
            {
                Line->Log(*Made);
            }
        };
        ZorvSiteSave::QueueRecord(World, Slot, Record, bThumbnail, std::move(OnSaved), std::move(Serialised), std::move(OnWorker), &Line->Written);
        Line->GameThreadMs = NowMs() - Start;
        if (Ready->exchange(true))
        {
            Line->Log(*Made);
        }
    }
    else
    {
        bWritten = ZorvSiteSave::WriteRecord(World, Slot, *Record, false, bThumbnail, std::move(OnSaved), &Line->Written);
        Line->GameThreadMs = NowMs() - Start;
        if (OnWorker)
        {
            OnWorker(bWritten);
        }
        if (bWritten)
        {
            Line->Log(Line->Written);
        }
        Record->MarkAsGarbage();
    }
    if (bWritten)
    {
        Session.DugChunksBySlot[Slot.Name()] = Stats.DugChunks;
    }
    if (OutMs)
    {
        *OutMs = Line->GameThreadMs;
    }
    return bWritten;
}
} // namespace ZorvSiteGather
