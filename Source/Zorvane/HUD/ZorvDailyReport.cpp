/*
 * Draws the end-of-shift report as a paper on a tilted board and turns its clicks and keys into
 * actions. HandleClick and HandleKey offer input to the depth survey first and only then look for
 * the clock-in button, which reaches the game state through ClockIn. Draw lays out each section
 * from the paper's corner and times it by the age of the report, so a frame depends on the view,
 * the UI context and little else. What lasts between frames is the survey's own state and the time
 * of the last stamped report. Draw changes the scale, mouse and modal prefix of the UI context
 * while it runs and restores them at the end.
 */
#include "Zorvane/HUD/ZorvDailyReport.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Input/InputKey.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvShiftReport.h"
#include "Zorvane/Core/ZorvShiftSummaryLine.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/UI/ZorvMoneyText.h"
#include "Zorvane/UI/ZorvPalette.h"
#include "Zorvane/UI/ZorvUIContext.h"

#include <algorithm>
#include <cmath>

namespace
{
FLinearColor Hex(uint32 Rgb, float Alpha)
{
    return ZorvPalette::WithAlpha(ZorvPalette::FromSrgb(Rgb), Alpha);
}
FLinearColor Ink(float Alpha)
{
    return ZorvPalette::WithAlpha(ZorvPalette::Ink, Alpha);
}
// Changes ASCII a to z only. All other bytes pass through, so multi-byte UTF-8 characters stay
// intact but keep their case.
FString Upper(FStringView Text)
{
    FString Out(Text);
    for (char& C : Out)
        if (C >= 'a' && C <= 'z')
            C = char(C - 'a' + 'A');
    return Out;
}
FString Money(int64 Cents)
{
    return ZorvUI::FormatMoney(Cents, true);
}
void Caption(FZorvUIContext& Ui, FStringView Text, float X, float Y, float Alpha)
{
    Ui.DrawText(Text, X, Y, 16, Ink(0.62f * Alpha), EZorvUIFont::CondensedSemiBold, 220);
}
// Tilt in degrees of each crew card, indexed by its row. Draw shows at most four cards; raising
// that limit needs more entries here.
constexpr float CardAngles[4] = {-0.9f, 0.7f, -0.5f, 0.8f};
} // namespace

namespace
{
// The view points at the report inside GameState rather than holding a copy, so it is built afresh
// for each input call and not kept. Draw fills the same four values from its own view, with the
// open flag fixed to true.
FZorvSurveyReportView SurveyViewOf(const AZorvGameState& GameState)
{
    return FZorvSurveyReportView{&GameState.LastShiftReport, GameState.ShiftSummaryAt, GameState.bShiftReportOpen, &GameState};
}

// Returns true even when the day does not move on, so a click on the button counts as handled for
// a client or after the report has closed.
bool ClockIn(AZorvGameState& GameState, bool bHost)
{
    // The day moves on only from the host's own button; the game state checks its authority too.
    if (bHost && GameState.HasAuthority() && GameState.bShiftReportOpen)
        GameState.ConfirmShiftReport();
    return true;
}
} // namespace

// The survey sees the click first; whatever it declines is compared with the id of the clock-in
// hit box that Draw adds. False leaves the click to the caller. The open flag is not tested here
// but inside ClockIn.
bool FZorvDailyReport::HandleClick(const FString& Id, AZorvGameState& GameState, bool bHost, double WorldTime)
{
    if (Survey.HandleSurveyClick(Id, SurveyViewOf(GameState), WorldTime))
        return true;
    if (Str::EqualsIgnoreCase(Id, "Shift_Continue"))
        return ClockIn(GameState, bHost);
    return false;
}

// Takes no key while the report is closed. The survey comes first, so a key it uses never clocks
// in. Unlike a click on the button, Enter from a player who is not the host returns false and
// stays free for other use.
bool FZorvDailyReport::HandleKey(const FKey& Key, AZorvGameState& GameState, bool bHost, double WorldTime)
{
    if (!GameState.bShiftReportOpen)
        return false;
    if (Survey.HandleSurveyKey(Key, SurveyViewOf(GameState), WorldTime))
        return true;
    if (Key == EKeys::Enter && bHost)
        return ClockIn(GameState, bHost);
    return false;
}

// Ease-out over 0.22 seconds from Delay, used for the opacity of each section. The optional Slide
// is the remainder, running from 1 to 0, and callers multiply it by a distance. With Age 0.26 and
// Delay 0.15, X is 0.5, the result 0.75 and Slide 0.25, so a card with a 40 unit slide is still 10
// units from its place. Before the delay the result is 0 and Slide is 1.
float FZorvDailyReport::InkIn(double Age, double Delay, float* Slide)
{
    const double X = std::clamp((Age - Delay) / 0.22, 0.0, 1.0);
    if (Slide)
        *Slide = float((1 - X) * (1 - X));
    return float(1 - (1 - X) * (1 - X));
}

// The layout needs 1860 units of width. A narrower content area shrinks it, 1488 units giving 0.8;
// a wider one never enlarges it.
float FZorvDailyReport::FitScale(float ContentWidth)
{
    return ContentWidth < 1860.f ? ContentWidth / 1860.f : 1.f;
}

// Takes the board's width, not the screen's. Draw makes the board 80 units narrower than the
// content area, so the wide layout starts at 2140 units of content.
bool FZorvDailyReport::IsWideLayout(float BoardWidth)
{
    return BoardWidth >= 2060.f;
}

// First letters of the first two words: "anna van berg" gives "AV", as the third word finds two
// letters already there. Runs of spaces count as one break, and an empty or blank name gives "?".
FString FZorvDailyReport::CrewInitials(FStringView Name)
{
    FString Out;
    bool bInWord = false;
    for (char C : Name)
    {
        const bool bSpace = C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\v' || C == '\f';
        if (!bSpace && !bInWord && Out.size() < 2)
            Out += (C >= 'a' && C <= 'z') ? char(C - 'a' + 'A') : C;
        bInWord = !bSpace;
    }
    return Out.empty() ? FString("?") : Out;
}

