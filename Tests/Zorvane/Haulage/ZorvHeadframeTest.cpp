// The headframe hoist over a 10 m shaft: cranking speeds, the bottom sweep and stop, tipping
// into the best container found once a tip, the settings text both ways, and the skip's
// container rules and texts.

#include "ZorvHaulageTestSite.h"

#include "Engine/World/EngineUtils.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Building/ZorvSellHopper.h"
#include "Zorvane/Haulage/ZorvHeadframe.h"
#include "Zorvane/Haulage/ZorvHoistWinch.h"
#include "Zorvane/Haulage/ZorvSkipBucket.h"
#include "Zorvane/Save/ZorvSettingsText.h"
#include "Zorvane/Scaffold/ZorvBuilderComponent.h"
#include "Engine/Core/StringUtil.h"
#include "Zorvane/Vehicles/ZorvStorageBin.h"
#include "Engine/Physics/CapsuleComponent.h"

#include <gtest/gtest.h>

ZCLASS_IMPL(AZorvHaulageTestSlab)

/// A bulk container that takes what it is offered up to its room.
class AZorvHaulageTestBin : public AActor, public IZorvBulkContainer
{
    ZCLASS(AZorvHaulageTestBin, AActor, Zorvane)
public:
    float RoomLitres = 1000.f;
    float HeldLitres = 0.f;
    bool CanAcceptBulk(UZorvResourceDef* Resource) const override { return Resource != nullptr; }
    float AddBulk(UZorvResourceDef*, float Litres, IZorvWorker*) override
    {
        const float Taken = std::min(Litres, RoomLitres - HeldLitres);
        HeldLitres += Taken;
        return Taken;
    }
};
ZCLASS_IMPL(AZorvHaulageTestBin)

/// The company's hopper, taking everything.
class AZorvHaulageTestHopper : public AZorvSellHopper
{
    ZCLASS(AZorvHaulageTestHopper, AZorvSellHopper, Zorvane)
public:
    AZorvHaulageTestHopper() { bSettleOnGround = false; }
    float HeldLitres = 0.f;
    bool CanAcceptBulk(UZorvResourceDef* Resource) const override { return Resource != nullptr; }
    float AddBulk(UZorvResourceDef*, float Litres, IZorvWorker*) override { return HeldLitres += Litres, Litres; }
};
ZCLASS_IMPL(AZorvHaulageTestHopper)

namespace
{
struct FHoist : FZorvHaulageTestSite
{
    AZorvHeadframe* Frame = nullptr;
    AZorvSkipBucket* Skip = nullptr;
    explicit FHoist(bool bElectric = false)
    {
        Frame = bElectric ? World->SpawnActor<AZorvHeadframeElectric>(FVector::ZeroVector, FRotator())
                          : World->SpawnActor<AZorvHeadframe>(FVector::ZeroVector, FRotator());
        Skip = Frame->Skip.Get();
    }
};
} // namespace

TEST(ZorvHeadframe, SpawnsItsWinchAndSkipAndMeasuresTheShaft)
{
    FHoist Site;
    ASSERT_NE(Site.Skip, nullptr);
    ASSERT_NE(Site.Frame->Winch.Get(), nullptr);
    EXPECT_NEAR(FVector::Dist(Site.Frame->Winch->GetActorLocation(), FVector(-560, 0, 0)), 0.0, 0.01) << "on the collar ground";
    EXPECT_EQ(Site.Skip->GetActorLocation(), FVector(0, 0, 130));
    // The skip stops 3 cm above the floor 1000 cm down: 1000 + 130 - 3.
    EXPECT_NEAR(Site.Frame->BottomCm, 1127.f, 0.5f);
    EXPECT_EQ(Site.Frame->GetStatusText().ToString(), "skip up");
    EXPECT_TRUE(Site.Frame->CanPickUp(nullptr));
}

