/*
 * Moves a cage between two stored heights and works the one cart standing on the rail stub
 * attached to its floor. The flag bGoingUp picks the target height; a worker's use or a loaded
 * cart flips it, and the server's tick steps the actor toward that height. The cart is judged
 * after the step, so its waiting time counts from the height just reached. The stops come from
 * saved settings or, when none were applied before play begins, from the terrain depth over the
 * cage. Machines that draw the world also stretch the guide frame and run the motor sound.
 */
#include "Zorvane/Processing/ZorvCargoLift.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Processing/ZorvLiftSettings.h"
#include "Zorvane/Rails/ZorvLiftRail.h"
#include "Zorvane/Rails/ZorvMineCart.h"
#include "Zorvane/Rails/ZorvWorkerClearance.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(AZorvCargoLift)

#define LOCTEXT_NAMESPACE "ZorvLift"

namespace
{
constexpr const char* MotorSound = "/Game/Zorvane/Audio/AMB_WinchMotor.AMB_WinchMotor";
/// The guide frame's mesh is one metre of frame; it stands this far above the top stop, cm.
constexpr float FrameHeadroomCm = 260.f;

} // namespace

AZorvCargoLift::AZorvCargoLift()
{
    PrimaryActorTick.bCanEverTick = true;
    SetReplicateMovement(true);
    NetUpdateFrequency = 30.f;
    BoxSizeCm = FVector(200.0, 200.0, 20.0);
    Mesh->SetMobility(EComponentMobility::Movable);
    Mesh->SetCollisionProfileName(FName("BlockAll"));
    ShaftFrame = CreateDefaultSubobject<UStaticMeshComponent>("ShaftFrame");
    ShaftFrame->SetupAttachment(Mesh.Get());
    // Absolute location, rotation and scale keep the frame standing in the shaft; relative ones
    // would make it ride up and down with the mesh it is attached to.
    ShaftFrame->SetAbsolute(true, true, true);
    ShaftFrame->SetCollisionProfileName(FName("NoCollision"));
    ShaftFrame->SetVisibility(false);
}

void AZorvCargoLift::DeclareProperties(TPropertyBuilder<AZorvCargoLift>& P)
{
    ZPROP(P, BottomZ).Replicated();
    ZPROP(P, TopZ).Replicated();
    ZPROP(P, bGoingUp).Replicated();
    ZPROP(P, bCartAboard).Replicated();
    ZPROP(P, SpeedCmPerSec).Config();
}

// The target depends on the direction, so flipping bGoingUp in a real shaft makes this false at
// once. Bound for 1005, a cage at 1004.6 is 0.4 cm short and counts as standing at its stop.
bool AZorvCargoLift::IsAtStop() const
{
    const float Target = bGoingUp ? TopZ : BottomZ;
    return std::fabs(Target - float(GetActorLocation().Z)) <= AtStopCm;
}

