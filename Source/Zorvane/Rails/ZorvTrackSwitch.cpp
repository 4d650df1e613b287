/*
 * Runs a two-way lever whose whole state is bDiverging; the lean, the disc and the lamp colours
 * are derived from it. Throw flips it on the server and replication carries it to clients, where
 * OnRep_Lever recolours the lamps. UpdatePlacement finds the junction, works out on which side the
 * branch leaves and sets the parts down there, while Tick retries a failed placement and swings
 * the lever towards its goal. LeverSign ties these together: placement sets it, and Tick needs it
 * to mirror the lean and to turn the disc.
 */
#include "Zorvane/Rails/ZorvTrackSwitch.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/Math/Rotator.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"
#include "Zorvane/Rails/ZorvRails.h"
#include "Zorvane/Rails/ZorvSplineSegment.h"
#include "Zorvane/Rails/ZorvSplines.h"
#include "Zorvane/Rails/ZorvTrackJunction.h"

#include <algorithm>
#include <cstdlib>

#define LOCTEXT_NAMESPACE "ZorvTrack"

ZCLASS_IMPL(AZorvTrackSwitch)

const FLinearColor AZorvTrackSwitch::MainColour(0.06f, 0.5f, 0.12f, 1.f);
const FLinearColor AZorvTrackSwitch::BranchColour(0.9f, 0.45f, 0.03f, 1.f);

namespace
{
UStaticMesh* BasicShape(const char* Path) { return Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath(Path)); }

/// Aimed at and read, never in anyone's way: query only, blocking aim traces alone.
void AimOnly(UStaticMeshComponent* Part) { Part->SetCollisionProfileName(FName("UI")); }

// Gives the part a material instance of its own, so that recolouring one switch leaves the others
// alone. Without an instance the part keeps the material it had and the result is null, which
// OnRep_Lever skips.
UMaterialInstanceDynamic* Paint(UStaticMeshComponent* Part, UObject* Outer, const FLinearColor& Colour, float Metallic, float Roughness)
{
    UMaterialInterface* Steel = Cast<UMaterialInterface>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Art/PropMaterials/MI_SteelDark.MI_SteelDark"));
    UMaterialInstanceDynamic* Made = UMaterialInstanceDynamic::Create(Steel, Outer);
    if (!Made)
    {
        return nullptr;
    }
    Made->SetVectorParameterValue(FName("BaseColor"), Colour);
    // The renderer tints by "Color": the lamps must read as their colour on every machine.
    Made->SetVectorParameterValue(FName("Color"), Colour);
    Made->SetScalarParameterValue(FName("Metallic"), Metallic);
    Made->SetScalarParameterValue(FName("Roughness"), Roughness);
    Part->SetMaterial(0, Made);
    return Made;
}
} // namespace

AZorvTrackSwitch::AZorvTrackSwitch()
{
    PrimaryActorTick.bCanEverTick = true;
    BoxSizeCm = FVector(120.0, 120.0, 80.0);
    Mesh->SetCollisionProfileName(FName("NoCollision"));
    Mesh->SetMobility(EComponentMobility::Movable);
    if (UBoxComponent* Box = Body.Get())
    {
        Box->SetCollisionProfileName(FName("NoCollision"));
    }
    // The stand is the one part here that blocks movement. The basic shapes are 100 cm across with
    // their origin in the middle, so this cube is 60 cm tall, the arm 190 cm long with its centre
    // at 95, and the knob sits on the arm's tip at 190. Arm and knob hang on Pivot, so turning
    // Pivot swings both about the arm's foot.
    Stand = CreateDefaultSubobject<UStaticMeshComponent>("Stand");
    Stand->SetupAttachment(Mesh.Get());
    Stand->SetCollisionProfileName(FName("BlockAll"));
    Stand->SetStaticMesh(BasicShape("/Engine/BasicShapes/Cube.Cube"));
    Stand->SetRelativeScale3D(FVector(0.9, 0.7, 0.6));
    Pivot = CreateDefaultSubobject<USceneComponent>("Pivot");
    Pivot->SetupAttachment(Mesh.Get());
    Arm = CreateDefaultSubobject<UStaticMeshComponent>("Arm");
    Arm->SetupAttachment(Pivot.Get());
    Arm->SetStaticMesh(BasicShape("/Engine/BasicShapes/Cylinder.Cylinder"));
    Arm->SetRelativeLocation(FVector(0.0, 0.0, 95.0));
    Arm->SetRelativeScale3D(FVector(0.09, 0.09, 1.9));
    AimOnly(Arm.Get());
    Knob = CreateDefaultSubobject<UStaticMeshComponent>("Knob");
    Knob->SetupAttachment(Pivot.Get());
    Knob->SetStaticMesh(BasicShape("/Engine/BasicShapes/Sphere.Sphere"));
    Knob->SetRelativeLocation(FVector(0.0, 0.0, 190.0));
    Knob->SetRelativeScale3D(FVector(0.34));
    AimOnly(Knob.Get());
    Target = CreateDefaultSubobject<UStaticMeshComponent>("Target");
    Target->SetupAttachment(Mesh.Get());
    Target->SetStaticMesh(BasicShape("/Engine/BasicShapes/Cylinder.Cylinder"));
    Target->SetRelativeScale3D(FVector(0.9, 0.9, 0.05));
    AimOnly(Target.Get());
}

