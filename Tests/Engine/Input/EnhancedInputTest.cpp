/*
 * Drives the input system without a window or real devices. Key and axis events go into a device
 * state, a tick takes them through mapping contexts, modifiers and triggers, and the tests read
 * back action values, states or events. Events must be fed before the tick that should see them,
 * and some last for one tick only. The tables of move keys and triggers build a new system and
 * device for each row, so no held key or hold time carries over. The later tests call modifiers,
 * key lookup and the device state directly.
 */
#include "Engine/Input/EnhancedInputSystem.h"

#include <gtest/gtest.h>

namespace
{
using VT = EInputActionValueType;

template <typename T, typename... A> TSharedPtr<T> Make(A&&... Args)
{
    return std::make_shared<T>(std::forward<A>(Args)...);
}

// X and Y are flipped by the modifier's defaults; Z is flipped only on request. So (1, -2, 3)
// becomes (-1, 2, 3), or (-1, 2, -3) with bZ set.
TSharedPtr<UInputModifierNegate> Negate(bool bZ = false)
{
    auto M = Make<UInputModifierNegate>();
    M->bZ = bZ;
    return M;
}

// The walking map the worker uses: WASD through swizzle and negate, plus the left stick.
struct FMoveMap
{
    TSharedPtr<UInputAction> Move = Make<UInputAction>("IA_Move", VT::Axis2D);
    TSharedPtr<UInputAction> Look = Make<UInputAction>("IA_Look", VT::Axis2D);
    TSharedPtr<UInputMappingContext> Context = Make<UInputMappingContext>("IMC_Zorv");

    FMoveMap()
    {
        // A pressed key comes in as X = 1. The default swizzle swaps X and Y, so W gives (0, 1).
        Context->MapKey(Move, EKeys::W).Modifiers = {Make<UInputModifierSwizzleAxis>()};
        // Modifiers run in list order: S starts as (1, 0), is swizzled to (0, 1) and then negated
        // to (0, -1).
        Context->MapKey(Move, EKeys::S).Modifiers = {Make<UInputModifierSwizzleAxis>(), Negate()};
        Context->MapKey(Move, EKeys::A).Modifiers = {Negate()};
        Context->MapKey(Move, EKeys::D);
        auto Dead = Make<UInputModifierDeadZone>();
        Context->MapKey(Move, EKeys::Gamepad_Left2D).Modifiers = {Dead};
        // Leaves X and Z alone, so only the vertical part of the mouse movement changes sign.
        auto NegateY = Make<UInputModifierNegate>();
        NegateY->bX = false;
        NegateY->bZ = false;
        Context->MapKey(Look, EKeys::Mouse2D).Modifiers = {NegateY};
    }
};

// Collects the events of the watched actions as "Name:Event" text. The handlers keep a pointer to
// the log, so it must neither move nor die while the system can still tick.
struct FEventLog
{
    TArray<FString> Lines;
    void Watch(FEnhancedInputSystem& Input, const TSharedPtr<UInputAction>& Action)
    {
        for (ETriggerEvent E : {ETriggerEvent::Started, ETriggerEvent::Ongoing, ETriggerEvent::Triggered, ETriggerEvent::Completed,
                                ETriggerEvent::Canceled})
        {
            // Name is copied into the handler, so writing a line does not need the action itself.
            Input.BindAction(Action, E, [this, E, Name = Action->Name](const FInputActionValue&) {
                Lines.push_back(Name + ":" + ToString(E));
            });
        }
    }
    // Joins the lines in the order the handlers ran and empties the log, so each tick is compared
    // on its own. A tick without events gives an empty string.
    FString TakeTick()
    {
        FString Joined;
        for (const FString& L : Lines)
        {
            Joined += (Joined.empty() ? "" : " ") + L;
        }
        Lines.clear();
        return Joined;
    }
};
} // namespace

