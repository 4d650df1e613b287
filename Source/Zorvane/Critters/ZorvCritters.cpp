/*
 * Answers the spatial questions the critters ask: where the ground is, whether a straight path can
 * be walked, whether a player can see a spot, where to slip out of sight and how to hold an item.
 * QueryFor builds the ignore list for the traces; FindGround rests on it, CanWalk chains
 * FindGround along a line, and FindCrackSpot uses both to collect hiding places. GatherViewPoints
 * supplies the players' eyes to the sight tests and to the cost of a hiding place. The state kept
 * between calls is the cache of hidden blockers, filled by the first query in a world. The last
 * lines register the critter classes during static initialisation.
 */
#include "Zorvane/Critters/ZorvCritters.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/Physics/CollisionTypes.h"
#include "Engine/Physics/PrimitiveComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/SceneComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvHandedClass.h"
#include "Zorvane/Core/ZorvDepth.h"
#include "Zorvane/Critters/ZorvFrankie.h"
#include "Zorvane/Critters/ZorvKevin.h"
#include "Zorvane/Critters/ZorvKevinDumpster.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Site/ZorvBackdrop.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <cmath>

namespace ZorvCritters
{
namespace
{
constexpr double DegToRad = 0.017453292519943295;
constexpr double RadToDeg = 57.29577951308232;

// The invisible blocking geometry of one world, found once and reused by every critter query.
struct FHiddenBlockerCache
{
    // Weak pointers, because the cache outlives both the world and the actors it lists.
    TWeakObjectPtr<const UWorld> World;
    TArray<TWeakObjectPtr<AActor>> Actors;
};
// One cache serves the whole process and remembers one world at a time, so queries that alternate
// between two worlds rebuild it at each switch.
FHiddenBlockerCache& HiddenBlockers()
{
    static FHiddenBlockerCache Cache;
    return Cache;
}

// World must not be null here; the callers test it first.
bool TraceStatic(const UWorld* World, FHitResult& Hit, const FVector& From, const FVector& To, const FCollisionQueryParams& Params)
{
    return World->LineTraceSingleByObjectType(Hit, From, To, FCollisionObjectQueryParams::AllStaticObjects(), Params) && Hit.bBlockingHit;
}

// Building this walks every crew character and what is attached to it, so callers make it once and
// reuse it for a batch of traces. Loose items are left out of the sight tests only; for ground,
// walking and roof traces they stay solid.
FCollisionQueryParams QueryFor(const UWorld* World, const char* Tag, const AActor* Ignore, bool bLooseItems)
{
    FCollisionQueryParams Params{FName(Tag)};
    IgnoreActor(Ignore, Params);
    IgnoreCrew(World, Params);
    if (bLooseItems)
    {
        IgnoreLooseItems(World, Params);
    }
    IgnoreHiddenBlockers(World, Params);
    return Params;
}

// Viewer alignment of a candidate C: how squarely it lies toward a watching player's eye.
float Alignment(const TArray<FZorvViewPoint>& Views, const FVector& Point, const FVector& C)
{
    // The result is the cosine of the horizontal angle between the candidate and the
    // nearest-aligned eye: 1 straight toward a player, 0 at right angles or behind. With no player
    // within 60 m it stays 0 and the cost of a spot is not raised.
    float Best = 0.f;
    const FVector ToC = FVector(C.X - Point.X, C.Y - Point.Y, 0).GetSafeNormal();
    for (const FZorvViewPoint& View : Views)
    {
        if (FVector::Dist2D(View.Eye, Point) > 6000.0)
        {
            continue;
        }
        const FVector ToEye = FVector(View.Eye.X - Point.X, View.Eye.Y - Point.Y, 0).GetSafeNormal();
        Best = std::max(Best, std::clamp(float(ToC | ToEye), 0.f, 1.f));
    }
    return Best;
}
} // namespace

FVector YawVector(float YawDeg)
{
    const double R = double(YawDeg) * DegToRad;
    return FVector(std::cos(R), std::sin(R), 0);
}

// A zero vector gives 0 rather than an error, since atan2(0, 0) is 0.
float YawOf(const FVector& V) { return float(std::atan2(V.Y, V.X) * RadToDeg); }

float NormaliseYaw(float YawDeg)
{
    // The result lies in [-180, 180). fmod keeps the sign of its input, hence the extra 360 for
    // negatives: 190 gives 10 and then -170, while -190 gives -10, 350 and then 170. Exactly 180
    // comes out as -180.
    const float A = std::fmod(YawDeg + 180.f, 360.f);
    return (A < 0.f ? A + 360.f : A) - 180.f;
}

// Returns where to put a mesh's origin so that its scaled, rotated box is centred on Point in Y
// and Z and reaches forward from it in X.
FVector RotatedBoundsOffset(const FVector& Point, const FVector& BoxMin, const FVector& BoxMax, const FQuat& Rotation, float Scale)
{
    FVector Lo(1e30, 1e30, 1e30), Hi(-1e30, -1e30, -1e30);
    for (int32 I = 0; I < 8; ++I)
    {
        const FVector Corner((I & 1) ? BoxMax.X : BoxMin.X, (I & 2) ? BoxMax.Y : BoxMin.Y, (I & 4) ? BoxMax.Z : BoxMin.Z);
        const FVector C = Rotation.RotateVector(Corner * double(Scale));
        Lo = FVector(std::min(Lo.X, C.X), std::min(Lo.Y, C.Y), std::min(Lo.Z, C.Z));
        Hi = FVector(std::max(Hi.X, C.X), std::max(Hi.Y, C.Y), std::max(Hi.Z, C.Z));
    }
    // The back face ends up at most 2.5 cm behind Point. A box from -10 to 10 in X is shifted by
    // 10 - 2.5 = 7.5; one from -1 to 1 is shifted by 1 - 1 = 0 and stays centred.
    return FVector(Point.X - Lo.X - std::min(0.5 * (Hi.X - Lo.X), 2.5), Point.Y - 0.5 * (Lo.Y + Hi.Y), Point.Z - 0.5 * (Lo.Z + Hi.Z));
}

void IgnoreActor(const AActor* Actor, FCollisionQueryParams& Params)
{
    // Null is accepted, so callers can hand over a weak pointer's result untested.
    if (Actor)
    {
        // Adding one keeps an actor whose unique id is 0 from being passed as 0.
        Params.AddIgnoredActor(uint64(Actor->GetUniqueID()) + 1);
    }
}

void IgnoreCrew(const UWorld* World, FCollisionQueryParams& Params)
{
    if (!World)
    {
        return;
    }
    for (TActorIterator<AZorvCharacter> It(const_cast<UWorld*>(World)); It; ++It)
    {
        // Walks the attachment tree with an explicit stack, so something attached to a carried
        // item is ignored as well as the item itself.
        TArray<AActor*> Pending{*It};
        while (!Pending.empty())
        {
            AActor* Actor = Pending.back();
            Pending.pop_back();
            IgnoreActor(Actor, Params);
            TArray<AActor*> Attached;
            Actor->GetAttachedActors(Attached);
            Pending.insert(Pending.end(), Attached.begin(), Attached.end());
        }
    }
}

void IgnoreLooseItems(const UWorld* World, FCollisionQueryParams& Params)
{
    if (!World)
    {
        return;
    }
    for (TActorIterator<AZorvItemActor> It(const_cast<UWorld*>(World)); It; ++It)
    {
        IgnoreActor(*It, Params);
    }
}

void IgnoreHiddenBlockers(const UWorld* World, FCollisionQueryParams& Params)
{
    if (!World)
    {
        return;
    }
    FHiddenBlockerCache& Cache = HiddenBlockers();
    // The world is scanned only when it differs from the cached one, as a walk over all actors is
    // too much for each trace. The list therefore shows what was hidden and colliding at the first
    // query; an actor hidden later is not in it.
    if (Cache.World.Get() != World)
    {
        Cache.World = World;
        Cache.Actors.clear();
        for (TActorIterator<AActor> It(const_cast<UWorld*>(World)); It; ++It)
        {
            AActor* Actor = *It;
            if (!Actor->IsHidden())
            {
                continue;
            }
            // Our bodies are primitive components beside the drawn mesh: a hidden actor that
            // still collides is an invisible blocker.
            TArray<UPrimitiveComponent*> Bodies;
            Actor->GetComponents(Bodies);
            const bool bBlocks = std::any_of(Bodies.begin(), Bodies.end(),
                                             [](const UPrimitiveComponent* B) { return B->GetCollisionEnabled() != ECollisionEnabled::NoCollision; });
            if (bBlocks)
            {
                Cache.Actors.push_back(Actor);
            }
        }
    }
    for (const TWeakObjectPtr<AActor>& Blocker : Cache.Actors)
    {
        // A blocker destroyed since the scan resolves to null and is skipped.
        IgnoreActor(Blocker.Get(), Params);
    }
}

bool FindGround(const UWorld* World, const FVector& Point, FVector& OutGround, const AActor* Ignore, float Up, float Down)
{
    if (!World)
    {
        return false;
    }
    const FCollisionQueryParams Params = QueryFor(World, "ZorvCritterGround", Ignore, false);
    FHitResult Hit;
    // Only the first surface hit is judged. If it is too steep the search fails, even with flat
    // ground beneath it, and OutGround keeps its old value.
    if (!TraceStatic(World, Hit, Point + FVector(0, 0, Up), Point - FVector(0, 0, Down), Params) || Hit.ImpactNormal.Z <= MinGroundNormalZ)
    {
        return false;
    }
    OutGround = Hit.ImpactPoint;
    return true;
}

// Checks the straight line from From to To in short stretches, each starting at the ground found
// by the one before. MaxRise and MaxDrop limit a single stretch, not the whole path: five
// stretches rising 40 cm each pass a limit of 45 although they climb 2 m. From must be close to
// the ground, while the height of To is not used.
bool CanWalk(const UWorld* World, const FVector& From, const FVector& To, float Clearance, float MaxRise, float MaxDrop, const AActor* Ignore)
{
    if (!World)
    {
        return false;
    }
    const double D = FVector::Dist2D(From, To);
    // Also keeps the division by D below away from zero.
    if (D < 1.0)
    {
        return true;
    }
    // Rounding up keeps each stretch no longer than WalkStepCm.
    const int32 Steps = std::max(1, int32(std::ceil(D / WalkStepCm)));
    const FVector Along = FVector(To.X - From.X, To.Y - From.Y, 0) / D;
    const FCollisionQueryParams Params = QueryFor(World, "ZorvCritterWalk", Ignore, false);
    FVector Prev = From;
    for (int32 I = 1; I <= Steps; ++I)
    {
        const FVector Probe = From + Along * (D * I / Steps);
        FVector Ground;
        // The trace reaches a little beyond both limits and starts at the previous height, so it
        // follows a slope and does not pick up a floor far above or below.
        if (!FindGround(World, FVector(Probe.X, Probe.Y, Prev.Z), Ground, Ignore, MaxRise + 40.f, MaxDrop + 60.f))
        {
            return false;
        }
        if (Ground.Z - Prev.Z > MaxRise || Prev.Z - Ground.Z > MaxDrop)
        {
            return false;
        }
        FHitResult Hit;
        // The line runs parallel to the ground at Clearance, so lower bumps do not block the way,
        // but a wall between two good ground points does.
        if (TraceStatic(World, Hit, Prev + FVector(0, 0, Clearance), Ground + FVector(0, 0, Clearance), Params))
        {
            return false;
        }
        Prev = Ground;
    }
    return true;
}

bool HasRoofOver(const UWorld* World, const FVector& Point)
{
    if (!World)
    {
        return false;
    }
    // Below this height a point counts as covered without a trace.
    if (Point.Z < RoofDepthZ)
    {
        return true;
    }
    const FCollisionQueryParams Params = QueryFor(World, "ZorvCritterRoof", nullptr, false);
    FHitResult Hit;
    // The trace begins 120 cm up, so a surface lower than that is not taken for a roof, and it
    // ends 40 m above the point.
    return TraceStatic(World, Hit, Point + FVector(0, 0, 120), Point + FVector(0, 0, 4000), Params);
}

// Collects candidate hiding places, sorts them by cost and returns the one at Rank, 0 being the
// cheapest. Under a roof the candidates are walls nearby; in the open they are tree line spots
// beyond the site's edges and the river bank. bValid is set only on a spot that was really chosen,
// so callers must test it.
FZorvCritterSpot FindCrackSpot(const UWorld* World, const FVector& Point, const AActor* Ignore, int32 Rank)
{
    FZorvCritterSpot None;
    if (!World)
    {
        return None;
    }
    TArray<FZorvViewPoint> Views;
    GatherViewPoints(World, Views);
    TArray<FZorvCritterSpot> Found;
    if (HasRoofOver(World, Point))
    {
        const FCollisionQueryParams Params = QueryFor(World, "ZorvCritterCrack", Ignore, false);
        // Sixteen rays 22.5 degrees apart cover the full circle.
        for (int32 I = 0; I < 16; ++I)
        {
            const FVector Dir = YawVector(22.5f * float(I));
            const FVector Start = Point + FVector(0, 0, 25);
            FHitResult Hit;
            if (!TraceStatic(World, Hit, Start, Start + Dir * 1400.0, Params))
            {
                continue;
            }
            const double Dist = (Hit.ImpactPoint - Start).Size();
            // A normal this close to vertical belongs to a floor or ceiling rather than a wall.
            // Walls nearer than 50 cm are dropped too, since backing off 35 cm would leave him
            // almost where he stands.
            if (std::fabs(Hit.ImpactNormal.Z) > 0.6 || Dist < 50.0)
            {
                continue;
            }
            const FVector SpotPoint = FVector(Hit.ImpactPoint.X, Hit.ImpactPoint.Y, Point.Z) - Dir * 35.0;
            FVector Ground;
            if (!FindGround(World, SpotPoint, Ground, Ignore, 100.f, 160.f))
            {
                continue;
            }
            // At 90 cm or less the spot is at most 55 cm from Point, and the walk test is skipped.
            if (Dist > 90.0 && !CanWalk(World, Point, Ground, 25.f, 45.f, 80.f, Ignore))
            {
                continue;
            }
            FZorvCritterSpot Spot;
            Spot.Kind = EZorvCritterSpotKind::Crack;
            Spot.Location = Ground;
            Spot.Facing = Dir;
            // Distance raised by up to 2.2 times for lying toward a player: a wall 400 cm off in
            // his direction costs 880 and loses to one 800 cm off on the far side, which costs
            // 800.
            Spot.Cost = (1.f + 1.2f * Alignment(Views, Point, Ground)) * float(Dist);
            Found.push_back(Spot);
        }
    }
    else if (const AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World))
    {
        // The site's bounds are in the terrain's own frame, so the point is taken into it and the
        // finished spots are brought back to world space.
        const FTransform Frame = Terrain->GetActorTransform();
        const FVector P = Frame.InverseTransformPosition(Point);
        const double MinX = Terrain->Config.SiteMinVoxel.X * 25.0, MaxX = Terrain->Config.SiteMaxVoxel.X * 25.0;
        const double MinY = Terrain->Config.SiteMinVoxel.Y * 25.0, MaxY = Terrain->Config.SiteMaxVoxel.Y * 25.0;
        // Keeps the spots along an edge at least 4 m from the site's corners.
        const double Xc = std::max(MinX + 400.0, std::min(MaxX - 400.0, P.X));
        const double Yc = std::max(MinY + 400.0, std::min(MaxY - 400.0, P.Y));
        const double Mid = 0.5 * (MinY + MaxY);
        // Keeps the low-X spot at least 13 m to one side of the site's middle line: with Yc 200
        // past Mid it becomes Mid + 1300, while a Yc 1500 past Mid is kept.
        const double Y3 = std::fabs(Yc - Mid) >= 1300.0 ? Yc : (Yc >= Mid ? Mid + 1300.0 : Mid - 1300.0);
        auto AddOpenSpot = [&](EZorvCritterSpotKind Kind, const FVector& Local, const FVector& LocalFacing, float Weight) {
            FVector Ground;
            // Local heights are given as 0, so the trace needs a long reach to find the real
            // ground. A candidate without ground is silently left out.
            if (!FindGround(World, Frame.TransformPosition(Local), Ground, Ignore, 1500.f, 2500.f))
            {
                return;
            }
            FZorvCritterSpot Spot;
            Spot.Kind = Kind;
            Spot.Location = Ground;
            const FVector Facing = Frame.TransformVectorNoScale(LocalFacing);
            Spot.Facing = FVector(Facing.X, Facing.Y, 0).GetSafeNormal2D();
            Spot.Cost = (1.f + 0.8f * Alignment(Views, Point, Ground)) * float(FVector::Dist2D(Point, Ground)) * Weight;
            Found.push_back(Spot);
        };
        // The tree line spots lie 760 cm outside three edges of the site; the high-X edge gets
        // none.
        AddOpenSpot(EZorvCritterSpotKind::TreeLine, FVector(Xc, MaxY + 760.0, 0), FVector(0, 1, 0), 1.f);
        AddOpenSpot(EZorvCritterSpotKind::TreeLine, FVector(Xc, MinY - 760.0, 0), FVector(0, -1, 0), 1.f);
        AddOpenSpot(EZorvCritterSpotKind::TreeLine, FVector(MinX - 760.0, Y3, 0), FVector(-1, 0, 0), 1.f);
        for (TActorIterator<AZorvBackdrop> It(const_cast<UWorld*>(World)); It; ++It)
        {
            if (const FZorvBackdropLand* Land = It->GetLand())
            {
                // The near bank, where the water is 22 cm deep.
                const double Depth = std::max(double(Land->Settings.RiverDepthCm), 1.0);
                // Treats the river bed as a parabola and solves for the offset from the centre
                // where it is 22 cm deep. With a depth of 88 this is sqrt(1 - 0.25), about 0.87 of
                // the half width; a river of 22 cm or less gives 0, its centre line.
                const double Xr = Land->RiverCenterX(float(Yc)) - std::sqrt(std::clamp(1.0 - 22.0 / Depth, 0.0, 1.0)) * Land->Settings.RiverHalfWidthCm;
                AddOpenSpot(EZorvCritterSpotKind::River, FVector(Xr, Yc, 0), FVector(1, 0, 0), 1.15f);
            }
            // Only the first backdrop is looked at, whether or not it has land.
            break;
        }
    }
    if (Found.empty())
    {
        return None;
    }
    // A stable sort keeps equal costs in the order found, so the same Rank gives the same spot for
    // the same candidates.
    std::stable_sort(Found.begin(), Found.end(), [](const FZorvCritterSpot& A, const FZorvCritterSpot& B) { return A.Cost < B.Cost; });
    // A Rank beyond the list gives the last spot and a negative one the first: with three found,
    // Rank 5 picks index 2.
    FZorvCritterSpot Chosen = Found[size_t(std::clamp(Rank, 0, int32(Found.size()) - 1))];
    Chosen.bValid = true;
    return Chosen;
}

