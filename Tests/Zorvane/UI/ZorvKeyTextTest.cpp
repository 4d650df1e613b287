/*
 * Follows prompt strings such as "[E] Pick up" from markup to drawn key caps. TokenizeKeyText
 * splits a string into keys, plain text and dim brackets; DrawKeyText lays these out in a row, or
 * just returns the row's width when asked to measure. WrapKeyText and DrawPromptBar deal with
 * prompts too wide for their space, one by breaking lines and the other by shrinking the text. The
 * tests therefore compare measured widths with drawn ones and read sizes and positions from the
 * draw log.
 */
#include "Zorvane/UI/ZorvUITestSupport.h"

#include "Zorvane/UI/ZorvFonts.h"
#include "Zorvane/UI/ZorvPalette.h"

#include <algorithm>

using ZorvUITest::FFrame;

// A bracket with a colon yields a key and then text, while a combination such as Shift+Tab becomes
// one dim token. Upper casing touches text only, so keys keep their spelling. An unclosed bracket
// stays literal text, and a blank one vanishes but still separates the text on its two sides.
// Spaces around tokens are trimmed.
TEST(ZorvKeyText, TokenizerSplitsKeysTextAndDimBrackets)
{
    struct FToken
    {
        const char* Text;
        char Kind; // 'k' key, 't' text, 'd' dim
    };
    struct FCase
    {
        const char* In;
        bool bUpper;
        std::vector<FToken> Tokens;
    };
    const FCase Cases[] = {
        {"[LMB] Place  [E] At the winch: crank (hold)  [R] Bottom stop", false,
         {{"LMB", 'k'}, {"Place", 't'}, {"E", 'k'}, {"At the winch: crank (hold)", 't'}, {"R", 'k'}, {"Bottom stop", 't'}}},
        {"[E] Pick up {0}", false, {{"E", 'k'}, {"Pick up {0}", 't'}}},
        {"[hold: crank]", false, {{"hold", 'k'}, {"crank", 't'}}},
        {"[Shift+Tab] back", false, {{"Shift+Tab", 'd'}, {"back", 't'}}},
        {"[lmb] dig [e] use", true, {{"lmb", 'k'}, {"DIG", 't'}, {"e", 'k'}, {"USE", 't'}}},
        {"Open [ the door", false, {{"Open [ the door", 't'}}},
        {"before [   ] after", false, {{"before", 't'}, {"after", 't'}}},
        {"[Esc]", false, {{"Esc", 'k'}}},
        {"[F1 : help]", false, {{"F1", 'k'}, {"help", 't'}}},
    };
    for (const FCase& C : Cases)
    {
        const TArray<FZorvKeyTextToken> Got = FZorvUIContext::TokenizeKeyText(C.In, C.bUpper);
        // The sizes have to agree before the loop indexes both lists by the same I.
        ASSERT_EQ(Got.size(), C.Tokens.size()) << C.In;
        for (size_t I = 0; I < Got.size(); ++I)
        {
            EXPECT_EQ(Got[I].Text, C.Tokens[I].Text) << C.In;
            EXPECT_EQ(Got[I].bKey, C.Tokens[I].Kind == 'k') << C.In << " token " << I;
            EXPECT_EQ(Got[I].bDim, C.Tokens[I].Kind == 'd') << C.In << " token " << I;
        }
    }
}

TEST(ZorvKeyText, MouseNamesInAnyCaseDrawMouseGlyphs)
{
    for (const char* Prompt : {"[LMB] Dig", "[lmb] Dig", "[Rmb] Fill", "[mMb] Zoom"})
    {
        FFrame F;
        const float S = 20;
        const float W = F.Ui.DrawKeyText(Prompt, 0, 0, S, 1, false, false, ZorvPalette::Cream);
        // A mouse glyph is a pill 1.1 x 1.4 s high, no key cap, and its width is floor(0.7 c + 0.5).
        const float C = 1.1f * 1.4f * S;
        const TArray<FZorvDrawRecord> Shapes = F.Of(EZorvDrawKind::RoundedRect);
        ASSERT_FALSE(Shapes.empty()) << Prompt;
        EXPECT_NEAR(Shapes[0].H, C, 1e-4f) << Prompt;
        // At size 20, c is 1.1 x 28 = 30.8, and floor(0.7 x 30.8 + 0.5) = floor(22.06) = 22, a
        // whole number.
        EXPECT_EQ(Shapes[0].W, std::floor(0.7f * C + 0.5f));
        EXPECT_GT(W, Shapes[0].W);
        EXPECT_EQ(F.Log.FindText("LMB"), nullptr) << "no cap label";
    }
    FFrame F;
    F.Ui.DrawKeyText("[e] Use", 0, 0, 20, 1, false, false, ZorvPalette::Cream);
    const FZorvDrawRecord* Cap = F.Log.FindText("E");
    ASSERT_NE(Cap, nullptr) << "a small e is drawn as the cap E";
    EXPECT_EQ(Cap->Font, EZorvUIFont::AlfaSlab);
    // A cap is 1.4 times the text size high, so 28 here, and its letter is 0.58 x 28 = 16.24.
    EXPECT_NEAR(Cap->Size, 0.58f * 28, 1e-4f);
}

