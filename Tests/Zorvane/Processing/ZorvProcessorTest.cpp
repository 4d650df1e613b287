/*
 * Drives washers, crushers and smelters through simulated time and checks their rates, states,
 * status lines, yields and settings text. FChain supplies a small hand-made iron chain with exact
 * ratios for the timing tests, while the last test uses the shipped content and passes each
 * machine's product on to the next. A machine has to be powered before it works, so the timed
 * tests let the world run for 0.6 s before they feed it. Time moves only through Run, in steps of
 * 0.05 s.
 */
#include "ZorvProcessingTestSite.h"

#include "Engine/Object/ObjectTable.h"
#include "Engine/World/EngineUtils.h"
#include "Zorvane/Processing/ZorvBeltSplitter.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Processing/ZorvCrusher.h"
#include "Zorvane/Processing/ZorvPartsBin.h"
#include "Zorvane/Processing/ZorvProcessor.h"
#include "Zorvane/Processing/ZorvSmelter.h"
#include "Zorvane/Save/ZorvSettingsText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct FChain
{
    // S must stay the first member: the resources below are made by calls on it, and members are
    // initialised in the order they are declared.
    FZorvProcessingTestSite S;
    UZorvResourceDef* Ore = S.Resource("IronOre", "Iron Ore", EZorvResourceCategory::Industrial, EZorvResourceForm::Bulk);
    UZorvResourceDef* Conc = S.Resource("IronConc", "Iron Concentrate", EZorvResourceCategory::Processed, EZorvResourceForm::Bulk);
    UZorvResourceDef* Ingot = S.Resource("IronIngot", "Iron Ingot", EZorvResourceCategory::Processed, EZorvResourceForm::Discrete);
    UZorvResourceDef* Coal = S.Resource("Coal", "Coal", EZorvResourceCategory::Industrial, EZorvResourceForm::Bulk);

    FChain()
    {
        Coal->FuelValue = 1.f;
        FZorvProcessingTestSite::AddRecipe(Ore, "Washer", Conc, 1.f);
        // A ratio of 0.1 makes one ingot of every 10 L of concentrate.
        FZorvProcessingTestSite::AddRecipe(Conc, "Smelter", Ingot, 0.1f);
        S.FuelledGenerator(FVector(0, -600, 0));
    }
};
} // namespace

TEST(ZorvProcessor, AWasherClearsTenLitresInAQuarterPastASecondAndRunsOnForOneAndAHalf)
{
    FChain C;
    AZorvProcessor* Washer = C.S.Spawn<AZorvProcessor>(FVector::ZeroVector);
    EXPECT_EQ(Washer->GetStatusText().ToString(), "IDLE - feed it ore, crushed ore or coal");
    // Power is settled before the ore goes in, so the times below count from AddBulk alone.
    C.S.Run(0.6f);
    ASSERT_TRUE(Washer->bPowered);
    EXPECT_FLOAT_EQ(Washer->AddBulk(C.Ore, 10.f, nullptr), 10.f);
    // At 8 L/s the 10 L take 1.25 s. After 1.2 s 9.6 L are through and the ore is still set; 0.1 s
    // later the input is empty and its resource cleared.
    C.S.Run(1.2f);
    EXPECT_EQ(Washer->InputResource.Get(), C.Ore);
    C.S.Run(0.1f);
    EXPECT_EQ(Washer->InputResource.Get(), nullptr);
    EXPECT_NEAR(Washer->LitresProcessed, 10.f, 1e-3f);
    EXPECT_EQ(Washer->State, EZorvMachineState::Running);
    // 8 L/s is 480 L a minute, and at 12 L a clod that makes 40.
    EXPECT_EQ(Washer->GetStatusText().ToString(), "RUNNING - 40 clods a minute");
    C.S.Run(1.4f);
    // The input ran out at 1.25 s and the machine runs on for 1.5 s, until 2.75 s. This check
    // falls at 2.7 s and the Idle one at 2.9 s, one on each side.
    EXPECT_EQ(Washer->State, EZorvMachineState::Running);
    C.S.Run(0.2f);
    EXPECT_EQ(Washer->State, EZorvMachineState::Idle);
    // With no container at the chute the concentrate went onto the ground.
    EXPECT_FLOAT_EQ(Washer->OutputAmount, 0.f);
}

TEST(ZorvProcessor, TheRunningLineShowsTheRateTheRecipeReallyRuns)
{
    FChain C;
    C.Ore->Recipes[0].RateMul = 0.8f; // 8 L/s x 0.8 = 6.4 L/s = 32 clods a minute
    AZorvProcessor* Washer = C.S.Spawn<AZorvProcessor>(FVector::ZeroVector);
    C.S.Run(0.6f);
    Washer->AddBulk(C.Ore, 100.f, nullptr);
    C.S.Run(0.5f);
    EXPECT_EQ(Washer->GetStatusText().ToString(), "RUNNING - 32 clods a minute");
    // Half a second at 6.4 L/s is 3.2 L, so the recipe's factor slows the work itself and not just
    // the figure in the text.
    EXPECT_NEAR(Washer->LitresProcessed, 3.2f, 1e-3f);
}

