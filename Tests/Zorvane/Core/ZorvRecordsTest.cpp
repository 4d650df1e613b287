/*
 * Checks what the game state remembers about a site: recent messages, depth records, achievements,
 * first-time unlocks, incidents and the saved company record. Each test builds its own
 * FZorvTestSite, drives Site.GS directly or by ticking the world, then compares the stored fields
 * with the messages the site heard. The save tests write the record from one site and read it into
 * a second, so that nothing but the record links the two.
 */
#include "Zorvane/Core/ZorvTestSite.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Physics/CapsuleComponent.h"
#include "Engine/World/Controller.h"
#include "Zorvane/Core/ZorvTestGroundSlab.h"
#include "Zorvane/Data/ZorvAchievementDef.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Save/ZorvSaveGame.h"
#include "Zorvane/Site/ZorvDepthSurvey.h"

#include <gtest/gtest.h>

namespace
{
// Builds a definition owned by the site's registry and appends it, so the order of calls is the
// registry order that the granting test relies on. Leaving out Flag gives the definition an empty
// name.
UZorvAchievementDef* AddAchievement(FZorvTestSite& Site, FName Id, FName Stat, float Threshold, FName Flag = FName())
{
    UZorvAchievementDef* Def = NewObject<UZorvAchievementDef>(Site.Registry);
    Def->AchievementId = Id;
    Def->Title = FText::FromString(Id.ToString());
    Def->Description = FText::FromString("Did it");
    Def->Stat = Stat;
    Def->Threshold = Threshold;
    Def->Flag = Flag;
    Site.Registry->Achievements.push_back(Def);
    return Def;
}
} // namespace

TEST(ZorvRecords, TheThirteenthMessagePushesOutTheOldest)
{
    FZorvTestSite Site;
    for (int32 Index = 1; Index <= 13; ++Index)
    {
        Site.GS->PostEvent(Str::Printf("Message %d", Index));
    }
    // The size is asserted before front() and back() are used, since both are undefined on an
    // empty list. Message 1 has been dropped here, while the site's own list still holds all 13.
    ASSERT_EQ(Site.GS->RecentMessages.size(), 12u);
    EXPECT_EQ(Site.GS->RecentMessages.front().Text, "Message 2");
    EXPECT_EQ(Site.GS->RecentMessages.back().Text, "Message 13");
    EXPECT_EQ(Site.Messages.size(), 13u);

    // A client's own post is not a company message.
    Site.MakeClient();
    Site.GS->PostEvent("From a client");
    EXPECT_EQ(Site.GS->RecentMessages.back().Text, "Message 13");
}

TEST(ZorvRecords, DepthRecordsGrowAndPostOncePerTenMetreBand)
{
    FZorvTestSite Site;
    AZorvPlayerState* Ann = Site.AddPlayer("Ann");
    struct FStep
    {
        float DepthM;
        bool bPlayer;
        float SiteM, ShiftM, AnnM;
        size_t Posts;
    };
    // The steps run on one site and build on each other, so their order matters. 9.9 m is still in
    // the first band and posts nothing, 10.2 m enters the second, and 21 m the third. A depth
    // without a player raises the site and shift records but leaves Ann's at 10.24 m.
    const FStep Steps[] = {
        {9.9f, true, 9.9f, 9.9f, 9.9f, 0},
        {10.2f, true, 10.2f, 10.2f, 10.2f, 1},
        // Within 0.05 m of the record: the site keeps its record, the employee and shift rise.
        {10.24f, true, 10.2f, 10.24f, 10.24f, 1},
        {4.f, false, 10.2f, 10.24f, 10.24f, 1},
        {21.f, false, 21.f, 21.f, 10.24f, 2},
    };
    for (const FStep& S : Steps)
    {
        Site.GS->NoteDepth(S.DepthM, S.bPlayer ? Ann : nullptr);
        EXPECT_FLOAT_EQ(Site.GS->DeepestM, S.SiteM) << S.DepthM;
        EXPECT_FLOAT_EQ(Site.GS->ShiftDeepestM, S.ShiftM) << S.DepthM;
        EXPECT_FLOAT_EQ(Ann->DeepestM, S.AnnM) << S.DepthM;
        EXPECT_EQ(Site.Messages.size(), S.Posts) << S.DepthM;
    }
    // The text drops the fraction: the record that caused this post was 10.2 m.
    EXPECT_EQ(Site.Messages[0], "New depth record: 10 m below 0 m.");
    EXPECT_EQ(Site.Messages[1], "New depth record: 21 m below 0 m.");
}

