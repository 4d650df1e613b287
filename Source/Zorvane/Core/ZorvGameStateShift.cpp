// AZorvGameState: the shift clock, its target and the end of the shift.

#include "Zorvane/Core/ZorvGameState.h"

#include "Engine/Core/Math/Math.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/PlayerState.h"
#include "Engine/World/World.h"
#include "Zorvane/ComedyLink/ZorvComedyLink.h"
#include "Zorvane/Core/ZorvDepth.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Data/ZorvWorkOrderDef.h"
#include "Zorvane/Site/ZorvDepthSurvey.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <cmath>

namespace
{
// Runs the shift from target to whistle. AnnounceShiftTarget sets the litres to reach,
// NoteHopperLitres counts loads against them, and EvaluateShiftTarget settles the bonus and the
// streak. EndShift ties these together: it settles the target, copies the players' counters into
// summary lines before clearing them, sends the report, then moves to the next day, announces a
// new target and asks for a save. Its order matters, because later steps overwrite values that
// earlier ones read.
const char* const TargetMetLines[3] = {
    "That's the target. Met. The bonus comes with the whistle. Anything more is showing off, and I'm logging the showing off.",
    "Shift target met. I've put a gold star on the board. It's a sticker. Davozezu bought a lot of stickers in 1995.",
    "Target's in the hopper. Head office says 'adequate'. From head office that's a parade. Logged.",
};
} // namespace

// --- Shift clock, targets and end of shift ---

namespace
{
FString WithThousands(int64 Value)
{
    const FString Digits = std::to_string(Value < 0 ? -Value : Value);
    FString Out = Value < 0 ? "-" : "";
    const size_t Count = Digits.size();
    for (size_t Index = 0; Index < Count; ++Index)
    {
        // A comma goes in wherever the digits left are a multiple of three: in 1234567 that is
        // before indices 1 and 4, giving 1,234,567.
        if (Index > 0 && (Count - Index) % 3 == 0)
        {
            Out.push_back(',');
        }
        Out.push_back(Digits[Index]);
    }
    return Out;
}

int64 WholeDollars(int64 Cents)
{
    // Integer division drops the cents toward zero: 1999 gives 19 and -150 gives -1.
    return Cents / 100;
}
} // namespace

FString AZorvGameState::ClodsText(float Litres)
{
    // Twelve litres make a clod, rounded to the nearest: 1000 litres is 83.3 and shows as 83.
    return WithThousands(static_cast<int64>(std::floor(static_cast<double>(Litres) / 12.0 + 0.5)));
}

FString AZorvGameState::BucketsText(float Litres)
{
    // Buckets of 120 litres are rounded up, so a part bucket counts as a whole one: 1000 litres is
    // 8.3 and shows as 9.
    return WithThousands(static_cast<int64>(std::ceil(static_cast<double>(Litres) / 120.0)));
}

// The first match wins, so the order of the checks is their rank: 5 launches with 12 pieces built
// gives Workplace Hazard. Frequent Flyer comes after the digging titles and so goes only to
// someone with 200 litres or less.
FString AZorvGameState::ShiftTitleFor(const FZorvShiftSummaryLine& Line)
{
    const double Litres = Line.Litres;
    if (Line.Launched >= 5)
    {
        return "Workplace Hazard";
    }
    if (Line.Built >= 10)
    {
        return "Master Builder";
    }
    // The value has to pass two cents a litre: with 1000 litres moved, that means more than $20.
    if (Line.ValueCents > 0 && static_cast<double>(Line.ValueCents) * 0.01 > Litres * 0.02)
    {
        return "Logistics Lead";
    }
    if (Litres > 2000.0)
    {
        return "Master Digger";
    }
    if (Litres > 200.0)
    {
        return "Digger";
    }
    if (Line.Ragdolled >= 3)
    {
        return "Frequent Flyer";
    }
    return "Break Room Regular";
}