void GatherViewPoints(const UWorld* World, TArray<FZorvViewPoint>& OutViews)
{
    // Cleared before the world test, so a null world leaves an empty list and not the views of an
    // earlier call.
    OutViews.clear();
    if (!World)
    {
        return;
    }
    for (APlayerController* Controller : World->GetPlayerControllers())
    {
        if (!Controller)
        {
            continue;
        }
        FZorvViewPoint View;
        // A crew character with a camera is read from that camera and the control rotation; a
        // controller with another pawn or none falls back to its general view point.
        const AZorvCharacter* Worker = dynamic_cast<const AZorvCharacter*>(Controller->GetPawn());
        if (Worker && Worker->Camera.Get())
        {
            View.Eye = Worker->Camera->GetComponentLocation();
            View.Direction = Controller->GetControlRotation().Vector();
        }
        else
        {
            FRotator Rotation;
            Controller->GetPlayerViewPoint(View.Eye, Rotation);
            View.Direction = Rotation.Vector();
        }
        OutViews.push_back(View);
    }
}

// Nine points spread over the body, with Point at the feet. At Length 100 the samples run from 62
// cm behind to 55 cm ahead, so a tail or nose sticking out of cover still counts as visible.
TArray<FVector> SightSamples(const FVector& Point, float Height, float Length, float Yaw)
{
    const FVector F = YawVector(Yaw);
    const FVector R = YawVector(Yaw + 90.f);
    const double H = Height, L = Length;
    return {Point + FVector(0, 0, H),
            Point + FVector(0, 0, 0.6 * H),
            Point + F * (0.5 * L) + FVector(0, 0, 0.8 * H),
            Point + F * (0.55 * L) + FVector(0, 0, 0.3 * H),
            Point - F * (0.4 * L) + FVector(0, 0, 0.6 * H),
            Point - F * (0.62 * L) + FVector(0, 0, 0.2 * H),
            Point + R * (0.2 * L) + FVector(0, 0, 0.5 * H),
            Point - R * (0.2 * L) + FVector(0, 0, 0.5 * H),
            Point + FVector(0, 0, 0.15 * H)};
}

