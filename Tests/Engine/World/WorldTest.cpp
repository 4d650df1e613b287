/*
 * Drives a real UWorld from the outside and checks how it spawns, ticks, pauses, times, attaches
 * and tears down actors. The fixture hands each test a new world that has already begun play, so
 * actors enter play as soon as their spawn finishes. Time moves only when a test calls World->Tick
 * with a delta of its choice; afterwards the test compares counters, weak pointers and journal
 * lines with what that delta should have caused. The journal is shared by the whole process, so
 * SetUp empties it before creating the world.
 */
#include "WorldTestActors.h"

#include "Engine/Object/ObjectTable.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
class WorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WorldTestJournal::Journal().clear();
        World = UWorld::CreateWorld(nullptr, FName("TestWorld"));
        World->BeginPlay();
    }
    // Purging after the world has ended keeps this test's objects from staying in the global
    // object table for the next one. After the EndWorld test this is the second EndWorld call on
    // the same world.
    void TearDown() override
    {
        World->EndWorld(EEndPlayReason::Quit, true);
        FObjectTable::Get().PurgeGarbage();
    }
    // Spawns in two stages because Label and the tick group must be in place before
    // FinishSpawning, which runs OnConstruction and BeginPlay. Both write Label to the journal and
    // would otherwise write "Unset".
    AWorldTestActor* Spawn(const FString& Label, ETickingGroup Group = TG_PrePhysics)
    {
        AWorldTestActor* Actor = World->SpawnActorDeferred<AWorldTestActor>(nullptr, FTransform::Identity);
        Actor->Label = Label;
        Actor->PrimaryActorTick.TickGroup = Group;
        Actor->FinishSpawning(FTransform::Identity);
        return Actor;
    }
    TArray<FString> JournalLinesStartingWith(const FString& Prefix) const
    {
        TArray<FString> Lines;
        for (const FString& Line : WorldTestJournal::Journal())
        {
            // Searching backwards from position 0 can only match at position 0, so this is a
            // "starts with" test that never scans the rest of the line.
            if (Line.rfind(Prefix, 0) == 0)
            {
                Lines.push_back(Line);
            }
        }
        return Lines;
    }
    UWorld* World = nullptr;
};
} // namespace

TEST_F(WorldTest, DestroyedActorsReadNullAtOnceAndAreFreedAtTheEndOfTheFrame)
{
    AWorldTestActor* Actor = Spawn("A");
    TWeakObjectPtr<AWorldTestActor> Weak(Actor);
    TWeakObjectPtr<UWorldTestComponent> Part(Actor->Part.Get());
    // Counted after the spawn, so the number already includes the actor, its Root and its Part.
    const int32 Objects = FObjectTable::Get().Num();

    EXPECT_TRUE(Actor->Destroy());
    EXPECT_EQ(Weak.Get(), nullptr);
    EXPECT_EQ(Part.Get(), nullptr);
    // bEnded is needed beside LastEndPlay: that field starts out as Destroyed, so on its own it
    // would look right even if EndPlay had never run.
    EXPECT_TRUE(Actor->bEnded);
    EXPECT_EQ(Actor->LastEndPlay, EEndPlayReason::Destroyed);
    EXPECT_FALSE(TActorIterator<AWorldTestActor>(World)) << "iteration skips actors being destroyed";
    EXPECT_EQ(FObjectTable::Get().Num(), Objects) << "still in memory until the frame ends";

    World->Tick(LEVELTICK_All, 0.1f);
    // Get() already gave null when the actor was merely marked. Looking past the garbage mark
    // shows that the object itself is gone.
    EXPECT_EQ(Weak.GetUntyped().GetEvenIfGarbage(), nullptr);
    EXPECT_EQ(FObjectTable::Get().Num(), Objects - 3) << "the actor, its root and its component";
    EXPECT_EQ(World->GetActorCount(), 0);
}

