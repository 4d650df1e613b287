/*
 * Carries a charge from lying in the world to its blast. Light and Arm store end times in server
 * seconds; the server's Tick compares them with the clock and calls DetonateNow, while
 * GetSecondsLeft and the prompt read the same times on demand. Light, Arm and BeginPlay call
 * OnRep_Charge directly and clients reach it by replication, so spark, hole markers, wires and
 * ring are drawn from the same fields on both sides. MakeBlastOp uses no actor state: it turns a
 * blast request into a terrain edit, worked out in world space and moved into the terrain's frame
 * at the end.
 */
#include "Zorvane/Blasting/ZorvExplosive.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Core/Math/Math.h"
#include "Engine/Core/Math/Quat.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Blasting/ZorvBlastRequest.h"
#include "Zorvane/Blasting/ZorvBlasterComponent.h"
#include "Zorvane/Blasting/ZorvFuseSparkComponent.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvOpBytes.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "ZorvTerrain/Public/ZorvOp.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(AZorvExplosive)

namespace
{
// Below this height a charge has fallen out of the world.
constexpr double OutOfWorldZ = -250000.0;
// Seconds between two burial tests, so a loose charge costs a solid test and perhaps a trace about
// five times a second, not every frame.
constexpr float RescueInterval = 0.2f;
constexpr float VisualInterval = 0.25f;
// The ring shows only once a thrown charge has nearly come to rest (150 cm/s).
constexpr double RingStillSpeedSquared = 22500.0;
// Tied to the 10 degree step in UpdateDangerRing: 36 dashes times 10 degrees close the circle, so
// change both together.
constexpr int32 RingDashes = 36;
const FLinearColor HoleColour(0.70f, 0.08f, 0.04f, 1.f);
const FLinearColor WireColour(0.85f, 0.20f, 0.03f, 1.f);
const FLinearColor RingColour(1.0f, 0.05f, 0.02f, 1.f);

// A dedicated server has no screen, so the markers, wires and ring are not built there; a listen
// server still draws them.
bool Draws(const UWorld* World) { return World && World->GetNetMode() != NM_DedicatedServer; }

FTransform TerrainFrame(const AZorvTerrainActor* Terrain)
{
    return Terrain && Terrain->GetRootComponent() ? Terrain->GetActorTransform() : FTransform::Identity;
}

// Nearest multiple of Step, halves going up: 2.34 with a step of 0.1 gives floor(23.9) = 23 steps,
// so 2.3.
double Rounded(double Value, double Step) { return std::floor(Value / Step + 0.5) * Step; }
} // namespace

AZorvExplosive::AZorvExplosive()
{
    PrimaryActorTick.bCanEverTick = true;
    Spark = CreateDefaultSubobject<UZorvFuseSparkComponent>("FuseSpark");
    // Mesh is inherited and must already exist here; attached to it, the spark follows the stick
    // as it tumbles.
    Spark->SetupAttachment(Mesh.Get());
}

// A field with a notify changes what OnRep_Charge draws. FuseEndsAt is only read when a countdown
// is asked for, and LitBy and Handler only say who is responsible, so these need no redraw.
void AZorvExplosive::DeclareProperties(TPropertyBuilder<AZorvExplosive>& P)
{
    ZPROP(P, bLit).RepNotify(&AZorvExplosive::OnRep_Charge);
    ZPROP(P, bPlaced).RepNotify(&AZorvExplosive::OnRep_Charge);
    ZPROP(P, FuseEndsAt).Replicated();
    ZPROP(P, FireAt).RepNotify(&AZorvExplosive::OnRep_Charge);
    ZPROP(P, PlacedNormal).RepNotify(&AZorvExplosive::OnRep_Charge);
    ZPROP(P, FootMin).RepNotify(&AZorvExplosive::OnRep_Charge);
    ZPROP(P, FootMax).RepNotify(&AZorvExplosive::OnRep_Charge);
    ZPROP(P, LitBy).Replicated();
    ZPROP(P, Handler).Replicated();
}

