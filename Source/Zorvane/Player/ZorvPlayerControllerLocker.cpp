// AZorvPlayerController: the player's look on the site: handing the chosen look to the host, the
// staff locker's view (its editor, camera and keys) and the pieces the site earns for the
// player's profile.

#include "Zorvane/Player/ZorvPlayerController.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Net/NetFunction.h"
#include "Engine/Object/Class.h"
#include "Engine/World/HUD.h"
#include "Engine/World/PlayerState.h"
#include "Engine/World/World.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvProfile.h"
#include "Zorvane/Player/ZorvStaffLocker.h"
#include "Zorvane/Player/ZorvWorkerBadge.h"
#include "Zorvane/Items/ZorvWorkerSite.h"
#include "Zorvane/ZorvLog.h"
#include "Zorvane/Data/ZorvHandedClass.h"

#include <algorithm>
#include <cmath>

// A committed look leaves the locker's editor through ServerSetLook, is parsed on the host and set
// on the worker's badge, and CloseLocker dresses the worker from that badge again; uncommitted
// try-ons stay on this machine. OpenLocker takes over the cursor, view, editor callbacks and HUD,
// and CloseLocker gives them back. UpdateLockerCamera turns and zooms a camera whose place stays
// fixed, and itself closes the view when the worker is gone, knocked down or too far off.
// Separately, CheckLockerUnlocks copies the badge number and earned pieces into the local profile.
ZNET_FUNCTION(AZorvPlayerController, ServerSetLook, Server, Reliable, (const FString& LookText), LookText)
ZNET_FUNCTION(AZorvPlayerController, ClientOpenLocker, Client, Reliable, (AActor * Locker), Locker)

void AZorvPlayerController::ServerSetLook_Implementation(const FString& LookText)
{
    IZorvWorkerBadge* Badge = dynamic_cast<IZorvWorkerBadge*>(GetPlayerState());
    if (!Badge)
    {
        return;
    }
    const double Now = GetWorld() ? GetWorld()->GetTimeSeconds() : 0.0;
    // Credit grows with elapsed time up to the burst. From a full 4.0, four changes at one instant
    // pass and a fifth waits; half a second later 0.5 * 2 = 1.0 is back, enough for one more. The
    // inner max keeps a clock that stepped back from taking credit away.
    LookChangesLeft = std::min(LookChangeBurst, LookChangesLeft + std::max(0.0, Now - LookChangesCountedAt) * LookChangesPerSecond);
    // Stamped for refused changes too, or the same elapsed time would be credited twice.
    LookChangesCountedAt = Now;
    if (LookChangesLeft < 1.0)
    {
        // Too soon: this one waits for its turn, in place of any that waited before it.
        PendingLookText = LookText.substr(0, FZorvLook::MaxTextChars);
        return;
    }
    LookChangesLeft -= 1.0;
    // The accepted look supersedes whatever waited; left in place, the older text could replace it
    // later.
    PendingLookText.clear();
    // A peer's text: bounded and read piece by piece; what no row names is dropped.
    const FZorvLook Look = FZorvLook::Parse(LookText);
    Badge->SetWorkerLook(Look);
    UE_LOG(LogZorvane, Log, "%s wears: %s", GetPlayerState()->GetPlayerName().c_str(), Look.DescribePieces().c_str());
}

void AZorvPlayerController::ClientOpenLocker_Implementation(AActor* Locker)
{
    OpenLocker(Locker);
}

void AZorvPlayerController::OpenLocker(AActor* Locker)
{
    AZorvCharacter* Worker = GetPawn<AZorvCharacter>();
    // Opening twice must do nothing: a second pass would store the locker's own HUD class as
    // SiteHUDClass, and the site's HUD would be lost.
    if (!Worker || bLockerOpen || !IsLocalController())
    {
        return;
    }
    // Has to precede the lines below, since it closes every screen and would undo the cursor and
    // input mode set for the locker.
    RestoreGameInput();
    bLockerOpen = true;
    LockerActor = Locker;
    bShowMouseCursor = true;
    SetInputMode(FInputModeGameAndUI());
    Worker->SetThirdPersonView(true);
    if (const IZorvStaffLocker* Staff = dynamic_cast<const IZorvStaffLocker*>(Locker))
    {
        LockerCamLocation = Staff->GetViewPoint();
    }
    else
    {
        LockerCamLocation = Worker->GetActorLocation() + Worker->GetActorForwardVector() * 220.0 + FVector(0, 0, 70);
    }
    // The callbacks are stored in LookEditor and can outlast the pawn, so they hold weak pointers.
    TWeakObjectPtr<AZorvCharacter> Weak(Worker);
    TWeakObjectPtr<AZorvPlayerController> Self(this);
    LookEditor.OnChanged = [Weak](FZorvLookEditor& Editor) {
        // Only this machine sees a try-on; the host hears of committed looks alone.
        AZorvCharacter::ApplyLook(Weak.Get(), Editor.WorkingLook);
    };
    LookEditor.OnCommitted = [Self, Weak](const FZorvLook& Look) {
        if (AZorvPlayerController* PC = Self.Get())
        {
            PC->ServerSetLook(Look.ToString(true));
            // On the host the player's look arrives at once and would hide a piece being tried on.
            AZorvCharacter::ApplyLook(Weak.Get(), PC->LookEditor.WorkingLook);
        }
    };
    LookEditor.Begin(ZorvProfile::LoadLook());
    // A zero frame time makes the zoom jump to the editor's value instead of gliding from where
    // the last visit left it.
    UpdateLockerCamera(0.f);
    // The locker's own HUD draws the file; the site's comes back when the locker closes.
    if (UClass* LockerHud = TZorvHandedClass<FZorvLockerHUDSlot>::Get())
    {
        SiteHUDClass = GetHUD() ? GetHUD()->GetClass() : nullptr;
        ClientSetHUD(LockerHud);
    }
}

