/*
 * Runs a wheelbarrow that holds one kind of material and is either parked as a physics body or
 * placed frame by frame in front of the person pushing it. Tick leads the pushed state: with
 * authority, UpdatePush works out the pose, lets UpdateTip pour, and hands over to Overturn on a
 * crash or too much wobble. Pusher, Resource and Litres are replicated, and the authority calls
 * their notify methods itself after a change, so physics, heap and view follow from those values.
 * TipSeconds is the tipping clock, negative while nothing is being tipped. The pusher's walking
 * speed and view limit are borrowed, and have to be given back on release.
 */
#include "Zorvane/Vehicles/ZorvWheelbarrow.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/HashCombine.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Math/Math.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Net/NetFunction.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/RenderMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/Controller.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/ComedyLink/ZorvComedyLink.h"
#include "Zorvane/Building/ZorvSellHopper.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"
#include "Zorvane/Physics/ZorvCrew.h"
#include "Zorvane/Physics/ZorvSlapCause.h"
#include "Zorvane/Physics/ZorvSlapstickSubsystem.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Shift/ZorvWorkingDay.h"
#include "Zorvane/ZorvLog.h"
#include "Zorvane/Data/ZorvHandedClass.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(AZorvWheelbarrow)

// The hands, floors below, know a barrow by its class.
static const bool GZorvWheelbarrowHandedIn = (TZorvHandedClass<FZorvWheelbarrowSlot>::Set(&AZorvWheelbarrow::StaticClass), true);
// Carries just the look and sound of a catch, with the colour packed into 32 bits. The litres
// travel as a replicated property, so a lost call costs a flying clod and no material.
ZNET_FUNCTION(AZorvWheelbarrow, MulticastCatch, Multicast, Unreliable, (const FVector& From, uint32 Color, float RadiusCm), From, Color, RadiusCm)

namespace
{
/// The barrow model's fixed points (cm at scale 1) from the body's reference point.
const FVector WheelOffset(48.45, 0, -15.6);
constexpr double WheelRadius = 18.8;
// Level distance from the grip to the axle at scale 1. With a height difference of 32.5 cm it
// gives the 112.78 cm straight line used in UpdatePush, so the numbers have to change together.
constexpr double GripReach = 108.0;
/// Where the pusher's view settles, degrees: from the eye (158 cm over the feet) the handles at
/// hand height lie 55 degrees under the horizon, and at 31 degrees down they sank under the
/// hotbar's line (87 % of the picture on the level, more where the ground rises ahead); 34 shows
/// both handles and the heap above it.
constexpr double PushViewPitch = -34.0;

// Twelve litres to a clod, rounded to the nearest: 90 litres shows as 8 and 5 litres as 0. The
// text for a loaded barrow therefore raises the count to at least 1.
int32 Clods(float Litres) { return int32(std::floor(Litres / 12.f + 0.5f)); }

// Falls back to the default both when there is no kit and when the kit lacks the stat, so callers
// can use 0 to mean "not given".
float KitStat(const UZorvToolDef* Kit, const char* Name, float Default)
{
    if (!Kit)
    {
        return Default;
    }
    const auto Found = Kit->Stats.find(FName(Name));
    return Found == Kit->Stats.end() ? Default : Found->second;
}

double HorizontalDist(const FVector& A, const FVector& B) { return FVector2D(A.X - B.X, A.Y - B.Y).Size(); }

FVector Flat(const FVector& V) { return FVector(V.X, V.Y, 0.0).GetSafeNormal(); }

// Both the size of the slot list and the number of clods in a full heap, so a fill fraction maps
// straight onto a slot count.
constexpr int32 ClodSlotCount = 48;

template <typename T> T* LoadOnce(const char* Path)
{
    // Loaded once for every barrow; a path that does not load stays null and is not retried.
    return Cast<T>(FAssetRegistry::Get().LoadObjectByPath(FString(Path)));
}

UStaticMesh* ClodMesh()
{
    static UStaticMesh* Mesh = LoadOnce<UStaticMesh>("/Game/Zorvane/Art/Dressing/SM_Clod_A.SM_Clod_A");
    return Mesh;
}

UMaterialInterface* PileMaterial()
{
    static UMaterialInterface* Material = LoadOnce<UMaterialInterface>("/Game/Zorvane/Terrain/M_Pile.M_Pile");
    return Material;
}

UStaticMesh* DirtPileMesh()
{
    static UStaticMesh* Mesh = LoadOnce<UStaticMesh>("/Game/Zorvane/Art/Props/SM_DirtPile.SM_DirtPile");
    return Mesh;
}

// Half the diagonal of the mesh's box: a 2 x 3 x 6 box gives 3.5. Without render data it answers
// 1, so that the clod scale can still be divided by it.
double BoundingSphereRadius(const UStaticMesh* Mesh)
{
    const auto Render = Mesh ? Mesh->GetRenderMesh() : nullptr;
    if (!Render)
    {
        return 1.0;
    }
    FRenderVec3 Lo, Hi;
    Render->GetLocalBounds(Lo, Hi);
    return 0.5 * FVector(Hi.X - Lo.X, Hi.Y - Lo.Y, Hi.Z - Lo.Z).Size();
}

// Wraps the current material in a dynamic instance on the first call and recolours that instance
// from then on. The component must already carry the material that is to be tinted.
void TintColor(UStaticMeshComponent* Component, UObject* Outer, const FLinearColor& Color)
{
    UMaterialInstanceDynamic* Tint = Cast<UMaterialInstanceDynamic>(Component->GetMaterial(0));
    if (!Tint)
    {
        Tint = UMaterialInstanceDynamic::Create(Component->GetMaterial(0), Outer);
        Component->SetMaterial(0, Tint);
    }
    Tint->SetVectorParameterValue(FName("Color"), Color);
}
} // namespace