// Tests range and view cone only; walls are left to the caller's trace. Direction must be a unit
// vector for the cosine to hold.
bool IsInView(const FZorvViewPoint& View, const FVector& Sample)
{
    const FVector ToSample = Sample - View.Eye;
    const double L = ToSample.Size();
    if (L > SightRangeCm)
    {
        return false;
    }
    // A player standing on the sample sees it whichever way he looks.
    return L <= 1.0 || ((ToSample / L) | View.Direction) >= ViewConeCos;
}

bool IsSeenByCrew(const UWorld* World, const FVector& Point, float Height, float Length, float Yaw, const AActor* Ignore)
{
    if (!World)
    {
        return false;
    }
    TArray<FZorvViewPoint> Views;
    GatherViewPoints(World, Views);
    if (Views.empty())
    {
        return false;
    }
    const TArray<FVector> Samples = SightSamples(Point, Height, Length, Yaw);
    // Loose items are ignored here, so an item lying in between does not hide the critter.
    const FCollisionQueryParams Params = QueryFor(World, "ZorvCritterSeen", Ignore, true);
    for (const FZorvViewPoint& View : Views)
    {
        for (const FVector& Sample : Samples)
        {
            FHitResult Hit;
            // The cheap cone test runs first and saves a trace for samples out of view. One clear
            // line from one player is enough to return.
            if (IsInView(View, Sample) && !World->LineTraceSingleByChannel(Hit, View.Eye, Sample, ECC_Visibility, Params))
            {
                return true;
            }
        }
    }
    return false;
}