EZorvChargeKind AZorvExplosive::GetChargeKind() const { return ZorvBlast::ChargeKindOfTool(Item.Tool.Get()); }

void AZorvExplosive::BeginPlay()
{
    // The item actor sets the 5 kg body and builds the mesh from the item.
    Super::BeginPlay();
    // Must follow the base call: the fuse offset is read from the mesh built there. It also draws
    // state that was set before play began, for which no later change may come.
    OnRep_Charge();
}

void AZorvExplosive::Light(double FuseEndsAtSeconds, AActor* Lighter)
{
    if (!HasAuthority())
    {
        return;
    }
    // All three fields are set before OnRep_Charge draws from them. FireAt is left alone, so an
    // armed charge can also be lit; both times then go to IsDue, and the countdown shows the fuse.
    FuseEndsAt = FuseEndsAtSeconds;
    bLit = true;
    LitBy = Lighter;
    OnRep_Charge();
    ForceNetUpdate();
}

void AZorvExplosive::Arm(double FireAtSeconds, AActor* InHandler)
{
    if (!HasAuthority())
    {
        return;
    }
    FireAt = FireAtSeconds;
    // Without a handler the earlier one stays, so whoever placed or threw the charge is still
    // named in the blast request.
    if (InHandler)
    {
        Handler = InHandler;
    }
    OnRep_Charge();
    ForceNetUpdate();
}

float AZorvExplosive::GetSecondsLeft() const
{
    const double Now = ZorvBlast::ServerSeconds(GetWorld());
    if (bLit)
    {
        // Held at 0 because a client can pass the end time before the server's destruction of the
        // charge reaches it. With FuseEndsAt at 105 and the clock at 102.5 this gives 2.5.
        return float(std::max(FuseEndsAt - Now, 0.0));
    }
    if (FireAt > 0.0)
    {
        return float(std::max(FireAt - Now, 0.0));
    }
    return 0.f;
}

FZorvBlastRequest AZorvExplosive::MakeRequest() const
{
    FZorvBlastRequest Request;
    Request.Tool = Item.Tool.Get();
    Request.Location = GetActorLocation();
    // PlacedNormal means something only for a placed charge; a loose one may lie at any tilt, so
    // its blast is directed as if on level floor.
    Request.Normal = bPlaced ? PlacedNormal : FVector(0, 0, 1);
    Request.Yaw = float(GetActorRotation().Yaw);
    Request.FootMin = FootMin;
    Request.FootMax = FootMax;
    // The last handler comes before the lighter: a stick lit by one worker and thrown by another
    // names the thrower as instigator, while LitBy still names the first.
    Request.Instigator = Handler.Get() ? Handler : LitBy;
    Request.LitBy = LitBy;
    Request.bInHand = false;
    return Request;
}

void AZorvExplosive::DetonateNow()
{
    if (!HasAuthority() || bDetonated || IsActorBeingDestroyed())
    {
        return;
    }
    // Set before the blast is resolved, so that if the blast leads back to this charge, the check
    // above returns instead of setting it off twice.
    bDetonated = true;
    const FZorvBlastRequest Request = MakeRequest();
    // Gone from sight and from every body's way for the rest of the frame.
    SetActorEnableCollision(false);
    SetActorHiddenInGame(true);
    ZorvBlast::Detonate(this, Request);
    // Comes last, since Detonate is still given this actor.
    Destroy();
}

void AZorvExplosive::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (HasAuthority() && !bDetonated)
    {
        // Tested before the fall and burial checks, so a charge that is due goes off even where it
        // would otherwise be removed or lifted.
        if (ZorvBlast::IsDue(bLit, FuseEndsAt, FireAt, ZorvBlast::ServerSeconds(GetWorld())))
        {
            DetonateNow();
            return;
        }
        if (GetActorLocation().Z < OutOfWorldZ)
        {
            Destroy();
            return;
        }
        RescueTimer -= DeltaSeconds;
        // The timer starts at 0, so a loose charge is tested on its first server tick. A placed
        // one is left out because it must stay exactly on its surface.
        if (RescueTimer <= 0.f && !bPlaced)
        {
            RescueTimer = RescueInterval;
            RescueFromGround();
        }
    }
    // Runs on clients too. Regular refreshing is needed because a blasting box can come or go, and
    // the charge can roll or come to rest, without any replicated field here changing.
    VisualTimer -= DeltaSeconds;
    if (VisualTimer <= 0.f)
    {
        VisualTimer = VisualInterval;
        UpdateWires();
        UpdateDangerRing();
    }
}

