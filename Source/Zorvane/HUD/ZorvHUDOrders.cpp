// AZorvHUD's left column and company toasts: the work-order tracker with its lead card, the
// shift target card and the event toasts, plus the order helpers the journal and the daily
// report share.

#include "Zorvane/HUD/ZorvHUD.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvWorkOrderState.h"
#include "Zorvane/Data/ZorvActDef.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Data/ZorvWorkOrderDef.h"
#include "Zorvane/UI/ZorvMoneyText.h"
#include "Zorvane/UI/ZorvHUDText.h"
#include "Zorvane/UI/ZorvPalette.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
using namespace ZorvPalette;
using namespace ZorvHUDText;

// Returns a string by value, empty for a null resource. Callers may pass its c_str() straight to
// Format, because the temporary lives until the end of that full expression.
FString NameOf(const UZorvResourceDef* Resource)
{
    return Resource ? Resource->DisplayName.ToString() : FString();
}

FString NameOf(const UZorvToolDef* Tool)
{
    return Tool ? Tool->DisplayName.ToString() : FString();
}

/// Keeps the paper theme on for a panel and puts back what was there before.
struct FPaperScope
{
    // This initialiser runs before the constructor body, so it reads the theme while the old value
    // is still set. Because each scope keeps its own copy, scopes can nest and unwind in reverse
    // order.
    bool bWas = FZorvUIContext::IsPaperTheme();
    FPaperScope() { FZorvUIContext::SetPaperTheme(true); }
    ~FPaperScope() { FZorvUIContext::SetPaperTheme(bWas); }
};
} // namespace

