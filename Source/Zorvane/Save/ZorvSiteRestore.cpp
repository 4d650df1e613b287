/*
 * Brings a saved site back into a running world in two stages: choosing a usable record, then
 * applying it. Restore takes a record from the slot, lets BringsBackMost judge its contents and
 * hands it to RestoreRecord; if either refuses, the same two steps run once more on the backup
 * file. RestoreRecord settles the ground first, because that is the last point at which it can
 * refuse, then the company state, the things in the world and finally the crew session. The
 * helpers above work entry by entry: one that names unknown content is dropped, mostly with a log
 * line, and the rest of the load goes on. Most spawned actors get their kit between the deferred
 * spawn and FinishSpawning, and their contents and settings after it.
 */
#include "Zorvane/Save/ZorvSiteRestore.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Blasting/ZorvBlast.h"
#include "Zorvane/Blasting/ZorvExplosive.h"
#include "Zorvane/ComedyLink/ZorvComedyLink.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Camp/ZorvLostAndFound.h"
#include "Zorvane/Processing/ZorvConveyor.h"
#include "Zorvane/Rails/ZorvSplineSegment.h"
#include "Zorvane/Rails/ZorvSplines.h"
#include "Zorvane/Save/ZorvSaveGame.h"
#include "Zorvane/Save/ZorvSaveMigrations.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSettingsText.h"
#include "Zorvane/Save/ZorvSiteList.h"
#include "Zorvane/Save/ZorvSiteRecord.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Building/ZorvSellHopper.h"
#include "Zorvane/Processing/ZorvCollectorBot.h"
#include "Zorvane/Processing/ZorvGenerator.h"
#include "Zorvane/Physics/ZorvBreakable.h"
#include "Zorvane/Vehicles/ZorvVehicle.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "ZorvTerrain/Public/ZorvTerrainBlob.h"

#include <algorithm>
#include <cmath>