void AZorvExplosive::RescueFromGround()
{
    UWorld* World = GetWorld();
    AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    const FVector At = GetActorLocation();
    // Probes 12 cm above the charge, so one merely resting on the ground or sunk slightly into it
    // is left to the physics.
    if (!Terrain || !Terrain->IsSolidAt(At + FVector(0, 0, 12)))
    {
        return;
    }
    FHitResult Hit;
    const FCollisionQueryParams Params = ZorvBlast::QueryIgnoringWorkers(World, FName("ZorvChargeRescue"), this);
    // Looks down from 6 m above to the charge and accepts only terrain as the first hit. If
    // something else is in the way the charge stays put and is tried again at the next interval.
    if (World->LineTraceSingleByChannel(Hit, At + FVector(0, 0, 600), At, ECC_WorldStatic, Params) && Hit.GetActor() == Terrain)
    {
        // With the charge at height 80 and the surface at 100, it ends up at 106. The physics
        // reset and the zeroed velocity keep its old fall from driving it straight back in.
        SetActorLocation(Hit.ImpactPoint + FVector(0, 0, 6), false, nullptr, ETeleportType::ResetPhysics);
        if (Box)
        {
            Box->SetPhysicsLinearVelocity(FVector::ZeroVector);
        }
    }
}

void AZorvExplosive::OnRep_Charge()
{
    // A placed charge stays exactly where it was put.
    if (bPlaced && Box && Box->IsSimulatingPhysics())
    {
        Box->SetSimulatePhysics(false);
    }
    if (UZorvFuseSparkComponent* Fuse = Spark.Get())
    {
        // Set again on every call, as the fuse tip depends on the mesh the item currently shows;
        // without a mesh the helper is asked with null.
        Fuse->SetRelativeLocation(ZorvBlast::GetFuseOffset(Mesh ? Mesh->GetStaticMesh() : nullptr));
        Fuse->SetLit(bLit);
    }
    if (GetChargeKind() == EZorvChargeKind::Round && Draws(GetWorld()))
    {
        RebuildHoleMarkers();
    }
    UpdateWires();
    UpdateDangerRing();
}

// Lengths are rounded to whole centimetres, so tiny shifts do not force a rebuild. Negative values
// pass through int32 first, because converting a negative double directly to an unsigned type is
// undefined.
int32 AZorvExplosive::HoleLayoutKeyOf(const FVector& Location, const FVector2D& FootMin, const FVector2D& FootMax)
{
    // Wrapping sums: the key only has to change when the layout does.
    auto R = [](double V) { return uint32(int32(std::lround(V))); };
    const uint32 Key = R(Location.X + Location.Y) * 31u + R(FootMax.X) * 7919u + R(FootMin.X) + R(FootMax.Y) * 104729u + R(FootMin.Y) * 1009u;
    return int32(Key);
}

UStaticMeshComponent* AZorvExplosive::MakeMarker(const char* Name, UStaticMesh* Shape)
{
    UStaticMeshComponent* Marker = NewObject<UStaticMeshComponent>(this, FName(Name));
    Marker->SetStaticMesh(Shape);
    // Markers are looks only: with collision they would block workers and the traces made here.
    // Everything is set up and attached before the component is registered.
    Marker->SetCollisionProfileName(FName("NoCollision"));
    Marker->SetCastShadow(false);
    Marker->SetupAttachment(GetRootComponent());
    Marker->RegisterComponent();
    return Marker;
}