FString AZorvGameState::PickEmployeeOfShift(const TArray<FZorvShiftSummaryLine>& Lines) const
{
    TArray<FString> Machines;
    if (const UWorld* World = GetWorld())
    {
        for (AZorvPlaceable* Placeable : TActorRange<AZorvPlaceable>(World))
        {
            const UZorvToolDef* Tool = Placeable->SourceTool.Get();
            if (!Tool || Tool->ToolClass == EZorvToolClass::Construction)
            {
                continue;
            }
            const FString Name = Tool->DisplayName.ToString();
            if (std::find(Machines.begin(), Machines.end(), Name) == Machines.end())
            {
                Machines.push_back(Name);
            }
        }
    }
    // Sorting makes the pick below depend on the names and the day, not on the order in which the
    // world lists its actors.
    std::sort(Machines.begin(), Machines.end(), [](const FString& A, const FString& B) { return Str::CompareIgnoreCase(A, B) < 0; });
    const FZorvShiftSummaryLine* Top = nullptr;
    for (const FZorvShiftSummaryLine& Line : Lines)
    {
        // A tie stays with the earlier line, and a player who dug nothing cannot be Top.
        if (Line.Litres > 0.f && (!Top || Line.Litres > Top->Litres))
        {
            Top = &Line;
        }
    }
    // On two days of three a machine on the site takes the honour when there is one.
    if (!Top || (Day % 3 != 0 && !Machines.empty()))
    {
        if (Machines.empty())
        {
            return "the Delivery Hopper";
        }
        // The day steps through the sorted names: day 4 with three machines picks index 1. This is
        // also reached on every third day if nobody dug.
        return "the " + Machines[static_cast<size_t>(std::abs(Day) % static_cast<int32>(Machines.size()))];
    }
    return Top->Name;
}

bool AZorvGameState::IsCrewClockedIn() const
{
    int32 Counted = 0;
    int32 In = 0;
    CountClockedIn(Counted, In);
    // Without the first test an empty crew would count as clocked in, since 0 equals 0.
    return Counted > 0 && In == Counted;
}

void AZorvGameState::CountClockedIn(int32& OutCounted, int32& OutClockedIn) const
{
    OutCounted = 0;
    OutClockedIn = 0;
    for (const TObjectPtr<APlayerState>& Ptr : PlayerArray)
    {
        const AZorvPlayerState* Player = Cast<AZorvPlayerState>(Ptr.Get());
        if (!Player || Player->IsOnlyASpectator())
        {
            continue;
        }
        ++OutCounted;
        OutClockedIn += Player->bClockedIn ? 1 : 0;
    }
}

void AZorvGameState::SampleShiftCurves()
{
    if (!HasAuthority())
    {
        return;
    }
    const float Fraction = std::clamp(1.f - ShiftSecondsRemaining / std::max(ShiftLengthSeconds, 1.f), 0.f, 1.f);
    // Due is the number of whole twelfths of the shift that have passed. With half the time left
    // it is 6, and the curve is filled up to seven points, index 0 being the start.
    const int32 Due = std::clamp(FMath::FloorToInt(12.f * Fraction), 0, 12);
    for (const TObjectPtr<APlayerState>& Ptr : PlayerArray)
    {
        AZorvPlayerState* Player = Cast<AZorvPlayerState>(Ptr.Get());
        if (!Player)
        {
            continue;
        }
        // This is a loop so that a late joiner, or a player whose samples were skipped, gets the
        // missing points filled with the present value. An index in the curve then stands for the
        // same moment for everyone.
        while (static_cast<int32>(Player->ShiftCurve.size()) <= Due)
        {
            Player->ShiftCurve.push_back(static_cast<int32>(WholeDollars(Player->ShiftValueCents)));
        }
    }
}

// At the end of a shift this has to follow EvaluateShiftTarget, which reads the hopper count and
// old target replaced here and stores the LastShiftHopperLitres used below.
void AZorvGameState::AnnounceShiftTarget()
{
    if (!HasAuthority())
    {
        return;
    }
    ShiftHopperLitres = 0.f;
    bTargetMetAnnounced = false;
    static const double CrewScales[4] = {0.40, 0.65, 0.85, 1.0};
    static const double ActBases[5] = {1500.0, 6000.0, 15000.0, 30000.0, 45000.0};
    const int32 Crew = std::clamp(GetNumPlayers(), 1, 4);
    const int32 Act = std::clamp(CurrentAct, 1, 5);
    const double Base = CrewScales[Crew - 1] * ActBases[Act - 1];
    // The target is the larger of the crew's base and 65% of the last shift's hopper load, to the
    // nearest 100 litres. Two players in act 1 have a base of 0.65 * 1500 = 975, which gives 1000;
    // after a shift of 4000 litres they get 2600.
    const double Target = std::floor(std::max(Base, 0.65 * static_cast<double>(LastShiftHopperLitres)) * 0.01 + 0.5) * 100.0;
    ShiftTargetLitres = static_cast<float>(std::max(Target, 100.0));
    ForceNetUpdate();
    MulticastRadio("Duruda",
                   Str::Printf("Today's target: %s clods into the hopper. That's %s buckets. Beat it and there's a bonus. It's a small bonus. "
                               "It's still a bonus. Logged.",
                               ClodsText(ShiftTargetLitres).c_str(), BucketsText(ShiftTargetLitres).c_str()),
                   false);
}

