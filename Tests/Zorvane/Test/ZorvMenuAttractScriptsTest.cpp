/*
 * Checks how a recorded sound history is judged for a quiet menu. One pass over the records sorts
 * them into play sounds, silent ones and distant digs, and a separate rule sets the loudness limit
 * for loops.
 */
#include "Zorvane/Test/ZorvMenuAttractScripts.h"

#include <gtest/gtest.h>

using namespace ZorvAutoTestMenuQuiet;

namespace
{
FZorvSoundRecord Record(double Time, const char* Name, const char* Source, float Volume, bool bAudible)
{
    FZorvSoundRecord R;
    R.Time = Time;
    R.Name = Name;
    R.Source = Source;
    R.Volume = Volume;
    R.bAudible = bAudible;
    return R;
}
} // namespace

TEST(ZorvMenuQuiet, HistorySortsPlayFromBackgroundAndSpacesTheFarOffDigs)
{
    const TArray<FZorvSoundRecord> History = {
        Record(1.0, "SFX_Sell_1", "PlaySfx", 0.8f, true),           // play: fails the menu
        Record(1.5, "SFX_DigRock_2", "PlaySfx", 0.25f, false),      // kept silent: fine
        Record(2.0, "AMB_Forest", "loop on ZorvBackdrop", 0.2f, true),
        Record(3.0, "SFX_DigSoil_1", "far-off dig", 0.2f, true),
        Record(4.9, "SFX_DigSoil_2", "far-off dig", 0.3f, true),    // 1.9 s after the last: too close, and loud
        Record(6.9, "SFX_DigSoil_1", "far-off dig", 0.1f, true),    // 2.0 s after: fine
        Record(7.0, "SFX_Drill_1", "audio device", 0.1f, true),     // the device's digging: background
        Record(8.0, "SFX_RadioBeep", "audio device", 0.5f, true),   // play
        Record(9.0, "SFX_Sell_1", "PlaySfx", 0.8f, true),
    };
    // The source matters as well as the name: digging from the audio device is background, while a
    // beep from the same device counts as play.
    const FQuietReport Report = ReadHistory(History);
    EXPECT_EQ(JoinSoundCounts(Report.Gameplay), "SFX_Sell_1 [PlaySfx] x2, SFX_RadioBeep [audio device] x1");
    EXPECT_EQ(JoinSoundCounts(Report.KeptSilent), "SFX_DigRock_2 [PlaySfx] x1");
    // Silent records are left out and repeats count once: of nine records, one is silent and the
    // sale and the first soil dig each come twice, which leaves six.
    EXPECT_EQ(Report.Played.size(), 6u); // distinct keys
    ASSERT_EQ(Report.LoudDigs.size(), 1u);
    EXPECT_EQ(Report.LoudDigs[0], "SFX_DigSoil_2 0.30");
    EXPECT_EQ(Report.CloseDigs, 1);
    EXPECT_EQ(JoinSoundCounts({}), "none");
}

TEST(ZorvMenuQuiet, LoopsAreTooLoudOnlyPastTheirLimit)
{
    struct FRow
    {
        const char* Name;
        float Level;
        bool bTooLoud;
    };
    // A level equal to the limit still passes. The lower-case forest at 0.3 would fail under the
    // generator's 0.2, so it shows that letter case does not change the limit.
    const FRow Rows[] = {{"AMB_River", 0.5f, false}, {"AMB_River", 0.51f, true}, {"amb_forest", 0.3f, false},
                         {"SFX_Generator", 0.2f, false}, {"SFX_Generator", 0.21f, true}};
    for (const FRow& R : Rows)
    {
        EXPECT_EQ(IsLoopTooLoud(R.Name, R.Level), R.bTooLoud) << R.Name << " " << R.Level;
    }
}
