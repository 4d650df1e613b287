/*
 * Exercises the worker character by building a small standalone world around it, calling its
 * handlers and server entry points directly, and reading the fields they change. Most tests go
 * through one fixture that spawns a floor, a possessed worker and a player record, then advance
 * time in fixed ticks, because timed effects and appearance updates happen inside the world's
 * tick. Pure rules such as colours, load, throw charge, air and clods are checked through static
 * functions on tables of numbers. Cases that alter state usually build a fresh fixture, so one
 * case cannot lend its result to the next.
 */
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Items/ZorvItemTestContent.h"

#include "Engine/Input/EnhancedInputLocalPlayerSubsystem.h"
#include "Engine/Input/InputActionValue.h"
#include "Engine/Input/SdlInputBridge.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Components/SpotLightComponent.h"
#include "Engine/World/Controller.h"
#include "Zorvane/Processing/ZorvCollectorBot.h"
#include "Zorvane/Items/ZorvInteractable.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Engine/Physics/PhysicsRagdollComponent.h"
#include "Zorvane/Physics/ZorvRagdollComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Building/ZorvLadder.h"
#include "Zorvane/Settings/ZorvUserSettings.h"
#include "Zorvane/Building/ZorvTerminal.h"
#include "Engine/Input/InputMappingContext.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/Components/TextRenderComponent.h"
#include "Zorvane/Core/ZorvTestGroundSlab.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

/// Something to use with [E] that counts its uses.
class AZorvTestLever : public AActor, public IZorvInteractable
{
    ZCLASS(AZorvTestLever, AActor, Zorvane)
public:
    // The reach checks measure to the lever's location, which its root component carries, so the
    // tests can place a lever by distance alone.
    AZorvTestLever() { RootComponent = CreateDefaultSubobject<USceneComponent>("Root"); }
    FText GetPromptText(IZorvWorker*) const override { return FText::FromString("Pull"); }
    void Interact(IZorvWorker*) override { ++Uses; }
    // Read after a request to tell whether it got through: 0 means it was refused, 1 that it was
    // carried out once.
    int32 Uses = 0;
};
} // namespace
ZCLASS_IMPL(AZorvTestLever)

namespace
{
/// One worker on a floor in a standalone site, possessed by the crew's controller.
struct FWorkerSite
{
    FZorvTestSite Site{NM_Standalone};
    FZorvItemTestContent Items;
    // These three are plain pointers to actors spawned in the world that Site holds, so they must
    // not be used after the fixture is gone.
    AZorvPlayerController* PC = nullptr;
    AZorvCharacter* Worker = nullptr;
    AZorvPlayerState* Ann = nullptr;

    // The order matters: the controller gets its player record before it possesses the worker, and
    // BeginPlay runs last, so the actors start up with the floor, the record and the possession
    // already in place. Whatever a test spawns later joins a world that is already running.
    FWorkerSite()
    {
        Site.World->SpawnActor<AZorvTestGroundSlab>(nullptr, FVector(0, 0, -50), FRotator());
        Ann = Site.AddPlayer("Ann");
        PC = Site.World->SpawnActor<AZorvPlayerController>();
        Ann->SetOwner(PC);
        PC->SetPlayerState(Ann);
        Worker = Site.World->SpawnActor<AZorvCharacter>(nullptr, FVector(0, 0, 93), FRotator());
        PC->Possess(Worker);
        Site.World->BeginPlay();
    }
    // Ticks in whole steps and so rounds a partial step up: 0.1 s gives two ticks of 0.05 s, 0.12
    // s gives three. The small tolerance keeps float rounding in the running sum from adding a
    // tick at the end, which would upset the tests that check times to within one step.
    void Run(float Seconds, float Step = 0.05f)
    {
        for (float Done = 0.f; Done < Seconds - 1e-4f; Done += Step)
        {
            Site.World->Tick(LEVELTICK_All, Step);
        }
    }
    // World time, the clock that knock, stagger and message stamps are compared with. It moves on
    // only through Run, so several calls made between two runs share one time.
    double Now() const { return Site.World->GetTimeSeconds(); }
};

// Keeps the order of the list, oldest first, so front() is the next line to fall off and back()
// the newest.
TArray<FString> MessageTexts(const AZorvCharacter& Worker)
{
    TArray<FString> Out;
    for (const FZorvMessageLine& Line : Worker.Messages)
    {
        Out.push_back(Line.Text.ToString());
    }
    return Out;
}
} // namespace

// --- Messages and popups ---

TEST(ZorvCharacter, MessagesMoveARepeatToTheEndAndKeepFive)
{
    FWorkerSite S;
    AZorvCharacter& W = *S.Worker;
    for (const char* Line : {"one", "two", "three", "four", "five", "six"})
    {
        W.ClientMessage(FText::FromString(Line));
    }
    EXPECT_EQ(MessageTexts(W), (TArray<FString>{"two", "three", "four", "five", "six"}));
    // A repeat that differs only in case leaves one entry, the newer, at the end.
    S.Run(0.5f);
    // The five lines are two, three, four, five, six. The match ignores case, so "three" is taken
    // out and "THREE" goes in at the end, leaving five; the half second run before it lets the
    // time check tell the new stamp from the old one.
    W.ClientMessage(FText::FromString("THREE"));
    EXPECT_EQ(MessageTexts(W), (TArray<FString>{"two", "four", "five", "six", "THREE"}));
    EXPECT_NEAR(W.Messages.back().Time, S.Now(), 1e-9);
    // A blackout and a bonk append without trimming; later messages take one oldest off each.
    W.ClientBlackout();
    // Both calls add one line each, which takes the list from five to seven. The next message
    // makes eight and drops a single line, "two", so the list stays at seven instead of being cut
    // back to five.
    W.ClientStagger(FVector::ZeroVector);
    EXPECT_EQ(W.Messages.size(), 7u);
    W.ClientMessage(FText::FromString("seven"));
    EXPECT_EQ(W.Messages.size(), 7u);
    EXPECT_EQ(MessageTexts(W).front(), "four");
    EXPECT_EQ(MessageTexts(W).back(), "seven");
}

TEST(ZorvCharacter, PopupsKeepTheLastEight)
{
    FWorkerSite S;
    for (int32 I = 1; I <= 9; ++I)
    {
        // The number in the text tells which popup was lost: after nine of them the first is gone
        // and the list runs from 2 to 9.
        S.Worker->ClientDigPopup(Str::Printf("%d clods of Clay", I), FVector(I, 0, 0));
    }
    ASSERT_EQ(S.Worker->Popups.size(), 8u);
    EXPECT_EQ(S.Worker->Popups.front().Text, "2 clods of Clay");
    EXPECT_EQ(S.Worker->Popups.back().Text, "9 clods of Clay");
}

// --- Knock-down replication ---