bool IsActorSeenByCrew(const AActor* Actor, float Drop, float Height, float Length)
{
    if (!Actor)
    {
        return false;
    }
    // Drop takes the actor's origin down to its feet, where the samples start.
    return IsSeenByCrew(Actor->GetWorld(), Actor->GetActorLocation() - FVector(0, 0, Drop), Height, Length, float(Actor->GetActorRotation().Yaw), Actor);
}

// Builds a readable line per player for finding out why a critter counts as seen or hidden. It
// aims at a single point at 70 percent of the height and reports the angle and blocker without
// applying the range or the cone, so it can differ from IsSeenByCrew.
FString DescribeSightLines(const AActor* Critter, float Drop, float Height)
{
    const UWorld* World = Critter ? Critter->GetWorld() : nullptr;
    TArray<FZorvViewPoint> Views;
    GatherViewPoints(World, Views);
    FString Out;
    if (World && !Views.empty())
    {
        const FVector Target = Critter->GetActorLocation() + FVector(0, 0, -Drop + 0.7 * Height);
        const FCollisionQueryParams Params = QueryFor(World, "ZorvCritterWhy", Critter, true);
        for (const FZorvViewPoint& View : Views)
        {
            const FVector To = Target - View.Eye;
            // Rounding can push the dot product just past 1, where acos would give NaN, hence the
            // clamp.
            const double Angle = std::acos(std::clamp(To.GetSafeNormal() | View.Direction, -1.0, 1.0)) / DegToRad;
            FHitResult Hit;
            const bool bBlocked = World->LineTraceSingleByChannel(Hit, View.Eye, Target, ECC_Visibility, Params);
            FString Blocker;
            if (bBlocked)
            {
                const AActor* HitActor = Hit.GetActor();
                const UPrimitiveComponent* HitComponent = Hit.GetComponent();
                Blocker = Str::Printf("%s/%s", HitActor ? HitActor->GetName().c_str() : "?", HitComponent ? HitComponent->GetName().c_str() : "?");
            }
            Out += Str::Printf("[%.1f m, %.0f deg off view%s%s] ", To.Size() / 100.0, Angle, bBlocked ? ", behind " : "", Blocker.c_str());
        }
    }
    return Out.empty() ? FString("no players") : Out;
}

