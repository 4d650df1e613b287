#pragma once
// IZorvSiteCommands: the site commands a player's controller passes on to the session's rules
// on the server (save, load, the save before leaving). The site's game mode implements it, so
// the controller never depends on the game mode's own class. Server, game thread only.

#include "Engine/Core/CoreTypes.h"

class APlayerController;
class UWorld;

class IZorvSiteCommands
{
public:
    virtual ~IZorvSiteCommands() = default;

    /// The authority game mode of World when it takes site commands; null otherwise.
    static IZorvSiteCommands* Find(const UWorld* World);

    /// Hears on the game thread whether a save's file reached the disk.
    using FOnSaveWritten = TFunction<void(bool bWritten)>;
    /// A player's save command; an empty slot saves the session's own slot with the notice. A
    /// named slot's file is written by the save writer after the call returns: OnWritten (may
    /// be empty) hears then whether it reached the disk, unless the call returned false.
    virtual bool HandleSaveCommand(APlayerController* Sender, const FString& Slot, FOnSaveWritten OnWritten = {}) = 0;
    /// A player's load command: reopens the site from the slot.
    virtual bool HandleLoadCommand(APlayerController* Sender, const FString& Slot) = 0;
    /// The session's everyday save of its own slot.
    virtual bool SaveSite(bool bNotify) = 0;
    /// A player just took their crew name (their machine sends it once it has joined). A player
    /// who arrived under another name and found nothing kept for them gets what is kept under
    /// the new name: the kit they left with, or their saved record.
    virtual void NoteCrewRenamed(APlayerController* Player) { (void)Player; }
};
