// AZorvCharacter: the item in hand as it is shown: the first-person view model and its swing
// curves, the third-person held mesh, the carried bucket's poses (carry, reach to scoop, tip to
// pour) with the clods that show how full it is, and the body's loop. Presentation only:
// nothing here changes game state; every machine runs it for the workers it shows.

#include "Zorvane/Player/ZorvCharacter.h"

#include "Engine/Core/Math/Quat.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Components/AnimMontage.h"
#include "Engine/Render/Components/AnimSequence.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/SkeletalMesh.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Blasting/ZorvBlasterComponent.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Player/ZorvBucketPose.h"

#include <algorithm>
#include <cmath>

namespace
{
// The two clod meshes alternate along the heap: even indices take the first, odd ones the second.
constexpr const char* ClodAPath = "/Game/Zorvane/Art/Dressing/SM_Clod_A.SM_Clod_A";
constexpr const char* ClodBPath = "/Game/Zorvane/Art/Dressing/SM_Clod_B.SM_Clod_B";
// SetColor writes a vector parameter named Color on dynamic instances of this material, which is
// how one asset serves every kind of load.
constexpr const char* PileMaterialPath = "/Game/Zorvane/Terrain/M_Pile.M_Pile";
constexpr const char* BucketFillPath = "/Game/Zorvane/Art/Props/SM_BucketFill.SM_BucketFill";
// Stand-ins for a held thing whose own mesh is missing, so the hand never looks empty.
constexpr const char* MissingHeldPath = "/Engine/BasicShapes/Cube.Cube";
constexpr const char* MissingChargePath = "/Engine/BasicShapes/Cylinder.Cylinder";
constexpr const char* MissingClodPath = "/Engine/BasicShapes/Sphere.Sphere";

// Gives null when nothing loads or the asset is not a static mesh. Callers test for that and go on
// to the next choice, so a missing clod B becomes clod A, and a missing clod A becomes the sphere.
UStaticMesh* LoadMeshAt(const char* Path)
{
    return Cast<UStaticMesh>(FSoftObjectPath(Path).TryLoad());
}

float Clamp01(float U)
{
    return std::clamp(U, 0.f, 1.f);
}

// Same ease curve as SmoothStep but without the clamp, so U must already lie in 0..1. The swing
// curves clamp it before they call.
float Smooth(float U)
{
    return (3.f - 2.f * U) * U * U;
}

// Eases in and out with zero slope at both ends, and holds 0 or 1 outside the range. An input of
// 0.25 gives 0.0625 * 2.5 = 0.156.
float SmoothStep(float X)
{
    const float U = Clamp01(X);
    return U * U * (3.f - 2.f * U);
}

/// Where the clods of a bucket sit, cm above its floor.
const FVector ClodSlots[AZorvCharacter::HeapClodCount] = {{0.5, -0.5, 2.5}, {7.6, 1.2, 1.0},  {-2.8, 7.2, 1.5}, {-4.6, -6.4, 1.0},
                                                         {3.6, -7.1, 2.0}, {-7.8, 0.6, 1.5}, {3.2, 6.9, 1.0},  {2.6, 2.4, 7.0},
                                                         {-3.1, 0.9, 7.5}, {0.4, -3.6, 6.5}};

// Decides which of two resting rotations RefreshViewModel gives the third-person mesh; classes not
// listed here get the short-handled one.
bool IsLongHandled(EZorvToolClass Class)
{
    return Class == EZorvToolClass::Shovel || Class == EZorvToolClass::Pickaxe || Class == EZorvToolClass::Jackhammer ||
           Class == EZorvToolClass::Rake;
}

// Reuses the dynamic instance already on slot 0 and creates one only if the slot still holds a
// plain material. Without that check every recolor would allocate another instance.
void SetColor(UStaticMeshComponent* Mesh, const FLinearColor& Color, UObject* Owner)
{
    UMaterialInstanceDynamic* Instance = Cast<UMaterialInstanceDynamic>(Mesh->GetMaterial(0));
    if (!Instance)
    {
        Instance = UMaterialInstanceDynamic::Create(Mesh->GetMaterial(0), Owner);
        Mesh->SetMaterial(0, Instance);
    }
    Instance->SetVectorParameterValue(FName("Color"), Color);
}
} // namespace

// --- Swing curves ---

