/*
 * Surrounds the site with land, a river and instanced scenery, and plays the river and forest
 * sounds. Build prepares the land's shape and the empty layers on the game thread, then hands the
 * heavy work to a worker that returns a plan. Tick or FinishBuild moves the finished plan into the
 * components, after which the pending future is cleared. The land's shape outlives the swap
 * because Tick uses it to place the river's sound.
 */
#include "Zorvane/Site/ZorvBackdrop.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Audio/AudioComponent.h"
#include "Engine/Audio/SoundAttenuation.h"
#include "Engine/Core/Math/Math.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Engine/Object/Class.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/ProceduralMeshComponent.h"
#include "Engine/Render/RenderSettings.h"
#include "ZorvTerrain/Public/ZorvGroundQueries.h"
#include "Zorvane/Site/ZorvBackdropPlan.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "Zorvane/ZorvLog.h"

ZCLASS_IMPL(AZorvBackdrop)


AZorvBackdrop::AZorvBackdrop()
{
    // The river and the scenery have no collision: a process that draws nothing keeps neither.
    bKeepsDrawnParts = !ProcessDrawsNothing();
    // The land is the root and the one part here that blocks; the water, the layers and the sounds
    // hang from it and share its frame.
    Mesh = CreateDefaultSubobject<UProceduralMeshComponent>("Land");
    Mesh->SetCollisionProfileName(FName("BlockAll"));
    // The land's collider is over a hundred thousand triangles: cooked on the workers.
    Mesh->bUseAsyncCooking = true;
    SetRootComponent(Mesh.Get());
    Water = CreateDefaultSubobject<UProceduralMeshComponent>("Water");
    Water->SetupAttachment(Mesh.Get());
    Water->SetCollisionProfileName(FName("NoCollision"));
    Water->SetCastShadow(false);
    PrimaryActorTick.bCanEverTick = true;
    SetActorTickInterval(0.25f);
}

// Fades the forest as the listener goes underground: 0.35 down to 150 cm below the local origin,
// 0.175 at 450 cm, and from about 750 cm the floor of 0.001.
float AZorvBackdrop::ForestVolumeAt(float LocalZ)
{
    return std::max((1.f - FMath::Clamp((-LocalZ - 150.f) / 600.f, 0.f, 1.f)) * 0.35f, 0.001f);
}

void AZorvBackdrop::BeginPlay()
{
    Super::BeginPlay();
    // A dedicated server gets no sounds, but it still ticks and so still receives the land's
    // collider.
    if (GetNetMode() == NM_DedicatedServer)
    {
        return;
    }
    FAssetRegistry& Registry = FAssetRegistry::Get();
    if (USoundBase* River = Cast<USoundBase>(Registry.LoadObjectByPath("/Game/Zorvane/Audio/AMB_River.AMB_River")))
    {
        UAudioComponent* Audio = NewObject<UAudioComponent>(this, FName("RiverAudio"));
        Audio->SetSound(River);
        USoundAttenuation* Fade = NewObject<USoundAttenuation>(this, FName("RiverFade"));
        Fade->Attenuation.AttenuationShapeExtents = FVector(400.0, 0.0, 0.0);
        Fade->Attenuation.FalloffDistance = 4500.f;
        Audio->AttenuationSettings = Fade;
        Audio->SetVolumeMultiplier(0.9f);
        Audio->SetupAttachment(GetRootComponent());
        Audio->RegisterComponent();
        Audio->Play();
        RiverAudio = Audio;
    }
    if (USoundBase* Forest = Cast<USoundBase>(Registry.LoadObjectByPath("/Game/Zorvane/Audio/AMB_Forest.AMB_Forest")))
    {
        UAudioComponent* Audio = NewObject<UAudioComponent>(this, FName("ForestAudio"));
        Audio->SetSound(Forest);
        // This component gets no attenuation settings; Tick sets its loudness from the listener's
        // height instead. A sound that fails to load leaves its pointer empty, which Tick checks
        // for.
        Audio->SetVolumeMultiplier(0.35f);
        Audio->SetupAttachment(GetRootComponent());
        Audio->RegisterComponent();
        Audio->Play();
        ForestAudio = Audio;
    }
}

