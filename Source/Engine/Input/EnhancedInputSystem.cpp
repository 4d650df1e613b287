/*
 * Turns device state into action events in one pass per tick. Tick walks the contexts from highest
 * priority down, merges all mappings of an action into one entry, applies the action's own
 * modifiers and triggers, and compares the result with the state stored from the previous tick to
 * choose events. Handlers run last, from a collected list, when all states are already updated.
 * The Get methods read those stored states, so between ticks they report the latest result.
 */
#include "Engine/Input/EnhancedInputSystem.h"

#include <algorithm>
#include <cmath>

namespace
{
// Relies on the numeric values of ETriggerState rising with strength.
ETriggerState Strongest(ETriggerState A, ETriggerState B)
{
    return uint8(A) > uint8(B) ? A : B;
}

// The strongest trigger decides: one Ongoing and one Triggered give Triggered. An empty list gives
// None, so callers handle the case without triggers themselves.
ETriggerState RunTriggers(const TArray<TSharedPtr<UInputTrigger>>& Triggers, const FInputActionValue& Value, float DeltaTime)
{
    ETriggerState State = ETriggerState::None;
    for (const TSharedPtr<UInputTrigger>& Trigger : Triggers)
    {
        if (Trigger)
        {
            // Every trigger is updated every tick so that each keeps its own timing.
            State = Strongest(State, Trigger->UpdateState(Value, DeltaTime));
        }
    }
    return State;
}

// Mappings of one action combine component by component: the larger magnitude wins, and two
// equal and opposite values (left and right held together) cancel.
float CombineComponent(float Current, float Incoming)
{
    // Starting from 0, inputs 0.3 and -0.8 give -0.8, while 1 and -1 give 0.
    if (std::fabs(Incoming) > std::fabs(Current))
    {
        return Incoming;
    }
    if (std::fabs(Incoming) == std::fabs(Current) && Incoming == -Current)
    {
        return 0.0f;
    }
    return Current;
}

// Leaving idle adds Started in front of the event for the new state, so None to Triggered yields
// Started and Triggered in one tick. Ongoing to Triggered yields only Triggered, and None to None
// yields nothing.
void EventsFor(ETriggerState Previous, ETriggerState Now, TArray<ETriggerEvent>& Out)
{
    using S = ETriggerState;
    if (Previous == S::None && Now != S::None)
    {
        Out.push_back(ETriggerEvent::Started);
    }
    if (Now == S::Ongoing)
    {
        Out.push_back(ETriggerEvent::Ongoing);
    }
    else if (Now == S::Triggered)
    {
        Out.push_back(ETriggerEvent::Triggered);
    }
    else if (Previous == S::Ongoing)
    {
        Out.push_back(ETriggerEvent::Canceled);
    }
    else if (Previous == S::Triggered)
    {
        Out.push_back(ETriggerEvent::Completed);
    }
}
} // namespace

const char* ToString(ETriggerEvent Event)
{
    switch (Event)
    {
    case ETriggerEvent::Started: return "Started";
    case ETriggerEvent::Ongoing: return "Ongoing";
    case ETriggerEvent::Triggered: return "Triggered";
    case ETriggerEvent::Completed: return "Completed";
    case ETriggerEvent::Canceled: return "Canceled";
    }
    return "Unknown";
}

void FEnhancedInputSystem::AddMappingContext(const TSharedPtr<const UInputMappingContext>& Context, int32 Priority)
{
    if (!Context)
    {
        return;
    }
    for (FActiveContext& Active : Contexts)
    {
        if (Active.Context == Context)
        {
            // Only the priority changes; the context keeps its Order, and so its original place
            // among contexts of equal priority.
            Active.Priority = Priority;
            return;
        }
    }
    Contexts.push_back({Context, Priority, NextOrder++});
}

void FEnhancedInputSystem::RemoveMappingContext(const TSharedPtr<const UInputMappingContext>& Context)
{
    Contexts.erase(std::remove_if(Contexts.begin(), Contexts.end(), [&](const FActiveContext& A) { return A.Context == Context; }),
                   Contexts.end());
}

void FEnhancedInputSystem::ClearAllMappings()
{
    Contexts.clear();
}