void AZorvCharacter::EvaluateSwing(int32 Style, float T, FVector& OutOffset, FRotator& OutRotation)
{
    // One half sine over the whole swing, zero at both ends and 1 at T = 0.5. Only the drill and
    // the default style use it; the others build their own phases from T.
    const float A = Clamp01(T) * UE_PI;
    const float S = std::sin(A);
    float Fwd = 0.f, Right = 0.f, Up = 0.f, Pitch = 0.f, Roll = 0.f;
    switch (Style)
    {
    case 1: // Shovel: push in, then lift the load.
    {
        // 1.5384616 is 1 / 0.65, so the lift runs from T = 0.35 to 1 and peaks at 0.675. It starts
        // before the push peaks at 0.45, which makes the two motions overlap.
        const float A2 = Clamp01((T - 0.35f) * 1.5384616f) * UE_PI;
        float B = 0.f;
        float C = 0.f;
        // B is the push: a quarter sine up to 1 at T = 0.45, then a quarter cosine back to 0 at T
        // = 1. Both pieces equal 1 at the join, so a changed split time needs both factors changed
        // with it.
        if (T >= 0.45f)
        {
            B = std::cos((T - 0.45f) * 2.8559933f);
            C = std::sin(A2);
        }
        else
        {
            B = std::sin(3.4906588f * T);
            C = T >= 0.35f ? std::sin(A2) : 0.f;
        }
        Fwd = 30.f * B - 10.f * C;
        Up = 16.f * C - 6.f * B;
        Pitch = 16.f * C - 7.f * B;
        Roll = 6.f * C;
        break;
    }
    case 2: // Pickaxe: wind up, strike, recover.
    {
        float B = 0.f;
        // B is the pitch in degrees, and the pieces must meet: the wind-up reaches 28 at T = 0.3,
        // the strike falls to 28 - (228 - 152) = -48 at T = 0.55, and the recovery eases from -48
        // to 0 at T = 1.
        if (T < 0.3f)
        {
            B = 28.f * std::sin(5.2359877f * T);
        }
        else if (T < 0.55f)
        {
            const float U = Clamp01(4.f * (T - 0.3f));
            B = 28.f - (228.f - 152.f * U) * U * U;
        }
        else
        {
            const float U = Clamp01(2.2222223f * (T - 0.55f));
            B = -48.f * (1.f - Smooth(U));
        }
        // Splits the pitch into two weights from 0 to 1: C for the part below rest, D for the part
        // above. At least one is always zero, so wind-up pulls back and up while the strike drives
        // forward and down.
        const float C = std::max(-B / 48.f, 0.f);
        const float D = std::max(B / 28.f, 0.f);
        Fwd = 16.f * C - 4.f * D;
        Up = 6.f * D - 10.f * C;
        Pitch = B;
        Roll = 8.f * C;
        break;
    }
    case 5: // Drill: a push with a shudder.
    {
        // The shudder fades linearly and is gone at T = 1, while the push itself follows the half
        // sine.
        const float B = std::sin(70.f * T) * (1.f - T);
        Fwd = 12.f * S;
        Right = 0.4f * B;
        Up = 0.6f * B;
        Roll = 3.f * B;
        break;
    }
    case 6: // Jackhammer: hammering.
        // 15.707964 is five times pi, so the absolute sine gives five forward blows in one swing,
        // their height shrinking from 6 to 4.2.
        Fwd = std::fabs(std::sin(15.707964f * T)) * (6.f - 1.8f * T);
        Roll = 2.f * std::sin(37.f * T);
        break;
    case 7: // Rake: reach out, drag back, lift.
    {
        float B = 0.f;
        float C = 0.f;
        // C is the reach and must join up between phases: 0 to 24 while reaching out, 24 to -16
        // during the drag, and -16 back to 0 in the lift. B is the height, an arc in each phase.
        if (T < 0.25f)
        {
            const float U = Clamp01(4.f * T);
            B = 10.f * std::sin((3.0f * UE_PI - UE_TWO_PI * U) * U * U);
            C = U * U * (72.f - 48.f * U);
        }
        else if (T < 0.8f)
        {
            const float E = std::sin(90.f * T);
            // 1.8181818 is 1 / 0.55, the length of the drag from T = 0.25 to 0.8. The fast scrape
            // in E fades as V grows, and the head dips by up to 3 at mid-drag.
            const float V = Smooth(Clamp01(1.8181818f * (T - 0.25f)));
            B = 0.6f * E * (1.f - V) - 3.f * std::sin(UE_PI * V);
            C = 24.f - 40.f * V;
        }
        else
        {
            const float V = Smooth(Clamp01(5.f * (T - 0.8f)));
            B = 6.f * std::sin(UE_PI * V);
            C = -16.f * (1.f - V);
        }
        Fwd = C;
        Up = B;
        Pitch = 0.4f * B;
        break;
    }
    case 8: // Compactor: thump and rattle.
    {
        // The exponential makes the first thump the only one that shows: it peaks near 0.24 around
        // T = 0.1, and the second, half a swing later, is about ninety times weaker.
        const float B = std::fabs(std::sin(2.f * UE_PI * T)) * std::exp(-9.f * T);
        const float D = std::sin(160.f * T);
        Fwd = 1.5f * B;
        Right = 0.35f * D;
        Up = 0.6f * std::sin(113.f * T) - 5.f * B;
        Pitch = 1.2f * B;
        Roll = 0.5f * D;
        break;
    }
    // Serves style 0 and also style 9, the bucket's, which has no curve of its own here. At T =
    // 0.5 the item is 18 forward, 6 down and pitched by -45.
    default:
        Fwd = 18.f * S;
        Up = -6.f * S;
        Pitch = -45.f * S;
        Roll = 8.f * S;
        break;
    }
    OutOffset = FVector(Fwd, Right, Up);
    OutRotation = FRotator(Pitch, 0.f, Roll);
}