void AZorvBackdrop::EndPlay(EEndPlayReason Reason)
{
    // Waits for a worker that is still running, then drops its plan without swapping it in, so the
    // job does not outlast the actor's time in play. This can block for the rest of the build.
    if (PendingPlan.IsValid())
    {
        PendingPlan.Wait();
        PendingPlan = TFuture<FZorvBackdropPlan>();
    }
    Super::EndPlay(Reason);
}

void AZorvBackdrop::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    // Comes before the controller check, so the land arrives even where there is no local player,
    // as on a dedicated server.
    SwapInReadyPlan();
    UWorld* World = GetWorld();
    APlayerController* Controller = World ? World->GetFirstPlayerController() : nullptr;
    if (!Controller || !Land)
    {
        return;
    }
    FVector Eye;
    FRotator View;
    Controller->GetPlayerViewPoint(Eye, View);
    const FTransform& Frame = GetActorTransform();
    // The river and the forest volume are both worked out in the backdrop's own frame, so the eye
    // has to be brought into it first.
    const FVector Local = Frame.InverseTransformPosition(Eye);
    if (UAudioComponent* River = RiverAudio.Get())
    {
        // Heard from the point of its centre line level with the listener.
        const float Y = float(Local.Y);
        River->SetWorldLocation(Frame.TransformPosition(FVector(Land->RiverCenterX(Y), Y, Settings.WaterZ + 30.f)));
    }
    if (UAudioComponent* Forest = ForestAudio.Get())
    {
        Forest->SetVolumeMultiplier(ForestVolumeAt(float(Local.Z)));
    }
}

// Fills in everything the worker needs before starting it. The call returns while the land is
// still missing; a caller that needs the ground at once has to follow it with FinishBuild.
void AZorvBackdrop::Build(const AZorvSiteTerrain* Terrain)
{
    if (!Terrain)
    {
        return;
    }
    if (const USceneComponent* Root = Terrain->GetRootComponent())
    {
        // Takes over the terrain's frame, so that site bounds and local positions mean the same
        // place in both actors.
        SetActorTransform(Root->GetComponentTransform());
    }
    const FZorvTerrainConfig& Config = Terrain->Config;
    // Voxel bounds become centimetres at 25 cm a voxel: a bound of 400 voxels lies at 10000 cm, or
    // 100 m.
    const float MinX = float(Config.SiteMinVoxel.X) * 25.f, MaxX = float(Config.SiteMaxVoxel.X) * 25.f;
    const float MinY = float(Config.SiteMinVoxel.Y) * 25.f, MaxY = float(Config.SiteMaxVoxel.Y) * 25.f;
    SiteMaxXCm = MaxX;
    // Shared and const because two threads read it: the worker holds its own reference while Tick
    // and RiverCentreAt use this one.
    Land = std::make_shared<const FZorvBackdropLand>(Settings, MinX, MaxX, MinY, MaxY, ZorvGroundQueries::MakeColumnSurfaceSampler(Config));
    SiteSeed = Config.Seed;
    LandMaterial = Terrain->TerrainMaterial.Get();
    FAssetRegistry& Registry = FAssetRegistry::Get();
    WaterMaterial = Cast<UMaterialInterface>(Registry.LoadObjectByPath("/Game/Zorvane/Terrain/M_River.M_River"));
    // Falls back to the plain water material. When that is missing too the pointer stays null and
    // the river keeps its default material.
    if (!WaterMaterial)
    {
        WaterMaterial = Cast<UMaterialInterface>(Registry.LoadObjectByPath("/Game/Zorvane/Terrain/M_Water.M_Water"));
    }
    Mesh->SetCastShadow(true);
    // Has to run before the worker starts: it creates components, which is game thread work, and
    // the plan needs the layer counts it returns.
    const FZorvBackdropLayout Layout = MakeLayers();

    // The land, the river and the scenery take the workers a while; the game goes on, and the
    // backdrop's next tick after they are done swaps them in (or FinishBuild does at once).
    TSharedPtr<const FZorvBackdropLand> Shape = Land;
    const int32 Seed = SiteSeed;
    // Ticks every frame while the build runs, so a finished plan is picked up on the next frame
    // instead of up to 0.25 s later. SwapInReadyPlan sets the slower pace again.
    SetActorTickInterval(0.f);
    // The captures are copies and leave out the actor itself, so the worker never touches its
    // components or members.
    PendingPlan = Async(EAsyncExecution::TaskGraph, [Shape, Seed, Layout] {
        FZorvBackdropPlan Plan = ZorvBackdropPlan::Make(*Shape, Seed, Layout);
        ZorvBackdropPlan::CookLand(Plan);
        return Plan;
    });
}