namespace ZorvHUD
{
FLinearColor OrderKindColour(const UZorvWorkOrderDef& Def)
{
    // The side quest flag wins when a definition carries both flags. OrderKindLabel tests them in
    // the same order, so colour and label agree.
    if (Def.bSideQuest)
    {
        return {0.159f, 0.651f, 0.807f, 1.0f};
    }
    return Def.bMystery ? FLinearColor(0.546f, 0.258f, 1.0f, 1.0f) : ZorvPalette::Amber;
}

FString OrderKindLabel(const UZorvWorkOrderDef& Def)
{
    return Def.bSideQuest ? "SIDE JOB" : (Def.bMystery ? "ODD JOB" : "WORK ORDER");
}

// Turns progress into a number of pips and how many of them are filled, fractions included. A
// whole target from 1 to 10 gets one pip per unit, so 2.5 of 4 gives four pips with 2.5 filled.
// Other targets are scaled onto ten pips, so 75 of 250 fills three.
FZorvOrderPips OrderPips(const FZorvWorkOrderState& Order)
{
    const float T = Order.Def ? Order.GetEffectiveTarget() : 0.0f;
    const float P = Order.Progress;
    if (Order.Def && Order.Def->Type == EZorvWorkOrderType::HaveFlag)
    {
        return {1, P >= 1 ? 1.0f : 0.0f};
    }
    const double Whole = std::round(double(T));
    if (Order.Def && Whole >= 1 && Whole <= 10 && std::abs(double(T) - Whole) <= 1e-8)
    {
        return {int32(Whole), std::min(P, T)};
    }
    // The test on T avoids a division by zero. It also covers an order without a definition, whose
    // target was set to 0 above and which shows ten empty pips.
    return {10, T > 0 ? 10.0f * std::clamp(P / T, 0.0f, 1.0f) : 0.0f};
}

FString WorkOrderProgressText(const FZorvWorkOrderState& Order)
{
    const UZorvWorkOrderDef* Def = Order.Def.Get();
    if (!Def)
    {
        return {};
    }
    const float T = Order.GetEffectiveTarget();
    // Capped at the target, so an overshoot never reads as more than was asked. The default case
    // below tests the raw progress instead.
    const double P = std::min(Order.Progress, T);
    switch (Def->Type)
    {
    case EZorvWorkOrderType::DeliverResource:
        if (Def->TargetResource && Def->TargetResource->Form == EZorvResourceForm::Discrete)
        {
            return Format("%.0f / %.0f %s delivered", P, double(T), NameOf(Def->TargetResource.Get()).c_str());
        }
        // Twelve units of progress make one clod. Progress rounds down and the target up, so 30 of
        // 36 reads "2 / 3". The 0.01 absorbs small measuring errors: 35.9 / 12 is 2.992 and still
        // counts as 3, while a target of 36.1 stays at 3 rather than becoming 4. The floor of 1
        // keeps a tiny target from reading as 0.
        return Format("%d / %d clods of %s delivered", int32(std::floor(P / 12 + 0.01)), std::max(1, int32(std::ceil(T / 12.0 - 0.01))),
                      Def->TargetResource ? NameOf(Def->TargetResource.Get()).c_str() : "anything");
    case EZorvWorkOrderType::DeliverValue:
        // The cast comes before the multiplication, so the part below a whole money unit is
        // dropped: 12.7 becomes 12 and is passed on as 1200 cents.
        return ZorvUI::FormatMoney(int64(P) * 100, false) + " / " + ZorvUI::FormatMoney(int64(T) * 100, false) + " delivered" +
               (Def->bResetEachShift ? " this shift" : "");
    case EZorvWorkOrderType::ReachDepth:
        return Format("%.0f / %.0f m deep", P, double(T));
    case EZorvWorkOrderType::ExcavateVolume:
        return Format("%.0f / %.0f m3 dug", P, double(T));
    case EZorvWorkOrderType::BuyEquipment:
        return Format("%.0f / %.0f %s bought", P, double(T), NameOf(Def->TargetTool.Get()).c_str());
    case EZorvWorkOrderType::Discover:
        return Format("%.0f / %.0f %s found", P, double(T), NameOf(Def->TargetResource.Get()).c_str());
    case EZorvWorkOrderType::Construct:
        return Format("%.0f / %.0f pieces built", P, double(T));
    case EZorvWorkOrderType::HavePlaced:
        // The depth condition is added only when the definition sets one above 0.
        return Format("%.0f / %.0f %s placed", P, double(T), NameOf(Def->TargetTool.Get()).c_str()) +
               (Def->TargetDepthM > 0 ? Format(" below %.0f m", double(Def->TargetDepthM)) : FString());
    case EZorvWorkOrderType::CrewDepth:
        // The target comes first here and the progress second, unlike the other lines. A target of
        // 20 with progress 12 reads "whole crew below 20 m (shallowest 12 m)".
        return Format("whole crew below %.0f m (shallowest %.0f m)", double(T), P);
    case EZorvWorkOrderType::Stat:
        return Format("%.0f / %.0f", P, double(T));
    default:
        return Order.Progress >= 1 ? "done" : "not yet";
    }
}

bool IsLastCall(float SecondsRemaining, float ShiftLengthSeconds)
{
    // The last 24th of the shift counts, so a 1200-second shift is in last call for its final 50
    // seconds. At 0 the shift is over and the answer is false.
    return SecondsRemaining > 0 && SecondsRemaining <= ShiftLengthSeconds / 24;
}

// Paints back to front: shadow, paper, kind stripe, texts, and last the tilted strip over the top
// edge. The order matters because each layer covers what was drawn before it. The caller must know
// the full height beforehand, since its own text goes on top of the finished card.
void DrawOrderCard(const FZorvUIContext& Ui, float X, float Y, float W, float H, const FLinearColor& KindColour, FStringView Label,
                   FStringView Reward)
{
    Ui.FillRoundedRect(X + 3, Y + 5, W, H, 3, {0, 0, 0, 0.3f});
    Ui.FillRoundedRect(X, Y, W, H, 3, Paper);
    Ui.FillRect(X, Y, 8, H, KindColour);
    Ui.DrawText(Label, X + 22, Y + 7, 16, Times(Ink, 0.7f), Bold, 200, 0, 0);
    if (!Reward.empty())
    {
        Ui.DrawText(Reward, X + W - 16, Y + 4, 22, DarkGreen, Bold, 20, 2, 0);
    }
    Ui.FillRect(X + 22, Y + 30, W - 38, 1, Times(Ink, 0.3f));
    // The pivot lies near the middle of the strip, so it tilts in place. The rotation must be
    // cleared afterwards, or whatever is drawn next would be tilted too.
    Ui.SetRotation(-24, X + 30, Y + 2);
    Ui.FillRect(X + 4, Y - 8, 56, 20, {1.0f, 0.98f, 0.9f, 0.55f});
    FZorvUIContext::ClearRotation();
}
} // namespace ZorvHUD

