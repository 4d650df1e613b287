#include "Zorvane/Core/ZorvTestSite.h"
#include "Engine/World/Controller.h"
#include "Engine/World/PlayerController.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Engine/Render/Components/TextRenderComponent.h"

#include <gtest/gtest.h>

TEST(ZorvPlayerState, BadgeNumbersIgnoreCaseAndStayInRange)
{
    // Pinned: peers and saves compare these numbers.
    const struct { const char* Name; int32 Badge; } Cases[] = {{"Dave", 3424}, {"DAVE", 3424}, {"dave", 3424}, {"", 1000}, {"Ann", 6942}, {"Zorvane Worker", 4307}};
    for (const auto& C : Cases)
    {
        EXPECT_EQ(AZorvPlayerState::BadgeNumberFor(C.Name), C.Badge) << C.Name;
    }
    for (int32 I = 0; I < 500; ++I)
    {
        const int32 Badge = AZorvPlayerState::BadgeNumberFor(Str::Printf("Worker %d", I));
        EXPECT_GE(Badge, 1000);
        EXPECT_LE(Badge, 9999);
    }
}

TEST(ZorvPlayerState, TwoWorkersOnSiteNeverWearOneBadge)
{
    // The name (or id) whose badge is the last number, to see the count go round.
    FString Last;
    for (int32 I = 0; Last.empty(); ++I)
    {
        if (AZorvPlayerState::BadgeNumberFor(Str::Printf("Worker %d", I)) == 9999)
        {
            Last = Str::Printf("Worker %d", I);
        }
    }
    const struct
    {
        FString Key;
        TArray<int32> Worn;
        int32 Badge;
    } Cases[] = {
        {"Dave", {}, 3424},
        {"Dave", {6942, 1000}, 3424},
        {"Dave", {3424}, 3425},
        {"Dave", {3425, 3424}, 3426},
        {Last, {9999}, 1000},
        {Last, {9999, 1000, 1001}, 1002},
    };
    for (const auto& C : Cases)
    {
        EXPECT_EQ(AZorvPlayerState::FreeBadgeNumberFor(C.Key, C.Worn), C.Badge) << C.Key << " " << C.Worn.size();
    }
}

TEST(ZorvPlayerState, ClockingInOncePerShift)
{
    FZorvTestSite Site;
    AZorvPlayerState* Dave = Site.AddPlayer("Dave");
    Dave->EmployeeNumber = 42;
    EXPECT_TRUE(Dave->ClockIn());
    EXPECT_FALSE(Dave->ClockIn());
    EXPECT_TRUE(Dave->bClockedIn);
    EXPECT_EQ(Site.Messages, (TArray<FString>{"Dave (badge EMP-0042) clocked in."}));
    Dave->ClockOut();
    EXPECT_FALSE(Dave->bClockedIn);
    EXPECT_EQ(Site.Messages.size(), 1u);

    Dave->SetRole(ROLE_SimulatedProxy);
    EXPECT_FALSE(Dave->ClockIn());
    EXPECT_FALSE(Dave->bClockedIn);
}

TEST(ZorvPlayerState, ClockingInWithoutASiteIsSilent)
{
    UWorld* World = UWorld::CreateWorld(nullptr, "L_Site", NM_ListenServer);
    AZorvPlayerState* Loner = World->SpawnActor<AZorvPlayerState>();
    EXPECT_TRUE(Loner->ClockIn());
    World->EndWorld(EEndPlayReason::Quit, true);
    FObjectTable::Get().PurgeGarbage();
}

TEST(ZorvPlayerState, RankTitles)
{
    FZorvTestSite Site;
    AZorvPlayerState* Dave = Site.AddPlayer("Dave");
    const struct { float Litres; int64 Cents; const char* Title; } Cases[] = {
        {20000.f, 100000, "Excavator"}, {400000.f, 0, "Site Superintendent"}, {0.f, 0, "Probationary Labourer"},
        {0.f, 1500000, "Shift Foreman"}, {60000.f, 0, "Senior Excavator"}, {5000.f, 0, "Labourer"},
    };
    for (const auto& C : Cases)
    {
        Dave->LitresExcavated = C.Litres;
        Dave->ValueDeliveredCents = C.Cents;
        EXPECT_EQ(Dave->GetRankTitle().ToString(), C.Title) << C.Litres << "/" << C.Cents;
    }
}

TEST(ZorvPlayerState, LooksAreCleanedAndTheChoiceSticks)
{
    FZorvTestSite Site;
    AZorvPlayerState* Dave = Site.AddPlayer("Dave");
    FZorvLook Look;
    Look.Hat = 3;
    Look.Shirt = 99;
    Look.DisplayName = "Dave";
    Dave->SetLook(Look, true);
    EXPECT_EQ(Dave->Look.Hat, 3);
    EXPECT_EQ(Dave->Look.Shirt, 0);
    EXPECT_EQ(Dave->Look.DisplayName, "");
    EXPECT_TRUE(Dave->bLookChosen);
    Dave->SetLook(FZorvLook(), false);
    EXPECT_TRUE(Dave->bLookChosen);
    EXPECT_EQ(Dave->Look, FZorvLook());
}

