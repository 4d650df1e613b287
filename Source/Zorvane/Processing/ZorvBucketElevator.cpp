/*
 * Moves material through four stages on the server: AddBulk puts it in Boot, LoadBucket scoops it
 * into a bucket at the foot, AdvanceChain turns the chain in 40 cm steps, and DischargeBucket
 * empties the bucket at the head. BucketRes, BucketLitres and BucketFill are parallel arrays with
 * one slot per bucket; a change to a load has to touch all three. SetNumSections is the route for
 * changing the leg length, because power demand, bucket count, chain position and visuals all
 * depend on it. Tick advances the chain first and then draws it, so a host shows the state of the
 * same frame. Clients hold just the replicated bytes and chain position, and build their picture
 * from these.
 */
#include "Zorvane/Processing/ZorvBucketElevator.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Data/ZorvUnits.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Items/ZorvWorkerSite.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Processing/ZorvBeltKind.h"
#include "Zorvane/Processing/ZorvLiftSettings.h"
#include "Zorvane/Rails/ZorvSplineSegment.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(AZorvBucketElevator)

#define LOCTEXT_NAMESPACE "ZorvBelts"

namespace
{
constexpr const char* RattleSound = "/Game/Zorvane/Audio/AMB_ChainRattle.AMB_ChainRattle";
const FLinearColor NoLoadColor(0.3f, 0.2f, 0.12f, 1.f);

// Packs a load into the replicated byte: 7.5 litres x 34 = 255, and 4.5 litres gives 153. The
// lower bound of 1 keeps a tiny load distinct from an empty bucket, which is stored as 0; the
// upper bound stops the byte from wrapping round.
uint8 FillByte(float Litres)
{
    return uint8(std::clamp(int32(std::lround(Litres * AZorvBucketElevator::FillStepsPerLitre)), 1, 255));
}

// The % operator keeps the sign of a negative value, so Count is added and the remainder taken
// again. Wrap(-1, 6) gives 5, which AdvanceChain needs because its step numbers are subtracted.
int32 Wrap(int64 Value, int32 Count) { return int32(((Value % Count) + Count) % Count); }
} // namespace

void FZorvBootEntry::DeclareProperties(TPropertyBuilder<FZorvBootEntry>& P)
{
    ZPROP(P, Resource);
    ZPROP(P, Litres);
}

AZorvBucketElevator::AZorvBucketElevator()
{
    PrimaryActorTick.bCanEverTick = true;
    // Ten updates a second are too coarse for a moving chain, which is why UpdateBucketInstances
    // runs it on between them on clients.
    NetUpdateFrequency = 10.f;
    BoxSizeCm = FVector(43.0, 79.0, 200.0);
    OwnMeshName = "SM_BucketElevator_Section";
    const auto Part = [this](const char* Name, bool bBlocks) {
        UStaticMeshComponent* C = CreateDefaultSubobject<UStaticMeshComponent>(Name);
        C->SetupAttachment(Mesh.Get());
        C->SetCollisionProfileName(FName(bBlocks ? "BlockAll" : "NoCollision"));
        return C;
    };
    BootMesh = Part("Boot", true);
    BootMesh->SetRelativeLocation(FVector(52.0, 0.0, 45.0));
    BootMesh->SetRelativeScale3D(FVector(0.5, 0.62, 0.9));
    HeadMesh = Part("Head", true);
    HeadMesh->SetRelativeScale3D(FVector(0.5, 0.86, 0.3));
    SpoutMesh = Part("Spout", false);
    SpoutMesh->SetRelativeScale3D(FVector(0.62, 0.32, 0.1));
    const auto Instanced = [this](const char* Name, bool bBlocks) {
        UInstancedStaticMeshComponent* C = CreateDefaultSubobject<UInstancedStaticMeshComponent>(Name);
        C->SetupAttachment(Mesh.Get());
        C->SetCollisionProfileName(FName(bBlocks ? "BlockAll" : "NoCollision"));
        return C;
    };
    // The stacked sections block like the leg itself, while buckets and loads have no collision,
    // so the moving chain pushes nothing.
    SectionISM = Instanced("Sections", true);
    BucketISM = Instanced("Buckets", false);
    FillISM = Instanced("Loads", false);
    // Three floats per instance carry the red, green and blue that UpdateBucketInstances writes
    // for each load.
    FillISM->SetNumCustomDataFloats(3);
}