void AZorvCharacter::GetSwingOffset(float Progress, FVector& OutOffset, FRotator& OutRotation) const
{
    // Uses the style stored by the last RefreshViewModel, so that has to run whenever the item in
    // hand changes, or the old tool's curve plays on the new one.
    EvaluateSwing(ViewModelStyle, Progress, OutOffset, OutRotation);
}

// --- Held meshes ---

void AZorvCharacter::ViewModelPoseFor(const UZorvToolDef* Tool, FVector& OutOffset, FRotator& OutRotation, int32& OutStyle,
                                      float& OutScaleFactor)
{
    // Every output is set before the null test, so callers get a full pose for an empty hand, a
    // plain resource or a class the switch does not list.
    OutOffset = FVector(48, 24, -26);
    OutRotation = FRotator::ZeroRotator;
    OutStyle = 0;
    OutScaleFactor = 1.f;
    if (!Tool)
    {
        return;
    }
    switch (Tool->ToolClass)
    {
    case EZorvToolClass::Shovel: OutOffset = FVector(92, 24, -42), OutRotation = FRotator(20, -20, -22), OutStyle = 1; break;
    case EZorvToolClass::Pickaxe: OutOffset = FVector(52, 30, -36), OutRotation = FRotator(25, -10, 0), OutStyle = 2; break;
    case EZorvToolClass::Drill: OutOffset = FVector(50, 26, -30), OutRotation = FRotator(-5, -5, 0), OutStyle = 5; break;
    case EZorvToolClass::Jackhammer: OutOffset = FVector(66, 12, -24), OutRotation = FRotator(-48, -8, 0), OutStyle = 6; break;
    case EZorvToolClass::Explosive: OutOffset = FVector(45, 22, -28); break;
    case EZorvToolClass::Container:
        // Read from the same shared pose that UpdateBucketPose blends from each frame, so a
        // refresh puts the bucket where the next update expects it.
        OutOffset = FZorvBucketPose::Get().Carry.Location;
        OutRotation = FZorvBucketPose::Get().Carry.Rotation;
        OutStyle = 9;
        break;
    case EZorvToolClass::Rake: OutOffset = FVector(70, 22, -30), OutRotation = FRotator(-8, -14, 0), OutStyle = 7; break;
    // The extra 0.55 shrinks the first-person view only; RefreshViewModel leaves it out of the
    // third-person scale.
    case EZorvToolClass::Compactor: OutOffset = FVector(55, 0, -26), OutRotation = FRotator(30, 0, 0), OutStyle = 8, OutScaleFactor = 0.55f; break;
    default: break;
    }
}

float AZorvCharacter::SwingTimeFor(const UZorvToolDef* Tool)
{
    return Tool ? std::clamp(Tool->UseInterval * 0.85f, 0.16f, 0.5f) : 0.25f;
}

