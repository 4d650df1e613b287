/*
 * Checks the HUD at two levels: the pure layout and wording rules are called with plain numbers,
 * and the drawing methods are run against a small test world. The fixture opens one UI frame on a
 * 1920 x 1080 canvas, and a draw log collects the records that the HUD emits. A test puts figures
 * into the game state, worker or controller, calls one draw method directly, then looks up records
 * by text, kind or position. The log keeps growing within a test, so a test that draws repeatedly
 * clears it before the draw it wants to measure. Tests that swap the canvas or run a whole HUD
 * frame must leave a frame open again for the teardown to close.
 */
#include "Zorvane/UI/ZorvUITestSupport.h"

#include "../Core/ZorvTestSite.h"
#include "Engine/World/PlayerController.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/HUD/ZorvHUD.h"
#include "Zorvane/HUD/ZorvHUDRules.h"
#include "Zorvane/UI/ZorvMoneyText.h"
#include "Zorvane/Core/ZorvWorkOrderState.h"
#include "Zorvane/Data/ZorvWorkOrderDef.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Engine/Render/RenderTexture.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Settings/ZorvEngineUserSettings.h"
#include "Zorvane/Settings/ZorvVideoSettings.h"
#include "Zorvane/UI/ZorvFonts.h"
#include "Zorvane/UI/ZorvPalette.h"
#include "Zorvane/HUD/ZorvTutorialSteps.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Vehicles/ZorvVehicle.h"
#include "Zorvane/Comedy/ZorvComedyDirector.h"
#include "Zorvane/Data/ZorvGeoMaterial.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "ZorvTerrain/Public/Tests/ZorvTerrainTests.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "Zorvane/Settings/ZorvSettingsTestSupport.h"

#include <algorithm>
#include <cmath>