TEST(ZorvProcessor, ASmelterMakesItsFirstIngotAfterTenLitresAndBringsThePartsBin)
{
    FChain C;
    AZorvSmelter* Smelter = C.S.Spawn<AZorvSmelter>(FVector::ZeroVector);
    ASSERT_TRUE(C.S.Site.Heard(
        "Davozezu delivered a Company Parts Bin to the stores (it comes with your first furnace). Ingots and glass blocks go in it."));
    C.S.Run(0.6f);
    Smelter->AddBulk(C.Conc, 50.f, nullptr);
    C.S.Run(0.1f);
    // With power and concentrate but no coal the smelter waits, so no work is done before the
    // firebox is filled and the count of seconds below starts from zero.
    EXPECT_EQ(Smelter->State, EZorvMachineState::NoFuel);
    EXPECT_FLOAT_EQ(Smelter->AddBulk(C.Coal, 20.f, nullptr), 20.f); // to the firebox
    float Seconds = 0.f;
    // The 10 s limit ends the loop if no ingot ever comes; the checks after it then fail instead
    // of the test hanging.
    while (Smelter->OutputAmount < 1.f && Seconds < 10.f)
    {
        C.S.Run(0.05f);
        Seconds += 0.05f;
    }
    // Ratio 0.1 at 4 L/s: the first whole ingot once 10 L are through, 2.5 s of work.
    EXPECT_NEAR(Smelter->LitresProcessed, 10.f, 0.05f);
    // The loop sees the ingot only at the end of a 0.05 s step, so the tolerance allows for one
    // step too many.
    EXPECT_NEAR(Seconds, 2.5f, 0.06f);
    EXPECT_FLOAT_EQ(Smelter->OutputAmount, 1.f);
    EXPECT_EQ(Smelter->GetTrayCount(), 1);
    EXPECT_NEAR(Smelter->FuelLitres, 18.f, 0.02f); // 0.2 L of coal a litre
    EXPECT_TRUE(C.S.Site.GS->IsUnlocked("First.Ingot"));
    // The machine's state comes back from its settings text; the carry goes with it.
    C.S.Run(0.3f);
    // The 0.3 s just run puts about 1.2 L more through, some 0.12 of an ingot, so there is a carry
    // to save. The world must not tick between here and the last comparison, or the original would
    // move on from what its text says.
    const FString Text = Smelter->CaptureSettings();
    EXPECT_NE(Text.find("pin=IronConc:"), FString::npos);
    EXPECT_NE(Text.find("pfuel=Coal:"), FString::npos);
    EXPECT_NE(Text.find("pout=IronIngot:1.0000"), FString::npos);
    EXPECT_NE(Text.find("pcarry=IronIngot:"), FString::npos);
    AZorvSmelter* Copy = C.S.Spawn<AZorvSmelter>(FVector(0, 2000, 0));
    Copy->ApplySettings(ZorvSettingsText::Parse(Text));
    EXPECT_EQ(Copy->InputResource.Get(), C.Conc);
    // The text keeps four decimals, so the copy is compared with the original's litres rounded to
    // 1/10000.
    EXPECT_FLOAT_EQ(Copy->InputLitres, std::floor(Smelter->InputLitres * 1e4f + 0.5f) / 1e4f);
    EXPECT_EQ(Copy->FuelResource.Get(), C.Coal);
    EXPECT_FLOAT_EQ(Copy->OutputAmount, 1.f);
    EXPECT_NEAR(Copy->OutputCarry, Smelter->OutputCarry, 1e-4f);
    EXPECT_EQ(Copy->GetTrayCount(), 1);
}

TEST(ZorvProcessor, TheSettingsTextOfAMachineHoldingOnlyInputIsOneEntry)
{
    FChain C;
    AZorvProcessor* Washer = C.S.Spawn<AZorvProcessor>(FVector::ZeroVector);
    EXPECT_EQ(Washer->CaptureSettings(), "");
    // The world never ticks in this test, so the washer cannot use any ore and the text holds the
    // full 120 L.
    Washer->AddBulk(C.Ore, 120.f, nullptr);
    EXPECT_EQ(Washer->CaptureSettings(), "pin=IronOre:120.0000");
    EXPECT_FALSE(Washer->CanPickUp(nullptr));
    // Nothing without a recipe for the machine, and nothing of a second resource.
    EXPECT_FALSE(Washer->CanAcceptBulk(C.Ingot));
    EXPECT_FLOAT_EQ(Washer->AddBulk(C.Conc, 5.f, nullptr), 0.f);
}

