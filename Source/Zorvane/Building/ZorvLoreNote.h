#pragma once
// AZorvLoreNote: a readable note or poster hung on the site. [E] shows it to the reader as a
// note card. The one with the note id "SafetyPoster" hangs by the time clock: reading it stamps
// the reader's card and clocks them in for the shift. A note is never picked up. Game thread
// only; reading happens on the server.

#include "Zorvane/Building/ZorvGroundSettle.h"
#include "Zorvane/Building/ZorvPlaceable.h"

class AZorvCharacter;

class AZorvLoreNote : public AZorvPlaceable
{
    ZCLASS(AZorvLoreNote, AZorvPlaceable, Zorvane)
public:
    AZorvLoreNote();

    static void DeclareProperties(TPropertyBuilder<AZorvLoreNote>& P);

    /// Which note this is ("SafetyPoster" clocks workers in; "TimeCapsule").
    FName NoteId;
    /// Shown on the note card; replicated.
    FString NoteTitle;
    FString NoteText;
    /// A note the camp hangs: it stands SettleLiftCm above the ground under it once built.
    bool bSettleOnGround = false;
    /// A note the site map hangs in an underground set piece: tagged "SetPiece" and
    /// "SetPiece.<SetPiece>" at begin play. NoteMesh, when set, is the prop it is written on (a
    /// whiteboard, a post) in place of the paper poster.
    FName SetPiece;
    FName NoteMesh;
    float SettleLiftCm = 150.f;
    FZorvGroundSettle Settle;

    /// "[E] Clock in (read the safety poster)" for the poster, else "[E] Read: {0}".
    FText GetPromptText(IZorvWorker* Viewer) const override;
    void Interact(IZorvWorker* Worker) override;
    bool CanPickUp(AZorvCharacter* By) const override { (void)By; return false; }
    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

    /// Server only: shows the note, grants "Read.<NoteId>" and "Read.AnyNote"; the safety
    /// poster also plays the clock stamp, stamps "CLOCKED IN hh:mm  ·  EMP-nnnn" on the card
    /// and clocks the reader in.
    void Read(AZorvCharacter* Character);

    /// The site clock of a shift: 07:00 at the whistle, 19:00 at its end, from the game state's
    /// clock (07:00 without one); whole minutes since midnight, 0..1439.
    static int32 SiteClockMinutes(const UObject* WorldContext);
    /// "CLOCKED IN hh:mm  ·  Badge".
    static FString StampText(int32 Minutes, const FString& Badge);
};