TEST(ZorvHeadframe, CrankersSetTheSpeedUpToFour)
{
    const struct
    {
        int32 Crankers;
        float CmPerSecond;
        uint8 Counted;
    } Cases[] = {{1, 120.f, 1}, {2, 192.f, 2}, {5, 192.f, 4}};
    for (const auto& C : Cases)
    {
        FHoist Site;
        TArray<AZorvCharacter*> Crew;
        for (int32 I = 0; I < C.Crankers; ++I)
        {
            Crew.push_back(Site.Worker(FVector(-560 + 60 * (I % 3), -150 + 100 * (I / 3), 100)));
        }
        Site.Frame->WinchInteract(Crew[0]);
        ASSERT_EQ(Site.Frame->State, EZorvHoistState::Lowering);
        Site.Run(1.f, 0.05f, [&] {
            for (AZorvCharacter* W : Crew)
            {
                Site.Frame->Crank(W);
            }
        });
        EXPECT_EQ(Site.Frame->NumCranking, C.Counted) << C.Crankers;
        EXPECT_NEAR(Site.Frame->DepthCm, C.CmPerSecond, 0.5f) << C.Crankers;
        // Let go: past 0.45 s nobody counts and the skip hangs where it is, still lowering.
        const float Held = Site.Frame->DepthCm;
        Site.Run(0.6f);
        EXPECT_EQ(Site.Frame->NumCranking, 0);
        EXPECT_NEAR(Site.Frame->DepthCm, Held, C.CmPerSecond * 0.5f);
        const float Hanging = Site.Frame->DepthCm;
        Site.Run(0.5f);
        EXPECT_FLOAT_EQ(Site.Frame->DepthCm, Hanging);
        EXPECT_EQ(Site.Frame->State, EZorvHoistState::Lowering);
    }
}

TEST(ZorvHeadframe, TheBottomStopIsSetWhereTheSkipHangsOrCleared)
{
    FHoist Site;
    AZorvCharacter* Worker = Site.Worker(FVector(-500, 0, 100));
    const struct
    {
        float DepthCm;
        float StopCm;
        const char* Message;
    } Cases[] = {
        {1234.f, 1234.f, "Bottom stop set here: the skip now stops 12.3 m down."},
        {99.f, 0.f, "Bottom stop: all the way down to the shaft floor."},
        {0.f, 0.f, "Bottom stop: all the way down to the shaft floor."},
    };
    for (const auto& C : Cases)
    {
        Site.Frame->DepthCm = C.DepthCm;
        Site.Frame->SetBottomStop(Worker);
        EXPECT_FLOAT_EQ(Site.Frame->BottomStopCm, C.StopCm) << C.DepthCm;
        EXPECT_EQ(FZorvHaulageTestSite::LastMessage(Worker), C.Message) << C.DepthCm;
    }
    // A stop above the floor ends lowering there.
    Site.Frame->DepthCm = 0.f;
    Site.Frame->BottomStopCm = 600.f;
    FString Message;
    EXPECT_FLOAT_EQ(Site.Frame->TraceBottom(Message), 600.f);
    EXPECT_TRUE(Message.empty());
}

TEST(ZorvHeadframe, TheSettingsTextGoesBothWays)
{
    FString Text;
    {
        FHoist Site;
        Site.Skip->AddBulk(Site.Sand, 120.f, nullptr);
        Site.Skip->AddBulk(Site.Clay, 30.5f, nullptr);
        Site.Frame->DepthCm = 850.f;
        Text = Site.Frame->CaptureSettings();
        EXPECT_EQ(Text, "hdepth=850.0;hstop=0.0;hskip=Sand:120.00,Clay:30.50");
    }
    FHoist Site;
    Site.Frame->ApplySettings(ZorvSettingsText::Parse("hdepth=850.0;hstop=0.0;hskip=Sand:120.00,Mystery:9.00,Clay:30.50"));
    EXPECT_EQ(Site.Frame->CaptureSettings(), Text) << "the unknown resource is dropped";
    ASSERT_EQ(Site.Skip->Contents.size(), size_t(2));
    EXPECT_EQ(Site.Skip->Contents[0].Resource.Get(), Site.Sand);
    EXPECT_EQ(Site.Frame->State, EZorvHoistState::Idle);
    // 850 cm is short of the measured 1127 cm: the hand winch carries on down from there.
    EXPECT_EQ(Site.Frame->NextDir, 1);
    EXPECT_NEAR(Site.Skip->GetActorLocation().Z, 130.0 - 850.0, 1e-3);
    EXPECT_FALSE(Site.Frame->CanPickUp(nullptr));
    // At the bottom it would go up next.
    Site.Frame->ApplySettings(ZorvSettingsText::Parse("hdepth=1127.0"));
    EXPECT_EQ(Site.Frame->NextDir, -1);
}

