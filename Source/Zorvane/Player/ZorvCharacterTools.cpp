// AZorvCharacter: the host's side of the tools in the worker's hands. The primary action digs
// (or scoops, lights, places, uses up a one-shot item), groundwork rakes and compacts, and
// backfill packs loose dirt back into the ground. Every stroke becomes one terrain edit handed
// to the terrain actor's ApplyOpAuthority; what it dug goes to the sack, a barrow or the rim.
// Server, game thread only.

#include "Zorvane/Player/ZorvCharacter.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CapsuleComponent.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/GameModeBase.h"
#include "Engine/World/World.h"
#include "Zorvane/Blasting/ZorvBlasterComponent.h"
#include "Zorvane/Items/ZorvBuild.h"
#include "Zorvane/Items/ZorvBuilder.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvGeoMaterial.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Player/ZorvWorkerFixtures.h"
#include "Zorvane/Items/ZorvOpBytes.h"
#include "Zorvane/Items/ZorvSiteFinds.h"
#include "Zorvane/Items/ZorvWorkerSite.h"
#include "Zorvane/Physics/ZorvBreakable.h"
#include "Zorvane/Physics/ZorvSlapstickSubsystem.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
// Any edit that moves less than this counts as having done nothing; digging, groundwork and
// backfill share the limit.
constexpr float MinDugLitres = 0.05f;
// 150 cm, kept squared because it is compared with DistSquared.
constexpr double ViewStartErrorSq = 150.0 * 150.0;

// Explosives count as digging here, so they run through UsePrimaryTool like a shovel. Rakes,
// compactors and containers have their own branches in ServerPrimary.
bool IsDigClass(EZorvToolClass Class)
{
    return Class == EZorvToolClass::Shovel || Class == EZorvToolClass::Pickaxe || Class == EZorvToolClass::Drill ||
           Class == EZorvToolClass::Jackhammer || Class == EZorvToolClass::Explosive || Class == EZorvToolClass::Excavator;
}

// Without a terrain or its root component, world and terrain space are treated as the same.
FTransform TerrainTransformOf(const AZorvTerrainActor* Terrain)
{
    return Terrain && Terrain->GetRootComponent() ? Terrain->GetActorTransform() : FTransform::Identity;
}

// Resets the whole item, its tool pointer included. A caller that still needs the tool afterwards
// must have fetched the pointer beforehand, as UsePrimaryTool does.
void EmptyItem(FZorvItemInstance& Item)
{
    Item = FZorvItemInstance();
}

FText ToolName(const UZorvToolDef* Tool)
{
    return Tool ? Tool->DisplayName : FText();
}

/// The geology material of a palette byte, none for air or an unknown byte.
const UZorvGeoMaterial* GeoOf(const UObject* Context, uint8 Material)
{
    const UZorvContentRegistry* Registry = ZorvWorkerSite::Content(Context);
    return Registry && Material > 0 ? Registry->GeoMaterialAt(Material) : nullptr;
}

/// The stat Key of the tool, or Fallback when the tool has none.
float ToolStat(const UZorvToolDef& Tool, const char* Key, float Fallback)
{
    const auto It = Tool.Stats.find(FName(Key));
    return It != Tool.Stats.end() ? It->second : Fallback;
}
} // namespace

// --- Shared checks ---

bool AZorvCharacter::TraceView(const FVector& Start, const FVector& Dir, float Length, FHitResult& OutHit) const
{
    const UWorld* World = GetWorld();
    if (!World)
    {
        return false;
    }
    FCollisionQueryParams Params(FName("ZorvView"), true, uint64(GetUniqueID()) + 1);
    // Dir must be a unit vector, or the reach is no longer Length centimetres.
    return World->LineTraceSingleByChannel(OutHit, Start, Start + Dir * double(Length), ECC_Visibility, Params);
}

void AZorvCharacter::GetAimRay(FVector& OutStart, FVector& OutDir) const
{
    OutStart = GetServerCameraLocation();
    OutDir = GetControlRotation().Vector().GetSafeNormal();
}

// Accepts the client's view start only within 150 cm of the server's camera and with no static
// geometry between them. Otherwise it returns the camera position, so the stroke goes on from
// there instead of being dropped.
FVector AZorvCharacter::CheckedViewStart(const FVector& ViewStart, const char* Tag) const
{
    const FVector CameraAt = GetServerCameraLocation();
    if (FVector::DistSquared(CameraAt, ViewStart) > ViewStartErrorSq)
    {
        RefuseRequest("view", "view start too far from the worker's camera; the camera is used");
        return CameraAt;
    }
    const UWorld* World = GetWorld();
    FHitResult Hit;
    FCollisionQueryParams Params(FName(Tag), false, uint64(GetUniqueID()) + 1);
    // Within 1 cm the two points are as good as equal, so the wall trace is skipped.
    if (World && FVector::DistSquared(CameraAt, ViewStart) > 1.0 &&
        World->LineTraceSingleByChannel(Hit, CameraAt, ViewStart, ECC_WorldStatic, Params))
    {
        RefuseRequest("view", "view start behind a wall; the camera is used");
        return CameraAt;
    }
    return ViewStart;
}

// At least 0.1 s for any tool and 0.5 s for an empty hand. Callers wait 0.8 of this.
float AZorvCharacter::PrimaryIntervalSeconds() const
{
    const UZorvToolDef* Tool = Inventory->GetActiveItem().Tool.Get();
    return Tool ? std::max(0.1f, ZorvWorkerSite::ToolUseIntervalSeconds(GetWorld(), Tool)) : 0.5f;
}

// Tests the point first against the site's voxel box, then, deep down, against a narrower column
// around the claim's centre.
bool AZorvCharacter::IsInsideClaim(const AZorvTerrainActor* Terrain, const FVector& WorldPoint)
{
    if (!Terrain)
    {
        return false;
    }
    const FZorvTerrainConfig& C = Terrain->Config;
    const FVector Local = TerrainTransformOf(Terrain).InverseTransformPosition(WorldPoint);
    // Rounds to the nearest 25 cm voxel: 37 becomes 1 and 38 becomes 2. The floor matters below
    // zero, where a plain cast would round towards zero: -13 must give -1, not 0.
    const int32 X = int32(std::floor(Local.X / 25.0 + 0.5));
    const int32 Y = int32(std::floor(Local.Y / 25.0 + 0.5));
    const int32 Z = int32(std::floor(Local.Z / 25.0 + 0.5));
    // The minimum corner belongs to the site and the maximum corner does not.
    if (X < C.SiteMinVoxel.X || Y < C.SiteMinVoxel.Y || Z < C.SiteMinVoxel.Z || X >= C.SiteMaxVoxel.X || Y >= C.SiteMaxVoxel.Y ||
        Z >= C.SiteMaxVoxel.Z)
    {
        return false;
    }
    // A depth of 0 turns the column rule off. With the surface at 0 and a depth of 10 m,
    // everything above -1000 cm passes here and the column applies from -1000 down.
    if (C.ClaimColumnDepthM <= 0.f || Local.Z > double(C.SurfaceBaseZ) - double(C.ClaimColumnDepthM) * 100.0)
    {
        return true;
    }
    // Both edges count, so a half width of 4 makes a square column 9 voxels across.
    return std::abs(X - C.ClaimCenterVoxel.X) <= C.ClaimColumnHalfVoxels && std::abs(Y - C.ClaimCenterVoxel.Y) <= C.ClaimColumnHalfVoxels;
}