void AZorvExplosive::RebuildHoleMarkers()
{
    // OnRep_Charge comes here after any change, also mere lighting or arming; an unchanged key
    // skips loading the mesh and moving the markers.
    const int32 Key = HoleLayoutKeyOf(GetActorLocation(), FootMin, FootMax);
    if (Key == HoleLayoutKey)
    {
        return;
    }
    HoleLayoutKey = Key;
    TArray<FVector> Points;
    ZorvBlast::RoundHolePositions(GetActorLocation(), float(GetActorRotation().Yaw), FootMin, FootMax, Points);
    const UZorvToolDef* Tool = Item.Tool.Get();
    UStaticMesh* Held = Tool ? Tool->HeldMesh.LoadSynchronous() : nullptr;
    UStaticMesh* Shape = Held ? Held : ZorvBlast::LoadBasicShape("Cylinder");
    // A held cartridge stands on end, the middle of its length a little above the hole; the
    // stand-in is a short red peg.
    double Scale = 1.0;
    double Lift = 4.0;
    if (Held && Held->GetRenderMesh())
    {
        FRenderVec3 Min;
        FRenderVec3 Max;
        Held->GetRenderMesh()->GetLocalBounds(Min, Max);
        Scale = double(Tool->HeldScale) * 1.4;
        // Pitched by 90 degrees, the cartridge's X axis points up, so the lift cancels an
        // off-centre pivot. With X from 0 to 20 and a scale of 1.4, the lift is 6 - 14 = -8, which
        // puts the middle 6 cm above the hole.
        Lift = 6.0 - (double(Min.X) + double(Max.X)) / 2.0 * Scale;
    }
    for (size_t I = 0; I < Points.size(); ++I)
    {
        // Markers from an earlier layout are used again and only moved; new ones are made just for
        // points beyond them.
        if (Holes.size() <= I)
        {
            UStaticMeshComponent* Hole = MakeMarker("HoleMarker", Shape);
            if (!Held)
            {
                ZorvBlast::ApplyMarkerMaterial(Hole, HoleColour, 0.f);
            }
            Holes.push_back(Hole);
        }
        UStaticMeshComponent* Hole = Holes[I].Get();
        Hole->SetWorldLocationAndRotation(Points[I] + FVector(0, 0, Lift), Held ? FRotator(90, 0, 0) : FRotator::ZeroRotator);
        Hole->SetWorldScale3D(Held ? FVector(Scale) : FVector(0.04, 0.04, 0.22));
        Hole->SetVisibility(true);
    }
    if (Mesh)
    {
        // The hole markers stand for the round, so the single item mesh would be one cartridge too
        // many.
        Mesh->SetVisibility(false);
    }
}

UStaticMeshComponent* AZorvExplosive::WireSegment(int32 I)
{
    // The pool only grows; UpdateWires hides the segments it does not need rather than destroying
    // them.
    while (int32(Wires.size()) <= I)
    {
        UStaticMeshComponent* Wire = MakeMarker("FiringWire", ZorvBlast::LoadBasicShape("Cylinder"));
        ZorvBlast::ApplyMarkerMaterial(Wire, WireColour, 0.6f);
        Wires.push_back(Wire);
    }
    return Wires[size_t(I)].Get();
}

bool AZorvExplosive::IsWireShown() const
{
    // Reads what is drawn, so it is false on a dedicated server, where UpdateWires returns before
    // making a segment.
    return std::any_of(Wires.begin(), Wires.end(), [](const TObjectPtr<UStaticMeshComponent>& Wire) { return Wire && Wire->IsVisible(); });
}