// BucketLitres, BucketRes and BlockedStep are not declared here and stay on the server. Clients
// learn loads through BucketFill and one shared LiftResource.
void AZorvBucketElevator::DeclareProperties(TPropertyBuilder<AZorvBucketElevator>& P)
{
    ZPROP(P, NumSections).RepNotify(&AZorvBucketElevator::OnRep_Layout);
    ZPROP(P, Boot).Replicated();
    ZPROP(P, BucketFill).Replicated();
    ZPROP(P, LiftResource).Replicated();
    ZPROP(P, ChainCm).Replicated();
    ZPROP(P, bBlocked).Replicated();
    ZPROP(P, LitresLifted).Replicated();
    ZPROP(P, BootCapacity).Config();
}

// --- Figures ---

float AZorvBucketElevator::GetMaxLiftCm() const
{
    const UZorvToolDef* Kit = SourceTool.Get();
    return Kit && Kit->BeltMaxLiftCm > 0.f ? Kit->BeltMaxLiftCm : 2000.f;
}

// Rounds down so the leg never exceeds the kit's lift: 2000 cm allows 10 sections, 1950 cm allows
// 9. A kit with less than one section of lift still gets one.
int32 AZorvBucketElevator::GetMaxSections() const { return std::max(1, int32(std::floor(GetMaxLiftCm() / SectionCm))); }

float AZorvBucketElevator::GetRateLitresPerSec() const
{
    const UZorvToolDef* Kit = SourceTool.Get();
    return Kit && Kit->BeltLitresPerSec > 0.f ? Kit->BeltLitresPerSec : 15.f;
}

// A 200 cm section holds five bucket pitches, and two are taken off for the ends of the leg: 3
// sections give 13 buckets a side, 26 in all. The minimum of 1 also covers 0 sections, so the loop
// length and the modulus in Wrap are never zero.
int32 AZorvBucketElevator::BucketsPerSide(int32 Sections) { return std::max(1, int32(std::floor(5.0 * Sections - 2.0))); }

// A bucket of 7.5 litres passes every 40 cm, so R litres a second need R / 7.5 x 40 cm/s. A rate
// of 15 gives 80 cm/s, or two full buckets a second.
float AZorvBucketElevator::GetChainSpeedCmPerSec() const { return GetRateLitresPerSec() * 16.f / 3.f; }

// The spout sits on the actor's rear side, 95 cm behind its origin, which is the side where
// FitSections looks for the ledge. With 3 sections it is 555 cm above the foot.
FVector AZorvBucketElevator::GetSpoutLocation() const
{
    return GetActorTransform().TransformPosition(FVector(-95.0, 0.0, double(SectionCm) * NumSections - 45.0));
}

float AZorvBucketElevator::GetBootLitres() const
{
    float Sum = 0.f;
    for (const FZorvBootEntry& Entry : Boot)
    {
        Sum += Entry.Litres;
    }
    return Sum;
}

float AZorvBucketElevator::GetLitresInBuckets() const
{
    float Sum = 0.f;
    // The server sums the exact litres. Clients have no BucketLitres and add up the fill bytes
    // instead, so their total is rounded to 1/34 litre per bucket.
    if (HasAuthority())
    {
        for (const float L : BucketLitres)
        {
            Sum += L;
        }
        return Sum;
    }
    for (const uint8 F : BucketFill)
    {
        Sum += float(F) / FillStepsPerLitre;
    }
    return Sum;
}

// --- Server ---

void AZorvBucketElevator::SetNumSections(int32 Sections)
{
    // The clamp comes first because everything below reads NumSections. Even an unchanged count
    // empties the buckets into the boot and puts the chain back to 0.
    NumSections = std::clamp(Sections, 1, GetMaxSections());
    const UZorvToolDef* Kit = SourceTool.Get();
    const float Base = Kit && Kit->BeltPowerKW > 0.f ? Kit->BeltPowerKW : 0.3f;
    // Each section adds 0.001 kW per litre a second on top of the base: 5 sections at 15 litres a
    // second with the default 0.3 come to 0.375 kW.
    PowerDemandKW = float(NumSections) * 0.001f * GetRateLitresPerSec() + Base;
    ResizeBuckets();
    RebuildVisuals();
    ForceNetUpdate();
}