// Splits the awards into the employee of the shift, which is the first entry, and the titles of
// the others. The order of Awards therefore matters, and the first entry's own title is not
// copied.
void FZorvDailyReport::TakeAwards(FZorvDailyReportView& View, int32 Day, const TArray<FZorvAward>& Awards, int32 AwardsShift)
{
    // Awards of another day must not appear on this report. The view is left untouched then, so it
    // should arrive without an earlier winner in it.
    if (Awards.empty() || AwardsShift != Day)
    {
        return;
    }
    View.Winner = Awards[0].Winner;
    View.WinnerNote = Awards[0].Note;
    View.TitlesByWinner.clear();
    for (size_t I = 1; I < Awards.size(); ++I)
    {
        View.TitlesByWinner.emplace_back(Awards[I].Winner, Awards[I].Title);
    }
    // Searches the whole list, the first entry included, for this one fixed winner name; the
    // footer turns the flag into a remark.
    View.bFrankieNominated = std::any_of(Awards.begin(), Awards.end(), [](const FZorvAward& A) { return A.Winner == "FRANKIE (NOT AN EMPLOYEE)"; });
}

// A negative RecordDays means there is no record to print, while 0 is printed. Two incidents with
// a record of 1 give "2 incidents this shift. Logged. Site record: 1 day."
FString FZorvDailyReport::SafetyLine(int32 Incidents, int32 RecordDays)
{
    FString Line = Incidents == 0 ? FString("No incidents this shift.")
                                  : Str::Printf("%d incident%s this shift. Logged.", Incidents, Incidents == 1 ? "" : "s");
    if (RecordDays >= 0)
        Line += Str::Printf(" Site record: %d day%s.", RecordDays, RecordDays == 1 ? "" : "s");
    return Line;
}

// Always two characters, because the sign draws one on each of its two flaps: 7 gives "07", 120
// gives "99" and -3 gives "00".
FString FZorvDailyReport::FlipDigits(int32 Days)
{
    return Str::Printf("%02d", std::clamp(Days, 0, 99));
}

// Signed change in whole percent: 1500 after 1200 is 300 / 1200, so "+25% vs. last shift". A
// previous value of zero or less has no usable ratio and reads as a first shift, which also keeps
// the division away from zero.
FString FZorvDailyReport::VersusLastShift(int64 Value, int64 Prev)
{
    if (Prev <= 0)
        return "first shift";
    return Str::Printf("%+d%% vs. last shift", int32(std::lround(100.0 * double(Value - Prev) / double(Prev))));
}

// Two rows without a shift target, four with one. Draw chooses the slip's height by the same
// TargetLitres test and the row spacing by the row count, so a new row here needs both looked at
// again.
TArray<FZorvDailyReport::FPayslipRow> FZorvDailyReport::PayslipRows(const FZorvShiftReport& R)
{
    TArray<FPayslipRow> Rows;
    Rows.push_back({"FOOTAGE PAY", Money(R.FootageCents), EZorvUIFont::Coustard, 24});
    if (R.TargetLitres > 0)
    {
        // Both amounts are kept in litres and shown in clods of 12 litres: 1200 of 1800 litres
        // reads "100 / 150 CLODS".
        Rows.push_back({"SHIFT TARGET",
                        Str::GroupDigits(std::lround(R.HopperLitres / 12.f)) + " / " + Str::GroupDigits(std::lround(R.TargetLitres / 12.f)) + " CLODS",
                        EZorvUIFont::CondensedExtraBold, 18});
        // A streak is named only from the second shift on. A missed target keeps the row and says
        // "none" instead of an amount.
        const FString Label = R.TargetStreak >= 2 ? Str::Printf("TARGET BONUS (STREAK %d)", R.TargetStreak) : FString("TARGET BONUS");
        if (R.bTargetMet)
            Rows.push_back({Label, Money(R.TargetBonusCents), EZorvUIFont::Coustard, 24});
        else
            Rows.push_back({Label, "none", EZorvUIFont::Barlow, 17});
    }
    Rows.push_back({"HAZARD BONUS", "1 coupon (non-redeemable)", EZorvUIFont::Barlow, 17});
    return Rows;
}

// Label on the left, value ending at the right margin, and a dotted leader between them. The
// leader needs the widths that the two text calls return, so the texts are drawn first.
void FZorvDailyReport::PayslipRow(FZorvUIContext& Ui, const FPayslipRow& Row, float Left, float Right, float Top, float Alpha)
{
    const float LabelW = Ui.DrawText(Row.Label, Left + 16, Top, 18, Ink(0.85f * Alpha), EZorvUIFont::CondensedExtraBold, 60);
    // Moves the value by its size difference from the 18 unit label, so that the two sit on about
    // the same line: size 24 goes up by 3.6, size 17 down by 0.6.
    const float ValueW = Ui.DrawText(Row.Value, Right - 16, Top + (18 - Row.Size) * 0.6f, Row.Size, Ink(Alpha), Row.Font, 0, 2);
    // Dots 7 units apart, keeping 8 units clear of both texts. When label and value nearly meet,
    // the loop draws none.
    for (float X = Left + 16 + LabelW + 8; X + 2 <= Right - 16 - ValueW - 8; X += 7)
        Ui.FillRect(X, Top + 15, 2, 2, Ink(0.45f * Alpha));
}

