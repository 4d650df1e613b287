// Kevin and his dumpster at a camp on a slab: the first theft waits 15 s with nobody within
// 400 cm and takes only a find; nothing outside the camp's 23 m is watched at all; the shoo
// lines and the 90 s block after a scare; the stash last in, first out, with its prompt; the lid
// curve and the theft words.

#include "../Core/ZorvTestSite.h"
#include "../Save/ZorvSaveTestSupport.h"
#include "../Save/ZorvSiteTestSite.h"
#include "Zorvane/Core/ZorvTestGroundSlab.h"

#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Comedy/ZorvComedyDirector.h"
#include "Zorvane/Comedy/ZorvComedyText.h"
#include "Zorvane/Critters/ZorvKevin.h"
#include "Zorvane/Critters/ZorvKevinDumpster.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Items/ZorvTestWorker.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Save/ZorvSavedComedy.h"
#include "Zorvane/Save/ZorvSavedItem.h"
#include "Zorvane/Save/ZorvSiteGather.h"
#include "Zorvane/Save/ZorvSiteRestore.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// A worker as Kevin and the dumpster see one.
using AKevinTestWorker = AZorvTestWorker;
} // namespace

namespace
{
// A camp with Kevin 300 cm from his dumpster and facing it. The tunables it changes are shared by
// the whole process, so it sets them on entry and puts them back on exit; two camps alive at once
// would overwrite each other's values.
struct FKevinCamp
{
    // The pointers below refer to actors spawned into this site's world, and the camp never
    // deletes them itself.
    FZorvTestSite Site;
    AZorvComedyDirector* Director = nullptr;
    AZorvKevinDumpster* Dumpster = nullptr;
    AZorvKevin* Kevin = nullptr;

    FKevinCamp()
    {
        // The defaults come first, so a value left by anything that ran earlier cannot leak in.
        // Then the delay before the first theft is removed, which leaves only the time an item has
        // lain unattended to wait for.
        FZorvKevinTunables::Get() = FZorvKevinTunables();
        FZorvKevinTunables::Get().FirstTheftDelay = 0.f;
        Site.World->BeginPlay();
        // The slab's centre sits half its thickness below zero, which puts its top face at z = 0,
        // the level the drops and actors below are placed against.
        Site.World->SpawnActor<AZorvTestGroundSlab>(FVector(-4800, 0, -AZorvTestGroundSlab::HalfThicknessCm), FRotator::ZeroRotator);
        Director = Site.World->SpawnActor<AZorvComedyDirector>();
        Dumpster = Site.World->SpawnActor<AZorvKevinDumpster>(FVector(-5950, -350, 0), FRotator::ZeroRotator);
        // Saving, blasts, sightings and cameos are asked of the director in these tests, and it
        // reaches the dumpster and Kevin through these two pointers.
        Director->Dumpster = Dumpster;
        Kevin = Site.World->SpawnActor<AZorvKevin>(FVector(-5650, -350, 22), FRotator(0, 180, 0));
        Director->Kevin = Kevin;
    }
    // A test may change further tunables after construction, as the one that shortens
    // UnattendedTime does, so the whole set is restored and not just the delay.
    ~FKevinCamp() { FZorvKevinTunables::Get() = FZorvKevinTunables(); }

    // Spawned with zero velocity, so the item starts out at the given place instead of being
    // thrown.
    AZorvItemActor* Drop(const FZorvItemInstance& Item, const FVector& At)
    {
        return AZorvItemActor::SpawnItem(Site.World, Item, At, FVector::ZeroVector);
    }
    // Ticks in steps of 0.1 s. The float sum may fall just short of the limit and cost one extra
    // step, so a run can last up to about 0.1 s longer than asked.
    void Run(float Seconds)
    {
        for (float T = 0.f; T < Seconds; T += 0.1f)
        {
            Site.World->Tick(LEVELTICK_All, 0.1f);
        }
    }
};
} // namespace