namespace ZorvBarrow
{
// Lays out the places of the clods once, as five shrinking layers, in the order in which they
// fill. UpdateClodVisuals uses the first Count entries, so the order decides how a part load
// looks.
const TArray<FVector>& GetClodSlots()
{
    static const TArray<FVector> Slots = [] {
        TArray<FVector> Out;
        for (int32 L = 0; L < 5; ++L)
        {
            // Each layer is 7 cm shorter and 6 cm narrower per side and 10 cm higher than the one
            // below. At 5.5 cm a step the layers hold 24, 15, 6, 2 and 1 clods, 48 in total. HY
            // reaches -3 in the top layer, which is why it is raised to 0 before the division.
            const double HX = 30.0 - 7.0 * L, HY = 21.0 - 6.0 * L, Z = 7.0 + 10.0 * L;
            const int32 NX = std::max(int32(std::floor(HX / 5.5)) + 1, 1);
            const int32 NY = std::max(int32(std::floor(std::max(HY, 0.0) / 5.5)) + 1, 1);
            for (int32 R = 0; R < NY; ++R)
            {
                for (int32 C = 0; C < NX; ++C)
                {
                    const double GridX = NX > 1 ? C * 2.0 * HX / (NX - 1) : 0.0;
                    const double GridY = NY > 1 ? R * 2.0 * HY / (NY - 1) : 0.0;
                    // The grid is centred 3 cm behind the middle, and the remainders of 3 shift
                    // the places by -2, 0 or 2 cm so that the rows do not look ruled.
                    Out.push_back(FVector(GridX - HX - 3.0 + 2.0 * ((C + R + L) % 3 - 1), GridY - HY + 2.0 * ((R + L) % 3 - 1), Z));
                }
            }
        }
        // From the bottom middle outwards.
        std::stable_sort(Out.begin(), Out.end(), [](const FVector& A, const FVector& B) {
            // Height counts in full and distance from the middle at 0.55. A slot 17 cm up in the
            // middle scores 17 and comes before one 7 cm up but 20 cm out, at 18, so the heap
            // peaks before its rim is full. The stable sort leaves ties in layout order.
            return A.Z + 0.55 * FVector2D(A.X + 3.0, A.Y).Size() < B.Z + 0.55 * FVector2D(B.X + 3.0, B.Y).Size();
        });
        Out.resize(std::min<size_t>(Out.size(), ClodSlotCount));
        return Out;
    }();
    return Slots;
}

// Half full gives 24 clods. The lower limit of 1 keeps a trace of material visible, so an empty
// load has to be dealt with before calling this.
int32 ClodCountFor(float Fill) { return std::clamp(int32(std::floor(std::clamp(Fill, 0.f, 1.f) * ClodSlotCount + 0.5f)), 1, ClodSlotCount); }

// The first 6 degrees of slope and 650 cm/s^2 of turning are free. At 28 degrees the slope part is
// 1: a full barrow of stability 1 then reaches 1.15, past the 1 at which UpdatePush overturns it,
// while an empty one reaches 0.15.
float WobbleTarget(float RollDeg, float LateralCmS2, float Fill, float Stability)
{
    const float Slope = std::max(std::fabs(RollDeg) - 6.f, 0.f) / 22.f;
    const float Turn = std::max(LateralCmS2 - 650.f, 0.f) / 1300.f;
    return (Slope + Turn) * (std::clamp(Fill, 0.f, 1.f) + 0.15f) / std::max(Stability, 0.01f);
}

uint32 PackColor(const FLinearColor& Color)
{
    FColor C = Color.ToFColor(true);
    C.A = uint8(std::clamp(std::lround(Color.A * 255.f), 0l, 255l));
    return C.ToPackedARGB();
}

FLinearColor UnpackColor(uint32 Packed)
{
    const FColor C(Packed);
    FLinearColor Out = FLinearColor::FromSRGBColor(C);
    Out.A = float(C.A) / 255.f;
    return Out;
}
} // namespace ZorvBarrow

AZorvWheelbarrow::AZorvWheelbarrow()
{
    PrimaryActorTick.bCanEverTick = true;
    SetReplicateMovement(true);
    BoxSizeCm = FVector(140.0, 70.0, 60.0);
    // The box is the barrow as physics and traces know it; the model only shows it.
    PhysBox = CreateDefaultSubobject<UBoxComponent>("PhysBox");
    PhysBox->SetBoxExtent(FVector(67.0, 32.0, 30.0), false);
    PhysBox->SetCollisionProfileName(FName("PhysicsActor"));
    PhysBox->SetSimulatePhysics(true);
    PhysBox->SetLinearDamping(1.5f);
    PhysBox->SetAngularDamping(4.f);
    // With the box as root, the actor's transform is the box's, and physics moves the model and
    // its load along with it.
    SetRootComponent(PhysBox.Get());
    Mesh->SetupAttachment(PhysBox.Get());
    Mesh->SetCollisionProfileName(FName("NoCollision"));
    Body->SetCollisionProfileName(FName("NoCollision"));
    Fill = CreateDefaultSubobject<UStaticMeshComponent>("Fill");
    // As a child of the model, the heap takes on the model's scale and offset as well; positions
    // set on it are in the model's space.
    Fill->SetupAttachment(Mesh.Get());
    Fill->SetCollisionProfileName(FName("NoCollision"));
    Fill->SetMobility(EComponentMobility::Movable);
    Fill->SetVisibility(false, true);
    FillClods = CreateDefaultSubobject<UInstancedStaticMeshComponent>("FillClods");
    FillClods->SetupAttachment(Mesh.Get());
    FillClods->SetCollisionProfileName(FName("NoCollision"));
    FillClods->SetVisibility(false, true);
}

void AZorvWheelbarrow::DeclareProperties(TPropertyBuilder<AZorvWheelbarrow>& P)
{
    // Both values share one notify that reads both, so whichever arrives second leaves the heap
    // right.
    ZPROP(P, Resource).RepNotify(&AZorvWheelbarrow::OnRep_Contents);
    ZPROP(P, Litres).RepNotify(&AZorvWheelbarrow::OnRep_Contents);
    ZPROP(P, Pusher).RepNotify(&AZorvWheelbarrow::OnRep_Pusher);
}

bool AZorvWheelbarrow::IsPushableBarrow() const { return !bIsBin && PhysBox; }

// An up axis below 0.55 means a lean of more than about 57 degrees. A pushed barrow is excluded,
// since its pose is set by UpdatePush and not by a fall.
bool AZorvWheelbarrow::IsOverturned() const { return IsPushableBarrow() && !Pusher.Get() && PhysBox->GetUpVector().Z < 0.55; }

// Where the axle is now. The offset is for scale 1 and the actor itself carries no model scale, so
// the model's scale is applied by hand.
FVector AZorvWheelbarrow::WheelWorld() const
{
    const double S = Mesh ? Mesh->GetRelativeScale3D().X : 1.0;
    return GetActorTransform().TransformPosition(WheelOffset * S);
}

void AZorvWheelbarrow::OnRep_Source()
{
    // The lift is the box's own (below), not the placeholder's.
    const bool bLift = bJustPlaced;
    // The flag is taken down before the base call so that the base does not see a fresh placing,
    // and its value is kept in bLift for the box's own lift at the end.
    bJustPlaced = false;
    AZorvPlaceable::OnRep_Source();
    // A kit without a capacity leaves the present one alone; zero would make the barrow refuse
    // everything.
    if (const float Capacity = KitStat(SourceTool.Get(), "Capacity", 0.f); Capacity > 0.f)
    {
        CapacityLitres = Capacity;
    }
    UBoxComponent* Box = PhysBox.Get();
    if (!Box)
    {
        return;
    }
    if (const float Mass = KitStat(SourceTool.Get(), "MassKg", 0.f); Box->IsSimulatingPhysics() && Mass > 0.f)
    {
        Box->SetMassOverrideInKg(NAME_None, Mass);
    }
    // The box takes the model's size and the model sits centred in it.
    if (const UStaticMesh* Shown = Mesh ? Mesh->GetStaticMesh() : nullptr; Shown && Shown->GetRenderMesh())
    {
        FRenderVec3 Lo, Hi;
        Shown->GetRenderMesh()->GetLocalBounds(Lo, Hi);
        const FVector Scale = Mesh->GetRelativeScale3D();
        const FVector Size(Hi.X - Lo.X, Hi.Y - Lo.Y, Hi.Z - Lo.Z);
        const FVector Centre(0.5 * (Hi.X + Lo.X), 0.5 * (Hi.Y + Lo.Y), 0.5 * (Hi.Z + Lo.Z));
        // Extents are half sizes: a model of 140 x 70 x 60 gives 70, 35 and 30. The 5 cm minimum
        // keeps a flat model from making a box without thickness.
        Box->SetBoxExtent((Size * 0.5 * Scale).ComponentMax(FVector(5.0)));
        // Shifts the model by its own scaled centre, so that the middle of its bounds lies on the
        // box's origin even when the mesh was made around another point.
        Mesh->SetRelativeLocation(-Centre * Scale);
    }
    if (!HasAuthority())
    {
        // Without authority the flag goes back up, as the lift has not been done here.
        bJustPlaced = bLift;
    }
    else if (bLift)
    {
        // Placed on its centre point on the ground: stand it on the ground instead.
        AddActorWorldOffset(FVector(0.0, 0.0, Box->GetUnscaledBoxExtent().Z + 2.0));
    }
}

