#include "Zorvane/Vehicles/ZorvWheelbarrow.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/Math/Math.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Net/NetFunction.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Building/ZorvSellHopper.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Physics/ZorvCrew.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Shift/ZorvWorkingDay.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(AZorvWheelbarrow)

namespace
{
/// The barrow model's fixed points (cm at scale 1) from the body's reference point.
const FVector WheelOffset(48.45, 0, -15.6);
constexpr double WheelRadius = 18.8;
constexpr double GripReach = 108.0;

int32 Clods(float Litres) { return int32(std::floor(Litres / 12.f + 0.5f)); }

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
} // namespace

AZorvWheelbarrow::AZorvWheelbarrow()
{
    PrimaryActorTick.bCanEverTick = true;
    SetReplicateMovement(true);
    BoxSizeCm = FVector(140.0, 70.0, 60.0);
    Fill = CreateDefaultSubobject<UStaticMeshComponent>("Fill");
    Fill->SetupAttachment(Mesh.Get());
    Fill->SetCollisionProfileName(FName("NoCollision"));
    Fill->SetMobility(EComponentMobility::Movable);
    Fill->SetVisibility(false, true);
}

void AZorvWheelbarrow::DeclareProperties(TPropertyBuilder<AZorvWheelbarrow>& P)
{
    ZPROP(P, Resource).RepNotify(&AZorvWheelbarrow::OnRep_Contents);
    ZPROP(P, Litres).RepNotify(&AZorvWheelbarrow::OnRep_Contents);
    ZPROP(P, Pusher).RepNotify(&AZorvWheelbarrow::OnRep_Pusher);
}

bool AZorvWheelbarrow::IsPushableBarrow() const { return !bIsBin; }

void AZorvWheelbarrow::OnRep_Source()
{
    AZorvPlaceable::OnRep_Source();
    if (const float Capacity = KitStat(SourceTool.Get(), "Capacity", 0.f); Capacity > 0.f)
    {
        CapacityLitres = Capacity;
    }
}

void AZorvWheelbarrow::BeginPlay()
{
    AZorvPlaceable::BeginPlay();
    ZorvWorkerFixtures::Add(this);
    OnRep_Contents();
}

void AZorvWheelbarrow::EndPlay(EEndPlayReason Reason)
{
    if (HasAuthority() && Pusher.Get())
    {
        StopPushing(false);
    }
    RestorePusherSpeed();
    ZorvWorkerFixtures::Remove(this);
    AZorvPlaceable::EndPlay(Reason);
}

// --- Holding material ---

bool AZorvWheelbarrow::CanAcceptBulk(UZorvResourceDef* InResource) const
{
    return InResource && Litres < CapacityLitres && (Litres <= 0.f || !Resource || Resource.Get() == InResource);
}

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

float AZorvWheelbarrow::TakeBulk(UZorvResourceDef*& OutResource, float InLitres, IZorvWorker*)
{
    if (!HasAuthority() || Litres <= 0.f || !std::isfinite(InLitres) || InLitres <= 0.f)
    {
        return 0.f;
    }
    OutResource = Resource.Get();
    const float Taken = std::min(Litres, InLitres);
    Litres -= Taken;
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

bool AZorvWheelbarrow::CanPickUp(AZorvCharacter*) const { return Litres <= 0.f && !Pusher.Get(); }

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
        return;
    }
    // The plain heap: a box of the tray's size rising with the load, in the load's colour.
    if (!Heap->GetStaticMesh())
    {
        Heap->SetStaticMesh(DefaultCubeMesh());
    }
    const FVector Scale = Mesh ? Mesh->GetRelativeScale3D() : FVector(1.0);
    Heap->SetRelativeScale3D(FVector(0.007 * BoxSizeCm.X, 0.008 * BoxSizeCm.Y, std::max(0.3 * F, 0.02)) / Scale);
    Heap->SetRelativeLocation(FVector(0, 0, (20.0 + 25.0 * F)) / Scale);
    UMaterialInstanceDynamic* Tint = Cast<UMaterialInstanceDynamic>(Heap->GetMaterial(0));
    if (!Tint)
    {
        Tint = UMaterialInstanceDynamic::Create(Heap->GetMaterial(0), this);
        Heap->SetMaterial(0, Tint);
    }
    Tint->SetVectorParameterValue(FName("Color"), Resource->PileColor);
    Heap->SetVisibility(true, true);
}

