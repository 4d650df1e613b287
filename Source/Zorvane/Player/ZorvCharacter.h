#pragma once
// AZorvCharacter: the worker pawn, a first-person worker with a full third-person body that the
// other players see. It is the hub through which every player action reaches the game: the
// tools in hand (its inventory), the spoil sack, the head lamp, the air, the knock-down state,
// the view model and the placement ghost, and the remote calls by which the owning client asks
// the server to act and the server answers one player or all of them.
//
// The owning client applies at once only what it shows itself (its swing, its sprint flag, a
// stagger's shove) and asks the server for the rest. The server trusts nothing it is sent: every
// Server call checks its numbers (finite, in range), its indices and its reach against the
// server's own copy of the worker, and a refused call changes nothing.
//
// The class is large; its source is split by area: ZorvCharacter.cpp (components, life, tick,
// remote calls, messages, lamp, knock-down replication, ghost), ZorvCharacterInput.cpp (the
// controls), ZorvCharacterCondition.cpp (movement, camera, falls, knock-downs, air) and
// ZorvCharacterHotbar.cpp (slots, fitting, throwing, crew colours). Game thread only.

#include "Engine/Core/Math/Color.h"
#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Quat.h"
#include "Engine/Core/Math/Rotator.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Text.h"
#include "Engine/Physics/Character.h"
#include "Zorvane/FX/ZorvClodCatcher.h"
#include "Zorvane/Blasting/ZorvBlastHands.h"
#include "Zorvane/FX/ZorvSfx.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Physics/ZorvRagdollBody.h"
#include "Zorvane/Player/ZorvKnockState.h"
#include "Zorvane/Player/ZorvLook.h"
#include "Zorvane/Player/ZorvSackEntry.h"
#include "Zorvane/Player/ZorvScanHit.h"
#include "Zorvane/Player/ZorvWorkerLines.h"

class UAnimMontage;
class UAnimSequence;
class UCapsuleComponent;
class UEnhancedInputComponent;
class UInputAction;
class UInputMappingContext;
class UMaterialInstanceDynamic;
class UPointLightComponent;
class USpotLightComponent;
class UStaticMeshComponent;
class UTextRenderComponent;
class USkeletalMeshComponent;
class UZorvBlasterComponent;
class IZorvBuilder;
class UZorvGrabComponent;
class UZorvInventoryComponent;
class UZorvLookComponent;
class UZorvRagdollComponent;
class AZorvTerrainActor;
class UZorvResourceDef;
class UZorvToolDef;
struct FHitResult;
struct FInputActionValue;
struct FZorvOp;
struct FZorvOpResult;
struct FZorvItemInstance;

class AZorvCharacter : public ACharacter, public IZorvWorker, public IZorvClodCatcher, public IZorvBlastHands, public IZorvRagdollBody
{
    ZCLASS(AZorvCharacter, ACharacter, Zorvane)
public:
    AZorvCharacter();
    static void DeclareProperties(TPropertyBuilder<AZorvCharacter>& P);

    // --- Sizes and limits the host checks requests against ---
    static constexpr float CapsuleRadiusCm = 34.f;
    static constexpr float CapsuleHalfHeightCm = 92.f;
    /// The camera's height above the capsule centre, cm.
    static constexpr float CameraHeightCm = 66.f;
    /// Field of view of the first-person camera, degrees (the user setting replaces it).
    static constexpr float DefaultFieldOfViewDeg = 95.f;
    /// The hands and the tool in first person are held half a metre from the head lamp and
    /// the mine's fill light behind the eye: lit as they would be there, they burn to a pale
    /// blank. Those lights count as no nearer than the walls around, about this far (cm).
    static constexpr float FirstPersonNearestLightCm = 180.f;
    /// The held tool (and what its bucket holds) faces the lamps square on, where the walls
    /// around take them at a slant: at the hands' distance its steel head burns near white in
    /// the beam's middle. It takes them as no nearer than this (cm), so the steel reads as steel.
    static constexpr float FirstPersonToolNearestLightCm = 320.f;
    /// The mesh custom data the scene's shading reads as the nearest (cm) a local light counts
    /// as for that mesh.
    static constexpr int32 NearestLightCustomData = 7;
    /// A view start a client sends must lie this close to the host's own camera, cm.
    static constexpr float MaxViewStartErrorCm = 150.f;
    /// The farthest a worker can reach with any tool or hand, cm (the longest tool range).
    static constexpr float MaxToolReachCm = 1200.f;
    /// Interaction: the target's root within this of the worker's root, cm.
    static constexpr float InteractRootReachCm = 600.f;
    /// Interaction: the nearest point of the target within this of the camera, cm.
    static constexpr float InteractEyeReachCm = 470.f;
    /// Prying a node: the point within this of the camera, cm.
    static constexpr float PryReachCm = 450.f;
    /// Tossing a downed co-worker: the body within this of the camera, cm.
    static constexpr float TossReachCm = 420.f;
    /// Configuring a bot: the bot's root within this of the worker's root, cm.
    static constexpr float BotReachCm = 650.f;
    /// Buying at a terminal: the terminal's root within this of the worker's root, cm.
    static constexpr float TerminalReachCm = 600.f;
    /// Positions farther from the origin than this are not on any site, cm.
    static constexpr double MaxWorldCoordinateCm = 1.0e7;
    /// Message list length and popup list length the HUD shows.
    static constexpr int32 MaxMessages = 5;
    static constexpr int32 MaxPopups = 8;

