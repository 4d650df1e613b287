/*
 * Runs a dug-earth machine whose slewing house, boom, stick and bucket follow one aim point, while
 * the host alone changes the ground and the load. The driver's view is traced to a point and sent
 * to the host, which limits it, stops it at obstacles and stores it in the replicated AimTarget;
 * every machine then solves the arm's pose from that point for itself. A bite digs at AimTarget
 * rather than at the drawn bucket, but emptying pours from the bucket's tip, so the pose matters
 * on the host too. NextBiteAt paces the bites, and CargoResource and CargoLitres hold a single
 * kind of spoil that must be set and cleared together.
 */
#include "Zorvane/Vehicles/ZorvExcavator.h"

#include "Engine/Audio/AudioComponent.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Math/Math.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Net/NetFunction.h"
#include "Engine/Object/Class.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/SpotLightComponent.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Zorvane/Blasting/ZorvBlast.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvGeoMaterial.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvUnits.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"
#include "Zorvane/Items/ZorvBuild.h"
#include "Zorvane/Items/ZorvWorkerSite.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvGroundFinds.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvOp.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "Zorvane/Data/ZorvHandedClass.h"

#include <algorithm>
#include <cmath>

// A lost aim is replaced by the next one sent, so it may go unreliably, and a lost bite call costs
// a swing of the bucket and a sound. Dig and empty requests are reliable because a lost one would
// be a key press that did nothing.
ZCLASS_IMPL(AZorvExcavator)
ZNET_FUNCTION(AZorvExcavator, ServerSetAim, Server, Unreliable, (const FVector& WorldTarget), WorldTarget)
ZNET_FUNCTION(AZorvExcavator, ServerDig, Server, Reliable, ())
ZNET_FUNCTION(AZorvExcavator, ServerEmpty, Server, Reliable, ())
ZNET_FUNCTION(AZorvExcavator, MulticastBite, Multicast, Unreliable, (bool bEmpty), bEmpty)

namespace
{
/// Requests closer together than this are more than any honest driving machine sends (it sends
/// one per bite interval): the host drops them before they touch anything.
constexpr double MinDigRequestGap = 0.25;

double Now(const AActor* Actor)
{
    const UWorld* World = Actor->GetWorld();
    return World ? World->GetTimeSeconds() : 0.0;
}

// The arm bends in the house's X-Z plane only, so pin distances are measured without Y. A sideways
// offset of a pin would otherwise lengthen the links in the solver's triangle.
FVector2D XZ(const FVector& V) { return FVector2D(V.X, V.Z); }
} // namespace

AZorvExcavator::AZorvExcavator()
{
    CapacityLitres = 250.f;
    MaxSpeedCm = 420.f;
    MassKg = 3200.f;
    Body->SetBoxExtent(FVector(140.0, 90.0, 50.0));
    WheelOffsets = {FVector(92, 70, -15), FVector(92, -70, -15), FVector(-92, 70, -15), FVector(-92, -70, -15)};
    BoomLengthCm = 820.f;
    BoomSocketOffset = FVector(0, 0, 300);

    // Each pivot hangs on the one before it: house, boom, stick, bucket. A joint's rotation
    // therefore carries everything after it, and UpdateArm sets relative angles that depend on
    // this order.
    House = CreateDefaultSubobject<USceneComponent>("House");
    House->SetupAttachment(Body.Get());
    HouseMesh = MakeMeshPart("HouseMesh", House.Get(), nullptr);
    BoomPivot = CreateDefaultSubobject<USceneComponent>("BoomPivot");
    BoomPivot->SetupAttachment(House.Get());
    BoomMesh = MakeMeshPart("BoomMesh", BoomPivot.Get(), nullptr);
    StickPivot = CreateDefaultSubobject<USceneComponent>("StickPivot");
    StickPivot->SetupAttachment(BoomPivot.Get());
    StickMesh = MakeMeshPart("StickMesh", StickPivot.Get(), nullptr);
    BucketPivot = CreateDefaultSubobject<USceneComponent>("BucketPivot");
    BucketPivot->SetupAttachment(StickPivot.Get());
    BucketMesh = MakeMeshPart("BucketMesh", BucketPivot.Get(), nullptr);
    BucketLoad = MakeMeshPart("BucketLoad", BucketPivot.Get(), BasicShape("Cube"));
    BucketLoad->SetVisibility(false, true);
}

// The joint angles are not declared here: they are worked out again on each machine from the aim.
void AZorvExcavator::DeclareProperties(TPropertyBuilder<AZorvExcavator>& P) { ZPROP(P, AimTarget).Replicated(); }

