#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestFieldNoteTicker.h"

#include "Engine/Physics/PhysicsWorldSubsystem.h"
#include "Engine/Core/CommandLine.h"
#include "Engine/Core/ConsoleManager.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Image/Image.h"
#include "Engine/Object/Class.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/World/Engine.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/GameplayStatics.h"
#include "Engine/World/HUD.h"
#include "Engine/Render/Components/TextRenderComponent.h"
#include "Engine/World/SceneComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvRunMode.h"
#include "Zorvane/ZorvLog.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Test/ZorvAutoTestHelpers.h"
#include "Zorvane/Test/ZorvAutoTestProtocol.h"
#include "Zorvane/Test/ZorvMenuAutoTest.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <atomic>
#include <cmath>

ZCLASS_IMPL(AZorvAutoTest)

namespace
{
bool IsMenuScenario(FStringView Name) { return Str::EqualsIgnoreCase(Name, "menu") || Str::EqualsIgnoreCase(Name, "lanjoin"); }

bool IsStoreShots(FStringView Name) { return Str::EqualsIgnoreCase(Name, "storeshots"); }

// Beauty mode: the switch, and always for the store screenshot tour.
bool IsBeautyRun(FStringView Scenario) { return AZorvAutoTest::IsBeautyMode() || IsStoreShots(Scenario); }
} // namespace

namespace ZorvAutoTest
{
void InstallCrashDialogHook()
{
    static std::atomic<bool> bInstalled{false};
    if (bInstalled.exchange(true))
    {
        return;
    }
    if (IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable("WindowsPlatformCrashContext.ForceCrashReportDialogOff"))
    {
        Variable->Set("1", ECVF_SetByCode);
    }
}

void DrawOffscreenOnlyWhenAsked()
{
    if (FGameViewport* Viewport = FGameViewport::GetActive(); Viewport && Viewport->GetRenderer().GetMode() == ERenderMode::Offscreen)
    {
        Viewport->OffscreenFrameInterval = 1 << 30;
    }
}
} // namespace ZorvAutoTest

AZorvAutoTest::AZorvAutoTest()
{
    PrimaryActorTick.bCanEverTick = true;
    bReplicates = false;
}

AZorvAutoTest::~AZorvAutoTest() = default;

AZorvAutoTest* AZorvAutoTest::StartFromCommandLine(APlayerController* Controller)
{
    if (!Controller || !Controller->IsLocalController() || !Cast<AZorvPlayerController>(Controller))
    {
        return nullptr;
    }
    const FZorvRunMode& RunMode = FZorvRunMode::Get();
    if (!RunMode.bSelfTest)
    {
        return nullptr;
    }
    const FString Name = RunMode.Scenario;
    UWorld* World = Controller->GetWorld();
    // Those run on the core ticker from engine start, with their own result line.
    if (!World || ZorvAutoTestFieldNotes::IsTickerScenario(Name))
    {
        return nullptr;
    }
    for (TActorIterator<AZorvAutoTest> It(World); It; ++It)
    {
        return nullptr; // one runner per world
    }
    FActorSpawnParameters Params;
    Params.Owner = Controller;
    AZorvAutoTest* Runner = World->SpawnActor<AZorvAutoTest>(AZorvAutoTest::StaticClass(), Params);
    if (!Runner)
    {
        return nullptr;
    }
    Runner->Scenario = Name;
    Runner->bAutoQuit = RunMode.bAutoQuit;
    Runner->ShotDir = FPaths::AutoTestDir();
    // The field handbook a new worker sees by itself is closed for the run. The controller keeps
    // no time at which it would show by itself, so nothing was pending and the offset stays 0.
    Runner->StartTimeOffset = 0.0;
    if (AZorvPlayerController* ZorvController = Cast<AZorvPlayerController>(Controller))
    {
        ZorvController->bHandbookOpen = false;
    }
    FFileManager::Get().MakeDirectory(Runner->ShotDir, true);
    UE_LOG(LogZorvane, Display, "AUTOTEST start scenario=%s", ZorvAutoTest::CleanForLog(Name).c_str());

    ZorvAutoTest::DrawOffscreenOnlyWhenAsked();
    if (!ZorvAutoTest::IsAcceptableScenarioName(Name))
    {
        Runner->bRefusedName = true;
        Runner->Check(false, "scenario name refused: only letters, digits, '_' and '-' are allowed");
        Runner->Finish();
    }
    return Runner;
}

