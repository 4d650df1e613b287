/*
 * Runs the worker a player controls: builds its components, ties it to its controller, dresses it,
 * updates it each frame and handles the item in its hand. Tick splits the work by machine: the
 * player's own machine handles aim, held button and swing, the host handles air, hotbar growth and
 * the automatic lamp, and machines that draw pose the bucket. The owning client sends its wishes
 * through the Server calls, and results return through replicated fields, Client calls and
 * multicasts. The OnRep handlers bring a client's copy into line with those fields; the host gets
 * no such notice and applies the same changes itself.
 */
#include "Zorvane/Player/ZorvCharacter.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Input/EnhancedInputComponent.h"
#include "Engine/Input/EnhancedInputLocalPlayerSubsystem.h"
#include "Engine/Net/NetFunction.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Physics/CapsuleComponent.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/Components/AnimMontage.h"
#include "Engine/Render/Components/AnimSequence.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Engine/Render/Components/SpotLightComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/Components/TextRenderComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/GameStateBase.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/PlayerState.h"
#include "Engine/World/World.h"
#include "Zorvane/Player/ZorvLook.h"
#include "Zorvane/Blasting/ZorvBlasterComponent.h"
#include "Zorvane/Items/ZorvBuild.h"
#include "Zorvane/Items/ZorvBuilder.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"
#include "Zorvane/Items/ZorvInteractable.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Items/ZorvPlacementCheck.h"
#include "Zorvane/Physics/ZorvGrabComponent.h"
#include "Zorvane/Physics/ZorvRagdollComponent.h"
#include "Zorvane/Player/ZorvLookComponent.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Player/ZorvWorkerBadge.h"
#include "Zorvane/Items/ZorvWorkerSite.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "Zorvane/Data/ZorvHandedClass.h"

#include <map>
#include <mutex>
#include <algorithm>
#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogZorvCharacter, Log, All)

ZCLASS_IMPL(AZorvCharacter)

// --- Remote calls ---
// Requests of the owning client. Each is checked twice on the host: the _Validate step drops
// calls whose numbers no honest client sends (not finite, absurdly large, indices out of range);
// the body then checks reach and state against the host's own copy of the worker.
ZNET_FUNCTION_VALIDATED(AZorvCharacter, ServerPrimary, Server, Reliable, (const FVector& ViewStart, const FVector& ViewDir), ViewStart, ViewDir)
ZNET_FUNCTION_VALIDATED(AZorvCharacter, ServerSecondary, Server, Reliable, (const FVector& ViewStart, const FVector& ViewDir), ViewStart, ViewDir)
ZNET_FUNCTION_VALIDATED(AZorvCharacter, ServerGroundwork, Server, Reliable, (const FVector& ViewStart, const FVector& ViewDir, bool bNewPress),
                        ViewStart, ViewDir, bNewPress)
ZNET_FUNCTION_VALIDATED(AZorvCharacter, ServerBackfill, Server, Reliable, (const FVector& ViewStart, const FVector& ViewDir), ViewStart, ViewDir)
ZNET_FUNCTION_VALIDATED(AZorvCharacter, ServerSackAction, Server, Reliable, (AActor * Target, const FVector& At), Target, At)
ZNET_FUNCTION(AZorvCharacter, ServerInteract, Server, Reliable, (AActor * Target), Target)
ZNET_FUNCTION(AZorvCharacter, ServerDrop, Server, Reliable, (bool bThrow), bThrow)
ZNET_FUNCTION_VALIDATED(AZorvCharacter, ServerThrow, Server, Reliable, (float Charge), Charge)
ZNET_FUNCTION(AZorvCharacter, ServerToss, Server, Reliable, (AZorvCharacter * Target), Target)
ZNET_FUNCTION_VALIDATED(AZorvCharacter, ServerPryNode, Server, Reliable, (const FVector& Point), Point)
ZNET_FUNCTION(AZorvCharacter, ServerPurchase, Server, Reliable, (AActor * Terminal, UZorvToolDef* Tool), Terminal, Tool)
ZNET_FUNCTION_VALIDATED(AZorvCharacter, ServerConfigureBot, Server, Reliable, (AActor * Bot, uint8 Action), Bot, Action)
ZNET_FUNCTION(AZorvCharacter, ServerSetLamp, Server, Reliable, (bool bOn), bOn)
ZNET_FUNCTION_VALIDATED(AZorvCharacter, ServerSetSlot, Server, Reliable, (int32 Index), Index)
ZNET_FUNCTION(AZorvCharacter, ServerSetSprint, Server, Reliable, (bool bOn), bOn)
ZNET_FUNCTION_VALIDATED(AZorvCharacter, ServerSetView, Server, Unreliable, (const FRotator& View), View)
// Answers to the one player concerned.
ZNET_FUNCTION(AZorvCharacter, ClientMessage, Client, Reliable, (const FText& Message), Message)
ZNET_FUNCTION(AZorvCharacter, ClientDigPopup, Client, Unreliable, (const FString& Text, const FVector& Where), Text, Where)
ZNET_FUNCTION(AZorvCharacter, ClientShowNote, Client, Reliable, (const FString& Title, const FString& Body), Title, Body)
ZNET_FUNCTION(AZorvCharacter, ClientStampNote, Client, Reliable, (const FString& InStamp), InStamp)
ZNET_FUNCTION(AZorvCharacter, ClientOpenTerminal, Client, Reliable, (AActor * Terminal), Terminal)
ZNET_FUNCTION(AZorvCharacter, ClientOpenBotPanel, Client, Reliable, (AActor * Bot), Bot)
ZNET_FUNCTION(AZorvCharacter, ClientStagger, Client, Reliable, (const FVector& Push), Push)
ZNET_FUNCTION(AZorvCharacter, ClientBlackout, Client, Reliable, ())
// What everyone sees and hears; a lost one is only a missed effect.
ZNET_FUNCTION(AZorvCharacter, MulticastSfx, Multicast, Unreliable, (EZorvSfx Cue, const FVector& Location), Cue, Location)
ZNET_FUNCTION(AZorvCharacter, MulticastSwing, Multicast, Unreliable, ())
ZNET_FUNCTION(AZorvCharacter, MulticastClodFly, Multicast, Unreliable, (const FVector& From, FColor Color, float RadiusCm), From, Color, RadiusCm)
ZNET_FUNCTION(AZorvCharacter, MulticastPour, Multicast, Unreliable, (const FVector& Target, uint8 Clods, FColor Color), Target, Clods, Color)

namespace
{
// The lamp's light at its base settings, in lumens.
constexpr float LampLumens = 800.f;
constexpr float LampOuterConeDeg = 55.f;
constexpr float LampRangeCm = 2600.f;


// These assets are loaded by path in ApplyWorkerAppearance. If the arms or the hat fail to load,
// that part is skipped and the rest of the worker is still dressed; the material is needed only
// when the worker mesh could not be put on.
constexpr const char* WorkerArmsPath = "/Game/Zorvane/Art/Character/SKM_WorkerArms.SKM_WorkerArms";
constexpr const char* WorkerMaterialPath = "/Game/Zorvane/FX/M_Worker.M_Worker";
constexpr const char* HardHatPath = "/Game/Zorvane/Art/Props/SM_HardHat.SM_HardHat";
} // namespace