    // --- Components (default subobjects; never null on a constructed character) ---
    TObjectPtr<UCapsuleComponent> Capsule;
    /// The first-person camera, 66 cm above the capsule centre; follows the control rotation.
    TObjectPtr<USceneComponent> Camera;
    float CameraFieldOfViewDeg = DefaultFieldOfViewDeg;
    /// The third-person body, not seen by its owner.
    TObjectPtr<USkeletalMeshComponent> Body;
    TObjectPtr<UStaticMeshComponent> HardHat;
    TObjectPtr<UZorvLookComponent> LookComp;
    /// The held tool in first person, seen only by the owner.
    TObjectPtr<UStaticMeshComponent> ViewModel;
    TObjectPtr<UStaticMeshComponent> ViewModelFill;
    /// The first-person arms holding the view model, seen only by the owner.
    TObjectPtr<USkeletalMeshComponent> ViewArms;
    TObjectPtr<UStaticMeshComponent> HeldThirdPerson;
    TObjectPtr<UTextRenderComponent> NameTag;
    TObjectPtr<UStaticMeshComponent> PlacementGhost;
    TObjectPtr<USpotLightComponent> HeadLamp;
    TObjectPtr<UZorvInventoryComponent> Inventory;
    /// The builder component (made by class name: it stands above the worker); see GetBuilder.
    TObjectPtr<UActorComponent> Builder;
    TObjectPtr<UZorvBlasterComponent> Blaster;
    TObjectPtr<UZorvRagdollComponent> Ragdoll;
    TObjectPtr<UZorvGrabComponent> Grab;
    /// The builder as the worker drives it; null only where no builder class is linked.
    IZorvBuilder* GetBuilder() const;

    // --- Replicated (server owns them) ---
    bool bLampOn = false;
    bool bSprinting = false;
    float Air = 100.f;
    float AirMax = 100.f;
    /// The spoil sack; replicated to its owner only.
    TArray<FZorvSackEntry> Sack;
    FZorvKnockState Knock;
    /// The player state, replicated so every machine can read the badge and name.
    TObjectPtr<APlayerState> WorkerState;
    void OnRep_Lamp();
    void OnRep_Knock();
    void OnRep_WorkerState();

    /// The highest the view may look, degrees (a pushed barrow holds it below the horizon).
    float ViewPitchMax = 89.f;
    /// The walking speed the worker's own rules last wrote (carried load, sprint, stagger).
    float LastWalkSpeedSet = -1.f;
    /// The worker has a barrow's handles.
    bool IsPushingBarrow() const;

    // --- Focus (owning client, written by the focus update) ---
    TWeakObjectPtr<AActor> FocusActor;
    FText FocusPrompt;
    FText FocusMaterialName;
    float FocusDistance = 0.f;
    /// A resource node is in view (its position), and floor within reach is in view (where).
    bool bPryAvailable = false;
    FVector PryLocation = FVector::ZeroVector;
    bool bDumpSpotValid = false;
    FVector DumpPoint = FVector::ZeroVector;
    /// The knocked-down workmate [E] would toss.
    TWeakObjectPtr<AZorvCharacter> TossTarget;

    // --- Scanner (owning client, Focus.cpp) ---
    TArray<FZorvScanHit> ScanHits;
    double ScanTime = -100.0;
    double ScanUntil = -100.0;
    /// Markers show this long after a scan, s.
    static constexpr double ScanShowSeconds = 12.0;
    /// Finds a scan lists at most, and ore pockets.
    static constexpr int32 MaxScanFinds = 14;
    static constexpr int32 MaxOrePockets = 8;
    /// One scan with Scanner (the item in hand): markers, the summary line and its sound.
    void RunScan(const FZorvItemInstance& Scanner);
    /// The scan radius of a scanner reaching RangeCm: at least 600 cm.
    static float ScanRadiusFor(float RangeCm);

    /// Owning client, every 0.05 s and at each interact press: the focus and its prompt.
    void UpdateFocus();
    void UpdateTossTarget();