void AZorvWheelbarrow::BeginPlay()
{
    AZorvPlaceable::BeginPlay();
    // Puts the barrow on the list that FindPushedBy and TakeFromToolNear search; EndPlay has to
    // take it off again.
    ZorvWorkerFixtures::Add(this);
    OnRep_Contents();
}

void AZorvWheelbarrow::EndPlay(EEndPlayReason Reason)
{
    if (HasAuthority() && Pusher.Get())
    {
        // Ends the push without settling the pose, since the barrow is going away.
        StopPushing(false);
    }
    // These two also run without authority, where StopPushing does nothing, so that a pusher on a
    // client gets speed and view back. With nothing borrowed they have no effect.
    RestorePusherSpeed();
    RestoreViewPitchLimit();
    ZorvWorkerFixtures::Remove(this);
    AZorvPlaceable::EndPlay(Reason);
}

// --- Holding material ---

bool AZorvWheelbarrow::CanAcceptBulk(UZorvResourceDef* InResource) const
{
    // One kind at a time: an empty barrow takes whatever comes, a loaded one just more of the
    // same, and a full one or a null resource is refused.
    return InResource && Litres < CapacityLitres && (Litres <= 0.f || !Resource || Resource.Get() == InResource);
}

// Returns what went in, which may be less than offered: with 80 of 90 litres inside, an offer of
// 24 returns 10 and the caller keeps the other 14. The finite test is needed because a NaN would
// pass the comparison with zero.
float AZorvWheelbarrow::AddBulk(UZorvResourceDef* InResource, float InLitres, IZorvWorker*)
{
    if (!HasAuthority() || !std::isfinite(InLitres) || InLitres <= 0.f || !CanAcceptBulk(InResource))
    {
        return 0.f;
    }
    const float Taken = std::min(CapacityLitres - Litres, InLitres);
    Resource = InResource;
    Litres += Taken;
    OnRep_Contents();
    ForceNetUpdate();
    return Taken;
}

// OutResource is written when something is really taken; on a return of 0 it is left as the caller
// set it.
float AZorvWheelbarrow::TakeBulk(UZorvResourceDef*& OutResource, float InLitres, IZorvWorker*)
{
    if (!HasAuthority() || Litres <= 0.f || !std::isfinite(InLitres) || InLitres <= 0.f)
    {
        return 0.f;
    }
    OutResource = Resource.Get();
    const float Taken = std::min(Litres, InLitres);
    Litres -= Taken;
    // A tiny remainder is cleared together with its resource. Otherwise a barrow that looks empty
    // would go on refusing other materials.
    if (Litres <= 0.01f)
    {
        Litres = 0.f;
        Resource = nullptr;
    }
    OnRep_Contents();
    ForceNetUpdate();
    return Taken;
}

FText AZorvWheelbarrow::GetBulkDescription() const
{
    const FText Name = SourceTool ? SourceTool->DisplayName : NSLOCTEXT("ZorvPlaceable", "WB", "Wheelbarrow");
    if (Litres <= 0.f || !Resource)
    {
        return FText::Format(NSLOCTEXT("ZorvPlaceable", "WBEmpty", "{0} (empty, holds {1} clods)"), Name, Clods(CapacityLitres));
    }
    return FText::Format(NSLOCTEXT("ZorvPlaceable", "WBFull", "{0}: {1} / {2} clods of {3}"), Name, std::max(Clods(Litres), 1), Clods(CapacityLitres),
                         Resource->DisplayName);
}

// Picking up needs an empty barrow that nobody is pushing; Interact asks this before it passes a
// crouched worker on to the base class.
bool AZorvWheelbarrow::CanPickUp(AZorvCharacter*) const { return Litres <= 0.f && !Pusher.Get(); }

// Picks one of three looks from the load: nothing, separate clods, or a single heap. The one not
// in use is hidden, so the two do not show through each other.
void AZorvWheelbarrow::OnRep_Contents()
{
    UStaticMeshComponent* Heap = Fill.Get();
    if (!Heap)
    {
        return;
    }
    const float F = std::clamp(Litres / std::max(CapacityLitres, 1.f), 0.f, 1.f);
    if (F <= 0.f || !Resource)
    {
        Heap->SetVisibility(false, true);
        if (FillClods)
        {
            FillClods->SetVisibility(false, true);
        }
        return;
    }
    // Bins go straight to the heap below, and so does a barrow whose clod mesh did not load,
    // because UpdateClodVisuals then returns false.
    if (IsPushableBarrow() && UpdateClodVisuals(F))
    {
        Heap->SetVisibility(false, true);
        return;
    }
    if (FillClods)
    {
        FillClods->SetVisibility(false, true);
    }
    const double S = Mesh ? Mesh->GetRelativeScale3D().X : 1.0;
    const FVector MeshScale = Mesh ? Mesh->GetRelativeScale3D() : FVector(1.0);
    UStaticMesh* Pile = DirtPileMesh();
    UMaterialInterface* PileLook = PileMaterial();
    if (Pile && PileLook)
    {
        // A heap of the load's own colour rising with it.
        Heap->SetStaticMesh(Pile);
        // Sets the plain material just while no dynamic one is there. Doing it on each change
        // would throw the tinted instance away and make TintColor build another.
        if (Heap->GetMaterial(0) == nullptr || !Cast<UMaterialInstanceDynamic>(Heap->GetMaterial(0)))
        {
            Heap->SetMaterial(0, PileLook);
        }
        // Length and width stay put and the height scale grows from 0.16 to 0.52; half a load
        // gives 0.34. The heap is raised by up to 22 cm at the same time.
        Heap->SetRelativeScale3D(FVector(0.67 * S, 0.5 * S, (0.16 + 0.36 * F) * S));
        Heap->SetRelativeLocation(FVector(-3.0, 0.0, 33.0 + 22.0 * F));
    }
    else
    {
        Heap->SetStaticMesh(DefaultCubeMesh());
        // The cube's size comes from the box in centimetres, so the parent's scale is divided out
        // again. With the constructor's 140 x 70 box the scale is 0.98 by 0.56.
        Heap->SetRelativeScale3D(FVector(0.007 * BoxSizeCm.X, 0.008 * BoxSizeCm.Y, std::max(0.3 * F, 0.02)) / MeshScale);
        Heap->SetRelativeLocation(FVector(0, 0, (20.0 + 25.0 * F)) / MeshScale);
    }
    TintColor(Heap, this, Resource->PileColor);
    Heap->SetVisibility(true, true);
}