TEST(ZorvKevin, FirstTheftTakesAFindLeftFifteenSecondsInCamp)
{
    FKevinCamp Camp;
    UZorvResourceDef* Opal = Camp.Site.AddResource(FName("Opal"), EZorvResourceCategory::Discovery);
    UZorvToolDef* Shovel = Camp.Site.AddTool(FName("Shovel"));
    // The camp's centre is (-4800, 0). The find lies about 360 cm from it and the tool about 510
    // cm, both well inside the 2300 cm radius; the far one, at 2400 cm, is just outside.
    AZorvItemActor* Find = Camp.Drop(FZorvItemInstance::MakeResource(Opal, 1.f), FVector(-4600, 300, 20));
    AZorvItemActor* Tool = Camp.Drop(FZorvItemInstance::MakeTool(Shovel), FVector(-4700, 500, 20));
    // A find at the foot of a shaft outside the camp's 23 m is never his business.
    AZorvItemActor* Far = Camp.Drop(FZorvItemInstance::MakeResource(Opal, 1.f), FVector(-4800 + 2400, 0, 20));
    // Everything has only just been dropped, so nothing has lain long enough to be taken.
    EXPECT_EQ(Camp.Kevin->FindStealTarget(), nullptr);
    // A tick of zero length runs the world without advancing its clock, so the 15 s are counted
    // from here.
    Camp.Site.World->Tick(LEVELTICK_All, 0.f);
    const double Start = Camp.Site.World->GetTimeSeconds();
    // Keep Kevin's own brain from stealing meanwhile: only the search is under test here.
    Camp.Kevin->bStoleThisShift = true;
    // Even with one extra step this ends near 14.6 s, still short of 15. The next run passes the
    // limit, and the assertion on the clock proves it before the search is checked.
    Camp.Run(14.5f);
    EXPECT_EQ(Camp.Kevin->FindStealTarget(), nullptr);
    Camp.Run(1.0f);
    ASSERT_GE(Camp.Site.World->GetTimeSeconds() - Start, 15.0);
    // The tool has lain just as long, so getting the find shows that kind matters here and not
    // only time.
    EXPECT_EQ(Camp.Kevin->FindStealTarget(), Find);
    // The grab: the find in his mouth, the first theft counted quietly, the event posted.
    Camp.Kevin->Target = Find;
    // The target was set by hand because his own brain is held back, so the grab runs without the
    // walk to the item.
    Camp.Kevin->GrabTarget();
    EXPECT_EQ(Camp.Kevin->Carried.Resource.Get(), Opal);
    EXPECT_EQ(Camp.Kevin->Mode, EZorvKevinMode::Carry);
    EXPECT_EQ(Camp.Director->KevinThefts, 1);
    EXPECT_TRUE(Camp.Site.GS->IsUnlocked(FName("Kevin.Stole")));
    // Reading the last message of an empty list would be undefined, so this has to stop the test.
    ASSERT_FALSE(Camp.Site.Messages.empty());
    EXPECT_EQ(Camp.Site.Messages.back(), "KEVIN took an Opal. It's in Kevin's dumpster now.");
    // After the first theft a lone tool counts too, but never the one outside the camp.
    Camp.Run(45.f);
    // The far find has been lying there just as long and is still passed over, as the area check
    // on the next line explains.
    EXPECT_EQ(Camp.Kevin->FindStealTarget(), Tool);
    EXPECT_FALSE(AZorvKevin::IsInTheftArea(Far->GetActorLocation()));
}

// Each shoo gives the next line in turn, and scaring him again while he already flees still
// counts.
TEST(ZorvKevin, ShooLinesAndTheNinetySecondBlock)
{
    FKevinCamp Camp;
    AKevinTestWorker* Worker = Camp.Site.World->SpawnActor<AKevinTestWorker>(FVector(-5400, -350, 90), FRotator::ZeroRotator);
    Camp.Site.World->Tick(LEVELTICK_All, 0.1f);
    // Read before the scare, so that the 90 s block can be measured from a time no later than the
    // scare itself.
    const double Now = Camp.Site.World->GetTimeSeconds();
    Camp.Kevin->Interact(Worker);
    ASSERT_EQ(Worker->Lines.size(), 1u);
    EXPECT_EQ(Worker->Lines[0], "Kevin leaves, with dignity. More dignity than you, frankly.");
    EXPECT_EQ(Camp.Kevin->Mode, EZorvKevinMode::Flee);
    EXPECT_GE(Camp.Kevin->NextTheftAt, Now + 90.0);
    Camp.Kevin->Interact(Worker);
    Camp.Kevin->Interact(Worker);
    ASSERT_EQ(Worker->Lines.size(), 3u);
    EXPECT_EQ(Worker->Lines[1], "Kevin is not an employee. You can't fire him. You can only startle him.");
    EXPECT_EQ(Worker->Lines[2], "Kevin has been shooed. Kevin will be back. Kevin is always back.");
    // Hidden, he cannot be scared.
    Camp.Kevin->Hide(5.f, EZorvKevinReappear::Home);
    Camp.Kevin->Interact(Worker);
    // Neither a fourth line nor a fourth spook: while he is hidden the interaction changes
    // nothing.
    EXPECT_EQ(Worker->Lines.size(), 3u);
    EXPECT_EQ(Camp.Kevin->Spooks, 3);
}