// Creates the layers empty and returns how many of each kind exist. SwapInRiverAndScenery later
// fills them by position, so the order of names within a group decides which list of transforms a
// mesh receives.
FZorvBackdropLayout AZorvBackdrop::MakeLayers()
{
    FAssetRegistry& Registry = FAssetRegistry::Get();
    // Builds the full object path: "Foliage" and "SM_Pine_A" give
    // "/Game/Zorvane/Art/Foliage/SM_Pine_A.SM_Pine_A". The result is null when the asset is
    // missing or is not a static mesh.
    auto Load = [&Registry](const char* Folder, const char* Name) {
        return Cast<UStaticMesh>(Registry.LoadObjectByPath(FString("/Game/Zorvane/Art/") + Folder + "/" + Name + "." + Name));
    };
    // A mesh that fails to load adds no layer, so the returned array can be shorter than the list
    // of names.
    auto Group = [&](const char* Folder, std::initializer_list<const char*> Names, int32 CullStart, int32 CullEnd, bool bShadows) {
        TArray<TObjectPtr<UInstancedStaticMeshComponent>> Made;
        for (const char* Name : Names)
        {
            if (UStaticMesh* LayerMesh = Load(Folder, Name))
            {
                Made.push_back(AddInstancedLayer(LayerMesh, CullStart, CullEnd, bShadows));
            }
        }
        return Made;
    };
    // The forest, the grass, rocks, bushes and fence round the site, then the power line, in
    // this order of layers.
    Layers = FSceneryLayers();
    Layers.Pines = Group("Foliage", {"SM_Pine_A", "SM_Pine_B", "SM_Pine_C"}, 0, 0, true);
    // On the cheaper quality levels the far forest is drawn from plain spires (the renderer
    // scales the distance by the level; EPIC and HIGH draw every pine whole).
    // Likewise the boulders and bushes beyond a few tens of metres, from their big lumps alone.
    // The pines, bushes and river stones farther still take a second, plainer stand-in.
    const auto StandIns = [&](const TArray<TObjectPtr<UInstancedStaticMeshComponent>>& Made, const char* Folder,
                              std::initializer_list<const char*> Far, float FromCm, bool bDistant = false) {
        size_t I = 0;
        for (const char* Name : Far)
        {
            const UStaticMesh* StandIn = I < Made.size() ? Load(Folder, Name) : nullptr;
            if (StandIn)
            {
                (bDistant ? Made[I]->FarLodRenderMesh : Made[I]->LodRenderMesh) = StandIn->GetRenderMesh();
                (bDistant ? Made[I]->FarLodDistanceCm : Made[I]->LodDistanceCm) = FromCm;
            }
            ++I;
        }
    };
    StandIns(Layers.Pines, "Foliage", {"SM_Pine_A_Far", "SM_Pine_B_Far", "SM_Pine_C_Far"}, FarPineFromCm);
    StandIns(Layers.Pines, "Foliage", {"SM_Pine_A_Distant", "SM_Pine_B_Distant", "SM_Pine_C_Distant"}, DistantPineFromCm, true);
    // The one group with a start distance: it thins out between 3200 and 5200 cm and casts no
    // shadows. With all three meshes found, the plan's second list goes to clump C and its third
    // to clump B.
    Layers.Grass = Group("Foliage", {"SM_GrassClump_A", "SM_GrassClump_C", "SM_GrassClump_B"}, 3200, 5200, false);
    Layers.Boulders = Group("Nature", {"SM_Boulder_A", "SM_Boulder_B", "SM_Boulder_C"}, 0, 90000, true);
    StandIns(Layers.Boulders, "Nature", {"SM_Boulder_A_Far", "SM_Boulder_B_Far", "SM_Boulder_C_Far"}, FarRockFromCm);
    Layers.CliffChunks = Group("Nature", {"SM_CliffChunk_A"}, 0, 0, true);
    Layers.Bushes = Group("Foliage", {"SM_Bush_A", "SM_Bush_B"}, 0, 60000, true);
    StandIns(Layers.Bushes, "Foliage", {"SM_Bush_A_Far", "SM_Bush_B_Far"}, FarRockFromCm);
    StandIns(Layers.Bushes, "Foliage", {"SM_Bush_A_Distant", "SM_Bush_B_Distant"}, DistantBushFromCm, true);
    UMaterialInterface* Wet = Cast<UMaterialInterface>(Registry.LoadObjectByPath("/Game/Zorvane/Terrain/M_NatureRockWet.M_NatureRockWet"));
    for (const char* Name : {"SM_Stone_A", "SM_Stone_B"})
    {
        if (UStaticMesh* Stone = Load("Nature", Name))
        {
            // Each stone mesh gets two layers, since a material applies to a whole layer. Both are
            // added together, which keeps the dry and wet arrays the same length.
            Layers.DryStones.push_back(AddInstancedLayer(Stone, 0, 25000, false));
            Layers.WetStones.push_back(AddInstancedLayer(Stone, 0, 25000, false));
            if (Wet)
            {
                Layers.WetStones.back()->SetMaterial(0, Wet);
            }
        }
    }
    StandIns(Layers.DryStones, "Nature", {"SM_Stone_A_Far", "SM_Stone_B_Far"}, FarStoneFromCm);
    StandIns(Layers.WetStones, "Nature", {"SM_Stone_A_Far", "SM_Stone_B_Far"}, FarStoneFromCm);
    StandIns(Layers.DryStones, "Nature", {"SM_Stone_A_Distant", "SM_Stone_B_Distant"}, DistantStoneFromCm, true);
    StandIns(Layers.WetStones, "Nature", {"SM_Stone_A_Distant", "SM_Stone_B_Distant"}, DistantStoneFromCm, true);
    // Posts are made only along with segments, and cables only along with poles. A part that is
    // missing leaves its pointer null, and the fill skips it.
    if (UStaticMesh* Segment = Load("Props", "SM_FenceSegment"))
    {
        Layers.FenceSegments = AddInstancedLayer(Segment, 0, 60000, true);
        if (UStaticMesh* Post = Load("Props", "SM_FencePost"))
        {
            Layers.FencePosts = AddInstancedLayer(Post, 0, 60000, true);
        }
    }
    if (UStaticMesh* PoleMesh = Load("Props", "SM_PowerPole"))
    {
        Layers.Poles = AddInstancedLayer(PoleMesh, 0, 0, true);
        if (UStaticMesh* Cylinder = Cast<UStaticMesh>(Registry.LoadObjectByPath("/Engine/BasicShapes/Cylinder.Cylinder")))
        {
            Layers.Cables = AddInstancedLayer(Cylinder, 0, 40000, false);
            if (UMaterialInterface* Rubber = Cast<UMaterialInterface>(Registry.LoadObjectByPath("/Game/Zorvane/Art/PropMaterials/MI_Rubber.MI_Rubber")))
            {
                Layers.Cables->SetMaterial(0, Rubber);
            }
        }
    }
    // Counts the layers that were really made, not the names asked for, so the planner is told
    // about missing meshes.
    FZorvBackdropLayout Layout;
    Layout.Pines = int32(Layers.Pines.size());
    Layout.GrassClumps = int32(Layers.Grass.size());
    Layout.Boulders = int32(Layers.Boulders.size());
    Layout.CliffChunks = int32(Layers.CliffChunks.size());
    Layout.Bushes = int32(Layers.Bushes.size());
    // Stands for the wet stones as well, whose array has the same length.
    Layout.Stones = int32(Layers.DryStones.size());
    Layout.bFence = Layers.FenceSegments != nullptr;
    Layout.bPowerLine = Layers.Poles != nullptr;
    Layout.bCables = Layers.Cables != nullptr;
    return Layout;
}