// Draws the load as separate clods, and reports false when the mesh or component is absent so that
// the caller can fall back to the heap.
bool AZorvWheelbarrow::UpdateClodVisuals(float F)
{
    UStaticMesh* Clod = ClodMesh();
    UInstancedStaticMeshComponent* Clods = FillClods.Get();
    if (!Clod || !Clods)
    {
        return false;
    }
    if (Clods->GetStaticMesh() != Clod)
    {
        Clods->SetStaticMesh(Clod);
        if (UMaterialInterface* Look = PileMaterial())
        {
            Clods->SetMaterial(0, Look);
        }
    }
    const TArray<FVector>& Slots = ZorvBarrow::GetClodSlots();
    const int32 Count = std::min(ZorvBarrow::ClodCountFor(F), int32(Slots.size()));
    // Instances are rebuilt when the rounded count changes, not for each litre poured. The colour
    // below is set regardless, since a new material may come with the same count.
    if (Count != Clods->GetInstanceCount())
    {
        // Each clod keeps its own turn and size from its slot number, so a heap that grows by
        // one clod only adds that clod.
        const double Radius = std::max(BoundingSphereRadius(Clod), 1.0);
        TArray<FTransform> Placed;
        Placed.reserve(size_t(Count));
        for (int32 I = 0; I < Count; ++I)
        {
            // The hash depends on the slot number alone, so turn and size are the same after each
            // rebuild and the clods do not jump about.
            const uint32 H = HashCombine(uint32(I), 40503u);
            const FRotator Turn(double(H % 360u), double((H / 7u) % 360u), double((H / 131u) % 360u));
            // Gives a radius of 5.6 to 8.75 cm (0.0328125 * 96 = 3.15), whatever size the mesh was
            // made at, because it is divided by the mesh's own radius.
            const double Scale = (5.6 + 0.0328125 * double(H % 97u)) / Radius;
            Placed.push_back(FTransform(Turn, Slots[size_t(I)] + FVector(0, 0, 35.0), FVector(Scale)));
        }
        Clods->ClearInstances();
        Clods->AddInstances(Placed, false);
    }
    TintColor(Clods, this, (Resource ? Resource->PileColor : FLinearColor(0.4f, 0.3f, 0.2f, 1.f)) * 0.74f);
    Clods->SetVisibility(true, true);
    return true;
}

// Hiding the clods does not clear their instances, so an emptied barrow has to be recognised by
// visibility and not by the instance count.
int32 AZorvWheelbarrow::GetClodCount() const { return FillClods && FillClods->IsVisible() ? FillClods->GetInstanceCount() : 0; }

// --- Prompt and [E] ---

FText AZorvWheelbarrow::GetPromptText(IZorvWorker*) const
{
    const FText Desc = GetBulkDescription();
    // The cases are tested in the same order as in Interact, so the prompt names what [E] will do.
    // A change to one needs the same change in the other.
    if (bIsBin)
    {
        return Litres > 0.f ? FText::Format(NSLOCTEXT("ZorvPlaceable", "BinPrompt", "{0}  [LMB bucket: scoop/pour]"), Desc)
                            : FText::Format(NSLOCTEXT("ZorvPlaceable", "BinPromptEmpty", "{0}  [E] pick up"), Desc);
    }
    if (Pusher.Get())
    {
        return FText::Format(NSLOCTEXT("ZorvPlaceable", "WBPushed", "{0} (someone's pushing it)"), Desc);
    }
    if (IsOverturned())
    {
        return FText::Format(NSLOCTEXT("ZorvPlaceable", "WBOver", "{0} - on its side.  [E] set it back on its wheel"), Desc);
    }
    return Litres > 0.f ? FText::Format(NSLOCTEXT("ZorvPlaceable", "WBPrompt", "{0}  [E] push  [LMB bucket] pour in  (dig beside it: the spoil goes in)"), Desc)
                        : FText::Format(NSLOCTEXT("ZorvPlaceable", "WBPromptEmpty", "{0}  [E] push  [crouch+E] pick up"), Desc);
}

// Works down a fixed order: bins go to the base class, a pushed barrow obeys just its own pusher,
// one on its side is set upright, an empty one is picked up by a crouched worker, and otherwise
// the worker takes the handles.
void AZorvWheelbarrow::Interact(IZorvWorker* InWorker)
{
    AZorvCharacter* Worker = dynamic_cast<AZorvCharacter*>(InWorker);
    if (!HasAuthority() || !Worker)
    {
        return;
    }
    if (!IsPushableBarrow())
    {
        AZorvPlaceable::Interact(InWorker);
        return;
    }
    if (Pusher.Get())
    {
        // A second worker's press is ignored here, so nobody can take the barrow out of another's
        // hands.
        if (Pusher.Get() == Worker)
        {
            StopPushing(true);
        }
        return;
    }
    if (IsOverturned())
    {
        // Back on its wheel, a little above where it lay so that it drops onto the ground.
        PhysBox->SetPhysicsLinearVelocity(FVector::ZeroVector);
        // Clears the tumbling left from the fall; otherwise the body would keep its spin after
        // being set upright and could roll straight over again.
        PhysBox->SetPhysicsAngularVelocityInDegrees(FVector::ZeroVector);
        SetActorLocationAndRotation(GetActorLocation() + FVector(0, 0, 35.0), FRotator(0.0, GetActorRotation().Yaw, 0.0), false, nullptr,
                                    ETeleportType::TeleportPhysics);
        Worker->MulticastSfx(EZorvSfx::Place, GetActorLocation());
        return;
    }
    if (Worker->bIsCrouched && CanPickUp(Worker))
    {
        AZorvPlaceable::Interact(InWorker);
        return;
    }
    StartPushing(Worker);
}

// --- Pushing ---

AZorvWheelbarrow* AZorvWheelbarrow::FindPushedBy(const AActor* Character)
{
    // With no character there is no world to search. StartPushing uses this to keep one person
    // from holding two barrows.
    for (IZorvPushable* Barrow : ZorvWorkerFixtures::All<IZorvPushable>(Character ? Character->GetWorld() : nullptr))
    {
        if (Barrow->IsPushedBy(Character))
        {
            return dynamic_cast<AZorvWheelbarrow*>(Barrow);
        }
    }
    return nullptr;
}

// The test for a null worker matters: without it, null would match the empty Pusher of a parked
// barrow.
bool AZorvWheelbarrow::IsPushedBy(const AActor* Worker) const { return Worker && Pusher.Get() == Worker; }

// Refuses when the barrow is taken, on its side or a bin, or when the worker is knocked down or
// already has another one. The move itself begins with the next UpdatePush.
bool AZorvWheelbarrow::StartPushing(AZorvCharacter* Worker)
{
    if (!HasAuthority() || !Worker || !IsPushableBarrow() || Pusher.Get() || Worker->Knock.bDown || FindPushedBy(Worker) || IsOverturned())
    {
        return false;
    }
    Pusher = Worker;
    LastPusher = Worker;
    // The starting values come from the present pose, so the barrow swings round to its pusher at
    // a limited rate, and the first frame sees neither a false turn nor a false jump of the wheel.
    BarrowYaw = float(GetActorRotation().Yaw);
    LastPusherYaw = float(Worker->GetActorRotation().Yaw);
    Wobble = 0.f;
    LastWheelTarget = WheelWorld();
    OnRep_Pusher();
    ForceNetUpdate();
    UE_LOG(LogZorvane, Log, "[Barrow] %s takes the handles (%.0f L)", ZorvCrew::GetDisplayName(Worker).c_str(), double(Litres));
    return true;
}

// Ends the push and any tipping under way, with the load left in the barrow. bSettle also sets it
// down level, which EndPlay does not need.
void AZorvWheelbarrow::StopPushing(bool bSettle)
{
    if (!HasAuthority() || !Pusher.Get())
    {
        return;
    }
    TipSeconds = -1.f;
    TipPitch = 0.f;
    Pusher = nullptr;
    TipTarget = nullptr;
    if (bSettle)
    {
        const double S = Mesh ? Mesh->GetRelativeScale3D().X : 1.0;
        const FRotator Level(0.0, GetActorRotation().Yaw, 0.0);
        // Levels the barrow about its wheel: the axle's present place minus the turned offset
        // gives the body's new place, so the wheel stays where it was, 2 cm higher. This comes
        // before OnRep_Pusher switches physics on.
        SetActorLocationAndRotation(WheelWorld() - Level.RotateVector(WheelOffset * S) + FVector(0, 0, 2), Level, false, nullptr,
                                    ETeleportType::TeleportPhysics);
    }
    OnRep_Pusher();
    ForceNetUpdate();
}

