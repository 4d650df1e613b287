// "lookbook": typical excavations carved into a fresh site (a small hole, a 37 m shaft, a
// tunnel off the shaft and stepped ledges at the sandstone), photographed from nine fixed
// views with the head lamp on underground; then the dug ground's looks: material blend slots
// on the chunk meshes, wall dressing on the dug ground, turf lips along the rims, and no
// dressing left floating once its wall is dug back.

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvDepth.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvGeoMaterial.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestChecks.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestProbes.h"
#include "Zorvane/Test/ZorvAutoTestQueries.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include <algorithm>
#include <cmath>

namespace
{
// Carves a set of holes into a site once, takes nine pictures of them, then measures what covers
// the cut faces. The step number drives it and the function is entered again on each tick, so the
// ground heights and the ledge level are kept in one static record between calls. Step 0 must fill
// that record before Carve runs, because Carve, the nine views of steps 1 to 9 and the last cut in
// step 10 all take their coordinates from it.
struct FLookbookRun
{
    FVector Shaft{1200.0, -3600.0, 0.0};
    FVector Hole{1500.0, 3200.0, 0.0};
    float LedgeDepthM = 0.f;
    float LedgeZ = 0.f;
};

FLookbookRun& Run()
{
    static FLookbookRun State;
    return State;
}

// Indexed by view number minus one, so only views 1 to 5 may come with an empty name; view 0 and
// views 6 to 8 must bring their own.
const char* const ShaftViewNames[] = {"01_shaft_1m", "02_shaft_4m", "03_shaft_10m", "04_shaft_20m", "05_shaft_35m"};

/// The middle of the sandstone band below the ground, 3 to 30 m; 9 m without sandstone.
float SandstoneDepthM(const AZorvSiteTerrain& Site, const UZorvContentRegistry* Registry)
{
    float Previous = 0.f;
    for (const FZorvStratum& Stratum : Site.Config.Strata)
    {
        const UZorvGeoMaterial* Material = Registry ? Registry->GeoMaterialAt(Stratum.PaletteIndex) : nullptr;
        if (Material && Material->MaterialId == FName("Sandstone"))
        {
            // The limits keep the ledges inside the shaft: at 3 m their roof is 40 cm below the
            // ground, and at 30 m the lowest step ends at 32.25 m, above the shaft floor at 37.5
            // m.
            return std::clamp((Previous + Stratum.BottomDepthM) / 2.f, 3.f, 30.f);
        }
        // A stratum gives only its bottom, so its top is the bottom of the one before, which needs
        // Strata to run downwards. Bottoms at 6 m and 14 m put the middle at 10 m.
        Previous = Stratum.BottomDepthM;
    }
    return 9.f;
}

double Carve(AZorvTerrainActor* Terrain)
{
    const FLookbookRun& S = Run();
    const double G1 = S.Shaft.Z;
    const double G2 = S.Hole.Z;
    const FVector& Sh = S.Shaft;
    const FVector& H = S.Hole;
    double Litres = ZorvAutoTest::CarveBox(Terrain, FVector(H.X + 80, H.Y + 60, G2 + 40), FVector(H.X - 80, H.Y - 60, G2 - 130), 5);
    // Nineteen slices of 200 cm, the first starting 50 cm above the ground, so the last ends 3750
    // cm below it.
    for (int32 K = 0; K <= 18; ++K)
    {
        const double T = G1 + 50.0 - 200.0 * K;
        Litres += ZorvAutoTest::CarveBox(Terrain, FVector(Sh.X + 125, Sh.Y + 125, T), FVector(Sh.X - 125, Sh.Y - 125, T - 200.0), 4);
    }
    // Starts 25 cm inside the shaft, whose wall is at +125, so that the two join without a skin of
    // ground between them.
    Litres += ZorvAutoTest::CarveBox(Terrain, FVector(Sh.X + 925, Sh.Y + 100, G1 - 980), FVector(Sh.X + 100, Sh.Y - 100, G1 - 1200), 4);
    // The boxes share one roof, and each goes 45 cm deeper but 35 cm less far into the wall than
    // the last: 175 cm at K = 0, 35 cm at K = 4. That difference leaves the steps standing.
    for (int32 K = 0; K <= 4; ++K)
    {
        const double T = S.LedgeZ - 45.0 * K;
        const double W = (5 - K) * 35.0;
        Litres += ZorvAutoTest::CarveBox(Terrain, FVector(Sh.X + 110, Sh.Y - 100, S.LedgeZ + 260), FVector(Sh.X - 110, Sh.Y - 125 - W, T - 45.0), 3);
    }
    return Litres;
}
} // namespace