void AZorvExplosive::UpdateWires()
{
    if (!Draws(GetWorld()))
    {
        return;
    }
    // Only a placed, unlit charge looks for a box; one burning on its own fuse shows no wire to
    // it.
    const AActor* WiredBox = bPlaced && !bLit ? ZorvBlast::FindBoxFor(this) : nullptr;
    TArray<FVector> Points;
    if (GetChargeKind() == EZorvChargeKind::Round)
    {
        ZorvBlast::RoundHolePositions(GetActorLocation(), float(GetActorRotation().Yaw), FootMin, FootMax, Points);
        for (FVector& Point : Points)
        {
            Point.Z += 10.0;
        }
    }
    else if (WiredBox)
    {
        Points.push_back(Spark ? Spark->GetComponentLocation() : GetActorLocation());
    }
    if (WiredBox)
    {
        Points.push_back(WiredBox->GetActorLocation() + FVector(0, 0, 20));
    }
    int32 Used = 0;
    // Each pair of neighbouring points gets one segment: nine holes and a box make nine, a wired
    // stick makes one, and an unwired stick has no points and so none.
    for (size_t I = 1; I < Points.size(); ++I)
    {
        const FVector Span = Points[I] - Points[I - 1];
        const double Length = std::max(Span.Size(), 1.0);
        UStaticMeshComponent* Wire = WireSegment(Used++);
        // Two points in the same place give no direction, so the segment then stands upright
        // instead of getting an undefined rotation.
        const FQuat Along = FQuat::FindBetweenVectors(FVector(0, 0, 1), Span.SizeSquared() > 1e-8 ? Span : FVector(0, 0, 1));
        // The cylinder's height runs along Z and is scaled by 0.01 per centimetre, so a 250 cm
        // span gets 2.5. Its centre sits midway between the two points.
        Wire->SetWorldTransform(FTransform(Along, (Points[I] + Points[I - 1]) * 0.5, FVector(0.016, 0.016, Length * 0.01)));
        Wire->SetVisibility(true);
    }
    for (size_t I = size_t(Used); I < Wires.size(); ++I)
    {
        Wires[I]->SetVisibility(false);
    }
}

void AZorvExplosive::UpdateDangerRing()
{
    UWorld* World = GetWorld();
    if (!Draws(World))
    {
        return;
    }
    // Without a body the charge counts as still.
    const FVector Velocity = Box ? Box->GetPhysicsLinearVelocity() : FVector::ZeroVector;
    const bool bShown = (bLit || FireAt > 0.0) && Velocity.SizeSquared() < RingStillSpeedSquared && !bDetonated;
    if (!bShown)
    {
        if (Ring)
        {
            Ring->SetVisibility(false);
        }
        return;
    }
    if (!Ring)
    {
        Ring = NewObject<UInstancedStaticMeshComponent>(this, FName("DangerRing"));
        Ring->SetStaticMesh(ZorvBlast::LoadBasicShape("Cube"));
        Ring->SetCollisionProfileName(FName("NoCollision"));
        Ring->SetCastShadow(false);
        Ring->SetupAttachment(GetRootComponent());
        Ring->RegisterComponent();
        ZorvBlast::ApplyMarkerMaterial(Ring.Get(), RingColour, 6.f);
    }
    // Built afresh at each refresh, since the charge may have moved or the ground under it been
    // dug away.
    Ring->ClearInstances();
    const FVector At = GetActorLocation();
    double Ground = At.Z;
    FHitResult Hit;
    FCollisionQueryParams Params(FName("ZorvRingGround"));
    Params.AddIgnoredActor(uint64(GetUniqueID()) + 1);
    // Starts 20 cm above the charge in case it lies slightly sunk. With nothing within 4 m below,
    // the ring stays at the charge's own height.
    if (World->LineTraceSingleByChannel(Hit, At + FVector(0, 0, 20), At - FVector(0, 0, 400), ECC_WorldStatic, Params))
    {
        Ground = Hit.ImpactPoint.Z;
    }
    const double Reach = 2.0 * ZorvBlast::ChargeRadius(Item.Tool.Get());
    TArray<FTransform> Dashes;
    for (int32 I = 0; I < RingDashes; ++I)
    {
        const double A = I * 10.0;
        const double Rad = A * UE_DOUBLE_PI / 180.0;
        const FVector Where(At.X + Reach * std::cos(Rad), At.Y + Reach * std::sin(Rad), Ground + 4.0);
        // The extra 90 degrees turns the long side of each dash along the circle: the dash at
        // angle 0, straight ahead on X, points along Y.
        Dashes.push_back(FTransform(FRotator(0, A + 90.0, 0), Where, FVector(0.16, 0.035, 0.012)));
    }
    Ring->AddInstances(Dashes, true);
    Ring->SetVisibility(true);
}

