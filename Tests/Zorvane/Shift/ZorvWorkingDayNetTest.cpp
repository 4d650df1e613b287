#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Camp/ZorvOfficeDoor.h"
#include "Engine/Net/NetTestSite.h"

#include <gtest/gtest.h>

namespace
{
// A listen server's site with its office door, replicating to two clients over the loopback
// transport.
struct FTwoClientSite
{
    FZorvTestSite Site;
    AZorvOfficeDoor* Door = nullptr;
    FNetTestSite Net{Site.World, FBareDriverOnWorld{.bTickWorld = true}};
    FNetTestClient* Clients[2] = {&Net.Join("Ann"), &Net.Join("Bo")};

    void Replicate(AActor* Actor) { Net.Replicate(Actor); }

    // Ticks the server's world and every driver for Seconds of game time.
    void Run(float Seconds, float Dt = 0.25f) { Net.Pump(int32(Seconds / Dt + 0.5f), Dt); }

    template <typename T> T* CopyOf(int32 Client, const UObject* ServerObject) { return Net.CopyOf<T>(*Clients[Client], ServerObject); }
};
} // namespace

TEST(ZorvWorkingDayNet, AShortShiftRunsFromTheShutDoorToTheReportOnBothClients)
{
    FTwoClientSite Net;
    AZorvGameState* GS = Net.Site.GS;
    GS->ShiftLengthSeconds = 48.f;
    Net.Door = Net.Site.World->SpawnActor<AZorvOfficeDoor>();
    AZorvPlayerState* Ann = Net.Site.AddPlayer("Ann");
    AZorvPlayerState* Bo = Net.Site.AddPlayer("Bo");
    Net.Site.World->BeginPlay();
    GS->BalanceCents = 10000;
    GS->BeginSitePlay(false);
    for (AActor* Actor : TArray<AActor*>{GS, Net.Door, Ann, Bo})
    {
        Net.Replicate(Actor);
    }
    Net.Run(1.f);

    AZorvGameState* Copies[2] = {Net.CopyOf<AZorvGameState>(0, GS), Net.CopyOf<AZorvGameState>(1, GS)};
    AZorvOfficeDoor* DoorCopy = Net.CopyOf<AZorvOfficeDoor>(1, Net.Door);
    ASSERT_NE(Copies[0], nullptr);
    ASSERT_NE(Copies[1], nullptr);
    ASSERT_NE(DoorCopy, nullptr);
    EXPECT_EQ(DoorCopy->DoorState, EZorvOfficeDoorState::Shut);
    EXPECT_TRUE(Copies[0]->bShiftGateShut);
    const float Held = Copies[1]->ShiftSecondsRemaining;
    Net.Run(5.f);
    EXPECT_EQ(Copies[1]->ShiftSecondsRemaining, Held) << "the shut door holds the clock";

    // Both clock in: the door opens and the clock runs.
    Ann->ClockIn();
    Bo->ClockIn();
    Net.Run(1.f);
    EXPECT_EQ(DoorCopy->DoorState, EZorvOfficeDoorState::CrewIn);
    EXPECT_FALSE(Copies[1]->bShiftGateShut);

    // Some work, then the whistle.
    Ann->ShiftLitres = 400.f;
    Ann->ShiftValueCents = 2500;
    GS->AddMoney(2500, "Delivery");
    GS->NoteHopperLitres(GS->ShiftTargetLitres);
    Net.Run(47.f);
    ASSERT_EQ(GS->Day, 2);
    EXPECT_TRUE(GS->bShiftReportOpen);
    for (AZorvGameState* Copy : Copies)
    {
        EXPECT_EQ(Copy->LastShiftReport.Day, 1);
        EXPECT_TRUE(Copy->LastShiftReport.bTargetMet);
        EXPECT_EQ(Copy->LastShiftReport.TargetBonusCents, 5000);
        ASSERT_EQ(Copy->ShiftSummary.size(), 2u);
        EXPECT_EQ(Copy->ShiftSummary[0].Name, "Ann");
        EXPECT_EQ(Copy->ShiftSummary[0].Title, "Logistics Lead");
        EXPECT_EQ(Copy->ShiftSummary[0].Curve.size(), 13u);
        EXPECT_TRUE(Copy->bShiftReportOpen);
        EXPECT_EQ(Copy->Day, 2);
        EXPECT_EQ(Copy->RecentMessages.back().Text, "SHIFT 1 COMPLETE - earned $75.00");
        const bool bHeardLastCall = std::any_of(Copy->RecentMessages.begin(), Copy->RecentMessages.end(), [](const FZorvCompanyMessage& M) {
            return Str::StartsWith(M.Text, "LAST CALL");
        });
        EXPECT_TRUE(bHeardLastCall);
    }
    // The new day shuts the door on every machine and clocks the crew out.
    EXPECT_EQ(DoorCopy->DoorState, EZorvOfficeDoorState::Shut);
    EXPECT_FALSE(Ann->bClockedIn);

    // The host closes the report; the clock stays held until the crew clocks in again.
    GS->ConfirmShiftReport();
    Net.Run(1.f);
    EXPECT_FALSE(Copies[0]->bShiftReportOpen);
    EXPECT_EQ(Copies[0]->ShiftSecondsRemaining, 48.f);
}