void AZorvGameState::RemindShiftTarget()
{
    if (!HasAuthority() || !(ShiftTargetLitres > 0.f))
    {
        return;
    }
    PostEvent(Str::Printf("SHIFT TARGET: %s / %s clods - only loads in the hopper by the whistle count.", ClodsText(ShiftHopperLitres).c_str(),
                          ClodsText(ShiftTargetLitres).c_str()));
}

void AZorvGameState::NoteHopperLitres(float Litres)
{
    // The negated test turns away NaN along with zero and negative loads; a NaN would otherwise
    // stay in the running sum.
    if (!HasAuthority() || !(Litres > 0.f))
    {
        return;
    }
    ShiftHopperLitres += Litres;
    ForceNetUpdate();
    if (!bTargetMetAnnounced && ShiftTargetLitres > 0.f && ShiftHopperLitres >= ShiftTargetLitres)
    {
        // Stays set until the next AnnounceShiftTarget, so further loads add litres without
        // repeating the calls. No money moves here: EvaluateShiftTarget pays the bonus.
        bTargetMetAnnounced = true;
        MulticastRadio("Duruda", TargetMetLines[std::abs(Day) % 3], false);
        PostEvent(Str::Printf("SHIFT TARGET MET: %s clods in the hopper. The bonus is paid at the whistle.", ClodsText(ShiftHopperLitres).c_str()));
        MulticastSiteCall(EZorvSfx::OrderComplete, 0.8f);
        GrantUnlock("First.TargetMet");
    }
}

void AZorvGameState::EvaluateShiftTarget()
{
    if (!HasAuthority() || !(ShiftTargetLitres > 0.f))
    {
        return;
    }
    const FString Hopper = ClodsText(ShiftHopperLitres);
    const FString Target = ClodsText(ShiftTargetLitres);
    // Landing exactly on the target counts as met.
    if (ShiftTargetLitres > ShiftHopperLitres)
    {
        ShiftTargetStreak = 0;
        LastTargetBonusCents = 0;
        LastTargetResult = Str::Printf("SHIFT TARGET MISSED: %s / %s clods   no bonus, streak reset (that's all)", Hopper.c_str(), Target.c_str());
    }
    else
    {
        const int32 Streak = ShiftTargetStreak;
        // Taken before AddMoney, so the bonus does not enlarge its own base. A shift that lost
        // money counts as a gain of 0.
        const int64 Gain = std::max<int64>(0, BalanceCents - ShiftStartBalanceCents);
        const double Share = 0.10 + 0.02 * std::min(Streak, 5);
        // The share is 10% plus 2% for each earlier shift of the streak, up to five: a $1,000 gain
        // at streak 5 pays $200. The least paid is 5000 cents, so a $300 gain at streak 0 pays $50
        // and not $30.
        const int64 Bonus = std::max<int64>(5000, static_cast<int64>(Share * static_cast<double>(Gain)));
        ShiftTargetStreak = Streak + 1;
        AddMoney(Bonus, "Shift Target");
        LastTargetBonusCents = Bonus;
        LastTargetResult = Str::Printf("SHIFT TARGET MET: %s / %s clods   bonus +$%.2f   streak %d", Hopper.c_str(), Target.c_str(),
                                       static_cast<double>(Bonus) * 0.01, ShiftTargetStreak);
    }
    PostEvent(LastTargetResult);
    LastShiftHopperLitres = ShiftHopperLitres;
    ForceNetUpdate();
}

void AZorvGameState::ConfirmShiftReport()
{
    if (!HasAuthority() || !bShiftReportOpen)
    {
        return;
    }
    bShiftReportOpen = false;
    ForceNetUpdate();
}