FString AZorvExcavator::GetControlHints() const
{
    return "WASD drive   Mouse aim the arm   LMB dig   RMB empty bucket   F lights   E get out";
}

// --- The bucket as a container ---

bool AZorvExcavator::CanAcceptBulk(UZorvResourceDef*) const { return false; }

// Answers that 0 litres were taken, so a caller that subtracts the result, as EmptyBucket does
// with other containers, keeps its whole load.
float AZorvExcavator::AddBulk(UZorvResourceDef*, float, IZorvWorker*) { return 0.f; }

FText AZorvExcavator::GetBulkDescription() const
{
    const FText Capacity = FText::FromString(ZorvUnits::ClodCountText(CapacityLitres));
    if (CargoLitres <= 0.f || !CargoResource)
    {
        return FText::Format(NSLOCTEXT("ZorvExcavator", "Empty", "Excavator (bucket empty, holds {0} clods)"), Capacity);
    }
    return FText::Format(NSLOCTEXT("ZorvExcavator", "Load", "Excavator bucket: {0}/{1} clods of {2}"),
                         FText::FromString(ZorvUnits::ClodCountText(CargoLitres)), Capacity, CargoResource->DisplayName);
}

// The bucket takes nothing from outside, so the load cannot come back through AddBulk as a
// dumper's does: it is written here and put back as it was, clamped to the bucket.
FString AZorvExcavator::CaptureSettings() const
{
    if (!CargoResource || CargoLitres <= 0.f)
    {
        return FString();
    }
    return Str::Printf("xres=%s;xl=%.2f", CargoResource->ResourceId.ToString().c_str(), double(CargoLitres));
}

void AZorvExcavator::ApplySettings(const TMap<FString, FString>& Settings)
{
    const auto Id = Settings.find("xres");
    const auto LitresText = Settings.find("xl");
    const TOptional<float> Litres = LitresText == Settings.end() ? TOptional<float>() : Str::ToFloat(LitresText->second);
    const UZorvContentRegistry* Registry = ZorvWorkerSite::Content(this);
    // An empty bucket saves neither key, so a missing key is an ordinary case and leaves the load
    // alone without a log line.
    if (Id == Settings.end() || !Litres || !Registry)
    {
        return;
    }
    UZorvResourceDef* Resource = Registry->FindResource(FName(Id->second));
    // The finite test has to come before the clamp: a NaN passes through std::clamp unchanged and
    // would also slip past the <= 0.01 test below. With a 250 L bucket, 300 becomes 250, while -5
    // becomes 0 and is refused.
    const float Kept = std::isfinite(*Litres) ? std::clamp(*Litres, 0.f, CapacityLitres) : 0.f;
    if (!Resource || Kept <= 0.01f)
    {
        UE_LOG(LogZorvane, Warning, "[Excavator] %s: the saved bucket (%s, %s L) could not be restored.", GetName().c_str(),
               Str::StripControlChars(Id->second).c_str(), Str::Printf("%.2f", double(*Litres)).c_str());
        return;
    }
    CargoResource = Resource;
    CargoLitres = Kept;
    UpdateBucketLoad();
    ForceNetUpdate();
}

// --- Aim ---

FVector AZorvExcavator::LimitAim(const FVector& HouseAt, const FVector& Target, float Reach)
{
    // Distance and height are limited separately. Scaling X and Y by the same factor keeps the
    // bearing: with a Reach of 600, an offset of (800, 600, -500) is 1000 across, so it becomes
    // (480, 360, -420).
    FVector Offset = Target - HouseAt;
    const double Across = FVector2D(Offset.X, Offset.Y).Size();
    if (Across > double(Reach) && Across > 0.0)
    {
        Offset.X *= double(Reach) / Across;
        Offset.Y *= double(Reach) / Across;
    }
    Offset.Z = std::clamp(Offset.Z, -420.0, 380.0);
    return HouseAt + Offset;
}

bool AZorvExcavator::HearsDriverCall(const char* Call)
{
    // The last driver still owns the machine after getting out (his calls in flight arrive at
    // something of his), but nobody in the seat means nobody steers the arm.
    if (Driver.Get())
    {
        return true;
    }
    // One counter serves aims, digs and emptyings alike, and only the 1st, 101st, 201st and so on
    // are logged, so a stream of late calls cannot fill the log.
    if (++RefusedDriverlessCalls % 100 == 1)
    {
        UE_LOG(LogZorvane, Log, "[Excavator] %s: refused %s with nobody in the seat (%d so far).", GetName().c_str(), Call, RefusedDriverlessCalls);
    }
    return false;
}

