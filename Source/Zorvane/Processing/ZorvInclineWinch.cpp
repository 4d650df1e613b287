/*
 * Finds the open end of a rail line, lists the rails below it in RailChain, and ties one cart at a
 * time to its rope. Places on the line are distances from the winch's end, summed over that chain,
 * so BuildChain has to run before they are asked for. StartHaul links winch and cart to each
 * other; OnCartArrived and StopWithReason undo both sides. The server decides in UpdateWinch and
 * Interact, while machines that draw build the rope from the replicated state.
 */
#include "Zorvane/Processing/ZorvInclineWinch.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/Math/Quat.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Processing/ZorvLiftSettings.h"
#include "Zorvane/Rails/ZorvLiftRail.h"
#include "Zorvane/Rails/ZorvMineCart.h"
#include "Zorvane/Rails/ZorvRail.h"
#include "Zorvane/Rails/ZorvSplines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

ZCLASS_IMPL(AZorvInclineWinch)

#define LOCTEXT_NAMESPACE "ZorvInclineWinch"

namespace
{
/// The drum's rope leaves it here, on the winch (cm).
const FVector DrumRopePoint(32.0, 0.0, 68.4);
/// Degrees the drum turns for a centimetre of rope paid out or wound in.
constexpr float DrumDegreesPerCm = -3.897672f;
constexpr const char* MotorSound = "/Game/Zorvane/Audio/AMB_WinchMotor.AMB_WinchMotor";

} // namespace

AZorvInclineWinch::AZorvInclineWinch()
{
    PrimaryActorTick.bCanEverTick = true;
    PowerDemandKW = 1.5f;
    BoxSizeCm = FVector(160.0, 100.0, 120.0);
    Drum = CreateDefaultSubobject<UStaticMeshComponent>("Drum");
    Drum->SetupAttachment(Mesh.Get());
    Drum->SetRelativeLocation(FVector(32.0, 0.0, 52.0));
    Drum->SetCollisionProfileName(FName("NoCollision"));
}

void AZorvInclineWinch::DeclareProperties(TPropertyBuilder<AZorvInclineWinch>& P)
{
    // RailChain is not among these properties: a client builds its own from TopRail and bTopIsEnd
    // when it draws the rope.
    ZPROP(P, State).Replicated();
    ZPROP(P, Cart).Replicated();
    ZPROP(P, TopRail).Replicated();
    ZPROP(P, bTopIsEnd).Replicated();
    ZPROP(P, Status).Replicated();
    ZPROP(P, HandSpeedCmPerSec).Config();
    ZPROP(P, PoweredSpeedCmPerSec).Config();
}

void AZorvInclineWinch::SetStatusLine(const FString& Line)
{
    Status = Line;
    ForceNetUpdate();
}

// --- The line ---

bool AZorvInclineWinch::FindRailEnd(bool bSnap)
{
    // Picks the nearest open rail end within RailSearchCm across and RailHeightCm up or down.
    // BestAcross starts at the search limit, so one comparison checks both range and nearness. If
    // nothing fits, TopRail keeps its value.
    const FVector Here = GetActorLocation();
    AZorvRail* Best = nullptr;
    bool bBestIsEnd = false;
    double BestAcross = RailSearchCm;
    for (AZorvRail* Rail : TActorRange<AZorvRail>(GetWorld()))
    {
        if (Cast<AZorvLiftRail>(Rail) || !(Rail->GetLength() > 0.f))
        {
            continue;
        }
        for (const bool bAtEnd : {false, true})
        {
            const FVector End = Rail->GetLocationAtDistance(bAtEnd ? Rail->GetLength() : 0.f);
            if (std::fabs(End.Z - Here.Z) > RailHeightCm)
            {
                continue;
            }
            TArray<FZorvLineLink> Links;
            // An end with links lies in the middle of a line, so just an unlinked end can be the
            // top.
            Rail->GetLinksAtEnd(bAtEnd, Links);
            const double Across = FVector::Dist2D(End, Here);
            if (Links.empty() && Across < BestAcross)
            {
                BestAcross = Across;
                Best = Rail;
                bBestIsEnd = bAtEnd;
            }
        }
    }
    if (!Best)
    {
        SetStatusLine("Not at the end of a rail line");
        return false;
    }
    TopRail = Best;
    bTopIsEnd = bBestIsEnd;
    if (bSnap)
    {
        const FVector End = Best->GetLocationAtDistance(bBestIsEnd ? Best->GetLength() : 0.f);
        // D points down the line, away from the winch: along the rail if its start is the top,
        // against it if its end is. The winch then stands StandOffCm behind the end and faces down
        // the line.
        FVector D = Best->GetActorForwardVector() * (bBestIsEnd ? -1.0 : 1.0);
        D.Z = 0.0;
        D = D.GetSafeNormal();
        FVector At = End - D * double(StandOffCm);
        float Ground = 0.f;
        // Where no ground is found, the winch takes the height of the rail end.
        At.Z = ZorvSplines::TraceGround(GetWorld(), At, 150.f, 300.f, Ground) ? double(Ground) : End.Z;
        SetActorLocationAndRotation(At, FRotator(0.0, D.Rotation().Yaw, 0.0));
        // Any age above 1 second makes the next check rebuild the chain.
        ChainAge = 100.f;
    }
    SetStatusLine("Ready");
    return true;
}

