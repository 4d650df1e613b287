// The lost-and-found: the site keeps at most its cap of loose items on the ground, the longest
// untouched ones over it are filed with their own wear and contents, a worker gets them back one
// at a time, and what is kept survives a save and load.

#include "Zorvane/Camp/ZorvLostAndFound.h"

#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/WorldSceneGatherer.h"
#include "Engine/World/EngineUtils.h"
#include "Zorvane/ZorvPictureRenderer.h"
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Items/ZorvTestWorker.h"
#include "Zorvane/Save/ZorvSaveTestSupport.h"
#include "Zorvane/Save/ZorvSiteGather.h"
#include "Zorvane/Save/ZorvSiteRestore.h"
#include "Zorvane/Save/ZorvSiteTestSite.h"

#include <gtest/gtest.h>

#include <algorithm>

using ALostTestWorker = AZorvTestWorker;

namespace
{
TArray<AZorvItemActor*> LooseItems(UWorld* World)
{
    TArray<AZorvItemActor*> Loose;
    for (AZorvItemActor* Item : TActorRange<AZorvItemActor>(World))
    {
        if (!Item->IsActorBeingDestroyed())
        {
            Loose.push_back(Item);
        }
    }
    return Loose;
}

const FZorvLostItem* EntryLike(const AZorvLostAndFound& Bin, const UZorvToolDef* Tool, int32 Durability, float Amount)
{
    for (const FZorvLostItem& Entry : Bin.Held)
    {
        if (Entry.Item.Tool.Get() == Tool && Entry.Item.Durability == Durability && Entry.Item.Amount == Amount)
        {
            return &Entry;
        }
    }
    return nullptr;
}

class ZorvLostAndFoundSave : public FZorvSaveFolderTest
{
};
} // namespace

// 200 visitors each dropping a shovel and a bucket of dirt: 400 loose items. The cap keeps 100 on
// the ground, the newest; the 300 older ones are kept, each as it was (the shovels' wear, the
// buckets' dirt), the identical shovels sharing an entry; an item still reserved for the worker
// it was knocked from stays on the ground.
TEST(ZorvLostAndFound, TheOldestLooseItemsOverTheCapAreFiledAsTheyWere)
{
    FZorvTestSite Site;
    UZorvToolDef* Shovel = Site.AddTool(FName("Shovel"));
    UZorvToolDef* Bucket = Site.AddTool(FName("Bucket"));
    Bucket->ToolClass = EZorvToolClass::Container;
    Bucket->CapacityLitres = 500.f;
    UZorvResourceDef* Dirt = Site.AddResource(FName("Dirt"));
    Site.World->BeginPlay();
    AZorvLostAndFound* Bin = AZorvLostAndFound::Ensure(Site.World);
    ASSERT_NE(Bin, nullptr);
    EXPECT_EQ(AZorvLostAndFound::Ensure(Site.World), Bin) << "one lost-and-found a site";
    ASSERT_EQ(AZorvLostAndFound::MaxLooseItems, 100);

    // Visitors in a shuffled order, so the world's actor order is not the order of their drops.
    constexpr int32 Visitors = 200;
    for (int32 K = 0; K < Visitors; ++K)
    {
        const int32 Visit = (K * 37) % Visitors;
        FZorvItemInstance Worn = FZorvItemInstance::MakeTool(Shovel);
        Worn.Durability = 100 - Visit % 3;
        FZorvItemInstance Full = FZorvItemInstance::MakeTool(Bucket);
        Full.Resource = Dirt;
        Full.Amount = float(Visit + 1);
        for (const FZorvItemInstance& Dropped : {Worn, Full})
        {
            AZorvItemActor* Item = AZorvItemActor::SpawnItem(Site.World, Dropped, FVector(K * 40.0, 0, 200), FVector::ZeroVector);
            ASSERT_NE(Item, nullptr);
            Item->LastTouchedSeconds = double(Visit);
        }
    }
    // The very first visitor's shovel was knocked out of their hands a moment ago.
    ALostTestWorker* Owner = Site.World->SpawnActor<ALostTestWorker>(FVector::ZeroVector, FRotator::ZeroRotator);
    AZorvItemActor* Reserved = nullptr;
    for (AZorvItemActor* Item : LooseItems(Site.World))
    {
        if (Item->LastTouchedSeconds == 0.0 && Item->Item.Tool.Get() == Shovel)
        {
            Reserved = Item;
        }
    }
    ASSERT_NE(Reserved, nullptr);
    Reserved->ReservedFor = Owner;
    Reserved->ReservedUntil = Site.World->GetTimeSeconds() + 30.0;
    ASSERT_EQ(LooseItems(Site.World).size(), 400u);

    EXPECT_EQ(Bin->TidyLooseItems(), 300);
    const TArray<AZorvItemActor*> Left = LooseItems(Site.World);
    ASSERT_EQ(Left.size(), 100u);
    int32 Newest = 0;
    for (const AZorvItemActor* Item : Left)
    {
        Newest += Item->LastTouchedSeconds >= 151.0 ? 1 : 0;
    }
    // Visitors 151..199 keep both their things on the ground, visitor 150 one of two (they tie).
    EXPECT_EQ(Newest, 98) << "the newest stay on the ground, with the reserved shovel";
    EXPECT_TRUE(std::find(Left.begin(), Left.end(), Reserved) != Left.end());

    // Kept: everything of visitors 0..149 but the reserved shovel (299), and one thing of 150.
    EXPECT_EQ(Bin->CountHeld(), 300);
    int32 Buckets = 0;
    for (int32 Visit = 0; Visit <= 150; ++Visit)
    {
        const FZorvLostItem* Kept = EntryLike(*Bin, Bucket, Bucket->MaxDurability, float(Visit + 1));
        Buckets += Kept ? Kept->Count : 0;
        if (Kept)
        {
            EXPECT_EQ(Kept->Item.Resource.Get(), Dirt) << "the bucket keeps its dirt";
        }
    }
    const FZorvLostItem* Worn100 = EntryLike(*Bin, Shovel, 100, 0.f);
    const FZorvLostItem* Worn99 = EntryLike(*Bin, Shovel, 99, 0.f);
    const FZorvLostItem* Worn98 = EntryLike(*Bin, Shovel, 98, 0.f);
    ASSERT_TRUE(Worn100 && Worn99 && Worn98);
    const int32 Shovels = Worn100->Count + Worn99->Count + Worn98->Count;
    EXPECT_EQ(Buckets + Shovels, 300);
    EXPECT_GE(Buckets, 150);
    EXPECT_LE(Buckets, 151);
    // Visits 1..149 wear 99 and 98 fifty times each and 100 49 times; visit 150's wore 100.
    EXPECT_EQ(Worn99->Count, 50);
    EXPECT_EQ(Worn98->Count, 50);
    EXPECT_EQ(Worn100->Count, Shovels - 100);
    EXPECT_EQ(Bin->Held.size(), size_t(Buckets + 3)) << "every bucket its own entry, the shovels three";

    EXPECT_EQ(Bin->TidyLooseItems(), 0) << "at the cap nothing more is filed";
}