TEST(EnhancedInput, MoveMapCombinesKeysThroughModifiers)
{
    struct FCase
    {
        TArray<FKey> Keys;
        float X, Y;
    };
    // Values of several keys on one action are added up: A and D give -1 + 1 = 0. The sum is not
    // normalised, so W and D give (1, 1) and not a vector of length 1.
    const FCase Cases[] = {
        {{EKeys::W}, 0, 1},  {{EKeys::S}, 0, -1}, {{EKeys::A}, -1, 0},
        {{EKeys::D}, 1, 0},  {{EKeys::W, EKeys::D}, 1, 1}, {{EKeys::A, EKeys::D}, 0, 0},
        {{}, 0, 0},
    };
    for (const FCase& C : Cases)
    {
        FMoveMap Map;
        FEnhancedInputSystem Input;
        FInputDeviceState Device;
        Input.AddMappingContext(Map.Context, 10);
        for (const FKey& K : C.Keys)
        {
            Device.InputKey(K, true);
        }
        Input.Tick(Device, 1.0f / 60);
        const FInputAxis2D V = Input.GetActionValue(Map.Move).GetAxis2D();
        EXPECT_FLOAT_EQ(V.X, C.X) << C.Keys.size();
        EXPECT_FLOAT_EQ(V.Y, C.Y) << C.Keys.size();
    }
}

TEST(EnhancedInput, StickDeadZoneAndMouseLook)
{
    FMoveMap Map;
    FEnhancedInputSystem Input;
    FInputDeviceState Device;
    Input.AddMappingContext(Map.Context, 10);
    Device.InputAxis(EKeys::Gamepad_LeftX, 0.1f); // inside the 0.2 dead zone
    Input.Tick(Device, 0.016f);
    EXPECT_EQ(Input.GetActionState(Map.Move), ETriggerState::None);
    // X goes back to 0 so that only Y counts in the next reading.
    Device.InputAxis(EKeys::Gamepad_LeftX, 0.0f);
    Device.InputAxis(EKeys::Gamepad_LeftY, 0.6f); // half way from the dead zone to full
    // The range above the dead zone is stretched to start at 0: (0.6 - 0.2) / (1 - 0.2) = 0.5.
    Input.Tick(Device, 0.016f);
    EXPECT_NEAR(Input.GetActionValue(Map.Move).GetAxis2D().Y, 0.5f, 1e-5f);

    // Moving the mouse right and down on screen: X right, Y (up positive) negated to positive.
    Device.InputMouseDelta(4, 3);
    // Deltas that arrive before the same tick add up: X is 4 + 1 = 5 and Y is 3 + 0 = 3.
    Device.InputMouseDelta(1, 0);
    Input.Tick(Device, 0.016f);
    EXPECT_FLOAT_EQ(Input.GetActionValue(Map.Look).GetAxis2D().X, 5);
    EXPECT_FLOAT_EQ(Input.GetActionValue(Map.Look).GetAxis2D().Y, 3);
    Input.Tick(Device, 0.016f);
    EXPECT_EQ(Input.GetActionState(Map.Look), ETriggerState::None) << "movement lasts one tick";
}

TEST(EnhancedInput, HigherPriorityContextHidesItsKeysFromLowerOnes)
{
    auto Walk = Make<UInputAction>("IA_Jump", VT::Boolean);
    auto Horn = Make<UInputAction>("IA_Horn", VT::Boolean);
    auto Lamp = Make<UInputAction>("IA_Lamp", VT::Boolean);
    auto Worker = Make<UInputMappingContext>("IMC_Zorv");
    Worker->MapKey(Walk, EKeys::SpaceBar);
    Worker->MapKey(Lamp, EKeys::F);
    auto Vehicle = Make<UInputMappingContext>("IMC_Vehicle");
    Vehicle->MapKey(Horn, EKeys::SpaceBar);

    FEnhancedInputSystem Input;
    FInputDeviceState Device;
    Input.AddMappingContext(Worker, 10);
    // Both contexts map Space. The higher number wins, and its action consumes the key before the
    // worker's mapping is looked at.
    Input.AddMappingContext(Vehicle, 20);
    Device.InputKey(EKeys::SpaceBar, true);
    Device.InputKey(EKeys::F, true);
    Input.Tick(Device, 0.016f);
    EXPECT_EQ(Input.GetActionState(Horn), ETriggerState::Triggered);
    EXPECT_EQ(Input.GetActionState(Walk), ETriggerState::None);
    EXPECT_EQ(Input.GetActionState(Lamp), ETriggerState::Triggered) << "keys the vehicle does not map still work";

    Input.RemoveMappingContext(Vehicle);
    // Space is still held from before, so the worker's action takes it over on this tick without a
    // new press.
    Input.Tick(Device, 0.016f);
    EXPECT_EQ(Input.GetActionState(Horn), ETriggerState::None);
    EXPECT_EQ(Input.GetActionState(Walk), ETriggerState::Triggered);

    // Re-adding with a lower priority lets the worker's mapping win; a non-consuming action
    // lets the key through.
    Input.AddMappingContext(Vehicle, 5);
    Input.Tick(Device, 0.016f);
    EXPECT_EQ(Input.GetActionState(Walk), ETriggerState::Triggered);
    EXPECT_EQ(Input.GetActionState(Horn), ETriggerState::None);
    // The flag is changed on the shared action without adding the context again, and the next tick
    // already goes by it.
    Walk->bConsumeInput = false;
    Input.Tick(Device, 0.016f);
    EXPECT_EQ(Input.GetActionState(Horn), ETriggerState::Triggered);
}

