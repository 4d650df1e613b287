/*
 * Turns the state of a processor into light, sparks and a stacked tray. One heat value, GlowLevel,
 * is eased in TickVisuals and scales the lamp and the mouth material together, so the two brighten
 * and fade as one. OnRep_Source dresses the parts from the mesh names, positions and colours held
 * in fields, so a subclass has to set those before it runs. It ends in RefreshOutputVisual, which
 * lays the tray anew from OutputAmount and compares the count with LastTrayCount to decide on a
 * clink.
 */
#include "Zorvane/Processing/ZorvFurnace.h"

#include "Engine/Object/Class.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/PointLightComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/RenderMesh.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"
#include "Zorvane/Processing/ZorvPartsBin.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

ZCLASS_IMPL(AZorvFurnace)

namespace
{
// Moves Value towards Target by at most Rise upwards or Fall downwards and never past it. A gap
// under 0.0001 (its square under 1e-8) snaps to Target.
float Approach(float Value, float Target, float Rise, float Fall)
{
    if ((Value - Target) * (Value - Target) < 1e-8f)
    {
        return Target;
    }
    return Target > Value ? std::min(Target, Value + Rise) : std::max(Target, Value - Fall);
}
} // namespace

AZorvFurnace::AZorvFurnace()
{
    GlowLight = CreateDefaultSubobject<UPointLightComponent>("GlowLight");
    GlowLight->SetupAttachment(Mesh.Get());
    GlowLight->SetIntensityUnits(ELightUnits::Lumens);
    GlowLight->SetIntensity(0.f);
    GlowLight->SetAttenuationRadius(650.f);
    GlowLight->SetVisibility(false);
    MouthGlow = CreateDefaultSubobject<UStaticMeshComponent>("MouthGlow");
    MouthGlow->SetupAttachment(Mesh.Get());
    MouthGlow->SetCollisionProfileName(FName("NoCollision"));
    MouthGlow->SetCastShadow(false);
    MouthGlow->SetVisibility(false);
    Tray = CreateDefaultSubobject<UInstancedStaticMeshComponent>("Tray");
    Tray->SetupAttachment(Mesh.Get());
    Tray->SetCollisionProfileName(FName("NoCollision"));
}

void AZorvFurnace::BeginPlay()
{
    AZorvProcessor::BeginPlay();
    if (HasAuthority())
    {
        // BeginPlay runs on clients too, so the check leaves the delivery to the server.
        AZorvPartsBin::DeliverIfMissing(GetWorld());
    }
}

void AZorvFurnace::OnRep_Source()
{
    AZorvProcessor::OnRep_Source();
    // Without real art the mouth has no mesh; TickVisuals then skips it and the light alone shows
    // the fire.
    MouthGlow->SetStaticMesh(ShowsRealArt() ? LoadPropMesh(MouthMeshName) : nullptr);
    MouthGlow->SetRelativeLocation(MouthLocation);
    if (!MouthMID)
    {
        // One loaded parent material serves all furnaces. The pointer is weak, so it does not keep
        // the material alive, and a later furnace loads it again if it has gone.
        static TWeakObjectPtr<UMaterialInterface> FindMaterial;
        if (!FindMaterial.IsValid())
        {
            FindMaterial = Cast<UMaterialInterface>(FSoftObjectPath(UZorvResourceDef::FindMaterialPath).TryLoad());
        }
        if (UMaterialInterface* Parent = FindMaterial.Get())
        {
            MouthMID = UMaterialInstanceDynamic::Create(Parent, this);
            MouthMID->SetVectorParameterValue("Color", GlowColour);
            MouthMID->SetScalarParameterValue("Roughness", 0.6f);
        }
    }
    if (MouthMID)
    {
        // At least one pass, so slot 0 gets the material even when the component counts no
        // materials.
        for (int32 I = 0; I < std::max(1, MouthGlow->GetNumMaterials()); ++I)
        {
            MouthGlow->SetMaterial(I, MouthMID.Get());
        }
    }
    GlowLight->SetRelativeLocation(MouthLocation + FVector(45.0, 0.0, 10.0));
    GlowLight->SetLightColor(GlowColour);
    UStaticMesh* Item = LoadPropMesh(TrayMeshName);
    Tray->SetStaticMesh(Item ? Item : DefaultCubeMesh());
    Tray->SetRelativeLocation(TrayLocation);
    // Comes after the tray mesh is set, because the stacking height is measured from that mesh.
    RefreshOutputVisual();
}