TEST(ZorvKevin, ShooingDropsWhatHeCarries)
{
    FKevinCamp Camp;
    UZorvToolDef* Pick = Camp.Site.AddTool(FName("Pick"));
    AKevinTestWorker* Worker = Camp.Site.World->SpawnActor<AKevinTestWorker>(FVector(-5400, -350, 90), FRotator::ZeroRotator);
    // The item is put straight into his mouth, which leaves the theft and its counters out of this
    // test.
    Camp.Kevin->Carried = FZorvItemInstance::MakeTool(Pick);
    EXPECT_EQ(Camp.Kevin->GetPromptText(Worker).ToString(), "[E] Shoo Kevin (he has your Pick)");
    Camp.Kevin->Interact(Worker);
    EXPECT_TRUE(Camp.Kevin->Carried.IsEmpty());
    ASSERT_EQ(Worker->Lines.size(), 1u);
    // When he drops something, this line takes the place of the first of the ordinary shoo lines.
    EXPECT_EQ(Worker->Lines[0], "Kevin dropped the Pick. Kevin is fine.");
    // Counting every item in the world checks both ways: 0 would mean the pick was lost, 2 that it
    // was duplicated.
    int32 Loose = 0;
    for (AZorvItemActor* Item : TActorRange<AZorvItemActor>(Camp.Site.World))
    {
        Loose += Item->Item.Tool.Get() == Pick ? 1 : 0;
    }
    EXPECT_EQ(Loose, 1);
}

// The prompt names the thing that the next rummage will hand over, so the two have to agree on
// which end of the stash is the top.
TEST(ZorvKevinDumpster, StashLastInFirstOutWithItsPrompt)
{
    FKevinCamp Camp;
    UZorvToolDef* Shovel = Camp.Site.AddTool(FName("Shovel"));
    UZorvToolDef* Bucket = Camp.Site.AddTool(FName("Bucket"));
    AKevinTestWorker* Worker = Camp.Site.World->SpawnActor<AKevinTestWorker>(FVector(-5800, -350, 90), FRotator::ZeroRotator);
    EXPECT_EQ(Camp.Dumpster->GetPromptText(Worker).ToString(), "Kevin's dumpster (empty)   [E] look anyway");
    // Kept in the same 8-bit type as the counter. Lid + 1 is computed as an int, so the cast below
    // makes 255 + 1 wrap to 0 just as the counter does.
    const uint8 Lid = Camp.Dumpster->LidSeq;
    Camp.Dumpster->Interact(Worker);
    // Looking into an empty dumpster still moves the lid.
    EXPECT_EQ(Camp.Dumpster->LidSeq, uint8(Lid + 1));
    EXPECT_EQ(Worker->Lines.back(), "Kevin's dumpster. Empty, apart from a smell of bread. Kevin is out.");
    Camp.Dumpster->AddToStash(FZorvItemInstance::MakeTool(Shovel));
    EXPECT_EQ(Camp.Dumpster->GetPromptText(Worker).ToString(), "[E] Rummage in Kevin's dumpster (1 thing, on top: Shovel)");
    Camp.Dumpster->AddToStash(FZorvItemInstance::MakeTool(Bucket));
    // The bucket went in last, so it is now on top, and the word changes from thing to things.
    EXPECT_EQ(Camp.Dumpster->GetPromptText(Worker).ToString(), "[E] Rummage in Kevin's dumpster (2 things, on top: Bucket)");
    Camp.Dumpster->Interact(Worker);
    EXPECT_EQ(Worker->Lines.back(), "You got the Bucket back from Kevin's dumpster. It smells of bread.");
    EXPECT_EQ(Worker->Hotbar->Slots[0].Tool.Get(), Bucket);
    EXPECT_TRUE(Camp.Site.GS->IsUnlocked(FName("Kevin.Returned")));
    // With the bucket gone the shovel is on top again; taking one thing leaves the rest in place.
    EXPECT_EQ(Camp.Dumpster->GetPromptText(Worker).ToString(), "[E] Rummage in Kevin's dumpster (1 thing, on top: Shovel)");
}