TEST(ZorvRecords, AchievementsAreGrantedInRegistryOrderOnce)
{
    FZorvTestSite Site;
    // Measured by a flag but naming none, this one must stay locked even after other flags are
    // granted.
    AddAchievement(Site, "NoFlag", "Flag", 1.f);
    AddAchievement(Site, "Deep", "DepthM", 10.f);
    AddAchievement(Site, "Reader", "Flag", 1.f, "Read.AnyNote");
    AddAchievement(Site, "Deeper", "DepthM", 20.f);

    Site.GS->CheckAchievements();
    EXPECT_TRUE(Site.Messages.empty());

    // The depth is written straight into the field, not passed to NoteDepth, so no depth record
    // message mixes with the achievement lines compared below.
    Site.GS->DeepestM = 25.f;
    Site.GS->GrantUnlock("Read.AnyNote");
    Site.GS->CheckAchievements();
    // Deep and Deeper are reached in the same check, yet Reader comes between them because it was
    // registered between them.
    const TArray<FString> Expected = {"ACHIEVEMENT: Deep - Did it", "ACHIEVEMENT: Reader - Did it", "ACHIEVEMENT: Deeper - Did it"};
    EXPECT_EQ(Site.Messages, Expected);
    EXPECT_TRUE(Site.GS->IsUnlocked("Ach.Deeper"));
    EXPECT_FALSE(Site.GS->IsUnlocked("Ach.NoFlag"));

    // Everything reached is already unlocked, so a second check must not post again.
    Site.GS->CheckAchievements();
    EXPECT_EQ(Site.Messages.size(), 3u);
}

TEST(ZorvRecords, TheFirstIngotIsNotedOnce)
{
    FZorvTestSite Site;
    UZorvResourceDef* Ingot = Site.AddResource("IronIngot");
    UZorvResourceDef* Gravel = Site.AddResource("Gravel");
    AActor* Furnace = Site.World->SpawnActor<AActor>();

    // Neither a resource other than the ingot nor a null one may use up the first-time unlock.
    AZorvGameState::NoteFirstIngot(Furnace, Gravel);
    AZorvGameState::NoteFirstIngot(Furnace, nullptr);
    EXPECT_FALSE(Site.GS->IsUnlocked("First.Ingot"));
    AZorvGameState::NoteFirstIngot(Furnace, Ingot);
    AZorvGameState::NoteFirstIngot(Furnace, Ingot);
    // Counting entries catches a duplicate in the list, which IsUnlocked alone would not show.
    EXPECT_EQ(std::count(Site.GS->Unlocks.begin(), Site.GS->Unlocks.end(), FName("First.Ingot")), 1);
}

TEST(ZorvRecords, IncidentsAndSiteCallsAreKeptOnEveryMachine)
{
    FZorvTestSite Site;
    Site.GS->MulticastIncident(7, "Kevin took the hat.");
    EXPECT_EQ(Site.GS->LastIncidentNumber, 7);
    EXPECT_EQ(Site.GS->LastIncidentText, "Kevin took the hat.");
    // The world has not been ticked, so a time stamp of exactly 0 has to be accepted.
    EXPECT_GE(Site.GS->LastIncidentAt, 0.0);
    Site.GS->MulticastSiteCall(EZorvSfx::LastCallSiren, 0.45f);
    EXPECT_EQ(Site.GS->LastSiteCall, static_cast<int32>(EZorvSfx::LastCallSiren));
    EXPECT_GE(Site.GS->SiteCallAt, 0.0);
}