    // --- What the HUD reads (owning client) ---
    TArray<FZorvMessageLine> Messages;
    TArray<FZorvDigPopup> Popups;
    FString NoteTitle;
    FString NoteBody;
    double NoteShownAt = -100.0;
    FString Stamp;
    double StampAt = -100.0;
    double BlackoutAt = -100.0;

    // --- Other per-character state ---
    bool bLampManual = false;
    bool bRagdolled = false;
    uint8 AppliedKnockSeq = 0;
    double KnockChainStartedAt = -100.0;
    double FallGraceUntil = -100.0;
    double IncidentGraceUntil = -100.0;
    double StaggerSlowUntil = -100.0;
    double LastStaggerAt = -100.0;
    double GotUpAt = -100.0;
    FVector KnockStartLocation = FVector::ZeroVector;
    double KnockStartZ = 0.0;
    float PeakRiseCm = 0.f;
    bool bTossedWhileDown = false;
    double StaggerShakeAt = -100.0;
    bool bAppearanceApplied = false;
    /// The look last put on the body.
    FZorvLook AppliedLook;
    FLinearColor CrewColor = FLinearColor(1.0f, 0.55f, 0.05f, 1.0f);
    bool bPrimaryHeld = false;
    bool bPrimaryNewPress = false;
    double NextPrimaryRepeatTime = 0.0;
    bool bCompactLockedHeight = false;
    bool bWindingUp = false;
    double WindUpStartedAt = -100.0;
    float SwingPhase = 0.f;
    float ForcedSwingPhase = -1.f;
    /// Seconds of one first-person swing.
    float SwingTime = 0.35f;
    /// Resting pose of the view model (relative to the camera).
    FVector ViewModelOffset = FVector(48, 24, -26);
    FRotator ViewModelRotation = FRotator::ZeroRotator;
    int32 ViewModelStyle = 0;
    double BucketSwungAt = -100.0;
    /// Pour playback of this machine (not replicated). A pour lasts PourSeconds.
    static constexpr double PourSeconds = 1.05;
    double PourStartedAt = -100.0;
    FVector PourPoint = FVector::ZeroVector;
    int32 PourClods = 1;
    float PourFraction = 1.f;
    FLinearColor PourColor = FLinearColor(0.25f, 0.15f, 0.075f, 1.f);
    /// Set only by the self-test scenarios; below 0: none.
    float PourPhaseOverride = -1.f;
    /// Server: 0.52 s while a bucket pours into a container (a gulping hopper waits that long).
    float PourGulpDelay = 0.f;
    /// Server: the earliest time of the next primary use, groundwork stroke or backfill.
    double NextPrimaryTime = 0.0;
    /// Server: the compactor's pad height for one held press (terrain-local cm).
    float CompactHeight = 0.f;
    bool bCompactHeightLocked = false;
    /// Server: the last groundwork message; they go out at most every GroundworkMessageSeconds.
    double LastGroundworkMessageTime = -100.0;
    static constexpr double GroundworkMessageSeconds = 3.0;
    double CompactRumbleUntil = -100.0;
    /// The lamp upgrade factors last put on the lamp.
    float AppliedLampRange = 1.f;
    float AppliedLampBright = 1.f;
    float AppliedLampCone = 1.f;
    /// Server: seconds of air time gathered, and seconds to the next one-second step (the first
    /// runs on the first frame).
    float AirGatherSeconds = 0.f;
    float OneSecondCountdown = 0.f;
    /// Owning client: seconds to the next focus update.
    float FocusCountdown = 0.f;
    /// Vertical speed just before the latest landing, cm/s.
    float PreLandingVerticalSpeed = 0.f;
    /// Rest pose of body and name tag, restored when a ragdoll ends.
    FVector BodyRestLocation = FVector(0, 0, -92);
    FRotator BodyRestRotation = FRotator(0, -90, 0);
    FVector NameTagRestLocation = FVector(0, 0, 118);
    /// Follow camera of a knocked-down worker (viewing machine).
    bool bFollowCamActive = false;
    FVector FollowPivot = FVector::ZeroVector;
    FVector FollowCamLocation = FVector::ZeroVector;
    FQuat FollowCamRotation = FQuat::Identity;
    /// Owning client: last view sent to the host and when.
    FRotator SentViewRotation = FRotator::ZeroRotator;
    double SentViewAt = -100.0;

    // --- Input (Input.cpp) ---
    TSharedPtr<UInputMappingContext> InputContext;
    TSharedPtr<UInputAction> IA_Move, IA_Look, IA_Jump, IA_Sprint, IA_Crouch, IA_Primary, IA_Secondary, IA_Interact, IA_Drop,
        IA_Throw, IA_Lamp, IA_Backfill, IA_Next, IA_Prev;
    TArray<TSharedPtr<UInputAction>> IA_Slots;
    /// The input component this character made for its local player.
    TObjectPtr<UEnhancedInputComponent> WorkerInput;