void AZorvBucketElevator::FitSections()
{
    UWorld* World = GetWorld();
    if (!World)
    {
        return;
    }
    FCollisionQueryParams Floor(FName("ZorvElevatorFloor"), true, uint64(GetUniqueID()) + 1);
    const FVector At = GetActorLocation();
    // Looks from 30 cm above to 400 cm below. A surface steeper than about 53 degrees (normal Z of
    // 0.6 or less) is not accepted as a floor, and the elevator then stays where it was put. This
    // must precede the ledge search, which measures from the new foot.
    if (FHitResult Hit; World->LineTraceSingleByChannel(Hit, At + FVector(0, 0, 30), At - FVector(0, 0, 400), ECC_WorldStatic, Floor) &&
                        Hit.ImpactNormal.Z > 0.6)
    {
        SetActorLocation(Hit.ImpactPoint);
    }
    const int32 Max = GetMaxSections();
    const FVector Base = GetActorLocation();
    // Holds the forward vector, so subtracting it below moves the probes behind the actor.
    const FVector Back = GetActorForwardVector();
    FCollisionQueryParams Fit(FName("ZorvElevatorFit"), true, uint64(GetUniqueID()) + 1);
    double Ledge = 0.0;
    // Probes straight down every 30 cm behind the foot, starting 300 cm above the tallest possible
    // leg. The first surface more than 150 cm up is taken as the ledge, even if a higher one lies
    // further back; lower bumps are passed over.
    for (double L = 60.0; L <= 400.0; L += 30.0)
    {
        const FVector Probe = Base - Back * L;
        FHitResult Hit;
        if (World->LineTraceSingleByChannel(Hit, Probe + FVector(0, 0, SectionCm * Max + 300.0), Probe - FVector(0, 0, 50), ECC_WorldStatic, Fit) &&
            Hit.ImpactPoint.Z > Base.Z + 150.0)
        {
            Ledge = Hit.ImpactPoint.Z - Base.Z;
            break;
        }
    }
    // The spout is at 200 N - 45 and must reach Ledge + 110, so N is (Ledge + 155) / 200 rounded
    // up. A 245 cm ledge gives exactly 2, a 300 cm ledge gives 3, and no ledge gives 1.
    SetNumSections(int32(std::ceil((Ledge + 155.0) / SectionCm)));
}

// Merges by resource and appends new ones at the end, which keeps the order of first arrival that
// LoadBucket serves. It works on a passed list so that CaptureSettings can total into a temporary
// one.
void AZorvBucketElevator::AddToBoot(TArray<FZorvBootEntry>& Entries, UZorvResourceDef* Resource, float Litres)
{
    for (FZorvBootEntry& Entry : Entries)
    {
        if (Entry.Resource.Get() == Resource)
        {
            Entry.Litres += Litres;
            return;
        }
    }
    Entries.push_back({Resource, Litres});
}

void AZorvBucketElevator::ResizeBuckets()
{
    // Riding loads must return to the boot before the arrays are wiped below, or they would
    // vanish. This can take the boot over BootCapacity; AddBulk then accepts nothing until it has
    // drained.
    for (size_t I = 0; I < BucketLitres.size() && I < BucketRes.size(); ++I)
    {
        if (BucketRes[I] && BucketLitres[I] > 0.f)
        {
            AddToBoot(Boot, BucketRes[I].Get(), BucketLitres[I]);
        }
    }
    const size_t Count = size_t(2 * BucketsPerSide(NumSections));
    BucketRes.assign(Count, nullptr);
    BucketLitres.assign(Count, 0.f);
    BucketFill.assign(Count, 0);
    ChainCm = 0.f;
    bBlocked = false;
    BlockedStep = -1;
}

void AZorvBucketElevator::LoadBucket(int32 Index)
{
    // A bucket that still carries something is left alone, so two resources never mix in one
    // bucket.
    if (Index < 0 || size_t(Index) >= BucketLitres.size() || BucketLitres[size_t(Index)] > 0.f)
    {
        return;
    }
    for (size_t E = 0; E < Boot.size(); ++E)
    {
        FZorvBootEntry& Entry = Boot[E];
        if (!Entry.Resource || !(Entry.Litres > 0.f))
        {
            continue;
        }
        const float Take = std::min(Entry.Litres, BucketCapacityLitres);
        BucketRes[size_t(Index)] = Entry.Resource;
        BucketLitres[size_t(Index)] = Take;
        BucketFill[size_t(Index)] = FillByte(Take);
        // One resource stands for the whole chain: the latest one loaded colours every drawn load,
        // even when older buckets carry something else.
        LiftResource = Entry.Resource;
        Entry.Litres -= Take;
        // A remainder of up to 0.01 litre counts as empty, so rounding cannot leave a sliver that
        // takes a bucket of its own. Erasing invalidates the Entry reference, so nothing may read
        // it after this.
        if (Entry.Litres <= 0.01f)
        {
            Boot.erase(Boot.begin() + std::ptrdiff_t(E));
        }
        return;
    }
}

