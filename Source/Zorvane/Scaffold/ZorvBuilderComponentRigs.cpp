// UZorvBuilderComponent's shaft rigs: fitting a headframe or a sinking stage to the shaft under
// the crosshair, its ghost, prompt and card on the owning client; the host's checked placement
// of the rig; and cranking a hand winch and setting its bottom stop.

#include "Zorvane/Scaffold/ZorvBuilderComponent.h"

#include "Engine/Input/EnhancedInputLocalPlayerSubsystem.h"
#include "Engine/Input/InputKey.h"
#include "Engine/Net/NetFunction.h"
#include "Engine/Object/Class.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Zorvane/Items/ZorvBuild.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Haulage/ZorvHangingStage.h"
#include "Zorvane/Haulage/ZorvHeadframe.h"
#include "Zorvane/Haulage/ZorvHoistWinch.h"
#include "Zorvane/Scaffold/ZorvBuilderAccess.h"

#include <cmath>

// Each of these server calls hands over to a method that does the checks and returns its outcome:
// TryPlaceShaftRig, Crank and WinchStop.
ZNET_FUNCTION(UZorvBuilderComponent, ServerPlaceHeadframe, Server, Reliable, (const FVector& Aim, float Yaw), Aim, Yaw)
ZNET_FUNCTION(UZorvBuilderComponent, ServerCrank, Server, Reliable, (AActor * W), W)
ZNET_FUNCTION(UZorvBuilderComponent, ServerWinchStop, Server, Reliable, (AActor * W), W)

using namespace ZorvBuilderAccess;

namespace
{
/// A rig stands square to the shaft: the yaw in whole quarter turns.
double QuarterTurn(double Yaw) { return std::floor(Yaw / 90.0 + 0.5) * 90.0; }

// The 2.2 m is part of the text and isn't read from StageMinWidthCm, so a changed limit needs a
// new text here and in the host's StageNarrow2.
FText StageNarrowText() { return NSLOCTEXT("ZorvBuilder", "StageNarrow", "Too narrow for the sinking stage: the shaft must be at least 2.2 m across"); }
} // namespace

// --- Aim (owning client) ---

void UZorvBuilderComponent::UpdateRigAim(const FVector& Start, const FVector& Dir, const FHitResult* Hit)
{
    // The search writes bRigFits, RigReason, RigAim and RigYaw through ApplyRigFit; the ghost and
    // the prompt then read them, so the search has to come first.
    AZorvCharacter* Owner = OwnerOf(this);
    const UZorvToolDef* Tool = HeldTool(Owner);
    if (!Owner || !Tool)
    {
        return;
    }
    const bool bStage = IsSinkingStageTool(Tool);
    // Looking for a shaft is held to five times a second. Between searches the ghost and prompt
    // are refreshed from the last result, so the ghost's turn also follows the view in these
    // steps.
    if (Now() >= NextSearchTime)
    {
        NextSearchTime = Now() + 0.2;
        // With nothing under the crosshair, the search looks around a point 600 cm ahead.
        const FVector Target = Hit ? FVector(Hit->ImpactPoint) : Start + Dir * 600.0;
        FVector Collar;
        float Major = 0.f, Minor = 0.f;
        FText Why;
        const bool bFound = AZorvHeadframe::FindShaftFit(Owner, Target, float(Start.Z + 300.0), Collar, Major, Why, Minor);
        ApplyRigFit(bFound, Target, Collar, Why, Minor, bStage, Owner->GetControlRotation().Yaw);
    }
    UpdateRigGhost(bStage);
    Owner->FocusPrompt = RigPrompt(bStage, HeldName(Owner));
}

void UZorvBuilderComponent::ApplyRigFit(bool bFound, const FVector& Target, const FVector& Collar, const FText& FitReason, float WidthCm,
                                        bool bStage, double ControlYaw)
{
    // Written as "not at least" so that a NaN width counts as too narrow. Width matters to the
    // stage alone; a headframe takes whatever FindShaftFit accepts.
    const bool bNarrow = bFound && bStage && !(WidthCm >= StageMinWidthCm);
    bRigFits = bFound && !bNarrow;
    RigReason = bRigFits ? FText() : (bNarrow ? StageNarrowText() : FitReason);
    // Without a fit the ghost follows the crosshair.
    RigAim = bRigFits ? Collar : Target;
    // QuarterTurn rounds to the nearest 90 degrees: 50 / 90 + 0.5 is 1.06, floored to 1, so the
    // yaw is 90, while 44 gives 0.99 and so 0.
    RigYaw = float(QuarterTurn(ControlYaw));
}

