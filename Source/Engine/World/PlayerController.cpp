#include "Engine/World/PlayerController.h"

#include "Engine/Core/ConsoleManager.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/World/Engine.h"
#include "Engine/World/GameModeBase.h"
#include "Engine/World/Pawn.h"
#include "Engine/World/World.h"

DEFINE_LOG_CATEGORY_STATIC(LogPlayerController, Log, All)

ZCLASS_IMPL(APlayerController)

APlayerController::APlayerController()
{
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.bTickEvenWhenPaused = true;
}

bool APlayerController::IsLocalController() const
{
    return bIsLocalPlayerController || GetNetMode() == NM_Standalone;
}

void APlayerController::TickActor(float DeltaSeconds, ELevelTick TickType, FActorTickFunction& ThisTickFunction)
{
    Super::TickActor(DeltaSeconds, TickType, ThisTickFunction);
    if (!IsActorBeingDestroyed() && IsLocalController())
    {
        PlayerTick(DeltaSeconds);
    }
}

void APlayerController::PlayerTick(float DeltaTime)
{
    if (APawn* ControlledPawn = GetPawn())
    {
        ControlledPawn->FaceRotation(GetControlRotation(), DeltaTime);
    }
}

void APlayerController::ClientSetHUD(TSubclassOf<AHUD> NewHUDClass)
{
    if (AHUD* Old = MyHUD.Get())
    {
        Old->Destroy();
        MyHUD = nullptr;
    }
    UWorld* World = GetWorld();
    if (!World)
    {
        return;
    }
    if (!IsLocalController())
    {
        // A joined player's controller on the host: the HUD belongs on that player's screen.
        if (HasAuthority() && World->Hooks.SendClientSetHUD)
        {
            World->Hooks.SendClientSetHUD(this, NewHUDClass ? NewHUDClass.Get() : AHUD::StaticClass());
        }
        return;
    }
    FActorSpawnParameters Params;
    Params.Owner = this;
    Params.Instigator = GetInstigator();
    MyHUD = World->SpawnActor<AHUD>(NewHUDClass ? NewHUDClass.Get() : AHUD::StaticClass(), Params);
}

void APlayerController::ClientSetHUDByPath(const FString& HUDClassPath)
{
    // The path comes from the host: only a class of this build that is a HUD and can be made
    // is spawned here.
    UClass* Class = HUDClassPath.empty() ? nullptr : UClass::FindClass(HUDClassPath);
    if (!Class || !Class->IsChildOf(AHUD::StaticClass()) || !Class->CanInstantiate())
    {
        UE_LOG(LogPlayerController, Warning, "Refused the HUD class '%s' for %s: not a HUD class of this build",
               Str::StripControlChars(HUDClassPath).c_str(), GetName().c_str());
        return;
    }
    ClientSetHUD(Class);
}

void APlayerController::RegisterConsoleCommand(FName Name, TFunction<void(const TArray<FString>&)> Handler)
{
    if (!Name.IsNone() && Handler)
    {
        ConsoleCommands[Name] = std::move(Handler);
    }
}

bool APlayerController::ProcessConsoleExec(const FString& Command)
{
    TArray<FString> Words = IConsoleManager::SplitArguments(Command);
    if (Words.empty())
    {
        return false;
    }
    // Only names that were registered can match; the rest of the text is handed over as words.
    const FName Name = FName::Find(Words[0]);
    auto It = Name.IsNone() ? ConsoleCommands.end() : ConsoleCommands.find(Name);
    if (It == ConsoleCommands.end())
    {
        return false;
    }
    Words.erase(Words.begin());
    It->second(Words);
    return true;
}

FString APlayerController::ConsoleCommand(const FString& Command, bool bWriteToLog)
{
    // The command gets its words as typed: a control character inside a name must reach the
    // check of that name and be refused there, never be removed silently into another name
    // ("a\x01b" is no way to write "ab"). Only the log shows the text cleaned.
    const FString Shown = Str::StripControlChars(Command);
    if (bWriteToLog)
    {
        UE_LOG(LogPlayerController, Log, "Console command: %s", Shown.c_str());
    }
    if (ProcessConsoleExec(Command))
    {
        return "ok";
    }
    if (GEngine && GEngine->Exec(GetWorld(), Command))
    {
        return "ok";
    }
    UE_LOG(LogPlayerController, Log, "Command not recognized: %s", Shown.c_str());
    return FString();
}

void APlayerController::ClientMessage(const FString& Message, FName, float)
{
    UE_LOG(LogPlayerController, Log, "Message to %s: %s", GetName().c_str(), Str::StripControlChars(Message).c_str());
}

bool APlayerController::SetPause(bool bPause)
{
    UWorld* World = GetWorld();
    AGameModeBase* GameMode = World ? World->GetAuthGameMode() : nullptr;
    if (!GameMode)
    {
        return false;
    }
    return bPause ? GameMode->SetPause(this) : GameMode->ClearPause();
}

bool APlayerController::IsPaused() const
{
    const UWorld* World = GetWorld();
    return World && World->IsPaused();
}

void APlayerController::GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
    OutRotation = GetControlRotation();
    if (APawn* ControlledPawn = GetPawn())
    {
        OutLocation = ControlledPawn->GetPawnViewLocation();
    }
    else
    {
        OutLocation = GetActorLocation();
    }
}

void APlayerController::Destroyed()
{
    if (AHUD* HUD = MyHUD.Get())
    {
        HUD->Destroy();
    }
    Super::Destroyed();
}