void AZorvPlayerController::CloseLocker()
{
    if (!bLockerOpen)
    {
        return;
    }
    // A name still being typed is committed while OnCommitted is set, because that callback is
    // what sends the look to the host.
    if (LookEditor.bTypingName)
    {
        LookEditor.bTypingName = false;
        LookEditor.Commit(FString());
    }
    LookEditor.WorkingLook = LookEditor.SavedLook;
    if (LookEditor.OnChanged)
    {
        LookEditor.OnChanged(LookEditor);
    }
    bLockerOpen = false;
    LookEditor.OnChanged = nullptr;
    LookEditor.OnCommitted = nullptr;
    if (AZorvCharacter* Worker = GetPawn<AZorvCharacter>())
    {
        Worker->SetThirdPersonView(false);
        // What the host confirmed goes back on.
        if (const IZorvWorkerBadge* Badge = dynamic_cast<const IZorvWorkerBadge*>(GetPlayerState()))
        {
            AZorvCharacter::ApplyLook(Worker, Badge->GetWorkerLook());
        }
    }
    const FString& Name = LookEditor.SavedLook.DisplayName;
    if (!Name.empty() && GetPlayerState() && !Str::EqualsIgnoreCase(Name, GetPlayerState()->GetPlayerName()))
    {
        ServerSetCrewName(Name);
    }
    LockerActor = nullptr;
    if (SiteHUDClass)
    {
        ClientSetHUD(SiteHUDClass);
        SiteHUDClass = nullptr;
    }
    RestoreGameInput();
}

float AZorvPlayerController::LockerFieldOfView(float Zoom, float DistanceCm)
{
    // The visible half-extent shrinks from 293.7 cm at zoom 0 to 81.88 cm at zoom 1. At 300 cm
    // that gives about 88.8 and 30.5 degrees.
    const double F = 2.0 * std::atan((293.7 - 211.82 * Zoom) / std::max(DistanceCm, 1.f)) * 180.0 / UE_PI;
    return float(std::clamp(F, 12.0, 115.0));
}

void AZorvPlayerController::UpdateLockerCamera(float DeltaSeconds)
{
    AZorvCharacter* Worker = GetPawn<AZorvCharacter>();
    if (!Worker)
    {
        CloseLocker();
        return;
    }
    const float Diff = LookEditor.HeadZoom - LockerZoom;
    // Closes a share of the gap each frame: 5% at 1/60 s. The cap at 1 stops a long frame from
    // overshooting, and a gap under 0.0001 snaps shut.
    LockerZoom = DeltaSeconds <= 0.f || Diff * Diff < 1e-8f ? LookEditor.HeadZoom : LockerZoom + std::min(3.f * DeltaSeconds, 1.f) * Diff;
    const float Z = LockerZoom;
    const FVector Pawn = Worker->GetActorLocation();
    const double G = Pawn.Z + 10.0 + 58.0 * Z - LockerCamLocation.Z;
    const double Dx = Pawn.X - LockerCamLocation.X;
    const double Dy = Pawn.Y - LockerCamLocation.Y;
    const float O = float(std::max(1.0, FVector(Dx, Dy, G).Size()));
    LockerCamFov = LockerFieldOfView(Z, O);
    const double Flat = std::sqrt(Dx * Dx + Dy * Dy);
    const double Nx = Flat < 1e-4 ? 0.0 : Dx / Flat;
    const double Ny = Flat < 1e-4 ? 0.0 : Dy / Flat;
    // The worker stands off the centre of the picture, beside the editor panel.
    const double W = 0.46 * O * std::tan(LockerCamFov * 0.5 * UE_PI / 180.0);
    // (-Ny, Nx) is the horizontal direction across the line of sight, so the aim slides sideways
    // by W. At 90 degrees and 300 cm, W is 0.46 * 300 = 138 cm.
    LockerCamRotation = FVector(Dx - W * Ny, Dy + W * Nx, G).Rotation();
    if (Worker->Knock.bDown)
    {
        CloseLocker();
        return;
    }
    if (const AActor* Locker = LockerActor.Get(); Locker && FVector::Dist(Pawn, Locker->GetActorLocation()) > 600.0)
    {
        CloseLocker();
    }
}

void AZorvPlayerController::CheckLockerUnlocks()
{
    const IZorvWorkerSite* Site = IZorvWorkerSite::Find(GetWorld());
    const IZorvWorkerBadge* Badge = dynamic_cast<const IZorvWorkerBadge*>(GetPlayerState());
    if (!Site || !Badge)
    {
        return;
    }
    // Zero is not stored, so it cannot overwrite a number already in the profile.
    if (Badge->GetBadgeNumber() != 0)
    {
        ZorvProfile::SetLastBadge(Badge->GetBadgeNumber());
    }
    for (const FString& Key : ZorvLookCatalog::ListUnlockKeys())
    {
        // The order matters: GrantUnlock changes the profile, so it may run only for a key the
        // site has earned.
        if (!ZorvLook::IsKeyEarnedOnSite(Site, Key) || !ZorvProfile::GrantUnlock(Key))
        {
            continue;
        }
        // The grant stands without a worker pawn; only the message is skipped.
        if (AZorvCharacter* Worker = GetPawn<AZorvCharacter>())
        {
            const FString Line = Str::Printf("NEW IN YOUR LOCKER: %s (Employee File, main menu)", ZorvLookCatalog::FindUnlockDisplayName(Key).c_str());
            Worker->Messages.push_back({Worker->GetNow(), FText::FromString(Line)});
        }
    }
}