TEST(EnhancedInput, TriggerEventsFollowTheKeyOverTicks)
{
    struct FCase
    {
        const char* Name;
        // A factory instead of a trigger, called when the row runs. Null leaves the mapping
        // without triggers, which then fires on every tick the key is down.
        TFunction<TSharedPtr<UInputTrigger>()> MakeTrigger;
        TArray<bool> Held;         // key state per tick (0.1 s each)
        TArray<const char*> Want;  // events per tick
    };
    // Returns a factory for a hold of 0.25 s. bOneShot is captured by value because the inner
    // lambda outlives this call.
    auto Hold = [](bool bOneShot) {
        return [bOneShot]() -> TSharedPtr<UInputTrigger> {
            auto T = Make<UInputTriggerHold>();
            T->HoldTimeThreshold = 0.25f;
            T->bIsOneShot = bOneShot;
            return T;
        };
    };
    // With ticks of 0.1 s a hold has 0.1 and 0.2 s on the first two ticks and passes 0.25 s on the
    // third, at 0.3 s. A one-shot hold then completes although the key stays down. Letting go
    // early gives Canceled, since the action had started but never triggered; Completed follows
    // only after Triggered.
    const FCase Cases[] = {
        {"Down", nullptr, {true, true, false, false}, {"A:Started A:Triggered", "A:Triggered", "A:Completed", ""}},
        {"Pressed", [] { return TSharedPtr<UInputTrigger>(Make<UInputTriggerPressed>()); }, {true, true, false, true},
         {"A:Started A:Triggered", "A:Completed", "", "A:Started A:Triggered"}},
        {"Released", [] { return TSharedPtr<UInputTrigger>(Make<UInputTriggerReleased>()); }, {true, true, false, false},
         {"A:Started A:Ongoing", "A:Ongoing", "A:Triggered", "A:Completed"}},
        {"Hold", Hold(false), {true, true, true, true, false},
         {"A:Started A:Ongoing", "A:Ongoing", "A:Triggered", "A:Triggered", "A:Completed"}},
        {"HoldOneShot", Hold(true), {true, true, true, true, false},
         {"A:Started A:Ongoing", "A:Ongoing", "A:Triggered", "A:Completed", ""}},
        {"HoldLetGoEarly", Hold(false), {true, false, false}, {"A:Started A:Ongoing", "A:Canceled", ""}},
    };
    for (const FCase& C : Cases)
    {
        auto Action = Make<UInputAction>("A", VT::Boolean);
        auto Context = Make<UInputMappingContext>("IMC");
        FEnhancedActionKeyMapping& M = Context->MapKey(Action, EKeys::E);
        if (C.MakeTrigger)
        {
            M.Triggers = {C.MakeTrigger()};
        }
        FEnhancedInputSystem Input;
        FInputDeviceState Device;
        FEventLog Log;
        Log.Watch(Input, Action);
        Input.AddMappingContext(Context, 0);
        for (size_t Tick = 0; Tick < C.Held.size(); ++Tick)
        {
            // The state is sent again on every tick. Sending true for a key that is already down
            // does not count as another press, as the Pressed row shows.
            Device.InputKey(EKeys::E, C.Held[Tick]);
            Input.Tick(Device, 0.1f);
            EXPECT_EQ(Log.TakeTick(), C.Want[Tick]) << C.Name << " tick " << Tick;
        }
    }
}

