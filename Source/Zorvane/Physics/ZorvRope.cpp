/*
 * Keeps a caller's cable in step with two moving points. The first successful call builds the
 * component and stores it through the Rope reference; later calls only move and resize it. World,
 * net mode and console variable are checked on every call, so a hidden rope can come back without
 * being rebuilt.
 */
#include "Zorvane/Physics/ZorvRope.h"

#include "Engine/Core/ConsoleManager.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/World/Actor.h"
#include "Engine/World/World.h"
#include "Zorvane/Physics/ZorvCableComponent.h"

#include <algorithm>

namespace
{
TAutoConsoleVariable<int32> CVarCableRopes("zorv.CableRopes", 1, "Hoist ropes are simulated cables (0 = straight cylinders).");
} // namespace

bool ZorvPhysics::CableRopesEnabled() { return CVarCableRopes.GetValueOnGameThread() != 0; }

UZorvCableComponent* ZorvPhysics::UpdateCableRope(TObjectPtr<UZorvCableComponent>& Rope, USceneComponent* Parent, const FVector& Start,
                                                  const FVector& End, UMaterialInterface* Material, float WidthCm, float Slack)
{
    const UWorld* World = Parent ? Parent->GetWorld() : nullptr;
    if (!World || World->GetNetMode() == NM_DedicatedServer || !CableRopesEnabled())
    {
        if (UZorvCableComponent* Held = Rope.Get())
        {
            Held->SetVisibility(false);
        }
        return nullptr;
    }
    const double Distance = FVector::Dist(Start, End);
    // A Slack of 0.05 over 400 cm gives a 420 cm cable; the 1 cm floor keeps the length positive
    // when both points coincide.
    const float Length = float(std::max((1.0 + double(Slack)) * Distance, 1.0));
    if (UZorvCableComponent* Held = Rope.Get())
    {
        // Width and material are not touched here, so new values for them have no effect on a held
        // cable.
        Held->SetVisibility(Distance > 2.0);
        Held->SetWorldLocation(Start);
        Held->EndLocation = End - Start;
        Held->CableLength = Length;
        return Held;
    }
    AActor* Owner = Parent->GetOwner();
    if (!Owner)
    {
        return nullptr;
    }
    UZorvCableComponent* Cable = NewObject<UZorvCableComponent>(Owner, FName("RopeCable"));
    Cable->SetupAttachment(Parent);
    // With world-aligned axes, End - Start can serve directly as the cable's local end point.
    Cable->SetAbsolute(true, true, true);
    Cable->NumSegments = 16;
    Cable->NumSides = 6;
    Cable->SolverIterations = 6;
    Cable->bEnableStiffness = true;
    Cable->CableWidth = WidthCm;
    if (Material)
    {
        Cable->SetMaterial(0, Material);
    }
    Cable->SetWorldLocationAndRotation(Start, FRotator::ZeroRotator);
    Cable->EndLocation = End - Start;
    Cable->CableLength = Length;
    Cable->RegisterComponent();
    Rope = Cable;
    return Cable;
}
