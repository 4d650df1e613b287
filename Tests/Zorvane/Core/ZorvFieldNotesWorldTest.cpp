/*
 * Checks the reader that turns a running site into the data of a field note, and the few things it
 * does back to the site: holding it paused under the form and adding a radio line. The pure
 * helpers for clock and pitch are tested on plain numbers. The other tests build a test site,
 * spawn controllers and workers in its world and pass both to the reader, which is given the world
 * or controller on each call.
 */
#include "Zorvane/Core/ZorvFieldNotesWorld.h"

#include <gtest/gtest.h>

namespace
{
TEST(ZorvFieldNotesWorld, TheSiteClockRunsFromSevenToSevenAndPitchFoldsIntoAHalfTurn)
{
    struct FClock
    {
        float Left;
        float Length;
        const char* Clock;
    };
    // The shift is stretched over twelve hours: 720 x (1 - left / length) minutes after 07:00.
    // With 1188 of 1200 s left that is 7.2 minutes, cut to 07:07, and 1199 gives 0.6, still 07:00.
    // Time left below 0 or above the length stops at 19:00 or 07:00, and a length of 0 reads 07:00
    // instead of dividing by it.
    for (const FClock& C : {FClock{1200, 1200, "07:00"}, FClock{600, 1200, "13:00"}, FClock{0, 1200, "19:00"}, FClock{-5, 1200, "19:00"},
                            FClock{1300, 1200, "07:00"}, FClock{100, 0, "07:00"}, FClock{1199, 1200, "07:00"}, FClock{1188, 1200, "07:07"}})
    {
        EXPECT_EQ(FZorvFieldNotesWorld::SiteClock(C.Left, C.Length), C.Clock) << C.Left << " " << C.Length;
    }
    struct FPitch
    {
        double In;
        double Out;
    };
    // The result lies above -180 and up to 180, so the half turn has one spelling: 181 - 360 =
    // -179, 390 - 360 = 30, while -180 and -540 both come out as 180.
    for (const FPitch& P : {FPitch{0, 0}, FPitch{180, 180}, FPitch{181, -179}, FPitch{-180, 180}, FPitch{-30, -30}, FPitch{390, 30}, FPitch{-540, 180}})
    {
        EXPECT_DOUBLE_EQ(FZorvFieldNotesWorld::FoldPitch(P.In), P.Out) << P.In;
    }
}
} // namespace

#include "Engine/World/GameModeBase.h"
#include "Engine/World/World.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Core/ZorvTestSite.h"

