#include "Engine/Physics/CharacterMovementComponent.h"

#include "Engine/Core/PlatformTime.h"
#include "Engine/Net/NetFunction.h"
#include "Engine/Net/NetTypes.h"
#include "Engine/Physics/Character.h"
#include "Engine/Physics/CharacterMover.h"
#include "Engine/Physics/PhysicsWorldSubsystem.h"
#include "Engine/World/Pawn.h"
#include "Engine/World/World.h"

#include <cmath>

ZCLASS_IMPL(UCharacterMovementComponent)

ZNET_FUNCTION_VALIDATED(UCharacterMovementComponent, ServerMove, Server, Unreliable,
                        (double TimeStamp, FVector Input, FVector ClientLocation, FVector ClientVelocity, uint8 ClientMode),
                        TimeStamp, Input, ClientLocation, ClientVelocity, ClientMode)
ZNET_FUNCTION(UCharacterMovementComponent, ClientAdjustPosition, Client, Unreliable,
              (double TimeStamp, FVector NewLocation, FVector NewVelocity, uint8 NewMode), TimeStamp, NewLocation, NewVelocity,
              NewMode)

namespace
{
/// Nothing in a site lies this far out, cm.
constexpr double MaxNetCoordinate = 1.0e7;
/// No character moves this fast, cm/s.
constexpr double MaxNetSpeed = 1.0e5;
/// A client's move clock never reaches this, s (a year of play).
constexpr double MaxNetTimeStamp = 3.2e7;
/// The most client time one move may cover; longer gaps are judged as this long, s.
constexpr double MaxMoveSeconds = 0.25;
/// Moves closer together than this are skipped (the next one covers them), so a flood of tiny
/// moves gains nothing from the per-move slack, s.
constexpr double MinMoveSeconds = 1.0 / 120.0;
/// The server corrects a client at most this often, s.
constexpr double CorrectionInterval = 0.1;

bool IsFiniteVector(const FVector& V)
{
    return !V.ContainsNaN();
}

FCharacterMover* MoverOf(const UCharacterMovementComponent& Movement)
{
    UPhysicsWorldSubsystem* Physics = UPhysicsWorldSubsystem::Get(Movement.GetWorld());
    return Physics ? Physics->FindMover(&Movement) : nullptr;
}
} // namespace

UCharacterMovementComponent::UCharacterMovementComponent()
{
}

float UCharacterMovementComponent::GetMaxSpeed() const
{
    switch (MovementMode)
    {
    case MOVE_Walking:
    case MOVE_NavWalking:
        return bWantsToCrouch ? MaxWalkSpeedCrouched : MaxWalkSpeed;
    case MOVE_Flying:
        return MaxFlySpeed;
    default:
        return MaxWalkSpeed;
    }
}

void UCharacterMovementComponent::Launch(const FVector& LaunchVelocity)
{
    Velocity = LaunchVelocity;
    SetMovementMode(MOVE_Falling);
}

bool UCharacterMovementComponent::DoJump()
{
    if (!IsMovingOnGround())
    {
        return false;
    }
    Velocity.Z = JumpZVelocity;
    SetMovementMode(MOVE_Falling);
    return true;
}

void UCharacterMovementComponent::ClientMovedLocally(float DeltaSeconds, const FVector& Input)
{
    const APawn* Pawn = GetPawnOwner();
    const USceneComponent* Root = Pawn ? Pawn->GetRootComponent() : nullptr;
    if (!Root || !(DeltaSeconds > 0.f))
    {
        return;
    }
    ClientTimeStamp += DeltaSeconds;
    ClientTimeSinceSend += DeltaSeconds;
    ClientLastInput = Input.GetClampedToMaxSize(1.0);
    const FVector Location = Root->GetComponentLocation();
    // The crouch wish rides in the mode's top bit, so the host's copy crouches with it.
    const uint8 Mode = uint8(uint8(MovementMode) | (bWantsToCrouch ? CrouchMoveFlag : 0));
    const bool bStill = ClientLastInput.IsNearlyZero() && Velocity.IsNearlyZero(1.0) && Location.Equals(ClientSentLocation, 0.5) &&
                        Mode == ClientSentMode;
    if (ClientTimeSinceSend < (bStill ? IdleMoveInterval : NetMoveInterval))
    {
        return;
    }
    ClientTimeSinceSend = 0.f;
    ClientSentLocation = Location;
    ClientSentMode = Mode;
    ServerMove(ClientTimeStamp, ClientLastInput, Location, Velocity, Mode);
}

bool UCharacterMovementComponent::ServerMove_Validate(double TimeStamp, const FVector& Input, const FVector& ClientLocation,
                                                      const FVector& ClientVelocity, uint8 ClientMode)
{
    return std::isfinite(TimeStamp) && TimeStamp > 0.0 && TimeStamp < MaxNetTimeStamp && IsFiniteVector(Input) &&
           Input.SizeSquared() <= 1.0 + 1e-3 && IsFiniteVector(ClientLocation) && ClientLocation.GetAbsMax() < MaxNetCoordinate &&
           IsFiniteVector(ClientVelocity) && ClientVelocity.Size() < MaxNetSpeed && uint8(ClientMode & ~CrouchMoveFlag) <= uint8(MOVE_Custom);
}