// [E] hands the oldest thing kept into the hotbar; with the hands full nothing leaves the bin;
// a heap of one resource comes out a stack at a time.
TEST(ZorvLostAndFound, HandsBackTheOldestFirstAndNothingWhenHandsAreFull)
{
    FZorvTestSite Site;
    UZorvToolDef* Shovel = Site.AddTool(FName("Shovel"));
    UZorvToolDef* Pick = Site.AddTool(FName("Pickaxe"));
    UZorvResourceDef* Opal = Site.AddResource(FName("Opal"));
    Opal->StackSize = 10;
    Site.World->BeginPlay();
    AZorvLostAndFound* Bin = AZorvLostAndFound::Ensure(Site.World);
    ALostTestWorker* Worker = Site.World->SpawnActor<ALostTestWorker>(FVector::ZeroVector, FRotator::ZeroRotator);

    EXPECT_EQ(Bin->GetPromptText(Worker).ToString(), "Lost and found (empty)");
    Bin->Keep(FZorvItemInstance::MakeTool(Shovel), 2);
    Bin->Keep(FZorvItemInstance::MakeResource(Opal, 7.f));
    Bin->Keep(FZorvItemInstance::MakeResource(Opal, 8.f));
    Bin->Keep(FZorvItemInstance());
    ASSERT_EQ(Bin->Held.size(), 2u) << "the opals share one entry, an empty item is no entry";
    EXPECT_FLOAT_EQ(Bin->Held[1].Item.Amount, 15.f);
    EXPECT_EQ(Bin->GetPromptText(Worker).ToString(), "[E] Lost and found: take Shovel (3 things kept)");

    Bin->Interact(Worker);
    EXPECT_EQ(Worker->Lines.back(), "You took the Shovel from the lost-and-found.");
    EXPECT_EQ(Worker->Hotbar->Slots[0].Tool.Get(), Shovel);
    EXPECT_EQ(Bin->Held[0].Count, 1);

    Worker->Hotbar->AddItem(FZorvItemInstance::MakeTool(Pick));
    Bin->Interact(Worker);
    EXPECT_EQ(Worker->Lines.back(), "Hands full - drop something first (G), then come back to the lost-and-found.");
    EXPECT_EQ(Bin->CountHeld(), 2);

    Worker->Hotbar->SetSlot(0, FZorvItemInstance());
    Worker->Hotbar->SetSlot(1, FZorvItemInstance());
    Bin->Interact(Worker);
    ASSERT_EQ(Bin->Held.size(), 1u);
    Bin->Interact(Worker);
    EXPECT_FLOAT_EQ(Bin->Held[0].Item.Amount, 5.f) << "ten opals out, five left";
    EXPECT_EQ(Worker->Hotbar->Slots[1].Resource.Get(), Opal);
    EXPECT_FLOAT_EQ(Worker->Hotbar->Slots[1].Amount, 10.f);
}

