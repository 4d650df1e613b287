// AZorvCharacter: the controls. The worker's keys are built in code the first time a
// controller takes the pawn: one mapping context "IMC_Zorv" with an action per control, for
// keyboard and mouse and for a gamepad. The handlers run on the owning client; the tool and
// look keys respect open screens (the screen gate), the movement helpers (sprint, crouch,
// jump), the lamp and the slot keys always work.

#include "Zorvane/Player/ZorvCharacter.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Input/EnhancedInputComponent.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Input/InputMappingContext.h"
#include "Engine/Input/InputModifiers.h"
#include "Engine/World/World.h"
#include "Zorvane/Blasting/ZorvBlasterComponent.h"
#include "Zorvane/Items/ZorvBuilder.h"
#include "Zorvane/ZorvLog.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Player/ZorvWorkerFixtures.h"
#include "Zorvane/Items/ZorvWorkerSite.h"
#include "Zorvane/Settings/ZorvUserSettings.h"

#include <algorithm>


namespace
{
// Degrees of turn per pixel of mouse movement (the user setting scales it).
constexpr float MouseSensitivity = 0.15f;
// A stick held over fully turns the view about 90 degrees a second at 60 frames.
constexpr float StickLookScale = 10.f;

TSharedPtr<UInputModifier> Negate(bool bX, bool bY)
{
    // Flips the sign of the chosen axes. Z is switched off explicitly because the controls here
    // use two axes at most.
    auto M = std::make_shared<UInputModifierNegate>();
    M->bX = bX;
    M->bY = bY;
    M->bZ = false;
    return M;
}

TSharedPtr<UInputModifier> Swizzle()
{
    // Swaps X and Y. A key reports its press on X, so this is what turns W into forward movement.
    auto M = std::make_shared<UInputModifierSwizzleAxis>();
    M->Order = EInputAxisSwizzle::YXZ;
    return M;
}

TSharedPtr<UInputModifier> StickDeadZone()
{
    auto M = std::make_shared<UInputModifierDeadZone>();
    // Stick deflection below 0.2 counts as zero, so a stick that rests slightly off centre neither
    // walks the worker nor turns the view.
    M->LowerThreshold = 0.2f;
    return M;
}

TSharedPtr<UInputModifier> Scale(float S)
{
    auto M = std::make_shared<UInputModifierScalar>();
    M->ScalarX = S;
    M->ScalarY = S;
    return M;
}

TSharedPtr<UInputAction> MakeAction(const char* Name, EInputActionValueType Type)
{
    return std::make_shared<UInputAction>(FString(Name), Type);
}
} // namespace