TEST(ZorvKevinDumpster, LidFlipsHoldsDropsAndBouncesOnce)
{
    struct FCase
    {
        double At;
        float Open;
    };
    // The opening depends on the elapsed seconds alone, so no dumpster is spawned. The lid is half
    // open at 0.125 s, fully open at 0.5 s and half shut again at 1.225 s, then shows a small
    // bounce of 0.12 at 1.475 s and is shut at 1.7 s.
    for (const FCase& C : {FCase{0.0, 0.f}, FCase{0.125, 0.5f}, FCase{0.5, 1.f}, FCase{1.225, 0.5f}, FCase{1.475, 0.12f}, FCase{1.7, 0.f}})
    {
        EXPECT_NEAR(AZorvKevinDumpster::LidOpening(C.At), C.Open, 1e-4f) << C.At;
    }
}

TEST(ZorvComedyText, TheftWordsTakeTheirArticle)
{
    struct FCase
    {
        const char* Name;
        const char* Thing;
    };
    // The article follows the first letter in upper or lower case, and the name itself keeps its
    // spelling.
    for (const FCase& C : {FCase{"Opal", "an Opal"}, FCase{"shovel", "a shovel"}, FCase{"Ingot", "an Ingot"}, FCase{"umbrella", "an umbrella"}, FCase{"", "a "}})
    {
        EXPECT_EQ(ZorvComedy::WithArticle(C.Name), C.Thing);
    }
    // The line is picked by the number of the theft. The item is passed with its article already
    // on it, so the sentence adds none.
    EXPECT_EQ(ZorvComedy::KevinTheftLine(2, "a Pick"), "Kevin's been through the camp again. Gone: a Pick. Check the dumpster. Wear gloves.");
    EXPECT_EQ(ZorvComedy::KevinTheftLine(3, "a Pick"),
              "Kevin has taken a Pick. It's in his dumpster. He doesn't need it. He just likes it to be his. Logged.");
}

TEST(ZorvKevin, WalksToALooseToolCarriesItHomeAndFilesIt)
{
    FKevinCamp Camp;
    // This has to follow the camp's construction, which resets every tunable. Two seconds replace
    // the usual wait.
    FZorvKevinTunables::Get().UnattendedTime = 2.f;
    // Before the first theft he takes only a find. Granting this unlock marks that theft as done,
    // so the lone tool counts at once.
    Camp.Site.GS->GrantUnlock(FName("Kevin.Stole"));
    UZorvToolDef* Pick = Camp.Site.AddTool(FName("Pick"));
    Camp.Drop(FZorvItemInstance::MakeTool(Pick), FVector(-5000, 400, 15));
    bool bCarried = false;
    // Up to 600 ticks of 0.1 s, so he has 60 s for the whole trip; the loop ends as soon as
    // something is in the stash.
    for (int32 Frame = 0; Frame < 600 && Camp.Dumpster->Stash.empty(); ++Frame)
    {
        Camp.Site.World->Tick(LEVELTICK_All, 0.1f);
        // Remembered across ticks, because his mouth is empty again by the time the loop ends.
        bCarried = bCarried || Camp.Kevin->Carried.Tool.Get() == Pick;
    }
    EXPECT_TRUE(bCarried);
    ASSERT_EQ(Camp.Dumpster->Stash.size(), 1u);
    EXPECT_EQ(Camp.Dumpster->Stash[0].Tool.Get(), Pick);
    EXPECT_TRUE(Camp.Kevin->Carried.IsEmpty());
    EXPECT_EQ(Camp.Kevin->Deposits, 1);
}

