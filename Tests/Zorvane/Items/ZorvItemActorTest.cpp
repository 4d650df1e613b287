/*
 * Checks items lying in the world: how they spawn and look, what prompt they offer, what happens
 * when a worker interacts with them, and how bulk material goes in and out. The fixture makes a
 * world per test, and tests call Interact, TakeBulk and AddBulk directly, then read the actor, the
 * worker's inventory and the worker's messages. No test ticks the world, so the velocities read
 * back are the ones given at spawn.
 */
#include "Zorvane/Items/ZorvItemActor.h"

#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"

#include "ZorvItemTestContent.h"

#include <gtest/gtest.h>

namespace
{
class ZorvItemActor : public ::testing::Test
{
protected:
    FZorvItemTestContent C;
    UWorld* World = nullptr;

    void SetUp() override
    {
        World = UWorld::CreateWorld(nullptr, FName("L_ItemTest"));
        World->BeginPlay();
    }
    void TearDown() override { World->EndWorld(EEndPlayReason::Quit, false); }

    AZorvItemActor* Spawn(const FZorvItemInstance& Item)
    {
        AZorvItemActor* Actor = AZorvItemActor::SpawnItem(World, Item, FVector(100, 0, 50), FVector::ZeroVector);
        // A gtest ASSERT cannot be used in a function that returns a value, so a failed spawn is
        // recorded here and the null still reaches the caller.
        EXPECT_NE(Actor, nullptr);
        return Actor;
    }
    AZorvCharacter* Worker() { return World->SpawnActor<AZorvCharacter>(); }
};
} // namespace

TEST_F(ZorvItemActor, SpawnNeedsAWorldAndAnItem)
{
    EXPECT_EQ(AZorvItemActor::SpawnItem(nullptr, FZorvItemInstance::MakeTool(C.Shovel), FVector::ZeroVector, FVector::ZeroVector), nullptr);
    // An empty item has nothing to show or pick up, so no actor is made even though the world is
    // valid.
    EXPECT_EQ(AZorvItemActor::SpawnItem(World, FZorvItemInstance(), FVector::ZeroVector, FVector::ZeroVector), nullptr);
    AZorvItemActor* Actor = AZorvItemActor::SpawnItem(World, FZorvItemInstance::MakeTool(C.Shovel), FVector(1, 2, 3), FVector(0, 0, 120));
    ASSERT_NE(Actor, nullptr);
    EXPECT_EQ(Actor->Item.Tool.Get(), C.Shovel);
    EXPECT_EQ(Actor->GetActorLocation(), FVector(1, 2, 3));
    EXPECT_NEAR(Actor->Box->GetPhysicsLinearVelocity().Z, 120.0, 1e-3);
    // The same shovel counts as 2 in the inventory's total weight, so the body's mass is not
    // simply the item's weight.
    EXPECT_NEAR(Actor->Box->GetMass(), 5.f, 1e-4f);
    EXPECT_TRUE(Actor->bReplicates);
    EXPECT_EQ(Actor->GetRootComponent(), Actor->Box.Get());
    EXPECT_EQ(Actor->Box->GetFName(), FName("PhysBox"));
    EXPECT_EQ(Actor->Box->GetCollisionProfileName(), FName("PhysicsActor"));
    EXPECT_TRUE(Actor->Box->IsSimulatingPhysics());
    // Ignoring pawns lets characters walk through dropped items instead of being blocked by them.
    EXPECT_EQ(Actor->Box->GetCollisionResponseToChannel(ECC_Pawn), ECR_Ignore);
}

TEST_F(ZorvItemActor, AToolWithoutAMeshShowsATintedPlaceholderBar)
{
    C.Shovel->HeldScale = 2.f;
    AZorvItemActor* Tool = Spawn(FZorvItemInstance::MakeTool(C.Shovel));
    EXPECT_EQ(Tool->MeshAsset.ToString(), AZorvItemActor::PlaceholderMeshPath);
    EXPECT_EQ(Tool->Mesh->GetRelativeScale3D(), FVector(1.0, 0.3, 0.3));
    EXPECT_EQ(Tool->MeshColor, FLinearColor(0.9f, 0.7f, 0.1f, 1.f));
    // The colour is set on a dynamic material instance; if the mesh still carried a plain
    // material, this cast would give null.
    const UMaterialInstanceDynamic* Tint = Cast<UMaterialInstanceDynamic>(Tool->Mesh->GetMaterial(0));
    ASSERT_NE(Tint, nullptr);
    EXPECT_EQ(Tint->K2_GetVectorParameterValue(FName("Color")), FLinearColor(0.9f, 0.7f, 0.1f, 1.f));
    EXPECT_FALSE(Tool->bUsesFindMaterial);
    // The box follows the mesh scale at 50 cm of half extent per unit: 1.0 gives 50 and 0.3 gives
    // 15. The gem below, at 0.12, gives 6.
    EXPECT_EQ(Tool->Box->GetUnscaledBoxExtent(), FVector(50, 15, 15));

    AZorvItemActor* Find = Spawn(FZorvItemInstance::MakeResource(C.Gem, 1.f));
    EXPECT_EQ(Find->Mesh->GetRelativeScale3D(), FVector(0.12, 0.12, 0.12));
    EXPECT_TRUE(Find->bUsesFindMaterial);
    EXPECT_EQ(Find->MeshColor, C.Gem->PileColor);
    EXPECT_EQ(Find->Box->GetUnscaledBoxExtent(), FVector(6, 6, 6));

    C.Shovel->HeldScale = 0.01f;
    // The definition changed after the spawn, so the actor has to refresh its visuals to pick it
    // up. However small the held scale, the box keeps a half extent of at least 3 cm on each axis.
    Tool->UpdateVisuals();
    EXPECT_GE(Tool->Box->GetUnscaledBoxExtent().GetMin(), 3.0);
}

