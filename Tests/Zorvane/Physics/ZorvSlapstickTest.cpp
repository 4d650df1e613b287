// The slapstick's rules: who a mover, a thrown item or a blast knocks down or only staggers, by
// the site's mode, and what the incident log says about it.

#include "Zorvane/Core/ZorvTestSite.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/World/PawnMovementComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvTestGroundSlab.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemTestContent.h"
#include "Zorvane/Physics/ZorvSlapstick.h"
#include "Zorvane/Physics/ZorvSlapstickMover.h"
#include "Zorvane/Physics/ZorvSlapstickSubsystem.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"

#include <gtest/gtest.h>

namespace
{
/// A box that drives at a set velocity, for the vehicle rules.
class AZorvTestMover : public AActor, public IZorvSlapstickMover
{
    ZCLASS(AZorvTestMover, AActor, Zorvane)
public:
    AZorvTestMover()
    {
        // The box blocks other dynamic objects but lets pawns through, so a worker is never pushed
        // by plain collision and what happens to him comes from the slapstick rules. The pawn
        // response is set after the profile, because a profile brings responses of its own.
        Box = CreateDefaultSubobject<UBoxComponent>("Box");
        RootComponent = Box.Get();
        Box->SetBoxExtent(FVector(100, 60, 60));
        Box->SetCollisionProfileName(FName("BlockAllDynamic"));
        Box->SetCollisionResponseToChannel(ECC_Pawn, ECR_Ignore);
    }
    bool IsSlapstickCart() const override { return bCart; }
    // True even at zero velocity, so in these tests the reported velocity alone decides whether a
    // hit counts.
    bool IsSlapstickMoving() const override { return true; }
    // Nothing in this class moves the actor; the velocity is only reported through the interface.
    // The mover therefore stays at its spawn point, and a test can change the velocity without
    // shifting the distances.
    FVector GetSlapstickVelocity() const override { return Velocity; }
    AActor* GetSlapstickInstigator() const override { return Driver; }
    // This name ends up in the expected messages, as in "Dave run over by Ann (Site Dumper)".
    FString GetSlapstickName() const override { return bCart ? "mine cart" : "Site Dumper"; }
    TObjectPtr<UBoxComponent> Box;
    FVector Velocity = FVector::ZeroVector;
    AActor* Driver = nullptr;
    bool bCart = false;
};
} // namespace
ZCLASS_IMPL(AZorvTestMover)

namespace
{
/// Ann (a player) and Dave (a crewmate nobody plays) on a slab, Dave 400 cm along +X.
struct FSlapSite
{
    FZorvTestSite Site{NM_Standalone};
    AZorvCharacter* Ann = nullptr;
    AZorvCharacter* Dave = nullptr;

    // The player state and controller are joined before the controller possesses Ann, so that
    // AnnState() can find the state through her. The slab and both workers are in place before
    // play begins, and 0.3 s (18 ticks) then pass before a test acts.
    FSlapSite()
    {
        Site.World->SpawnActor<AZorvTestGroundSlab>(nullptr, FVector(0, 0, -50), FRotator());
        AZorvPlayerState* State = Site.AddPlayer("Ann");
        AZorvPlayerController* PC = Site.World->SpawnActor<AZorvPlayerController>();
        State->SetOwner(PC);
        PC->SetPlayerState(State);
        Ann = Site.World->SpawnActor<AZorvCharacter>(nullptr, FVector(0, 0, 93), FRotator());
        PC->Possess(Ann);
        Dave = Site.World->SpawnActor<AZorvCharacter>(nullptr, FVector(400, 0, 93), FRotator());
        Site.World->BeginPlay();
        Run(0.3f);
        // Named once the world is running, so the expected lines can count on "Ann" whatever name
        // the start-up left.
        State->SetPlayerName("Ann");
    }
    void Run(float Seconds)
    {
        // The 1e-4 margin absorbs rounding in the summed steps, which could otherwise add a tick.
        // Run(1.f / 60.f) gives exactly one: 0 is below 0.01657, and 0.01667 no longer is.
        for (float Done = 0.f; Done < Seconds - 1e-4f; Done += 1.f / 60.f)
        {
            Site.World->Tick(LEVELTICK_All, 1.f / 60.f);
        }
    }
    UZorvSlapstickSubsystem* Slapstick() const { return Site.World->GetSubsystem<UZorvSlapstickSubsystem>(); }
    /// A mover 10 cm short of Dave's capsule on his -X side, going +X at Speed.
    AZorvTestMover* MoverAtDave(double Speed, AActor* Driver)
    {
        // 34 is the capsule's radius, 100 the box's half length along X and 10 the gap. With Dave
        // at X = 400 the mover's centre is at 256, its front at 356 and his near side at 366. A
        // change to the box's extent must be repeated here.
        const FVector At = Dave->GetActorLocation() - FVector(34 + 100 + 10, 0, 0);
        AZorvTestMover* Mover = Site.World->SpawnActor<AZorvTestMover>(nullptr, At, FRotator());
        Mover->Velocity = FVector(Speed, 0, 0);
        Mover->Driver = Driver;
        return Mover;
    }
    AZorvPlayerState* AnnState() const { return Cast<AZorvPlayerState>(Ann->GetPlayerState()); }
};
} // namespace

