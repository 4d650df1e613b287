/*
 * Drives the office door through whole shift starts in a small test site and reads back what it
 * did. Time passes by ticking the world in fixed steps; workers clock in between steps, and the
 * results show in the door's state, the game state's gate flag, clock and balance, and the
 * messages the site heard. The geometry tests put their probe points through the office's own
 * transform, so they hold wherever the door stands. Tests about moving workers start with an empty
 * crew and possess a pawn by hand.
 */
#include "Zorvane/Core/ZorvTestSite.h"
#include "Engine/World/PlayerController.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Building/ZorvLocker.h"
#include "Zorvane/Camp/ZorvOfficeDoor.h"
#include "Engine/Physics/CollisionTypes.h"

#include <gtest/gtest.h>

// A worker that notes the view turns the server sends to its player's machine.
class AZorvDoorTestWorker : public AZorvCharacter
{
    ZCLASS(AZorvDoorTestWorker, AZorvCharacter, Zorvane)
public:
    void ClientSetControlRotation_Implementation(const FRotator& NewRotation) override
    {
        // The base call stays in, so the override adds a record of the turn without replacing what
        // the turn does.
        AZorvCharacter::ClientSetControlRotation_Implementation(NewRotation);
        Sent.push_back(NewRotation);
    }
    // One entry per call in order of arrival, so the size tells how many turns were sent.
    TArray<FRotator> Sent;
};
ZCLASS_IMPL(AZorvDoorTestWorker)

namespace
{
// A site with the office door, two or more employees and a running world clock.
struct FDoorSite
{
    FZorvTestSite Site;
    AZorvOfficeDoor* Door = nullptr;
    TArray<AZorvPlayerState*> Crew;

    explicit FDoorSite(TArray<FString> Names)
    {
        // The door is spawned before play begins and the crew joins after it, so the door starts
        // out with no employees.
        Door = Site.World->SpawnActor<AZorvOfficeDoor>();
        Site.World->BeginPlay();
        for (const FString& Name : Names)
        {
            Crew.push_back(Site.AddPlayer(Name));
        }
    }

    void Step(float Seconds, float Dt = 0.5f)
    {
        // Runs whole ticks of Dt until Seconds is covered: Step(0.7) makes two ticks of 0.5 and so
        // passes 1.0 s. The slack of 1e-3 keeps rounding in the sum from adding one tick too many.
        for (float Done = 0.f; Done < Seconds - 1e-3f; Done += Dt)
        {
            Site.World->Tick(LEVELTICK_All, Dt);
        }
    }
};
} // namespace

TEST(ZorvOfficeDoor, ALateEmployeeIsDockedWhenTheFallbackOpensTheDoor)
{
    struct FCase
    {
        int64 Balance;
        // The fine is 500 cents, cut to what the balance holds and to nothing when it is in debt:
        // 320 loses 320 and ends at 0, -700 loses 0 and stays at -700.
        int64 Docked;
        const char* Started;
    };
    const FCase Cases[] = {
        {2000, 500, "SHIFT 1 STARTED: the door opened after 60 s. Docked Bo for not clocking in: $5.00."},
        {320, 320, "SHIFT 1 STARTED: the door opened after 60 s. Docked Bo for not clocking in: $3.20."},
        {0, 0, "SHIFT 1 STARTED: the door opened after 60 s. Docked Bo for not clocking in: $0.00."},
        {-700, 0, "SHIFT 1 STARTED: the door opened after 60 s. Docked Bo for not clocking in: $0.00."},
    };
    for (const FCase& C : Cases)
    {
        FDoorSite S({"Ann", "Bo"});
        S.Site.GS->BalanceCents = C.Balance;
        S.Step(1.f);
        ASSERT_EQ(S.Door->DoorState, EZorvOfficeDoorState::Shut);
        EXPECT_TRUE(S.Site.GS->bShiftGateShut);
        const float Held = S.Site.GS->ShiftSecondsRemaining;
        S.Step(30.f);
        // Compared exactly, because a paused clock must not lose even one tick over the 30
        // seconds.
        EXPECT_EQ(S.Site.GS->ShiftSecondsRemaining, Held) << "nobody clocked in: the clock and the door wait";

        // The first clock-in starts the 60 seconds. The steps of 0.5 and 59 reach 59.5 s, where
        // the door must still be shut, and the last second carries it to 60.5 s, past the limit.
        S.Crew[0]->ClockIn();
        S.Step(0.5f);
        EXPECT_TRUE(S.Site.Heard("1 of 2 clocked in. The office door opens when everyone has, or in 60 seconds."));
        S.Step(59.f);
        EXPECT_EQ(S.Door->DoorState, EZorvOfficeDoorState::Shut);
        S.Step(1.f);
        ASSERT_EQ(S.Door->DoorState, EZorvOfficeDoorState::Fallback) << C.Balance;
        EXPECT_FALSE(S.Site.GS->bShiftGateShut);
        EXPECT_EQ(S.Site.GS->BalanceCents, C.Balance - C.Docked);
        // Bo is listed in all four cases, even where the balance left nothing to take.
        EXPECT_EQ(S.Door->DockedNames, (TArray<FString>{"Bo"}));
        EXPECT_EQ(S.Door->DockedTotalCents, C.Docked);
        EXPECT_TRUE(S.Site.Heard(C.Started)) << C.Started;
        EXPECT_TRUE(Str::Contains(S.Site.GS->RadioLog.back().Message, "Bo"));
        S.Step(1.f);
        EXPECT_LT(S.Site.GS->ShiftSecondsRemaining, Held) << "the shift clock runs once the door is open";
    }
}

