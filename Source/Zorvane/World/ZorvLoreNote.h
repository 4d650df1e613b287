#pragma once
// AZorvLoreNote: a readable note hung on the site. The one with the note id "SafetyPoster"
// hangs by the time clock: reading it clocks the reader in for the shift. Game thread only;
// reading happens on the server.

#include "Zorvane/Items/ZorvInteractable.h"
#include "Zorvane/World/ZorvPlaceable.h"

class AZorvCharacter;

class AZorvLoreNote : public AZorvPlaceable, public IZorvInteractable
{
    ZCLASS(AZorvLoreNote, AZorvPlaceable, Zorvane)
public:
    AZorvLoreNote();

    static void DeclareProperties(TPropertyBuilder<AZorvLoreNote>& P);

    /// Which note this is ("SafetyPoster" clocks workers in).
    FName NoteId;
    FText Title;

    FText GetPromptText(IZorvWorker* Viewer) const override;
    void Interact(IZorvWorker* Worker) override;

    /// Server only: grants "Read.<NoteId>" and "Read.AnyNote"; the safety poster also stamps
    /// the clock, shows "CLOCKED IN hh:mm  ·  EMP-nnnn" and clocks the reader in.
    void Read(AZorvCharacter* Character);

    /// The site clock of a shift: 07:00 at the whistle, 17:00 at its end, from the game state's
    /// clock; minutes since midnight.
    static int32 SiteClockMinutes(const UObject* WorldContext);
};