FVector ClaimCentre(const UWorld* World)
{
    const AZorvTerrainActor* Terrain = World ? AZorvTerrainActor::FindTerrainActor(World) : nullptr;
    if (!Terrain)
    {
        return FVector::ZeroVector;
    }
    // The claim centre is stored in voxels of 25 cm: voxel 40 lies at 1000 cm. The height passed
    // in is 0 in terrain space, not the ground's.
    const FIntPoint C = Terrain->Config.ClaimCenterVoxel;
    return ZorvDepth::TerrainToWorld(Terrain, FVector(C.X * 25.0, C.Y * 25.0, 0.0));
}

FVector PointInFrontOf(const AActor* Actor)
{
    if (!Actor || !Actor->GetRootComponent())
    {
        // A fixed point, so the caller gets a usable position even without an actor.
        return FVector(100, 0, 0);
    }
    return Actor->GetActorLocation() + Actor->GetActorForwardVector() * 100.0;
}

UStaticMesh* GetItemMesh(const FZorvItemInstance& Item)
{
    UStaticMesh* Mesh = nullptr;
    // The tool decides first: an item with a tool that has no mesh gets the cube, even if it also
    // has a resource. LoadSynchronous holds the game until the mesh is loaded.
    if (const UZorvToolDef* Tool = Item.Tool.Get())
    {
        Mesh = Tool->HeldMesh.IsNull() ? nullptr : Tool->HeldMesh.LoadSynchronous();
    }
    else if (const UZorvResourceDef* Resource = Item.Resource.Get())
    {
        Mesh = Resource->ItemMesh.IsNull() ? nullptr : Resource->ItemMesh.LoadSynchronous();
    }
    if (!Mesh)
    {
        Mesh = Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath("/Engine/BasicShapes/Cube.Cube"));
    }
    return Mesh;
}