AActor* AZorvBucketElevator::FindOutputTarget() const
{
    const FVector Spout = GetSpoutLocation();
    AActor* Best = nullptr;
    double BestAcross = 170.0;
    for (AActor* Actor : TActorRange<AActor>(GetWorld()))
    {
        // Piles are bulk containers too but are left out here; loose ground material goes through
        // SpawnOrTopUp in DischargeBucket.
        if (Actor == this || Actor->IsActorBeingDestroyed() || Cast<AZorvPileActor>(Actor) || !dynamic_cast<IZorvBulkContainer*>(Actor))
        {
            continue;
        }
        FVector At = Actor->GetActorLocation();
        bool bFits = false;
        if (const AZorvSplineSegment* Belt = Cast<AZorvSplineSegment>(Actor))
        {
            // A belt is met a little way along from its start.
            At = Belt->GetLocationAtDistance(std::min(10.f, Belt->GetLength()));
            // Belts have a tighter window than other containers: their start must lie within 110
            // cm across and from 260 cm below to 20 cm above the spout.
            bFits = FVector::Dist2D(At, Spout) <= 110.0 && At.Z <= Spout.Z + 20.0 && At.Z >= Spout.Z - 260.0;
        }
        else
        {
            bFits = At.Z <= Spout.Z + 60.0 && At.Z >= Spout.Z - 350.0;
        }
        // Only horizontal distance ranks the candidates, and it must be under 170 cm. Of two
        // containers stacked under the spout, the one nearer its vertical line wins, whatever
        // their heights.
        if (const double Across = FVector::Dist2D(At, Spout); bFits && Across < BestAcross)
        {
            BestAcross = Across;
            Best = Actor;
        }
    }
    return Best;
}

bool AZorvBucketElevator::DischargeBucket(int32 Index)
{
    if (Index < 0 || size_t(Index) >= BucketLitres.size())
    {
        // An invalid index or an empty bucket counts as discharged; a false here would stop the
        // chain for nothing.
        return true;
    }
    float& Litres = BucketLitres[size_t(Index)];
    UZorvResourceDef* Resource = BucketRes[size_t(Index)].Get();
    if (!Resource || !(Litres > 0.f))
    {
        return true;
    }
    AActor* Target = OutputTarget.Get();
    // The scan visits every actor in the world, so its result is kept for a second, including the
    // result that nothing was found. A target destroyed in the meantime triggers a new search at
    // once.
    if (!(TargetSearchTimer > 0.f) || (!Target && OutputTarget.IsStale()))
    {
        Target = FindOutputTarget();
        OutputTarget = Target;
        TargetSearchTimer = 1.f;
    }
    if (IZorvBulkContainer* Into = Target ? dynamic_cast<IZorvBulkContainer*>(Target) : nullptr)
    {
        // The container's answer is held between 0 and the load, so the bucket can neither grow
        // nor go negative. If it takes 3 of 7.5 litres, 4.5 stay in the bucket and the function
        // returns false, which blocks the chain.
        const float Taken = std::clamp(Into->AddBulk(Resource, Litres, nullptr), 0.f, Litres);
        LitresLifted += Taken;
        Litres -= Taken;
    }
    else
    {
        AZorvPileActor::SpawnOrTopUp(GetWorld(), Resource, Litres, GetSpoutLocation(), true);
        LitresLifted += Litres;
        Litres = 0.f;
    }
    if (Litres > 0.01f)
    {
        BucketFill[size_t(Index)] = FillByte(Litres);
        return false;
    }
    Litres = 0.f;
    BucketRes[size_t(Index)] = nullptr;
    BucketFill[size_t(Index)] = 0;
    return true;
}

void AZorvBucketElevator::AdvanceChain(float Dt)
{
    const int32 K = BucketsPerSide(NumSections);
    const int32 Count = 2 * K;
    // A blocked chain tries its head bucket again every 0.1 s. Once that is empty, the foot bucket
    // of the same step gets the load it missed when the chain stopped, and the chain moves on in
    // the same frame.
    if (bBlocked)
    {
        RetryTimer -= Dt;
        if (RetryTimer > 0.f)
        {
            return;
        }
        RetryTimer = 0.1f;
        if (!DischargeBucket(Wrap(K - BlockedStep, Count)))
        {
            return;
        }
        LoadBucket(Wrap(-BlockedStep, Count));
        bBlocked = false;
        ForceNetUpdate();
    }
    const float Old = ChainCm;
    float New = Old + GetChainSpeedCmPerSec() * Dt;
    // Steps crossed in this frame, starting after the one the chain already stands on, so a step
    // finished by a retry is not done twice. Moving from 76 to 84 cm gives First = Last = 2; a
    // long frame handles several steps in order.
    const int64 First = int64(std::floor(Old / BucketPitchCm)) + 1;
    const int64 Last = int64(std::floor(New / BucketPitchCm));
    for (int64 Step = First; Step <= Last; ++Step)
    {
        if (DischargeBucket(Wrap(K - Step, Count)))
        {
            LoadBucket(Wrap(-Step, Count));
            continue;
        }
        // The head could not empty this bucket: the chain waits exactly at this step.
        New = float(Step) * BucketPitchCm;
        BlockedStep = Step;
        bBlocked = true;
        RetryTimer = 0.1f;
        ForceNetUpdate();
        break;
    }
    const float Loop = GetLoopCm();
    while (New >= Loop)
    {
        New -= Loop;
        // One loop is Count steps, so lowering the step by Count keeps it pointing at the same
        // bucket. With K = 3, a block at step 6 becomes step 0 and both select bucket 3.
        BlockedStep -= Count;
    }
    ChainCm = New;
}