bool AZorvExplosive::MakeBlastOp(const FZorvBlastRequest& Request, const AZorvTerrainActor* Terrain, const UWorld* World, FZorvOp& OutOp)
{
    const UZorvToolDef* Tool = Request.Tool;
    if (!Tool || !Terrain)
    {
        return false;
    }
    FZorvOp Op;
    Op.Mode = EZorvOpMode::Subtract;
    Op.Strength = 400.f;
    Op.Power = Tool->Power;
    // Clamped before the cast, as a tier of 256 would otherwise wrap to 0.
    Op.Tier = uint8(std::clamp(Tool->Tier, 0, 255));
    Op.ToolClass = uint8(EZorvToolClass::Explosive);
    ZorvOpBytes::QuantiseAffinity(*Tool, Op.AffinityQ);
    const FTransform Frame = TerrainFrame(Terrain);
    const FVector L = Request.Location;
    FVector Centre = L;

    switch (ZorvBlast::ChargeKindOfTool(Tool))
    {
    case EZorvChargeKind::Shaped:
    {
        const double W = Tool->BiteWidthCm > 0.f ? Tool->BiteWidthCm : 200.0;
        const double D = Tool->BiteDepthCm > 0.f ? Tool->BiteDepthCm : 100.0;
        const FVector N = Request.Normal.SizeSquared() < 1e-8 ? FVector::ZeroVector : Request.Normal.GetSafeNormal();
        Op.Shape = EZorvOpShape::Box;
        Op.NoiseCm = 3;
        // A normal within about 53 degrees of vertical counts as floor or ceiling. Anything
        // flatter, and also a missing normal, takes the wall branch.
        if (N.Z > 0.6 || N.Z < -0.6)
        {
            // A pit in the floor, or the same cut upward into a ceiling.
            const bool bFloor = N.Z > 0.6;
            // The box reaches 20 cm past the surface so no thin skin is left over the pit. With a
            // depth of 100 on a floor at height 0 it spans -100 to 20: half height 60, centre -40.
            const double Bottom = bFloor ? L.Z - D : L.Z - 20.0;
            const double Top = bFloor ? L.Z + 20.0 : L.Z + D;
            Op.Yaw = ZorvOpBytes::YawToByte(Request.Yaw);
            Op.HalfExtents = FVector(W / 2, W / 2, (D + 20.0) / 2);
            Centre = FVector(L.X, L.Y, (Bottom + Top) / 2);
        }
        else
        {
            // A notch into the wall, its floor on the ground found below the charge.
            const FVector Out = FVector(N.X, N.Y, 0.0).GetSafeNormal();
            // The box's X axis follows the wall's outward direction, so the X half extent below is
            // depth and Y is width.
            Op.Yaw = ZorvOpBytes::YawToByte(std::atan2(Out.Y, Out.X) * 180.0 / 3.14159265358979323846);
            // Used when no ground is found: the notch is then centred on the charge's height.
            double Floor = L.Z - W / 2;
            if (World)
            {
                // Steps 45 cm away from the wall so the trace falls through open space to the
                // ground in front, not through the rock.
                const FVector Probe = L + Out * 45.0;
                FHitResult Hit;
                const FCollisionQueryParams Params = ZorvBlast::QueryIgnoringWorkers(World, FName("ZorvShapedFloor"), nullptr);
                if (World->LineTraceSingleByChannel(Hit, Probe, Probe - FVector(0, 0, 160), ECC_WorldStatic, Params))
                {
                    Floor = Hit.ImpactPoint.Z + 1.0;
                }
            }
            const double HalfDepth = (D + 15.0) / 2;
            Op.HalfExtents = FVector(HalfDepth, W / 2, W / 2);
            // With a depth of 100, HalfDepth is 57.5 and the centre lies 42.5 behind the charge,
            // so the box runs from 15 cm in front of it to 100 cm into the wall.
            const FVector Back = L - Out * (HalfDepth - 15.0);
            Centre = FVector(Back.X, Back.Y, Floor + W / 2);
        }
        break;
    }
    case EZorvChargeKind::Round:
    {
        const double D = Tool->BiteDepthCm > 0.f ? Tool->BiteDepthCm : 200.0;
        const FRotator Yaw(0, Request.Yaw, 0);
        const FVector F = Yaw.GetForwardVector();
        const FVector Rt = Yaw.GetRightVector();
        Op.Shape = EZorvOpShape::Box;
        Op.NoiseCm = 2;
        Op.Yaw = ZorvOpBytes::YawToByte(Request.Yaw);
        // The footprint need not be centred on the charge: X corners of -150 and 50 put the middle
        // 50 cm behind it with a half extent of 100. FootMax must not be below FootMin, or the
        // extents turn negative.
        const FVector Mid = L + F * ((Request.FootMin.X + Request.FootMax.X) / 2) + Rt * ((Request.FootMin.Y + Request.FootMax.Y) / 2);
        // With a depth of 200 the box spans from 200 below the charge to 25 above: centre 87.5
        // below, half height 112.5.
        Centre = FVector(Mid.X, Mid.Y, ((L.Z - D) + (L.Z + 25.0)) / 2);
        Op.HalfExtents = FVector((Request.FootMax.X - Request.FootMin.X) / 2, (Request.FootMax.Y - Request.FootMin.Y) / 2, (D + 25.0) / 2);
        break;
    }
    default:
        Op.Shape = EZorvOpShape::Sphere;
        // At least 30 cm, so a tool without a brush radius still digs a hole.
        Op.Radius = std::max(Tool->BrushRadiusCm, 30.f);
        Op.NoiseCm = Op.Radius > 80.f ? 12 : 7;
        break;
    }
    Op.Center = Frame.InverseTransformPosition(Centre);
    // Written only here, which keeps OutOp untouched on the early return.
    OutOp = Op;
    return true;
}