void AZorvCharacter::BuildInputActions()
{
    // InputContext doubles as the "already built" mark, so a later controller taking the pawn
    // reuses the same actions.
    if (InputContext)
    {
        return;
    }
    using V = EInputActionValueType;
    IA_Move = MakeAction("IA_Move", V::Axis2D);
    IA_Look = MakeAction("IA_Look", V::Axis2D);
    IA_Jump = MakeAction("IA_Jump", V::Boolean);
    IA_Sprint = MakeAction("IA_Sprint", V::Boolean);
    IA_Crouch = MakeAction("IA_Crouch", V::Boolean);
    IA_Primary = MakeAction("IA_Primary", V::Boolean);
    IA_Secondary = MakeAction("IA_Secondary", V::Boolean);
    IA_Interact = MakeAction("IA_Interact", V::Boolean);
    IA_Drop = MakeAction("IA_Drop", V::Boolean);
    IA_Throw = MakeAction("IA_Throw", V::Boolean);
    IA_Lamp = MakeAction("IA_Lamp", V::Boolean);
    IA_Backfill = MakeAction("IA_Backfill", V::Boolean);
    IA_Next = MakeAction("IA_Next", V::Boolean);
    IA_Prev = MakeAction("IA_Prev", V::Boolean);
    // Names run from IA_Slot1 to IA_Slot8 while the array runs from 0 to 7. From here on slots are
    // counted from 0.
    IA_Slots.clear();
    for (int32 Slot = 1; Slot <= 8; ++Slot)
    {
        IA_Slots.push_back(std::make_shared<UInputAction>(Str::Printf("IA_Slot%d", Slot), V::Boolean));
    }

    auto Context = std::make_shared<UInputMappingContext>(FString("IMC_Zorv"));
    // Move: W and S drive Y (forward), A and D drive X (right).
    Context->MapKey(IA_Move, EKeys::W).Modifiers = {Swizzle()};
    // S arrives as (1, 0), the swizzle makes it (0, 1) and the negation (0, -1), which OnMove
    // reads as backwards. A needs the negation alone, and D needs no modifier.
    Context->MapKey(IA_Move, EKeys::S).Modifiers = {Swizzle(), Negate(true, true)};
    Context->MapKey(IA_Move, EKeys::A).Modifiers = {Negate(true, true)};
    Context->MapKey(IA_Move, EKeys::D);
    Context->MapKey(IA_Move, EKeys::Gamepad_Left2D).Modifiers = {StickDeadZone()};
    // Look: the engine's mouse and stick Y are both up-positive, as a positive pitch looks up,
    // so neither is turned over here (the invert setting does that in OnLook).
    Context->MapKey(IA_Look, EKeys::Mouse2D);
    // The dead zone has to run before the scale. With the order turned round, a drift of 0.05
    // would become 0.5 and pass the 0.2 threshold. A full deflection leaves here as 10, which
    // OnLook multiplies by 0.15 to 1.5 degrees per event at a user setting of 1.
    Context->MapKey(IA_Look, EKeys::Gamepad_Right2D).Modifiers = {StickDeadZone(), Scale(StickLookScale)};
    Context->MapKey(IA_Jump, EKeys::SpaceBar);
    Context->MapKey(IA_Jump, EKeys::Gamepad_FaceButton_Bottom);
    Context->MapKey(IA_Sprint, EKeys::LeftShift);
    Context->MapKey(IA_Sprint, EKeys::Gamepad_LeftThumbstick);
    Context->MapKey(IA_Crouch, EKeys::C);
    Context->MapKey(IA_Crouch, EKeys::LeftControl);
    Context->MapKey(IA_Primary, EKeys::LeftMouseButton);
    Context->MapKey(IA_Primary, EKeys::Gamepad_RightTrigger);
    Context->MapKey(IA_Secondary, EKeys::RightMouseButton);
    Context->MapKey(IA_Secondary, EKeys::Gamepad_LeftTrigger);
    Context->MapKey(IA_Interact, EKeys::E);
    Context->MapKey(IA_Interact, EKeys::Gamepad_FaceButton_Left);
    Context->MapKey(IA_Drop, EKeys::G);
    Context->MapKey(IA_Throw, EKeys::Q);
    Context->MapKey(IA_Lamp, EKeys::F);
    Context->MapKey(IA_Backfill, EKeys::R);
    Context->MapKey(IA_Backfill, EKeys::Gamepad_FaceButton_Top);
    Context->MapKey(IA_Next, EKeys::MouseScrollDown);
    Context->MapKey(IA_Next, EKeys::Gamepad_RightShoulder);
    Context->MapKey(IA_Prev, EKeys::MouseScrollUp);
    Context->MapKey(IA_Prev, EKeys::Gamepad_LeftShoulder);
    // One key per entry of IA_Slots, in the same order. Changing the number of slot actions means
    // changing this array and both loops of eight together.
    const FKey* Digits[8] = {&EKeys::One, &EKeys::Two, &EKeys::Three, &EKeys::Four, &EKeys::Five, &EKeys::Six, &EKeys::Seven, &EKeys::Eight};
    for (int32 Slot = 0; Slot < 8; ++Slot)
    {
        Context->MapKey(IA_Slots[size_t(Slot)], *Digits[Slot]);
    }
    // Stored last, so the guard at the top sees a context only once every action and mapping
    // exists.
    InputContext = std::move(Context);
}