TEST(ZorvCharacter, KnockOnRepPushesOnlyAFreshKnockAndRelaunchesANewOne)
{
    struct FCase
    {
        const char* Name;
        double AgeSeconds;
        bool bPushed;
    };
    // The age is how long ago the knock started when its state arrives. At 0.1 s the body is still
    // launched; at 0.7 s the worker goes down without a push, so a player who joins late does not
    // see an old knock thrown again.
    const FCase Cases[] = {{"fresh knock", 0.1, true}, {"joined 0.7 s later", 0.7, false}};
    for (const FCase& C : Cases)
    {
        FWorkerSite S;
        S.Run(1.f);
        AZorvCharacter& W = *S.Worker;
        // Cleared first, so that a speed found on the capsule after the call could come only from
        // the knock.
        W.GetCharacterMovement()->Velocity = FVector::ZeroVector;
        W.Knock.Seq = 3;
        W.Knock.bDown = true;
        W.Knock.StartedAt = S.Now() - C.AgeSeconds;
        W.Knock.Until = S.Now() + 3.0;
        W.Knock.Impulse = FVector(0, 0, 400);
        // Called by hand in place of the network: the state is written into Knock first, and the
        // handler compares its Seq with AppliedKnockSeq to decide whether this knock is new.
        W.OnRep_Knock();
        EXPECT_TRUE(W.bRagdolled) << C.Name;
        EXPECT_EQ(W.AppliedKnockSeq, 3) << C.Name;
        // The push goes into the ragdoll's bodies; the capsule waits where the worker fell.
        const int32 Pelvis = W.Ragdoll->GetBodies()->FindBody(FName("pelvis"));
        // The impulse is 400 upwards, so a threshold of 100 separates launched from not launched
        // without tying the test to the exact speed the body takes.
        EXPECT_EQ(W.Ragdoll->GetBodies()->GetBodyVelocity(Pelvis).Z > 100.0, C.bPushed) << C.Name;
        EXPECT_NEAR(W.GetCharacterMovement()->Velocity.Size(), 0.0, 1e-6) << C.Name;
    }
    // Already down, a new Seq launches again; the same Seq does not.
    FWorkerSite S;
    S.Run(1.f);
    AZorvCharacter& W = *S.Worker;
    W.Knock = FZorvKnockState{1, true, S.Now(), S.Now() + 3.0, FVector(300, 0, 0), FVector::ZeroVector, 0.f};
    W.OnRep_Knock();
    UPhysicsRagdollComponent* Bodies = W.Ragdoll->GetBodies();
    const int32 Pelvis = Bodies->FindBody(FName("pelvis"));
    // The first launch gave the pelvis a push along X. Stopping it here makes a second launch
    // visible: a repeat of the same Seq must leave X at 0 and not bring back 300.
    Bodies->SetBodyVelocity(Pelvis, FVector::ZeroVector);
    W.OnRep_Knock();
    EXPECT_NEAR(Bodies->GetBodyVelocity(Pelvis).X, 0.0, 1e-6);
    // No tick has run since StartedAt was written, so the knock still counts as fresh and the new
    // Seq alone brings on the second launch.
    W.Knock.Seq = 2;
    W.Knock.Impulse = FVector(0, 500, 0);
    W.OnRep_Knock();
    // The pelvis is the spin's pivot: it takes the push alone.
    EXPECT_NEAR(Bodies->GetBodyVelocity(Pelvis).Y, 500.0, 1e-6);
    // Getting up ends the ragdoll and stands the worker where the knock state says.
    W.Knock.bDown = false;
    W.Knock.RecoverAt = FVector(200, 100, 93);
    W.Knock.RecoverYaw = 45.f;
    W.OnRep_Knock();
    EXPECT_FALSE(W.bRagdolled);
    EXPECT_NEAR(W.GetActorRotation().Yaw, 45.0, 1e-3);
}

// Knocks a worker down in one of three ways and steps time until Knock.bDown clears, then compares
// the moment with a limit. A body that never comes to rest gets up 4.6 s after the latest knock,
// but repeated knocks cannot hold him beyond 6.5 s from the first, and a body already at rest
// still stays down for a full second even if less was asked for.
TEST(ZorvCharacter, DownedWorkerGetsUpAt46AfterTheLatestKnockAnd65AfterTheFirst)
{
    struct FCase
    {
        const char* Name;
        float Seconds;            // of each knock-down
        double RepeatEvery;       // a new knock while down every so many seconds; 0: one knock
        EZorvRagdollPhase Phase;  // the body's phase throughout
        double UpAt;              // seconds after the first knock
    };
    // In the second case knocks fall at 0, 1.5, 3, 4.5 and 6 s. The latest knock plus 4.6 s would
    // give 10.6 s, so it is the limit counted from the first knock that ends it at 6.5 s.
    const FCase Cases[] = {
        {"still flailing after 2 s", 2.f, 0.0, EZorvRagdollPhase::Flail, 4.6},
        {"knocked again and again", 4.f, 1.5, EZorvRagdollPhase::Flail, 6.5},
        {"resting, 0.2 s asked for", 0.2f, 0.0, EZorvRagdollPhase::GetUp, 1.0},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        FWorkerSite S;
        S.Run(0.5f);
        AZorvCharacter& W = *S.Worker;
        const double Start = S.Now();
        double NextKnock = 0.0;
        double UpAt = -1.0;
        // 300 frames of 0.05 s are 15 s, well past the longest expected wait. If the worker never
        // gets up, UpAt stays at -1 and the check below fails instead of the loop hanging.
        for (int32 Frame = 0; Frame < 300 && UpAt < 0.0; ++Frame)
        {
            // The first knock passes because NextKnock is still 0. Later ones need a repeating
            // case and a worker who is still down; without the second condition a knock could put
            // him down again after he got up and spoil the measured time.
            if (S.Now() - Start >= NextKnock - 1e-6 && (NextKnock == 0.0 || (C.RepeatEvery > 0.0 && W.Knock.bDown)))
            {
                W.KnockDown(FVector::ZeroVector, C.Seconds, false);
                // For a single knock the next one is moved a thousand million seconds away, so
                // that the branch is not entered again.
                NextKnock += C.RepeatEvery > 0.0 ? C.RepeatEvery : 1.0e9;
            }
            // Written before each tick so that the get-up rule sees this phase throughout,
            // whatever the simulated body is really doing.
            W.Ragdoll->Phase = C.Phase;
            S.Run(0.05f);
            UpAt = W.Knock.bDown ? -1.0 : S.Now() - Start;
        }
        // The loop notices that he is up only after a whole tick of 0.05 s, so the tolerance is a
        // little over one step.
        EXPECT_NEAR(UpAt, C.UpAt, 0.06);
        EXPECT_TRUE(W.HasIncidentGrace());
    }
}

// --- Crew colours, speed, throw charge, air ---