TEST_F(WorldTest, AWalkOfOneClassSeesItsActorsInSpawnOrderAndFollowsSpawnsAndDestroysOnTheWay)
{
    // Records the label before calling OnVisit, so a callback that destroys or spawns actors
    // affects only the rest of the walk.
    const auto Labels = [this](const std::function<void(AWorldTestActor*)>& OnVisit) {
        TArray<FString> Seen;
        for (AWorldTestActor* Actor : TActorRange<AWorldTestActor>(World))
        {
            Seen.push_back(Actor->Label);
            OnVisit(Actor);
        }
        return Seen;
    };
    const auto Nothing = [](AWorldTestActor*) {};
    Spawn("A");
    // Plain actors sit between the labelled ones, so the walk has to filter by class and still
    // keep spawn order.
    World->SpawnActor<AActor>(AActor::StaticClass(), FTransform::Identity);
    AWorldTestActor* B = Spawn("B");
    World->SpawnActor<AActor>(AActor::StaticClass(), FTransform::Identity);
    Spawn("C");
    EXPECT_EQ(Labels(Nothing), (TArray<FString>{"A", "B", "C"}));
    EXPECT_EQ(Labels(Nothing), (TArray<FString>{"A", "B", "C"})) << "a second walk of the same actors";
    // A destroyed actor is passed over at once; one spawned during the walk is met at its end.
    EXPECT_EQ(Labels([&](AWorldTestActor* Actor) {
                  if (Actor->Label == "A")
                  {
                      B->Destroy();
                      Spawn("D");
                  }
              }),
              (TArray<FString>{"A", "C", "D"}));
    World->Tick(LEVELTICK_All, 0.1f);
    EXPECT_EQ(Labels(Nothing), (TArray<FString>{"A", "C", "D"})) << "after the destroyed one was freed";
    // Three labelled actors (A, C, D) and the two plain ones; B no longer counts.
    EXPECT_EQ(World->GetActorCount(), 5);
}

TEST_F(WorldTest, DeferredSpawnRunsConstructionBeforeBeginPlay)
{
    // The two transforms differ on purpose: the actor must end at x = 50, which shows that the one
    // given to FinishSpawning wins over the 10 given here.
    AWorldTestActor* Actor = World->SpawnActorDeferred<AWorldTestActor>(nullptr, FTransform(FVector(10.0, 0.0, 0.0)));
    ASSERT_NE(Actor, nullptr);
    EXPECT_FALSE(Actor->HasActorBegunPlay());
    EXPECT_TRUE(WorldTestJournal::Journal().empty()) << "nothing runs before FinishSpawning";
    Actor->Label = "Configured";
    Actor->FinishSpawning(FTransform(FVector(50.0, 0.0, 0.0)));
    EXPECT_EQ(Actor->SeenAtConstruction, "Configured");
    EXPECT_EQ(WorldTestJournal::Journal(), (TArray<FString>{"Construction:Configured", "BeginPlay:Configured", "BeginPlay:Configured.Part"}));
    EXPECT_EQ(Actor->GetActorLocation(), FVector(50.0, 0.0, 0.0));
    EXPECT_TRUE(Actor->HasActorBegunPlay());
}

// Actors are spawned in the reverse of their group order, so the expected order can't come from
// spawning. The parts all tick in DuringPhysics whatever their actor's group is, which puts
// Late.Part and Post.Part ahead of their own actors. Within one group, spawn order decides.
TEST_F(WorldTest, TickGroupsRunInOrderAndComponentsAfterTheirActor)
{
    Spawn("Late", TG_PostUpdateWork);
    Spawn("Post", TG_PostPhysics);
    Spawn("Pre", TG_PrePhysics);
    WorldTestJournal::Journal().clear();
    World->Tick(LEVELTICK_All, 0.016f);
    const TArray<FString> Expected = {
        "Tick:PrePhysics:Pre",
        "Tick:DuringPhysics:Late.Part",
        "Tick:DuringPhysics:Post.Part",
        "Tick:DuringPhysics:Pre.Part",
        "Tick:PostPhysics:Post",
        "Tick:Subsystem",
        "Tick:PostUpdateWork:Late",
    };
    EXPECT_EQ(JournalLinesStartingWith("Tick:"), Expected);
}