TEST(ZorvKevinDumpster, TheStashAndWhatKevinCarriesSurviveASave)
{
    FKevinCamp Camp;
    UZorvToolDef* Shovel = Camp.Site.AddTool(FName("Shovel"));
    UZorvToolDef* Pick = Camp.Site.AddTool(FName("Pick"));
    UZorvResourceDef* Opal = Camp.Site.AddResource(FName("Opal"), EZorvResourceCategory::Discovery);
    Camp.Dumpster->AddToStash(FZorvItemInstance::MakeTool(Shovel));
    Camp.Dumpster->AddToStash(FZorvItemInstance::MakeResource(Opal, 3.f));
    // What he carries is saved after the stash. Since the last entry is the top, the pick will be
    // the first thing a worker gets back.
    Camp.Kevin->Carried = FZorvItemInstance::MakeTool(Pick);
    FZorvSavedComedy Saved;
    Camp.Director->SaveState(Saved);
    ASSERT_EQ(Saved.KevinStash.size(), 3u);
    EXPECT_EQ(Saved.KevinStash[0].ToolId, FName("Shovel"));
    EXPECT_EQ(Saved.KevinStash[1].ResourceId, FName("Opal"));
    EXPECT_FLOAT_EQ(Saved.KevinStash[1].Amount, 3.f);
    EXPECT_EQ(Saved.KevinStash[2].ToolId, FName("Pick"));
    // An unknown id is left out on load; the rest come back in order, Kevin's mouthful on top.
    FZorvSavedItem Lost;
    Lost.ToolId = FName("NoSuchTool");
    // Put between two good entries, so that skipping it also shows whether the later ones keep
    // their order.
    Saved.KevinStash.insert(Saved.KevinStash.begin() + 1, Lost);
    // Emptied first, so that whatever is in the stash afterwards can only have come from the
    // restore.
    Camp.Dumpster->Stash.clear();
    Camp.Director->RestoreState(Saved);
    // Four entries were saved and three come back, with no gap left where the unknown one stood.
    ASSERT_EQ(Camp.Dumpster->Stash.size(), 3u);
    EXPECT_EQ(Camp.Dumpster->Stash[0].Tool.Get(), Shovel);
    EXPECT_EQ(Camp.Dumpster->Stash[1].Resource.Get(), Opal);
    EXPECT_EQ(Camp.Dumpster->Stash[2].Tool.Get(), Pick);
}

TEST(ZorvKevin, ABlastNearbyScaresHimAFarOneDoesNot)
{
    FKevinCamp Camp;
    Camp.Site.World->Tick(LEVELTICK_All, 0.1f);
    // Taken before the blasts, because the second one sends him running and his position would no
    // longer be a fixed reference.
    const FVector At = Camp.Kevin->GetActorLocation();
    // The far blast is the stronger one. It lies 3.5 of its own radii away and the near one about
    // 3.9, so the limit cannot be a plain multiple of the radius.
    Camp.Director->NoteBlast(At + FVector(700, 0, 0), 200.f);
    EXPECT_EQ(Camp.Kevin->Spooks, 0);
    Camp.Director->NoteBlast(At + FVector(590, 0, 0), 150.f);
    EXPECT_EQ(Camp.Kevin->Spooks, 1);
    EXPECT_EQ(Camp.Kevin->Mode, EZorvKevinMode::Flee);
}

TEST(ZorvKevin, ASightingPutsHimInFrontOfTheWorkerAndACameoIsNoSighting)
{
    FKevinCamp Camp;
    AZorvCharacter* Worker = Camp.Site.World->SpawnActor<AZorvCharacter>(nullptr, FVector(-4000, 0, 93), FRotator::ZeroRotator);
    ASSERT_NE(Worker, nullptr);
    Camp.Site.World->Tick(LEVELTICK_All, 0.05f);
    // Asserted because the position checks below mean nothing if he was not staged.
    ASSERT_TRUE(Camp.Director->StageKevinSighting(Worker, 75));
    EXPECT_EQ(Camp.Kevin->Mode, EZorvKevinMode::Sighting);
    EXPECT_EQ(Camp.Kevin->Sightings, 1);
    // Straight ahead of the worker's view (yaw 0), at the first distance tried: 520 cm from the eye.
    const FVector Eye = Worker->Camera->GetComponentLocation();
    // At yaw 0 the view runs along +X, so the whole 520 cm shows in X and Y stays that of the eye.
    // Feet are compared, not the actor's own origin.
    EXPECT_NEAR(Camp.Kevin->GetFootLocation().X, Eye.X + 520.0, 1.0);
    EXPECT_NEAR(Camp.Kevin->GetFootLocation().Y, Eye.Y, 1.0);
    // Busy staring: no cameo now; once he is idle again a cameo stages him but is not counted.
    EXPECT_FALSE(Camp.Director->TryKevinCameo(Worker, "Barrow"));
    // Forced back to idle by hand rather than waiting for the sighting to run out.
    Camp.Kevin->Mode = EZorvKevinMode::Idle;
    EXPECT_TRUE(Camp.Director->TryKevinCameo(Worker, "Barrow"));
    EXPECT_EQ(Camp.Kevin->Sightings, 1);
    EXPECT_TRUE(Camp.Site.GS->IsUnlocked(FName("Kevin.Cameo.Barrow")));
    // The same cameo asked for again straight away is refused.
    EXPECT_FALSE(Camp.Director->TryKevinCameo(Worker, "Barrow"));
}

