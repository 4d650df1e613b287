// The in-game HUD's console commands, for trying the pages by hand and for the offscreen
// photographs: "ZorvHUDPage <page> [arg]" opens a page on the local player's HUD and
// "ZorvHUDShot <seconds> <name>" takes a screenshot once the page has had time to settle.

#include "Engine/Core/ConsoleManager.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/TimerManager.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/HUD/ZorvHUD.h"
#include "Zorvane/Building/ZorvTerminal.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Gives null for a missing world, a world with no player yet or a controller of another class, so
// callers have one result to test.
AZorvPlayerController* LocalController(UWorld* World)
{
    return World ? Cast<AZorvPlayerController>(World->GetFirstPlayerController()) : nullptr;
}

// A missing argument gives Default as it stands, while a given one is held to -1000..1000: "5000"
// becomes 1000 and "abc" reads as 0.
int32 ArgNumber(const TArray<FString>& Args, size_t Index, int32 Default)
{
    return Args.size() > Index ? int32(std::clamp(std::atol(Args[Index].c_str()), -1000L, 1000L)) : Default;
}

/// Opens one page; false (with the reason logged) when it cannot.
bool OpenPage(UWorld& World, AZorvPlayerController& PC, AZorvHUD& Hud, const TArray<FString>& Args)
{
    // The page name works in either case. With no arguments it is empty, matches no page and ends
    // in the usage warning.
    const FString Page = Args.empty() ? FString() : Str::ToLower(Args[0]);
    const double Now = World.GetTimeSeconds();
    AZorvGameState* GS = World.GetGameState<AZorvGameState>();
    if (Page == "journal")
    {
        PC.bJournalOpen = true;
        PC.JournalPage = std::max(ArgNumber(Args, 1, 0), 0);
    }
    else if (Page == "handbook")
    {
        PC.bHandbookOpen = true;
    }
    else if (Page == "pause" || Page == "settings")
    {
        PC.SetPauseMenuOpen(true);
        // Written for both names, so "pause" also clears a settings view left open from an earlier
        // visit.
        PC.bPauseSettingsOpen = Page == "settings";
    }
    else if (Page == "tutorial")
    {
        Hud.TutorialStep = std::clamp(ArgNumber(Args, 1, 0), 0, 6);
        // Dating the step one second back makes it look already under way when it is next drawn.
        Hud.TutorialStepTime = Now - 1;
    }
    else if (Page == "radio" && GS)
    {
        // A line as if it had been on air for three seconds, so its caption is fully typed.
        const FString Text = Args.size() > 1 ? Args[1] : FString("Morning, crew. The hopper at camp is open and the market likes clay today.");
        // The line must be in the log before the next call, which finds it by its index, the last
        // one. Both carry the same start time. Without a game state this branch is not taken and
        // "radio" gives the usage warning.
        GS->RadioLog.push_back({Now - 3, "Dispatch - Site Office", Text, false, EZorvRadioSpeaker::Dispatch, FName()});
        Hud.Radio.PickRadioLine(GS->RadioLog, int32(GS->RadioLog.size()) - 1, Now - 3);
    }
    else if (Page == "terminal")
    {
        AZorvCharacter* Worker = PC.GetPawn<AZorvCharacter>();
        AZorvTerminal* Terminal = nullptr;
        // Without a pawn the loop does not run. When several terminals are within 400 units the
        // last one visited is used, which need not be the nearest.
        for (TActorIterator<AZorvTerminal> It(&World); It && Worker; ++It)
        {
            if (It->SellsFromCatalog() && FVector::Dist(It->GetActorLocation(), Worker->GetActorLocation()) < 400)
            {
                Terminal = *It;
            }
        }
        // Only the side with authority may add a terminal to the world, so a client out of reach
        // of one gets the warning below. The offset runs along the world's X axis and does not
        // follow the way the player faces.
        if (!Terminal && Worker && PC.HasAuthority())
        {
            // A terminal beside the player, where the camp has none within reach.
            Terminal = World.SpawnActor<AZorvTerminal>(nullptr, Worker->GetActorLocation() + FVector(150, 0, 0), FRotator::ZeroRotator);
        }
        if (!Terminal)
        {
            UE_LOG(LogZorvane, Warning, "ZorvHUDPage: no catalog terminal within reach.");
            return false;
        }
        PC.OpenTerminal(Terminal);
        if (Args.size() > 1)
        {
            Hud.CatalogCategory = 0;
            // The id is stored without checking it against the catalog.
            Hud.CatalogSelectedTool = FName(Args[1]);
        }
    }
    else if (Page == "click" && Args.size() > 1)
    {
        // Takes the same path as a real click. That call reports nothing back, so the command logs
        // success even for an id that no branch knows.
        Hud.NotifyHitBoxClick(FName(Args[1]));
    }
    else if (Page == "close")
    {
        PC.RestoreGameInput();
    }
    else
    {
        UE_LOG(LogZorvane, Warning, "ZorvHUDPage: journal [page], handbook, pause, settings, tutorial [step], radio [text], terminal [tool], "
                                    "click <id>, close");
        return false;
    }
    return true;
}

// A static object whose construction registers the command. The handler checks for a controller
// and a HUD first, and OpenPage can then work with references.
FAutoConsoleCommand GHUDPageCommand(
    "ZorvHUDPage", "ZorvHUDPage <page> [arg]: opens an in-game page on the local player's HUD",
    TFunction<void(const TArray<FString>&, UWorld*)>([](const TArray<FString>& Args, UWorld* World) {
        AZorvPlayerController* PC = LocalController(World);
        AZorvHUD* Hud = PC ? PC->GetHUD<AZorvHUD>() : nullptr;
        if (!Hud)
        {
            UE_LOG(LogZorvane, Warning, "ZorvHUDPage: there is no local player with the site's HUD.");
            return;
        }
        // World needs no test of its own, because LocalController returns null without one and the
        // handler has then already left.
        if (OpenPage(*World, *PC, *Hud, Args))
        {
            // Control characters are taken out so that typed text cannot break up the log line.
            UE_LOG(LogZorvane, Log, "ZorvHUDPage: %s shown.", Str::StripControlChars(Str::Join(Args, " ")).c_str());
        }
    }));

FAutoConsoleCommand GHUDShotCommand(
    "ZorvHUDShot", "ZorvHUDShot <seconds> <name>: a screenshot after that much game time",
    TFunction<void(const TArray<FString>&, UWorld*)>([](const TArray<FString>& Args, UWorld* World) {
        AZorvPlayerController* PC = LocalController(World);
        if (!PC || Args.size() < 2)
        {
            UE_LOG(LogZorvane, Warning, "ZorvHUDShot: <seconds> <name>, with a local player.");
            return;
        }
        // A non-number reads as 0 and is raised to 0.05, and 90 is cut to 60, so the delay is
        // above zero and ends within a minute.
        const float Delay = std::clamp(float(std::atof(Args[0].c_str())), 0.05f, 60.0f);
        const FString Name = Args[1];
        // The controller may be gone when the timer fires, so the callback holds it weakly and
        // then does nothing. The name is captured as a copy because the arguments belong to this
        // call.
        TWeakObjectPtr<AZorvPlayerController> Weak(PC);
        FTimerHandle Handle;
        World->GetTimerManager().SetTimer(Handle, PC, [Weak, Name] {
            if (AZorvPlayerController* Owner = Weak.Get())
            {
                Owner->ConsoleCommand("Screenshot " + Name, true);
            }
        }, Delay);
    }));
} // namespace