TEST(ZorvCharacter, CrewColoursFollowTheAbsoluteBadgeNumber)
{
    const FLinearColor Blue(0.1f, 0.65f, 1.0f, 1.0f);
    EXPECT_EQ(AZorvCharacter::CrewColorFor(-7), Blue);
    EXPECT_EQ(AZorvCharacter::CrewColorFor(13), Blue);
    // Badges 7 and 13 are six apart and share a colour, and the sign makes no difference, while 5
    // and 6 have colours of their own.
    EXPECT_EQ(AZorvCharacter::CrewColorFor(-13), Blue);
    EXPECT_EQ(AZorvCharacter::CrewColorFor(6), FLinearColor(1.0f, 0.55f, 0.05f, 1.0f));
    EXPECT_EQ(AZorvCharacter::CrewColorFor(5), FLinearColor(1.0f, 0.9f, 0.15f, 1.0f));
}

TEST(ZorvCharacter, TheNameTagWaitsForTheBadgeAndCutsTheNameToTwentyCharacters)
{
    struct FCase
    {
        const char* Name;
        FString PlayerName;
        FString FirstLine;
    };
    // "\xE5\xB2\xA9" is one three-byte letter: 21 of them make 63 bytes.
    FString Rock;
    for (int32 I = 0; I < 21; ++I)
    {
        Rock += "\xE5\xB2\xA9";
    }
    // The cut counts letters and not bytes: "Annabelle " is ten letters and "Winterbott" ten more.
    // In the last case 20 letters of three bytes are 60 bytes; a cut after 20 bytes would end
    // inside the seventh letter.
    const FCase Cases[] = {
        {"short", "Ann", "Ann"},
        {"long", "Annabelle Winterbottom-Smythe", "Annabelle Winterbott"},
        {"another alphabet", Rock, Rock.substr(0, 60)},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        FWorkerSite S;
        S.Ann->SetPlayerName(C.PlayerName);
        // Zero stands for a badge that has not been given out yet. Clearing the applied flag as
        // well makes the following ticks consider the appearance again, so the test sees both the
        // wait and the moment the number arrives.
        S.Ann->EmployeeNumber = 0;
        S.Worker->bAppearanceApplied = false;
        S.Run(0.1f);
        EXPECT_FALSE(S.Worker->bAppearanceApplied) << "no badge number yet";
        S.Ann->EmployeeNumber = 42;
        S.Run(0.1f);
        ASSERT_TRUE(S.Worker->bAppearanceApplied);
        // The second line pads the badge number to four digits, so 42 reads 0042.
        EXPECT_EQ(S.Worker->NameTag->Text.ToString(), C.FirstLine + "\nEMP-0042");
    }
}

TEST(ZorvCharacter, TheTextOverAHeadShowsOnlyForWorkersTheHudDoesNotTag)
{
    struct FCase
    {
        const char* Name;
        double X;
        bool bRecord;
        bool bShown;
    };
    // A tag needs both a worker without a player record and a viewer close enough. The first two
    // cases differ only in the record, the last two only in the distance, 3 m against 31 m.
    const FCase Cases[] = {
        {"crewmate with a record, near", 300.0, true, false},
        {"extra worker without a record, near", 300.0, false, true},
        {"extra worker without a record, 31 m off", 3100.0, false, false},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        FWorkerSite S;
        // The player's controller is the world's first, as a login makes it: the tags face its camera.
        S.Site.World->AddController(S.PC);
        AZorvCharacter* Other = S.Site.World->SpawnActor<AZorvCharacter>(nullptr, FVector(C.X, 0, 93), FRotator());
        ASSERT_NE(Other, nullptr);
        if (C.bRecord)
        {
            AZorvPlayerState* Bea = S.Site.AddPlayer("Bea");
            Bea->EmployeeNumber = 2;
            // The record is set directly and no controller possesses this worker, so the tag must
            // go by WorkerState.
            Other->WorkerState = Bea;
        }
        S.Run(0.1f);
        EXPECT_EQ(!Other->NameTag->bHiddenInGame, C.bShown);
    }
}

// The load factor stays at 1 up to 15 units, falls by 1/120 for each unit beyond, and stops at
// 0.55. A load of 45 gives 1 - 30/120 = 0.75, a load of 69 gives 1 - 54/120 = 0.55, and 200 is
// held at the same floor.
TEST(ZorvCharacter, WalkSpeedFallsWithTheLoad)
{
    struct FCase
    {
        float Load;
        float Factor;
    };
    for (const FCase& C : {FCase{0.f, 1.f}, FCase{15.f, 1.f}, FCase{45.f, 0.75f}, FCase{69.f, 0.55f}, FCase{200.f, 0.55f}})
    {
        EXPECT_NEAR(AZorvCharacter::LoadSpeedFactor(C.Load), C.Factor, 1e-5f) << C.Load;
    }
    // Sprinting while staggered with 45 units of load: 720 x 0.45 x 0.75.
    FWorkerSite S;
    AZorvCharacter& W = *S.Worker;
    W.Inventory->SetSlot(0, FZorvItemTestContent::Filled(S.Items.Bucket, S.Items.Soil, 0.f));
    const float ToolWeight = W.Inventory->TotalWeight();
    // The bucket has weight of its own, so the soil makes up the rest of the 45 units at 0.12 a
    // litre. Were the bucket to weigh 3, the sack would need 42 / 0.12 = 350 litres.
    W.Sack.push_back({S.Items.Soil, (45.f - ToolWeight) / 0.12f});
    W.bSprinting = true;
    // The slow-down applies while this time lies ahead, so it is set past the present before the
    // speed is worked out.
    W.StaggerSlowUntil = S.Now() + 0.7;
    W.UpdateWalkSpeed();
    EXPECT_NEAR(W.GetCharacterMovement()->MaxWalkSpeed, 720.f * 0.45f * 0.75f, 0.01f);
    // The crouching speed keeps its 220 whatever the sprint, stagger and load do to the walking
    // speed.
    EXPECT_NEAR(W.GetCharacterMovement()->MaxWalkSpeedCrouched, 220.f, 1e-6f);
}

// The charge is the time held less 0.2 s, kept between 0 and 1: 0.7 s gives 0.5, and from 1.2 s on
// it is full.
TEST(ZorvCharacter, ThrowChargeStartsAfterAFifthOfASecond)
{
    EXPECT_FLOAT_EQ(AZorvCharacter::ThrowChargeFor(0.1), 0.f);
    EXPECT_FLOAT_EQ(AZorvCharacter::ThrowChargeFor(0.7), 0.5f);
    EXPECT_FLOAT_EQ(AZorvCharacter::ThrowChargeFor(1.2), 1.f);
    EXPECT_FLOAT_EQ(AZorvCharacter::ThrowChargeFor(3.0), 1.f);
    // An empty hand winds nothing up and sends nothing.
    FWorkerSite S;
    S.Worker->OnThrowPressed();
    EXPECT_FALSE(S.Worker->bWindingUp);
    // A shovel thrown after 0.7 s flies at 1100 + 1200 x 0.5 cm/s.
    S.Worker->Inventory->SetSlot(0, FZorvItemInstance::MakeTool(S.Items.Shovel));
    S.Worker->OnThrowPressed();
    ASSERT_TRUE(S.Worker->bWindingUp);
    S.Run(0.7f);
    EXPECT_NEAR(S.Worker->GetThrowCharge(), 0.5f, 1e-4f);
    S.Worker->OnThrowReleased();
    EXPECT_TRUE(S.Worker->Inventory->GetActiveItem().IsEmpty());
    AZorvItemActor* Thrown = nullptr;
    // The world also holds the floor, the worker and other actors, so the search goes by type and
    // keeps the first item actor it meets.
    for (AActor* Actor : S.Site.World->GetActors())
    {
        Thrown = Thrown ? Thrown : Cast<AZorvItemActor>(Actor);
    }
    ASSERT_NE(Thrown, nullptr);
}