TEST(ZorvSlapstick, TheShortLinesAndTheReportGroups)
{
    using ZorvSlapstick::MakeIncidentLine;
    struct FCase
    {
        EZorvSlapCause Cause;
        bool bKnocked;
        const char* By;
        const char* Line;
    };
    // An empty By picks wording for a hit nobody is to blame for, and it differs by cause:
    // "runaway" for a vehicle, "unattended" for a cart, "thrown by nobody" for an item. The cause
    // 42 has no wording of its own and falls back to a plain line.
    const FCase Cases[] = {
        {EZorvSlapCause::Vehicle, true, "Ann", "Dave run over by Ann (Site Dumper)"},
        {EZorvSlapCause::Vehicle, false, "Ann", "Dave shoved by Ann's Site Dumper"},
        {EZorvSlapCause::Vehicle, true, "", "Dave hit by a runaway Site Dumper"},
        {EZorvSlapCause::Cart, true, "", "Dave hit by an unattended Site Dumper"},
        {EZorvSlapCause::Thrown, false, "", "Dave bonked by a Site Dumper thrown by nobody"},
        {EZorvSlapCause::Toss, true, "Ann", "Dave tossed by Ann while already down"},
        {EZorvSlapCause(42), true, "Ann", "Dave knocked over"},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(MakeIncidentLine(C.Cause, C.bKnocked, false, "Dave", C.By, "Site Dumper"), C.Line);
    }
    // The total over all groups is pinned, so adding or dropping a report line means changing this
    // number too.
    EXPECT_EQ(ZorvSlapstick::NumIncidentReportLines(), 58);
    // The driven-vehicle group has five lines: incidents 5 and 10 share a line, 6 differs.
    const auto Report = [](int32 N) { return ZorvSlapstick::MakeIncidentReport(N, EZorvSlapCause::Vehicle, true, false, "Dave", "Ann", "dumper"); };
    // This fits a choice by remainder: 5 % 5 and 10 % 5 are both 0, while 6 % 5 is 1. Changing the
    // size of the group moves which incidents share a line.
    EXPECT_EQ(Report(5), Report(10));
    EXPECT_NE(Report(5), Report(6));
    EXPECT_EQ(Report(5), "Dave was struck by the dumper operated by Ann. Ann has been reminded that the horn exists.");
    // The same cause without a knock-down reads from other wording, so the number alone does not
    // settle the text.
    EXPECT_EQ(ZorvSlapstick::MakeIncidentReport(3, EZorvSlapCause::Vehicle, false, false, "Dave", "Ann", "dumper"),
              "Ann and a dumper shoved Dave. Friendly slapstick rules applied. Everyone is disappointed.");
}