void AZorvWheelbarrow::OnRep_Pusher()
{
    AZorvCharacter* Now = Pusher.Get();
    if (IsPushableBarrow())
    {
        // Parked it is a body of its own on the host (clients follow its replicated movement);
        // pushed it is placed, and moves with its pusher's capsule, not against it.
        const bool bSimulate = !Now && HasAuthority();
        // Switched on a real change only, as the notify can also run while the state is already
        // right.
        if (PhysBox->IsSimulatingPhysics() != bSimulate)
        {
            PhysBox->SetSimulatePhysics(bSimulate);
        }
        PhysBox->SetCollisionResponseToChannel(ECC_Pawn, Now ? ECR_Ignore : ECR_Block);
        if (bSimulate)
        {
            PhysBox->WakeRigidBody();
        }
    }
    if (Now)
    {
        // Remembered because a later notify arrives with Pusher already empty, and the old
        // pusher's tool still has to be shown again below.
        LastPusher = Now;
        return;
    }
    RestorePusherSpeed();
    RestoreViewPitchLimit();
    if (AZorvCharacter* Last = LastPusher.Get(); Last && Last->ViewModel && Last->ViewModel->bHiddenInGame)
    {
        Last->ViewModel->SetHiddenInGame(false, true);
    }
}

// Empty to full, a kit with a mass goes from 0.968 down to 0.86 of walking speed, and one without
// from 0.92 down to 0.65.
float AZorvWheelbarrow::PusherSpeedFactor(float Fill, bool bKitHasMass)
{
    const float F = std::clamp(Fill, 0.f, 1.f);
    return bKitHasMass ? 1.f - (0.108f * F + 0.032f) : 1.f - (0.27f * F + 0.08f);
}

// Runs each frame while pushing, so it takes out the factor it put in before it applies the new
// one; otherwise the slowdown would multiply frame after frame.
void AZorvWheelbarrow::ApplyPusherSlowdown()
{
    AZorvCharacter* Worker = Pusher.Get();
    UCharacterMovementComponent* Move = Worker ? Worker->GetCharacterMovement() : nullptr;
    if (!Move)
    {
        return;
    }
    const float Factor = PusherSpeedFactor(Litres / std::max(CapacityLitres, 1.f), KitStat(SourceTool.Get(), "MassKg", 0.f) > 0.f);
    // If the speed is no longer what was set here, something else has changed it. The present
    // value then counts as the unslowed speed and nothing is divided out.
    if (SlowedPawn.Get() != Worker || std::fabs(Move->MaxWalkSpeed - SlowedSpeed) > 1.f)
    {
        SlowFactor = 1.f;
    }
    // A walk of 500 at 0.86 gives 430. When the load falls and the factor becomes 0.9, 430 / 0.86
    // * 0.9 gives 450.
    Move->MaxWalkSpeed = Move->MaxWalkSpeed / std::max(SlowFactor, 0.3f) * Factor;
    SlowFactor = Factor;
    SlowedSpeed = Move->MaxWalkSpeed;
    SlowedPawn = Worker;
}

void AZorvWheelbarrow::UpdatePusherView(float DeltaSeconds)
{
    AZorvCharacter* Worker = Pusher.Get();
    AController* Control = Worker ? Worker->GetController() : nullptr;
    if (!Control)
    {
        return;
    }
    // On a new pusher the old one's limit goes back first, because SavedViewPitchMax has room for
    // a single value.
    if (ViewPawn.Get() != Worker)
    {
        // The pusher looks at the ground ahead and the load, not the sky.
        RestoreViewPitchLimit();
        ViewPawn = Worker;
        SavedViewPitchMax = Worker->ViewPitchMax;
        Worker->ViewPitchMax = -18.f;
        ViewEaseSeconds = 0.f;
    }
    // The view is pulled down for the first half second and then left to the player, below the -18
    // degree limit. A view already lower than -34 is not raised.
    if (ViewEaseSeconds < 0.5f)
    {
        ViewEaseSeconds += DeltaSeconds;
        FRotator View = Control->GetControlRotation();
        // Brings the angle into -180 to 180, so that a pitch stored as 350 is compared as -10.
        const double Pitch = FRotator::NormalizeAxis(View.Pitch);
        if (Pitch > PushViewPitch)
        {
            View.Pitch = FMath::FInterpTo(Pitch, PushViewPitch, double(DeltaSeconds), 9.0);
            Control->SetControlRotation(View);
        }
    }
}

// Gives the old limit back just while it is still the -18 set here, so a limit changed by
// something else in the meantime stands.
void AZorvWheelbarrow::RestoreViewPitchLimit()
{
    if (AZorvCharacter* Worker = ViewPawn.Get(); Worker && std::fabs(Worker->ViewPitchMax + 18.f) < 1e-4f)
    {
        Worker->ViewPitchMax = SavedViewPitchMax;
    }
    ViewPawn = nullptr;
}

// Undoes the slowdown if the speed is still the one last set: 430 / 0.86 gives 500 again. The
// record is cleared either way, so a second call changes nothing.
void AZorvWheelbarrow::RestorePusherSpeed()
{
    AZorvCharacter* Worker = SlowedPawn.Get();
    if (UCharacterMovementComponent* Move = Worker ? Worker->GetCharacterMovement() : nullptr;
        Move && std::fabs(Move->MaxWalkSpeed - SlowedSpeed) <= 1.f)
    {
        Move->MaxWalkSpeed /= std::max(SlowFactor, 0.3f);
    }
    SlowedPawn = nullptr;
    SlowFactor = 1.f;
}