// Input that begins and ends between two ticks must not get lost, nor be counted again on the tick
// after.
TEST(EnhancedInput, TapInsideOneTickAndWheelStepsFireOnce)
{
    auto Jump = Make<UInputAction>("IA_Jump", VT::Boolean);
    auto Next = Make<UInputAction>("IA_Next", VT::Boolean);
    auto Context = Make<UInputMappingContext>("IMC");
    Context->MapKey(Jump, EKeys::SpaceBar);
    Context->MapKey(Next, EKeys::MouseScrollDown);
    FEnhancedInputSystem Input;
    FInputDeviceState Device;
    Input.AddMappingContext(Context, 0);
    int32 Jumps = 0, Steps = 0;
    Input.BindAction(Jump, ETriggerEvent::Started, [&](const FInputActionValue&) { ++Jumps; });
    const uint32 StepBinding = Input.BindAction(Next, ETriggerEvent::Started, [&](const FInputActionValue&) { ++Steps; });
    Device.InputKey(EKeys::SpaceBar, true);
    // The key is up again before the system ticks, yet the tick still has to see the press.
    Device.InputKey(EKeys::SpaceBar, false);
    // A wheel step acts as a short press of a button key; the negative sign selects
    // MouseScrollDown.
    Device.InputMouseWheel(-1);
    Input.Tick(Device, 0.016f);
    Input.Tick(Device, 0.016f);
    EXPECT_EQ(Jumps, 1);
    EXPECT_EQ(Steps, 1);
    Device.InputMouseWheel(-1);
    Input.Tick(Device, 0.016f);
    EXPECT_EQ(Steps, 2);
    Input.RemoveBinding(StepBinding);
    // A tick without a wheel step lets the action end, so the step after it is a new start that
    // the removed handler would have counted.
    Input.Tick(Device, 0.016f);
    Device.InputMouseWheel(-1);
    Input.Tick(Device, 0.016f);
    EXPECT_EQ(Steps, 2);
}

TEST(EnhancedInput, ActionLevelTriggersAndDestroyedActions)
{
    auto Throw = Make<UInputAction>("IA_Throw", VT::Boolean);
    auto Hold = Make<UInputTriggerHold>();
    Hold->HoldTimeThreshold = 0.2f;
    // The trigger sits on the action and not on a key mapping, so it judges the action whichever
    // key drives it.
    Throw->Triggers = {Hold};
    auto Context = Make<UInputMappingContext>("IMC");
    Context->MapKey(Throw, EKeys::Q);
    FEnhancedInputSystem Input;
    FInputDeviceState Device;
    Input.AddMappingContext(Context, 0);
    Device.InputKey(EKeys::Q, true);
    Input.Tick(Device, 0.1f);
    EXPECT_EQ(Input.GetActionState(Throw), ETriggerState::Ongoing);
    Input.Tick(Device, 0.1f);
    // The second tick lands right on the 0.2 s threshold, where rounding could decide, so the
    // state is checked only after the third, at 0.3 s.
    Input.Tick(Device, 0.1f);
    EXPECT_EQ(Input.GetActionState(Throw), ETriggerState::Triggered);
    EXPECT_NEAR(Input.GetActionElapsedSeconds(Throw), 0.3f, 1e-5f);

    // Q is still down here; taking the mapping away is enough to bring the action back to None on
    // the next tick.
    Context->UnmapAll();
    Input.Tick(Device, 0.1f);
    EXPECT_EQ(Input.GetActionState(Throw), ETriggerState::None);
    Throw.reset();
    Input.Tick(Device, 0.1f); // a forgotten action is no trouble
}