// Rebuilds meshes, transforms and swing settings from the active item, then lets a lit charge
// overwrite them. The order matters: the charge block has to come last. It also resets the cached
// state that UpdateBucketPose relies on.
void AZorvCharacter::RefreshViewModel()
{
    const FZorvItemInstance& Item = Inventory->GetActiveItem();
    const UZorvToolDef* Tool = Item.Tool.Get();
    UStaticMesh* Held = nullptr;
    float Scale = 1.f;
    if (Tool)
    {
        Held = Tool->HeldMesh.LoadSynchronous();
        Scale = Tool->HeldScale;
    }
    else if (const UZorvResourceDef* Resource = Item.Resource.Get())
    {
        Held = Resource->ItemMesh.LoadSynchronous();
    }
    if (!Held && !Item.IsEmpty())
    {
        Held = LoadMeshAt(MissingHeldPath);
        Scale = 0.15f;
    }
    SwingTime = SwingTimeFor(Tool);
    float ScaleFactor = 1.f;
    int32 Style = 0;
    ViewModelPoseFor(Tool, ViewModelOffset, ViewModelRotation, Style, ScaleFactor);
    ViewModelStyle = Style;
    // A kit that places something shows only its ghost in first person.
    const bool bPlaces = Tool && !Tool->PlaceableClass.IsNull();
    ViewModel->SetStaticMesh(bPlaces ? nullptr : Held);
    ViewModel->SetRelativeScale3D(FVector(Scale * ScaleFactor));
    ViewModel->SetRelativeLocationAndRotation(ViewModelOffset, ViewModelRotation);

    HeldThirdPerson->SetStaticMesh(Held);
    HeldThirdPerson->SetRelativeScale3D(FVector(Scale));
    const bool bLong = Tool && IsLongHandled(Tool->ToolClass);
    // Kept in fields because UpdateBucketPose blends away from this resting transform and later
    // puts it back.
    HeldBaseRotation = bLong ? FRotator(-4.9, 175.6, -2.4) : FRotator(84.5, 149.2, -26.3);
    HeldBaseLocation = FVector::ZeroVector;
    if (Tool && Tool->ToolClass == EZorvToolClass::Container)
    {
        // The bucket hangs from its handle.
        HeldBaseLocation = -FQuat(HeldBaseRotation).RotateVector(FVector(0, 0, 46.0 * Scale));
    }
    HeldThirdPerson->SetRelativeLocationAndRotation(HeldBaseLocation, HeldBaseRotation);
    // The resting transform was just applied, so there is no bucket pose left to undo.
    bHeldPoseActive = false;
    // No real count is -1, so the next UpdateHeapVisual for either view cannot take its early
    // exit. That is needed because the fill's visibility is changed right below, behind the
    // cache's back.
    HeapCount[0] = HeapCount[1] = -1;
    ViewModelFill->SetVisibility(Tool && Tool->ToolClass == EZorvToolClass::Container && !bPlaces);

    // A lit charge in hand replaces both.
    if (const UZorvToolDef* Charge = Blaster ? Blaster->HeldTool.Get() : nullptr)
    {
        UStaticMesh* ChargeMesh = Charge->HeldMesh.LoadSynchronous();
        ChargeMesh = ChargeMesh ? ChargeMesh : LoadMeshAt(MissingChargePath);
        ViewModelOffset = FVector(44, 20, -24);
        ViewModelRotation = FRotator(28, -62, -12);
        ViewModelStyle = 0;
        ViewModel->SetStaticMesh(ChargeMesh);
        ViewModel->SetRelativeScale3D(FVector(Charge->HeldScale));
        ViewModel->SetRelativeLocationAndRotation(ViewModelOffset, ViewModelRotation);
        // A worker who is knocked down does not see the charge in first person.
        ViewModel->SetVisibility(!Knock.bDown);
        ViewModelFill->SetVisibility(false);
        HeldThirdPerson->SetStaticMesh(ChargeMesh);
        HeldThirdPerson->SetRelativeScale3D(FVector(1.3f * Charge->HeldScale));
        // This transform is not stored as the resting one. It survives because bHeldPoseActive was
        // cleared above, so UpdateBucketPose finds nothing to restore over it.
        HeldThirdPerson->SetRelativeLocationAndRotation(FVector(8, 0, -3), FRotator(0, 90, 20));
        Blaster->ShowHeldSparks(ViewModel.Get(), HeldThirdPerson.Get(), ChargeMesh);
    }
    else if (Blaster)
    {
        Blaster->ShowHeldSparks(nullptr, nullptr, nullptr);
    }
}

// --- The bucket's clods ---

void AZorvCharacter::EnsureHeapVisuals()
{
    // The first clod marks the whole set as built. Creation waits until some bucket first has
    // something to show, and then happens once.
    if (HeapFP[0])
    {
        return;
    }
    UStaticMesh* ClodA = LoadMeshAt(ClodAPath);
    ClodA = ClodA ? ClodA : LoadMeshAt(MissingClodPath);
    UStaticMesh* ClodB = LoadMeshAt(ClodBPath);
    ClodB = ClodB ? ClodB : ClodA;
    UMaterialInterface* Pile = Cast<UMaterialInterface>(FSoftObjectPath(PileMaterialPath).TryLoad());
    UStaticMesh* Fill = Cast<UStaticMesh>(FSoftObjectPath(BucketFillPath).TryLoad());
    auto Make = [&](const char* Base, int32 I, USceneComponent* Parent, UStaticMesh* Mesh, bool bFirstPerson) {
        UStaticMeshComponent* C = NewObject<UStaticMeshComponent>(this, nullptr, FName(Str::Printf("%s%d", Base, I)));
        C->SetStaticMesh(Mesh);
        // Each clod gets its own instance, since UpdateHeapVisual gives neighbours different
        // shades.
        C->SetMaterial(0, UMaterialInstanceDynamic::Create(Pile, this));
        C->SetCollisionProfileName(FName("NoCollision"));
        // First-person pieces cast no shadow and are seen by the owner alone; third-person ones
        // cast shadows and follow the held mesh's owner visibility.
        C->SetCastShadow(!bFirstPerson);
        C->SetOnlyOwnerSee(bFirstPerson);
        C->SetOwnerNoSee(!bFirstPerson && HeldThirdPerson->bOwnerNoSee);
        C->SetCustomPrimitiveDataFloat(NearestLightCustomData, bFirstPerson ? FirstPersonNearestLightCm : 0.f);
        C->SetVisibility(false);
        // The parent has to be set before the component is registered.
        C->SetupAttachment(Parent);
        C->RegisterComponent();
        return C;
    };
    for (int32 I = 0; I < HeapClodCount; ++I)
    {
        HeapFP[I] = Make("HeapFP", I, ViewModel.Get(), I % 2 ? ClodB : ClodA, true);
        HeapTP[I] = Make("HeapTP", I, HeldThirdPerson.Get(), I % 2 ? ClodB : ClodA, false);
    }
    HeapBedTP = Make("HeapBedTP", 0, HeldThirdPerson.Get(), Fill, false);
    // The first-person bed is an existing component, so it only needs its mesh and material,
    // unlike the third-person bed created above.
    ViewModelFill->SetStaticMesh(Fill);
    ViewModelFill->SetMaterial(0, UMaterialInstanceDynamic::Create(Pile, this));
}

