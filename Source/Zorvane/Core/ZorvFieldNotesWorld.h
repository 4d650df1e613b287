#pragma once
// FZorvFieldNotesWorld: what the field notes read of the play on a site, for the heartbeat and
// the context snapshot of a note. The notes stand below the site's classes, so this reader,
// which knows the game state, the worker and the settings, registers itself with them at start.
// Game thread only.

#include "Zorvane/Notes/ZorvFieldNotes.h"

class FZorvFieldNotesWorld : public IZorvFieldNotesWorld
{
public:
    /// Versions, the player, the site, where the worker stands, and the video settings.
    FZorvNotesPlay ReadPlay(UWorld* World, APlayerController* Controller, bool bForContext) const override;
    /// The first-note radio line from the site dispatcher, on this machine only.
    bool ShowFirstNoteLine(UWorld* World) const override;
    /// Shows the cursor for the form (the worker's tools and looking stop) and pauses a solo site.
    bool HoldFormInput(UWorld* World, APlayerController* Controller, bool bHold, bool bPausedByForm) const override;
    /// The site's AZorvPlayerController.
    bool IsSiteController(const APlayerController* Controller) const override;
    /// The site clock of the context: 07:00 at the start of a shift, 19:00 at its end.
    static FString SiteClock(float ShiftSecondsRemaining, float ShiftLengthSeconds);
    /// A pitch in degrees brought into (-180, 180].
    static double FoldPitch(double Degrees);
};
