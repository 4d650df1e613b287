/*
 * Joins two conveyor belts as a split or a merge, chosen by bMerge. A split registers with its
 * main belt and answers each parcel offered to it by sending it down the branch or letting it
 * pass; a merge is not registered and instead takes bulk, which it puts on the main belt at its
 * own distance. SetLayout is the one place that links belts, moves the actor and redraws it. The
 * server looks for belts by position while a link is missing, and clients redraw when the layout
 * replicates.
 */
#include "Zorvane/Processing/ZorvBeltJunction.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Processing/ZorvBeltKind.h"
#include "Zorvane/Processing/ZorvConveyor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

ZCLASS_IMPL(AZorvBeltJunction)

#define LOCTEXT_NAMESPACE "ZorvBelts"

namespace
{
UStaticMesh* BasicShape(const char* Path) { return Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath(Path)); }

// Heading in degrees from X and Y alone, so a junction on a sloping belt still stands level. A
// direction of (0, 1, 0) gives 90.
double YawOf(const FVector& Direction) { return std::atan2(Direction.Y, Direction.X) * (180.0 / 3.14159265358979323846); }

// For the constructor only, since it creates default subobjects. Parts are movable because
// UpdateVisuals places them anew with each layout.
UStaticMeshComponent* MakePart(AZorvBeltJunction& Owner, const char* Name, UStaticMeshComponent* Parent)
{
    UStaticMeshComponent* Part = Owner.CreateDefaultSubobject<UStaticMeshComponent>(Name);
    Part->SetupAttachment(Parent);
    Part->SetMobility(EComponentMobility::Movable);
    // The placeable's body box is what a look at the junction finds.
    Part->SetCollisionProfileName(FName("NoCollision"));
    return Part;
}
} // namespace

AZorvBeltJunction::AZorvBeltJunction()
{
    PowerDemandKW = 0.f;
    BoxSizeCm = FVector(80.0, 80.0, 30.0);
    PartA = MakePart(*this, "PartA", Mesh.Get());
    PartB = MakePart(*this, "PartB", Mesh.Get());
    PartC = MakePart(*this, "PartC", Mesh.Get());
}

// Whichever of the four values arrives triggers a redraw, so a client needs no fixed order: while
// Branch is still null the parts are drawn for the positive Y side.
void AZorvBeltJunction::DeclareProperties(TPropertyBuilder<AZorvBeltJunction>& P)
{
    ZPROP(P, bMerge).RepNotify(&AZorvBeltJunction::OnRep_Layout);
    ZPROP(P, MainD).RepNotify(&AZorvBeltJunction::OnRep_Layout);
    ZPROP(P, Main).RepNotify(&AZorvBeltJunction::OnRep_Layout);
    ZPROP(P, Branch).RepNotify(&AZorvBeltJunction::OnRep_Layout);
}