// Works down the column with Y as a running cursor: header, lead card, shift target, up to two
// further orders and a count of the rest. Each part moves Y past what it drew, so a change in one
// part's height shifts everything below it. When there is no lead order, the placeholder card is
// the last thing drawn.
void AZorvHUD::DrawWorkOrderTracker(const AZorvGameState& GameState)
{
    FZorvUIContext& Ui = UIContext;
    constexpr float X = 36, Width = 470;
    float Y = 24;

    const UZorvActDef* Act = GameState.GetActDef(GameState.CurrentAct);
    const FString Header = Act ? Format("ACT %d  \xC2\xB7  ", GameState.CurrentAct) + Str::ToUpper(Act->Title.ToString()) : FString("WORK ORDERS");
    const float HeaderW = Ui.DrawText(Header, X, Y, 15, Times(Cream, 0.8f), Semi, 160, 0, 0.8f);
    FString Next = GameState.NextMilestoneText();
    if (Str::StartsWith(Next, "Next: ", ESearchCase::IgnoreCase))
    {
        // Drops the six characters of "Next: ", since the header adds its own NEXT label.
        Next = Next.substr(6);
    }
    if (!Next.empty())
    {
        // The milestone gets what the header leaves of 590 units, so a long act title shortens the
        // milestone text rather than pushing it further right.
        Ui.DrawText(Ui.FitText("  \xC2\xB7  NEXT  " + Str::ToUpper(Next), 15, Semi, 590 - HeaderW, 120), X + HeaderW, Y, 15, Times(Cream, 0.5f), Semi,
                    120, 0, 0.8f);
    }
    Y += 26;

    const TArray<FZorvWorkOrderState>& Orders = GameState.ActiveOrders;
    if (Orders.empty() || !Orders[0].Def)
    {
        ZorvHUD::DrawOrderCard(Ui, X, Y, Width, 82, Amber, "WORK ORDER", "");
        Ui.DrawText("NONE RIGHT NOW. KEEP DIGGING.", 58, Y + 44, 20, Times(Ink, 0.75f), Semi, 60, 0, 0);
        return;
    }

    const FZorvWorkOrderState& Lead = Orders[0];
    const UZorvWorkOrderDef& Def = *Lead.Def;
    // An order without a reward leaves this empty, and DrawOrderCard then draws no reward text.
    const FString Reward = Def.RewardCents >= 1 ? "+" + ZorvUI::FormatMoney(Def.RewardCents, false) : FString();
    const TArray<FString> Title = Ui.WrapText(Str::ToUpper(Def.Title.ToString()), 27, Bold, 430, 2, 20);
    const TArray<FString> Description = Ui.WrapText(Def.Description.ToString(), 18, EZorvUIFont::Barlow, 430, 2);
    // The line counts feed the card height, the description's position and the top of the pips.
    // The steps of 31 per title line and 21.96 per description line must stay the same in all
    // three places.
    const float TL = float(Title.size()), DL = float(Description.size());

    const ZorvHUD::FZorvOrderPips Pips = ZorvHUD::OrderPips(Lead);
    const float T = Lead.GetEffectiveTarget();
    // Large pips need a short row and a whole target; a flag order always gets one. Targets scaled
    // onto ten pips therefore use the small size.
    const bool bLarge = Def.Type == EZorvWorkOrderType::HaveFlag || (Pips.Count <= 6 && std::abs(T - std::round(T)) <= 1e-6f && T >= 1);
    const float S = bLarge ? 24 : 20;
    // There are gaps only between pips, hence the final -5. Four large pips take 4 x 29 - 5 = 111,
    // ten small ones 10 x 25 - 5 = 245, which leaves 169 for text beside them.
    const float RowW = Pips.Count * (S + 5) - 5;
    // The progress text stands beside the pips when it fits there. A longer one (a long
    // resource name, big counts, a row of ten pips) goes under the pips across the card, on
    // as many lines as it needs, and the card grows for them: no word of it is cut.
    const FString Progress = Str::ToUpper(ZorvHUD::WorkOrderProgressText(Lead));
    constexpr float ProgressSize = 16, ProgressStep = 19.52f, UnderWidth = 432;
    const bool bBeside = !(Ui.MeasureText(Progress, ProgressSize, Semi, 60) > 414 - RowW);
    const TArray<FString> Under = bBeside ? TArray<FString>() : Ui.WrapText(Progress, ProgressSize, Semi, UnderWidth, 0, 60);
    // With the 42 units that the height below already keeps under the top of the pips, this leaves
    // 12 units under the last text line. One line under large pips adds 24 - 26 + 19.52 = 17.52.
    const float Grow = Under.empty() ? 0 : S - 26 + ProgressStep * float(Under.size());

    // The height has to be final before anything is painted, because the card goes down first. One
    // title line and two description lines without growth give 96 + 31 + 43.92 = 170.92.
    const float H = 96 + 31 * TL + 21.96f * DL + Grow;
    ZorvHUD::DrawOrderCard(Ui, X, Y, Width, H, ZorvHUD::OrderKindColour(Def), ZorvHUD::OrderKindLabel(Def), Reward);
    for (size_t I = 0; I < Title.size(); ++I)
    {
        Ui.DrawText(Title[I], 58, Y + 38 + 31.0f * I, 27, Ink, Bold, 20, 0, 0);
    }
    for (size_t I = 0; I < Description.size(); ++I)
    {
        Ui.DrawText(Description[I], 58, Y + 42 + 31 * TL + 21.96f * I, 18, Times(Ink, 0.82f), EZorvUIFont::Barlow, 0, 0, 0);
    }

    const float PipTop = Y + 54 + 31 * TL + 21.96f * DL;
    // The small allowance stops a rounding error from costing a stamp: 2.9995 counts as three full
    // pips.
    const int32 Stamped = int32(std::floor(Pips.Filled + 0.001f));
    for (int32 I = 0; I < Pips.Count; ++I)
    {
        const float PX = 58 + I * (S + 5);
        Ui.StrokeRoundedRect(PX, PipTop, S, S, 3, 1.5f, Times(Ink, 0.55f));
        if (I < Stamped)
        {
            Ui.FillRoundedRect(PX + 3, PipTop + 3, S - 6, S - 6, (S - 6) / 2, Times(StampRed, 0.85f));
        }
        else if (I == Stamped && Pips.Filled > float(Stamped))
        {
            // The first pip that isn't full shows its fraction as a bar along the bottom. With 2.5
            // filled and large pips, the third gets a bar 0.5 x 18 = 9 wide.
            Ui.FillRect(PX + 3, PipTop + S - 6, (Pips.Filled - Stamped) * (S - 6), 3, Times(StampRed, 0.6f));
        }
    }
    if (bBeside)
    {
        Ui.DrawText(Progress, 70 + RowW, PipTop + (S - 19.52f) / 2, ProgressSize, Times(Ink, 0.8f), Semi, 60, 0, 0);
    }
    for (size_t I = 0; I < Under.size(); ++I)
    {
        Ui.DrawText(Under[I], 58, PipTop + S + 4 + ProgressStep * float(I), ProgressSize, Times(Ink, 0.8f), Semi, 60, 0, 0);
    }

    Y += H + 6;
    // Y is passed by reference and moves down by the card's 60 units, or stays put when the shift
    // has no target.
    DrawShiftTarget(GameState, X, Y, Width);
    Y += 8;

    // The lead order at index 0 already has its card, so only indexes 1 and 2 are listed here.
    for (size_t I = 1; I < Orders.size() && I < 3; ++I)
    {
        const FZorvWorkOrderState& Order = Orders[I];
        // An entry without a definition takes up no row, but it still uses one of the two places.
        if (!Order.Def)
        {
            continue;
        }
        Ui.FillRect(38, Y + 7, 6, 6, ZorvHUD::OrderKindColour(*Order.Def));
        // Title and progress on one line when both fit there; else the title on a line of its
        // own and the progress under it, each wrapped across the column as far as it needs.
        const FString Title = Str::ToUpper(Order.Def->Title.ToString());
        const FString Progress = Str::ToUpper(ZorvHUD::WorkOrderProgressText(Order));
        constexpr float TitleSize = 18, TitleStep = 21.96f, LineSize = 15, LineStep = 18.3f, Across = X + Width - 52;
        const float TW = Ui.MeasureText(Title, TitleSize, Bold, 40);
        // The title may take 230 units, and both texts share 440. A title 150 wide leaves 290 for
        // the progress, which starts 10 units after the title and so ends within the column's
        // right edge at 506.
        if (!(TW > 230) && !(Ui.MeasureText(Progress, LineSize, Semi, 60) > 440 - TW))
        {
            Ui.DrawText(Title, 52, Y, TitleSize, Times(Cream, 0.9f), Bold, 40, 0, 0.8f);
            Ui.DrawText(Progress, 62 + TW, Y + 3, LineSize, Times(Cream, 0.6f), Semi, 60, 0, 0.8f);
            Y += 26;
            continue;
        }
        const TArray<FString> TitleLines = Ui.WrapText(Title, TitleSize, Bold, Across, 0, 40);
        for (const FString& Line : TitleLines)
        {
            Ui.DrawText(Line, 52, Y, TitleSize, Times(Cream, 0.9f), Bold, 40, 0, 0.8f);
            Y += TitleStep;
        }
        const TArray<FString> Lines = Ui.WrapText(Progress, LineSize, Semi, Across, 0, 60);
        for (const FString& Line : Lines)
        {
            Ui.DrawText(Line, 52, Y + 1, LineSize, Times(Cream, 0.6f), Semi, 60, 0, 0.8f);
            Y += LineStep;
        }
        Y += 4;
    }
    if (Orders.size() > 3)
    {
        // Counts by position in the array, so five orders give "+2 more".
        Ui.DrawKeyText(Format("+%d more  [J] Journal", int32(Orders.size()) - 3), 52, Y - 2, 14, 0.65f, false, true, Cream);
    }
}

