/*
 * Finds the signs in a world, works out where a camera can see each one from, and sorts the
 * world's text into name tags, labels on meshes and floating text. VisitSigns turns tagged actors,
 * text actors and two kinds of plate into visit records holding a reference point, a flat facing
 * and a size. SignsEyeProbe takes one such record and returns an eye position, which
 * PlacePawnEyeAt can then give to the worker's camera. CountWorldText works apart from the visits
 * and shares only the naming and mesh bounds helpers. Nothing is kept between calls, so a visit
 * describes the world as it was when listed.
 */
#include "Zorvane/Test/ZorvAutoTestSigns.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/Physics/CollisionTypes.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/Components/TextRenderComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/Pawn.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvSellHopper.h"
#include "Zorvane/Building/ZorvTerminal.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestUi.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <cmath>

namespace
{
// Adding 1 keeps 0 free for "no actor", so an actor whose unique id is 0 still gets an id of its
// own.
uint64 BodyOwnerId(const AActor* Actor) { return Actor ? uint64(Actor->GetUniqueID()) + 1 : 0; }

bool IsTextActor(const AActor* Actor) { return Actor && Cast<UTextRenderComponent>(Actor->GetRootComponent()); }

// The facing turned about the vertical by OffsetDeg.
FVector TurnedFacing(const FVector& Facing, double OffsetDeg)
{
    // A positive offset turns +X towards +Y: (1, 0, 0) turned by 90 gives (0, 1, 0). Any height in
    // the facing is dropped.
    const double Rad = OffsetDeg * 3.14159265358979323846 / 180.0;
    return FVector(Facing.X * std::cos(Rad) - Facing.Y * std::sin(Rad), Facing.X * std::sin(Rad) + Facing.Y * std::cos(Rad), 0.0);
}

FCollisionQueryParams EyeTraceParams(const FZorvSignVisit& Visit, const APawn* Pawn)
{
    FCollisionQueryParams Params(FName("SignsEye"), false, BodyOwnerId(Pawn));
    if (const USceneComponent* Part = Visit.Component.Get())
    {
        // The sign's own actor is ignored as well as the pawn, otherwise a trace starting close to
        // the sign could end on the sign itself.
        Params.AddIgnoredActor(BodyOwnerId(Part->GetOwner()));
    }
    return Params;
}
} // namespace