TEST(ZorvOfficeDoor, TheWholeCrewClockedInOpensAtOnceWithoutDocking)
{
    // With a crew of one, a single clock-in is the whole crew, so the 60 second wait does not come
    // into it.
    FDoorSite S({"Ann"});
    S.Site.GS->BalanceCents = 1000;
    S.Step(1.f);
    S.Crew[0]->ClockIn();
    S.Step(0.5f);
    EXPECT_EQ(S.Door->DoorState, EZorvOfficeDoorState::CrewIn);
    EXPECT_EQ(S.Site.GS->BalanceCents, 1000);
    EXPECT_TRUE(S.Site.Heard("SHIFT 1 STARTED: the whole crew clocked in. The office door is open."));
    EXPECT_EQ(S.Site.GS->LastSiteCall, static_cast<int32>(EZorvSfx::ShiftWhistle));

    // The leaf swings open in 1.35 s, passing beyond the open yaw before it settles.
    float Widest = 0.f;
    // Thirty ticks of 0.05 s make 1.5 s, enough to outlast the swing. The usual 0.5 s tick could
    // step right over the moment when the leaf is past its open yaw.
    for (int32 Frame = 0; Frame < 30; ++Frame)
    {
        S.Step(0.05f, 0.05f);
        // The widest point is kept as a minimum starting from 0, so the leaf is taken to swing
        // towards negative yaw.
        Widest = std::min(Widest, S.Door->CurrentYaw);
    }
    EXPECT_LT(Widest, S.Door->OpenYaw);
    EXPECT_FLOAT_EQ(S.Door->CurrentYaw, S.Door->OpenYaw);

    // The next day shuts it again and clocks everyone out.
    S.Site.GS->Day = 2;
    S.Step(0.5f);
    EXPECT_EQ(S.Door->DoorState, EZorvOfficeDoorState::Shut);
    EXPECT_FALSE(S.Crew[0]->bClockedIn);
    EXPECT_EQ(S.Door->GateDay, 2);
}

TEST(ZorvOfficeDoor, AMidShiftLoadOpensQuietly)
{
    FDoorSite S({"Ann", "Bo"});
    // Set before the first step, so the door's first tick already meets a shift with 600 seconds
    // left.
    S.Site.GS->ShiftSecondsRemaining = 600.f;
    S.Step(0.5f);
    EXPECT_EQ(S.Door->DoorState, EZorvOfficeDoorState::Quiet);
    // A change time far in the past makes the swing count as long finished, which is why the yaw
    // below is fully open after just half a second.
    EXPECT_EQ(S.Door->StateChangedAt, -1000.0);
    EXPECT_FALSE(S.Site.GS->bShiftGateShut);
    EXPECT_TRUE(S.Site.Messages.empty());
    EXPECT_FLOAT_EQ(S.Door->CurrentYaw, S.Door->OpenYaw);
}

TEST(ZorvOfficeDoor, LateNamesAreListedWithAndBeforeTheLast)
{
    EXPECT_EQ(AZorvOfficeDoor::JoinNames({"Ann"}), "Ann");
    EXPECT_EQ(AZorvOfficeDoor::JoinNames({"Ann", "Bo"}), "Ann and Bo");
    EXPECT_EQ(AZorvOfficeDoor::JoinNames({"Ann", "Bo", "Cy"}), "Ann, Bo and Cy");
}

