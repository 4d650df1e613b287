/*
 * Checks looks from their text form to the rendered picture. Text is parsed into row numbers, and
 * whatever does not fit its table falls back to row 0; the editor then steps those rows, holds
 * locked ones back as try-ons and saves the rest to the profile. The component tests put looks on
 * a worker body and check which pieces, materials and meshes appear. The last test renders four
 * dressed workers and judges colours in chosen parts of the frame. Editor tests share a static
 * name source, which their fixture replaces and puts back.
 */
#include "Engine/Render/OffscreenTestRenderer.h"
#include "Engine/Render/PictureJudge.h"
#include "Zorvane/Settings/ZorvSettingsTestSupport.h"

#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Canvas.h"
#include "Engine/Render/RenderConversions.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/SkeletalMesh.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/Actor.h"
#include "Engine/World/World.h"
#include "Zorvane/Player/ZorvLook.h"
#include "Zorvane/Player/ZorvLookComponent.h"
#include "Zorvane/Player/ZorvLookEditor.h"
#include "Zorvane/Items/ZorvWorkerSite.h"

#include <gtest/gtest.h>

namespace
{
// Finds a hat's row by its id, so a test can name the hat it means instead of relying on the
// table's order.
uint8 HatRow(const char* Id)
{
    const FZorvLookTable Table = ZorvLookCatalog::GetSlotTable(EZorvLookSlot::Hat);
    for (int32 Row = 0; Row < Table.Count; ++Row)
    {
        // The FString makes this a comparison of characters; two plain C strings would be compared
        // by address.
        if (FString(Table.Rows[Row].Id) == Id)
        {
            return uint8(Row);
        }
    }
    // The last hat is row 15, so 255 cannot be taken for a real row.
    return 255;
}
} // namespace

TEST(ZorvLook, TheDefaultLooksTextForm)
{
    EXPECT_EQ(FZorvLook().ToString(true), "v=1;skin=0;shirt=0;trousers=0;haircol=0;hair=crop;beard=stubble;face=clean;hat=hardhat;eyes=none;"
                                          "extra=none;outfit=none");
    // Only the seven pieces are described, not the colours. The outfit whose id is none reads as
    // WORK CLOTHES.
    EXPECT_EQ(FZorvLook().DescribePieces(),
              "SHORT BACK AND SIDES / FIVE O'CLOCK SHADOW / CLEAN / HARD HAT / NONE / NONE / WORK CLOTHES");
}

TEST(ZorvLook, TextFormRoundTripsWithAndWithoutTheName)
{
    // Every field gets a value other than 0, so a field that ToString or Parse left out would come
    // back different and fail the comparison.
    FZorvLook Look;
    Look.Skin = 7;
    Look.Shirt = 9;
    Look.Trousers = 3;
    Look.HairColor = 8;
    Look.Hair = 5;
    Look.FacialHair = 6;
    Look.Face = 3;
    Look.Hat = 15;
    Look.Eyewear = 4;
    Look.Extra = 5;
    Look.Outfit = 6;
    Look.DisplayName = "Big Dave";
    const FZorvLook Back = FZorvLook::Parse(Look.ToString(true));
    EXPECT_EQ(Back, Look);
    const FZorvLook Nameless = FZorvLook::Parse(Look.ToString(false));
    // SamePieces ignores the name, which is the one thing the shorter text leaves out.
    EXPECT_TRUE(FZorvLook::SamePieces(Nameless, Look));
    EXPECT_EQ(Nameless.DisplayName, "");
}