// Below 12 m the air drains by 0.4 a second plus 0.05 for each further metre: 12.5 m gives 0.425,
// 20 m gives 0.8, and sprinting multiplies that by 1.6 to 1.28. Between 6 m and 12 m it neither
// falls nor recovers, and at 3 m it comes back at 18 a second.
TEST(ZorvCharacter, AirHoldsDownToTwelveMetresAndDrainsBelow)
{
    struct FCase
    {
        float DepthM;
        bool bSprint;
        float PerSecond;
    };
    const FCase Cases[] = {{3.f, false, 18.f}, {6.f, false, 0.f}, {12.f, false, 0.f}, {12.5f, false, -0.425f}, {20.f, false, -0.8f},
                           {20.f, true, -1.28f}};
    for (const FCase& C : Cases)
    {
        EXPECT_NEAR(AZorvCharacter::AirRatePerSecond(C.DepthM, C.bSprint), C.PerSecond, 1e-5f) << C.DepthM;
    }
    FWorkerSite S;
    AZorvCharacter& W = *S.Worker;
    W.Air = 50.f;
    W.UpdateAir(1.f, 12.f);
    EXPECT_FLOAT_EQ(W.Air, 50.f);
    W.UpdateAir(2.f, 12.5f);
    EXPECT_NEAR(W.Air, 50.f - 0.85f, 1e-4f);
    // Relaxed rules keep a deep worker's air full.
    S.Site.GS->bRelaxed = true;
    // The air stands at 49.15 before this call, so reaching 100 shows that relaxed rules refill it
    // and do not merely stop the drain.
    W.UpdateAir(10.f, 40.f);
    EXPECT_FLOAT_EQ(W.Air, 100.f);
    // Running out blacks the worker out: back to the surface, full air, a fee.
    S.Site.GS->bRelaxed = false;
    const int64 Balance = S.Site.GS->BalanceCents;
    W.Air = 0.1f;
    // At 40 m the drain is 0.4 + 0.05 x 28 = 1.8 a second, so 0.1 of air is gone well within this
    // one second.
    W.UpdateAir(1.f, 40.f);
    EXPECT_FLOAT_EQ(W.Air, 100.f);
    // The balance is kept in cents, so the fee is 25.00.
    EXPECT_EQ(S.Site.GS->BalanceCents, Balance - 2500);
    EXPECT_EQ(S.Site.GS->Blackouts, 1);
    EXPECT_TRUE(W.GetActorLocation().Equals(FVector(-4600, 0, 150), 1.0));
}

// --- Hotbar ---

TEST(ZorvCharacter, HotbarGrowsWithBeltUpgradesAndFitsARestoredWorker)
{
    // The three counts are added and capped at eight: 2 + 2 + 1 gives 5, while 8 + 3 + 2 would be
    // 13 and gives 8. Nothing raises a small sum, so 1 stays 1.
    EXPECT_EQ(AZorvCharacter::SlotCountFor(2, 2, 1), 5);
    EXPECT_EQ(AZorvCharacter::SlotCountFor(8, 3, 2), 8);
    EXPECT_EQ(AZorvCharacter::SlotCountFor(1, 0, 0), 1);

    FWorkerSite S;
    AZorvCharacter& W = *S.Worker;
    // The two names are written in different case on purpose; both must count, taking the starting
    // two slots to four.
    S.Site.GS->Unlocks = {FName("Upgrade.Belt1"), FName("upgrade.belt2")};
    ASSERT_EQ(W.GetHotbarSlotCount(), 4);
    // A worker restored with six items into four slots.
    W.Inventory->NumSlots = 8;
    for (int32 I = 0; I < 6; ++I)
    {
        W.Inventory->SetSlot(I, FZorvItemInstance::MakeTool(I % 2 ? S.Items.Pick : S.Items.Shovel));
    }
    // Slot 5 will no longer exist once the hotbar is cut to four, so the selection has to move to
    // the last slot that is left, 3.
    W.Inventory->ActiveSlot = 5;
    EXPECT_EQ(W.FitHotbar(), 2);
    EXPECT_EQ(W.Inventory->NumSlots, 4);
    EXPECT_EQ(W.Inventory->ActiveSlot, 3);
    TArray<FVector> SetDown;
    for (AActor* Actor : S.Site.World->GetActors())
    {
        if (Cast<AZorvItemActor>(Actor))
        {
            SetDown.push_back(Actor->GetActorLocation());
        }
    }
    ASSERT_EQ(SetDown.size(), 2u);
    const FVector Here = W.GetActorLocation();
    // The items are set down evenly around the worker. Leaving out the height and scaling to
    // length 1 makes the dot product the cosine of the angle between them, and two items half a
    // turn apart give -1.
    const FVector A = (SetDown[0] - Here).GetSafeNormal2D();
    const FVector B = (SetDown[1] - Here).GetSafeNormal2D();
    EXPECT_NEAR(FVector::DotProduct(A, B), -1.0, 0.05) << "180 degrees apart";
    EXPECT_EQ(MessageTexts(W).back(), "Your hotbar has 4 slots now: 2 item(s) set down at your feet. Tool Belt upgrades add slots.");
    // Growth from the unlocks sends MoreSlots once.
    W.Messages.clear();
    S.Site.GS->Unlocks.push_back(FName("Hotbar.Extra"));
    // The unlock is noticed during ticks, not at the moment it is added. Running 2.5 s also gives
    // the notice time to repeat, and the exact list below shows that it does not.
    S.Run(2.5f);
    EXPECT_EQ(W.Inventory->NumSlots, 5);
    EXPECT_EQ(MessageTexts(W), (TArray<FString>{"Your hotbar has 5 slots now."}));
}

// Slot keys carry an index counted from zero and are ignored beyond the last slot, whereas the
// wheel wraps round at both ends: next goes from 1 to 0 and previous from 0 to 1.
TEST(ZorvCharacter, SlotKeysAndWheelPickSlots)
{
    FWorkerSite S;
    AZorvCharacter& W = *S.Worker;
    ASSERT_EQ(W.Inventory->NumSlots, 2);
    W.OnSlotKey(2);
    EXPECT_EQ(W.Inventory->ActiveSlot, 0) << "key 3 does nothing with two slots";
    W.OnNextSlot();
    EXPECT_EQ(W.Inventory->ActiveSlot, 1);
    W.OnNextSlot();
    EXPECT_EQ(W.Inventory->ActiveSlot, 0);
    W.OnPrevSlot();
    EXPECT_EQ(W.Inventory->ActiveSlot, 1);
}

// --- The screen gate ---