TEST(ZorvSlapstick, ThrownItemsKnockFromFourKiloAndLitSticksNever)
{
    struct FCase
    {
        float Kg;
        bool bLit;
        bool bKnock;
        FVector Impulse; // item going +X at 1000 cm/s
    };
    // The limit of 4 kg is inclusive, and being lit outweighs any weight: the 20 kg lit item only
    // staggers and gives the weakest push of the three.
    const FCase Cases[] = {
        {3.9f, false, false, FVector(380, 0, 150)},
        {4.f, false, true, FVector(300, 0, 280)}, // clamp(0.3 x 1000, 300, 650)
        {20.f, true, false, FVector(90, 0, 100)},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(ZorvSlapstick::ThrownKnocks(C.Kg, C.bLit), C.bKnock) << C.Kg;
        const FVector I = ZorvSlapstick::ThrownImpulse(FVector(1000, 0, 0), C.bKnock, C.bLit);
        EXPECT_NEAR(I.X, C.Impulse.X, 1e-6);
        EXPECT_NEAR(I.Z, C.Impulse.Z, 1e-6);
    }
    // The upper end of the clamp: 0.3 x 3000 would be 900 and is held to 650.
    EXPECT_NEAR(ZorvSlapstick::ThrownImpulse(FVector(3000, 0, 0), true, false).X, 650.0, 1e-6);
    // At the origin of a blast: 600 out and 900 up; at the edge of reach 200 and 380.
    const FVector AtOrigin = ZorvSlapstick::BlastLaunch(0.0, 200.0, FVector(0, 1, 0));
    EXPECT_NEAR(AtOrigin.Y, 600.0, 1e-9);
    EXPECT_NEAR(AtOrigin.Z, 900.0, 1e-9);
    const FVector AtEdge = ZorvSlapstick::BlastLaunch(200.0, 200.0, FVector(0, 1, 0));
    EXPECT_NEAR(AtEdge.Y, 200.0, 1e-9);
    EXPECT_NEAR(AtEdge.Z, 380.0, 1e-9);
    // A stagger's push is at most 550 long, then Z is held to 100..250.
    const FVector Push = ZorvSlapstick::StaggerPush(FVector(1100, 0, 0));
    // The length is cut first, from 1100 to 550, and only then is Z raised from 0 to 100. The
    // finished push may thus be slightly longer than 550, here about 559.
    EXPECT_NEAR(Push.X, 550.0, 1e-9);
    EXPECT_NEAR(Push.Z, 100.0, 1e-9);
}

// A thrown bucket of soil is no lit stick: heavy enough, it knocks the crewmate it hits down.
TEST(ZorvSlapstick, AThrownHeavyBucketIsFollowedUnlitAndKnocksDown)
{
    // No mode is set, so this relies on the game state starting in one that lets a player knock a
    // crewmate down. Ann spawns unrotated, facing +X, where Dave stands.
    FSlapSite S;
    UZorvToolDef* Bucket = FZorvItemTestContent::MakeTool("Bucket", "Bucket", EZorvToolClass::Container, 40.f);
    UZorvResourceDef* Soil = FZorvItemTestContent::MakeResource("Soil", "Soil", 10);
    // Set before the bucket is filled; the check on the load below makes sure it reaches the 4 kg
    // from which thrown items knock down.
    Soil->WeightPerUnit = 2.f;
    const FZorvItemInstance Load = FZorvItemTestContent::Filled(Bucket, Soil, 20.f);
    ASSERT_GE(Load.Weight(), 4.f);
    S.Ann->Inventory->SetSlot(S.Ann->Inventory->ActiveSlot, Load);
    S.Ann->ThrowHeldItem(0.f);
    UZorvSlapstickSubsystem* Slap = S.Slapstick();
    // The item must be followed as soon as it is thrown, before any tick has run.
    ASSERT_EQ(Slap->GetFlyingItems().size(), 1u);
    EXPECT_FALSE(Slap->GetFlyingItems()[0].bLitCharge);
    // At most one second of flight, ending at the first tick that finds Dave down, so the result
    // does not depend on how long he stays down.
    for (int32 Tick = 0; Tick < 60 && !S.Dave->Knock.bDown; ++Tick)
    {
        S.Run(1.f / 60.f);
    }
    EXPECT_TRUE(S.Dave->Knock.bDown);
}