void AZorvCargoLift::SpawnRailStub()
{
    UWorld* World = GetWorld();
    if (!World || RailStub.Get())
    {
        return;
    }
    const FTransform At(GetActorRotation(), GetActorTransform().TransformPosition(StubOffset));
    AZorvLiftRail* Stub = World->SpawnActorDeferred<AZorvLiftRail>(AZorvLiftRail::StaticClass(), At, this, nullptr,
                                                                   ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
    if (!Stub)
    {
        return;
    }
    // Set between the deferred spawn and FinishSpawning, so the stub already knows its cage when
    // its spawning completes.
    Stub->Lift = this;
    Stub->FinishSpawning(At);
    Stub->AttachToActor(this, FAttachmentTransformRules::KeepWorldTransform);
    RailStub = Stub;
}

void AZorvCargoLift::BoardCart(AZorvMineCart* Cart)
{
    BoardedCart = Cart;
    // The wait starts afresh with each boarding, so a cart gets its full time at the stop.
    WaitTimer = 0.f;
    if (!bCartAboard)
    {
        bCartAboard = true;
        ForceNetUpdate();
    }
}

void AZorvCargoLift::UpdateCart(float Dt)
{
    AZorvLiftRail* Stub = RailStub.Get();
    if (!Stub)
    {
        return;
    }
    // The flag starts true and is set again by ApplySettings. The return above leaves it standing
    // until a stub exists, and then one pass is made.
    if (bResnapCarts)
    {
        // Carts saved standing in the cage go back onto its stub.
        bResnapCarts = false;
        const FVector Here = GetActorLocation();
        for (AZorvMineCart* Cart : TActorRange<AZorvMineCart>(GetWorld()))
        {
            const FVector At = Cart->GetActorLocation();
            // With the cage at Z 1000, a cart counts as in the cage when it stands between 950 and
            // 1110 and less than 90 cm away in plan. Carts already on the stub are left alone.
            if (Cart->Segment.Get() != Stub && FVector::Dist2D(At, Here) < 90.0 && std::fabs(At.Z - (Here.Z + 30.0)) < 80.0)
            {
                Cart->SetTrackPosition(Stub, 100.f);
            }
        }
    }
    const AZorvMineCart* Aboard = BoardedCart.Get();
    if (Aboard && (Aboard->IsActorBeingDestroyed() || Aboard->Segment.Get() != Stub || !Aboard->bOnCage))
    {
        BoardedCart = nullptr;
        Aboard = nullptr;
    }
    if ((Aboard != nullptr) != bCartAboard)
    {
        bCartAboard = Aboard != nullptr;
        ForceNetUpdate();
    }
    // Any of these resets the wait, so the timer measures unbroken time with a cart at a stop, not
    // travel time.
    if (!Aboard || !IsAtStop() || !HasShaft())
    {
        WaitTimer = 0.f;
        return;
    }
    WaitTimer += Dt;
    if (bGoingUp)
    {
        // Without a rail at the stub's end the cart stays and the timer runs on, so it is pushed
        // off as soon as a rail joins.
        if (WaitTimer >= PushOffSeconds && Stub->GetNeighbourRail(true))
        {
            WaitTimer = 0.f;
            BoardedCart->ResnapToTrack(1);
        }
        return;
    }
    if (Aboard->LoadLitres > 0.f && WaitTimer >= AutoRaiseSeconds)
    {
        bGoingUp = true;
        WaitTimer = 0.f;
        ForceNetUpdate();
    }
}

// --- Placeable ---

FString AZorvCargoLift::CaptureSettings() const
{
    // One decimal shifts a stop by 0.05 cm at most, well inside the 0.5 cm that counts as standing
    // at it.
    return AZorvPlaceable::CaptureSettings() + Str::Printf("lbot=%.1f;ltop=%.1f;lup=%d", double(BottomZ), double(TopZ), bGoingUp ? 1 : 0);
}

void AZorvCargoLift::ApplySettings(const TMap<FString, FString>& Settings)
{
    AZorvPlaceable::ApplySettings(Settings);
    float Bottom = 0.f;
    float Top = 0.f;
    // Both stops are read into locals first: with one missing, neither is changed and bStopsSet is
    // not set here, which leaves BeginPlay free to measure the shaft.
    if (!ZorvLiftSettings::ReadNumber(Settings, "lbot", Bottom) || !ZorvLiftSettings::ReadNumber(Settings, "ltop", Top))
    {
        return;
    }
    BottomZ = Bottom;
    TopZ = Top;
    if (float Up = 0.f; ZorvLiftSettings::ReadNumber(Settings, "lup", Up))
    {
        bGoingUp = Up != 0.f;
    }
    bStopsSet = true;
    bResnapCarts = true;
    ForceNetUpdate();
}

void AZorvCargoLift::OnRep_Source()
{
    if (UStaticMesh* Cage = LoadPropMesh("SM_CargoLift_Cage"); Cage && Mesh.Get())
    {
        Mesh->SetStaticMesh(Cage);
        Mesh->SetRelativeScale3D(FVector(1.0));
    }
    else
    {
        AZorvPlaceable::OnRep_Source();
    }
    // Only the floor is solid: workers step into the cage and ride on it.
    if (UBoxComponent* Floor = Body.Get())
    {
        Floor->SetRelativeLocation(FVector::ZeroVector);
        Floor->SetBoxExtent(BoxSizeCm * 0.5);
    }
    // A built span is at least 100 + 260 = 360 cm, so -1 matches none and makes UpdateShaftFrame
    // build again.
    BuiltFrameSpanCm = -1.f;
}

bool AZorvCargoLift::CanPickUp(AZorvCharacter* By) const
{
    (void)By;
    return false;
}

FText AZorvCargoLift::GetPromptText(IZorvWorker* Viewer) const
{
    (void)Viewer;
    if (GetShaftCm() / 100.f < 1.f)
    {
        return LOCTEXT("NoShaft", "Mine Cage - place it at the bottom of a shaft. [E] pick up");
    }
    // The direction offered is the opposite of bGoingUp because using the cage flips it. A shaft
    // of 1240 cm reads as 12 m.
    return FText::Format(LOCTEXT("Lift", "Mine Cage ({0} m shaft){2}  [E] send it {1}"), FText::AsNumber(int32(std::lround(GetShaftCm() / 100.f))),
                         bGoingUp ? LOCTEXT("Down", "DOWN") : LOCTEXT("Up", "UP"), bCartAboard ? LOCTEXT("CartAboard", " - cart aboard") : FText());
}

void AZorvCargoLift::Interact(IZorvWorker* Worker)
{
    // The gate is tried last, so a call turned down for another reason does not reach it.
    if (!HasAuthority() || !Worker || IsActorBeingDestroyed() || !UseGate.TryPass(*this, UseIntervalSeconds))
    {
        return;
    }
    if (HasShaft())
    {
        bGoingUp = !bGoingUp;
        WaitTimer = 0.f;
        ForceNetUpdate();
        return;
    }
    // The cage goes away only once the worker has taken the tool; if the hand-over fails it stays
    // standing.
    if (SourceTool && Worker->GiveOrSwapItem(FZorvItemInstance::MakeTool(SourceTool.Get()), GetActorLocation()))
    {
        Destroy();
    }
}

void AZorvCargoLift::BeginPlay()
{
    AZorvPlaceable::BeginPlay();
    if (!HasAuthority())
    {
        return;
    }
    if (!bStopsSet)
    {
        bStopsSet = true;
        BottomZ = TopZ = float(GetActorLocation().Z);
        if (const AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(GetWorld()))
        {
            // At 12 m below the surface the top stop is 1200 + 5 cm above the bottom one. On open
            // ground the travel is just 5 cm, which HasShaft turns down.
            TopZ = BottomZ + std::max(0.f, 100.f * Terrain->GetDepthBelowSurfaceM(GetActorLocation())) + 5.f;
        }
    }
    SpawnRailStub();
}

void AZorvCargoLift::EndPlay(EEndPlayReason Reason)
{
    if (HasAuthority())
    {
        if (AZorvLiftRail* Stub = RailStub.Get())
        {
            Stub->Destroy();
        }
    }
    AZorvPlaceable::EndPlay(Reason);
}

void AZorvCargoLift::Tick(float DeltaSeconds)
{
    AZorvPlaceable::Tick(DeltaSeconds);
    const FVector Here = GetActorLocation();
    const float Target = bGoingUp ? TopZ : BottomZ;
    const bool bMoving = std::fabs(Target - float(Here.Z)) > AtStopCm;
    if (HasAuthority())
    {
        // Worked out from the class default each tick. Multiplying the current value instead would
        // compound: a modifier of 1.5 would give 330, then 495, and so on.
        SpeedCmPerSec = static_cast<const AZorvCargoLift*>(GetClass()->GetDefaultObject())->SpeedCmPerSec * CardModifier(FName("Speed"));
        if (bMoving)
        {
            const float Gap = Target - float(Here.Z);
            const float Step = SpeedCmPerSec * DeltaSeconds;
            // At 220 cm/s a tick of 0.1 s allows 22 cm: a gap of 300 moves 22, while a gap of -10
            // moves -10 and lands exactly on the stop.
            const float NewZ = Gap * Gap < 1e-8f ? Target : float(Here.Z) + std::clamp(Gap, -Step, Step);
            const FVector Next(Here.X, Here.Y, double(NewZ));
            // The floor slab takes the step only when no worker is left in the way.
            const UBoxComponent* Box = Body.Get();
            const FVector Half = (Box ? Box->GetScaledBoxExtent() : BoxSizeCm * 0.5) + FVector(0.0, 0.0, ZorvWorkerClearance::LeadCm);
            // The box is tested where it will be after the step. If the way is not cleared the
            // cage holds its height and tries again next tick, since its direction is unchanged.
            const FVector Centre = (Box ? Box->GetComponentLocation() : Here) + (Next - Here);
            if (ZorvWorkerClearance::ClearWay(GetWorld(), Centre, GetActorQuat(), Half, Next - Here, this))
            {
                SetActorLocation(Next);
            }
        }
        UpdateCart(DeltaSeconds);
    }
    const UWorld* World = GetWorld();
    if (World && World->GetNetMode() != NM_DedicatedServer)
    {
        UpdateShaftFrame();
        MotorCue.Tick(*this, bMoving, MotorSound, DeltaSeconds, 0.4f, 1.25f);
    }
}

void AZorvCargoLift::UpdateShaftFrame()
{
    UStaticMeshComponent* Frame = ShaftFrame.Get();
    if (!Frame || !HasShaft())
    {
        if (Frame)
        {
            Frame->SetVisibility(false);
        }
        return;
    }
    const float Span = GetShaftCm() + FrameHeadroomCm;
    if (Span == BuiltFrameSpanCm)
    {
        return;
    }
    UStaticMesh* Guides = LoadPropMesh("SM_CargoLift_Frame");
    if (!Guides)
    {
        Frame->SetVisibility(false);
        return;
    }
    // One metre of frame stretched over the whole shaft, standing on the bottom stop.
    BuiltFrameSpanCm = Span;
    const FVector Here = GetActorLocation();
    Frame->SetStaticMesh(Guides);
    Frame->SetWorldLocationAndRotation(FVector(Here.X, Here.Y, double(BottomZ)), FRotator(0.0, GetActorRotation().Yaw, 0.0));
    // A 1205 cm shaft gives a span of 1465 cm and a vertical scale of 14.65.
    Frame->SetWorldScale3D(FVector(1.0, 1.0, double(Span) / 100.0));
    Frame->SetVisibility(true);
}

#undef LOCTEXT_NAMESPACE