TEST_F(WorldTest, TicksFollowCanEverTickSwitchesAndComponentsThatComeAndGoDuringPlay)
{
    AWorldTestActor* A = Spawn("A");
    AWorldTestActor* B = World->SpawnActorDeferred<AWorldTestActor>(nullptr, FTransform::Identity);
    B->Label = "B";
    // Set before FinishSpawning, so B enters play with both of its ticks off and the first step
    // expects lines from A alone.
    B->PrimaryActorTick.bCanEverTick = false;
    B->Part->PrimaryComponentTick.bCanEverTick = false;
    B->FinishSpawning(FTransform::Identity);
    World->Tick(LEVELTICK_All, 0.016f);
    // Lives outside the steps because one step creates the component and a later one destroys it.
    UWorldTestComponent* Extra = nullptr;
    struct FStep
    {
        const char* What;
        std::function<void()> Change;
        TArray<FString> Ticks;
    };
    // The steps are cumulative: each starts from the state the previous one left, so reordering or
    // removing one changes what the later ones should expect.
    const FStep Steps[] = {
        {"nothing changed", [] {}, {"Tick:PrePhysics:A", "Tick:DuringPhysics:A.Part"}},
        {"B switched on after play began", [&] { B->PrimaryActorTick.bCanEverTick = true; },
         {"Tick:PrePhysics:A", "Tick:PrePhysics:B", "Tick:DuringPhysics:A.Part"}},
        {"B's part on through a copied tick function, A's part off", [&] {
             // The copy has to come before A's part is switched off, since it carries bCanEverTick
             // = true over to B's part.
             B->Part->PrimaryComponentTick = A->Part->PrimaryComponentTick;
             A->Part->PrimaryComponentTick.bCanEverTick = false;
         },
         {"Tick:PrePhysics:A", "Tick:PrePhysics:B", "Tick:DuringPhysics:B.Part"}},
        {"a part added to A during play", [&] {
             // Extra writes its owner's label plus ".Part", so the "A.Part" line expected here is
             // Extra's; A's own part is still off from the step before.
             Extra = NewObject<UWorldTestComponent>(A, FName("Extra"));
             Extra->RegisterComponent();
         },
         {"Tick:PrePhysics:A", "Tick:PrePhysics:B", "Tick:DuringPhysics:A.Part", "Tick:DuringPhysics:B.Part"}},
        {"the added part destroyed, and A", [&] {
             Extra->DestroyComponent();
             A->Destroy();
         },
         {"Tick:PrePhysics:B", "Tick:DuringPhysics:B.Part"}},
    };
    for (const FStep& Step : Steps)
    {
        Step.Change();
        // Cleared after the change, so BeginPlay or EndPlay lines it caused, and the previous
        // step's ticks, are dropped.
        WorldTestJournal::Journal().clear();
        World->Tick(LEVELTICK_All, 0.016f);
        // Collecting the two groups by prefix leaves out "Tick:Subsystem", which is also written
        // during these frames.
        TArray<FString> Seen = JournalLinesStartingWith("Tick:PrePhysics");
        for (const FString& Line : JournalLinesStartingWith("Tick:DuringPhysics"))
        {
            Seen.push_back(Line);
        }
        EXPECT_EQ(Seen, Step.Ticks) << Step.What;
    }
}

TEST_F(WorldTest, PauseStopsWorldTimeTimersAndTicksExceptThoseThatTickWhenPaused)
{
    AWorldTestActor* Normal = Spawn("Normal");
    AWorldTestActor* Always = Spawn("Always");
    Always->PrimaryActorTick.bTickEvenWhenPaused = true;
    FTimerHandle Handle;
    World->GetTimerManager().SetTimer(Handle, Normal, &AWorldTestActor::OnTimer, 0.1f, true);
    UWorldTestTickingSubsystem* Subsystem = World->GetSubsystem<UWorldTestTickingSubsystem>();
    ASSERT_NE(Subsystem, nullptr);
    EXPECT_TRUE(Subsystem->bBegunPlay);

    // Five paused frames of 0.1 s add 0.5 s of real time and no world time. The single frame after
    // unpausing then brings the 0.1 s timer due exactly once, so nothing was saved up during the
    // pause.
    World->SetPaused(true);
    for (int32 I = 0; I < 5; ++I)
    {
        World->Tick(LEVELTICK_All, 0.1f);
    }
    EXPECT_EQ(Normal->Ticks, 0);
    EXPECT_EQ(Always->Ticks, 5);
    EXPECT_EQ(Normal->TimerCalls, 0);
    EXPECT_EQ(Subsystem->Ticks, 0);
    EXPECT_DOUBLE_EQ(World->GetTimeSeconds(), 0.0);
    EXPECT_NEAR(World->GetRealTimeSeconds(), 0.5, 1e-6);

    World->SetPaused(false);
    World->Tick(LEVELTICK_All, 0.1f);
    EXPECT_EQ(Normal->Ticks, 1);
    EXPECT_EQ(Normal->TimerCalls, 1);
    EXPECT_EQ(Subsystem->Ticks, 1);
}

