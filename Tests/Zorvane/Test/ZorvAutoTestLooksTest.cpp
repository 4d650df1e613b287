/*
 * Checks which mesh a look should show in a given slot, how a missing figure is reported and how
 * the menu scripts pick a piece in the look editor. A look is written as slot=piece pairs, parsed
 * by FZorvLook::Parse and compared by mesh name, with the string none for a slot that shows
 * nothing.
 */
#include "Zorvane/Test/ZorvAutoTestLooks.h"

#include "Zorvane/Player/ZorvLookEditor.h"
#include "Zorvane/Settings/ZorvSettingsTestSupport.h"
#include "Zorvane/Test/ZorvMenuScripts.h"

#include <gtest/gtest.h>

TEST(ZorvAutoTestLooks, TheMeshALookAsksForFollowsWhatCoversWhat)
{
    struct FCase
    {
        const char* Look;
        EZorvLookSlot Slot;
        const char* Wanted;
    };
    // A covered slot answers none although the look names a piece for it: hardhat_stickers hides
    // the quiff, the mole outfit the hard hat and the hazmat outfit the nerd eyewear. Hair crop
    // gives none with nothing covering it.
    const FCase Cases[] = {
        {"hair=quiff;hat=none", EZorvLookSlot::Hair, "SM_Look_Hair_Quiff"},
        {"hair=quiff;hat=hardhat_stickers", EZorvLookSlot::Hair, "none"},
        {"hair=quiff;hat=hardhat_stickers", EZorvLookSlot::Hat, "SM_HardHat"},
        {"hat=party", EZorvLookSlot::Hat, "SM_Look_Hat_Party"},
        {"hat=hardhat;outfit=mole", EZorvLookSlot::Hat, "none"},
        {"hat=hardhat;outfit=mole", EZorvLookSlot::Outfit, "SM_Look_Outfit_MoleCowl"},
        {"eyes=nerd;outfit=hazmat", EZorvLookSlot::Eyewear, "none"},
        {"eyes=nerd", EZorvLookSlot::Eyewear, "SM_Look_Eyes_Nerd"},
        {"beard=walrus", EZorvLookSlot::FacialHair, "SM_Look_Tache_Walrus"},
        {"hair=crop", EZorvLookSlot::Hair, "none"},
        {"outfit=none", EZorvLookSlot::Outfit, "none"},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(ZorvAutoTest::ExpectedSlotMesh(FZorvLook::Parse(C.Look), C.Slot), C.Wanted) << C.Look << " slot " << int32(C.Slot);
    }
}

TEST(ZorvAutoTestLooks, NoFigureShowsNothingAndWearsNothingButTheEmptyLook)
{
    EXPECT_EQ(ZorvAutoTestLooks::ShownMesh(nullptr, EZorvLookSlot::Hat), "none");
    FString Description;
    EXPECT_FALSE(ZorvAutoTest::CheckLookWorn(nullptr, FZorvLook::Parse("hat=party"), Description));
    // The description must name both what was found and what was wanted, so a mismatch can be
    // understood from the text alone.
    EXPECT_NE(Description.find("none (want SM_Look_Hat_Party)"), FString::npos) << Description;
}

class ZorvMenuScriptsTest : public ZorvSettingsTest::FSettingsFixture
{
};

// Each step commits to the profile, which the fixture keeps in a configuration of its own.
TEST_F(ZorvMenuScriptsTest, PickingAPieceStepsToItsRowOrStaysOnRowZero)
{
    FZorvLookEditor Editor;
    Editor.Begin(FZorvLook());
    ZorvMenuScripts::PickPiece(Editor, EZorvLookSlot::Hat, "golden");
    EXPECT_STREQ(ZorvLookCatalog::GetPiece(EZorvLookSlot::Hat, Editor.WorkingLook.Hat).Id, "golden");
    // An unknown id is looked up as row 0, and picking it must end on row 0 even though golden was
    // picked just before.
    EXPECT_EQ(ZorvMenuScripts::FindPieceIndex(EZorvLookSlot::Hat, "sombrero"), 0);
    ZorvMenuScripts::PickPiece(Editor, EZorvLookSlot::Hat, "sombrero");
    EXPECT_EQ(Editor.WorkingLook.Hat, 0);
}
