/*
 * Builds the scenery round the site and keeps its two ambient sounds in step with the listener.
 * Build takes the terrain's transform, makes the land shape, turns it into the ring and river
 * meshes, then places pines, ground scenery and the power line on that shape. One random stream
 * runs through the pines and most of the scenery, so the order of the placing calls decides where
 * things stand. BeginPlay makes the sounds where there can be a listener, and Tick steers them
 * once Build has made the land.
 */
#include "Zorvane/World/ZorvBackdrop.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Audio/AudioComponent.h"
#include "Engine/Audio/SoundAttenuation.h"
#include "Engine/Core/Math/Math.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Engine/Object/Class.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/ProceduralMeshComponent.h"
#include "ZorvTerrain/Public/ZorvGroundQueries.h"
#include "Zorvane/World/ZorvBackdropScatter.h"
#include "Zorvane/World/ZorvSiteTerrain.h"

ZCLASS_IMPL(AZorvBackdrop)

AZorvBackdrop::AZorvBackdrop()
{
    Mesh = CreateDefaultSubobject<UProceduralMeshComponent>("Land");
    Mesh->SetCollisionProfileName(FName("BlockAll"));
    SetRootComponent(Mesh.Get());
    Water = CreateDefaultSubobject<UProceduralMeshComponent>("Water");
    Water->SetupAttachment(Mesh.Get());
    // The water is for the eye alone: bodies pass through it and meet the land mesh, which blocks
    // everything.
    Water->SetCollisionProfileName(FName("NoCollision"));
    Water->SetCastShadow(false);
    PrimaryActorTick.bCanEverTick = true;
    // Tick does no more than steer the two sounds, so four updates a second are enough.
    SetActorTickInterval(0.25f);
}

float AZorvBackdrop::ForestVolumeAt(float LocalZ)
{
    // At LocalZ -450 the fade is (450 - 150) / 600 = 0.5, so the volume is 0.175. Above -150 the
    // clamp holds it at 0.35, and from -750 down the floor of 0.001 takes over.
    return std::max((1.f - FMath::Clamp((-LocalZ - 150.f) / 600.f, 0.f, 1.f)) * 0.35f, 0.001f);
}

void AZorvBackdrop::BeginPlay()
{
    Super::BeginPlay();
    // A dedicated server has no one listening. Both audio pointers stay null there, which Tick
    // allows for.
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
        // Full volume within 400 cm of the source, then a fall-off over the next 4500 cm, so the
        // river fades out about 4900 cm away.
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
        // This sound gets no attenuation settings: its loudness comes from Tick alone. The
        // starting value equals the highest that ForestVolumeAt returns, so a listener at site
        // level hears no jump on the first tick.
        Audio->SetVolumeMultiplier(0.35f);
        Audio->SetupAttachment(GetRootComponent());
        Audio->RegisterComponent();
        Audio->Play();
        ForestAudio = Audio;
    }
}

void AZorvBackdrop::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    UWorld* World = GetWorld();
    APlayerController* Controller = World ? World->GetFirstPlayerController() : nullptr;
    // Land is null until Build has run, and the river's course can't be found without it.
    if (!Controller || !Land)
    {
        return;
    }
    FVector Eye;
    FRotator View;
    Controller->GetPlayerViewPoint(Eye, View);
    const FTransform& Frame = GetActorTransform();
    // The land shape works in the backdrop's own frame, so the eye is brought into it here and the
    // sound's position is turned back into world space below.
    const FVector Local = Frame.InverseTransformPosition(Eye);
    if (UAudioComponent* River = RiverAudio.Get())
    {
        // Heard from the point of its centre line level with the listener.
        const float Y = float(Local.Y);
        // The source slides along the river with the listener's Y, 30 cm above the water level, so
        // the river is heard from its nearest stretch rather than from one fixed spot.
        River->SetWorldLocation(Frame.TransformPosition(FVector(Land->RiverCenterX(Y), Y, Settings.WaterZ + 30.f)));
    }
    if (UAudioComponent* Forest = ForestAudio.Get())
    {
        Forest->SetVolumeMultiplier(ForestVolumeAt(float(Local.Z)));
    }
}