// --- Bulk container ---

float AZorvBucketElevator::AddBulk(UZorvResourceDef* Resource, float Litres, IZorvWorker* Instigator)
{
    (void)Instigator;
    if (!HasAuthority() || !Resource || !(Litres > 0.f) || !std::isfinite(Litres))
    {
        return 0.f;
    }
    // Takes what fits and tells the caller how much that was: with 596 of 600 litres in the boot,
    // an offer of 10 returns 4 and the caller keeps 6. The inner max covers a boot that is already
    // over capacity.
    const float Taken = std::min(Litres, std::max(0.f, BootCapacity - GetBootLitres()));
    if (Taken > 0.f)
    {
        AddToBoot(Boot, Resource, Taken);
        ForceNetUpdate();
    }
    return Taken;
}

bool AZorvBucketElevator::CanAcceptBulk(UZorvResourceDef* Resource) const
{
    // Reports full half a litre early, although AddBulk would still take that last bit.
    return Resource && NumSections > 0 && GetBootLitres() < BootCapacity - 0.5f;
}

UZorvResourceDef* AZorvBucketElevator::GetBulkResource() const
{
    for (const FZorvBootEntry& Entry : Boot)
    {
        if (Entry.Resource && Entry.Litres > 0.f)
        {
            return Entry.Resource.Get();
        }
    }
    return nullptr;
}

FText AZorvBucketElevator::GetBulkDescription() const
{
    const UZorvToolDef* Kit = SourceTool.Get();
    FText State;
    // The order matters: bBlocked keeps its value while the power is off, so missing power has to
    // be reported before a blockage.
    if (NumSections <= 0)
    {
        State = LOCTEXT("ElNoLeg", "not set up");
    }
    else if (!bPowered)
    {
        State = LOCTEXT("ElNoPower", "NO POWER (needs a fuelled generator within range)");
    }
    else if (bBlocked)
    {
        State = LOCTEXT("ElBlocked", "BLOCKED - nothing at the head has room");
    }
    else
    {
        State = LOCTEXT("ElRunning", "running");
    }
    FFormatOrderedArguments Args;
    Args.push_back(Kit ? Kit->DisplayName : LOCTEXT("Elevator", "Bucket Elevator"));
    Args.push_back(FText::AsNumber(Kit ? Kit->Tier : 1));
    Args.push_back(FText::AsNumber(int32(std::lround(GetRateLitresPerSec() * 5.f))));
    Args.push_back(FText::AsNumber(int32(std::lround(2.0 * NumSections))));
    Args.push_back(FText::AsNumber(int32(std::lround(GetMaxLiftCm() / 100.f))));
    Args.push_back(State);
    Args.push_back(FText::FromString(ZorvUnits::ClodCountText(GetBootLitres())));
    Args.push_back(FText::FromString(ZorvUnits::ClodCountText(BootCapacity)));
    Args.push_back(FText::FromString(ZorvUnits::ClodCountText(LitresLifted)));
    return FText::Format(LOCTEXT("ElDesc", "{0} - T{1}, {2} clods/min, {3} m leg (max {4} m): {5}. Boot {6}/{7} clods, {8} clods lifted"), Args);
}

// --- Placeable ---

bool AZorvBucketElevator::TryApplyKit(UZorvToolDef* Kit, AZorvCharacter* By)
{
    return ZorvBelts::ApplyKitUpgrade(this, Kit, dynamic_cast<IZorvWorker*>(By));
}

FString AZorvBucketElevator::CaptureSettings() const
{
    FString Text = AZorvPoweredPlaceable::CaptureSettings();
    Text += Str::Printf("sections=%d;lifted=%.1f;boot=", NumSections, double(LitresLifted));
    // What rides in the buckets is written with the boot, so a reload loses nothing.
    TArray<FZorvBootEntry> All;
    for (const FZorvBootEntry& Entry : Boot)
    {
        if (Entry.Resource && Entry.Litres > 0.f)
        {
            // AddToBoot merges boot and bucket loads per resource: 10 litres in the boot and a 7.5
            // litre bucket of the same material are saved as one entry of 17.50. Entries without a
            // resource are filtered out, as the id is read from it below.
            AddToBoot(All, Entry.Resource.Get(), Entry.Litres);
        }
    }
    for (size_t I = 0; I < BucketRes.size() && I < BucketLitres.size(); ++I)
    {
        if (BucketRes[I] && BucketLitres[I] > 0.f)
        {
            AddToBoot(All, BucketRes[I].Get(), BucketLitres[I]);
        }
    }
    for (size_t I = 0; I < All.size(); ++I)
    {
        Text += Str::Printf("%s%s:%.2f", I == 0 ? "" : ",", All[I].Resource->ResourceId.ToString().c_str(), double(All[I].Litres));
    }
    return Text;
}

