#pragma once
// UZorvCableComponent: a hanging rope or cable drawn as a thin tube. Its start is the
// component's own location; its end is EndLocation in the space of the component it is tied to
// (SetAttachEndTo), or in this component's own space when it is tied to nothing. Between the
// ends a chain of NumSegments links hangs under gravity, moved by Verlet steps and pulled back
// to CableLength / NumSegments by SolverIterations rounds of distance constraints (with
// bEnableStiffness, every second particle is tied as well, so the rope bends less sharply).
// Purely cosmetic and local: nothing replicates, nothing is saved, nothing collides. Game
// thread only; it simulates in its own tick.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/Render/Components/ProceduralMeshComponent.h"

class UZorvCableComponent : public UProceduralMeshComponent
{
    ZCLASS(UZorvCableComponent, UProceduralMeshComponent, Zorvane)
public:
    UZorvCableComponent();

    /// Rest length of the whole cable, cm.
    float CableLength = 100.f;
    /// Tube diameter, cm.
    float CableWidth = 2.f;
    /// Links between the two ends (particles: one more).
    int32 NumSegments = 10;
    /// Sides of the tube's cross-section.
    int32 NumSides = 4;
    /// Constraint rounds per step.
    int32 SolverIterations = 1;
    /// Also ties particles two apart.
    bool bEnableStiffness = false;
    /// The end point, cm: in the tied component's space, or this component's when untied.
    FVector EndLocation = FVector(100.0, 0.0, 0.0);

    /// Ties the cable's end to Component (null: unties it).
    void SetAttachEndTo(USceneComponent* Component);
    /// The cable's end point in the world.
    FVector GetCableEndWorld() const;
    /// The particles' world positions after the last step (empty before the first).
    const TArray<FVector>& GetParticles() const { return Particles; }
    /// The world point Alpha (0..1) along the chain, by particle index; the start before any step.
    FVector GetPointAlong(float Alpha) const;

    /// One simulation step of DeltaSeconds (capped at 1/30 s) and a rebuilt tube. The tick
    /// calls it; tests may call it directly.
    void StepCable(float DeltaSeconds);

    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

private:
    void ResetParticles(const FVector& Start, const FVector& End);
    void SolveConstraints(const FVector& Start, const FVector& End);
    void BuildTube();

    TWeakObjectPtr<USceneComponent> EndComponent;
    TArray<FVector> Particles;
    TArray<FVector> PreviousParticles;
    /// The cosine and sine of each side's turn round the tube and its U, for NumSides sides.
    TArray<double> RingCosines, RingSines;
    TArray<float> RingU;
    /// The tube's triangles for TubeRings rings of TubeSides sides, made again when either changes.
    TArray<uint32> TubeTriangles;
    uint32 TubeRings = 0;
    uint32 TubeSides = 0;
};