void AZorvAutoTest::Tick(float DeltaSeconds)
{
    AActor::Tick(DeltaSeconds);
    LastDeltaSeconds = DeltaSeconds;
    Elapsed += DeltaSeconds;
    StepTime += DeltaSeconds;
    // The ground's meshes are built on workers and come in a frame or so after an edit. At a
    // fixed step the frames run many times faster than real time, and on a busy machine the
    // meshes of a stroke could arrive after the next stroke was aimed at the old ground: every
    // frame of a self-test waits for the meshes of the edits so far instead, and for their
    // colliders, which cook on workers too: a charge thrown into a fresh pit must not land on
    // the ground the pit replaced. The colliders of the finds a dig opens cook on workers as
    // well, and what is thrown or traced across a fresh pit meets them: they go in at once too.
    if (AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(GetWorld()))
    {
        if (Terrain->HasPendingRemesh())
        {
            Terrain->FinishPendingRemesh();
        }
        Terrain->FinishPendingColliders();
    }
    if (UPhysicsWorldSubsystem* Physics = UPhysicsWorldSubsystem::Get(GetWorld()))
    {
        Physics->FinishPendingCooks();
    }

    AZorvPlayerController* Controller = Cast<AZorvPlayerController>(GetOwner());
    AHUD* Hud = Controller ? Controller->GetHUD() : nullptr;
    if (bRestoreHud && Hud)
    {
        bRestoreHud = false;
        Hud->bShowHUD = true;
    }
    if (!bBeautyApplied && IsBeautyRun(Scenario))
    {
        bBeautyApplied = true;
        if (Controller)
        {
            for (const char* Command : {"scalability 3", "r.ScreenPercentage 100", "DisableAllScreenMessages"})
            {
                Controller->ConsoleCommand(Command, true);
            }
        }
    }

    AZorvCharacter* Character = Controller ? Cast<AZorvCharacter>(Controller->GetPawn()) : nullptr;
    if (Character)
    {
        Pawn = Character;
    }
    else
    {
        Character = Pawn.Get();
    }
    if (bFinishWhenJudged && JudgmentsDue <= 0)
    {
        bFinishWhenJudged = false;
        Finish();
    }
    if (!Character || Step >= ZorvAutoTest::FinishedStep)
    {
        return;
    }
    if (Elapsed > ZorvAutoTest::TimeoutSeconds(Scenario, GetHostWaitSeconds()))
    {
        Check(false, "scenario timed out");
        JudgmentsDue = 0;
        Finish();
        return;
    }
    if (bFinishWhenJudged)
    {
        return;
    }
    TickScenario(Character, Controller);
}

void AZorvAutoTest::Check(bool bOk, const FString& Label)
{
    if (IsMenuScenario(Scenario))
    {
        ZorvMenuAutoTest::Check(bOk, Label);
        return;
    }
    (bOk ? PassCount : FailCount) += 1;
    UE_LOG(LogZorvane, Display, "AUTOTEST %s: %s", bOk ? "PASS" : "FAIL", ZorvAutoTest::CleanForLog(Label).c_str());
}

void AZorvAutoTest::Shot(const FString& Name)
{
    if (bRefusedName)
    {
        return;
    }
    AZorvPlayerController* Controller = Cast<AZorvPlayerController>(GetOwner());
    if (IsBeautyRun(Scenario))
    {
        AHUD* Hud = Controller ? Controller->GetHUD() : nullptr;
        if (Hud && !Str::Contains(Name, "_ui", ESearchCase::IgnoreCase) && !IsBeautyHudMode())
        {
            if (Hud->bShowHUD)
            {
                bRestoreHud = true;
            }
            Hud->bShowHUD = false;
        }
        for (AZorvCharacter* Worker : TActorRange<AZorvCharacter>(GetWorld()))
        {
            if (USceneComponent* NameTag = Worker->NameTag.Get())
            {
                NameTag->SetHiddenInGame(true, false);
            }
        }
    }
    const FString Path = FPaths::Combine(ShotDir, ZorvAutoTest::ShotFileName(Scenario, Name));
    if (FGameViewport* Viewport = FGameViewport::GetActive())
    {
        Viewport->GetRenderer().RequestScreenshot(Path);
    }
    UE_LOG(LogZorvane, Display, "AUTOTEST shot %s", ZorvAutoTest::CleanForLog(Path).c_str());
}