TEST(ZorvHeadframe, TheTipGoesToTheBestContainerFoundOnce)
{
    const struct
    {
        const char* Name;
        bool bHopper, bBin, bBinTakesNothing;
        const char* Status;
    } Cases[] = {
        {"hopper and a nearer bin", true, true, false, ""},
        {"a full bin", false, true, true, "BLOCKED - the drop-off is full"},
        {"nothing near", false, false, false, ""},
    };
    for (const auto& C : Cases)
    {
        FHoist Site;
        AZorvHaulageTestHopper* Hopper = C.bHopper ? Site.World->SpawnActor<AZorvHaulageTestHopper>(FVector(500, 0, 0), FRotator()) : nullptr;
        AZorvHaulageTestBin* Bin = C.bBin ? Site.World->SpawnActor<AZorvHaulageTestBin>(FVector(0, 100, 0), FRotator()) : nullptr;
        if (Bin && C.bBinTakesNothing)
        {
            Bin->RoomLitres = 0.f;
        }
        ASSERT_FLOAT_EQ(Site.Skip->AddBulk(Site.Sand, 130.f, nullptr), 130.f);
        // The skip arrives at the top full.
        Site.Frame->State = EZorvHoistState::Raising;
        Site.Run(2.f);
        EXPECT_EQ(Site.Frame->TipSearches, 1) << C.Name;
        EXPECT_EQ(Site.Frame->Status, C.Status) << C.Name;
        if (Hopper)
        {
            EXPECT_FLOAT_EQ(Hopper->HeldLitres, 130.f) << C.Name;
            EXPECT_FLOAT_EQ(Bin->HeldLitres, 0.f) << C.Name;
        }
        if (C.bBinTakesNothing)
        {
            EXPECT_EQ(Site.Frame->State, EZorvHoistState::Tipping) << C.Name;
            EXPECT_FLOAT_EQ(Site.Skip->GetTotalLitres(), 130.f) << C.Name;
            continue;
        }
        EXPECT_EQ(Site.Frame->State, EZorvHoistState::Idle) << C.Name;
        EXPECT_FLOAT_EQ(Site.Skip->GetTotalLitres(), 0.f) << C.Name;
        if (!C.bHopper)
        {
            float Spilled = 0.f;
            for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(Site.World))
            {
                Spilled += Pile->Litres;
            }
            EXPECT_NEAR(Spilled, 130.f, 0.1f) << C.Name;
        }
    }
}

TEST(ZorvSkipBucket, TakesAndGivesOnlyWhileTheHoistStandsStill)
{
    FHoist Site;
    AZorvSkipBucket& Skip = *Site.Skip;
    EXPECT_EQ(Skip.GetBulkDescription().ToString(), "empty (holds 42 clods)");
    Skip.AddBulk(Site.Sand, 130.f, nullptr);
    EXPECT_EQ(Skip.GetBulkDescription().ToString(), "11/42 clods Sand");
    Skip.AddBulk(Site.Clay, 10.f, nullptr);
    EXPECT_EQ(Skip.GetBulkDescription().ToString(), "12/42 clods Sand (mixed)");
    EXPECT_EQ(Skip.GetPromptText(nullptr).ToString(),
              "Skip (12/42 clods Sand (mixed)) - bring a full spoil sack and press E to empty it in.   [E] ring the bell");
    // Out comes the last to arrive; all but a trace of it removes the entry.
    UZorvResourceDef* Out = nullptr;
    EXPECT_FLOAT_EQ(Skip.TakeBulk(Out, 9.96f, nullptr), 9.96f);
    EXPECT_EQ(Out, Site.Clay);
    EXPECT_EQ(Skip.Contents.size(), size_t(1));
    // Near the brim: at 499.4 L it takes at most 0.6 L more; at 499.5 L it refuses.
    Skip.Contents[0].Litres = 499.4f;
    EXPECT_TRUE(Skip.CanAcceptBulk(Site.Sand));
    EXPECT_NEAR(Skip.AddBulk(Site.Clay, 5.f, nullptr), 0.6f, 1e-3f);
    Skip.Contents.resize(1);
    Skip.Contents[0].Litres = 499.5f;
    EXPECT_FALSE(Skip.CanAcceptBulk(Site.Sand));
    EXPECT_FLOAT_EQ(Skip.AddBulk(Site.Sand, 1.f, nullptr), 0.f);
    // Moving, it neither takes nor gives.
    Skip.Contents[0].Litres = 100.f;
    Site.Frame->State = EZorvHoistState::Lowering;
    EXPECT_FALSE(Skip.CanAcceptBulk(Site.Sand));
    EXPECT_FLOAT_EQ(Skip.TakeBulk(Out, 10.f, nullptr), 0.f);
    EXPECT_EQ(Skip.GetPromptText(nullptr).ToString(), "Skip (8/42 clods Sand) - LOWERING 0.0 / 11.3 m");
}