TEST_F(ZorvItemActor, PromptsCountClodsAndStacks)
{
    struct FCase
    {
        FZorvItemInstance Item;
        const char* Prompt;
    };
    // Even 5 litres read as one clod, in the singular, while a trace of 0.005 counts as 0 clods
    // but still names the material. An exactly empty bucket loses the bracket altogether. For
    // loose stacks 2.5 shows as x3, and a count of 1 is left out.
    const FCase Cases[] = {
        {C.Filled(C.Bucket, C.Soil, 30.f), "[E] Pick up Bucket (3 clods of Soil)"},
        {C.Filled(C.Bucket, C.Soil, 5.f), "[E] Pick up Bucket (1 clod of Soil)"},
        {C.Filled(C.Bucket, C.Soil, 0.005f), "[E] Pick up Bucket (0 clods of Soil)"},
        {C.Filled(C.Bucket, C.Soil, 0.f), "[E] Pick up Bucket"},
        {FZorvItemInstance::MakeResource(C.Clay, 2.5f), "[E] Pick up Clay x3"},
        {FZorvItemInstance::MakeResource(C.Clay, 1.f), "[E] Pick up Clay"},
        {FZorvItemInstance::MakeTool(C.Shovel), "[E] Pick up Shovel"},
    };
    for (const FCase& Case : Cases)
    {
        // With no viewer there is no hotbar to look at, so the plain pick-up text is expected.
        EXPECT_EQ(Spawn(Case.Item)->GetPromptText(nullptr).ToString(), Case.Prompt);
    }
}

TEST_F(ZorvItemActor, TheViewerIsOfferedAPickUpOrASwap)
{
    AZorvCharacter* Viewer = Worker();
    AZorvItemActor* Pick = Spawn(FZorvItemInstance::MakeTool(C.Pick));
    EXPECT_EQ(Pick->GetPromptText(Viewer).ToString(), "[E] Pick up Pickaxe");
    Viewer->Inventory->SetSlot(0, FZorvItemInstance::MakeTool(C.Shovel));
    Viewer->Inventory->SetSlot(1, FZorvItemInstance::MakeTool(C.Bucket));
    // Both slots are now full, so the same actor offers a swap. The prompt names the shovel
    // because slot 0 is the active one, not the bucket beside it.
    EXPECT_EQ(Pick->GetPromptText(Viewer).ToString(), "[E] Swap Shovel for Pickaxe  [G] Drop Shovel");
}

TEST_F(ZorvItemActor, PickingUpMovesTheItemIntoTheHotbar)
{
    AZorvCharacter* Worker1 = Worker();
    AZorvItemActor* Actor = Spawn(FZorvItemInstance::MakeTool(C.Shovel));
    Actor->Interact(Worker1);
    EXPECT_EQ(Worker1->Inventory->GetSlot(0).Tool.Get(), C.Shovel);
    EXPECT_TRUE(Actor->IsActorBeingDestroyed());
    // A successful pick-up is silent; messages are for swaps and refusals.
    EXPECT_TRUE(Worker1->Messages.empty());
}