void AZorvTrackSwitch::DeclareProperties(TPropertyBuilder<AZorvTrackSwitch>& P) { ZPROP(P, bDiverging).RepNotify(&AZorvTrackSwitch::OnRep_Lever); }

// Searches afresh from the switch's own location on each call, so GetSelectedLink answers for the
// rails as they are now.
bool AZorvTrackSwitch::FindRail(FZorvTrackJunction& OutJunction) const { return ZorvRails::FindJunction(GetWorld(), GetActorLocation(), OutJunction); }

FZorvLineLink AZorvTrackSwitch::GetSelectedLink() const
{
    FZorvTrackJunction Junction;
    if (!FindRail(Junction))
    {
        return FZorvLineLink();
    }
    return bDiverging ? Junction.Branch : Junction.Main;
}

void AZorvTrackSwitch::Throw(AActor* Instigator)
{
    (void)Instigator;
    if (!HasAuthority())
    {
        return;
    }
    bDiverging = !bDiverging;
    ++ThrowCount;
    ForceNetUpdate();
    // A host with a screen runs the notify itself to recolour its lamps. The sound inside
    // OnRep_Lever is for clients only, so playing it here does not double it. The lever is not
    // moved here; Tick swings it.
    if (GetNetMode() != NM_DedicatedServer)
    {
        OnRep_Lever();
        if (UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this))
        {
            FX->PlaySfx(EZorvSfx::Drop, GetActorLocation(), 0.4f);
        }
    }
}

void AZorvTrackSwitch::UpdatePlacement()
{
    FZorvTrackJunction Junction;
    if (!FindRail(Junction))
    {
        RecheckTimer = 1.f;
        return;
    }
    // A negative timer ends the retries in Tick.
    RecheckTimer = -1.f;
    const FTransform Frame = GetActorTransform();
    const FVector BranchWay = Junction.Branch.Segment->GetInwardDirection(Junction.Branch.bAtEnd);
    // The branch's direction is turned into the switch's own axes, where the sign of Y tells the
    // side. A branch leaving towards +Y gives LeverSign 1 and Side -150, which puts the stand on
    // the other side, clear of the branch.
    LeverSign = Frame.GetRotation().UnrotateVector(BranchWay).Y >= 0.0 ? 1.f : -1.f;
    const double Side = -150.0 * LeverSign;
    float Ground = 0.f;
    const FVector StandPoint = Frame.TransformPosition(FVector(-130.0, Side, 0.0));
    // Height of the ground under the stand relative to the switch; when the trace finds none, the
    // stand is set level with the switch.
    const double H = ZorvSplines::TraceGround(GetWorld(), StandPoint, 150.f, 200.f, Ground) ? double(Ground) - GetActorLocation().Z : 0.0;
    const bool bArtStand = Stand->GetStaticMesh() && Stand->GetStaticMesh() == AZorvPlaceable::LoadPropMesh("SM_TrackSwitch_Stand");
    Stand->SetRelativeLocation(FVector(-130.0, Side, H + (bArtStand ? 0.0 : 30.0)));
    Pivot->SetRelativeLocation(FVector(-130.0, Side, H + 60.0));
    Target->SetRelativeLocation(FVector(-82.0, Side + 18.0 * LeverSign, H + 150.0));
    // Sets the angle outright, so a switch that has just been placed shows its position at once
    // instead of swinging there.
    LeverAngle = (bDiverging ? LeverThrowDeg : -LeverThrowDeg) * LeverSign;
    OnRep_Lever();
}

void AZorvTrackSwitch::OnRep_Lever()
{
    const FLinearColor& Lamp = bDiverging ? BranchColour : MainColour;
    for (UMaterialInstanceDynamic* Light : {KnobMID.Get(), TargetMID.Get()})
    {
        if (Light)
        {
            Light->SetVectorParameterValue(FName("BaseColor"), Lamp);
            Light->SetVectorParameterValue(FName("Color"), Lamp);
            Light->SetVectorParameterValue(FName("EmissiveColor"), Lamp);
            Light->SetScalarParameterValue(FName("EmissiveStrength"), 0.35f);
        }
    }
    // A notify that arrives before play has begun for this actor only sets the lamps, so a switch
    // does not sound for the state it starts with.
    if (GetNetMode() == NM_Client && HasActorBegunPlay())
    {
        if (UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this))
        {
            FX->PlaySfx(EZorvSfx::Drop, GetActorLocation(), 0.4f);
        }
    }
}

FText AZorvTrackSwitch::GetPromptText(IZorvWorker* Viewer) const
{
    (void)Viewer;
    const FText Way = bDiverging ? LOCTEXT("Branch", "BRANCH (amber)") : LOCTEXT("Main", "MAIN LINE (green)");
    return FText::Format(LOCTEXT("Switch", "Switch lever - set for the {0}  [E] throw it"), Way);
}

