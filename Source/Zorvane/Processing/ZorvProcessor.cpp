/*
 * Turns bulk material in a hopper into one product held at a chute, burning fuel on the way if the
 * firebox holds some. AddBulk fills the hopper or the firebox; on the server Tick then refreshes
 * the stats, pushes finished output away, picks the machine state and runs ProcessStep when
 * nothing stands in the way. PushOutput hands the product to the container FindOutputTarget picks,
 * while players take counted items through Interact. Hopper, firebox and output each hold one
 * resource at a time. Clients work out stats, visuals and lamp only, from the replicated fields.
 */
#include "Zorvane/Processing/ZorvProcessor.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Audio/AudioComponent.h"
#include "Engine/Audio/SoundWave.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Automation/ZorvPartsLedger.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Items/ZorvWorkerSite.h"
#include "Zorvane/Data/ZorvRecipe.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Data/ZorvUnits.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Processing/ZorvGenerator.h"
#include "Zorvane/Processing/ZorvConveyor.h"
#include "Zorvane/Rails/ZorvSplineSegment.h"
#include "Zorvane/Shift/ZorvCompanyDesk.h"
#include "Zorvane/Shift/ZorvWorkingDay.h"
#include "Zorvane/Data/ZorvHandedClass.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

ZCLASS_IMPL(AZorvProcessor)

// The headframe, a floor below, tips into machines.
static const bool GZorvProcessorHandedIn = (TZorvHandedClass<FZorvProcessorSlot>::Set(&AZorvProcessor::StaticClass), true);

namespace
{
float Stat(const UZorvToolDef* Tool, const char* Key, float Default)
{
    if (!Tool)
    {
        return Default;
    }
    const auto Found = Tool->Stats.find(FName(Key));
    return Found != Tool->Stats.end() ? Found->second : Default;
}

// Decides between the two ways of handling output: whole items on a tray, or loose litres. A null
// resource counts as loose.
bool IsCounted(const UZorvResourceDef* Resource)
{
    return Resource && Resource->Form == EZorvResourceForm::Discrete;
}

// Rounds down, with a little slack for float error: 2.99995 gives 3, while 2.9 gives 2.
int32 WholeItems(float Amount)
{
    return int32(std::floor(double(Amount) + 0.0001));
}

// The settings entries, in the order they are written.
const char* const SettingsKeys[] = {"pin", "pfuel", "pout", "pcarry"};
} // namespace

AZorvProcessor::AZorvProcessor()
{
    PowerDemandKW = 2.5f;
    BoxSizeCm = FVector(160.0, 120.0, 150.0);
    StatusLamp.Create(*this, Mesh.Get());
}

void AZorvProcessor::DeclareProperties(TPropertyBuilder<AZorvProcessor>& P)
{
    ZPROP(P, MachineTag).Edit();
    ZPROP(P, InputResource).Replicated();
    ZPROP(P, InputLitres).Replicated();
    ZPROP(P, InputCapacity).Edit();
    ZPROP(P, RateLitresPerSec).Edit();
    ZPROP(P, OutputOffset).Edit();
    ZPROP(P, InputOffset).Edit();
    ZPROP(P, bUsesFuel).Edit();
    ZPROP(P, FuelResource).Replicated();
    ZPROP(P, FuelLitres).Replicated();
    ZPROP(P, FuelCapacity).Edit();
    ZPROP(P, FuelPerLitre).Edit();
    ZPROP(P, OutputResource).RepNotify(&AZorvProcessor::OnRep_Output);
    ZPROP(P, OutputAmount).RepNotify(&AZorvProcessor::OnRep_Output);
    ZPROP(P, OutputCapacity).Edit();
    ZPROP(P, State).RepNotify(&AZorvProcessor::OnRep_MachineState);
}

void AZorvProcessor::OnRep_Output()
{
    RefreshOutputVisual();
}

void AZorvProcessor::OnRep_MachineState() {}

FText AZorvProcessor::DescribeInputs() const
{
    return NSLOCTEXT("ZorvProcessing", "WasherTakes", "ore, crushed ore or coal");
}

