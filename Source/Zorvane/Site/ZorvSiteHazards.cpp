// The site terrain's ground hazards: gas pockets rolled per chunk from the site seed and
// released when an edit reaches them, and the stability check that warns of a wide unsupported
// span and drops a lump of its roof 3.5 s later. Also the gas query of the scanner and the spill
// entry the worker's digging calls.

#include "Zorvane/Site/ZorvSiteTerrain.h"

#include "Engine/Core/RandomStream.h"
#include "Engine/Core/SeedMix.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CollisionTypes.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvContentEnums.h"
#include "Zorvane/FX/ZorvGasCloud.h"
#include "Zorvane/Items/ZorvWorkerSite.h"
#include "Zorvane/Site/ZorvFinds.h"
#include "Zorvane/Site/ZorvGeology.h"
#include "Zorvane/Building/ZorvRoofSupport.h"
#include "Zorvane/Site/ZorvSiteGround.h"
#include "Zorvane/Shift/ZorvWorkingDay.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvGroundQueries.h"

#include <algorithm>
#include <cmath>

namespace
{
// A pocket lies at least this deep below the generated surface, m.
constexpr float GasMinDepthM = 25.f;
constexpr float StabilityMinDepthM = 3.f;
constexpr double RockfallQuietSeconds = 12.0;
constexpr float RockfallDelaySeconds = 3.5f;

// Without a worker site in the world this is false, so the hazards stay on.
bool IsRelaxed(const UWorld* World)
{
    const IZorvWorkerSite* Site = IZorvWorkerSite::Find(World);
    return Site && Site->IsRelaxedSite();
}

} // namespace

// LocalCenter is terrain-local, so a caller with a world point converts it first, as DropRockfall
// does.
FZorvOp AZorvSiteTerrain::MakeBlastCut(const FVector& LocalCenter, float Radius)
{
    FZorvOp Op;
    Op.Mode = EZorvOpMode::Subtract;
    Op.Shape = EZorvOpShape::Sphere;
    Op.Radius = Radius;
    Op.Center = LocalCenter;
    Op.HalfExtents = FVector(0, 0, 0);
    Op.Yaw = 0;
    Op.NoiseCm = 0;
    Op.Strength = 254.f;
    Op.Power = 1000.f;
    Op.Tier = 99;
    Op.ToolClass = static_cast<uint8>(EZorvToolClass::Explosive);
    std::fill(std::begin(Op.AffinityQ), std::end(Op.AffinityQ), uint8(100));
    Op.FillMaterial = 1;
    Op.MaxLitres = 0.f;
    return Op;
}

// Safe to repeat for a chunk: a placed pocket is left as it is, and a chunk that got none rolls
// the same result again, since the stream depends only on the chunk and the site seed. The tests
// run on generated ground, not on what has been dug, so earlier digging cannot change where
// pockets lie.
void AZorvSiteTerrain::PlaceChunkGasPocket(const FIntVector& ChunkCoord)
{
    if (GasPockets.count(ChunkCoord) || !VoxelWorld)
    {
        return;
    }
    FRandomStream Stream(SeedMixStreamSeed(ZorvChunkKey::Hash(ChunkCoord), static_cast<uint32>(Config.Seed) * 0x9E3779B1u + 77u));
    if (Stream.GetFraction() > 0.08f)
    {
        return;
    }
    // Keeps the pocket's centre at least 4 voxels from the chunk's low faces and about as far from
    // the high ones. For chunk 2 and a fraction of 0.5 this is 64 + 4 + 12 = voxel 80, or 2000 cm.
    const int32 X = ChunkCoord.X * 32 + 4 + static_cast<int32>(std::floor(24.f * Stream.GetFraction()));
    const int32 Y = ChunkCoord.Y * 32 + 4 + static_cast<int32>(std::floor(24.f * Stream.GetFraction()));
    const int32 Z = ChunkCoord.Z * 32 + 4 + static_cast<int32>(std::floor(24.f * Stream.GetFraction()));
    if (!ZorvGroundQueries::IsInsideClaim(*VoxelWorld, X, Y, Z))
    {
        return;
    }
    const float Surface = ZorvGroundQueries::GetSurfaceHeightAtColumn(*VoxelWorld, X, Y);
    if ((Surface - 25.f * static_cast<float>(Z)) / 100.f < GasMinDepthM)
    {
        return;
    }
    int8 Density = 0;
    uint8 Material = 0;
    ZorvGroundQueries::SampleGeneratedVoxel(*VoxelWorld, X, Y, Z, Density, Material);
    if (Density < 40)
    {
        return;
    }
    FZorvGasPocket Pocket;
    Pocket.RadiusCm = 90.f + 70.f * Stream.GetFraction();
    Pocket.Position = FVector(25.0 * X, 25.0 * Y, 25.0 * Z);
    // A pocket dug open before a reload is not released again.
    Pocket.bBreached = !VoxelWorld->IsSolid(X, Y, Z);
    GasPockets[ChunkCoord] = Pocket;
}