void AZorvExcavator::ServerSetAim_Implementation(const FVector& WorldTarget)
{
    if (!HearsDriverCall("an aim"))
    {
        return;
    }
    // No honest aim lies off the site: a point that is no number or absurdly far is refused
    // whole, the last good aim stands.
    if (!AZorvCharacter::IsPlausibleLocation(WorldTarget))
    {
        if (++RefusedAims % 100 == 1)
        {
            UE_LOG(LogZorvane, Warning, "[Excavator] %s: refused an aim off the site (%d so far).", GetName().c_str(), RefusedAims);
        }
        return;
    }
    const FVector H = House ? House->GetComponentLocation() : GetActorLocation();
    const FVector Limited = LimitAim(H, WorldTarget, ReachCm);
    // The trace starts above the house, inside the machine's own outline, so the machine and its
    // driver are left out of it. Otherwise the aim could stop on them instead of on the ground.
    FCollisionQueryParams Params(FName("ExcavatorAimLOS"), false, uint64(GetUniqueID()) + 1);
    if (const AZorvCharacter* Seated = Driver.Get())
    {
        Params.AddIgnoredActor(uint64(Seated->GetUniqueID()) + 1);
    }
    FHitResult Hit;
    const bool bBlocked = GetWorld() && GetWorld()->LineTraceSingleByChannel(Hit, H + FVector(0, 0, 60), Limited, ECC_WorldStatic, Params);
    // An obstacle in the way becomes the aim itself. Since bites are taken at AimTarget, this is
    // what keeps the arm from digging through a wall to the ground behind it.
    AimTarget = bBlocked ? Hit.ImpactPoint : Limited;
}

// --- The arm ---