void AZorvBucketElevator::ApplySettings(const TMap<FString, FString>& Settings)
{
    AZorvPoweredPlaceable::ApplySettings(Settings);
    if (float Sections = 0.f; ZorvLiftSettings::ReadNumber(Settings, "sections", Sections))
    {
        // Limits the number before the cast to an integer; SetNumSections then brings it into 1 to
        // the kit's maximum, so a saved 0 becomes 1.
        SetNumSections(int32(std::clamp(Sections, 0.f, 1000.f)));
    }
    if (float Lifted = 0.f; ZorvLiftSettings::ReadNumber(Settings, "lifted", Lifted))
    {
        LitresLifted = std::max(0.f, Lifted);
    }
    if (const auto Found = Settings.find("boot"); Found != Settings.end())
    {
        // Runs after SetNumSections, which returns riding loads to the boot, so the saved list
        // replaces them instead of adding to them.
        Boot.clear();
        if (BucketLitres.size() != size_t(2 * BucketsPerSide(NumSections)))
        {
            ResizeBuckets();
        }
        const UZorvContentRegistry* Registry = ZorvWorkerSite::Content(this);
        for (const FString& Item : Str::Split(Found->second, ","))
        {
            const size_t Colon = Item.find(':');
            // An item without a colon is skipped on its own and the rest of the list is still
            // read. The same goes for an unknown resource or an amount that is not a positive
            // finite number.
            if (Item.empty() || Colon == FString::npos || !Registry)
            {
                continue;
            }
            UZorvResourceDef* Resource = Registry->FindResource(FName(Item.substr(0, Colon)));
            const TOptional<float> Litres = Str::ToFloat(FStringView(Item).substr(Colon + 1));
            if (Resource && Litres && std::isfinite(*Litres) && *Litres > 0.f)
            {
                // There is no cap at BootCapacity, because the saved amounts include what was
                // riding in the buckets.
                Boot.push_back({Resource, *Litres});
            }
        }
    }
    ForceNetUpdate();
}

void AZorvBucketElevator::OnRep_Source()
{
    bJustPlaced = false;
    // With the section mesh the leg is drawn at scale 1 and its collision body refitted; without
    // it the base class chooses the look.
    if (UStaticMesh* Section = LoadPropMesh(OwnMeshName); Section && Mesh.Get())
    {
        Mesh->SetStaticMesh(Section);
        Mesh->SetRelativeScale3D(FVector(1.0));
        FitBodyToMesh();
    }
    else
    {
        AZorvPoweredPlaceable::OnRep_Source();
    }
    if (HasAuthority() && NumSections > 0)
    {
        // The kit's rate and highest lift may have changed.
        const int32 Keep = NumSections;
        NumSections = 0;
        // Going through SetNumSections applies the new limit, rate and power demand; it also
        // returns the bucket loads to the boot and restarts the chain.
        SetNumSections(Keep);
    }
    // Forces the section stack to be rebuilt even for an unchanged count, since the mesh or its
    // scale may be different now.
    BuiltSections = -1;
    RebuildVisuals();
}

void AZorvBucketElevator::OnRep_Layout() { RebuildVisuals(); }

bool AZorvBucketElevator::CanPickUp(AZorvCharacter* By) const
{
    (void)By;
    // Both boot and buckets must be empty. Clients can answer this too, from the replicated boot
    // and fill bytes.
    return !(GetBootLitres() > 0.f) && !(GetLitresInBuckets() > 0.f);
}

FText AZorvBucketElevator::GetPromptText(IZorvWorker* Viewer) const
{
    return FText::Format(LOCTEXT("ElPrompt", "{0}  [E with a full sack / LMB bucket: load the boot]{1}{2}"), GetBulkDescription(),
                         CanPickUp(nullptr) ? LOCTEXT("ElPU", "  [E] pick up") : FText(), ZorvBelts::GetUpgradeHint(this, Viewer));
}

void AZorvBucketElevator::BeginPlay()
{
    AZorvPoweredPlaceable::BeginPlay();
    // Fits itself only when no section count is set yet; an existing count is kept.
    if (HasAuthority() && NumSections < 1)
    {
        FitSections();
    }
    RebuildVisuals();
}

