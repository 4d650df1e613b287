/*
 * Files one sample note without anyone at the keyboard. A start-up hook puts a ticker callback in
 * place for this scenario alone, and the callback walks a single static state record through four
 * steps: wait for a player on site, open the form with F8, type and file the text, then watch the
 * count in the pending folder. A step presses its keys once and stamps the time, and the next one
 * measures its pause from that stamp. Both outcomes leave through Finish, which logs the result
 * and asks the engine to exit.
 */
#include "Zorvane/Test/ZorvAutoTestFieldNoteSample.h"

#include "Engine/Core/CoreDelegates.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Core/Ticker.h"
#include "Engine/Input/EnhancedInputLocalPlayerSubsystem.h"
#include "Engine/Input/InputKey.h"
#include "Engine/World/Engine.h"
#include "Engine/World/GameInstance.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvRunMode.h"
#include "Zorvane/Notes/ZorvFieldNotes.h"
#include "Zorvane/Test/ZorvAutoTestFieldNotes.h"
#include "Zorvane/Test/ZorvAutoTestHelpers.h"
#include "Zorvane/ZorvLog.h"

namespace ZorvAutoTestFieldNoteSample
{
const FString SampleText = "SAMPLE NOTE from the dev (a test of the F8 system, please ignore).\n"
                           "About 30 seconds in, standing at camp: the Delivery Hopper sign still says \"EVERY LITRE COUNTS\" "
                           "but everything else talks about clods now. Expected it to say clods.";

namespace
{
bool RegisterStartHook()
{
    FCoreDelegates::OnPostEngineInit.AddStatic(&OnPostEngineInit);
    return true;
}
// Initialised for the side effect alone: the hook is in place before the engine announces its
// start, and the value itself is not read.
const bool GStartHookRegistered = RegisterStartHook();

FZorvFieldNoteSampleState& GetState()
{
    static FZorvFieldNoteSampleState State;
    return State;
}

// Returns false so that Tick can hand the value straight to the ticker, which then drops the
// callback; the result line is therefore written once.
bool Finish(bool bPassed, const FString& Label)
{
    UE_LOG(LogZorvane, Display, "AUTOTEST %s: %s", bPassed ? "PASS" : "FAIL", Label.c_str());
    UE_LOG(LogZorvane, Display, "AUTOTEST RESULT scenario=fieldnotesample pass=%d fail=%d", bPassed ? 1 : 0, bPassed ? 0 : 1);
    if (GEngine)
    {
        GEngine->RequestExit("field notes sample done");
    }
    return false;
}
} // namespace

void OnPostEngineInit()
{
    if (!Str::EqualsIgnoreCase(FZorvRunMode::Get().Scenario, "fieldnotesample"))
    {
        return;
    }
    GetState() = FZorvFieldNoteSampleState();
    UE_LOG(LogZorvane, Display, "AUTOTEST start scenario=fieldnotesample");
    FTSTicker::GetCoreTicker().AddTicker([](float) { return Tick(GetState()); }, 0.1f);
}

bool Tick(FZorvFieldNoteSampleState& State)
{
    const double Now = FPlatformTime::Seconds();
    if (State.StartTime == 0)
    {
        State.StartTime = Now;
    }
    // Set each call: the viewport may come after the engine, and a map load makes a new one.
    ZorvAutoTest::DrawOffscreenOnlyWhenAsked();
    UWorld* World = GEngine ? GEngine->GetCurrentWorld() : nullptr;
    UGameInstance* Instance = GEngine ? GEngine->GetGameInstance() : nullptr;
    UZorvFieldNotes* Notes = Instance ? Instance->GetSubsystem<UZorvFieldNotes>() : nullptr;
    APlayerController* Controller = Instance && World ? Instance->GetFirstLocalPlayerController(World) : nullptr;
    UEnhancedInputLocalPlayerSubsystem* Input = Controller ? UEnhancedInputLocalPlayerSubsystem::Get(Controller) : nullptr;
    const bool bOnSite = Controller && Controller->GetPawn() && Notes && Input;
    const double SinceMark = Now - State.StepMark;
    // Stamps the time along with the step. SinceMark was worked out above, so it keeps the old
    // step's value until the next call.
    const auto Next = [&](int32 Step) {
        State.Step = Step;
        State.StepMark = Now;
    };
    switch (State.Step)
    {
    case 0:
        // The 25 s run from the first tick, not from the player's arrival: a player on site at 10
        // s waits 15 s more, one who arrives at 40 s goes on at once.
        if (bOnSite && Now - State.StartTime > 25)
        {
            // Counted before F8, as the last step compares against it: with 2 notes already
            // waiting, the sample has left once the count is back to 2 or lower.
            State.PendingBefore = ZorvAutoTestFieldNotes::CountJsonFiles(UZorvFieldNotes::GetPendingDir());
            ZorvAutoTestFieldNotes::PressKey(*Notes, Input->GetDeviceState(), EKeys::F8);
            Next(1);
        }
        else if (Now - State.StartTime > 120)
        {
            return Finish(false, "no player on site after 120 s");
        }
        return true;
    case 1:
        if (bOnSite && SinceMark > 1.5)
        {
            FInputDeviceState& Device = Input->GetDeviceState();
            ZorvAutoTestFieldNotes::TypeText(*Notes, Device, SampleText);
            for (int32 I = 0; I < 5; ++I)
            {
                ZorvAutoTestFieldNotes::PressKey(*Notes, Device, EKeys::Tab);
            }
            ZorvAutoTestFieldNotes::PressKey(*Notes, Device, EKeys::Two, false, true);
            Next(2);
        }
        return true;
    case 2:
        if (bOnSite && SinceMark > 1)
        {
            ZorvAutoTestFieldNotes::PressKey(*Notes, Input->GetDeviceState(), EKeys::Enter);
            Next(3);
        }
        return true;
    default:
        if (SinceMark <= 2)
        {
            return true;
        }
        // Filed notes are written on a worker: the count means something once none is in hand.
        if (Notes && Notes->NotesBeingFiled() == 0 && !Notes->LastFiledId.empty() &&
            ZorvAutoTestFieldNotes::CountJsonFiles(UZorvFieldNotes::GetPendingDir()) <= State.PendingBefore)
        {
            return Finish(true, Str::Printf("the sample note left pending/ (the server answered 201) after %.1f s", SinceMark));
        }
        if (SinceMark > 45)
        {
            return Finish(false, "the sample note is still in pending/ after 45 s (see LogZorvane for the server's answer)");
        }
        return true;
    }
}
} // namespace ZorvAutoTestFieldNoteSample