TEST(ZorvLook, ParseAndSanitizeTable)
{
    struct FCase
    {
        const char* Text;
        uint8 Skin;
        uint8 Hat;
        const char* Name;
    };
    // A number outside its palette becomes 0 instead of wrapping or stopping at the nearest end,
    // so -3 does not turn into 253. 3.7 is cut to 3. Ids and keys match in any case and with
    // spaces around them. The name loses its outer spaces and its exclamation marks, gets a
    // capital first letter and is cut after 16 characters, which ends it at "the_d".
    const FCase Cases[] = {
        {"", 0, 0, ""},
        {"nothing=here;;x", 0, 0, ""},
        {"skin=12", 0, 0, ""},          // inside 0..255 but past the palette
        {"skin=-3", 0, 0, ""},
        {"skin=3.7", 3, 0, ""},
        {"skin=abc", 0, 0, ""},
        {"hat=GOLDEN", 0, 14, ""},
        {"hat=no_such_hat", 0, 0, ""},
        {" HAT = cone ; Skin = 2 ", 2, 9, ""},
        {"hat=cone;hat=beanie", 0, 5, ""}, // the last value counts
        {"v=7;name=  big!! dave-o the_digger x ", 0, 0, "Big dave-o the_d"},
    };
    for (const FCase& Case : Cases)
    {
        const FZorvLook Look = FZorvLook::Parse(Case.Text);
        EXPECT_EQ(Look.Skin, Case.Skin) << Case.Text;
        EXPECT_EQ(Look.Hat, Case.Hat) << Case.Text;
        EXPECT_EQ(Look.DisplayName, Case.Name) << Case.Text;
    }
    // Text from a peer is only read up to its bound.
    const FString Long = "hat=cone;" + FString(2000, 'x') + ";hat=beanie";
    // The second hat stands more than 2000 characters in, past the bound, so the cone in row 9
    // stays although the last value normally counts.
    EXPECT_EQ(FZorvLook::Parse(Long).Hat, 9);

    FZorvLook Wild;
    // Shirt 10 and hat 16 are the first values past their tables, which end at 9 and 15. Each bad
    // field goes back to 0 alone, and hair colour 8 is still valid.
    Wild.Shirt = 10;
    Wild.HairColor = 8;
    Wild.Hat = 16;
    Wild.Outfit = 200;
    FZorvLook::Sanitize(Wild);
    EXPECT_EQ(Wild.Shirt, 0);
    EXPECT_EQ(Wild.HairColor, 8);
    EXPECT_EQ(Wild.Hat, 0);
    EXPECT_EQ(Wild.Outfit, 0);
}

TEST(ZorvLook, NamesKeepLettersAndDigitsOfEveryAlphabetOnly)
{
    struct FCase
    {
        const char* Raw;
        const char* Clean;
    };
    // The texts are UTF-8 bytes, so cleaning has to work on whole characters and not single bytes.
    // Only the first letter is raised: the e of "Bobevil" and the y of the last row stay small.
    // Dropping a character does not join the spaces around it, which is why the last row keeps
    // two.
    const FCase Cases[] = {
        {"Zo\xC3\xAB\t\xE2\x98\x85 Kim", "Zo\xC3\xAB Kim"},         // a tab and a star are neither
        {"\xCE\xA9mega 7", "\xCE\xA9mega 7"},                          // Greek letters stay
        {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},    // so do Japanese ones
        {"\xF0\x9F\x98\x80" "ann", "Ann"},                                 // an emoji is dropped
        {"Bob\xE2\x80\xAE\xE2\x80\x8B" "evil", "Bobevil"},                // text-turning and invisible marks
        {"x \xC3\x97 \xC2\xA0y", "X  y"},                                // a times sign and a no-break space
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(ZorvLook::CleanDisplayName(Case.Raw), Case.Clean) << Case.Raw;
    }
}

TEST(ZorvLook, SavedLooksOfBothFormsLoad)
{
    EXPECT_EQ(ZorvLook::ParseSaved("v=1;hat=cone;shirt=4").Hat, 9);
    // The older form stores pieces as row numbers instead of ids. It is checked against the tables
    // as well, so outfit 99 becomes 0.
    const FZorvLook Old = ZorvLook::ParseSaved("Hat=2;Shirt=4;Outfit=99");
    EXPECT_EQ(Old.Hat, 2);
    EXPECT_EQ(Old.Shirt, 4);
    EXPECT_EQ(Old.Outfit, 0);
}

TEST(ZorvLook, RandomLookTakesTwelveDrawsAndKeepsLockedRowsOut)
{
    for (int32 Seed : {1, 42, 977, 123456})
    {
        FRandomStream Stream(Seed);
        // The callback answers no for every key, so no locked piece may come out of the draw.
        const FZorvLook Look = FZorvLook::MakeRandom(Stream, [](const FString&) { return false; });
        // A second stream with the same seed makes exactly twelve draws. Equal seeds afterwards
        // prove that the look used twelve too, whatever it picked, so a sequence that goes on from
        // the same stream stays the same.
        FRandomStream Count(Seed);
        for (int32 I = 0; I < 12; ++I)
        {
            Count.GetFraction();
        }
        EXPECT_EQ(Stream.GetCurrentSeed(), Count.GetCurrentSeed()) << Seed;
        EXPECT_NE(Look.Hat, HatRow("golden"));
        EXPECT_NE(Look.Hat, HatRow("kevin"));
        EXPECT_NE(Look.Extra, 5);
        EXPECT_NE(Look.Outfit, 4);
    }
    // The first draw picks the skin among eight.
    FRandomStream Stream(5);
    FRandomStream Copy(5);
    const FZorvLook Look = FZorvLook::MakeRandom(Stream, nullptr);
    // The fraction is below 1, so the cast gives a row from 0 to 7; a draw of 0.6, for example,
    // gives 4.8 and so row 4.
    EXPECT_EQ(Look.Skin, uint8(Copy.GetFraction() * 8.f));
}

