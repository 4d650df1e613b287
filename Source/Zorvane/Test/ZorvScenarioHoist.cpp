// "hoist": a crew's shaft hoisted out, end to end. An 11 m shaft is sunk 4.2 m from the camp's
// sell hopper; the shaft-fit finder finds it; a timber headframe goes up over it with its winch
// and skip; the worker cranks the skip down to the floor, fills it there, rings the bell, cranks
// it back up, and it tips its load into the hopper by itself.

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvSellHopper.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Haulage/ZorvHeadframe.h"
#include "Zorvane/Haulage/ZorvHoistWinch.h"
#include "Zorvane/Haulage/ZorvSkipBucket.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Scaffold/ZorvBuilderComponent.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestChecks.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/Test/ZorvScenarioShaft.h"

#include <cmath>

namespace
{
// Hoist runs anew on each tick, so what must last from one tick to the next lives in these
// globals. The pointer is weak: a headframe destroyed during the run reads as null and is caught
// by the check ahead of step 2.
TWeakObjectPtr<AZorvHeadframe> GFrame;
// Litres the skip accepted in step 3; step 4 takes half of this as the moment for the tipping
// shot.
float GLoadLitres = 0.f;
float GHopperBefore = 0.f;
// Latched by the event listener of step 3, so later company messages can't clear it.
bool GHeardBell = false;
bool GTipShot = false;

// Velocity is zeroed first so that a fall or walk in progress doesn't carry on from the new spot.
// The move doesn't sweep, so nothing standing in between stops it.
void Teleport(AZorvCharacter* Character, const FVector& At)
{
    if (UCharacterMovementComponent* Move = Character->GetCharacterMovement())
    {
        Move->Velocity = FVector::ZeroVector;
    }
    Character->SetActorLocation(At, false, nullptr, ETeleportType::TeleportPhysics);
}
} // namespace