/// An electric headframe whose power the test switches itself (no generator on the test site).
class AZorvHaulageTestMotor : public AZorvHeadframeElectric
{
    ZCLASS(AZorvHaulageTestMotor, AZorvHeadframeElectric, Zorvane)
public:
    bool NeedsPower() const override { return false; }
};
ZCLASS_IMPL(AZorvHaulageTestMotor)

TEST(ZorvHeadframe, TheElectricHoistCyclesOnPower)
{
    FZorvHaulageTestSite Site;
    AZorvHeadframe* Frame = Site.World->SpawnActor<AZorvHaulageTestMotor>(FVector::ZeroVector, FRotator());
    AZorvSkipBucket* Skip = Frame->Skip.Get();
    ASSERT_NE(Skip, nullptr);
    AZorvCharacter* Worker = Site.Worker(FVector(-500, 0, 100));
    auto RunUntil = [&](auto&& Done, float Limit) {
        float T = 0.f;
        while (!Done() && T < Limit)
        {
            Site.World->Tick(LEVELTICK_All, 0.05f);
            T += 0.05f;
        }
        return T;
    };
    // Without power [E] only says so, and a started run stands still.
    Frame->WinchInteract(Worker);
    EXPECT_EQ(FZorvHaulageTestSite::LastMessage(Worker), "NO POWER - the electric winch needs a fuelled coal generator within 25 m.");
    EXPECT_EQ(Frame->State, EZorvHoistState::Idle);
    Frame->State = EZorvHoistState::Lowering;
    Site.Run(0.5f);
    EXPECT_EQ(Frame->Status, "NO POWER");
    EXPECT_FLOAT_EQ(Frame->DepthCm, 0.f);
    // Powered, it runs down at 300 cm/s and waits at the floor.
    Frame->bPowered = true;
    EXPECT_NEAR(RunUntil([&] { return Frame->State == EZorvHoistState::Idle; }, 10.f), 1127.f / 300.f, 0.15f);
    EXPECT_TRUE(Frame->IsSkipAtBottom());
    EXPECT_EQ(Frame->GetWinchPrompt().ToString(),
              "Electric winch (powered) - skip at 11.3 m, empty (holds 42 clods)   [E] hoist it up   [R] stop at the floor");
    // It goes up by itself at 95 % full: 475 L of 500.
    Skip->AddBulk(Site.Sand, 470.f, nullptr);
    Site.Run(0.5f);
    EXPECT_EQ(Frame->State, EZorvHoistState::Idle);
    Skip->AddBulk(Site.Sand, 5.f, nullptr);
    Site.Run(0.1f);
    EXPECT_EQ(Frame->State, EZorvHoistState::Raising);
    // Up, tipped (spilled: nothing near takes it), and 1.5 s later on its way down again.
    RunUntil([&] { return Frame->State == EZorvHoistState::Idle; }, 20.f);
    EXPECT_FLOAT_EQ(Frame->DepthCm, 0.f);
    EXPECT_FLOAT_EQ(Frame->AutoCycleCooldown, 1.5f);
    EXPECT_NEAR(RunUntil([&] { return Frame->State == EZorvHoistState::Lowering; }, 5.f), 1.5f, 0.1f);
    // Waiting below, the bell brings it straight up.
    RunUntil([&] { return Frame->State == EZorvHoistState::Idle; }, 10.f);
    Frame->RingBell();
    EXPECT_EQ(Frame->State, EZorvHoistState::Raising);
    EXPECT_TRUE(Site.Heard("BELL from 11 m: the skip is ready (0/42 clods) - hoist away!"));
}