// Places the barrow for this frame. The wheel's goal is found from the pusher, set on the ground
// and checked for obstacles; pitch and wobble follow, and the body is hung from the wheel at the
// end. StopPushing or Overturn may end the push part way, and then it must return without setting
// a pose.
void AZorvWheelbarrow::UpdatePush(float DeltaSeconds)
{
    AZorvCharacter* Worker = Pusher.Get();
    // The distance test also covers a wheel held by an obstacle: a pusher who walks on is made to
    // let go at 320 cm.
    if (!Worker || Worker->Knock.bDown || Worker->GetAttachParentActor() || Worker->IsHidden() ||
        HorizontalDist(GetActorLocation(), Worker->GetActorLocation()) > 320.0)
    {
        StopPushing(true);
        return;
    }
    const double S = Mesh ? Mesh->GetRelativeScale3D().X : 1.0;
    const FVector At = Worker->GetActorLocation();
    const double Feet = At.Z - double(AZorvCharacter::CapsuleHalfHeightCm) * Worker->GetActorScale3D().Z;
    const float Y = float(Worker->GetActorRotation().Yaw);
    // Normalising makes a step from 179 to -179 degrees count as 2 and not 358. The lower limit on
    // the time step keeps a very short frame from giving a huge rate.
    const float YawRate = std::fabs(float(FRotator::NormalizeAxis(double(Y - LastPusherYaw)))) / std::max(DeltaSeconds, 0.001f);
    LastPusherYaw = Y;
    const float Turn = float(FRotator::NormalizeAxis(double(Y - BarrowYaw)));
    // The barrow turns at most 240 degrees a second, 4 degrees in a frame of 1/60 s, so it trails
    // behind a quick look round.
    BarrowYaw += std::clamp(Turn, -240.f * DeltaSeconds, 240.f * DeltaSeconds);
    const FVector Forward = FRotator(0.0, BarrowYaw, 0.0).Vector();
    // The hands are 38 cm ahead along the pusher's own heading, while the shaft from there to the
    // wheel follows the slower barrow heading.
    FVector Target = At + FRotator(0.0, Y, 0.0).Vector() * 38.0 + Forward * (GripReach * S);
    FHitResult Hit;
    FCollisionQueryParams Params(FName("ZorvBarrowPush"), false, uint64(GetUniqueID()) + 1);
    Params.AddIgnoredActor(uint64(Worker->GetUniqueID()) + 1);
    // Looks for ground from 120 cm above the feet to 160 cm below. Where there is none, the wheel
    // stays level with the feet.
    const bool bGround = GetWorld()->LineTraceSingleByChannel(Hit, FVector(Target.X, Target.Y, Feet + 120), FVector(Target.X, Target.Y, Feet - 160),
                                                              ECC_WorldStatic, Params);
    double AxleZ = (bGround ? Hit.ImpactPoint.Z : Feet) + WheelRadius * S;
    const FVector Move(Target.X - LastWheelTarget.X, Target.Y - LastWheelTarget.Y, 0.0);
    if (TipSeconds < 0.f && Move.Size() > 0.5)
    {
        // The wheel runs into what stands in its way; piles and the crew never stop it.
        const FVector Dir = Move.GetSafeNormal();
        FCollisionObjectQueryParams Objects(ECC_WorldStatic);
        Objects.AddObjectTypesToQuery(ECC_WorldDynamic);
        Objects.AddObjectTypesToQuery(ECC_PhysicsBody);
        Objects.AddObjectTypesToQuery(ECC_Vehicle);
        FHitResult Block;
        const FVector From = FVector(LastWheelTarget.X, LastWheelTarget.Y, AxleZ + 38.0) + Dir * 38.0;
        const FVector To = FVector(Target.X, Target.Y, AxleZ + 38.0) + Dir * 14.0;
        if (GetWorld()->SweepSingleByObjectType(Block, From, To, FQuat::Identity, Objects, FCollisionShape::MakeSphere(18.0), Params) &&
            Block.bBlockingHit && !Cast<AZorvPileActor>(Block.GetActor()) && !Cast<AZorvCharacter>(Block.GetActor()))
        {
            const FVector Velocity = Worker->GetVelocity();
            // Driving forwards into something at more than 440 cm/s throws the barrow over; slower
            // or backwards, it just stops.
            if ((Velocity | Dir) > 440.0 && (Forward | Move) > 0.0)
            {
                Overturn(Forward * 260.0 + FVector(0, 0, 220.0), true);
                return;
            }
            // The wheel waits at its last place and height, while the pitch and wobble below are
            // still worked out.
            Target = LastWheelTarget;
            AxleZ = LastWheelTarget.Z;
        }
    }
    // The grip at hand height (76 cm over the feet) with the wheel on the ground.
    const double L = 112.78 * S, A0 = std::atan2(32.5, 108.0);
    // The shaft's angle from axle to grip, less the angle built into the model. On level ground at
    // scale 1 that is asin(57.2 / 112.78) = 30.5 degrees less 16.7, so the nose is about 13.7
    // degrees down. The clamps hold for steep steps where the hands cannot reach.
    const double Pitch = std::clamp((std::asin(std::clamp(((Feet + 76.0) - AxleZ) / std::max(L, 1.0), -0.9, 0.9)) - A0) * -57.29578, -40.0, 25.0);
    // Wobble: a side slope and a fast turn rock it, the more the fuller it is.
    const float F = std::clamp(Litres / std::max(CapacityLitres, 1.f), 0.f, 1.f);
    // Speed times turning rate in radians is the sideways acceleration: 400 cm/s at 180 degrees a
    // second gives about 1257 cm/s^2. The rate is capped at 720 degrees a second so that a flick
    // of the view does not count without limit.
    const float Lateral = float(FVector2D(Worker->GetVelocity().X, Worker->GetVelocity().Y).Size()) * std::min(YawRate, 720.f) * 3.14159265f / 180.f;
    const FVector Right = (FVector::UpVector ^ Forward).GetSafeNormal();
    // The part of the ground's normal that points to the right gives the side slope, positive when
    // the ground falls away to the right.
    const float Roll = bGround ? float(std::asin(std::clamp(Hit.ImpactNormal | Right, -1.0, 1.0)) * 57.29578) : 0.f;
    const float Stability = KitStat(SourceTool.Get(), "Stability", 1.f);
    // Wobble closes in on its target over several frames, so a single sharp frame does not throw
    // the barrow over.
    Wobble = float(FMath::FInterpTo(Wobble, ZorvBarrow::WobbleTarget(Roll, Lateral, F, Stability), DeltaSeconds, 3.5f));
    if (std::fabs(Roll) > 6.f)
    {
        // The side is kept while neither slope nor turn is strong enough, so a wobble that is
        // dying down does not flip to the other side.
        TipSide = Roll > 0.f ? 1.f : -1.f;
    }
    else if (Lateral > 650.f)
    {
        TipSide = FRotator::NormalizeAxis(double(Y - BarrowYaw)) > 0.0 ? -1.f : 1.f;
    }
    // Wobble alone cannot overturn an empty barrow or one being tipped. Overturn frees the pusher
    // and starts physics, so the pose below must be skipped.
    if (Wobble >= 1.f && Litres > 0.f && TipSeconds < 0.f)
    {
        Overturn(Right * TipSide * 320.0 + FVector(0, 0, 200.0), false);
        return;
    }
    // Comes before the pose so that this frame's TipPitch is in it. The wobble then adds up to 22
    // degrees of roll.
    UpdateTip(DeltaSeconds);
    const FRotator Pose(Pitch - double(TipPitch), BarrowYaw, std::clamp(Wobble, 0.f, 1.f) * TipSide * 22.0);
    // The wheel is the fixed point: turning the offset by the pose and taking it from the axle's
    // place lets the body pitch and roll without moving the wheel.
    SetActorLocationAndRotation(FVector(Target.X, Target.Y, AxleZ) - Pose.RotateVector(WheelOffset * S), Pose, false, nullptr,
                                ETeleportType::TeleportPhysics);
    LastWheelTarget = FVector(Target.X, Target.Y, AxleZ);
}