TEST(ZorvSlapstick, ADriverKnocksDownFrom300ByTheModesRules)
{
    struct FCase
    {
        const char* Name;
        double Speed;
        EZorvSlapstickMode Mode;
        bool bDriver;
        int32 Incidents;
        bool bDown;
        int32 Launched;
        const char* Event;
    };
    // The mode only softens hits that have a driver: Full knocks down, Friendly staggers but still
    // counts an incident, Off drops the hit. With nobody driving, Dave goes down even in Off. Ann
    // is credited with a launch only when she drives and he falls.
    const FCase Cases[] = {
        {"299 cm/s: nothing", 299.0, EZorvSlapstickMode::Full, true, 0, false, 0, nullptr},
        {"300 cm/s: run over", 300.0, EZorvSlapstickMode::Full, true, 1, true, 1, "INCIDENT #1: Dave run over by Ann (Site Dumper)"},
        {"friendly: a stagger", 300.0, EZorvSlapstickMode::Friendly, true, 1, false, 0, "INCIDENT #1: Dave shoved by Ann's Site Dumper"},
        {"off: nothing at all", 400.0, EZorvSlapstickMode::Off, true, 0, false, 0, nullptr},
        {"off, nobody driving: down", 400.0, EZorvSlapstickMode::Off, false, 1, true, 0, "INCIDENT #1: Dave hit by a runaway Site Dumper"},
        {"friendly, nobody driving: down", 400.0, EZorvSlapstickMode::Friendly, false, 1, true, 0,
         "INCIDENT #1: Dave hit by a runaway Site Dumper"},
    };
    for (const FCase& C : Cases)
    {
        // A new site for each case, since incident numbers, unlocked flags and messages would
        // carry over and every expected line says #1.
        FSlapSite S;
        S.Site.GS->SlapstickMode = C.Mode;
        S.MoverAtDave(C.Speed, C.bDriver ? S.Ann : nullptr);
        S.Run(1.f / 60.f);
        EXPECT_EQ(S.Site.GS->Incidents, C.Incidents) << C.Name;
        EXPECT_EQ(S.Dave->Knock.bDown, C.bDown) << C.Name;
        EXPECT_EQ(S.AnnState()->CrewLaunched, C.Launched) << C.Name;
        const bool bRunOverFlag = S.Site.GS->IsUnlocked(FName("Slap.RunOver"));
        EXPECT_EQ(bRunOverFlag, C.bDown && C.bDriver) << C.Name;
        if (C.Event)
        {
            // Stops the test here if there is no message, because back() on an empty array is
            // undefined.
            ASSERT_FALSE(S.Site.Messages.empty()) << C.Name;
            EXPECT_EQ(S.Site.Messages.back(), C.Event) << C.Name;
        }
        else
        {
            EXPECT_TRUE(S.Site.Messages.empty()) << C.Name;
        }
    }
}

// What counts is the mover's velocity less Dave's, along the line to him. Running ahead at 380
// leaves 400 - 380 = 20, a miss; at 200 it leaves 200, a hit; running into it makes 500. Driving
// past sideways at 400 closes at 0 and misses, though 400 is above the least speed.
TEST(ZorvSlapstick, AVehicleHitsOnlyWhatItClosesOnAtHalfItsLeastSpeed)
{
    struct FCase
    {
        const char* Name;
        FVector Mover;
        /// Dave's own velocity; the dumper comes at him from -X.
        FVector Dave;
        bool bHit;
    };
    // The dumper's least speed is 300 cm/s: it must close on him at 150 cm/s or more.
    const FCase Cases[] = {
        {"standing in its way", FVector(400, 0, 0), FVector::ZeroVector, true},
        {"it goes past beside him", FVector(0, 400, 0), FVector::ZeroVector, false},
        {"running ahead of it nearly as fast", FVector(400, 0, 0), FVector(380, 0, 0), false},
        {"running ahead of it at half its speed", FVector(400, 0, 0), FVector(200, 0, 0), true},
        {"running into it", FVector(400, 0, 0), FVector(-100, 0, 0), true},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        FSlapSite S;
        S.Site.GS->SlapstickMode = EZorvSlapstickMode::Full;
        AZorvTestMover* Mover = S.MoverAtDave(300.0, S.Ann);
        // Replaces the 300 passed above before any tick has run, so only the case's own velocity
        // is ever judged.
        Mover->Velocity = C.Mover;
        // Off his feet for the moment, so nothing brakes him.
        S.Dave->GetCharacterMovement()->Launch(C.Dave);
        S.Run(1.f / 60.f);
        EXPECT_EQ(S.Site.GS->Incidents, C.bHit ? 1 : 0);
        EXPECT_EQ(S.Dave->Knock.bDown, C.bHit);
    }
}