TEST(ZorvLook, UnlockKeysAndTheirNames)
{
    const TArray<FString> Keys = ZorvLookCatalog::ListUnlockKeys();
    // A bar inside a key separates alternatives, but the list and the name lookup treat the whole
    // text as one key.
    const TArray<FString> Expected = {"Ach.Depth90", "Story.R18|Order.Q40", "Ach.Orders15", "Ach.Pay1k"};
    EXPECT_EQ(Keys, Expected);
    EXPECT_EQ(ZorvLookCatalog::FindUnlockDisplayName("Story.R18|Order.Q40"), "THE KEVIN");
    // A key that no piece uses comes back unchanged as its own name.
    EXPECT_EQ(ZorvLookCatalog::FindUnlockDisplayName("nope"), "nope");
}

namespace
{
// A site whose unlocks the test sets by hand. Only the two lookups at the end read its lists; the
// other answers are fixed values that the interface requires.
struct FFakeSite : IZorvWorkerSite
{
    TArray<FString> Flags;
    TArray<FString> Orders;
    int32 CountUnlocksWithPrefix(FStringView) const override { return 0; }
    float GetUpgradeModifier(FName, FName) const override { return 1.f; }
    bool IsRelaxedSite() const override { return false; }
    bool IsShiftReportShowing() const override { return false; }
    uint8 GetSlapstickModeIndex() const override { return 0; }
    bool CanBuyFromCatalog(const UZorvToolDef*) const override { return false; }
    float GetToolUseIntervalSeconds(const UZorvToolDef*) const override { return 1.f; }
    float GetToolRangeCm(const UZorvToolDef*) const override { return 100.f; }
    void NoteBlackout(const FString&) override {}
    void SpillSpoil(UZorvResourceDef*, float, const FVector&) override {}
    bool HasSiteUnlock(FStringView Flag) const override
    {
        // Case is ignored, so the flag "story.r18" answers a question about "Story.R18".
        return std::any_of(Flags.begin(), Flags.end(), [Flag](const FString& F) { return Str::EqualsIgnoreCase(F, Flag); });
    }
    bool HasCompletedOrder(FStringView Id) const override
    {
        return std::any_of(Orders.begin(), Orders.end(), [Id](const FString& F) { return Str::EqualsIgnoreCase(F, Id); });
    }
};
} // namespace

TEST(ZorvLook, AnUnlockIsEarnedByAnyOfItsAlternatives)
{
    FFakeSite Site;
    EXPECT_TRUE(ZorvLook::IsKeyEarnedOnSite(nullptr, ""));
    // With no site to ask, a key that needs an unlock counts as not earned.
    EXPECT_FALSE(ZorvLook::IsKeyEarnedOnSite(nullptr, "Ach.Depth90"));
    EXPECT_FALSE(ZorvLook::IsKeyEarnedOnSite(&Site, "Story.R18|Order.Q40"));
    // The order is stored without the "Order." in front of it: the key's prefix tells which list
    // to ask, and only "Q40" is looked up there.
    Site.Orders = {"q40"};
    EXPECT_TRUE(ZorvLook::IsKeyEarnedOnSite(&Site, "Story.R18|Order.Q40"));
    // Emptied so that the flag alone has to earn the key this time.
    Site.Orders.clear();
    Site.Flags = {"story.r18"};
    EXPECT_TRUE(ZorvLook::IsKeyEarnedOnSite(&Site, "Story.R18|Order.Q40"));
}

// --- The editor and the profile ---

class ZorvLookEditorTest : public ZorvSettingsTest::FSettingsFixture
{
protected:
    FZorvLookEditor Editor;
    void SetUp() override
    {
        FSettingsFixture::SetUp();
        // PlayerName is static and so shared by every editor. A fixed name here keeps the tests
        // independent of the profile.
        FZorvLookEditor::PlayerName = [] { return FString("Ann"); };
    }
    void TearDown() override
    {
        // Put back to the profile's name, or later tests in the same run would still get "Ann".
        FZorvLookEditor::PlayerName = [] { return ZorvProfile::GetPlayerName(); };
        FSettingsFixture::TearDown();
    }
};