// Runs every tick on server and clients. Each value comes from the tool's stat, or from the class
// default when the tool is missing or lacks that stat; starting from the current fields instead
// would multiply the card modifiers in again each tick.
void AZorvProcessor::ApplyToolStats()
{
    const AZorvProcessor* D = static_cast<const AZorvProcessor*>(GetClass()->GetDefaultObject());
    const UZorvToolDef* Tool = SourceTool.Get();
    RateLitresPerSec = CardModifier("Rate") * Stat(Tool, "Rate", D->RateLitresPerSec);
    PowerDemandKW = CardModifier("PowerUse") * Stat(Tool, "PowerKW", D->PowerDemandKW);
    InputCapacity = Stat(Tool, "Buffer", D->InputCapacity);
    OutputCapacity = Stat(Tool, "Tray", D->OutputCapacity);
    FuelCapacity = Stat(Tool, "Fuel", D->FuelCapacity);
    FuelPerLitre = Stat(Tool, "FuelPerL", D->FuelPerLitre);
}

void AZorvProcessor::TickVisuals(float DeltaSeconds)
{
    if (MachineTag == FName("Washer"))
    {
        TurnSpinPart(DeltaSeconds, State == EZorvMachineState::Running ? 140.f : 0.f);
    }
    TickHum(DeltaSeconds);
}

