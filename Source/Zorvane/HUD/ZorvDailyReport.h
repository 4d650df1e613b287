#pragma once
// FZorvDailyReport: the DAILY SITE REPORT that fills every player's screen at the end of a
// shift, a paper form on a clipboard inked in section by section over about two seconds: crew
// cards, the depth survey, the productivity chart, new catalog items, the safety sign, the work
// order, the payslip and the employee of the shift. Only the host gets the CLOCK IN button
// ("Shift_Continue"); everybody else sees the waiting line. The HUD draws it every frame while
// the report is open and owns one of these for the survey textures. Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/ComedyLink/ZorvAward.h"
#include "Zorvane/HUD/ZorvSurveyPanels.h"
#include "Zorvane/UI/ZorvUIFont.h"

class AZorvGameState;
struct FKey;
struct FZorvShiftSummaryLine;
struct FZorvUIContext;

/// Everything the report shows, gathered by the HUD from the game state and its neighbours.
class UObject;

struct FZorvDailyReportView
{
    const FZorvShiftReport* Report = nullptr;
    const TArray<FZorvShiftSummaryLine>* Lines = nullptr;
    FString SiteName;
    /// When the summary arrived (the report's clock) and the world's time now.
    double ReportTime = 0;
    double WorldTime = 0;
    /// Real time for the waiting line's dots.
    double RealTime = 0;
    /// This machine is the host: it may clock in.
    bool bHost = false;
    /// The employee of the shift (the first award's winner for this day, else the report's
    /// EmployeeOfShift), its note, and the extra titles by winner.
    FString Winner;
    FString WinnerNote;
    TArray<std::pair<FString, FString>> TitlesByWinner;
    bool bFrankieNominated = false;
    /// The comedy director's record of days without incident; below 0 when there is none.
    int32 RecordDays = -1;
    /// The first active work order: title, reward, progress text and stamps.
    bool bHasOrder = false;
    FString OrderTitle;
    int64 OrderRewardCents = 0;
    FString OrderProgress;
    int32 OrderStamps = 1;
    float OrderStamped = 0;
    /// The icon of each new catalog item (NewUnlocks' order; null where no tool matches, which
    /// draws the kit's placeholder).
    TArray<TSharedPtr<FRenderTexture>> UnlockIcons;
    /// The world whose site zero the depth survey is drawn against.
    const UObject* WorldContext = nullptr;
};

class FZorvDailyReport
{
public:
    FZorvSurveyPanels Survey;

    /// Draws the whole report; returns true when the LOGGED. stamp showed for a new report the
    /// first time (the caller plays the stamp sound once).
    bool Draw(FZorvUIContext& Ui, const FZorvDailyReportView& View);

    /// A click on the report: the survey's ids, then "Shift_Continue", which clocks in only on
    /// the host (the game state's authority with bHost); a client's click changes nothing.
    bool HandleClick(const FString& Id, AZorvGameState& GameState, bool bHost, double WorldTime);
    /// A key while the report is open: the survey's keys first (Enter closes an open sheet and
    /// does not clock in), then Enter clocks in on the host.
    bool HandleKey(const FKey& Key, AZorvGameState& GameState, bool bHost, double WorldTime);

    // --- Pieces, shared with tests and the self-test ---

    /// The ink-in alpha of an element with this delay at this age; Slide gets (1 - x)^2.
    static float InkIn(double Age, double Delay, float* Slide = nullptr);
    /// The UI scale factor for a content width: below 1860 the report shrinks to fit.
    static float FitScale(float ContentWidth);
    /// The layout is wide from a board width of 2060.
    static bool IsWideLayout(float BoardWidth);
    /// Initials of the first two words, upper-cased ASCII; "?" when there are none.
    static FString CrewInitials(FStringView Name);
    /// The safety line under the sign.
    static FString SafetyLine(int32 Incidents, int32 RecordDays);
    /// "%02d" of the days clamped to 0..99.
    static FString FlipDigits(int32 DaysWithoutIncident);
    /// Takes the comedy director's awards into the view when they belong to the report's Day:
    /// the first award's winner and note, the extra titles by winner and Frankie's nomination.
    /// Awards of another day leave the report's own employee of the shift.
    static void TakeAwards(FZorvDailyReportView& View, int32 Day, const TArray<FZorvAward>& Awards, int32 AwardsShift);
    /// "first shift" or "%+d%% vs. last shift".
    static FString VersusLastShift(int64 ValueCents, int64 PrevValueCents);

    struct FPayslipRow
    {
        FString Label;
        FString Value;
        EZorvUIFont Font = EZorvUIFont::Coustard;
        float Size = 24;
    };
    /// The payslip's rows for a report, in order.
    static TArray<FPayslipRow> PayslipRows(const FZorvShiftReport& Report);
    /// One payslip row: label, dotted leader, value.
    static void PayslipRow(FZorvUIContext& Ui, const FPayslipRow& Row, float Left, float Right, float Top, float Alpha);

private:
    double StampSoundTime = -1;
};