TEST_F(ZorvLookEditorTest, StepsWrapBothWays)
{
    Editor.Begin(FZorvLook());
    // The look passed to Begin has no name, so the editor fills in the player's.
    EXPECT_EQ(Editor.WorkingLook.DisplayName, "Ann");
    Editor.StepPiece(EZorvLookSlot::Hat, -1);
    // One step back from row 0 wraps to the last row, 15, and one step forward wraps to 0 again.
    EXPECT_EQ(Editor.WorkingLook.Hat, 15);
    Editor.StepPiece(EZorvLookSlot::Hat, +1);
    EXPECT_EQ(Editor.WorkingLook.Hat, 0);
    Editor.SetPalette(EZorvLookPalette::Shirt, 40);
    // A palette choice past the end stops at the last colour, 9, unlike Sanitize, which would turn
    // 40 into 0.
    EXPECT_EQ(Editor.WorkingLook.Shirt, 9);
    EXPECT_EQ(Editor.HeadZoom, 0.f);
}

TEST_F(ZorvLookEditorTest, ALockedTryOnShowsButIsNotSavedAndRevertsOnClose)
{
    FZorvLook Start;
    Start.Hat = HatRow("cone");
    Editor.Begin(Start);
    int32 Committed = 0;
    // Set after Begin, so only the steps below are counted.
    Editor.OnCommitted = [&](const FZorvLook&) { ++Committed; };
    for (int32 I = 0; I < 5; ++I)
    {
        Editor.StepPiece(EZorvLookSlot::Hat, +1); // cone (9) .. golden (14)
    }
    EXPECT_EQ(Editor.WorkingLook.Hat, 14);
    EXPECT_EQ(Editor.StatusText, "LOCKED: REACH THE FLOOR AT 300 M. Until then it stays in the display case. You may look.");
    // Steps from 9 save rows 10 to 13. Row 14 is locked, so the saved look stays at the last
    // allowed hat, which is the bare head.
    EXPECT_EQ(Editor.SavedLook.Hat, HatRow("none"));
    // The callback runs on all five steps, the locked one included, so a call does not mean that
    // the shown piece was saved.
    EXPECT_EQ(Committed, 5);
    // Reads the look back from the settings, to show that the locked hat was not written there
    // either.
    EXPECT_EQ(FZorvLook::Parse([&] {
                  FString Text;
                  Config.GetString(ZorvProfile::LookSection, "Look", Text, GGameUserSettingsIni);
                  return Text;
              }())
                  .Hat,
              HatRow("none"));
    Editor.Close();
    EXPECT_EQ(Editor.WorkingLook.Hat, HatRow("none"));

    ASSERT_TRUE(ZorvProfile::GrantUnlock("Ach.Depth90"));
    // Keys are compared without regard to case, so this is the same unlock, and false tells the
    // caller that nothing new was granted.
    EXPECT_FALSE(ZorvProfile::GrantUnlock("ach.depth90")); // once per profile
    // The same step from the bare head to row 14 is now saved, because its key has been granted.
    Editor.StepPiece(EZorvLookSlot::Hat, +1);
    EXPECT_EQ(Editor.SavedLook.Hat, 14);
}

TEST_F(ZorvLookEditorTest, NameTyping)
{
    Editor.Begin(FZorvLook());
    Editor.WorkingLook.DisplayName.clear();
    struct FKeyPress
    {
        const char* Name;
        const char* Shown;
    };
    // Each entry is a key's name and its label. Letters, the space, the number pad digit, the
    // period and the hyphen add one character each; F1 and Tab add none, although their labels
    // hold letters.
    const FKeyPress Keys[] = {{"B", "B"}, {"I", "I"}, {"G", "G"}, {"SpaceBar", "Space Bar"}, {"D", "D"}, {"NumPadFive", "Num 5"},
                              {"Period", "."}, {"Hyphen", "-"}, {"X", "X"}, {"F1", "F1"}, {"Tab", "Tab"}};
    for (const FKeyPress& Key : Keys)
    {
        Editor.TypeNameKey(Key.Name, Key.Shown, false);
    }
    EXPECT_EQ(Editor.WorkingLook.DisplayName, "Big D5.-X");
    // This name already has the full 16 characters, so the Q is dropped and does not replace the
    // last letter. Backspace then leaves 15.
    Editor.WorkingLook.DisplayName = "Abcdefghijklmnop";
    Editor.TypeNameKey("Q", "Q", true);
    EXPECT_EQ(Editor.WorkingLook.DisplayName, "Abcdefghijklmnop");
    Editor.TypeNameKey("BackSpace", "Backspace", false);
    EXPECT_EQ(Editor.WorkingLook.DisplayName, "Abcdefghijklmno");
}