// Spawns a junction on MainBelt at DistanceCm, turned along the belt. BranchBelt may be null: Tick
// then searches for the belts by position. Null comes back without a world or main belt, for a
// distance that is not finite, or when spawning fails.
AZorvBeltJunction* AZorvBeltJunction::SpawnJunction(UWorld* World, AZorvConveyor* MainBelt, float DistanceCm, AZorvConveyor* BranchBelt,
                                                    bool bInMerge, const UZorvToolDef* Kit)
{
    if (!World || !MainBelt || !std::isfinite(DistanceCm))
    {
        return nullptr;
    }
    const FTransform At(FRotator(0.0, YawOf(MainBelt->GetDirectionAtDistance(DistanceCm)), 0.0), MainBelt->GetLocationAtDistance(DistanceCm));
    AZorvBeltJunction* Junction = World->SpawnActorDeferred<AZorvBeltJunction>(AZorvBeltJunction::StaticClass(), At, nullptr, nullptr,
                                                                                ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
    if (!Junction)
    {
        return nullptr;
    }
    // Set between the deferred spawn and FinishSpawning, so the source tool is already there when
    // play begins. The belt's own tool comes before Kit.
    Junction->SourceTool = MainBelt->SourceTool.Get() ? MainBelt->SourceTool.Get() : const_cast<UZorvToolDef*>(Kit);
    Junction->FinishSpawning(At);
    Junction->SetLayout(MainBelt, DistanceCm, BranchBelt, bInMerge);
    return Junction;
}

void AZorvBeltJunction::SetLayout(AZorvConveyor* MainBelt, float DistanceCm, AZorvConveyor* BranchBelt, bool bInMerge)
{
    // Leaves the former belt before Main is overwritten; afterwards nothing here would know which
    // belt to take the junction off.
    if (AZorvConveyor* Old = Main.Get(); Old && Old != MainBelt)
    {
        Old->RemoveJunction(this);
    }
    Main = MainBelt;
    MainD = DistanceCm;
    Branch = BranchBelt;
    bMerge = bInMerge;
    if (AZorvConveyor* Belt = Main.Get())
    {
        // Only a split is offered parcels by its belt. A merge is taken off the list, which also
        // covers a junction that was a split before.
        if (!bMerge)
        {
            Belt->AddJunction(this);
        }
        else
        {
            Belt->RemoveJunction(this);
        }
        // Has to come before UpdateVisuals, which works out the branch's side from the actor's
        // transform.
        SetActorLocationAndRotation(Belt->GetLocationAtDistance(MainD), FRotator(0.0, YawOf(Belt->GetDirectionAtDistance(MainD)), 0.0));
    }
    UpdateVisuals();
    ForceNetUpdate();
}

// Returns the litres the branch took, 0 when the load carries on along the main belt, or -1 when
// the filter wants the load down the branch but the branch has no room. The -1 case changes no
// counter, as the load has gone neither way.
float AZorvBeltJunction::OfferParcel(const FZorvParcel& Load)
{
    AZorvConveyor* Out = Branch.Get();
    if (bMerge || !Out || Out->IsActorBeingDestroyed())
    {
        return 0.f;
    }
    // Without a filter, loads alternate: one goes down and clears bBranchNext, the next passes and
    // sets it again. With a filter, the resource alone decides.
    const bool bDown = FilterMode == 0 ? bBranchNext : MatchesFilter(Load.Resource.Get());
    if (bDown)
    {
        if (Out->CanAcceptBulk(Load.Resource.Get()))
        {
            if (const float Took = Out->AddBulk(Load.Resource.Get(), Load.Litres, nullptr); Took > 0.f)
            {
                LitresLeft += Took;
                // Cleared only after the branch really took something. When the branch is full the
                // load passes instead and the flag stays set, so the next load tries the branch
                // again.
                if (FilterMode == 0)
                {
                    bBranchNext = false;
                }
                ForceNetUpdate();
                return Took;
            }
        }
        if (FilterMode != 0)
        {
            return -1.f;
        }
        LitresRight += Load.Litres;
        ForceNetUpdate();
        return 0.f;
    }
    if (FilterMode == 0)
    {
        bBranchNext = true;
    }
    LitresRight += Load.Litres;
    ForceNetUpdate();
    return 0.f;
}

// Finds both belts from where the junction stands, and changes nothing unless it finds a main belt
// and a branch.
void AZorvBeltJunction::Relink()
{
    UWorld* World = GetWorld();
    if (!World)
    {
        return;
    }
    const FVector P = GetActorLocation();
    AZorvConveyor* Found = nullptr;
    float FoundD = 0.f;
    float BestGap = 40.f;
    for (AZorvConveyor* Belt : TActorRange<AZorvConveyor>(World))
    {
        float D = 0.f;
        const float Gap = Belt->FindClosestDistance(P, D);
        // The nearest belt within 40 cm wins, but not at its ends: on a 300 cm belt the closest
        // point must lie between 20 and 280 cm. This keeps a branch that merely starts or stops
        // here from being taken for the main belt.
        if (Gap < BestGap && D > 20.f && D < Belt->GetLength() - 20.f)
        {
            BestGap = Gap;
            Found = Belt;
            FoundD = D;
        }
    }
    if (!Found)
    {
        return;
    }
    AZorvConveyor* FoundBranch = nullptr;
    double BestDistance = 160.0;
    for (AZorvConveyor* Belt : TActorRange<AZorvConveyor>(World))
    {
        if (Belt == Found)
        {
            continue;
        }
        // A merge is met by the branch's far end, a split by its start. The nearest such end
        // within 160 cm is chosen.
        const double Distance = FVector::Dist(P, Belt->GetLocationAtDistance(bMerge ? Belt->GetLength() : 0.f));
        if (Distance < BestDistance)
        {
            BestDistance = Distance;
            FoundBranch = Belt;
        }
    }
    if (FoundBranch)
    {
        SetLayout(Found, FoundD, FoundBranch, bMerge);
    }
}

void AZorvBeltJunction::Tick(float DeltaSeconds)
{
    // The splitter's intake and outlets play no part: only the looks and the links tick here.
    AZorvPoweredPlaceable::Tick(DeltaSeconds);
    UpdateLamp();
    // Clients get their links by replication. The server searches once a second until both belts
    // are known.
    if (!HasAuthority() || (Main.Get() && Branch.Get()))
    {
        return;
    }
    RelinkTimer -= DeltaSeconds;
    if (RelinkTimer <= 0.f)
    {
        RelinkTimer = 1.f;
        Relink();
    }
}

void AZorvBeltJunction::UpdateVisuals()
{
    if (!PartA || !PartB || !PartC || !Lamp)
    {
        return;
    }
    double S = 1.0;
    if (const AZorvConveyor* Out = Branch.Get())
    {
        // The side is read from the branch's start for a split, but for a merge from a point 120
        // cm before its end, as the end itself may lie on the junction. A shorter belt uses its
        // start.
        const FVector Ref = bMerge ? Out->GetLocationAtDistance(std::max(0.f, Out->GetLength() - 120.f)) : Out->GetLocationAtDistance(0.f);
        // S mirrors the layout across the main belt: with the branch at negative Y it is -1, and a
        // split's chute moves from Y 48 to -48 with its tilt reversed.
        S = GetActorTransform().InverseTransformPosition(Ref).Y >= 0.0 ? 1.0 : -1.0;
    }
    struct FPlace
    {
        UStaticMeshComponent* Part;
        const char* Art;
        FVector At;
        FRotator Turn;
        FVector Scale;
    };
    UStaticMesh* Cube = BasicShape("/Engine/BasicShapes/Cube.Cube");
    UStaticMesh* Sphere = BasicShape("/Engine/BasicShapes/Sphere.Sphere");
    const char* Names[] = {"SM_BeltPlough", "SM_BeltChute", "SM_BeltMergeChute", "SM_BeltSkirt", "SM_BeltJunctionPost", "SM_BeltFilterLamp"};
    bool bArt = true;
    for (const char* Name : Names)
    {
        // All or nothing: if one of the six meshes fails to load, every part falls back to a plain
        // cube or sphere, so the two styles never mix.
        bArt = bArt && LoadPropMesh(Name) != nullptr;
    }
    TArray<FPlace> Places;
    if (bMerge)
    {
        Places = {{PartA.Get(), "SM_BeltMergeChute", FVector(0, 0, 18), FRotator(0, 0, 14 * S), FVector(0.62, 0.56, 0.02)},
                  {PartB.Get(), "SM_BeltSkirt", FVector(0, 30, 16), FRotator(), FVector(0.62, 0.02, 0.24)},
                  {PartC.Get(), "SM_BeltSkirt", FVector(0, -30, 16), FRotator(), FVector(0.62, 0.02, 0.24)}};
        Lamp->SetVisibility(false);
    }
    else
    {
        Places = {{PartA.Get(), "SM_BeltPlough", FVector(0, 0, 11), FRotator(0, -35 * S, 0), FVector(0.03, 0.74, 0.16)},
                  {PartB.Get(), "SM_BeltChute", FVector(18, 48 * S, -14), FRotator(0, 0, 38 * S), FVector(0.5, 0.42, 0.02)},
                  {PartC.Get(), "SM_BeltJunctionPost", FVector(-20, -36 * S, 12), FRotator(0, S > 0 ? 180 : 0, 0), FVector(0.06, 0.06, 0.62)},
                  {Lamp.Get(), "SM_BeltFilterLamp", FVector(-20, -36 * S, bArt ? 52 : 48), FRotator(), FVector(0.17, 0.17, 0.17)}};
        Lamp->SetVisibility(true);
    }
    for (const FPlace& Place : Places)
    {
        UStaticMesh* Shape = bArt ? LoadPropMesh(Place.Art) : (Place.Part == Lamp.Get() ? Sphere : Cube);
        if (Shape && Place.Part->GetStaticMesh() != Shape)
        {
            Place.Part->SetStaticMesh(Shape);
        }
        Place.Part->SetRelativeLocationAndRotation(Place.At, Place.Turn);
        // The listed scales shape the plain cubes and sphere; the art meshes keep their own size.
        Place.Part->SetRelativeScale3D(bArt ? FVector(1.0, 1.0, 1.0) : Place.Scale);
    }
    if (bArt && !bMerge)
    {
        PaintPlough();
    }
}

void AZorvBeltJunction::OnRep_Layout() { UpdateVisuals(); }

// Tints an instance of the material made for this junction, so other users of the shared yellow
// keep their colour. Without the material the part stays as it is.
void AZorvBeltJunction::PaintPlough()
{
    UMaterialInterface* Yellow = LoadPropMaterial("MI_SafetyYellow");
    UMaterialInstanceDynamic* Plough = Yellow ? UMaterialInstanceDynamic::Create(Yellow, this) : nullptr;
    if (!Plough)
    {
        return;
    }
    const UZorvToolDef* Kit = SourceTool.Get();
    const FLinearColor Tint = Kit ? Kit->TintColor : ZorvBelts::DefaultTint();
    Plough->SetVectorParameterValue(FName("BaseColor"), Tint);
    // The renderer's own name for the same tint.
    Plough->SetVectorParameterValue(FName("Color"), Tint);
    PartA->SetMaterial(0, Plough);
}

void AZorvBeltJunction::OnRep_Source()
{
    // The placed look of the kit is not shown: the parts are the junction.
    UMaterialInterface* Steel = LoadPropMaterial("MI_SteelDark");
    // With the art present UpdateVisuals paints a split's plough, and the other parts get no
    // material here.
    if (!LoadPropMesh("SM_BeltFilterLamp"))
    {
        PaintPlough();
        if (Steel)
        {
            PartB->SetMaterial(0, Steel);
            PartC->SetMaterial(0, Steel);
        }
    }
    PrepareLamp();
    UpdateVisuals();
}

FText AZorvBeltJunction::GetFilterText() const
{
    switch (FilterMode)
    {
    case 1:
        return LOCTEXT("JOre", "all ore down the branch, waste carries on");
    case 2:
        return LOCTEXT("JWaste", "all waste down the branch, ore carries on");
    case 3:
        // A filter resource that is not set leaves the name blank.
        return FText::Format(LOCTEXT("JRes", "{0} down the branch, the rest carries on"), FilterResource ? FilterResource->DisplayName : FText());
    default:
        return LOCTEXT("JNone", "every other load down the branch");
    }
}

// A split refuses bulk, as its loads come through OfferParcel; a merge refuses until it has a main
// belt.
bool AZorvBeltJunction::CanAcceptBulk(UZorvResourceDef* Resource) const { return bMerge && Resource && Main.Get(); }

float AZorvBeltJunction::AddBulk(UZorvResourceDef* Resource, float Litres, IZorvWorker* Instigator)
{
    (void)Instigator;
    // Written as a negated comparison so that NaN is refused too; isfinite then stops infinity.
    if (!HasAuthority() || !(Litres > 0.f) || !std::isfinite(Litres) || !CanAcceptBulk(Resource))
    {
        return 0.f;
    }
    // The main belt may take less than was offered. Only what it took is counted and returned, so
    // the giver keeps the rest.
    const float Took = Main->AcceptAt(Resource, Litres, MainD);
    if (Took > 0.f)
    {
        LitresLeft += Took;
        ForceNetUpdate();
    }
    return Took;
}

// LitresLeft has two meanings: litres merged in for a merge, litres sent down the branch for a
// split.
FText AZorvBeltJunction::GetBulkDescription() const
{
    if (bMerge)
    {
        return FText::Format(LOCTEXT("MergeDesc", "Belt merge: the branch drops its loads on here where there is room. {0} clods merged in"),
                             ZorvBelts::ClodCount(LitresLeft));
    }
    return FText::Format(LOCTEXT("SplitDesc", "Belt split - {0}. Sent {1} clods down the branch, {2} carried on"), GetFilterText(),
                         ZorvBelts::ClodCount(LitresLeft), ZorvBelts::ClodCount(LitresRight));
}

FText AZorvBeltJunction::GetPromptText(IZorvWorker* Viewer) const
{
    (void)Viewer;
    if (bMerge)
    {
        return GetBulkDescription();
    }
    return FText::Format(LOCTEXT("SplitPrompt", "{0}  [E] change filter (hold a bucket of a material to send that)"), GetBulkDescription());
}

void AZorvBeltJunction::Interact(IZorvWorker* Worker)
{
    // A merge has no filter to change, so using it does nothing.
    if (!HasAuthority() || !Worker || bMerge || IsActorBeingDestroyed())
    {
        return;
    }
    CycleFilter(Worker);
    ForceNetUpdate();
    UpdateLamp();
    Worker->ClientMessage(FText::Format(LOCTEXT("SplitSet", "Belt split: {0}."), GetFilterText()));
}

bool AZorvBeltJunction::TryApplyKit(UZorvToolDef* Kit, AZorvCharacter* By)
{
    (void)Kit;
    (void)By;
    return false;
}

// Joins the base text, the filter, the flag "jm" (1 for a merge) and the counters with semicolons;
// an empty base text adds none in front. The belts and the distance are not part of it.
FString AZorvBeltJunction::CaptureSettings() const
{
    FString Text = AZorvPoweredPlaceable::CaptureSettings();
    Text += (Text.empty() ? "" : ";") + CaptureFilterSettings();
    // The counters follow the layout flag, so a junction's text still begins as it always did.
    return Text + Str::Printf(";jm=%d;", bMerge ? 1 : 0) + CaptureCounterSettings();
}

void AZorvBeltJunction::ApplySettings(const TMap<FString, FString>& Settings)
{
    AZorvPoweredPlaceable::ApplySettings(Settings);
    ApplyFilterSettings(Settings);
    ApplyCounterSettings(Settings);
    if (const auto Found = Settings.find(FString("jm")); Found != Settings.end())
    {
        // Any number but 0 means a merge, and text that is no number reads as 0. Without the key
        // the flag keeps its value.
        bMerge = std::strtol(Found->second.c_str(), nullptr, 10) != 0;
    }
    // Lets the next server tick search at once if a link is missing. By then bMerge is restored,
    // which Relink needs to pick the right end of the branch.
    RelinkTimer = 0.f;
    LampMode = -1;
}

bool AZorvBeltJunction::CanPickUp(AZorvCharacter* By) const
{
    (void)By;
    return false;
}

void AZorvBeltJunction::BeginPlay()
{
    AZorvBeltSplitter::BeginPlay();
    // Gives a first look before any belts are linked; SetLayout draws it again once they are.
    UpdateVisuals();
}

void AZorvBeltJunction::EndPlay(EEndPlayReason Reason)
{
    // Comes off the belt before the splitter's own teardown, so the belt does not keep a junction
    // that has ended play.
    if (AZorvConveyor* Belt = Main.Get())
    {
        Belt->RemoveJunction(this);
    }
    AZorvBeltSplitter::EndPlay(Reason);
}

#undef LOCTEXT_NAMESPACE