void UCharacterMovementComponent::ServerMove_Implementation(double TimeStamp, const FVector& Input, const FVector& ClientLocation,
                                                            const FVector& ClientVelocity, uint8 ClientMode)
{
    // The client's input, velocity and mode only describe the move; the server judges it by
    // where the character went, from where its own copy stands, with its own mode and speed.
    (void)Input;
    (void)ClientVelocity;
    FCharacterMover* Mover = MoverOf(*this);
    const UWorld* World = GetWorld();
    if (!Mover || !World)
    {
        return;
    }
    if (TimeStamp <= ServerLastTimeStamp)
    {
        UE_LOG(LogNet, Verbose, "Dropped an out-of-order move of %s", GetName().c_str());
        return;
    }
    // Crouching is the player's wish, like the input. The host's copy crouches (where there is
    // room) before the move is judged: the client's crouched move ends lower.
    bWantsToCrouch = (ClientMode & CrouchMoveFlag) != 0;
    if (ACharacter* Character = Cast<ACharacter>(GetPawnOwner()))
    {
        UPhysicsWorldSubsystem::ApplyCrouchWish(*Character, *Mover);
    }
    // The client's clock may not run ahead of the server's: every move spends server time
    // that has passed since the moves before it, at most MaxMoveSeconds of it banked. Time
    // passed is the greater of the world's and the wall clock's: a host whose frames run long
    // (its world steps less than the time its frames take) would otherwise refuse a client
    // that walks at its own honest pace and pull it back again and again.
    const double Now = World->GetTimeSeconds();
    const double WallNow = FPlatformTime::Seconds();
    const double Passed = ServerLastArrival < 0.0
                              ? MaxMoveSeconds
                              : FMath::Max(0.0, FMath::Max(Now - ServerLastArrival, WallNow - ServerLastWallArrival));
    ServerTimeCredit = FMath::Min(MaxMoveSeconds, ServerTimeCredit + Passed);
    ServerLastArrival = Now;
    ServerLastWallArrival = WallNow;
    const double ClientSeconds = ServerLastTimeStamp < 0.0 ? TimeStamp : TimeStamp - ServerLastTimeStamp;
    if (ClientSeconds < MinMoveSeconds)
    {
        return;
    }
    const double Seconds = FMath::Min(ClientSeconds, FMath::Min(ServerTimeCredit, MaxMoveSeconds));
    ServerLastTimeStamp = TimeStamp;
    if (Seconds <= 0.0)
    {
        ++NumRefusedClientMoves;
    }
    else if (Mover->ServerAcceptClientMove(ClientLocation, Seconds))
    {
        ServerTimeCredit -= Seconds;
        ++NumAcceptedClientMoves;
        return;
    }
    else
    {
        ++NumRefusedClientMoves;
    }
    if (ServerLastCorrectionTime < 0.0 || Now - ServerLastCorrectionTime >= CorrectionInterval)
    {
        ServerLastCorrectionTime = Now;
        UE_LOG(LogNet, Verbose, "Corrected the move of %s to (%.1f, %.1f, %.1f)", GetName().c_str(), Mover->GetLocation().X,
               Mover->GetLocation().Y, Mover->GetLocation().Z);
        ClientAdjustPosition(TimeStamp, Mover->GetLocation(), Mover->GetVelocity(), uint8(Mover->GetMovementMode()));
    }
}

void UCharacterMovementComponent::ServerSendCorrection()
{
    const APawn* Pawn = GetPawnOwner();
    const USceneComponent* Root = Pawn ? Pawn->GetRootComponent() : nullptr;
    if (!Root)
    {
        return;
    }
    if (const UWorld* World = GetWorld())
    {
        ServerLastCorrectionTime = World->GetTimeSeconds();
    }
    ClientAdjustPosition(FMath::Max(ServerLastTimeStamp, 0.0), Root->GetComponentLocation(), Velocity, uint8(MovementMode));
}

void UCharacterMovementComponent::ClientAdjustPosition_Implementation(double TimeStamp, const FVector& NewLocation,
                                                                      const FVector& NewVelocity, uint8 NewMode)
{
    APawn* Pawn = GetPawnOwner();
    USceneComponent* Root = Pawn ? Pawn->GetRootComponent() : nullptr;
    if (!Root || !std::isfinite(TimeStamp) || !IsFiniteVector(NewLocation) || !IsFiniteVector(NewVelocity) ||
        NewMode > uint8(MOVE_Custom))
    {
        UE_LOG(LogNet, Warning, "Ignored a malformed position correction");
        return;
    }
    // Unreliable corrections may arrive out of order; an older one than the last applied is stale.
    if (TimeStamp < ClientLastCorrectionStamp)
    {
        return;
    }
    ClientLastCorrectionStamp = TimeStamp;
    // The physics layer takes these up as the game's own changes on the next frame.
    Root->SetWorldLocation(NewLocation, false, nullptr, ETeleportType::TeleportPhysics);
    Velocity = NewVelocity;
    MovementMode = EMovementMode(NewMode);
}