TEST_F(ZorvLookEditorTest, ASelfTestWritesOnlyItsOwnCopyOfTheProfile)
{
    // Written straight into the settings, as a real profile's unlock would be, before the
    // self-test begins.
    Config.SetString(ZorvProfile::LookSection, "Unlocked", "Ach.Pay1k", GGameUserSettingsIni);
    // From here on the profile functions work on the self-test's copy, so clearing and granting
    // must not reach the stored line.
    SetLine("-ZorvAutoTest=charedit");
    ZorvProfile::ClearUnlocks();
    EXPECT_FALSE(ZorvProfile::IsUnlocked("Ach.Pay1k"));
    EXPECT_TRUE(ZorvProfile::GrantUnlock("Ach.Orders15"));
    EXPECT_TRUE(ZorvProfile::IsUnlocked("Ach.Orders15"));
    FString OnFile;
    Config.GetString(ZorvProfile::LookSection, "Unlocked", OnFile, GGameUserSettingsIni);
    // Neither the clearing nor the new unlock shows up here: the stored line still holds just the
    // old key.
    EXPECT_EQ(OnFile, "Ach.Pay1k");
}

// --- Putting a look on a worker body ---

namespace
{
// A bare actor in a world of its own, with only the parts a look needs: a body with the worker
// mesh, a hard hat component and the look component. The tests hand the first two to ApplyLook
// themselves.
struct FDressedWorker
{
    UWorld* World = nullptr;
    AActor* Actor = nullptr;
    USkeletalMeshComponent* Body = nullptr;
    UStaticMeshComponent* Hat = nullptr;
    UZorvLookComponent* Look = nullptr;

    FDressedWorker()
    {
        World = UWorld::CreateWorld(nullptr, FName("LookTest"));
        Actor = World->SpawnActor<AActor>();
        Body = NewObject<USkeletalMeshComponent>(Actor, nullptr, FName("Body"));
        Actor->SetRootComponent(Body);
        Body->RegisterComponent();
        Body->SetSkeletalMesh(Cast<USkeletalMesh>(FSoftObjectPath("/Game/Zorvane/Art/Character/SKM_Worker.SKM_Worker").TryLoad()));
        Hat = NewObject<UStaticMeshComponent>(Actor, nullptr, FName("HardHat"));
        Hat->RegisterComponent();
        Look = NewObject<UZorvLookComponent>(Actor, nullptr, FName("LookComp"));
        Look->RegisterComponent();
    }
    // A piece that has no component counts as not shown, so the pointer is tested before its
    // visibility. Indices used below are 0 for the hair, 3 for the hat and 4 for the eyewear.
    bool Shows(int32 Piece) const { return Look->Pieces[Piece] && Look->Pieces[Piece]->IsVisible(); }
};
} // namespace

TEST(ZorvLookComponent, OutfitsHideWhatTheyCover)
{
    FDressedWorker W;
    ASSERT_TRUE(W.Body->GetSkeletalMesh());
    struct FCase
    {
        uint8 Outfit;
        bool bHat;
        bool bHair;
        bool bEyes;
    };
    // mole, hot dog, management, ballgown, hazmat, onesie.
    const FCase Cases[] = {{1, false, false, true}, {2, false, false, true}, {3, true, true, true},
                           {4, true, true, true},   {5, false, false, false}, {6, false, false, true}};
    // One worker wears all six outfits in turn, so this also proves that pieces come back: the hot
    // dog hides hat and hair, and management right after it must show both again.
    for (const FCase& Case : Cases)
    {
        FZorvLook Look;
        Look.Hat = HatRow("beanie");
        // A style that a hat would hide could not tell whether the outfit or the hat had hidden
        // it.
        Look.Hair = 3; // the mullet shows under a hat
        Look.Eyewear = 1;
        Look.Outfit = Case.Outfit;
        W.Look->ApplyLook(Look, W.Body, W.Hat);
        EXPECT_EQ(W.Shows(3), Case.bHat) << int32(Case.Outfit);
        EXPECT_EQ(W.Shows(0), Case.bHair) << int32(Case.Outfit);
        EXPECT_EQ(W.Shows(4), Case.bEyes) << int32(Case.Outfit);
        EXPECT_TRUE(W.Shows(UZorvLookComponent::FirstOutfitPiece)) << int32(Case.Outfit);
    }
}

