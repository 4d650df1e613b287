// "stage": the crew rides a shaft. A 10 m shaft is sunk beside the camp's sell hopper; the
// shaft-fit finder frames it; a sinking stage is hung at its collar; the worker steps on, rides
// it down to the floor and back up to the collar.

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Haulage/ZorvHangingStage.h"
#include "Zorvane/Haulage/ZorvHeadframe.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/Test/ZorvScenarioShaft.h"

#include <cmath>

namespace
{
// Plays one scripted ride as a small state machine that is re-entered while the runner's step
// counter moves from 1 to 3. Step 1 sinks the shaft, hangs the stage and reads its prompt, step 2
// rides down and step 3 rides back up. No local outlives a call, so the stage is handed from step
// 1 to the later steps through this weak pointer, which reads as null once the actor is gone.
// Progress is judged from the stage's own Dir and DepthCm, and a ride that takes too long ends the
// run with a failed check.
TWeakObjectPtr<AZorvHangingStage> GStage;
} // namespace

namespace ZorvScenarios
{
void Stage(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter* Character = C.Character;
    AZorvHangingStage* Stage = GStage.Get();
    if (Runner.Step <= 1)
    {
        FZorvScenarioShaftFit Fit;
        // A false result leaves without advancing the step here, so this branch is entered again
        // for as long as the step stays at 1 or below.
        if (!ZorvScenarioShaft::SinkBesideHopper(C, 1000.f, Fit))
        {
            return;
        }
        const FVector Collar = Fit.Collar;
        Runner.Check(Fit.bFits && Fit.MinorCm >= 220.f,
                     Str::Printf("the finder frames a shaft wide enough for the stage (%.0f x %.0f cm)", Fit.MajorCm, Fit.MinorCm));
        if (!Fit.bFits)
        {
            Runner.Finish();
            return;
        }
        const FTransform At(FRotator::ZeroRotator, Collar);
        // Spawning is deferred so that SourceTool and CollarPos are already set when
        // FinishSpawning lets the actor begin play. AlwaysSpawn keeps an overlap at the collar
        // from cancelling the spawn.
        AZorvHangingStage* Hung = C.World->SpawnActorDeferred<AZorvHangingStage>(AZorvHangingStage::StaticClass(), At, nullptr, nullptr,
                                                                                 ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
        Hung->SourceTool = C.Registry ? C.Registry->FindTool(FName("SinkingStage")) : nullptr;
        Hung->CollarPos = Collar;
        Hung->FinishSpawning(At);
        GStage = Hung;
        // The floor lies 1000 cm under the ground, and the stage should stop 40 cm short of it.
        // With a collar 20 cm above ground the depth is 1020, the expected stop 980, and values
        // between 940 and 1020 pass.
        const double FloorDepth = Collar.Z - (ZorvScenarioShaft::GroundZ() - 1000.0);
        Runner.Check(std::abs(Hung->BottomCm - (FloorDepth - 40.0)) < 40.0,
                     Str::Printf("the stage found the floor %.1f m below its collar (stops at %.1f m on %s)", FloorDepth * 0.01, Hung->BottomCm * 0.01,
                                 ZorvScenarioShaft::DescribeFloorHit(C, Collar).c_str()));
        // From beside the collar the prompt offers the ride and names the floor.
        Character->SetActorLocation(Collar + FVector(-260, 0, 100), false, nullptr, ETeleportType::TeleportPhysics);
        AZorvAutoTest::LookAt(Character, Collar);
        const FString Board = Hung->GetPromptText(Character).ToString();
        Runner.Check(Str::Contains(Board, "Step on and press E to ride it down.") && Str::Contains(Board, "m down)"),
                     Str::Printf("the collar prompt: %s", Board.c_str()));
        Runner.NextStep();
        return;
    }
    if (!Stage)
    {
        Runner.Check(false, "the stage hangs in the shaft");
        Runner.Finish();
        return;
    }
    if (Runner.Step == 2)
    {
        // The worker is put on the deck once. Repeating the teleport each tick would carry them
        // along and prove nothing about riding.
        if (C.bFirstTickOfStep)
        {
            Character->SetActorLocation(Stage->GetActorLocation() + FVector(0, 0, 100), false, nullptr, ETeleportType::TeleportPhysics);
            if (UCharacterMovementComponent* Move = Character->GetCharacterMovement())
            {
                Move->Velocity = FVector::ZeroVector;
            }
        }
        if (Runner.AtTime(1.f))
        {
            Runner.Shot("collar");
            Runner.Check(Stage->IsOnStage(Character), "the worker stands on the deck");
            Stage->Interact(Character);
            Runner.Check(Stage->Dir == 1, "[E] on the deck sends the stage down");
        }
        // The press above runs earlier in the same tick, so a Dir of 0 here means the ride is
        // over. Had the press done nothing, this branch would run at once and fail the depth
        // check.
        if (Runner.PastTime(1.f) && Stage->Dir == 0)
        {
            const float Ride = Runner.StepTime - 1.f;
            // The second of waiting is already taken off Ride. At 90 cm/s a stop at 960 cm should
            // take about 10.7 s, with one second of slack either way.
            Runner.Check(std::abs(Stage->DepthCm - Stage->BottomCm) < 1.f && std::abs(Ride - Stage->BottomCm / 90.f) < 1.f,
                         Str::Printf("it stopped above the floor at %.1f m after %.1f s", Stage->DepthCm * 0.01f, Ride));
            Runner.Check(Stage->IsOnStage(Character), Str::Printf("the worker rode it down (%.0f cm above the deck)",
                                                                  Character->GetActorLocation().Z - Stage->GetActorLocation().Z));
            // Turns the view up the shaft for the picture that step 3 takes from the floor.
            AZorvAutoTest::LookAt(Character, Stage->CollarPos + FVector(0, 0, 230));
            Runner.NextStep();
        }
        else if (Runner.PastTime(30.f))
        {
            Runner.Check(false, Str::Printf("the stage reached the floor within 30 s (%.0f cm)", Stage->DepthCm));
            Runner.Finish();
        }
        return;
    }
    if (Runner.Step == 3)
    {
        if (Runner.AtTime(0.5f))
        {
            Runner.Shot("bottom");
            Stage->Interact(Character);
            Runner.Check(Stage->Dir == -1, "[E] at the floor sends it back up");
        }
        // Same pattern as the ride down: Dir is -1 from the press until the stage halts, and a
        // depth of 0 or less means it is back at the collar.
        if (Runner.PastTime(0.5f) && Stage->Dir == 0)
        {
            Runner.Check(Stage->DepthCm <= 0.f && Stage->IsOnStage(Character), "the worker rode it back up to the collar");
            Runner.Finish();
        }
        else if (Runner.PastTime(30.f))
        {
            Runner.Check(false, "the stage came back up within 30 s");
            Runner.Finish();
        }
    }
}
} // namespace ZorvScenarios