void FZorvKnockState::DeclareProperties(TPropertyBuilder<FZorvKnockState>& P)
{
    // Seq tells a new knock from another change to the same one: ApplyKnockState compares it with
    // the last number it applied, so a worker already down is launched again only when it differs.
    ZPROP(P, Seq);
    ZPROP(P, bDown);
    ZPROP(P, StartedAt);
    ZPROP(P, Until);
    ZPROP(P, Impulse);
    ZPROP(P, RecoverAt);
    ZPROP(P, RecoverYaw);
}

void FZorvSackEntry::DeclareProperties(TPropertyBuilder<FZorvSackEntry>& P)
{
    ZPROP(P, Resource);
    ZPROP(P, Litres);
}

// Keeps one entry per resource, matched by pointer: adding 3 litres to an entry of 5 leaves a
// single entry of 8, and an unknown resource is appended. Litres is taken as given, so limits such
// as the sack's capacity are the caller's to apply.
void FZorvSackEntry::AddTo(TArray<FZorvSackEntry>& Entries, UZorvResourceDef* Resource, float Litres)
{
    auto It = std::find_if(Entries.begin(), Entries.end(), [Resource](const FZorvSackEntry& E) { return E.Resource.Get() == Resource; });
    if (It != Entries.end())
    {
        It->Litres += Litres;
        return;
    }
    FZorvSackEntry Entry;
    Entry.Resource = Resource;
    Entry.Litres = Litres;
    Entries.push_back(Entry);
}

// --- Construction ---

AZorvCharacter::AZorvCharacter()
{
    bReplicates = true;
    PrimaryActorTick.bCanEverTick = true;
    BaseEyeHeight = CameraHeightCm;

    // The capsule is the root and the only body part here given a colliding profile. The meshes
    // use NoCollision, so their animation cannot push the worker or block traces meant for the
    // capsule.
    Capsule = CreateDefaultSubobject<UCapsuleComponent>("CollisionCylinder");
    Capsule->SetCapsuleSize(CapsuleRadiusCm, CapsuleHalfHeightCm);
    Capsule->SetCollisionProfileName(FName("Pawn"));
    RootComponent = Capsule;

    Camera = CreateDefaultSubobject<USceneComponent>("Camera");
    Camera->SetupAttachment(Capsule);
    Camera->SetRelativeLocation(FVector(0, 0, CameraHeightCm));

    // What the worker looks like is built twice. The body, hat and third-person item are hidden
    // from the owner, while the view arms and view model are shown to the owner alone;
    // SetThirdPersonView switches between the two sets.
    Body = CreateDefaultSubobject<USkeletalMeshComponent>("CharacterMesh0");
    Body->SetupAttachment(Capsule);
    Body->SetRelativeLocationAndRotation(BodyRestLocation, BodyRestRotation);
    Body->SetOwnerNoSee(true);
    Body->SetCollisionProfileName(FName("NoCollision"));

    HardHat = CreateDefaultSubobject<UStaticMeshComponent>("HardHat");
    HardHat->SetupAttachment(Body, FName("head"));
    HardHat->SetOwnerNoSee(true);
    HardHat->SetCollisionProfileName(FName("NoCollision"));

    LookComp = CreateDefaultSubobject<UZorvLookComponent>("Look");

    ViewArms = CreateDefaultSubobject<USkeletalMeshComponent>("ViewArms");
    ViewArms->SetupAttachment(Camera);
    ViewArms->SetRelativeLocation(FVector(0, 0, -8));
    ViewArms->SetOnlyOwnerSee(true);
    ViewArms->SetCastShadow(false);
    ViewArms->SetCollisionProfileName(FName("NoCollision"));

    ViewModel = CreateDefaultSubobject<UStaticMeshComponent>("ViewModel");
    ViewModel->SetupAttachment(Camera);
    ViewModel->SetRelativeLocation(ViewModelOffset);
    ViewModel->SetOnlyOwnerSee(true);
    ViewModel->SetCastShadow(false);
    ViewModel->SetCollisionProfileName(FName("NoCollision"));

    ViewModelFill = CreateDefaultSubobject<UStaticMeshComponent>("ViewModelFill");
    // The fill hangs on the view model, not on the camera, so it follows the swing offsets that
    // TickOwningClient puts on the tool.
    ViewModelFill->SetupAttachment(ViewModel);
    ViewModelFill->SetOnlyOwnerSee(true);
    ViewModelFill->SetCastShadow(false);
    ViewModelFill->SetCollisionProfileName(FName("NoCollision"));
    ViewModelFill->SetVisibility(false);
    ViewArms->SetCustomPrimitiveDataFloat(NearestLightCustomData, FirstPersonNearestLightCm);
    for (UMeshComponent* Held : {static_cast<UMeshComponent*>(ViewModel.Get()), static_cast<UMeshComponent*>(ViewModelFill.Get())})
    {
        Held->SetCustomPrimitiveDataFloat(NearestLightCustomData, FirstPersonToolNearestLightCm);
    }

    HeldThirdPerson = CreateDefaultSubobject<UStaticMeshComponent>("HeldThirdPerson");
    HeldThirdPerson->SetupAttachment(Body, FName("hand_r"));
    HeldThirdPerson->SetOwnerNoSee(true);
    HeldThirdPerson->SetCollisionProfileName(FName("NoCollision"));

    NameTag = CreateDefaultSubobject<UTextRenderComponent>("NameTag");
    NameTag->SetupAttachment(Capsule);
    NameTag->SetRelativeLocation(NameTagRestLocation);
    NameTag->SetHorizontalAlignment(EHorizTextAligment::Center);
    NameTag->SetVerticalAlignment(EVerticalTextAligment::Center);
    NameTag->SetWorldSize(16.f);
    NameTag->bOwnerNoSee = true;
    NameTag->bCastShadow = false;
    NameTag->SetHiddenInGame(true);

    PlacementGhost = CreateDefaultSubobject<UStaticMeshComponent>("PlacementGhost");
    PlacementGhost->SetupAttachment(Capsule);
    // Location, rotation and scale are all absolute although the ghost is attached to the capsule.
    // Without this it would slide and turn with the worker between two updates and not stay on the
    // traced point.
    PlacementGhost->SetAbsolute(true, true, true);
    PlacementGhost->SetOnlyOwnerSee(true);
    PlacementGhost->SetCastShadow(false);
    PlacementGhost->SetCollisionProfileName(FName("NoCollision"));
    PlacementGhost->SetVisibility(false);

    HeadLamp = CreateDefaultSubobject<USpotLightComponent>("HeadLamp");
    // Mounted on the camera, the lamp shines where the player looks; on a copy without a
    // controller it follows the body, because Tick turns the camera that way.
    HeadLamp->SetupAttachment(Camera);
    HeadLamp->SetRelativeLocation(FVector(10, 0, 8));
    HeadLamp->SetIntensityUnits(ELightUnits::Lumens);
    HeadLamp->SetIntensity(LampLumens);
    HeadLamp->SetOuterConeAngle(LampOuterConeDeg);
    HeadLamp->SetInnerConeAngle(20.f);
    HeadLamp->SetAttenuationRadius(LampRangeCm);
    // The warm lamp colour (1.0, 0.7605, 0.4793) in sRGB.
    HeadLamp->SetLightColor(FLinearColor::FromSRGBColor(FColor(255, 194, 122)));
    HeadLamp->SetVisibility(false);

    Inventory = CreateDefaultSubobject<UZorvInventoryComponent>("Inventory");
    // The builder's class comes through a slot, so this code knows it only by the IZorvBuilder
    // interface. With no class in the slot the worker has no builder component, and GetBuilder
    // answers null.
    if (UClass* BuilderClass = TZorvHandedClass<FZorvBuilderSlot>::Get())
    {
        Builder = NewObject<UActorComponent>(this, BuilderClass, FName("Builder"), RF_DefaultSubobject);
    }
    Blaster = CreateDefaultSubobject<UZorvBlasterComponent>("Blaster");
    Ragdoll = CreateDefaultSubobject<UZorvRagdollComponent>("Ragdoll");
    Grab = CreateDefaultSubobject<UZorvGrabComponent>("Grab");

    // The worker walks at 450 cm/s (the walk-speed rule recomputes it every frame).
    UCharacterMovementComponent* Move = GetCharacterMovement();
    Move->MaxWalkSpeed = 450.f;
    Move->MaxWalkSpeedCrouched = 220.f;
    Move->bCanCrouch = true;
    Move->SetCrouchedHalfHeight(58.f);
    Move->MaxFlySpeed = 260.f;
    Move->JumpZVelocity = 460.f;
    Move->MaxStepHeight = 40.f;
    Move->SetWalkableFloorAngle(50.f);
    Move->AirControl = 0.35f;
    Move->BrakingDecelerationFalling = 1200.f;
    Move->BrakingDecelerationFlying = 2000.f;
}

