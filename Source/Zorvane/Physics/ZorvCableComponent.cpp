/*
 * Simulates a hanging rope as a chain of points and draws it as a tube. While the component is
 * visible, each tick moves the free points by their last displacement and gravity, pulls the links
 * back towards their length and then builds the mesh from the result. Points are kept in world
 * space and turned into component space only for the vertices. The two end points are set from the
 * attachments and never moved by the solver.
 */
#include "Zorvane/Physics/ZorvCableComponent.h"

#include "Engine/Core/Math/Transform.h"
#include "Engine/Object/Class.h"
#include "Engine/Render/RenderMesh.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(UZorvCableComponent)

namespace
{
constexpr double GravityCmPerSec2 = -980.0;
// A little velocity is lost every step so that a plucked rope settles instead of ringing.
constexpr double KeepVelocity = 0.985;
} // namespace

UZorvCableComponent::UZorvCableComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    SetCollisionProfileName(FName("NoCollision"));
    SetCastShadow(false);
}

void UZorvCableComponent::SetAttachEndTo(USceneComponent* Component) { EndComponent = Component; }

// EndLocation is read in the space of the attached component, or in this component's own when none
// is attached or it is gone.
FVector UZorvCableComponent::GetCableEndWorld() const
{
    if (const USceneComponent* End = EndComponent.Get())
    {
        return End->GetComponentTransform().TransformPosition(EndLocation);
    }
    return GetComponentTransform().TransformPosition(EndLocation);
}

FVector UZorvCableComponent::GetPointAlong(float Alpha) const
{
    if (Particles.size() < 2)
    {
        return GetComponentLocation();
    }
    const double T = std::clamp(double(Alpha), 0.0, 1.0) * double(Particles.size() - 1);
    const size_t I = std::min(size_t(T), Particles.size() - 2);
    return Particles[I] + (Particles[I + 1] - Particles[I]) * (T - double(I));
}

void UZorvCableComponent::ResetParticles(const FVector& Start, const FVector& End)
{
    // At least two points, which the divisions by Count - 1 here and in the solver rely on.
    const int32 Count = std::max(NumSegments, 1) + 1;
    Particles.assign(size_t(Count), Start);
    for (int32 I = 0; I < Count; ++I)
    {
        Particles[size_t(I)] = Start + (End - Start) * (double(I) / double(Count - 1));
    }
    // Equal positions mean no velocity, so the fresh rope starts at rest on a straight line.
    PreviousParticles = Particles;
}

void UZorvCableComponent::SolveConstraints(const FVector& Start, const FVector& End)
{
    const size_t Count = Particles.size();
    // Rest length of one link: 400 cm over 10 segments gives 40. If the ends are further apart
    // than the cable is long, the links stay stretched, since the ends do not give.
    const double Link = std::max(double(CableLength), 1.0) / double(Count - 1);
    auto Tie = [this, Count](size_t A, size_t B, double Rest)
    {
        const FVector Delta = Particles[B] - Particles[A];
        const double Length = Delta.Size();
        // Points on top of each other give no direction to push in, and the division below would
        // be by nearly zero.
        if (Length < 1e-6)
        {
            return;
        }
        // At length 50 and rest 40 this is a fifth of Delta, 10 cm, shared as 5 and 5 between two
        // free points. A link that is too short gives a negative share and is pushed apart.
        const FVector Fix = Delta * ((Length - Rest) / Length);
        // The two ends are pinned: a tie to an end moves only the free particle.
        const bool bPinA = A == 0 || A == Count - 1, bPinB = B == 0 || B == Count - 1;
        if (bPinA && !bPinB)
        {
            Particles[B] -= Fix;
        }
        else if (bPinB && !bPinA)
        {
            Particles[A] += Fix;
        }
        else if (!bPinA && !bPinB)
        {
            Particles[A] += Fix * 0.5;
            Particles[B] -= Fix * 0.5;
        }
    };
    // Mending one link disturbs its neighbour, so the pass is repeated; more rounds give a
    // stiffer, less stretchy rope.
    for (int32 Round = 0; Round < std::max(SolverIterations, 1); ++Round)
    {
        Particles.front() = Start;
        Particles.back() = End;
        for (size_t I = 0; I + 1 < Count; ++I)
        {
            Tie(I, I + 1, Link);
        }
        if (bEnableStiffness)
        {
            // Points two apart are held at two links' distance, which they reach only when the
            // three lie straight, so the rope resists bending.
            for (size_t I = 0; I + 2 < Count; ++I)
            {
                Tie(I, I + 2, Link * 2.0);
            }
        }
    }
    Particles.front() = Start;
    Particles.back() = End;
}

void UZorvCableComponent::StepCable(float DeltaSeconds)
{
    const FVector Start = GetComponentLocation();
    const FVector End = GetCableEndWorld();
    // True on the first step and whenever NumSegments has changed; the rope is then laid out
    // afresh.
    if (Particles.size() != size_t(std::max(NumSegments, 1) + 1))
    {
        ResetParticles(Start, End);
    }
    // A long frame counts as 1/30 s, in which gravity adds about 1.09 cm, so a hitch cannot fling
    // the rope.
    const double Dt = std::clamp(double(DeltaSeconds), 0.0, 1.0 / 30.0);
    const FVector Fall(0.0, 0.0, GravityCmPerSec2 * Dt * Dt);
    for (size_t I = 1; I + 1 < Particles.size(); ++I)
    {
        // The old place has to be saved before the move, as it becomes the previous position that
        // holds the velocity.
        const FVector Now = Particles[I];
        Particles[I] += (Now - PreviousParticles[I]) * KeepVelocity + Fall;
        PreviousParticles[I] = Now;
    }
    PreviousParticles.front() = Start;
    PreviousParticles.back() = End;
    // Runs after the move; since velocity is read from positions, these corrections carry into the
    // next step too.
    SolveConstraints(Start, End);
    BuildTube();
}