// Draws one frame of the report. Returns true in a single frame for each report, the one in which
// the LOGGED stamp first shows, so that the caller can act on it once. Without a report it returns
// false before touching the UI context.
bool FZorvDailyReport::Draw(FZorvUIContext& Ui, const FZorvDailyReportView& View)
{
    if (!View.Report)
        return false;
    const FZorvShiftReport& R = *View.Report;
    // A lasting empty list for a view without lines, so Lines can be a reference in both cases and
    // the loops below need no null test.
    static const TArray<FZorvShiftSummaryLine> NoLines;
    const TArray<FZorvShiftSummaryLine>& Lines = View.Lines ? *View.Lines : NoLines;
    // Seconds since the report came up. All the entrance animations below are functions of this
    // value, so they can be drawn at any frame rate, and a report opened late simply appears
    // finished.
    const double Age = View.WorldTime - View.ReportTime;
    const float Fade = float(std::clamp(3 * Age, 0.0, 1.0));
    const FZorvSurveyReportView SurveyView{View.Report, View.ReportTime, true, View.WorldContext};
    Survey.NoteReportTime(View.ReportTime);

    // Shrink to fit a narrow screen; put everything back before returning.
    const float SavedScale = Ui.UIScale;
    const double SavedMouseX = Ui.MouseX, SavedMouseY = Ui.MouseY;
    const FString SavedPrefix = Ui.ModalPrefix;
    Ui.UIScale *= FitScale(Ui.ContentWidth());
    // The mouse is in virtual units: follow the new scale so hover matches what is drawn.
    if (Ui.MouseX >= 0)
    {
        // The same screen point has a larger coordinate at a smaller scale: going from 1 to 0.8
        // turns 400 into 500, and 500 * 0.8 is 400 again. A negative X is left as it is, and Y
        // with it.
        Ui.MouseX *= SavedScale / Ui.UIScale;
        Ui.MouseY *= SavedScale / Ui.UIScale;
    }
    // Set before the first hit box is added and kept until the full survey has been drawn at the
    // end, so it covers both layers.
    if (Survey.bSurveyFullOpen)
        Ui.ModalPrefix = "SurveyFull_";
    // Read again after the scale change; the width used for FitScale was in the old units.
    const float CW = Ui.ContentWidth();
    // Shrunk to fit, the screen is taller than 1080 units: the board stays in its middle.
    const float ScreenH = Ui.ScreenHeight();
    // A height of 1350 units leaves 270 spare, so everything starts 135 lower. At 1080 or less the
    // offset is 0.
    const float AreaTop = std::max(ScreenH - 1080.f, 0.f) / 2;

    // The dimming must cover the whole screen, so it starts left of the content area by the
    // content offset, converted to units.
    Ui.FillRect(-Ui.ContentOffsetX / Ui.UIScale, 0, Ui.ScreenWidth(), std::max(ScreenH, 1080.f), FLinearColor(0, 0, 0, 0.3f * Fade));
    const float BoardW = std::min(CW - 80, 2240.f), BoardH = 990;
    // The board rises into place from 90 units below within 0.35 seconds, slowing down: halfway
    // through, 22.5 units are left.
    const float BoardSlide = float(std::pow(1 - std::clamp(Age / 0.35, 0.0, 1.0), 2));
    const float BX = (CW - BoardW) / 2, BY = AreaTop + 58 + 90 * BoardSlide;
    Ui.SetRotation(-0.6f, BX + BoardW / 2, BY + BoardH / 2);
    Ui.FillRoundedRect(BX + 8, BY + 14, BoardW, BoardH, 18, FLinearColor(0, 0, 0, 0.35f * Fade));
    Ui.FillRoundedRect(BX, BY, BoardW, BoardH, 18, Hex(0x7A5233, Fade));
    Ui.StrokeRoundedRect(BX, BY, BoardW, BoardH, 18, 3, Hex(0x563721, Fade));
    for (int32 I = 1; I <= 7; ++I)
        Ui.FillRect(BX + 20, BY + 128 * I, BoardW - 40, 2, ZorvPalette::WithAlpha(ZorvPalette::Cream, 0.035f * Fade));

    // The frame of the paper. It derives from the board's position, and every section is placed
    // from it, so the contents ride along with the board's slide.
    const float Px = BX + 30, Py = BY + 46, Pw = BoardW - 60, Pr = Px + Pw;
    // The resting tilt of the paper. A rotation stays in force until the next one, so each piece
    // below that sets its own tilt must put back exactly this angle and pivot, or the pieces after
    // it would turn with it.
    Ui.SetRotation(-0.3f, Px + Pw / 2, Py + 458);
    Ui.FillRoundedRectShadowed(Px, Py, Pw, 916, ZorvPalette::Paper, Fade, 4, 5);
    // The steel clip.
    const float ClipX = BX + BoardW / 2 - 160;
    Ui.FillRoundedRect(ClipX, BY - 14, 320, 80, 10, Hex(0x5A6068, Fade));
    Ui.FillRoundedRect(ClipX + 6, BY - 8, 308, 64, 8, Hex(0xA9AEB4, Fade));
    Ui.FillRoundedRect(ClipX + 118, BY + 8, 84, 18, 9, Hex(0x5A6068, Fade));
    Ui.DrawLine(ClipX + 14, BY - 4, ClipX + 306, BY - 4, 1.5f, FLinearColor(1, 1, 1, 0.6f * Fade));

    // Header.
    const float HeadA = InkIn(Age, 0.15) * Fade;
    Ui.DrawText("REDIVARU ZARORARUZA DO.  \xC2\xB7  SITE OFFICE", Px + 42, Py + 28, 16, Ink(0.62f * HeadA), EZorvUIFont::CondensedSemiBold, 220);
    Ui.DrawText("DAILY SITE REPORT", Px + 42, Py + 50, 54, Ink(HeadA), EZorvUIFont::Coustard, 10);
    const FString Site = View.SiteName.empty() ? FString("SITE 7") : Upper(View.SiteName);
    Ui.DrawText(Str::Printf("%s  \xC2\xB7  DAY %d  \xC2\xB7  FORM HX-114 (REV. 9)", Site.c_str(), R.Day), Px + 42, Py + 124, 18, Ink(0.7f * HeadA),
                EZorvUIFont::CondensedSemiBold, 140);
    Ui.DrawText("SHIFT TOTAL", Pr - 42, Py + 28, 16, Ink(0.62f * HeadA), EZorvUIFont::CondensedSemiBold, 220, 2);
    Ui.DrawText(Money(R.EarningsCents), Pr - 42, Py + 44, 76, Ink(HeadA), EZorvUIFont::Coustard, 0, 2);
    Ui.DrawText("deliveries, footage pay and work-order rewards", Pr - 42, Py + 140, 16, Ink(0.58f * HeadA), EZorvUIFont::Barlow, 0, 2);
    Ui.DrawLine(Px + 42, Py + 164, Pr - 42, Py + 164, 2.5f, Ink(0.7f * Fade));
    Ui.DrawLine(Px + 42, Py + 170, Pr - 42, Py + 170, 1, Ink(0.45f * Fade));

    // Common top line of the sections. Captions stand on it and cards start 30 units lower.
    const float R0 = Py + 192;
    const bool bWide = IsWideLayout(BoardW);
    const float CapA = InkIn(Age, 0.25) * Fade;
    // The right column is 400 units wide and keeps the paper's 42 unit margin.
    const float RightX = Pr - 442;

    // 1. Crew.
    Caption(Ui, "1. CREW ON SHIFT", Px + 42, R0, CapA);
    if (Lines.empty())
        Ui.DrawText("Nobody clocked in. Payroll is delighted.", Px + 42, R0 + 40, 19, Ink(0.7f * CapA), EZorvUIFont::Barlow);
    // Room for four cards only: each is 140 high with a gap of 12, hence the step of 152. Further
    // crew get no card but still have their curve in the chart. The cards enter 0.12 seconds
    // apart.
    for (int32 I = 0; I < std::min<int32>(4, int32(Lines.size())); ++I)
    {
        const FZorvShiftSummaryLine& L = Lines[I];
        float Slide = 0;
        const float A = InkIn(Age, 0.35 + 0.12 * I, &Slide) * Fade;
        // Leaves before the card's rotation is set, so skipping a card cannot disturb the paper's
        // tilt.
        if (A <= 0)
            continue;
        const float X = Px + 42, Y = R0 + 30 + 152 * I - 40 * Slide;
        // The comparison ignores case. An empty winner marks nobody, even if a line has an empty
        // name.
        const bool bEmployee = !View.Winner.empty() && Str::EqualsIgnoreCase(L.Name, View.Winner);
        FString Award;
        // The first match wins: someone with several titles shows the one that comes first in the
        // award order.
        for (const auto& [Winner, Title] : View.TitlesByWinner)
            if (Winner == L.Name)
            {
                Award = Title;
                break;
            }
        const float Angle = CardAngles[I];
        Ui.SetRotation(Angle, X + 170, Y + 70);
        // The chart takes its curve colour from the same employee number, which is what links a
        // card to its curve.
        const FLinearColor Crew = ZorvPalette::WithAlpha(AZorvCharacter::CrewColorFor(L.EmployeeNumber), A);
        Ui.FillRoundedRectShadowed(X, Y, 340, 140, Hex(0xFBF8F1, 1), A, 10, 6);
        Ui.FillRect(X, Y, 30, 140, Crew);
        Ui.FillRect(X + 12, Y, 6, 140, ZorvPalette::WithAlpha(ZorvPalette::Cream, 0.8f * A));
        Ui.FillRoundedRect(X + 148, Y + 8, 44, 8, 4, Ink(0.55f * A));
        Ui.FillRect(X + 44, Y + 22, 76, 76, ZorvPalette::WithAlpha(Crew, 0.3f * A));
        Ui.StrokeRoundedRect(X + 44, Y + 22, 76, 76, 0, 1, Ink(0.35f * A));
        Ui.DrawText(CrewInitials(L.Name), X + 82, Y + 36, 42, Ink(A), EZorvUIFont::Coustard, 0, 1);
        // The name starts at 134 and may be 190 wide. For the employee of the shift it gets 140
        // and ends at 274, just before the badge that starts at 275.
        Ui.DrawText(Ui.FitText(Upper(L.Name), 23, EZorvUIFont::CondensedExtraBold, 340 - 150 - (bEmployee ? 50 : 0), 30), X + 134, Y + 18, 23,
                    Ink(A), EZorvUIFont::CondensedExtraBold, 30);
        Ui.DrawText(Str::Printf("EMP-%04d", L.EmployeeNumber), X + 134, Y + 45, 14, Ink(0.6f * A), EZorvUIFont::CondensedSemiBold, 120);
        Ui.DrawText(Money(L.ValueCents), X + 134, Y + 64, 32, Ink(A), EZorvUIFont::Coustard);
        Ui.DrawText(VersusLastShift(L.ValueCents, L.PrevValueCents), X + 44, Y + 117, 13, Ink(0.62f * A), EZorvUIFont::Barlow);
        // An award from the list comes before the line's own title, and a plain "Employee" fills
        // in when there is neither.
        const FString StampText = Upper(!Award.empty() ? Award : !L.Title.empty() ? L.Title : FString("Employee"));
        float StampSize = 14;
        // Shrinks in steps of 1 from 14 until the text with padding fits in 144 units. It stops at
        // 9 even if the text is still wider.
        while (StampSize > 9 && Ui.MeasureText(StampText, StampSize, EZorvUIFont::AlfaSlab) + 1.2f * StampSize > 340 - 196)
            StampSize -= 1;
        Ui.DrawStamp(StampText, X + 270, Y + 116, StampSize, Angle - 4, ZorvPalette::BlueInk, A);
        if (bEmployee)
        {
            Ui.SetRotation(Angle + 8, X + 300, Y + 24);
            Ui.FillRoundedRectShadowed(X + 275, Y + 6, 50, 36, Hex(0xE8B42A, 1), A, 6, 3);
            Ui.DrawText("No.1", X + 300, Y + 12, 20, Ink(A), EZorvUIFont::Coustard, 0, 1);
        }
        Ui.SetRotation(-0.3f, Px + Pw / 2, Py + 458);
    }

    // 2. Depth survey; 3. productivity; 4. catalog.
    const float SurveyX = Px + 416;
    const float Space = RightX - 34 - SurveyX;
    const float SurveyH = bWide ? 622 : 410;
    // Width follows from height: (622 - 112) * 680 / 392 + 20 is about 904.7, and the same sum for
    // a height of 410 gives the 536.94 of the narrow layout. The other bound reserves room for the
    // chart: after the 24 unit gap it keeps 330 units in the wide layout and 244 in the narrow
    // one.
    const float SurveyW = bWide ? std::min((622.f - 112) * 680 / 392 + 20, Space - 354) : std::min(Space - 268, 536.94f);
    Survey.DrawSurveySection(Ui, SurveyView, SurveyX, R0, SurveyW, SurveyH + 30, Age, Fade, !Survey.bSurveyFullOpen);
    const float ChartX = SurveyX + SurveyW + 24, ChartW = RightX - 34 - ChartX;
    Caption(Ui, "3. PRODUCTIVITY", ChartX, R0, CapA);
    if (ChartW > 120)
    {
        float Slide = 0;
        const float A = InkIn(Age, 0.85, &Slide) * Fade;
        // Shorter in the wide layout, where the catalog note goes below the chart; otherwise as
        // tall as the survey card beside it.
        const float CY = R0 + 30 - 40 * Slide, CH = bWide ? 330 : 410;
        Ui.SetRotation(-1.2f, ChartX + ChartW / 2, CY + CH / 2);
        Ui.FillRoundedRectShadowed(ChartX, CY, ChartW, CH, Hex(0xF7F3E8, 1), A, 2, 5);
        // Graph paper with a line every 16 units, each fourth one stronger.
        for (int32 I = 0; 12 + 16 * I < ChartW; ++I)
            Ui.DrawLine(ChartX + 12 + 16 * I, CY, ChartX + 12 + 16 * I, CY + CH, 1, Hex(0x7EA4C8, (I % 4 == 0 ? 0.32f : 0.14f) * A));
        for (int32 I = 0; 12 + 16 * I < CH; ++I)
            Ui.DrawLine(ChartX, CY + 12 + 16 * I, ChartX + ChartW, CY + 12 + 16 * I, 1, Hex(0x7EA4C8, (I % 4 == 0 ? 0.32f : 0.14f) * A));
        Ui.DrawText(Ui.FitText("$ delivered, 07:00 to 19:00", 17, EZorvUIFont::Barlow, ChartW - 24), ChartX + 12, CY + 12, 17, Ink(0.75f * A),
                    EZorvUIFont::Barlow);
        // The plot area inside the card: 56 units on the left hold the money labels and 44 below
        // hold the hours.
        const float PL = ChartX + 56, PT = CY + 48, PW = ChartW - 56 - 20, PH = CH - 48 - 44;
        Ui.DrawLine(PL, PT, PL, PT + PH, 2, Ink(0.6f * A));
        Ui.DrawLine(PL, PT + PH, PL + PW, PT + PH, 2, Ink(0.6f * A));
        // One scale for all the curves, so their heights can be compared. Starting at 1 keeps the
        // division by Top valid when nothing was delivered.
        int32 Top = 1;
        for (const FZorvShiftSummaryLine& L : Lines)
            for (int32 V : L.Curve)
                Top = std::max(Top, V);
        // Labels at each quarter of the scale: a Top of 80 dollars gives 20, 40, 60 and 80. Curve
        // values are whole dollars and Money takes cents, hence the 100; widening to 64 bits first
        // keeps that product from overflowing.
        for (int32 I = 1; I <= 4; ++I)
            Ui.DrawText(Money(int64(Top) * 100 * I / 4), PL - 8, PT + PH * (1 - I / 4.f) - 9, 14, Ink(0.7f * A), EZorvUIFont::CondensedSemiBold, 40, 2);
        for (int32 I = 0; I < 5; ++I)
            Ui.DrawText(Str::Printf("%02d", 7 + 3 * I), PL + PW * I / 4.f, PT + PH + 8, 15, Ink(0.7f * A), EZorvUIFont::CondensedSemiBold, 40, 1);
        // The curves grow from left to right between 1.0 and 2.1 seconds.
        const double Grow = std::clamp((Age - 1.0) / 1.1, 0.0, 1.0);
        for (const FZorvShiftSummaryLine& L : Lines)
        {
            // A single sample has no segment, and N - 1 is a divisor below.
            const int32 N = int32(L.Curve.size());
            if (N < 2)
                continue;
            FLinearColor C = AZorvCharacter::CrewColorFor(L.EmployeeNumber);
            // Crew colours are darkened to stand out on the pale card, and bright ones more
            // strongly, judged by their weighted luminance.
            const float Dark = (0.2126f * C.R + 0.7152f * C.G + 0.0722f * C.B) > 0.5f ? 0.55f : 0.8f;
            C = FLinearColor(C.R * Dark, C.G * Dark, C.B * Dark, 1);
            // Maps a fraction of the shift to a point on the curve by interpolating between
            // samples. With N 5 and F 0.6, S is 2.4 and the point lies 40 % of the way from sample
            // 2 to sample 3. Limiting K to N - 2 keeps K + 1 inside the array at F 1, where the
            // result is the last sample.
            auto Pt = [&](double F) {
                const double S = F * (N - 1);
                const int32 K = std::min(int32(S), N - 2);
                const double V = L.Curve[K] + (L.Curve[K + 1] - L.Curve[K]) * (S - K);
                return FVector2D(PL + PW * F, PT + PH * (1 - V / Top));
            };
            // Draws the segments begun so far and cuts the last one at Grow: with N 5 and Grow 0.6
            // they end at 0.25, 0.5 and 0.6. A wide faint line under each narrow one softens the
            // stroke.
            for (int32 K = 0; K < N - 1 && double(K) / (N - 1) < Grow; ++K)
            {
                const FVector2D P0 = Pt(double(K) / (N - 1)), P1 = Pt(std::min(Grow, double(K + 1) / (N - 1)));
                Ui.DrawLine(P0.X, P0.Y, P1.X, P1.Y, 6, ZorvPalette::WithAlpha(C, 0.25f * A));
                Ui.DrawLine(P0.X, P0.Y, P1.X, P1.Y, 3.5f, ZorvPalette::WithAlpha(C, 0.92f * A));
            }
            const FVector2D End = Pt(Grow);
            Ui.FillRoundedRect(End.X - 5, End.Y - 5, 10, 10, 5, ZorvPalette::WithAlpha(C, A));
            // The initials wait for the finished curve, so they do not travel along with its tip.
            if (Grow >= 1)
                Ui.DrawText(CrewInitials(L.Name), End.X + 8, End.Y - 26, 16, ZorvPalette::WithAlpha(C, A), EZorvUIFont::CondensedExtraBold, 40, 2);
        }
        Ui.SetRotation(-0.3f, Px + Pw / 2, Py + 458);
    }
    {
        // Below the chart in the wide layout, below the survey card in the narrow one.
        const float NoteX = bWide ? ChartX : SurveyX, NoteTop = bWide ? R0 + 30 + 330 + 24 : R0 + 462;
        const int32 Count = int32(R.NewUnlocks.size());
        // Icons belong to unlocks by index. The icon list may be shorter than the unlock list, and
        // an index past its end gives an empty pointer instead of reading out of range.
        const auto IconOf = [&View](int32 I) { return I < int32(View.UnlockIcons.size()) ? View.UnlockIcons[I] : TSharedPtr<FRenderTexture>(); };
        const FLinearColor NewRed = ZorvPalette::StampRed;
        if (bWide && ChartW > 120)
        {
            // The caption sits in the middle of the narrow gap between the card above (with
            // its tilt and shadow) and the notes, clear of both.
            Caption(Ui, "4. NEW IN THE CATALOG", NoteX, NoteTop - 20, CapA);
            float Slide = 0;
            const float A = InkIn(Age, 1.25, &Slide) * Fade;
            const float NW = std::min(ChartW, 300.f);
            const float NH = std::max(Py + 844 - NoteTop, 120.f);
            const float NY = NoteTop - 30 * Slide;
            Ui.SetRotation(-2.2f, NoteX + NW / 2, NY + NH / 2);
            Ui.FillRoundedRectShadowed(NoteX, NY, NW, NH, Hex(0xFFE47A, 1), A, 0, 8);
            Ui.FillRect(NoteX, NY, NW, 26, Hex(0xF4D152, A));
            float LineY = NY + 38;
            if (R.NewUnlocks.empty())
            {
                for (const FString& Line : Ui.WrapText("Nothing new. Head office is reviewing the budget.", 19, EZorvUIFont::Barlow, NW - 28))
                {
                    Ui.DrawText(Line, NoteX + 14, LineY, 19, Ink(0.85f * A), EZorvUIFont::Barlow);
                    LineY += 23.18f;
                }
            }
            else
            {
                Ui.DrawText("NEW!", NoteX + NW - 14, NY + 2, 22, ZorvPalette::WithAlpha(NewRed, 0.9f * A), EZorvUIFont::AlfaSlab, 20, 2);
                // The note is 268 high in this layout, so (268 - 16 - 38) / 40 gives 5 rows. At
                // least one row always remains.
                const int32 Rows = std::max(1, int32((NY + NH - 16 - LineY) / 40));
                for (int32 I = 0; I < Count && I < Rows; ++I, LineY += 40)
                {
                    // The last row turns into a counter only when something is left over. With 5
                    // rows and 7 unlocks, four are named and the fifth row says "+3"; with exactly
                    // 5 unlocks all are named.
                    if (I == Rows - 1 && Count > Rows)
                    {
                        Ui.DrawText(Str::Printf("+%d MORE IN THE CATALOG", Count - I), NoteX + 14, LineY + 6, 17, Ink(0.85f * A),
                                    EZorvUIFont::CondensedExtraBold, 60);
                        break;
                    }
                    Ui.DrawIcon(IconOf(I), NoteX + 14, LineY, 34, A, false);
                    Ui.DrawText(Ui.FitText(Upper(R.NewUnlocks[I]), 19, EZorvUIFont::CondensedExtraBold, NW - 70, 30), NoteX + 56, LineY + 6, 19,
                                Ink(0.9f * A), EZorvUIFont::CondensedExtraBold, 30);
                }
            }
            Ui.SetRotation(-0.3f, Px + Pw / 2, Py + 458);
        }
        else if (!bWide)
        {
            // A row of up to three notes under the survey card, one item each; the third
            // counts what did not fit.
            Caption(Ui, "4. NEW IN THE CATALOG", NoteX, NoteTop - 20, CapA);
            constexpr float NoteAngles[3] = {-3.0f, 2.2f, -1.4f};
            // Never below one, so that an empty list still gets a note saying so.
            const int32 Notes = std::clamp(Count, 1, 3);
            const float NW = 188, NH = std::min(Py + 826 - NoteTop, 170.f);
            // Distance between the left edges of the notes, limited so that the last one ends
            // within the space. A single note needs no distance and would divide by zero.
            const float Gap = Notes > 1 ? std::min((Space - 188) / float(Notes - 1), 222.f) : 0.f;
            for (int32 I = 0; I < Notes; ++I)
            {
                float Slide = 0;
                const float A = InkIn(Age, 1.25 + 0.12 * I, &Slide) * Fade;
                const float NX = NoteX + Gap * I, NY = NoteTop - 30 * Slide;
                Ui.SetRotation(NoteAngles[I], NX + NW / 2, NY + NH / 2);
                Ui.FillRoundedRectShadowed(NX, NY, NW, NH, Hex(0xFFE47A, 1), A, 0, 8);
                Ui.FillRect(NX, NY, NW, 26, Hex(0xF4D152, A));
                if (Count == 0)
                {
                    float LineY = NY + 38;
                    for (const FString& Line : Ui.WrapText("Nothing new. Head office is reviewing the budget.", 19, EZorvUIFont::Barlow, 160))
                    {
                        Ui.DrawText(Line, NX + 14, LineY, 19, Ink(0.85f * A), EZorvUIFont::Barlow);
                        LineY += 23.18f;
                    }
                }
                else if (I == 2 && Count > 3)
                {
                    // Two items are already named, so 5 unlocks give "+3". With exactly 3 the
                    // third note shows its own item instead.
                    Ui.DrawText(Str::Printf("+%d", Count - 2), NX + NW / 2, NY + 40, 52, Ink(0.9f * A), EZorvUIFont::Coustard, 0, 1);
                    Ui.DrawText("MORE IN THE CATALOG", NX + NW / 2, NY + 110, 17, Ink(0.85f * A), EZorvUIFont::CondensedExtraBold, 60, 1);
                }
                else
                {
                    Ui.DrawText("NEW!", NX + NW - 14, NY + 2, 22, ZorvPalette::WithAlpha(NewRed, 0.9f * A), EZorvUIFont::AlfaSlab, 20, 2);
                    Ui.DrawIcon(IconOf(I), NX + 14, NY + 32, 56, A, false);
                    // Lines of 22 units that fit under the icon: a note 170 high has room for 3.
                    const int32 MaxLines = std::max(1, int32((NH - 98 - 4) / 22));
                    float LineY = NY + 96;
                    for (const FString& Line : Ui.WrapText(Upper(R.NewUnlocks[I]), 19, EZorvUIFont::CondensedExtraBold, 162, MaxLines))
                    {
                        Ui.DrawText(Line, NX + 14, LineY, 19, Ink(0.9f * A), EZorvUIFont::CondensedExtraBold, 30);
                        LineY += 22;
                    }
                }
            }
            Ui.SetRotation(-0.3f, Px + Pw / 2, Py + 458);
        }
    }

    // 5. Safety.
    Caption(Ui, "5. SAFETY", RightX, R0, CapA);
    {
        float Slide = 0;
        const float A = InkIn(Age, 0.95, &Slide) * Fade;
        const float SY = R0 + 30 - 30 * Slide;
        Ui.SetRotation(0.8f, RightX + 200, SY + 64);
        Ui.FillRoundedRectShadowed(RightX, SY, 400, 128, Hex(0x1F5A3E, 1), A, 6, 6);
        Ui.StrokeRoundedRect(RightX + 6, SY + 6, 388, 116, 4, 2, ZorvPalette::WithAlpha(ZorvPalette::Cream, 0.8f * A));
        for (const float BoltX : {RightX + 10, RightX + 382})
            for (const float BoltY : {SY + 10, SY + 110})
                Ui.FillRoundedRect(BoltX, BoltY, 8, 8, 4, Hex(0xA9AEB4, A));
        const char* Words[3] = {"DAYS", "WITHOUT", "INCIDENT"};
        for (int32 I = 0; I < 3; ++I)
            Ui.DrawText(Words[I], RightX + 24, SY + 14 + 34 * I, 28, ZorvPalette::WithAlpha(ZorvPalette::Cream, A), EZorvUIFont::CondensedExtraBold, 80);
        // The loop below takes one character for each flap and relies on FlipDigits returning two.
        const FString Digits = FlipDigits(R.DaysWithoutIncident);
        for (int32 I = 0; I < 2; ++I)
        {
            const float FX = RightX + 246 + 72 * I;
            Ui.FillRoundedRect(FX, SY + 20, 64, 88, 4, Hex(0x171717, A));
            Ui.DrawText(Digits.substr(I, 1), FX + 32, SY + 32, 60, ZorvPalette::WithAlpha(ZorvPalette::Cream, A), EZorvUIFont::Coustard, 0, 1);
            Ui.DrawLine(FX, SY + 64, FX + 64, SY + 64, 1, FLinearColor(0, 0, 0, 0.8f * A));
        }
        Ui.DrawText(SafetyLine(R.IncidentsThisShift, View.RecordDays), RightX + 4, SY + 144, 18, Ink(0.8f * A), EZorvUIFont::Barlow);
        Ui.SetRotation(-0.3f, Px + Pw / 2, Py + 458);
    }

    // 6. Work order.
    const float OrderCaptionY = R0 + 210;
    Caption(Ui, "6. WORK ORDER", RightX, OrderCaptionY, CapA);
    // Kept free of the slide, because the payslip is placed from it and must not move with the
    // order card.
    const float OrderY = OrderCaptionY + 30;
    {
        float Slide = 0;
        const float A = InkIn(Age, 1.05, &Slide) * Fade;
        const float OY = OrderY - 30 * Slide;
        Ui.SetRotation(-1.3f, RightX + 200, OY + 93);
        Ui.FillRoundedRectShadowed(RightX, OY, 400, 186, ZorvPalette::Manila, A, 4, 6);
        if (View.bHasOrder)
        {
            // A long title shrinks beside the reward, centred where the full-size line stands;
            // the progress takes a second line above the stamps when it needs one.
            const FString Title = Upper(View.OrderTitle);
            // The title may take 270 units, which leaves the right side to the reward. FitText
            // then handles a title that is still too long after shrinking.
            const float TitleSize = Ui.ShrinkToFit(Title, 26, EZorvUIFont::CondensedExtraBold, 270, 30, 20);
            Ui.DrawText(Ui.FitText(Title, TitleSize, EZorvUIFont::CondensedExtraBold, 270, 30), RightX + 18, OY + 14 + 0.64f * (26 - TitleSize),
                        TitleSize, Ink(A), EZorvUIFont::CondensedExtraBold, 30);
            if (View.OrderRewardCents > 0)
                Ui.DrawText("+" + Money(View.OrderRewardCents), RightX + 382, OY + 12, 28, ZorvPalette::WithAlpha(ZorvPalette::DarkGreen, A),
                            EZorvUIFont::Coustard, 0, 2);
            // Two lines at most: they start at 64 and about 86, above the stamp boxes at 112.
            const TArray<FString> Progress = Ui.WrapText(View.OrderProgress, 18, EZorvUIFont::Barlow, 364, 2);
            for (size_t I = 0; I < Progress.size(); ++I)
            {
                Ui.DrawText(Progress[I], RightX + 18, OY + 64 + 21.96f * float(I), 18, Ink(0.8f * A), EZorvUIFont::Barlow);
            }
            const int32 N = std::clamp(View.OrderStamps, 1, 12);
            // Divides 364 units among N boxes with gaps of 8, up to a size of 34. Twelve boxes
            // come out at (364 - 88) / 12 = 23; with eight or fewer the limit applies.
            const float Box = std::min((364.f - 8 * (N - 1)) / N, 34.f);
            // Only whole stamps are filled, so 2.5 shows 2. The small addition lets a sum that
            // rounding left at 2.9996 count as 3.
            const int32 Filled = std::clamp(int32(std::floor(View.OrderStamped + 0.001f)), 0, N);
            for (int32 I = 0; I < N; ++I)
            {
                const float BX2 = RightX + 18 + (Box + 8) * I;
                Ui.StrokeRoundedRect(BX2, OY + 112, Box, Box, 3, 1.5f, Ink(0.55f * A));
                if (I < Filled)
                {
                    Ui.FillRoundedRect(BX2 + 3, OY + 115, Box - 6, Box - 6, (Box - 6) / 2, ZorvPalette::WithAlpha(ZorvPalette::StampRed, 0.82f * A));
                    Ui.DrawText("H", BX2 + Box / 2, OY + 112 + Box * 0.2f, 0.48f * Box, ZorvPalette::WithAlpha(ZorvPalette::Manila, A),
                                EZorvUIFont::AlfaSlab, 0, 1);
                }
            }
            Ui.DrawText(Str::Printf("%d OF %d STAMPED", Filled, N), RightX + 18, OY + 118 + Box, 16, Ink(0.6f * A), EZorvUIFont::CondensedSemiBold, 160);
        }
        else
            Ui.DrawText("No work order. Enjoy it while it lasts.", RightX + 18, OY + 20, 19, Ink(0.75f * A), EZorvUIFont::Barlow);
        Ui.SetRotation(-0.3f, Px + Pw / 2, Py + 458);
    }

    // Payslip.
    {
        float Slide = 0;
        const float A = InkIn(Age, 1.15, &Slide) * Fade;
        const float Top = OrderY + 210 - 30 * Slide;
        // Taller when the target adds its two rows, and never reaching past 860 units down the
        // paper.
        const float H = std::min(Py + 860 - (OrderY + 210), R.TargetLitres > 0 ? 170.f : 140.f);
        if (H > 80)
        {
            Ui.SetRotation(1.6f, RightX + 200, Top + H / 2);
            Ui.FillRoundedRectShadowed(RightX, Top, 400, H, Hex(0xFBF8F1, 1), A, 2, 5);
            for (float HX = RightX + 8; HX + 8 <= RightX + 400; HX += 16)
                Ui.FillRoundedRect(HX, Top - 4, 8, 8, 4, ZorvPalette::WithAlpha(ZorvPalette::Paper, A));
            Ui.DrawText(Str::Printf("PAYSLIP  \xC2\xB7  DAY %d", R.Day), RightX + 16, Top + 12, 15, Ink(0.6f * A), EZorvUIFont::CondensedSemiBold, 200);
            const TArray<FPayslipRow> Rows = PayslipRows(R);
            // Four rows stand 32 apart and two rows 44, which keeps the last one within the slip
            // in either case.
            const float Step = Rows.size() > 2 ? 32 : 44;
            for (size_t I = 0; I < Rows.size(); ++I)
                PayslipRow(Ui, Rows[I], RightX, RightX + 400, Top + 40 + Step * I, A);
            if (R.TargetLitres > 0)
            {
                // The target stamp lands after the slip, at 1.7 seconds. It shrinks from size 28.8
                // to 18 while it becomes opaque, which looks like a stamp coming down.
                const float SA = float(std::clamp((Age - 1.7) / 0.12, 0.0, 1.0));
                if (SA > 0)
                {
                    const FString Text = R.bTargetMet ? (R.TargetStreak >= 2 ? Str::Printf("TARGET MET x%d", R.TargetStreak) : FString("TARGET MET"))
                                                      : FString("TARGET MISSED");
                    Ui.DrawStamp(Text, RightX + 400 - 112, Top + 18, 28.8f - 10.8f * SA, R.bTargetMet ? -6.f : 5.f,
                                 R.bTargetMet ? ZorvPalette::DarkGreen : ZorvPalette::StampRed, SA * Fade);
                }
            }
            Ui.SetRotation(-0.3f, Px + Pw / 2, Py + 458);
        }
    }

    // Employee of the shift.
    Ui.DrawLine(Px + 42, Py + 824, Pr - 42, Py + 824, 1, Ink(0.35f * Fade));
    if (!View.Winner.empty())
    {
        const float A = InkIn(Age, 1.5) * Fade;
        Ui.FillRoundedRect(Px + 42, Py + 840, 54, 54, 27, Hex(0xE8B42A, A));
        Ui.StrokeRoundedRect(Px + 47, Py + 845, 44, 44, 22, 1.5f, Ink(0.5f * A));
        Ui.DrawText("No.1", Px + 69, Py + 856, 18, Ink(A), EZorvUIFont::Coustard, 0, 1);
        // The returned width places the nomination remark after the caption on the same line.
        const float CapW = Ui.DrawText("EMPLOYEE OF THE SHIFT", Px + 112, Py + 836, 16, Ink(0.62f * A), EZorvUIFont::CondensedSemiBold, 220);
        if (View.bFrankieNominated)
            Ui.DrawText("ALSO NOMINATED: FRANKIE (NOT AN EMPLOYEE). INELIGIBLE.", Px + 112 + CapW + 28, Py + 836, 16,
                        ZorvPalette::WithAlpha(ZorvPalette::StampRed, 0.9f * A), EZorvUIFont::CondensedSemiBold, 220);
        Ui.DrawText(Ui.FitText(View.Winner, 28, EZorvUIFont::CondensedExtraBold, 520, 20), Px + 112, Py + 854, 28, Ink(A), EZorvUIFont::CondensedExtraBold, 20);
        if (!View.WinnerNote.empty())
            Ui.DrawText(Ui.FitText(View.WinnerNote, 17, EZorvUIFont::Barlow, 640), Px + 112, Py + 888, 17, Ink(0.7f * A), EZorvUIFont::Barlow);
    }

    // Clock in: the host's alone.
    const int32 NextDay = R.Day + 1;
    if (View.bHost)
    {
        const float BX2 = Pr - 42 - 430, BY2 = Py + 836;
        // Tested against the resting rectangle, not the lifted one, so that the lift cannot move
        // the button from under the mouse and make it flicker. There is no hover while the full
        // survey lies on top.
        const bool bHover = Ui.IsMouseOver(BX2, BY2, 430, 64) && !Survey.bSurveyFullOpen;
        const float Lift = bHover ? 3 : 0;
        Ui.FillRoundedRectShadowed(BX2, BY2 - Lift, 430, 64, ZorvPalette::Manila, Fade, 4, bHover ? 8 : 5);
        if (bHover)
            Ui.StrokeRoundedRect(BX2, BY2 - Lift, 430, 64, 4, 3, ZorvPalette::WithAlpha(ZorvPalette::StampRed, 0.9f * Fade));
        else
            Ui.StrokeRoundedRect(BX2, BY2 - Lift, 430, 64, 4, 1.5f, Ink(0.4f * Fade));
        Ui.FillRect(BX2, BY2 - Lift + 18, 12, 28, Ink(Fade));
        Ui.DrawText(Str::Printf("CLOCK IN: DAY %d", NextDay), BX2 + 215, BY2 - Lift + 12, 32, Ink(Fade), EZorvUIFont::CondensedExtraBold, 60, 1);
        // The id must stay the one HandleClick compares with, or the button would do nothing.
        Ui.AddHitBox(BX2, BY2 - Lift, 430, 64, "Shift_Continue");
        // This call serves for the width, which the next one needs to end the key hint 18 units
        // left of the button.
        const float KeyW = Ui.DrawKeyText("[Enter]", 0, 0, 18, Fade, true, false, ZorvPalette::Ink);
        Ui.DrawKeyText("[Enter]", BX2 - 18 - KeyW, BY2 + 20, 18, Fade, false, false, ZorvPalette::Ink);
    }
    else
    {
        const FString Base = Str::Printf("WAITING FOR THE FOREMAN TO CLOCK IN DAY %d", NextDay);
        // Measured with all three dots, so the text keeps its left edge while the number of dots
        // changes.
        const float FullW = Ui.MeasureText(Base + "...", 24, EZorvUIFont::CondensedExtraBold, 80);
        // Two steps a second through 0 to 3 dots: at 1.6 seconds there are 3, at 2.0 none again.
        // The lower bound below keeps a negative count from becoming a huge string length.
        const int32 Dots = int32(View.RealTime * 2) % 4;
        Ui.DrawText(Base + FString(size_t(std::max(Dots, 0)), '.'), Pr - 42 - FullW, Py + 854, 24, Ink(0.75f * Fade), EZorvUIFont::CondensedExtraBold, 80);
    }

    // LOGGED.
    bool bStampNow = false;
    const float LoggedA = float(std::clamp((Age - 2.0) / 0.12, 0.0, 1.0));
    if (LoggedA > 0)
    {
        Ui.DrawStamp("LOGGED.", Pr - 42 - 560, Py + 92, 74.8f - 30.8f * LoggedA, -9, ZorvPalette::StampRed, LoggedA * Fade);
        // Remembers the report by its time, so later frames of the same report do not signal again
        // while a new report does.
        if (StampSoundTime != View.ReportTime)
        {
            StampSoundTime = View.ReportTime;
            bStampNow = true;
        }
    }
    // The full survey must not inherit the paper's tilt. It is drawn last, to lie over the report,
    // and still at the reduced scale.
    FZorvUIContext::ClearRotation();

    if (Survey.bSurveyFullOpen)
        Survey.DrawSurveyFull(Ui, SurveyView, View.WorldTime);

    // From here the context is as the caller left it. The only earlier return stands before the
    // first change; a new one in between would have to restore these four values as well.
    Ui.UIScale = SavedScale;
    Ui.MouseX = SavedMouseX;
    Ui.MouseY = SavedMouseY;
    Ui.ModalPrefix = SavedPrefix;
    return bStampNow;
}
