// "menu" on the site: the two site visits of the front-end walk. The first arrives from the
// menu's NEW SITE and checks that the site is the one the menu made (its slot, name and the
// relaxed rules, hosted as a listen server and offered on the local network), saves it (the
// toast, the summary and the thumbnail), opens the pause menu and its settings by clicks, fills
// the host's spoil sack and quits to the menu. The second arrives through
// CONTINUE and checks that the same site, its rules and the host's sack came back.

#include "Engine/Core/FileManager.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameMode.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/FrontEnd/ZorvMenuController.h"
#include "Zorvane/Online/ZorvSessionSubsystem.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSaveWriter.h"
#include "Zorvane/Save/ZorvSiteThumbnail.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestProtocol.h"
#include "Zorvane/Test/ZorvAutoTestUi.h"
#include "Zorvane/Test/ZorvMenuAutoTest.h"
#include "Zorvane/Test/ZorvRealClockPace.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/ZorvLog.h"

#include <cmath>

namespace
{
FZorvRealClockPace ThumbnailWait;

AZorvGameMode* SiteMode(const FZorvScenarioContext& C) { return C.World ? Cast<AZorvGameMode>(C.World->GetAuthGameMode()) : nullptr; }

FString SlotOf(const FZorvScenarioContext& C)
{
    const AZorvGameMode* Mode = SiteMode(C);
    return Mode ? Mode->SlotName.Name() : FString();
}

FString NameOf(const FZorvScenarioContext& C)
{
    const AZorvGameMode* Mode = SiteMode(C);
    return Mode ? Mode->Session.SiteName : FString();
}

void ClickOrDo(AZorvPlayerController* Controller, const char* Id)
{
    if (!ZorvAutoTestUi::ClickHitBox(Controller ? Controller->GetHUD() : nullptr, FName(Id)))
    {
        UE_LOG(LogZorvane, Warning, "AUTOTEST menu: no button %s on screen", Id);
    }
}

void FirstArrival(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    const FZorvStartedSite& Made = AZorvMenuController::LastStartedSite;
    switch (R.Step)
    {
    case 0:
        if (R.After(5.f) && C.GameState && C.IsTerrainReady())
        {
            const FString Slot = SlotOf(C);
            const FString Name = NameOf(C);
            R.Check(Str::EqualsIgnoreCase(Slot, Made.Slot) && Str::EqualsIgnoreCase(Name, Made.DisplayName),
                    Str::Printf("the new site came from the menu (%s, \"%s\")", Slot.c_str(), Name.c_str()));
            R.Check(C.GameState->bRelaxed, "the site keeps the relaxed rules the menu chose");
            R.Check(C.World->GetNetMode() == NM_ListenServer, "the site is hosted as a listen server");
            const UZorvSessionSubsystem* Sessions = UZorvSessionSubsystem::Get(C.World);
            R.Check(Sessions && Sessions->bHostedSessionUp, "the site is offered on the local network");
            if (UZorvResourceDef* Soil = C.Registry ? C.Registry->FindResource(FName("Soil")) : nullptr)
            {
                AZorvAutoTest::GrantSackUpgrades(C.World, 1);
                C.Character->AddToSack(Soil, 12.f, true);
            }
            GZorvMenuTestSack = C.Character->GetSackLitres();
            if (AZorvGameMode* Mode = SiteMode(C))
            {
                Mode->SaveSite(true);
            }
            R.NextStep();
        }
        break;
    case 1:
        // The thumbnail is encoded and written on the thread pool, as fast as the machine and its
        // disk allow: wait until it has landed, on the real clock (the far bound only turns a lost
        // one into a failure).
        if (ZorvSiteThumbnail::IsThumbnailOnItsWay())
        {
            ThumbnailWait.Keep(C.World->GetDeltaSeconds());
        }
        if (R.After(1.f) && (!ZorvSiteThumbnail::IsThumbnailOnItsWay() || R.After(600.f)))
        {
            const FString Slot = SlotOf(C);
            // The summary follows the save's file on the save writer, which a busy disk can
            // keep after the thumbnail is in.
            ZorvSaveWriter::WaitForPendingWrite();
            R.Check(C.Controller && C.World->GetTimeSeconds() - C.Controller->SiteSavedAt < 25.0, "saving shows the \"Site saved\" toast");
            R.Check(FFileManager::Get().FileExists(ZorvSaveSlot::SummaryPath(Slot)), "the save writes the site's summary");
            R.Check(FFileManager::Get().FileExists(ZorvSaveSlot::ThumbnailPath(Slot)), "the save writes the site's thumbnail");
            C.Controller->bPauseMenuOpen = true;
            R.NextStep();
        }
        break;
    case 2:
        if (R.AtTime(0.6f))
        {
            R.Shot("site_pause");
            ClickOrDo(C.Controller, "P_Settings");
        }
        if (R.AtTime(1.4f))
        {
            R.Shot("site_settings");
        }
        if (R.After(2.f))
        {
            // Shut the pause menu first: a paused world would hold the leaving step's clock.
            C.Controller->bPauseSettingsOpen = false;
            C.Controller->bPauseMenuOpen = false;
            R.NextStep();
        }
        break;
    case 3:
        if (R.After(0.5f))
        {
            GZorvMenuTestStage = 2;
            UE_LOG(LogZorvane, Log, "AUTOTEST menu: quit to menu (host sack %.0f L)", GZorvMenuTestSack);
            C.Controller->QuitToMenu();
            R.Step = ZorvAutoTest::FinishedStep;
        }
        break;
    default:
        break;
    }
}

void SecondArrival(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    const FZorvStartedSite& Made = AZorvMenuController::LastStartedSite;
    switch (R.Step)
    {
    case 0:
        if (R.After(5.f) && C.GameState && C.IsTerrainReady())
        {
            const FString Slot = SlotOf(C);
            const FString Name = NameOf(C);
            R.Check(Str::EqualsIgnoreCase(Slot, Made.Slot) && Str::EqualsIgnoreCase(Name, Made.DisplayName),
                    Str::Printf("CONTINUE loaded the same site (%s, \"%s\")", Slot.c_str(), Name.c_str()));
            R.Check(C.GameState->bRelaxed, "the continued site is still relaxed");
            const float Sack = C.Character->GetSackLitres();
            R.Check(std::abs(Sack - GZorvMenuTestSack) < 1.f, Str::Printf("the host's kit came back (sack %.0f L, had %.0f L)", Sack, GZorvMenuTestSack));
            R.NextStep();
        }
        break;
    case 1:
        if (R.After(1.f))
        {
            R.Finish();
        }
        break;
    default:
        break;
    }
}
} // namespace

namespace ZorvScenarios
{
void Menu(FZorvScenarioContext& Context)
{
    if (GZorvMenuTestStage < 2)
    {
        FirstArrival(Context);
    }
    else
    {
        SecondArrival(Context);
    }
}
} // namespace ZorvScenarios