// A lone letter and a lone digit use different fonts, and longer labels get a condensed one with
// letter spacing. The size is a share of the cap's height: at 40, "TAB" is 22.4 and "SPACE" 20.
TEST(ZorvKeyText, KeyCapLabelsTakeTheirStyleFromTheirLength)
{
    struct FCase
    {
        const char* Label;
        EZorvUIFont Font;
        float SizeOfHeight;
        int32 Spacing;
    };
    const FCase Cases[] = {
        {"E", EZorvUIFont::AlfaSlab, 0.58f, 0},
        {"1", EZorvUIFont::Barlow, 0.66f, 0},
        {"TAB", EZorvUIFont::CondensedExtraBold, 0.56f, 40},
        {"SPACE", EZorvUIFont::CondensedExtraBold, 0.5f, 40},
    };
    for (const FCase& C : Cases)
    {
        FFrame F;
        const float W = F.Ui.DrawKeyCap(C.Label, 10, 10, 40, 1, ZorvPalette::Cream);
        const FZorvDrawRecord* R = F.Log.FindText(C.Label);
        ASSERT_NE(R, nullptr) << C.Label;
        EXPECT_EQ(R->Font, C.Font) << C.Label;
        EXPECT_NEAR(R->Size, C.SizeOfHeight * 40, 1e-4f);
        EXPECT_EQ(R->Spacing, C.Spacing);
        EXPECT_EQ(R->Alignment, 1);
        // Alignment 1 centres the label, so X is the middle of the cap, worked out from the width
        // DrawKeyCap returned.
        EXPECT_NEAR(R->X, 10 + W / 2, 1e-4f);
        EXPECT_GE(W, 40) << "a cap is at least as wide as it is high";
        const TArray<FZorvDrawRecord> Body = F.Of(EZorvDrawKind::RoundedRect);
        ASSERT_EQ(Body.size(), 1u);
        ZorvUITest::ExpectColour(Body[0].Colour, ZorvPalette::WithAlpha(ZorvPalette::Night, 0.62f), "cap body");
    }
}

TEST(ZorvKeyText, MeasureOnlyReturnsTheDrawnWidthAndGapsFollowTokens)
{
    const char* const Prompts[] = {"[LMB] Tip it out here   [R] Pack it into the ground (fills holes)", "[E] Pick up {0}",
                                   "Hold [Shift] to run", "[Tab]", "[RMB] [MMB] [Space]", "plain words only", ""};
    for (float Size : {14.0f, 20.0f, 33.0f})
    {
        // A 720 high canvas gives a UI scale of about 0.667, so sizes do not fall on whole pixels
        // and any rounding done in one mode but not the other would show.
        FFrame F(1280, 720);
        for (const char* Prompt : Prompts)
        {
            const float Measured = F.Ui.DrawKeyText(Prompt, 40, 40, Size, 1, true, true, ZorvPalette::Cream);
            const float Drawn = F.Ui.DrawKeyText(Prompt, 40, 40, Size, 1, false, true, ZorvPalette::Cream);
            // Compared exactly, because a caller that measures first and then positions by the
            // result relies on both modes agreeing.
            EXPECT_EQ(Measured, Drawn) << Prompt << " at " << Size;
        }
    }
    FFrame F;
    const float S = 20;
    // Font and letter spacing have to be those DrawKeyText uses for its text, or the sums below
    // would not match.
    const float Text = F.Ui.MeasureText("Press", S, EZorvUIFont::CondensedSemiBold, 30);
    const float Cap = F.Ui.DrawKeyCap("E", 0, 0, 1.4f * S, 1, ZorvPalette::Cream);
    // The gap depends on the order: 0.85 x 20 = 17 units before a cap that follows text, but 0.4 x
    // 20 = 8 between a cap and the text after it, which ties the cap to its own action.
    EXPECT_NEAR(F.Ui.DrawKeyText("Press [E]", 0, 0, S, 1, true, false, ZorvPalette::Cream), Text + 0.85f * S + Cap, 1e-3f);
    EXPECT_NEAR(F.Ui.DrawKeyText("[E] Press", 0, 0, S, 1, true, false, ZorvPalette::Cream), Cap + 0.4f * S + Text, 1e-3f);
}

