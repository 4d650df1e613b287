// "shiftmphost" / "shiftmpclient": the end of a shift with a crew of two. The client crouches
// when it has joined; the host then ends the shift, and the daily site report opens on both
// machines with both workers' lines, the comedy sign and awards and the depth survey. Only the
// host's report has CLOCK IN; the host clocks in once the client has read its copy (the client
// stands up again), which closes the report everywhere and starts day 2. The client finishes
// when its report closes, and the host when the client has left.

#include "Engine/Core/StringUtil.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Comedy/ZorvComedyDirector.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/HUD/ZorvHUD.h"
#include "Zorvane/HUD/ZorvSurveyPanels.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Site/ZorvDepthSurvey.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestUi.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

namespace
{
/// Seconds a crouched crewmate was seen (host) or the report was open with lines (client).
float ReadyTimer = 0.f;
/// Host: the client stood up again after its crouch (it has read the report).
bool bClientWasReady = false;
/// Host: CLOCK IN was clicked (once, whatever came of it).
bool bClockedIn = false;

AZorvHUD* HudOf(const FZorvScenarioContext& C) { return C.Controller ? Cast<AZorvHUD>(C.Controller->GetHUD()) : nullptr; }

bool HasClockIn(const AZorvHUD* HUD)
{
    FVector2D Centre;
    return HUD && ZorvAutoTestUi::FindHitBoxCentre(HUD, FName("Shift_Continue"), Centre);
}

/// The other crew's workers on this machine: whether one of them is crouched.
bool CrewmateCrouched(UWorld* World, const AZorvCharacter* Mine)
{
    for (AZorvCharacter* Character : TActorRange<AZorvCharacter>(World))
    {
        if (Character != Mine && Character->bIsCrouched)
        {
            return true;
        }
    }
    return false;
}

void StepHost(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    AZorvGameState* GS = C.GameState;
    const int32 Players = GS ? int32(GS->PlayerArray.size()) : 0;
    if (R.Step == 1)
    {
        if (Players >= 2 && CrewmateCrouched(C.World, C.Character))
        {
            ReadyTimer += R.LastDeltaSeconds;
        }
        if (ReadyTimer > 2.f)
        {
            if (AZorvPlayerState* Mine = C.Controller->GetPlayerState<AZorvPlayerState>())
            {
                Mine->ShiftValueCents = 21500;
                Mine->ShiftLitres = 900.f;
            }
            C.Controller->ServerCheat("endshift", FString());
            R.NextStep();
        }
        else if (R.After(200.f))
        {
            R.Check(false, "host: the client never got ready");
            R.Finish();
        }
        return;
    }
    // Step 2: the report, CLOCK IN, and the client leaving.
    if (R.AtTime(2.f))
    {
        R.Check(GS->bShiftReportOpen, "host: the shift ended into the daily site report");
    }
    if (R.AtTime(5.f))
    {
        R.Shot("shiftmp_host_report");
    }
    if (Players >= 2 && !CrewmateCrouched(C.World, C.Character))
    {
        bClientWasReady = true;
    }
    // The foreman clocks in after 12 s, once the client has stood up from reading its copy.
    if (!bClockedIn && R.After(12.f) && (bClientWasReady || R.After(90.f)))
    {
        AZorvHUD* HUD = HudOf(C);
        R.Check(HasClockIn(HUD), "host: the report has CLOCK IN");
        if (HUD)
        {
            HUD->NotifyHitBoxClick(FName("Shift_Continue"));
        }
        R.Check(!GS->bShiftReportOpen && GS->Day == 2, Str::Printf("host: CLOCK IN starts day %d", GS->Day));
        bClockedIn = true;
    }
    if (bClockedIn && Players < 2)
    {
        R.Check(true, "host: the client saw it and left");
        R.Finish();
    }
    else if (R.After(120.f))
    {
        R.Check(false, "host: the client never left");
        R.Finish();
    }
}

void StepClient(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    AZorvGameState* GS = C.GameState;
    if (R.Step == 1)
    {
        AZorvHUD* HUD = HudOf(C);
        const FZorvSurveyPanels* Panels = HUD ? &HUD->ShiftReportPanel.Survey : nullptr;
        if (GS->IsShiftReportOpen() && !GS->ShiftSummary.empty())
        {
            ReadyTimer += R.LastDeltaSeconds;
        }
        // The report's depth map is drawn on the worker pool: on a loaded machine it may come a
        // while after the report.
        if (ReadyTimer > 3.5f && ((Panels && Panels->ReportSurveyTexture) || ReadyTimer > 30.f))
        {
            const FZorvShiftReport& Report = GS->LastShiftReport;
            R.Check(GS->ShiftSummary.size() >= 2 && Report.Day == 1,
                    Str::Printf("client: the report arrived (day %d, %d crew lines)", Report.Day, int32(GS->ShiftSummary.size())));
            const AZorvComedyDirector* Director = AZorvComedyDirector::Get(GS);
            R.Check(Director && !Director->Awards.empty() && Director->AwardsShift == 1 && Director->DaysWithoutIncident == Report.DaysWithoutIncident,
                    Str::Printf("client: the comedy sign (%d days) and %d awards replicated with it", Director ? Director->DaysWithoutIncident : -1,
                                Director ? int32(Director->Awards.size()) : 0));
            R.Check(HUD && !HasClockIn(HUD), "client: no CLOCK IN of its own (the foreman's call)");
            FZorvDepthSurvey Survey;
            const bool bDecoded = Survey.LoadBlob(Report.Survey.Bytes);
            R.Check(bDecoded && Panels && Panels->ReportSurveyTexture,
                    Str::Printf("client: the depth survey came with the report (%d bytes, %d cells) and the map is drawn", int32(Report.Survey.Bytes.size()),
                                bDecoded ? Survey.NumCells() : 0));
            R.Shot("shiftmp_client_report");
            // Standing up tells the host the report was read here.
            C.Character->UnCrouch();
            R.NextStep();
        }
        else if (R.After(200.f))
        {
            R.Check(false, "client: no shift report arrived");
            R.Finish();
        }
        return;
    }
    // Step 2: the host's CLOCK IN closes the report here too.
    if (!GS->IsShiftReportOpen())
    {
        R.Check(GS->Day == 2, Str::Printf("client: the report closed when the host clocked in (day %d)", GS->Day));
        R.Finish();
    }
    else if (R.After(60.f))
    {
        R.Check(false, "client: the report never closed");
        R.Finish();
    }
}
} // namespace

namespace ZorvScenarios
{
void ShiftPair(FZorvScenarioContext& C)
{
    if (!C.Character || !C.World || !C.Controller)
    {
        return;
    }
    const bool bHost = Str::EqualsIgnoreCase(C.Runner.Scenario, "shiftmphost");
    AZorvAutoTest& R = C.Runner;
    if (R.Step == 0)
    {
        if (R.After(3.f) && C.IsTerrainReady() && (bHost || C.Terrain->bSynced))
        {
            R.Check(true, bHost ? "host up" : "client terrain synced with host");
            ReadyTimer = 0.f;
            if (!bHost)
            {
                C.Character->Crouch();
            }
            R.NextStep();
        }
        return;
    }
    if (!C.GameState)
    {
        return;
    }
    if (bHost)
    {
        StepHost(C);
    }
    else
    {
        StepClient(C);
    }
}
} // namespace ZorvScenarios
