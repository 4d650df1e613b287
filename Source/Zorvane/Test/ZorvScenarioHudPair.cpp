// A joined player's own screen: the host of a pair waits for one crew member, the client checks
// that its machine made the site's HUD for its own controller, that the HUD's last frame laid
// out the top bar and the hotbar, and that Escape opens its pause menu (without the host's
// buttons) and closes it again.
//   "hudhost" / "hudclient"   the host, then the client that joins it
// The pair runs as two processes (the host on a listen site, the client joining it); they share
// nothing but the replicated game.

#include "Engine/Core/StringUtil.h"
#include "Engine/Input/InputKey.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/GameModeBase.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestGate.h"
#include "Zorvane/Test/ZorvAutoTestUi.h"
#include "Zorvane/HUD/ZorvHUD.h"

#include <algorithm>
#include <cmath>

namespace
{
/// The pair's run; reset on the first tick of a run.
struct FHudPairRun
{
    /// Step time the client had everything it draws; negative: not yet.
    float ReadyAt = -1.f;
};

FHudPairRun& Run()
{
    static FHudPairRun State;
    return State;
}

int32 CountActors(UWorld* World, const UClass* Class)
{
    int32 N = 0;
    for (AActor* Actor : TActorRange<AActor>(World))
    {
        N += Actor->IsA(Class) ? 1 : 0;
    }
    return N;
}

/// The HUD's last frame laid out a hit box of that widget id (on the self-tests' small frame
/// the lower pause buttons lie below its edge, so being on screen is not asked).
bool HasBox(const AHUD* HUD, const char* Id)
{
    if (!HUD)
    {
        return false;
    }
    const TArray<FHudHitBox>& Boxes = HUD->GetHitBoxes().GetBoxes();
    return std::any_of(Boxes.begin(), Boxes.end(), [Id](const FHudHitBox& Box) { return Str::EqualsIgnoreCase(Box.Name, Id); });
}

void StepHost(AZorvAutoTest& R, AZorvPlayerController* PC, UWorld* World)
{
    int32 Clocked = 0;
    const int32 Crew = ZorvAutoTestGate::CountCrew(World->GetGameState<AZorvGameState>(), Clocked);
    switch (R.Step)
    {
    case 0:
        if (Crew >= 2 && CountActors(World, AZorvCharacter::StaticClass()) >= 2)
        {
            R.NextStep();
        }
        else if (R.After(180.f))
        {
            R.Check(false, "host: the client joined");
            R.Finish();
        }
        break;
    case 1:
        // The joiner's HUD is made over there: here only the host's own controller has one.
        if (R.After(3.f))
        {
            int32 Remote = 0, RemoteWithHUD = 0;
            for (APlayerController* Other : TActorRange<APlayerController>(World))
            {
                if (!Other->IsLocalController())
                {
                    ++Remote;
                    RemoteWithHUD += Other->GetHUD() ? 1 : 0;
                }
            }
            const AHUD* Own = PC->GetHUD();
            const AGameModeBase* GameMode = World->GetAuthGameMode();
            R.Check(Crew == 2, Str::Printf("host: a crew member joined (%d on site)", Crew));
            R.Check(Remote == 1 && RemoteWithHUD == 0 && Own && GameMode && Own->GetClass() == GameMode->HUDClass.Get() &&
                        CountActors(World, AHUD::StaticClass()) == 1,
                    Str::Printf("host: one HUD here, its own (%d joined, %d of them with a HUD here, %d HUDs)", Remote, RemoteWithHUD,
                                CountActors(World, AHUD::StaticClass())));
            R.NextStep();
        }
        break;
    default:
        // The client checks its own screen meanwhile; the site stays open until it has gone.
        if (R.After(5.f))
        {
            R.Finish();
        }
        break;
    }
}

void StepClient(AZorvAutoTest& R, AZorvCharacter* Pawn, AZorvPlayerController* PC, UWorld* World)
{
    FHudPairRun& S = Run();
    AZorvHUD* HUD = Cast<AZorvHUD>(PC->GetHUD());
    const AZorvGameState* GameState = World->GetGameState<AZorvGameState>();
    const UZorvInventoryComponent* Inventory = Pawn->Inventory.Get();
    switch (R.Step)
    {
    case 0:
    {
        // What the HUD reads must have arrived: the host's game state, this player's worker
        // with its hotbar and its own player state (found in the game state's list).
        const bool bReady = R.After(3.f) && GameState && Inventory && PC->FindOwnPlayerState() && !World->GetAuthGameMode();
        if (bReady && S.ReadyAt < 0.f)
        {
            S.ReadyAt = R.StepTime;
        }
        if (S.ReadyAt >= 0.f && R.StepTime > S.ReadyAt + 2.f)
        {
            const AHUD* Any = PC->GetHUD();
            // The site's game mode (on the host) names AZorvHUD; the client has no game mode.
            R.Check(HUD && HUD->GetClass() == AZorvHUD::StaticClass() && HUD->GetOwningPlayerController() == PC &&
                        CountActors(World, AHUD::StaticClass()) == 1,
                    Str::Printf("client: its own controller has the site's HUD (%s, %d HUDs here)",
                                Any ? Any->GetClass()->GetName().c_str() : "none", CountActors(World, AHUD::StaticClass())));
            const int32 Slots = std::clamp(Inventory->NumSlots, 1, 8);
            const bool bCentred = HUD && std::fabs(2.f * HUD->HotbarLeft + HUD->HotbarWidth - HUD->UIContext.ContentWidth()) < 1.f;
            R.Check(HUD && HUD->DrawCount > 0 && HUD->bTopBarDrawn && HUD->HotbarSlotsDrawn == Slots && bCentred,
                    Str::Printf("client: its last frame laid out the top bar and the hotbar (%d frames, top bar %d, %d of %d slots)",
                                HUD ? HUD->DrawCount : -1, HUD && HUD->bTopBarDrawn ? 1 : 0, HUD ? HUD->HotbarSlotsDrawn : -1, Slots));
            ZorvUI::SimulateKeyPress(EKeys::Escape);
            R.NextStep();
        }
        else if (R.After(120.f))
        {
            R.Check(false, Str::Printf("client: arrived with the game state (%d), a worker (%d) and its state (%d)", GameState ? 1 : 0,
                                       Inventory ? 1 : 0, PC->FindOwnPlayerState() ? 1 : 0));
            R.Finish();
        }
        break;
    }
    case 1:
        // A key is seen on the frame after it is sent, and the menu is drawn on the one after.
        if (R.After(0.5f))
        {
            // Every player's buttons are on screen; SAVE SITE and the slapstick switch are the host's.
            FString Missing;
            for (const char* Id : {"P_Resume", "P_Journal", "P_Settings", "P_Menu", "P_Quit"})
            {
                Missing += HasBox(HUD, Id) ? "" : Str::Printf(" %s", Id);
            }
            const bool bHostButtons = HasBox(HUD, "P_Save") || HasBox(HUD, "P_Slap");
            R.Check(PC->bPauseMenuOpen && HUD && Missing.empty() && !bHostButtons && !World->IsPaused(),
                    Str::Printf("client: Escape opens its pause menu, without the host's buttons, and the site runs on (open %d, "
                                "missing%s, host buttons %d, paused %d)",
                                PC->bPauseMenuOpen ? 1 : 0, Missing.empty() ? " none" : Missing.c_str(), bHostButtons ? 1 : 0,
                                World->IsPaused() ? 1 : 0));
            ZorvUI::SimulateKeyPress(EKeys::Escape);
            R.NextStep();
        }
        break;
    default:
        if (R.After(0.5f))
        {
            R.Check(!PC->bPauseMenuOpen && HUD && !HasBox(HUD, "P_Resume") && HUD->HotbarSlotsDrawn > 0,
                    Str::Printf("client: Escape again closes it and the hotbar is back (open %d, %d slots)", PC->bPauseMenuOpen ? 1 : 0,
                                HUD ? HUD->HotbarSlotsDrawn : -1));
            R.Finish();
        }
        break;
    }
}
} // namespace

bool AZorvAutoTest::StepHudPair(AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    const bool bHost = Str::EqualsIgnoreCase(Scenario, "hudhost");
    if (!bHost && !Str::EqualsIgnoreCase(Scenario, "hudclient"))
    {
        return false;
    }
    if (LastSeenStep != Step && Step == 0)
    {
        Run() = FHudPairRun();
    }
    LastSeenStep = Step;
    UWorld* World = GetWorld();
    if (!Character || !Controller || !World)
    {
        return true;
    }
    if (bHost)
    {
        StepHost(*this, Controller, World);
    }
    else
    {
        StepClient(*this, Character, Controller, World);
    }
    return true;
}
