/*
 * Has one worker read a letter and then use the safety poster. Reading the letter unlocks its own
 * entry and the shared one for any note but leaves the reader off the clock; the poster clocks the
 * reader in, with a message to the worker and a line the site hears.
 */
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/World/ZorvLoreNote.h"
#include "Engine/World/Controller.h"

#include <gtest/gtest.h>

TEST(ZorvLoreNote, TheSafetyPosterClocksTheReaderIn)
{
    FZorvTestSite Site;
    Site.World->BeginPlay();
    // A quarter of the shift is gone, which the clock-in message below shows as 09:30.
    Site.GS->ShiftSecondsRemaining = Site.GS->ShiftLengthSeconds * 0.75f;
    AZorvPlayerState* Ann = Site.AddPlayer("Ann");
    Ann->EmployeeNumber = 4321;
    AController* Controller = Site.World->SpawnActor<AController>();
    AZorvCharacter* Worker = Site.World->SpawnActor<AZorvCharacter>();
    Ann->SetOwner(Controller);
    Controller->SetPlayerState(Ann);
    Controller->Possess(Worker);

    AZorvLoreNote* Letter = Site.World->SpawnActor<AZorvLoreNote>();
    Letter->NoteId = "HaroldsLetter";
    Letter->Read(Worker);
    EXPECT_FALSE(Ann->bClockedIn);
    EXPECT_TRUE(Site.GS->IsUnlocked("Read.HaroldsLetter"));
    EXPECT_TRUE(Site.GS->IsUnlocked("Read.AnyNote"));

    AZorvLoreNote* Poster = Site.World->SpawnActor<AZorvLoreNote>();
    Poster->NoteId = "SafetyPoster";
    Poster->Interact(Worker);
    EXPECT_TRUE(Ann->bClockedIn);
    // Stops here when no message came, since back() on an empty array is undefined.
    ASSERT_FALSE(Worker->Messages.empty());
    EXPECT_EQ(Worker->Messages.back().Text.ToString(), "CLOCKED IN 09:30  \xC2\xB7  EMP-4321");
    EXPECT_TRUE(Site.Heard("Ann (badge EMP-4321) clocked in."));
}