void AZorvAutoTest::JudgeShot(const FString& Name, TFunction<void(AZorvAutoTest&, const FImage&)> Judge)
{
    Shot(Name);
    // The null renderer never hands a capture back: nothing is drawn there to judge.
    FGameViewport* Viewport = FGameViewport::GetActive();
    if (bRefusedName || !Viewport || Viewport->GetRenderer().GetMode() == ERenderMode::Null)
    {
        Judge(*this, FImage());
        return;
    }
    ++JudgmentsDue;
    TWeakObjectPtr<AZorvAutoTest> Self(this);
    Viewport->GetRenderer().RequestFullCapture([Self, Judge = std::move(Judge)](FImage&& Pixels) {
        if (AZorvAutoTest* Runner = Self.Get())
        {
            Judge(*Runner, Pixels);
            --Runner->JudgmentsDue;
        }
    });
}

void AZorvAutoTest::Finish()
{
    if (Step >= ZorvAutoTest::FinishedStep)
    {
        return;
    }
    if (JudgmentsDue > 0)
    {
        bFinishWhenJudged = true;
        return;
    }
    if (IsMenuScenario(Scenario) || Str::EqualsIgnoreCase(Scenario, "charedit"))
    {
        PassCount += GZorvMenuTestPasses;
        FailCount += GZorvMenuTestFails;
    }
    UE_LOG(LogZorvane, Display, "AUTOTEST RESULT scenario=%s pass=%d fail=%d", ZorvAutoTest::CleanForLog(Scenario).c_str(), PassCount, FailCount);
    Step = ZorvAutoTest::FinishedStep;
    if (bAutoQuit)
    {
        if (UWorld* World = GetWorld())
        {
            if (World->IsPaused())
            {
                UGameplayStatics::SetGamePaused(this, false);
            }
            World->GetTimerManager().SetTimer(QuitTimer, this, &AZorvAutoTest::QuitAfterFinish, ZorvAutoTest::AutoQuitDelaySeconds, false);
        }
    }
}

void AZorvAutoTest::QuitAfterFinish()
{
    if (GEngine)
    {
        GEngine->RequestExit("ZorvAutoQuit");
    }
}

void AZorvAutoTest::NextStep()
{
    Step += 1;
    StepTime = 0.f;
}

bool AZorvAutoTest::AtTime(float T) const { return ZorvAutoTest::CrossesMoment(StepTime, LastDeltaSeconds, T); }

bool AZorvAutoTest::PastTime(float T) const { return T < StepTime; }

bool AZorvAutoTest::IsBeautyMode()
{
    static const bool bBeauty = FParse::Param(FCommandLine::Get(), "ZorvBeauty");
    return bBeauty;
}

bool AZorvAutoTest::IsBeautyHudMode()
{
    static const bool bBeautyHud = FParse::Param(FCommandLine::Get(), "ZorvBeautyHUD");
    return bBeautyHud;
}

float AZorvAutoTest::GetHostWaitSeconds() { return ZorvAutoTest::ParseHostWaitSeconds(FCommandLine::Get()); }

void AZorvAutoTest::LookAt(AZorvCharacter* Character, const FVector& Point)
{
    AController* Controller = Character ? Character->GetController() : nullptr;
    if (!Controller)
    {
        return;
    }
    Controller->SetControlRotation(ZorvAutoTest::LookRotation(ZorvAutoTest::EyePoint(Character), Point));
}

void AZorvAutoTest::GrantSackUpgrades(UWorld* World, int32 Count)
{
    AZorvGameState* GameState = World ? World->GetGameState<AZorvGameState>() : nullptr;
    if (!GameState || !GameState->HasAuthority())
    {
        return;
    }
    for (int32 I = 1; I <= Count; ++I)
    {
        GameState->GrantUnlock(FName(Str::Printf("Upgrade.Sack%d", I)));
    }
}