void AZorvWheelbarrow::Overturn(const FVector& Impulse, bool bCrash)
{
    if (!HasAuthority() || !IsPushableBarrow())
    {
        return;
    }
    // Victim, resource and litres are copied first because the steps below clear the barrow's own
    // fields, while the debris, the shove and the messages still need them.
    AZorvCharacter* Victim = Pusher.Get() ? Pusher.Get() : LastPusher.Get();
    UZorvResourceDef* Spilt = Resource.Get();
    const float SpiltLitres = Litres;
    const bool bWasPushed = Pusher.Get() != nullptr;
    if (bWasPushed)
    {
        // Clears the pusher directly, without the level pose of StopPushing, so the barrow falls
        // from the pose it had.
        Pusher = nullptr;
        TipSeconds = -1.f;
        TipTarget = nullptr;
        OnRep_Pusher();
        ForceNetUpdate();
    }
    const FVector D = Flat(Impulse);
    if (Spilt && SpiltLitres > 0.f)
    {
        // The load goes out in two piles on the side it is thrown to: 90 litres give 54 at 70 cm
        // and 36 further on.
        const FVector First = GetActorLocation() + D * 70.0;
        AZorvPileActor::SpawnOrTopUp(GetWorld(), Spilt, SpiltLitres * 0.6f, First, true);
        AZorvPileActor::SpawnOrTopUp(GetWorld(), Spilt, SpiltLitres * 0.4f, First + D * 60.0 + GetActorForwardVector() * 40.0, true);
        Litres = 0.f;
        Resource = nullptr;
        OnRep_Contents();
    }
    if (!PhysBox->IsSimulatingPhysics())
    {
        PhysBox->SetSimulatePhysics(true);
    }
    const FVector OwnRight = GetActorRightVector(), OwnForward = GetActorForwardVector();
    // Despite its name, Impulse is used as a velocity in cm/s, so a light and a heavy barrow are
    // thrown alike.
    PhysBox->SetPhysicsLinearVelocity(Impulse);
    // Both spins turn the barrow's top the way it is thrown: a turn about its right axis takes the
    // top forwards, and one about its forward axis takes it to the left, so a barrow thrown to its
    // right turns the other way round. Turned against the throw, it came back onto its wheel.
    PhysBox->SetPhysicsAngularVelocityInDegrees(OwnRight * (bCrash ? 300.0 : 0.0) + OwnForward * ((OwnRight | Impulse) > 0.0 ? -420.0 : 420.0));
    PhysBox->WakeRigidBody();
    ForceNetUpdate();
    if (UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this))
    {
        FX->SpawnDebris(GetActorLocation(), FVector::UpVector, Spilt ? Spilt->PileColor : FLinearColor(0.4f, 0.3f, 0.2f, 1.f), 10, 300.f, 0.8f);
    }
    if (bWasPushed && Victim)
    {
        if (UZorvSlapstickSubsystem* Slapstick = UZorvSlapstickSubsystem::Get(Victim))
        {
            // A crash throws the pusher on in the direction of travel and high up; a wobble just
            // pushes them away from the barrow.
            const FVector Shove = bCrash ? D * 520.0 + FVector(0, 0, 380.0) : Flat(Victim->GetActorLocation() - GetActorLocation()) * 380.0 + FVector(0, 0, 150.0);
            Slapstick->RecordIncident(Victim, Shove, EZorvSlapCause::Other, Victim, bCrash, FString("wheelbarrow"));
        }
    }
    if (IZorvWorkingDay* Day = IZorvWorkingDay::Find(GetWorld()))
    {
        Day->PostEvent(Str::Printf("A wheelbarrow went over%s. %.0f clods on the ground.", bCrash ? " (it hit something)" : "", double(SpiltLitres / 12.f)));
        if (SpiltLitres > 0.f)
        {
            for (AActor* Actor : GetWorld()->GetActors())
            {
                // One hopper within 450 cm on the level is enough, so the search stops there. An
                // empty barrow skips it.
                if (Cast<AZorvSellHopper>(Actor) && HorizontalDist(Actor->GetActorLocation(), GetActorLocation()) <= 450.0)
                {
                    Day->GrantUnlock(FName("Barrow.SpiltAtHopper"));
                    break;
                }
            }
        }
        Day->GrantUnlock(FName("Barrow.Overturned"));
    }
    UE_LOG(LogZorvane, Log, "[Barrow] over it goes%s: %.0f L spilt", bCrash ? " (crash)" : "", double(SpiltLitres));
}

void AZorvWheelbarrow::MulticastCatch_Implementation(const FVector& From, uint32 Color, float RadiusCm)
{
    // A dedicated server has nobody to show the clod to.
    if (GetNetMode() == NM_DedicatedServer)
    {
        return;
    }
    if (UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this))
    {
        FX->SpawnFlyingClod(From, this, ZorvBarrow::UnpackColor(Color), RadiusCm);
        FX->PlaySfx(EZorvSfx::Plop, GetActorLocation(), 0.7f);
    }
}

// --- Tipping ---

bool AZorvWheelbarrow::TipOut(AActor* InWorker)
{
    AZorvCharacter* Worker = Cast<AZorvCharacter>(InWorker);
    // Just the present pusher can tip, and not while a tip is already running; a second press
    // would otherwise start the clock again.
    if (!HasAuthority() || !Worker || Pusher.Get() != Worker || TipSeconds >= 0.f)
    {
        return false;
    }
    if (Litres <= 0.f)
    {
        Worker->ClientMessage(NSLOCTEXT("ZorvBarrow", "Empty", "It's empty. Fill it: dig beside it, or pour a bucket in."));
        return false;
    }
    // Starts the clock and chooses the target once; UpdateTip does the pouring in later frames.
    TipSeconds = 0.f;
    TipTarget = nullptr;
    const FVector P = GetActorTransform().TransformPosition(WheelOffset) + FVector(0, 0, 40);
    const FVector Heading = FRotator(0.0, BarrowYaw, 0.0).Vector();
    AActor* Best = nullptr;
    double BestD = 0.0;
    for (AActor* Actor : GetWorld()->GetActors())
    {
        IZorvBulkContainer* Bulk = dynamic_cast<IZorvBulkContainer*>(Actor);
        // Piles are left out because the pour without a target already tops them up. Containers
        // that would refuse this material are passed over, so a full one does not hide a usable
        // one beside it.
        if (!IsValid(Actor) || Actor == this || !Bulk || Cast<AZorvPileActor>(Actor) || Cast<AZorvCharacter>(Actor) || !Bulk->CanAcceptBulk(Resource.Get()))
        {
            continue;
        }
        // The nearest point of what it is made of, so that a big hopper counts from its edge.
        FBox Bounds;
        TArray<UPrimitiveComponent*> Parts;
        Actor->GetComponents(Parts);
        for (const UPrimitiveComponent* Part : Parts)
        {
            if (Part->GetCollisionEnabled() != ECollisionEnabled::NoCollision)
            {
                if (const FBox B = Part->GetBodyBounds(); B.IsValid)
                {
                    Bounds += B;
                }
            }
        }
        // A container without colliding parts has no valid bounds and is measured from its own
        // location.
        const FVector Q = Bounds.IsValid ? Bounds.GetClosestPointTo(P) : Actor->GetActorLocation();
        const double D = HorizontalDist(Q, P);
        // Reach is 190 cm. Beyond 15 cm the target must also lie within about 78 degrees of the
        // heading; closer than that, the direction means too little to judge by.
        if (D > 190.0 || (D > 15.0 && (FVector(Q.X - P.X, Q.Y - P.Y, 0).GetSafeNormal() | Heading) < 0.2))
        {
            continue;
        }
        if (!Best || D < BestD)
        {
            Best = Actor;
            BestD = D;
        }
    }
    TipTarget = Best;
    Worker->MulticastSfx(EZorvSfx::ChuteCreak, P);
    UE_LOG(LogZorvane, Log, "[Barrow] tipping %.0f L of %s into %s", double(Litres), Resource ? Resource->DisplayName.ToString().c_str() : "?",
           Best ? Best->GetName().c_str() : "the ground");
    return true;
}

