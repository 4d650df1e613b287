/*
 * Test objects that keep a record of what replication and remote calls did to them. A call such as
 * ServerBump is only declared here and defined through ZNET_FUNCTION in the .cpp, while its
 * _Implementation holds the body that does the work. Notifications and calls leave their traces in
 * plain members of the copy they run on, so a test can compare the server's object with each
 * client's copy. DeclareProperties decides which fields replicate, and under what condition.
 */
#pragma once
// Objects the net tests replicate: an actor-like object with replicated properties (with and
// without notifications and conditions), a replicated component, and remote calls of each kind.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Net/NetFunction.h"
#include "Engine/Net/NetTypes.h"
#include "Engine/Object/Class.h"
#include "Engine/Object/Object.h"
#include "Engine/Object/WeakObjectPtr.h"

class UNetTestComponent : public UObject
{
    ZCLASS(UNetTestComponent, UObject, Engine)
public:
    int32 Charge = 0;
    TArray<FString> Events;

    void OnRep_Charge() { Events.push_back(Str::Printf("Charge %d", Charge)); }
    static void DeclareProperties(TPropertyBuilder<UNetTestComponent>& P) { ZPROP(P, Charge).RepNotify(&UNetTestComponent::OnRep_Charge); }

    void ServerBump(int32 Amount);
    // Adds instead of assigning, so a repeated call shows: ServerBump(2) run twice on a fresh
    // component leaves 4, not 2.
    void ServerBump_Implementation(int32 Amount) { Charge += Amount; }
    void ClientHint(const FString& Text);
    void ClientHint_Implementation(const FString& Text) { Events.push_back("Hint " + Text); }
};

class UNetTestActor : public UObject
{
    ZCLASS(UNetTestActor, UObject, Engine)
public:
    // Built in the constructor, so every copy has its own component under the same name, Gear,
    // without waiting for replication.
    UNetTestActor() { Component = CreateDefaultSubobject<UNetTestComponent>(FName("Gear")); }

    int32 Health = 100;
    FString Label;
    TArray<int32> Items;
    int32 OwnerSecret = 0;
    int32 FirstValue = 0;
    float Plain = 0.f;
    int32 NotReplicated = 0;
    UNetTestComponent* Component = nullptr;

    // What happened on this copy, in order.
    TArray<FString> Events;
    TArray<int32> ReliableSeqs;
    TArray<int32> UnreliableSeqs;

    // Prints the label beside the health, and OnRep_Label does the reverse. When both change in
    // one update, the lines show whether both values were already in place when the notifications
    // ran, as in "Health 100->77 label=after".
    void OnRep_Health(const int32& Old) { Events.push_back(Str::Printf("Health %d->%d label=%s", Old, Health, Label.c_str())); }
    void OnRep_Label() { Events.push_back(Str::Printf("Label %s health=%d", Label.c_str(), Health)); }
    void OnRep_Items() { Events.push_back(Str::Printf("Items %d", static_cast<int32>(Items.size()))); }

    static void DeclareProperties(TPropertyBuilder<UNetTestActor>& P)
    {
        ZPROP(P, Health).Replicated().RepNotify(&UNetTestActor::OnRep_Health);
        ZPROP(P, Label).Replicated().RepNotify(&UNetTestActor::OnRep_Label);
        ZPROP(P, Items).Replicated().RepNotify(&UNetTestActor::OnRep_Items);
        ZPROP(P, OwnerSecret).Replicated(COND_OwnerOnly);
        ZPROP(P, FirstValue).Replicated(COND_InitialOnly);
        ZPROP(P, Plain).Replicated();
        // Declared as a property but not marked Replicated, so it serves as the control: a change
        // on the server should not show up on a client.
        ZPROP(P, NotReplicated);
    }

    void ServerSetHealth(int32 Value);
    void ServerSetHealth_Implementation(int32 Value) { Health = Value; }
    // Both ends are allowed: 0 and 1000 pass, -1 and 1001 do not.
    bool ServerSetHealth_Validate(int32 Value) { return Value >= 0 && Value <= 1000; }

    /// A valid call whose body logs a line each time (a chatty body a client can repeat).
    void ServerChatter(int32 Seq);
    void ServerChatter_Implementation(int32 Seq)
    {
        ++Chatter;
        UE_LOG(LogNet, Log, "NetTestChatter %d", Seq);
    }
    int32 Chatter = 0;

    /// A server call naming another object (what a client points at).
    void ServerPoint(UObject* Target);
    void ServerPoint_Implementation(UObject* Target)
    {
        // Counts before looking at the target, so a call that arrived with a null target can be
        // told from one that never ran.
        ++Points;
        PointedAt = Target;
    }
    int32 Points = 0;
    UObject* PointedAt = nullptr;

    void ClientNote(const FString& Text);
    void ClientNote_Implementation(const FString& Text) { Events.push_back("Note " + Text); }

    void MulticastReliable(int32 Seq);
    // Keeps each number in order of arrival, so a lost, repeated or reordered call is visible: 1,
    // 3 after sending 1, 2, 3 means that 2 is missing. Unreliable calls have their own list, as
    // they may be dropped.
    void MulticastReliable_Implementation(int32 Seq) { ReliableSeqs.push_back(Seq); }
    void MulticastUnreliable(int32 Seq);
    void MulticastUnreliable_Implementation(int32 Seq) { UnreliableSeqs.push_back(Seq); }
};

/// An object that names others in its replicated state: one partner, and a crew list.
class UNetTestLink : public UObject
{
    ZCLASS(UNetTestLink, UObject, Engine)
public:
    // Weak references do not keep their targets alive, so each use has to allow for Get()
    // returning null.
    TWeakObjectPtr<UObject> Partner;
    TArray<TWeakObjectPtr<UObject>> Crew;
    TArray<FString> Events;

    static FString NameOf(const TWeakObjectPtr<UObject>& Ref) { return Ref.Get() ? Ref.Get()->GetName() : FString("none"); }
    void OnRep_Partner() { Events.push_back("Partner " + NameOf(Partner)); }
    // Members that do not resolve still take a place in the line, as in "Crew Ann none", so the
    // list's length and order can be read from it. An empty list gives just "Crew".
    void OnRep_Crew()
    {
        FString Line = "Crew";
        for (const TWeakObjectPtr<UObject>& Member : Crew)
        {
            Line += " " + NameOf(Member);
        }
        Events.push_back(Line);
    }
    static void DeclareProperties(TPropertyBuilder<UNetTestLink>& P)
    {
        ZPROP(P, Partner).Replicated().RepNotify(&UNetTestLink::OnRep_Partner);
        ZPROP(P, Crew).Replicated().RepNotify(&UNetTestLink::OnRep_Crew);
    }
};