void AZorvFurnace::TickVisuals(float DeltaSeconds)
{
    AZorvProcessor::TickVisuals(DeltaSeconds);
    const bool bRunning = State == EZorvMachineState::Running;
    // Heating from 0 to 1 takes 2 seconds, cooling about 3. This stands before the dedicated
    // server's return, so GlowLevel advances there as well.
    GlowLevel = Approach(GlowLevel, bRunning ? 1.f : 0.f, 0.5f * DeltaSeconds, 0.33f * DeltaSeconds);
    const UWorld* World = GetWorld();
    if (!World || World->GetNetMode() == NM_DedicatedServer)
    {
        return;
    }
    FlickerPhase += DeltaSeconds;
    // The product of the sines stays between -1 and 1, so the flicker stays between 0.72 and 1.
    // The two speeds differ enough that the pattern repeats after about 63 seconds.
    const float Flicker = 0.86f + 0.14f * std::sin(7.3f * FlickerPhase + 1.f) * std::sin(13.f * FlickerPhase);
    const bool bLit = GlowLevel > 0.01f;
    GlowLight->SetVisibility(bLit);
    GlowLight->SetIntensity(LightLumens * GlowLevel * Flicker);
    if (MouthGlow->GetStaticMesh())
    {
        MouthGlow->SetVisibility(bLit);
        if (MouthMID)
        {
            MouthMID->SetScalarParameterValue("Glow", GlowEmissive * GlowLevel * Flicker);
            // The renderer's own name for the same glow, scaled down from the strength to its
            // linear range, so the mouth brightens and dims with the fire.
            MouthMID->SetVectorParameterValue("Emissive", GlowColour * (GlowEmissive * GlowLevel * Flicker / 160.f));
        }
    }
    if (!bRunning)
    {
        return;
    }
    // The timer starts at 0, so the first running frame throws sparks at once; after that the
    // pause is 0.5 to 1.2 seconds. It stands still while the machine does.
    SparkTimer -= DeltaSeconds;
    if (SparkTimer <= 0.f)
    {
        SparkTimer = 0.5f + 0.7f * float(std::rand()) / float(RAND_MAX);
        if (UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this))
        {
            FX->SpawnDebris(GetActorTransform().TransformPosition(MouthLocation + FVector(20.0, 0.0, 0.0)), GetActorForwardVector(), GlowColour * 1.5f, 3,
                            160.f, 0.35f);
        }
    }
}

void AZorvFurnace::RefreshOutputVisual()
{
    if (!Tray)
    {
        return;
    }
    Tray->ClearInstances();
    const bool bCounted = OutputResource && OutputResource->Form == EZorvResourceForm::Discrete;
    // The small addition keeps rounding from hiding a finished item: an amount of 2.99995 shows 3,
    // not 2. Resources that are not discrete show an empty tray.
    const int32 Shown = bCounted ? int32(std::floor(double(OutputAmount) + 0.0001)) : 0;
    const UWorld* World = GetWorld();
    // LastTrayCount starts at -1, so the first fill of a tray is silent. A rise within 0.3 seconds
    // of the last clink is silent too, and is not made up for later, since the count below is
    // stored either way.
    if (LastTrayCount >= 0 && Shown > LastTrayCount && World && World->GetNetMode() != NM_DedicatedServer && HasActorBegunPlay() &&
        World->GetTimeSeconds() > LastClinkTime + 0.3)
    {
        LastClinkTime = World->GetTimeSeconds();
        if (UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this))
        {
            FX->PlaySfx(EZorvSfx::Clink, Tray->GetComponentLocation(), 0.8f);
        }
    }
    LastTrayCount = Shown;
    const int32 N = std::min(Shown, TrayMax);
    const UStaticMesh* Item = Tray->GetStaticMesh();
    const bool bCube = !Item || Item == DefaultCubeMesh();
    double H = 5.0;
    if (!bCube && Item->GetRenderMesh())
    {
        FRenderVec3 Min, Max;
        Item->GetRenderMesh()->GetLocalBounds(Min, Max);
        // A layer is as high as the mesh plus a gap of 0.3 cm, and at least 2 cm, so flat meshes
        // still stack visibly.
        H = std::max(double(Max.Z - Min.Z) + 0.3, 2.0);
    }
    const FVector Scale = bCube ? FVector(0.15, 0.065, 0.045) : FVector::OneVector;
    const int32 PerLayer = std::max(1, TrayRows * TrayColumns);
    TArray<FTransform> Items;
    for (int32 I = 0; I < N; ++I)
    {
        const int32 Layer = I / PerLayer;
        const int32 K = I % PerLayer;
        const int32 P = Layer % 2;
        // Odd layers are shifted by 2.5 and 1.5 cm and turned the other way. With the default
        // tray, item 13 falls in layer 1 with K = 5, so row 1 and column 1: X = 16 + 2.5 = 18.5, Y
        // = -0.5 * 8 + 1.5 = -2.5, Z = H.
        const FVector At((K / TrayColumns) * TraySpacingX + 2.5 * P, (K % TrayColumns - (TrayColumns - 1) / 2.0) * TraySpacingY + 1.5 * P, Layer * H);
        Items.push_back(FTransform(FRotator(0.0, 3.0 * P - 1.5, 0.0), At, Scale));
    }
    Tray->AddInstances(Items, false);
    if (OutputResource)
    {
        OutputResource->ApplyFindMaterial(Tray.Get());
    }
}

int32 AZorvFurnace::GetTrayCount() const
{
    // Counts the items drawn, which stop at TrayMax, not the stored amount.
    return Tray ? Tray->GetInstanceCount() : 0;
}