// Draws the shift target card at Y and moves Y past it for the caller. The litres decide the
// state, and one colour then carries it through the main line and the bar: green once met, red in
// last call, ink otherwise.
void AZorvHUD::DrawShiftTarget(const AZorvGameState& GameState, float X, float& Y, float W)
{
    // Returning here leaves Y alone, so no gap opens in the column. It also guarantees a positive
    // divisor for the fraction below.
    if (GameState.ShiftTargetLitres <= 0)
    {
        return;
    }
    FZorvUIContext& Ui = UIContext;
    // The scope needs a name to last until the function returns; an unnamed temporary would
    // restore the theme at once. Within this function the name also hides the palette colour
    // Paper.
    const FPaperScope Paper;
    const float F = std::clamp(GameState.ShiftHopperLitres / GameState.ShiftTargetLitres, 0.0f, 1.0f);
    const bool bMet = F >= 1;
    // A met target rules out last call, so the card never urges a crew that has already finished.
    const bool bLastCall = !bMet && ZorvHUD::IsLastCall(GameState.ShiftSecondsRemaining, GameState.ShiftLengthSeconds);
    const FLinearColor State = bMet ? DarkGreen : (bLastCall ? StampRed : Ink);
    const float CX = X + 18, CW = W - 26;
    Ui.FillRoundedRect(CX + 3, Y + 4, CW, 60, 2, {0, 0, 0, 0.25f});
    Ui.FillRoundedRect(CX, Y, CW, 60, 2, {0.776f, 0.839f, 0.888f, 1.0f});
    if (bLastCall)
    {
        Ui.DrawText("LAST CALL  \xC2\xB7  SHIFT TARGET", CX + 14, Y + 7, 14, Times(StampRed, 0.7f), Semi, 200, 0, 0);
    }
    else
    {
        Ui.DrawText("SHIFT TARGET", CX + 14, Y + 7, 14, Times(Ink, 0.7f), Semi, 200, 0, 0);
    }
    if (GameState.ShiftTargetStreak > 0)
    {
        Ui.DrawText(Format("STREAK %d", GameState.ShiftTargetStreak), CX + CW - 14, Y + 7, 14, Times(DarkGreen, 0.9f), Bold, 160, 2, 0);
    }
    // The counts are litres divided by 12 and rounded to the nearest clod, so 600 of 1200 litres
    // reads 50 / 100. MET depends on the litres, not on these rounded figures.
    const FString Main = ZorvHUD::GroupedCount(std::lround(GameState.ShiftHopperLitres / 12)) + " / " +
                         ZorvHUD::GroupedCount(std::lround(GameState.ShiftTargetLitres / 12)) + " CLODS INTO THE HOPPER" +
                         (bMet ? "  \xC2\xB7  MET" : "");
    // The card keeps its height: a main line too long for it (six-figure counts, MET) shrinks,
    // centred where the full-size line would stand.
    const float Size = Ui.ShrinkToFit(Main, 19, Bold, CW - 28, 20, 14);
    // Each unit of lost text size lowers the line by 0.64, so text shrunk to 14 sits 3.2 lower.
    // FitText handles a line that is still too long at the smallest size.
    Ui.DrawText(Ui.FitText(Main, Size, Bold, CW - 28, 20), CX + 14, Y + 24 + 0.64f * (19 - Size), Size, State, Bold, 20, 0, 0);
    Ui.DrawProgressBar(CX + 14, Y + 49, CW - 28, 4, F, State, 1.0f);
    Y += 60;
}