void AZorvCharacter::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
    ACharacter::SetupPlayerInputComponent(PlayerInputComponent);
    // The actions must exist before the bindings below refer to them.
    BuildInputActions();
    // With any other kind of input component the error is logged and no control is bound, though
    // the actions have been built.
    UEnhancedInputComponent* Input = Cast<UEnhancedInputComponent>(PlayerInputComponent);
    if (!Input)
    {
        UE_LOG(LogZorvane, Error, "ZorvCharacter needs an EnhancedInputComponent.");
        return;
    }
    using E = ETriggerEvent;
    Input->BindAction(IA_Move, E::Triggered, this, &AZorvCharacter::OnMove);
    Input->BindAction(IA_Look, E::Triggered, this, &AZorvCharacter::OnLook);
    Input->BindAction(IA_Jump, E::Started, this, &AZorvCharacter::OnJumpStarted);
    // Jump, sprint, primary and throw bind both press and release, because each of them starts
    // something that the release has to end.
    Input->BindAction(IA_Jump, E::Completed, this, &AZorvCharacter::OnJumpCompleted);
    Input->BindAction(IA_Sprint, E::Started, this, &AZorvCharacter::OnSprintStarted);
    Input->BindAction(IA_Sprint, E::Completed, this, &AZorvCharacter::OnSprintCompleted);
    Input->BindAction(IA_Crouch, E::Started, this, &AZorvCharacter::OnCrouchToggle);
    Input->BindAction(IA_Primary, E::Started, this, &AZorvCharacter::OnPrimaryStarted);
    Input->BindAction(IA_Primary, E::Completed, this, &AZorvCharacter::OnPrimaryCompleted);
    Input->BindAction(IA_Secondary, E::Started, this, &AZorvCharacter::OnSecondary);
    {
        // The lambda holds a weak pointer, so a binding that outlives the worker does nothing
        // instead of calling into a destroyed actor.
        TWeakObjectPtr<AZorvCharacter> Weak(this);
        Input->BindAction(IA_Interact, E::Started, [Weak](const FInputActionValue&) {
            if (AZorvCharacter* Self = Weak.Get())
            {
                Self->HandleInteract();
            }
        });
    }
    Input->BindAction(IA_Drop, E::Started, this, &AZorvCharacter::OnDrop);
    Input->BindAction(IA_Backfill, E::Started, this, &AZorvCharacter::OnBackfill);
    Input->BindAction(IA_Throw, E::Started, this, &AZorvCharacter::OnThrowPressed);
    Input->BindAction(IA_Throw, E::Completed, this, &AZorvCharacter::OnThrowReleased);
    Input->BindAction(IA_Lamp, E::Started, this, &AZorvCharacter::ToggleLamp);
    Input->BindAction(IA_Next, E::Started, this, &AZorvCharacter::OnNextSlot);
    Input->BindAction(IA_Prev, E::Started, this, &AZorvCharacter::OnPrevSlot);
    for (int32 Slot = 0; Slot < int32(IA_Slots.size()); ++Slot)
    {
        TWeakObjectPtr<AZorvCharacter> Weak(this);
        // Slot is captured by value. Each key keeps its own index after the loop variable has
        // moved on.
        Input->BindAction(IA_Slots[size_t(Slot)], E::Started, [Weak, Slot](const FInputActionValue&) {
            if (AZorvCharacter* Self = Weak.Get())
            {
                Self->OnSlotKey(Slot);
            }
        });
    }
}

// --- The screen gate ---

bool AZorvCharacter::IsInputBlocked() const
{
    // Without one of our own player controllers there are no screens to respect, so nothing is
    // blocked.
    const AZorvPlayerController* PC = GetController<AZorvPlayerController>();
    if (!PC)
    {
        return false;
    }
    // The site may be absent, so the shift report is asked about only when one is found. A click
    // still held on the UI blocks too, which keeps that same press from reaching the tool in hand.
    const IZorvWorkerSite* Site = IZorvWorkerSite::Find(GetWorld());
    // The journal and the crew board leave the worker in control.
    return PC->OpenTerminalActor.Get() || PC->bHandbookOpen || PC->bPauseMenuOpen || PC->BotPanelBot.Get() || PC->bLockerOpen ||
           (Site && Site->IsShiftReportShowing()) || PC->IsUIClickHeld();
}

float AZorvCharacter::ThrowChargeFor(double HeldSeconds)
{
    // The first 0.2 seconds count as a tap and the next full second builds the charge: 0.1 s gives
    // 0, 0.7 s gives 0.5, and 1.2 s or longer gives 1. The result stays in the range that
    // ServerThrow_Validate accepts.
    return HeldSeconds < 0.2 ? 0.f : float(std::clamp(HeldSeconds - 0.2, 0.0, 1.0));
}

float AZorvCharacter::GetThrowCharge() const
{
    // Uses the same formula as OnThrowReleased, so the charge read during the wind-up matches what
    // a release at that moment would send.
    return bWindingUp ? ThrowChargeFor(GetNow() - WindUpStartedAt) : 0.f;
}

// --- Handlers (owning client) ---

void AZorvCharacter::OnMove(const FInputActionValue& Value)
{
    // A downed worker's body is not his to steer.
    if (IsInputBlocked() || bRagdolled)
    {
        return;
    }
    const FInputAxis2D Axis = Value.GetAxis2D();
    // Pitch is left out, so looking at the floor or the sky does not tilt or shorten the walking
    // direction.
    const FRotator YawOnly(0.0, GetControlRotation().Yaw, 0.0);
    AddMovementInput(YawOnly.Vector(), Axis.Y);
    AddMovementInput(YawOnly.GetRightVector(), Axis.X);
}

