/*
 * Gives a self-test's menu visit its automation and moves it forward tick by tick. A factory
 * installed before main builds the object, Tick picks the script by scenario name, and the scripts
 * report back through Check, Shot and LogResult. Check counts and the stage are process globals,
 * so they outlast a map load, while the step and its clocks start afresh with the object. A script
 * that has logged its result must set Step to FinishedStep, which stops the time-out as well as
 * the script.
 */
#include "Zorvane/Test/ZorvMenuAutoTest.h"

#include "Engine/Core/FileManager.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Render/GameViewport.h"
#include "Zorvane/Test/ZorvAutoTestFieldNoteTicker.h"
#include "Zorvane/Test/ZorvAutoTestHelpers.h"
#include "Zorvane/Test/ZorvAutoTestProtocol.h"
#include "Zorvane/Test/ZorvMenuAttractScripts.h"
#include "Zorvane/Test/ZorvMenuOnlineScripts.h"
#include "Zorvane/Test/ZorvMenuScripts.h"
#include "Zorvane/FrontEnd/ZorvMenuController.h"
#include "Zorvane/ZorvLog.h"

int32 GZorvMenuTestPasses = 0;
int32 GZorvMenuTestFails = 0;
int32 GZorvMenuTestStage = 0;
FString GZorvCharEditLook;
float GZorvMenuTestSack = 0.f;

namespace
{
TUniquePtr<IZorvMenuAutomation> StartMenuVisit(AZorvMenuController& Menu)
{
    if (ZorvAutoTestFieldNotes::IsTickerScenario(Menu.SelfTestName))
    {
        return nullptr; // its own ticker drives it and writes its result
    }
    UE_LOG(LogZorvane, Log, "AUTOTEST menu map up (scenario %s, stage %d, %d sites)", Menu.SelfTestName.c_str(), GZorvMenuTestStage,
           int32(Menu.Sites.size()));
    return std::make_unique<FZorvMenuAutoTest>(Menu);
}

// Set before main: every menu visit of a self-test run gets its automation.
const bool GMenuAutomationSet = (IZorvMenuAutomation::Factory() = &StartMenuVisit, true);
} // namespace

namespace ZorvMenuAutoTest
{
// The conditional picks the counter variable itself, so the += lands in the global. Labels can
// carry text from elsewhere, such as a listed host's site name, hence the cleaning before they are
// logged.
void Check(bool bOk, const FString& Label)
{
    (bOk ? GZorvMenuTestPasses : GZorvMenuTestFails) += 1;
    UE_LOG(LogZorvane, Display, "AUTOTEST %s: %s", bOk ? "PASS" : "FAIL", ZorvAutoTest::CleanForLog(Label).c_str());
}

void LogResult(const FString& Scenario)
{
    UE_LOG(LogZorvane, Display, "AUTOTEST RESULT scenario=%s pass=%d fail=%d", ZorvAutoTest::CleanForLog(Scenario).c_str(), GZorvMenuTestPasses,
           GZorvMenuTestFails);
}
} // namespace ZorvMenuAutoTest

FZorvMenuAutoTest::FZorvMenuAutoTest(AZorvMenuController& InMenu) : Menu(InMenu), Scenario(InMenu.SelfTestName) {}

void FZorvMenuAutoTest::Tick(float DeltaSeconds)
{
    // StageTime is still zero before the first addition below, which makes this a first-tick
    // set-up.
    if (StageTime == 0.f)
    {
        ZorvAutoTest::DrawOffscreenOnlyWhenAsked();
    }
    StepTime += DeltaSeconds;
    StageTime += DeltaSeconds;
    // Ticks that arrive after QuitGame end here; otherwise the time-out could add a failure and a
    // second result line.
    if (Step >= ZorvAutoTest::FinishedStep)
    {
        return;
    }
    // Runs before the script, so a step that waits forever still ends with a failed check and a
    // result line. Changing step does not reset StageTime.
    if (StageTime > ZorvMenuAutoTest::StageTimeoutSeconds)
    {
        ZorvMenuAutoTest::Check(false, "menu stage timed out");
        Step = ZorvAutoTest::FinishedStep;
        ZorvMenuAutoTest::LogResult(Scenario);
        Menu.QuitGame();
        return;
    }
    if (Str::EqualsIgnoreCase(Scenario, "charedit"))
    {
        ZorvMenuScripts::StepCharEdit(*this, DeltaSeconds);
    }
    else if (Str::EqualsIgnoreCase(Scenario, "steammenu"))
    {
        ZorvMenuScripts::StepSteamMenu(*this, DeltaSeconds);
    }
    else if (Str::EqualsIgnoreCase(Scenario, "lanjoin"))
    {
        ZorvMenuScripts::StepLanJoin(*this, DeltaSeconds);
    }
    else if (Str::EqualsIgnoreCase(Scenario, "menu"))
    {
        ZorvMenuScripts::StepMenu(*this, DeltaSeconds);
    }
    else if (Str::EqualsIgnoreCase(Scenario, "aspectmenu"))
    {
        ZorvMenuScripts::StepAspectMenu(*this, DeltaSeconds);
    }
    else if (Str::EqualsIgnoreCase(Scenario, "menuquiet"))
    {
        ZorvMenuScripts::StepMenuQuiet(*this, DeltaSeconds);
    }
    // "menu", "lanjoin" and the other front-end scenarios have no script here yet: they end by
    // the time-out.
}

void FZorvMenuAutoTest::Shot(const FString& Name)
{
    const FString Folder = FPaths::AutoTestDir();
    FFileManager::Get().MakeDirectory(Folder, true);
    const FString Path = FPaths::Combine(Folder, ZorvAutoTest::ShotFileName(Scenario, Name));
    // With no active viewport no picture is requested, yet the path is still logged.
    if (FGameViewport* Viewport = FGameViewport::GetActive())
    {
        Viewport->GetRenderer().RequestScreenshot(Path);
    }
    UE_LOG(LogZorvane, Display, "AUTOTEST shot %s", ZorvAutoTest::CleanForLog(Path).c_str());
}