    void BuildInputActions();
    void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;
    /// The screen gate: an open screen, or a click held from one, blocks the tool and look keys.
    bool IsInputBlocked() const;
    /// 0..1: the throw's wind-up charge for the HUD.
    float GetThrowCharge() const;
    /// Charge of a throw key held for HeldSeconds: 0 below 0.2 s, then (held - 0.2) up to 1.
    static float ThrowChargeFor(double HeldSeconds);
    void OnMove(const FInputActionValue& Value);
    void OnLook(const FInputActionValue& Value);
    void OnJumpStarted();
    void OnJumpCompleted();
    void OnSprintStarted();
    void OnSprintCompleted();
    void OnCrouchToggle();
    void OnPrimaryStarted();
    void OnPrimaryCompleted();
    void OnSecondary();
    /// The interact key: the first of the rules that applies acts; true when one did.
    bool HandleInteract();
    void OnDrop();
    void OnBackfill();
    void OnThrowPressed();
    void OnThrowReleased();
    void ToggleLamp();
    void OnNextSlot();
    void OnPrevSlot();
    void OnSlotKey(int32 Index);

    // --- Engine overrides ---
    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;
    void PossessedBy(AController* NewController) override;
    void UnPossessed() override;
    void Landed(const FHitResult& Hit) override;
    FVector GetPawnViewLocation() const override;

    /// The camera of this worker's view this frame (first person, blends, shakes, the follow
    /// camera while down). Viewing machine; DeltaSeconds of the frame.
    void CalcCamera(float DeltaSeconds, FVector& OutLocation, FRotator& OutRotation);

    // --- Remote calls: owning client to server ---
    void ServerPrimary(const FVector& ViewStart, const FVector& ViewDir);
    void ServerPrimary_Implementation(const FVector& ViewStart, const FVector& ViewDir);
    bool ServerPrimary_Validate(const FVector& ViewStart, const FVector& ViewDir);
    void ServerSecondary(const FVector& ViewStart, const FVector& ViewDir);
    void ServerSecondary_Implementation(const FVector& ViewStart, const FVector& ViewDir);
    bool ServerSecondary_Validate(const FVector& ViewStart, const FVector& ViewDir);
    void ServerGroundwork(const FVector& ViewStart, const FVector& ViewDir, bool bNewPress);
    void ServerGroundwork_Implementation(const FVector& ViewStart, const FVector& ViewDir, bool bNewPress);
    bool ServerGroundwork_Validate(const FVector& ViewStart, const FVector& ViewDir, bool bNewPress);
    void ServerBackfill(const FVector& ViewStart, const FVector& ViewDir);
    void ServerBackfill_Implementation(const FVector& ViewStart, const FVector& ViewDir);
    bool ServerBackfill_Validate(const FVector& ViewStart, const FVector& ViewDir);
    void ServerSackAction(AActor* Target, const FVector& At);
    void ServerSackAction_Implementation(AActor* Target, const FVector& At);
    bool ServerSackAction_Validate(AActor* Target, const FVector& At);
    void ServerInteract(AActor* Target);
    void ServerInteract_Implementation(AActor* Target);
    void ServerDrop(bool bThrow);
    void ServerDrop_Implementation(bool bThrow);
    void ServerThrow(float Charge);
    void ServerThrow_Implementation(float Charge);
    bool ServerThrow_Validate(float Charge);
    void ServerToss(AZorvCharacter* Target);
    void ServerToss_Implementation(AZorvCharacter* Target);
    void ServerPryNode(const FVector& Point);
    void ServerPryNode_Implementation(const FVector& Point);
    bool ServerPryNode_Validate(const FVector& Point);
    /// Terminal: the catalogue terminal (anything that is a till).
    void ServerPurchase(AActor* Terminal, UZorvToolDef* Tool);
    void ServerPurchase_Implementation(AActor* Terminal, UZorvToolDef* Tool);
    void ServerConfigureBot(AActor* Bot, uint8 Action);
    void ServerConfigureBot_Implementation(AActor* Bot, uint8 Action);
    bool ServerConfigureBot_Validate(AActor* Bot, uint8 Action);
    void ServerSetLamp(bool bOn);
    void ServerSetLamp_Implementation(bool bOn);
    void ServerSetSlot(int32 Index);
    void ServerSetSlot_Implementation(int32 Index);
    bool ServerSetSlot_Validate(int32 Index);
    void ServerSetSprint(bool bOn);
    void ServerSetSprint_Implementation(bool bOn);
    /// The owner's view rotation, sent a few times a second (unreliable) so that the host aims
    /// throws and turns the body the way the player looks.
    void ServerSetView(const FRotator& View);
    void ServerSetView_Implementation(const FRotator& View);
    bool ServerSetView_Validate(const FRotator& View);