void AZorvGameState::RebaseShiftStart()
{
    if (!HasAuthority())
    {
        return;
    }
    // The present balance becomes the shift's starting point, so money held before this call stays
    // out of the gain that the target bonus is worked from.
    ShiftStartBalanceCents = BalanceCents;
    ShiftEarningsCents = 0;
    ShiftFootageCents = 0;
    ShiftStartIncidents = Incidents;
}

void AZorvGameState::EndShift()
{
    if (!HasAuthority())
    {
        return;
    }
    MulticastSiteCall(EZorvSfx::ShiftWhistle, 0.6f);
    // Settled first, so that the bonus is already in the balance when ShiftEarnings is taken, and
    // while the hopper litres are still there to judge.
    EvaluateShiftTarget();

    TArray<FZorvShiftSummaryLine> Lines;
    for (const TObjectPtr<APlayerState>& Ptr : PlayerArray)
    {
        AZorvPlayerState* Player = Cast<AZorvPlayerState>(Ptr.Get());
        if (!Player)
        {
            continue;
        }
        FZorvShiftSummaryLine Line;
        Line.Name = Player->GetPlayerName();
        Line.EmployeeNumber = Player->EmployeeNumber;
        Line.PrevValueCents = Player->PrevShiftValueCents;
        Player->PrevShiftValueCents = Player->ShiftValueCents;
        const int32 Dollars = static_cast<int32>(WholeDollars(Player->ShiftValueCents));
        // Points that were never sampled are filled in, then the last of the 13 is overwritten, so
        // the curve ends on the final value even if index 12 was sampled earlier.
        Player->ShiftCurve.resize(13, Dollars);
        Player->ShiftCurve[12] = Dollars;
        Line.Curve = Player->ShiftCurve;
        Player->ShiftCurve.clear();
        Line.Litres = Player->ShiftLitres;
        Line.ValueCents = Player->ShiftValueCents;
        Line.Built = Player->ShiftBuilt;
        Line.Launched = Player->ShiftLaunched;
        Line.Ragdolled = Player->ShiftRagdolled;
        // Reads the counts from Line, so it has to come after they are copied.
        Line.Title = ShiftTitleFor(Line);
        Player->ShiftLitres = 0.f;
        Player->ShiftValueCents = 0;
        Player->ShiftBuilt = 0;
        Player->ShiftRagdolled = 0;
        Player->ShiftLaunched = 0;
        Player->ForceNetUpdate();
        Lines.push_back(std::move(Line));
    }
    // Net change in the balance: spending lowers it, and it can be negative.
    const int64 ShiftEarnings = BalanceCents - ShiftStartBalanceCents;
    LastEmployeeOfShift = PickEmployeeOfShift(Lines);
    IZorvComedyLink* Comedy = IZorvComedyLink::Find(this);
    if (Comedy)
    {
        Comedy->AwardShift(Day, Lines, LastEmployeeOfShift, Incidents - ShiftStartIncidents < 1);
    }

    FZorvShiftReport Report;
    Report.Day = Day;
    Report.EarningsCents = ShiftEarningsCents;
    Report.FootageCents = ShiftFootageCents;
    Report.EmployeeOfShift = LastEmployeeOfShift;
    Report.IncidentsThisShift = std::max(0, Incidents - ShiftStartIncidents);
    Report.DaysWithoutIncident = Comedy ? Comedy->GetDaysWithoutIncident() : 0;
    Report.TargetLitres = ShiftTargetLitres;
    Report.HopperLitres = ShiftHopperLitres;
    Report.bTargetMet = ShiftTargetLitres > 0.f && ShiftTargetLitres <= ShiftHopperLitres;
    Report.TargetBonusCents = LastTargetBonusCents;
    Report.TargetStreak = ShiftTargetStreak;
    if (const UZorvContentRegistry* Registry = GetRegistry())
    {
        for (const TObjectPtr<UZorvToolDef>& Ptr : Registry->Tools)
        {
            const UZorvToolDef* Tool = Ptr.Get();
            // A tool is new if it is unlocked now but missing from the snapshot.
            // TakeUnlockedToolsSnapshot therefore runs only after this comparison; before it, the
            // list would come out empty.
            if (Tool && Tool->bInCatalog && IsToolUnlocked(Tool) &&
                std::find(ShiftStartUnlockedTools.begin(), ShiftStartUnlockedTools.end(), Tool->ToolId) == ShiftStartUnlockedTools.end())
            {
                Report.NewUnlocks.push_back(Tool->DisplayName.ToString());
            }
        }
    }
    Report.DeepestTodayM = ShiftDeepestM;
    Report.DeepestEverM = DeepestM;
    Report.DeepestAtDayStartM = DayStartDeepestM;
    double LitresSum = 0.0;
    for (const FZorvShiftSummaryLine& Line : Lines)
    {
        LitresSum += Line.Litres;
    }
    Report.ClodsMoved = static_cast<int32>(std::floor(LitresSum / 12.0 + 0.5));
    if (DepthSurvey)
    {
        // A copy is made coarser for sending, so the live survey keeps its detail. If the bytes
        // are still over the net limit, the report goes out without a survey.
        FZorvDepthSurvey Copy = *DepthSurvey;
        Copy.Coarsen(FZorvDepthSurvey::ReportMaxCells);
        Copy.SaveBlob(Report.Survey.Bytes);
        if (!Report.Survey.IsWithinNetLimit())
        {
            Report.Survey.Bytes.clear();
        }
    }
    MulticastShiftSummary(Day, Lines, ShiftEarnings, Report);

    bShiftReportOpen = true;
    ShiftEarningsCents = 0;
    ShiftFootageCents = 0;
    TakeUnlockedToolsSnapshot();
    const bool bEndBeat = QueueShiftBeat(EZorvBeatTrigger::ShiftEnd);
    // The report above carries the number of the day that ended; the jingle and the market report
    // below use the new one.
    Day += 1;
    DayStartDeepestM = DeepestM;
    ShiftDeepestM = 0.f;
    if (DepthSurvey)
    {
        DepthSurvey->MarkBaseline();
    }
    ForceNetUpdate();
    for (FZorvWorkOrderState& State : ActiveOrders)
    {
        if (const UZorvWorkOrderDef* Def = State.Def.Get(); Def && Def->bResetEachShift)
        {
            State.Progress = 0.f;
        }
    }
    ShiftStartIncidents = Incidents;
    if (Comedy)
    {
        Comedy->PlayShiftJingle(Day);
    }
    const bool bStartBeat = QueueShiftBeat(EZorvBeatTrigger::ShiftStart);
    // The market report is read only when neither beat was queued. Both calls are made beforehand,
    // so a queued end beat does not keep the start beat from being tried.
    if (!bStartBeat && !bEndBeat)
    {
        MulticastRadio("Davozezu Dispatch", Str::Printf("Day %d market report: %s. Deliver accordingly.", Day, MarketReport(3).c_str()), false);
    }
    ShiftSecondsRemaining = ShiftLengthSeconds;
    ShiftStartBalanceCents = BalanceCents;
    bLastCallFired = false;
    AnnounceShiftTarget();
    // Comes last, so that the save is asked for with the new day, full clock and new target in
    // place.
    OnSaveSiteRequested.Broadcast();
}