namespace
{
// Only classes registered under Base may come out of a file: a path naming any other class (a
// game mode, a terrain, a controller) is dropped with a line naming What it should have been.
UClass* ResolveSavedClass(const FZorvSavedPlaceable& Saved, const UClass* Base, const char* What)
{
    // A null path is not resolved at all; it ends in the same warning as a path that resolves to
    // nothing.
    UClass* Class = Saved.Class.IsNull() ? nullptr : Saved.Class.ResolveClass();
    if (!Class || !Class->IsChildOf(Base))
    {
        // The class path is text out of the file, so control characters are taken out before it
        // goes into a log line.
        UE_LOG(LogZorvane, Warning, "LoadWorld: dropped a saved %s of class '%s' (not a %s class of this build).", What,
               Str::StripControlChars(Saved.Class.ToString()).c_str(), What);
        return nullptr;
    }
    return Class;
}

// How many of the record's piles, items, placeables, vehicles and lines name what this build
// can bring back (a known resource or kit, a class of the right kind); logs nothing.
int32 CountRestorable(const UZorvSaveGame& R, UZorvContentRegistry& Registry)
{
    // Charges, breakables, hopper loads and lost items are not part of this count, and
    // BringsBackMost leaves them out of its total as well. The two sums must cover the same lists,
    // or the ratio between them means nothing.
    int32 Count = 0;
    for (const FZorvSavedPile& Pile : R.Piles)
    {
        Count += Registry.FindResource(Pile.ResourceId) ? 1 : 0;
    }
    for (const FZorvSavedWorldItem& Saved : R.Items)
    {
        // An item counts when either its tool or its resource is found, the same test by which
        // RestoreItems later decides whether to spawn it.
        const FZorvItemInstance Item = Saved.Item.ToItem(&Registry);
        Count += Item.Tool || Item.Resource ? 1 : 0;
    }
    for (const FZorvSavedPlaceable& Saved : R.Placeables)
    {
        const UClass* Class = Saved.Class.IsNull() ? nullptr : Saved.Class.ResolveClass();
        Count += Class && (Class->IsChildOf(AZorvVehicle::StaticClass()) || (Class->IsChildOf(AZorvPlaceable::StaticClass()) && Registry.FindTool(Saved.ToolId)))
                     ? 1
                     : 0;
    }
    for (const FZorvSavedPlaceable& Saved : R.Lines)
    {
        const UClass* Class = Saved.Class.IsNull() ? nullptr : Saved.Class.ResolveClass();
        Count += Class && Class->IsChildOf(AZorvSplineSegment::StaticClass()) ? 1 : 0;
    }
    return Count;
}

// A load that would bring back less than half of the record's piles, items, placeables and lines
// is no restore of the site (a damaged file, not a few retired kits): refused before anything
// changes, so the previous save can be tried.
bool BringsBackMost(const UZorvSaveGame& R, UZorvContentRegistry* Registry)
{
    // With no registry nothing can be looked up, so everything counts as restorable and this check
    // passes; RestoreRecord then refuses the null registry itself.
    const int32 Saved = int32(R.Piles.size() + R.Items.size() + R.Placeables.size() + R.Lines.size());
    const int32 Restorable = Registry ? CountRestorable(R, *Registry) : Saved;
    // Records with fewer than 4 entries always pass, since one or two retired kits would already
    // tip the ratio. Doubling the count avoids a division: with 10 saved, 5 restorable gives 10 <
    // 10 and is accepted, while 4 gives 8 < 10 and is refused.
    if (Saved >= 4 && Restorable * 2 < Saved)
    {
        UE_LOG(LogZorvane, Error, "LoadWorld: only %d of the %d piles, items, placeables and lines saved can be brought back; the record is refused.",
               Restorable, Saved);
        return false;
    }
    return true;
}

// A bot's settings, home and load; anything missing or not a number keeps what the bot has.
void RestoreBot(AZorvCollectorBot& Bot, UZorvContentRegistry& Registry, const TMap<FString, FString>& Settings)
{
    // All values are gathered into one struct and handed over in a single RestoreSaved call, so
    // the bot never sees half of its saved state.
    FZorvBotSaved Saved;
    Saved.RadiusScale = ZorvSettingsText::ReadNumber(Settings, "radius").value_or(Bot.RadiusScale);
    // A missing key reads as an empty text, so the callers below treat an absent entry and an
    // empty one alike.
    const auto Text = [&Settings](const char* Key) {
        const auto Found = Settings.find(FString(Key));
        return Found == Settings.end() ? FString() : Found->second;
    };
    const FString Filter = Text("filter");
    // A filter whose resource is not found becomes null without a log line; only a lost load is
    // reported, further down.
    Saved.Filter = Filter.empty() ? nullptr : Registry.FindResource(FName(Filter));
    // The result tells whether a home could be read, so a bot without a readable home entry is
    // restored with bHasHome false.
    Saved.bHasHome = ZorvSettingsText::ReadVector3(Text("home"), Saved.Home);
    const FString Carry = Text("carry");
    Saved.Carry = Carry.empty() ? nullptr : Registry.FindResource(FName(Carry));
    // The load and the state fall back to 0, whereas radius and level fall back to the values the
    // spawned bot already has.
    Saved.CarryLitres = ZorvSettingsText::ReadNumber(Settings, "litres").value_or(0.f);
    Saved.State = int32(ZorvSettingsText::ReadNumber(Settings, "state").value_or(0.f));
    Saved.Level = int32(ZorvSettingsText::ReadNumber(Settings, "level").value_or(float(Bot.Level)));
    // Warns only when a load was named but not found; a bot that carried nothing has an empty
    // entry and stays silent.
    if (!Carry.empty() && !Saved.Carry)
    {
        UE_LOG(LogZorvane, Warning, "LoadWorld: a bot's load of '%s' is not in the content; it comes back empty.", Str::StripControlChars(Carry).c_str());
    }
    Bot.RestoreSaved(Saved);
}

// Declared ahead because RestorePlaceables checks vehicle transforms before the definition further
// down.
bool IsFiniteTransform(const FTransform& T);

// A saved vehicle: back with its kit and its load, then its own settings (a bucket, racks).
void RestoreVehicle(UWorld* World, UZorvContentRegistry& Registry, const FZorvSavedPlaceable& Saved, UClass* Class)
{
    // The kit is looked up before anything is spawned, so an unknown kit leaves no half-made
    // vehicle in the world.
    UZorvToolDef* Tool = Registry.FindTool(Saved.ToolId);
    if (!Tool)
    {
        UE_LOG(LogZorvane, Warning, "LoadWorld: dropped a saved '%s': its kit '%s' is not in the content.", Class->GetName().c_str(),
               Str::StripControlChars(Saved.ToolId.ToString()).c_str());
        return;
    }
    // The spawn is deferred so that SourceTool is set before FinishSpawning completes the actor.
    // AlwaysSpawn keeps an overlap with something already restored from cancelling it.
    AZorvVehicle* Vehicle =
        World->SpawnActorDeferred<AZorvVehicle>(Class, Saved.Transform, nullptr, nullptr, ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
    if (!Vehicle)
    {
        return;
    }
    Vehicle->SourceTool = Tool;
    Vehicle->FinishSpawning(Saved.Transform);
    // The load goes in after FinishSpawning and before the settings. An unknown resource, or an
    // amount that is zero, negative or not a number, leaves the vehicle empty.
    if (UZorvResourceDef* Contents = Registry.FindResource(Saved.ContentsId); Contents && Saved.ContentsLitres > 0.f)
    {
        Vehicle->AddBulk(Contents, Saved.ContentsLitres, nullptr);
    }
    Vehicle->ApplySettings(ZorvSettingsText::Parse(Saved.Settings));
}

// Vehicles and placed machines share the Placeables list, so each entry is sorted by its class
// first. A vehicle goes to RestoreVehicle, and the remaining entries must prove to be
// AZorvPlaceable classes.
void RestorePlaceables(UWorld* World, UZorvContentRegistry& Registry, const UZorvSaveGame& R)
{
    for (const FZorvSavedPlaceable& Saved : R.Placeables)
    {
        if (UClass* Machine = Saved.Class.IsNull() ? nullptr : Saved.Class.ResolveClass(); Machine && Machine->IsChildOf(AZorvVehicle::StaticClass()))
        {
            // A vehicle whose transform holds a value that is not finite is skipped without a log
            // line.
            if (IsFiniteTransform(Saved.Transform))
            {
                RestoreVehicle(World, Registry, Saved, Machine);
            }
            // Whether or not the vehicle came back, its entry is finished here; falling through
            // would run it through the placeable path as well.
            continue;
        }
        UClass* Class = ResolveSavedClass(Saved, AZorvPlaceable::StaticClass(), "placeable");
        if (!Class)
        {
            continue;
        }
        UZorvToolDef* Tool = Registry.FindTool(Saved.ToolId);
        if (!Tool)
        {
            UE_LOG(LogZorvane, Warning, "LoadWorld: dropped a saved '%s': its kit '%s' is not in the content.", Class->GetName().c_str(),
                   Str::StripControlChars(Saved.ToolId.ToString()).c_str());
            continue;
        }
        // Deferred for the same reason as a vehicle: the kit has to be known by the time
        // FinishSpawning runs.
        AZorvPlaceable* Placeable =
            World->SpawnActorDeferred<AZorvPlaceable>(Class, Saved.Transform, nullptr, nullptr, ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
        if (!Placeable)
        {
            continue;
        }
        Placeable->SourceTool = Tool;
        Placeable->FinishSpawning(Saved.Transform);
        // Holding bulk is an interface that only some placeables implement, so the actor is asked
        // at run time; saved contents of one that does not implement it are ignored.
        if (IZorvBulkContainer* Bulk = dynamic_cast<IZorvBulkContainer*>(Placeable))
        {
            if (UZorvResourceDef* Contents = Registry.FindResource(Saved.ContentsId); Contents && Saved.ContentsLitres > 0.f)
            {
                Bulk->AddBulk(Contents, Saved.ContentsLitres, nullptr);
            }
        }
        // Parsed once and shared by the general settings, the generator's fuel and the bot, which
        // all read from the same text.
        const TMap<FString, FString> Settings = ZorvSettingsText::Parse(Saved.Settings);
        Placeable->ApplySettings(Settings);
        if (AZorvGenerator* Generator = Cast<AZorvGenerator>(Placeable))
        {
            const TOptional<float> Fuel = ZorvSettingsText::ReadNumber(Settings, "fuel");
            // Saved fuel is held between empty and the generator's own maximum: with a maximum of
            // 50 kWh, 80 comes back as 50 and -3 as 0. Without a readable entry the generator
            // comes back with no fuel, whatever it was spawned with.
            Generator->FuelKWh = Fuel ? std::clamp(*Fuel, 0.f, Generator->MaxFuelKWh) : 0.f;
        }
        if (AZorvCollectorBot* Bot = Cast<AZorvCollectorBot>(Placeable))
        {
            // A bot needs the registry to turn its filter and load names into resources, which
            // ApplySettings is not given.
            RestoreBot(*Bot, Registry, Settings);
        }
    }
}

// Location, rotation and scale are all tested, because one bad component is enough to make a
// position useless. The quaternion is tested component by component; whether it is normalised is
// not checked.
bool IsFiniteTransform(const FTransform& T)
{
    const FQuat Q = T.GetRotation();
    return !T.GetLocation().ContainsNaN() && !T.GetScale3D().ContainsNaN() && FMath::IsFinite(Q.X) && FMath::IsFinite(Q.Y) &&
           FMath::IsFinite(Q.Z) && FMath::IsFinite(Q.W);
}

// Laid lines come back where they lay, with their kit (none when the content lost it: the track
// still carries carts and keeps its price per metre) and their knots. Their ends find each other
// again by where they lie, as when they were laid; what laid them (the undo) is not kept.
void RestoreLines(UWorld* World, UZorvContentRegistry& Registry, const UZorvSaveGame& R)
{
    for (const FZorvSavedPlaceable& Saved : R.Lines)
    {
        UClass* Class = ResolveSavedClass(Saved, AZorvSplineSegment::StaticClass(), "line segment");
        if (!Class)
        {
            continue;
        }
        // Tested before the spawn, so a broken entry never puts a segment into the world.
        if (!IsFiniteTransform(Saved.Transform))
        {
            UE_LOG(LogZorvane, Warning, "LoadWorld: dropped a saved '%s' with a broken transform.", Class->GetName().c_str());
            continue;
        }
        // An entry without a kit name is valid and gives no warning. A name that is not found is
        // logged, but the segment is still laid, with a null SourceTool.
        UZorvToolDef* Tool = Saved.ToolId.IsNone() ? nullptr : Registry.FindTool(Saved.ToolId);
        if (!Saved.ToolId.IsNone() && !Tool)
        {
            UE_LOG(LogZorvane, Warning, "LoadWorld: a saved '%s' keeps no kit: '%s' is not in the content.", Class->GetName().c_str(),
                   Str::StripControlChars(Saved.ToolId.ToString()).c_str());
        }
        AZorvSplineSegment* Segment = ZorvSplines::SpawnSegment(World, Class, Saved.Transform);
        if (!Segment)
        {
            continue;
        }
        Segment->SourceTool = Tool;
        Segment->FinishSpawning(Saved.Transform);
        const TMap<FString, FString> Settings = ZorvSettingsText::Parse(Saved.Settings);
        // The knots can only be applied to a spawned segment, so a bad line is noticed late and
        // has to be destroyed again. Writing the length test as a negated "greater than" also
        // rejects a length that is not a number. Parcels are put on a belt only after this test,
        // when there is a line for them to ride on.
        if (!Segment->ApplyLineSettings(Settings) || !(Segment->GetLength() > 0.f))
        {
            UE_LOG(LogZorvane, Warning, "LoadWorld: dropped a saved '%s' whose knots could not be read.", Class->GetName().c_str());
            Segment->Destroy();
        }
        else if (AZorvConveyor* Belt = Cast<AZorvConveyor>(Segment))
        {
            // What rode the belt rides on.
            Belt->ApplyParcelSettings(Settings, &Registry);
        }
    }
}

// A saved charge comes back as it lay: a stuck one (a shaped charge on a wall, a round wall to
// wall) exactly where it was put, with its face and footprint, and so wired again to the box
// beside it; a loose one drops where it lay. True when it burned or was armed: that is not
// carried over a load.
bool RestoreCharge(UWorld* World, const FZorvSavedCharge& C, const UZorvToolDef* Tool)
{
    // One bad number anywhere in the setup drops the whole charge. The footprint has to be tested
    // here, because the clamp further down does not turn a NaN into a usable number.
    const bool bFinite = IsFiniteTransform(C.Transform) && !C.PlacedNormal.ContainsNaN() && FMath::IsFinite(C.FootMin.X) &&
                         FMath::IsFinite(C.FootMin.Y) && FMath::IsFinite(C.FootMax.X) && FMath::IsFinite(C.FootMax.Y);
    if (!bFinite)
    {
        UE_LOG(LogZorvane, Warning, "LoadWorld: dropped a saved '%s' charge with a broken setup.", Tool->ToolId.ToString().c_str());
        return false;
    }
    // Built from rotation and location alone, so a saved scale is not carried over.
    FTransform At(C.Transform.GetRotation(), C.Transform.GetLocation());
    if (!C.bPlaced)
    {
        // A loose charge starts 5 cm higher so that it falls onto the ground; a placed one must
        // keep its exact position to stay on its wall.
        At.SetLocation(At.GetLocation() + FVector(0.0, 0.0, 5.0));
    }
    // A damaged footprint is kept to the widest a round can measure (250 cm to each side) and
    // never turned inside out.
    const auto Side = [](double V, double Sign) { return Sign * std::clamp(Sign * V, 0.0, 250.0); };
    // The sign folds both directions into one clamp, so the minimum ends between -250 and 0 and
    // the maximum between 0 and 250. For a minimum, -400 becomes 400, is cut to 250 and returns as
    // -250, while +30 becomes -30 and is raised to 0. For a maximum, 120 stays 120 and -20 becomes
    // 0.
    const FVector2D FootMin(Side(C.FootMin.X, -1.0), Side(C.FootMin.Y, -1.0));
    const FVector2D FootMax(Side(C.FootMax.X, 1.0), Side(C.FootMax.Y, 1.0));
    ZorvBlast::SpawnCharge(World, Tool, At, C.bPlaced, C.PlacedNormal, FVector::ZeroVector, nullptr, &FootMin, &FootMax);
    // Reported to the caller for counting only; the spawn above is not told that the charge was
    // lit or armed.
    return C.bWasLit || C.bWasArmed;
}

// Loose items back where they lay (5 cm up, to fall onto the ground), charges as they were set.
void RestoreItems(UWorld* World, IZorvSiteRecord& Site, UZorvContentRegistry& Registry, const UZorvSaveGame& R)
{
    // An entry with neither a known tool nor a known resource is skipped silently.
    for (const FZorvSavedWorldItem& Saved : R.Items)
    {
        const FZorvItemInstance Item = Saved.Item.ToItem(&Registry);
        if (!Item.Tool && !Item.Resource)
        {
            continue;
        }
        AZorvItemActor::SpawnItem(World, Item, Saved.Transform.GetLocation() + FVector(0.0, 0.0, 5.0), FVector::ZeroVector);
    }
    // Counted over all charges so that the crew gets a single message instead of one per charge.
    int32 Defused = 0;
    for (const FZorvSavedCharge& Saved : R.Charges)
    {
        // A charge needs its tool, since the spawn is made from it; a resource alone, enough for a
        // loose item, is not enough here.
        const FZorvItemInstance Item = Saved.Item.ToItem(&Registry);
        if (!Item.Tool)
        {
            UE_LOG(LogZorvane, Warning, "LoadWorld: dropped a saved charge: its kit '%s' is not in the content.",
                   Str::StripControlChars(Saved.Item.ToolId.ToString()).c_str());
            continue;
        }
        Defused += RestoreCharge(World, Saved, Item.Tool) ? 1 : 0;
    }
    if (Defused > 0)
    {
        UE_LOG(LogZorvane, Log, "LoadWorld: %d charges were lit or armed when the site was saved; they come back set, unlit and unarmed.", Defused);
        Site.PostEvent(Str::Printf("%d charges were lit or counting down when the site was saved. They are back where they lay, but not lit "
                                   "and not armed: light or fire them again.",
                                   Defused));
    }
}

// The crates, barrels and boulders that were still standing, settled onto the ground where they
// stood with the hits they had left (a damaged count keeps at least a shovel stroke's worth and
// never more than a fresh one).
void RestoreBreakables(UWorld* World, const UZorvSaveGame& R)
{
    for (const FZorvSavedBreakable& Saved : R.Breakables)
    {
        const FVector At = Saved.Transform.GetLocation();
        if (!std::isfinite(At.X) || !std::isfinite(At.Y) || !std::isfinite(At.Z))
        {
            UE_LOG(LogZorvane, Warning, "Restore: a breakable with no place to stand is left out.");
            continue;
        }
        // Boulder is the highest kind accepted: a larger number from the file is lowered to it, so
        // KindInfo is not asked about a kind beyond that.
        const EZorvBreakableKind Kind = EZorvBreakableKind(std::min<uint8>(Saved.Kind, uint8(EZorvBreakableKind::Boulder)));
        const FTransform Transform(Saved.Transform.Rotator(), At);
        if (AZorvBreakable* Breakable = AZorvBreakable::SpawnBreakable(World, Kind, Transform))
        {
            const float Hits = AZorvBreakable::KindInfo(Kind).Hits;
            // For a kind that starts with 6 hits, a saved -2 becomes 0.5, 4 stays 4 and 9 becomes
            // 6. A value that is not finite counts as fresh and gives 6. The test must come before
            // the clamp, which would let a NaN through.
            Breakable->Health = std::isfinite(Saved.Health) ? std::clamp(Saved.Health, 0.5f, Hits) : Hits;
        }
    }
}

// Refills the first hopper found in the world; the record keeps one queue and does not say which
// hopper it belonged to. RestoreRecord calls this after the placeables, so a hopper spawned from
// that list is already there to be found.
void RestoreHopperQueue(UWorld* World, UZorvContentRegistry& Registry, const UZorvSaveGame& R)
{
    AZorvSellHopper* Hopper = nullptr;
    for (AZorvSellHopper* Candidate : TActorRange<AZorvSellHopper>(World))
    {
        Hopper = Candidate;
        break;
    }
    if (!Hopper)
    {
        if (!R.HopperQueue.empty())
        {
            UE_LOG(LogZorvane, Warning, "LoadWorld: %d loads waited in the hopper, but this site has no hopper.", int32(R.HopperQueue.size()));
        }
        return;
    }
    TArray<FZorvHopperLoad> Loads;
    double SavedLitres = 0.0;
    for (const FZorvSavedHopperLoad& Saved : R.HopperQueue)
    {
        // Litres are summed before the resource lookup, so loads that are dropped still count and
        // show up in the comparison below.
        SavedLitres += double(Saved.Litres);
        if (UZorvResourceDef* Resource = Registry.FindResource(Saved.ResourceId))
        {
            Loads.push_back(FZorvHopperLoad{Resource, Saved.Litres, nullptr});
        }
    }
    // Called for an empty queue too, because the sale remainder has to be restored even when no
    // load was waiting.
    Hopper->RestoreQueue(Loads, R.HopperSaleRemainder);
    // Saved 120 and 30 litres with the second resource unknown: 150 against 120 differs by 30 and
    // is logged. The 0.01 litre margin absorbs rounding, and the negated comparison also reports a
    // sum that is not a number.
    if (!(std::abs(SavedLitres - double(Hopper->BufferedLitres)) < 0.01))
    {
        UE_LOG(LogZorvane, Warning, "LoadWorld: the hopper's queue held %.1f litres; %.1f came back (unknown resources or bad amounts dropped).",
               SavedLitres, double(Hopper->BufferedLitres));
    }
}

} // namespace

namespace ZorvSiteRestore
{
// Control passes through at most two attempts, and the second one is made only because a refused
// record has not yet touched company, crew or world. FileName follows the record in use, so the
// end can tell which file the site came from.
bool Restore(UWorld* World, IZorvSiteRecord* Site, UZorvContentRegistry* Registry, const FZorvSaveSlot& Slot, FZorvSiteSession& Session)
{
    FString FileName;
    UZorvSaveGame* Record = ZorvSiteList::LoadWorldRecord(Slot, &FileName);
    if (!Record)
    {
        return false;
    }
    // The content check runs first and short-circuits, so a record that brings back too little
    // never reaches the terrain.
    bool bRestored = BringsBackMost(*Record, Registry) && RestoreRecord(World, Site, Registry, Slot, *Record, Session);
    // The record is released whether it was used or refused; nothing below may read from it.
    Record->MarkAsGarbage();
    const FString BackupName = FPaths::GetCleanFilename(Slot.BackupFilePath());
    // A second attempt is pointless without a site record or registry, which would refuse any
    // file, and when the loader had already fallen back to the backup itself.
    if (!bRestored && Site && Registry && FileName != BackupName)
    {
        // A refused record leaves the site as it was, so the previous save can still be tried.
        FString Problem;
        if (UZorvSaveGame* Backup = ZorvSiteList::ReadRecordFile(Slot.BackupFilePath(), Problem))
        {
            UE_LOG(LogZorvane, Warning, "LoadWorld: %s was refused; trying the previous save %s.", FileName.c_str(), BackupName.c_str());
            FileName = BackupName;
            bRestored = BringsBackMost(*Backup, Registry) && RestoreRecord(World, Site, Registry, Slot, *Backup, Session);
            Backup->MarkAsGarbage();
        }
        else
        {
            UE_LOG(LogZorvane, Warning, "LoadWorld: %s was refused and the previous save %s is %s.", FileName.c_str(), BackupName.c_str(),
                   Problem.c_str());
        }
    }
    // Covers both ways to the backup: the loader chose it, or the retry above did. Site cannot be
    // null here, because RestoreRecord never succeeds without it.
    if (bRestored && FileName == BackupName)
    {
        UE_LOG(LogZorvane, Warning, "LoadWorld: site '%s' came back from its previous save %s; the last save could not be used.",
               Slot.Name().c_str(), BackupName.c_str());
        Site->PostEvent(BackupRestoredMessage());
    }
    return bRestored;
}

FString BackupRestoredMessage()
{
    return "The last save of this site was damaged. The save before it was loaded instead.";
}

// Both refusals stand before the first change to the company or the session. From the site name
// onwards the function cannot return false, so a new check that may refuse a record belongs above
// that point, or Restore would try the backup on a half-restored site.
bool RestoreRecord(UWorld* World, IZorvSiteRecord* Site, UZorvContentRegistry* Registry, const FZorvSaveSlot& Slot, const UZorvSaveGame& R,
                   FZorvSiteSession& Session)
{
    if (!Site || !Registry)
    {
        return false;
    }
    AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    // Without a terrain actor, or with a record that holds no terrain bytes, there is nothing to
    // compare and the restore goes on with the ground as it is.
    if (Terrain && !R.TerrainBytes.empty())
    {
        // A generator version below 1 counts as 1, so a record holding 0 fits a site generated
        // with version 1.
        const int32 SavedVersion = std::max(R.TerrainGenVersion, 1);
        const bool bFits = R.TerrainSeed == Terrain->Config.Seed && SavedVersion == Terrain->Config.GeneratorVersion;
        // The blob is loaded only when seed and generator version both match, since its changes
        // belong to that generated ground. A blob that fails to load gives the same message, so
        // equal numbers in the log mean that the bytes were refused.
        if (!bFits || !Terrain->LoadTerrainBlob(R.TerrainBytes))
        {
            UE_LOG(LogZorvane, Error, "LoadWorld: terrain data rejected (seed %d v%d vs %d v%d).", R.TerrainSeed, SavedVersion, Terrain->Config.Seed,
                   Terrain->Config.GeneratorVersion);
            return false;
        }
    }

    // A record without a name leaves the name the session already has.
    if (!R.SiteName.empty())
    {
        Session.SiteName = Str::StripControlChars(R.SiteName);
    }
    Site->ReadCompanyRecord(R);

    // The saved ground is in place by now, so loose items and charges fall onto the ground as it
    // was dug. Without a world the company and session state are still restored.
    if (World)
    {
        for (const FZorvSavedPile& Pile : R.Piles)
        {
            // A pile of an unknown resource is left out without a log line of its own; the share
            // of such losses was judged earlier by BringsBackMost.
            if (UZorvResourceDef* Resource = Registry->FindResource(Pile.ResourceId))
            {
                AZorvPileActor::SpawnOrTopUp(World, Resource, Pile.Litres, Pile.Location, false, 0, FVector::ZeroVector);
            }
        }
        RestoreItems(World, *Site, *Registry, R);
        // Ensure is called only when the record holds lost things, so an empty list asks for no
        // actor.
        if (AZorvLostAndFound* Lost = R.LostAndFound.empty() ? nullptr : AZorvLostAndFound::Ensure(World))
        {
            for (const FZorvSavedLostItem& Saved : R.LostAndFound)
            {
                // A damaged count keeps the thing itself: it is there at least once.
                Lost->Keep(Saved.Item.ToItem(Registry), std::clamp(Saved.Count, 1, AZorvLostAndFound::MaxCountPerEntry));
            }
        }
        RestorePlaceables(World, *Registry, R);
        RestoreLines(World, *Registry, R);
        RestoreHopperQueue(World, *Registry, R);
        RestoreBreakables(World, R);
    }

    if (IZorvComedyLink* Comedy = IZorvComedyLink::Find(World))
    {
        Comedy->RestoreState(R.Comedy);
    }
    Session.Crew.ReadFrom(World, R, Registry);

    // Without a terrain actor the number comes from the header of the saved bytes, and a negative
    // answer is stored as 0.
    Session.DugChunksBySlot[Slot.Name()] = Terrain ? Terrain->GetModifiedChunkCount() : std::max(ZorvTerrain::PeekBlobHeader(R.TerrainBytes), 0);

    // The counts are those of the record, not of what was spawned, so dropped entries are
    // included. The balance is kept in cents: 123456 is logged as $1234.56.
    UE_LOG(LogZorvane, Log, "Loaded '%s' (saved %s): $%.2f, day %d, %d piles, %d items, %d placeables, %d lines, %d players", Slot.Name().c_str(), R.SavedAtUtc.c_str(),
           static_cast<double>(R.BalanceCents) / 100.0, R.Day, static_cast<int32>(R.Piles.size()), static_cast<int32>(R.Items.size()),
           static_cast<int32>(R.Placeables.size()), static_cast<int32>(R.Lines.size()), static_cast<int32>(R.Players.size()));
    Site->PostEvent(Str::Printf("Site restored from save '%s' (day %d).", Slot.Name().c_str(), R.Day));
    return true;
}
} // namespace ZorvSiteRestore