void AZorvBackdrop::Build(const AZorvSiteTerrain* Terrain)
{
    if (!Terrain)
    {
        return;
    }
    if (const USceneComponent* Root = Terrain->GetRootComponent())
    {
        // Taking the terrain's transform makes the site's local coordinates and the backdrop's the
        // same, so the bounds and heights below need no conversion.
        SetActorTransform(Root->GetComponentTransform());
    }
    const FZorvTerrainConfig& Config = Terrain->Config;
    // Site bounds are counted in voxels of 25 cm: a SiteMaxVoxel.X of 256 gives 6400 cm.
    const float MinX = float(Config.SiteMinVoxel.X) * 25.f, MaxX = float(Config.SiteMaxVoxel.X) * 25.f;
    const float MinY = float(Config.SiteMinVoxel.Y) * 25.f, MaxY = float(Config.SiteMaxVoxel.Y) * 25.f;
    SiteMaxXCm = MaxX;
    // Everything below reads this shape, so it comes before any mesh or placement. The sampler is
    // made from the site's own configuration, which lets the land take its heights from the same
    // ground as the site. Building again replaces the earlier shape.
    Land = std::make_unique<FZorvBackdropLand>(Settings, MinX, MaxX, MinY, MaxY, ZorvGroundQueries::MakeColumnSurfaceSampler(Config));

    const FZorvBackdropMesh Ring = Land->BuildLandRing();
    // The last argument asks for collision: the ring can be stood on, while the water section
    // further down is made without it.
    Mesh->CreateMeshSection(0, Ring.Vertices, Ring.Triangles, Ring.Normals, Ring.UV0, Ring.Colors, {}, true);
    if (UMaterialInterface* Material = Terrain->TerrainMaterial.Get())
    {
        Mesh->SetMaterial(0, Material);
    }
    const FZorvBackdropMesh River = Land->BuildWater();
    // One default tangent for each water vertex, so the array's length matches the vertices.
    TArray<FProcMeshTangent> Tangents(River.Vertices.size());
    Water->CreateMeshSection(0, River.Vertices, River.Triangles, River.Normals, River.UV0, River.Colors, Tangents, false);
    FAssetRegistry& Registry = FAssetRegistry::Get();
    UMaterialInterface* WaterMaterial = Cast<UMaterialInterface>(Registry.LoadObjectByPath("/Game/Zorvane/Terrain/M_River.M_River"));
    // M_Water stands in when M_River does not load. If neither does, no material is set on the
    // water.
    if (!WaterMaterial)
    {
        WaterMaterial = Cast<UMaterialInterface>(Registry.LoadObjectByPath("/Game/Zorvane/Terrain/M_Water.M_Water"));
    }
    if (WaterMaterial)
    {
        Water->SetMaterial(0, WaterMaterial);
    }
    Mesh->SetCastShadow(true);

    // The forest, the grass, rocks, bushes and fence round the site, then the power line.
    SiteSeed = Config.Seed;
    // This stream goes by reference through PlacePines and then BuildScenery, each carrying on
    // where the last draw ended. Swapping the two calls, or adding a draw between them, would move
    // everything placed later.
    FRandomStream StreamA = ZorvBackdropScatter::MakeStreamA(Config.Seed);
    TArray<UInstancedStaticMeshComponent*> Pines;
    for (const char* Name : {"SM_Pine_A", "SM_Pine_B", "SM_Pine_C"})
    {
        if (UStaticMesh* Pine = Cast<UStaticMesh>(Registry.LoadObjectByPath(FString("/Game/Zorvane/Art/Foliage/") + Name + "." + Name)))
        {
            // A mesh that does not load gets no layer, and the pines are shared among those that
            // did. With no layer at all PlacePines draws nothing, so the scenery after it starts
            // from a different point in the stream.
            Pines.push_back(AddInstancedLayer(Pine, 0, 0, true));
        }
    }
    TArray<TArray<FTransform>> PineInstances(Pines.size());
    ZorvBackdropScatter::PlacePines(*Land, StreamA, PineInstances);
    for (size_t I = 0; I < Pines.size(); ++I)
    {
        Pines[I]->AddInstances(PineInstances[I], false);
    }
    BuildScenery(StreamA);
    if (UStaticMesh* PoleMesh = Cast<UStaticMesh>(Registry.LoadObjectByPath("/Game/Zorvane/Art/Props/SM_PowerPole.SM_PowerPole")))
    {
        UInstancedStaticMeshComponent* Poles = AddInstancedLayer(PoleMesh, 0, 0, true);
        UStaticMesh* Cylinder = Cast<UStaticMesh>(Registry.LoadObjectByPath("/Engine/BasicShapes/Cylinder.Cylinder"));
        TArray<FTransform> PoleInstances, CableInstances;
        // The power line takes no random stream, so it can't disturb the other placements. Without
        // the cylinder mesh the poles still stand, but no cables are worked out.
        ZorvBackdropScatter::PlacePowerLine(*Land, Cylinder != nullptr, PoleInstances, CableInstances);
        Poles->AddInstances(PoleInstances, false);
        if (Cylinder)
        {
            UInstancedStaticMeshComponent* Cables = AddInstancedLayer(Cylinder, 0, 40000, false);
            if (UMaterialInterface* Rubber = Cast<UMaterialInterface>(Registry.LoadObjectByPath("/Game/Zorvane/Art/PropMaterials/MI_Rubber.MI_Rubber")))
            {
                Cables->SetMaterial(0, Rubber);
            }
            Cables->AddInstances(CableInstances, false);
        }
    }
}