// Applies a heap state to one view, and only when it differs from the last one applied. Count is
// the number of clods to show, Fill the share of the bucket that sets their height.
void AZorvCharacter::UpdateHeapVisual(bool bFirstPerson, int32 Count, float Fill, const FLinearColor& Color)
{
    // Index 1 is first person and 0 third person in HeapCount, HeapFill and HeapColor alike.
    const int32 V = bFirstPerson ? 1 : 0;
    const FLinearColor& Was = HeapColor[V];
    const bool bSameColor = std::fabs(Was.R - Color.R) <= 0.002f && std::fabs(Was.G - Color.G) <= 0.002f && std::fabs(Was.B - Color.B) <= 0.002f &&
                            std::fabs(Was.A - Color.A) <= 0.002f;
    // The comparison is with the last applied values, not last frame's, so slow changes add up
    // until they pass the tolerance. Color is ignored for an empty heap, which has nothing to
    // tint.
    if (Count == HeapCount[V] && std::fabs(Fill - HeapFill[V]) <= 0.01f && (Count <= 0 || bSameColor))
    {
        return;
    }
    if (Count > 0)
    {
        EnsureHeapVisuals();
    }
    HeapCount[V] = Count;
    HeapFill[V] = Fill;
    HeapColor[V] = Color;
    // An empty heap never builds the components, so before the first load there is nothing to
    // hide.
    if (!HeapFP[0])
    {
        return;
    }
    // The heap's base height, from 2 when empty to 25 when full; half full gives 13.5. Each slot's
    // own height is added on top.
    const float H = Clamp01(Fill) * 23.f + 2.f;
    for (int32 I = 0; I < HeapClodCount; ++I)
    {
        UStaticMeshComponent* Clod = (bFirstPerson ? HeapFP[I] : HeapTP[I]).Get();
        if (!Clod)
        {
            continue;
        }
        Clod->SetVisibility(I < Count);
        if (I >= Count || !Clod->GetStaticMesh())
        {
            continue;
        }
        FRenderVec3 Min, Max;
        Clod->GetStaticMesh()->GetRenderMesh()->GetLocalBounds(Min, Max);
        const FVector Origin((Min.X + Max.X) * 0.5, (Min.Y + Max.Y) * 0.5, (Min.Z + Max.Z) * 0.5);
        // Half the diagonal of the bounds, so meshes of any size come out alike: the scaled value
        // runs from 4.816 to 5.992 over four steps. The floor keeps a mesh with empty bounds from
        // dividing by zero.
        const double Radius = std::max(1e-3, 0.5 * FVector(Max.X - Min.X, Max.Y - Min.Y, Max.Z - Min.Z).Size());
        const double Scale = (4.816 + 0.392 * (I % 4)) / Radius;
        // Turn and shade come from the index alone, so a clod looks the same at each refresh
        // instead of flickering as the load changes.
        const FRotator Turn(std::fmod(67.0 * I, 360.0), std::fmod(131.0 * I, 360.0), std::fmod(29.0 * I, 360.0));
        const FVector Slot = ClodSlots[I] + FVector(0, 0, H);
        Clod->SetRelativeScale3D(FVector(Scale));
        // Subtracting the turned and scaled center puts the middle of the bounds on the slot,
        // wherever the mesh has its pivot.
        Clod->SetRelativeLocationAndRotation(Slot - FQuat(Turn).RotateVector(Origin * Scale), Turn);
        // Uses the fractional part of 0.37 * I, so shades stay between 0.62 and 0.92. Clod 3 has
        // 1.11, fraction 0.11, and gets 0.653.
        const float Shade = 0.62f + 0.3f * (0.37f * I - std::floor(0.37f * I));
        SetColor(Clod, Color * Shade, this);
    }
    UStaticMeshComponent* Bed = bFirstPerson ? ViewModelFill.Get() : HeapBedTP.Get();
    if (Bed)
    {
        // A single clod lies on the bare floor; the bed under the heap appears from the second
        // one.
        Bed->SetVisibility(Count > 1);
        Bed->SetRelativeLocation(FVector(0, 0, H - 1.f));
        // The bed widens as it rises, from about 0.876 at height 2 to about 0.969 at height 25.
        Bed->SetRelativeScale3D(FVector(0.8754325f + 0.12456747f * Clamp01((H - 1.9f) * 0.03257329f)));
        SetColor(Bed, Color * 0.42f, this);
    }
}