void AZorvCharacter::OnLook(const FInputActionValue& Value)
{
    if (IsInputBlocked())
    {
        return;
    }
    const FInputAxis2D Axis = Value.GetAxis2D();
    const FZorvUserSettings& Settings = FZorvUserSettings::Get();
    const float Sensitivity = MouseSensitivity * Settings.MouseSensitivity;
    AddControllerYawInput(Axis.X * Sensitivity);
    AddControllerPitchInput(Axis.Y * Sensitivity * (Settings.InvertY ? -1.f : 1.f));
    // The view stops short of straight up and straight down.
    if (AController* C = GetController())
    {
        FRotator R = C->GetControlRotation();
        // A control pitch can read 350 where -10 is meant. Without normalising, the clamp would
        // throw such a view to its upper limit. The upper bound is ViewPitchMax but at least -89,
        // since std::clamp needs a low bound no greater than the high one.
        R.Pitch = std::clamp(FRotator::NormalizeAxis(R.Pitch), -89.0, std::max(double(ViewPitchMax), -89.0));
        C->SetControlRotation(R);
    }
}

void AZorvCharacter::OnJumpStarted()
{
    if (!bRagdolled)
    {
        Jump();
    }
}

void AZorvCharacter::OnJumpCompleted()
{
    // Runs without any check, so a worker who goes down while the key is held does not keep the
    // jump pressed.
    StopJumping();
}

void AZorvCharacter::OnSprintStarted()
{
    // The flag and the walk speed change on this machine at once, and the host is told separately,
    // so the player does not wait for an answer.
    bSprinting = true;
    ServerSetSprint(true);
    UpdateWalkSpeed();
}

void AZorvCharacter::OnSprintCompleted()
{
    bSprinting = false;
    ServerSetSprint(false);
    UpdateWalkSpeed();
}

void AZorvCharacter::OnCrouchToggle()
{
    // Bound to the press alone: one press crouches, the next stands up, and letting go of the key
    // does nothing.
    if (bIsCrouched)
    {
        UnCrouch();
    }
    else
    {
        Crouch();
    }
}

void AZorvCharacter::OnPrimaryStarted()
{
    if (IsInputBlocked())
    {
        return;
    }
    const TArray<IZorvPushable*> Barrows = ZorvWorkerFixtures::All<IZorvPushable>(GetWorld());
    // While this worker pushes a barrow, a press is sent once and bPrimaryHeld stays false, so
    // holding the button does not start the repeated tool use.
    if (std::any_of(Barrows.begin(), Barrows.end(), [this](const IZorvPushable* Barrow) { return Barrow->IsPushedBy(this); }))
    {
        ServerPrimary(Camera->GetComponentLocation(), GetControlRotation().Vector());
        return;
    }
    // The Tick sends the use, and pours a bucket on this machine at once, while it is held.
    bPrimaryHeld = true;
    bPrimaryNewPress = true;
}

void AZorvCharacter::OnPrimaryCompleted()
{
    // Not gated by open screens. If a screen opens while the button is down, the release must
    // still end the use, or the tool would run on.
    bPrimaryHeld = false;
    bCompactLockedHeight = false;
}

void AZorvCharacter::OnSecondary()
{
    if (IsInputBlocked())
    {
        return;
    }
    // The build tool takes the button first, and then nothing is sent from here.
    if (GetBuilder() && GetBuilder()->IsHoldingBuildTool())
    {
        GetBuilder()->OnSecondary();
        return;
    }
    const FZorvItemInstance& Item = Inventory->GetActiveItem();
    const UZorvToolDef* Tool = Item.Tool.Get();
    // A container counts as a loaded bucket when it has no placeable class and something in it.
    const bool bLoadedBucket = Tool && Tool->ToolClass == EZorvToolClass::Container && Tool->PlaceableClass.IsNull() && Item.Amount > 0.f;
    // A lit charge comes before the bucket: no pour is played, and the request still goes to the
    // host.
    if (bLoadedBucket && !Blaster->HasLitCharge())
    {
        // A press during a running pour is dropped whole, request included. OnBackfill differs:
        // there only the second effect is left out.
        if (IsPouring())
        {
            return;
        }
        FHitResult Hit;
        FVector Where;
        if (!PredictPourTarget(Camera->GetComponentLocation(), GetControlRotation().Vector(), Where))
        {
            // The fallbacks go from best to worst: the predicted pour target, then whatever the
            // view hits within 300, then a point 150 ahead in the air.
            Where = TraceView(300.f, Hit) ? Hit.ImpactPoint : Camera->GetComponentLocation() + GetControlRotation().Vector() * 150.0;
        }
        // Played here before the host has answered, so the pour shows at once. This call is for
        // looks; the request below is what asks for the change.
        PlayPour(Where, ClodCount(Item.Amount), ClodColorOf(Item.Resource.Get()));
    }
    ServerSecondary(Camera->GetComponentLocation(), GetControlRotation().Vector());
}