void AZorvBackdrop::BuildScenery(FRandomStream& StreamA)
{
    FAssetRegistry& Registry = FAssetRegistry::Get();
    auto Load = [&Registry](const char* Folder, const char* Name) {
        return Cast<UStaticMesh>(Registry.LoadObjectByPath(FString("/Game/Zorvane/Art/") + Folder + "/" + Name + "." + Name));
    };
    // Skips meshes that fail to load, so the result may be shorter than Names, and an index into
    // it is a layer's place among the loaded ones, not in the name list.
    auto Layers = [&](const char* Folder, std::initializer_list<const char*> Names, int32 CullStart, int32 CullEnd, bool bShadows) {
        TArray<UInstancedStaticMeshComponent*> Made;
        for (const char* Name : Names)
        {
            if (UStaticMesh* LayerMesh = Load(Folder, Name))
            {
                Made.push_back(AddInstancedLayer(LayerMesh, CullStart, CullEnd, bShadows));
            }
        }
        return Made;
    };
    auto Fill = [](const TArray<UInstancedStaticMeshComponent*>& Made, const TArray<TArray<FTransform>>& Instances) {
        // Bounded by both lengths, so a layer without a matching list simply gets no instances.
        for (size_t I = 0; I < Made.size() && I < Instances.size(); ++I)
        {
            Made[I]->AddInstances(Instances[I], false);
        }
    };
    const FZorvBackdropLand& L = *Land;
    auto Scatter = [&](const TArray<UInstancedStaticMeshComponent*>& Made, int32 Attempts,
                       bool (*Propose)(const FZorvBackdropLand&, FRandomStream&, FVector2D&, float&), float Sink, bool bTilt) {
        TArray<TArray<FTransform>> Instances(Made.size());
        // Propose is a plain function that needs the land; the lambda binds the land to it and
        // leaves the stream, point and scale to the scatterer. StreamA is the caller's own stream,
        // so each Scatter call moves it on for the next.
        ZorvBackdropScatter::ScatterInstances(
            L, StreamA, Attempts, [&L, Propose](FRandomStream& Stream, FVector2D& Point, float& Scale) { return Propose(L, Stream, Point, Scale); }, Sink,
            bTilt, Instances);
        Fill(Made, Instances);
    };

    // Grass: only with all three clumps, on its own stream.
    const TArray<UInstancedStaticMeshComponent*> Grass = Layers("Foliage", {"SM_GrassClump_A", "SM_GrassClump_C", "SM_GrassClump_B"}, 3200, 5200, false);
    if (Grass.size() == 3)
    {
        // Because the grass draws from StreamB, leaving it out for want of a clump mesh does not
        // shift the boulders and what follows them.
        FRandomStream StreamB = ZorvBackdropScatter::MakeStreamB(SiteSeed);
        TArray<TArray<FTransform>> Instances(3);
        ZorvBackdropScatter::PlaceGrass(L, StreamB, Instances);
        Fill(Grass, Instances);
    }
    // These calls share StreamA and must keep their order. Changing the attempts or the rule of
    // one also moves the kinds scattered after it.
    Scatter(Layers("Nature", {"SM_Boulder_A", "SM_Boulder_B", "SM_Boulder_C"}, 0, 90000, true), 900, &ZorvBackdropScatter::ProposeBoulder, 0.f, true);
    Scatter(Layers("Nature", {"SM_CliffChunk_A"}, 0, 0, true), 70, &ZorvBackdropScatter::ProposeCliffChunk, 40.f, false);
    Scatter(Layers("Foliage", {"SM_Bush_A", "SM_Bush_B"}, 0, 60000, true), 1400, &ZorvBackdropScatter::ProposeBush, 5.f, false);

    // Each stone gives a dry layer and a wet one.
    UMaterialInterface* Wet = Cast<UMaterialInterface>(Registry.LoadObjectByPath("/Game/Zorvane/Terrain/M_NatureRockWet.M_NatureRockWet"));
    TArray<UInstancedStaticMeshComponent*> Dry, WetStones;
    for (const char* Name : {"SM_Stone_A", "SM_Stone_B"})
    {
        if (UStaticMesh* Stone = Load("Nature", Name))
        {
            Dry.push_back(AddInstancedLayer(Stone, 0, 25000, false));
            WetStones.push_back(AddInstancedLayer(Stone, 0, 25000, false));
            if (Wet)
            {
                // Set on the layer, not on the mesh, so the dry layer of the same stone keeps its
                // look. Without the wet material both layers look alike.
                WetStones.back()->SetMaterial(0, Wet);
            }
        }
    }
    // Edge and bed stones go into the same wet layers: the second call adds to what the first one
    // placed. The dry layers take the bank stones alone.
    Scatter(WetStones, 1500, &ZorvBackdropScatter::ProposeEdgeStone, 4.f, true);
    Scatter(WetStones, 220, &ZorvBackdropScatter::ProposeBedStone, 6.f, true);
    Scatter(Dry, 900, &ZorvBackdropScatter::ProposeBankStone, 3.f, true);

    // The segment mesh decides whether there is a fence: without it the posts are left out too. If
    // only the post mesh is absent, the segments still stand.
    if (UStaticMesh* Segment = Load("Props", "SM_FenceSegment"))
    {
        UInstancedStaticMeshComponent* Segments = AddInstancedLayer(Segment, 0, 60000, true);
        UStaticMesh* Post = Load("Props", "SM_FencePost");
        TArray<FTransform> SegmentInstances, PostInstances;
        ZorvBackdropScatter::PlaceFence(L, SegmentInstances, PostInstances);
        Segments->AddInstances(SegmentInstances, false);
        if (Post)
        {
            AddInstancedLayer(Post, 0, 60000, true)->AddInstances(PostInstances, false);
        }
    }
}

