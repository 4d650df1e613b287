/*
 * Fills in the crusher's figures and adds its moving looks to the processor base, whose
 * OnRep_Source and TickVisuals run first in the overrides here. Each visual tick eases the
 * flywheel's speed towards a running or resting target, turns the wheel by it, then counts down to
 * the next puff of dust. The wheel turns only once OnRep_Source has given it a mesh.
 */
#include "Zorvane/Processing/ZorvCrusher.h"

#include "Engine/Object/Class.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(AZorvCrusher)

AZorvCrusher::AZorvCrusher()
{
    MachineTag = FName("Crusher");
    PowerDemandKW = 3.f;
    RateLitresPerSec = 15.f;
    InputCapacity = 300.f;
    OutputCapacity = 60.f;
    InputOffset = FVector(-35.0, 0.0, 165.0);
    OutputOffset = FVector(118.0, 0.0, 42.0);
    BoxSizeCm = FVector(190.0, 150.0, 160.0);
    LampLocation = FVector(45.0, -50.0, 149.0);
    Flywheel = CreateDefaultSubobject<UStaticMeshComponent>("Flywheel");
    Flywheel->SetupAttachment(Mesh.Get());
    Flywheel->SetCollisionProfileName(FName("NoCollision"));
}

FText AZorvCrusher::DescribeInputs() const
{
    return NSLOCTEXT("ZorvProcessing", "CrusherTakes", "ore or waste rock");
}

void AZorvCrusher::OnRep_Source()
{
    AZorvProcessor::OnRep_Source();
    Flywheel->SetStaticMesh(ShowsRealArt() ? LoadPropMesh("SM_Crusher_Flywheel") : nullptr);
    Flywheel->SetRelativeLocation(FlywheelLocation);
}

void AZorvCrusher::TickVisuals(float DeltaSeconds)
{
    AZorvProcessor::TickVisuals(DeltaSeconds);
    const bool bRunning = State == EZorvMachineState::Running;
    const float Target = bRunning ? 420.f : 0.f;
    const float Step = 300.f * DeltaSeconds;
    // Speed changes by at most 300 degrees a second each second and cannot overshoot: with a 0.1 s
    // frame, rest goes to 30, and the full 420 takes 1.4 s.
    FlywheelSpeed = (FlywheelSpeed - Target) * (FlywheelSpeed - Target) < 1e-8f ? Target : std::clamp(Target, FlywheelSpeed - Step, FlywheelSpeed + Step);
    if (FlywheelSpeed > 0.f && Flywheel->GetStaticMesh())
    {
        FRotator Turn = Flywheel->GetRelativeRotation();
        Turn.Pitch -= double(DeltaSeconds * FlywheelSpeed);
        Flywheel->SetRelativeRotation(Turn);
    }
    const UWorld* World = GetWorld();
    // This exit comes after the flywheel step so that a stopped crusher's wheel still coasts down;
    // only the dust ends at once.
    if (!bRunning || !World || World->GetNetMode() == NM_DedicatedServer)
    {
        return;
    }
    DustTimer -= DeltaSeconds;
    if (DustTimer <= 0.f)
    {
        // The timer is set afresh, not added to, so one long frame gives a single puff, not a
        // burst.
        DustTimer = 0.45f;
        if (UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this))
        {
            const FLinearColor Dust = InputResource ? InputResource->PileColor : FLinearColor(0.40f, 0.38f, 0.35f, 1.f);
            FX->SpawnDebris(GetOutputPoint() + FVector(0, 0, 12), GetActorForwardVector(), Dust, 3, 140.f, 0.7f);
        }
    }
}