void AZorvExcavator::UpdateArm(float Dt)
{
    if (!House || !BoomPivot || !StickPivot || !BucketPivot)
    {
        return;
    }
    // The aim is taken into the vehicle's own frame, so the house holds its bearing on the point
    // while the vehicle turns under it.
    const FVector T = GetActorTransform().InverseTransformPosition(AimTarget);
    const float Want = float(FMath::RadiansToDegrees(std::atan2(T.Y, T.X)));
    // Normalizing the difference makes the house take the short way round: from 170 to a wanted
    // -170 the raw -340 becomes +20. HouseYawDeg itself is not wrapped and may run past 180.
    const float U = float(FRotator::NormalizeAxis(double(Want - HouseYawDeg)));
    HouseYawDeg += std::clamp(U, -SlewDegPerSec * Dt, SlewDegPerSec * Dt);
    House->SetRelativeRotation(FRotator(0.0, HouseYawDeg, 0.0));

    // The house must already be turned for this frame, because the arm is solved in its X-Z plane.
    const FVector A = House->GetComponentTransform().InverseTransformPosition(AimTarget);
    const double Wlen = XZ(TipInBucket).Size();
    const double Ar = FMath::DegreesToRadians(double(BucketAngleDeg));
    // The solver places the bucket's pin, not its tip, so the tip's reach along the bucket angle
    // is taken off first. At the resting -125 degrees with a tip 100 cm from the pin, the pin goes
    // about 57 cm beyond the aim and 82 cm above it. The angle used is the one left by the
    // previous update.
    const double V = A.Z - BoomPinInHouse.Z - std::sin(Ar) * Wlen;
    // The floor of 40 cm keeps the pin's goal in front of the boom's foot, so an aim close to the
    // house does not fold the arm back through it.
    const double H = std::max(A.X - BoomPinInHouse.X - std::cos(Ar) * Wlen, 40.0);
    const double E = std::atan2(V, H);
    const double Lb = XZ(StickPinInBoom).Size(), Ls = XZ(BucketPinInStick).Size();
    // Boom, stick and D must form a triangle. With links of 300 and 200 cm, D stays within 105 to
    // 495, so neither a far nor a very near aim breaks the cosine rule below, and D cannot reach
    // zero.
    const double D = std::clamp(std::sqrt(V * V + H * H), std::fabs(Lb - Ls) + 5.0, Lb + Ls - 5.0);
    // Alpha is the angle at the boom's foot between the boom and the line to the goal; Beta is the
    // angle at the elbow. Two links of 300 cm and a level goal at about 424 cm give 45 and 90
    // degrees.
    const double Alpha = std::acos(std::clamp((D * D + Lb * Lb - Ls * Ls) / (2.0 * D * Lb), -1.0, 1.0));
    const double Beta = std::acos(std::clamp((Ls * Ls + Lb * Lb - D * D) / (2.0 * Ls * Lb), -1.0, 1.0));
    // The pins need not lie along a part's X axis, so their own angles are taken out of the joint
    // angles.
    const double Pb = std::atan2(StickPinInBoom.Z, StickPinInBoom.X), Ps = std::atan2(BucketPinInStick.Z, BucketPinInStick.X);
    // Adding Alpha to the goal's elevation puts the elbow above the line to it. With both pins on
    // the X axis, the 45 and 90 degrees above become a boom pitch of 45 and a stick pitch of 90 -
    // 180 = -90, which leads back down to the goal.
    const double BoomTarget = std::clamp(FMath::RadiansToDegrees(Alpha + E - Pb), -29.0, 55.0);
    const double StickTarget = std::clamp(FMath::RadiansToDegrees(Beta - UE_PI + Pb - Ps), -162.0, 40.0);
    // Each update closes a share of the remaining gap, a tenth at 60 frames a second. The cap at 1
    // makes a frame longer than a sixth of a second land on the target rather than overshoot it.
    const float G = std::min(6.f * Dt, 1.f);
    BoomPitchDeg += float(BoomTarget - BoomPitchDeg) * G;
    StickPitchDeg += float(StickTarget - StickPitchDeg) * G;
    // The sine is zero at both ends of the pulse, so the bucket leaves and regains -125 without a
    // jump. Halfway through it stands at -70 for a bite and at -20 for an emptying.
    BucketAngleDeg = (bEmptyPulse ? 105.f : 55.f) * float(std::sin(double(BitePulse) * UE_PI)) - 125.f;
    // BucketAngleDeg is measured in the house's frame, but the pivot already inherits the boom and
    // stick pitches, so their sum is removed. With 45 and -90 the sum is -45, and -125 becomes
    // -80.
    BucketPitchDeg = std::clamp(BucketAngleDeg - (StickPitchDeg + BoomPitchDeg), -125.f, 34.f);
    BoomPivot->SetRelativeRotation(FRotator(BoomPitchDeg, 0.0, 0.0));
    StickPivot->SetRelativeRotation(FRotator(StickPitchDeg, 0.0, 0.0));
    BucketPivot->SetRelativeRotation(FRotator(BucketPitchDeg, 0.0, 0.0));
    // The pulse runs from 1 to 0 in 0.625 s.
    BitePulse = std::max(0.f, BitePulse - 1.6f * Dt);

    const float Motion = HouseYawDeg * 0.5f + BucketPitchDeg * 0.3f + StickPitchDeg * 0.7f + BoomPitchDeg;
    const float Rate = std::fabs(Motion - LastArmMotion) / std::max(Dt, 0.001f);
    LastArmMotion = Motion;
    // A dedicated server needs the pose above, because GetBucketTip decides where a load is
    // poured, but it has no use for the sound.
    if (GetNetMode() == NM_DedicatedServer)
    {
        return;
    }
    if (!HydraulicAudio.Get())
    {
        HydraulicAudio = ZorvBlast::MakeKitSound(this, House.Get(), "AMB_Hydraulic", 3000.f, FVector::ZeroVector);
        if (HydraulicAudio.Get())
        {
            HydraulicAudio->SetVolumeMultiplier(0.0001f);
            HydraulicAudio->Play();
        }
    }
    if (UAudioComponent* Audio = HydraulicAudio.Get())
    {
        // The volume follows the speed of the weighted joint sum and reaches its full 0.6 at a
        // rate of 60. Without a driver it drops to the floor of 0.0001 even while the arm is still
        // settling.
        Audio->SetVolumeMultiplier(std::max(Driver.Get() ? std::clamp(Rate / 60.f, 0.f, 1.f) * 0.6f : 0.f, 0.0001f));
        Audio->SetPitchMultiplier(std::clamp(Rate * 0.0125f, 0.f, 1.f) * 0.3f + 0.85f);
    }
}

FVector AZorvExcavator::GetBucketTip() const
{
    return BucketPivot ? BucketPivot->GetComponentTransform().TransformPosition(TipInBucket) : GetActorLocation();
}

// --- Digging ---

float AZorvExcavator::SplitBite(float Room, bool bFits, float Litres, float Swell, float& OutRest)
{
    // Dug ground takes up more room than it did in place, so the swell is applied before the
    // split. For 100 L at a swell of 1.3 with 30 L of room, 30 go in and 100 are left over; if the
    // kind does not fit, all 130 are left over. The two parts add up to the swollen amount.
    const float Swollen = std::max(Litres, 0.f) * Swell;
    const float In = bFits ? std::clamp(Room, 0.f, Swollen) : 0.f;
    OutRest = Swollen - In;
    return In;
}