TEST(ZorvPlayerState, ReconnectKeepsTheRecordButNotTheShift)
{
    FZorvTestSite Site;
    AZorvPlayerState* Old = Site.AddPlayer("Dave");
    Old->EmployeeNumber = 3424;
    Old->Clearance = 3;
    Old->BadgeColor = 5;
    Old->LitresExcavated = 1200.f;
    Old->ValueDeliveredCents = 9000;
    Old->Deliveries = 4;
    Old->DeepestM = 12.f;
    Old->Discoveries = 2;
    Old->TimesRagdolled = 6;
    Old->CrewLaunched = 1;
    Old->Look.Hat = 2;
    Old->bLookChosen = true;
    Old->bClockedIn = true;
    Old->ShiftLitres = 300.f;
    Old->ShiftValueCents = 800;
    Old->ShiftBuilt = 2;
    Old->ShiftCurve = {1, 2, 3};
    Old->PrevShiftValueCents = 50;

    AZorvPlayerState* Fresh = Site.World->SpawnActor<AZorvPlayerState>();
    Old->CopyProperties(Fresh);
    EXPECT_EQ(Fresh->GetPlayerName(), "Dave");
    EXPECT_EQ(Fresh->EmployeeNumber, 3424);
    EXPECT_EQ(Fresh->Clearance, 3);
    EXPECT_EQ(Fresh->BadgeColor, 5);
    EXPECT_EQ(Fresh->LitresExcavated, 1200.f);
    EXPECT_EQ(Fresh->ValueDeliveredCents, 9000);
    EXPECT_EQ(Fresh->Deliveries, 4);
    EXPECT_EQ(Fresh->DeepestM, 12.f);
    EXPECT_EQ(Fresh->Discoveries, 2);
    EXPECT_EQ(Fresh->TimesRagdolled, 6);
    EXPECT_EQ(Fresh->CrewLaunched, 1);
    EXPECT_EQ(Fresh->Look.Hat, 2);
    EXPECT_TRUE(Fresh->bLookChosen);
    EXPECT_FALSE(Fresh->bClockedIn);
    EXPECT_EQ(Fresh->ShiftLitres, 0.f);
    EXPECT_EQ(Fresh->ShiftValueCents, 0);
    EXPECT_EQ(Fresh->ShiftBuilt, 0);
    EXPECT_TRUE(Fresh->ShiftCurve.empty());
    EXPECT_EQ(Fresh->PrevShiftValueCents, 0);
    EXPECT_EQ(Fresh->GetBadgeText(), "EMP-3424");
}

TEST(ZorvPlayerState, StatisticsFollowTheSiteNotes)
{
    FZorvTestSite Site;
    AZorvPlayerState* Dave = Site.AddPlayer("Dave");
    Site.GS->NoteExcavated(2500.f, Dave);
    Site.GS->NoteBuilt(3, Dave);
    EXPECT_FLOAT_EQ(Dave->LitresExcavated, 2500.f);
    EXPECT_FLOAT_EQ(Dave->ShiftLitres, 2500.f);
    EXPECT_EQ(Dave->ShiftBuilt, 3);
    EXPECT_FLOAT_EQ(Site.GS->TotalExcavatedM3, 2.5f);
    EXPECT_EQ(Site.GS->PiecesBuilt, 3);
}

TEST(ZorvPlayerState, LooksAndNamesReachTheWorkerPawn)
{
    FZorvTestSite Site;
    AZorvPlayerState* Dave = Site.AddPlayer("Dave");
    AController* Controller = Site.World->SpawnActor<AController>();
    AZorvCharacter* Worker = Site.World->SpawnActor<AZorvCharacter>();
    Dave->SetOwner(Controller);
    Controller->SetPlayerState(Dave);
    Controller->Possess(Worker);
    ASSERT_EQ(Dave->GetPawn(), Worker);

    FZorvLook Look;
    Look.Outfit = 5;
    Dave->SetLook(Look, false);
    EXPECT_EQ(Worker->AppliedLook.Outfit, 5);
    EXPECT_FALSE(Dave->bLookChosen);

    // The name tag waits for the badge number, then follows the name.
    Worker->bAppearanceApplied = true;
    Dave->OnRep_PlayerName();
    EXPECT_FALSE(Worker->bAppearanceApplied);
    Dave->EmployeeNumber = 1234;
    Dave->OnRep_PlayerName();
    EXPECT_TRUE(Worker->bAppearanceApplied);
    EXPECT_EQ(Worker->NameTag->Text.ToString(), "Dave\nEMP-1234");
}

TEST(ZorvPlayerState, TheHostClockingInClosesTheEndOfShiftReport)
{
    struct FCase
    {
        const char* Name;
        bool bLocalController;
        bool bReportClosed;
    };
    const FCase Cases[] = {{"the host", true, true}, {"a joined worker", false, false}};
    for (const FCase& C : Cases)
    {
        FZorvTestSite Site;
        AZorvPlayerState* Worker = Site.AddPlayer("Dave");
        APlayerController* Controller = Site.World->SpawnActor<APlayerController>();
        Controller->SetIsLocalPlayerController(C.bLocalController);
        Worker->SetOwner(Controller);
        Site.GS->bShiftReportOpen = true;
        EXPECT_TRUE(Worker->ClockIn()) << C.Name;
        EXPECT_EQ(Site.GS->bShiftReportOpen, !C.bReportClosed) << C.Name;
    }
}
