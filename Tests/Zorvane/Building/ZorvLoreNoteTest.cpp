/*
 * Reads notes through a spawned worker and checks what changes on the reader, on the player state
 * and in the site's unlocks. An ordinary note only shows its text and grants unlocks, while the
 * note whose id is SafetyPoster also clocks the player in and stamps the time. The stamp is worked
 * out from the shift seconds left, so each test sets those before the poster is read.
 */
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Building/ZorvLoreNote.h"
#include "Engine/World/Controller.h"

#include <gtest/gtest.h>

namespace
{
// A null Player gives a worker with no controller, which is how the badge-less reader is made.
// Otherwise the controller gets its player state before it possesses the worker.
AZorvCharacter* SpawnWorker(FZorvTestSite& Site, AZorvPlayerState* Player)
{
    AZorvCharacter* Worker = Site.World->SpawnActor<AZorvCharacter>();
    if (Player)
    {
        AController* Controller = Site.World->SpawnActor<AController>();
        Player->SetOwner(Controller);
        Controller->SetPlayerState(Player);
        Controller->Possess(Worker);
    }
    return Worker;
}
} // namespace

TEST(ZorvLoreNote, TheSafetyPosterClocksTheReaderIn)
{
    FZorvTestSite Site;
    Site.World->BeginPlay();
    Site.GS->ShiftSecondsRemaining = Site.GS->ShiftLengthSeconds * 0.75f;
    AZorvPlayerState* Ann = Site.AddPlayer("Ann");
    Ann->EmployeeNumber = 4321;
    AZorvCharacter* Worker = SpawnWorker(Site, Ann);

    AZorvLoreNote* Letter = Site.World->SpawnActor<AZorvLoreNote>();
    Letter->NoteId = "HaroldsLetter";
    Letter->NoteTitle = "Harold's letter";
    Letter->NoteText = "Dear crew";
    EXPECT_EQ(Letter->GetPromptText(Worker).ToString(), "[E] Read: Harold's letter");
    Letter->Read(Worker);
    EXPECT_FALSE(Ann->bClockedIn);
    EXPECT_EQ(Worker->NoteTitle, "Harold's letter");
    EXPECT_EQ(Worker->NoteBody, "Dear crew");
    EXPECT_TRUE(Site.GS->IsUnlocked("Read.HaroldsLetter"));
    EXPECT_TRUE(Site.GS->IsUnlocked("Read.AnyNote"));

    AZorvLoreNote* Poster = Site.World->SpawnActor<AZorvLoreNote>();
    Poster->NoteId = "SafetyPoster";
    EXPECT_EQ(Poster->GetPromptText(Worker).ToString(), "[E] Clock in (read the safety poster)");
    Poster->Interact(Worker);
    EXPECT_TRUE(Ann->bClockedIn);
    // A quarter of the 07:00 to 19:00 day gone.
    EXPECT_EQ(Worker->Stamp, "CLOCKED IN 10:00  \xC2\xB7  EMP-4321");
    EXPECT_TRUE(Site.Heard("Ann (badge EMP-4321) clocked in."));
    EXPECT_FALSE(Poster->IsActorBeingDestroyed()) << "a note is never picked up";
}

TEST(ZorvLoreNote, TheClockInStampFollowsTheShiftClock)
{
    struct FCase
    {
        // This is the share of the shift still left, so the clock runs against it: 0.5 left of a
        // twelve hour day is 07:00 plus six hours, 13:00.
        float LeftFraction;
        bool bPlayerState;
        const char* Stamp;
    };
    const FCase Cases[] = {
        {1.f, true, "CLOCKED IN 07:00  \xC2\xB7  EMP-0007"},
        {0.5f, true, "CLOCKED IN 13:00  \xC2\xB7  EMP-0007"},
        {0.f, true, "CLOCKED IN 19:00  \xC2\xB7  EMP-0007"},
        {0.5f, false, "CLOCKED IN 13:00  \xC2\xB7  TEMP"},
    };
    for (const FCase& C : Cases)
    {
        FZorvTestSite Site;
        Site.World->BeginPlay();
        Site.GS->ShiftSecondsRemaining = Site.GS->ShiftLengthSeconds * C.LeftFraction;
        AZorvPlayerState* Bo = C.bPlayerState ? Site.AddPlayer("Bo") : nullptr;
        if (Bo)
        {
            // The stamp pads the number to four digits, so 7 shows as EMP-0007.
            Bo->EmployeeNumber = 7;
        }
        AZorvCharacter* Worker = SpawnWorker(Site, Bo);
        AZorvLoreNote* Poster = Site.World->SpawnActor<AZorvLoreNote>();
        Poster->NoteId = "SafetyPoster";
        Poster->Interact(Worker);
        EXPECT_EQ(Worker->Stamp, C.Stamp) << C.LeftFraction;
    }
}