TEST(InputModifiers, TableOfValues)
{
    struct FCase
    {
        TSharedPtr<UInputModifier> Modifier;
        FInputActionValue In;
        float X, Y, Z;
    };
    auto Swizzle = [](EInputAxisSwizzle Order) {
        auto M = Make<UInputModifierSwizzleAxis>();
        M->Order = Order;
        return M;
    };
    auto Dead = [](EDeadZoneType Type) {
        auto M = Make<UInputModifierDeadZone>();
        M->Type = Type;
        M->LowerThreshold = 0.2f;
        M->UpperThreshold = 0.8f;
        return M;
    };
    auto Scalar = Make<UInputModifierScalar>();
    Scalar->ScalarX = 2;
    Scalar->ScalarY = -0.5f;
    // A swizzle's name lists the source axis of each output: YZX turns (1, 2, 3) into (2, 3, 1).
    // The axial dead zone treats each axis alone and keeps its sign: -0.5 gives -(0.5 - 0.2) /
    // (0.8 - 0.2) = -0.5, and 0.9 is clamped to 1. The radial one goes by the length, so (0.1,
    // 0.1), about 0.14 long, falls to zero.
    const FCase Cases[] = {
        {Negate(false), {VT::Axis3D, 1, -2, 3}, -1, 2, 3},
        {Negate(true), {VT::Axis3D, 1, -2, 3}, -1, 2, -3},
        {Swizzle(EInputAxisSwizzle::YXZ), {VT::Axis3D, 1, 2, 3}, 2, 1, 3},
        {Swizzle(EInputAxisSwizzle::ZYX), {VT::Axis3D, 1, 2, 3}, 3, 2, 1},
        {Swizzle(EInputAxisSwizzle::XZY), {VT::Axis3D, 1, 2, 3}, 1, 3, 2},
        {Swizzle(EInputAxisSwizzle::YZX), {VT::Axis3D, 1, 2, 3}, 2, 3, 1},
        {Swizzle(EInputAxisSwizzle::ZXY), {VT::Axis3D, 1, 2, 3}, 3, 1, 2},
        {Dead(EDeadZoneType::Axial), {VT::Axis2D, 0.1f, -0.5f}, 0, -0.5f, 0},
        {Dead(EDeadZoneType::Axial), {VT::Axis2D, 0.9f, 0.8f}, 1, 1, 0},
        {Dead(EDeadZoneType::Radial), {VT::Axis2D, 0.3f, 0.4f}, 0.3f, 0.4f, 0}, // length 0.5 -> 0.5
        {Dead(EDeadZoneType::Radial), {VT::Axis2D, 0.1f, 0.1f}, 0, 0, 0},
        {Scalar, {VT::Axis2D, 3, 4}, 6, -2, 0},
    };
    for (size_t I = 0; I < std::size(Cases); ++I)
    {
        const FInputActionValue Out = Cases[I].Modifier->ModifyRaw(Cases[I].In, 0.016f);
        // The row index is printed on failure, as the rows have no names.
        EXPECT_NEAR(Out.X, Cases[I].X, 1e-5f) << I;
        EXPECT_NEAR(Out.Y, Cases[I].Y, 1e-5f) << I;
        EXPECT_NEAR(Out.Z, Cases[I].Z, 1e-5f) << I;
    }
}