UInstancedStaticMeshComponent* AZorvBackdrop::AddInstancedLayer(UStaticMesh* LayerMesh, int32 CullStart, int32 CullEnd, bool bShadows)
{
    (void)CullStart;
    // The name comes from the number of layers so far, Layer0, Layer1 and so on. It stays unique
    // as long as every new layer is appended to Extra and none is taken out.
    UInstancedStaticMeshComponent* Layer = NewObject<UInstancedStaticMeshComponent>(this, FName("Layer" + std::to_string(Extra.size())));
    Layer->SetStaticMesh(LayerMesh);
    Layer->SetCollisionProfileName(FName("NoCollision"));
    Layer->SetCanEverAffectNavigation(false);
    Layer->SetCastShadow(bShadows);
    // A CullEnd of 0, as for the pines and poles, sets no distance limit.
    Layer->CachedMaxDrawDistance = float(CullEnd);
    Layer->SetupAttachment(GetRootComponent());
    // Registered after mesh, collision, shadow and attachment are set, so the layer enters the
    // world complete.
    Layer->RegisterComponent();
    Extra.push_back(Layer);
    return Layer;
}

namespace ZorvBackdrop
{
void Build(AZorvBackdrop* Backdrop, const AZorvSiteTerrain& Terrain)
{
    if (Backdrop)
    {
        Backdrop->Build(&Terrain);
    }
}
} // namespace ZorvBackdrop
