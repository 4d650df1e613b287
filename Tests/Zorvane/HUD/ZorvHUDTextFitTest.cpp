// The in-game HUD's texts that can grow long, at their longest: the shipped work orders and
// resource names with the largest amounts in the tracker, the journal and the daily report, the
// vehicles' cargo lines, the shift target, the act header, the longest company messages, the
// held-item card of every shipped item, the catalog page of every shipped tool and the crew
// board with four long names. Drawn with the real fonts on a 1280 x 720 canvas, at the HUD's
// smallest scale (0.4, a 768 x 432 canvas) and at full HD, each must fit its panel or wrap
// inside it: no text is cut to an ellipsis, none runs past its panel's edge and no two texts of
// a panel overlap.

#include "Zorvane/UI/ZorvUITestSupport.h"

#include "../Core/ZorvTestSite.h"
#include "Zorvane/Data/ZorvShippedContentTest.h"
#include "ZorvHUDTestSupport.h"
#include "Engine/Core/StringUtil.h"
#include "Zorvane/Core/ZorvWorkOrderState.h"
#include "Zorvane/Data/ZorvActDef.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Data/ZorvWorkOrderDef.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/HUD/ZorvHUD.h"
#include "Zorvane/Online/ZorvSessionSubsystem.h"
#include "Zorvane/Save/ZorvSiteName.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/UI/ZorvFonts.h"
#include "Zorvane/UI/ZorvPalette.h"
#include "Zorvane/Vehicles/ZorvBucketCart.h"
#include "Zorvane/Vehicles/ZorvExcavator.h"
#include "Zorvane/Vehicles/ZorvVehicle.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace
{
const char* const Ellipsis = "\xE2\x80\xA6";

struct FScreen
{
    int32 Width, Height;
};

void PrintTo(const FScreen& Screen, std::ostream* Out)
{
    *Out << Screen.Width << "x" << Screen.Height;
}

/// A box in virtual units: left, top, right, bottom.
struct FArea
{
    float L, T, R, B;
    bool HoldsStartOf(const FZorvDrawRecord& Text) const { return Text.X >= L && Text.X < R && Text.Y >= T && Text.Y < B; }
};

float LeftOf(const FZorvDrawRecord& R)
{
    return R.Alignment == 1 ? R.X - R.W / 2 : (R.Alignment == 2 ? R.X - R.W : R.X);
}

/// No drawn text is cut to an ellipsis.
void ExpectNoneCut(const TArray<FZorvDrawRecord>& Texts, const FString& What)
{
    for (const FZorvDrawRecord& R : Texts)
    {
        EXPECT_EQ(R.Text.find(Ellipsis), FString::npos) << What << ": cut \"" << R.Text << "\"";
    }
}

/// Every drawn text is whole (no ellipsis) and inside the area; no two overlap.
void ExpectFitted(const TArray<FZorvDrawRecord>& Texts, const FArea& Area, const FString& What)
{
    constexpr float Slack = 0.5f;
    ExpectNoneCut(Texts, What);
    for (size_t I = 0; I < Texts.size(); ++I)
    {
        const FZorvDrawRecord& A = Texts[I];
        EXPECT_GE(LeftOf(A), Area.L - Slack) << What << ": \"" << A.Text << "\" starts left of its panel";
        EXPECT_LE(LeftOf(A) + A.W, Area.R + Slack) << What << ": \"" << A.Text << "\" runs " << LeftOf(A) + A.W - Area.R
                                                    << " past its panel's right edge";
        EXPECT_LE(A.Y + A.Size, Area.B + Slack) << What << ": \"" << A.Text << "\" runs below its panel";
        for (size_t J = I + 1; J < Texts.size(); ++J)
        {
            const FZorvDrawRecord& B = Texts[J];
            const bool bAcross = LeftOf(A) < LeftOf(B) + B.W - Slack && LeftOf(B) < LeftOf(A) + A.W - Slack;
            const bool bDown = A.Y < B.Y + B.Size - Slack && B.Y < A.Y + A.Size - Slack;
            EXPECT_FALSE(bAcross && bDown) << What << ": \"" << A.Text << "\" overlaps \"" << B.Text << "\"";
        }
    }
}

/// Every word of Want is among the drawn words, in its order.
void ExpectAllWords(const TArray<FZorvDrawRecord>& Texts, const FString& Want, const FString& What)
{
    TArray<FString> Drawn;
    for (const FZorvDrawRecord& R : Texts)
    {
        for (const FString& Word : Str::Split(R.Text, " ", true))
        {
            Drawn.push_back(Word);
        }
    }
    size_t At = 0;
    for (const FString& Word : Str::Split(Want, " ", true))
    {
        while (At < Drawn.size() && Drawn[At] != Word)
        {
            ++At;
        }
        EXPECT_LT(At, Drawn.size()) << What << ": the word \"" << Word << "\" of \"" << Want << "\" is not shown";
        ++At;
    }
}

TArray<FZorvDrawRecord> TextsIn(const TArray<FZorvDrawRecord>& Texts, const FArea& Area)
{
    TArray<FZorvDrawRecord> Out;
    for (const FZorvDrawRecord& R : Texts)
    {
        if (Area.HoldsStartOf(R))
        {
            Out.push_back(R);
        }
    }
    return Out;
}

class ZorvHUDTextFit : public FZorvShippedContentTest, public ::testing::WithParamInterface<FScreen>
{
protected:
    void SetUp() override
    {
        if (!ZorvFonts::MakeFontInfo(EZorvUIFont::CondensedSemiBold, 20).IsValid())
        {
            GTEST_SKIP() << "no font installed";
        }
        FZorvUIDrawState::Get() = FZorvUIDrawState();
        Site.GS->ContentRegistry = Registry;
        Site.World->BeginPlay();
        PC = ZorvHUDTest::SpawnLocalPlayer(*Site.World);
        ASSERT_NE(PC, nullptr);
        Hud = PC->GetHUD<AZorvHUD>();
        ASSERT_NE(Hud, nullptr);
        Canvas.Reset(GetParam().Width, GetParam().Height);
        Hud->Canvas = &Canvas;
    }
    void TearDown() override
    {
        if (Hud)
        {
            Hud->Canvas = nullptr;
        }
        FZorvUIDrawState::Get() = FZorvUIDrawState();
    }
    /// The texts one panel drew in a frame of its own.
    template <typename FDraw>
    TArray<FZorvDrawRecord> Draw(FDraw&& Panel)
    {
        FZorvDrawLog Log;
        FZorvDrawLog::FScope Scope(Log);
        Hud->UIContext.BeginFrame(Hud, &Canvas);
        Panel();
        Hud->UIContext.EndFrame();
        return Log.TextRecords();
    }
    FString Where(const FString& What) const
    {
        return What + Str::Printf(" at %dx%d", GetParam().Width, GetParam().Height);
    }
    TArray<UZorvResourceDef*> Resources() const
    {
        TArray<UZorvResourceDef*> Out;
        for (const TObjectPtr<UZorvResourceDef>& R : Registry->Resources)
        {
            Out.push_back(R.Get());
        }
        return Out;
    }
    /// Every shipped order, fresh and done to its target (its counts at their widest).
    TArray<FZorvWorkOrderState> ShippedOrders() const
    {
        TArray<FZorvWorkOrderState> Out;
        for (const TObjectPtr<UZorvWorkOrderDef>& Def : Registry->WorkOrders)
        {
            for (const bool bDone : {false, true})
            {
                FZorvWorkOrderState Order;
                Order.Def = Def.Get();
                Order.Progress = bDone ? Order.GetEffectiveTarget() : 0;
                Out.push_back(Order);
            }
        }
        return Out;
    }
    UZorvToolDef* ShippedTool(const char* Id) const { return Registry->FindTool(FName(Id)); }

    /// The tracker with Order as the lead card and as both further lines, the shift target at
    /// its longest; each panel's texts checked against it.
    void CheckTracker(const FZorvWorkOrderState& Order)
    {
        Site.GS->ActiveOrders = {Order, Order, Order};
        const FString Progress = Str::ToUpper(ZorvHUD::WorkOrderProgressText(Order));
        const FString Name = Where(Order.Def->OrderId.ToString() + " \"" + Progress + "\"");
        FZorvDrawLog Log;
        {
            FZorvDrawLog::FScope Scope(Log);
            Hud->UIContext.BeginFrame(Hud, &Canvas);
            Hud->DrawWorkOrderTracker(*Site.GS);
            Hud->UIContext.EndFrame();
        }
        // The lead card and the shift target card are the paper rectangles of the column.
        const FZorvDrawRecord* Lead = nullptr;
        const FZorvDrawRecord* Shift = nullptr;
        for (const FZorvDrawRecord& R : Log.Records)
        {
            if (R.Kind == EZorvDrawKind::RoundedRect && R.X == 36 && R.W == 470 && !Lead)
            {
                Lead = &R;
            }
            if (R.Kind == EZorvDrawKind::RoundedRect && R.X == 54 && R.W == 444 && !Shift)
            {
                Shift = &R;
            }
        }
        ASSERT_NE(Lead, nullptr) << Name;
        ASSERT_NE(Shift, nullptr) << Name;
        const TArray<FZorvDrawRecord> Texts = Log.TextRecords();
        const FArea LeadCard{Lead->X, Lead->Y, Lead->X + Lead->W, Lead->Y + Lead->H};
        const FArea ShiftCard{Shift->X, Shift->Y, Shift->X + Shift->W, Shift->Y + Shift->H};
        const FArea Lines{36, Shift->Y + Shift->H, 36 + 470, 1080};
        EXPECT_GE(Shift->Y, LeadCard.B) << Name << ": the shift target lies over the lead card";
        const TArray<FZorvDrawRecord> InLead = TextsIn(Texts, LeadCard);
        ExpectFitted(InLead, LeadCard, Name + " (lead card)");
        ExpectAllWords(InLead, Progress, Name + " (lead card)");
        ExpectFitted(TextsIn(Texts, ShiftCard), ShiftCard, Name + " (shift target)");
        const TArray<FZorvDrawRecord> InLines = TextsIn(Texts, Lines);
        ExpectFitted(InLines, Lines, Name + " (further orders)");
        ExpectAllWords(InLines, Progress + " " + Progress, Name + " (further orders)");
    }

    FZorvTestSite Site;
    UCanvas Canvas;
    AZorvPlayerController* PC = nullptr;
    AZorvHUD* Hud = nullptr;
};

TEST_P(ZorvHUDTextFit, EveryWorkOrderLineFitsItsCardAtItsLongest)
{
    // The shift target with six-digit clod counts, met, on a streak.
    Site.GS->ShiftTargetLitres = 999999 * 12;
    Site.GS->ShiftHopperLitres = 999999 * 12;
    Site.GS->ShiftTargetStreak = 99;
    Site.GS->CurrentAct = 1;
    // Every shipped order, the first shift's soil delivery ("0 / 20 CLODS OF SOIL DELIVERED")
    // among them.
    for (const FZorvWorkOrderState& Order : ShippedOrders())
    {
        CheckTracker(Order);
    }
    // A delivery of every shipped resource at a thousand clods, under a long title.
    UZorvWorkOrderDef* Deliver = Site.AddOrder("LongDelivery", EZorvWorkOrderType::DeliverResource, 12000);
    Deliver->Title = FText::FromString("The Company Is Watching Twice");
    Deliver->RewardCents = 99999900;
    for (UZorvResourceDef* Resource : Resources())
    {
        Deliver->TargetResource = Resource;
        for (const float Progress : {0.f, 12000.f})
        {
            FZorvWorkOrderState Order;
            Order.Def = Deliver;
            Order.Progress = Progress;
            CheckTracker(Order);
        }
    }
}

TEST_P(ZorvHUDTextFit, TheActHeaderFitsWithEveryNextMilestone)
{
    for (const TObjectPtr<UZorvActDef>& Act : Registry->Acts)
    {
        for (const TObjectPtr<UZorvActDef>& Other : Registry->Acts)
        {
            for (const FZorvMilestone& Milestone : Other->Milestones)
            {
                Site.GS->CurrentAct = Act->Act;
                Site.GS->DeepestM = Milestone.DepthM - 1;
                const TArray<FZorvDrawRecord> Texts = Draw([&] { Hud->DrawWorkOrderTracker(*Site.GS); });
                ExpectFitted(TextsIn(Texts, {36, 24, 36 + 590, 25}), {36, 24, 36 + 590, 50},
                             Where(Str::Printf("act %d, next %s", Act->Act, Milestone.Name.ToString().c_str())));
            }
        }
    }
}

TEST_P(ZorvHUDTextFit, EveryVehiclesCargoLineFitsItsPanel)
{
    AZorvVehicle* Dumper = Site.World->SpawnActor<AZorvVehicle>();
    AZorvExcavator* Excavator = Site.World->SpawnActor<AZorvExcavator>();
    AZorvBucketCart* Cart = Site.World->SpawnActor<AZorvBucketCart>();
    ASSERT_TRUE(Dumper && Excavator && Cart);
    Dumper->SourceTool = ShippedTool("Dumper");
    Excavator->SourceTool = ShippedTool("Excavator");
    Cart->SourceTool = ShippedTool("BucketCart");
    const auto Check = [&](AZorvVehicle& Vehicle) {
        const FString Line = Vehicle.GetBulkDescription().ToString();
        const TArray<FZorvDrawRecord> Texts = Draw([&] { Hud->DrawVehiclePanel(Vehicle); });
        const float W = Hud->UIContext.ContentWidth();
        // The panel stands on y 1050 and may grow upwards; the prompt bar above it is no part of it.
        const FArea Panel{W - 476 + 4, 760, W - 36 - 4, 900 + 150};
        const TArray<FZorvDrawRecord> InPanel = TextsIn(Texts, Panel);
        ExpectFitted(InPanel, Panel, Where("\"" + Line + "\""));
        ExpectAllWords(InPanel, Line, Where("\"" + Line + "\""));
    };
    for (AZorvVehicle* Vehicle : TArray<AZorvVehicle*>{Dumper, Excavator, Cart})
    {
        Vehicle->CargoResource = nullptr;
        Vehicle->CargoLitres = 0;
        Check(*Vehicle);
    }
    // Full beds of every shipped resource, the dumper's "Site Dumper: 50/125 clods of Soil"
    // among them at half a bed.
    for (UZorvResourceDef* Resource : Resources())
    {
        for (AZorvVehicle* Vehicle : TArray<AZorvVehicle*>{Dumper, Excavator})
        {
            Vehicle->CargoResource = Resource;
            for (const float Fill : {0.4f, 1.f})
            {
                Vehicle->CargoLitres = Fill * Vehicle->CapacityLitres;
                Check(*Vehicle);
            }
        }
    }
}

TEST_P(ZorvHUDTextFit, TheLongestCompanyMessagesWrapInsideTheirToasts)
{
    const double Now = Site.World->GetTimeSeconds();
    const TArray<FString> Texts = {
        "Davozezu delivered a Company Parts Bin to the stores (it comes with your first furnace). Ingots and glass blocks go in it.",
        "SHIFT 999 STARTED: the door opened after 999 s. Docked MAXIMILIANA-WOLFRAMSSO, BARTHOLOMEW-OVERSHAWN, "
        "CONSTANTINOPLE-DIGGERS for not clocking in: $9999.99.",
        "GROUND WARNING: unsupported span of 999 m is shedding rock - place timber supports.",
        "The camp's loaner work lights went back to the stores. The catalog has them: Tripod Work Light, $25.",
    };
    Site.GS->RecentMessages.clear();
    for (const FString& Text : Texts)
    {
        Site.GS->RecentMessages.push_back({Now - 2, Text});
    }
    const TArray<FZorvDrawRecord> Drawn = Draw([&] { Hud->DrawEventToasts(*Site.GS); });
    const float W = Hud->UIContext.ContentWidth();
    const FArea Column{W - 36 - 470 - 2 * 17, 214, W - 36, 1080};
    ExpectFitted(Drawn, Column, Where("the toasts"));
    for (const FString& Text : Texts)
    {
        ExpectAllWords(Drawn, Text, Where("the toasts"));
    }
}

TEST_P(ZorvHUDTextFit, EveryShippedItemsCardFitsItsTag)
{
    AZorvCharacter* Worker = Site.World->SpawnActor<AZorvCharacter>();
    ASSERT_TRUE(Worker && Worker->Inventory.Get());
    UZorvResourceDef* Longest = nullptr;
    for (UZorvResourceDef* Resource : Resources())
    {
        Longest = !Longest || Resource->DisplayName.ToString().size() > Longest->DisplayName.ToString().size() ? Resource : Longest;
    }
    const auto Check = [&](const FZorvItemInstance& Item) {
        Worker->Inventory->SetSlot(0, Item);
        Worker->Inventory->SetActiveSlot(0);
        const TArray<FZorvDrawRecord> Texts = Draw([&] { Hud->DrawHeldItemCard(*Worker); });
        const float W = Hud->UIContext.ContentWidth();
        // The tag is at most 620 wide, standing on y 1050 in the lower right corner.
        const FArea Tag{W - 36 - 620, 600, W - 36, 1050};
        ExpectFitted(TextsIn(Texts, Tag), Tag, Where("the card of " + Item.DisplayName().ToString()));
    };
    for (const TObjectPtr<UZorvToolDef>& Tool : Registry->Tools)
    {
        if (Tool->UpgradeId.IsNone())
        {
            FZorvItemInstance Item = FZorvItemInstance::MakeTool(Tool.Get());
            Item.Resource = Longest;
            Item.Amount = Tool->CapacityLitres;
            Check(Item);
        }
    }
    for (UZorvResourceDef* Resource : Resources())
    {
        Check(FZorvItemInstance::MakeResource(Resource, 999));
    }
}

TEST_P(ZorvHUDTextFit, EveryShippedToolsCatalogPageShowsItsTextsWhole)
{
    AZorvCharacter* Worker = Site.World->SpawnActor<AZorvCharacter>();
    ASSERT_NE(Worker, nullptr);
    Site.GS->BalanceCents = 99999999999;
    for (const TObjectPtr<UZorvToolDef>& Tool : Registry->Tools)
    {
        Hud->CatalogCategory = 0;
        Hud->CatalogSelectedTool = Tool->ToolId;
        const TArray<FZorvDrawRecord> Texts = Draw([&] { Hud->DrawCatalogTerminal(*Worker, Site.GS); });
        ASSERT_GT(Texts.size(), 20u) << "the page is drawn";
        ExpectNoneCut(Texts, Where(Tool->ToolId.ToString()));
    }
}

TEST_P(ZorvHUDTextFit, EveryShippedOrderShowsWholeInTheJournalAndTheDailyReport)
{
    PC->bJournalOpen = true;
    PC->JournalPage = 0;
    Site.GS->bShiftReportOpen = true;
    Site.GS->ShiftSummaryAt = Site.World->GetTimeSeconds() - 5;
    struct FPage
    {
        const char* Name;
        bool bUpperCase; ///< the page shows the progress in upper case
        TFunction<void()> Draw;
    };
    const FPage Pages[] = {
        {"journal", true, [&] { Hud->DrawJournal(*PC, *Site.GS); }},
        {"daily report", false, [&] { Hud->DrawShiftReport(*Site.GS, PC); }},
    };
    for (const FZorvWorkOrderState& Order : ShippedOrders())
    {
        Site.GS->ActiveOrders = {Order};
        for (const FPage& Page : Pages)
        {
            const TArray<FZorvDrawRecord> Texts = Draw(Page.Draw);
            const FString Progress = ZorvHUD::WorkOrderProgressText(Order);
            const FString Shown = Page.bUpperCase ? Str::ToUpper(Progress) : Progress;
            const FString Name = Where(FString(Page.Name) + ", " + Order.Def->OrderId.ToString() + " \"" + Shown + "\"");
            ExpectNoneCut(Texts, Name);
            ExpectAllWords(Texts, Shown, Name);
        }
    }
}

TEST_P(ZorvHUDTextFit, TheCrewBoardFitsFourLongNamesTheSiteAndTheJoinLine)
{
    // The longest default site name, four workers of 22 wide letters with the slowest pings
    // shown, the local one marked as such, and the host's join line with this machine's address.
    FString Longest;
    for (uint32 Seed = 0; Seed < 400; ++Seed)
    {
        const FString Name = ZorvSiteName::DefaultSiteName(Seed);
        Longest = Name.size() > Longest.size() ? Name : Longest;
    }
    Site.GS->SiteName = Longest;
    TArray<AZorvPlayerState*> Crew;
    for (int32 I = 0; I < 4; ++I)
    {
        AZorvPlayerState* State = Site.World->SpawnActor<AZorvPlayerState>();
        ASSERT_NE(State, nullptr);
        State->SetPlayerName(FString(22, 'W'));
        State->SetPing(999);
        Site.GS->AddPlayerState(State);
        Crew.push_back(State);
    }
    PC->SetPlayerState(Crew[1]);
    const TArray<FZorvDrawRecord> Texts = Draw([&] { Hud->DrawCrewBoard(PC, *Site.GS, 760, 232, 540); });
    const FArea Board{760 + 22, 232, 760 + 540 - 22, 232 + 430};
    ExpectFitted(TextsIn(Texts, Board), Board, Where("the crew board"));
    ExpectAllWords(Texts, Str::ToUpper(Longest), Where("the crew board"));
    ExpectAllWords(Texts, UZorvSessionSubsystem::GetPauseJoinHint(PC), Where("the crew board"));
}

INSTANTIATE_TEST_SUITE_P(Screens, ZorvHUDTextFit, ::testing::Values(FScreen{1920, 1080}, FScreen{1280, 720}, FScreen{768, 432}),
                         [](const ::testing::TestParamInfo<FScreen>& Info) {
                             return std::to_string(Info.param.Width) + "x" + std::to_string(Info.param.Height);
                         });
} // namespace