FText AZorvExplosive::GetPromptText(IZorvWorker* Viewer) const
{
    const FText Name = Item.DisplayName();
    // The order matters: a charge both lit and armed offers the grab, and arming hides the wiring
    // text.
    if (bLit)
    {
        return FText::Format(NSLOCTEXT("ZorvExplosive", "GrabLit", "[E] GRAB the lit {0} ({1} s) - then [Q] throw it back"), Name,
                             Rounded(GetSecondsLeft(), 0.1));
    }
    if (FireAt > 0.0)
    {
        return FText::Format(NSLOCTEXT("ZorvExplosive", "Armed", "{0} - FIRE IN THE HOLE in {1} s. Run."), Name,
                             int32(std::ceil(GetSecondsLeft())));
    }
    if (!bPlaced)
    {
        return Super::GetPromptText(Viewer);
    }
    if (const AActor* Box = ZorvBlast::FindBoxFor(this))
    {
        return FText::Format(NSLOCTEXT("ZorvExplosive", "Wired", "{0} - wired to the blasting box {1} m away.  [E] pick up"), Name,
                             int32(std::floor(FVector::Dist(Box->GetActorLocation(), GetActorLocation()) / 100.0 + 0.5)));
    }
    return FText::Format(NSLOCTEXT("ZorvExplosive", "Unwired", "{0} - not wired: put a blasting box within 30 m.  [E] pick up"), Name);
}

void AZorvExplosive::Interact(IZorvWorker* Worker)
{
    if (!HasAuthority() || !Worker || bDetonated || IsActorBeingDestroyed())
    {
        return;
    }
    // An armed charge that is not lit also goes this way and can still be picked up.
    if (!bLit)
    {
        Super::Interact(Worker);
        return;
    }
    // The interface is not itself an actor type, so this is a cast across; a worker that is no
    // actor, or has no blaster component, leaves the charge lying.
    const AActor* User = dynamic_cast<const AActor*>(Worker);
    if (UZorvBlasterComponent* Blaster = User ? User->FindComponentByClass<UZorvBlasterComponent>() : nullptr)
    {
        Blaster->GrabLit(this);
    }
}
