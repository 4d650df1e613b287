// The "cloth" self-test: the worker puts on THE MOLE outfit and a side camera films its cape as
// cloth standing, walking, sprinting, jumping, knocked down and back up. Then the cape must turn
// rigid far from the camera and with "zorv.ClothCapes" 0, and the Employee File preview wears
// it as cloth too. The cape's wildest moments (how far a particle got from its pin, how fast it
// went, whether anything went non-finite) are gathered all the way to the knock-down check.

#include "Engine/Core/ConsoleManager.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/HUD.h"
#include "Engine/World/World.h"
#include "Zorvane/Physics/ZorvClothCape.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvLookCatalog.h"
#include "Zorvane/Player/ZorvLookPreview.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace
{
/// The run's record, kept for the whole process.
struct FZorvClothRun
{
    // The record outlives the actors, so it holds them weakly: a destroyed one reads as null and
    // does not dangle.
    TWeakObjectPtr<AZorvCharacter> Wearer;
    TWeakObjectPtr<AActor> Camera;
    TWeakObjectPtr<AZorvLookPreview> Preview;
    FVector Origin = FVector::ZeroVector;
    // Starts at a number no step has, so the first call counts as entering its step.
    int32 LastStep = -1;
    /// Hem behind the shoulders standing, and the walking and sprinting sums and counts (cm).
    double Standing = 0.0;
    // One sample is added per call inside a time window; step 2 divides by the counts to get
    // averages.
    double WalkSum = 0.0;
    int32 WalkCount = 0;
    double SprintSum = 0.0;
    int32 SprintCount = 0;
    // The cape's RestartCount at the knock-down, so that step 4 judges only the restarts since
    // then.
    int32 RestartsAtDown = 0;
    /// The furthest a particle got from its column's pin (cm) and the fastest one (cm/s).
    double Apex = 0.0;
    float PeakSpeed = 0.f;
    // Once set, it stays set until step 0 clears it.
    bool bNonFinite = false;
};
FZorvClothRun GRun;

/// The ground under (X, Y), workers left out; (X, Y, 0) when nothing is hit.
FVector ClothGroundZ(const UWorld* World, double X, double Y)
{
    FCollisionQueryParams Params(FName("ClothTestGround"));
    for (AActor* Actor : TActorRange<AZorvCharacter>(World))
    {
        // Without this the trace could stop on a worker standing there and report a point above
        // the ground.
        Params.AddIgnoredActor(uint64(Actor->GetUniqueID()) + 1);
    }
    FHitResult Hit;
    // The trace covers 50 m above to 50 m below height zero; ground outside that span counts as
    // not hit.
    if (World && World->LineTraceSingleByChannel(Hit, FVector(X, Y, 5000.0), FVector(X, Y, -5000.0), ECC_WorldStatic, Params))
    {
        return Hit.ImpactPoint;
    }
    return FVector(X, Y, 0);
}

/// The side camera stands at From looking at At with Fov, and the player watches through it.
void AimTestCamera(AZorvPlayerController* Controller, const FVector& From, const FVector& At, float Fov)
{
    ZorvAutoTest::AimTestCamera(Controller, GRun.Camera.Get(), From, At, Fov);
}

/// The catalogue's last outfit whose meshes hold a mole's cape; every other choice 0.
FZorvLook MoleCapeLook()
{
    FZorvLook Look;
    const FZorvLookTable Outfits = ZorvLookCatalog::GetSlotTable(EZorvLookSlot::Outfit);
    for (int32 I = 0; I < Outfits.Count; ++I)
    {
        const char* Meshes = Outfits.Rows[I].OutfitMeshes;
        // The null test must come first, since strstr on a null string is undefined.
        if (Meshes && std::strstr(Meshes, "Cape_Mole"))
        {
            // There is no break, so a later matching row overwrites an earlier one. If no row
            // matches, Outfit keeps its default.
            Look.Outfit = uint8(I);
        }
    }
    return Look;
}

/// The wearer's rigid cape piece: a shown static mesh whose name begins "SM_Look_Cape".
UStaticMeshComponent* FindRigidCapePiece(const AActor* Wearer)
{
    TArray<UStaticMeshComponent*> Pieces;
    if (Wearer)
    {
        Wearer->GetComponents(Pieces);
    }
    for (UStaticMeshComponent* Piece : Pieces)
    {
        // Only the visible flag is tested, not bHiddenInGame. The piece is therefore still found
        // while the cloth stands in for it, and the checks in StepCloth can read bHiddenInGame to
        // tell which of the two shows.
        if (UZorvClothCape::IsCapeMesh(Piece) && Piece->GetVisibleFlag())
        {
            return Piece;
        }
    }
    return nullptr;
}

// Gives the first cloth cape component, or null without a wearer or a cape. StepCloth asks anew on
// each call, so a component replaced by a change of look is picked up.
UZorvClothCape* FindClothCape(const AActor* Wearer)
{
    TArray<UZorvClothCape*> Capes;
    if (Wearer)
    {
        Wearer->GetComponents(Capes);
    }
    return Capes.empty() ? nullptr : Capes[0];
}

/// How far the hem (particles 75 and 76) hangs behind the shoulders (3 and 4) along the
/// wearer's facing, cm; 0 without particles.
double HemBehindShoulders(const UZorvClothCape* Cape, const AActor* Wearer)
{
    // The size test protects the fixed indices below while the particles have not been set up.
    if (!Cape || !Wearer || Cape->Positions.size() < size_t(UZorvClothCape::NumParticles))
    {
        return 0.0;
    }
    const FVector Hem = (Cape->Positions[75] + Cape->Positions[76]) * 0.5;
    const FVector Shoulders = (Cape->Positions[3] + Cape->Positions[4]) * 0.5;
    // Positive when the hem trails behind, negative when it swings in front. Facing +X with the
    // shoulders at X 100 and the hem at X 70 gives 30.
    return FVector::DotProduct(Shoulders - Hem, Wearer->GetActorForwardVector());
}

// Folds the cape's present state into the run's extremes. While the cape is rigid nothing is
// measured, so old particle positions cannot count.
void TrackClothExtremes(UZorvClothCape* Cape)
{
    if (!Cape || !Cape->bClothOn || Cape->Positions.size() < size_t(UZorvClothCape::NumParticles))
    {
        return;
    }
    const int32 Columns = UZorvClothCape::Columns;
    for (int32 I = 0; I < UZorvClothCape::NumParticles; ++I)
    {
        const FVector& P = Cape->Positions[size_t(I)];
        if (!std::isfinite(P.X) || !std::isfinite(P.Y) || !std::isfinite(P.Z))
        {
            // The particle is flagged and then left out of the distance, because a single infinite
            // value would stay the maximum for the rest of the run.
            GRun.bNonFinite = true;
            continue;
        }
        // The index modulo Columns names the particle at the top of the same column, which serves
        // as the pin the distance is measured from.
        GRun.Apex = std::max(GRun.Apex, FVector::Dist(P, Cape->Positions[size_t(I % Columns)]));
    }
    GRun.PeakSpeed = std::max(GRun.PeakSpeed, Cape->TakePeakParticleSpeed());
}


// The variable acts on the whole process, so whoever sets 0 must set 1 again. If the name is
// unknown or belongs to a command, nothing happens.
void SetClothCapes(int32 Value)
{
    if (IConsoleObject* Object = IConsoleManager::Get().FindConsoleObject("zorv.ClothCapes"))
    {
        if (IConsoleVariable* Variable = Object->AsVariable())
        {
            Variable->Set(Value);
        }
    }
}

/// Walks along +x, the view straight ahead.
void WalkAlongX(AZorvCharacter* Wearer)
{
    if (AController* Controller = Wearer->GetController())
    {
        Controller->SetControlRotation(FRotator::ZeroRotator);
    }
    // Movement input lasts for one movement update only, so this has to be called on every frame
    // of the walk. Wearer must not be null.
    Wearer->AddMovementInput(FVector(1, 0, 0), 1.f);
}
} // namespace