float AZorvExcavator::DigBite()
{
    UWorld* World = GetWorld();
    // Bites are made by the host alone and no faster than BiteInterval. The result counts the
    // swollen litres that entered the bucket, so 0 can also mean that everything dug went onto a
    // pile.
    if (!HasAuthority() || !World || Now(this) < NextBiteAt)
    {
        return 0.f;
    }
    AZorvCharacter* Seated = Driver.Get();
    // The last litre counts as full: a 250 L bucket refuses from 249 L, so no whole bite is dug
    // for a sliver of room.
    if (CargoLitres >= CapacityLitres - 1.f)
    {
        if (Seated)
        {
            Seated->ClientMessage(NSLOCTEXT("ZorvExcavator", "Full", "Bucket full - RMB to empty it into a truck, hopper or onto a pile."));
        }
        return 0.f;
    }
    AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    const UClass* SiteTerrain = TZorvHandedClass<FZorvSiteTerrainSlot>::Get();
    if (!Terrain || !SiteTerrain || !Terrain->GetClass()->IsChildOf(SiteTerrain))
    {
        return 0.f;
    }
    // The interval is spent from here on, even if the guard refuses the bite or the ground proves
    // too hard. The refusals above cost no time.
    NextBiteAt = Now(this) + double(BiteInterval);

    FZorvOp Op;
    Op.Mode = EZorvOpMode::Subtract;
    const FTransform TerrainFrame = Terrain->GetRootComponent() ? Terrain->GetActorTransform() : FTransform::Identity;
    // The sphere's centre is sunk 0.35 of its radius below the aim, so on level ground most of it
    // cuts soil rather than air; a radius of 60 cm gives 21 cm. The shift is made in world space
    // before the point is taken into the terrain's frame.
    Op.Center = TerrainFrame.InverseTransformPosition(AimTarget - FVector(0, 0, 0.35 * double(BiteRadiusCm)));
    Op.Radius = BiteRadiusCm;
    Op.Shape = EZorvOpShape::Sphere;
    Op.HalfExtents = FVector::ZeroVector;
    Op.Yaw = 0;
    Op.NoiseCm = 0;
    Op.Strength = 50.f;
    Op.Power = BitePower;
    // Clamping before the cast matters: 256 would otherwise wrap to tier 0.
    Op.Tier = uint8(std::clamp(BiteTier, 0, 255));
    Op.ToolClass = 6;
    for (uint8& Q : Op.AffinityQ)
    {
        Q = 100;
    }
    Op.FillMaterial = 1;
    Op.MaxLitres = 0.f;
    FText Reason;
    // The guard has to be asked before the operation is applied, since applying it changes the
    // ground.
    if (ZorvDigGuard::IsBlocked(World, Terrain, Op, &Reason))
    {
        if (Seated)
        {
            Seated->ClientMessage(Reason);
        }
        return 0.f;
    }
    const FZorvOpResult Result = Terrain->ApplyOpAuthority(Op);
    // Both a bite into air and one into ground that is too hard yield nothing; bBlocked tells them
    // apart, and only the hard ground earns the driver a message.
    if (Result.TotalLitres <= 0.05)
    {
        if (Result.bBlocked && Seated)
        {
            Seated->ClientMessage(NSLOCTEXT("ZorvExcavator", "TooHard", "Too hard for the excavator - break it up with a drill or charges."));
        }
        return 0.f;
    }
    float Taken = 0.f;
    for (const auto& [Material, Litres] : Result.LitresByMaterial)
    {
        const UZorvGeoMaterial* Geo = ZorvGroundFinds::GeoMaterialAt(World, Material);
        UZorvResourceDef* Resource = Geo ? Geo->BulkResource.Get() : nullptr;
        if (!Resource)
        {
            continue;
        }
        // Worked out anew for each material, because an earlier pass may have set the load. If a
        // bite into an empty bucket yields two kinds, the first one with any room claims the
        // bucket and the second goes onto the pile.
        const bool bFits = CargoLitres <= 0.f || !CargoResource || CargoResource.Get() == Resource;
        float Rest = 0.f;
        const float In = SplitBite(CapacityLitres - CargoLitres, bFits, float(Litres), Geo->SwellFactor, Rest);
        if (In > 0.f)
        {
            CargoResource = Resource;
            CargoLitres += In;
            Taken += In;
        }
        // What does not go in lies at the aim, however little: nothing dug is lost.
        if (Rest > 0.01f)
        {
            AZorvPileActor::SpawnOrTopUp(World, Resource, Rest, AimTarget, true);
        }
    }
    if (IZorvWorkerSite* Site = IZorvWorkerSite::Find(World))
    {
        // The site is told the litres as they lay in the ground, before swelling, so this figure
        // differs from the gain in CargoLitres.
        Site->NoteDugLitres(float(Result.TotalLitres), Seated ? Seated->GetPlayerState() : nullptr);
    }
    UpdateBucketLoad();
    ForceNetUpdate();
    MulticastBite(false);
    return Taken;
}