IZorvBuilder* AZorvCharacter::GetBuilder() const
{
    // This casts across from the component to its interface and gives null both when there is no
    // component and when it does not implement IZorvBuilder, so callers test the result before
    // using it.
    return dynamic_cast<IZorvBuilder*>(Builder.Get());
}

void AZorvCharacter::DeclareProperties(TPropertyBuilder<AZorvCharacter>& P)
{
    // The sack is sent to its owner alone, since other players have no use for its contents. The
    // fields with a RepNotify need more than a new value on the client: the light, the ragdoll or
    // the clothes must change with them.
    ZPROP(P, Inventory);
    ZPROP(P, bLampOn).RepNotify(&AZorvCharacter::OnRep_Lamp);
    ZPROP(P, bSprinting).Replicated();
    ZPROP(P, Air).Replicated();
    ZPROP(P, AirMax).Replicated();
    ZPROP(P, Sack).Replicated(COND_OwnerOnly);
    ZPROP(P, Knock).RepNotify(&AZorvCharacter::OnRep_Knock);
    ZPROP(P, WorkerState).RepNotify(&AZorvCharacter::OnRep_WorkerState);
}

// --- Life ---

void AZorvCharacter::BeginPlay()
{
    ACharacter::BeginPlay();
    if (UZorvInventoryComponent* Hotbar = Inventory.Get())
    {
        // The handler holds only a weak pointer, so a change announced after the worker is gone
        // finds null and does nothing.
        TWeakObjectPtr<AZorvCharacter> Weak(this);
        Hotbar->OnInventoryChanged.AddLambda([Weak]() {
            if (AZorvCharacter* Self = Weak.Get())
            {
                Self->RefreshViewModel();
            }
        });
    }
    RefreshViewModel();
    // bLampOn may already have its replicated value by now, while the constructor left the light
    // dark, so the two are matched here once.
    HeadLamp->SetVisibility(bLampOn);
    RefreshLampFromUpgrades();
    // The rest placements are read back from the components, so an offset changed after
    // construction counts as the rest placement from here on, not the constructor's value.
    BodyRestLocation = Body->GetRelativeLocation();
    BodyRestRotation = Body->GetRelativeRotation();
    NameTagRestLocation = NameTag->GetRelativeLocation();
    ExtendFallGrace(10.f);
}

void AZorvCharacter::PossessedBy(AController* NewController)
{
    // The base call comes first because GetPlayerState() below relies on the link it makes between
    // worker and controller.
    ACharacter::PossessedBy(NewController);
    if (HasAuthority())
    {
        ExtendFallGrace(10.f);
        // WorkerState is the replicated copy of the player state. Its arrival runs
        // OnRep_WorkerState on the clients, which dresses their copy as the host does here.
        WorkerState = GetPlayerState();
        // ApplyWorkerAppearance returns at once while this flag is set, so it must be cleared
        // first or a new player would keep the previous one's name and colour.
        bAppearanceApplied = false;
        ApplyWorkerAppearance(this);
    }
    // The controls belong to the machine whose player this is; a vehicle's context may have
    // pushed ours aside, so ours is put back on top of the base priority every time.
    BuildInputActions();
    if (APlayerController* PC = Cast<APlayerController>(NewController); PC && PC->IsLocalController())
    {
        if (UEnhancedInputLocalPlayerSubsystem* Input = UEnhancedInputLocalPlayerSubsystem::Get(PC))
        {
            Input->RemoveMappingContext(InputContext);
            Input->AddMappingContext(InputContext, 10);
            // The bindings are made once per possession. UnPossessed clears WorkerInput, so the
            // next possession builds it anew, while a repeated call with the component still there
            // does not bind the keys twice.
            if (!WorkerInput.Get())
            {
                WorkerInput = NewObject<UEnhancedInputComponent>(this, nullptr, FName("WorkerInput"));
                WorkerInput->SetInputSystem(&Input->GetInputSystem());
                SetupPlayerInputComponent(WorkerInput.Get());
            }
        }
    }
}

void AZorvCharacter::UnPossessed()
{
    if (UEnhancedInputComponent* Input = WorkerInput.Get())
    {
        // The bindings are removed before the pointer is dropped, so a key pressed later can no
        // longer reach a worker the player has left.
        Input->ClearActionBindings();
        WorkerInput = nullptr;
    }
    ACharacter::UnPossessed();
}

void AZorvCharacter::AttachToLocalController()
{
    // A client learns which copy is its own from its role; the controller is the local one.
    UWorld* World = GetWorld();
    if (!World)
    {
        return;
    }
    // Takes the first local controller without a pawn, so a player already in control of something
    // else is left there. If none is free nothing happens, and Tick tries again in the next frame
    // while the worker still has no controller.
    for (TActorIterator<APlayerController> It(World); It; ++It)
    {
        APlayerController* PC = *It;
        if (PC->IsLocalController() && !PC->GetPawn())
        {
            PC->Possess(this);
            return;
        }
    }
}

bool AZorvCharacter::IsOwnWorker() const
{
    // The role counts as well as the controller because on a client it can arrive first: until
    // AttachToLocalController has succeeded, the worker is the player's own but not yet locally
    // controlled.
    return IsLocallyControlled() || GetLocalRole() == ROLE_AutonomousProxy;
}

void AZorvCharacter::OnRep_WorkerState()
{
    // The client's counterpart of the host's work in PossessedBy: the player state is set first,
    // because ApplyWorkerAppearance reads name and badge from it.
    SetPlayerState(WorkerState.Get());
    bAppearanceApplied = false;
    ApplyWorkerAppearance(this);
}

float AZorvCharacter::GetDepthBelowSurfaceM() const
{
    const AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(GetWorld());
    // Without a terrain the worker counts as standing at the surface, so the automatic lamp in
    // TickServer stays off.
    return Terrain ? Terrain->GetDepthBelowSurfaceM(GetActorLocation()) : 0.f;
}

double AZorvCharacter::GetNow() const
{
    const UWorld* World = GetWorld();
    return World ? World->GetTimeSeconds() : 0.0;
}