TEST(ZorvCharacter, OpenScreensBlockToolAndLookKeysButNotMovementHelpers)
{
    struct FCase
    {
        const char* Name;
        // A plain function pointer is enough because the lambdas below capture nothing; what they
        // need comes in as arguments.
        void (*Open)(AZorvPlayerController&, AZorvGameState&);
        bool bBlocked;
    };
    const FCase Cases[] = {
        {"nothing open", [](AZorvPlayerController&, AZorvGameState&) {}, false},
        {"pause menu", [](AZorvPlayerController& PC, AZorvGameState&) { PC.bPauseMenuOpen = true; }, true},
        {"handbook", [](AZorvPlayerController& PC, AZorvGameState&) { PC.bHandbookOpen = true; }, true},
        {"locker", [](AZorvPlayerController& PC, AZorvGameState&) { PC.bLockerOpen = true; }, true},
        {"shift report", [](AZorvPlayerController&, AZorvGameState& GS) { GS.bShiftReportOpen = true; }, true},
        {"terminal", [](AZorvPlayerController& PC, AZorvGameState&) { PC.OpenTerminal(PC.GetWorld()->SpawnActor<AZorvTerminal>()); }, true},
        {"bot panel", [](AZorvPlayerController& PC, AZorvGameState&) { PC.OpenBotPanel(PC.GetWorld()->SpawnActor<AZorvCollectorBot>()); },
         true},
        {"click held from a panel",
         [](AZorvPlayerController& PC, AZorvGameState&) {
             // The press is noted while the cursor is showing, which marks it as a click on a
             // panel. Hiding the cursor afterwards does not clear the mark, so the worker stays
             // blocked until the button is released.
             PC.bShowMouseCursor = true;
             PC.NoteLeftMouse(true);
             PC.bShowMouseCursor = false;
         },
         true},
        {"journal", [](AZorvPlayerController& PC, AZorvGameState&) { PC.bJournalOpen = true; }, false},
        {"crew board", [](AZorvPlayerController& PC, AZorvGameState&) { PC.bCrewBoardOpen = true; }, false},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        FWorkerSite S;
        AZorvCharacter& W = *S.Worker;
        // The third slot is needed for the slot key pressed at the end; with the starting two
        // slots that key would be ignored.
        W.Inventory->NumSlots = 3;
        W.Inventory->SetSlot(0, FZorvItemInstance::MakeTool(S.Items.Shovel));
        C.Open(*S.PC, *S.Site.GS);
        EXPECT_EQ(W.IsInputBlocked(), C.bBlocked);
        const double YawBefore = W.GetControlRotation().Yaw;
        W.OnMove(FInputActionValue(EInputActionValueType::Axis2D, 0.f, 1.f));
        W.OnLook(FInputActionValue(EInputActionValueType::Axis2D, 20.f, 0.f));
        W.OnPrimaryStarted();
        W.OnThrowPressed();
        // No tick runs between the input and this check, so the movement input is still pending
        // and can be read.
        EXPECT_EQ(W.GetPendingMovementInputVector().IsZero(), C.bBlocked);
        EXPECT_EQ(W.GetControlRotation().Yaw == YawBefore, C.bBlocked);
        EXPECT_EQ(W.bPrimaryHeld, !C.bBlocked);
        EXPECT_EQ(W.bWindingUp, !C.bBlocked);
        W.OnDrop();
        EXPECT_EQ(W.Inventory->GetSlot(0).IsEmpty(), !C.bBlocked);
        // Sprint, the lamp and the slot keys work behind every screen.
        W.OnSprintStarted();
        EXPECT_TRUE(W.bSprinting);
        const bool bLamp = W.bLampOn;
        W.ToggleLamp();
        EXPECT_NE(W.bLampOn, bLamp);
        W.OnSlotKey(2);
        EXPECT_EQ(W.Inventory->ActiveSlot, 2);
        W.OnCrouchToggle();
        EXPECT_TRUE(W.bIsCrouched);
    }
}

TEST(ZorvCharacter, AClickThatClosedAPanelFiresNothingUntilReleased)
{
    FWorkerSite S;
    S.PC->bShowMouseCursor = true;
    S.PC->NoteLeftMouse(true);
    S.PC->bShowMouseCursor = false; // the panel closed under the held button
    EXPECT_TRUE(S.PC->IsUIClickHeld());
    EXPECT_TRUE(S.Worker->IsInputBlocked());
    S.PC->NoteLeftMouse(false);
    EXPECT_FALSE(S.PC->IsUIClickHeld());
    // The release ended the earlier hold. This press begins with the cursor hidden, so it belongs
    // to the game and must not be marked as a panel click.
    S.PC->NoteLeftMouse(true);
    EXPECT_FALSE(S.PC->IsUIClickHeld()) << "a click in the game view is a tool stroke";
}

TEST(ZorvCharacter, APressThatClosedThePauseMenuBeforeTheControllerSawItStillFiresNothing)
{
    // The viewport routes a press to the panel first: RESUME closes the menu and hides the
    // cursor before the controller looks at the button in the same frame.
    FWorkerSite S;
    S.PC->SetPauseMenuOpen(true);
    // This is the last look the controller takes while the menu is open, with the button still up.
    // By the time it sees the press the cursor is already hidden, so it has to go by what was open
    // at its previous look and not by the cursor alone.
    S.PC->NoteLeftMouse(false);
    S.PC->SetPauseMenuOpen(false);
    S.PC->NoteLeftMouse(true);
    EXPECT_TRUE(S.PC->IsUIClickHeld());
    EXPECT_TRUE(S.Worker->IsInputBlocked());
    S.Worker->OnPrimaryStarted();
    EXPECT_FALSE(S.Worker->bPrimaryHeld);
    S.PC->NoteLeftMouse(false);
    S.PC->NoteLeftMouse(true);
    EXPECT_FALSE(S.PC->IsUIClickHeld()) << "the next press, in the game view, is a tool stroke";
}

// --- Lamp ---

TEST(ZorvCharacter, LampUpgradesApplyAtOnceWhicheverFactorChanges)
{
    FWorkerSite S;
    // The card raises Bright and Cone but not Range. An update that watched Range alone would see
    // its factor stay at 1 and leave the lamp as it was.
    UZorvToolDef* Card = S.Site.AddCard("LampBright", "Lamp", "Upgrade.LampBright1", {{FName("Bright"), 2.f}, {FName("Cone"), 1.2f}});
    S.Run(0.1f);
    // 800 lumens in a 55 degree cone at its base settings.
    EXPECT_EQ(S.Worker->HeadLamp->IntensityUnits, ELightUnits::Lumens);
    EXPECT_FLOAT_EQ(S.Worker->HeadLamp->Intensity, 800.f);
    EXPECT_FLOAT_EQ(S.Worker->HeadLamp->OuterConeAngle, 55.f);
    const float Intensity = S.Worker->HeadLamp->Intensity;
    const float Cone = S.Worker->HeadLamp->OuterConeAngle;
    S.Site.GS->Unlocks.push_back(Card->UpgradeId);
    ASSERT_FLOAT_EQ(S.Site.GS->UpgradeModifier(FName("Lamp"), FName("Bright")), 2.f);
    ASSERT_FLOAT_EQ(S.Site.GS->UpgradeModifier(FName("Lamp"), FName("Range")), 1.f);
    S.Run(0.1f);
    EXPECT_NEAR(S.Worker->HeadLamp->Intensity, Intensity * 2.f, 1e-4f);
    // The cone is limited to 80 degrees; 55 x 1.2 = 66 stays under that, so here the full factor
    // shows.
    EXPECT_NEAR(S.Worker->HeadLamp->OuterConeAngle, std::min(Cone * 1.2f, 80.f), 1e-4f);
    EXPECT_NEAR(S.Worker->HeadLamp->AttenuationRadius, 2600.f, 1e-3f);
}