namespace ZorvAutoTestSigns
{
FString SignName(const AActor* Actor)
{
    if (!Actor)
    {
        return "?";
    }
    for (const FName& Tag : Actor->Tags)
    {
        const FString Text = Tag.ToString();
        // The first matching tag wins, in any letter case: "sign.North" gives "North". Without one
        // the actor's own name is used.
        if (Text.size() >= 5 && Str::EqualsIgnoreCase(Text.substr(0, 5), "Sign."))
        {
            return Text.substr(5);
        }
    }
    return Actor->GetName();
}

USceneComponent* FindNamedComponent(const AActor* Actor, std::initializer_list<const char*> Names)
{
    if (!Actor)
    {
        return nullptr;
    }
    TArray<USceneComponent*> Parts;
    Actor->GetComponents(Parts);
    // Names are the outer loop, so their order is a priority: a part called "SignPlate" is chosen
    // even when a part called "Sign" comes earlier in the actor.
    for (const char* Name : Names)
    {
        for (USceneComponent* Part : Parts)
        {
            if (Part && Str::EqualsIgnoreCase(Part->GetName(), Name))
            {
                return Part;
            }
        }
    }
    return nullptr;
}

FBox MeshWorldBounds(const UStaticMeshComponent* Mesh)
{
    const UStaticMesh* Shown = Mesh ? Mesh->GetStaticMesh() : nullptr;
    if (!Shown || !Shown->GetRenderMesh())
    {
        return FBox();
    }
    FRenderVec3 Min, Max;
    Shown->GetRenderMesh()->GetLocalBounds(Min, Max);
    const FTransform ToWorld = Mesh->GetComponentTransform();
    FBox Box;
    // The three low bits of C pick min or max per axis, giving all eight corners. A rotated mesh
    // needs them all, and its world box can be larger than the mesh.
    for (int32 C = 0; C < 8; ++C)
    {
        Box += ToWorld.TransformPosition(FVector(C & 1 ? Max.X : Min.X, C & 2 ? Max.Y : Min.Y, C & 4 ? Max.Z : Min.Z));
    }
    return Box;
}

FVector FlatFacing(const FVector& Dir)
{
    const FVector Flat(Dir.X, Dir.Y, 0.0);
    const double Length = Flat.Size();
    // A direction pointing almost straight up or down has no heading and gives the zero vector
    // instead of a division by nearly nothing.
    if (Length < 1e-4)
    {
        return FVector::ZeroVector;
    }
    return std::abs(Length - 1.0) < 1e-9 ? Flat : Flat / Length;
}

bool SitsOnMesh(const FBox& MeshBounds, const FVector& LabelAt)
{
    if (!MeshBounds.IsValid)
    {
        return false;
    }
    // The 10 cm margin lets a label lying flush on a face, or just in front of it, count as on the
    // mesh.
    const FBox Grown = MeshBounds.ExpandBy(10.0);
    return LabelAt.X > Grown.Min.X && LabelAt.X < Grown.Max.X && LabelAt.Y > Grown.Min.Y && LabelAt.Y < Grown.Max.Y && LabelAt.Z > Grown.Min.Z &&
           LabelAt.Z < Grown.Max.Z;
}

// Size 90 gives 190.5 cm and size 70 gives 161.5 cm; sizes below about 62 stay at 150 and those
// above about 717 at 1100.
double ViewDistance(float Size) { return std::clamp(double(Size) * 1.45 + 60.0, 150.0, 1100.0); }

FVector EyeCandidate(const FZorvSignVisit& Visit, double OffsetDeg, bool bFar)
{
    // Both eyes scale with the viewing distance. For size 90 the near eye is 190.5 cm out and
    // about 30 cm aside, the far one about 438 cm out and 171 cm aside.
    const double A = ViewDistance(Visit.Size);
    const FVector Dir = TurnedFacing(Visit.Facing, OffsetDeg);
    const FVector Side(-Dir.Y, Dir.X, 0.0);
    return bFar ? Visit.ReferencePoint + Dir * (2.3 * A) + Side * (0.9 * A) + FVector(0, 0, 70)
                : Visit.ReferencePoint + Dir * A + Side * (0.16 * A) + FVector(0, 0, 12);
}

void VisitSigns(UWorld* World, TArray<FZorvSignVisit>& Out)
{
    Out.clear();
    if (!World)
    {
        return;
    }
    bool bHopperPlate = false, bTerminalPlate = false;
    const FName KitTag("ZorvSign");
    for (AActor* Actor : TActorRange<AActor>(World))
    {
        if (!Actor || Actor->IsGarbage())
        {
            continue;
        }
        USceneComponent* Part = nullptr;
        FVector Facing = FVector(1, 0, 0);
        bool bPlate = false;
        if (std::find(Actor->Tags.begin(), Actor->Tags.end(), KitTag) != Actor->Tags.end())
        {
            Part = Actor->FindComponentByClass<UStaticMeshComponent>();
            Facing = Actor->GetRootComponent() ? Actor->GetActorForwardVector() : FVector(1, 0, 0);
        }
        else if (IsTextActor(Actor))
        {
            Part = Actor->GetRootComponent();
            Facing = Actor->GetActorForwardVector();
        }
        else if ((Cast<AZorvSellHopper>(Actor) && !bHopperPlate) || (Cast<AZorvTerminal>(Actor) && !bTerminalPlate))
        {
            Part = FindNamedComponent(Actor, {"SignPlate", "Sign", "Label"});
            if (!Part)
            {
                // Leaving before the flag is set means a hopper or terminal without a plate
                // doesn't use up the single visit its kind gets.
                continue;
            }
            Facing = Part->GetForwardVector();
            (Cast<AZorvSellHopper>(Actor) ? bHopperPlate : bTerminalPlate) = true;
            bPlate = true;
        }
        if (!Part)
        {
            continue;
        }
        FZorvSignVisit Visit;
        Visit.Name = SignName(Actor);
        Visit.Component = Part;
        Visit.Facing = FlatFacing(Facing);
        const UStaticMeshComponent* Mesh = Cast<UStaticMeshComponent>(Part);
        const FBox Bounds = MeshWorldBounds(Mesh);
        if (!Mesh)
        {
            Visit.ReferencePoint = Part->GetComponentLocation();
            Visit.Size = 90.f;
        }
        else if (bPlate)
        {
            // A plate's point is raised above its centre by 1.55 half heights: a plate 40 cm high
            // is viewed at 31 cm above its location.
            const double HalfZ = Bounds.IsValid ? 0.5 * (Bounds.Max.Z - Bounds.Min.Z) : 0.0;
            Visit.ReferencePoint = Part->GetComponentLocation() + FVector(0, 0, 1.55 * HalfZ);
            Visit.Size = 70.f;
        }
        else
        {
            Visit.ReferencePoint = Bounds.IsValid ? Bounds.GetCenter() : Part->GetComponentLocation();
            const FVector Half = Bounds.IsValid ? Bounds.GetExtent() : FVector::ZeroVector;
            Visit.Size = float(std::max({Half.X, Half.Y, Half.Z}));
        }
        Visit.bDeep = Visit.ReferencePoint.Z < -300.0;
        Out.push_back(Visit);
    }
    SortVisits(Out);
}

FVector SignsEyeProbe(UWorld* World, const FZorvSignVisit& Visit, bool bFar, const APawn* Pawn)
{
    FVector Best = Visit.ReferencePoint;
    if (!World)
    {
        return Best;
    }
    const FCollisionQueryParams BaseParams = EyeTraceParams(Visit, Pawn);
    double BestClear = -1.0;
    // Straight ahead is tried first, then wider angles to either side; the search ends at the
    // first view that is more than 97% clear.
    for (double Offset : {0.0, 28.0, -28.0, 50.0, -50.0})
    {
        FVector Eye = EyeCandidate(Visit, Offset, bFar);
        const FVector Start = Visit.ReferencePoint + TurnedFacing(Visit.Facing, Offset) * 30.0;
        FCollisionQueryParams Params = BaseParams;
        double Clear = 1.0;
        // Actors other than terrain don't block the view: each one hit is ignored and the line
        // traced again, up to ten times. Terrain, or a hit without an actor, ends the search.
        for (int32 Trace = 0; Trace < 10; ++Trace)
        {
            FHitResult Hit;
            if (!World->LineTraceSingleByChannel(Hit, Start, Eye, ECC_WorldStatic, Params))
            {
                break;
            }
            AActor* Actor = Hit.GetActor();
            if (Cast<AZorvTerrainActor>(Actor) || !Actor)
            {
                // Clear is the open share of the line, and the eye is drawn back 45 cm from the
                // hit. A 200 cm line blocked at 100 cm scores 0.5 and puts the eye 55 cm from the
                // start.
                Clear = Hit.Distance / std::max((Eye - Start).Size(), 1.0);
                Eye = Hit.ImpactPoint - (Eye - Start).GetSafeNormal() * 45.0;
                break;
            }
            Params.AddIgnoredActor(BodyOwnerId(Actor));
        }
        // The margin favours earlier, straighter angles: after 0.60, a score of 0.64 changes
        // nothing but 0.70 does. Starting from -1, the first angle is accepted.
        if (Clear > BestClear + 0.05)
        {
            BestClear = Clear;
            Best = Eye;
        }
        if (Clear > 0.97)
        {
            break;
        }
    }
    // Deep signs skip the ground lift. With an eye at -400 the trace would start at 200, could
    // meet a surface at height 0 and raise the eye to 120, out of the tunnel.
    if (!Visit.bDeep)
    {
        FHitResult Hit;
        if (World->LineTraceSingleByChannel(Hit, Best + FVector(0, 0, 600), Best - FVector(0, 0, 600), ECC_Visibility, BaseParams))
        {
            // The eye is only ever raised, to at least 120 cm above what was hit, never lowered.
            Best.Z = std::max(Best.Z, Hit.ImpactPoint.Z + 120.0);
        }
    }
    return Best;
}

// Returns the floating texts and resets both counters, but List is appended to, so the caller
// decides whether it starts empty.
int32 CountWorldText(UWorld* World, int32& OutOnMeshes, int32& OutNameTags, FString& List)
{
    OutOnMeshes = 0;
    OutNameTags = 0;
    int32 Floating = 0;
    if (!World)
    {
        return 0;
    }
    for (AActor* Actor : TActorRange<AActor>(World))
    {
        TArray<UTextRenderComponent*> Texts;
        Actor->GetComponents(Texts);
        for (UTextRenderComponent* Text : Texts)
        {
            if (!Text || !Text->IsRegistered() || Text->IsTemplate())
            {
                continue;
            }
            // Tested before visibility, so a pawn's hidden or empty texts count as name tags too.
            if (Cast<APawn>(Actor))
            {
                ++OutNameTags;
                continue;
            }
            const FString Shown = Text->Text.ToString();
            if (!Text->IsVisible() || Shown.empty())
            {
                continue;
            }
            const UStaticMeshComponent* Parent = Cast<UStaticMeshComponent>(Text->GetAttachParent());
            // A label must belong to a shown mesh, turn with it and lie within its grown bounds;
            // text with absolute rotation doesn't follow its parent and counts as floating.
            if (Parent && Parent->GetStaticMesh() && !Text->IsUsingAbsoluteRotation() && SitsOnMesh(MeshWorldBounds(Parent), Text->GetComponentLocation()))
            {
                ++OutOnMeshes;
                continue;
            }
            ++Floating;
            // The limit is checked before adding, so the last entry may run past 600 characters.
            // Counting goes on after the list is full.
            if (List.size() < 600)
            {
                FString OneLine = Shown;
                for (size_t At = OneLine.find('\n'); At != FString::npos; At = OneLine.find('\n', At + 3))
                {
                    OneLine.replace(At, 1, " / ");
                }
                List += Str::Printf("%s%s.%s \"%s\"", List.empty() ? "" : "; ", SignName(Actor).c_str(), Text->GetName().c_str(), OneLine.c_str());
            }
        }
    }
    return Floating;
}

// Gives the whole ground point, not just its height; where the trace misses, the height is 0.
FVector SignsGroundZ(UWorld* World, double X, double Y)
{
    FHitResult Hit;
    if (ZorvAutoTest::TraceTerrainHit(World, FVector(X, Y, 3000), FVector(X, Y, -3000), FCollisionQueryParams(FName("SignsGround")), Hit))
    {
        return Hit.ImpactPoint;
    }
    return FVector(X, Y, 0);
}

void PlacePawnEyeAt(AZorvCharacter* Character, const FVector& Eye, const FVector& Target, bool bLamp)
{
    if (!Character)
    {
        return;
    }
    if (UCharacterMovementComponent* Move = Character->GetCharacterMovement())
    {
        Move->Velocity = FVector::ZeroVector;
    }
    const FVector CameraAt = Character->Camera ? Character->Camera->GetComponentLocation() : Character->GetActorLocation();
    // The body moves by the distance the camera is from Eye, so the camera lands there, not the
    // actor's origin. With the camera 64 cm above the actor, an eye at height 200 puts the actor
    // at 136.
    Character->SetActorLocation(Character->GetActorLocation() + (Eye - CameraAt), false, nullptr, ETeleportType::TeleportPhysics);
    Character->ServerSetLamp(bLamp);
    // Turning comes after the move because the direction to Target depends on where the worker now
    // stands.
    AZorvAutoTest::LookAt(Character, Target);
}
} // namespace ZorvAutoTestSigns