TEST(ZorvLookComponent, HatsQuiffAndStickers)
{
    FDressedWorker W;
    ASSERT_TRUE(W.Body->GetSkeletalMesh());
    FZorvLook Look;
    Look.Hair = 4; // the quiff
    Look.Hat = HatRow("none");
    W.Look->ApplyLook(Look, W.Body, W.Hat);
    EXPECT_TRUE(W.Shows(0));
    // The hard hat is a component apart from the numbered pieces, and it must be hidden whenever
    // another hat or none is worn.
    EXPECT_FALSE(W.Hat->IsVisible());
    EXPECT_EQ(W.Look->GetPieceMesh(EZorvLookSlot::Hat), nullptr);

    Look.Hat = HatRow("hardhat_stickers");
    W.Look->ApplyLook(Look, W.Body, W.Hat);
    // Unlike the mullet, the quiff does not fit under a hat and disappears.
    EXPECT_FALSE(W.Shows(0));
    // The sticker hat uses the body's own hard hat with an overlay on top, so the ordinary hat
    // piece stays empty.
    EXPECT_FALSE(W.Shows(3));
    EXPECT_TRUE(W.Hat->IsVisible());
    ASSERT_TRUE(W.Look->HatOverlay);
    EXPECT_TRUE(W.Look->HatOverlay->IsVisible());
    EXPECT_EQ(W.Look->GetPieceMesh(EZorvLookSlot::Hat), W.Hat->GetStaticMesh());

    Look.Hat = HatRow("trucker");
    W.Look->ApplyLook(Look, W.Body, W.Hat);
    EXPECT_TRUE(W.Shows(3));
    EXPECT_FALSE(W.Hat->IsVisible());
    // The overlay component still exists after the change of hat; it is hidden, not removed.
    EXPECT_FALSE(W.Look->HatOverlay->IsVisible());

    Look.Hat = 0;
    Look.Outfit = 6; // the onesie hides the hard hat too
    W.Look->ApplyLook(Look, W.Body, W.Hat);
    EXPECT_FALSE(W.Hat->IsVisible());
}

TEST(ZorvLookComponent, TheLooksOwnMaterialsDressTheHairAnOutfitsClothAndTheGoldenHat)
{
    FDressedWorker W;
    ASSERT_TRUE(W.Body->GetSkeletalMesh());
    const auto Material = [](const char* Name) { return ZorvLookCatalog::LoadLookMaterial(Name); };
    // Gives the material that a body slot's dynamic instance was made from, or null when the slot
    // holds no such instance.
    const auto ParentOf = [&W](const char* Slot) -> UMaterialInterface*
    {
        const auto* Instance = Cast<UMaterialInstanceDynamic>(W.Body->GetMaterial(W.Body->GetMaterialIndex(FName(Slot))));
        return Instance ? Instance->GetParent() : nullptr;
    };
    // Checked first because a material that failed to load is null, and null would equal the null
    // that ParentOf returns for a slot without an instance.
    for (const char* Name : {"M_WorkerPlain", "M_WorkerHair", "MI_Look_Gold"})
    {
        ASSERT_TRUE(Material(Name)) << Name;
    }

    FZorvLook Look;
    Look.Hat = HatRow("golden");
    Look.Outfit = 3; // management: its own shirt and trousers
    W.Look->ApplyLook(Look, W.Body, W.Hat);
    // The eyes are built on the hair material and differ through their own colour parameter.
    EXPECT_EQ(ParentOf("M_Eyes"), Material("M_WorkerHair"));
    const auto* Eyes = Cast<UMaterialInstanceDynamic>(W.Body->GetMaterial(W.Body->GetMaterialIndex(FName("M_Eyes"))));
    EXPECT_NEAR(Eyes->K2_GetVectorParameterValue(FName("EyeColor")).R, 0.061246052f, 1e-6f);
    EXPECT_EQ(ParentOf("M_Shirt"), Material("M_WorkerPlain"));
    EXPECT_EQ(ParentOf("M_Trousers"), Material("M_WorkerPlain"));
    EXPECT_NE(ParentOf("M_Skin"), Material("M_WorkerPlain"));
    ASSERT_TRUE(W.Hat->IsVisible());
    // The golden hat is the hard hat's mesh with the material of one slot replaced, so that slot
    // is looked up by name on the mesh the component now holds.
    UMaterialInterface* Gold = W.Hat->GetMaterial(W.Hat->GetStaticMesh()->FindMaterialSlot(FName("M_SafetyYellow")));
    ASSERT_EQ(Gold, Material("MI_Look_Gold"));
    EXPECT_EQ(Gold->GetRenderMaterial()->Scalars.at("Metallic"), 1.f);

    // Back in the standard hard hat and the palette's shirt, nothing of the plain cloth stays.
    Look.Hat = HatRow("hardhat");
    // The same worker changes back, which would show any material left over from the outfit or the
    // golden hat.
    Look.Outfit = 0;
    W.Look->ApplyLook(Look, W.Body, W.Hat);
    EXPECT_NE(ParentOf("M_Shirt"), Material("M_WorkerPlain"));
    const auto* Yellow = Cast<UMaterialInstanceDynamic>(W.Hat->GetMaterial(W.Hat->GetStaticMesh()->FindMaterialSlot(FName("M_SafetyYellow"))));
    ASSERT_TRUE(Yellow);
    EXPECT_EQ(Yellow->GetParent(), nullptr);
    // The parameter must be missing altogether; a Metallic left at any value, even 0, would fail.
    EXPECT_EQ(Yellow->GetRenderMaterial()->Scalars.count("Metallic"), 0u);
}