// Times that the host wrote, such as Knock.StartedAt, must be compared with this clock and not
// with GetNow(), whose zero differs from machine to machine. The local time is only the fallback
// until a game state exists.
double AZorvCharacter::GetServerNow() const
{
    const UWorld* World = GetWorld();
    if (const AGameStateBase* GS = World ? World->GetGameState() : nullptr)
    {
        return GS->GetServerWorldTimeSeconds();
    }
    return GetNow();
}

// --- Per-frame update ---

void AZorvCharacter::Tick(float DeltaSeconds)
{
    // The client's own copy can exist before it has a controller, so the link is made at the top
    // of the frame; the steps below that ask IsLocallyControlled() then already see it.
    if (GetLocalRole() == ROLE_AutonomousProxy && !GetController())
    {
        AttachToLocalController();
    }
    // The badge may arrive later than the worker itself. The attempt is therefore repeated each
    // frame until it succeeds and sets the flag.
    if (!bAppearanceApplied)
    {
        ApplyWorkerAppearance(this);
    }
    RefreshLampFromUpgrades();
    // The camera (and the lamp and view model on it) looks where the player looks; a copy
    // without a controller looks where the body faces.
    Camera->SetWorldRotation(GetController() ? GetControlRotation() : GetActorRotation());
    TickNameTag();
    ACharacter::Tick(DeltaSeconds);
    KnockWatch();
    if (IsLocallyControlled())
    {
        TickOwningClient(DeltaSeconds);
    }
    // A dedicated server draws nothing, so the bucket's pose is left out there. A player who hosts
    // runs this part, the owning client's part and the server's part for his own worker.
    if (GetNetMode() != NM_DedicatedServer)
    {
        UpdateBucketPose(DeltaSeconds);
    }
    if (HasAuthority())
    {
        TickServer(DeltaSeconds);
    }
    // Ladders steer the movement where it is simulated: the player's own machine, or the host
    // for a worker nobody plays remotely.
    if (!bRagdolled && (IsLocallyControlled() || (HasAuthority() && !IsPlayerControlled())))
    {
        UpdateLadder();
    }
    UpdateWalkSpeed();
}

void AZorvCharacter::TickNameTag()
{
    if (IsLocallyControlled() || !GetWorld())
    {
        return;
    }
    // The tag turns toward the player at this machine. On a dedicated server the first controller
    // is not a local one, so the update ends here.
    APlayerController* Viewer = GetWorld()->GetFirstPlayerController();
    if (!Viewer || !Viewer->IsLocalController())
    {
        return;
    }
    FVector ViewLocation;
    if (const AZorvCharacter* ViewerWorker = Viewer->GetPawn<AZorvCharacter>())
    {
        ViewLocation = ViewerWorker->Camera->GetComponentLocation();
    }
    else
    {
        FRotator ViewRotation;
        Viewer->GetPlayerViewPoint(ViewLocation, ViewRotation);
    }
    const FVector ToCamera = ViewLocation - NameTag->GetComponentLocation();
    // Only the yaw follows the viewer, which keeps the text upright when he stands higher or
    // lower. A viewer straight along +Y from the tag gives atan2(1, 0), a yaw of 90 degrees.
    const double Yaw = std::atan2(ToCamera.Y, ToCamera.X) * 180.0 / UE_PI;
    NameTag->SetWorldRotation(FRotator(0.0, Yaw, 0.0));
    NameTag->SetHiddenInGame(!ShowsWorldNameTag(ToCamera.SizeSquared(), dynamic_cast<const IZorvWorkerBadge*>(WorkerState.Get()) != nullptr));
}

// The limit is a squared distance, which saves a square root: 9,000,000 square cm is 3000 cm, so a
// tag without an employee record shows at 29 m and is hidden from 30 m on.
bool AZorvCharacter::ShowsWorldNameTag(double DistanceSquaredCm, bool bHasEmployeeRecord)
{
    // A crewmate with an employee record gets its tag from the HUD, which fades it and tests the
    // line of sight; the text over its head would only print the name a second time.
    return !bHasEmployeeRecord && DistanceSquaredCm < 9000000.0;
}

void AZorvCharacter::TickOwningClient(float DeltaSeconds)
{
    const double Now = GetNow();
    // The focus and the toss target are looked up about twenty times a second and not every frame,
    // since that is quick enough for a prompt.
    FocusCountdown -= DeltaSeconds;
    if (FocusCountdown <= 0.f)
    {
        FocusCountdown = 0.05f;
        UpdateFocus();
        UpdateTossTarget();
    }
    IZorvBuilder* Build = GetBuilder();
    const bool bLitCharge = Blaster->HasLitCharge();
    const bool bBuilderHandles = Build && Build->IsHoldingBuildTool();
    // A lit charge takes the primary button even while a build tool is held, so the player can
    // still get rid of it.
    if (!bBuilderHandles || bLitCharge)
    {
        TickHeldPrimary();
    }
    else if (bPrimaryHeld && !IsInputBlocked() && !bRagdolled && Build->OnPrimary())
    {
        // When the builder reports the press as handled the button counts as released, so one
        // press makes one action. Until then it is asked again each frame while the button is
        // held.
        bPrimaryHeld = false;
    }
    // The phase falls from 1 to 0 over SwingTime: with 0.4 s, a frame of 0.1 s takes off 0.25. The
    // floor of 0.05 s prevents a division by zero.
    SwingPhase = std::max(0.f, SwingPhase - DeltaSeconds / std::max(SwingTime, 0.05f));
    // A value of 0 or more holds the swing at that phase for as long as it is set; a negative
    // value means the swing runs freely.
    if (ForcedSwingPhase >= 0.f)
    {
        SwingPhase = ForcedSwingPhase;
    }
    if (ViewModelStyle == 9)
    {
        // A bucket has no swing: its pose is the bucket pose's.
        SwingPhase = 0.f;
    }
    else if (SwingPhase > 0.f)
    {
        FVector Offset;
        FRotator Turn;
        // GetSwingOffset wants progress from 0 to 1 while the phase counts down, hence the
        // subtraction. The offset is given in the tool's own axes, so the next line rotates it by
        // ViewModelRotation before adding it.
        GetSwingOffset(1.f - SwingPhase, Offset, Turn);
        ViewModel->SetRelativeLocationAndRotation(ViewModelOffset + ViewModelRotation.RotateVector(Offset),
                                                  (FQuat(ViewModelRotation) * FQuat(Turn)).Rotator());
    }
    else
    {
        ViewModel->SetRelativeLocationAndRotation(ViewModelOffset, ViewModelRotation);
    }
    // The ghost is not updated while the worker is a ragdoll, as the view then says nothing about
    // where he would place a piece.
    if (!bRagdolled)
    {
        UpdatePlacementGhost();
    }
    if (Build)
    {
        Build->UpdateAim(DeltaSeconds);
    }
    // The host aims throws and turns the body with the player's view.
    if (!HasAuthority())
    {
        const FRotator View = GetControlRotation();
        // A turn beyond half a degree is sent at most ten times a second, and the view is sent
        // once a second in any case. ServerSetView is unreliable, so without the regular call a
        // lost last update would leave the host with an old view after the player stops turning.
        if ((Now - SentViewAt >= 0.1 && !View.Equals(SentViewRotation, 0.5)) || Now - SentViewAt >= 1.0)
        {
            SentViewAt = Now;
            SentViewRotation = View;
            ServerSetView(View);
        }
    }
}