// Stacks recent company messages downwards, newest first, until MaxEventToasts are drawn. Skipped
// messages don't count towards that limit.
void AZorvHUD::DrawEventToasts(const AZorvGameState& GameState)
{
    FZorvUIContext& Ui = UIContext;
    const FPaperScope Paper;
    const double Now = GetWorld() ? GetWorld()->GetTimeSeconds() : 0.0;
    const TArray<FZorvCompanyMessage>& Messages = GameState.RecentMessages;
    int32 Drawn = 0;
    float Y = 214;
    // The index is tested before it is decremented, so the body sees size - 1 down to 0 and the
    // unsigned value is never used after wrapping. An empty array ends the loop at once.
    for (size_t I = Messages.size(); I-- > 0 && Drawn < ZorvHUD::MaxEventToasts;)
    {
        const double Age = Now - Messages[I].Time;
        // Messages live for nine seconds. A negative age means the message's time is ahead of this
        // world's clock, which also happens to any message with a positive time when there is no
        // world and Now is 0.
        if (Age > 9 || Age < 0)
        {
            continue;
        }
        // The second factor fades the tag in over the first 0.25 seconds and the first fades it
        // out over the last 1.5. At age 0.1 alpha is 0.4, and at age 8.25 it is 0.75 x 2 / 3 =
        // 0.5.
        const float Alpha = float(std::clamp((9 - Age) * 2 / 3, 0.0, 1.0) * std::clamp(4 * Age, 0.0, 1.0));
        const FString& Text = Messages[I].Text;
        bool bNews = false;
        // News is recognised by the message's wording, so rewording a message can change its tag
        // from amber to the muted cream.
        for (const char* Word : {"COMPLETE", "NEW WORK ORDER", "NEW SIDE JOB", "UPGRADE"})
        {
            bNews = bNews || Str::Contains(Text, Word, ESearchCase::IgnoreCase);
        }
        // A long message wraps inside its tag, and the tags below it move down for its lines.
        const TArray<FString> Lines = Ui.WrapText(Text, 17, Semi, 470, 0, 30);
        // The call draws the tag and also returns its size, whose height moves Y down for the next
        // one, with 6 units between tags.
        Y += 6 + float(Ui.DrawTagLines(Lines, Ui.ContentWidth() - 36, Y, 17, Cream, 2, Alpha, Semi, bNews ? Amber : Times(Cream, 0.45f)).Y);
        ++Drawn;
    }
}
