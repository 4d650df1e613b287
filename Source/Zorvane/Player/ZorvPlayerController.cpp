#include "Zorvane/Player/ZorvPlayerController.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Net/NetFunction.h"
#include "Engine/World/GameplayStatics.h"
#include "Engine/World/World.h"
#include "Engine/Input/EnhancedInputLocalPlayerSubsystem.h"
#include "Engine/Render/GameViewport.h"
#include "Zorvane/Automation/ZorvCollectorBot.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Online/ZorvSessionSubsystem.h"
#include "Zorvane/Player/ZorvSiteCommands.h"
#include "Zorvane/Settings/ZorvUserSettings.h"
#include "Zorvane/Settings/ZorvVideoSettings.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "ZorvTerrain/Public/ZorvTerrainSyncComponent.h"

ZCLASS_IMPL(AZorvPlayerController)

ZNET_FUNCTION(AZorvPlayerController, ServerRequestTerrainSync, Server, Reliable, ())
ZNET_FUNCTION(AZorvPlayerController, ServerSave, Server, Reliable, (const FString& Slot), Slot)
ZNET_FUNCTION(AZorvPlayerController, ServerLoad, Server, Reliable, (const FString& Slot), Slot)
ZNET_FUNCTION(AZorvPlayerController, ClientSiteSaved, Client, Reliable, (const FString& InSiteName), InSiteName)

AZorvPlayerController::AZorvPlayerController()
{
    PrimaryActorTick.bCanEverTick = true;
    TerrainSync = CreateDefaultSubobject<UZorvTerrainSyncComponent>("TerrainSync");

    // "ZorvSave" alone or "ZorvSave Autosave" saves the session's own slot with the notice.
    RegisterConsoleCommand(FName("ZorvSave"), [this](const TArray<FString>& Args)
    {
        const FString Slot = Args.empty() ? FString() : Args[0];
        ServerSave(Str::EqualsIgnoreCase(Slot, "Autosave") ? FString() : Slot);
    });
    // "ZorvLoad" alone reopens the slot "Manual".
    RegisterConsoleCommand(FName("ZorvLoad"), [this](const TArray<FString>& Args)
    {
        ServerLoad(Args.empty() || Args[0].empty() ? FString("Manual") : Args[0]);
    });
}

void AZorvPlayerController::Tick(float DeltaSeconds)
{
    APlayerController::Tick(DeltaSeconds);
    LastViewDeltaSeconds = DeltaSeconds;
    if (HasAuthority())
    {
        return;
    }
    const AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(GetWorld());
    if (!Terrain)
    {
        return;
    }
    if (!bTerrainSyncRequested && Terrain->VoxelWorld)
    {
        bTerrainSyncRequested = true;
        ServerRequestTerrainSync();
    }
    if (Terrain->bSynced && TerrainSync)
    {
        HashReportCountdown -= DeltaSeconds;
        if (HashReportCountdown <= 0.0f)
        {
            HashReportCountdown = HashReportIntervalSeconds;
            TerrainSync->ServerReportHash(Terrain->LastSeq, Terrain->GetTerrainHash());
        }
    }
}

void AZorvPlayerController::ServerRequestTerrainSync_Implementation()
{
    if (TerrainSync)
    {
        TerrainSync->StartSnapshot();
    }
}

void AZorvPlayerController::ServerSave_Implementation(const FString& Slot)
{
    if (IZorvSiteCommands* GameMode = IZorvSiteCommands::Find(GetWorld()))
    {
        GameMode->HandleSaveCommand(this, Slot);
    }
}

void AZorvPlayerController::ServerLoad_Implementation(const FString& Slot)
{
    if (IZorvSiteCommands* GameMode = IZorvSiteCommands::Find(GetWorld()))
    {
        GameMode->HandleLoadCommand(this, Slot);
    }
}

void AZorvPlayerController::ClientSiteSaved_Implementation(const FString& InSiteName)
{
    SiteSavedAt = GetWorld() ? GetWorld()->GetTimeSeconds() : 0.0;
    SavedSiteName = Str::StripControlChars(InSiteName);
}

void AZorvPlayerController::QuitToMenu()
{
    UWorld* World = GetWorld();
    if (!World)
    {
        return;
    }
    if (HasAuthority())
    {
        if (IZorvSiteCommands* GameMode = IZorvSiteCommands::Find(World))
        {
            GameMode->SaveSite(false);
        }
    }
    if (UZorvSessionSubsystem* Sessions = UZorvSessionSubsystem::Get(this))
    {
        Sessions->EndHostedSession();
    }
    UGameplayStatics::OpenLevel(this, "/Game/Zorvane/Maps/L_Menu");
}

void AZorvPlayerController::OpenTerminal(AActor* Terminal)
{
    OpenTerminalActor = Terminal;
    bShowMouseCursor = Terminal != nullptr;
    SetInputMode(FInputModeGameAndUI());
}

void AZorvPlayerController::OpenBotPanel(AZorvCollectorBot* Bot)
{
    BotPanelBot = Bot;
    bShowMouseCursor = Bot != nullptr;
    SetInputMode(FInputModeGameAndUI());
}

bool AZorvPlayerController::WantsMouseCursor() const
{
    return bShowMouseCursor || OpenTerminalActor.Get() || BotPanelBot.Get() || bPauseMenuOpen || bHandbookOpen || bLockerOpen;
}

void AZorvPlayerController::NoteLeftMouse(bool bDown)
{
    if (bDown && !bLeftMouseDown)
    {
        bClickHeldFromUI = WantsMouseCursor();
    }
    else if (!bDown)
    {
        bClickHeldFromUI = false;
    }
    bLeftMouseDown = bDown;
}

bool AZorvPlayerController::IsUIClickHeld() const
{
    return bClickHeldFromUI && bLeftMouseDown;
}

void AZorvPlayerController::PlayerTick(float DeltaTime)
{
    APlayerController::PlayerTick(DeltaTime);
    if (!bSettingsApplied)
    {
        bSettingsApplied = true;
        FZorvUserSettings::Get().Apply(this);
    }
    // An applied video mode nobody kept goes back by itself.
    FZorvVideoSettings::Get().Tick();
    if (UEnhancedInputLocalPlayerSubsystem* Input = UEnhancedInputLocalPlayerSubsystem::Get(this))
    {
        NoteLeftMouse(Input->GetDeviceState().IsKeyDown(EKeys::LeftMouseButton));
    }
    // First-person looking wants the mouse captured while no screen shows the cursor.
    if (FGameViewport* Viewport = FGameViewport::GetActive(); Viewport && GetPawn<AZorvCharacter>())
    {
        const bool bCapture = !WantsMouseCursor();
        if (bCapture != bMouseCaptured)
        {
            bMouseCaptured = bCapture;
            Viewport->SetRelativeMouseMode(bCapture);
        }
        // The player's own field of view, whatever changed it last.
        AZorvCharacter* Worker = GetPawn<AZorvCharacter>();
        Worker->CameraFieldOfViewDeg = FZorvUserSettings::Get().FieldOfView;
        Viewport->FieldOfViewDeg = Worker->CameraFieldOfViewDeg;
    }
}

void AZorvPlayerController::GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
    if (AZorvCharacter* Worker = GetPawn<AZorvCharacter>())
    {
        Worker->CalcCamera(LastViewDeltaSeconds, OutLocation, OutRotation);
        return;
    }
    APlayerController::GetPlayerViewPoint(OutLocation, OutRotation);
}
