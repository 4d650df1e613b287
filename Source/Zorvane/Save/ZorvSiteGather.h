#pragma once
// ZorvSiteGather: saving a whole site. Gather collects the company and shift state, the active
// orders, the dug ground, loose piles and items, placed machines, laid lines, the crew and what
// the slot's file must keep into a save record; SaveSite then serialises and writes it (queued
// or at once) with its summary and, when asked, a thumbnail, and logs the time of each phase.
// Game thread of the server.

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSiteSave.h"
#include "Zorvane/Save/ZorvSiteSession.h"

class IZorvSiteRecord;
class UWorld;
class UZorvSaveGame;

namespace ZorvSiteGather
{
/// What one gathering found.
struct FZorvGatherStats
{
    /// Dug terrain chunks the record holds.
    int32 DugChunks = 0;
    /// Chunk records the terrain had to encode anew (0 without a blob written now).
    int32 EncodedNow = 0;
    /// Length of the record's terrain blob, bytes (the record itself gets the blob of live
    /// ground only from its finishing steps).
    int32 TerrainBytes = 0;
    /// Milliseconds of the terrain phase and of the rest of the world.
    double TerrainMs = 0.0;
    double WorldMs = 0.0;
    /// The terrain had dug ground it could not write: such a record must never be saved, or
    /// the site would lose its digging.
    bool bTerrainFailed = false;
};

/// Fills Record (fresh, at its defaults) from the site, leaving the packing of what it took to
/// Record's finishing steps (UZorvSaveGame::RunFinishSteps, which serialising runs): the
/// survey's compression, and the terrain blob, written from the terrain's kept chunk records
/// (so the dug ground is never copied here). The slot's file is asked for its dug ground only
/// when the live terrain shows none and this session knows that file holds dug ground of this
/// site (Session.DugChunksBySlot above 0): a new site started in a slot that held another site
/// never inherits that site's ground.
FZorvGatherStats Gather(UWorld* World, const IZorvSiteRecord& Site, const FZorvSaveSlot& Slot, const FZorvSiteSession& Session,
                        UZorvSaveGame& Record);

/// Gathers the site and writes it to Slot; a written file's dug ground is noted in Session.
/// False without the site's record, for a failed serialisation or a failed immediate write; a
/// queued write reports through OnSaved (may be empty) on the game thread, and through OnWorker
/// (may be empty) on the writer's worker as soon as it is done (a file written now: before the
/// call returns). A queued record is serialised on the writer's worker. OutMs (may be null)
/// gets the game-thread time in milliseconds.
bool SaveSite(UWorld* World, const IZorvSiteRecord* Site, const FZorvSaveSlot& Slot, FZorvSiteSession& Session, bool bThumbnail, bool bQueued,
              ZorvSiteSave::FOnSaved OnSaved = {}, double* OutMs = nullptr, ZorvSiteSave::FOnWrittenOnWorker OnWorker = {});
} // namespace ZorvSiteGather