// Raises or releases the body's arm. UpdateBucketPose calls it each update, so it has to cope with
// being asked for the same state again.
void AZorvCharacter::SetArmPose(bool bOn)
{
    USkeletalMeshComponent* Mesh = Body.Get();
    if (!Mesh || !Mesh->GetSkeletalMesh())
    {
        return;
    }
    const UAnimMontage* Active = ArmMontage.Get();
    const bool bActive = Active && Mesh->IsMontagePlaying(Active);
    if (!bOn)
    {
        // StopMontage names no montage, so it is called only while the arm's own one is playing;
        // otherwise it could cut off another.
        if (bActive)
        {
            Mesh->StopMontage();
        }
        ArmMontage.Reset();
        return;
    }
    const FZorvBucketPose& Pose = FZorvBucketPose::Get();
    if (!bActive)
    {
        UAnimSequence* Lift = LoadAttackAnimation(Pose.ArmAnim);
        UAnimMontage* Montage = Lift ? UAnimMontage::CreateSlotAnimationAsDynamicMontage(Lift, FName("DefaultSlot"), 0.18f, 0.3f, 1) : nullptr;
        // Without the animation the arm stays as it is and ArmMontage is left alone, so the next
        // call tries again.
        if (!Montage)
        {
            return;
        }
        Mesh->PlayMontage(Montage, 1.f);
        ArmMontage = Montage;
    }
    // The arm rises with the animation and stays raised at the pose's time.
    if (!Mesh->IsMontagePaused() && Mesh->GetMontagePosition() >= Pose.ArmTime)
    {
        Mesh->SetMontagePosition(Pose.ArmTime);
        Mesh->PauseMontage();
    }
}

// The share of the load still in the bucket during a pour: 1 up to phase 0.229, then linearly down
// to 0 at about 0.543. At phase 0.386 half is left.
float AZorvCharacter::PourShrink(float Phase)
{
    return 1.f - Clamp01((Phase - 0.22857143f) * 3.1818178f);
}

// How far the bucket is tipped: it eases to 1 by phase 0.248, holds until 0.64 and eases back to 0
// at 1. PourShrink reaches zero within the hold, so the bucket turns back only once empty. A
// negative phase means no pour.
float AZorvCharacter::PourTip(float P)
{
    if (P < 0.f)
    {
        return 0.f;
    }
    if (P < 0.24761905f)
    {
        return SmoothStep(P / 0.24761905f);
    }
    return P < 0.64f ? 1.f : 1.f - SmoothStep((P - 0.64f) / 0.36f);
}