    // --- Remote calls: server to the owning client ---
    void ClientMessage(const FText& Message) override;
    void ClientMessage_Implementation(const FText& Message);
    void ClientDigPopup(const FString& Text, const FVector& Where);
    void ClientDigPopup_Implementation(const FString& Text, const FVector& Where);
    void ClientShowNote(const FString& Title, const FString& Body);
    void ClientShowNote_Implementation(const FString& Title, const FString& Body);
    void ClientStampNote(const FString& InStamp);
    void ClientStampNote_Implementation(const FString& InStamp);
    void ClientOpenTerminal(AActor* Terminal);
    void ClientOpenTerminal_Implementation(AActor* Terminal);
    void ClientOpenBotPanel(AActor* Bot);
    void ClientOpenBotPanel_Implementation(AActor* Bot);
    void ClientStagger(const FVector& Push);
    void ClientStagger_Implementation(const FVector& Push);
    void ClientBlackout();
    void ClientBlackout_Implementation();

    /// 0 at rest; a clod landing in the held item sets it to 1 (the held item bounces).
    float CatchPulse = 0.0f;
    /// The world point 27 cm along the held item: the first-person view model (true) or the
    /// third-person held mesh (false); without that mesh, 40 cm in front of the pawn, 5 cm up.
    FVector GetHeldItemTip(bool bFirstPerson) const;
    /// Whether the first-person view model is shown.
    bool IsViewModelVisible() const;
    /// Clods fly into the held item's tip: first person while this worker is played here and
    /// its view model shows, else third person.
    FVector GetClodCatchPoint() const override;
    /// A caught clod bounces the held item.
    void OnClodCaught() override { CatchPulse = 1.0f; }

    // --- Remote calls: server to everyone ---
    void MulticastSfx(EZorvSfx Cue, const FVector& Location);
    void MulticastSfx_Implementation(EZorvSfx Cue, const FVector& Location);
    void MulticastSwing();
    void MulticastSwing_Implementation();
    void MulticastClodFly(const FVector& From, FColor Color, float RadiusCm);
    void MulticastClodFly_Implementation(const FVector& From, FColor Color, float RadiusCm);
    void MulticastPour(const FVector& Target, uint8 Clods, FColor Color);
    void MulticastPour_Implementation(const FVector& Target, uint8 Clods, FColor Color);

    // --- Items (used by the loose items and the office door) ---
    /// Server only. Puts Item into the hotbar, or else swaps it for the item in hand, which is
    /// set down 25 cm above Location (cm, world) with a small upward toss, the Drop cue and a
    /// "Swapped: ..." message. False without authority, for an empty item, or when the active
    /// slot lies outside the hotbar.
    bool GiveOrSwapItem(const FZorvItemInstance& Item, const FVector& Location) override;
    /// "[E] Pick up {0}" when the hotbar can take the item or the hand is empty; otherwise
    /// "[E] Swap {0} for {1}  [G] Drop {0}" with the item in hand and this one. Changes nothing.
    FText GetPickupPrompt(const FText& ItemName, const FZorvItemInstance& Item) const override;
    /// Inventory, for the items.
    UZorvInventoryComponent* GetHotbar() const override;

    // --- Appearance and looks ---
    /// Puts the worker body on and applies the look to body, pieces and hard hat.
    static void ApplyLook(AZorvCharacter* Character, const FZorvLook& Look);
    /// Once the player state carries a badge number: crew colour, name tag, worker mesh, hard
    /// hat and look. Tried again every frame until then; meanwhile a worker that wears no look
    /// yet (a crewmate nobody plays, or one whose record has not come) wears the default look.
    static void ApplyWorkerAppearance(AZorvCharacter* Character);
    /// Shows the body to its owner (third person) or the view model (first person).
    void SetThirdPersonView(bool bThirdPerson);
    /// The lamp's range, brightness and cone from the company's "Lamp" upgrades.
    void RefreshLampFromUpgrades();
    /// Owning client, each frame: the ghost of a placeable kit in hand.
    void UpdatePlacementGhost();
    /// The view trace from the camera; true with a hit within RangeCm.
    bool TraceView(float RangeCm, FHitResult& OutHit) const;
    /// The body's swing for the tool in hand.
    void PlayToolSwing();
    /// One of the body's stroke and arm animations by name ("MM_Attack_01", "MM_ChargedAttack"),
    /// loaded once for the process; null when there is none of that name.
    static UAnimSequence* LoadAttackAnimation(const FString& Name);
    /// The body's loop (walk, carry, idle) and the held bucket, heap and arm pose (renders only).
    void UpdateBucketPose(float DeltaSeconds);
    /// Sets up the first-person view model and the third-person held mesh for the item in hand.
    void RefreshViewModel();

