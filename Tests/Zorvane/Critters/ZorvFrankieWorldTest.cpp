// Frankie in a world on a slab by the claim: a stick visit walks in from out of sight, greets,
// leaves one stick by the claim and goes; a return visit fetches Kevin's loot out of the dumpster
// after a standoff and leaves it with a note; his props and counters survive a save; the drawn
// body's greeting curves.

#include "../Core/ZorvTestSite.h"
#include "Zorvane/Core/ZorvTestGroundSlab.h"

#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Comedy/ZorvComedyDirector.h"
#include "Zorvane/Critters/ZorvFrankie.h"
#include "Zorvane/Critters/ZorvFrankieBody.h"
#include "Zorvane/Critters/ZorvFrankieProp.h"
#include "Zorvane/Critters/ZorvKevin.h"
#include "Zorvane/Critters/ZorvKevinDumpster.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Save/ZorvSavedComedy.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using EMode = EZorvFrankieMode;

struct FFrankieCamp
{
    FZorvTestSite Site;
    AZorvComedyDirector* Director = nullptr;
    AZorvKevinDumpster* Dumpster = nullptr;
    AZorvKevin* Kevin = nullptr;
    AZorvFrankie* Frankie = nullptr;

    FFrankieCamp()
    {
        Site.World->BeginPlay();
        // One slab under the camp and the claim (the claim's centre is the origin without terrain).
        AZorvTestGroundSlab* Slab =
            Site.World->SpawnActor<AZorvTestGroundSlab>(FVector(-2400, 0, -AZorvTestGroundSlab::HalfThicknessCm), FRotator::ZeroRotator);
        Slab->Tags.push_back(FName("ZorvGround"));
        Director = Site.World->SpawnActor<AZorvComedyDirector>();
        Dumpster = Site.World->SpawnActor<AZorvKevinDumpster>(FVector(-5950, -350, 0), FRotator::ZeroRotator);
        Director->Dumpster = Dumpster;
        Kevin = Site.World->SpawnActor<AZorvKevin>(FVector(-5650, -350, 22), FRotator(0, 180, 0));
        Director->Kevin = Kevin;
        Frankie = Site.World->SpawnActor<AZorvFrankie>(FVector(-6300, -1500, 30), FRotator::ZeroRotator);
        Director->Frankie = Frankie;
    }

    // Runs until Done or Seconds pass; the modes he went through, each once in order.
    template <typename F> TArray<EMode> RunUntil(float Seconds, F Done)
    {
        TArray<EMode> Modes;
        for (float T = 0.f; T < Seconds && !Done(); T += 0.05f)
        {
            Site.World->Tick(LEVELTICK_All, 0.05f);
            if (Modes.empty() || Modes.back() != Frankie->Mode)
            {
                Modes.push_back(Frankie->Mode);
            }
        }
        return Modes;
    }

    TArray<AZorvFrankieProp*> Props() const
    {
        TArray<AZorvFrankieProp*> Out;
        for (AZorvFrankieProp* Prop : TActorRange<AZorvFrankieProp>(Site.World))
        {
            if (!Prop->IsActorBeingDestroyed())
            {
                Out.push_back(Prop);
            }
        }
        return Out;
    }
};
} // namespace

TEST(ZorvFrankie, AStickVisitWalksInLeavesOneStickByTheClaimAndGoes)
{
    FFrankieCamp Camp;
    EXPECT_FALSE(Camp.Frankie->bShown);
    ASSERT_TRUE(Camp.Frankie->StartVisit(EZorvFrankieVisit::Stick));
    EXPECT_TRUE(Camp.Frankie->bShown);
    EXPECT_TRUE(Camp.Frankie->bCarryingStick);
    // Nobody watches: he enters on foot from the first entry, 11 m out, and the claim keeps 4.8 m clear.
    EXPECT_NEAR(FVector::Dist2D(Camp.Frankie->GetFeet(), Camp.Frankie->DropSpot), 1100.0, 60.0);
    EXPECT_GE(FVector::Dist2D(Camp.Frankie->DropSpot, FVector::ZeroVector), 480.0);
    // A second visit cannot start while one runs.
    EXPECT_FALSE(Camp.Frankie->StartVisit(EZorvFrankieVisit::Stick));

    const TArray<EMode> Modes = Camp.RunUntil(40.f, [&] { return Camp.Frankie->Mode == EMode::Away; });
    const TArray<EMode> Expected = {EMode::Arrive, EMode::Greet, EMode::Gift, EMode::Gnaw, EMode::Leave, EMode::Away};
    EXPECT_EQ(Modes, Expected);
    EXPECT_FALSE(Camp.Frankie->bShown);
    EXPECT_FALSE(Camp.Frankie->bCarryingStick);
    const TArray<AZorvFrankieProp*> Props = Camp.Props();
    ASSERT_EQ(Props.size(), 1u);
    EXPECT_EQ(Props[0]->Kind, AZorvFrankieProp::StickKind);
    EXPECT_LT(FVector::Dist2D(Props[0]->GetActorLocation(), Camp.Frankie->DropSpot), 60.0);
    EXPECT_EQ(Camp.Director->FrankieSticks, 1);
    EXPECT_EQ(Camp.Director->FrankieVisits, 1);
    EXPECT_EQ(Camp.Frankie->Plan.VisitsThisShift, 1);
    EXPECT_EQ(Camp.Frankie->CountThingsLyingAbout(), 1);
}