namespace
{
// One row of the clock table: the seconds left in the shift and its full length, then the minutes
// since midnight and the label expected for day 3.
struct FClockCase
{
    float Remaining, Length;
    int32 Minutes;
    const char* Text;
};

// The shift is mapped onto twelve hours that start at minute 420. With 300 of 1200 seconds left,
// three quarters have passed: 420 + 0.75 x 720 = 960, which reads 16:00. More time left than the
// shift is long, as in the row with 1500, is held at 07:00 instead of running back before the
// start.
TEST(ZorvHUDRules, TheDayClockRunsFromSevenToSeven)
{
    const FClockCase Cases[] = {
        {600, 1200, 780, "DAY 3  \xC2\xB7  13:00"},
        {0, 1200, 1140, "DAY 3  \xC2\xB7  19:00"},
        {1500, 1200, 420, "DAY 3  \xC2\xB7  07:00"},
        {1199, 1200, 420, "DAY 3  \xC2\xB7  07:00"},  // floor(720 / 1200) = 0
        {300, 1200, 960, "DAY 3  \xC2\xB7  16:00"},
    };
    for (const FClockCase& C : Cases)
    {
        const int32 M = ZorvHUD::ClockMinutes(C.Remaining, C.Length);
        EXPECT_EQ(M, C.Minutes) << C.Remaining;
        EXPECT_EQ(ZorvHUD::ClockText(3, M), C.Text);
    }
}

// The start values fit 250 x (level - 1) squared: 0 for level 1, 1000 for level 3 and 4000 for
// level 5. The fraction is the XP earned inside the level over the level's span, so 1625 at level
// 3 gives 625 / 1250 = 0.5.
TEST(ZorvHUDRules, TheLevelBarFillsOverTheLevelsXPSpan)
{
    EXPECT_EQ(ZorvHUD::LevelStartXP(1), 0);
    EXPECT_EQ(ZorvHUD::LevelStartXP(3), 1000);
    EXPECT_EQ(ZorvHUD::LevelStartXP(5), 4000);
    EXPECT_FLOAT_EQ(ZorvHUD::LevelFraction(1, 125), 0.5f);   // span 0..250
    EXPECT_FLOAT_EQ(ZorvHUD::LevelFraction(3, 1000), 0.0f);  // span 1000..2250
    EXPECT_FLOAT_EQ(ZorvHUD::LevelFraction(3, 1625), 0.5f);
    // Level 2 ends at 1000 XP, so 5000 lies far past its span. The fraction is held at 1, which
    // keeps the bar from growing out of its frame when XP runs ahead of the level.
    EXPECT_FLOAT_EQ(ZorvHUD::LevelFraction(2, 5000), 1.0f);
}

TEST(ZorvHUDRules, ClodsRoundTwelveLitresHalvesUpward)
{
    // A clod is 12 litres, so 17.9 litres is 1.49 and gives 1, while 18 litres is 1.5 and gives 2.
    // Tiny loads are the exception to plain rounding: 0.02 litres already counts as one clod, so a
    // container with a little in it does not read as empty, while 0.01 still counts as none.
    const std::pair<float, int32> Cases[] = {{0, 0}, {0.01f, 0}, {0.02f, 1}, {6, 1}, {17.9f, 1}, {18, 2}, {60, 5}, {300, 25}};
    for (const auto& [Litres, Clods] : Cases)
    {
        EXPECT_EQ(ZorvHUD::Clods(Litres), Clods) << Litres;
    }
}

TEST(ZorvHUDRules, AHeavyLoadIsMoreThanSixtyKilograms)
{
    // A litre of spoil weighs 0.12 kg here: 50 kg of items and 300 litres make 50 + 36 = 86 kg.
    EXPECT_FLOAT_EQ(ZorvHUD::CarriedKilograms(50, 300), 86.0f);
    EXPECT_TRUE(ZorvHUD::IsHeavyLoad(50, 300));
    EXPECT_FALSE(ZorvHUD::IsHeavyLoad(60, 0));
    EXPECT_FALSE(ZorvHUD::IsHeavyLoad(0, 500));  // exactly 60
    // The limit itself is still a light load. One litre more than 500 brings the weight to 60.12
    // kg and tips it over, so the comparison has to stay strict.
    EXPECT_TRUE(ZorvHUD::IsHeavyLoad(0, 501));
}

TEST(ZorvHUDRules, TagsAndLuggageCardStayWithinTheirBounds)
{
    // The tag width is the wanted width held between 460 and 620: 200 is raised, 512 passes
    // through and 900 is cut.
    EXPECT_FLOAT_EQ(ZorvHUD::LuggageTagWidth(200), 460.0f);
    EXPECT_FLOAT_EQ(ZorvHUD::LuggageTagWidth(512), 512.0f);
    EXPECT_FLOAT_EQ(ZorvHUD::LuggageTagWidth(900), 620.0f);
    EXPECT_FLOAT_EQ(ZorvHUD::NameTagAlpha(600), 1.0f);
    EXPECT_FLOAT_EQ(ZorvHUD::NameTagAlpha(1200), 1.0f);
    // Name tags are opaque up to a distance of 1200 and gone at 2500. Halfway through that
    // stretch, (2500 - 1850) / 1300 gives 0.5.
    EXPECT_FLOAT_EQ(ZorvHUD::NameTagAlpha(1850), 0.5f);
    EXPECT_FLOAT_EQ(ZorvHUD::NameTagAlpha(2500), 0.0f);
}

TEST(ZorvHUDRules, NamesLoseControlCharactersAndAreCutByCharacter)
{
    // Only the control characters go: the newline, the escape and the delete. The printable rest
    // of the escape sequence, "[31m", stays in the name, since sequences are not parsed.
    EXPECT_EQ(ZorvHUD::CleanName("Ann\n\x1b[31mBob\x7f", 22), "Ann[31mBob");
    EXPECT_EQ(ZorvHUD::CleanName("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 22), "ABCDEFGHIJKLMNOPQRSTUV");
    // Each of these letters takes two bytes in UTF-8. A limit of 2 keeps two whole letters, four
    // bytes; cutting by bytes would keep one letter, and an odd limit could split a letter into
    // invalid text.
    EXPECT_EQ(ZorvHUD::CleanName("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9");
}

// The toast is fed running totals rather than single purchases, and works out each amount as the
// difference from the previous total. The times passed in are seconds, so the whole life of a
// toast can be traced without a running world.
TEST(ZorvHUDRules, OnlyReportedPurchasesAddUpIntoOneToast)
{
    ZorvHUD::FZorvPurchaseToast Toast;
    EXPECT_FLOAT_EQ(Toast.Alpha(0), 0.0f);
    Toast.NoteTerminalOpen(10);
    // The first total only sets the baseline. Without that, a player whose controller already
    // carries 5000 cents would see an old sum announced on the HUD's first frame.
    EXPECT_FALSE(Toast.NoteReportedTotal(5000, 10)) << "what was reported before the first frame never counts";
    EXPECT_TRUE(Toast.NoteReportedTotal(6500, 10));
    EXPECT_FALSE(Toast.NoteReportedTotal(6500, 11)) << "nothing new reported, nothing counted";
    EXPECT_TRUE(Toast.NoteReportedTotal(9000, 12)); // 2 s later: one toast
    // 1500 cents from the step to 6500 and 2500 from the step to 9000 are added together, because
    // the second came while the first toast was still up.
    EXPECT_EQ(Toast.SumCents, 4000);
    Toast.NoteTerminalOpen(15.5);
    // The earlier toast was last fed at 12 s and its 3.5 seconds are over by 15.5, so the 700
    // cents start a fresh sum instead of joining the 4000.
    EXPECT_TRUE(Toast.NoteReportedTotal(9700, 15.5)); // 3.5 s later: a new sum
    EXPECT_EQ(Toast.SumCents, 700);
    EXPECT_FLOAT_EQ(Toast.Alpha(15.5), 1.0f);
    // The toast began at 15.5 and lives 3.5 s, until 19.0. At 18.7 there are 0.3 s left of the 0.6
    // s fade, which gives 0.5.
    EXPECT_NEAR(Toast.Alpha(18.7), 0.5f, 1e-4f); // fades over its last 0.6 s
    EXPECT_FLOAT_EQ(Toast.Alpha(19.1), 0.0f);
    // Six seconds after the terminal was last open a late report is not shown.
    EXPECT_FALSE(Toast.NoteReportedTotal(10699, 21.5));
    EXPECT_EQ(Toast.SumCents, 700);
    // Following the total even when nothing is shown keeps the unseen 999 cents from being added
    // to the next purchase that does get a toast.
    EXPECT_EQ(Toast.PrevReportedCents, 10699) << "the total is followed all the same";
}

// A dumper-like machine: a load bed that describes itself and its driving keys.
class AZorvHudTestDumper : public AZorvVehicle
{
    ZCLASS(AZorvHudTestDumper, AZorvVehicle, Zorvane)
public:
    // The two cargo methods refuse everything, which is enough here: the panel test sets the
    // litres on the machine directly and needs only the two texts below.
    float AddBulk(UZorvResourceDef*, float, IZorvWorker*) override { return 0.f; }
    bool CanAcceptBulk(UZorvResourceDef*) const override { return false; }
    FText GetBulkDescription() const override { return FText::FromString("3/6 clods"); }
    FString GetControlHints() const override { return "WASD drive   Space brake   E get out"; }
};
ZCLASS_IMPL(AZorvHudTestDumper)

class ZorvHUDTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The UI draw state is shared by the whole process, so it is reset both before and after
        // each test. Otherwise what one test left there could change the records of the next.
        FZorvUIDrawState::Get() = FZorvUIDrawState();
        Site.World->BeginPlay();
        Hud = Site.World->SpawnActor<AZorvHUD>();
        ASSERT_NE(Hud, nullptr);
        // The HUD draws through this pointer and through the UI context, so both must be given the
        // same canvas before a draw method is called.
        Hud->Canvas = &Canvas;
        Hud->UIContext.BeginFrame(Hud, &Canvas);
    }
    void TearDown() override
    {
        // The frame is closed while the canvas is still set. The pointer is then cleared because
        // the canvas is a member declared after the site, so it is destroyed first, and the HUD in
        // the site's world must not keep pointing at it.
        Hud->UIContext.EndFrame();
        Hud->Canvas = nullptr;
        FZorvUIDrawState::Get() = FZorvUIDrawState();
    }
    /// The company's figures the top bar tests read: day 2 at 13:00, level 3, $1,234.56.
    void SetShiftFigures(float DeepestM)
    {
        // Money is held in whole cents, so 123456 stands for $1,234.56.
        Site.GS->BalanceCents = 123456;
        Site.GS->DeepestM = DeepestM;
        Site.GS->Day = 2;
        Site.GS->ShiftLengthSeconds = 1200;
        // 600 of 1200 seconds left is half the shift: six hours after 07:00, hence 13:00.
        Site.GS->ShiftSecondsRemaining = 600;
        Site.GS->CompanyLevel = 3;
    }
    // Copies the words of the text records in draw order. The strings are copies, so the result
    // stays usable after the log is cleared.
    TArray<FString> Texts() const
    {
        TArray<FString> Out;
        for (const FZorvDrawRecord& R : Log.TextRecords())
        {
            Out.push_back(R.Text);
        }
        return Out;
    }

    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse: the log has to exist before the scope that takes it, and the scope must end before
    // the log goes.
    FZorvTestSite Site;
    UCanvas Canvas{1920, 1080};
    AZorvHUD* Hud = nullptr;
    FZorvDrawLog Log;
    FZorvDrawLog::FScope Scope{Log};
};

// Drawn with no pawn, so the bar leaves out the line about the worker's own depth.
TEST_F(ZorvHUDTest, TheTopBarShowsFundsDepthClockAndLevel)
{
    SetShiftFigures(0.05f);
    Hud->DrawTopBar(*Site.GS, nullptr);
    const FZorvDrawRecord* Clock = Log.FindText("DAY 2  \xC2\xB7  13:00");
    ASSERT_NE(Clock, nullptr);
    EXPECT_FLOAT_EQ(Clock->Y, 142.0f); // no YOU line without a pawn
    // Alignment 2 means that X is the right edge of the text, so the clock ends 36 units short of
    // the 1920 wide canvas however long its words are.
    EXPECT_EQ(Clock->Alignment, 2);
    EXPECT_FLOAT_EQ(Clock->X, 1920.0f - 36);
    // A deepest point of 0.05 m is too small to show as a depth and reads as a plain zero.
    EXPECT_NE(Log.FindText("0 M"), nullptr);
    EXPECT_NE(Log.FindText("LEVEL 3"), nullptr);
    EXPECT_NE(Log.FindText("COMPANY FUNDS"), nullptr);
    EXPECT_EQ(Log.FindText("SHOP PURCHASE"), nullptr);
}

namespace
{
// Tells whether text can be measured with a real font. Tests on wrapping and text widths mean
// nothing without one.
bool HaveFonts()
{
    return ZorvFonts::MakeFontInfo(EZorvUIFont::Barlow, 20).IsValid();
}

// The standard sRGB decoding curve, with its straight piece near black. Luminance has to be summed
// from linear light, while the blend is done on display values, so the contrast measure needs
// conversions both ways.
double SrgbToLinear(double C)
{
    return C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4);
}

double LinearToSrgb(double L)
{
    return L <= 0.0031308 ? L * 12.92 : 1.055 * std::pow(L, 1 / 2.4) - 0.055;
}

/// The contrast ratio (relative luminances plus 0.05, lighter over darker) of a translucent
/// text colour over a translucent plate, both laid over a white wall, the brightest thing the
/// top bar stands on. The canvas blends display values, so the blend is done on those.
double ContrastOverWhiteWall(const FLinearColor& Text, const FLinearColor& Plate)
{
    const auto Luminance = [](const double (&C)[3]) { return 0.2126 * SrgbToLinear(C[0]) + 0.7152 * SrgbToLinear(C[1]) + 0.0722 * SrgbToLinear(C[2]); };
    const double PlateRgb[3] = {Plate.R, Plate.G, Plate.B}, TextRgb[3] = {Text.R, Text.G, Text.B};
    double OnWall[3], Lettering[3];
    for (int32 I = 0; I < 3; ++I)
    {
        // The wall is white, 1 in each channel, so its share of the blend is just what the plate
        // lets through. A plate of opacity 0 leaves the bare wall.
        OnWall[I] = Plate.A * LinearToSrgb(PlateRgb[I]) + (1 - Plate.A);
        // The lettering lies over the plate's result, not over the wall, so the order of these two
        // lines matters: a translucent text takes on some of the plate's darkness.
        Lettering[I] = Text.A * LinearToSrgb(TextRgb[I]) + (1 - Text.A) * OnWall[I];
    }
    const double A = Luminance(Lettering) + 0.05, B = Luminance(OnWall) + 0.05;
    // Lighter over darker makes the ratio at least 1 whichever way round text and plate are, so
    // the same measure serves dark text on a light ground.
    return std::max(A, B) / std::min(A, B);
}
} // namespace

TEST(ZorvHUDRules, TheContrastMeasureMatchesWorkedValues)
{
    // Opaque Cream on opaque Night, and pure white on black (21 : 1), worked by hand.
    EXPECT_NEAR(ContrastOverWhiteWall(ZorvPalette::Cream, ZorvPalette::Night), 15.10, 0.02);
    // White has luminance 1 and black 0, so the ratio is 1.05 / 0.05 = 21, the largest the measure
    // can give.
    EXPECT_NEAR(ContrastOverWhiteWall({1, 1, 1, 1}, {0, 0, 0, 1}), 21.0, 1e-6);
    // Without a plate, Cream at 65 % on the white wall is all but gone.
    EXPECT_LT(ContrastOverWhiteWall(ZorvPalette::Cream.CopyWithNewOpacity(0.65f), {0, 0, 0, 0}), 1.2);
}

// Takes each small line of the top bar, finds the plate drawn for it, and checks that the plate
// covers the text, fits closely around it and is dark enough to read against. Draw order is what
// ties a line to its plate, so a rounded shape drawn between the two would break the pairing.
TEST_F(ZorvHUDTest, EveryTopBarSecondaryLineStandsOnADarkPlateItOutshines)
{
    SetShiftFigures(12.5f);
    // With a worker passed in, the bar also draws the line on that worker's own depth, which is
    // one of the five checked.
    AZorvCharacter* Worker = Site.World->SpawnActor<AZorvCharacter>();
    ASSERT_NE(Worker, nullptr);
    Hud->DrawTopBar(*Site.GS, Worker);
    // The YOU line's words follow the worker's depth; it is found by its start.
    const char* const Lines[] = {"COMPANY FUNDS", "CREW DEEPEST", "YOU:", "DAY 2  \xC2\xB7  13:00", "LEVEL 3"};
    constexpr double MinContrast = 4.5; // the usual floor for small text
    for (const char* Line : Lines)
    {
        // Four lines must match in full. The one starting with Y is matched by its beginning
        // alone, as the rest depends on where the worker stands.
        const auto Text = std::find_if(Log.Records.begin(), Log.Records.end(),
                                       [&](const FZorvDrawRecord& R) { return R.Kind == EZorvDrawKind::Text && (R.Text == Line || (Line[0] == 'Y' && Str::StartsWith(R.Text, Line))); });
        ASSERT_NE(Text, Log.Records.end()) << Line;
        ASSERT_EQ(Text->Alignment, 2) << Line;
        // The plate is the last rounded shape drawn before the line.
        const auto Plate = std::find_if(std::make_reverse_iterator(Text), Log.Records.rend(),
                                        [](const FZorvDrawRecord& R) { return R.Kind == EZorvDrawKind::RoundedRect; });
        ASSERT_NE(Plate, Log.Records.rend()) << Line << ": no plate behind it";
        // The line is right aligned, so its box reaches back from X by its width. The middle of
        // the letters is taken at 0.64 of the size below the line's top: for 20 unit text that is
        // 12.8 units down.
        const float Left = Text->X - Text->W, Right = Text->X, Centre = Text->Y + 0.64f * Text->Size;
        EXPECT_LE(Plate->X, Left) << Line;
        EXPECT_GE(Plate->X + Plate->W, Right) << Line;
        // The plate may stick out past the right end by less than one text size, which rules out
        // one wide band shared behind several lines.
        EXPECT_LT(Plate->X + Plate->W, Right + Text->Size) << Line << ": the plate hugs its line";
        EXPECT_NEAR(Plate->Y + Plate->H / 2, Centre, 0.1f * Text->Size) << Line;
        EXPECT_GE(Plate->H, 1.1f * Text->Size) << Line;
        EXPECT_LE(Plate->H, 1.5f * Text->Size) << Line;
        // Opacity is forced to 1 on the plate's side so that only the colour is compared. The
        // plate's real opacity counts in the contrast check that follows.
        ZorvUITest::ExpectColour(Plate->Colour.CopyWithNewOpacity(1), ZorvPalette::Night, Line);
        EXPECT_GE(ContrastOverWhiteWall(Text->Colour, Plate->Colour), MinContrast) << Line;
    }
    // The big values keep their own look: no plate under the balance.
    const auto Balance = std::find_if(Log.Records.begin(), Log.Records.end(),
                                      [](const FZorvDrawRecord& R) { return R.Kind == EZorvDrawKind::Text && R.Size == 46; });
    ASSERT_NE(Balance, Log.Records.end());
    EXPECT_NE(std::prev(Balance)->Kind, EZorvDrawKind::RoundedRect);
}

// Draws each tutorial step at two window sizes and checks each text and key cap against the card's
// inner edges. Positions are in layout units, not pixels, which is why the same 660 wide card is
// expected on both canvases.
TEST_F(ZorvHUDTest, EveryTutorialStepsTextStaysInsideItsCard)
{
    if (!HaveFonts())
    {
        GTEST_SKIP() << "no font installed";
    }
    int32 Wrapped = 0;
    // Fonts come in whole points, so a small window lays text out a little differently.
    UCanvas Small{1280, 720};
    // The first half of the shots uses the large canvas and the second half the small one. The
    // step is the remainder, so it restarts at 0 exactly where the canvas has to change.
    for (int32 Shot = 0; Shot < 2 * ZorvTutorial::StepCount; ++Shot)
    {
        const int32 Step = Shot % ZorvTutorial::StepCount;
        if (Step == 0)
        {
            UCanvas* Frame = Shot == 0 ? &Canvas : &Small;
            // The open frame belongs to the old canvas, so it is closed before the swap and a new
            // one is begun on the new canvas.
            Hud->UIContext.EndFrame();
            Hud->Canvas = Frame;
            Hud->UIContext.BeginFrame(Hud, Frame);
        }
        SCOPED_TRACE(Shot < ZorvTutorial::StepCount ? "1920x1080" : "1280x720");
        // Without this the search below would find the card of an earlier step, since the first
        // polygon in the log is taken as the panel.
        Log.Records.clear();
        Hud->DrawTutorialPanel(Step, 1);
        const auto Panel = std::find_if(Log.Records.begin(), Log.Records.end(),
                                        [](const FZorvDrawRecord& R) { return R.Kind == EZorvDrawKind::Polygon; });
        ASSERT_NE(Panel, Log.Records.end()) << Step;
        EXPECT_FLOAT_EQ(Panel->W, 660) << Step;
        EXPECT_FLOAT_EQ(Panel->Y, 26) << Step;
        // Inside its padding: the header's right end keeps 24 units from the edge.
        const float Left = Panel->X, Top = Panel->Y, Right = Panel->X + Panel->W - 24, Bottom = Panel->Y + Panel->H;
        // The start values are the wrong way round on purpose: a step with no body text leaves the
        // bottom below the top, and is then not counted as wrapped.
        float BodyTop = 1e9f, BodyBottom = 0;
        for (auto R = std::next(Panel); R != Log.Records.end(); ++R)
        {
            // A text's box runs from its line top to one size below; caps and mouse glyphs are boxes.
            const bool bText = R->Kind == EZorvDrawKind::Text;
            if (!bText && R->Kind != EZorvDrawKind::RoundedRect && R->Kind != EZorvDrawKind::Stroke)
            {
                continue;
            }
            const float H = bText ? R->Size : R->H;
            // Alignment is 0 for left, 1 for centred and 2 for right, so half of it times the
            // width leads back to the left edge. A centred label 100 wide at X 400 starts at 350.
            const float X = R->X - 0.5f * float(R->Alignment) * R->W; // a cap's label is centred
            EXPECT_GE(X, Left) << Step << " " << R->Text;
            EXPECT_LE(X + R->W, Right) << Step << " " << R->Text << " runs " << X + R->W - Right << " past the card's padding";
            EXPECT_GE(R->Y, Top) << Step << " " << R->Text;
            EXPECT_LE(R->Y + H, Bottom) << Step << " " << R->Text;
            // Body text is picked out by its font and by lying at Y 94 or lower, which leaves the
            // card's header out of the size and wrapping checks.
            if (bText && R->Y >= 94 && R->Font == EZorvUIFont::CondensedSemiBold)
            {
                EXPECT_GE(R->Size, 15) << Step << " " << R->Text << ": never shrunk below 15";
                BodyTop = std::min(BodyTop, R->Y);
                BodyBottom = std::max(BodyBottom, R->Y);
            }
        }
        // Adds one when the first and last body lines are more than 20 units apart, more than
        // pieces of a single line would be.
        Wrapped += BodyBottom > BodyTop + 20;
    }
    // Guards the test itself: if no step wrapped, the bounds above would have been tried on short
    // texts alone.
    EXPECT_GT(Wrapped, 0) << "the long steps take more than one line";
    // The small canvas is a local and ends with this test, so the fixture's canvas is put back and
    // a frame opened on it for the teardown to close.
    Hud->UIContext.EndFrame();
    Hud->Canvas = &Canvas;
    Hud->UIContext.BeginFrame(Hud, &Canvas);
}

// Shows that the toast follows the purchases reported to this player's controller and not the
// shared balance, which also moves when others spend.
TEST_F(ZorvHUDTest, OnlyAPurchaseTheHostReportedShowsTheToast)
{
    Site.GS->BalanceCents = 100000;
    AZorvPlayerController* PC = Site.World->SpawnActor<AZorvPlayerController>();
    ASSERT_NE(PC, nullptr);
    PC->SetIsLocalPlayerController(true);
    PC->OpenTerminalActor = Site.World->SpawnActor<AActor>();
    // Stands for one HUD frame: the panels are drawn so that the HUD takes note of the terminal
    // and the reported total, and the records are dropped so that later lookups see the top bar
    // alone.
    const auto Frame = [&]
    {
        Hud->DrawPanels(nullptr, Site.GS, PC);
        Log.Records.clear();
    };
    // This first frame fixes the baseline of the reported total at 0, so the later 2550 counts as
    // new.
    Frame();
    // At the terminal the balance falls by a crewmate's buy and a scaffold bill: not ours.
    Site.GS->BalanceCents -= 5000;
    Frame();
    // The report is made to arrive after the terminal has closed. The world is not ticked in
    // between, so it still falls within the time in which a late report counts.
    PC->OpenTerminalActor = nullptr;
    Frame();
    Hud->DrawTopBar(*Site.GS, nullptr);
    EXPECT_EQ(Log.FindText("SHOP PURCHASE"), nullptr);
    Log.Records.clear();

    // The host reports our own purchase right after the terminal closed.
    PC->ClientShopPurchase(2550);
    EXPECT_EQ(PC->ShopPurchasedCents, 2550);
    Frame();
    Hud->DrawTopBar(*Site.GS, nullptr);
    const FZorvDrawRecord* Toast = Log.FindText("SHOP PURCHASE");
    ASSERT_NE(Toast, nullptr);
    EXPECT_FLOAT_EQ(Toast->Y, 44.0f + 32);
    int32 Minus = 0;
    for (const FString& Text : Texts())
    {
        // The amount is found by its leading minus and its digits, which leaves the currency sign
        // free. Exactly one such line may appear: the toast's own.
        Minus += !Text.empty() && Text[0] == '-' && Text.find("25.50") != FString::npos;
    }
    EXPECT_EQ(Minus, 1);
    PC->ClientShopPurchase(-700); // nonsense never lowers the total
    EXPECT_EQ(PC->ShopPurchasedCents, 2550);
}

// Level ground at height 0 for the depth lines.
class AZorvHudTestTerrain : public AZorvTerrainActor
{
    ZCLASS(AZorvHudTestTerrain, AZorvTerrainActor, Zorvane)
public:
    void PrepareGeneration() override
    {
        Config = ZorvTerrainTests::MakeFlatTestConfig();
        Palette = ZorvTerrainTests::MakeTestPalette();
    }
};
ZCLASS_IMPL(AZorvHudTestTerrain)

TEST_F(ZorvHUDTest, TheYouLineReadsSiteZeroAndNamesTheStratumAround)
{
    const auto AddGeo = [&](const char* Name, EZorvGeoPlacement Placement, float Min, float Max)
    {
        UZorvGeoMaterial* Geo = NewObject<UZorvGeoMaterial>(Site.Registry);
        Geo->DisplayName = FText::FromString(Name);
        Geo->Placement = Placement;
        Geo->DepthRange = FFloatInterval(Min, Max);
        Site.Registry->GeoMaterials.push_back(Geo);
    };
    // The vein is registered first and its range covers each depth used below. If placement were
    // not checked, it would be the name found in place of the strata.
    AddGeo("Quartz Vein", EZorvGeoPlacement::Vein, 0, 50); // not a stratum: never named
    AddGeo("Topsoil", EZorvGeoPlacement::Stratum, 0, 2);
    AddGeo("Red Clay", EZorvGeoPlacement::Stratum, 2, 5);
    AZorvHudTestTerrain* Terrain = Site.World->SpawnActor<AZorvHudTestTerrain>();
    ASSERT_NE(Terrain, nullptr);
    // The voxel world is not there right after spawning. The terrain gets up to three ticks to
    // build it, and the loop stops as soon as it exists.
    for (int32 Frame = 0; Frame < 3 && !Terrain->VoxelWorld; ++Frame)
    {
        Site.World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    ASSERT_TRUE(Terrain->VoxelWorld);
    AZorvCharacter* Worker = Site.World->SpawnActor<AZorvCharacter>();
    ASSERT_NE(Worker, nullptr);
    Site.GS->bSiteZeroSet = true;
    // The feet are this far below the actor's location. Taking it off in each case sets the feet's
    // depth exactly, whatever the capsule's size is.
    const float Half = AZorvCharacter::CapsuleHalfHeightCm;
    struct FCase
    {
        float CentreZ, ZeroZ; // the capsule's centre below the surface; site zero's height
        const char* Text;
    };
    // Heights are in centimetres. In the third row the feet are at -100 - Half and zero is 320
    // higher, giving 3.2 m, while the centre is 1 m under the ground, inside the topsoil's 0 to 2
    // m. The second row's 1 cm below zero is too little to count as a depth, so the line says
    // above zero.
    const FCase Cases[] = {
        // 0.2 m below the surface and 0.2 m below zero.
        {-20, -20 - Half + 20, "YOU: SURFACE"},
        // 2.4 m below the surface, 0.01 m below zero: the stratum at 2.4 m.
        {-240, -240 - Half + 1, "YOU: ABOVE 0 M  \xC2\xB7  Red Clay"},
        // 1 m below the surface, 3.2 m below a zero that lies above the ground.
        {-100, -100 - Half + 320, "YOU: 3.2 M  \xC2\xB7  Topsoil"},
        // Standing on a hill above zero: 0.4 m below zero, at the surface.
        {0, -Half + 40, "YOU: 0.4 M"},
    };
    for (const FCase& C : Cases)
    {
        Worker->SetActorLocation(FVector(100, 100, C.CentreZ));
        Site.GS->SiteZeroZ = C.ZeroZ;
        Log.Records.clear();
        Hud->DrawTopBar(*Site.GS, Worker);
        // One list is kept for the search, so the begin and end iterators and the found record all
        // belong to the same container.
        const TArray<FZorvDrawRecord> Drawn = Log.TextRecords();
        const auto You = std::find_if(Drawn.begin(), Drawn.end(), [](const FZorvDrawRecord& R) { return Str::StartsWith(R.Text, "YOU:"); });
        ASSERT_NE(You, Drawn.end()) << C.Text;
        EXPECT_EQ(You->Text, C.Text);
        EXPECT_FLOAT_EQ(You->Y, 138.0f);
    }
}

// The bar must divide by the capacity after upgrades. With 90 Wh in a 100 Wh drill whose card
// doubles the battery, the fill is 90 / 200 = 0.45; using the tool's own figure would give 0.9.
TEST_F(ZorvHUDTest, ABatteryBarReadsTheUpgradedCapacity)
{
    UZorvToolDef* Drill = Site.AddTool("Drill", "Drill");
    Drill->BatteryCapacityWh = 100;
    Site.AddCard("DrillPack", "Drill", "Upgrade.DrillPack", {{"Battery", 2.0f}});
    Site.GS->GrantUnlock("Upgrade.DrillPack");
    AZorvCharacter* Worker = Site.World->SpawnActor<AZorvCharacter>();
    ASSERT_NE(Worker, nullptr);
    ASSERT_NE(Worker->Inventory.Get(), nullptr);
    FZorvItemInstance Item = FZorvItemInstance::MakeTool(Drill);
    Item.ChargeWh = 90; // 90 of 200 Wh once the pack is in
    Worker->Inventory->SetSlot(0, Item);
    Worker->Inventory->SetActiveSlot(0);
    Hud->DrawHotbar(*Worker);
    const float N = float(std::min(Worker->Inventory->NumSlots, 8));
    // Slots are 92 wide with gaps of 10, and the row is centred. With eight slots it is 736 + 70 =
    // 806 wide and starts at (1920 - 806) / 2 = 557.
    const float X0 = (1920 - (92 * N + 10 * (N - 1))) / 2;
    const FZorvDrawRecord* Bar = nullptr;
    for (const FZorvDrawRecord& R : Log.Records)
    {
        // The bar starts 12 units inside the first slot. The last match is kept, so if a track and
        // its fill start at the same point, the one drawn later is measured.
        Bar = R.Kind == EZorvDrawKind::RoundedRect && R.X == X0 + 12 && R.Y == 952 + 81 ? &R : Bar;
    }
    ASSERT_NE(Bar, nullptr);
    // A slot less 12 on either side leaves 92 - 24 = 68 for a full bar, so 0.45 of it is 30.6.
    EXPECT_NEAR(Bar->W, 0.45f * 68, 1e-3f);
    ZorvUITest::ExpectColour(Bar->Colour, ZorvPalette::Blue, "above a fifth: blue");
}

// The prompt depends on what the container holds and how full it is. The table tries the rule
// alone, then one case is drawn through the worker's focus.
TEST_F(ZorvHUDTest, AContainerAimedAtAPileSaysWhatItWillDoThere)
{
    UZorvToolDef* Bucket = Site.AddTool("Bucket");
    Bucket->DisplayName = FText::FromString("Work Bucket");
    Bucket->ToolClass = EZorvToolClass::Container;
    // 60 litres at 12 to the clod make the 5 clods in the prompts.
    Bucket->CapacityLitres = 60;
    UZorvResourceDef* Clay = Site.AddResource("Clay");
    Clay->DisplayName = FText::FromString("Clay");
    UZorvResourceDef* Gravel = Site.AddResource("Gravel");
    Gravel->DisplayName = FText::FromString("Gravel");
    // Builds a bucket with the given contents. No resource and 0 litres stand for an empty one,
    // which takes whatever the pile is made of.
    const auto Holding = [&](UZorvResourceDef* Resource, float Litres)
    {
        FZorvItemInstance Item = FZorvItemInstance::MakeTool(Bucket);
        Item.Resource = Resource;
        Item.Amount = Litres;
        return Item;
    };
    const struct
    {
        FZorvItemInstance Item;
        const char* Prompt;
    } Cases[] = {
        {Holding(Gravel, 12), "Work Bucket holds Gravel  [RMB] Tip it out first"},
        {Holding(Clay, 12), "Hold [LMB] to vacuum the Clay  \xC2\xB7  Work Bucket 1 / 5 clods"},
        {Holding(nullptr, 0), "Hold [LMB] to vacuum the Clay  \xC2\xB7  Work Bucket 0 / 5 clods"},
        {Holding(Clay, 60), "Work Bucket full (5 clods) - pour it into a hopper  [RMB] Tip out"},
        {Holding(Gravel, 60), "Work Bucket full (5 clods) - pour it into a hopper  [RMB] Tip out"},
    };
    for (const auto& C : Cases)
    {
        EXPECT_EQ(ZorvHUD::PileContainerPrompt(C.Item, *Clay), C.Prompt);
    }
    UZorvToolDef* Shovel = Site.AddTool("Shovel");
    Shovel->ToolClass = EZorvToolClass::Shovel;
    EXPECT_EQ(ZorvHUD::PileContainerPrompt(FZorvItemInstance::MakeTool(Shovel), *Clay), "") << "only a container";

    // In the frame: the pile's prompt gives way to the container's.
    AZorvCharacter* Worker = Site.World->SpawnActor<AZorvCharacter>();
    AZorvPileActor* Pile = Site.World->SpawnActor<AZorvPileActor>();
    ASSERT_NE(Worker, nullptr);
    ASSERT_NE(Pile, nullptr);
    Pile->Resource = Clay;
    Worker->Inventory->SetSlot(0, Holding(Clay, 12));
    Worker->Inventory->SetActiveSlot(0);
    Worker->FocusActor = Pile;
    // The pile offers its own prompt, so the test can tell whether the container's text replaced
    // it or was merely added beside it.
    Worker->FocusPrompt = FText::FromString("[E] Scoop");
    Hud->DrawFocusPrompts(*Worker, false);
    bool bVacuum = false, bScoop = false;
    for (const FZorvDrawRecord& R : Log.TextRecords())
    {
        // Case is ignored because the HUD may draw a prompt's words in capitals.
        bVacuum |= Str::Contains(R.Text, "vacuum the Clay", ESearchCase::IgnoreCase);
        bScoop |= Str::Contains(R.Text, "Scoop", ESearchCase::IgnoreCase);
    }
    EXPECT_TRUE(bVacuum);
    EXPECT_FALSE(bScoop);
}

// The gauge is placed from the point passed in: its label starts 220 units to the left and the
// value stands at that X.
TEST_F(ZorvHUDTest, TheSackGaugeShowsTheWorkersSack)
{
    UZorvResourceDef* Clay = Site.AddResource("Clay");
    Clay->PileColor = FLinearColor(0.2f, 0.1f, 0.05f, 1);
    AZorvCharacter* Worker = Site.World->SpawnActor<AZorvCharacter>();
    ASSERT_NE(Worker, nullptr);
    Hud->DrawStatusGauges(*Worker, 900, 1050);
    EXPECT_EQ(Log.FindText("SPOIL SACK"), nullptr) << "no sack before the company buys one";
    Site.GS->GrantUnlock("Upgrade.Sack"); // the first sack: 150 L, 13 clods
    // 30 litres are 2.5 clods and round up to 3. The capacity rounds the same way: 150 / 12 = 12.5
    // becomes 13.
    Worker->AddToSack(Clay, 30, true);
    Log.Records.clear();
    Hud->DrawStatusGauges(*Worker, 900, 1050);
    const FZorvDrawRecord* Label = Log.FindText("SPOIL SACK");
    ASSERT_NE(Label, nullptr);
    EXPECT_FLOAT_EQ(Label->X, 900 - 220);
    EXPECT_FLOAT_EQ(Label->Y, 1050 - 40);
    const FZorvDrawRecord* Value = Log.FindText("3 / 13 CLODS");
    ASSERT_NE(Value, nullptr);
    EXPECT_FLOAT_EQ(Value->X, 900);
    EXPECT_FLOAT_EQ(Value->Y, 1050 - 42);
}

// The footer is found by its height, 388 below the board's top. Only its beginning is compared,
// because what follows the words can differ from one machine to the next.
TEST_F(ZorvHUDTest, OnTheHostTheCrewBoardSaysHowFriendsJoin)
{
    AZorvPlayerController* PC = Site.World->SpawnActor<AZorvPlayerController>();
    ASSERT_NE(PC, nullptr);
    ASSERT_TRUE(PC->HasAuthority());
    Hud->DrawCrewBoard(PC, *Site.GS, 680, 200, 560);
    const TArray<FZorvDrawRecord> Drawn = Log.TextRecords();
    const auto Footer = std::find_if(Drawn.begin(), Drawn.end(), [](const FZorvDrawRecord& R) { return R.Y == 200 + 388; });
    ASSERT_NE(Footer, Drawn.end());
    EXPECT_TRUE(Str::StartsWith(Footer->Text, "FRIENDS JOIN FROM THE MENU (LAN) OR BY ADDRESS")) << Footer->Text;
}

// The last line stays at 719.34 and each further line moves the first one up by 52.4, so three
// lines start at 719.34 - 104.8 = 614.54.
TEST_F(ZorvHUDTest, PromptLinesGrowUpwardsFromTheFixedLastLine)
{
    Hud->DrawPromptLines("[E] Pick up\n\n[R] Rotate");
    // The blank line in the text takes no room. Two lines start at 666.94 and the stack's top lies
    // 6.6 above that; had the blank counted, the top would be a whole line higher.
    EXPECT_NEAR(Hud->PromptStackTop, 660.34f, 1e-3f);
    EXPECT_NEAR(Hud->PromptStackBottom, 719.34f + 41.8f, 1e-3f);
    // A value that no layout gives is planted first, so the check shows that an empty prompt
    // leaves the stored bounds untouched.
    Hud->PromptStackTop = Hud->PromptStackBottom = -1;
    Hud->DrawPromptLines("");
    EXPECT_FLOAT_EQ(Hud->PromptStackTop, -1.0f);
    EXPECT_FLOAT_EQ(ZorvHUD::PromptFirstLineY(1), 719.34f);
    EXPECT_NEAR(ZorvHUD::PromptFirstLineY(3), 614.54f, 1e-3f);
}

// The host is picked out by player id. The second player shows the same name once it is put in
// capitals, and has the lowest id, so a board that matched names or sorted by id alone would put
// the wrong row on top.
TEST_F(ZorvHUDTest, TheCrewBoardListsTheHostFirstByPlayerStateNotByName)
{
    Site.GS->HostName = "Ann";
    AZorvPlayerState* Imposter = Site.AddPlayer("ann");  // the host's name in other letters
    Imposter->SetPlayerId(2);
    // The control characters must be gone from the drawn name, or the comparison with "BOB" below
    // fails.
    AZorvPlayerState* Bob = Site.AddPlayer("Bob\x1b\x07");
    Bob->SetPlayerId(7);
    AZorvPlayerState* Ann = Site.AddPlayer("Ann");
    Ann->SetPlayerId(9);
    Site.GS->HostPlayerId = 9;

    Hud->DrawCrewBoard(nullptr, *Site.GS, 680, 200, 560);
    TArray<FString> Rows;
    float HostY = -1;
    for (const FZorvDrawRecord& R : Log.TextRecords())
    {
        if (R.Text == "ANN" || R.Text == "BOB")
        {
            // The height goes into the string with the name, since two of the rows read the same
            // and differ only in where they stand.
            Rows.push_back(R.Text + "@" + std::to_string(int32(R.Y)));
        }
        if (R.Text == "HOST")
        {
            HostY = R.Y;
        }
    }
    // Host row first (top 294), then by id: the imposter (2), then Bob (7).
    ASSERT_EQ(Rows.size(), 3u);
    // Rows are 70 units apart and a name sits 7 below its row's top: 294 + 7 = 301, then 371 and
    // 441.
    EXPECT_EQ(Rows[0], "ANN@301");
    EXPECT_EQ(Rows[1], "ANN@371");
    EXPECT_EQ(Rows[2], "BOB@441");
    EXPECT_FLOAT_EQ(HostY, 294.0f + 22);
    EXPECT_NE(Log.FindText("3 OF 4 ON SITE"), nullptr);
    // Three players fill three of the four places, and the free one is drawn as open.
    EXPECT_NE(Log.FindText("OPEN"), nullptr);
    EXPECT_NE(Log.FindText("HOSTED BY ANN"), nullptr);
}

TEST_F(ZorvHUDTest, AJoinedPlayersCrewBoardMarksItsOwnRowThroughTheGameState)
{
    // A joined player's controller carries no player state, only the id the host gave it.
    AZorvPlayerState* Ann = Site.AddPlayer("Ann");
    Ann->SetPlayerId(9);
    AZorvPlayerState* Bob = Site.AddPlayer("Bob");
    Bob->SetPlayerId(7);
    Site.GS->HostPlayerId = 9;
    AZorvPlayerController* PC = Site.World->SpawnActor<AZorvPlayerController>();
    ASSERT_NE(PC, nullptr);
    ASSERT_EQ(PC->GetPlayerState(), nullptr);
    // This id is the only link between the controller and a row. It must be looked up among the
    // game state's players, which gives Bob's row the mark.
    PC->OwnPlayerId = 7;

    Hud->DrawCrewBoard(PC, *Site.GS, 680, 200, 560);
    EXPECT_NE(Log.FindText("BOB  (YOU)"), nullptr);
    EXPECT_NE(Log.FindText("ANN"), nullptr);
    EXPECT_EQ(Log.FindText("ANN  (YOU)"), nullptr);
}

TEST_F(ZorvHUDTest, CrewOrderPutsTheHostFirstThenIds)
{
    AZorvPlayerState* A = Site.AddPlayer("A");
    A->SetPlayerId(5);
    AZorvPlayerState* B = Site.AddPlayer("B");
    B->SetPlayerId(3);
    // The host comes first although its id, 5, is the higher one. With no host known, the order
    // falls back to the ids.
    EXPECT_TRUE(ZorvHUD::CrewBoardOrder(A, B, A));
    EXPECT_FALSE(ZorvHUD::CrewBoardOrder(B, A, A));
    EXPECT_TRUE(ZorvHUD::CrewBoardOrder(B, A, nullptr));
    // A player never comes before itself. Sorting needs a strict order, and a comparison that
    // returned true here would break that requirement.
    EXPECT_FALSE(ZorvHUD::CrewBoardOrder(A, A, nullptr));
}
} // namespace

namespace
{
class ZorvHUDOrderTest : public ZorvHUDTest
{
protected:
    // Makes an order state with its own definition. All of them share one title, so tests that
    // count orders in the log must tell them apart by size or place.
    FZorvWorkOrderState Order(EZorvWorkOrderType Type, float Target, float Progress)
    {
        UZorvWorkOrderDef* Def = NewObject<UZorvWorkOrderDef>(Site.Registry);
        Def->Type = Type;
        Def->Target = Target;
        Def->Title = FText::FromString("Clear the drift");
        FZorvWorkOrderState State;
        State.Def = Def;
        State.Progress = Progress;
        return State;
    }
};

// A small whole target gets one pip per unit. A broken target such as 2.5, or a large one such as
// 40, is shown on ten pips by share: 1 / 2.5 of ten is 4, and 10 / 40 of ten is 2.5. The fill
// stops at the count, and a flag order is either done or not, so half progress fills nothing.
TEST_F(ZorvHUDOrderTest, PipsFollowTheTarget)
{
    struct FCase
    {
        EZorvWorkOrderType Type;
        float Target, Progress;
        int32 Count;
        float Filled;
    };
    const FCase Cases[] = {
        {EZorvWorkOrderType::Construct, 7, 3, 7, 3},
        {EZorvWorkOrderType::Construct, 6, 9, 6, 6},
        {EZorvWorkOrderType::Construct, 2.5f, 1, 10, 4},
        {EZorvWorkOrderType::Construct, 4, 2.5f, 4, 2.5f},
        {EZorvWorkOrderType::HaveFlag, 1, 1, 1, 1},
        {EZorvWorkOrderType::HaveFlag, 1, 0.5f, 1, 0},
        {EZorvWorkOrderType::Construct, 40, 10, 10, 2.5f},
    };
    for (const FCase& C : Cases)
    {
        const ZorvHUD::FZorvOrderPips Pips = ZorvHUD::OrderPips(Order(C.Type, C.Target, C.Progress));
        EXPECT_EQ(Pips.Count, C.Count) << C.Target;
        EXPECT_FLOAT_EQ(Pips.Filled, C.Filled) << C.Target;
    }
}

TEST_F(ZorvHUDOrderTest, ProgressTextPerOrderType)
{
    FZorvWorkOrderState Deliver = Order(EZorvWorkOrderType::DeliverResource, 100, 30);
    UZorvResourceDef* Clay = Site.AddResource("Clay");
    Clay->DisplayName = FText::FromString("Clay");
    Deliver.Def->TargetResource = Clay;
    // Progress is rounded down and the target up: 30 litres are 2.5 clods and read 2, while 100
    // litres are 8.33 and read 9. Ordinary rounding would give 3 / 8 and promise more than has
    // been delivered.
    EXPECT_EQ(ZorvHUD::WorkOrderProgressText(Deliver), "2 / 9 clods of Clay delivered");
    Deliver.Def->TargetResource = nullptr;
    EXPECT_EQ(ZorvHUD::WorkOrderProgressText(Deliver), "2 / 9 clods of anything delivered");

    const FZorvWorkOrderState Value = Order(EZorvWorkOrderType::DeliverValue, 500.75f, 120.9f);
    // Both figures drop their fraction before formatting, so 120.9 is shown as 120 and 500.75 as
    // 500, which is 12000 and 50000 in cents.
    EXPECT_EQ(ZorvHUD::WorkOrderProgressText(Value),
              ZorvUI::FormatMoney(12000, false) + " / " + ZorvUI::FormatMoney(50000, false) + " delivered");
    // Depth beyond the goal is held at the goal, so the text does not read 25 / 20.
    EXPECT_EQ(ZorvHUD::WorkOrderProgressText(Order(EZorvWorkOrderType::ReachDepth, 20, 25)), "20 / 20 m deep");
    EXPECT_EQ(ZorvHUD::WorkOrderProgressText(Order(EZorvWorkOrderType::HaveFlag, 1, 0)), "not yet");
    EXPECT_EQ(ZorvHUD::WorkOrderProgressText(Order(EZorvWorkOrderType::CrewDepth, 10, 4)), "whole crew below 10 m (shallowest 4 m)");
    // A state without a definition gives an empty text, so the function has to check for it before
    // reading the type.
    EXPECT_EQ(ZorvHUD::WorkOrderProgressText(FZorvWorkOrderState()), "");
}

TEST_F(ZorvHUDOrderTest, LastCallIsTheFinalTwentyFourthOfTheShift)
{
    // A twenty-fourth of 1200 s is 50 s, and that moment is included. At 0 the shift is over, so
    // the call is off again.
    EXPECT_TRUE(ZorvHUD::IsLastCall(50, 1200));
    EXPECT_FALSE(ZorvHUD::IsLastCall(50.5f, 1200));
    EXPECT_FALSE(ZorvHUD::IsLastCall(0, 1200));
    Site.GS->ShiftTargetLitres = 120;
    Site.GS->ShiftHopperLitres = 60;
    Site.GS->ShiftLengthSeconds = 1200;
    Site.GS->ShiftSecondsRemaining = 40;
    float Y = 100;
    Hud->DrawShiftTarget(*Site.GS, 36, Y, 470);
    // The height is handed in by reference and moved down by the card's 60 units, which is how the
    // next card finds its place.
    EXPECT_FLOAT_EQ(Y, 160.0f);
    EXPECT_NE(Log.FindText("LAST CALL  \xC2\xB7  SHIFT TARGET"), nullptr);
    EXPECT_NE(Log.FindText("5 / 10 CLODS INTO THE HOPPER"), nullptr);
}

TEST_F(ZorvHUDOrderTest, WithoutOrdersTheEmptyCardShowsAndNoShiftCard)
{
    // A target is set on purpose, to show that it alone does not bring up the shift card while the
    // order list is empty.
    Site.GS->ShiftTargetLitres = 120;
    Hud->DrawWorkOrderTracker(*Site.GS);
    EXPECT_NE(Log.FindText("NONE RIGHT NOW. KEEP DIGGING."), nullptr);
    EXPECT_EQ(Log.FindText("SHIFT TARGET"), nullptr);
}

// The first order gets the full card, the next two get one line each, and the rest are only
// counted: 5 - 1 - 2 = 2 more.
TEST_F(ZorvHUDOrderTest, FiveOrdersShowTheLeadCardTwoLinesAndTheOverflow)
{
    for (int32 I = 0; I < 5; ++I)
    {
        Site.GS->ActiveOrders.push_back(Order(EZorvWorkOrderType::Construct, 5, 1));
    }
    Hud->DrawWorkOrderTracker(*Site.GS);
    int32 Lines = 0;
    for (const FZorvDrawRecord& R : Log.TextRecords())
    {
        // Size 18 marks the short lines. The lead card carries the same title at another size and
        // must not be counted.
        Lines += R.Text == "CLEAR THE DRIFT" && R.Size == 18;
    }
    EXPECT_EQ(Lines, 2);
    EXPECT_NE(Log.FindText("WORK ORDER"), nullptr);
    EXPECT_NE(Log.FindText("1 / 5 PIECES BUILT"), nullptr);
    bool bOverflow = false;
    for (const FZorvDrawRecord& R : Log.TextRecords())
    {
        bOverflow = bOverflow || R.Text.find("2 MORE") != FString::npos;
    }
    EXPECT_TRUE(bOverflow);
}

TEST_F(ZorvHUDOrderTest, AtMostFourFreshToastsNewestOnTop)
{
    const double Now = Site.World->GetTimeSeconds();
    Site.GS->RecentMessages.push_back({Now - 20, "OLD NEWS"});
    for (int32 I = 0; I < 6; ++I)
    {
        // Messages are stored oldest first, with ages from 1.5 s down to 1.0 s. All six are fresh
        // enough to show, so it is the limit of four that drops messages 0 and 1, not their age.
        Site.GS->RecentMessages.push_back({Now - 1 - 0.1 * (5 - I), "MESSAGE " + std::to_string(I)});
    }
    Hud->DrawEventToasts(*Site.GS);
    TArray<FString> Shown;
    for (const FZorvDrawRecord& R : Log.TextRecords())
    {
        Shown.push_back(R.Text);
    }
    ASSERT_EQ(Shown.size(), 4u);
    EXPECT_EQ(Shown[0], "MESSAGE 5");
    EXPECT_EQ(Shown[3], "MESSAGE 2");
}

TEST_F(ZorvHUDOrderTest, AToastLastsNineSecondsFadingInAndOut)
{
    // One message at a time, by its age: in over 0.25 s, full from then until 7.5 s, out over
    // the last 1.5 s, and gone after 9 s.
    const struct
    {
        double Age;
        float Alpha; ///< relative to a toast in full view; below 0: not drawn
    } Cases[] = {{-0.5, -1.f}, {0.1, 0.4f}, {0.25, 1.f}, {4.0, 1.f}, {7.5, 1.f}, {8.25, 0.5f}, {8.85, 0.1f}, {9.05, -1.f}, {12.0, -1.f}, {14.9, -1.f}};
    const double Now = Site.World->GetTimeSeconds();
    // Draws a single message of the given age and returns the opacity of its text, or -1 when no
    // such text was drawn.
    const auto AlphaAt = [&](double Age)
    {
        Site.GS->RecentMessages = {{Now - Age, "GAS POCKET"}};
        Log.Records.clear();
        Hud->DrawEventToasts(*Site.GS);
        const FZorvDrawRecord* Toast = Log.FindText("GAS POCKET");
        return Toast ? Toast->Colour.A : -1.f;
    };
    // Opacities are compared as a share of a toast in full view, so the test holds whatever
    // opacity the text colour itself has. At 8.25 s, (9 - 8.25) / 1.5 gives 0.5.
    const float Full = AlphaAt(4.0);
    ASSERT_GT(Full, 0.f);
    for (const auto& Case : Cases)
    {
        const float Alpha = AlphaAt(Case.Age);
        // A negative age means a message stamped later than the present clock. It is expected to
        // stay hidden, just like one that is too old.
        if (Case.Alpha < 0.f)
        {
            EXPECT_LT(Alpha, 0.f) << "shown at " << Case.Age << " s";
        }
        else
        {
            EXPECT_NEAR(Alpha / Full, Case.Alpha, 0.02f) << Case.Age << " s";
        }
    }
}
} // namespace

namespace
{
// Tools are cached under their id and resources under "Res_" plus their id, so a tool and a
// resource with the same id cannot take each other's picture.
TEST_F(ZorvHUDTest, IconsAreCachedByToolIdAndResourceKey)
{
    UZorvToolDef* Shovel = Site.AddTool("Shovel");
    UZorvToolDef* Unknown = Site.AddTool("NoSuchToolYet");
    UZorvResourceDef* Clay = Site.AddResource("Clay");
    const TSharedPtr<FRenderTexture> ShovelIcon = Hud->IconForTool(Shovel);
    ASSERT_NE(ShovelIcon, nullptr);
    EXPECT_EQ(ShovelIcon->GetWidth(), 64);
    ASSERT_NE(Hud->IconForResource(Clay), nullptr);
    EXPECT_NE(Hud->IconForResource(Clay), ShovelIcon);

    // An id without an icon gets the generic one, and its miss is kept so it never loads again.
    const TSharedPtr<FRenderTexture> Fallback = Hud->IconForTool(Unknown);
    ASSERT_NE(Fallback, nullptr);
    EXPECT_EQ(Fallback, Hud->GenericIcon);
    ASSERT_EQ(Hud->IconCache.count("NoSuchToolYet"), 1u);
    // The null entry is the memory of the miss. The generic icon is handed out in its place but is
    // not stored under this id.
    EXPECT_EQ(Hud->IconCache.at("NoSuchToolYet"), nullptr);
    EXPECT_EQ(Hud->IconCache.at("Shovel"), ShovelIcon);
    EXPECT_EQ(Hud->IconCache.count("Res_Clay"), 1u);
    EXPECT_EQ(Hud->IconForTool(nullptr), nullptr);
}

TEST_F(ZorvHUDTest, ToolIconsAreDrawnDeterministically)
{
    UZorvToolDef* Pick = Site.AddTool("Pickaxe");
    const TSharedPtr<FRenderTexture> Icon = Hud->IconForTool(Pick);
    ASSERT_NE(Icon, nullptr);
    const FImage& Image = Icon->GetImage();
    // A transparent ground with a drawing in the middle.
    EXPECT_EQ(Image.At(0, 0)[3], 0);
    int32 Covered = 0;
    for (int32 I = 0; I < Image.Width * Image.Height; ++I)
    {
        // Pixels take four bytes, with opacity in the last. Those above half opacity are counted,
        // and of 4096 pixels between 300 and 2048 should be covered: neither a blank icon nor a
        // filled square.
        Covered += Image.Pixels[size_t(I) * 4 + 3] > 128;
    }
    EXPECT_GT(Covered, 300);
    EXPECT_LT(Covered, 64 * 64 / 2);
}
} // namespace

namespace
{
// The width must not follow the text as it stands, or the tag would jump as soon as a counter went
// from one digit to two.
TEST_F(ZorvHUDTest, TheLuggageTagKeepsItsWidthAsACounterGrows)
{
    UZorvToolDef* Bucket = Site.AddTool("Bucket");
    Bucket->ToolClass = EZorvToolClass::Container;
    Bucket->CapacityLitres = 120;
    FZorvItemInstance Item;
    Item.Tool = Bucket;
    // The amount is set without a resource, so the first line calls the container empty while the
    // counter still works from the litres.
    Item.Amount = 108; // 9 of 10 clods
    const TArray<FZorvItemCardLine> Nine = Hud->ItemCardLines(Item);
    ASSERT_EQ(Nine.size(), 2u);
    EXPECT_EQ(Nine[0].Value, "EMPTY"); // litres but no resource named
    EXPECT_EQ(Nine[1].Value, "9/10");
    EXPECT_EQ(Nine[1].Pips, 10);
    Item.Amount = 120;
    const TArray<FZorvItemCardLine> Ten = Hud->ItemCardLines(Item);
    EXPECT_EQ(Ten[1].Value, "10/10");
    const FString Prompt = ZorvHUD::ToolPromptFor(Item);
    EXPECT_EQ(Prompt, "[LMB] Pour  [RMB] Tip out");
    const float W9 = Hud->ItemCardWidth(Nine, Prompt), W10 = Hud->ItemCardWidth(Ten, Prompt);
    EXPECT_FLOAT_EQ(W9, W10);
    EXPECT_GE(W9, 460.0f);
    EXPECT_LE(W9, 620.0f);

    FZorvItemCardLine Long{"DURABILITY:", FString(80, 'W'), 0.5f, ZorvPalette::Ink, 7};
    // Eighty wide letters need more than the upper limit, and no lines at all need less than the
    // lower one, so both ends of the range are reached.
    EXPECT_FLOAT_EQ(Hud->ItemCardWidth({Long}, ""), 620.0f);
    EXPECT_FLOAT_EQ(Hud->ItemCardWidth({}, ""), 460.0f);
}

// The outline has twelve points. The end with the string has its corner cut by 24 units, from
// (124, 200) to the left edge at Y 224, and the far corner is an arc of radius 9 that runs from X
// 591 at point 1 to X 600 at point 4.
TEST(ZorvHUDRules, TheTagOutlineCutsTheStringEndAndRoundsTheFarEnd)
{
    const TArray<FVector2D> Outline = ZorvHUD::ItemTagOutline(100, 200, 500, 180, 0);
    ASSERT_EQ(Outline.size(), 12u);
    EXPECT_NEAR(Outline[0].X, 124, 1e-4);
    EXPECT_NEAR(Outline[0].Y, 200, 1e-4);
    EXPECT_NEAR(Outline[1].X, 591, 1e-4); // top of the top-right arc
    EXPECT_NEAR(Outline[4].X, 600, 1e-4);
    EXPECT_NEAR(Outline[11].Y, 224, 1e-4);
    const TArray<FVector2D> Inset = ZorvHUD::ItemTagOutline(100, 200, 500, 180, 7);
    // An inset moves each edge inwards by 7, the slanted one included. Where the moved slant meets
    // the moved top edge, X shifts by 7 x (square root of 2 - 1), about 0.41 x 7 = 2.87. Moving it
    // by the full 7 would make the border uneven at the cut.
    EXPECT_NEAR(Inset[0].X, 124 + 0.41 * 7, 1e-4);
    EXPECT_NEAR(Inset[10].X, 107, 1e-4);
}
} // namespace

namespace
{
TEST_F(ZorvHUDTest, EventPanelsFollowTheWorkersState)
{
    AZorvCharacter* Worker = Site.World->SpawnActor<AZorvCharacter>();
    ASSERT_NE(Worker, nullptr);
    // A healthy worker comes first: neither method may draw text until one of the states below is
    // set.
    Hud->DrawEventPanels(Worker);
    Hud->DrawAirOverlay(*Worker);
    EXPECT_TRUE(Log.TextRecords().empty());

    Worker->Knock.bDown = true;
    Worker->bWindingUp = true;
    Worker->WindUpStartedAt = Site.World->GetTimeSeconds(); // just pressed: no charge yet
    // 10 of 100 is low enough for the air warning, which is drawn by the overlay and not by the
    // event panels.
    Worker->Air = 10;
    Worker->AirMax = 100;
    Hud->DrawEventPanels(Worker);
    Hud->DrawAirOverlay(*Worker);
    const FZorvDrawRecord* Knocked = Log.FindText("KNOCKED OVER");
    ASSERT_NE(Knocked, nullptr);
    EXPECT_FLOAT_EQ(Knocked->Y, 300.0f);
    EXPECT_NE(Log.FindText("HOLD Q TO WIND UP"), nullptr);
    EXPECT_NE(Log.FindText("AIR LOW  \xE2\x80\x94  GET TO FRESH AIR"), nullptr);
}
} // namespace

// While a new video mode waits to be confirmed, the HUD shows a question and limits clicks to hit
// boxes whose names begin with the prefix. Confirming ends the wait, and the next frame lifts the
// limit.
TEST_F(ZorvHUDTest, AnUnkeptVideoModeShowsTheSlipAndOnlyItsButtonsTakeClicks)
{
    ZorvSettingsTest::FVideoScope Scope;
    FZorvVideoSettings& Video = Scope.ApplyUnkeptWindowMode();
    ASSERT_TRUE(Video.IsKeepPending());
    // The fixture's frame is closed first, because the full HUD draw runs a frame of its own.
    Hud->UIContext.EndFrame();
    Hud->DrawHUD();
    const TArray<FString> Drawn = Texts();
    EXPECT_NE(std::find(Drawn.begin(), Drawn.end(), "KEEP THESE SETTINGS?"), Drawn.end());
    EXPECT_EQ(Hud->UIContext.ModalPrefix, "VC_");

    Hud->NotifyHitBoxClick(FName("VC_Keep"));
    EXPECT_FALSE(Video.IsKeepPending());
    // Keeping the mode leaves the applied window mode in place instead of going back to the
    // earlier one.
    EXPECT_EQ(FZorvVideoSettings::GetWindowMode(), 0);
    Hud->DrawHUD();
    EXPECT_TRUE(Hud->UIContext.ModalPrefix.empty());
    // Opened again only so that the teardown has a frame to close.
    Hud->UIContext.BeginFrame(Hud, &Canvas);
}

TEST_F(ZorvHUDTest, TheVehiclePanelShowsTheMachineItsSpeedLoadAndKeys)
{
    AZorvHudTestDumper* Dumper = Site.World->SpawnActor<AZorvHudTestDumper>();
    ASSERT_NE(Dumper, nullptr);
    // By the 12 litre rule this load would read 3/5 clods. The panel is expected to print 3/6, the
    // machine's own description, so the text is taken over and not worked out again.
    Dumper->CargoLitres = 30;
    Dumper->CapacityLitres = 60;
    Hud->DrawVehiclePanel(*Dumper);
    const float W = Hud->UIContext.ContentWidth();
    const FZorvDrawRecord* Title = Log.FindText("VEHICLE");
    ASSERT_NE(Title, nullptr) << "no kit: the plain title";
    EXPECT_FLOAT_EQ(Title->X, W - 456);
    EXPECT_FLOAT_EQ(Title->Y, 914);
    const FZorvDrawRecord* Speed = Log.FindText("0 KM/H");
    ASSERT_NE(Speed, nullptr);
    EXPECT_EQ(Speed->Alignment, 2);
    EXPECT_NE(Log.FindText("CARGO"), nullptr);
    EXPECT_NE(Log.FindText("3/6 clods"), nullptr);
    // The hint as a prompt bar: key caps and their actions.
    for (const char* Piece : {"WASD", "DRIVE", "SPACE", "BRAKE", "E", "GET OUT"})
    {
        EXPECT_NE(Log.FindText(Piece), nullptr) << Piece;
    }

    UZorvToolDef* Kit = NewObject<UZorvToolDef>();
    Kit->DisplayName = FText::FromString("Site Dumper");
    Dumper->SourceTool = Kit;
    Log.Records.clear();
    Hud->DrawVehiclePanel(*Dumper);
    EXPECT_NE(Log.FindText("Site Dumper"), nullptr);
}

// The toast stays for about 14 s after the awards are given, but is held back while the shift
// report is open or if a report came within 20 s of the awards on either side, since that report
// has already shown them.
TEST_F(ZorvHUDTest, ThePlaqueToastShowsNewAwardsUnlessTheReportBroughtThem)
{
    const FString Heading = "REDIVARU ZARORARUZA DO.  \xC2\xB7  EMPLOYEE OF THE SHIFT AWARDS  \xC2\xB7  SHIFT 3";
    const FString Logged = "The plaque by the office has been updated. Logged.";
    // No director: nothing, whatever the game state says.
    Hud->DrawPlaqueToast(*Site.GS);
    EXPECT_EQ(Log.FindText(Logged), nullptr);
    AZorvComedyDirector* Director = Site.World->SpawnActor<AZorvComedyDirector>();
    Director->Awards = {{"EMPLOYEE OF THE SHIFT", "Dana", "Moved 40 clods."}, {"SHOVEL OF THE DAY", "Sam", ""}};
    Director->AwardsShift = 3;
    const double Now = Site.World->GetTimeSeconds();
    struct FCase
    {
        double Age;
        double SinceReport;
        bool bReportOpen;
        bool bShown;
    } Cases[] = {{1.0, 1000.0, false, true}, {13.9, 20.0, false, true}, {14.5, 1000.0, false, false}, {-0.5, 1000.0, false, false},
                 {1.0, 19.0, false, false},  {1.0, -19.0, false, false}, {1.0, 1000.0, true, false}};
    for (const FCase& C : Cases)
    {
        Director->AwardsTime = Now - C.Age;
        // The report's time is set relative to the awards. A value of 19 puts it 19 s before them
        // and -19 puts it 19 s after; both hide the toast, while 20 is just far enough away.
        Site.GS->ShiftSummaryAt = Director->AwardsTime - C.SinceReport;
        Site.GS->bShiftReportOpen = C.bReportOpen;
        Log.Records.clear();
        Hud->DrawPlaqueToast(*Site.GS);
        EXPECT_EQ(Log.FindText(Logged) != nullptr, C.bShown) << C.Age << " " << C.SinceReport;
    }
    Director->AwardsTime = Now - 1.0;
    // Far enough in the past that no report counts as near, which leaves the toast free to be
    // drawn for the layout checks.
    Site.GS->ShiftSummaryAt = -1000.0;
    Site.GS->bShiftReportOpen = false;
    Log.Records.clear();
    Hud->DrawPlaqueToast(*Site.GS);
    const FZorvDrawRecord* Last = Log.FindText(Logged);
    ASSERT_NE(Last, nullptr);
    // Two awards: the panel is 96 + 2 x 50 high from y 150, centred on 1920.
    EXPECT_FLOAT_EQ(Last->X, 580.0f + 730);
    // The height is 96 + 100 = 196, so the panel ends at Y 346 and the closing line starts 28
    // above that, at 318.
    EXPECT_FLOAT_EQ(Last->Y, 150.0f + 196 - 28);
    EXPECT_EQ(Last->Alignment, 2);
    EXPECT_NE(Log.FindText(Heading), nullptr);
    const FZorvDrawRecord* First = Log.FindText("EMPLOYEE OF THE SHIFT");
    ASSERT_NE(First, nullptr);
    EXPECT_FLOAT_EQ(First->Y, 200.0f);
    EXPECT_NE(Log.FindText("  \xC2\xB7  Dana"), nullptr);
    EXPECT_NE(Log.FindText("Moved 40 clods."), nullptr);
    const FZorvDrawRecord* Second = Log.FindText("SHOVEL OF THE DAY");
    ASSERT_NE(Second, nullptr);
    // Each award takes 50 units, so the second starts at 250. Its reason is empty, and the row
    // keeps its place all the same.
    EXPECT_FLOAT_EQ(Second->Y, 250.0f);
}