// --- Hostile requests ---

TEST(ZorvCharacter, HostileRequestsAreRefusedAndChangeNothing)
{
    const double Nan = std::numeric_limits<double>::quiet_NaN();
    // Comparisons with NaN are false, so a check such as "below 0 or above 1" lets it pass. The
    // server entry points need a test of their own for numbers that are not finite.
    const float NanF = std::numeric_limits<float>::quiet_NaN();
    FWorkerSite S;
    AZorvCharacter& W = *S.Worker;
    W.Inventory->SetSlot(0, FZorvItemInstance::MakeTool(S.Items.Shovel));
    AZorvTestLever* FarLever = S.Site.World->SpawnActor<AZorvTestLever>(nullptr, FVector(5000, 0, 100), FRotator());
    AZorvTestLever* NearLever = S.Site.World->SpawnActor<AZorvTestLever>(nullptr, FVector(150, 0, 100), FRotator());
    AZorvTerminal* FarTerminal = S.Site.World->SpawnActor<AZorvTerminal>(nullptr, FVector(4000, 0, 0), FRotator());
    AZorvCollectorBot* Bot = S.Site.World->SpawnActor<AZorvCollectorBot>(nullptr, FVector(100, 0, 0), FRotator());
    UZorvToolDef* Tool = S.Site.AddTool("Drill");
    S.Run(0.2f);
    // Taken after the short run, once the worker and his camera have had some ticks, because the
    // distances in the cases are measured from this point.
    const FVector Cam = W.Camera->GetComponentLocation();
    const int64 Balance = S.Site.GS->BalanceCents;
    // Within the 6 m of the worker's root but 5.2 m from his eyes, beyond their 4.7 m.
    AZorvTestLever* EyeFarLever = S.Site.World->SpawnActor<AZorvTestLever>(nullptr, Cam + FVector(520, 0, 0), FRotator());
    // Makes sure that the reach from the worker's root would allow this lever, so its refusal
    // below can come only from the shorter reach of the eyes.
    ASSERT_LT(FVector::Dist(EyeFarLever->GetActorLocation(), W.GetActorLocation()), AZorvCharacter::InteractRootReachCm);

    struct FCase
    {
        const char* Name;
        TFunction<void()> Send;
        /// The worker may be told why (a refusal line); nothing else changes.
        bool bMayAnswer = false;
    };
    // The lambdas refer to the locals above by reference and run later, in the loop, so those
    // locals must outlive the table.
    const FCase Cases[] = {
        {"slot index huge", [&] { W.ServerSetSlot(1000000); }},
        {"slot index negative", [&] { W.ServerSetSlot(-3); }},
        {"throw charge NaN", [&] { W.ServerThrow(NanF); }},
        {"throw charge above 1", [&] { W.ServerThrow(7.f); }},
        {"primary view NaN", [&] { W.ServerPrimary(FVector(Nan, 0, 0), FVector(1, 0, 0)); }},
        {"primary direction zero", [&] { W.ServerPrimary(Cam, FVector::ZeroVector); }},
        {"primary from far away", [&] { W.ServerPrimary(Cam + FVector(900, 0, 0), FVector(1, 0, 0)); }},
        {"secondary at infinity", [&] { W.ServerSecondary(FVector(0, std::numeric_limits<double>::infinity(), 0), FVector(0, 0, 1)); }},
        {"sack action far", [&] { W.ServerSackAction(nullptr, FVector(1.0e6, 0, 0)); }},
        {"interact out of reach", [&] { W.ServerInteract(FarLever); }},
        {"interact beyond the eye's reach", [&] { W.ServerInteract(EyeFarLever); }},
        {"pry node out of reach", [&] { W.ServerPryNode(Cam + FVector(0, 800, 0)); }},
        {"pry node NaN", [&] { W.ServerPryNode(FVector(0, Nan, 0)); }},
        {"purchase of a tool not in the catalog", [&] { W.ServerPurchase(FarTerminal, Tool); }, true},
        {"bot action out of range", [&] { W.ServerConfigureBot(Bot, 200); }},
        {"view NaN", [&] { W.ServerSetView(FRotator(Nan, 0, 0)); }},
        {"toss self", [&] { W.ServerToss(&W); }},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        // The cases share one worker, so the snapshot is taken anew for each; a change would then
        // be reported under the name of the request that made it.
        const FVector Location = W.GetActorLocation();
        const FRotator View = W.GetControlRotation();
        const int32 Active = W.Inventory->ActiveSlot;
        const size_t Messages = W.Messages.size();
        C.Send();
        EXPECT_EQ(W.Inventory->ActiveSlot, Active);
        EXPECT_FALSE(W.Inventory->GetSlot(0).IsEmpty()) << "the shovel stays in hand";
        EXPECT_TRUE(W.GetActorLocation().Equals(Location, 0.01));
        EXPECT_TRUE(W.GetControlRotation().Equals(View, 1e-6));
        if (!C.bMayAnswer)
        {
            EXPECT_EQ(W.Messages.size(), Messages);
        }
        EXPECT_EQ(FarLever->Uses + EyeFarLever->Uses, 0);
        EXPECT_EQ(S.Site.GS->BalanceCents, Balance);
    }
    // 6.5 m away is out of reach.
    AZorvTestLever* Lever650 = S.Site.World->SpawnActor<AZorvTestLever>(nullptr, FVector(650, 0, 100), FRotator());
    W.ServerInteract(Lever650);
    EXPECT_EQ(Lever650->Uses, 0);
    // The honest versions go through.
    W.ServerInteract(NearLever);
    EXPECT_EQ(NearLever->Uses, 1);
    W.ServerSetSlot(1);
    EXPECT_EQ(W.Inventory->ActiveSlot, 1);
}

// --- The controls map ---