// --- Prompt and [E] ---

FText AZorvWheelbarrow::GetPromptText(IZorvWorker*) const
{
    const FText Desc = GetBulkDescription();
    if (bIsBin)
    {
        return Litres > 0.f ? FText::Format(NSLOCTEXT("ZorvPlaceable", "BinPrompt", "{0}  [LMB bucket: scoop/pour]"), Desc)
                            : FText::Format(NSLOCTEXT("ZorvPlaceable", "BinPromptEmpty", "{0}  [E] pick up"), Desc);
    }
    if (Pusher.Get())
    {
        return FText::Format(NSLOCTEXT("ZorvPlaceable", "WBPushed", "{0} (someone's pushing it)"), Desc);
    }
    return Litres > 0.f ? FText::Format(NSLOCTEXT("ZorvPlaceable", "WBPrompt", "{0}  [E] push  [LMB bucket] pour in  (dig beside it: the spoil goes in)"), Desc)
                        : FText::Format(NSLOCTEXT("ZorvPlaceable", "WBPromptEmpty", "{0}  [E] push  [crouch+E] pick up"), Desc);
}

void AZorvWheelbarrow::Interact(IZorvWorker* InWorker)
{
    AZorvCharacter* Worker = dynamic_cast<AZorvCharacter*>(InWorker);
    if (!HasAuthority() || !Worker)
    {
        return;
    }
    if (bIsBin)
    {
        AZorvPlaceable::Interact(InWorker);
        return;
    }
    if (Pusher.Get())
    {
        if (Pusher.Get() == Worker)
        {
            StopPushing(true);
        }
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
    for (IZorvPushable* Barrow : ZorvWorkerFixtures::All<IZorvPushable>(Character ? Character->GetWorld() : nullptr))
    {
        if (Barrow->IsPushedBy(Character))
        {
            return dynamic_cast<AZorvWheelbarrow*>(Barrow);
        }
    }
    return nullptr;
}

bool AZorvWheelbarrow::IsPushedBy(const AActor* Worker) const { return Worker && Pusher.Get() == Worker; }

bool AZorvWheelbarrow::StartPushing(AZorvCharacter* Worker)
{
    if (!HasAuthority() || !Worker || bIsBin || Pusher.Get() || Worker->Knock.bDown || FindPushedBy(Worker))
    {
        return false;
    }
    Pusher = Worker;
    BarrowYaw = float(GetActorRotation().Yaw);
    LastPusherYaw = float(Worker->GetActorRotation().Yaw);
    OnRep_Pusher();
    ForceNetUpdate();
    UE_LOG(LogZorvane, Log, "[Barrow] %s takes the handles (%.0f L)", ZorvCrew::GetDisplayName(Worker).c_str(), double(Litres));
    return true;
}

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
        const FRotator Level(0.0, GetActorRotation().Yaw, 0.0);
        const FVector Axle = GetActorTransform().TransformPosition(WheelOffset);
        SetActorLocationAndRotation(Axle - Level.RotateVector(WheelOffset) + FVector(0, 0, 2), Level, false, nullptr, ETeleportType::TeleportPhysics);
    }
    OnRep_Pusher();
    ForceNetUpdate();
}

void AZorvWheelbarrow::OnRep_Pusher()
{
    AZorvCharacter* Now = Pusher.Get();
    if (Body)
    {
        // Pushed, the barrow moves with its pusher's capsule, not against it.
        Body->SetCollisionResponseToChannel(ECC_Pawn, Now ? ECR_Ignore : ECR_Block);
    }
    if (!Now)
    {
        RestorePusherSpeed();
    }
}