TEST(ZorvRecords, OnlyWorkersOnTheirFeetOrWedgedCountForDepth)
{
    // MoveCmPerFrame is how far the worker is lowered after each 0.1 second tick, and Seconds is
    // how long the case runs. Falling mode without movement stands for a wedged worker: 0.3
    // seconds of it is too short to count, 0.6 seconds is enough.
    struct FCase
    {
        const char* Name;
        EMovementMode Mode;
        bool bGround;
        bool bDown;
        float MoveCmPerFrame;
        float Seconds;
        bool bCounted;
    };
    const FCase Cases[] = {
        {"walking on the ground", MOVE_Walking, true, false, 0.f, 0.5f, true},
        // A restored worker starts in walking mode wherever it is put: with nothing under its
        // feet it is not standing anywhere.
        {"walking over nothing", MOVE_Walking, false, false, 0.f, 0.5f, false},
        {"knocked down", MOVE_Walking, true, true, 0.f, 1.f, false},
        {"falling", MOVE_Falling, false, false, 50.f, 1.f, false},
        {"wedged briefly", MOVE_Falling, false, false, 0.f, 0.3f, false},
        {"wedged", MOVE_Falling, false, false, 0.f, 0.6f, true},
    };
    for (const FCase& C : Cases)
    {
        FZorvTestSite Site;
        // Zero is placed at 500 cm instead of 0, so a depth measured from the world origin would
        // not pass: the feet at -740 cm are 12.4 m below zero but only 7.4 m below the origin.
        Site.GS->bSiteZeroSet = true;
        Site.GS->SiteZeroZ = 500.f;
        if (C.bGround)
        {
            // Ground whose top is 12.4 m below site zero.
            Site.World->SpawnActor<AZorvTestGroundSlab>(nullptr, FVector(0, 0, 500.0 - 1240.0 - 50.0), FRotator());
        }
        AZorvPlayerState* Ann = Site.AddPlayer("Ann");
        AController* Controller = Site.World->SpawnActor<AController>();
        AZorvCharacter* Worker = Site.World->SpawnActor<AZorvCharacter>();
        // Player state, controller and worker are linked before play begins, so that the worker's
        // depth can be credited to Ann.
        Ann->SetOwner(Controller);
        Controller->Possess(Worker);
        Site.World->BeginPlay();
        // Read after BeginPlay, so that only money arriving during the ticks counts as footage
        // pay.
        const int64 StartCents = Site.GS->BalanceCents;
        if (C.bDown)
        {
            Worker->KnockDown(FVector::ZeroVector, 4.f, false);
        }
        Worker->GetCharacterMovement()->MovementMode = C.Mode;
        const UCapsuleComponent* Capsule = Cast<UCapsuleComponent>(Worker->GetRootComponent());
        // The actor's location is the middle of its capsule, so half the height is added to put
        // the feet, not the centre, at the wanted depth.
        const double Half = Capsule ? Capsule->GetScaledCapsuleHalfHeight() : 0.0;
        // Feet 12.4 m below site zero.
        FVector At(0, 0, 500.0 - 1240.0 + Half);
        // The small slack keeps rounding in the repeated 0.1 additions from adding a tick: 0.5
        // seconds means five ticks.
        for (float Done = 0.f; Done < C.Seconds - 1e-3f; Done += 0.1f)
        {
            // Place and mode are set again before every tick, so the case does not depend on what
            // the previous tick did to them.
            Worker->SetActorLocation(At);
            Worker->GetCharacterMovement()->MovementMode = C.Mode;
            Site.World->Tick(LEVELTICK_All, 0.1f);
            At.Z -= C.MoveCmPerFrame;
        }
        EXPECT_EQ(Site.GS->DeepestM > 0.f, C.bCounted) << C.Name;
        // Footage pay must go with the record: a depth that is not counted must not pay either.
        EXPECT_EQ(Site.GS->BalanceCents > StartCents, C.bCounted) << C.Name;
        if (C.bCounted)
        {
            EXPECT_NEAR(Site.GS->DeepestM, 12.4f, 0.05f) << C.Name;
            EXPECT_NEAR(Ann->DeepestM, 12.4f, 0.05f) << C.Name;
            // Footage is kept in whole metres, so 12.4 m is stored as 12.
            EXPECT_EQ(Site.GS->FootageRecordM, 12) << C.Name;
            EXPECT_TRUE(Site.Heard("New depth record: 12 m below 0 m.")) << C.Name;
        }
    }
}