void UZorvBuilderComponent::UpdateRigGhost(bool bStage)
{
    UStaticMeshComponent* G = Ghost.Get();
    if (!G)
    {
        return;
    }
    const FString Path = bStage ? ZorvScaffold::PieceMeshPath(EZorvScafPiece::Deck) : FString(HeadframeMeshPath);
    UStaticMesh* Mesh = Cast<UStaticMesh>(FSoftObjectPath(Path).TryLoad());
    if (!Mesh)
    {
        // Hidden here, as the ghost would otherwise go on showing whatever mesh it had before.
        G->SetVisibility(false);
        return;
    }
    G->SetStaticMesh(Mesh);
    const FRotator Turn(0.0, double(RigYaw), 0.0);
    // The stage's deck hangs from its collar corner, a little below the ground.
    const FVector Offset = bStage ? Turn.RotateVector(FVector(-100.0, 100.0, -4.0)) : FVector::ZeroVector;
    // The offset is turned with the deck so that it keeps its place relative to the collar: at yaw
    // 90, (-100, 100, -4) becomes (-100, -100, -4).
    G->SetWorldLocationAndRotation(RigAim + Offset, Turn);
    G->SetWorldScale3D(FVector::OneVector);
    if (UMaterialInstanceDynamic* M = GhostMID.Get())
    {
        // DescribeRig picks its colour by the same 0 or 2, which keeps the ghost and the card in
        // agreement.
        M->SetVectorParameterValue(FName("Color"), ZorvBuild::GhostColor(bRigFits ? 0 : 2));
        SetAllSlots(G, M);
    }
    G->SetVisibility(true);
}

FText UZorvBuilderComponent::RigPrompt(bool bStage, const FText& ItemName) const
{
    if (!bRigFits)
    {
        return RigReason;
    }
    return bStage ? FText::Format(NSLOCTEXT("ZorvBuilder", "StagePlace", "[LMB] Hang the {0} in this shaft"), ItemName)
                  : FText::Format(NSLOCTEXT("ZorvBuilder", "HFPlace", "[LMB] Put the {0} over this shaft (winch behind it, on your side)"), ItemName);
}

// Works from its arguments alone and reads nothing from the component, so the caller must pass the
// fit and reason that belong together.
void UZorvBuilderComponent::DescribeRig(bool bStage, const FText& ItemName, bool bFits, const FText& Reason, FText& OutTitle, FText& OutLine,
                                        FText& OutKeys, FText& OutStatus, FLinearColor& OutColour)
{
    OutTitle = ItemName;
    if (bStage)
    {
        OutLine = FText::FromString("Hangs a 2 x 2 m railed deck in a shaft 2.2 to 3.3 m across, on 60 m of rope.");
        OutKeys = FText::FromString("[LMB] Place  [E] On the deck: ride down / back up");
    }
    else
    {
        OutLine = FText::FromString("Goes over a shaft opening (up to 3.3 m); the winch stands 5.6 m behind it, on your side.");
        OutKeys = FText::FromString("[LMB] Place  [E] At the winch: crank (hold)  [R] Bottom stop");
    }
    OutStatus = bFits ? FText::FromString("Shaft found") : Reason;
    OutColour = ZorvBuild::GhostColor(bFits ? 0 : 2);
}

// --- Cranking (owning client) ---

bool UZorvBuilderComponent::BeginCrank(AActor* Winch)
{
    AZorvHoistWinch* W = Cast<AZorvHoistWinch>(Winch);
    if (!W || !W->IsHandCranked())
    {
        return false;
    }
    // Only remembers the winch. UpdateCrank sends the first crank one interval later, if the key
    // is still down by then.
    CrankWinch = W;
    NextCrankTime = Now() + CrankIntervalSeconds;
    return true;
}