TEST(ZorvHeadframe, AMixedSkipOverAOneMaterialBinTipsWhatItTakesAndSpillsTheRest)
{
    FHoist Site;
    // A bin on the collar ground, 447 cm from the frame: it holds one material at a time.
    AZorvStorageBin* Bin = Site.World->SpawnActor<AZorvStorageBin>(FVector(-400, 200, 60), FRotator());
    ASSERT_NE(Bin, nullptr);
    Site.Run(1.f);
    ASSERT_FLOAT_EQ(Site.Skip->AddBulk(Site.Sand, 120.f, nullptr), 120.f);
    ASSERT_FLOAT_EQ(Site.Skip->AddBulk(Site.Clay, 30.f, nullptr), 30.f);
    Site.Frame->State = EZorvHoistState::Raising;
    Site.Run(4.f);
    // The Clay (the last in, the first out) fills the empty bin; the bin refuses the Sand, which
    // nothing else near takes: it goes on the ground in front of the frame.
    EXPECT_EQ(Site.Frame->State, EZorvHoistState::Idle);
    EXPECT_EQ(Site.Frame->Status, "");
    EXPECT_FLOAT_EQ(Site.Skip->GetTotalLitres(), 0.f);
    EXPECT_EQ(Bin->Resource.Get(), Site.Clay);
    EXPECT_NEAR(Bin->Litres, 30.f, 0.01f);
    float Spilled = 0.f;
    for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(Site.World))
    {
        EXPECT_EQ(Pile->Resource.Get(), Site.Sand);
        Spilled += Pile->Litres;
    }
    EXPECT_NEAR(Spilled, 120.f, 0.1f);
    EXPECT_EQ(Site.Frame->TipSearches, 1) << "the world's actors are walked once a tip, not once a tick";
    EXPECT_TRUE(Site.Frame->CanPickUp(nullptr));
}

TEST(ZorvHeadframe, TheSkipWaitsOverAWorkerOnTheShaftFloor)
{
    FZorvHaulageTestSite Site;
    AZorvHeadframe* Frame = Site.World->SpawnActor<AZorvHaulageTestMotor>(FVector::ZeroVector, FRotator());
    AZorvSkipBucket* Skip = Frame->Skip.Get();
    ASSERT_NE(Skip, nullptr);
    // Standing on the floor 1000 cm down, 60 cm off the shaft's middle: under the skip's edge.
    AZorvCharacter* Below = Site.Worker(FVector(60, 0, -1000 + 92));
    Site.Run(0.5f);
    const FVector Stood = Below->GetActorLocation();
    const double Top = Stood.Z + Below->Capsule->GetScaledCapsuleHalfHeight();
    Frame->bPowered = true;
    Frame->State = EZorvHoistState::Lowering;
    Site.Run(6.f);
    // The skip's floor stops within one tick's travel (300 cm/s) above the worker's head.
    const double SkipBottom = Skip->GetActorLocation().Z;
    EXPECT_EQ(Frame->State, EZorvHoistState::Lowering);
    EXPECT_GE(SkipBottom, Top - 2.0);
    EXPECT_LT(SkipBottom, Top + 2.0 + 300.0 * 0.05);
    EXPECT_LT(FVector::Dist2D(Below->GetActorLocation(), Stood), 1.0) << "nobody is shoved aside";
    EXPECT_EQ(Frame->Status, "BLOCKED - someone is under the skip");
    EXPECT_EQ(FZorvHaulageTestSite::LastMessage(Below), "The skip stopped: someone is standing under it.");
    const size_t Told = Below->Messages.size();
    // He steps out from under it: it carries on down to the floor, and he was told once.
    Below->SetActorLocation(FVector(-500, 0, 100));
    Site.Run(2.f);
    EXPECT_EQ(Frame->State, EZorvHoistState::Idle);
    EXPECT_TRUE(Frame->IsSkipAtBottom());
    EXPECT_EQ(Below->Messages.size(), Told);
}