float AZorvBackdrop::RiverCentreAt(float AlongCm) const
{
    // Until Build has made a land this is a straight line that ignores AlongCm; afterwards it
    // follows the river's real course.
    return Land ? Land->RiverCenterX(AlongCm) : Settings.RiverOffsetCm + SiteMaxXCm;
}

// Stays true after the worker has finished, until the plan is swapped in and the future cleared.
// False therefore means either that the swap is done or that no build is under way.
bool AZorvBackdrop::IsBuildPending() const { return PendingPlan.IsValid(); }

// Blocks the game thread until the worker is done. After the wait the plan is ready, so the swap
// happens within this call; without a pending build nothing happens.
void AZorvBackdrop::FinishBuild()
{
    if (PendingPlan.IsValid())
    {
        PendingPlan.Wait();
        SwapInReadyPlan();
    }
}

// Tick calls this as a poll, so it returns at once while the worker is busy. Once the plan is
// ready, it is taken apart and moved into the components, which can happen only once for each
// build.
void AZorvBackdrop::SwapInReadyPlan()
{
    if (!PendingPlan.IsValid() || !PendingPlan.IsReady())
    {
        return;
    }
    const double Start = FPlatformTime::Seconds();
    // A reference into the future's own storage, not a copy: it is valid only until PendingPlan is
    // replaced below.
    FZorvBackdropPlan& Plan = PendingPlan.Get();
    const FZorvBackdropMesh& Ring = Plan.Ring;
    // The land and its collider come built: a join's or a start's first frame never waits on
    // the land's Bullet tree.
    const bool bDrawn = bKeepsDrawnParts;
    if (Plan.bLandBuilt)
    {
        if (!bDrawn)
        {
            // This local Land is the plan's mesh section and hides the member of the same name.
            // Where nothing is drawn, its normals, colours and texture coordinates are dropped to
            // save memory; the collider travels separately in LandCollision.
            FRenderMeshSection& Land = Plan.LandSection;
            Land.Normals = {};
            Land.Colors = {};
            for (TArray<FRenderVec2>& UV : Land.UV)
            {
                UV = {};
            }
        }
        Mesh->SetMeshSection(0, std::move(Plan.LandSection), true, std::move(Plan.LandCollision));
    }
    else
    {
        // Without a section built by the worker, the land is made here from the plain ring arrays,
        // and the game thread bears the cost.
        Mesh->CreateMeshSection(0, Ring.Vertices, Ring.Triangles, Ring.Normals, Ring.UV0, Ring.Colors, {}, true);
    }
    if (UMaterialInterface* Material = LandMaterial.Get())
    {
        Mesh->SetMaterial(0, Material);
    }
    // The cheaper quality levels draw the land from its coarse version, LOW from its coarsest:
    // the same surface in a fraction of the triangles away from the site.
    const auto CoarseMesh = [bDrawn](FRenderMeshSection& Section) -> TSharedPtr<FRenderMesh> {
        // Null means that there is no coarse version, either because nothing is drawn or because
        // the plan left that section empty.
        if (!bDrawn || Section.Positions.empty())
        {
            return nullptr;
        }
        auto Coarse = std::make_shared<FRenderMesh>();
        Coarse->SetSection(0, std::move(Section));
        return Coarse;
    };
    Mesh->CoarseRenderMesh = CoarseMesh(Plan.CoarseLandSection);
    Mesh->CoarsestRenderMesh = CoarseMesh(Plan.CoarsestLandSection);
    if (bDrawn)
    {
        SwapInRiverAndScenery(Plan);
    }
    UE_LOG(LogZorvane, Log, "ZorvBackdrop: %s made in %.0f ms on the workers, swapped in in %.1f ms",
           bDrawn ? "land, river and scenery" : "land (nothing is drawn here: no river or scenery)", Plan.BuildMs,
           (FPlatformTime::Seconds() - Start) * 1000.0);
    // Comes last because it destroys the plan that Plan and Ring refer to. It also makes
    // IsBuildPending false and keeps the next tick from swapping again.
    PendingPlan = TFuture<FZorvBackdropPlan>();
    SetActorTickInterval(0.25f);
}