TEST(ZorvOfficeDoor, TheOfficeBoxFollowsTheDoorsYaw)
{
    FDoorSite S({});
    // Moved and turned by 90 degrees, so a box test along the world's axes, or around the origin,
    // would give wrong answers for the points below.
    S.Door->SetActorLocationAndRotation(FVector(1000, 0, 0), FRotator(0, 90, 0));
    const FTransform Office = S.Door->GetOfficePoint();
    EXPECT_TRUE(S.Door->IsInsideOffice(Office.GetLocation()));
    // A point near three limits at once is inside. The next two leave by one axis each: 280 along
    // X is out where 270 was in, and 61 below the office point is out.
    EXPECT_TRUE(S.Door->IsInsideOffice(Office.TransformPositionNoScale(FVector(270, 430, 420))));
    EXPECT_FALSE(S.Door->IsInsideOffice(Office.TransformPositionNoScale(FVector(280, 0, 0))));
    EXPECT_FALSE(S.Door->IsInsideOffice(Office.TransformPositionNoScale(FVector(0, 0, -61))));
    const TArray<FTransform> Spots = S.Door->BuildCrewSpots();
    ASSERT_EQ(Spots.size(), 4u);
    for (const FTransform& Spot : Spots)
    {
        EXPECT_TRUE(S.Door->IsInsideOffice(Spot.GetLocation()));
    }
}

TEST(ZorvOfficeDoor, MovingTheCrewInsideTurnsEachWorkersViewOnTheirOwnMachine)
{
    FDoorSite S({});
    APlayerController* Controller = S.Site.World->SpawnActor<APlayerController>();
    AZorvDoorTestWorker* Worker = S.Site.World->SpawnActor<AZorvDoorTestWorker>(nullptr, FVector(2000, 2000, 200), FRotator(0.0, 137.0, 0.0));
    S.Site.World->AddController(Controller);
    // The worker is possessed before the door shuts, since the move goes by the players present at
    // that call.
    Controller->Possess(Worker);
    S.Door->ShutForNewDay(true);
    ASSERT_TRUE(S.Door->CrewToMove.empty()) << "the worker was moved at once";
    ASSERT_EQ(Worker->Sent.size(), 1u);
    // Compared with the yaw the worker ended up with, so the test does not depend on which spot
    // was picked. The controller's own rotation must agree with it too.
    EXPECT_NEAR(Worker->Sent[0].Yaw, Worker->GetActorRotation().Yaw, 1e-3);
    EXPECT_NEAR(Controller->GetControlRotation().Yaw, Worker->GetActorRotation().Yaw, 1e-3);
}

TEST(ZorvOfficeDoor, NoCrewSpotIsInsideTheStaffLocker)
{
    FDoorSite S({});
    const FTransform Office = S.Door->GetOfficePoint();
    // The camp's locker stands on the first of the office's fixed spots.
    const FVector LockerAt = Office.TransformPositionNoScale(FVector(0.0, -300.0, 20.0));
    AZorvLocker* Locker = S.Site.World->SpawnActor<AZorvLocker>(nullptr, LockerAt, FRotator());
    ASSERT_NE(Locker, nullptr);
    const TArray<FTransform> Spots = S.Door->BuildCrewSpots();
    ASSERT_EQ(Spots.size(), 4u);
    FCollisionQueryParams Params(FName("DoorTestSpot"));
    for (const FTransform& Spot : Spots)
    {
        EXPECT_TRUE(S.Door->IsInsideOffice(Spot.GetLocation()));
        // A standing body of radius 42 and half-height 88 must fit on the spot without touching
        // anything that blocks pawns.
        EXPECT_FALSE(S.Site.World->OverlapBlockingTestByChannel(Spot.GetLocation(), FQuat::Identity, ECC_Pawn,
                                                                FCollisionShape::MakeCapsule(42.0, 88.0), Params));
    }
    // The spot moved out of the locker towards the door; the clear ones stayed where they were.
    const FVector First = Office.InverseTransformPositionNoScale(Spots[0].GetLocation());
    // Measured in the office's frame: the first spot slid along X and kept its Y of -300, while
    // the second still has X at 0.
    EXPECT_GT(First.X, 0.0);
    EXPECT_NEAR(First.Y, -300.0, 1e-6);
    EXPECT_NEAR(Office.InverseTransformPositionNoScale(Spots[1].GetLocation()).X, 0.0, 1e-6);
}

TEST(ZorvOfficeDoor, AWorkerWhoArrivesStartsInsideTheOffice)
{
    FDoorSite S({});
    APlayerController* Controller = S.Site.World->SpawnActor<APlayerController>();
    AZorvDoorTestWorker* Worker = S.Site.World->SpawnActor<AZorvDoorTestWorker>(nullptr, FVector(2000, 2000, 200), FRotator());
    S.Site.World->AddController(Controller);
    Controller->Possess(Worker);
    // Checked beforehand, since a worker who already stood inside would make the check after the
    // move meaningless.
    ASSERT_FALSE(S.Door->IsInsideOffice(Worker->GetActorLocation()));
    S.Door->PlaceNewcomer(Controller);
    EXPECT_TRUE(S.Door->IsInsideOffice(Worker->GetActorLocation()));
    EXPECT_TRUE(S.Door->CrewToMove.empty());
}