void AZorvTrackSwitch::Interact(IZorvWorker* Worker)
{
    // The lever is thrown by whoever stands there: nothing of the worker counts.
    (void)Worker;
    Throw(nullptr);
}

bool AZorvTrackSwitch::CanPickUp(AZorvCharacter* By) const
{
    (void)By;
    return false;
}

void AZorvTrackSwitch::OnRep_Source()
{
    UStaticMesh* StandArt = AZorvPlaceable::LoadPropMesh("SM_TrackSwitch_Stand");
    UStaticMesh* LeverArt = AZorvPlaceable::LoadPropMesh("SM_TrackSwitch_Lever");
    UStaticMesh* KnobArt = AZorvPlaceable::LoadPropMesh("SM_TrackSwitch_Knob");
    UStaticMesh* TargetArt = AZorvPlaceable::LoadPropMesh("SM_TrackSwitch_Target");
    // The prop meshes are used all together or not at all, since they need other scales and
    // offsets than the basic shapes. Scale goes back to 1 and the arm and knob offsets to zero,
    // undoing what the constructor set for the shapes.
    if (StandArt && LeverArt && KnobArt && TargetArt)
    {
        Stand->SetStaticMesh(StandArt);
        Arm->SetStaticMesh(LeverArt);
        Knob->SetStaticMesh(KnobArt);
        Target->SetStaticMesh(TargetArt);
        for (UStaticMeshComponent* Part : {Stand.Get(), Arm.Get(), Knob.Get(), Target.Get()})
        {
            Part->SetRelativeScale3D(FVector::OneVector);
        }
        Arm->SetRelativeLocation(FVector::ZeroVector);
        Knob->SetRelativeLocation(FVector::ZeroVector);
        KnobMID = Paint(Knob.Get(), this, MainColour, 0.f, 0.45f);
        TargetMID = Paint(Target.Get(), this, MainColour, 0.f, 0.55f);
        // Must follow the mesh change, because the stand's height offset depends on which mesh it
        // carries.
        UpdatePlacement();
        return;
    }
    Paint(Stand.Get(), this, FLinearColor(0.035f, 0.035f, 0.04f, 1.f), 0.6f, 0.7f);
    Paint(Arm.Get(), this, FLinearColor(0.22f, 0.21f, 0.2f, 1.f), 0.9f, 0.4f);
    KnobMID = Paint(Knob.Get(), this, MainColour, 0.f, 0.5f);
    TargetMID = Paint(Target.Get(), this, MainColour, 0.f, 0.6f);
    OnRep_Lever();
}

FString AZorvTrackSwitch::CaptureSettings() const { return Str::Printf("sw=%d", bDiverging ? 1 : 0); }

void AZorvTrackSwitch::ApplySettings(const TMap<FString, FString>& Settings)
{
    if (const auto Found = Settings.find(FString("sw")); Found != Settings.end())
    {
        // Any number but 0 means the branch, and text that is no number reads as 0, the main line.
        // Without the key the lever stays as it is.
        bDiverging = std::strtol(Found->second.c_str(), nullptr, 10) != 0;
    }
    UpdatePlacement();
    ForceNetUpdate();
}

void AZorvTrackSwitch::BeginPlay()
{
    AZorvPlaceable::BeginPlay();
    LeverAngle = bDiverging ? LeverThrowDeg : -LeverThrowDeg;
    UpdatePlacement();
}

void AZorvTrackSwitch::Tick(float DeltaSeconds)
{
    AZorvPlaceable::Tick(DeltaSeconds);
    if (RecheckTimer > 0.f)
    {
        RecheckTimer -= DeltaSeconds;
        if (RecheckTimer <= 0.f)
        {
            UpdatePlacement();
        }
    }
    const float Goal = (bDiverging ? LeverThrowDeg : -LeverThrowDeg) * LeverSign;
    const float Gap = Goal - LeverAngle;
    // Within 0.0001 degrees the angle is set to the goal exactly.
    if (Gap * Gap < 1e-8f)
    {
        LeverAngle = Goal;
    }
    else
    {
        // The clamp keeps a long frame from overshooting. A full throw covers 64 degrees, which
        // takes about 0.58 seconds at 110 degrees a second.
        const float Step = LeverSpeedDegPerSec * DeltaSeconds;
        LeverAngle += std::clamp(Gap, -Step, Step);
    }
    Pivot->SetRelativeRotation(FRotator(0.0, 0.0, double(LeverAngle)));
    // Multiplying by LeverSign undoes the mirroring, so the share of the throw runs from 0 at the
    // main line to 1 at the branch on either side. At -32 degrees with LeverSign 1 it is 0,
    // upright it is 0.5 and the disc is turned by 45 degrees.
    const double Turn = std::clamp((double(LeverSign) * LeverAngle + LeverThrowDeg) / (2.0 * LeverThrowDeg), 0.0, 1.0);
    Target->SetRelativeRotation(FRotator(90.0, 90.0 * Turn, 0.0));
}

#undef LOCTEXT_NAMESPACE