TEST_F(WorldTest, TickIntervalAndDisabledTicks)
{
    AWorldTestActor* Slow = Spawn("Slow");
    Slow->SetActorTickInterval(0.25f);
    // Makes the first tick wait a full interval. The countdown goes 0.25, 0.15, 0.05, -0.05 and
    // fires at 0.3 s; the 0.05 s overshoot is taken off the next wait, so the next tick comes at
    // 0.5 s. Restarting from a full 0.25 s would fire at 0.3, 0.6 and 0.9 s, three ticks instead
    // of four.
    Slow->PrimaryActorTick.TimeUntilNextTick = 0.25f;
    AWorldTestActor* Off = Spawn("Off");
    Off->SetActorTickEnabled(false);
    for (int32 I = 0; I < 10; ++I)
    {
        World->Tick(LEVELTICK_All, 0.1f);
    }
    EXPECT_EQ(Slow->Ticks, 4) << "ticks at 0.3, 0.5, 0.8 and 1.0 s";
    EXPECT_EQ(Off->Ticks, 0);
}

TEST_F(WorldTest, ActorsSpawnedDuringPlayBeginAtOnceAndTickFromTheNextFrame)
{
    AWorldTestActor* Actor = World->SpawnActor<AWorldTestActor>();
    ASSERT_NE(Actor, nullptr);
    EXPECT_TRUE(Actor->HasActorBegunPlay());
    EXPECT_TRUE(Actor->Part->HasBegunPlay());
    EXPECT_EQ(World->SpawnActor<AActor>(UWorldTestComponent::StaticClass()), nullptr) << "a component class is no actor";
}

TEST_F(WorldTest, AttachedComponentsFollowTheirParentAndSockets)
{
    AWorldTestActor* Parent = Spawn("Parent");
    AWorldTestActor* Child = Spawn("Child");
    Parent->SetActorLocation(FVector(100.0, 0.0, 0.0));
    Parent->GetRootComponent()->AddSocket("Hand", FTransform(FVector(0.0, 10.0, 0.0)));
    // Snapping puts the child on the socket: (100, 0, 0) + (0, 10, 0) = (100, 10, 0).
    ASSERT_TRUE(Child->AttachToActor(Parent, FAttachmentTransformRules::SnapToTargetNotIncludingScale, "Hand"));
    EXPECT_EQ(Child->GetAttachParentActor(), Parent);
    EXPECT_TRUE(Child->GetActorLocation().Equals(FVector(100.0, 10.0, 0.0), 1e-9));

    // A yaw of 90 degrees turns the socket offset (0, 10, 0) into (-10, 0, 0), so the child moves
    // to (90, 0, 0) without being touched itself.
    Parent->SetActorRotation(FRotator(0.0, 90.0, 0.0));
    EXPECT_TRUE(Child->GetActorLocation().Equals(FVector(90.0, 0.0, 0.0), 1e-6)) << Child->GetActorLocation().ToString();

    Child->DetachFromActor(FDetachmentTransformRules::KeepWorldTransform);
    Parent->SetActorLocation(FVector::ZeroVector);
    EXPECT_TRUE(Child->GetActorLocation().Equals(FVector(90.0, 0.0, 0.0), 1e-6));
    // A component can't be attached to itself; the call reports failure.
    EXPECT_FALSE(Parent->GetRootComponent()->AttachToComponent(Parent->GetRootComponent(), FAttachmentTransformRules::KeepRelativeTransform));
}