TEST_F(ZorvItemActor, LargeLooseStacksArePickedUpInPortions)
{
    AZorvCharacter* Worker1 = Worker();
    AZorvItemActor* Heap = Spawn(FZorvItemInstance::MakeResource(C.Clay, 250.f));
    Heap->Interact(Worker1);
    // One interaction moves at most 100: 250 leaves 150, and the heap stays in the world with the
    // rest.
    EXPECT_FLOAT_EQ(Worker1->Inventory->GetSlot(0).Amount, 100.f);
    EXPECT_FLOAT_EQ(Heap->Item.Amount, 150.f);
    EXPECT_FALSE(Heap->IsActorBeingDestroyed());

    AZorvItemActor* Exact = Spawn(FZorvItemInstance::MakeResource(C.Clay, 100.f));
    Exact->Interact(Worker1);
    // The portion in slot 0 does not take another 100, so this one fills slot 1. Nothing is left
    // over, so the actor goes.
    EXPECT_FLOAT_EQ(Worker1->Inventory->GetSlot(1).Amount, 100.f);
    EXPECT_TRUE(Exact->IsActorBeingDestroyed());

    // No room for another portion: the heap stays and the worker is told.
    Heap->Interact(Worker1);
    // The heap is not swapped for what is in hand, as a tool would be, and the failed attempt must
    // not cost it any of its 150.
    EXPECT_FLOAT_EQ(Heap->Item.Amount, 150.f);
    ASSERT_EQ(Worker1->Messages.size(), 1u);
    EXPECT_EQ(Worker1->Messages.back().Text.ToString(), "Hands full - drop something first (G).");
}

TEST_F(ZorvItemActor, AFullHotbarSwapsWithTheItemInHand)
{
    AZorvCharacter* Worker1 = Worker();
    Worker1->Inventory->SetSlot(0, FZorvItemInstance::MakeTool(C.Shovel));
    Worker1->Inventory->SetSlot(1, FZorvItemInstance::MakeTool(C.Bucket));
    AZorvItemActor* Pick = Spawn(FZorvItemInstance::MakeTool(C.Pick));
    // Read before the interaction, because the swap uses up the pickaxe's actor.
    const FVector PickedAt = Pick->GetActorLocation();
    Pick->Interact(Worker1);
    EXPECT_EQ(Worker1->Inventory->GetSlot(0).Tool.Get(), C.Pick);
    ASSERT_EQ(Worker1->Messages.size(), 1u);
    EXPECT_EQ(Worker1->Messages.back().Text.ToString(), "Swapped: Pickaxe in hand, Shovel set down.");
    AZorvItemActor* SetDown = nullptr;
    // The loop keeps the last item actor it meets; the checks below confirm that this is the
    // shovel and not the pickaxe just taken.
    for (TActorIterator<AZorvItemActor> It(World); It; ++It)
    {
        SetDown = *It;
    }
    ASSERT_NE(SetDown, nullptr);
    EXPECT_EQ(SetDown->Item.Tool.Get(), C.Shovel);
    // The shovel appears 25 cm above the spot where the pickaxe lay, with a small upward push.
    EXPECT_EQ(SetDown->GetActorLocation(), PickedAt + FVector(0, 0, 25));
    EXPECT_NEAR(SetDown->Box->GetPhysicsLinearVelocity().Z, 120.0, 1e-3);

    // With the hand outside the hotbar there is nothing to swap.
    Worker1->Inventory->ActiveSlot = 5;
    // The active slot was written directly because SetActiveSlot would have clamped 5 back into
    // the two-slot hotbar.
    AZorvItemActor* Another = Spawn(FZorvItemInstance::MakeTool(C.Dynamite));
    Another->Interact(Worker1);
    EXPECT_FALSE(Another->IsActorBeingDestroyed());
    EXPECT_EQ(Worker1->Messages.back().Text.ToString(), "Hands full - drop something first (G).");
}

TEST_F(ZorvItemActor, AKnockedOutItemStaysItsWorkersForAWhile)
{
    AZorvCharacter* Owner = Worker();
    AZorvCharacter* Other = Worker();
    AZorvItemActor* Actor = Spawn(FZorvItemInstance::MakeTool(C.Shovel));
    Actor->ReservedFor = Owner;
    // Knocked out 10 s ago.
    Actor->ReservedUntil = World->GetTimeSeconds() + AZorvItemActor::ReservationSeconds - 10.0;
    // The reservation still has all but 10 seconds to run, so the coworker is refused with a
    // message while the owner may take the item.
    Actor->Interact(Other);
    EXPECT_FALSE(Actor->IsActorBeingDestroyed());
    ASSERT_EQ(Other->Messages.size(), 1u);
    EXPECT_EQ(Other->Messages[0].Text.ToString(), "That was knocked out of a coworker's hands - it's theirs. Give them a minute.");
    Actor->Interact(Owner);
    EXPECT_TRUE(Actor->IsActorBeingDestroyed());

    AZorvItemActor* Expired = Spawn(FZorvItemInstance::MakeTool(C.Pick));
    Expired->ReservedFor = Owner;
    Expired->ReservedUntil = World->GetTimeSeconds() - 0.5;
    // ReservedFor still names the owner; the passed time alone frees the item for others.
    Expired->Interact(Other);
    EXPECT_TRUE(Expired->IsActorBeingDestroyed());
    // Nothing is checked afterwards: interacting without a worker, on an actor already taken, just
    // has to return.
    Actor->Interact(nullptr);
}