TEST(ZorvFrankie, AReturnVisitFetchesKevinsLootAfterAStandoffAndLeavesANote)
{
    FFrankieCamp Camp;
    UZorvToolDef* Pick = Camp.Site.AddTool(FName("Pickaxe"));
    Camp.Dumpster->AddToStash(FZorvItemInstance::MakeTool(Pick));
    ASSERT_TRUE(Camp.Frankie->StartVisit(EZorvFrankieVisit::Return));
    EXPECT_EQ(Camp.Frankie->Mode, EMode::ToDumpster);
    const TArray<EMode> Modes = Camp.RunUntil(60.f, [&] { return Camp.Frankie->Mode == EMode::Away; });
    // The claim is 50 m off: after 10 s of walking with the spot still far, unwatched, he takes a
    // shortcut and pops up by it.
    const TArray<EMode> Expected = {EMode::ToDumpster, EMode::Standoff, EMode::Deliver, EMode::Hidden, EMode::Deliver,
                                    EMode::Greet,      EMode::Gift,     EMode::Gnaw,    EMode::Leave,  EMode::Away};
    EXPECT_EQ(Modes, Expected);
    EXPECT_EQ(Camp.Frankie->Standoffs, 1);
    EXPECT_EQ(Camp.Frankie->Shortcuts, 1);
    EXPECT_TRUE(Camp.Dumpster->Stash.empty());
    EXPECT_EQ(Camp.Director->FrankieReturns, 1);
    int32 Picks = 0;
    for (AZorvItemActor* Item : TActorRange<AZorvItemActor>(Camp.Site.World))
    {
        Picks += Item->Item.Tool.Get() == Pick ? 1 : 0;
    }
    EXPECT_EQ(Picks, 1);
    const TArray<AZorvFrankieProp*> Props = Camp.Props();
    ASSERT_EQ(Props.size(), 1u);
    EXPECT_EQ(Props[0]->Kind, AZorvFrankieProp::NoteKind);
    EXPECT_EQ(Props[0]->Text, "Sorry about Kevin. \xE2\x80\x94"
                              "F");
}