void AZorvExcavator::ServerDig_Implementation()
{
    if (!HearsDriverCall("a dig"))
    {
        return;
    }
    const double At = Now(this);
    // The gap is measured from the last request let through, not from the last one dropped.
    // Requests at 0.0, 0.1, 0.2 and 0.3 s pass at 0.0 and 0.3, so a steady stream is thinned
    // rather than shut out.
    if (At - LastDigRequestAt < MinDigRequestGap)
    {
        // Far more often than a driving machine asks: dropped, said once in a while.
        if (++DroppedDigRequests % 100 == 1)
        {
            UE_LOG(LogZorvane, Warning, "[Excavator] %s: dropped dig requests arriving faster than one per %.2f s (%d so far).", GetName().c_str(),
                   MinDigRequestGap, DroppedDigRequests);
        }
        return;
    }
    LastDigRequestAt = At;
    // The driving machine asks once a bite interval on its own clock: a request that comes a
    // frame early is kept until the bite is due, not lost for a whole interval.
    if (At < NextBiteAt)
    {
        // This is a flag and not a count: several early requests still make one bite, which Tick
        // takes once it is due.
        bDigWaiting = true;
        return;
    }
    // A request that arrives when the bite is due also settles any kept one. Left set, the flag
    // would make Tick take an extra bite an interval later.
    bDigWaiting = false;
    DigBite();
}

// Offers the load to the containers near the tip one after another, then drops the rest on a pile.
// The result is the whole load poured out, not just the part that containers took.
float AZorvExcavator::EmptyBucket()
{
    UWorld* World = GetWorld();
    if (!HasAuthority() || !World || !CargoResource || CargoLitres <= 0.f)
    {
        return 0.f;
    }
    const float Emptied = CargoLitres;
    UZorvResourceDef* Resource = CargoResource.Get();
    const FVector P = GetBucketTip();
    float Left = Emptied;
    TArray<FOverlapResult> Overlaps;
    FCollisionQueryParams Params(FName("ExcavatorEmpty"), false, uint64(GetUniqueID()) + 1);
    // The search sphere is lowered by 120 cm with a radius of 220, so it spans from 100 cm above
    // the tip to 340 cm below it and finds a container standing well under the bucket.
    World->OverlapMultiByObjectType(Overlaps, P - FVector(0, 0, 120), FQuat::Identity, FCollisionObjectQueryParams::AllObjects(),
                                    FCollisionShape::MakeSphere(220.f), Params);
    TArray<AActor*> Offered;
    for (const FOverlapResult& Overlap : Overlaps)
    {
        AActor* Actor = Overlap.GetActor();
        // An actor with several bodies can turn up in several overlaps, so each is offered the
        // load once. Piles are passed over here because they are served by the top-up at the end.
        if (!Actor || Actor == this || Cast<AZorvPileActor>(Actor) || std::find(Offered.begin(), Offered.end(), Actor) != Offered.end())
        {
            continue;
        }
        Offered.push_back(Actor);
        IZorvBulkContainer* Bulk = dynamic_cast<IZorvBulkContainer*>(Actor);
        if (!Bulk || !Bulk->CanAcceptBulk(Resource))
        {
            continue;
        }
        // Each container is offered only what the earlier ones left: if the first takes 150 of 200
        // L, the next is offered 50.
        Left -= Bulk->AddBulk(Resource, Left, Driver.Get());
        if (Left <= 0.01f)
        {
            break;
        }
    }
    UE_LOG(LogZorvane, Display, "[Excavator] %s empties %.0f L at %s: %.0f L into %d container(s) in reach", GetName().c_str(), double(Emptied),
           P.ToString().c_str(), double(Emptied - Left), int32(Offered.size()));
    // With nothing in reach the whole load lands here, so the bucket can be cleared below in every
    // case. A remainder of 0.01 L or less is dropped.
    if (Left > 0.01f)
    {
        AZorvPileActor::SpawnOrTopUp(World, Resource, Left, P);
    }
    CargoLitres = 0.f;
    CargoResource = nullptr;
    UpdateBucketLoad();
    ForceNetUpdate();
    MulticastBite(true);
    return Emptied;
}

void AZorvExcavator::ServerEmpty_Implementation()
{
    if (HearsDriverCall("an emptying"))
    {
        EmptyBucket();
    }
}

