/*
 * Films one catalog item on a slowly turning pivot into a texture that the page can draw.
 * SpawnStage creates the actor, BeginPlay makes the texture, and ShowTool loads a tool's mesh,
 * centres it and sets camera and lights to suit its size. Tick then turns the item and captures
 * only while there is an item and ShowUntil lies ahead of the world's time, so a caller has to
 * keep moving ShowUntil forward.
 */
#include "Zorvane/HUD/ZorvCatalogPreview.h"

#include "Engine/Render/Components/PointLightComponent.h"
#include "Engine/Render/Components/SceneCaptureComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/RenderMesh.h"
#include "Engine/Render/RenderTexture.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/HUD/ZorvCatalogRules.h"
#include "Zorvane/UI/ZorvPalette.h"
#include "Zorvane/ZorvLog.h"

#include <cmath>

ZCLASS_IMPL(AZorvCatalogPreview)

AZorvCatalogPreview::AZorvCatalogPreview()
{
    // Tick is what switches the capture on and off, so the stage films nothing without this.
    PrimaryActorTick.bCanEverTick = true;
    USceneComponent* Root = CreateDefaultSubobject<USceneComponent>("Root");
    SetRootComponent(Root);
    // Only the mesh hangs from the pivot. Camera and lights hang from the root, so turning the
    // pivot turns the item under fixed light.
    Pivot = CreateDefaultSubobject<USceneComponent>("Pivot");
    Pivot->SetupAttachment(Root);
    Mesh = CreateDefaultSubobject<UStaticMeshComponent>("Mesh");
    Mesh->SetupAttachment(Pivot.Get());
    Mesh->bCastShadow = false;
    Capture = CreateDefaultSubobject<USceneCaptureComponent>("Capture");
    Capture->SetupAttachment(Root);
    Capture->FOVAngle = 30.0f;
    Capture->ClearColor = ZorvPalette::Night;
    Key = CreateDefaultSubobject<UPointLightComponent>("Key");
    Key->SetupAttachment(Root);
    Fill = CreateDefaultSubobject<UPointLightComponent>("Fill");
    Fill->SetupAttachment(Root);
    Rim = CreateDefaultSubobject<UPointLightComponent>("Rim");
    Rim->SetupAttachment(Root);
}

void AZorvCatalogPreview::BeginPlay()
{
    AActor::BeginPlay();
    Target = FRenderTexture::CreateRenderTarget(512, 512);
    // The capture and Target share one texture, which does not exist before this point.
    Capture->TextureTarget = Target;
}

AZorvCatalogPreview* AZorvCatalogPreview::SpawnStage(UWorld* World)
{
    if (!World)
    {
        return nullptr;
    }
    FActorSpawnParameters Params;
    // Keeps a collision at the spawn point from being a reason to refuse the stage.
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    AZorvCatalogPreview* Stage = World->SpawnActor<AZorvCatalogPreview>(nullptr, FVector(0, 0, StageZ), FRotator::ZeroRotator, Params);
    if (!Stage)
    {
        // Not worth stopping the game over: the page shows each item's icon instead.
        UE_LOG(LogZorvane, Warning, "Catalog: the preview stage could not be spawned; showing icons");
    }
    return Stage;
}

void AZorvCatalogPreview::PlacePreviewLight(UPointLightComponent& Light, const FVector& Direction, float L, float K)
{
    const double N = Direction.Size();
    // Direction can have any length. A zero direction puts the light at the origin instead of
    // dividing by zero.
    Light.SetRelativeLocation(N > 0 ? Direction * (double(L) / N) : FVector(0, 0, 0));
    Light.SetAttenuationRadius(4 * L);
    // Strength grows with the square of the distance, so lights moved back for a larger item do
    // not leave it darker. With K = 9, L = 100 gives 0.405 and L = 200 gives 1.62.
    Light.SetIntensity(LightUnitScale * K * (L / 100) * (L / 100));
}

bool AZorvCatalogPreview::ShowTool(const UZorvToolDef* Tool)
{
    // Repeated calls with the same tool keep the mesh and the current angle, so the page may call
    // this on every draw. Null skips the shortcut and clears the stage below.
    if (Tool && Tool == PreviewTool.Get())
    {
        return bHasItem;
    }
    // The weak pointer needs a non-const type; nothing is changed through it here.
    PreviewTool = const_cast<UZorvToolDef*>(Tool);
    UStaticMesh* Held = Tool && !Tool->HeldMesh.IsNull() ? Tool->HeldMesh.LoadSynchronous() : nullptr;
    // A mesh without render data or sections counts as no item, and the previous mesh is then
    // taken off the stage.
    bHasItem = Held && Held->GetRenderMesh() && !Held->GetRenderMesh()->Sections.empty();
    Mesh->SetStaticMesh(bHasItem ? Held : nullptr);
    if (!bHasItem)
    {
        return false;
    }
    FRenderVec3 Min, Max;
    Held->GetRenderMesh()->GetLocalBounds(Min, Max);
    const FVector Origin((Min.X + Max.X) / 2.0, (Min.Y + Max.Y) / 2.0, (Min.Z + Max.Z) / 2.0);
    const FVector Half((Max.X - Min.X) / 2.0, (Max.Y - Min.Y) / 2.0, (Max.Z - Min.Z) / 2.0);
    // Half the box's diagonal, the radius of a sphere that holds the item at every angle. Half
    // sizes of 20, 15 and 0 give 25.
    const float S = float(Half.Size());
    // Puts the box's centre on the pivot. Otherwise an item modelled away from its origin would
    // swing round in a circle.
    Mesh->SetRelativeLocation(-Origin);
    const float L = ZorvCatalog::PreviewDistance(S, Capture->FOVAngle);
    // The factors are the cosine and sine of 20 degrees, so the camera sits L away, and the pitch
    // of -20 aims it back at the pivot.
    Capture->SetRelativeLocationAndRotation(FVector(-0.9396926 * L, 0, 0.34202015 * L), FRotator(-20, 0, 0));
    PlacePreviewLight(*Key, FVector(-0.7, -0.8, 0.9), L, 9);
    PlacePreviewLight(*Fill, FVector(-0.8, 0.9, 0.1), L, 3.5f);
    PlacePreviewLight(*Rim, FVector(0.9, 0.3, 0.7), L, 6);
    SpinYaw = 35;
    return true;
}

void AZorvCatalogPreview::Tick(float DeltaSeconds)
{
    AActor::Tick(DeltaSeconds);
    const UWorld* World = GetWorld();
    const bool bShow = bHasItem && World && ShowUntil > World->GetTimeSeconds();
    // Written on every tick, also when false, since that is what stops the filming.
    Capture->bCaptureEveryFrame = bShow;
    if (bShow)
    {
        // The wrap keeps the angle small: 350 plus half a second at 28 degrees gives 364, which
        // becomes 4. While hidden the angle stands still.
        SpinYaw = std::fmod(SpinYaw + SpinDegreesPerSecond * DeltaSeconds, 360.0f);
        Pivot->SetRelativeRotation(FRotator(0, SpinYaw, 0));
    }
}
