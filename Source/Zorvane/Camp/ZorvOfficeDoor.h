#pragma once
// AZorvOfficeDoor: the site office's door and the gate of the working day. When a day begins the
// server shuts it, clocks every employee out, moves the crew into the office and holds the shift
// clock (the game state's bShiftGateShut). Employees clock in at the safety poster; the door
// opens when all have, or FallbackSeconds after the day's first clock-in, docking each late
// employee LateDockCents (never below a zero company balance). Every machine swings the leaf
// from the replicated state. The same actor answers whether a point is inside the office.
//
// Placed in the site map. Game thread only; the gate runs on the server.

#include "Engine/Core/Math/Transform.h"
#include "Engine/Object/EnumInfo.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/Actor.h"
#include "Zorvane/Items/ZorvInteractable.h"

class APlayerController;
class APlayerState;
class IZorvWorkingDay;
class UBoxComponent;
class UStaticMesh;
class UStaticMeshComponent;
class USceneComponent;
class UWorld;

enum class EZorvOfficeDoorState : uint8
{
    /// Holds the shift until the crew has clocked in.
    Shut = 0,
    /// Opened because everyone clocked in.
    CrewIn = 1,
    /// Opened by the fallback count-down.
    Fallback = 2,
    /// Opened without ceremony: a mid-shift load, or the gate does not apply.
    Quiet = 3,
};
ZENUM(EZorvOfficeDoorState, Shut, CrewIn, Fallback, Quiet)

class AZorvOfficeDoor : public AActor, public IZorvInteractable
{
    ZCLASS(AZorvOfficeDoor, AActor, Zorvane)
public:
    AZorvOfficeDoor();

    static void DeclareProperties(TPropertyBuilder<AZorvOfficeDoor>& P);

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;
    void OnConstruction(const FTransform& Transform) override;

    FText GetPromptText(IZorvWorker* Viewer) const override;
    bool CanInteract(IZorvWorker* Worker) const override;
    void Interact(IZorvWorker* Worker) override;

    // --- Editable ---
    TSoftObjectPtr<UStaticMesh> LeafMesh;
    /// Hinge yaw of the open door, degrees.
    float OpenYaw = -97.f;
    /// Seconds from the day's first clock-in to the opening anyway.
    float FallbackSeconds = 60.f;
    /// Pay docked per late employee, cents.
    int32 LateDockCents = 500;
    /// From the door's origin to the office point, in the door's yaw frame, cm.
    FVector HingeToOffice = FVector(-287.0, 59.4, -20.0);

    // --- Replicated ---
    EZorvOfficeDoorState DoorState = EZorvOfficeDoorState::Shut;
    /// Server time at which the fallback opens the door; 0 while no count-down runs.
    double FallbackAt = 0.0;
    /// Server time of the last change of DoorState (-1000 for a quiet opening).
    double StateChangedAt = -1000.0;
    /// The game state's Day for which the door was last shut.
    int32 GateDay = 0;
    void OnRep_DoorState();

    // --- Components ---
    TObjectPtr<USceneComponent> Hinge;
    TObjectPtr<UStaticMeshComponent> Leaf;
    /// The shut door's collision; turns with the hinge.
    TObjectPtr<UBoxComponent> Blocker;

    // --- Not replicated ---
    TArray<FString> DockedNames;
    int64 DockedTotalCents = 0;
    /// Hinge yaw shown now, degrees.
    float CurrentYaw = 0.f;
    float SwingFromYaw = 0.f;
    double SwingStartedAt = -100.0;
    /// Holds the leaf where it is (the self-test harness's pictures).
    bool bFreezeSwing = false;
    bool bServerStarted = false;
    /// Employees still to be moved into the office.
    TArray<TWeakObjectPtr<APlayerController>> CrewToMove;
    /// World time after which employees not yet moved are given up.
    double MoveDeadline = 0.0;

    /// The first office door of the world; null without a world or door.
    static AZorvOfficeDoor* Find(const UObject* WorldContext);
    /// Whether the gate applies in World: a site game state (not the attract scene), and in a
    /// self-test run only with the switch "ZorvGate".
    static bool IsGateEnabled(const UWorld* World);
    /// Destroys the work lights left on the camp's loaner spots; the count. Not on a client.
    static int32 ReturnLoanerWorkLights(UWorld* World);

    /// The office frame: the door's yaw only, at the door plus HingeToOffice turned by it.
    FTransform GetOfficePoint() const;
    bool IsInsideOffice(const FVector& WorldLocation) const;

    /// Server only: opens a shut door in NewState (not Shut), docking late employees for
    /// Fallback, and releases the shift clock.
    void OpenDoor(EZorvOfficeDoorState NewState);
    /// Server only: shuts the door for the new day and clocks everyone out.
    void ShutForNewDay(bool bMoveCrew);
    /// Server only: puts the employees still to move at their spots in the office.
    void MoveCrewInside();
    /// Server only: a worker who arrives on site starts at their spot in the office (where the
    /// gate applies; nothing otherwise).
    void PlaceNewcomer(APlayerController* Controller);
    /// The office's standing spots: its player starts by their office y, or four fixed ones.
    TArray<FTransform> BuildCrewSpots() const;
    /// Counted employees who have not clocked in, in player-list order.
    TArray<APlayerState*> GatherLateEmployees() const;
    /// Every player state of the world's game state.
    TArray<APlayerState*> GetPlayerStates() const;
    void ApplyHingeYaw();

    /// "a", "a and b", "a, b and c".
    static FString JoinNames(const TArray<FString>& Names);

private:
    IZorvWorkingDay* GetSiteGameState() const;
    double ServerTime() const;
};