TEST_F(ZorvItemActor, TakeBulkEmptiesABucketInPortions)
{
    struct FCase
    {
        float Holding;
        float Wanted;
        float Taken;
        float Left;
        bool bResourceCleared;
    };
    // Taking 9.995 of 10 would leave 0.005, a trace that is dropped so that the bucket becomes
    // truly empty and forgets its material. Asking for 25 yields the 10 there are; zero or a
    // negative amount takes nothing. The last case shows that a take from an already empty bucket
    // does not clear the resource.
    const FCase Cases[] = {
        {10.f, 4.f, 4.f, 6.f, false},
        {10.f, 9.995f, 9.995f, 0.f, true},
        {10.f, 25.f, 10.f, 0.f, true},
        {10.f, 0.f, 0.f, 10.f, false},
        {10.f, -5.f, 0.f, 10.f, false},
        {0.f, 5.f, 0.f, 0.f, false},
    };
    for (const FCase& Case : Cases)
    {
        AZorvItemActor* Bucket = Spawn(C.Filled(C.Bucket, C.Soil, Case.Holding));
        // Reset for each case, so a material found here afterwards was set by this very call.
        UZorvResourceDef* Out = nullptr;
        EXPECT_NEAR(Bucket->TakeBulk(Out, Case.Wanted, nullptr), Case.Taken, 1e-4f) << Case.Holding << " - " << Case.Wanted;
        // The tolerance is far below 0.005, so a trace left in the bucket would fail here.
        EXPECT_NEAR(Bucket->GetBulkLitres(), Case.Left, 1e-4f) << Case.Holding << " - " << Case.Wanted;
        EXPECT_EQ(Out, Case.Taken > 0.f ? C.Soil : nullptr);
        EXPECT_EQ(Bucket->Item.Resource.Get() == nullptr, Case.bResourceCleared);
    }
    // Only containers give material.
    UZorvResourceDef* Out = nullptr;
    // A loose stack is picked up, not scooped from, so it gives 0 and names no material.
    EXPECT_EQ(Spawn(FZorvItemInstance::MakeResource(C.Soil, 5.f))->TakeBulk(Out, 5.f, nullptr), 0.f);
    EXPECT_EQ(Out, nullptr);
}

TEST_F(ZorvItemActor, AddBulkFillsContainersAndLooseStacksOfTheSameMaterial)
{
    AZorvItemActor* Bucket = Spawn(FZorvItemInstance::MakeTool(C.Bucket));
    EXPECT_TRUE(Bucket->CanAcceptBulk(C.Soil));
    EXPECT_FLOAT_EQ(Bucket->AddBulk(C.Soil, 25.f, nullptr), 25.f);
    EXPECT_FALSE(Bucket->CanAcceptBulk(C.Clay));
    EXPECT_FLOAT_EQ(Bucket->AddBulk(C.Clay, 5.f, nullptr), 0.f);
    // The bucket takes 40 litres: 25 are in, so only 15 of the next 25 fit, and the return value
    // tells the caller how much was accepted.
    EXPECT_FLOAT_EQ(Bucket->AddBulk(C.Soil, 25.f, nullptr), 15.f);
    EXPECT_FALSE(Bucket->CanAcceptBulk(C.Soil));
    EXPECT_EQ(Bucket->GetBulkResource(), C.Soil);

    AZorvItemActor* Heap = Spawn(FZorvItemInstance::MakeResource(C.Soil, 5.f));
    // A heap on the ground has no such limit: 5 + 500 = 505, far beyond the 10 that soil stacks to
    // in a slot.
    EXPECT_FLOAT_EQ(Heap->AddBulk(C.Soil, 500.f, nullptr), 500.f);
    EXPECT_FLOAT_EQ(Heap->Item.Amount, 505.f);
    EXPECT_FALSE(Heap->CanAcceptBulk(nullptr));
    EXPECT_FLOAT_EQ(Heap->AddBulk(C.Clay, 5.f, nullptr), 0.f);
    // The heap accepts bulk but reports none to take, in line with TakeBulk refusing loose stacks.
    EXPECT_FLOAT_EQ(Heap->GetBulkLitres(), 0.f);
    // A negative amount must not turn adding into a way of removing material.
    EXPECT_FLOAT_EQ(Heap->AddBulk(C.Soil, -5.f, nullptr), 0.f);

    AZorvItemActor* Shovel = Spawn(FZorvItemInstance::MakeTool(C.Shovel));
    EXPECT_FALSE(Shovel->CanAcceptBulk(C.Soil));
    EXPECT_FLOAT_EQ(Shovel->AddBulk(C.Soil, 5.f, nullptr), 0.f);
    EXPECT_TRUE(Shovel->GetBulkDescription().IsEmpty());
}