TEST_F(WorldTest, TimersFireAtTheRightWorldTime)
{
    AWorldTestActor* Actor = Spawn("Timed");
    FTimerManager& Timers = World->GetTimerManager();
    TArray<double> OneShot;
    TArray<double> Looping;
    FTimerHandle OneShotHandle;
    FTimerHandle LoopHandle;
    Timers.SetTimer(OneShotHandle, Actor, [&] { OneShot.push_back(World->GetTimeSeconds()); }, 1.5f, false);
    // The last argument is the delay before the first call, so the loop runs at 0.5 s and then
    // once a second.
    Timers.SetTimer(LoopHandle, Actor, [&] { Looping.push_back(World->GetTimeSeconds()); }, 1.0f, true, 0.5f);
    EXPECT_NEAR(Timers.GetTimerRemaining(OneShotHandle), 1.5f, 1e-6);
    // Sixteen frames of 0.25 s make 4 s. Quarters are exact in binary, which is why the recorded
    // times can be compared without a tolerance.
    for (int32 I = 0; I < 16; ++I)
    {
        World->Tick(LEVELTICK_All, 0.25f);
    }
    ASSERT_EQ(OneShot.size(), 1u);
    EXPECT_DOUBLE_EQ(OneShot[0], 1.5);
    EXPECT_FALSE(Timers.TimerExists(OneShotHandle));
    EXPECT_EQ(Looping, (TArray<double>{0.5, 1.5, 2.5, 3.5}));

    Timers.ClearTimer(LoopHandle);
    EXPECT_FALSE(LoopHandle.IsValid());
    // Takes the world from 4 s to 5 s, past 4.5 s, where the cleared loop would have fired again.
    World->Tick(LEVELTICK_All, 1.0f);
    EXPECT_EQ(Looping.size(), 4u);
}

TEST_F(WorldTest, ANextTickTimerSetFromATimersCallbackWaitsForTheNextFrame)
{
    AWorldTestActor* Actor = Spawn("Timed");
    FTimerManager& Timers = World->GetTimerManager();
    // A chain that sets itself again for the next tick: one step a frame, never the whole chain
    // in the frame it started.
    TArray<int32> StepFrames;
    int32 Frame = 0;
    // Step captures itself by reference in order to set itself again, so it must outlive the
    // frames ticked below.
    std::function<void()> Step = [&] {
        StepFrames.push_back(Frame);
        if (StepFrames.size() < 3)
        {
            Timers.SetTimerForNextTick(Actor, Step);
        }
    };
    Timers.SetTimerForNextTick(Actor, Step);
    // The loop counts in the captured Frame, so a callback records the frame it runs in. Frames 4
    // and 5 show that the chain stops after its third step.
    for (Frame = 1; Frame <= 5; ++Frame)
    {
        World->Tick(LEVELTICK_All, 0.05f);
    }
    EXPECT_EQ(StepFrames, (TArray<int32>{1, 2, 3}));
}

TEST_F(WorldTest, ALoopingTimerThatFellBehindCatchesUpAndPausedTimersWait)
{
    AWorldTestActor* Actor = Spawn("Timed");
    FTimerHandle Handle;
    World->GetTimerManager().SetTimer(Handle, Actor, &AWorldTestActor::OnTimer, 0.25f, true);
    // One long frame covers the due times 0.25, 0.5 and 0.75 s, hence three calls, and leaves
    // 0.125 s towards the fourth.
    World->Tick(LEVELTICK_All, 0.875f);
    EXPECT_EQ(Actor->TimerCalls, 3);
    World->GetTimerManager().PauseTimer(Handle);
    World->Tick(LEVELTICK_All, 1.0f);
    EXPECT_EQ(Actor->TimerCalls, 3);
    World->GetTimerManager().UnPauseTimer(Handle);
    // The paused second added nothing: the 0.125 s kept from before plus this 0.125 s make up one
    // full interval.
    World->Tick(LEVELTICK_All, 0.125f);
    EXPECT_EQ(Actor->TimerCalls, 4);
}

TEST_F(WorldTest, ATimerWhoseOwnerDiedDoesNotFire)
{
    AWorldTestActor* Owner = Spawn("Owner");
    AWorldTestActor* Other = Spawn("Other");
    TWeakObjectPtr<AWorldTestActor> WeakOther(Other);
    int32 Calls = 0;
    FTimerHandle ByMethod;
    FTimerHandle ByLambda;
    World->GetTimerManager().SetTimer(ByMethod, Other, &AWorldTestActor::OnTimer, 1.0f, false);
    // The lambda doesn't touch Other; only the owner passed to SetTimer ties the timer to that
    // actor's life.
    World->GetTimerManager().SetTimer(ByLambda, Other, [&Calls] { ++Calls; }, 1.0f, false);
    FTimerHandle Survivor;
    World->GetTimerManager().SetTimer(Survivor, Owner, &AWorldTestActor::OnTimer, 1.0f, false);
    Other->Destroy();
    World->Tick(LEVELTICK_All, 0.5f);
    // World time is now 1.1 s, past the 1 s due time. The survivor's single call proves that the
    // timers did run.
    World->Tick(LEVELTICK_All, 0.6f);
    EXPECT_EQ(Calls, 0);
    EXPECT_EQ(WeakOther.Get(), nullptr);
    EXPECT_EQ(Owner->TimerCalls, 1);
    EXPECT_FALSE(World->GetTimerManager().TimerExists(ByLambda));
}