    // --- View model and held-tool poses (ViewModel.cpp; presentation only) ---
    static constexpr int32 HeapClodCount = 10;
    TObjectPtr<UStaticMeshComponent> HeapFP[HeapClodCount];
    TObjectPtr<UStaticMeshComponent> HeapTP[HeapClodCount];
    TObjectPtr<UStaticMeshComponent> HeapBedTP;
    FVector HeldBaseLocation = FVector::ZeroVector;
    FRotator HeldBaseRotation = FRotator::ZeroRotator;
    bool bHeldPoseActive = false;
    /// What each view's clods show now; a count of -1 forces a refresh.
    int32 HeapCount[2] = {-1, -1};
    float HeapFill[2] = {0.f, 0.f};
    FLinearColor HeapColor[2];
    /// 0..1: how far the bucket is lowered to scoop; the override (0 or more) wins.
    float ReachBlend = 0.f;
    float ReachBlendOverride = -1.f;
    /// How far the bucket is held out as last shown, 0 (carried) to 1 (held out to scoop).
    float BucketReach() const { return ReachBlendOverride >= 0.f ? ReachBlendOverride : ReachBlend; }
    /// Clods the bucket's heap shows in first person and in third person as last shown.
    int32 HeapClodsFirstPerson() const { return HeapCount[1] > 0 ? HeapCount[1] : 0; }
    int32 HeapClodsThirdPerson() const { return HeapCount[0] > 0 ? HeapCount[0] : 0; }
    float ScoopKick = 0.f;
    /// The arm animation lifting the third-person arm while a bucket is held out.
    TWeakObjectPtr<UAnimMontage> ArmMontage;
    /// The swing curve of the current style at progress t (0..1): location offset (forward,
    /// right, up, cm) and rotation (pitch, roll; yaw 0).
    void GetSwingOffset(float Progress, FVector& OutOffset, FRotator& OutRotation) const;
    static void EvaluateSwing(int32 Style, float Progress, FVector& OutOffset, FRotator& OutRotation);
    /// The resting pose and style of a tool class in first person (ViewModelOffset, ...).
    static void ViewModelPoseFor(const UZorvToolDef* Tool, FVector& OutOffset, FRotator& OutRotation, int32& OutStyle, float& OutScaleFactor);
    /// Seconds of one first-person swing of Tool (0.25 without one).
    static float SwingTimeFor(const UZorvToolDef* Tool);
    void EnsureHeapVisuals();
    /// FirstPerson 0: the third-person bucket; 1: the view model.
    void UpdateHeapVisual(bool bFirstPerson, int32 Count, float Fill, const FLinearColor& Color);
    void SetArmPose(bool bOn);
    /// Shrink of the pour's clods at pour phase P (1 full, 0 gone).
    static float PourShrink(float Phase);
    /// The tip curve of a pour at phase P (0 not tipped, 1 fully tipped).
    static float PourTip(float Phase);
    /// Plays a pour at Where on this machine: the 1.05 s pour, its sounds and (bWithClods) the
    /// tumbling clods.
    void PlayPour(const FVector& Where, int32 Clods, const FLinearColor& Color, bool bWithClods = true);
    /// 0..1 through the pour playing on this machine, -1 when none.
    float GetPourPhase() const;
    bool IsPouring() const;

    // --- Tools (Tools.cpp): primary use, groundwork and backfill, server ---
    /// A single Visibility trace (tag "ZorvView", complex) from Start along Dir over Length.
    bool TraceView(const FVector& Start, const FVector& Dir, float Length, FHitResult& OutHit) const;
    /// The camera's world location and the unit view direction.
    void GetAimRay(FVector& OutStart, FVector& OutDir) const;
    /// ViewStart when it lies within 150 cm of the host's camera with a clear line to it,
    /// otherwise the camera location.
    FVector CheckedViewStart(const FVector& ViewStart, const char* Tag) const;
    /// Seconds between primary uses of the item in hand (at least 0.1; 0.5 without a tool).
    float PrimaryIntervalSeconds() const;
    /// Digs the ground (or shovels a pile) with the item in hand at Hit.
    void UsePrimaryTool(FZorvItemInstance& Item, const FHitResult& Hit);
    /// Whether a shovel stroke at Pile moves it into a container: some container other than a
    /// pile or the sell hopper takes its material within 350 cm of the worker.
    bool HasShovelTargetNear(const AActor* Pile) const;
    /// Server: moves up to the tool's litres per use from Pile into the nearest container that
    /// takes them (within 350 cm, the hopper included); what it refuses falls back as piles.
    void ShovelPile(const UZorvToolDef& Tool, AActor* Pile, const FHitResult& Hit);
    /// Server: puts the held kit down at the aimed point (the builder does the placing).
    void PlaceHeldItem(FZorvItemInstance& Item, const FHitResult& Hit);
    /// The terrain edit of one stroke of Tool at Hit along AimDir.
    FZorvOp BuildToolOp(const UZorvToolDef& Tool, const FHitResult& Hit, const FVector& AimDir, const AZorvTerrainActor* Terrain) const;
    /// The cut of a tool in world space: a pure function of the figures, the hit and the view yaw.
    static FZorvOp BuildCut(const UZorvToolDef& Tool, const FVector& Impact, const FVector& Normal, const FVector& AimDir,
                            double ViewYawDeg, const FTransform& TerrainTransform);
    /// Yaw in degrees as 256 steps a turn, halves up, wrapped to a byte.
    static uint8 YawToByte(double YawDeg);
    /// A class affinity as the op's percent byte (missing: 100; clamped to 0..255).
    static void QuantiseAffinity(const UZorvToolDef& Tool, uint8 OutQ[5]);
    /// The recall beacon and the air canister.
    void UseEffectItem(FZorvItemInstance& Item);
    /// A compactor or rake stroke; the litres moved.
    float DoGroundwork(const FVector& Start, const FVector& Dir, bool bNewPress, FZorvOpResult* OutResult = nullptr);
    /// The groundwork pad's half extents for a tool (compactor box, rake ellipsoid), cm.
    static FVector GroundworkHalfExtents(const UZorvToolDef& Tool, float BrushRadiusCm);
    /// Sends Text unless a groundwork message went out less than 3 s ago.
    void GroundworkMessage(const FText& Text);
    /// Packs loose dirt from the bucket or the sack into the ground; the litres packed.
    float DoBackfill(const FVector& Start, const FVector& Dir);
    /// Whether a stroke there may dig: inside the site's claim (every terrain of a test level
    /// is open ground).
    static bool IsInsideClaim(const AZorvTerrainActor* Terrain, const FVector& WorldPoint);