TEST(ZorvSlapstick, OffReturnsFalseAndCountsNothingWhileOwnHitsStillApply)
{
    FSlapSite S;
    S.Site.GS->SlapstickMode = EZorvSlapstickMode::Off;
    UZorvSlapstickSubsystem* Slap = S.Slapstick();
    ASSERT_NE(Slap, nullptr);
    // Asking for a knock-down makes no difference: in Off, a hit by another player is refused
    // before anything is counted.
    EXPECT_FALSE(Slap->RecordIncident(S.Dave, FVector(500, 0, 300), EZorvSlapCause::Blast, S.Ann, true, "charge"));
    EXPECT_EQ(S.Site.GS->Incidents, 0);
    EXPECT_FALSE(S.Dave->Knock.bDown);
    // One's own charge still knocks one down.
    EXPECT_TRUE(Slap->RecordIncident(S.Ann, FVector(500, 0, 300), EZorvSlapCause::Blast, S.Ann, true, "charge"));
    EXPECT_TRUE(S.Ann->Knock.bDown);
    EXPECT_EQ(S.Site.GS->Incidents, 1);
    // Still #1, because the refused hit on Dave used up no number. The wording changes when victim
    // and instigator are the same worker.
    EXPECT_EQ(S.Site.Messages.back(), "INCIDENT #1: Ann launched by their own charge");
    EXPECT_EQ(S.AnnState()->TimesRagdolled, 1);
    // A toss of a standing worker does nothing; a second toss of one knock-down neither.
    EXPECT_FALSE(Slap->RecordIncident(S.Dave, FVector(0, 0, 300), EZorvSlapCause::Toss, nullptr, true, ""));
    // Accepted only because Ann is still down from her own charge, so this must follow that hit
    // with no ticks between that might let her get up.
    EXPECT_TRUE(Slap->RecordIncident(S.Ann, FVector(0, 0, 300), EZorvSlapCause::Toss, nullptr, true, ""));
    EXPECT_FALSE(Slap->RecordIncident(S.Ann, FVector(0, 0, 300), EZorvSlapCause::Toss, nullptr, true, ""));
}

TEST(ZorvSlapstick, ABlastThrowsFromItsOriginAndReachesOthersFarther)
{
    // Radius 100: the instigator is reached up to 120 cm, everybody else up to 200.
    FSlapSite S;
    UZorvSlapstickSubsystem* Slap = S.Slapstick();
    const FVector Dave = S.Dave->GetActorLocation();
    // Dave is 150 cm from the origin, inside his reach of 200, while Ann is about 250 cm away and
    // outside hers of 120. The empty name is reported as "mining charge".
    Slap->ApplyBlast(Dave - FVector(150, 0, 0), 100.f, S.Ann, FVector::ZeroVector, "", nullptr, false);
    EXPECT_TRUE(S.Dave->Knock.bDown);
    EXPECT_EQ(S.Site.Messages.back(), "INCIDENT #1: Dave launched by Ann's mining charge");
    EXPECT_TRUE(S.Site.GS->IsUnlocked(FName("Slap.Blast")));
    const FVector Ann = S.Ann->GetActorLocation();
    // 130 cm is beyond Ann's 120, though it would reach anybody else. Dave is over 500 cm away, so
    // neither of these two blasts touches him.
    Slap->ApplyBlast(Ann - FVector(130, 0, 0), 100.f, S.Ann, FVector::ZeroVector, "stick", nullptr, false);
    EXPECT_FALSE(S.Ann->Knock.bDown);
    Slap->ApplyBlast(Ann - FVector(110, 0, 0), 100.f, S.Ann, FVector::ZeroVector, "stick", nullptr, true);
    EXPECT_TRUE(S.Ann->Knock.bDown);
    // Number 2 shows that the blast at 130 cm was not counted. The true passed last goes with the
    // wording about holding the stick too long.
    EXPECT_EQ(S.Site.Messages.back(), "INCIDENT #2: Ann held a lit stick too long");
}