void AZorvCharacter::TickHeldPrimary()
{
    const double Now = GetNow();
    const UZorvInventoryComponent* Hotbar = Inventory.Get();
    const FZorvItemInstance& Item = Hotbar->GetActiveItem();
    const bool bLitCharge = Blaster->HasLitCharge();
    // Empty hands end the repeat here unless a lit charge is held, which needs no item in the
    // active slot.
    if (!bPrimaryHeld || Now < NextPrimaryRepeatTime || IsInputBlocked() || bRagdolled || (Item.IsEmpty() && !bLitCharge))
    {
        return;
    }
    const UZorvToolDef* Tool = Item.Tool.Get();
    // The next time is set before the action, so each branch below is paced alike; only the
    // predicted pour replaces it with its own duration.
    NextPrimaryRepeatTime = Now + PrimaryIntervalSeconds();
    FVector CamLocation;
    FRotator CamRotation;
    CalcCamera(0.f, CamLocation, CamRotation);
    const FVector ViewDir = CamRotation.Vector();
    const EZorvToolClass Class = Tool ? Tool->ToolClass : EZorvToolClass::None;
    if (!bLitCharge && Class == EZorvToolClass::Scanner)
    {
        // A scan runs on this machine without a request to the host from here, and the swing
        // starts at 0.4, so the tool makes only the end of the movement.
        RunScan(Item);
        SwingPhase = 0.4f;
    }
    else if (!bLitCharge && (Class == EZorvToolClass::Rake || Class == EZorvToolClass::Compactor))
    {
        // The level is noted only on the first stroke of a press. If each repeat noted it, the
        // target would sink with the ground being compacted.
        if (bPrimaryNewPress && Class == EZorvToolClass::Compactor)
        {
            NoteCompactLevel(*Tool, CamLocation, ViewDir);
        }
        // The host is told whether this stroke begins a press, and the flag is then cleared so
        // that the repeats count as the same press.
        ServerGroundwork(CamLocation, ViewDir, bPrimaryNewPress);
        bPrimaryNewPress = false;
        SwingPhase = 1.f;
        if (Class == EZorvToolClass::Compactor)
        {
            // The rumble lasts 0.05 s longer than the interval to the next stroke, so it does not
            // break off between strokes while the button is held.
            CompactRumbleUntil = Now + PrimaryIntervalSeconds() + 0.05;
        }
    }
    else
    {
        // A bucket aimed at something that takes its load pours at once on this machine (the
        // host's multicast then finds it already playing), once a press: holding the button
        // does not scoop the load straight back.
        FVector PourAt;
        if (!bLitCharge && Class == EZorvToolClass::Container && Item.Amount > 0.f && PredictPourTarget(CamLocation, ViewDir, PourAt))
        {
            PlayPour(PourAt, ClodCount(Item.Amount), ClodColorOf(Item.Resource.Get()));
            bPrimaryHeld = false;
            NextPrimaryRepeatTime = Now + PourSeconds;
        }
        // The request goes out even when a pour was already shown: the prediction is only a
        // picture, and the load itself changes on the host.
        ServerPrimary(CamLocation, ViewDir);
        SwingPhase = 1.f;
        if (bLitCharge)
        {
            // A lit charge is dealt with once per press. Without this the held button would go
            // straight on to use whatever item is in the hand.
            bPrimaryHeld = false;
        }
    }
    // Placing a piece or using a one-shot effect also takes a fresh press, so that holding the
    // button does not use up a whole stack.
    if (Tool && (!Tool->PlaceableClass.IsNull() || !Tool->UseEffect.IsNone()))
    {
        bPrimaryHeld = false;
    }
}

void AZorvCharacter::NoteCompactLevel(const UZorvToolDef& Tool, const FVector& Start, const FVector& Dir)
{
    // The same ground-only trace the host's stroke makes, so both lock the same level.
    bCompactLockedHeight = false;
    UWorld* World = GetWorld();
    FHitResult Hit;
    FCollisionQueryParams Params(FName("ZorvGroundLevel"), true, uint64(GetUniqueID()) + 1);
    const FVector End = Start + Dir * double(ZorvWorkerSite::ToolRangeCm(World, &Tool));
    // A miss returns with bCompactLockedHeight still false from above, so a level from an earlier
    // press is never kept for this one.
    if (!World || !World->LineTraceSingleByObjectType(Hit, Start, End, FCollisionObjectQueryParams(ECC_WorldStatic), Params))
    {
        return;
    }
    if (const AZorvTerrainActor* Terrain = dynamic_cast<const AZorvTerrainActor*>(Hit.GetActor()))
    {
        // The height is stored in the terrain's own space. With an unturned, unscaled terrain
        // whose origin lies at Z 500, a hit at Z 620 locks 120.
        CompactHeight = float(Terrain->GetActorTransform().InverseTransformPosition(Hit.ImpactPoint).Z);
        bCompactLockedHeight = true;
    }
}

void AZorvCharacter::TickServer(float DeltaSeconds)
{
    AirGatherSeconds += DeltaSeconds;
    if (AirGatherSeconds >= 0.25f)
    {
        // The gathered time is passed on, not a fixed 0.25: frames of 0.1 s reach the limit at the
        // third, and UpdateAir receives about 0.3 s, so no breathing time is lost at low frame
        // rates.
        UpdateAir(AirGatherSeconds, GetDepthBelowSurfaceM());
        AirGatherSeconds = 0.f;
    }
    OneSecondCountdown -= DeltaSeconds;
    if (OneSecondCountdown <= 0.f)
    {
        OneSecondCountdown = 1.f;
        // Without a site there are no rules for the hotbar to grow by, so its size is left alone.
        if (IZorvWorkerSite::Find(GetWorld()))
        {
            GrowHotbar();
        }
        // The lamp follows the depth only until the player has switched it himself. It is wanted
        // below 1.5 m, so at 1.6 m it comes on at the next one-second check and at 1.4 m it goes
        // off.
        if (!bLampManual)
        {
            const bool bWanted = GetDepthBelowSurfaceM() > 1.5f;
            if (bWanted != bLampOn)
            {
                bLampOn = bWanted;
                // The handler is called by hand because replication notifies only the clients;
                // without this the host would keep showing the old light.
                OnRep_Lamp();
            }
        }
    }
}

// --- Messages and notes (owning client) ---

void AZorvCharacter::ClientMessage_Implementation(const FText& Message)
{
    // The list is passed along with its maximum and the local time, as these lines live and expire
    // on this machine alone.
    ZorvWorkerLines::AddMessage(Messages, GetNow(), Message, MaxMessages);
}

void AZorvCharacter::ClientDigPopup_Implementation(const FString& Text, const FVector& Where)
{
    // The text comes over the network and goes onto the screen, so control characters are taken
    // out first.
    ZorvWorkerLines::AddPopup(Popups, GetNow(), Str::StripControlChars(Text), Where, MaxPopups);
}

void AZorvCharacter::ClientShowNote_Implementation(const FString& Title, const FString& InBody)
{
    NoteTitle = Title;
    NoteBody = InBody;
    NoteShownAt = GetNow();
    // A new note starts without a stamp, or it would show the previous one's. A stamp must
    // therefore be sent after its note; both calls are reliable and keep that order.
    Stamp.clear();
}

void AZorvCharacter::ClientStampNote_Implementation(const FString& InStamp)
{
    Stamp = InStamp;
    StampAt = GetNow();
}

void AZorvCharacter::ClientOpenTerminal_Implementation(AActor* Terminal)
{
    // The panels belong to the player controller. A worker driven by any other kind of controller
    // has nowhere to open one, and the call is dropped.
    if (AZorvPlayerController* PC = GetController<AZorvPlayerController>())
    {
        PC->OpenTerminal(Terminal);
    }
}