void FitCarriedSize(float Size, bool bNeverDrag, FVector& OutOffset, FVector& OutAxis, float& OutScale, bool& bOutDragged)
{
    // The floor of 1 keeps the divisions by Size below away from zero.
    Size = std::max(Size, 1.f);
    const FVector Mouth(50, 0, 17);
    if (!bNeverDrag && Size > 60.f)
    {
        // Too long to hold crosswise: it trails back and a little right, its far end on the ground.
        bOutDragged = true;
        // Dragged items are shrunk to 260 cm at most: a Size of 400 gets 0.65, one of 100 keeps
        // its full scale.
        OutScale = std::min(260.f / Size, 1.f);
        const double S = double(Size) * OutScale;
        // The angle that makes the far end hang 14 cm below the mouth: for S = 100 it is
        // asin(0.14), about 8 degrees.
        const double A = std::asin(std::min(std::max(14.0 / S, 0.0), 0.9));
        OutAxis = FVector(-0.9702957 * std::cos(A), 0.2419219 * std::cos(A), -std::sin(A));
        // The offset is the item's middle, half its length along the axis, which puts the near end
        // in the mouth.
        OutOffset = Mouth + OutAxis * (S / 2.0);
        return;
    }
    bOutDragged = false;
    // Held crosswise and centred on the mouth, at most 46 cm long: a Size of 92 is halved, and a
    // small item is not enlarged.
    OutScale = std::min(46.f / Size, 1.f);
    OutAxis = FVector(0, 1, 0);
    OutOffset = Mouth;
}

