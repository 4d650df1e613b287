/*
 * Runs a server world and its clients in one process and checks that changes made to the server's
 * actors show up in the clients' copies. Each test creates a world, joins clients through
 * FNetTestSite, registers an actor with Site.Server and then alternates server-side changes with
 * Site.Pump, because a copy is compared only after a pump has carried the state across. Copies are
 * looked up after the first pump. At the end the actor is taken off the server and pumped once
 * more before its world ends.
 */
#include "Zorvane/Items/ZorvItemActor.h"

#include "Engine/Net/NetTestSite.h"
#include "Engine/World/World.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"

#include "ZorvItemTestContent.h"

#include <gtest/gtest.h>

TEST(ZorvItemReplication, ALoopbackClientSeesTheItemAndItsChanges)
{
    FZorvItemTestContent C;
    UWorld* World = UWorld::CreateWorld(nullptr, FName("L_ItemNetTest"));
    World->BeginPlay();
    FNetTestSite Site;
    FNetTestClient& Client = Site.Join("Ann");

    AZorvItemActor* Bucket = AZorvItemActor::SpawnItem(World, C.Filled(C.Bucket, C.Soil, 30.f), FVector(10, 20, 30), FVector::ZeroVector);
    ASSERT_NE(Bucket, nullptr);
    FNetObjectParams Params;
    Params.SpawnTransform = Bucket->GetActorTransform();
    Site.Server->AddReplicatedObject(Bucket, Params);
    Site.Pump();

    AZorvItemActor* Copy = Site.CopyOf<AZorvItemActor>(Client, Bucket);
    ASSERT_NE(Copy, nullptr);
    // Tool and resource are compared by address: the copy must refer to the very definitions the
    // server's item uses, not to equal ones.
    EXPECT_EQ(Copy->Item.Tool.Get(), C.Bucket);
    EXPECT_EQ(Copy->Item.Resource.Get(), C.Soil);
    EXPECT_FLOAT_EQ(Copy->Item.Amount, 30.f);
    // The client rebuilt the look from what arrived.
    EXPECT_EQ(Copy->MeshColor, C.Soil->PileColor);
    EXPECT_EQ(Copy->Mesh->GetRelativeScale3D(), FVector(0.5, 0.15, 0.15));
    EXPECT_EQ(Copy->GetPromptText(nullptr).ToString(), "[E] Pick up Bucket (3 clods of Soil)");

    UZorvResourceDef* Out = nullptr;
    // Takes all 30 of the 30 litres held. Amount falls to 0 and the resource must clear with it,
    // so the copy also drops the soil's pile colour.
    EXPECT_FLOAT_EQ(Bucket->TakeBulk(Out, 30.f, nullptr), 30.f);
    Site.Pump();
    EXPECT_FLOAT_EQ(Copy->Item.Amount, 0.f);
    EXPECT_EQ(Copy->Item.Resource.Get(), nullptr);
    EXPECT_EQ(Copy->MeshColor, FLinearColor(0.9f, 0.7f, 0.1f, 1.f));

    Site.Server->RemoveReplicatedObject(Bucket);
    Site.Pump();
    World->EndWorld(EEndPlayReason::Quit, false);
}

TEST(ZorvItemReplication, TheHotbarReachesTheClientAndNotifies)
{
    FZorvItemTestContent C;
    UWorld* World = UWorld::CreateWorld(nullptr, FName("L_HotbarNetTest"));
    World->BeginPlay();
    FNetTestSite Site;
    FNetTestClient& Client = Site.Join("Ben");
    AZorvCharacter* Worker = World->SpawnActor<AZorvCharacter>();
    ASSERT_NE(Worker, nullptr);
    Site.Server->AddReplicatedObject(Worker);
    Site.Pump();
    AZorvCharacter* Copy = Site.CopyOf<AZorvCharacter>(Client, Worker);
    ASSERT_NE(Copy, nullptr);
    ASSERT_NE(Copy->Inventory.Get(), nullptr);
    int32 ClientChanges = 0;
    // Bound after the first pump, so the count leaves out whatever arrived while the copy was
    // being created.
    Copy->Inventory->OnInventoryChanged.AddLambda([&] { ++ClientChanges; });

    Worker->Inventory->NumSlots = 4;
    ASSERT_TRUE(Worker->Inventory->AddItem(FZorvItemInstance::MakeTool(C.Shovel)));
    // The shovel went into slot 0, so making slot 2 active keeps the check of the active slot
    // apart from the check of the contents.
    Worker->Inventory->SetActiveSlot(2);
    Site.Pump();
    EXPECT_EQ(Copy->Inventory->NumSlots, 4);
    EXPECT_EQ(Copy->Inventory->GetSlot(0).Tool.Get(), C.Shovel);
    EXPECT_EQ(Copy->Inventory->ActiveSlot, 2);
    // The exact count is left open, since three changes carried by one pump need not give three
    // notifications.
    EXPECT_GT(ClientChanges, 0);

    Site.Server->RemoveReplicatedObject(Worker);
    Site.Pump();
    World->EndWorld(EEndPlayReason::Quit, false);
}

TEST(ZorvItemReplication, AMessageReachesOnlyItsWorker)
{
    UWorld* World = UWorld::CreateWorld(nullptr, FName("L_MessageNetTest"));
    World->BeginPlay();
    FNetTestSite Site;
    FNetTestClient& Ann = Site.Join("Ann");
    FNetTestClient& Ben = Site.Join("Ben");
    Site.Server->SetRoot(World); // the world's remote calls go through this server
    AZorvCharacter* Worker = World->SpawnActor<AZorvCharacter>();
    ASSERT_NE(Worker, nullptr);
    FNetObjectParams Params;
    // Ties the worker to Ann's connection. Both clients get a copy of it, but ClientMessage must
    // land only on the owner's.
    Params.OwnerConnectionId = Site.ConnectionIdOf("Ann");
    Site.Server->AddReplicatedObject(Worker, Params);
    Site.Pump();
    AZorvCharacter* AnnCopy = Site.CopyOf<AZorvCharacter>(Ann, Worker);
    AZorvCharacter* BenCopy = Site.CopyOf<AZorvCharacter>(Ben, Worker);
    ASSERT_NE(AnnCopy, nullptr);
    ASSERT_NE(BenCopy, nullptr);

    Worker->ClientMessage(FText::FromString("Your sack is full."));
    Site.Pump();
    ASSERT_EQ(AnnCopy->Messages.size(), 1u);
    EXPECT_EQ(AnnCopy->Messages[0].Text.ToString(), "Your sack is full.");
    EXPECT_TRUE(BenCopy->Messages.empty());

    Site.Server->RemoveReplicatedObject(Worker);
    Site.Pump();
    World->EndWorld(EEndPlayReason::Quit, false);
}