namespace
{
TEST(ZorvFieldNotesWorld, AWorkerOnASiteIsReadWithTheSiteItsOpenScreensAndWhereItStands)
{
    FZorvTestSite Site;
    Site.GS->SiteName = "Kettle Gap";
    Site.GS->HostName = "Hana";
    Site.GS->SiteGen.Seed = 77;
    Site.GS->Day = 3;
    // The fractions here and in the deepest metre are there to be rounded: the note gives 600.0
    // seconds and 12.3 m.
    Site.GS->ShiftSecondsRemaining = 600.4f;
    Site.GS->ShiftLengthSeconds = 1200;
    Site.GS->DeepestM = 12.34f;
    AZorvPlayerController* Controller = Site.World->SpawnActor<AZorvPlayerController>();
    Controller->SetIsLocalPlayerController(true);
    AZorvCharacter* Worker = Site.World->SpawnActor<AZorvCharacter>();
    Controller->Possess(Worker);
    Controller->bJournalOpen = true;
    Controller->bLockerOpen = true;

    const FZorvFieldNotesWorld Reader;
    // The last argument asks for the full reading. Without it the site's name and seed are still
    // filled in, but the site's JSON stays null.
    const FZorvNotesPlay Light = Reader.ReadPlay(Site.World, Controller, false);
    EXPECT_TRUE(Light.bOnSite);
    EXPECT_EQ(Light.SiteName, "Kettle Gap");
    EXPECT_EQ(Light.Seed, 77);
    EXPECT_TRUE(Light.Site.is_null());

    const FZorvNotesPlay Play = Reader.ReadPlay(Site.World, Controller, true);
    EXPECT_EQ(Play.OpenUi.dump(), R"(["journal","locker"])");
    // 720 x (1 - 600.4 / 1200) = 359.76 minutes after 07:00.
    EXPECT_EQ(Play.Site["clock"], "12:59");
    EXPECT_EQ(Play.Site["shift_seconds_left"], 600.0);
    EXPECT_EQ(Play.Site["deepest_m"], 12.3);
    EXPECT_EQ(Play.Site["day"], 3);
    EXPECT_EQ(Play.Extra["holding"], "nothing");
    EXPECT_EQ(Play.Extra["hotbar_slot"], 1);
    ASSERT_TRUE(Play.Extra.contains("where"));
    for (const char* Key : {"x", "y", "z", "yaw", "pitch", "pawn", "depth_m"})
    {
        EXPECT_TRUE(Play.Extra["where"].contains(Key)) << Key;
    }
    EXPECT_TRUE(Play.Video.contains("quality"));

    // Ten metres above the pump is near it; exactly 40 m above it is near nothing.
    Worker->SetActorLocation(FVector(-2600, -1550, 300));
    const FZorvJson Where = Reader.ReadPlay(Site.World, Controller, true).Extra["where"];
    EXPECT_EQ(Where["near"], "pump");
    // The worker has the pump's x and y, so 10 m at z = 300 puts the measured point at z = -700.
    // From z = 3300 the distance is 3300 + 700 = 4000 cm, and the limit itself no longer counts as
    // near.
    EXPECT_EQ(Where["near_m"], 10.0);
    EXPECT_EQ(Where["z"], 300.0);
    Worker->SetActorLocation(FVector(-2600, -1550, 3300));
    EXPECT_FALSE(Reader.ReadPlay(Site.World, Controller, true).Extra["where"].contains("near"));

    EXPECT_FALSE(Reader.ReadPlay(Site.World, nullptr, true).bOnSite);
    EXPECT_FALSE(Reader.ShowFirstNoteLine(nullptr));
}

TEST(ZorvFieldNotesWorld, ANoteFiledOverThePauseMenuKeepsTheSiteStoppedOnlyUntilResume)
{
    FZorvTestSite Site;
    Site.World->SetGameMode(Site.World->SpawnActor<AGameModeBase>());
    AZorvPlayerController* Controller = Site.World->SpawnActor<AZorvPlayerController>();
    Controller->SetIsLocalPlayerController(true);
    Controller->Possess(Site.World->SpawnActor<AZorvCharacter>());
    const FZorvFieldNotesWorld Reader;

    // Escape's pause menu alone leaves a solo site running; the form over it stops it.
    Controller->SetPauseMenuOpen(true);
    ASSERT_FALSE(Controller->IsPaused());
    // The result tells whether the form is what stopped the site. The caller keeps it and hands it
    // back on closing, so that the pause can be let go or, with the pause menu still open, left to
    // the menu.
    const bool bPausedByForm = Reader.HoldFormInput(Site.World, Controller, true, false);
    EXPECT_TRUE(bPausedByForm);
    EXPECT_TRUE(Controller->IsPaused());
    Reader.HoldFormInput(Site.World, Controller, false, bPausedByForm);
    EXPECT_TRUE(Controller->IsPaused()) << "back to the pause menu, the site stays stopped";
    Controller->SetPauseMenuOpen(false);
    EXPECT_FALSE(Controller->IsPaused()) << "RESUME carries on";

    // A form with no menu under it lets the site go as it closes.
    EXPECT_TRUE(Reader.HoldFormInput(Site.World, Controller, true, false));
    Reader.HoldFormInput(Site.World, Controller, false, true);
    EXPECT_FALSE(Controller->IsPaused());
}

TEST(ZorvFieldNotesWorld, TheLaunchQuestionsComeSoonOnTheSiteAndLaterOnTheMenu)
{
    // A joiner passes the menu while it waits for its host: a question due there would come up
    // over the site it joins. The site's own controller waits 3 s, any other 6 s.
    FZorvTestSite Site;
    // Both controllers stand in the same site world, so the answer comes from the controller
    // itself and not from where it is.
    const AZorvPlayerController* Worker = Site.World->SpawnActor<AZorvPlayerController>();
    const APlayerController* Other = Site.World->SpawnActor<APlayerController>();
    const FZorvFieldNotesWorld Reader;
    EXPECT_TRUE(Reader.IsSiteController(Worker));
    EXPECT_FALSE(Reader.IsSiteController(Other));
    EXPECT_FALSE(Reader.IsSiteController(nullptr));
    EXPECT_EQ(UZorvFieldNotes::LaunchPromptWait(Reader.IsSiteController(Worker)), 3.0);
    EXPECT_EQ(UZorvFieldNotes::LaunchPromptWait(Reader.IsSiteController(Other)), 6.0);
}

TEST(ZorvFieldNotesWorld, TheFirstNoteLineIsDurudasRadioLineOnThisMachine)
{
    FZorvTestSite Site;
    // The log is compared with its own earlier length, so lines already in it don't matter.
    const size_t Before = Site.GS->RadioLog.size();
    ASSERT_TRUE(FZorvFieldNotesWorld().ShowFirstNoteLine(Site.World));
    ASSERT_EQ(Site.GS->RadioLog.size(), Before + 1);
    const auto& Line = Site.GS->RadioLog.back();
    EXPECT_EQ(Line.Message, "Field note received. It goes in the binder marked READ EVENTUALLY. It's a big binder. Keep them coming.");
    EXPECT_EQ(Line.Speaker, "DURUDA - SITE DISPATCH");
    EXPECT_EQ(Line.BeatId, FName("FieldNote"));
    EXPECT_FALSE(Line.bUnknown);

    // The quiet site behind the menu has a site's game state, but no note is filed on a site there.
    Site.GS->bAttractScene = true;
    EXPECT_FALSE(FZorvFieldNotesWorld().ShowFirstNoteLine(Site.World));
    EXPECT_EQ(Site.GS->RadioLog.size(), Before + 1);
}
} // namespace