// Walks from TopRail away from the winch and notes for each rail which of its ends faces the
// winch. It stops where the line ends, at a link that is not a rail, at MaxChainRails, or at a
// rail already listed, so a closed loop ends too.
void AZorvInclineWinch::BuildChain()
{
    RailChain.clear();
    ChainAge = 0.f;
    AZorvRail* Rail = TopRail.Get();
    bool bWinchAtEnd = bTopIsEnd;
    while (Rail && int32(RailChain.size()) < MaxChainRails)
    {
        if (FindInChain(Rail) >= 0)
        {
            break;
        }
        RailChain.push_back({Rail, bWinchAtEnd});
        // On down the line: the rail's other end, the one away from the winch.
        FZorvLineLink Link;
        // The end by which the next rail is joined is the one that faces the winch, hence
        // bWinchAtEnd is taken from the link. If there is no link, Next is null and the walk ends.
        AZorvRail* Next = Rail->GetNextLink(!bWinchAtEnd, Link) ? Cast<AZorvRail>(Link.Segment.Get()) : nullptr;
        bWinchAtEnd = Link.bAtEnd;
        Rail = Next;
    }
}

int32 AZorvInclineWinch::FindInChain(const AZorvRail* Rail) const
{
    for (size_t I = 0; I < RailChain.size(); ++I)
    {
        if (Rail && RailChain[I].Rail.Get() == Rail)
        {
            return int32(I);
        }
    }
    return -1;
}

// Adds the full lengths of the rails above the cart to its way along its own rail; -1 means it is
// not on this line. With two rails of 1000 cm, a cart at Distance 300 on the second, whose end
// faces the winch, gives 1000 + (1000 - 300) = 1700.
float AZorvInclineWinch::GetCartDistance(const AZorvMineCart* InCart) const
{
    const AZorvRail* On = InCart ? InCart->Segment.Get() : nullptr;
    const int32 Index = FindInChain(On);
    if (Index < 0)
    {
        return -1.f;
    }
    float Along = 0.f;
    for (int32 I = 0; I < Index; ++I)
    {
        if (const AZorvRail* Rail = RailChain[size_t(I)].Rail.Get())
        {
            Along += Rail->GetLength();
        }
    }
    return Along + (RailChain[size_t(Index)].bWinchAtEnd ? On->GetLength() - InCart->Distance : InCart->Distance);
}

float AZorvInclineWinch::GetChainLength() const
{
    float Length = 0.f;
    for (const FZorvWinchChainLink& Link : RailChain)
    {
        if (const AZorvRail* Rail = Link.Rail.Get())
        {
            Length += Rail->GetLength();
        }
    }
    return Length;
}