// --- The primary action ---

void AZorvCharacter::ServerPrimary_Implementation(const FVector& InViewStart, const FVector& InViewDir)
{
    if (Knock.bDown)
    {
        return;
    }
    // Comes before the cooldown test: someone pushing a barrow tips it at once, without waiting
    // and without starting a new wait.
    for (IZorvPushable* Barrow : ZorvWorkerFixtures::All<IZorvPushable>(GetWorld()))
    {
        if (Barrow->IsPushedBy(this))
        {
            Barrow->TipOut(this);
            return;
        }
    }
    const double Now = GetNow();
    // NextPrimaryTime is shared with groundwork and backfill, so switching between them can't beat
    // the wait. It is set to 0.8 of the tool's interval, which lets a request that arrives
    // slightly early through: an interval of 0.5 s blocks for 0.4 s.
    if (Now < NextPrimaryTime)
    {
        return;
    }
    // Set before anything is tried: a use that achieves nothing still waits.
    NextPrimaryTime = Now + 0.8 * PrimaryIntervalSeconds();

    const FVector ViewStart = CheckedViewStart(InViewStart, "ZorvViewStart");
    const FVector ViewDir = InViewDir.GetSafeNormal();
    // The blaster gets the first chance at the press; when it uses it, the held item is not
    // touched.
    if (Blaster->UsePrimary(ViewStart, ViewDir))
    {
        MulticastSwing();
        return;
    }
    FZorvItemInstance* Item = Inventory->GetActiveItemPtr();
    if (!Item || Item->IsEmpty())
    {
        return;
    }
    const UZorvToolDef* Tool = Item->Tool.Get();
    // Items with an effect need no aim, so they are handled before any trace.
    if (Tool && !Tool->UseEffect.IsNone())
    {
        UseEffectItem(*Item);
        return;
    }
    const EZorvToolClass Class = Tool ? Tool->ToolClass : EZorvToolClass::None;
    if (Class == EZorvToolClass::Rake || Class == EZorvToolClass::Compactor)
    {
        // Passes no new press, so a compactor keeps the pad height it has already locked.
        DoGroundwork(ViewStart, ViewDir, false);
        MulticastSwing();
        return;
    }
    // The view trace reaches as far as the item's own definition says; upgrades widen the cut,
    // never the reach of a stroke.
    float Length = Tool ? Tool->RangeCm : 300.f;
    if (Class == EZorvToolClass::Container)
    {
        Length = std::max(Length, 350.f);
    }
    // The cap comes last, so the container's minimum of 350 cm can't exceed the longest allowed
    // reach either.
    Length = std::min(Length, MaxToolReachCm);
    FHitResult Hit;
    if (!TraceView(ViewStart, ViewDir, Length, Hit))
    {
        return;
    }
    // A dig tool that strikes a breakable ends here only if the breakable takes the hit; otherwise
    // the stroke goes on through the tests below.
    if (AZorvBreakable* Breakable = dynamic_cast<AZorvBreakable*>(Hit.GetActor()); Breakable && Tool && IsDigClass(Class))
    {
        IZorvWorkerSite* Site = IZorvWorkerSite::Find(GetWorld());
        const UZorvToolDef* Upgraded = Site ? Site->GetUpgradedToolDef(Tool) : Tool;
        if (Breakable->TakeToolHit(Hit.ImpactPoint, this, Upgraded ? Upgraded : Tool))
        {
            MulticastSwing();
            return;
        }
    }
    if (Class == EZorvToolClass::Container)
    {
        if (UseBucket(*Item, Hit, false))
        {
            // A pour replaces the shorter wait set above and plays no swing, since UseBucket has
            // already sent the pour to the other machines.
            NextPrimaryTime = Now + 0.84;
        }
        else
        {
            MulticastSwing();
        }
        return;
    }
    // Tested before digging, so an item that can be placed is placed whatever its tool class,
    // apart from those handled above.
    if (Tool && !Tool->PlaceableClass.IsNull())
    {
        PlaceHeldItem(*Item, Hit);
        MulticastSwing();
        return;
    }
    if (Tool && IsDigClass(Class) && dynamic_cast<IZorvSpoilPile*>(Hit.GetActor()))
    {
        // A stroke at a loose pile shovels it when a container stands by; otherwise it passes
        // through the piles to the ground beneath.
        const bool bShovelIt = Class == EZorvToolClass::Shovel && ViewDir.Z > -0.75 && HasShovelTargetNear(Hit.GetActor());
        // Shovelling needs a shovel, a container nearby and a view no steeper than about 49
        // degrees below level. Any other stroke looks for the ground behind the pile.
        if (!bShovelIt)
        {
            FCollisionQueryParams Params(FName("ZorvTool"), true, uint64(GetUniqueID()) + 1);
            FHitResult Ground;
            // Tracing by object type for static objects leaves the piles out. When nothing lies
            // beneath within reach, the stroke ends without a swing.
            if (!GetWorld()->LineTraceSingleByObjectType(Ground, ViewStart, ViewStart + ViewDir * double(Length),
                                                         FCollisionObjectQueryParams(ECC_WorldStatic), Params))
            {
                return;
            }
            // From here on the stroke is about the ground point, so the reach and claim tests in
            // UsePrimaryTool measure that and not the pile.
            Hit = Ground;
        }
    }
    if (Tool && IsDigClass(Class))
    {
        UsePrimaryTool(*Item, Hit);
    }
    MulticastSwing();
}