void AZorvCharacter::ClientOpenBotPanel_Implementation(AActor* Bot)
{
    if (AZorvPlayerController* PC = GetController<AZorvPlayerController>())
    {
        PC->OpenBotPanel(Bot);
    }
}

void AZorvCharacter::ClientBlackout_Implementation()
{
    BlackoutAt = GetNow();
    Messages.push_back(
        {BlackoutAt, NSLOCTEXT("ZorvCharacter", "Blackout", "You blacked out. Place ventilation fans or come up for air sooner.")});
}

// --- Multicasts ---

void AZorvCharacter::MulticastSfx_Implementation(EZorvSfx Cue, const FVector& Location)
{
    if (UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this))
    {
        FX->PlaySfx(Cue, Location, 1.f);
    }
}

void AZorvCharacter::MulticastSwing_Implementation()
{
    const FZorvItemInstance& Item = Inventory->GetActiveItem();
    const UZorvToolDef* Tool = Item.Tool.Get();
    // A carried bucket has no tool swing; only the time is noted, which its own pose can use. A
    // container that can be placed, or a lit charge in the hand, takes the ordinary swing below.
    if (Tool && Tool->ToolClass == EZorvToolClass::Container && Tool->PlaceableClass.IsNull() && !Blaster->HasLitCharge())
    {
        BucketSwungAt = GetNow();
        return;
    }
    // The owning player's swing already began when he pressed the button, in TickHeldPrimary.
    // Starting it again when the multicast arrives would make the tool jump back.
    if (!IsLocallyControlled())
    {
        SwingPhase = 1.f;
    }
    PlayToolSwing();
}

void AZorvCharacter::MulticastClodFly_Implementation(const FVector& From, FColor Color, float RadiusCm)
{
    if (GetNetMode() == NM_DedicatedServer)
    {
        return;
    }
    if (UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this))
    {
        FX->SpawnFlyingClod(From, this, FLinearColor::FromSRGBColor(Color), RadiusCm);
    }
}

UAnimSequence* AZorvCharacter::LoadAttackAnimation(const FString& Name)
{
    // Loaded once each and kept for the process (the registry owns the assets).
    static std::mutex Lock;
    static std::map<FString, TWeakObjectPtr<UAnimSequence>> Loaded;
    std::lock_guard<std::mutex> Guard(Lock);
    // A new name gets an empty weak slot, which is then filled: "MM_Attack_02" loads
    // "MM_Attack_02.MM_Attack_02" from the attack folder. A failed load leaves the slot empty, so
    // the next call tries again, as it also does if the asset has since been unloaded.
    TWeakObjectPtr<UAnimSequence>& Slot = Loaded[Name];
    if (!Slot.IsValid())
    {
        const FString Path = Str::Printf("/Game/Characters/Mannequins/Anims/Unarmed/Attack/%s.%s", Name.c_str(), Name.c_str());
        Slot = Cast<UAnimSequence>(FSoftObjectPath(Path).TryLoad());
    }
    return Slot.Get();
}

void AZorvCharacter::PlayToolSwing()
{
    USkeletalMeshComponent* Mesh = Body.Get();
    USkeletalMesh* Skeleton = Mesh ? Mesh->GetSkeletalMesh() : nullptr;
    if (!Skeleton || bRagdolled)
    {
        return;
    }
    const UZorvToolDef* Tool = Inventory->GetActiveItem().Tool.Get();
    const EZorvToolClass Class = Tool ? Tool->ToolClass : EZorvToolClass::None;
    // The compactor is pressed down and not swung, so the arm animation is left out.
    if (Class == EZorvToolClass::Compactor)
    {
        return;
    }
    // These are the values for bare hands and for tools not named below. Digging tools and
    // explosives use the charged attack at a higher rate, drills and jackhammers a shorter blow.
    float Rate = 1.4f;
    const char* Name = "MM_Attack_02";
    if (Class == EZorvToolClass::Shovel || Class == EZorvToolClass::Pickaxe || Class == EZorvToolClass::Explosive)
    {
        Rate = 2.2f;
        Name = "MM_ChargedAttack";
    }
    else if (Class == EZorvToolClass::Drill || Class == EZorvToolClass::Jackhammer)
    {
        Rate = 1.8f;
        Name = "MM_Attack_01";
    }
    UAnimSequence* Swing = LoadAttackAnimation(Name);
    // A swing still playing is left to finish. With the button held, strokes can come faster than
    // the animation, and restarting it each time would show only its beginning.
    if (!Swing || Mesh->IsMontagePlaying())
    {
        return;
    }
    if (UAnimMontage* Montage = UAnimMontage::CreateSlotAnimationAsDynamicMontage(Swing, FName("DefaultSlot"), 0.08f, 0.15f, 1))
    {
        Mesh->PlayMontage(Montage, Rate);
    }
}

// --- Lamp ---

void AZorvCharacter::RefreshLampFromUpgrades()
{
    const IZorvWorkerSite* Site = IZorvWorkerSite::Find(GetWorld());
    // Without a site there are no upgrades to ask for, and the lamp keeps the base values from the
    // constructor.
    if (!Site)
    {
        return;
    }
    const float Range = Site->GetUpgradeModifier(FName("Lamp"), FName("Range"));
    const float Bright = Site->GetUpgradeModifier(FName("Lamp"), FName("Bright"));
    const float Cone = Site->GetUpgradeModifier(FName("Lamp"), FName("Cone"));
    // Any of the three factors changing is put on the lamp at once, not only the range.
    if (std::fabs(Range - AppliedLampRange) <= 1e-8f && std::fabs(Bright - AppliedLampBright) <= 1e-8f &&
        std::fabs(Cone - AppliedLampCone) <= 1e-8f)
    {
        return;
    }
    // The factors multiply the base constants and not the lamp's current values, so applying them
    // again cannot add up: a range factor of 1.5 gives 3900 cm each time.
    HeadLamp->SetAttenuationRadius(Range * LampRangeCm);
    HeadLamp->SetIntensity(Bright * LampLumens);
    // The cone is capped at 80 degrees: a factor of 1.2 gives 66, while 1.5 would give 82.5 and is
    // cut to 80.
    HeadLamp->SetOuterConeAngle(std::min(Cone * LampOuterConeDeg, 80.f));
    AppliedLampRange = Range;
    AppliedLampBright = Bright;
    AppliedLampCone = Cone;
}

void AZorvCharacter::ServerSetLamp_Implementation(bool bOn)
{
    // From the first manual switch on, TickServer no longer changes the lamp by depth; otherwise
    // it would undo the player's choice within a second.
    bLampManual = true;
    bLampOn = bOn;
    // The host sets its own light here, and the clients follow through OnRep_Lamp when bLampOn
    // reaches them.
    HeadLamp->SetVisibility(bLampOn);
    RefreshLampFromUpgrades();
}

void AZorvCharacter::OnRep_Lamp()
{
    HeadLamp->SetVisibility(bLampOn);
    RefreshLampFromUpgrades();
}

// --- Knock-down replication ---

void AZorvCharacter::OnRep_Knock()
{
    ApplyKnockState();
}