void UZorvCableComponent::BuildTube()
{
    const int32 Sides = std::max(NumSides, 3);
    const double Radius = std::max(double(CableWidth), 0.1) * 0.5;
    const FTransform& ToWorld = GetComponentTransform();
    const FQuat& Turn = ToWorld.GetRotation();
    const FVector& Origin = ToWorld.GetTranslation();
    // The inverse's scale is the reciprocal the inverse transform takes of every axis: taken once
    // a build rather than three divisions a vertex.
    const FVector Shrink = ToWorld.Inverse().GetScale3D();
    // The tube goes straight into the section the renderer draws, in its own floats: no double
    // copy of every stream a frame to be converted afterwards.
    FRenderMeshSection Tube;
    FVector Side(0.0, 1.0, 0.0);
    const size_t Count = Particles.size();
    // Every ring turns through the same angles: their sines once, not once a ring.
    if (RingSines.size() != size_t(Sides))
    {
        RingCosines.assign(size_t(Sides), 0.0);
        RingSines.assign(size_t(Sides), 0.0);
        RingU.assign(size_t(Sides), 0.f);
        for (int32 S = 0; S < Sides; ++S)
        {
            const double A = 6.283185307179586 * double(S) / double(Sides);
            RingCosines[size_t(S)] = std::cos(A);
            RingSines[size_t(S)] = std::sin(A);
            RingU[size_t(S)] = float(double(S) / double(Sides));
        }
    }
    Tube.Positions.reserve(Count * size_t(Sides));
    Tube.Normals.reserve(Count * size_t(Sides));
    Tube.UV[0].reserve(Count * size_t(Sides));
    for (size_t I = 0; I < Count; ++I)
    {
        // Direction from the point before to the point after, one-sided at the two ends.
        const FVector Along = (Particles[std::min(I + 1, Count - 1)] - Particles[I == 0 ? 0 : I - 1]).GetSafeNormal();
        // No direction, no ring: the tube can have fewer rings than there are points, which is why
        // the rings are counted from the vertices below.
        if (Along.IsNearlyZero())
        {
            continue;
        }
        // Carry the ring's side axis along the rope so that the tube never twists.
        FVector Across = FVector::CrossProduct(Along, Side).GetSafeNormal();
        // Along runs parallel to the carried axis, as on a rope that starts out along Y, so
        // another axis is needed to stand a ring on.
        if (Across.IsNearlyZero())
        {
            Across = FVector::CrossProduct(Along, FVector(1.0, 0.0, 0.0)).GetSafeNormal();
        }
        Side = FVector::CrossProduct(Across, Along).GetSafeNormal();
        const float V = float(double(I) / double(Count - 1));
        for (int32 S = 0; S < Sides; ++S)
        {
            const FVector Out = Side * RingCosines[size_t(S)] + Across * RingSines[size_t(S)];
            // Undoes the component's transform: translation, then rotation, then scale.
            const FVector P = Turn.UnrotateVector(Particles[I] + Out * Radius - Origin) * Shrink;
            const FVector N = Turn.UnrotateVector(Out);
            Tube.Positions.push_back({float(P.X), float(P.Y), float(P.Z)});
            Tube.Normals.push_back({float(N.X), float(N.Y), float(N.Z)});
            Tube.UV[0].push_back({RingU[size_t(S)], V});
        }
    }
    // The triangles depend only on how many rings stood and how many sides each has: the same
    // list every frame while neither changes.
    const uint32 Rings = uint32(Tube.Positions.size()) / uint32(Sides);
    const uint32 Around = uint32(Sides);
    if (TubeRings != Rings || TubeSides != Around)
    {
        TubeRings = Rings;
        TubeSides = Around;
        TubeTriangles.clear();
        // The test for zero keeps the unsigned Rings - 1 from wrapping. 11 rings of 6 sides need
        // 360 indices.
        TubeTriangles.reserve(size_t(Rings > 0 ? Rings - 1 : 0) * Around * 6);
        for (uint32 R = 0; R + 1 < Rings; ++R)
        {
            for (uint32 S = 0; S < Around; ++S)
            {
                // The remainder closes the ring: with 4 sides, S 3 of the first ring gives A 3, B
                // 0, C 7 and D 4.
                const uint32 A = R * Around + S, B = R * Around + (S + 1) % Around;
                const uint32 C = A + Around, D = B + Around;
                TubeTriangles.insert(TubeTriangles.end(), {A, C, B, B, C, D});
            }
        }
    }
    // Copied, because the section is moved away while the cached list must stay for the next
    // frame.
    Tube.Triangles = TubeTriangles;
    SetMeshSection(0, std::move(Tube), false);
}

void UZorvCableComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    UProceduralMeshComponent::TickComponent(DeltaTime, TickType, ThisTickFunction);
    // A hidden rope costs nothing and keeps its points where they were until it is shown again.
    if (IsVisible())
    {
        StepCable(DeltaTime);
    }
}
