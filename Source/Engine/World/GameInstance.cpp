/*
 * Starts and stops the run-long subsystems, remembers the current world, and tidies the local
 * player's name and id before storing them. Init and Shutdown are paired through bInitialized, so
 * a repeated call does nothing. Player lookups use the remembered world when the caller passes
 * none.
 */
#include "Engine/World/GameInstance.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/World/GameInstanceSubsystem.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"

ZCLASS_IMPL(UGameInstance)

UGameInstance::UGameInstance()
{
}

void UGameInstance::Init()
{
    if (bInitialized)
    {
        return;
    }
    // Set before the subsystems are created, so a nested Init call returns early.
    bInitialized = true;
    Subsystems.Initialize(this, UGameInstanceSubsystem::StaticClass());
}

void UGameInstance::Shutdown()
{
    if (!bInitialized)
    {
        return;
    }
    bInitialized = false;
    Subsystems.Deinitialize();
}

UWorld* UGameInstance::GetWorld() const
{
    return CurrentWorld.Get();
}

// Falls back to CurrentWorld when World is null; gives null when neither exists or no controller
// is local.
APlayerController* UGameInstance::GetFirstLocalPlayerController(const UWorld* World) const
{
    const UWorld* UseWorld = World ? World : CurrentWorld.Get();
    if (!UseWorld)
    {
        return nullptr;
    }
    for (const TObjectPtr<APlayerController>& Controller : UseWorld->GetPlayerControllers())
    {
        if (APlayerController* PC = Controller.Get(); PC && PC->IsLocalController())
        {
            return PC;
        }
    }
    return nullptr;
}

void UGameInstance::SetLocalPlayerName(FStringView Name)
{
    FString Clean = Str::StripControlChars(Str::Trim(Name));
    if (Clean.size() > 64)
    {
        Clean.resize(64);
    }
    // A name that is blank after cleaning becomes "Player".
    LocalPlayerName = Clean.empty() ? FString("Player") : Clean;
}

void UGameInstance::SetLocalPlayerId(FStringView Id)
{
    FString Clean = Str::StripControlChars(Str::Trim(Id));
    Str::CutUtf8(Clean, 128);
    LocalPlayerId = Clean;
}

void UGameInstance::SetWorld(UWorld* InWorld)
{
    CurrentWorld = InWorld;
}