TEST(ZorvFrankie, HisPropsCountersAndKevinsLootSurviveASave)
{
    FFrankieCamp Camp;
    UZorvToolDef* Pick = Camp.Site.AddTool(FName("Pickaxe"));
    AZorvFrankieProp::Spawn(Camp.Site.World, AZorvFrankieProp::StickKind, FVector(-900, 300, 0), 40.f, FString());
    AZorvFrankieProp::Spawn(Camp.Site.World, AZorvFrankieProp::NoteKind, FVector(-950, 360, 0), -20.f, "Sorry about Kevin. \xE2\x80\x94"
                                                                                                        "F");
    Camp.Frankie->Plan.VisitsThisShift = 1;
    Camp.Frankie->Plan.VisitsSinceReturn = 2;
    Camp.Frankie->Plan.NextVisitTime = Camp.Site.World->GetTimeSeconds() + 500.0;
    // Mid-visit with Kevin's pick in his mouth: the pick is saved on the front of the stash.
    Camp.Dumpster->AddToStash(FZorvItemInstance::MakeTool(Camp.Site.AddTool(FName("Shovel"))));
    Camp.Frankie->Carried = FZorvItemInstance::MakeTool(Pick);
    Camp.Frankie->bReturningLoot = true;
    FZorvSavedComedy Saved;
    Camp.Director->SaveState(Saved);
    ASSERT_EQ(Saved.FrankieProps.size(), 2u);
    EXPECT_EQ(Saved.FrankieVisitsThisShift, 1);
    EXPECT_EQ(Saved.FrankieVisitsSinceReturn, 2);
    EXPECT_NEAR(Saved.FrankieNextVisitIn, 500.f, 0.01f);
    ASSERT_EQ(Saved.KevinStash.size(), 2u);
    EXPECT_EQ(Saved.KevinStash[0].ToolId, FName("Pickaxe"));
    EXPECT_EQ(Saved.KevinStash[1].ToolId, FName("Shovel"));

    // A new site: the props come back where they lay, he is home and hidden with the counters.
    FFrankieCamp Loaded;
    Loaded.Site.AddTool(FName("Pickaxe"));
    Loaded.Site.AddTool(FName("Shovel"));
    Loaded.Director->RestoreState(Saved);
    const TArray<AZorvFrankieProp*> Props = Loaded.Props();
    ASSERT_EQ(Props.size(), 2u);
    EXPECT_EQ(Loaded.Frankie->CountThingsLyingAbout(), 2);
    EXPECT_EQ(Loaded.Dumpster->Stash.size(), 2u);
    EXPECT_FALSE(Loaded.Frankie->bShown);
    EXPECT_TRUE(Loaded.Frankie->Carried.IsEmpty());
    EXPECT_EQ(Loaded.Frankie->Plan.VisitsThisShift, 1);
    EXPECT_EQ(Loaded.Frankie->Plan.VisitsSinceReturn, 2);
    bool bNote = false;
    for (const AZorvFrankieProp* Prop : Props)
    {
        if (Prop->Kind == AZorvFrankieProp::NoteKind)
        {
            bNote = true;
            EXPECT_NEAR(Prop->GetActorLocation().X, -950.0, 0.01);
            EXPECT_NEAR(Prop->GetActorLocation().Z, 8.0, 0.01);
            EXPECT_NEAR(Prop->GetActorRotation().Yaw, -20.0, 0.01);
        }
    }
    EXPECT_TRUE(bNote);
}

TEST(ZorvFrankieBody, GreetingTailSlapBowAndGiftDip)
{
    struct FCase
    {
        EMode Mode;
        float T;
        float TailLift, Bow, Dip, Sit;
    };
    // Worked by hand from the curves: the tail rises over 0.33 s, is slapped down to -0.7 by
    // 0.42 s and recovers by 0.9 s; the bow peaks at 1.5 s; the gift dip peaks at 0.7 s.
    const FCase Cases[] = {
        {EMode::Greet, 0.165f, 0.5f, 0.f, 0.f, 0.732f},
        {EMode::Greet, 0.33f, 1.f, 0.f, 0.f, 1.f},
        {EMode::Greet, 0.42f, -0.7f, 0.f, 0.f, 1.f},
        {EMode::Greet, 0.66f, -0.35f, 0.f, 0.f, 1.f},
        {EMode::Greet, 0.95f, 0.f, 0.1305f, 0.f, 1.f},
        {EMode::Greet, 1.5f, 0.f, 1.f, 0.f, 1.f},
        {EMode::Gift, 0.7f, 0.f, 0.f, 1.f, 0.f},
        {EMode::Standoff, 1.5f, 0.f, 1.f, 0.f, 1.f},
    };
    for (const FCase& C : Cases)
    {
        const FZorvCritterPose P = ZorvFrankieBody::PoseFor(C.Mode, C.T, 0.f, false);
        EXPECT_NEAR(P.TailLift, C.TailLift, 0.01f) << int32(C.Mode) << " at " << C.T;
        EXPECT_NEAR(P.Bow, C.Bow, 0.01f) << int32(C.Mode) << " at " << C.T;
        EXPECT_NEAR(P.Dip, C.Dip, 0.01f) << int32(C.Mode) << " at " << C.T;
        EXPECT_NEAR(P.Sit, C.Sit, 0.01f) << int32(C.Mode) << " at " << C.T;
    }
    // Walking at 18 cm/s or more he does not stand about looking at cameras.
    EXPECT_TRUE(ZorvFrankieBody::IsIdle(EMode::Arrive, 3.f, 17.f));
    EXPECT_FALSE(ZorvFrankieBody::IsIdle(EMode::Arrive, 3.f, 18.f));
    EXPECT_FALSE(ZorvFrankieBody::IsIdle(EMode::Gnaw, 3.f, 0.f));
}
