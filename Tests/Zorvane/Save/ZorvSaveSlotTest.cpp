/*
 * Checks which names a save slot accepts and that its four file paths follow from the name, within
 * the temporary saved folder of the shared fixture. One form of Make hands the reason for a
 * refusal to the caller, and the other logs it.
 */
#include "Zorvane/Save/ZorvSaveSlot.h"

#include "Zorvane/Save/ZorvSaveTestSupport.h"

namespace
{
using FZorvSaveSlotTest = FZorvSaveFolderTest;

TEST_F(FZorvSaveSlotTest, ASlotIsMadeOnlyFromAnAcceptableNameAndGivesItsFourFiles)
{
    const struct
    {
        const char* Name;
        bool bMade;
    } Cases[] = {
        {"Autosave", true}, {"My Site", true}, {"Site_20261218_120000_2", true}, {"a.b", true},
        {"", false},        {"../escape", false}, {"a/b", false}, {"x?listen", false}, {"seed=1", false}, {"tab\there", false},
    };
    for (const auto& Case : Cases)
    {
        FString Reason;
        const TOptional<FZorvSaveSlot> Slot = FZorvSaveSlot::Make(Case.Name, Reason);
        ASSERT_EQ(Slot.has_value(), Case.bMade) << Case.Name;
        if (!Slot)
        {
            EXPECT_FALSE(Reason.empty()) << Case.Name;
            continue;
        }
        // The name goes in unchanged, so the dot in "a.b" is not taken for an extension: the save
        // is Zorvane_a.b.sav.
        const FString Stem = ZorvSaveSlot::SaveGamesDir() + "/Zorvane_" + Case.Name;
        EXPECT_EQ(Slot->Name(), Case.Name);
        EXPECT_EQ(Slot->SaveFilePath(), Stem + ".sav");
        EXPECT_EQ(Slot->BackupFilePath(), Stem + ".sav.bak");
        EXPECT_EQ(Slot->SummaryPath(), Stem + ".site.json");
        EXPECT_EQ(Slot->ThumbnailPath(), Stem + ".png");
    }
}

TEST_F(FZorvSaveSlotTest, ARefusedNameIsLoggedOnceWithItsReason)
{
    // The collector has to exist before Make is called, because it receives lines from its
    // construction on.
    FZorvLogLines Log;
    EXPECT_FALSE(FZorvSaveSlot::Make("../x"));
    EXPECT_EQ(Log.Matching("Site slot name \"../x\" refused: it contains a path separator.").size(), 1u);
    EXPECT_EQ(FZorvSaveSlot::Autosave().Name(), "Autosave");
}
} // namespace
