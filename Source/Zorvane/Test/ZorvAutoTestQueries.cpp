/*
 * Looks up single answers in data the caller passes in: lists owned by the game, the actors of a
 * world, or a terrain description. The list queries scan from the front and stop at the first
 * match, and two private helpers carry the shared scans by beat prefix and by tool id. The world
 * queries walk actors by class. The terrain queries turn a depth into a stratum index and a
 * position into a voxel index, which is then handed to the ground probe. No state is kept between
 * calls.
 */
#include "Zorvane/Test/ZorvAutoTestQueries.h"

#include "ZorvTerrain/Public/ZorvGroundProbe.h"

#include "Engine/Core/Math/Quat.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Zorvane/Blasting/ZorvExplosive.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvRadioLogEntry.h"
#include "Zorvane/Core/ZorvWorkOrderState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Data/ZorvWorkOrderDef.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "ZorvTerrain/Public/ZorvTerrainConfig.h"

#include <algorithm>
#include <cmath>

namespace
{
// The result points into RadioLog itself, so it holds only as long as that array is neither
// changed nor destroyed. Any longer id with the prefix matches too: "SE" finds "se_2".
const FZorvRadioLogEntry* FindBeatPrefix(const TArray<FZorvRadioLogEntry>& RadioLog, FStringView Prefix)
{
    for (const FZorvRadioLogEntry& Line : RadioLog)
    {
        if (Str::StartsWith(Line.BeatId.ToString(), Prefix, ESearchCase::IgnoreCase))
        {
            return &Line;
        }
    }
    return nullptr;
}

int32 FindToolRow(const TArray<const UZorvToolDef*>& Rows, FName ToolId)
{
    for (size_t I = 0; I < Rows.size(); ++I)
    {
        // Null rows are passed over but still counted, so the result indexes the catalog as given.
        if (Rows[I] && Rows[I]->ToolId == ToolId)
        {
            return int32(I);
        }
    }
    return -1;
}

} // namespace

namespace ZorvAutoTest
{
int32 FindGasScanHit(const TArray<FString>& ScanHitLabels)
{
    for (size_t I = 0; I < ScanHitLabels.size(); ++I)
    {
        if (Str::StartsWith(ScanHitLabels[I], "GAS", ESearchCase::IgnoreCase))
        {
            return int32(I);
        }
    }
    return -1;
}

int32 FindDumperRow(const TArray<const UZorvToolDef*>& CatalogRows) { return FindToolRow(CatalogRows, FName("Dumper")); }

const FZorvWorkOrderState* FindQ20Order(const TArray<FZorvWorkOrderState>& ActiveOrders)
{
    for (const FZorvWorkOrderState& Order : ActiveOrders)
    {
        if (Order.Def && Order.Def->OrderId == FName("Q20"))
        {
            return &Order;
        }
    }
    return nullptr;
}

const FZorvRadioLogEntry* FindShiftEndLine(const TArray<FZorvRadioLogEntry>& RadioLog) { return FindBeatPrefix(RadioLog, "SE"); }

const FZorvRadioLogEntry* FindShiftStartLine(const TArray<FZorvRadioLogEntry>& RadioLog) { return FindBeatPrefix(RadioLog, "SS"); }

int32 CatalogIndexOfPickaxe(const TArray<const UZorvToolDef*>& CatalogRows, const UZorvContentRegistry* Registry)
{
    for (size_t I = 0; I < CatalogRows.size(); ++I)
    {
        const UZorvToolDef* Pickaxe = Registry ? Registry->FindTool(FName("Pickaxe")) : nullptr;
        // The row is tested for null first, because an unknown pickaxe is null too and would
        // otherwise match an empty row.
        if (CatalogRows[I] && CatalogRows[I] == Pickaxe)
        {
            return int32(I);
        }
    }
    return -1;
}

int32 CatalogIndexOfUpgBelt1(const TArray<const UZorvToolDef*>& CatalogRows) { return FindToolRow(CatalogRows, FName("UpgBelt1")); }

int32 FirstLooseBolt(const TArray<uint8>& Bolts)
{
    // States 3, 3, 1, 0 give index 2; an empty list gives -1.
    const auto It = std::find_if(Bolts.begin(), Bolts.end(), [](uint8 State) { return State < 3; });
    return It == Bolts.end() ? -1 : int32(It - Bolts.begin());
}

AActor* FirstLitCharge(const UWorld* World)
{
    for (AZorvExplosive* Charge : TActorRange<AZorvExplosive>(World))
    {
        if (Charge->bLit && !Charge->IsActorBeingDestroyed())
        {
            return Charge;
        }
    }
    return nullptr;
}

int32 CountPiles(const UWorld* World)
{
    int32 Count = 0;
    for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(World))
    {
        (void)Pile;
        ++Count;
    }
    return Count;
}