// Sorted nearest first, so callers may take element 0 as the cart closest to the winch. Carts off
// the line or being destroyed are left out.
TArray<AZorvMineCart*> AZorvInclineWinch::GetCartsOnLine() const
{
    TArray<TPair<float, AZorvMineCart*>> Found;
    for (AZorvMineCart* Each : TActorRange<AZorvMineCart>(GetWorld()))
    {
        if (const float X = GetCartDistance(Each); X >= 0.f && !Each->IsActorBeingDestroyed())
        {
            Found.push_back({X, Each});
        }
    }
    std::stable_sort(Found.begin(), Found.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    TArray<AZorvMineCart*> Carts;
    for (const auto& Entry : Found)
    {
        Carts.push_back(Entry.second);
    }
    return Carts;
}

// --- The rope ---

bool AZorvInclineWinch::StartHaul(AZorvMineCart* InCart, EZorvInclineState InState)
{
    // A cart on another winch's rope is refused; one already on this rope may be started again,
    // even the other way.
    if (!InCart || InState == EZorvInclineState::Idle || (InCart->Winch.Get() && InCart->Winch.Get() != this))
    {
        return false;
    }
    // The rope holds one cart. The old one is let go just if it still names this winch, so that
    // another winch's hold is not broken.
    if (AZorvMineCart* Old = Cart.Get(); Old && Old != InCart && Old->Winch.Get() == this)
    {
        Old->SetWinch(nullptr);
    }
    Cart = InCart;
    State = InState;
    AutoTimer = 0.f;
    InCart->SetWinch(this);
    SetStatusLine(InState == EZorvInclineState::Hauling ? "Hauling a cart up" : "Lowering a cart");
    return true;
}

bool AZorvInclineWinch::HaulNearestCart()
{
    BuildChain();
    // Carts within EndSlackCm are already up, so the search goes on to the next one down the line.
    for (AZorvMineCart* Each : GetCartsOnLine())
    {
        if (GetCartDistance(Each) > EndSlackCm)
        {
            return StartHaul(Each, EZorvInclineState::Hauling);
        }
    }
    return false;
}

bool AZorvInclineWinch::LowerNearestCart()
{
    BuildChain();
    const TArray<AZorvMineCart*> Carts = GetCartsOnLine();
    // Looks at the nearest cart alone, and refuses if it already stands within EndSlackCm of the
    // bottom.
    if (Carts.empty() || !(GetCartDistance(Carts[0]) < GetChainLength() - EndSlackCm))
    {
        return false;
    }
    return StartHaul(Carts[0], EZorvInclineState::Lowering);
}

bool AZorvInclineWinch::IsHauling(const AZorvMineCart* InCart) const { return IsBusy() && InCart && Cart.Get() == InCart; }

// Tells which way Distance runs on this rail: 1 if it grows towards the winch, -1 if it shrinks, 0
// if the rail is not on the line. An unknown rail causes one rebuild, in case the line has changed
// since the last one.
int32 AZorvInclineWinch::GetSegmentDirection(const AZorvRail* Rail)
{
    int32 Index = FindInChain(Rail);
    if (Index < 0 && Rail)
    {
        BuildChain();
        Index = FindInChain(Rail);
    }
    return Index < 0 ? 0 : (RailChain[size_t(Index)].bWinchAtEnd ? 1 : -1);
}

// Positive is towards the winch, negative away from it, 0 at rest.
float AZorvInclineWinch::GetLineSpeed() const
{
    const float Speed = bPowered ? PoweredSpeedCmPerSec : HandSpeedCmPerSec;
    switch (State)
    {
    case EZorvInclineState::Hauling:
        return Speed;
    case EZorvInclineState::Lowering:
        return -Speed;
    default:
        return 0.f;
    }
}

void AZorvInclineWinch::OnCartArrived(AZorvMineCart* InCart, bool bAtTop)
{
    // An arrival reported by a cart the rope no longer holds is ignored, so it cannot end another
    // cart's haul.
    if (!InCart || Cart.Get() != InCart)
    {
        return;
    }
    Cart = nullptr;
    State = EZorvInclineState::Idle;
    AutoTimer = 0.f;
    // The automatic mode then meets the cart as a new candidate and counts its wait from zero,
    // rather than sending it straight off.
    AutoCandidate = nullptr;
    InCart->SetWinch(nullptr);
    SetStatusLine(bAtTop ? "Cart at the top" : "Cart at the bottom");
}

void AZorvInclineWinch::StopWithReason(const FString& Reason)
{
    // Read before the state is cleared, because the status line is to change just when a haul was
    // cut short.
    const bool bWasBusy = IsBusy();
    AZorvMineCart* Held = Cart.Get();
    Cart = nullptr;
    if (Held && Held->Winch.Get() == this)
    {
        Held->SetWinch(nullptr);
    }
    State = EZorvInclineState::Idle;
    if (bWasBusy)
    {
        Status = Str::Printf("Stopped (%s)", Reason.c_str());
    }
    ForceNetUpdate();
}

// One server step in a fixed order: find a line, renew the chain, resume a saved haul, watch the
// running one, and last the automatic mode. The later steps measure along the chain, so they need
// the earlier ones.
void AZorvInclineWinch::UpdateWinch(float Dt)
{
    if (!TopRail.Get())
    {
        RailSearchTimer += Dt;
        if (RailSearchTimer > 2.f)
        {
            RailSearchTimer = 0.f;
            // Repeated every 2 seconds while there is no line, without snapping, so a standing
            // winch does not jump when a rail is laid near it.
            FindRailEnd(false);
        }
        return;
    }
    if (ChainAge > 1.f)
    {
        BuildChain();
    }
    // Resumes the haul read by ApplySettings once there is a chain to measure on. The cart closest
    // to the saved distance is taken if it is less than 400 cm off: with 1500 saved and carts at
    // 1420 and 1700, the first. The attempt is made once, whatever it finds.
    if (PendingState != EZorvInclineState::Idle && !RailChain.empty())
    {
        AZorvMineCart* Nearest = nullptr;
        float Off = 400.f;
        for (AZorvMineCart* Each : GetCartsOnLine())
        {
            if (const float Gap = std::fabs(GetCartDistance(Each) - PendingDistance); Gap < Off)
            {
                Off = Gap;
                Nearest = Each;
            }
        }
        if (Nearest)
        {
            StartHaul(Nearest, PendingState);
        }
        PendingState = EZorvInclineState::Idle;
    }
    if (IsBusy())
    {
        const AZorvMineCart* Held = Cart.Get();
        // The cart can vanish or be taken off the rope from its own side, so the link is checked
        // every step.
        if (!Held || Held->IsActorBeingDestroyed() || Held->Winch.Get() != this)
        {
            StopWithReason("lost the cart");
        }
        return;
    }
    if (!bPowered)
    {
        return;
    }
    // The automatic mode looks at the nearest cart twice a second and starts once it has
    // waited long enough without moving or changing.
    constexpr float Interval = 0.5f;
    AutoTimer += Dt;
    // Frame times summed in floats fall a hair short of the half second.
    if (AutoTimer < Interval - 1e-4f)
    {
        return;
    }
    AutoTimer = 0.f;
    const TArray<AZorvMineCart*> Carts = GetCartsOnLine();
    AZorvMineCart* Nearest = Carts.empty() ? nullptr : Carts[0];
    EZorvInclineState Want = EZorvInclineState::Idle;
    float WaitSeconds = 0.f;
    // The cart must be at rest, not under its own power, not on a cage and not on any rope.
    if (Nearest && std::fabs(Nearest->Speed) <= 1.f && !Nearest->bPowered && !Nearest->bOnCage && !Nearest->Winch.Get())
    {
        const float X = GetCartDistance(Nearest);
        const float L = Nearest->LoadLitres;
        // A loaded cart below the top goes up; an empty one near the top goes down, unless the
        // line ends there. A loaded cart at the top stays until it is emptied.
        if (X > EndSlackCm && L > 0.f)
        {
            Want = EZorvInclineState::Hauling;
            // A cart at least 95% full leaves after 2 seconds; a lesser load waits 10, which
            // leaves time for more. The lower bound of 1 keeps a capacity of 0 out of the
            // division.
            WaitSeconds = L / std::max(Nearest->CapacityLitres, 1.f) >= 0.95f ? 2.f : 10.f;
        }
        else if (X <= HaulOrLowerCm && L <= 0.f && X < GetChainLength() - EndSlackCm)
        {
            Want = EZorvInclineState::Lowering;
            WaitSeconds = 3.f;
        }
    }
    if (Want == EZorvInclineState::Idle)
    {
        AutoCandidate = nullptr;
        CandidateTimer = 0.f;
        return;
    }
    // The first look just notes the cart, so a 2 second wait ends four looks later. The time
    // already waited stays valid if the load changes: a cart half full for 4 seconds that is then
    // filled leaves at the next look.
    if (AutoCandidate.Get() != Nearest)
    {
        AutoCandidate = Nearest;
        CandidateTimer = 0.f;
        return;
    }
    CandidateTimer += Interval;
    if (CandidateTimer >= WaitSeconds - 1e-3f)
    {
        AutoCandidate = nullptr;
        CandidateTimer = 0.f;
        StartHaul(Nearest, Want);
    }
}

// --- Placeable ---

FString AZorvInclineWinch::CaptureSettings() const
{
    FString Text = AZorvPoweredPlaceable::CaptureSettings();
    if (IsBusy() && Cart.Get())
    {
        // Written during a haul alone; ApplySettings reads the same two keys back.
        Text += Str::Printf("wstate=%d;wdist=%.1f", int32(State), double(GetCartDistance(Cart.Get())));
    }
    return Text;
}

void AZorvInclineWinch::ApplySettings(const TMap<FString, FString>& Settings)
{
    AZorvPoweredPlaceable::ApplySettings(Settings);
    float Value = 0.f;
    if (ZorvLiftSettings::ReadNumber(Settings, "wstate", Value))
    {
        // Clamped before the cast, so a number outside 0 to 2 in a save still gives a known state.
        // Nothing starts here; UpdateWinch acts on it once the line is known.
        PendingState = EZorvInclineState(int32(std::clamp(Value, 0.f, 2.f)));
    }
    if (ZorvLiftSettings::ReadNumber(Settings, "wdist", Value))
    {
        PendingDistance = Value;
    }
}

void AZorvInclineWinch::OnRep_Source()
{
    if (UStaticMesh* Frame = LoadPropMesh("SM_Winch_Electric"); Frame && Mesh.Get())
    {
        Mesh->SetStaticMesh(Frame);
        Mesh->SetRelativeScale3D(FVector(1.0));
        FitBodyToMesh();
    }
    else
    {
        AZorvPoweredPlaceable::OnRep_Source();
    }
    // The drum is a separate mesh made for this frame, so it is left out when the base class shows
    // something else.
    if (Mesh.Get() && Mesh->GetStaticMesh() == LoadPropMesh("SM_Winch_Electric"))
    {
        Drum->SetStaticMesh(LoadPropMesh("SM_Winch_Electric_Drum"));
    }
}

bool AZorvInclineWinch::CanPickUp(AZorvCharacter* By) const
{
    (void)By;
    // A winch with a cart on its rope stays put until the haul ends or is stopped.
    return !IsBusy();
}

FText AZorvInclineWinch::GetPromptText(IZorvWorker* Viewer) const
{
    (void)Viewer;
    if (!TopRail.Get())
    {
        return LOCTEXT("NoLine", "Incline Winch - place it at the top end of a rail line.  [E] pick up");
    }
    if (IsBusy())
    {
        const float Speed = std::fabs(GetLineSpeed()) / 100.f;
        return FText::Format(LOCTEXT("Busy", "Incline Winch: {0} ({1} m/s){2}  [E] stop"), FText::FromString(Status), FText::AsNumber(Speed),
                             bPowered ? LOCTEXT("Auto", " - powered") : FText());
    }
    return FText::Format(LOCTEXT("Idle", "Incline Winch ({0}): {1}  [E] haul up / lower the nearest cart  [crouch+E] pick up"),
                         bPowered ? LOCTEXT("Powered", "powered, automatic") : LOCTEXT("Hand", "hand, 1.2 m/s"), FText::FromString(Status));
}

void AZorvInclineWinch::Interact(IZorvWorker* Worker)
{
    if (!HasAuthority() || !Worker || IsActorBeingDestroyed())
    {
        return;
    }
    // A burst of [E] from one or several workers would start and stop the rope in one breath.
    if (!UseGate.TryPass(*this, UseIntervalSeconds))
    {
        return;
    }
    const AZorvCharacter* By = dynamic_cast<AZorvCharacter*>(Worker);
    if (By && By->bIsCrouched && !IsBusy())
    {
        AZorvPoweredPlaceable::Interact(Worker);
        return;
    }
    // The search runs just when no line is known yet, and does not move the winch.
    if (TopRail.Get() || FindRailEnd(false))
    {
        if (IsBusy())
        {
            StopWithReason("by hand");
            return;
        }
        BuildChain();
        const TArray<AZorvMineCart*> Carts = GetCartsOnLine();
        if (Carts.empty())
        {
            SetStatusLine("No cart on the line");
            return;
        }
        // Beyond HaulOrLowerCm the nearest cart is pulled up; closer than that it counts as being
        // at the top and is let down.
        if (GetCartDistance(Carts[0]) > HaulOrLowerCm)
        {
            HaulNearestCart();
        }
        else
        {
            LowerNearestCart();
        }
        return;
    }
    // With no line there is nothing to haul, so the use goes to the base class, as the prompt's
    // pick up says.
    if (!IsBusy())
    {
        AZorvPoweredPlaceable::Interact(Worker);
    }
}

void AZorvInclineWinch::BeginPlay()
{
    AZorvPoweredPlaceable::BeginPlay();
    if (HasAuthority())
    {
        // Snapping happens here alone, as the winch comes into the world; later searches leave it
        // where it stands.
        FindRailEnd(true);
        BuildChain();
    }
}

void AZorvInclineWinch::EndPlay(EEndPlayReason Reason)
{
    if (HasAuthority())
    {
        // Frees the cart before the winch goes, so that it is not left naming a winch that has
        // ended.
        StopWithReason("winch removed");
    }
    AZorvPoweredPlaceable::EndPlay(Reason);
}

void AZorvInclineWinch::Tick(float DeltaSeconds)
{
    AZorvPoweredPlaceable::Tick(DeltaSeconds);
    // Counted on clients too, since DrawRope uses it to renew their chain.
    ChainAge += DeltaSeconds;
    if (HasAuthority())
    {
        UpdateWinch(DeltaSeconds);
    }
    const UWorld* World = GetWorld();
    if (!World || World->GetNetMode() == NM_DedicatedServer)
    {
        return;
    }
    DrawRope();
    MotorCue.Tick(*this, IsBusy(), MotorSound, DeltaSeconds, 0.5f, bPowered ? 1.f : 0.8f);
}

// --- The rope's look ---

void AZorvInclineWinch::HideRope(int32 From)
{
    // Pieces are hidden, not destroyed, so the next haul can use them again.
    for (size_t I = size_t(std::max(From, 0)); I < RopeSegs.size(); ++I)
    {
        if (UStaticMeshComponent* Piece = RopeSegs[I].Get())
        {
            Piece->SetVisibility(false);
        }
    }
}

void AZorvInclineWinch::DrawRope()
{
    const AZorvMineCart* Held = Cart.Get();
    if (!IsBusy() || !Held || !TopRail.Get())
    {
        HideRope(0);
        RopeLengthCm = 0.f;
        // -1 means no earlier length, which keeps the drum from turning by the whole rope on the
        // first frame of the next haul.
        LastRopeLengthCm = -1.f;
        return;
    }
    if (ChainAge > 1.f || RailChain.empty())
    {
        BuildChain();
    }
    TArray<FVector> Points = {GetActorTransform().TransformPosition(DrumRopePoint)};
    const FVector CartAt = Held->GetActorLocation();
    const FVector Probe = CartAt - FVector(0.0, 0.0, double(AZorvRail::SurfaceHeightCm));
    for (const FZorvWinchChainLink& Link : RailChain)
    {
        const AZorvRail* Rail = Link.Rail.Get();
        if (!Rail)
        {
            break;
        }
        const float L = Rail->GetLength();
        float Along = 0.f;
        // The cart is found by where it stands: the first rail within 90 cm of it ends the rope's
        // way.
        const bool bCartHere = Rail->FindClosestDistance(Probe, Along) < 90.f;
        // From the winch's end of this rail to the cart, or over the whole rail.
        const float Span = bCartHere ? (Link.bWinchAtEnd ? L - Along : Along) : L;
        // One point every 200 cm, 30 cm above the rail line. A 500 cm rail whose end faces the
        // winch gives points at 500, 300 and 100.
        for (float S = 0.f; S <= Span; S += 200.f)
        {
            const float D = Link.bWinchAtEnd ? L - S : S;
            Points.push_back(Rail->GetLocationAtDistance(D) + FVector(0.0, 0.0, 30.0));
        }
        if (bCartHere)
        {
            break;
        }
    }
    const FVector Forward = Held->GetActorForwardVector();
    // The sign of the dot product tells which end of the cart faces the rope, so the hook sits on
    // that end whichever way the cart was put on the rails.
    const double Side = ((Points.back() - CartAt) | Forward) >= 0.0 ? 1.0 : -1.0;
    const FVector Hook = CartAt + Forward * (75.0 * Side) + Held->GetActorUpVector() * 35.0;
    // A last point this close may lie beyond the hook, and the rope would bend back on itself.
    if (Points.size() > 2 && FVector::Dist(Points.back(), CartAt) < 85.0)
    {
        Points.pop_back();
    }
    Points.push_back(Hook);

    static UStaticMesh* const Cylinder = Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath("/Engine/BasicShapes/Cylinder.Cylinder"));
    static UMaterialInterface* const Steel =
        Cast<UMaterialInterface>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Art/PropMaterials/MI_SteelDark.MI_SteelDark"));
    float Total = 0.f;
    for (size_t I = 0; I + 1 < Points.size(); ++I)
    {
        // Pieces are added as the rope first needs them and kept. A rope of N points uses N - 1.
        if (RopeSegs.size() <= I)
        {
            UStaticMeshComponent* Piece = NewObject<UStaticMeshComponent>(this, FName(Str::Printf("RopeSeg%d", int32(I)).c_str()));
            Piece->SetStaticMesh(Cylinder);
            Piece->SetMaterial(0, Steel);
            Piece->SetCollisionProfileName(FName("NoCollision"));
            Piece->SetupAttachment(Mesh.Get());
            // Position, rotation and scale are all in world space, so the winch's own transform
            // does not bend or stretch the rope.
            Piece->SetAbsolute(true, true, true);
            Piece->RegisterComponent();
            RopeSegs.push_back(Piece);
        }
        UStaticMeshComponent* Piece = RopeSegs[I].Get();
        const FVector A = Points[I];
        const FVector B = Points[I + 1];
        const double Length = FVector::Dist(A, B);
        Total += float(Length);
        if (!Piece)
        {
            continue;
        }
        // A gap of 1 cm or less is hidden and skipped, which also keeps the division by Length
        // below away from zero.
        Piece->SetVisibility(Length > 1.0);
        if (Length <= 1.0)
        {
            continue;
        }
        const FQuat Turn = FQuat::FindBetweenNormals(FVector(0.0, 0.0, 1.0), (B - A) / Length);
        Piece->SetWorldLocationAndRotation((A + B) * 0.5, Turn.Rotator());
        // The engine's cylinder is 100 cm high and wide, so a 250 cm stretch gets a scale of 2.5
        // and the rope is 2.6 cm thick.
        Piece->SetWorldScale3D(FVector(0.026, 0.026, Length / 100.0));
    }
    // Hides what is left over from a longer rope: 6 points use pieces 0 to 4, so hiding starts at
    // 5.
    HideRope(int32(Points.size()) - 1);
    RopeLengthCm = Total;
    // A jump of 300 cm or more within a frame is not taken for winding, so the drum keeps still.
    if (RopeLengthCm > 0.f && LastRopeLengthCm >= 0.f && std::fabs(RopeLengthCm - LastRopeLengthCm) < 300.f)
    {
        // About 92 cm of rope makes one full turn; the sign of the change sets the direction.
        Drum->AddLocalRotation(FRotator((RopeLengthCm - LastRopeLengthCm) * DrumDegreesPerCm, 0.0, 0.0));
    }
    LastRopeLengthCm = RopeLengthCm > 0.f ? RopeLengthCm : -1.f;
}

#undef LOCTEXT_NAMESPACE