TEST(ZorvLookComponent, EveryCatalogueMeshIsBuilt)
{
    for (int32 S = 0; S < ZorvLookSlotCount; ++S)
    {
        const FZorvLookTable Table = ZorvLookCatalog::GetSlotTable(EZorvLookSlot(S));
        for (int32 Row = 0; Row < Table.Count; ++Row)
        {
            const FZorvLookPiece& P = Table.Rows[Row];
            TArray<FString> Names;
            if (P.Mesh)
            {
                Names.push_back(P.Mesh);
            }
            if (P.HatOverlayMesh)
            {
                Names.push_back(P.HatOverlayMesh);
            }
            // A piece without outfit meshes has a null list, which must not reach Split.
            for (const FString& Entry : P.OutfitMeshes ? Str::Split(P.OutfitMeshes, ",") : TArray<FString>())
            {
                // An entry may carry more text after an @, and only the part before it is the mesh
                // name. Without an @, find gives npos and substr keeps the whole entry.
                Names.push_back(Entry.substr(0, Entry.find('@')));
            }
            for (const FString& Name : Names)
            {
                UStaticMesh* Mesh = ZorvLookCatalog::LoadLookMesh(Name);
                ASSERT_TRUE(Mesh) << Name;
                EXPECT_GT(Mesh->GetRenderMesh()->NumTriangles(), 10) << Name;
                // One slot name per section lets materials be assigned by name; a difference would
                // leave a section without a name or a name without a section.
                EXPECT_EQ(Mesh->MaterialSlotNames.size(), Mesh->GetRenderMesh()->Sections.size()) << Name;
            }
        }
    }
}