TEST(ZorvSkipBucket, TheSkipCardOfItsHoistsFamilyMakesTheSkipHoldMore)
{
    struct FCase
    {
        const char* Name;
        bool bElectric;
        const char* CardFamily; // null: no card bought
        float Skip;
        /// 500 L times the card.
        float Holds;
    };
    const FCase Cases[] = {
        {"a winch without a card", false, nullptr, 1.f, 500.f},
        {"a winch with its Skip card", false, "Winch", 2.f, 1000.f},
        {"a winch with the electric hoist's card", false, "Hoist", 2.f, 500.f},
        {"an electric hoist with its Skip card", true, "Hoist", 1.5f, 750.f},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        FHoist Site(C.bElectric);
        if (C.CardFamily)
        {
            UZorvToolDef* Card = Site.AddCard(FName("SkipCard"), FName(C.CardFamily), FName("Upgrade.BigSkip"), {{FName("Skip"), C.Skip}});
            Site.GS->Unlocks.push_back(Card->UpgradeId);
        }
        Site.Run(0.1f);
        ASSERT_EQ(Site.Frame->State, EZorvHoistState::Idle);
        EXPECT_FLOAT_EQ(Site.Skip->CapacityLitres, C.Holds);
        // A crew filling it finds it full at that many litres.
        EXPECT_FLOAT_EQ(Site.Skip->AddBulk(Site.Sand, 2000.f, nullptr), C.Holds);
        EXPECT_FALSE(Site.Skip->CanAcceptBulk(Site.Sand));
    }
}

TEST(ZorvHeadframe, AWorkersCrankAndStopCallsTouchOnlyAWinchWithinHisReach)
{
    FHoist Site;
    AZorvHeadframe* Far = Site.World->SpawnActor<AZorvHeadframe>(FVector(3000, 0, 0), FRotator());
    ASSERT_TRUE(Far && Far->Winch.Get());
    AZorvCharacter* Worker = Site.Worker(FVector(-500, -150, 100));
    UZorvBuilderComponent* Builder = Cast<UZorvBuilderComponent>(Worker->Builder.Get());
    ASSERT_NE(Builder, nullptr);
    Site.Frame->WinchInteract(Worker);
    Far->WinchInteract(Site.Worker(FVector(2440, -150, 100)));
    ASSERT_EQ(Site.Frame->State, EZorvHoistState::Lowering);
    ASSERT_EQ(Far->State, EZorvHoistState::Lowering);
    const auto State = [&] {
        return Str::Printf("near %d %.2f %d %.2f | far %d %.2f %d %.2f", int32(Site.Frame->State), Site.Frame->DepthCm, int32(Site.Frame->NumCranking),
                           Site.Frame->BottomCm, int32(Far->State), Far->DepthCm, int32(Far->NumCranking), Far->BottomCm);
    };
    struct FCase
    {
        const char* Name;
        TFunction<void()> Send;
    };
    const FCase Cases[] = {
        {"a crank of nothing", [&] { Builder->ServerCrank(nullptr); }},
        {"a crank of the skip", [&] { Builder->ServerCrank(Site.Skip); }},
        {"a crank of the headframe itself", [&] { Builder->ServerCrank(Site.Frame); }},
        {"a crank of a winch 35 m away", [&] { Builder->ServerCrank(Far->Winch.Get()); }},
        {"a stop of nothing", [&] { Builder->ServerWinchStop(nullptr); }},
        {"a stop of a winch 35 m away", [&] { Builder->ServerWinchStop(Far->Winch.Get()); }},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        Site.Run(0.5f);
        const FString Before = State();
        C.Send();
        Site.World->Tick(LEVELTICK_All, 0.01f);
        EXPECT_EQ(State(), Before);
    }
    // The winch beside him answers.
    Site.Run(0.5f);
    Builder->ServerCrank(Site.Frame->Winch.Get());
    Site.Run(0.1f);
    EXPECT_EQ(Site.Frame->NumCranking, 1);
    EXPECT_GT(Site.Frame->DepthCm, 0.f);
}