// Runs the test as a state machine: each call handles the current Step and returns, and NextStep
// moves on. Times inside a case count from the start of that step. Facts that a later call needs,
// such as the standing hem distance or the extremes, travel in GRun, so the steps depend on
// running in order.
void AZorvAutoTest::StepCloth(AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    UWorld* World = GetWorld();
    const AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    // True only on the first call of a step. The comparison has to come before LastStep is
    // updated, and both before the early returns below.
    const bool bEntry = GRun.LastStep != Step;
    GRun.LastStep = Step;
    AZorvCharacter* Wearer = GRun.Wearer.Get();
    UZorvClothCape* Cape = FindClothCape(Wearer);
    // Done ahead of the switch, so step 4's check already includes the state of its own frame.
    TrackClothExtremes(Cape);
    // A reference, so it also shows the origin that step 0 writes further down.
    const FVector& O = GRun.Origin;
    const FVector W = Wearer ? Wearer->GetActorLocation() : FVector::ZeroVector;

    switch (Step)
    {
    case 0:
    {
        // Until the time has passed and terrain and character exist, the step simply tries again
        // on the next call.
        if (!PastTime(4.f) || !Terrain || !Terrain->VoxelWorld || !Character)
        {
            return;
        }
        GRun.Origin = ClothGroundZ(World, -5200, 1800);
        // The worker starts 600 cm short of the origin in X, so walking along +X takes him towards
        // it. The 95 cm lift his actor location off the ground point.
        const FVector Stand = ClothGroundZ(World, GRun.Origin.X - 600, GRun.Origin.Y) + FVector(0, 0, 95);
        Character->SetActorLocationAndRotation(Stand, FRotator::ZeroRotator, false, nullptr, ETeleportType::TeleportPhysics);
        if (Controller)
        {
            Controller->SetControlRotation(FRotator::ZeroRotator);
        }
        AZorvCharacter::ApplyLook(Character, MoleCapeLook());
        Character->SetThirdPersonView(true);
        GRun.Wearer = Character;
        GRun.Camera = ZorvAutoTest::SpawnTestCamera(World, GRun.Origin + FVector(0, -600, 200));
        ZorvAutoTest::ShowHud(Controller, false);
        // GRun keeps values from an earlier run in the same process, so the extremes are cleared
        // before the new one is measured.
        GRun.PeakSpeed = 0.f;
        GRun.Apex = 0.0;
        GRun.bNonFinite = false;
        NextStep();
        return;
    }
    case 1:
        if (Wearer)
        {
            // The camera is behind him until 1.8 s and beside him afterwards, which gives the shot
            // at 1.6 s the back and the one at 2.2 s the side.
            if (StepTime < 1.8f)
            {
                AimTestCamera(Controller, W + FVector(-260, -170, 60), W + FVector(0, 0, 10), 55.f);
            }
            else
            {
                AimTestCamera(Controller, W + FVector(0, -330, 40), W + FVector(0, 0, 10), 55.f);
            }
        }
        if (AtTime(1.6f))
        {
            Shot("00_still_back");
        }
        if (AtTime(2.2f))
        {
            Shot("01_still_side");
            const UStaticMeshComponent* Rigid = FindRigidCapePiece(Wearer);
            Check(Rigid != nullptr, "THE MOLE look puts its cape on Dave");
            // Both halves are needed: the cloth is on and visible, and the rigid piece exists but
            // is hidden, so the two capes are not drawn over each other.
            Check(Cape && Cape->bClothOn && Rigid && Rigid->bHiddenInGame && Cape->IsVisible(), "the cape hangs as cloth (the rigid piece hidden)");
            if (Cape && Cape->bClothOn && Cape->Positions.size() >= size_t(UZorvClothCape::NumParticles))
            {
                const double Below = Cape->Positions[4].Z - Cape->Positions[76].Z;
                // Kept as the baseline for the trailing check in step 2.
                GRun.Standing = HemBehindShoulders(Cape, Wearer);
                // A hem 90 cm below and 10 cm behind passes; one lifted to 60 cm below, or blown
                // 40 cm back, fails.
                Check(Below > 70.0 && GRun.Standing > -15.0 && GRun.Standing < 30.0,
                      Str::Printf("standing, it hangs down his back: hem %.0f cm below the shoulders, %.0f cm behind them", Below, GRun.Standing));
            }
            NextStep();
        }
        return;
    case 2:
        if (bEntry)
        {
            GRun.WalkSum = GRun.SprintSum = 0.0;
            GRun.WalkCount = GRun.SprintCount = 0;
        }
        if (Wearer)
        {
            Wearer->bSprinting = StepTime > 2.6f;
            WalkAlongX(Wearer);
            AimTestCamera(Controller, W + FVector(-120, -360, 50), W + FVector(20, 0, 0), 55.f);
            // The windows leave out the changes of pace: walking is sampled from 1 s until
            // sprinting starts at 2.6 s, and sprinting only after another 0.8 s.
            if (StepTime > 1.f && StepTime < 2.6f)
            {
                GRun.WalkSum += HemBehindShoulders(Cape, Wearer);
                GRun.WalkCount += 1;
            }
            if (StepTime > 3.4f)
            {
                GRun.SprintSum += HemBehindShoulders(Cape, Wearer);
                GRun.SprintCount += 1;
            }
        }
        for (int32 I = 0; I < 5; ++I)
        {
            if (AtTime(1.f + 0.3f * I))
            {
                Shot(Str::Printf("10_walk_%d", I));
            }
            if (AtTime(3.6f + 0.25f * I))
            {
                Shot(Str::Printf("20_sprint_%d", I));
            }
        }
        if (PastTime(4.9f))
        {
            // The divisor is at least 1, so a window without samples gives 0 instead of a division
            // by zero.
            const double Walk = GRun.WalkSum / std::max(GRun.WalkCount < 2 ? 1 : GRun.WalkCount, 1);
            const double Sprint = GRun.SprintSum / std::max(GRun.SprintCount < 2 ? 1 : GRun.SprintCount, 1);
            UE_LOG(LogZorvane, Display, "AUTOTEST cloth trail: the hem is %.0f cm behind the shoulders standing, %.0f walking, %.0f sprinting",
                   GRun.Standing, Walk, Sprint);
            // With the hem 10 cm behind when standing, both averages must lie between 25 and 80
            // cm. Sprinting need not trail further than walking.
            Check(Walk > GRun.Standing + 15.0 && Sprint > GRun.Standing + 15.0 && Walk < 80.0 && Sprint < 80.0,
                  Str::Printf("it streams out behind him: hem %.0f cm behind the shoulders standing, %.0f walking, %.0f sprinting", GRun.Standing, Walk,
                              Sprint));
            if (Wearer)
            {
                // Cleared here so that the jumps of the next step start from a walk.
                Wearer->bSprinting = false;
            }
            NextStep();
        }
        return;
    case 3:
        if (Wearer)
        {
            WalkAlongX(Wearer);
            // Two jumps, each released 0.2 s later. The four shots, from 0.4 to 0.91 s, cover the
            // first; the second still counts through the extremes, which are all this step adds to
            // the checks.
            if (AtTime(0.3f) || AtTime(1.6f))
            {
                Wearer->Jump();
            }
            if (AtTime(0.5f) || AtTime(1.8f))
            {
                Wearer->StopJumping();
            }
            AimTestCamera(Controller, W + FVector(-150, -380, 30), W + FVector(20, 0, 0), 55.f);
        }
        for (int32 I = 0; I < 4; ++I)
        {
            if (AtTime(0.4f + 0.17f * I))
            {
                Shot(Str::Printf("30_jump_%d", I));
            }
        }
        if (PastTime(2.8f))
        {
            NextStep();
        }
        return;
    case 4:
    {
        if (bEntry && Wearer)
        {
            // Read before the knock-down, so a restart caused by the fall itself is counted.
            GRun.RestartsAtDown = Cape ? Cape->RestartCount : 0;
            Wearer->KnockDown(FVector(420, 60, 620), 3.f, false);
        }
        if (Wearer)
        {
            // While he is down the body can lie away from the actor's location, so the camera
            // follows the body.
            const FVector Aim = Wearer->Knock.bDown ? Wearer->GetBodyLocation() : W;
            AimTestCamera(Controller, Aim + FVector(-200, -420, 160), Aim, 60.f);
        }
        // Each hitch lasts 150 ms, about nine frames at 60 frames a second, and both fall early in
        // the tumble.
        if (AtTime(0.55f) || AtTime(1.25f))
        {
            // A hitch on the game thread: the next frame is a long one the cape has to bank.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        static const float ShotTimes[] = {0.15f, 0.4f, 0.7f, 1.1f, 1.6f, 2.4f, 3.4f};
        // The bound must match the number of entries in ShotTimes.
        for (int32 I = 0; I < 7; ++I)
        {
            if (AtTime(ShotTimes[I]))
            {
                Shot(Str::Printf("40_ragdoll_%d", I));
            }
        }
        // Judged at 6.5 s at the earliest and only once he is up, so the extremes cover the whole
        // fall and the rise.
        if (PastTime(6.5f) && Wearer && !Wearer->Knock.bDown)
        {
            Shot("41_back_up");
            // -1 stands for no cape; it would pass the limit of one restart, but the check below
            // fails on the missing cape first.
            const int32 Restarts = Cape ? Cape->RestartCount - GRun.RestartsAtDown : -1;
            UE_LOG(LogZorvane, Display, "AUTOTEST cloth ragdoll: furthest from its pin %.0f cm, fastest %.0f cm/s, %d restarts, nan %d", GRun.Apex,
                   GRun.PeakSpeed, Restarts, GRun.bNonFinite ? 1 : 0);
            Check(!GRun.bNonFinite && GRun.Apex < 130.0 && GRun.PeakSpeed < 6000.f,
                  Str::Printf("ragdolled it follows the body and never explodes (at most %.0f cm from its pin, %.0f cm/s)", GRun.Apex, GRun.PeakSpeed));
            Check(Cape && Cape->bClothOn && Restarts <= 1, Str::Printf("it is still cloth once he is back up (%d restarts)", Restarts));
            NextStep();
        }
        else if (PastTime(10.f))
        {
            // Reached after 10 s when he is still down or the wearer is gone. The step records the
            // failure and moves on instead of waiting forever; the cape's own checks are then not
            // made.
            Check(false, "Dave got up after the knockdown");
            NextStep();
        }
        return;
    }
    case 5:
        if (Wearer)
        {
            if (StepTime < 0.5f)
            {
                // These offsets put the camera about 34.7 m away, and the narrow field of view
                // keeps him visible in the picture.
                AimTestCamera(Controller, W + FVector(-3200, -1200, 600), W, 20.f);
            }
            else
            {
                AimTestCamera(Controller, W + FVector(-260, -170, 60), W + FVector(0, 0, 10), 55.f);
            }
        }
        // The camera is already sent close again in this same call, so the check reads the state
        // that the half second of distant view has left.
        if (AtTime(0.5f))
        {
            const UStaticMeshComponent* Rigid = FindRigidCapePiece(Wearer);
            Check(Cape && !Cape->bClothOn && Rigid && !Rigid->bHiddenInGame, "34 m away the rigid cape shows and the cloth stops");
        }
        if (AtTime(0.8f))
        {
            Check(Cape && Cape->bClothOn, "back close, it is cloth again");
            // Switched off only after the cloth was seen to be back, with the camera staying
            // close, so the next check shows the effect of the variable alone.
            SetClothCapes(0);
        }
        if (AtTime(1.1f))
        {
            const UStaticMeshComponent* Rigid = FindRigidCapePiece(Wearer);
            Check(Cape && !Cape->bClothOn && Rigid && !Rigid->bHiddenInGame, "zorv.ClothCapes 0: the rigid cape");
            Shot("50_rigid");
            // Must be restored before step 6, which expects the preview's cape to be cloth.
            SetClothCapes(1);
        }
        if (PastTime(1.4f))
        {
            NextStep();
        }
        return;
    case 6:
    {
        if (bEntry)
        {
            FActorSpawnParameters Params;
            // The preview is placed even if something already stands at that spot.
            Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
            GRun.Preview = World->SpawnActor<AZorvLookPreview>(AZorvLookPreview::StaticClass(), ClothGroundZ(World, O.X, O.Y + 600), FRotator(), Params);
        }
        AZorvLookPreview* Preview = GRun.Preview.Get();
        if (Preview)
        {
            if (AtTime(0.2f))
            {
                // Put on 0.2 s after the spawn, which leaves a full second before the first shot
                // at 1.2 s.
                Preview->ApplyLook(MoleCapeLook());
            }
            const FVector M = Preview->GetActorLocation();
            AimTestCamera(Controller, M + FVector(-330, 0, 120), M + FVector(0, 0, 95), 45.f);
        }
        for (int32 I = 0; I < 4; ++I)
        {
            if (AtTime(1.2f + 0.7f * I))
            {
                Shot(Str::Printf("60_preview_%d", I));
            }
        }
        if (PastTime(4.2f))
        {
            // A preview that was not spawned or has gone gives a null cape, so the check fails
            // without a crash.
            const UZorvClothCape* PreviewCape = FindClothCape(Preview);
            Check(PreviewCape && PreviewCape->bClothOn, "the Employee File preview wears the cape as cloth");
            // Hands the game back as the player had it: HUD shown, third-person view off, and the
            // test camera's view target and field of view cleared. This must come before Finish,
            // which ends the test.
            ZorvAutoTest::ShowHud(Controller, true);
            if (Character)
            {
                Character->SetThirdPersonView(false);
            }
            if (Controller)
            {
                Controller->TestViewTarget = nullptr;
                Controller->TestFieldOfViewDeg = 0.f;
            }
            Finish();
        }
        return;
    }
    default: return;
    }
}