// Looking at the looks: renders four workers in four looks from the front and judges the
// picture: four hi-vis vests side by side with sky between them, over blue jeans, dark
// trousers, khaki trousers and a black outfit. With ZORV_LOOK_SHOT set to a file name the
// picture is written there too.
TEST(ZorvLookComponent, APictureOfFourLooksShowsFourVestsAndTheirTrousers)
{
    const char* Path = std::getenv("ZORV_LOOK_SHOT");
    ZORV_OWN_OFFSCREEN(Renderer, 960, 540)
    const char* Looks[4] = {
        "v=1;skin=3;shirt=0;trousers=1;haircol=3;hair=mullet;beard=full;hat=beanie;eyes=goggles;extra=pencil",
        "v=1;skin=5;shirt=7;trousers=4;haircol=1;hair=quiff;beard=handlebar;hat=none;eyes=shades;extra=earmuffs",
        "v=1;skin=1;shirt=3;trousers=2;haircol=5;hair=bald;beard=walrus;face=monobrow;hat=hardhat_stickers;eyes=nerd",
        "v=1;skin=0;shirt=1;trousers=0;haircol=4;hair=crop;hat=cone;outfit=mole",
    };
    FRenderScene Scene;
    TArray<TUniquePtr<FDressedWorker>> Workers;
    for (int32 I = 0; I < 4; ++I)
    {
        // Held by pointer, so the references and component pointers taken below stay good while
        // the array grows.
        Workers.push_back(std::make_unique<FDressedWorker>());
        FDressedWorker& W = *Workers.back();
        // The four stand 110 cm apart at x -165, -55, 55 and 165, turned from -20 to 16 degrees in
        // steps of 12.
        W.Body->SetWorldTransform(FTransform(FRotator(0, -20.0 + 12.0 * I, 0), FVector(-165.0 + 110.0 * I, 0, 0)));
        // The shared setup leaves the hard hat loose and without a mesh. Here it has to sit on the
        // head bone, or it would be drawn away from the figure.
        W.Hat->AttachToComponent(W.Body, FAttachmentTransformRules::KeepRelativeTransform, FName("head"));
        W.Hat->SetRelativeLocationAndRotation(FVector(19.2, -1.3, 0.0), FRotator(0.0, 90.0, -90.0));
        W.Hat->SetStaticMesh(Cast<UStaticMesh>(FSoftObjectPath("/Game/Zorvane/Art/Props/SM_HardHat.SM_HardHat").TryLoad()));
        W.Look->ApplyLook(FZorvLook::Parse(Looks[I]), W.Body, W.Hat);
        auto Add = [&Scene](UMeshComponent* Mesh) {
            // Null components and those hidden by ApplyLook are left out, so the picture shows
            // only what the look really displays.
            if (!Mesh || !Mesh->IsVisible() || !Mesh->GetRenderMesh())
            {
                return;
            }
            FRenderPrimitive P;
            P.Mesh = Mesh->GetRenderMesh();
            P.LocalToWorld = RenderConvert::ToRender(Mesh->GetComponentTransform());
            // A mesh without sections still gets one material, because the count never goes below
            // 1.
            for (int32 Slot = 0; Slot < std::max(1, int32(P.Mesh->Sections.size())); ++Slot)
            {
                // A slot without a material borrows the one in slot 0, and if that is missing too
                // the default is used, so each section has something to draw with.
                UMaterialInterface* M = Mesh->GetMaterial(Slot) ? Mesh->GetMaterial(Slot) : Mesh->GetMaterial(0);
                P.Materials.push_back(M ? M->GetRenderMaterial() : FRenderMaterial::Default());
            }
            Scene.Primitives.push_back(P);
        };
        Add(W.Body);
        Add(W.Hat);
        Add(W.Look->HatOverlay.Get());
        for (const TObjectPtr<UStaticMeshComponent>& Piece : W.Look->Pieces)
        {
            Add(Piece.Get());
        }
    }
    // The camera stands 480 cm out on +Y and looks back along -Y, which puts +X on the right and
    // the first worker on the left. Half the view is about 250 cm or 480 pixels wide there, so x
    // -165 falls near pixel 163, close to the 155 tested below.
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{0, 480, 130}, -6.f, -90.f, 55.f);
    if (Path)
    {
        // The request comes before the frame is rendered, so that the file shows this frame.
        Renderer->RequestScreenshot(Path);
    }
    UCanvas Canvas;
    Canvas.Reset(960, 540);
    Renderer->RenderFrame(Scene, &Canvas);
    Renderer->Flush();
    const TOptional<FImage> Frame = Renderer->ReadLastFrame();
    ASSERT_TRUE(Frame.has_value() && Frame->IsValid());
    // The numbers are the lowest and highest red, green and blue: strong red and green with little
    // blue.
    const PictureJudge::FColourTest HiVis{181, 255, 151, 255, 0, 99};
    const struct
    {
        int32 X;                         ///< the figure's middle, pixels
        PictureJudge::FColourTest Legs; ///< its trousers
        const char* What;
    } Figures[] = {
        {155, {0, 110, 40, 140, 120, 255}, "blue jeans"},
        {365, {0, 70, 0, 70, 0, 75}, "dark trousers"},
        {580, {130, 210, 110, 190, 60, 150}, "khaki trousers"},
        {790, {0, 90, 0, 90, 0, 95}, "the black outfit"},
    };
    for (const auto& Figure : Figures)
    {
        // The patch is 60 by 60 pixels at chest height. More than 60 percent must be vest colour,
        // which leaves room for stripes, shadow and edges.
        EXPECT_GT(PictureJudge::Share(*Frame, {Figure.X - 25, 150, Figure.X + 35, 210}, HiVis), 0.6) << "no vest at x " << Figure.X;
        // The strip is only 16 pixels wide, so that it stays on the legs; half of it in the right
        // colour is enough.
        EXPECT_GT(PictureJudge::Share(*Frame, {Figure.X - 8, 300, Figure.X + 8, 360}, Figure.Legs), 0.5) << "no " << Figure.What;
    }
    for (const int32 Gap : {270, 480, 695})
    {
        // Each strip is 30 by 300 pixels, so fewer than 90 of its 9000 pixels may have the vest
        // colour. Figures that ran together or stood in the wrong place would exceed that.
        EXPECT_LT(PictureJudge::Share(*Frame, {Gap - 15, 100, Gap + 15, 400}, HiVis), 0.01) << "a vest between the figures at x " << Gap;
    }
}