bool HasFlag(const AZorvGameState* GameState, FName Flag)
{
    if (!GameState)
    {
        return false;
    }
    // Whole names: a flag that merely begins with Flag is another flag.
    return std::find(GameState->Unlocks.begin(), GameState->Unlocks.end(), Flag) != GameState->Unlocks.end();
}

FString MeshName(const UStaticMeshComponent* Component)
{
    const UStaticMesh* Mesh = Component ? Component->GetStaticMesh() : nullptr;
    return Mesh ? Mesh->GetName() : FString("none");
}

FRotator RelativeRotation(const FVector& XAxis, const FVector& ZAxis, const FTransform& Reference)
{
    const FVector X = XAxis.GetSafeNormal();
    // ZAxis only shows which side is up, and the true Z is rebuilt from X and Y. X (1,0,0) with
    // ZAxis (1,0,1) gives Y (0,1,0) and Z (0,0,1). The two axes must not be parallel, or no Y can
    // be found.
    const FVector Y = (ZAxis ^ X).GetSafeNormal();
    const FVector Z = X ^ Y;
    const FQuat Frame = FQuat::MakeFromBasis(X, Y, Z);
    return (Reference.GetRotation().Inverse() * Frame).Rotator();
}

int32 StratumIndexFlat(const FZorvTerrainConfig& Config, float DepthM)
{
    int32 I = 0;
    // Bottoms must grow with depth. A depth exactly on a bottom belongs to the stratum below:
    // bottoms 2, 5, 9 give index 2 for depth 5 and 3 for depth 12.
    while (I < int32(Config.Strata.size()) && DepthM >= Config.Strata[I].BottomDepthM)
    {
        ++I;
    }
    return I;
}

int32 StratumIndexFolded(const TFunction<float(int32 StratumIndex)>& GeneratedBottomM, int32 NumStrata, float DepthM)
{
    int32 I = 0;
    // An empty function ends the loop at once and gives 0, the same answer as for the top stratum.
    while (I < NumStrata && GeneratedBottomM && DepthM >= GeneratedBottomM(I))
    {
        ++I;
    }
    return I;
}

// Floor, not a cast, does the rounding, so negative positions work as well: -20 cm gives
// floor(-0.3) = -1, where a cast would give 0. A tie goes up: 12.5 cm gives 1.
int32 VoxelIndexOf(double Cm) { return int32(std::floor(Cm / 25.0 + 0.5)); }

FIntVector NearestVoxel(const FVector& P) { return FIntVector(VoxelIndexOf(P.X), VoxelIndexOf(P.Y), VoxelIndexOf(P.Z)); }

void SampleGeneratorAt(const FZorvGroundProbe& Probe, const FVector& P, int8& OutDensity, uint8& OutMaterial)
{
    const FIntVector V = NearestVoxel(P);
    Probe.SampleVoxel(V.X, V.Y, V.Z, OutDensity, OutMaterial);
}
} // namespace ZorvAutoTest