void AZorvBucketElevator::Tick(float DeltaSeconds)
{
    AZorvPoweredPlaceable::Tick(DeltaSeconds);
    if (NumSections < 1)
    {
        return;
    }
    if (HasAuthority())
    {
        TargetSearchTimer -= DeltaSeconds;
        // Guards the chain against arrays that do not match the leg: AdvanceChain computes its
        // indices from NumSections.
        if (BucketLitres.size() != size_t(2 * BucketsPerSide(NumSections)))
        {
            ResizeBuckets();
        }
        // Without power the chain, the loads and the retry timer stay frozen as they are and
        // resume from there.
        if (bPowered)
        {
            AdvanceChain(DeltaSeconds);
        }
    }
    const UWorld* World = GetWorld();
    if (World && World->GetNetMode() != NM_DedicatedServer)
    {
        UpdateBucketInstances(DeltaSeconds);
        RattleCue.Tick(*this, bPowered && !bBlocked, RattleSound, DeltaSeconds, 0.45f, std::clamp(GetRateLitresPerSec() / 15.f, 0.7f, 1.4f));
    }
}

// --- Looks ---

void AZorvBucketElevator::RebuildVisuals()
{
    UStaticMeshComponent* Leg = Mesh.Get();
    if (!Leg || !Leg->GetStaticMesh() || NumSections < 1)
    {
        return;
    }
    // Children inherit the leg's scale, so offsets in cm are divided by it; the minimum of 0.01
    // avoids a division by zero.
    const double S = std::max(0.01, Leg->GetRelativeScale3D().Z);
    if (NumSections != BuiltSections)
    {
        BuiltSections = NumSections;
        SectionISM->SetStaticMesh(Leg->GetStaticMesh());
        SectionISM->ClearInstances();
        TArray<FTransform> Stack;
        // Starts at 1 because the leg mesh itself is the lowest section. A single-section elevator
        // has no instances here.
        for (int32 I = 1; I < NumSections; ++I)
        {
            Stack.push_back(FTransform(FVector(0.0, 0.0, double(SectionCm) * I / S)));
        }
        SectionISM->AddInstances(Stack, false);
        HeadMesh->SetRelativeLocation(FVector(0.0, 0.0, (double(SectionCm) * NumSections + 15.0) / S));
        SpoutMesh->SetRelativeLocationAndRotation(FVector(-62.0, 0.0, (double(SectionCm) * NumSections - 32.0) / S), FRotator(-18.0, 0.0, 0.0));
    }
    const auto Dress = [](UStaticMeshComponent* Part, const char* Name, const char* Material) {
        if (UStaticMesh* Art = LoadPropMesh(Name))
        {
            if (Part->GetStaticMesh() != Art)
            {
                Part->SetStaticMesh(Art);
                Part->SetRelativeScale3D(FVector(1.0));
            }
            return;
        }
        // The cube is set only on a part that has no mesh yet, so repeated rebuilds leave it alone
        // and keep the scale from the constructor.
        if (!Part->GetStaticMesh())
        {
            Part->SetStaticMesh(DefaultCubeMesh());
            Part->SetMaterial(0, Cast<UMaterialInterface>(FAssetRegistry::Get().LoadObjectByPath(
                                     Str::Printf("/Game/Zorvane/Art/PropMaterials/%s.%s", Material, Material))));
        }
    };
    Dress(BootMesh.Get(), "SM_BucketElevator_Boot", "MI_SafetyYellow");
    Dress(HeadMesh.Get(), "SM_BucketElevator_Head", "MI_SteelDark");
    Dress(SpoutMesh.Get(), "SM_BucketElevator_Spout", "MI_SteelDark");
    if (!BucketISM->GetStaticMesh())
    {
        UStaticMesh* Cup = LoadPropMesh("SM_BucketElevator_Bucket");
        BucketISM->SetStaticMesh(Cup ? Cup : DefaultCubeMesh());
    }
    if (!FillISM->GetStaticMesh())
    {
        FillISM->SetStaticMesh(DefaultCubeMesh());
        FillISM->SetMaterial(0, Cast<UMaterialInterface>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/FX/M_Debris.M_Debris")));
    }
    // Emptying both sets makes the next UpdateBucketInstances see a different count and add all
    // instances afresh.
    BucketISM->ClearInstances();
    FillISM->ClearInstances();
}

void AZorvBucketElevator::UpdateBucketInstances(float Dt)
{
    const int32 K = BucketsPerSide(NumSections);
    const int32 Count = 2 * K;
    const float Loop = GetLoopCm();
    const bool bRunning = bPowered && !bBlocked;
    if (HasAuthority())
    {
        VisualChainCm = ChainCm;
    }
    else
    {
        // The client runs the chain on between updates and snaps back when it drifts.
        if (bRunning)
        {
            VisualChainCm += GetChainSpeedCmPerSec() * Dt;
        }
        // Takes the shorter way round the loop. With a loop of 1040 cm, a server value of 10 and a
        // drawn 1030, the raw difference of -1020 becomes 20, so passing the loop's end does not
        // count as drift.
        float Off = std::fmod(ChainCm - VisualChainCm, Loop);
        Off += Off > 0.5f * Loop ? -Loop : (Off < -0.5f * Loop ? Loop : 0.f);
        // A stopped chain always takes the server's position, so buckets rest exactly where the
        // server holds them. While it runs, drift up to 120 cm is tolerated to avoid visible
        // jumps.
        if (std::fabs(Off) > 120.f || !bRunning)
        {
            VisualChainCm = ChainCm;
        }
        VisualChainCm = std::fmod(std::fmod(VisualChainCm, Loop) + Loop, Loop);
    }
    const UStaticMeshComponent* Leg = Mesh.Get();
    const FVector Scale = Leg ? Leg->GetRelativeScale3D() : FVector(1.0);
    // Cancels the leg's scale, so the positions and sizes below can be given in plain cm.
    const FVector Inv(1.0 / std::max(0.01, Scale.X), 1.0 / std::max(0.01, Scale.Y), 1.0 / std::max(0.01, Scale.Z));
    const bool bArt = BucketISM->GetStaticMesh() != DefaultCubeMesh();
    const FVector CupScale = bArt ? FVector(1.15) : FVector(0.16, 0.16, 0.12);
    TArray<FTransform> Cups;
    TArray<FTransform> Loads;
    for (int32 I = 0; I < Count; ++I)
    {
        const float O = std::fmod(float(I) * BucketPitchCm + VisualChainCm, Loop);
        const bool bRising = O < float(K) * BucketPitchCm;
        // Rising buckets go up one side and falling ones come down the other. The two formulas
        // meet at the head: with K = 3 and O = 120 both give 160 cm, and at O = 240 the bucket is
        // back at 40.
        const FVector At = bRising ? FVector(0.0, 17.6, O + 40.0) : FVector(0.0, -17.6, 80.0 * K + 40.0 - O);
        Cups.push_back(FTransform(FRotator(0.0, 0.0, bRising ? 0.0 : 180.0), At * Inv, CupScale * Inv));
        // BucketFill may not match the leg length on a client until both values have arrived; a
        // missing entry is drawn as empty.
        const uint8 F = size_t(I) < BucketFill.size() ? BucketFill[size_t(I)] : 0;
        if (bRising && F > 0)
        {
            // The fill byte raises and thickens the load: a full bucket's load sits 4 cm above the
            // bucket's position, an almost empty one 2 cm below it.
            const FVector LoadAt(0.0, 25.6, At.Z - 2.0 + F * 6.0 / 255.0);
            // Turning each load by 37 degrees times its index keeps neighbouring loads from
            // looking identical.
            Loads.push_back(FTransform(FRotator(0.0, I * 37.0, 0.0), LoadAt * Inv, FVector(0.17, 0.15, 0.04 + F * 0.08 / 255.0) * Inv));
        }
    }
    const FLinearColor Colour = LiftResource ? LiftResource->PileColor : NoLoadColor;
    if (BucketISM->GetInstanceCount() != int32(Cups.size()))
    {
        BucketISM->ClearInstances();
        BucketISM->AddInstances(Cups, false);
    }
    else
    {
        for (size_t I = 0; I < Cups.size(); ++I)
        {
            BucketISM->UpdateInstanceTransform(int32(I), Cups[I], false);
        }
    }
    // A bucket filled or emptied usually changes the number of loads, and new instances need their
    // colour written again. With the same count and colour, moving the existing instances is
    // enough.
    if (FillISM->GetInstanceCount() != int32(Loads.size()) || !(Colour == FillColor))
    {
        FillColor = Colour;
        FillISM->ClearInstances();
        FillISM->AddInstances(Loads, false);
        for (int32 I = 0; I < int32(Loads.size()); ++I)
        {
            FillISM->SetCustomDataValue(I, 0, Colour.R);
            FillISM->SetCustomDataValue(I, 1, Colour.G);
            FillISM->SetCustomDataValue(I, 2, Colour.B);
        }
    }
    else
    {
        for (size_t I = 0; I < Loads.size(); ++I)
        {
            FillISM->UpdateInstanceTransform(int32(I), Loads[I], false);
        }
    }
}

#undef LOCTEXT_NAMESPACE
