/*
 * Checks single and multicast delegates from binding through calling to letting go. A multicast
 * event calls its bindings in the order they were added, and the tests dwell on changes to that
 * list: by handle, by owner, by the death of a shared object, or from inside a running broadcast.
 * Results gather in captured locals or in FReceiver's total.
 */
#include "Engine/Core/Delegate.h"

#include <gtest/gtest.h>

namespace
{
struct FReceiver
{
    int32 Total = 0;
    void Add(int32 Value) { Total += Value; }
    int32 Twice(int32 Value) const { return 2 * Value; }
};

int32 Square(int32 Value)
{
    return Value * Value;
}
} // namespace

TEST(Delegate, BindsLambdasFunctionsAndMembers)
{
    TDelegate<int32(int32)> Delegate;
    EXPECT_FALSE(Delegate.IsBound());

    Delegate.BindLambda([](int32 Value) { return Value + 1; });
    EXPECT_EQ(Delegate.Execute(4), 5);

    // A new binding replaces the one before, so the same 4 gives 5, then 16, then 8.
    Delegate.BindStatic(&Square);
    EXPECT_EQ(Delegate.Execute(4), 16);

    FReceiver Receiver;
    Delegate.BindRaw(&Receiver, &FReceiver::Twice);
    EXPECT_EQ(Delegate.Execute(4), 8);
    EXPECT_TRUE(Delegate.IsBoundToObject(&Receiver));

    Delegate.Unbind();
    EXPECT_FALSE(Delegate.IsBound());
}

TEST(Delegate, SharedObjectBindingEndsWithTheObject)
{
    auto Receiver = std::make_shared<FReceiver>();
    TDelegate<void(int32)> Delegate = TDelegate<void(int32)>::CreateSP(Receiver, &FReceiver::Add);
    EXPECT_TRUE(Delegate.ExecuteIfBound(3));
    EXPECT_EQ(Receiver->Total, 3);

    // The delegate does not keep its receiver alive. With the only shared_ptr gone it counts as
    // unbound, and ExecuteIfBound reports false instead of calling.
    Receiver.reset();
    EXPECT_FALSE(Delegate.IsBound());
    EXPECT_FALSE(Delegate.ExecuteIfBound(3));
}

TEST(Delegate, ExecutingAnUnboundDelegateGivesADefaultValue)
{
    TDelegate<int32()> Delegate;
    EXPECT_EQ(Delegate.Execute(), 0);
}

TEST(MulticastDelegate, BroadcastCallsBindingsInOrderAndRemoveByHandle)
{
    TMulticastDelegate<void(int32)> Event;
    TArray<FString> Calls;
    const FDelegateHandle A = Event.AddLambda([&](int32 V) { Calls.push_back("a" + std::to_string(V)); });
    const FDelegateHandle B = Event.AddLambda([&](int32 V) { Calls.push_back("b" + std::to_string(V)); });
    EXPECT_NE(A, B);
    Event.Broadcast(1);
    EXPECT_TRUE(Event.Remove(A));
    // A handle works once: the second removal finds nothing and leaves the other binding alone, so
    // the second broadcast adds only b2.
    EXPECT_FALSE(Event.Remove(A));
    Event.Broadcast(2);
    EXPECT_EQ(Calls, (TArray<FString>{"a1", "b1", "b2"}));
}

TEST(MulticastDelegate, RemovingDuringBroadcastIsSafe)
{
    TMulticastDelegate<void()> Event;
    TArray<FString> Calls;
    // Both handles are declared ahead of the lambda that captures them by reference. They get
    // their values when AddLambda returns, which is before the first Broadcast reads them.
    FDelegateHandle Self;
    FDelegateHandle Later;
    Self = Event.AddLambda([&] {
        Calls.push_back("self");
        Event.Remove(Self); // removes itself while running
        Event.Remove(Later); // and a binding not yet called this time
    });
    Event.AddLambda([&] { Calls.push_back("middle"); });
    Later = Event.AddLambda([&] { Calls.push_back("later"); });
    // The first round gives self and middle, as later is removed before its turn; the second gives
    // middle alone.
    Event.Broadcast();
    Event.Broadcast();
    EXPECT_EQ(Calls, (TArray<FString>{"self", "middle", "middle"}));
}

TEST(MulticastDelegate, BindingAddedDuringBroadcastWaitsForTheNextOne)
{
    TMulticastDelegate<void()> Event;
    int32 Added = 0;
    int32 Outer = 0;
    Event.AddLambda([&] {
        // Outer is 1 in the first round only, so the 64 additions are made once.
        ++Outer;
        // Many additions force the binding array to grow while it is being walked.
        for (int32 Index = 0; Index < 64 && Outer == 1; ++Index)
        {
            Event.AddLambda([&] { ++Added; });
        }
    });
    Event.Broadcast();
    EXPECT_EQ(Added, 0);
    // Now the 64 new bindings run and add one each. Outer is already 2, so the list grows no
    // further.
    Event.Broadcast();
    EXPECT_EQ(Added, 64);
}

TEST(MulticastDelegate, RemoveAllDropsEveryBindingOfAnOwner)
{
    TMulticastDelegate<void(int32)> Event;
    FReceiver First;
    FReceiver Second;
    Event.AddRaw(&First, &FReceiver::Add);
    // Binding the same method twice makes two bindings, so RemoveAll reports 2.
    Event.AddRaw(&First, &FReceiver::Add);
    Event.AddRaw(&Second, &FReceiver::Add);
    EXPECT_EQ(Event.RemoveAll(&First), 2);
    EXPECT_FALSE(Event.IsBoundToObject(&First));
    Event.Broadcast(5);
    EXPECT_EQ(First.Total, 0);
    EXPECT_EQ(Second.Total, 5);
}

TEST(MulticastDelegate, DeadSharedObjectsAreSkipped)
{
    TMulticastDelegate<void(int32)> Event;
    auto Gone = std::make_shared<FReceiver>();
    auto Kept = std::make_shared<FReceiver>();
    Event.AddSP(Gone, &FReceiver::Add);
    Event.AddSP(Kept, &FReceiver::Add);
    // Drops the last owner, so the broadcast must pass over this binding and still reach the next
    // one.
    Gone.reset();
    Event.Broadcast(4);
    EXPECT_EQ(Kept->Total, 4);
    Kept.reset();
    // With both receivers dead the event counts as unbound, though no binding was removed by hand.
    EXPECT_FALSE(Event.IsBound());
}

TEST(MulticastDelegate, DeclarationMacrosNameTheTypes)
{
    DECLARE_MULTICAST_DELEGATE_TwoParams(FOnDug, int32, float);
    FOnDug OnDug;
    float Litres = 0.0f;
    OnDug.AddLambda([&](int32 Count, float L) { Litres += static_cast<float>(Count) * L; });
    OnDug.Broadcast(2, 1.5f);
    EXPECT_FLOAT_EQ(Litres, 3.0f);
}