void AZorvBackdrop::SwapInRiverAndScenery(const FZorvBackdropPlan& Plan)
{
    const FZorvBackdropMesh& River = Plan.Water;
    // One default tangent for each vertex, to match the length of the other arrays.
    TArray<FProcMeshTangent> Tangents(River.Vertices.size());
    Water->CreateMeshSection(0, River.Vertices, River.Triangles, River.Normals, River.UV0, River.Colors, Tangents, false);
    if (UMaterialInterface* Material = WaterMaterial.Get())
    {
        Water->SetMaterial(0, Material);
    }
    auto Fill = [](const TArray<TObjectPtr<UInstancedStaticMeshComponent>>& Made, const TArray<TArray<FTransform>>& Instances) {
        for (size_t I = 0; I < Made.size() && I < Instances.size(); ++I)
        {
            if (UInstancedStaticMeshComponent* Layer = Made[I].Get())
            {
                Layer->AddInstances(Instances[I], false);
            }
        }
    };
    auto FillOne = [](const TObjectPtr<UInstancedStaticMeshComponent>& Made, const TArray<FTransform>& Instances) {
        if (UInstancedStaticMeshComponent* Layer = Made.Get())
        {
            Layer->AddInstances(Instances, false);
        }
    };
    // The lists must be passed to the same groups that MakeLayers counted; a swapped pair would
    // compile and put the wrong meshes in place.
    Fill(Layers.Pines, Plan.Pines);
    Fill(Layers.Grass, Plan.Grass);
    Fill(Layers.Boulders, Plan.Boulders);
    Fill(Layers.CliffChunks, Plan.CliffChunks);
    Fill(Layers.Bushes, Plan.Bushes);
    Fill(Layers.WetStones, Plan.WetStones);
    Fill(Layers.DryStones, Plan.DryStones);
    FillOne(Layers.FenceSegments, Plan.FenceSegments);
    FillOne(Layers.FencePosts, Plan.FencePosts);
    FillOne(Layers.Poles, Plan.Poles);
    FillOne(Layers.Cables, Plan.Cables);
}

