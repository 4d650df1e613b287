#include "Zorvane/UI/ZorvUITestSupport.h"

#include "Engine/World/World.h"
#include "Zorvane/FrontEnd/ZorvMenuHUD.h"
#include "Zorvane/UI/ZorvMenuUI.h"
#include "Zorvane/UI/ZorvPalette.h"

namespace
{
class ZorvMenuHUDTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FZorvUIDrawState::Get() = FZorvUIDrawState();
        World = UWorld::CreateWorld(nullptr, FName("MenuHUDTest"));
        World->BeginPlay();
        Hud = World->SpawnActor<AZorvMenuHUD>();
        ASSERT_NE(Hud, nullptr);
        Hud->Canvas = &Canvas;
        Hud->UIContext.BeginFrame(Hud, &Canvas);
    }
    void TearDown() override
    {
        Hud->UIContext.EndFrame();
        Hud->Canvas = nullptr;
        World->EndWorld(EEndPlayReason::Quit, true);
        FZorvUIDrawState::Get() = FZorvUIDrawState();
    }

    UCanvas Canvas{1920, 1080};
    UWorld* World = nullptr;
    AZorvMenuHUD* Hud = nullptr;
    FZorvDrawLog Log;
    FZorvDrawLog::FScope Scope{Log};
};
} // namespace

TEST_F(ZorvMenuHUDTest, DisabledManilaButtonNeitherHighlightsNorRegisters)
{
    Hud->UIContext.MouseX = 150;
    Hud->UIContext.MouseY = 130;
    EXPECT_FALSE(Hud->DrawManilaButton("DELETE", "D_Site", 100, 100, 200, 60, 0.8f, false));
    EXPECT_TRUE(Hud->UIContext.FocusList.empty());
    EXPECT_TRUE(Hud->GetHitBoxes().GetBoxes().empty());
    const FZorvDrawRecord* Label = Log.FindText("DELETE");
    ASSERT_NE(Label, nullptr);
    EXPECT_NEAR(Label->Colour.A, 0.45f * 0.8f, 1e-5f) << "45 % of the page alpha";
    EXPECT_EQ(Label->Font, EZorvUIFont::CondensedExtraBold);
    EXPECT_NEAR(Label->Size, 24, 1e-5f);
    for (const FZorvDrawRecord& R : Log.Records)
    {
        EXPECT_NE(R.Kind, EZorvDrawKind::Polygon) << "no highlighter stroke";
    }
    // Enabled and under the mouse: lifted, highlighted, registered in pixels.
    Log.Records.clear();
    EXPECT_TRUE(Hud->DrawManilaButton("SITES", "M_Sites", 100, 100, 200, 60, 1, true));
    ASSERT_EQ(Hud->GetHitBoxes().GetBoxes().size(), 1u);
    EXPECT_EQ(Hud->GetHitBoxes().GetBoxes()[0].Name, "M_Sites");
    EXPECT_EQ(Log.FindText("SITES")->Y, 100 - 2 + 30 - 0.64f * 24);
}

TEST_F(ZorvMenuHUDTest, FocusOnAnotherWidgetMakesAHoveredTickBoxCold)
{
    Hud->UIContext.MouseX = 20;
    Hud->UIContext.MouseY = 10;
    EXPECT_TRUE(Hud->DrawCheckbox("RELAXED", "", "N_Relaxed", 10, 0, true, 1, 300)) << "mouse over it";
    Hud->UIContext.bFocusVisible = true;
    Hud->UIContext.FocusedId = "N_Name";
    EXPECT_FALSE(Hud->DrawCheckbox("RELAXED", "", "N_Relaxed", 10, 0, true, 1, 300));
    Hud->UIContext.FocusedId = "n_relaxed";
    EXPECT_TRUE(Hud->DrawCheckbox("RELAXED", "", "N_Relaxed", 10, 0, true, 1, 300)) << "focus on it, without regard to case";
    EXPECT_EQ(Hud->UIContext.FocusList.size(), 3u) << "a tick box always registers";
    EXPECT_EQ(Hud->UIContext.FocusList[0].Rect.Min.X, 4);
    EXPECT_EQ(Hud->UIContext.FocusList[0].Rect.Max.Y, 30);
}

TEST_F(ZorvMenuHUDTest, FormFieldShowsThePlaceholderOnlyWhenIdle)
{
    Hud->DrawFormField("SITE NAME", "", "as on the permit", false, "N_Name", 100, 100, 400, 1);
    const FZorvDrawRecord* Placeholder = Log.FindText("as on the permit");
    ASSERT_NE(Placeholder, nullptr);
    EXPECT_NEAR(Placeholder->Colour.A, 0.4f, 1e-5f);
    EXPECT_EQ(Placeholder->X, 110);
    EXPECT_EQ(Placeholder->Y, 127);
    EXPECT_EQ(Placeholder->Font, EZorvUIFont::Typewriter);
    EXPECT_EQ(Placeholder->Size, 30);
    const FZorvDrawRecord* Label = Log.FindText("SITE NAME");
    ASSERT_NE(Label, nullptr);
    EXPECT_NEAR(Label->Colour.A, 0.7f, 1e-5f);
    ASSERT_EQ(Hud->UIContext.FocusList.size(), 1u);
    EXPECT_EQ(Hud->UIContext.FocusList[0].Rect.Min.Y, 120);
    EXPECT_EQ(Hud->UIContext.FocusList[0].Rect.Max.Y, 168);
    // Editing an empty field shows only the blinking caret, never the placeholder.
    Log.Records.clear();
    Hud->DrawFormField("SITE NAME", "", "as on the permit", true, "N_Name", 100, 100, 400, 1);
    EXPECT_EQ(Log.FindText("as on the permit"), nullptr);
    for (const FZorvDrawRecord& R : Log.TextRecords())
    {
        EXPECT_TRUE(R.Text == "SITE NAME" || R.Text == "_") << R.Text;
    }
}