namespace
{
class ZorvKevinSaveTest : public FZorvSaveFolderTest
{
protected:
    // Both the saving and the loading camp need this kit, since saved items are stored by id and
    // looked up again in the new site's registry. The bucket's 20 litres, 50 durability and
    // missing battery are the limits the restored values are held to.
    static void AddKit(FKevinCamp& Camp)
    {
        UZorvToolDef* Bucket = Camp.Site.AddTool(FName("Bucket"));
        Bucket->ToolClass = EZorvToolClass::Container;
        Bucket->CapacityLitres = 20.f;
        Bucket->MaxDurability = 50;
        Bucket->BatteryCapacityWh = 0.f;
        Camp.Site.AddResource(FName("Dirt"));
    }
};
} // namespace

TEST_F(ZorvKevinSaveTest, ADamagedFilesStashedBucketComesBackNoFullerOrMoreWornThanABucketIs)
{
    {
        // The inner block ends this camp before the fresh one is built. Its destructor resets the
        // shared tunables, and only the saved file carries anything over.
        FKevinCamp Camp;
        AddKit(Camp);
        FZorvItemInstance Bucket = FZorvItemInstance::MakeTool(Camp.Site.Registry->FindTool(FName("Bucket")));
        Bucket.Resource = Camp.Site.Registry->FindResource(FName("Dirt"));
        Bucket.Amount = 12.f;
        Bucket.Durability = 30;
        Camp.Dumpster->AddToStash(Bucket);
        // The same sound bucket goes in twice, so that the file can be damaged in two different
        // ways, one entry for each.
        Camp.Dumpster->AddToStash(Bucket);
        FZorvSaveTestFields Fields;
        ASSERT_TRUE(ZorvSiteGather::SaveSite(Camp.Site.World, Camp.Site.GS, TestSlot("stash"), Fields.Get(), false, false));
    }
    // The assertion returns from the lambda only. If it fails, the entries stay unedited and the
    // test still goes on to the load.
    RewriteSavedRecord(TestSlot("stash"), [](UZorvSaveGame& Record) {
        ASSERT_EQ(Record.Comedy.KevinStash.size(), 2u);
        // The first entry is too high throughout: 9999 litres against 20, durability 100000
        // against 50, and charge in a tool without a battery.
        Record.Comedy.KevinStash[0].Amount = 9999.f;
        Record.Comedy.KevinStash[0].Durability = 100000;
        Record.Comedy.KevinStash[0].ChargeWh = 80.f;
        // Every ordered comparison with NaN is false, so a simple check against the upper and
        // lower limit can let it through. This entry needs the amount tested as a number.
        Record.Comedy.KevinStash[1].Amount = std::numeric_limits<float>::quiet_NaN();
        Record.Comedy.KevinStash[1].Durability = -7;
    });

    FKevinCamp Fresh;
    AddKit(Fresh);
    FZorvSaveTestFields Fields;
    ASSERT_TRUE(ZorvSiteRestore::Restore(Fresh.Site.World, Fresh.Site.GS, Fresh.Site.Registry, TestSlot("stash"), Fields.Get()));
    ASSERT_EQ(Fresh.Dumpster->Stash.size(), 2u);
    // Values that are too high come down to the bucket's own limits, and the dirt stays because
    // there is still an amount of it.
    const FZorvItemInstance& Brim = Fresh.Dumpster->Stash[0];
    EXPECT_FLOAT_EQ(Brim.Amount, 20.f) << "no fuller than the bucket holds";
    EXPECT_EQ(Brim.Resource.Get(), Fresh.Site.Registry->FindResource(FName("Dirt")));
    EXPECT_EQ(Brim.Durability, 50);
    EXPECT_FLOAT_EQ(Brim.ChargeWh, 0.f) << "a bucket has no battery";
    // The unusable amount becomes 0 and takes its resource with it, and -7 durability becomes 0.
    // One bad value does not cost the player the tool.
    const FZorvItemInstance& Broken = Fresh.Dumpster->Stash[1];
    EXPECT_EQ(Broken.Tool.Get(), Fresh.Site.Registry->FindTool(FName("Bucket"))) << "the bucket itself is kept";
    EXPECT_FLOAT_EQ(Broken.Amount, 0.f);
    EXPECT_EQ(Broken.Resource.Get(), nullptr) << "an empty bucket holds nothing";
    EXPECT_EQ(Broken.Durability, 0);
}