TEST(ZorvCharacter, ControlsAreOneContextWithTheWorkersKeys)
{
    FWorkerSite S;
    AZorvCharacter& W = *S.Worker;
    W.BuildInputActions();
    ASSERT_TRUE(W.InputContext);
    EXPECT_EQ(W.InputContext->Name, "IMC_Zorv");
    // Lists the keys bound to one action in the order of the context's mappings, so the tables
    // below fix the order as well as the set, and a key bound twice would show up twice.
    const auto KeysOf = [&](const TSharedPtr<UInputAction>& Action) {
        TArray<FString> Keys;
        for (const FEnhancedActionKeyMapping& M : W.InputContext->GetMappings())
        {
            if (M.Action == Action)
            {
                Keys.push_back(M.Key.Name);
            }
        }
        return Keys;
    };
    struct FCase
    {
        TSharedPtr<UInputAction> Action;
        TArray<FString> Keys;
    };
    const FCase Cases[] = {
        {W.IA_Move, {"W", "S", "A", "D", "Gamepad_Left2D"}},
        {W.IA_Look, {"Mouse2D", "Gamepad_Right2D"}},
        {W.IA_Jump, {"SpaceBar", "Gamepad_FaceButton_Bottom"}},
        {W.IA_Sprint, {"LeftShift", "Gamepad_LeftThumbstick"}},
        {W.IA_Crouch, {"C", "LeftControl"}},
        {W.IA_Primary, {"LeftMouseButton", "Gamepad_RightTrigger"}},
        {W.IA_Secondary, {"RightMouseButton", "Gamepad_LeftTrigger"}},
        {W.IA_Interact, {"E", "Gamepad_FaceButton_Left"}},
        {W.IA_Drop, {"G"}},
        {W.IA_Throw, {"Q"}},
        {W.IA_Lamp, {"F"}},
        {W.IA_Backfill, {"R", "Gamepad_FaceButton_Top"}},
        {W.IA_Next, {"MouseScrollDown", "Gamepad_RightShoulder"}},
        {W.IA_Prev, {"MouseScrollUp", "Gamepad_LeftShoulder"}},
    };
    for (const FCase& C : Cases)
    {
        ASSERT_TRUE(C.Action);
        EXPECT_EQ(KeysOf(C.Action), C.Keys) << C.Action->Name;
    }
    ASSERT_EQ(W.IA_Slots.size(), 8u);
    // The action names count from 1 like the keys on the keyboard, while the array counts from 0.
    EXPECT_EQ(W.IA_Slots[2]->Name, "IA_Slot3");
    EXPECT_EQ(KeysOf(W.IA_Slots[2]), (TArray<FString>{"Three"}));
    // Building again keeps the same objects.
    const auto Context = W.InputContext;
    // Bindings made earlier refer to these objects by pointer, so a second call must hand back the
    // same context and not an equal copy.
    W.BuildInputActions();
    EXPECT_EQ(W.InputContext, Context);
}

// --- Ladders and clods ---

TEST(ZorvCharacter, PushingForwardOnALadderClimbsUpOrDownByTheView)
{
    struct FCase
    {
        double PitchDeg;
        bool bUp;
    };
    for (const FCase& C : {FCase{-20.0, true}, FCase{-30.0, false}})
    {
        FWorkerSite S;
        S.Run(0.5f);
        AZorvCharacter& W = *S.Worker;
        // Half way up a 3 m ladder.
        W.SetActorLocation(FVector(0, 0, 200));
        S.Site.World->SpawnActor<AZorvLadder>(nullptr, FVector(20, 0, 0), FRotator());
        S.PC->SetControlRotation(FRotator(C.PitchDeg, 0, 0));
        W.GetCharacterMovement()->SetMovementMode(MOVE_Flying);
        S.Run(0.1f);
        const double Z = W.GetActorLocation().Z;
        // Six frames: the stand-in ladder has no rungs to stop the worker walking through it.
        for (int32 Frame = 0; Frame < 6; ++Frame)
        {
            // Movement input is used up by the tick, so it has to be added again before every
            // frame.
            W.AddMovementInput(W.GetActorForwardVector(), 1.f);
            S.Run(0.05f);
        }
        EXPECT_TRUE(W.GetCharacterMovement()->IsFlying()) << C.PitchDeg;
        EXPECT_NEAR(W.GetCharacterMovement()->MaxFlySpeed, 260.f, 1e-3f);
        // Only the direction is compared. At 260 cm/s six frames of 0.05 s allow at most 78 cm of
        // climb, so he stays near the middle of the ladder.
        EXPECT_EQ(W.GetActorLocation().Z > Z, C.bUp) << C.PitchDeg << ": " << Z << " -> " << W.GetActorLocation().Z;
    }
}

// The count is litres divided by 12, rounded, with at least one clod for a small but real amount.
// 18 litres are 1.5 and show 2, 29.9 are 2.49 and show 2, 30 are 2.5 and show 3; half a litre
// still shows 1, but 0.01 shows none.
TEST(ZorvCharacter, LooseMaterialShowsInClodsOfTwelveLitres)
{
    struct FCase
    {
        float Litres;
        int32 Clods;
    };
    for (const FCase& C : {FCase{0.01f, 0}, FCase{0.5f, 1}, FCase{6.f, 1}, FCase{18.f, 2}, FCase{29.9f, 2}, FCase{30.f, 3}})
    {
        EXPECT_EQ(AZorvCharacter::ClodCount(C.Litres), C.Clods) << C.Litres;
    }
}

TEST(ZorvCharacter, AStaggerSlowsTheWorkerForSevenTenthsAndBonks)
{
    FWorkerSite S;
    S.Run(1.f);
    AZorvCharacter& W = *S.Worker;
    ASSERT_TRUE(W.CanBeStaggered());
    W.Stagger(FVector(200, 0, 0));
    EXPECT_FALSE(W.CanBeStaggered());
    EXPECT_NEAR(W.GetCharacterMovement()->MaxWalkSpeed, 450.f * 0.45f, 0.01f);
    EXPECT_EQ(MessageTexts(W).back(), "BONK.");
    // Two timers run from the same hit: he can be staggered again after 0.6 s but stays slow for
    // 0.7 s. This stop at 0.65 s falls between them, and the next run passes the second.
    S.Run(0.65f);
    EXPECT_TRUE(W.CanBeStaggered()) << "0.6 s later he can be staggered again";
    S.Run(0.1f);
    EXPECT_NEAR(W.GetCharacterMovement()->MaxWalkSpeed, 450.f, 0.01f);
    // Nobody staggers a downed worker.
    W.KnockDown(FVector::ZeroVector, 2.f, false);
    const double Last = W.LastStaggerAt;
    W.Stagger(FVector(200, 0, 0));
    EXPECT_EQ(W.LastStaggerAt, Last);
    EXPECT_GT(W.GetGetUpSecondsLeft(), 1.9f);
}

