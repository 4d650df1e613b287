#include "Zorvane/Core/ZorvTestSite.h"
#include "Engine/Net/NetTestSite.h"

#include <gtest/gtest.h>

// A player state that counts the renames its machine is told of.
class AZorvNameTagTestState : public AZorvPlayerState
{
    ZCLASS(AZorvNameTagTestState, AZorvPlayerState, Zorvane)
public:
    void OnRep_PlayerName() override
    {
        AZorvPlayerState::OnRep_PlayerName();
        ++Renames;
    }
    int32 Renames = 0;
};
ZCLASS_IMPL(AZorvNameTagTestState)

namespace
{
// The site's server world replicating to one client over the loopback transport.
struct FLoopbackSite
{
    FZorvTestSite Site;
    FNetTestSite Net{Site.World, FBareDriverOnWorld{}};
    FNetTestClient& Client = Net.Join("Ann");

    void Replicate(AActor* Actor) { Net.Replicate(Actor); }
    // A tenth of a second: shorter than the game state's regular update interval.
    void Pump(int32 Frames = 3) { Net.Pump(Frames); }
    template <typename T> T* CopyOf(const UObject* ServerObject) { return Net.CopyOf<T>(Client, ServerObject); }
};
} // namespace

TEST(ZorvGameStateNet, ClientSeesTheCompanyChangeAfterASale)
{
    FLoopbackSite Net;
    FZorvTestSite& Site = Net.Site;
    UZorvResourceDef* Clay = Site.AddResource("Clay");
    UZorvWorkOrderDef* Order = Site.AddOrder("Q1", EZorvWorkOrderType::DeliverResource, 100);
    Order->Title = FText::FromString("Haul Clay");
    Order->RewardCents = 5000;
    Order->RewardXP = 250;
    Order->Unlocks = {"Tool.Barrow"};
    Site.AddOrder("Q2", EZorvWorkOrderType::Construct, 5)->Prerequisites = {"Q1"};
    Site.GS->AddMoney(2000, "Start");
    Site.GS->RefreshOrders();
    Net.Replicate(Site.GS);
    Net.Pump(10);

    AZorvGameState* Copy = Net.CopyOf<AZorvGameState>(Site.GS);
    ASSERT_NE(Copy, nullptr);
    EXPECT_FALSE(Copy->HasAuthority());
    EXPECT_EQ(Copy->BalanceCents, 2000);
    ASSERT_EQ(Copy->ActiveOrders.size(), 1u);
    EXPECT_EQ(Copy->ActiveOrders[0].Def.Get(), Order);

    // The hopper's sale: the credit, then the note.
    Site.GS->AddMoney(1500, "Delivery");
    Site.GS->NoteDelivery(Clay, 120.f, 1500, nullptr);
    Net.Pump();
    EXPECT_EQ(Copy->BalanceCents, 2000 + 1500 + 5000);
    EXPECT_EQ(Copy->LifetimeEarningsCents, 8500);
    EXPECT_EQ(Copy->CompanyXP, 253);
    EXPECT_EQ(Copy->CompanyLevel, 2);
    EXPECT_TRUE(Copy->IsUnlocked("Tool.Barrow"));
    EXPECT_TRUE(Copy->IsUnlocked("Level.2"));
    EXPECT_TRUE(Copy->IsUnlocked("First.Delivery"));
    EXPECT_EQ(Copy->CompletedOrders, (TArray<FName>{"Q1"}));
    ASSERT_EQ(Copy->ActiveOrders.size(), 1u);
    EXPECT_EQ(Copy->ActiveOrders[0].Def->OrderId, FName("Q2"));

    // The company messages arrive as multicasts, in order (the first offer went out before the
    // client knew the game state).
    TArray<FString> Heard;
    for (const FZorvCompanyMessage& Message : Copy->RecentMessages)
    {
        Heard.push_back(Message.Text);
    }
    const TArray<FString> Expected = {"WORK ORDER COMPLETE: Haul Clay  (+$50.00, +250 XP)",
                                      "COMPANY LEVEL 2 - new equipment cleared for purchase.", "NEW WORK ORDER: Title Q2"};
    EXPECT_EQ(Heard, Expected);

    // A replicated member with a notification runs it on the client.
    EXPECT_EQ(Copy->ActChangedAt, -100.0);
    Site.GS->CurrentAct = 2;
    Site.GS->ForceNetUpdate();
    Net.Pump();
    EXPECT_EQ(Copy->CurrentAct, 2);
    EXPECT_EQ(Copy->ActChangedAt, 0.0);

    // A client's own calls change nothing on its copy.
    Copy->AddMoney(100000, "Cheat");
    Copy->GrantUnlock("Tool.Everything");
    EXPECT_FALSE(Copy->TrySpend(1, "Purchase"));
    EXPECT_EQ(Copy->BalanceCents, 8500);
    EXPECT_FALSE(Copy->IsUnlocked("Tool.Everything"));
}

TEST(ZorvGameStateNet, EmployeeRecordReachesTheClient)
{
    FLoopbackSite Net;
    AZorvPlayerState* Dave = Net.Site.AddPlayer("Dave");
    Dave->EmployeeNumber = AZorvPlayerState::BadgeNumberFor("Dave");
    Net.Replicate(Dave);
    Net.Pump();
    AZorvPlayerState* Copy = Net.CopyOf<AZorvPlayerState>(Dave);
    ASSERT_NE(Copy, nullptr);

    EXPECT_TRUE(Dave->ClockIn());
    FZorvLook Look;
    Look.Hat = 4;
    Dave->SetLook(Look, true);
    Net.Pump();
    EXPECT_EQ(Copy->EmployeeNumber, 3424);
    EXPECT_TRUE(Copy->bClockedIn);
    EXPECT_EQ(Copy->Look.Hat, 4);
    EXPECT_FALSE(Copy->ClockIn());
}

TEST(ZorvGameStateNet, ARenameReachesTheClientsNameTag)
{
    FLoopbackSite Net;
    AZorvNameTagTestState* Dave = Net.Site.World->SpawnActor<AZorvNameTagTestState>();
    Dave->SetPlayerName("Dave");
    Net.Site.GS->AddPlayerState(Dave);
    Net.Replicate(Dave);
    Net.Pump();
    AZorvNameTagTestState* Copy = Net.CopyOf<AZorvNameTagTestState>(Dave);
    ASSERT_NE(Copy, nullptr);
    const int32 Before = Copy->Renames;
    Dave->SetPlayerName("Davey");
    Dave->ForceNetUpdate();
    Net.Pump();
    EXPECT_EQ(Copy->GetPlayerName(), "Davey");
    EXPECT_EQ(Copy->Renames, Before + 1);
}