float AZorvWheelbarrow::PusherSpeedFactor(float Fill, bool bKitHasMass)
{
    const float F = std::clamp(Fill, 0.f, 1.f);
    return bKitHasMass ? 1.f - (0.108f * F + 0.032f) : 1.f - (0.27f * F + 0.08f);
}

void AZorvWheelbarrow::ApplyPusherSlowdown()
{
    AZorvCharacter* Worker = Pusher.Get();
    UCharacterMovementComponent* Move = Worker ? Worker->GetCharacterMovement() : nullptr;
    if (!Move)
    {
        return;
    }
    const float Factor = PusherSpeedFactor(Litres / std::max(CapacityLitres, 1.f), KitStat(SourceTool.Get(), "MassKg", 0.f) > 0.f);
    if (SlowedPawn.Get() != Worker || std::fabs(Move->MaxWalkSpeed - SlowedSpeed) > 1.f)
    {
        SlowFactor = 1.f;
    }
    Move->MaxWalkSpeed = Move->MaxWalkSpeed / std::max(SlowFactor, 0.3f) * Factor;
    SlowFactor = Factor;
    SlowedSpeed = Move->MaxWalkSpeed;
    SlowedPawn = Worker;
}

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

void AZorvWheelbarrow::UpdatePush(float DeltaSeconds)
{
    AZorvCharacter* Worker = Pusher.Get();
    if (!Worker || Worker->Knock.bDown || Worker->GetAttachParentActor() || Worker->IsHidden() ||
        HorizontalDist(GetActorLocation(), Worker->GetActorLocation()) > 320.0)
    {
        StopPushing(true);
        return;
    }
    const double S = Mesh ? Mesh->GetRelativeScale3D().X : 1.0;
    const double Feet = Worker->GetActorLocation().Z - double(AZorvCharacter::CapsuleHalfHeightCm) * Worker->GetActorScale3D().Z;
    const float Y = float(Worker->GetActorRotation().Yaw);
    LastPusherYaw = Y;
    const float Turn = float(FRotator::NormalizeAxis(double(Y - BarrowYaw)));
    BarrowYaw += std::clamp(Turn, -240.f * DeltaSeconds, 240.f * DeltaSeconds);
    const FVector Forward = FRotator(0.0, BarrowYaw, 0.0).Vector();
    const FVector Target = Worker->GetActorLocation() + FRotator(0.0, Y, 0.0).Vector() * 38.0 + Forward * (GripReach * S);
    FHitResult Hit;
    FCollisionQueryParams Params(FName("ZorvBarrowPush"), false, uint64(GetUniqueID()) + 1);
    Params.AddIgnoredActor(uint64(Worker->GetUniqueID()) + 1);
    const bool bGround = GetWorld()->LineTraceSingleByChannel(Hit, FVector(Target.X, Target.Y, Feet + 120), FVector(Target.X, Target.Y, Feet - 160),
                                                              ECC_WorldStatic, Params);
    const double AxleZ = (bGround ? Hit.ImpactPoint.Z : Feet) + WheelRadius * S;
    // The grip at hand height (76 cm over the feet) with the wheel on the ground.
    const double L = 112.78 * S, A0 = std::atan2(32.5, 108.0);
    const double Pitch = std::clamp((std::asin(std::clamp(((Feet + 76.0) - AxleZ) / std::max(L, 1.0), -0.9, 0.9)) - A0) * -57.29578, -40.0, 25.0);
    UpdateTip(DeltaSeconds);
    const FRotator Pose(Pitch - double(TipPitch), BarrowYaw, 0.0);
    SetActorLocationAndRotation(FVector(Target.X, Target.Y, AxleZ) - Pose.RotateVector(WheelOffset * S), Pose, false, nullptr,
                                ETeleportType::TeleportPhysics);
}

// --- Tipping ---