void AZorvExcavator::MulticastBite_Implementation(bool bEmpty)
{
    // Only the look and sound of a bite start here; the load was already changed on the host
    // before the call. A new call restarts a pulse that is still running.
    BitePulse = 1.f;
    bEmptyPulse = bEmpty;
    if (UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this))
    {
        FX->PlaySfx(bEmpty ? EZorvSfx::Pour : EZorvSfx::DigSoil, GetBucketTip(), 1.2f);
    }
}

void AZorvExcavator::UpdateBucketLoad()
{
    UStaticMeshComponent* Load = BucketLoad.Get();
    if (!Load)
    {
        return;
    }
    const float Fill = std::clamp(CargoLitres / std::max(CapacityLitres, 1.f), 0.f, 1.f);
    const bool bShown = Fill > 0.f && CargoResource;
    // Being shown also requires a resource, which is what makes reading its colour at the end
    // valid.
    Load->SetVisibility(bShown, true);
    if (!bShown)
    {
        return;
    }
    Load->SetRelativeLocation(FVector(31.7, 0, 12));
    // The heap keeps a base height of 0.25 so that a small load can still be seen: half full gives
    // 0.475, full 0.70.
    Load->SetRelativeScale3D(FVector(0.62, 0.58, 0.45 * Fill + 0.25));
    // The dynamic material is made once and found again by this cast. Other machines than the host
    // come through here every frame and would otherwise create a new one each time.
    UMaterialInstanceDynamic* Dynamic = Cast<UMaterialInstanceDynamic>(Load->GetMaterial(0));
    if (!Dynamic)
    {
        Dynamic = UMaterialInstanceDynamic::Create(Load->GetMaterial(0), this);
        Load->SetMaterial(0, Dynamic);
    }
    Dynamic->SetVectorParameterValue(FName("Color"), CargoResource->PileColor);
}

// --- Controls ---

void AZorvExcavator::OnDigPressed()
{
    bDigHeld = true;
    // The first request goes out at once, and this time keeps Tick from sending a second one in
    // the same interval while the button is held.
    NextDigRequestAt = Now(this) + double(BiteInterval);
    ServerDig();
}

// Stops further requests only. One the host has already kept for its next due bite is still
// carried out.
void AZorvExcavator::OnDigReleased() { bDigHeld = false; }

// Turning the view only marks the aim as stale; Tick does the tracing and sending, at its own
// pace.
void AZorvExcavator::OnLookInput() { bViewAimDirty = true; }

void AZorvExcavator::OnDumpPressed() { ServerEmpty(); }

void AZorvExcavator::Tick(float DeltaSeconds)
{
    AZorvVehicle::Tick(DeltaSeconds);
    if (bDigWaiting && HasAuthority())
    {
        // The kept request is for the driver who made it: nobody in the seat, no bite.
        if (!Driver.Get())
        {
            bDigWaiting = false;
        }
        else if (Now(this) >= NextBiteAt)
        {
            bDigWaiting = false;
            DigBite();
        }
    }
    if (IsDrivenHere())
    {
        AimResendIn -= DeltaSeconds;
        if (AimResendIn <= 0.f)
        {
            // However fast the view turns, at most about ten aims a second are sent.
            AimResendIn = 0.1f;
            if (APlayerController* PC = GetController<APlayerController>())
            {
                FVector From;
                FRotator View;
                PC->GetPlayerViewPoint(From, View);
                // Only a view the driver turned is sent: a driver who holds still leaves the
                // aim where it was put, and an aim set by other means is not overwritten.
                if (bViewAimDirty)
                {
                    bViewAimDirty = false;
                    // When nothing is hit, the point 15 m out is sent as it is; the host pulls it
                    // within the arm's reach.
                    const FVector To = From + View.Vector() * 1500.0;
                    FHitResult Hit;
                    FCollisionQueryParams Params(FName("ExcavatorAim"), false, uint64(GetUniqueID()) + 1);
                    const bool bHit = GetWorld()->LineTraceSingleByChannel(Hit, From, To, ECC_WorldStatic, Params);
                    ServerSetAim(bHit ? Hit.ImpactPoint : To);
                }
            }
        }
        // One request per bite interval on the driving machine's own clock; the host keeps
        // its own timer and its own floor on how often it listens.
        if (bDigHeld && Now(this) >= std::max(NextBiteAt, NextDigRequestAt))
        {
            NextDigRequestAt = Now(this) + double(BiteInterval);
            ServerDig();
        }
    }
    // Runs on every machine with or without a driver, so an arm left in mid-move still settles on
    // its last aim.
    UpdateArm(DeltaSeconds);
    if (!HasAuthority())
    {
        // The host refreshes the heap whenever it changes the load. Elsewhere there is no such
        // moment in this class, so the heap is brought up to date each frame.
        UpdateBucketLoad();
    }
}