// Fades the hum in over half a second and out over a full second, so short stops do not cut the
// sound off. A dedicated server plays nothing.
void AZorvProcessor::TickHum(float DeltaSeconds)
{
    const UWorld* World = GetWorld();
    if (!World || World->GetNetMode() == NM_DedicatedServer)
    {
        return;
    }
    const bool bRunning = State == EZorvMachineState::Running;
    HumLevel = bRunning ? std::min(1.f, HumLevel + 2.f * DeltaSeconds) : std::max(0.f, HumLevel - DeltaSeconds);
    // The sound component is made the first time the machine runs, and its pitch is set only then.
    // A rate of 8 gives pitch 1, a rate of 4 would give 0.5 and is held at 0.7.
    if (!HumAudio && bRunning)
    {
        if (USoundBase* Hum = Cast<USoundBase>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Audio/AMB_MachineHum.AMB_MachineHum")))
        {
            HumAudio = NewObject<UAudioComponent>(this, FName("HumAudio"));
            HumAudio->SetSound(Hum);
            HumAudio->SetupAttachment(GetRootComponent());
            HumAudio->RegisterComponent();
            // Each kind its own note: the crusher low and heavy, the kiln's fans higher.
            HumAudio->SetPitchMultiplier(std::clamp(RateLitresPerSec / 8.f, 0.7f, 1.4f));
        }
    }
    if (!HumAudio)
    {
        return;
    }
    if (HumLevel > 0.f && !HumAudio->IsPlaying())
    {
        HumAudio->Play();
    }
    HumAudio->SetVolumeMultiplier(0.45f * HumLevel);
    if (HumLevel <= 0.f && HumAudio->IsPlaying())
    {
        HumAudio->Stop();
    }
}

void AZorvProcessor::RefreshOutputVisual() {}

// Asks the class default, not this machine's own bUsesFuel. A machine whose own flag is off while
// its class default is on therefore still accepts fuel and shows its firebox, but does not stop
// for want of it.
bool AZorvProcessor::ClassUsesFuel() const
{
    return static_cast<const AZorvProcessor*>(GetClass()->GetDefaultObject())->bUsesFuel;
}

bool AZorvProcessor::HasFuelAtHand() const
{
    return FuelResource && FuelLitres > 0.001f && FuelResource->IsFuel();
}

// Null when the hopper is empty or its resource has no recipe for this MachineTag; Tick treats
// both as nothing to do.
const FZorvRecipe* AZorvProcessor::CurrentRecipe() const
{
    return InputResource && InputLitres > 0.f ? UZorvResourceDef::FindRecipe(InputResource.Get(), MachineTag) : nullptr;
}

// The stats must be fresh before anything below uses them. Output is pushed before the state is
// chosen, so room made at the chute can be used in the same tick.
void AZorvProcessor::Tick(float DeltaSeconds)
{
    AZorvPoweredPlaceable::Tick(DeltaSeconds);
    ApplyToolStats();
    TickVisuals(DeltaSeconds);
    if (!HasAuthority())
    {
        TickLamp();
        return;
    }
    // At most one push every 0.2 s, and none without power, so an unpowered machine keeps its
    // output.
    PushTimer -= DeltaSeconds;
    if (bPowered && OutputAmount > 0.f && PushTimer <= 0.f)
    {
        PushTimer = 0.2f;
        PushOutput();
    }
    const FZorvRecipe* Recipe = CurrentRecipe();
    const UZorvResourceDef* Product = Recipe ? Recipe->Outputs[0].Output.Get() : nullptr;
    EZorvMachineState Next = EZorvMachineState::Idle;
    // The order of these tests decides which reason is shown when several apply: power first, then
    // missing input, then a blocked output, then fuel. Only the last branch consumes anything.
    if (!bPowered)
    {
        Next = EZorvMachineState::NoPower;
        RunLinger = 0.f;
    }
    else if (!Product)
    {
        // After the last real step the machine goes on showing Running for up to 1.5 s, so a
        // hopper fed in small portions does not flicker between Running and Idle. Nothing is
        // processed meanwhile.
        if (RunLinger > 0.f)
        {
            Next = EZorvMachineState::Running;
            RunLinger -= DeltaSeconds;
        }
        else
        {
            RunLinger = 0.f;
        }
    }
    else if ((OutputAmount > 0.001f && OutputResource && OutputResource.Get() != Product) || OutputAmount >= OutputCapacity - 0.001f)
    {
        // Either the output is full or it still holds a different product; the two are never
        // mixed. GetStatusText tells the cases apart.
        Next = EZorvMachineState::OutputFull;
        RunLinger = 0.f;
    }
    else if (bUsesFuel && !HasFuelAtHand())
    {
        Next = EZorvMachineState::NoFuel;
        RunLinger = 0.f;
    }
    else
    {
        ProcessStep(DeltaSeconds, *Recipe);
        Next = EZorvMachineState::Running;
        RunLinger = 1.5f;
    }
    if (Next != State)
    {
        State = Next;
        ForceNetUpdate();
    }
    // While running, the changing amounts are sent about four times a second; a change of state is
    // sent at once above.
    NetTimer -= DeltaSeconds;
    if (State == EZorvMachineState::Running && NetTimer <= 0.f)
    {
        NetTimer = 0.25f;
        ForceNetUpdate();
    }
    TickLamp();
}

void AZorvProcessor::TickLamp()
{
    if (const UWorld* World = GetWorld(); World && World->GetNetMode() != NM_DedicatedServer)
    {
        StatusLamp.Show(FZorvStatusLamp::ForMachine(State), World->GetTimeSeconds());
    }
}

// Processes one tick's worth of input. The caller must have checked power, fuel and output first,
// and Recipe must belong to the resource in the hopper, with at least one output.
void AZorvProcessor::ProcessStep(float DeltaSeconds, const FZorvRecipe& Recipe)
{
    UZorvResourceDef* Product = Recipe.Outputs[0].Output.Get();
    const float Ratio = Recipe.Outputs[0].Ratio;
    const bool bCounted = IsCounted(Product);
    // Tick lets a new product in only once the old one is practically gone. The unfinished
    // fraction of an item belongs to the old product, so it is dropped here.
    if (OutputResource.Get() != Product)
    {
        OutputResource = Product;
        OutputCarry = 0.f;
    }
    const float Wanted = std::min(RateLitresPerSec * Recipe.RateMul * DeltaSeconds, InputLitres);
    // The fraction in OutputCarry already has a claim on the tray. With capacity 10, 9 items out,
    // a carry of 0.4 and a ratio of 0.5, the room is 0.6 items, which allows about 1.2 litres of
    // input. The small extra in Allowed helps the last item reach a whole number.
    const float Room = std::max(0.f, OutputCapacity - OutputAmount - (bCounted ? OutputCarry : 0.f));
    const float Allowed = Room / std::max(Ratio, 0.0001f) + 0.0001f;
    float Q = std::min(Allowed, Wanted);
    if (HasFuelAtHand() && FuelPerLitre > 0.f)
    {
        // Fuel needed for Q litres of input, less for a fuel of higher FuelValue. If a machine
        // that depends on fuel runs short, Q shrinks to match: with Q 2, Need 0.2 and 0.05 litres
        // left, only 0.5 litres are processed. A machine that does not depend on fuel keeps its
        // full Q and simply burns what is there.
        const float Need = FuelPerLitre * Q / FuelResource->FuelValue;
        if (Need > FuelLitres && bUsesFuel)
        {
            Q = Q * FuelLitres / Need;
        }
        FuelLitres -= std::min(FuelLitres, Need);
        // A trace of fuel is cleared together with its resource, which frees the firebox for
        // another kind of fuel.
        if (FuelLitres <= 0.001f)
        {
            FuelLitres = 0.f;
            FuelResource = nullptr;
        }
    }
    InputLitres -= Q;
    LitresProcessed += Q;
    if (!bCounted)
    {
        OutputAmount += Ratio * Q;
        OutputMade += Ratio * Q;
    }
    else
    {
        // Counted products gather as a fraction and move to the tray only as whole items. At a
        // ratio of 0.5, steps of 0.8 litres add 0.4 each: after the third the carry is 1.2, one
        // item moves over and 0.2 stays.
        OutputCarry += Ratio * Q;
        const int32 Whole = WholeItems(OutputCarry);
        if (Whole >= 1)
        {
            OutputAmount += float(Whole);
            OutputMade += float(Whole);
            OutputCarry = std::max(0.f, OutputCarry - float(Whole));
            // The site's first ingot is a milestone of its own.
            if (Str::Contains(Product->ResourceId.ToString(), "Ingot", ESearchCase::IgnoreCase))
            {
                const IZorvCompanyDesk* Desk = IZorvCompanyDesk::Find(GetWorld());
                // Granted only when both the desk and the working day are found and the unlock is
                // not yet held, so later ingots skip it.
                if (IZorvWorkingDay* Day = IZorvWorkingDay::Find(GetWorld()); Day && Desk && !Desk->IsUnlocked("First.Ingot"))
                {
                    Day->GrantUnlock("First.Ingot");
                }
            }
            RefreshOutputVisual();
            ForceNetUpdate();
        }
    }
    // Leftovers too small to matter are thrown away so the hopper becomes free for a different
    // resource.
    if (InputLitres <= 0.01f)
    {
        InputResource = nullptr;
        InputLitres = 0.f;
        ForceNetUpdate();
    }
}

// In a class that uses fuel, anything that burns goes to the firebox and is never tried as input,
// even if a recipe for it exists. The firebox wants at least about half a litre free, so it is not
// topped up in tiny amounts. Hopper and firebox each take a new resource only when empty.
bool AZorvProcessor::CanAcceptBulk(UZorvResourceDef* Resource) const
{
    if (!Resource)
    {
        return false;
    }
    if (ClassUsesFuel() && Resource->IsFuel())
    {
        if (FuelLitres >= FuelCapacity - 0.5f)
        {
            return false;
        }
        return !(FuelResource && FuelLitres > 0.f) || FuelResource.Get() == Resource;
    }
    if (!UZorvResourceDef::FindRecipe(Resource, MachineTag) || InputLitres >= InputCapacity - 0.01f)
    {
        return false;
    }
    return !(InputResource && InputLitres > 0.f) || InputResource.Get() == Resource;
}

// Server only. Returns the litres that really went in, which can be fewer than offered: a hopper
// of 100 holding 97 takes 3 of 10. The fuel test must match the one in CanAcceptBulk, or material
// would be checked against one store and put in the other.
float AZorvProcessor::AddBulk(UZorvResourceDef* Resource, float Litres, IZorvWorker* Instigator)
{
    (void)Instigator;
    // Written as a negated comparison so that a NaN amount is refused along with zero and negative
    // ones.
    if (!HasAuthority() || !(Litres > 0.f) || !CanAcceptBulk(Resource))
    {
        return 0.f;
    }
    float Taken = 0.f;
    if (ClassUsesFuel() && Resource->IsFuel())
    {
        FuelResource = Resource;
        Taken = std::min(FuelCapacity - FuelLitres, Litres);
        FuelLitres += Taken;
    }
    else
    {
        InputResource = Resource;
        Taken = std::min(InputCapacity - InputLitres, Litres);
        InputLitres += Taken;
    }
    ForceNetUpdate();
    return Taken;
}

FVector AZorvProcessor::GetOutputPoint() const
{
    return GetActorTransform().TransformPosition(OutputOffset);
}

// Moves output to the container at the chute and subtracts just what that container reports as
// taken, so whatever it refuses stays here.
void AZorvProcessor::PushOutput()
{
    if (!OutputResource || OutputAmount <= 0.f)
    {
        OutputAmount = std::max(OutputAmount, 0.f);
        return;
    }
    const bool bCounted = IsCounted(OutputResource.Get());
    // Counted items are offered whole and at most five per push; a loose product is offered in
    // full.
    const float Offered = bCounted ? float(std::min(WholeItems(OutputAmount), 5)) : OutputAmount;
    if (Offered <= 0.f)
    {
        return;
    }
    float Taken = 0.f;
    // When a target exists but takes nothing, the output backs up rather than spilling. Only with
    // no target at all is a loose product dropped as a pile, once 5 litres have gathered or the
    // hopper is empty, which avoids a stream of tiny piles. Counted items wait on the tray.
    if (AActor* Target = FindOutputTarget())
    {
        if (IZorvBulkContainer* Into = dynamic_cast<IZorvBulkContainer*>(Target))
        {
            Taken = Into->AddBulk(OutputResource.Get(), Offered, nullptr);
        }
    }
    else if (!bCounted && (OutputAmount >= 5.f || InputLitres <= 0.f))
    {
        AZorvPileActor::SpawnOrTopUp(GetWorld(), OutputResource.Get(), OutputAmount, GetOutputPoint(), true, 0, FVector::ZeroVector);
        Taken = OutputAmount;
    }
    if (Taken > 0.f)
    {
        OutputAmount = std::max(0.f, OutputAmount - Taken);
        if (OutputAmount < 0.001f)
        {
            OutputAmount = 0.f;
        }
        RefreshOutputVisual();
        ForceNetUpdate();
    }
}

// Finds the nearest bulk container around the chute. Because it walks every actor in the world,
// the answer is kept for a second.
AActor* AZorvProcessor::FindOutputTarget()
{
    UWorld* World = GetWorld();
    if (!World)
    {
        return nullptr;
    }
    const double Now = World->GetTimeSeconds();
    // Within that second a live target is reused and a known absence is answered with null. If
    // there was a target and it has since gone, the search runs again at once.
    if (Now < NextTargetSearch)
    {
        if (AActor* Kept = OutputTarget.Get())
        {
            return Kept;
        }
        if (!bHadTarget)
        {
            return nullptr;
        }
    }
    NextTargetSearch = Now + 1.0;
    const FVector Chute = GetOutputPoint();
    AActor* Best = nullptr;
    double BestDistance = 0.0;
    for (AActor* Actor : TActorRange<AActor>(World))
    {
        if (Actor == this || Actor->IsActorBeingDestroyed() || !dynamic_cast<IZorvBulkContainer*>(Actor) || dynamic_cast<AZorvPileActor*>(Actor) ||
            dynamic_cast<AZorvItemActor*>(Actor) || dynamic_cast<AZorvCharacter*>(Actor) || dynamic_cast<AZorvGenerator*>(Actor))
        {
            continue;
        }
        FVector Point = Actor->GetRootComponent() ? Actor->GetActorLocation() : FVector::ZeroVector;
        if (const AZorvProcessor* Machine = dynamic_cast<const AZorvProcessor*>(Actor))
        {
            const UZorvResourceDef* Product = OutputResource.Get();
            // Another machine is a target only if it has a recipe for the product or the product
            // is a fuel; this is skipped while no product is known.
            if (Product && !UZorvResourceDef::FindRecipe(Product, Machine->MachineTag) && !Product->IsFuel())
            {
                continue;
            }
            Point = Machine->GetActorTransform().TransformPosition(Machine->InputOffset);
        }
        else if (const AZorvSplineSegment* Belt = dynamic_cast<const AZorvSplineSegment*>(Actor); Belt && dynamic_cast<const AZorvConveyor*>(Actor))
        {
            // A belt is measured from a point 10 cm along it, or from its end if it is shorter, so
            // only its loading end counts as being near the chute.
            Point = Belt->GetLocationAtDistance(std::min(Belt->GetLength(), 10.f));
        }
        const double Up = Point.Z - Chute.Z;
        const double Across = FVector(Point.X - Chute.X, Point.Y - Chute.Y, 0.0).Size();
        // The receiving point may lie up to 200 cm below or 160 cm above the chute, and less than
        // 125 cm to the side.
        if (Up < -200.0 || Up > 160.0 || Across >= 125.0)
        {
            continue;
        }
        const double Distance = FVector::Dist(Point, Chute);
        if (!Best || Distance < BestDistance)
        {
            Best = Actor;
            BestDistance = Distance;
        }
    }
    OutputTarget = Best;
    // Remembers whether this search found anything, so that a target lost later can be told from
    // never having had one.
    bHadTarget = Best != nullptr;
    return Best;
}

FText AZorvProcessor::MachineName() const
{
    return SourceTool ? SourceTool->DisplayName : NSLOCTEXT("ZorvProcessing", "Washer", "Ore Washer");
}

FText AZorvProcessor::GetStatusText() const
{
    switch (State)
    {
    case EZorvMachineState::Running:
    {
        // The rate the hopper really empties at: the recipe's factor counts.
        const FZorvRecipe* Recipe = CurrentRecipe();
        // At 8 litres a second and a recipe factor of 1 this shows 40 clods a minute. During the
        // short linger after the hopper empties there is no recipe, so the factor is taken as 1.
        const float Rate = RateLitresPerSec * (Recipe ? Recipe->RateMul : 1.f) * 5.f;
        return FText::Format(NSLOCTEXT("ZorvProcessing", "StRun", "RUNNING - {0} clods a minute"), FText::AsNumber(int64(std::floor(Rate + 0.5f))));
    }
    case EZorvMachineState::NoPower:
        // Rounded to one decimal, so 2.46 kW reads as 2.5.
        return FText::Format(NSLOCTEXT("ZorvProcessing", "StNoPower", "NO POWER - needs a fuelled generator within range ({0} kW)"),
                             FText::AsNumber(std::floor(double(PowerDemandKW) * 10.0 + 0.5) / 10.0));
    case EZorvMachineState::NoFuel:
        return NSLOCTEXT("ZorvProcessing", "StNoFuel", "NO FUEL - pour coal into the firebox");
    case EZorvMachineState::OutputFull:
    {
        const FZorvRecipe* Recipe = CurrentRecipe();
        // The hopper's recipe makes something other than what the chute holds, so clearing the
        // chute is the only way on. Otherwise the output is simply full, and the advice depends on
        // whether it is loose or counted.
        if (Recipe && OutputResource.Get() != Recipe->Outputs[0].Output.Get())
        {
            return FText::Format(NSLOCTEXT("ZorvProcessing", "StMixed", "WAITING - the chute still holds {0}; clear it first"),
                                 FText::FromString(ZorvUnits::ResourceName(OutputResource.Get())));
        }
        if (!IsCounted(OutputResource.Get()))
        {
            return NSLOCTEXT("ZorvProcessing", "StBacked", "OUTPUT FULL - the belt or bin at the chute is backed up");
        }
        return FText::Format(NSLOCTEXT("ZorvProcessing", "StTrayFull", "TRAY FULL - take the {0} ([E]) or put a belt or cart at the chute"),
                             FText::FromString(ZorvUnits::ResourceName(OutputResource.Get())));
    }
    case EZorvMachineState::Idle:
    default:
        return FText::Format(NSLOCTEXT("ZorvProcessing", "StIdle", "IDLE - feed it {0}"), DescribeInputs());
    }
}

FText AZorvProcessor::GetBulkDescription() const
{
    return FText::Format(NSLOCTEXT("ZorvProcessing", "ProcDesc", "{0}: {1}"), MachineName(), GetStatusText());
}

// Tier 1 plus one for each unlock whose name starts with "Upgrade." and the tool's family: two
// such unlocks give tier 3. Without a desk, tool or family it stays 1.
int32 AZorvProcessor::GetTier() const
{
    const IZorvCompanyDesk* Desk = IZorvCompanyDesk::Find(GetWorld());
    const UZorvToolDef* Tool = SourceTool.Get();
    if (!Desk || !Tool || Tool->Family.IsNone())
    {
        return 1;
    }
    return 1 + Desk->CountUnlocksWithPrefix("Upgrade." + Tool->Family.ToString());
}

FText AZorvProcessor::GetPromptText(IZorvWorker* Viewer) const
{
    TArray<FString> Lines;
    if (!InputResource || InputLitres <= 0.f)
    {
        Lines.push_back(Str::Printf("IN empty (its hopper holds %s clods)", ZorvUnits::ClodCountText(InputCapacity).c_str()));
    }
    else
    {
        Lines.push_back(Str::Printf("IN %s/%s clods of %s", ZorvUnits::ClodCountText(InputLitres).c_str(), ZorvUnits::ClodCountText(InputCapacity).c_str(),
                                    ZorvUnits::ResourceName(InputResource.Get()).c_str()));
    }
    if (ClassUsesFuel())
    {
        if (!FuelResource || FuelLitres <= 0.f)
        {
            Lines.push_back(bUsesFuel ? "FUEL empty" : "HEAT electric");
        }
        else
        {
            Lines.push_back(Str::Printf("FUEL %s/%s clods of %s", ZorvUnits::ClodCountText(FuelLitres).c_str(), ZorvUnits::ClodCountText(FuelCapacity).c_str(),
                                        ZorvUnits::ResourceName(FuelResource.Get()).c_str()));
        }
    }
    const bool bCounted = IsCounted(OutputResource.Get());
    // Below one item, or half a litre of a loose product, the output is treated as empty and the
    // prompt names what the current recipe will make.
    const bool bWaiting = OutputResource && OutputAmount >= (bCounted ? 1.f : 0.5f);
    if (!bWaiting)
    {
        if (const FZorvRecipe* Recipe = CurrentRecipe())
        {
            Lines.push_back("OUT -> " + ZorvUnits::ResourceName(Recipe->Outputs[0].Output.Get()));
        }
    }
    else if (!bCounted)
    {
        Lines.push_back(
            Str::Printf("OUT %s clods of %s", ZorvUnits::ClodCountText(OutputAmount).c_str(), ZorvUnits::ResourceName(OutputResource.Get()).c_str()));
    }
    else
    {
        Lines.push_back(Str::Printf("TRAY %d/%d %s", WholeItems(OutputAmount), int32(std::floor(OutputCapacity + 0.5f)),
                                    ZorvUnits::ResourceName(OutputResource.Get()).c_str()));
    }
    FString Hint = "   [LMB bucket] load";
    // Must follow the same test as Interact, where [E] takes items first and reaches the pick-up
    // only when no whole item is waiting.
    if (bCounted && OutputAmount >= 1.f)
    {
        Hint += "  [E] take";
    }
    else if (CanPickUp(dynamic_cast<AZorvCharacter*>(Viewer)))
    {
        Hint += "  [E] pick up";
    }
    const FString Header = Str::Printf("%s  T%d  -  %s", MachineName().ToString().c_str(), GetTier(), GetStatusText().ToString().c_str());
    return FText::FromString(Header + "\n" + Str::Join(Lines, "   |   ") + Hint);
}

// Takes up to one stack of finished items per press; with a stack size of 5 and 7 items on the
// tray, 2 remain. Without a whole item to take, the base class handles the key.
void AZorvProcessor::Interact(IZorvWorker* Worker)
{
    if (!HasAuthority() || !Worker)
    {
        return;
    }
    if (IsCounted(OutputResource.Get()) && OutputAmount >= 1.f)
    {
        const int32 N = std::min(WholeItems(OutputAmount), std::max(1, OutputResource->StackSize));
        UZorvInventoryComponent* Hotbar = Worker->GetHotbar();
        // The tray is reduced only after the hotbar has accepted the items, so a full hotbar loses
        // nothing.
        if (!Hotbar || !Hotbar->AddItem(FZorvItemInstance::MakeResource(OutputResource.Get(), float(N))))
        {
            Worker->ClientMessage(NSLOCTEXT("ZorvProcessing", "HandsFull", "Hands full - free a hotbar slot first."));
            return;
        }
        OutputAmount = std::max(0.f, OutputAmount - float(N));
        RefreshOutputVisual();
        ForceNetUpdate();
        Worker->ClientMessage(
            FText::FromString(Str::Printf("Took %s off the tray.", IZorvPartsLedger::PartCountText(OutputResource.Get(), N).c_str())));
        return;
    }
    AZorvPoweredPlaceable::Interact(Worker);
}

// Hopper and firebox must be completely empty, while a trace of output under 0.01 does not block
// the pick-up.
bool AZorvProcessor::CanPickUp(AZorvCharacter* By) const
{
    (void)By;
    return InputLitres <= 0.f && OutputAmount < 0.01f && FuelLitres <= 0.f;
}

bool AZorvProcessor::ShowsRealArt() const
{
    const UStaticMesh* Shown = Mesh ? Mesh->GetStaticMesh() : nullptr;
    return Shown && Shown != DefaultCubeMesh();
}

// Sets up what depends on the source tool. The base call comes first, and the lamp is fitted
// afterwards according to whether the mesh is real art or still the default cube.
void AZorvProcessor::OnRep_Source()
{
    AZorvPoweredPlaceable::OnRep_Source();
    ApplyToolStats();
    if (MachineTag == FName("Washer"))
    {
        AttachSpinPart("SM_OreWasher_Drum", FVector(8.0, -10.0, 95.0));
    }
    StatusLamp.Fit(*this, ShowsRealArt(), LampLocation);
    RefreshOutputVisual();
}

// Writes each store as key=resource:amount, for example "pin=X:12.5000;pout=Y:2.0000" for ids X
// and Y. Empty stores are left out. Finished output and the unfinished fraction are separate
// entries with the same resource, so a part-made item survives a save.
FString AZorvProcessor::CaptureSettings() const
{
    const std::pair<const UZorvResourceDef*, float> Entries[] = {
        {InputResource.Get(), InputLitres}, {FuelResource.Get(), FuelLitres}, {OutputResource.Get(), OutputAmount}, {OutputResource.Get(), OutputCarry}};
    FString Text;
    for (size_t I = 0; I < 4; ++I)
    {
        if (Entries[I].first && Entries[I].second > 0.0001f)
        {
            Text += Str::Printf("%s=%s:%.4f;", SettingsKeys[I], Entries[I].first->ResourceId.ToString().c_str(), double(Entries[I].second));
        }
    }
    Text = AZorvPoweredPlaceable::CaptureSettings() + Text;
    if (!Text.empty() && Text.back() == ';')
    {
        Text.pop_back();
    }
    return Text;
}

// Reads back what CaptureSettings wrote; the order of SettingsKeys must match the cases below. An
// entry that is absent, lacks the colon, names an unknown resource or has no finite number is
// skipped, and its fields keep their values.
void AZorvProcessor::ApplySettings(const TMap<FString, FString>& Settings)
{
    AZorvPoweredPlaceable::ApplySettings(Settings);
    const UZorvContentRegistry* Registry = ZorvWorkerSite::Content(this);
    for (size_t I = 0; I < 4; ++I)
    {
        const auto Found = Settings.find(SettingsKeys[I]);
        FString Id, Number;
        if (Found == Settings.end() || !Str::SplitOnce(Found->second, ":", Id, Number))
        {
            continue;
        }
        UZorvResourceDef* Resource = Registry ? Registry->FindResource(FName(Id)) : nullptr;
        char* End = nullptr;
        const float Amount = std::strtof(Number.c_str(), &End);
        if (!Resource || End == Number.c_str() || !std::isfinite(Amount))
        {
            continue;
        }
        switch (I)
        {
        case 0:
            InputResource = Resource;
            InputLitres = Amount;
            break;
        case 1:
            FuelResource = Resource;
            FuelLitres = Amount;
            break;
        case 2:
            OutputResource = Resource;
            OutputAmount = Amount;
            break;
        default:
            // Sets the resource here as well, since a machine with only a part-made item has a
            // pcarry entry but no pout.
            OutputResource = Resource;
            OutputCarry = Amount;
            break;
        }
    }
    RefreshOutputVisual();
    ForceNetUpdate();
}