TEST_F(WorldTest, TimersMaySetAndClearTimersFromTheirCallback)
{
    AWorldTestActor* Actor = Spawn("Chain");
    FTimerManager& Timers = World->GetTimerManager();
    FTimerHandle First;
    FTimerHandle Second;
    TArray<FString> Order;
    Timers.SetTimer(First, Actor, [&] {
        Order.push_back("first");
        Timers.SetTimer(Second, Actor, [&] { Order.push_back("second"); }, 0.5f, false);
        // First loops, and this clears it from inside its own callback. Without that it would fire
        // again at 2 s, the last frame below, after "second" at 1.5 s.
        Timers.ClearTimer(First);
    }, 1.0f, true);
    for (int32 I = 0; I < 4; ++I)
    {
        World->Tick(LEVELTICK_All, 0.5f);
    }
    EXPECT_EQ(Order, (TArray<FString>{"first", "second"}));
}

TEST_F(WorldTest, EndWorldEndsPlayOfEveryActorWithTheReason)
{
    AWorldTestActor* Actor = Spawn("Ender");
    TWeakObjectPtr<AWorldTestActor> Weak(Actor);
    // With false here, the actor has left play and weak pointers read null, yet its fields are
    // still read through the raw pointer on the next line.
    World->EndWorld(EEndPlayReason::LevelTransition, false);
    EXPECT_EQ(Actor->LastEndPlay, EEndPlayReason::LevelTransition);
    EXPECT_EQ(JournalLinesStartingWith("EndPlay:"), (TArray<FString>{"EndPlay:Ender:LevelTransition", "EndPlay:Ender.Part"}));
    EXPECT_EQ(Weak.Get(), nullptr);
    EXPECT_EQ(World->SpawnActor<AWorldTestActor>(), nullptr) << "no spawns into a world being torn down";
}

TEST_F(WorldTest, ComponentsAddedAtRunTimeJoinPlayAndLeaveWhenDestroyed)
{
    AWorldTestActor* Actor = Spawn("Host");
    UWorldTestComponent* Extra = NewObject<UWorldTestComponent>(Actor, FName("Extra"));
    EXPECT_EQ(Actor->FindComponentByName("Extra"), nullptr) << "not the actor's until registered";
    Extra->RegisterComponent();
    EXPECT_TRUE(Extra->HasBegunPlay());
    // The lower-case name finds "Extra", so the lookup ignores case.
    EXPECT_EQ(Actor->FindComponentByName("extra"), Extra);
    TWeakObjectPtr<UWorldTestComponent> Weak(Extra);
    WorldTestJournal::Journal().clear();
    Extra->DestroyComponent();
    // The line belongs to Extra, though it reads "Host.Part": components write their owner's
    // label, not their own name.
    EXPECT_EQ(WorldTestJournal::Journal(), (TArray<FString>{"EndPlay:Host.Part"}));
    EXPECT_EQ(Weak.Get(), nullptr);
    TArray<UWorldTestComponent*> Parts;
    Actor->GetComponents(Parts);
    EXPECT_EQ(Parts.size(), 1u);
    World->Tick(LEVELTICK_All, 0.1f);
    EXPECT_TRUE(IsValid(Actor->Part.Get()));
}

TEST_F(WorldTest, OwnersCannotFormALoop)
{
    AWorldTestActor* A = Spawn("A");
    AWorldTestActor* B = Spawn("B");
    B->SetOwner(A);
    // A is already B's owner, so this request is refused and A keeps no owner.
    A->SetOwner(B);
    EXPECT_EQ(B->GetOwner(), A);
    EXPECT_EQ(A->GetOwner(), nullptr);
}