void UZorvBuilderComponent::UpdateCrank()
{
    AZorvHoistWinch* W = CrankWinch.Get();
    if (!W)
    {
        return;
    }
    const AZorvCharacter* Owner = OwnerOf(this);
    const APlayerController* PC = Owner ? Cast<APlayerController>(Owner->GetController()) : nullptr;
    UEnhancedInputLocalPlayerSubsystem* Input = PC ? UEnhancedInputLocalPlayerSubsystem::Get(PC) : nullptr;
    // A missing owner, controller or input subsystem counts as a released key. The next test
    // relies on this: with no owner, bHeld is false and the distance, which uses Owner, is never
    // worked out.
    const bool bHeld = Input && (Input->GetDeviceState().IsKeyDown(EKeys::E) || Input->GetDeviceState().IsKeyDown(EKeys::Gamepad_FaceButton_Left));
    if (!bHeld || FVector::Dist(Owner->GetActorLocation(), W->GetActorLocation()) > CrankReachCm)
    {
        // Letting go or walking away forgets the winch, so cranking goes on only after another
        // BeginCrank.
        CrankWinch.Reset();
        return;
    }
    if (Now() >= NextCrankTime)
    {
        // Counted from now and not from the time that was due, so a long frame is followed by one
        // crank and not by a burst.
        NextCrankTime = Now() + CrankIntervalSeconds;
        ServerCrank(W);
    }
}

// --- Host ---

void UZorvBuilderComponent::ServerPlaceHeadframe_Implementation(const FVector& Aim, float Yaw)
{
    FText Why;
    if (!TryPlaceShaftRig(Aim, Yaw, Why) && !Why.IsEmpty())
    {
        if (AZorvCharacter* Owner = OwnerOf(this))
        {
            Owner->ClientMessage(Why);
        }
    }
}

// Does the shaft search again on the host from the client's aim and yaw. It returns the rig, or
// null with OutReason set where there is something to tell the player. The held item isn't touched
// until the rig has been spawned.
AZorvPlaceable* UZorvBuilderComponent::TryPlaceShaftRig(const FVector& Aim, float Yaw, FText& OutReason)
{
    AZorvCharacter* Owner = OwnerOf(this);
    UWorld* World = GetWorld();
    if (!Owner || !Owner->HasAuthority() || !World)
    {
        return nullptr;
    }
    FZorvItemInstance* Held = Owner->Inventory ? Owner->Inventory->GetActiveItemPtr() : nullptr;
    UZorvToolDef* Tool = Held ? Held->Tool.Get() : nullptr;
    if (!IsShaftRigTool(Tool))
    {
        OutReason = NSLOCTEXT("ZorvBuilder", "NeedHF", "Hold a headframe to place one.");
        return nullptr;
    }
    // Numbers that are not numbers never reach the shaft finder.
    if (!IsFiniteVector(Aim) || !std::isfinite(Yaw))
    {
        return nullptr;
    }
    const FVector Eye = Owner->GetServerCameraLocation();
    // Only the distance in plan counts, so aiming far down a deep shaft isn't refused for its
    // depth.
    if (FVector::Dist2D(Eye, Aim) > RigReachCm)
    {
        OutReason = NSLOCTEXT("ZorvBuilder", "HFReach", "Too far away.");
        return nullptr;
    }
    FVector Collar;
    float Major = 0.f, Minor = 0.f;
    if (!AZorvHeadframe::FindShaftFit(Owner, Aim, float(Eye.Z + 300.0), Collar, Major, OutReason, Minor))
    {
        return nullptr;
    }
    UClass* Class = UZorvToolDef::LoadPlaceableClass(Tool->PlaceableClass);
    // The loaded class decides which rig this is. If it fails to load, bStage is false, no rig is
    // spawned below and the call returns null.
    const bool bStage = Class && Class->IsChildOf(AZorvHangingStage::StaticClass());
    // The deck is 2 m square: the shaft's narrower span decides.
    if (bStage && !(Minor >= StageMinWidthCm))
    {
        OutReason = NSLOCTEXT("ZorvBuilder", "StageNarrow2", "Too narrow for the sinking stage: the shaft must be at least 2.2 m across");
        return nullptr;
    }
    for (AZorvPlaceable* Other : TActorRange<AZorvPlaceable>(World))
    {
        if (Other->IsActorBeingDestroyed())
        {
            continue;
        }
        const AZorvHangingStage* OtherStage = Cast<AZorvHangingStage>(Other);
        // Only rigs of the same kind compete, so one shaft can hold a headframe and a sinking
        // stage together. A stage is located by its stored CollarPos and not by its actor
        // location.
        const bool bSameKind = bStage ? OtherStage != nullptr : Cast<AZorvHeadframe>(Other) != nullptr;
        const FVector Where = OtherStage ? OtherStage->CollarPos : Other->GetActorLocation();
        if (bSameKind && FVector::Dist2D(Where, Collar) < RigTakenRadiusCm)
        {
            OutReason = bStage ? NSLOCTEXT("ZorvBuilder", "StageTaken", "This shaft already has a sinking stage.")
                               : NSLOCTEXT("ZorvBuilder", "HFTaken", "This shaft already has a headframe.");
            return nullptr;
        }
    }
    const FTransform At(FRotator(0.0, QuarterTurn(double(Yaw)), 0.0), Collar);
    // Spawning is deferred so that the tool, the kept item and a stage's collar are set before
    // FinishSpawning completes the actor. AlwaysSpawn means that touching other geometry doesn't
    // stop it.
    AZorvPlaceable* Rig =
        Class ? World->SpawnActorDeferred<AZorvPlaceable>(Class, At, nullptr, nullptr, ESpawnActorCollisionHandlingMethod::AlwaysSpawn) : nullptr;
    if (!Rig)
    {
        return nullptr;
    }
    Rig->SourceTool = Tool;
    // Has to run before the slot is overwritten with an empty item below, since Held points into
    // the inventory itself.
    Rig->KeepPlacedItem(*Held);
    if (AZorvHangingStage* Stage = Cast<AZorvHangingStage>(Rig))
    {
        Stage->CollarPos = Collar;
    }
    Rig->FinishSpawning(At);
    // The rig was bought as an item: placing it uses the item up and costs nothing more.
    const bool bFirstBuild = Rig->ClaimBuildCount();
    *Held = FZorvItemInstance();
    // The slot was changed through a pointer, so the inventory has to be told.
    Owner->Inventory->MarkChanged();
    if (AZorvGameState* GS = World->GetGameState<AZorvGameState>(); GS && bFirstBuild)
    {
        GS->NoteBuilt(1, Cast<AZorvPlayerState>(Owner->GetPlayerState()));
    }
    MulticastPlaced(Collar);
    return Rig;
}