void AZorvCharacter::OnDrop()
{
    if (!IsInputBlocked())
    {
        ServerDrop(false);
    }
}

void AZorvCharacter::OnBackfill()
{
    // The screen gate is tested first, so an open screen also stops a build piece from turning.
    // When OnRotate returns true it has used the key, and no backfill follows.
    if (IsInputBlocked() || (GetBuilder() && GetBuilder()->OnRotate()))
    {
        return;
    }
    const FZorvItemInstance& Item = Inventory->GetActiveItem();
    const UZorvToolDef* Tool = Item.Tool.Get();
    if (Tool && Tool->ToolClass == EZorvToolClass::Container && Tool->PlaceableClass.IsNull() && Item.Amount > 0.f && !IsPouring())
    {
        FHitResult Hit;
        const FVector Where = TraceView(300.f, Hit) ? Hit.ImpactPoint : Camera->GetComponentLocation() + GetControlRotation().Vector() * 150.0;
        // The clods take a fixed colour here, while OnSecondary asks ClodColorOf for the colour of
        // the bucket's contents.
        PlayPour(Where, ClodCount(Item.Amount), FLinearColor(0.25f, 0.15f, 0.075f, 1.f));
    }
    ServerBackfill(Camera->GetComponentLocation(), GetControlRotation().Vector());
    SwingPhase = 1.f;
}

void AZorvCharacter::OnThrowPressed()
{
    // An empty hand may still wind up if the blaster has a lit charge, because ThrowHeldItem
    // offers the throw to the blaster first.
    if (IsInputBlocked() || bRagdolled || (Inventory->GetActiveItem().IsEmpty() && !Blaster->HasLitCharge()))
    {
        return;
    }
    bWindingUp = true;
    WindUpStartedAt = GetNow();
}

void AZorvCharacter::OnThrowReleased()
{
    // A release whose press was refused has no start time worth reading, so it is ignored.
    if (!bWindingUp)
    {
        return;
    }
    const float Charge = ThrowChargeFor(GetNow() - WindUpStartedAt);
    // Cleared before the checks below. A worker who goes down or has a screen open at the release
    // loses the throw, and no wind-up is left running.
    bWindingUp = false;
    if (!bRagdolled && !IsInputBlocked())
    {
        ServerThrow(Charge);
    }
}

void AZorvCharacter::ToggleLamp()
{
    // Sends the wanted state rather than "toggle", so a request handled twice gives the same
    // result. The local flag is not changed here.
    ServerSetLamp(!bLampOn);
}

void AZorvCharacter::OnNextSlot()
{
    if (GetBuilder() && GetBuilder()->CyclePiece(+1))
    {
        return;
    }
    // At least 1, because the modulo below would otherwise divide by zero on an empty hotbar.
    const int32 Num = std::max(1, Inventory->NumSlots);
    // The last slot wraps to the first: with 4 slots, 3 goes to 0.
    ServerSetSlot((Inventory->ActiveSlot + 1) % Num);
}

void AZorvCharacter::OnPrevSlot()
{
    if (GetBuilder() && GetBuilder()->CyclePiece(-1))
    {
        return;
    }
    const int32 Num = std::max(1, Inventory->NumSlots);
    // Num is added before subtracting so the value cannot go negative: with 4 slots, slot 0 gives
    // (0 + 4 - 1) % 4 = 3.
    ServerSetSlot((Inventory->ActiveSlot + Num - 1) % Num);
}

void AZorvCharacter::OnSlotKey(int32 Index)
{
    // All eight keys are bound whatever the hotbar's size. With 4 slots, key 6 arrives as index 5
    // and is ignored.
    if (Index < Inventory->NumSlots)
    {
        ServerSetSlot(Index);
    }
}