// Brings the ragdoll into line with Knock and may be called repeatedly: each step first compares
// the wanted state with bRagdolled or the last applied Seq, so a state already reached is not
// applied twice.
void AZorvCharacter::ApplyKnockState()
{
    if (Knock.bDown)
    {
        const double Now = GetServerNow();
        // The push counts only while the knock is fresh. Begun at 100.0 and seen at 100.3 it
        // launches the worker; a machine that first hears of it at 104.0 lets him drop where he
        // is, since the flight is long over.
        const FVector Push = Now - Knock.StartedAt < 0.6 ? Knock.Impulse : FVector::ZeroVector;
        if (!bRagdolled)
        {
            StartRagdoll(Push);
        }
        else if (Knock.Seq != AppliedKnockSeq)
        {
            // He is already down, so a new Seq gives the existing ragdoll another push and does
            // not start a second one.
            LaunchRagdoll(Push);
        }
    }
    else if (bRagdolled)
    {
        StopRagdoll();
    }
    // The number is stored on each pass, also when he gets up, so that a later update with the
    // same Seq is not taken for a new knock.
    AppliedKnockSeq = Knock.Seq;
}

// --- Appearance ---

void AZorvCharacter::ApplyLook(AZorvCharacter* Character, const FZorvLook& Look)
{
    if (!Character)
    {
        return;
    }
    Character->AppliedLook = Look;
    // The mesh goes on before the look, because the look is applied to the mesh the component
    // holds at that moment.
    ZorvLook::ApplyWorkerSkeletalMesh(Character->Body.Get());
    Character->LookComp->ApplyLook(Look, Character->Body.Get(), Character->HardHat.Get());
}

void AZorvCharacter::ApplyWorkerAppearance(AZorvCharacter* Character)
{
    if (!Character || Character->bAppearanceApplied)
    {
        return;
    }
    const APlayerState* PS = Character->GetPlayerState();
    const IZorvWorkerBadge* Badge = dynamic_cast<const IZorvWorkerBadge*>(PS);
    // A missing badge or the number 0 means the employee record is not here yet.
    // bAppearanceApplied stays false on this path, so Tick comes back for the real look, and the
    // bHasLook test keeps those returns from dressing him again each frame.
    if (!Badge || Badge->GetBadgeNumber() == 0)
    {
        // Nobody has chosen this worker's look: he comes dressed as every new hire does, hard
        // hat on, on every machine that shows him, until a record with a look says otherwise.
        if (!Character->LookComp->bHasLook)
        {
            ApplyLook(Character, FZorvLook());
        }
        return;
    }
    Character->bAppearanceApplied = true;
    const int32 EmployeeNumber = Badge->GetBadgeNumber();
    const FLinearColor Crew = CrewColorFor(EmployeeNumber);
    Character->CrewColor = Crew;
    // Twenty characters, not bytes: a name in another alphabet is never cut inside a letter.
    FString Name = PS->GetPlayerName();
    Str::CutUtf8Chars(Name, 20);
    // The number is padded to four digits: 7 reads EMP-0007, while 12345 is printed in full.
    Character->NameTag->SetText(FText::FromString(Name + "\n" + Str::Printf("EMP-%04d", EmployeeNumber)));
    Character->NameTag->SetTextRenderColor(Crew.ToFColor(true));

    USkeletalMeshComponent* Mesh = Character->Body.Get();
    // The worker mesh has a named high-visibility slot for the crew colour. If the mesh could not
    // be put on, the plain material is used below, with the crew colour on slot 0 and near black
    // on the others.
    if (ZorvLook::ApplyWorkerSkeletalMesh(Mesh))
    {
        UZorvLookComponent::SetSlotColor(Mesh, FName("M_HiVis"), Crew);
    }
    else
    {
        UMaterialInterface* Plain = Cast<UMaterialInterface>(FSoftObjectPath(WorkerMaterialPath).TryLoad());
        // At least one slot is painted, even when the mesh reports no materials.
        for (int32 Slot = 0; Slot < std::max(1, Mesh->GetNumMaterials()); ++Slot)
        {
            UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(Plain, Mesh);
            Instance->SetVectorParameterValue(FName("Color"), Slot == 0 ? Crew : FLinearColor(0.035f, 0.035f, 0.04f, 1.f));
            Mesh->SetMaterial(Slot, Instance);
        }
    }
    if (USkeletalMesh* Arms = Cast<USkeletalMesh>(FSoftObjectPath(WorkerArmsPath).TryLoad()))
    {
        Character->ViewArms->SetSkeletalMesh(Arms);
        UZorvLookComponent::SetSlotColor(Character->ViewArms.Get(), FName("M_HiVis"), Crew);
        // The arms get the same look as the body so that sleeves and gloves match in first person;
        // no hat is passed, as the arms have none.
        Character->LookComp->ApplyLook(Badge->GetWorkerLook(), Character->ViewArms.Get(), nullptr);
    }
    if (UStaticMesh* Hat = Cast<UStaticMesh>(FSoftObjectPath(HardHatPath).TryLoad()))
    {
        Character->HardHat->SetStaticMesh(Hat);
        // The offset and turn are relative to the head socket the hat is attached to, so they fit
        // the hat to the head in whatever pose the body takes.
        Character->HardHat->SetRelativeLocationAndRotation(FVector(19.2, -1.3, 0.0), FRotator(0.0, 90.0, -90.0));
    }
    // The body is dressed last, when the hat already has its mesh and can be handled together with
    // the look.
    Character->LookComp->ApplyLook(Badge->GetWorkerLook(), Mesh, Character->HardHat.Get());
}

void AZorvCharacter::SetThirdPersonView(bool bThirdPerson)
{
    // A request made while the worker is down is dropped and not remembered, so whoever wants the
    // other view has to ask again once he is up.
    if (Knock.bDown)
    {
        return;
    }
    Body->SetOwnerNoSee(!bThirdPerson);
    HardHat->SetOwnerNoSee(!bThirdPerson);
    HeldThirdPerson->SetOwnerNoSee(!bThirdPerson);
    LookComp->SetPiecesOwnerNoSee(!bThirdPerson);
    // The second argument carries the change to the attached parts, so the bucket's fill is hidden
    // and shown together with the tool.
    ViewModel->SetVisibility(!bThirdPerson, true);
    ViewArms->SetVisibility(!bThirdPerson);
    NameTag->SetHiddenInGame(bThirdPerson);
    if (!bThirdPerson)
    {
        // Showing the view model also showed its fill, whatever is in the hand, so the view is
        // refreshed from the active item afterwards.
        RefreshViewModel();
    }
}

// --- Placement ghost ---

bool AZorvCharacter::TraceView(float RangeCm, FHitResult& OutHit) const
{
    const UWorld* World = GetWorld();
    if (!World)
    {
        return false;
    }
    const FVector Start = Camera->GetComponentLocation();
    // The direction comes from the control rotation and not from the camera component, so the
    // trace uses the player's current aim even before Tick has turned the camera this frame.
    const FVector End = Start + GetControlRotation().Vector() * double(RangeCm);
    FCollisionQueryParams Params(FName("ZorvView"), true, uint64(GetUniqueID()) + 1);
    return World->LineTraceSingleByChannel(OutHit, Start, End, ECC_Visibility, Params);
}