TEST_F(ZorvMenuHUDTest, FormHeaderLaysOutItsLinesAndReturnsTheYBelow)
{
    EXPECT_EQ(Hud->DrawFormHeader("NEW SITE", "ZD-7", 100, 50, 600, 1), 146);
    const FZorvDrawRecord* Code = Log.FindText("ZD-7");
    ASSERT_NE(Code, nullptr);
    EXPECT_EQ(Code->X, 700);
    EXPECT_EQ(Code->Alignment, 2);
    const FZorvDrawRecord* Title = Log.FindText("NEW SITE");
    ASSERT_NE(Title, nullptr);
    EXPECT_EQ(Title->Y, 70);
    EXPECT_EQ(Title->Size, 42);
    EXPECT_EQ(Title->Spacing, 30);
    const TArray<FZorvDrawRecord> Rules = [&] {
        TArray<FZorvDrawRecord> Out;
        for (const FZorvDrawRecord& R : Log.Records)
        {
            if (R.Kind == EZorvDrawKind::Rect)
            {
                Out.push_back(R);
            }
        }
        return Out;
    }();
    ASSERT_EQ(Rules.size(), 2u);
    EXPECT_EQ(Rules[0].Y, 126);
    EXPECT_EQ(Rules[0].H, 2);
    EXPECT_EQ(Rules[1].Y, 131);
    EXPECT_NEAR(Rules[1].Colour.A, 0.5f, 1e-5f);
}

TEST_F(ZorvMenuHUDTest, HoverFadesOverAFifthOfASecond)
{
    Hud->FrameSeconds = 0.09f;
    EXPECT_NEAR(Hud->HoverFade("M_New", true), 0.5f, 1e-4f);
    EXPECT_NEAR(Hud->HoverFade("m_new", true), 1.0f, 1e-4f) << "clamped, and the id ignores case";
    EXPECT_NEAR(Hud->HoverFade("M_New", false), 0.5f, 1e-4f);
}

TEST(ZorvMenuUI, EasingCurves)
{
    EXPECT_EQ(ZorvMenuUI::EaseOutBezier(0), 0.0f);
    EXPECT_EQ(ZorvMenuUI::EaseOutBezier(1), 1.0f);
    EXPECT_GT(ZorvMenuUI::EaseOutBezier(0.25f), 0.5f) << "past half well before x = 0.5";
    float Last = 0;
    for (int32 I = 1; I <= 20; ++I)
    {
        const float V = ZorvMenuUI::EaseOutBezier(float(I) / 20);
        EXPECT_GE(V, Last);
        Last = V;
    }
    EXPECT_EQ(ZorvMenuUI::EaseInOutCubic(-1), 0.0f);
    EXPECT_NEAR(ZorvMenuUI::EaseInOutCubic(0.25f), 0.0625f, 1e-6f);
    EXPECT_NEAR(ZorvMenuUI::EaseInOutCubic(0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(ZorvMenuUI::EaseInOutCubic(0.75f), 0.9375f, 1e-6f);
    EXPECT_EQ(ZorvMenuUI::EaseInOutCubic(2), 1.0f);
}

TEST(ZorvMenuUI, ThemeColoursInkTextAndPaperFills)
{
    using namespace ZorvPalette;
    ZorvUITest::ExpectColour(ZorvMenuUI::ThemeColor(WithAlpha(Cream, 0.5f)), WithAlpha(Ink, 0.5f), "Cream");
    ZorvUITest::ExpectColour(ZorvMenuUI::ThemeColor(FLinearColor::White), Ink, "white");
    ZorvUITest::ExpectColour(ZorvMenuUI::ThemeColor(Amber), DarkAmber, "Amber");
    ZorvUITest::ExpectColour(ZorvMenuUI::ThemeColor(Night), Night, "Night text stays");
    ZorvUITest::ExpectColour(ZorvMenuUI::ThemeFillColor(Night), Paper, "Night fill");
    ZorvUITest::ExpectColour(ZorvMenuUI::ThemeFillColor(Amber), Amber, "Amber fill stays");
}

TEST_F(ZorvMenuHUDTest, TheLetteredWordmarksCompanyLineComesAtFourSeconds)
{
    const FString Company = "REDIVARU ZARORARUZA DO.  \xC2\xB7  SITE 7";
    Hud->DrawTitleWordmark(3.9f, 0);
    EXPECT_EQ(Log.FindText(Company), nullptr);
    Log.Records.clear();
    Hud->DrawTitleWordmark(4.4f, 0);
    const FZorvDrawRecord* Line = Log.FindText(Company);
    ASSERT_NE(Line, nullptr);
    EXPECT_NEAR(Line->Colour.A, 0.5f * ZorvPalette::Cream.A, 1e-3f) << "half faded in 0.4 s after";
    EXPECT_NEAR(Line->Size, 0.022857144f * 1080, 1e-2f);
    EXPECT_EQ(Line->Spacing, 300);
}
