#pragma once
// APlayerController: one per player. Possesses the player's pawn, owns the HUD on the local
// machine, keeps the input mode and runs console commands typed by the player. PlayerTick
// runs every frame on the controlling machine. Game thread only.

#include "Engine/World/Controller.h"
#include "Engine/World/HUD.h"

/// What input goes where (the input layer reads it).
enum class EInputMode : uint8
{
    GameOnly,
    UIOnly,
    GameAndUI,
};

struct FInputModeDataBase
{
    EInputMode Mode = EInputMode::GameOnly;
};
struct FInputModeGameOnly : FInputModeDataBase
{
    FInputModeGameOnly() { Mode = EInputMode::GameOnly; }
};
struct FInputModeUIOnly : FInputModeDataBase
{
    FInputModeUIOnly() { Mode = EInputMode::UIOnly; }
};
struct FInputModeGameAndUI : FInputModeDataBase
{
    FInputModeGameAndUI() { Mode = EInputMode::GameAndUI; }
};

class APlayerController : public AController
{
    ZCLASS(APlayerController, AController, Engine)
public:
    APlayerController();

    bool IsPlayerController() const override { return true; }
    bool IsLocalController() const override;
    /// Set by the engine for the controller of this machine's player.
    void SetIsLocalPlayerController(bool bLocal) { bIsLocalPlayerController = bLocal; }

    /// Runs every frame (after Tick's input) on the machine that controls this player.
    virtual void PlayerTick(float DeltaTime);
    /// The game window lost or got back the keyboard focus (this machine's player only).
    virtual void OnWindowFocusChanged(bool bFocused) { (void)bFocused; }
    void TickActor(float DeltaSeconds, ELevelTick TickType, FActorTickFunction& ThisTickFunction) override;

    AHUD* GetHUD() const { return MyHUD.Get(); }
    template <typename T> T* GetHUD() const { return Cast<T>(GetHUD()); }
    /// Replaces the HUD with one of NewHUDClass (none: a plain AHUD). A local controller makes
    /// it at once; on the host, a remote player's controller has it made on that player's own
    /// machine, through the net layer (which calls ClientSetHUDByPath there).
    virtual void ClientSetHUD(TSubclassOf<AHUD> NewHUDClass);
    /// The owning machine's end of ClientSetHUD: the class path is looked up in the class
    /// registry and only a HUD class this build can make is taken; anything else is logged and
    /// refused, and the HUD in place stays.
    void ClientSetHUDByPath(const FString& HUDClassPath);

    void SetInputMode(const FInputModeDataBase& InData) { InputMode = InData.Mode; }
    EInputMode GetInputMode() const { return InputMode; }
    bool bShowMouseCursor = false;
    bool bEnableClickEvents = false;
    bool bEnableMouseOverEvents = false;

    /// Runs a console command as this player: first the commands registered on this
    /// controller (RegisterConsoleCommand), then the engine's ("quit", "exit", console
    /// variables and commands). Returns what it printed; empty when nothing knew the command.
    virtual FString ConsoleCommand(const FString& Command, bool bWriteToLog = true);
    /// Adds a command this controller answers ("ZorvGive 3"): Handler receives the words
    /// after the command name. Commands are matched without regard to case.
    void RegisterConsoleCommand(FName Name, TFunction<void(const TArray<FString>& Args)> Handler);
    /// Override to answer commands in code; return true when handled.
    virtual bool ProcessConsoleExec(const FString& Command);

    /// A message for this player (the base logs it; the HUD layer shows it).
    virtual void ClientMessage(const FString& Message, FName Type = FName(), float LifetimeSeconds = 0.f);

    /// Pauses or resumes the game (through the game mode, which may refuse).
    virtual bool SetPause(bool bPause);
    bool IsPaused() const;

    /// Eye location and view rotation of this player.
    virtual void GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation) const;

    /// Look input in degrees, added to the control rotation at once (a view that is nudged
    /// ends where it was nudged to).
    void AddPitchInput(float Degrees) { SetControlRotation(GetControlRotation() + FRotator(Degrees, 0.0, 0.0)); }
    void AddYawInput(float Degrees) { SetControlRotation(GetControlRotation() + FRotator(0.0, Degrees, 0.0)); }

    void Destroyed() override;

protected:
    TObjectPtr<AHUD> MyHUD;
    EInputMode InputMode = EInputMode::GameOnly;
    bool bIsLocalPlayerController = false;

private:
    TMap<FName, TFunction<void(const TArray<FString>&)>> ConsoleCommands;
};