// Runs the body's loop for any item, then the bucket's fill, reach and tip. It depends on the
// resting transform from RefreshViewModel, and keeps ReachBlend, ScoopKick and bHeldPoseActive
// from one update to the next.
void AZorvCharacter::UpdateBucketPose(float DeltaSeconds)
{
    USkeletalMeshComponent* Mesh = Body.Get();
    USkeletalMesh* Skeleton = Mesh ? Mesh->GetSkeletalMesh() : nullptr;
    const FZorvItemInstance& Item = Inventory->GetActiveItem();
    const UZorvToolDef* Tool = Item.Tool.Get();
    const bool bBucket = Tool && Tool->ToolClass == EZorvToolClass::Container && Tool->PlaceableClass.IsNull() && !Blaster->HasLitCharge();

    // The body's loop follows what the worker does: walking, carrying or standing.
    if (Skeleton && !bRagdolled)
    {
        const double Speed = GetVelocity().Size2D();
        // Walking wins over carrying, so the carry loop shows only at 30 or slower. The walk's
        // rate follows the speed: 150 plays it at half rate.
        UAnimSequence* Loop = Skeleton->FindAnimation(Speed > 30.0 ? FName("Walk") : (bBucket ? FName("Carry") : FName("Idle")));
        Mesh->SetBaseAnimation(Loop, Speed > 30.0 ? float(Speed / 300.0) : 1.f);
    }
    if (!bBucket)
    {
        // Passing back the stored color leaves it unchanged; after the first call with a count of
        // 0 these two return early.
        UpdateHeapVisual(true, 0, 0.f, HeapColor[1]);
        UpdateHeapVisual(false, 0, 0.f, HeapColor[0]);
        SetArmPose(false);
        // The next bucket then starts from the carry pose instead of halfway into a reach.
        ReachBlend = 0.f;
        // Restores only what this method moved. Doing it each time would overwrite the pose
        // RefreshViewModel gives a lit charge.
        if (bHeldPoseActive)
        {
            HeldThirdPerson->SetRelativeLocationAndRotation(HeldBaseLocation, HeldBaseRotation);
        }
        bHeldPoseActive = false;
        return;
    }
    const double T = GetNow();
    const float Dt = std::max(DeltaSeconds, 0.f);
    const float Litres = Item.Amount;
    // One clod per 12 litres, rounded, but at least one for any visible amount: 40 litres make 3,
    // and 5 litres make 1 rather than 0.
    const int32 Clods = Litres <= 0.01f ? 0 : std::max(1, int32(std::lround(Litres / 12.f)));
    const int32 CapacityClods = std::max(1, int32(std::lround(Tool->CapacityLitres / 12.f)));
    const float Phase = GetPourPhase();
    const bool bPouring = Phase >= 0.f;

    const bool bLocal = IsLocallyControlled();
    // Fullness is judged in whole clods: with room for 60 litres, 55 already round to 5 of 5 and
    // end the reach. The local player reaches while the button is held; other workers reach for
    // half a second after their last bucket swing.
    const bool bReachWanted = !bPouring && !bRagdolled && Clods < CapacityClods && (bLocal ? bPrimaryHeld : T - BucketSwungAt < 0.5);
    const float Target = bReachWanted ? 1.f : 0.f;
    // Reaching out is quicker than returning. The cap at 1 keeps a long frame from overshooting
    // the target.
    const float Rate = std::min(1.f, (bReachWanted ? 8.f : 4.5f) * Dt);
    const float Diff = Target - ReachBlend;
    // Each update covers a fraction of what is left, which alone would never arrive, so a gap
    // under 0.0001 snaps to the target.
    ReachBlend = Diff * Diff < 1e-8f ? Target : ReachBlend + Diff * Rate;
    // An override of zero or more replaces the blend for this update's pose without changing the
    // stored value.
    const float Reach = ReachBlendOverride >= 0.f ? ReachBlendOverride : ReachBlend;
    ScoopKick = std::max(0.f, ScoopKick - 5.f * Dt);

    int32 HeapClods = 0;
    float Fill = 0.f;
    FLinearColor Color(0.25f, 0.15f, 0.075f, 1.f);
    if (bPouring)
    {
        // A pour is drawn from the stored PourClods, PourFraction and PourColor, not from the
        // item's current amount, so the heap shrinks with the phase.
        const float Shrink = PourShrink(Phase);
        HeapClods = int32(std::lround(Shrink * PourClods));
        Fill = Shrink * PourFraction;
        Color = PourColor;
    }
    else
    {
        HeapClods = Clods;
        // The lower bound of 1 avoids a division by zero for a tool with no capacity.
        Fill = Clamp01(Litres / std::max(Tool->CapacityLitres, 1.f));
        if (const UZorvResourceDef* Resource = Item.Resource.Get())
        {
            Color = Resource->PileColor;
        }
    }
    // The clods on show stand for tenths of fullness, not for 12-litre units: a fill of 0.37 shows
    // 4, and 0.02 still shows 1. The unit count only decides whether there is anything to show.
    const int32 Shown = HeapClods <= 0 ? 0 : std::clamp(int32(std::lround(Fill * 10.f)), 1, 10);
    if (bLocal)
    {
        UpdateHeapVisual(true, Shown, Fill, Color);
    }
    UpdateHeapVisual(false, Shown, Fill, Color);
    // Owner visibility was copied when the clods were made, so it is copied again here to follow
    // later changes of the held mesh. Before they exist, the null entry ends the loop.
    for (int32 I = 0; I < HeapClodCount && HeapTP[I]; ++I)
    {
        HeapTP[I]->SetOwnerNoSee(HeldThirdPerson->bOwnerNoSee);
    }
    if (HeapBedTP)
    {
        HeapBedTP->SetOwnerNoSee(HeldThirdPerson->bOwnerNoSee);
    }

    const float C = bPouring ? PourTip(Phase) : 0.f;
    // The shaking starts when the bucket is three quarters tipped and is full at the end of the
    // tip.
    const float Wobble = Clamp01(4.f * C - 3.f);
    const float A = SmoothStep(C);
    const float R = SmoothStep(Reach);
    const FZorvBucketPose& Pose = FZorvBucketPose::Get();
    const auto Turned = [](const FQuat& Q, const FRotator& By) { return Q * FQuat(By); };
    if (bLocal && ViewModel->GetStaticMesh())
    {
        const FTransform Carry = Pose.Carry.ToTransform();
        const FTransform ReachPose = Pose.Reach.ToTransform();
        FVector Location = FMath::Lerp(Carry.GetLocation(), ReachPose.GetLocation(), double(R));
        FQuat Rotation = FQuat::Slerp(Carry.GetRotation(), ReachPose.GetRotation(), R);
        // All of the position shake is scaled by R, so it dies away as the bucket returns to the
        // carry pose.
        Location += FVector((std::sin(29.0 * T) * 0.35 - 1.4 * ScoopKick) * R, std::sin(23.0 * T + 1.0) * 0.45 * R,
                            std::sin(37.0 * T + 2.0) * 0.4 * R - 1.1 * ScoopKick * R);
        Rotation = Turned(Rotation, FRotator(std::sin(31.0 * T) * 0.8 + 3.0 * ScoopKick * R, 0.0, std::sin(27.0 * T) * 1.1));
        // The tip blends from wherever the reach has left the bucket, so a pour begun in mid-reach
        // does not jump.
        if (C > 0.f)
        {
            const FTransform TipPose = Pose.Tip.ToTransform();
            Location = FMath::Lerp(Location, TipPose.GetLocation(), double(A));
            Rotation = FQuat::Slerp(Rotation, TipPose.GetRotation(), A);
            Rotation = Turned(Rotation, FRotator(0.0, 0.0, std::sin(41.0 * T) * Wobble * 1.6));
        }
        // Buckets scaled above 1 are moved forward, right and down: a scale of 1.2 gives 2, 0.6
        // and -1.4. Smaller ones stay put.
        const float K = std::max(Tool->HeldScale, 1.f) - 1.f;
        Location += FVector(10.0 * K, 3.0 * K, -7.0 * K);
        ViewModel->SetRelativeLocationAndRotation(Location, Rotation.Rotator());
    }

    // The stronger of tip and reach drives both the arm and the held mesh's blend away from rest.
    const float B = std::max(A, R);
    // The local player's body is hidden from its owner here, so the arm and the third-person
    // bucket are left at rest.
    const bool bFirstPersonHere = Mesh && Mesh->bOwnerNoSee && bLocal;
    SetArmPose(!bFirstPersonHere && B > 0.05f && !bRagdolled);
    bool bPosed = false;
    if (B > 0.001f && !bRagdolled && !bFirstPersonHere && Mesh && Mesh->GetBoneIndex(FName("hand_r")) >= 0 && HeldThirdPerson->GetAttachParent())
    {
        const FTransform Hand = Mesh->GetSocketTransform(FName("hand_r"));
        const double Yaw = GetActorRotation().Yaw;
        // Built from the actor's yaw and a fixed pitch rather than the hand's rotation, so the
        // bucket hangs level however the wrist turns.
        const FQuat ReachQ(FRotator(Pose.TPReachPitch, Yaw, 0.0));
        const FQuat TipQ(FRotator(Pose.TPTipPitch, Yaw, 0.0));
        // Dividing by B gives the tip's share of the combined pose: with R = 0.5 and A = 0.25 it
        // is halfway, and once the tip leads it is 1. The floor avoids dividing by a tiny B.
        FQuat Orientation = C > 0.f ? FQuat::Slerp(ReachQ, TipQ, A / std::max(B, 0.01f)) : ReachQ;
        Orientation = Turned(Orientation, FRotator(std::sin(29.0 * T) * 0.8 * R, 0.0, std::sin(23.0 * T) * R));
        const double Hang = HeldThirdPerson->GetRelativeScale3D().X * Pose.TPHang;
        // Lowers the mesh origin along the bucket's own axis, so the handle stays at the hand
        // while it tips. The distance grows with the mesh scale.
        const FVector Point = Hand.GetLocation() + Orientation.RotateVector(FVector(0, 0, -Hang));
        const FTransform World(Orientation, Point);
        const FTransform Parent = HeldThirdPerson->GetAttachParent()->GetSocketTransform(HeldThirdPerson->GetAttachSocketName());
        // The pose was worked out in world space, but the component takes a transform relative to
        // its attach socket.
        const FTransform Relative = World.GetRelativeTransform(Parent);
        const FVector Location = FMath::Lerp(HeldBaseLocation, Relative.GetLocation(), double(B));
        const FQuat Rotation = FQuat::Slerp(FQuat(HeldBaseRotation), Relative.GetRotation(), B);
        HeldThirdPerson->SetRelativeLocationAndRotation(Location, Rotation.Rotator());
        bHeldPoseActive = true;
        bPosed = true;
    }
    // Puts the resting transform back once, on the first update that no longer poses the bucket.
    if (!bPosed && bHeldPoseActive)
    {
        HeldThirdPerson->SetRelativeLocationAndRotation(HeldBaseLocation, HeldBaseRotation);
        bHeldPoseActive = false;
    }
}