// The shared gate for cranking and the bottom stop. It also makes sure that the winch has a
// headframe, which is why both callers can use W->Headframe without a test of their own.
AZorvHoistWinch* UZorvBuilderComponent::WinchInReach(AZorvHoistWinch* Winch) const
{
    const AZorvCharacter* Owner = OwnerOf(this);
    if (!Owner || !Owner->HasAuthority() || !Winch || Winch->IsActorBeingDestroyed() || !Winch->Headframe.Get() ||
        !(FVector::Dist(Owner->GetActorLocation(), Winch->GetActorLocation()) < CrankReachCm))
    {
        return nullptr;
    }
    return Winch;
}

void UZorvBuilderComponent::ServerCrank_Implementation(AActor* W) { Crank(Cast<AZorvHoistWinch>(W)); }

bool UZorvBuilderComponent::Crank(AZorvHoistWinch* Winch)
{
    AZorvHoistWinch* W = WinchInReach(Winch);
    // A held key sends one crank every 0.2 s; the host takes no more than that.
    if (!W || Now() < NextServerCrankTime)
    {
        return false;
    }
    // Set only when a crank is accepted, so calls that are refused don't delay the next good one.
    NextServerCrankTime = Now() + CrankIntervalSeconds;
    W->Headframe->Crank(OwnerOf(this));
    return true;
}

void UZorvBuilderComponent::ServerWinchStop_Implementation(AActor* W) { WinchStop(Cast<AZorvHoistWinch>(W)); }

bool UZorvBuilderComponent::WinchStop(AZorvHoistWinch* Winch)
{
    AZorvHoistWinch* W = WinchInReach(Winch);
    if (!W)
    {
        return false;
    }
    W->Headframe->SetBottomStop(OwnerOf(this));
    return true;
}