bool FEnhancedInputSystem::HasMappingContext(const TSharedPtr<const UInputMappingContext>& Context) const
{
    return std::any_of(Contexts.begin(), Contexts.end(), [&](const FActiveContext& A) { return A.Context == Context; });
}

uint32 FEnhancedInputSystem::BindAction(const TSharedPtr<const UInputAction>& Action, ETriggerEvent Event, FInputActionHandler Handler)
{
    if (!Action || !Handler)
    {
        return 0;
    }
    // Handles start at 1, which leaves 0 free to mean that nothing was bound.
    const uint32 Handle = NextHandle++;
    Bindings.push_back({Handle, Action, Action.get(), Event, std::move(Handler)});
    return Handle;
}

void FEnhancedInputSystem::RemoveBinding(uint32 Handle)
{
    Bindings.erase(std::remove_if(Bindings.begin(), Bindings.end(), [Handle](const FBinding& B) { return B.Handle == Handle; }),
                   Bindings.end());
}

void FEnhancedInputSystem::Tick(FInputDeviceState& Device, float DeltaTime)
{
    struct FAccum
    {
        TSharedPtr<const UInputAction> Action;
        FInputActionValue Value;
        ETriggerState State = ETriggerState::None;
    };
    TArray<FAccum> Frame;
    TMap<const UInputAction*, size_t> FrameIndex;

    // Sorting a copy leaves Contexts in the order of adding.
    TArray<FActiveContext> Ordered = Contexts;
    std::stable_sort(Ordered.begin(), Ordered.end(), [](const FActiveContext& A, const FActiveContext& B) {
        return A.Priority != B.Priority ? A.Priority > B.Priority : A.Order < B.Order;
    });
    TSet<FKey, FKeyHash> Consumed;
    for (const FActiveContext& Active : Ordered)
    {
        TArray<FKey> ConsumedHere;
        for (const FEnhancedActionKeyMapping& Mapping : Active.Context->GetMappings())
        {
            // A key consumed by a higher context skips the mapping entirely, so its modifiers and
            // triggers do not run this tick either.
            if (!Mapping.Action || !Mapping.Key.IsValid() || Consumed.count(Mapping.Key))
            {
                continue;
            }
            const UInputAction& Action = *Mapping.Action;
            FInputActionValue Value = Device.GetKeyValue(Mapping.Key).ConvertTo(Action.ValueType);
            for (const TSharedPtr<UInputModifier>& Modifier : Mapping.Modifiers)
            {
                if (Modifier)
                {
                    Value = Modifier->ModifyRaw(Value, DeltaTime);
                }
            }
            // Converted a second time because a modifier may return a value of another type or
            // with extra components.
            Value = Value.ConvertTo(Action.ValueType);
            // Without triggers a mapping fires whenever its value is not zero.
            const ETriggerState State = Mapping.Triggers.empty()
                                            ? (Value.GetMagnitude() > 0 ? ETriggerState::Triggered : ETriggerState::None)
                                            : RunTriggers(Mapping.Triggers, Value, DeltaTime);
            // The index is the slot that push_back fills just below; if the action is already
            // present, emplace changes nothing and It leads to the existing entry.
            auto [It, bNew] = FrameIndex.emplace(&Action, Frame.size());
            if (bNew)
            {
                Frame.push_back({Mapping.Action, FInputActionValue(Action.ValueType, 0), ETriggerState::None});
            }
            FAccum& Acc = Frame[It->second];
            Acc.Value.X = CombineComponent(Acc.Value.X, Value.X);
            Acc.Value.Y = CombineComponent(Acc.Value.Y, Value.Y);
            Acc.Value.Z = CombineComponent(Acc.Value.Z, Value.Z);
            Acc.State = Strongest(Acc.State, State);
            // Consumption does not depend on the value: a mapping of a consuming action hides its
            // key from lower contexts even while the key is up.
            if (Action.bConsumeInput)
            {
                ConsumedHere.push_back(Mapping.Key);
            }
        }
        // Keys are hidden only from lower contexts: two actions of one context may share a key.
        Consumed.insert(ConsumedHere.begin(), ConsumedHere.end());
    }

    // Actions seen before but without an active mapping now go idle; destroyed ones are forgotten.
    for (auto It = States.begin(); It != States.end();)
    {
        It = It->second.Action.expired() ? States.erase(It) : std::next(It);
    }
    for (auto& [Key, S] : States)
    {
        if (!FrameIndex.count(Key))
        {
            if (TSharedPtr<const UInputAction> Action = S.Action.lock())
            {
                FrameIndex.emplace(Key, Frame.size());
                // The idle entry lets an action whose context was removed mid-press still reach
                // the comparison below and fire Completed or Canceled.
                Frame.push_back({Action, FInputActionValue(Action->ValueType, 0), ETriggerState::None});
            }
        }
    }

    struct FFired
    {
        // The raw pointer stays valid while handlers run, because Frame holds a shared pointer to
        // each action until Tick returns.
        const UInputAction* Action;
        ETriggerEvent Event;
        FInputActionValue Value;
    };
    TArray<FFired> Fired;
    for (FAccum& Acc : Frame)
    {
        const UInputAction& Action = *Acc.Action;
        FInputActionValue Value = Acc.Value;
        for (const TSharedPtr<UInputModifier>& Modifier : Action.Modifiers)
        {
            if (Modifier)
            {
                Value = Modifier->ModifyRaw(Value, DeltaTime);
            }
        }
        ETriggerState State = Acc.State;
        if (!Action.Triggers.empty())
        {
            // Action triggers are updated even when no mapping is active, so their timing sees the
            // idle ticks too. Idle mappings then keep the action at None; otherwise the action's
            // triggers alone decide the state.
            const ETriggerState ActionState = RunTriggers(Action.Triggers, Value, DeltaTime);
            State = State == ETriggerState::None ? ETriggerState::None : ActionState;
        }
        FActionState& Stored = States[&Action];
        if (Stored.Action.lock() != Acc.Action)
        {
            // A new action at the address of a destroyed one starts from idle.
            Stored = FActionState{};
        }
        const ETriggerState Previous = Stored.State;
        Stored.Action = Acc.Action;
        // An idle action stores zero, so Completed and Canceled handlers receive zero rather than
        // the last live value.
        Stored.Value = State == ETriggerState::None ? FInputActionValue(Action.ValueType, 0) : Value;
        Stored.State = State;
        // The first active tick already counts: three active ticks of 0.02 s give 0.06, and the
        // next idle tick resets it to 0.
        Stored.ElapsedSeconds = State == ETriggerState::None ? 0.0f : Stored.ElapsedSeconds + DeltaTime;
        TArray<ETriggerEvent> Events;
        EventsFor(Previous, State, Events);
        for (ETriggerEvent Event : Events)
        {
            Fired.push_back({&Action, Event, Stored.Value});
        }
    }

    // Runs before the handlers, so input they inject into the device belongs to the next tick and
    // is not wiped here.
    Device.EndTick();

    for (const FFired& F : Fired)
    {
        // Handlers may add or remove bindings, so the matching ones are copied first.
        TArray<FInputActionHandler> Handlers;
        for (const FBinding& B : Bindings)
        {
            // The expired check keeps a binding of a destroyed action from firing for a new action
            // created at the same address.
            if (B.ActionKey == F.Action && B.Event == F.Event && !B.Action.expired())
            {
                Handlers.push_back(B.Handler);
            }
        }
        // A handler removed by an earlier one for this same event still runs once, since the copy
        // was already taken; for later events in Fired the removal takes effect.
        for (const FInputActionHandler& Handler : Handlers)
        {
            Handler(F.Value);
        }
    }
}

FInputActionValue FEnhancedInputSystem::GetActionValue(const TSharedPtr<const UInputAction>& Action) const
{
    const auto It = States.find(Action.get());
    // A null action is never a key in States, so it falls through to a Boolean zero.
    return It == States.end() ? FInputActionValue(Action ? Action->ValueType : EInputActionValueType::Boolean, 0) : It->second.Value;
}

ETriggerState FEnhancedInputSystem::GetActionState(const TSharedPtr<const UInputAction>& Action) const
{
    const auto It = States.find(Action.get());
    return It == States.end() ? ETriggerState::None : It->second.State;
}

float FEnhancedInputSystem::GetActionElapsedSeconds(const TSharedPtr<const UInputAction>& Action) const
{
    const auto It = States.find(Action.get());
    return It == States.end() ? 0.0f : It->second.ElapsedSeconds;
}