namespace ZorvScenarios
{
void Lookbook(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter* Pawn = C.Character;
    AZorvSiteTerrain* Site = Cast<AZorvSiteTerrain>(C.Terrain);
    FLookbookRun& S = Run();
    if (Runner.Step == 0)
    {
        if (!Runner.After(4.0f) || !Site || !Site->VoxelWorld || !C.GameState)
        {
            return;
        }
        C.GameState->bRelaxed = true;
        Site->bRockfallsEnabled = false;
        ZorvAutoTest::ShowViewModelAndHud(nullptr, C.Controller, false);
        ZorvAutoTest::SetGravityScale(Pawn, 0.f);
        // Both heights are read before Carve, while the ground is still whole; afterwards a probe
        // here would look down the hole.
        S.Shaft.Z = ZorvAutoTest::LookGroundZ(C.World, Pawn, FVector(S.Shaft.X, S.Shaft.Y, 0.0));
        S.Hole.Z = ZorvAutoTest::LookGroundZ(C.World, Pawn, FVector(S.Hole.X, S.Hole.Y, 0.0));
        S.LedgeDepthM = SandstoneDepthM(*Site, C.Registry);
        S.LedgeZ = float(S.Shaft.Z) - S.LedgeDepthM * 100.f;
        const double Litres = Carve(C.Terrain);
        // The shaft alone is 2.5 x 2.5 x 37.5 m, about 234,000 L, and the other cuts are far too
        // small to reach the limit without it.
        Runner.Check(Litres > 200000.0, Str::Printf("lookbook carved %.0f L (hole, 37 m shaft, tunnel, ledges at %.1f m)", Litres, S.LedgeDepthM));
        Runner.NextStep();
        return;
    }
    if (Runner.Step >= 1 && Runner.Step <= 9)
    {
        const int32 Index = Runner.Step - 1;
        const TArray<FZorvLookBookView> Views = ZorvAutoTest::LookBookViews(S.Hole, S.Shaft, S.LedgeZ);
        const FZorvLookBookView& View = Views[Index];
        if (C.bFirstTickOfStep)
        {
            const FVector CameraAt = Pawn->Camera ? Pawn->Camera->GetComponentLocation() : Pawn->GetActorLocation();
            // Moves the pawn by the camera's error, so the camera and not the pawn's origin lands
            // on the view point. With the pawn at Z 100, its camera at 160 and a view at 300, the
            // pawn goes to 240.
            ZorvAutoTest::PlacePawn(Pawn, Pawn->GetActorLocation() + (View.Camera - CameraAt));
            Pawn->ServerSetLamp_Implementation(Index != 0);
        }
        AZorvAutoTest::LookAt(Pawn, View.Target);
        if (Runner.AtTime(4.0f))
        {
            UE_LOG(LogZorvane, Display, "AUTOTEST lookbook view %d at depth %.1f m", Index, ZorvDepth::GetActorDepthBelowSurfaceM(Pawn));
            Runner.Shot(View.Name.empty() ? FString(ShaftViewNames[Index - 1]) : View.Name);
        }
        if (Runner.After(4.5f))
        {
            Runner.NextStep();
        }
        return;
    }
    if (Runner.Step != 10 || !Site)
    {
        return;
    }
    if (C.bFirstTickOfStep)
    {
        const TArray<FIntVector> Chunks = C.Terrain->GetChunkComponentCoords();
        int32 WithLook = 0;
        for (const FIntVector& Chunk : Chunks)
        {
            uint8 Look[4] = {0, 0, 0, 0};
            C.Terrain->GetChunkLook(Chunk, Look);
            // One non-zero slot of the four is enough, so {0, 0, 3, 0} counts as one chunk.
            WithLook += (Look[0] | Look[1] | Look[2] | Look[3]) != 0 ? 1 : 0;
        }
        const ZorvAutoTest::FZorvDressingCount Dressing = ZorvAutoTest::CountDressing(Site);
        const FVector& Sh = S.Shaft;
        // Cuts the +Y wall back from 125 to 155 cm, a side that neither the tunnel nor the ledges
        // touch. It comes after the first count, which must see the dressing as it was.
        ZorvAutoTest::CarveBox(C.Terrain, FVector(Sh.X + 110, Sh.Y + 155, Sh.Z - 90), FVector(Sh.X - 110, Sh.Y + 120, Sh.Z - 220), 4);
        const int32 All = int32(Chunks.size());
        Runner.Check(WithLook > All / 2, Str::Printf("chunks carry material blend slots (%d of %d components)", WithLook, All));
        Runner.Check(Dressing.Instances > 100, Str::Printf("wall dressing scattered on the dug ground: %d instances in %d components", Dressing.Instances, Dressing.Components));
        Runner.Check(Dressing.TurfLips >= 5, Str::Printf("turf lips along the rims: %d", Dressing.TurfLips));
    }
    if (Runner.After(1.0f))
    {
        // Counted afresh, a second after the cut; the earlier count still holds the wall that is
        // gone.
        const ZorvAutoTest::FZorvDressingCount Dressing = ZorvAutoTest::CountDressing(Site);
        int32 Floating = 0;
        for (const FVector& P : Dressing.InstancePositions)
        {
            const FIntVector V = ZorvAutoTest::NearestVoxel(C.Terrain->GetActorTransform().InverseTransformPosition(P));
            int8 Density = 0;
            uint8 Material = 0;
            Site->VoxelWorld->GetVoxel(V.X, V.Y, V.Z, Density, Material);
            // Air has negative density here, and the margin of 40 lets pieces sitting right at the
            // surface pass.
            Floating += Density < -40 ? 1 : 0;
        }
        const int32 All = int32(Dressing.InstancePositions.size());
        // Without the first condition, a site with no dressing at all would pass.
        Runner.Check(All > 0 && Floating == 0, Str::Printf("no dressing left floating after digging its wall back (%d of %d in open air)", Floating, All));
        Runner.Finish();
    }
}
} // namespace ZorvScenarios
