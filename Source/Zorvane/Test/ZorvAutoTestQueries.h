#pragma once
// Read-only queries the scenarios turn into checks: the first entry of a list that matches a
// fixed id or prefix, counts of actors, a site flag, the mesh a component shows, a rotation in
// a reference frame, and the stratum and generated voxel answers of the world-generation
// checks. None changes anything; each answers empty (null, -1, 0, false, "none") when its list
// or owner is missing. Lists are taken as the scenario reads them from their owners, so each
// query can be asked of any list of the kind. Game thread only (the pure ones: any thread).

#include "Engine/Core/Math/IntVector.h"
#include "Engine/Core/Math/Rotator.h"
#include "Engine/Core/Math/Transform.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Name.h"

class AActor;
class AZorvGameState;
class FZorvGroundProbe;
class UStaticMeshComponent;
class UWorld;
class UZorvContentRegistry;
class UZorvToolDef;
struct FZorvRadioLogEntry;
struct FZorvTerrainConfig;
struct FZorvWorkOrderState;

namespace ZorvAutoTest
{
/// Index of the first scan hit label that begins with "GAS" (any case), or -1.
int32 FindGasScanHit(const TArray<FString>& ScanHitLabels);
/// Index of the first catalog row whose tool is the "Dumper" (rows without a tool skipped), or -1.
int32 FindDumperRow(const TArray<const UZorvToolDef*>& CatalogRows);
/// The first offered order of definition "Q20", or null.
const FZorvWorkOrderState* FindQ20Order(const TArray<FZorvWorkOrderState>& ActiveOrders);
/// The first received radio line whose beat id begins with "SE" (any case), or null.
const FZorvRadioLogEntry* FindShiftEndLine(const TArray<FZorvRadioLogEntry>& RadioLog);
/// The same with "SS".
const FZorvRadioLogEntry* FindShiftStartLine(const TArray<FZorvRadioLogEntry>& RadioLog);
/// Index of the first catalog row holding the registry's "Pickaxe" definition, or -1.
int32 CatalogIndexOfPickaxe(const TArray<const UZorvToolDef*>& CatalogRows, const UZorvContentRegistry* Registry);
/// Index of the first catalog row whose tool is "UpgBelt1", or -1.
int32 CatalogIndexOfUpgBelt1(const TArray<const UZorvToolDef*>& CatalogRows);
/// Index of the first bolt below state 3 (not tight), or -1.
int32 FirstLooseBolt(const TArray<uint8>& Bolts);

/// The first burning charge of the world (lit and not being destroyed), or null.
AActor* FirstLitCharge(const UWorld* World);
/// The spoil piles of the world.
int32 CountPiles(const UWorld* World);
/// Whether the site's flags hold exactly Flag; false without a game state.
bool HasFlag(const AZorvGameState* GameState, FName Flag);
/// The name of the mesh the component shows; "none" without component or mesh.
FString MeshName(const UStaticMeshComponent* Component);
/// The rotation of the frame with X axis XAxis and Z axis ZAxis (made orthogonal to X),
/// expressed in Reference's frame.
FRotator RelativeRotation(const FVector& XAxis, const FVector& ZAxis, const FTransform& Reference);

/// The index of the first stratum whose flat bottom lies deeper than DepthM; the number of
/// strata when DepthM is at or below every bottom.
int32 StratumIndexFlat(const FZorvTerrainConfig& Config, float DepthM);
inline int32 DesignedStratumAt(const FZorvTerrainConfig& Config, float DepthM) { return StratumIndexFlat(Config, DepthM); }
/// The same with the generated bottoms at one map position, folds and faults included:
/// GeneratedBottomM(i) gives the depth (m) of stratum i's bottom there, as the site's generator
/// answers it (FZorvTerrainGenerator::GetStratumBottomM at that X and Y).
int32 StratumIndexFolded(const TFunction<float(int32 StratumIndex)>& GeneratedBottomM, int32 NumStrata, float DepthM);
/// The voxel index of a terrain-local position on one axis: floor(P / 25 + 0.5).
int32 VoxelIndexOf(double Cm);
/// The voxel nearest the terrain-local point P (cm), whose generated density and material the
/// world-generation checks ask the site's generator for.
FIntVector NearestVoxel(const FVector& P);
/// The generated density (above 0: solid) and material of the voxel nearest the terrain-local
/// point P, as a fresh site of the probe's configuration has it (digging is not seen).
void SampleGeneratorAt(const FZorvGroundProbe& Probe, const FVector& P, int8& OutDensity, uint8& OutMaterial);
} // namespace ZorvAutoTest