TEST(InputKey, NamesLookupAndDisplayNames)
{
    struct FCase
    {
        const char* Name;
        const char* Display;
        EKeyValueKind Kind;
    };
    // Lookup ignores case, so "leftmousebutton" and "e" are found, while the display name keeps
    // its own spelling.
    const FCase Cases[] = {
        {"SpaceBar", "Space Bar", EKeyValueKind::Button},
        {"leftmousebutton", "Left Mouse Button", EKeyValueKind::Button},
        {"MouseScrollUp", "Mouse Wheel Up", EKeyValueKind::Button},
        {"Mouse2D", "Mouse XY 2D-Axis", EKeyValueKind::Axis2D},
        {"Gamepad_LeftX", "Gamepad Left Thumbstick X-Axis", EKeyValueKind::Axis1D},
        {"e", "E", EKeyValueKind::Button},
        {"Three", "3", EKeyValueKind::Button},
        {"F11", "F11", EKeyValueKind::Button},
        // Addresses and seeds are typed with these.
        {"Period", ".", EKeyValueKind::Button},
        {"Semicolon", ";", EKeyValueKind::Button},
        {"Hyphen", "-", EKeyValueKind::Button},
        {"Decimal", "Num .", EKeyValueKind::Button},
        {"NumPadSeven", "Num 7", EKeyValueKind::Button},
        {"Gamepad_LeftStick_Up", "Gamepad Left Thumbstick Up", EKeyValueKind::Button},
    };
    for (const FCase& C : Cases)
    {
        const FKey Key = EKeys::FindKey(C.Name);
        // Stops at the first unknown name, because the checks below mean nothing for an invalid
        // key.
        ASSERT_TRUE(Key.IsValid()) << C.Name;
        EXPECT_EQ(Key.GetDisplayName(), C.Display);
        EXPECT_EQ(Key.GetValueKind(), C.Kind);
    }
    // Unknown names give an invalid key, which callers have to test for; the function keys found
    // do not reach F13.
    EXPECT_FALSE(EKeys::FindKey("F13").IsValid());
    EXPECT_FALSE(EKeys::FindKey("NotAKey").IsValid());
    EXPECT_EQ(EKeys::FindKey("spacebar"), EKeys::SpaceBar);
    EXPECT_TRUE(EKeys::RightMouseButton.IsMouseButton());
    EXPECT_FALSE(EKeys::Mouse2D.IsMouseButton());
    EXPECT_TRUE(EKeys::Gamepad_FaceButton_Bottom.IsGamepadKey());
}

TEST(InputDeviceState, TriggersPressTheirButtonsAndFocusLossReleasesAll)
{
    FInputDeviceState Device;
    // One axis event does two things: it stores the analog value and, when pulled far enough,
    // presses the matching button key. 0.7 presses it and 0.2 lets it go.
    Device.InputAxis(EKeys::Gamepad_RightTriggerAxis, 0.7f);
    EXPECT_TRUE(Device.IsKeyDown(EKeys::Gamepad_RightTrigger));
    EXPECT_FLOAT_EQ(Device.GetKeyValue(EKeys::Gamepad_RightTriggerAxis).GetAxis1D(), 0.7f);
    Device.InputAxis(EKeys::Gamepad_RightTriggerAxis, 0.2f);
    EXPECT_FALSE(Device.IsKeyDown(EKeys::Gamepad_RightTrigger));
    Device.InputKey(EKeys::W, true);
    Device.InputKey(FKey(), true); // unknown keys are ignored
    Device.ReleaseAll();
    EXPECT_FALSE(Device.IsKeyDown(EKeys::W));
    float X, Y;
    // No position has been set yet, so the call returns false and X and Y must not be read.
    EXPECT_FALSE(Device.GetMousePosition(X, Y));
    Device.SetMousePosition(10, 20);
    EXPECT_TRUE(Device.GetMousePosition(X, Y));
}

TEST(InputDeviceState, SticksPressTheirDirectionButtonsPastHalfWayAndLetGoBelowAThird)
{
    FInputDeviceState Device;
    struct FStep
    {
        float Y;
        bool bUp, bDown;
    };
    // Up is positive (the SDL bridge flips SDL's downward Y).
    const FStep Steps[] = {{0.4f, false, false}, {0.6f, true, false}, {0.4f, true, false}, {0.3f, false, false},
                           {-0.7f, false, true}, {-0.36f, false, true}, {0.f, false, false}};
    // One device runs through all steps, since each result builds on the state left by the step
    // before.
    for (const FStep& Step : Steps)
    {
        Device.InputAxis(EKeys::Gamepad_LeftY, Step.Y);
        EXPECT_EQ(Device.IsKeyDown(EKeys::Gamepad_LeftStick_Up), Step.bUp) << Step.Y;
        EXPECT_EQ(Device.IsKeyDown(EKeys::Gamepad_LeftStick_Down), Step.bDown) << Step.Y;
    }
    Device.InputAxis(EKeys::Gamepad_RightX, 0.9f);
    EXPECT_TRUE(Device.IsKeyDown(EKeys::Gamepad_RightStick_Right));
    // Each stick presses its own direction keys only.
    EXPECT_FALSE(Device.IsKeyDown(EKeys::Gamepad_LeftStick_Right));
}