void FitCarriedItem(const UStaticMesh* Mesh, bool bNeverDrag, FVector& OutOffset, FVector& OutAxis, float& OutScale, bool& bOutDragged)
{
    // Without a render mesh the size is taken as 50, which is carried crosswise at a scale of
    // 0.92.
    float Size = 50.f;
    if (Mesh && Mesh->GetRenderMesh())
    {
        FRenderVec3 Min, Max;
        Mesh->GetRenderMesh()->GetLocalBounds(Min, Max);
        Size = std::max({Max.X - Min.X, Max.Y - Min.Y, Max.Z - Min.Z});
    }
    FitCarriedSize(Size, bNeverDrag, OutOffset, OutAxis, OutScale, bOutDragged);
}

// Returns the rotation that turns the longest local axis onto Primary and the shortest as near to
// Secondary as a right angle to Primary allows.
FQuat AlignLongestAxis(const FVector& Extents, const FVector& Primary, const FVector& Secondary)
{
    const double E[3] = {std::fabs(Extents.X), std::fabs(Extents.Y), std::fabs(Extents.Z)};
    int32 Longest = 0, Shortest = 0;
    for (int32 I = 1; I < 3; ++I)
    {
        Longest = E[I] > E[Longest] ? I : Longest;
        Shortest = E[I] < E[Shortest] ? I : Shortest;
    }
    // This happens only when all three extents are equal and both indices are still 0; the
    // shortest then becomes 2, so that the two differ.
    if (Shortest == Longest)
    {
        Shortest = (Longest + 2) % 3;
    }
    const FVector P = Primary.GetSafeNormal();
    // Removes the part of Secondary that lies along P. If nothing is left, because the two are
    // parallel, the upward direction takes its place.
    FVector S = Secondary - P * (Secondary | P);
    if (std::fabs(S.X) <= 0.0001 && std::fabs(S.Y) <= 0.0001 && std::fabs(S.Z) <= 0.0001)
    {
        S = FVector(0, 0, 1) - P * P.Z;
    }
    S = S.GetSafeNormal();
    // The three indices add up to 3, so longest 0 and shortest 2 leave 1. Its axis is then the
    // cross product of axes 2 and 0, in cyclic order.
    const int32 Third = 3 - Longest - Shortest;
    // Where each local axis goes; the third keeps the frame right-handed.
    FVector Axes[3];
    Axes[Longest] = P;
    Axes[Shortest] = S;
    Axes[Third] = Axes[(Third + 1) % 3] ^ Axes[(Third + 2) % 3];
    // Rotation matrix columns Axes[0..2] to a quaternion.
    const double M00 = Axes[0].X, M11 = Axes[1].Y, M22 = Axes[2].Z;
    const double Trace = M00 + M11 + M22;
    FQuat Q;
    // The four branches each divide by a quaternion component that is well away from zero. An
    // identity matrix has trace 3, so S4 is 4 and W is 1; a half turn about X has trace -1 and
    // takes the next branch, where X is 1.
    if (Trace > 0.0)
    {
        const double S4 = std::sqrt(Trace + 1.0) * 2.0;
        Q = FQuat((Axes[1].Z - Axes[2].Y) / S4, (Axes[2].X - Axes[0].Z) / S4, (Axes[0].Y - Axes[1].X) / S4, 0.25 * S4);
    }
    else if (M00 > M11 && M00 > M22)
    {
        const double S4 = std::sqrt(1.0 + M00 - M11 - M22) * 2.0;
        Q = FQuat(0.25 * S4, (Axes[1].X + Axes[0].Y) / S4, (Axes[2].X + Axes[0].Z) / S4, (Axes[1].Z - Axes[2].Y) / S4);
    }
    else if (M11 > M22)
    {
        const double S4 = std::sqrt(1.0 + M11 - M00 - M22) * 2.0;
        Q = FQuat((Axes[1].X + Axes[0].Y) / S4, 0.25 * S4, (Axes[2].Y + Axes[1].Z) / S4, (Axes[2].X - Axes[0].Z) / S4);
    }
    else
    {
        const double S4 = std::sqrt(1.0 + M22 - M00 - M11) * 2.0;
        Q = FQuat((Axes[2].X + Axes[0].Z) / S4, (Axes[2].Y + Axes[1].Z) / S4, 0.25 * S4, (Axes[0].Y - Axes[1].X) / S4);
    }
    return Q.GetNormalized();
}
} // namespace ZorvCritters

// The director, a floor below, puts the camp's critters out from these classes.
static const bool GCritterClassesHandedIn = [] {
    // The address of StaticClass is handed over, not its result, so this code does not itself ask
    // for a class during static initialisation.
    TZorvHandedClass<FZorvKevinSlot>::Set(&AZorvKevin::StaticClass);
    TZorvHandedClass<FZorvKevinDumpsterSlot>::Set(&AZorvKevinDumpster::StaticClass);
    TZorvHandedClass<FZorvFrankieSlot>::Set(&AZorvFrankie::StaticClass);
    return true;
}();