void AZorvCharacter::UpdatePlacementGhost()
{
    const FZorvItemInstance& Item = Inventory->GetActiveItem();
    const UZorvToolDef* Tool = Item.Tool.Get();
    FHitResult Hit;
    // The ghost needs a placeable item, no build tool in use and a surface in view. The reach is
    // at least 400 cm, so a tool with a shorter range can still show where its piece would stand.
    if (!Tool || Tool->PlaceableClass.IsNull() || (GetBuilder() && GetBuilder()->IsHoldingBuildTool()) ||
        !TraceView(std::max(ZorvWorkerSite::ToolRangeCm(GetWorld(), Tool), 400.f), Hit))
    {
        PlacementGhost->SetVisibility(false);
        return;
    }
    // The mesh is set only when it differs from the one shown, which avoids setting the same mesh
    // again each frame.
    if (UStaticMesh* Mesh = Tool->HeldMesh.Get(); Mesh && PlacementGhost->GetStaticMesh() != Mesh)
    {
        PlacementGhost->SetStaticMesh(Mesh);
    }
    // The view yaw snapped to 15 degree steps and turned round, so the kit faces the worker.
    const double Yaw = 15.0 * std::floor(GetControlRotation().Yaw / 15.0 + 12.5);
    // A piece that may not lie there (track too steep) shows red; anything else shows its own
    // materials.
    static TWeakObjectPtr<UMaterialInstanceDynamic> RedHologram;
    const UClass* Placeable = Tool->PlaceableClass.Get();
    // The question goes to the class's default object, so nothing has to be spawned to learn
    // whether the piece may lie there. A class without the check is never shown red by it.
    const IZorvPlacementCheck* Check = Placeable ? dynamic_cast<const IZorvPlacementCheck*>(Placeable->GetDefaultObject()) : nullptr;
    // Yaw already has the half turn in it: a view yaw of 50 gives 15 * floor(3.33 + 12.5) = 225,
    // which is the nearest step, 45, plus 180.
    FTransform PieceAt(FRotator(0.0, Yaw, 0.0), Hit.ImpactPoint);
    FText PieceWhy;
    const bool bRailTooSteep = Check && !Check->CheckPlacement(GetWorld(), Hit.ImpactPoint, float(Yaw), PieceAt, PieceWhy);
    // The slots are counted from the sections that are drawn. Without a loaded mesh the count is
    // 0, and the red material is not applied at all.
    const int32 NumSlots = PlacementGhost->GetStaticMesh() && PlacementGhost->GetStaticMesh()->GetRenderMesh()
                               ? std::max<int32>(1, int32(PlacementGhost->GetStaticMesh()->GetRenderMesh()->Sections.size()))
                               : 0;
    if (bRailTooSteep && NumSlots > 0)
    {
        // One red material serves the ghosts of all workers. The pointer is weak, so it is made on
        // first need and again if it has been collected.
        if (!RedHologram.Get())
        {
            UMaterialInstanceDynamic* Red = UMaterialInstanceDynamic::Create(ZorvBuild::LoadHoloMaterial(), nullptr, FName("MI_GhostRed"));
            Red->SetVectorParameterValue(FName("Color"), ZorvBuild::GhostColor(2));
            RedHologram = Red;
        }
        for (int32 Slot = 0; Slot < NumSlots; ++Slot)
        {
            PlacementGhost->SetMaterial(Slot, RedHologram.Get());
        }
    }
    else if (PlacementGhost->GetNumMaterials() > 0 && PlacementGhost->GetMaterial(0) == RedHologram.Get())
    {
        // Null overrides give the mesh its own materials back. Slot 0 is enough to tell that the
        // ghost is red, because the loop above paints the slots together.
        for (int32 Slot = 0; Slot < PlacementGhost->GetNumMaterials(); ++Slot)
        {
            PlacementGhost->SetMaterial(Slot, nullptr);
        }
    }
    PlacementGhost->SetWorldLocationAndRotation(Hit.ImpactPoint, FRotator(0.0, Yaw, 0.0));
    PlacementGhost->SetWorldScale3D(FVector::OneVector);
    PlacementGhost->SetVisibility(PlacementGhost->GetStaticMesh() != nullptr);
}

// --- Items ---

UZorvInventoryComponent* AZorvCharacter::GetHotbar() const
{
    return Inventory.Get();
}

// A clod flies to the tool the viewer really sees: the view model for the player's own worker in
// first person, otherwise the item in the body's hand.
FVector AZorvCharacter::GetClodCatchPoint() const { return GetHeldItemTip(IsLocallyControlled() && IsViewModelVisible()); }

bool AZorvCharacter::IsViewModelVisible() const
{
    const UStaticMeshComponent* Model = ViewModel.Get();
    return Model && Model->IsVisible();
}

FVector AZorvCharacter::GetHeldItemTip(bool bFirstPerson) const
{
    if (const UStaticMeshComponent* Held = bFirstPerson ? ViewModel.Get() : HeldThirdPerson.Get(); Held && Held->GetStaticMesh())
    {
        // The tip lies 27 cm along the held mesh's forward axis. Without a mesh the point is taken
        // 40 cm in front of the worker and 5 cm above his centre, so callers get a usable point
        // with empty hands too.
        return Held->GetComponentLocation() + Held->GetForwardVector() * 27.0;
    }
    return GetActorLocation() + GetActorForwardVector() * 40.0 + FVector(0, 0, 5);
}

// True means the worker now has Item, and the caller must take it out of the world or it would
// exist twice. On false nothing was swapped and the source should stay. Only the host may call it
// with effect.
bool AZorvCharacter::GiveOrSwapItem(const FZorvItemInstance& Item, const FVector& Location)
{
    UZorvInventoryComponent* Hotbar = Inventory.Get();
    if (!HasAuthority() || Item.IsEmpty() || !Hotbar)
    {
        return false;
    }
    if (Hotbar->AddItem(Item))
    {
        return true;
    }
    // The inventory had no room, so only an exchange is left, and that needs a valid active slot;
    // a value such as -1 would write outside the hotbar.
    if (Hotbar->ActiveSlot < 0 || Hotbar->ActiveSlot >= Hotbar->NumSlots)
    {
        return false;
    }
    // The old item is copied, not referenced, because SetSlot overwrites the slot before the copy
    // is spawned.
    const FZorvItemInstance Old = Hotbar->GetActiveItem();
    Hotbar->SetSlot(Hotbar->ActiveSlot, Item);
    if (!Old.IsEmpty())
    {
        // The old item appears 25 cm above the given place, so that it does not start inside the
        // ground, and gets 120 upward.
        AZorvItemActor::SpawnItem(GetWorld(), Old, Location + FVector(0, 0, 25), FVector(0, 0, 120));
        MulticastSfx(EZorvSfx::Drop, Location);
        ClientMessage(FText::Format(NSLOCTEXT("ZorvCharacter", "Swapped", "Swapped: {0} in hand, {1} set down."), Item.DisplayName(),
                                    Old.DisplayName()));
    }
    return true;
}

FText AZorvCharacter::GetPickupPrompt(const FText& ItemName, const FZorvItemInstance& Item) const
{
    const UZorvInventoryComponent* Hotbar = Inventory.Get();
    // The prompt follows the same choice as GiveOrSwapItem: room in the hotbar or an empty hand
    // reads as a pick-up. With a full hotbar and a shovel in hand, a bucket reads "[E] Swap Shovel
    // for Bucket  [G] Drop Shovel".
    if (!Hotbar || Hotbar->CanAdd(Item) || Hotbar->GetActiveItem().IsEmpty())
    {
        return FText::Format(NSLOCTEXT("ZorvCharacter", "PickupP", "[E] Pick up {0}"), ItemName);
    }
    return FText::Format(NSLOCTEXT("ZorvCharacter", "SwapP", "[E] Swap {0} for {1}  [G] Drop {0}"), Hotbar->GetActiveItem().DisplayName(),
                         ItemName);
}