bool AZorvWheelbarrow::TipOut(AActor* InWorker)
{
    AZorvCharacter* Worker = Cast<AZorvCharacter>(InWorker);
    if (!HasAuthority() || !Worker || Pusher.Get() != Worker || TipSeconds >= 0.f)
    {
        return false;
    }
    if (Litres <= 0.f)
    {
        Worker->ClientMessage(NSLOCTEXT("ZorvBarrow", "Empty", "It's empty. Fill it: dig beside it, or pour a bucket in."));
        return false;
    }
    TipSeconds = 0.f;
    TipTarget = nullptr;
    const FVector P = GetActorTransform().TransformPosition(WheelOffset) + FVector(0, 0, 40);
    const FVector Heading = FRotator(0.0, BarrowYaw, 0.0).Vector();
    AActor* Best = nullptr;
    double BestD = 0.0;
    for (AActor* Actor : GetWorld()->GetActors())
    {
        IZorvBulkContainer* Bulk = dynamic_cast<IZorvBulkContainer*>(Actor);
        if (!IsValid(Actor) || Actor == this || !Bulk || Cast<AZorvPileActor>(Actor) || Cast<AZorvCharacter>(Actor) || !Bulk->CanAcceptBulk(Resource.Get()))
        {
            continue;
        }
        const FVector Q = Actor->GetActorLocation();
        const double D = HorizontalDist(Q, P);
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

void AZorvWheelbarrow::UpdateTip(float DeltaSeconds)
{
    if (TipSeconds < 0.f)
    {
        TipPitch -= TipPitch * std::clamp(10.f * DeltaSeconds, 0.f, 1.f);
        if (TipPitch * TipPitch < 1e-8f)
        {
            TipPitch = 0.f;
        }
        return;
    }
    TipSeconds += DeltaSeconds;
    const float T = std::clamp(TipSeconds / 0.45f, 0.f, 1.f);
    TipPitch = (1.f - (1.f - T) * (1.f - T)) * 48.f;
    if (T >= 0.7f && Litres > 0.f)
    {
        const FVector Heading = FRotator(0.0, BarrowYaw, 0.0).Vector();
        const FVector PourAt = GetActorTransform().TransformPosition(WheelOffset) + Heading * 30.0;
        const float Amount = std::min(320.f * DeltaSeconds, Litres);
        float Poured = 0.f;
        AActor* Target = TipTarget.Get();
        if (IZorvBulkContainer* Into = dynamic_cast<IZorvBulkContainer*>(Target))
        {
            Poured = Into->CanAcceptBulk(Resource.Get()) ? Into->AddBulkAt(Resource.Get(), Amount, Pusher.Get(), PourAt) : 0.f;
            if (Poured > 0.f && Cast<AZorvSellHopper>(Target))
            {
                if (IZorvWorkingDay* Day = IZorvWorkingDay::Find(GetWorld()))
                {
                    Day->GrantUnlock(FName("First.BarrowTipped"));
                }
            }
        }
        else
        {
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
    if (!Worker || !InResource || !(InLitres > 0.f) || !Worker->HasAuthority())
    {
        return InLitres;
    }
    AZorvWheelbarrow* Best = nullptr;
    double BestD = 0.0;
    for (IZorvPushable* Fixture : ZorvWorkerFixtures::All<IZorvPushable>(Worker->GetWorld()))
    {
        AZorvWheelbarrow* Barrow = dynamic_cast<AZorvWheelbarrow*>(Fixture);
        if (!Barrow || !Barrow->IsPushableBarrow() || Barrow->TipSeconds >= 0.f || !Barrow->CanAcceptBulk(InResource) ||
            Barrow->GetActorUpVector().Z < 0.55)
        {
            continue;
        }
        const FVector At = Barrow->GetActorLocation();
        const double D = FVector::Dist(At, DugAt);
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
    return InLitres - Best->AddBulk(InResource, InLitres, Worker);
}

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
    if (HasAuthority() || Pusher->IsLocallyControlled())
    {
        ApplyPusherSlowdown();
    }
    if (HasAuthority())
    {
        UpdatePush(DeltaSeconds);
    }
}