// What the lost-and-found keeps goes into the site's save and comes back on load, counts and
// wear as they were; a fresh site with a save of many loose items trims them on its first tidy.
TEST_F(ZorvLostAndFoundSave, WhatItKeepsSurvivesASaveAndLoad)
{
    constexpr int32 LooseSaved = 130;
    {
        FZorvSaveTestSite Site(false);
        Site.World->BeginPlay();
        AZorvLostAndFound* Bin = AZorvLostAndFound::Ensure(Site.World);
        FZorvItemInstance Worn = FZorvItemInstance::MakeTool(Site.Shovel);
        Worn.Durability = 41;
        Bin->Keep(Worn, 187);
        Bin->Keep(FZorvItemInstance::MakeResource(Site.Dirt, 12.5f));
        for (int32 I = 0; I < LooseSaved; ++I)
        {
            AZorvItemActor::SpawnItem(Site.World, FZorvItemInstance::MakeTool(Site.Shovel), FVector(I * 50.0, 0, 100), FVector::ZeroVector);
        }
        FZorvSaveTestFields Fields;
        ASSERT_TRUE(ZorvSiteGather::SaveSite(Site.World, Site.GS, TestSlot("lost"), Fields.Get(), false, false));
    }
    FZorvSaveTestSite Fresh(false);
    Fresh.World->BeginPlay();
    FZorvSaveTestFields Fields;
    ASSERT_TRUE(ZorvSiteRestore::Restore(Fresh.World, Fresh.GS, Fresh.Registry, TestSlot("lost"), Fields.Get()));
    AZorvLostAndFound* Bin = AZorvLostAndFound::Find(Fresh.World);
    ASSERT_NE(Bin, nullptr);
    ASSERT_EQ(Bin->Held.size(), 2u);
    EXPECT_EQ(Bin->Held[0].Item.Tool.Get(), Fresh.Shovel);
    EXPECT_EQ(Bin->Held[0].Item.Durability, 41);
    EXPECT_EQ(Bin->Held[0].Count, 187);
    EXPECT_EQ(Bin->Held[1].Item.Resource.Get(), Fresh.Dirt);
    EXPECT_FLOAT_EQ(Bin->Held[1].Item.Amount, 12.5f);
    ASSERT_EQ(LooseItems(Fresh.World).size(), size_t(LooseSaved));

    // The host's tidy runs every two seconds.
    for (int32 Frame = 0; Frame < 70; ++Frame)
    {
        Fresh.World->Tick(LEVELTICK_All, 1.f / 30.f);
    }
    EXPECT_EQ(LooseItems(Fresh.World).size(), size_t(AZorvLostAndFound::MaxLooseItems));
    EXPECT_EQ(Bin->CountHeld(), 187 + 1 + (LooseSaved - AZorvLostAndFound::MaxLooseItems));
}

// Looking at the bin: the lost-and-found from the front and from a front corner fills the middle of
// the view (ZORV_LOST_SHOTS names a folder to keep "lost_and_found_N.png" in).
TEST(ZorvLostAndFound, TheLostAndFoundShelvesShowTheirItems)
{
    FZorvPictureRenderer Pictures("ZORV_LOST_SHOTS", 900, 600);
    if (!Pictures.Renderer)
    {
        GTEST_SKIP() << Pictures.Why;
    }
    FZorvTestSite Site;
    Site.World->BeginPlay();
    AZorvLostAndFound* Bin = Site.World->SpawnActor<AZorvLostAndFound>(FVector::ZeroVector, FRotator::ZeroRotator);
    ASSERT_NE(Bin, nullptr);
    ASSERT_NE(Bin->Mesh->GetStaticMesh(), nullptr) << "the bin shows its own mesh";
    FRenderScene Scene;
    FWorldSceneGatherer::Gather(Site.World, Scene, false);
    const float Views[2][4] = {{260.f, 0.f, 130.f, 180.f}, {200.f, 180.f, 160.f, 222.f}};
    for (int32 I = 0; I < 2; ++I)
    {
        Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{Views[I][0], Views[I][1], Views[I][2]}, -12.f, Views[I][3], 70.f);
        ExpectSubject(Pictures.ShootSubject(Scene, FRenderScene(), Str::Printf("lost_and_found_%d.png", I)),
                      {.MinCoverage = 0.0602, .MaxCoverage = 0.204, .CentreX = 0.49, .CentreY = 0.58, .Slack = 0.15,
                       .R = 140, .G = 169, .B = 187},
                      Str::Printf("lost_and_found_%d.png", I));
    }
}