// --- Art ---

void AZorvExcavator::BuildVisuals()
{
    BedMesh->SetVisibility(false, true);
    CargoMesh->SetVisibility(false, true);
    for (UStaticMeshComponent* Wheel : WheelMeshes)
    {
        Wheel->SetVisibility(false, true);
    }
    HeadlightL->SetRelativeLocation(FVector(60, 60, 140));
    HeadlightR->SetRelativeLocation(FVector(60, -60, 140));
    // The base's height below the body's origin, from which the house and the first aim are placed
    // too. A wheel radius of 40 and a suspension of 20 would give -40 - (10 + 15) = -65.
    BaseZ = -WheelRadiusCm - (SuspensionCm * 0.5f + 15.f);
    UStaticMesh* Cube = BasicShape("Cube");
    // Real art is placed unscaled at its pivot, so it must be modelled with its origin on the pin.
    // A missing mesh gets a stretched cube instead, and the arm still shows its joints.
    auto Fit = [Cube](UStaticMeshComponent* Part, UStaticMesh* Art, const FVector& CubeScale, const FVector& CubeAt, double CubePitch) {
        if (Art)
        {
            Part->SetStaticMesh(Art);
            Part->SetRelativeScale3D(FVector(1.0));
            Part->SetRelativeLocation(FVector::ZeroVector);
            return;
        }
        Part->SetStaticMesh(Cube);
        Part->SetRelativeScale3D(CubeScale);
        Part->SetRelativeLocation(CubeAt);
        Part->SetRelativeRotation(FRotator(CubePitch, 0.0, 0.0));
    };
    if (UStaticMesh* Base = LoadVehicleProp("SM_Excavator_Base"))
    {
        BodyMesh->SetStaticMesh(Base);
        BodyMesh->SetRelativeScale3D(FVector(1.0));
        BodyMesh->SetRelativeLocation(FVector(0, 0, BaseZ));
    }
    else
    {
        BodyMesh->SetStaticMesh(Cube);
        BodyMesh->SetRelativeScale3D(FVector(2.8, 1.8, 0.6));
        BodyMesh->SetRelativeLocation(FVector(0, 0, BaseZ + 30.f));
    }
    House->SetRelativeLocation(FVector(0, 0, SlewHeightCm + BaseZ));
    Fit(HouseMesh.Get(), LoadVehicleProp("SM_Excavator_House"), FVector(2.0, 1.6, 1.5), FVector(-20, 0, 75), 0.0);
    // The pivots sit on the same pin offsets that UpdateArm measures its links from. A different
    // offset here would make the drawn bucket miss the aim.
    BoomPivot->SetRelativeLocation(BoomPinInHouse);
    Fit(BoomMesh.Get(), LoadVehicleProp("SM_Excavator_Boom"), FVector(std::max(StickPinInBoom.Size(), 50.0) * 0.01, 0.3, 0.3), StickPinInBoom * 0.5,
        FMath::RadiansToDegrees(std::atan2(StickPinInBoom.Z, StickPinInBoom.X)));
    StickPivot->SetRelativeLocation(StickPinInBoom);
    Fit(StickMesh.Get(), LoadVehicleProp("SM_Excavator_Stick"), FVector(std::max(BucketPinInStick.Size(), 50.0) * 0.01, 0.22, 0.22),
        BucketPinInStick * 0.5, FMath::RadiansToDegrees(std::atan2(BucketPinInStick.Z, BucketPinInStick.X)));
    BucketPivot->SetRelativeLocation(BucketPinInStick);
    Fit(BucketMesh.Get(), LoadVehicleProp("SM_Excavator_Bucket"), FVector(0.6, 0.6, 0.45), TipInBucket * 0.5, 0.0);
    if (UStaticMesh* Pile = LoadVehicleProp("SM_DirtPile"))
    {
        BucketLoad->SetStaticMesh(Pile);
    }
    if (UMaterialInterface* PileMat = Cast<UMaterialInterface>(FSoftObjectPath("/Game/Zorvane/Terrain/M_Pile.M_Pile").TryLoad()))
    {
        BucketLoad->SetMaterial(0, PileMat);
    }
    // Gives the arm a resting point 3 m ahead at base height until a driver aims. The host alone
    // sets it, as AimTarget reaches the others by replication.
    if (HasAuthority())
    {
        AimTarget = GetActorLocation() + GetActorForwardVector() * 300.0 + FVector(0, 0, BaseZ);
    }
}
