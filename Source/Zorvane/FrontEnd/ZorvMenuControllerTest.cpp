// AZorvMenuController's self-test driver: the stage time-out, the dispatch to the front-end
// scripts and their screenshots. The scripts live with the other self-tests.

#include "Zorvane/FrontEnd/ZorvMenuController.h"

#include "Engine/Core/FileManager.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Render/GameViewport.h"
#include "Zorvane/Test/ZorvAutoTestProtocol.h"
#include "Zorvane/Test/ZorvMenuAutoTest.h"
#include "Zorvane/Test/ZorvMenuScripts.h"
#include "Zorvane/ZorvLog.h"

void AZorvMenuController::StepMenuTest(float DeltaSeconds)
{
    if (TestStageTime == 0.f)
    {
        // Offscreen runs draw only the frames a screenshot asks for, as on the site.
        if (FGameViewport* Viewport = FGameViewport::GetActive())
        {
            if (Viewport->GetRenderer().GetMode() == ERenderMode::Offscreen)
            {
                Viewport->OffscreenFrameInterval = 1 << 30;
            }
        }
    }
    TestStepTime += DeltaSeconds;
    TestStageTime += DeltaSeconds;
    if (TestStep >= ZorvAutoTest::FinishedStep)
    {
        return;
    }
    if (TestStageTime > ZorvMenuAutoTest::StageTimeoutSeconds)
    {
        ZorvMenuAutoTest::Check(false, "menu stage timed out");
        TestStep = ZorvAutoTest::FinishedStep;
        ZorvMenuAutoTest::LogResult(SelfTestName);
        QuitGame();
        return;
    }
    if (StepSteamMenuTest(DeltaSeconds) || StepAspectMenuTest(DeltaSeconds) || StepMenuQuietTest(DeltaSeconds))
    {
        return;
    }
    if (Str::EqualsIgnoreCase(SelfTestName, "charedit"))
    {
        StepCharEditTest(DeltaSeconds);
    }
    // "menu" and "lanjoin" have no front-end script yet: they end by the time-out.
}

void AZorvMenuController::TestShot(const FString& Name)
{
    const FString Folder = FPaths::AutoTestDir();
    FFileManager::Get().MakeDirectory(Folder, true);
    const FString Path = FPaths::Combine(Folder, ZorvAutoTest::ShotFileName(SelfTestName, Name));
    if (FGameViewport* Viewport = FGameViewport::GetActive())
    {
        Viewport->GetRenderer().RequestScreenshot(Path);
    }
    UE_LOG(LogZorvane, Display, "AUTOTEST shot %s", ZorvAutoTest::CleanForLog(Path).c_str());
}

void AZorvMenuController::StepCharEditTest(float DeltaSeconds) { ZorvMenuScripts::StepCharEdit(*this, DeltaSeconds); }

// The Steam menu, the menu at the window's size and the quiet menu have no scripts yet.
bool AZorvMenuController::StepSteamMenuTest(float) { return false; }
bool AZorvMenuController::StepAspectMenuTest(float) { return false; }
bool AZorvMenuController::StepMenuQuietTest(float) { return false; }