namespace ZorvScenarios
{
// One call does one tick's work for the current step: place the headframe, crank down, fill and
// ring, then hoist and tip. Frame, skip and winch are looked up again from GFrame each time and
// are null until step 1 has placed them.
void Hoist(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter* Character = C.Character;
    AZorvSellHopper* Hopper = ZorvAutoTest::FindSellHopper(C.World);
    AZorvHeadframe* Frame = GFrame.Get();
    AZorvSkipBucket* Skip = Frame ? Frame->Skip.Get() : nullptr;
    AZorvHoistWinch* Winch = Frame ? Frame->Winch.Get() : nullptr;
    // Steps 0 and 1 share this branch, and each tick ends early until SinkBesideHopper returns
    // true.
    if (Runner.Step <= 1)
    {
        FZorvScenarioShaftFit Fit;
        if (!ZorvScenarioShaft::SinkBesideHopper(C, 1100.f, Fit))
        {
            return;
        }
        const FVector Collar = Fit.Collar;
        Runner.Check(Fit.bFits && Fit.MajorCm >= 200.f && Fit.MajorCm <= 350.f && Fit.MinorCm >= 200.f,
                     Str::Printf("the finder frames the 3 m shaft (%s, %.0f x %.0f cm) %s", Fit.bFits ? "fits" : "no fit", Fit.MajorCm, Fit.MinorCm,
                                 Fit.Why.ToString().c_str()));
        // Without a fit there is no collar to build on, so the run ends here.
        if (!Fit.bFits)
        {
            Runner.Finish();
            return;
        }
        const FTransform At(FRotator::ZeroRotator, Collar);
        // Spawning is deferred so that SourceTool is set before the actor finishes spawning.
        AZorvHeadframe* Placed = C.World->SpawnActorDeferred<AZorvHeadframe>(AZorvHeadframe::StaticClass(), At, nullptr, nullptr,
                                                                             ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
        Placed->SourceTool = C.Registry ? C.Registry->FindTool(FName("Headframe")) : nullptr;
        Placed->FinishSpawning(At);
        GFrame = Placed;
        Runner.Check(Placed->Skip.Get() && Placed->Winch.Get(), "the headframe came with its skip and winch");
        // BottomCm counts from 130 cm above the collar, not from the ground. With the collar at
        // ground height that gives 130 + 1100 - 3 = 1227 cm, and 1187 to 1267 passes.
        Runner.Check(std::abs(Placed->BottomCm - (Collar.Z + 130.0 - (ZorvScenarioShaft::GroundZ() - 1100.0) - 3.0)) < 40.0,
                     Str::Printf("the bottom sweep found the shaft floor (%.0f cm down, on %s)", Placed->BottomCm,
                                 ZorvScenarioShaft::DescribeFloorHit(C, Collar).c_str()));
        Runner.NextStep();
        return;
    }
    if (!Frame || !Skip || !Winch)
    {
        Runner.Check(false, "the headframe stands with its skip and winch");
        Runner.Finish();
        return;
    }
    UZorvBuilderComponent* Builder = UZorvBuilderComponent::Of(Character);
    const FVector Head = Frame->GetActorLocation() + FVector(0, 0, 300);
    if (Runner.Step == 2)
    {
        // At the winch, holding [E]: the first press starts the skip down, the repeats crank it.
        if (C.bFirstTickOfStep)
        {
            Teleport(Character, Winch->GetActorLocation() + FVector(-120, 60, 100));
            AZorvAutoTest::LookAt(Character, Head);
            // Read before the press, while the winch still offers the way down.
            Runner.Check(Frame->GetWinchPrompt().ToString().find("[Hold E] crank it down") != FString::npos,
                         Str::Printf("the winch prompt: %s", Frame->GetWinchPrompt().ToString().c_str()));
            Winch->Interact(Character);
            Runner.Check(Frame->State == EZorvHoistState::Lowering, "[E] at the winch sends the skip down");
        }
        if (Builder)
        {
            Builder->Crank(Winch);
        }
        if (Runner.AtTime(3.f))
        {
            Runner.Shot("headframe");
        }
        // The press on the step's first tick comes before this test, so the Idle state from before
        // the press isn't taken for an arrival. A press that changed nothing also lands here, and
        // the checks show it.
        if (Frame->State == EZorvHoistState::Idle)
        {
            Runner.Check(Frame->IsSkipAtBottom(), Str::Printf("the skip reached the floor %.1f m down", Frame->DepthCm * 0.01f));
            // For a BottomCm of 1227 the expected time is 1227 / 120 = 10.2 s, so about 8.7 to
            // 11.7 s passes.
            Runner.Check(std::abs(Runner.StepTime - Frame->BottomCm / 120.f) < 1.5f,
                         Str::Printf("one cranker lowered it at 120 cm/s (%.1f s for %.0f cm)", Runner.StepTime, Frame->BottomCm));
            Runner.NextStep();
        }
        else if (Runner.PastTime(25.f))
        {
            Runner.Check(false, Str::Printf("the skip reached the floor within 25 s (%.0f cm)", Frame->DepthCm));
            Runner.Finish();
        }
        return;
    }
    if (Runner.Step == 3)
    {
        // The crew below fills it and rings the bell.
        if (C.bFirstTickOfStep)
        {
            UZorvResourceDef* Soil = C.Registry ? C.Registry->FindResource(FName("Soil")) : nullptr;
            // A missing Soil resource counts as 0 L and fails the check below.
            GLoadLitres = Soil ? Skip->AddBulk(Soil, 300.f, Character) : 0.f;
            Runner.Check(GLoadLitres > 299.f, Str::Printf("the skip at the bottom took 300 L of spoil (%.1f L)", GLoadLitres));
            Runner.Check(Skip->GetBulkDescription().ToString() == "25/42 clods Soil",
                         Str::Printf("the skip reads %s", Skip->GetBulkDescription().ToString().c_str()));
            if (C.GameState)
            {
                // Bound before the skip is used, so that a bell sent during that very call is
                // heard. The lambda touches only a global and so doesn't depend on this call's
                // locals.
                C.GameState->OnCompanyEvent.AddLambda([](const FString& Message) { GHeardBell = GHeardBell || Str::Contains(Message, "BELL from "); });
            }
            Skip->Interact(Character);
        }
        if (Runner.AtTime(0.5f))
        {
            Runner.Check(GHeardBell, "the bell told the crew the skip is ready");
            // Read just before the hoist starts, so that step 4 measures the gain from this load
            // alone.
            GHopperBefore = Hopper ? Hopper->BufferedLitres : 0.f;
            Winch->Interact(Character);
            Runner.Check(Frame->State == EZorvHoistState::Raising, "[E] at the winch with the skip at the floor hoists it");
            Runner.NextStep();
        }
        return;
    }
    if (Runner.Step == 4)
    {
        // Cranking stops once the state leaves Raising; the tipping has to run without the worker.
        if (Builder && Frame->State == EZorvHoistState::Raising)
        {
            Builder->Crank(Winch);
        }
        // Half way through the tip, from beside the hopper.
        if (Frame->State == EZorvHoistState::Tipping && !GTipShot && Skip->GetTotalLitres() < GLoadLitres * 0.5f)
        {
            GTipShot = true;
            Teleport(Character, Frame->GetActorLocation() + FVector(200, -450, 120));
            AZorvAutoTest::LookAt(Character, Skip->GetActorLocation());
            Runner.Shot("tipping");
        }
        // Idle alone would also fit a skip standing at the floor, so the depth must be back to
        // zero as well.
        if (Frame->State == EZorvHoistState::Idle && Frame->DepthCm <= 0.5f)
        {
            Runner.Check(Skip->GetTotalLitres() <= 0.5f, "the skip tipped itself empty at the top");
            Runner.Check(Frame->TipSearches == 1, Str::Printf("the tip target was looked for once (%d)", Frame->TipSearches));
            const float Got = Hopper ? Hopper->BufferedLitres - GHopperBefore : 0.f;
            // Litres already sold no longer show in the buffer, so a positive balance counts too:
            // +20 L with no balance fails, +20 L with money in hand passes.
            Runner.Check(Got > 50.f || (C.GameState && C.GameState->BalanceCents > 0),
                         Str::Printf("the load went into the sell hopper (+%.0f L buffered)", Got));
            Runner.Finish();
        }
        else if (Runner.PastTime(30.f))
        {
            Runner.Check(false, Str::Printf("the skip came up and tipped within 30 s (state %d)", int32(Frame->State)));
            Runner.Finish();
        }
    }
}
} // namespace ZorvScenarios