TEST(ZorvProcessor, TheShippedIronChainYieldsWhatItsContentSays)
{
    struct FCase
    {
        const char* Name;
        TArray<FName> Stages;
        /// Concentrate from 40 L of ore: washing keeps half of ore, 0.7 of crushed ore (which
        /// the crusher gives litre for litre); a smelter makes an ingot of every 10 L.
        float Concentrate;
        // May be fractional: 28 L gives 2.8, which means two whole ingots and a carry of 0.8.
        float Ingots;
    };
    const FCase Cases[] = {
        {"washed", {"Washer"}, 20.f, 2.f},
        {"crushed, then washed", {"Crusher", "Washer"}, 28.f, 2.8f},
    };
    // One registry serves both cases, so it is loaded once and has to outlive each case's site.
    UZorvContentRegistry* Shipped = NewObject<UZorvContentRegistry>();
    Shipped->EnsureLoaded();
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        FZorvProcessingTestSite S;
        S.Site.GS->ContentRegistry = Shipped;
        S.FuelledGenerator(FVector(0, -600, 0));
        UZorvResourceDef* Load = Shipped->FindResource("IronOre");
        UZorvResourceDef* Coal = Shipped->FindResource("Coal");
        ASSERT_TRUE(Load && Coal);
        // Load and Litres are what the next machine is fed. Each stage overwrites them with what
        // its splitter caught, so the order of Stages is the order of the chain.
        float Litres = 40.f;
        double X = 0.0;
        for (const FName& Stage : C.Stages)
        {
            // Anything but the crusher is a plain processor; the check of MachineTag below makes
            // sure that it really is the machine the stage names.
            AZorvProcessor* Machine = Stage == FName("Crusher") ? S.Spawn<AZorvCrusher>(FVector(X, 0, 0)) : S.Spawn<AZorvProcessor>(FVector(X, 0, 0));
            ASSERT_EQ(Machine->MachineTag, Stage);
            // An unpowered splitter under the chute catches what comes out: its intake only fills.
            AZorvBeltSplitter* Catch = S.Spawn<AZorvBeltSplitter>(Machine->GetOutputPoint() - FVector(0, 0, 60));
            // The demand is far beyond what the generator gives, which keeps the splitter from
            // passing anything on, and the 100 L buffer has room for the whole 40 L load.
            Catch->PowerDemandKW = 1e6f;
            Catch->BufferLitres = 100.f;
            S.Run(0.6f);
            ASSERT_FLOAT_EQ(Machine->AddBulk(Load, Litres, nullptr), Litres);
            S.Run(20.f);
            // Idle proves that the 20 s were enough; a machine still at work would leave the catch
            // short and the yield wrong.
            ASSERT_EQ(Machine->State, EZorvMachineState::Idle);
            ASSERT_FALSE(Catch->Held.empty()) << Stage.ToString();
            // Product and amount are read before Held is cleared and the splitter destroyed.
            Load = Catch->Held[0].Resource.Get();
            Litres = Catch->HeldLitres();
            for (const FZorvParcel& Part : Catch->Held)
            {
                EXPECT_EQ(Part.Resource.Get(), Load) << "one product";
            }
            // The load moves on to the next machine; this one is taken up (one generator
            // feeds the chain a machine at a time).
            Catch->Held.clear();
            Catch->Destroy();
            Machine->Destroy();
            X += 700.0;
        }
        EXPECT_EQ(Load->ResourceId, FName("IronConc"));
        EXPECT_NEAR(Litres, C.Concentrate, 0.01f);
        AZorvSmelter* Smelter = S.Spawn<AZorvSmelter>(FVector(X, 0, 0));
        S.Run(0.6f);
        ASSERT_FLOAT_EQ(Smelter->AddBulk(Coal, 20.f, nullptr), 20.f);
        ASSERT_NEAR(Smelter->AddBulk(Load, Litres, nullptr), Litres, 1e-4f);
        S.Run(20.f);
        // Whole ingots wait in the tray or have gone to a parts bin beside the furnace.
        int32 Binned = 0;
        for (AZorvPartsBin* Bin : TActorRange<AZorvPartsBin>(S.World()))
        {
            for (const FZorvPartStock& Entry : Bin->Stock)
            {
                EXPECT_EQ(Entry.Resource->ResourceId, FName("IronIngot"));
                Binned += Entry.Count;
            }
        }
        EXPECT_NEAR(Smelter->LitresProcessed, C.Concentrate, 0.01f) << Smelter->GetStatusText().ToString();
        // Tray and bins are added up because an ingot may be in either. For 28 L the sum is 2, and
        // the remaining 0.8 has to be in the carry.
        EXPECT_FLOAT_EQ(Smelter->OutputAmount + float(Binned), std::floor(C.Ingots));
        EXPECT_NEAR(Smelter->OutputCarry, C.Ingots - std::floor(C.Ingots), 0.01f) << "the part-made ingot";
    }
    // The registry is let go only after the loop: each site, whose game state points at it, has
    // ended with its own pass.
    Shipped->MarkAsGarbage();
    FObjectTable::Get().PurgeGarbage();
}
