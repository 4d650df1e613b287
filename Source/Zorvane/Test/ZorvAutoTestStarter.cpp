#include "Zorvane/Test/ZorvAutoTestStarter.h"

#include "Engine/Core/Paths.h"
#include "Engine/Object/Class.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvRunMode.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestHelpers.h"

ZCLASS_IMPL(UZorvAutoTestStarter)

namespace
{
// A self-test saves, deletes and overwrites sites, settings and the profile: started without a
// saved folder on the command line it works in the sibling folder "Saved_AutoTest", never in
// the player's own.
const bool GSelfTestsKeepToTheirOwnFolder = (FPaths::AddIsolatedRunOption("ZorvAutoTest=", "_AutoTest"), true);
} // namespace

void UZorvAutoTestStarter::Initialize(FSubsystemCollectionBase& Collection)
{
    UTickableWorldSubsystem::Initialize(Collection);
    ZorvAutoTest::InstallCrashDialogHook();
    bSelfTest = FZorvRunMode::Get().bSelfTest;
}

void UZorvAutoTestStarter::Tick(float DeltaTime)
{
    UTickableWorldSubsystem::Tick(DeltaTime);
    UWorld* World = GetWorld();
    if (!World)
    {
        return;
    }
    for (TActorIterator<AZorvAutoTest> It(World); It; ++It)
    {
        bStarted = true;
        return;
    }
    for (const TObjectPtr<APlayerController>& Controller : World->GetPlayerControllers())
    {
        if (Controller && Controller->IsLocalController() && Cast<AZorvPlayerController>(Controller.Get()))
        {
            bStarted = AZorvAutoTest::StartFromCommandLine(Controller.Get()) != nullptr;
            return;
        }
    }
}
