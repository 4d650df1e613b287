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

    /// A player's save command; an empty slot saves the session's own slot with the notice.
    virtual bool HandleSaveCommand(APlayerController* Sender, const FString& Slot) = 0;
    /// A player's load command: reopens the site from the slot.
    virtual bool HandleLoadCommand(APlayerController* Sender, const FString& Slot) = 0;
    /// The session's everyday save of its own slot.
    virtual bool SaveSite(bool bNotify) = 0;
    /// A player just took their crew name (their machine sends it once it has joined). A player
    /// who arrived under another name and found nothing kept for them gets what is kept under
    /// the new name: the kit they left with, or their saved record.
    virtual void NoteCrewRenamed(APlayerController* Player) { (void)Player; }
};