TEST(ZorvCharacter, APlaceableKitShowsItsGhostWhereTheWorkerAimsTurnedToFaceHim)
{
    FWorkerSite S;
    S.Run(0.2f);
    AZorvCharacter& W = *S.Worker;
    UZorvToolDef* Kit = FZorvItemTestContent::MakeTool("LadderKit", "Ladder", EZorvToolClass::Construction);
    Kit->PlaceableClass = TSoftClassPtr<AActor>(AZorvLadder::StaticClass());
    Kit->HeldMesh = TSoftObjectPtr<UStaticMesh>(FSoftObjectPath("/Game/Zorvane/Art/Props/SM_HardHat.SM_HardHat"));
    Kit->RangeCm = 300.f;
    W.Inventory->SetSlot(0, FZorvItemInstance::MakeTool(Kit));
    // Looking 40 degrees down at the floor, facing yaw 37: the ghost turns to 15 x floor(37/15 + 12.5).
    S.PC->SetControlRotation(FRotator(-40.0, 37.0, 0.0));
    S.Run(0.05f);
    ASSERT_TRUE(W.PlacementGhost->GetVisibleFlag());
    // The floor's top is at height 0, so the ghost must rest there and not float at the end of the
    // view.
    EXPECT_NEAR(W.PlacementGhost->GetComponentLocation().Z, 0.0, 1.0) << "on the floor";
    // The worker's yaw of 37 goes to the nearest step of 15, which is 30, and half a turn is added
    // to make it face him: 15 x floor(14.97) = 210. Both sides are normalized because 210 and -150
    // are the same direction.
    EXPECT_NEAR(FRotator::NormalizeAxis(W.PlacementGhost->GetComponentRotation().Yaw), FRotator::NormalizeAxis(210.0), 1e-3);
    // Looking up at the sky there is nothing to put it on.
    S.PC->SetControlRotation(FRotator(60.0, 37.0, 0.0));
    S.Run(0.05f);
    EXPECT_FALSE(W.PlacementGhost->GetVisibleFlag());
    // A plain tool shows no ghost.
    W.Inventory->SetSlot(0, FZorvItemInstance::MakeTool(S.Items.Shovel));
    // The view goes back to the one that showed the ghost before, so the tool in hand is the sole
    // difference.
    S.PC->SetControlRotation(FRotator(-40.0, 37.0, 0.0));
    S.Run(0.05f);
    EXPECT_FALSE(W.PlacementGhost->GetVisibleFlag());
}

// --- Looking ---

TEST(ZorvCharacter, MouseDownAndStickDownLookDownUnlessTheLookIsInverted)
{
    struct FCase
    {
        const char* Name;
        SDL_Event Event;
        bool bInvert;
        /// Degrees of pitch: 20 px x 0.15 for the mouse; full stick x 10 x 0.15 for the pad.
        double Pitch;
    };
    const auto Mouse = [](int32 YRel) {
        SDL_Event E{};
        E.type = SDL_MOUSEMOTION;
        E.motion.yrel = YRel; // SDL: positive downwards
        // The position is set but the sideways movement stays zero, so the yaw check below also
        // shows that the absolute position does not turn the view.
        E.motion.x = E.motion.y = 100;
        return E;
    };
    const auto Stick = [](int16 Raw) {
        SDL_Event E{};
        E.type = SDL_CONTROLLERAXISMOTION;
        E.caxis.axis = SDL_CONTROLLER_AXIS_RIGHTY;
        E.caxis.value = Raw; // SDL: negative upwards
        return E;
    };
    const FCase Cases[] = {
        {"mouse down", Mouse(20), false, -3.0},
        {"mouse up", Mouse(-20), false, 3.0},
        {"mouse down, inverted", Mouse(20), true, 3.0},
        {"stick up", Stick(-32768), false, 1.5},
        {"stick down", Stick(32767), false, -1.5},
        {"stick up, inverted", Stick(-32768), true, -1.5},
    };
    // The settings are one shared object for the whole process, so the old values are kept here
    // and put back at the end; otherwise later tests would run with the look inverted or another
    // sensitivity.
    FZorvUserSettings& Settings = FZorvUserSettings::Get();
    const bool bWasInverted = Settings.InvertY;
    const float WasSensitivity = Settings.MouseSensitivity;
    Settings.MouseSensitivity = 1.0f;
    FSdlInputBridge Bridge;
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        Settings.InvertY = C.bInvert;
        // A new site for each case starts the view level, so the pitch read at the end comes from
        // this one event.
        FWorkerSite S;
        UEnhancedInputLocalPlayerSubsystem* Input = UEnhancedInputLocalPlayerSubsystem::Get(S.PC);
        ASSERT_NE(Input, nullptr);
        // SDL takes a pointer to an event it may write to, while the table is const, so a copy is
        // pushed.
        SDL_Event Event = C.Event;
        ASSERT_EQ(SDL_PushEvent(&Event), 1) << SDL_GetError();
        Bridge.Pump(Input->GetDeviceState());
        Input->Tick(1.0f / 60);
        // The raw range is uneven: 32767 is a hair short of full deflection on a scale of 32768,
        // which gives about 1.49995 degrees and still fits the tolerance.
        EXPECT_NEAR(FRotator::NormalizeAxis(S.Worker->GetControlRotation().Pitch), C.Pitch, 1e-3);
        EXPECT_NEAR(S.Worker->GetControlRotation().Yaw, 0.0, 1e-6);
    }
    Settings.InvertY = bWasInverted;
    Settings.MouseSensitivity = WasSensitivity;
}

// --- First-person light ---

// The hands and the bucket's clods before the eye take the head lamp and the mine's fill light
// as no nearer than the walls around (1.8 m), the held tool, square on to them, as no nearer
// than 3.2 m; what others see of the worker is lit as it stands.
TEST(ZorvCharacter, TheFirstPersonPiecesTakeTheLampsAsNoNearerThanTheWalls)
{
    FWorkerSite S;
    // The clod pieces used below must be made before they are read, so this comes first.
    S.Worker->EnsureHeapVisuals();
    const int32 Nearest = AZorvCharacter::NearestLightCustomData;
    ASSERT_EQ(Nearest, 7);
    ASSERT_NE(S.Worker->HeapFP[0], nullptr);
    // The casts give the list a single element type; without them the loop could not deduce one
    // from pointers to different mesh classes.
    for (const UMeshComponent* Held : {static_cast<const UMeshComponent*>(S.Worker->ViewArms.Get()),
                                       static_cast<const UMeshComponent*>(S.Worker->HeapFP[0].Get())})
    {
        EXPECT_EQ(Held->GetCustomPrimitiveDataFloat(Nearest), 180.f) << Held->GetName();
    }
    for (const UMeshComponent* Tool : {static_cast<const UMeshComponent*>(S.Worker->ViewModel.Get()),
                                       static_cast<const UMeshComponent*>(S.Worker->ViewModelFill.Get())})
    {
        EXPECT_EQ(Tool->GetCustomPrimitiveDataFloat(Nearest), 320.f) << Tool->GetName();
    }
    for (const UMeshComponent* Seen : {static_cast<const UMeshComponent*>(S.Worker->Body.Get()),
                                       static_cast<const UMeshComponent*>(S.Worker->HeldThirdPerson.Get()),
                                       static_cast<const UMeshComponent*>(S.Worker->HeapTP[0].Get())})
    {
        // A value of 0 sets no nearest distance, so these pieces keep the true distance to the
        // lamp.
        EXPECT_EQ(Seen->GetCustomPrimitiveDataFloat(Nearest), 0.f) << Seen->GetName();
    }
}