// Marks pockets whose centre voxel is no longer solid, without releasing gas. A breached pocket
// stays breached even if its voxel is solid again.
void AZorvSiteTerrain::BreachDugOutPockets()
{
    if (!VoxelWorld)
    {
        return;
    }
    for (auto& [Chunk, Pocket] : GasPockets)
    {
        (void)Chunk;
        const FIntVector Voxel(static_cast<int32>(std::lround(Pocket.Position.X / 25.0)), static_cast<int32>(std::lround(Pocket.Position.Y / 25.0)),
                               static_cast<int32>(std::lround(Pocket.Position.Z / 25.0)));
        Pocket.bBreached = Pocket.bBreached || !VoxelWorld->IsSolid(Voxel.X, Voxel.Y, Voxel.Z);
    }
    // Flags changed but the map's size did not, so the scan would look current; a size the map
    // cannot have forces a rebuild.
    GasPocketScanMapSize = ~size_t(0);
}

// The scan is a flat list of the unbreached pockets, so that an edit need not walk the whole map.
// It counts as current while the map's size matches the size at the last rebuild. Code that sets
// bBreached elsewhere must therefore reset GasPocketScanMapSize or remove the entry itself.
void AZorvSiteTerrain::UpdateGasPocketScan()
{
    if (GasPocketScanMapSize == GasPockets.size())
    {
        return;
    }
    GasPocketScan.clear();
    for (const auto& [Chunk, Pocket] : GasPockets)
    {
        if (!Pocket.bBreached)
        {
            GasPocketScan.push_back({Pocket.Position, Pocket.RadiusCm, Chunk});
        }
    }
    GasPocketScanMapSize = GasPockets.size();
}

// Runs on the authority only. Op.Center is compared with pocket positions directly, so it must be
// terrain-local. A pocket is reached when the two spheres touch: with radii of 120 and 110 cm, at
// 230 cm between centres.
void AZorvSiteTerrain::CheckGasPockets(const FZorvOp& Op)
{
    if (!HasAuthority() || GetNetMode() == NM_Client)
    {
        return;
    }
    UWorld* World = GetWorld();
    UpdateGasPocketScan();
    for (size_t I = 0; I < GasPocketScan.size();)
    {
        const FGasPocketScanEntry& Entry = GasPocketScan[I];
        if (FVector::Dist(Entry.Position, Op.Center) > Entry.RadiusCm + Op.Radius)
        {
            ++I;
            continue;
        }
        // Looked up before the erase, which invalidates Entry. The index is not advanced
        // afterwards, because the next entry has moved into this slot.
        FZorvGasPocket& Pocket = GasPockets.at(Entry.Chunk);
        // A pocket reached leaves the scan; the ones after it keep the map's order.
        GasPocketScan.erase(GasPocketScan.begin() + std::ptrdiff_t(I));
        if (Pocket.bBreached)
        {
            continue;
        }
        Pocket.bBreached = true;
        // On a relaxed site the pocket is still used up, but no gas or message follows.
        if (IsRelaxed(World))
        {
            continue;
        }
        const FVector At = ToWorld(Pocket.Position);
        if (World)
        {
            const FTransform Transform(FRotator(0, 0, 0), At);
            World->SpawnActor(AZorvGasCloud::StaticClass(), &Transform);
        }
        if (IZorvWorkingDay* Day = IZorvWorkingDay::FindSite(World))
        {
            Day->PostEvent("GAS POCKET breached! Get clear - or get a ventilation fan on it.");
        }
        UE_LOG(LogZorvane, Log, "Gas pocket released at X=%3.3f Y=%3.3f Z=%3.3f", At.X, At.Y, At.Z);
    }
}