namespace
{
/// The containers of World that take Resource, other than piles (and the hopper unless allowed),
/// with their squared distance from Where, nearest first.
TArray<std::pair<double, IZorvBulkContainer*>> ContainersNear(const UWorld* World, const AActor* Pile, UZorvResourceDef* Resource,
                                                              const FVector& Where, bool bHopperToo)
{
    TArray<std::pair<double, IZorvBulkContainer*>> Found;
    for (AActor* Actor : World->GetActors())
    {
        // Piles are bulk containers too, so they must be left out, or spoil would be shovelled
        // from one heap to the next.
        if (Actor == Pile || !IsValid(Actor) || dynamic_cast<IZorvSpoilPile*>(Actor) || (!bHopperToo && dynamic_cast<IZorvSaleContainer*>(Actor)))
        {
            continue;
        }
        IZorvBulkContainer* Container = dynamic_cast<IZorvBulkContainer*>(Actor);
        const double DistSq = FVector::DistSquared(Actor->GetActorLocation(), Where);
        // Distance runs to the container's origin, not its surface, and is measured from Where,
        // which both callers set to the worker's own position.
        if (Container && DistSq < 350.0 * 350.0 && Container->CanAcceptBulk(Resource))
        {
            Found.emplace_back(DistSq, Container);
        }
    }
    // A stable sort keeps containers at equal distance in the world's order, so the choice between
    // them doesn't vary.
    std::stable_sort(Found.begin(), Found.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    return Found;
}
} // namespace

// Leaves out sale containers, so a hopper alone doesn't turn a dig stroke into shovelling. Once a
// stroke is shovelling, ShovelPile does count the hopper and may pick it as the nearest.
bool AZorvCharacter::HasShovelTargetNear(const AActor* Pile) const
{
    const IZorvBulkContainer* Bulk = dynamic_cast<const IZorvBulkContainer*>(Pile);
    return Bulk && GetWorld() && !ContainersNear(GetWorld(), Pile, Bulk->GetBulkResource(), GetActorLocation(), false).empty();
}

void AZorvCharacter::ShovelPile(const UZorvToolDef& Tool, AActor* PileActor, const FHitResult& Hit)
{
    IZorvBulkContainer* Pile = dynamic_cast<IZorvBulkContainer*>(PileActor);
    if (!Pile || !HasAuthority() || !GetWorld())
    {
        return;
    }
    const TArray<std::pair<double, IZorvBulkContainer*>> Near =
        ContainersNear(GetWorld(), PileActor, Pile->GetBulkResource(), GetActorLocation(), true);
    // Checked before TakeBulk, so nothing leaves the pile unless a container stands ready for it.
    if (Near.empty())
    {
        return;
    }
    UZorvResourceDef* Resource = nullptr;
    const float Taken = Pile->TakeBulk(Resource, Tool.LitresPerUse, this);
    if (Taken <= 0.f || !Resource)
    {
        return;
    }
    // Only the nearest container is offered the load. If it accepts 7 of 10 litres, the other 3
    // drop where the shovel struck, so nothing is lost.
    const float Refused = Taken - Near[0].second->AddBulk(Resource, Taken, this);
    if (Refused > 0.f)
    {
        if (IZorvWorkerSite* Site = IZorvWorkerSite::Find(GetWorld()))
        {
            Site->DropSpoil(Resource, Refused, Hit.ImpactPoint, 0, FVector::ZeroVector);
        }
    }
}

void AZorvCharacter::PlaceHeldItem(FZorvItemInstance& Item, const FHitResult& Hit)
{
    // The builder is reached only within tool range; the extra centimetre absorbs rounding between
    // the trace and this measurement.
    if (GetBuilder() && FVector::Dist(Hit.ImpactPoint, GetServerCameraLocation()) <= MaxToolReachCm + 1.0)
    {
        GetBuilder()->PlaceHeldItem(Item, Hit);
    }
}

// Turns a hit into a cut in terrain space. The surface normal picks the shape: floors (Z above
// 0.5, a tilt under 60 degrees), walls (down to -0.5) and ceilings. The caller still has to fill
// in power, tier, tool class and affinity.
FZorvOp AZorvCharacter::BuildCut(const UZorvToolDef& Tool, const FVector& Impact, const FVector& Normal, const FVector& AimDir,
                                 double ViewYawDeg, const FTransform& TerrainTransform)
{
    FZorvOp Op;
    Op.Mode = EZorvOpMode::Subtract;
    Op.Strength = 254.f;
    if (Tool.ToolClass == EZorvToolClass::Explosive)
    {
        // The blast is centred 0.3 of its radius beyond the struck surface along the aim: 60 cm
        // for a radius of 200.
        Op.Center = TerrainTransform.InverseTransformPosition(Impact + AimDir * (0.3 * Tool.BrushRadiusCm));
        Op.Radius = Tool.BrushRadiusCm;
        Op.Shape = EZorvOpShape::Sphere;
        Op.NoiseCm = 14;
        return Op;
    }
    // A tool without a bite width gets one from its brush, so a radius of 50 gives 70 cm.
    // UsePrimaryTool repeats this rule to find the rim, and the two must agree.
    const double W = Tool.BiteWidthCm > 0.f ? Tool.BiteWidthCm : 1.4 * Tool.BrushRadiusCm;
    const double D = Tool.BiteDepthCm > 0.f ? Tool.BiteDepthCm : 20.0;
    Op.Shape = EZorvOpShape::Ellipsoid;
    FVector Center;
    if (Normal.Z > 0.5)
    {
        const double H = 0.43125 * W;
        // Lowers the centre by the half height, so the top of the cut just touches the struck
        // point. A width of 80 gives H = 34.5 and a cut 69 cm deep.
        Center = Impact - FVector(0, 0, H);
        Op.HalfExtents = FVector(H, H, H);
        Op.Yaw = YawToByte(ViewYawDeg);
        Op.NoiseCm = 3;
        // The snapping below needs terrain coordinates, so the conversion happens first. Only X
        // and Y are snapped, 37 going to 25 and 38 to 50; Z stays as struck, so the depth doesn't
        // jump.
        Center = TerrainTransform.InverseTransformPosition(Center);
        // A floor cut sits on the voxel grid so that neighbouring strokes meet cleanly.
        Center.X = 25.0 * std::floor(Center.X / 25.0 + 0.5);
        Center.Y = 25.0 * std::floor(Center.Y / 25.0 + 0.5);
        Op.Center = Center;
        return Op;
    }
    if (Normal.Z >= -0.5)
    {
        // Only the horizontal part of the normal counts, so on a leaning wall the cut still goes
        // in level.
        const FVector H = FVector(Normal.X, Normal.Y, 0.0).GetSafeNormal();
        Center = Impact - H * (0.35 * D);
        // The first axis points into the wall. With a depth of 20 the centre lies 7 cm inside and
        // the half length is 15, so the cut reaches 22 cm in and 8 cm out in front, which also
        // clears bumps.
        Op.HalfExtents = FVector(0.75 * D, 0.5 * W, 0.55 * W);
        Op.Yaw = YawToByte(std::atan2(H.Y, H.X) * 180.0 / UE_DOUBLE_PI);
    }
    else
    {
        // With a depth of 20 the centre rises 4 cm and the half height is 16, so the cut ends
        // exactly 20 cm above the struck point.
        Center = Impact + FVector(0, 0, 0.2 * D);
        Op.HalfExtents = FVector(0.5 * W, 0.5 * W, 0.8 * D);
        Op.Yaw = YawToByte(ViewYawDeg);
    }
    Op.NoiseCm = 7;
    Op.Center = TerrainTransform.InverseTransformPosition(Center);
    return Op;
}

// Without a controller there is no view to follow, so the body's facing is used.
FVector AZorvCharacter::GetHandsAim() const
{
    return GetController() ? GetControlRotation().Vector() : GetActorForwardVector();
}

uint8 AZorvCharacter::YawToByte(double YawDeg) { return ZorvOpBytes::YawToByte(YawDeg); }

void AZorvCharacter::QuantiseAffinity(const UZorvToolDef& Tool, uint8 OutQ[5]) { ZorvOpBytes::QuantiseAffinity(Tool, OutQ); }

// Takes its size from the tool it is given. UsePrimaryTool passes the upgraded one, which is how
// upgrades widen a cut.
FZorvOp AZorvCharacter::BuildToolOp(const UZorvToolDef& Tool, const FHitResult& Hit, const FVector& AimDir, const AZorvTerrainActor* Terrain) const
{
    return BuildCut(Tool, Hit.ImpactPoint, Hit.ImpactNormal, AimDir, GetControlRotation().Yaw, TerrainTransformOf(Terrain));
}

// Settles one dig stroke. The checks come first, then the battery, the terrain edit, and last the
// wear, spoil, finds and statistics drawn from the edit's result. Refusals before the battery step
// cost the worker nothing but the wait.
void AZorvCharacter::UsePrimaryTool(FZorvItemInstance& Item, const FHitResult& Hit)
{
    AZorvTerrainActor* Terrain = dynamic_cast<AZorvTerrainActor*>(Hit.GetActor());
    const UZorvToolDef* Tool = Item.Tool.Get();
    if (Tool && dynamic_cast<IZorvSpoilPile*>(Hit.GetActor()))
    {
        // No sack, battery, wear or statistics: the spoil only changes place.
        if (FVector::Dist(Hit.ImpactPoint, GetServerCameraLocation()) <= MaxToolReachCm + 1.0)
        {
            ShovelPile(*Tool, Hit.GetActor(), Hit);
        }
        return;
    }
    if (!Terrain || !Tool || !HasAuthority())
    {
        return;
    }
    // A stroke never reaches past the longest tool, whatever the client claimed.
    if (FVector::Dist(Hit.ImpactPoint, GetServerCameraLocation()) > MaxToolReachCm + 1.0 || !IsInsideClaim(Terrain, Hit.ImpactPoint))
    {
        RefuseRequest("ServerPrimary", "outside the claim or out of reach");
        return;
    }
    IZorvWorkerSite* Site = IZorvWorkerSite::Find(GetWorld());
    const bool bExplosive = Tool->ToolClass == EZorvToolClass::Explosive;
    const float Capacity = GetSackCapacity();
    // Half a litre short of capacity counts as full. A sack of 150 refuses a stroke at 149.5 but
    // allows one at 149, and that stroke goes in whole because AddToSack is forced below.
    // Explosives skip the test as their spoil never enters the sack.
    if (!bExplosive && Capacity > 0.f && GetSackLitres() >= Capacity - 0.5f)
    {
        ClientMessage(NSLOCTEXT("ZorvCharacter", "SackFull",
                                "Spoil sack full. Empty it into a hopper, bin, skip or belt [E], pack it into the ground [R], or tip it out "
                                "[E on the floor]."));
        return;
    }
    // The upgraded definition sets the shape, power and energy; tier, tool class, affinity and
    // wear come from the plain tool.
    const UZorvToolDef* Upgraded = Site ? Site->GetUpgradedToolDef(Tool) : Tool;
    if (!Upgraded)
    {
        Upgraded = Tool;
    }
    const FVector Aim = (Hit.TraceEnd - Hit.TraceStart).GetSafeNormal();
    // Built before the battery is touched, because the scaffold guard needs the finished shape to
    // judge the stroke.
    FZorvOp Op = BuildToolOp(*Upgraded, Hit, Aim, Terrain);
    // Ground a built scaffold stands on is not dug; the stroke costs nothing then.
    if (FText Guarded; ZorvDigGuard::IsBlocked(GetWorld(), Terrain, Op, &Guarded))
    {
        ClientMessage(Guarded);
        return;
    }
    // The battery is spent before the cut: a stroke that removes nothing still costs it.
    if (Upgraded->EnergyPerUseWh > 0.f)
    {
        // A stroke is paid in full or refused: 3 Wh left against a cost of 5 stays at 3.
        if (Item.ChargeWh < Upgraded->EnergyPerUseWh)
        {
            ClientMessage(NSLOCTEXT("ZorvCharacter", "Flat", "Battery flat - recharge at a charging station."));
            return;
        }
        Item.ChargeWh -= Upgraded->EnergyPerUseWh;
    }
    Op.Power = Upgraded->Power;
    Op.Tier = uint8(std::clamp(Tool->Tier, 0, 255));
    Op.ToolClass = uint8(Tool->ToolClass);
    QuantiseAffinity(*Tool, Op.AffinityQ);
    // The ground changes here. All fields of Op must be set by now, and what follows only shares
    // out the result.
    const FZorvOpResult Result = Terrain->ApplyOpAuthority(Op);

    if (Result.TotalLitres < MinDugLitres)
    {
        // Nothing dug: no statistics, no wear, nothing in the sack.
        if (Result.bBlocked)
        {
            const UZorvGeoMaterial* Geo = GeoOf(this, Result.BlockedMaterial);
            ClientMessage(FText::Format(NSLOCTEXT("ZorvCharacter", "TooHard", "{0} is too hard for a {1}. You need better equipment."),
                                        Geo ? Geo->DisplayName : NSLOCTEXT("ZorvCharacter", "ThisRock", "this rock"), ToolName(Tool)));
        }
        // Nothing was dug, but the battery may have paid for the stroke, so the inventory still
        // has to be marked.
        Inventory->MarkChanged();
        return;
    }
    if (bExplosive)
    {
        // Charges are used up only when they broke ground, and a tool with MaxDurability 0 is
        // never used up. The matching step for other tools stands at the end.
        if (Tool->MaxDurability > 0 && --Item.Durability <= 0)
        {
            EmptyItem(Item);
        }
        Inventory->MarkChanged();
        // A charge that broke the ground throws whoever stands in its reach, its setter too.
        if (UZorvSlapstickSubsystem* Slapstick = UZorvSlapstickSubsystem::Get(this))
        {
            // Even a small charge throws people within 100 cm. Tool is still used here although
            // the item may just have been emptied, which is why it was read at the top.
            Slapstick->ApplyBlast(Hit.ImpactPoint, std::max(Tool->BrushRadiusCm, 100.f), this, Hit.ImpactNormal, Tool->DisplayName.ToString(), nullptr,
                                  false);
        }
    }

    // Where the spoil goes: the sack first, then a barrow beside the worker, then the rim.
    const bool bRim = !bExplosive && Hit.ImpactNormal.Z > 0.5;
    const double W = Upgraded->BiteWidthCm > 0.f ? Upgraded->BiteWidthCm : 1.4 * Upgraded->BrushRadiusCm;
    std::vector<std::pair<UZorvResourceDef*, float>> Dug;
    // Joins litres of the same resource, so two rocks that yield the same bulk make one entry and
    // one drop instead of two.
    auto AddTo = [](std::vector<std::pair<UZorvResourceDef*, float>>& Map, UZorvResourceDef* R, float L)
    {
        for (auto& Entry : Map)
        {
            if (Entry.first == R)
            {
                Entry.second += L;
                return;
            }
        }
        Map.emplace_back(R, L);
    };
    uint8 Dominant = 0;
    double DominantLitres = 0.0;
    for (const auto& [Material, Litres] : Result.LitresByMaterial)
    {
        // Only a strictly larger share takes over, so a tie stays with the first. Dominant picks
        // the name in the popup and, for a blast, the swell behind its number.
        if (Litres > DominantLitres)
        {
            Dominant = Material;
            DominantLitres = Litres;
        }
        const UZorvGeoMaterial* Geo = GeoOf(this, Material);
        // A blast adds nothing to Dug, as SpillDugMaterial lays out its spoil below; counting it
        // here too would bring it out twice.
        if (!bExplosive && Geo && Geo->BulkResource)
        {
            // Loose spoil takes more space than solid ground: 10 litres cut with a swell factor of
            // 1.2 become 12 in the sack.
            AddTo(Dug, Geo->BulkResource.Get(), float(Litres * double(Geo->SwellFactor)));
        }
    }
    std::vector<std::pair<UZorvResourceDef*, float>> Spill;
    float Sum = 0.f;
    for (const auto& [Resource, Litres] : Dug)
    {
        if (Litres <= 0.f)
        {
            continue;
        }
        Sum += Litres;
        // Forced, so a sack with any capacity takes the whole amount and Rest is 0. Barrows and
        // the rim get something only when the worker has no sack at all.
        float Rest = AddToSack(Resource, Litres, true);
        for (IZorvPushable* Barrow : ZorvWorkerFixtures::All<IZorvPushable>(GetWorld()))
        {
            if (Rest > 0.f)
            {
                // Each barrow is offered what the ones before it left, so the load can be split
                // between several.
                Rest = Barrow->TakeFromTool(this, Resource, Rest, Hit.ImpactPoint);
            }
        }
        if (Rest > 0.f)
        {
            AddTo(Spill, Resource, Rest);
        }
    }
    const FVector StruckAt = Hit.ImpactPoint + Hit.ImpactNormal * 25.0;
    FVector SpillAt = StruckAt;
    FVector Across = FVector::ZeroVector;
    if (bRim)
    {
        const FVector Flat = FVector(Aim.X, Aim.Y, 0.0).GetSafeNormal();
        // Points sideways from the level part of the aim: looking along +X gives +Y. Looking
        // straight down leaves it zero, and the rim is then sought above the struck point itself.
        Across = FVector(-Flat.Y, Flat.X, 0.0);
        // The full width of the cut plus 15 cm: with W at 80 that is 69 + 15 = 84 cm to the side,
        // well beyond the hole's edge.
        const double Reach = 2.0 * 0.43125 * W + 15.0;
        const FVector Top(Hit.ImpactPoint.X + Across.X * Reach, Hit.ImpactPoint.Y + Across.Y * Reach, Hit.ImpactPoint.Z + 120.0);
        FHitResult Rim;
        FCollisionQueryParams Params(FName("ZorvSpillRim"), false, uint64(GetUniqueID()) + 1);
        if (GetWorld()->LineTraceSingleByChannel(Rim, Top, FVector(Top.X, Top.Y, Hit.ImpactPoint.Z - 120.0), ECC_WorldStatic, Params))
        {
            // Only the height comes from the rim trace, while X and Y stay above the cut. The
            // maximum means a lower rim never pulls the drop point down.
            SpillAt.Z = std::max(SpillAt.Z, Rim.ImpactPoint.Z + 25.0);
        }
    }
    // What the cut held by chance comes out as finds where it struck; a blast's spoil lies
    // about as piles. Only the spoil piles go up onto the rim.
    if (IZorvSiteFinds* Finds = IZorvSiteFinds::Find(GetWorld()))
    {
        Finds->SpillDugMaterial(Result, StruckAt, true, bExplosive);
    }
    for (const auto& [Resource, Litres] : Spill)
    {
        if (Litres <= 0.5f || !Site)
        {
            continue;
        }
        // Roughly one heap for each 15 litres, from 1 to 4: 5 litres give 1, 40 give 3 and 100
        // give 4. Without a rim the count is 0 and no direction is passed.
        const int32 Count = bRim ? std::clamp(int32(std::floor(Litres / 15.f + 0.5f)), 1, 4) : 0;
        Site->DropSpoil(Resource, Litres, SpillAt, Count, bRim ? Across : FVector::ZeroVector);
    }

    // When no material was counted Dominant is still 0, GeoOf finds nothing and no popup is sent.
    if (const UZorvGeoMaterial* Geo = GeoOf(this, Dominant))
    {
        const FText Name = Geo->BulkResource ? Geo->BulkResource->DisplayName : Geo->DisplayName;
        // When nothing was gathered, as with a blast, the popup uses the total dug with the
        // dominant material's swell for all of it.
        const float E = Sum > 0.f ? Sum : float(double(Geo->SwellFactor) * Result.TotalLitres);
        ClientDigPopup(Str::Printf("+%d %s", ClodCount(E), Name.ToString().c_str()), Hit.ImpactPoint);
    }
    if (Site)
    {
        // Reports litres as they lay in the ground, without the swell used for the sack.
        Site->NoteDugLitres(float(Result.TotalLitres), WorkerState.Get());
    }
    // Explosives are left out because their count already went down right after the cut.
    if (!bExplosive && Tool->MaxDurability > 0 && --Item.Durability <= 0)
    {
        ClientMessage(FText::Format(NSLOCTEXT("ZorvCharacter", "Broke", "Your {0} broke."), ToolName(Tool)));
        EmptyItem(Item);
    }
    UpdateWalkSpeed();
    Inventory->MarkChanged();
}

// Runs the effect and then uses up the item. An effect it doesn't know, or a refill with full air,
// returns early and leaves the item in the hand.
void AZorvCharacter::UseEffectItem(FZorvItemInstance& Item)
{
    const UZorvToolDef* Tool = Item.Tool.Get();
    if (!Tool)
    {
        return;
    }
    if (Tool->UseEffect == FName("Recall"))
    {
        // The destination when there is no game mode, controller or player start to give one.
        FVector Destination(-4600, 0, 150);
        UWorld* World = GetWorld();
        if (AGameModeBase* Mode = World ? World->GetAuthGameMode() : nullptr; Mode && GetController())
        {
            if (AActor* Start = Mode->FindPlayerStart(GetController()))
            {
                Destination = Start->GetActorLocation();
            }
        }
        // Played before the move, so the sound is heard where the worker left from.
        MulticastSfx(EZorvSfx::RadioBeep, GetActorLocation());
        SetActorLocation(Destination, false, nullptr, ETeleportType::TeleportPhysics);
        if (UCharacterMovementComponent* Move = GetCharacterMovement())
        {
            // Stops the fall or run the worker was in, which would otherwise carry on at the
            // destination.
            Move->StopMovementImmediately();
        }
        ClientMessage(NSLOCTEXT("ZorvCharacter", "Recalled", "Recall beacon: winched back to camp."));
    }
    else if (Tool->UseEffect == FName("AirRefill"))
    {
        // Less than about one unit missing counts as full, so a canister isn't spent on a sliver.
        if (Air >= AirMax - 1.f)
        {
            ClientMessage(NSLOCTEXT("ZorvCharacter", "AirFull", "Your air is already full."));
            return;
        }
        Air = AirMax;
        MulticastSfx(EZorvSfx::Pour, GetActorLocation());
        ClientMessage(NSLOCTEXT("ZorvCharacter", "AirRefilled", "Air canister: breathing easy again."));
    }
    else
    {
        return;
    }
    EmptyItem(Item);
    Inventory->MarkChanged();
    MulticastSwing();
}

// --- Groundwork ---

void AZorvCharacter::ServerGroundwork_Implementation(const FVector& ViewStart, const FVector& ViewDir, bool bNewPress)
{
    if (Knock.bDown)
    {
        return;
    }
    const double Now = GetNow();
    // Shares its clock with the primary action, so raking and digging can't be interleaved faster
    // than the tool allows.
    if (Now >= NextPrimaryTime)
    {
        NextPrimaryTime = Now + 0.8 * PrimaryIntervalSeconds();
        DoGroundwork(CheckedViewStart(ViewStart, "ZorvGroundStart"), ViewDir.GetSafeNormal(), bNewPress);
        MulticastSwing();
    }
    else if (bNewPress)
    {
        // A new press that arrives too early does no work but still releases the pad height, so
        // the next accepted stroke measures a new one.
        bCompactHeightLocked = false;
    }
}

// Drops messages that follow the last one too closely. A held button repeats the same refusal with
// every stroke and would flood the worker.
void AZorvCharacter::GroundworkMessage(const FText& Text)
{
    const double Now = GetNow();
    if (Now - LastGroundworkMessageTime < GroundworkMessageSeconds)
    {
        return;
    }
    LastGroundworkMessageTime = Now;
    ClientMessage(Text);
}

// Half sizes of the worked area. A compactor gets a square pad with its Band stat, or 60, as half
// height. For a rake with a radius of 100 this gives 110, 100 and 45; at 50 the height stops at
// its minimum of 35.
FVector AZorvCharacter::GroundworkHalfExtents(const UZorvToolDef& Tool, float BrushRadiusCm)
{
    const double E = std::max(20.0, double(BrushRadiusCm));
    if (Tool.ToolClass == EZorvToolClass::Compactor)
    {
        return FVector(E, E, ToolStat(Tool, "Band", 60.f));
    }
    return FVector(1.1 * E, E, std::max(0.45 * E, 35.0));
}

// Returns the litres cut and filled together, or 0 when the stroke was refused or moved next to
// nothing. OutResult is written only once the terrain edit has run, so a caller must not read it
// after an earlier refusal.
float AZorvCharacter::DoGroundwork(const FVector& Start, const FVector& Dir, bool bNewPress, FZorvOpResult* OutResult)
{
    if (bNewPress)
    {
        bCompactHeightLocked = false;
    }
    FZorvItemInstance* Item = Inventory->GetActiveItemPtr();
    const UZorvToolDef* Tool = Item ? Item->Tool.Get() : nullptr;
    if (!Tool || (Tool->ToolClass != EZorvToolClass::Rake && Tool->ToolClass != EZorvToolClass::Compactor))
    {
        return 0.f;
    }
    const bool bCompactor = Tool->ToolClass == EZorvToolClass::Compactor;
    UWorld* World = GetWorld();
    IZorvWorkerSite* Site = IZorvWorkerSite::Find(World);
    const UZorvToolDef* Upgraded = Site ? Site->GetUpgradedToolDef(Tool) : Tool;
    Upgraded = Upgraded ? Upgraded : Tool;
    // The reach lies between 150 cm and the longest allowed tool, whatever the tool's own range
    // says.
    const float Range = std::min(std::max(150.f, ZorvWorkerSite::ToolRangeCm(World, Tool)), MaxToolReachCm);
    FHitResult Hit;
    // World-static objects only: the trace passes through loose piles and people to the ground.
    FCollisionQueryParams Params(FName("ZorvGroundwork"), true, uint64(GetUniqueID()) + 1);
    if (!World ||
        !World->LineTraceSingleByObjectType(Hit, Start, Start + Dir * double(Range), FCollisionObjectQueryParams(ECC_WorldStatic), Params))
    {
        return 0.f;
    }
    AZorvTerrainActor* Terrain = dynamic_cast<AZorvTerrainActor*>(Hit.GetActor());
    if (!Terrain)
    {
        GroundworkMessage(bCompactor ? NSLOCTEXT("ZorvCharacter", "CompactNotGround", "The compactor works on dirt, not on that.")
                                     : NSLOCTEXT("ZorvCharacter", "RakeNotGround", "You can only rake dirt. Legal has asked."));
        return 0.f;
    }
    // Refuses ground steeper than about 63 degrees.
    if (Hit.ImpactNormal.Z < 0.45)
    {
        GroundworkMessage(bCompactor ? NSLOCTEXT("ZorvCharacter", "CompactWall", "Compactors go on the ground. Walls stay as they are.")
                                     : NSLOCTEXT("ZorvCharacter", "RakeWall", "Rakes work on the ground, not on walls."));
        return 0.f;
    }
    if (!IsInsideClaim(Terrain, Hit.ImpactPoint))
    {
        RefuseRequest("ServerGroundwork", "outside the claim");
        return 0.f;
    }
    const FTransform TerrainTransform = TerrainTransformOf(Terrain);
    const FVector Local = TerrainTransform.InverseTransformPosition(Hit.ImpactPoint);
    // The same minimum radius as in GroundworkHalfExtents; the clearance test and the drop point
    // below count on it matching the real pad.
    const double E = std::max(20.0, double(Upgraded->BrushRadiusCm));
    if (bCompactor)
    {
        // Covers every character in the world, the user included, and runs before the battery is
        // charged, so a blocked pad costs nothing.
        for (TActorIterator<AZorvCharacter> It(World); It; ++It)
        {
            const AZorvCharacter* Other = *It;
            const double Feet = Other->GetActorLocation().Z - double(Other->Capsule->GetScaledCapsuleHalfHeight());
            const FVector Offset = Other->GetActorLocation() - Hit.ImpactPoint;
            // Measured from the feet, so someone on another level doesn't block the pad. The
            // corners of a square pad lie about 1.41 E from its centre, so 1.42 E + 30 covers them
            // with a margin: 172 cm for E = 100.
            if (std::fabs(Feet - Hit.ImpactPoint.Z) < 150.0 && Offset.Size2D() < 1.42 * E + 30.0)
            {
                GroundworkMessage(Other == this ? NSLOCTEXT("ZorvCharacter", "CompactSelf", "Step back - you're standing on the pad.")
                                                : NSLOCTEXT("ZorvCharacter", "CompactPerson", "Someone is standing on the pad."));
                return 0.f;
            }
        }
        if (Upgraded->EnergyPerUseWh > 0.f)
        {
            if (Item->ChargeWh < Upgraded->EnergyPerUseWh)
            {
                GroundworkMessage(NSLOCTEXT("ZorvCharacter", "CompactFlat", "Battery flat - recharge at a charging station."));
                return 0.f;
            }
            Item->ChargeWh -= Upgraded->EnergyPerUseWh;
            Inventory->MarkChanged();
        }
        if (!bCompactHeightLocked)
        {
            // The first stroke of a press fixes the height in terrain space. Later strokes keep
            // it, so moving along with the button held makes one level surface instead of
            // following the bumps.
            CompactHeight = float(Local.Z);
            bCompactHeightLocked = true;
        }
    }
    FZorvOp Op;
    Op.Radius = 30.f;
    Op.NoiseCm = 0;
    Op.FillMaterial = 1;
    Op.MaxLitres = 0.f;
    Op.Yaw = YawToByte(GetControlRotation().Yaw);
    Op.Power = Upgraded->Power;
    Op.Tier = uint8(std::clamp(Tool->Tier, 0, 255));
    Op.ToolClass = uint8(Tool->ToolClass);
    QuantiseAffinity(*Tool, Op.AffinityQ);
    // The upgraded radius widens the area, while the tool class and the Band stat come from the
    // plain tool.
    Op.HalfExtents = GroundworkHalfExtents(*Tool, Upgraded->BrushRadiusCm);
    if (bCompactor)
    {
        Op.Mode = EZorvOpMode::Flatten;
        Op.Shape = EZorvOpShape::Box;
        // The pad follows the aim sideways but stays at the locked height.
        Op.Center = FVector(Local.X, Local.Y, CompactHeight);
        Op.Strength = ToolStat(*Tool, "Strength", 48.f);
    }
    else
    {
        // Raking evens out the ground around the struck point and has no target height, so it
        // needs no lock.
        Op.Mode = EZorvOpMode::Smooth;
        Op.Shape = EZorvOpShape::Ellipsoid;
        Op.Center = Local;
        Op.Strength = ToolStat(*Tool, "Strength", 32.f);
    }
    // The thump's charge is already spent: a pad the scaffold guards still costs its battery.
    if (FText Guarded; ZorvDigGuard::IsBlocked(World, Terrain, Op, &Guarded))
    {
        GroundworkMessage(Guarded);
        return 0.f;
    }
    if (bCompactor)
    {
        // Sounds before the result is known, so the thump is heard on level or too hard ground as
        // well.
        MulticastSfx(EZorvSfx::Drop, Hit.ImpactPoint);
    }
    const FZorvOpResult Result = Terrain->ApplyOpAuthority(Op);
    if (OutResult)
    {
        *OutResult = Result;
    }
    // Cut and fill are added because levelling can do useful work by filling alone.
    const double Moved = Result.CutLitres + Result.FillLitres;
    if (Moved >= MinDugLitres)
    {
        if (Result.TotalLitres > MinDugLitres && Site)
        {
            // The shaved-off surplus falls beside the pad.
            const FVector Flat = FVector(Dir.X, Dir.Y, 0.0).GetSafeNormal();
            // Falls E + 30 cm further along the view, 130 cm for E = 100, so the surplus doesn't
            // land back on the pad it was shaved from.
            const FVector At = Hit.ImpactPoint + Flat * (E + 30.0) + FVector(0, 0, 30);
            for (const auto& [Material, Litres] : Result.LitresByMaterial)
            {
                const UZorvGeoMaterial* Geo = GeoOf(this, Material);
                if (Geo && Geo->BulkResource && Litres > 0.0)
                {
                    // Swells like dug spoil but goes straight to the ground; groundwork never
                    // fills the sack.
                    Site->DropSpoil(Geo->BulkResource.Get(), float(Litres * double(Geo->SwellFactor)), At, 0, FVector::ZeroVector);
                }
            }
            ClientDigPopup(Str::Printf("%d clods shaved off", ClodCount(float(Result.TotalLitres))), At);
        }
        return float(Moved);
    }
    // Reached only when almost nothing moved, so a partly blocked stroke that did some work gives
    // no complaint.
    if (Result.bBlocked)
    {
        const UZorvGeoMaterial* Geo = GeoOf(this, Result.BlockedMaterial);
        GroundworkMessage(FText::Format(NSLOCTEXT("ZorvCharacter", "GroundTooHard", "{0} is too hard to {1}. Dig it out instead."),
                                        Geo ? Geo->DisplayName : NSLOCTEXT("ZorvCharacter", "ThisGround", "This ground"),
                                        bCompactor ? NSLOCTEXT("ZorvCharacter", "Compact", "compact") : NSLOCTEXT("ZorvCharacter", "Rake", "rake")));
    }
    else
    {
        GroundworkMessage(bCompactor ? NSLOCTEXT("ZorvCharacter", "AlreadyLevel", "Already level here.")
                                     : NSLOCTEXT("ZorvCharacter", "AlreadySmooth", "Already smooth here."));
    }
    return 0.f;
}

// --- Backfill ---

void AZorvCharacter::ServerBackfill_Implementation(const FVector& ViewStart, const FVector& ViewDir)
{
    if (Knock.bDown)
    {
        return;
    }
    const double Now = GetNow();
    if (Now >= NextPrimaryTime)
    {
        // A fixed wait, because packing doesn't depend on a tool; it still holds back the next
        // dig, as the clock is shared.
        NextPrimaryTime = Now + 0.3;
        DoBackfill(ViewStart, ViewDir);
    }
}

// Packs part of the held bucket or the sack into the ground under the aim and returns the loose
// litres used. The trace starts at the server's camera and Start is ignored.
float AZorvCharacter::DoBackfill(const FVector& Start, const FVector& Dir)
{
    (void)Start;
    UWorld* World = GetWorld();
    AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    const UZorvContentRegistry* Registry = ZorvWorkerSite::Content(this);
    // A resource packs when some non-surface loose or soft material of the palette has it as its
    // bulk: that material goes back into the ground.
    auto PackIndex = [&](const UZorvResourceDef* Resource) -> int32
    {
        // Zero stands for "can't be packed", which works because palette index 0 is air and never
        // a fill material.
        if (!Terrain || !Registry || !Resource)
        {
            return 0;
        }
        // Stops at 255 because the terrain stores a material as one byte. The first match wins
        // when several materials share a resource.
        for (int32 I = 1; I < int32(Terrain->Palette.size()) && I < 256; ++I)
        {
            const UZorvGeoMaterial* Geo = Registry->GeoMaterialAt(uint8(I));
            if (Geo && Geo->Placement != EZorvGeoPlacement::Surface && Geo->BulkResource.Get() == Resource &&
                (Geo->MaterialClass == EZorvMaterialClass::Loose || Geo->MaterialClass == EZorvMaterialClass::Soft))
            {
                return I;
            }
        }
        return 0;
    };
    FZorvItemInstance* Bucket = Inventory->GetActiveItemPtr();
    // A loaded bucket goes before the sack, even when the sack holds something easier to pack.
    const bool bBucket = Bucket && Bucket->IsContainer() && Bucket->Amount > 0.f && Bucket->Resource;
    int32 SackIndex = -1;
    if (!bBucket)
    {
        // Looks from the back, so the last packable entry is used first; ore and rubble on top are
        // passed over and stay in the sack.
        for (int32 I = int32(Sack.size()) - 1; I >= 0; --I)
        {
            if (Sack[I].Litres > 0.5f && PackIndex(Sack[I].Resource.Get()) > 0)
            {
                SackIndex = I;
                break;
            }
        }
    }
    if (!bBucket && SackIndex < 0)
    {
        ClientMessage(NSLOCTEXT("ZorvCharacter", "FillNeedLoad",
                                "Nothing to pack: dig some earth into your sack (or hold a bucket of dirt), then press R. Ore and rock rubble "
                                "can't be packed - sell them."));
        return 0.f;
    }
    const FVector CameraAt = GetServerCameraLocation();
    FHitResult Hit;
    FCollisionQueryParams Params(FName("ZorvBackfill"), false, uint64(GetUniqueID()) + 1);
    // The first thing struck must be the terrain itself: a cart or a wall in front of the ground
    // stops the packing.
    if (!Terrain || !World->LineTraceSingleByChannel(Hit, CameraAt, CameraAt + Dir.GetSafeNormal() * 350.0, ECC_WorldStatic, Params) ||
        Hit.GetActor() != Terrain || !IsInsideClaim(Terrain, Hit.ImpactPoint))
    {
        ClientMessage(NSLOCTEXT("ZorvCharacter", "FillAim", "Aim at the ground to pack dirt into it."));
        return 0.f;
    }
    UZorvResourceDef* Resource = bBucket ? Bucket->Resource.Get() : Sack[SackIndex].Resource.Get();
    const float SourceLitres = bBucket ? Bucket->Amount : Sack[SackIndex].Litres;
    int32 Fill = PackIndex(Resource);
    // Only a bucket gets here without a fill material, since a sack entry was chosen for having
    // one. Its load then goes in as GravelLens if the palette has that; otherwise it is refused
    // below.
    if (Fill == 0 && bBucket && Registry)
    {
        for (int32 I = 1; I < int32(Terrain->Palette.size()) && I < 256; ++I)
        {
            const UZorvGeoMaterial* Geo = Registry->GeoMaterialAt(uint8(I));
            Fill = Geo && Geo->MaterialId == FName("GravelLens") ? I : Fill;
        }
    }
    if (Fill == 0)
    {
        ClientMessage(NSLOCTEXT("ZorvCharacter", "FillNo", "That material can't be packed - tip it out or sell it."));
        return 0.f;
    }
    const FVector C = Hit.ImpactPoint + Hit.ImpactNormal * 2.0;
    for (TActorIterator<AZorvCharacter> It(World); It; ++It)
    {
        // Counts the worker too, so nobody can wall themselves in by packing at their own feet.
        if (FVector::Dist((*It)->GetActorLocation(), C) < 98.0)
        {
            ClientMessage(NSLOCTEXT("ZorvCharacter", "FillPerson", "Someone is standing there."));
            return 0.f;
        }
    }
    const UZorvGeoMaterial* FillGeo = Registry ? Registry->GeoMaterialAt(uint8(Fill)) : nullptr;
    // Never below 1, so packing can't make more ground than the loose dirt it uses; 1.2 stands in
    // when the material is unknown.
    const float Swell = FillGeo ? std::max(1.f, FillGeo->SwellFactor) : 1.2f;
    FZorvOp Op;
    Op.Mode = EZorvOpMode::Add;
    Op.Center = TerrainTransformOf(Terrain).InverseTransformPosition(C);
    Op.Radius = 38.f;
    Op.Shape = EZorvOpShape::Sphere;
    Op.NoiseCm = 0;
    Op.Strength = 20.f;
    Op.Power = 20.f;
    Op.FillMaterial = uint8(Fill);
    // Limits the fill to what the load makes once packed: 24 loose litres at a swell of 1.2 fill
    // at most 20 litres of ground.
    Op.MaxLitres = SourceLitres / Swell;
    const FZorvOpResult Result = Terrain->ApplyOpAuthority(Op);
    if (Result.TotalLitres <= MinDugLitres)
    {
        return 0.f;
    }
    // Converts back to loose litres, 20 filled at 1.2 costing 24. The minimum keeps rounding from
    // charging more than the source held.
    const float Used = std::min(float(Result.TotalLitres) * Swell, SourceLitres);
    if (bBucket)
    {
        Bucket->Amount -= Used;
        // Clears the resource along with the last trace of load, so the bucket is free for another
        // material.
        if (Bucket->Amount <= 0.05f)
        {
            Bucket->Amount = 0.f;
            Bucket->Resource = nullptr;
        }
        Inventory->MarkChanged();
    }
    else
    {
        Sack[SackIndex].Litres -= Used;
        // Drops a remnant of half a litre or less, the same limit as when the sack is emptied into
        // a container. SackIndex must not be used after the erase.
        if (Sack[SackIndex].Litres <= 0.5f)
        {
            Sack.erase(Sack.begin() + SackIndex);
        }
        UpdateWalkSpeed();
    }
    MulticastSfx(EZorvSfx::Pour, C);
    MulticastSwing();
    return Used;
}