// While the clock is negative, the barrow just eases back to its level pitch. Otherwise this
// advances the clock, raises the barrow and moves the load out bit by bit.
void AZorvWheelbarrow::UpdateTip(float DeltaSeconds)
{
    if (TipSeconds < 0.f)
    {
        // Takes off a share of the remaining tilt each frame, about a sixth at 60 frames a second;
        // the clamp keeps a long frame from swinging past level.
        TipPitch -= TipPitch * std::clamp(10.f * DeltaSeconds, 0.f, 1.f);
        if (TipPitch * TipPitch < 1e-8f)
        {
            TipPitch = 0.f;
        }
        return;
    }
    TipSeconds += DeltaSeconds;
    const float T = std::clamp(TipSeconds / 0.45f, 0.f, 1.f);
    // Rises quickly and slows towards 48 degrees over 0.45 s. Pouring starts at T = 0.7, after
    // 0.315 s, when the tilt is already about 43.7 degrees.
    TipPitch = (1.f - (1.f - T) * (1.f - T)) * 48.f;
    if (T >= 0.7f && Litres > 0.f)
    {
        const FVector Heading = FRotator(0.0, BarrowYaw, 0.0).Vector();
        const FVector PourAt = GetActorTransform().TransformPosition(WheelOffset) + Heading * 30.0;
        // 320 litres a second, capped at what is left, so 90 litres need about 0.28 s once the
        // pour begins.
        const float Amount = std::min(320.f * DeltaSeconds, Litres);
        float Poured = 0.f;
        AActor* Target = TipTarget.Get();
        if (IZorvBulkContainer* Into = dynamic_cast<IZorvBulkContainer*>(Target))
        {
            // A container that refuses for the moment gives 0 and is asked again next frame. Just
            // what it accepted is taken off the load, so nothing is lost.
            Poured = Into->CanAcceptBulk(Resource.Get()) ? Into->AddBulkAt(Resource.Get(), Amount, Pusher.Get(), PourAt) : 0.f;
            if (Poured > 0.f && Cast<AZorvSellHopper>(Target) && !bTippedIntoHopper)
            {
                // The first barrow into a hopper is a moment worth a critter's look.
                bTippedIntoHopper = true;
                if (IZorvWorkingDay* Day = IZorvWorkingDay::Find(GetWorld()))
                {
                    Day->GrantUnlock(FName("First.BarrowTipped"));
                }
                if (IZorvComedyLink* Comedy = IZorvComedyLink::Find(this); Comedy && Pusher.Get())
                {
                    Comedy->TryKevinCameo(Pusher.Get(), FString("Barrow"));
                }
            }
        }
        else
        {
            // With no container to pour into, the load goes onto the ground 70 cm ahead of the
            // wheel in total.
            AZorvPileActor::SpawnOrTopUp(GetWorld(), Resource.Get(), Amount, PourAt + Heading * 40.0, true);
            Poured = Amount;
        }
        Litres -= Poured;
        if (Litres <= 0.05f)
        {
            Litres = 0.f;
            Resource = nullptr;
        }
        OnRep_Contents();
        ForceNetUpdate();
        if (Poured <= 0.f && TipSeconds > 2.95f)
        {
            if (AZorvCharacter* Worker = Pusher.Get())
            {
                Worker->ClientMessage(NSLOCTEXT("ZorvBarrow", "TipFull", "It won't take any more right now. Give it a second."));
            }
            // A jump past the 50.45 s limit below, so the tip ends in this same call and what is
            // left stays in the barrow.
            TipSeconds = 100.f;
        }
    }
    if (Litres <= 0.f || TipSeconds > 50.45f)
    {
        TipSeconds = -1.f;
        TipTarget = nullptr;
    }
}

// --- Catching dug spoil ---

float AZorvWheelbarrow::TakeFromToolNear(AZorvCharacter* Worker, UZorvResourceDef* InResource, float InLitres, const FVector& DugAt)
{
    // Returns the litres that were not taken, so handing back InLitres means that nothing was
    // caught. The negated comparison also turns away NaN.
    if (!Worker || !InResource || !(InLitres > 0.f) || !Worker->HasAuthority())
    {
        return InLitres;
    }
    AZorvWheelbarrow* Best = nullptr;
    double BestD = 0.0;
    for (IZorvPushable* Fixture : ZorvWorkerFixtures::All<IZorvPushable>(Worker->GetWorld()))
    {
        AZorvWheelbarrow* Barrow = dynamic_cast<AZorvWheelbarrow*>(Fixture);
        // Leaves out bins, barrows on their side, those being tipped and those that cannot take
        // this material, before distance is looked at.
        if (!Barrow || !Barrow->IsPushableBarrow() || Barrow->IsOverturned() || Barrow->TipSeconds >= 0.f || !Barrow->CanAcceptBulk(InResource))
        {
            continue;
        }
        const FVector At = Barrow->GetActorLocation();
        const double D = FVector::Dist(At, DugAt);
        // Two limits apply: the barrow must be within 230 cm of the worker on the level and within
        // 280 cm of the dug spot in a straight line.
        if (HorizontalDist(At, Worker->GetActorLocation()) > 230.0 || D > 280.0)
        {
            continue;
        }
        if (!Best || D < BestD)
        {
            Best = Barrow;
            BestD = D;
        }
    }
    if (!Best)
    {
        return InLitres;
    }
    // One barrow catches each dig. If it has room for 10 of 24 litres, the other 14 go back to the
    // caller and are not offered to a second barrow.
    const float Taken = Best->AddBulk(InResource, InLitres, Worker);
    if (Taken > 0.f)
    {
        const float Radius = std::clamp(0.8f * AZorvPileActor::RadiusForLitres(Taken), 6.f, 22.f);
        Best->MulticastCatch(DugAt, ZorvBarrow::PackColor(InResource->PileColor), Radius);
    }
    return InLitres - Taken;
}

// A worker who is not an AZorvCharacter becomes null in the cast, and the full amount comes back.
float AZorvWheelbarrow::TakeFromTool(AActor* Worker, UZorvResourceDef* InResource, float InLitres, const FVector& Impact)
{
    // Each barrow is asked in turn; the nearest that can take it answers for all of them.
    return TakeFromToolNear(Cast<AZorvCharacter>(Worker), InResource, InLitres, Impact);
}

void AZorvWheelbarrow::Tick(float DeltaSeconds)
{
    AZorvPlaceable::Tick(DeltaSeconds);
    if (bIsBin || !Pusher.Get())
    {
        return;
    }
    // The slowdown is applied with authority and on the pusher's own machine, so that both move
    // the pusher at the same speed.
    if (HasAuthority() || Pusher->IsLocallyControlled())
    {
        ApplyPusherSlowdown();
    }
    if (AZorvCharacter* Worker = Pusher.Get(); Worker->IsLocallyControlled())
    {
        // Both hands are on the handles: no tool in view, and the prompt says how it goes.
        UpdatePusherView(DeltaSeconds);
        if (Worker->ViewModel && !Worker->ViewModel->bHiddenInGame)
        {
            // OnRep_Pusher shows the tool again once the handles are let go.
            Worker->ViewModel->SetHiddenInGame(true, true);
        }
        const FText Name = SourceTool ? SourceTool->DisplayName : NSLOCTEXT("ZorvBarrow", "WB", "Wheelbarrow");
        Worker->FocusPrompt = FText::Format(NSLOCTEXT("ZorvBarrow", "Pushing", "Pushing the {0} ({1} / {2} clods)   [LMB] tip it out   [E] let go{3}"),
                                            Name, Clods(Litres), Clods(CapacityLitres),
                                            Wobble > 0.55f ? NSLOCTEXT("ZorvBarrow", "Wobbly", "   - steady!") : FText());
    }
    if (HasAuthority())
    {
        // Comes last because it may end the push and clear Pusher, which the steps above still
        // use.
        UpdatePush(DeltaSeconds);
    }
}