TEST(ZorvKeyText, WrappedPromptLinesFitTheWidthAndKeepEveryBracketWhole)
{
    FFrame F;
    if (!ZorvFonts::MakeFontInfo(EZorvUIFont::CondensedSemiBold, 18).IsValid())
    {
        GTEST_SKIP() << "no font installed";
    }
    const FString Prompt = "Walk [WASD] to the winch and [hold: crank] the handle, then [E] the poster and [LMB] dig until the card is punched.";
    const auto Width = [&](const FString& Text) { return F.Ui.DrawKeyText(Text, 0, 0, 18, 1, true, false, ZorvPalette::Cream); };
    // A line holds two fifths of the prompt, so two lines cover at most about four fifths and a
    // third is needed.
    const float Max = Width(Prompt) / 2.5f;
    const TArray<FString> Lines = F.Ui.WrapKeyText(Prompt, 18, Max);
    ASSERT_GE(Lines.size(), 3u);
    FString Joined;
    for (const FString& Line : Lines)
    {
        EXPECT_LE(Width(Line), Max) << Line;
        EXPECT_EQ(std::count(Line.begin(), Line.end(), '['), std::count(Line.begin(), Line.end(), ']')) << Line;
        // The prompt has single spaces between words, so joining the lines with one space must
        // rebuild it exactly.
        Joined += (Joined.empty() ? "" : " ") + Line;
    }
    EXPECT_EQ(Joined, Prompt) << "every word and cap, in order";
    EXPECT_TRUE(std::any_of(Lines.begin(), Lines.end(), [](const FString& L) { return L.find("[hold: crank]") != FString::npos; }));
    // A cap wider than the width keeps a line of its own; a line feed always breaks.
    EXPECT_EQ(F.Ui.WrapKeyText("[WASD] go", 18, 1), (TArray<FString>{"[WASD]", "go"}));
    EXPECT_EQ(F.Ui.WrapKeyText("[E] use\n[Q] drop", 18, 1000), (TArray<FString>{"[E] use", "[Q] drop"}));
    EXPECT_EQ(F.Ui.WrapKeyText(Prompt, 18, Max), Lines) << "the same lines from the cache";
}

TEST(ZorvKeyText, PromptBarShrinksToItsMaximumButNotBelowSixteen)
{
    const char* Prompt = "[LMB] Place   [E] At the winch: crank (hold)   [R] Bottom stop";
    FFrame F;
    const float Natural = F.Ui.DrawKeyText(Prompt, 0, 0, 40, 1, true, true, ZorvPalette::Cream);
    F.Log.Records.clear();
    F.Ui.DrawPromptBar(Prompt, 960, 900, 40, 1, Natural / 2);
    const FZorvDrawRecord* Text = F.Log.FindText("PLACE");
    ASSERT_NE(Text, nullptr) << "upper case";
    EXPECT_NEAR(Text->Size, 20, 1e-3f) << "half the width, half the size";
    // The drop is (40 - 20) x 0.8 = 16, plus an inset of 0.16 x 20 = 3.2, which gives 919.2.
    EXPECT_NEAR(Text->Y, 900 + (40 - 20) * 0.8f + 0.16f * 20, 1e-3f) << "moved down as it shrank";
    // Without clearing, FindText could return the "PLACE" of the first bar, drawn at size 20.
    F.Log.Records.clear();
    F.Ui.DrawPromptBar(Prompt, 960, 900, 40, 1, Natural / 10);
    // A tenth of the width would need size 4. The floor of 16 wins, so the bar ends up wider than
    // its maximum.
    EXPECT_NEAR(F.Log.FindText("PLACE")->Size, 16, 1e-3f);
}