    // --- Sack and bucket (Sack.cpp), server unless noted ---
    /// Capacity of the sack for a number of "Upgrade.Sack" unlocks, litres (0: no sack).
    static float SackCapacityFor(int32 SackUnlocks);
    float GetSackCapacity() const;
    /// Puts Litres of Resource in the sack; the litres that did not go in.
    float AddToSack(UZorvResourceDef* Resource, float Litres, bool bForce);
    /// Scoops or pours with a bucket at Hit; true only when material was poured into a container.
    bool UseBucket(FZorvItemInstance& Bucket, const FHitResult& Hit, bool bPour);
    /// Scoops the listed spoil piles near the aim into the bucket; the litres scooped.
    float ScoopNearbyPiles(FZorvItemInstance& Bucket, const FVector& AimPoint, int32 MaxPiles);
    /// Where poured material visibly enters what Hit hit.
    static FVector GetPourPoint(const FHitResult& Hit);
    /// Owner: whether the bucket in hand would pour into what it aims at, and where.
    bool PredictPourTarget(const FVector& Start, const FVector& Dir, FVector& OutPoint) const;
    /// A resource's clod colour (the default brown without one).
    static FLinearColor ClodColorOf(const UZorvResourceDef* Resource);

    // --- Knock-downs, movement and condition (Condition.cpp) ---
    /// The walk-speed rule: load, sprint and the stagger slow-down.
    void UpdateWalkSpeed();
    /// Walk-speed factor of a load: 1 up to 15, falling to 0.55 at 69 and above.
    static float LoadSpeedFactor(float Load);
    /// Carried load: inventory weight plus 0.12 per litre in the sack.
    float GetCarriedLoad() const;
    float GetSackLitres() const;
    void UpdateLadder();
    void KnockDown(const FVector& Impulse, float Seconds, bool bDropHeld) override;
    void Stagger(const FVector& Push) override;
    bool CanBeStaggered() const override;
    bool IsRagdollOrRecovering() const;
    bool HasIncidentGrace() const override;
    float GetGetUpSecondsLeft() const;
    void ExtendFallGrace(float Seconds);
    FVector GetBodyLocation() const override;
    bool WasTossedWhileDown() const override { return bTossedWhileDown; }
    void MarkTossedWhileDown() override { bTossedWhileDown = true; }
    /// Server: the knock-down watch; every machine: the name tag over the tumbling body.
    void KnockWatch();
    /// Server: the air step over Seconds at DepthM below the generated surface.
    void UpdateAir(float Seconds, float DepthM);
    void Blackout();
    /// Metres of the worker below the generated surface of the site's ground (0 without ground).
    float GetDepthBelowSurfaceM() const;
    /// Server time (the game state's), else the world's.
    double GetServerNow() const;
    double GetNow() const;
    /// Acts on the knock state (the ragdoll starts or ends); server after each change, clients
    /// on replication.
    void ApplyKnockState();
    /// The body becomes a ragdoll thrown by Push (cm/s) with the worker's own motion.
    void StartRagdoll(const FVector& Push);
    /// A new push on a body that is already a ragdoll.
    void LaunchRagdoll(const FVector& Push);
    /// The ragdoll ends: the pawn stands where the knock state says and the body blends back.
    void StopRagdoll();
    /// Server: the knock-down ends; chooses where the worker stands.
    void GetUp();
    /// Where a downed worker can stand: the ground below the body (not when the body is inside
    /// the ground), moved by the teleport-spot search, else on a ring of 60 or 120 cm round it,
    /// else where the knock began.
    FVector FindStandUpSpot() const;
    /// True when a pawn capsule fits at At (which the search may move a little).
    bool FindTeleportSpot(FVector& At) const;