void AZorvGameState::MulticastShiftSummary_Implementation(int32 EndedDay, const TArray<FZorvShiftSummaryLine>& Lines, int64 ShiftEarnings,
                                                          const FZorvShiftReport& Report)
{
    const UWorld* World = GetWorld();
    const double Now = World ? World->GetTimeSeconds() : 0.0;
    ShiftSummary = Lines;
    LastShiftReport = Report;
    LastShiftReport.Day = EndedDay;
    if (!LastShiftReport.Survey.IsWithinNetLimit())
    {
        UE_LOG(LogZorvane, Warning, "Shift report: a depth survey of %d bytes is over the %d-byte limit; not drawn.",
               static_cast<int32>(LastShiftReport.Survey.Bytes.size()), static_cast<int32>(FZorvSurveyBlob::MaxNetBytes));
        // Only the survey is dropped; the rest of the report is kept and announced as usual.
        LastShiftReport.Survey.Bytes.clear();
    }
    ShiftSummaryAt = Now;
    const double Dollars = static_cast<double>(ShiftEarnings) / 100.0;
    OnCompanyEvent.Broadcast(Str::Printf("Shift %d complete. Company earned $%.2f.", EndedDay, Dollars));
    KeepRecentMessage(Now, Str::Printf("SHIFT %d COMPLETE - earned $%.2f", EndedDay, Dollars));
}
