#pragma once
// AZorvAttractDirector: the small working dig site behind the front end. The menu game mode
// spawns it; it waits (the view held black) until the menu level's site terrain has its ground,
// then builds the scene in one go with the real machines: four stepped pits that dig themselves
// bite by bite, a shaft lit by four lamps, work lights, a generator, six conveyors fed with
// material, a mining bot, a storage bin, three collector bots, a delivery drone, spoil piles, an
// excavator and a loaded dumper. It films the site with its own camera, cutting between six
// shots (ZorvAttract), and darkens the sky and fog as the camera goes down the shaft. On the
// Locker page the camera frames the look figure instead.
//
// The menu world is quiet: the machines' sounds go through the effects subsystem, which keeps
// them silent there. The director runs on the menu's own machine only (it does not replicate).
// Game thread only.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/RandomStream.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/Render/RenderScene.h"
#include "Engine/World/Actor.h"
#include "Zorvane/FrontEnd/ZorvAttract.h"
#include "ZorvTerrain/Public/ZorvOpResult.h"

class AZorvAttractCamera;
class AZorvConveyor;
class AZorvGenerator;
class AZorvPlaceable;
class AZorvVehicle;
class UPointLightComponent;
class UZorvResourceDef;

class AZorvAttractDirector : public AActor
{
    ZCLASS(AZorvAttractDirector, AActor, Zorvane)
public:
    AZorvAttractDirector();

    /// The shot clock stands still (the menu self-tests hold a shot).
    bool bFreezeShots = false;
    /// The menu shows its title or the idle screensaver: the horizon shot stays in the cycle.
    bool bTitleMode = true;

    // --- What the site did ---
    int32 BitesDug = 0;
    float LitresDug = 0.f;
    int32 CollectorBots = 0;
    int32 Drones = 0;
    int32 BeltCount = 0;
    int32 Miners = 0;
    /// Litres the first belt took.
    float FedLitres = 0.f;

    /// The head zoom of the Locker page's look editor (0 whole figure, 1 head), handed in by the
    /// menu every frame while the page is open.
    float PreviewZoom = 0.f;
    float PreviewZoomShown = 0.f;

    // --- Lighting of the view (the viewport's scene) ---
    bool bLightingFound = false;
    float BaseSkyIntensity = 1.f;
    float BaseFogDensity = 0.001f;
    bool bBaseFogEnabled = false;
    float LastBlend = -1.f;
    bool bDeepExposure = false;
    /// The level air as it was before the first blend, put back when the menu goes.
    FRenderSky SavedSky;
    FRenderFog SavedFog;
    TOptional<FPostProcessSettings> SavedLevelPost;

    // --- The scene ---
    /// Ground height at the shaft (its rim).
    float ShaftTopZ = 0.f;
    TObjectPtr<AZorvAttractCamera> Camera;
    TArray<TObjectPtr<AZorvConveyor>> Belts;
    TObjectPtr<AZorvGenerator> Generator;
    TArray<TObjectPtr<UZorvResourceDef>> BeltMaterials;
    TArray<TObjectPtr<UPointLightComponent>> ShaftLamps;
    /// The actor the current shot follows.
    TWeakObjectPtr<AActor> ShotSubject;
    /// The look figure the Locker page shows; none: the shot cycle runs.
    TWeakObjectPtr<AActor> PreviewTarget;
    FVector SubjectPoint = FVector(0.0, 0.0, 0.0);
    FVector ShotDirection = FVector(0.0, 1.0, 0.0);
    FVector PitPoint = FVector(0.0, 0.0, 0.0);

    // --- Start and shots ---
    bool bBuilt = false;
    /// The scene stands (or never will): the title clock may run.
    bool bReady = false;
    float BuildWaitTime = 0.f;
    int32 ShotIndex = 0;
    float ShotTime = 0.f;
    /// A fade to black before a cut runs.
    bool bFading = false;
    int32 ShotsShown = 0;

    // --- Digging, feeding and fuel ---
    /// Every bite of the four pits in digging order.
    TArray<FVector> ExcavationSteps;
    /// The next bite to dig.
    int32 StepIndex = 0;
    float StepTimer = 0.f;
    float FeedTimer = 0.f;
    float RefuelTimer = 0.f;
    int32 FeedCount = 0;
    /// Times the pits were backfilled.
    int32 Backfills = 0;
    /// The bots' headings and where the spoil lands.
    FRandomStream Random = FRandomStream(20261227);

    void BeginPlay() override;
    void EndPlay(EEndPlayReason Reason) override;
    void Tick(float DeltaSeconds) override;

    /// Builds the scene once the ground stands; nothing without the site terrain or the content
    /// registry (bBuilt stays false then).
    void BuildSite();
    /// Digs one bite of the plan; with spoil its material lands on the heap beside the pits.
    void CutBite(int32 Bite, bool bWithSpoil);
    /// Starts a shot: its clock from 0 and its subject picked.
    void StartShot(int32 Shot);
    /// Cuts to a shot at once, with a fade in from black or without any fade (the self-tests).
    void JumpToShot(int32 Shot, bool bWithFade);
    /// The view's lighting for a blend from 0 (surface) to 1 (deep in the shaft).
    void ApplyLighting(float Blend);
    /// The bite the pits are at.
    FVector CurrentBite() const;
    /// The digging, the belt feed and the generator's fuel of one frame.
    void UpdateSite(float DeltaSeconds);
    /// The shot cycle (or the Locker close-up) of one frame.
    void UpdateCamera(float DeltaSeconds);
    void SetPreviewTarget(AActor* Figure) { PreviewTarget = Figure; }

    /// A kit of the catalogue placed on the attract ground at (x, y) with its yaw.
    AZorvPlaceable* SpawnKit(FName ToolId, const FVector& Point, float YawDeg);
    /// A vehicle of Class made from the kit ToolId, 60 cm over the ground at (x, y).
    AZorvVehicle* SpawnVehicle(UClass* Class, FName ToolId, const FVector& Point, float YawDeg);

    /// The director of the world; null when it has none.
    static AZorvAttractDirector* Find(const UWorld* World);

private:
    /// Applies a terrain edit at a world point through the terrain's authority.
    void CutAt(const FVector& WorldPoint, const FVector& HalfExtents, float Power, uint8 Tier, uint8 ToolClass, uint8 NoiseCm, bool bAdd,
               FZorvOpResult* OutResult);
    void PlaceCamera(const ZorvAttract::FZorvShotCamera& Shot);
    void BackfillPits();
};