// Measures the hollow above At and may start a rockfall. The cheap tests come first, then the roof
// trace, the eight side rays, the search for supports and the chance roll. Only a roll that
// succeeds sets LastRockfallTime, so a failed one does not start the quiet time.
void AZorvSiteTerrain::CheckStability(const FVector& At)
{
    UWorld* World = GetWorld();
    if (!World || !HasAuthority() || GetNetMode() == NM_Client)
    {
        return;
    }
    if (GetDepthBelowSurfaceM(At) < StabilityMinDepthM || World->GetTimeSeconds() - LastRockfallTime < RockfallQuietSeconds || IsRelaxed(World))
    {
        return;
    }
    // The check measures a hollow: it starts in open ground, and its roof is a ceiling over
    // open ground. A trace that sets out inside rock meets the surface from below, and rays from
    // inside rock meet nothing, which would read as the widest span there is.
    if (IsSolidAt(At + FVector(0, 0, 50)))
    {
        return;
    }
    const FCollisionQueryParams Params(FName("ZorvStability"), false);
    FHitResult Roof;
    // A ceiling that belongs to another actor, such as a built piece, ends the check, as does open
    // space for 900 cm above At.
    if (!World->LineTraceSingleByChannel(Roof, At + FVector(0, 0, 50), At + FVector(0, 0, 900), ECC_WorldStatic, Params) || Roof.GetActor() != this)
    {
        return;
    }
    const FVector R = Roof.ImpactPoint;
    // The rays start 40 cm under the roof, so they run through the hollow and not along its
    // ceiling.
    const FVector From = R - FVector(0, 0, 40);
    if (IsSolidAt(From))
    {
        return;
    }
    double Sum = 0.0;
    for (int32 Ray = 0; Ray < 8; ++Ray)
    {
        const double Yaw = Ray * 45.0 * 3.14159265358979 / 180.0;
        FHitResult Side;
        const FVector To = From + FVector(std::cos(Yaw), std::sin(Yaw), 0.0) * 1200.0;
        Sum += World->LineTraceSingleByChannel(Side, From, To, ECC_WorldStatic, Params) ? Side.Distance : 1200.0;
    }
    // A quarter of the sum of eight distances is twice their mean, so Span is an average width:
    // eight rays of 300 cm give 600 cm. A ray that meets nothing counts as 1200 cm, which caps the
    // span at 2400 cm.
    const double Span = Sum * 0.25;
    if (Span < SafeSpanCm)
    {
        return;
    }
    for (TActorIterator<AActor> It(World); It; ++It)
    {
        if (const IZorvRoofSupport* Support = dynamic_cast<const IZorvRoofSupport*>(*It))
        {
            const FVector Root = Support->GetSupportRoot();
            // Only horizontal distance counts, so a support protects the roof point whatever the
            // height between them.
            if (FVector::Dist2D(Root, R) < Support->GetSupportRadiusCm())
            {
                return;
            }
        }
    }
    // The chance grows with the excess over SafeSpanCm: 300 cm over gives 0.2, and from 525 cm
    // over it stays at 0.35. A span just at the limit still has 0.02.
    const float Chance = std::clamp(static_cast<float>((Span - SafeSpanCm) / 1500.0), 0.02f, 0.35f);
    if (ZorvFinds::RandUnit() > Chance)
    {
        return;
    }
    LastRockfallTime = World->GetTimeSeconds();
    MulticastRockfallWarning(R);
    if (IZorvSiteGround* Ground = IZorvSiteGround::Find(World))
    {
        Ground->CountRockfall();
    }
    if (IZorvWorkingDay* Day = IZorvWorkingDay::FindSite(World))
    {
        Day->PostEvent(Str::Printf("GROUND WARNING: unsupported span of %.0f m is shedding rock - place timber supports.", Span / 100.0));
    }
    // The terrain may be destroyed before the delay ends, so the timer holds it weakly and does
    // nothing if it is gone. R is captured by value, because this call's locals are gone by then.
    TWeakObjectPtr<AZorvSiteTerrain> WeakThis(this);
    FTimerHandle Handle;
    World->GetTimerManager().SetTimer(
        Handle,
        [WeakThis, R]()
        {
            if (AZorvSiteTerrain* Terrain = WeakThis.Get())
            {
                Terrain->DropRockfall(R);
            }
        },
        RockfallDelaySeconds, false);
}

void AZorvSiteTerrain::DropRockfall(const FVector& R)
{
    UWorld* World = GetWorld();
    if (!World || !VoxelWorld)
    {
        return;
    }
    // The sphere's centre lies 40 cm above the roof point, so with a radius of 110 cm it bites 150
    // cm up into the roof and reaches 70 cm below it.
    FZorvOp Op = MakeBlastCut(ToLocal(R + FVector(0, 0, 40)), 110.f);
    const FZorvOpResult Result = ApplyOpAuthority(Op);
    FHitResult Floor;
    // The spill lands on the first surface below the roof, searched from 60 cm to 2000 cm down; if
    // none is found, it is placed 200 cm under the roof point.
    const FVector SpillAt = World->LineTraceSingleByChannel(Floor, R - FVector(0, 0, 60), R - FVector(0, 0, 2000), ECC_WorldStatic)
                                ? Floor.ImpactPoint
                                : R - FVector(0, 0, 200);
    ZorvGeology::SpillDugMaterial(World, GetRegistry(), Result, SpillAt, false, true);
}

// Point is in world space and so are the results, while the comparison is made in terrain space.
// Results are appended, so OutPockets keeps what it already held. It reads the map itself, since
// the scan list may be out of date between edits.
void AZorvSiteTerrain::GatherGasPocketsNear(const FVector& Point, float RadiusCm, TArray<FVector>& OutPockets) const
{
    const FVector L = ToLocal(Point);
    for (const auto& [Chunk, Pocket] : GasPockets)
    {
        (void)Chunk;
        if (!Pocket.bBreached && FVector::Dist(Pocket.Position, L) < RadiusCm)
        {
            OutPockets.push_back(ToWorld(Pocket.Position));
        }
    }
}

void AZorvSiteTerrain::SpillDugMaterial(const FZorvOpResult& Result, const FVector& Point, bool bRollFinds, bool bSpawnPiles)
{
    ZorvGeology::SpillDugMaterial(GetWorld(), GetRegistry(), Result, Point, bRollFinds, bSpawnPiles);
}