    // --- IZorvRagdollBody ---
    uint8 GetKnockSeq() const override { return Knock.Seq; }
    bool IsKnockedDown() const override { return Knock.bDown; }
    USkeletalMeshComponent* GetRagdollMesh() const override;
    void GetGrabView(FVector& OutStart, FVector& OutDirection) const override;
    double GetKnockClock() const override { return GetServerNow(); }
    AZorvCharacter* GetWorkerPawn() override { return this; }
    FText GetFocusPromptText() const override { return FocusPrompt; }
    UEnhancedInputComponent* GetWorkerInput() const override { return WorkerInput.Get(); }
    void SetFocusPromptText(const FText& Prompt) override { FocusPrompt = Prompt; }
    /// Air capacity for a number of "Upgrade.Air" unlocks.
    static float AirMaxForUpgrades(int32 Count);
    /// Air change per second at a depth without clouds or fans (negative drains).
    static float AirRatePerSecond(float DepthM, bool bSprint);

    // --- Hotbar (Hotbar.cpp) ---
    int32 GetHotbarSlotCount() const;
    /// Slot count for a base and the numbers of belt and hotbar unlocks.
    static int32 SlotCountFor(int32 Base, int32 BeltUnlocks, int32 HotbarUnlocks);
    void GrowHotbar();
    int32 FitHotbar();
    void ThrowHeldItem(float Charge);
    static FLinearColor CrewColorFor(int32 EmployeeNumber);
    /// Whether the name text over another worker's head shows to a camera DistanceSquaredCm
    /// away: within 30 m, and only for a worker without an employee record (the HUD tags those).
    static bool ShowsWorldNameTag(double DistanceSquaredCm, bool bHasEmployeeRecord);
    /// Clods of 12 litres shown for Litres.
    static int32 ClodCount(float Litres);
    /// Clods a bucket of CapacityLitres shows when full (at least 1).
    static int32 BucketCapacityClods(float CapacityLitres);
    /// Unlock entries starting with Prefix (ignoring case) in the world's site game state.
    int32 CountUnlocks(const char* Prefix) const;

    // --- Host-side request checks ---
    /// A view start and direction a client sent: finite, a unit direction, the start within
    /// 150 cm of the host's own camera.
    bool IsAcceptableView(const FVector& ViewStart, const FVector& ViewDir) const;
    static bool IsFiniteVector(const FVector& V);
    static bool IsPlausibleLocation(const FVector& V);
    /// The host's own camera location of this worker.
    FVector GetServerCameraLocation() const;

    // IZorvBlastHands: the host's camera and aim, the body's velocity and the knock-down, for
    // the charges in the worker's hands.
    FVector GetHandsEye() const override { return GetServerCameraLocation(); }
    FVector GetHandsAim() const override;
    FVector GetHandsVelocity() const override { return GetVelocity(); }
    bool AreHandsDown() const override { return Knock.bDown; }
    void RefreshHeldLook() override { RefreshViewModel(); }
    /// Whether a line from the camera to Point is clear of static geometry (ignoring this worker
    /// and IgnoreActor), within ToleranceCm of Point.
    bool HasClearLine(const FVector& Point, const AActor* IgnoreActor, float ToleranceCm, const char* Tag) const;
    /// The nearest point of Target's collision that the host's camera sees: where a Visibility
    /// line from the camera to Target's root first meets Target (tagged Tag), or the root itself
    /// when the line meets something else or nothing.
    FVector NearestSurfaceSeen(const AActor* Target, const char* Tag) const;

    /// Owning client (or a local host): true for the worker this machine's player controls.
    bool IsOwnWorker() const;
    /// Why a client's call was refused (logged once per call kind and reason).
    void RefuseRequest(const char* Call, const char* Reason) const;
    /// A refused request the tests and logs can read: the last reason, "" when none.
    mutable FString LastRefusal;

private:
    void TickOwningClient(float DeltaSeconds);
    void TickHeldPrimary();
    /// Owning client, at a compactor press: the terrain-local height of the ground in view
    /// (CompactHeight) and whether there is any (bCompactLockedHeight).
    void NoteCompactLevel(const UZorvToolDef& Tool, const FVector& Start, const FVector& Dir);
    void TickServer(float DeltaSeconds);
    void TickNameTag();
    void AttachToLocalController();
};