UInstancedStaticMeshComponent* AZorvBackdrop::AddInstancedLayer(UStaticMesh* LayerMesh, int32 CullStart, int32 CullEnd, bool bShadows)
{
    // Extra grows by one with each layer, so its size gives fresh names: Layer0, Layer1 and so on.
    // Removing entries from Extra could make a name come up twice.
    UInstancedStaticMeshComponent* Layer = NewObject<UInstancedStaticMeshComponent>(this, FName("Layer" + std::to_string(Extra.size())));
    Layer->SetStaticMesh(LayerMesh);
    Layer->SetCollisionProfileName(FName("NoCollision"));
    Layer->SetCanEverAffectNavigation(false);
    Layer->SetCastShadow(bShadows);
    Layer->CachedMaxDrawDistance = float(CullEnd);
    // A layer with a start distance (the grass) thins out from there to its end instead of
    // vanishing on a line, as the site's decor does. One culled from 0 (rocks, bushes, fence)
    // stops at its end distance, far out, rather than thinning all the way from the camera;
    // 0..0 never culls.
    if (CullStart > 0 && CullEnd > CullStart)
    {
        Layer->SetCullDistances(float(CullStart), float(CullEnd));
    }
    Layer->SetupAttachment(GetRootComponent());
    Layer->RegisterComponent();
    Extra.push_back(Layer);
    return Layer;
}

namespace ZorvBackdrop
{
// Takes the terrain by reference, so only the backdrop can be null here, and then nothing is
// built.
void Build(AZorvBackdrop* Backdrop, const AZorvSiteTerrain& Terrain)
{
    if (Backdrop)
    {
        Backdrop->Build(&Terrain);
    }
}
} // namespace ZorvBackdrop