TEST(ZorvRecords, NoDepthIsTrackedBeforeSiteZeroIsSet)
{
    FZorvTestSite Site;
    // The slab's top is at -1250 cm and the worker's feet are put on it. Standing on ground for
    // half a second is enough to count in the previous test, so the missing site zero is what
    // holds the depth back here.
    Site.World->SpawnActor<AZorvTestGroundSlab>(nullptr, FVector(0, 0, -1300.0), FRotator());
    AZorvPlayerState* Ann = Site.AddPlayer("Ann");
    AController* Controller = Site.World->SpawnActor<AController>();
    AZorvCharacter* Worker = Site.World->SpawnActor<AZorvCharacter>();
    Ann->SetOwner(Controller);
    Controller->Possess(Worker);
    Site.World->BeginPlay();
    const int64 StartCents = Site.GS->BalanceCents;
    const UCapsuleComponent* Capsule = Cast<UCapsuleComponent>(Worker->GetRootComponent());
    Worker->SetActorLocation(FVector(0, 0, -1250.0 + (Capsule ? Capsule->GetScaledCapsuleHalfHeight() : 0.0)));
    for (int32 Frame = 0; Frame < 5; ++Frame)
    {
        Site.World->Tick(LEVELTICK_All, 0.1f);
    }
    EXPECT_FALSE(Site.GS->bSiteZeroSet);
    EXPECT_EQ(Site.GS->DeepestM, 0.f);
    EXPECT_EQ(Site.GS->BalanceCents, StartCents);
    EXPECT_EQ(Site.GS->FootageRecordM, 0);
}

TEST(ZorvRecords, ASiteZeroNeverSetStaysUnsetThroughASave)
{
    struct FCase
    {
        const char* Name;
        bool bSet;
        float ZeroZ;
    };
    // The first two cases share the height 0 and differ only in the flag, so a record that saved
    // the height alone would fail one of them.
    const FCase Cases[] = {
        {"never set", false, 0.f},
        {"set at 0 cm", true, 0.f},
        {"set at 350 cm", true, 350.f},
    };
    for (const FCase& C : Cases)
    {
        UZorvSaveGame* Record = NewObject<UZorvSaveGame>();
        {
            // The writing site lives only in this inner scope. It is gone before the record is
            // read, so the record has to hold its own data.
            FZorvTestSite Site;
            Site.GS->bSiteZeroSet = C.bSet;
            Site.GS->SiteZeroZ = C.ZeroZ;
            Site.GS->WriteCompanyRecord(*Record);
        }
        EXPECT_EQ(Record->bSiteZeroSet, C.bSet) << C.Name;
        FZorvTestSite Restored;
        Restored.GS->ReadCompanyRecord(*Record);
        EXPECT_EQ(Restored.GS->bSiteZeroSet, C.bSet) << C.Name;
        EXPECT_EQ(Restored.GS->GetSiteZeroZ(), C.ZeroZ) << C.Name;
        // The record was created without an owning object, so the test gives it up itself.
        Record->MarkAsGarbage();
    }
}

TEST(ZorvRecords, TheDepthSurveyGoesThroughASave)
{
    UZorvSaveGame* Record = NewObject<UZorvSaveGame>();
    {
        FZorvTestSite Site;
        // The survey is held by a pointer that must be set before its cells can be filled.
        Site.GS->EnsureDepthSurvey();
        ASSERT_TRUE(Site.GS->DepthSurvey);
        Site.GS->DepthSurvey->Cells[{2, -1}] = FZorvSurveySpan{0.f, -650.f, -100.f};
        // The baseline takes the bottoms as they are now, -650 cm for this cell. Digging on to
        // -900 cm afterwards makes the two values differ, so a save that kept only one of them
        // would be noticed.
        Site.GS->DepthSurvey->MarkBaseline();
        Site.GS->DepthSurvey->Cells[{2, -1}].BottomCm = -900.f;
        // Added after the baseline was marked, with a negative coordinate, to check that later
        // cells are saved too.
        Site.GS->DepthSurvey->Cells[{-6, 0}] = FZorvSurveySpan{0.f, -200.f, -50.f};
        Site.GS->WriteCompanyRecord(*Record);
    }
    EXPECT_FALSE(Record->DepthSurvey.empty());
    FZorvTestSite Restored;
    Restored.GS->ReadCompanyRecord(*Record);
    ASSERT_TRUE(Restored.GS->DepthSurvey);
    const FZorvDepthSurvey& Survey = *Restored.GS->DepthSurvey;
    ASSERT_EQ(Survey.NumCells(), 2);
    const auto Cell = Survey.Cells.find({2, -1});
    // The iterator is asserted before it is read, because reading through end() is undefined.
    ASSERT_NE(Cell, Survey.Cells.end());
    EXPECT_EQ(Cell->second.TopCm, -100.f);
    EXPECT_EQ(Cell->second.BottomCm, -900.f);
    const auto Base = Survey.Baseline.find({2, -1});
    ASSERT_NE(Base, Survey.Baseline.end());
    EXPECT_EQ(Base->second, -650.f) << "the shift's starting bottoms come back too";
    Record->MarkAsGarbage();
}
