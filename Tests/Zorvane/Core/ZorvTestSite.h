/*
 * Sets up a world and game state for one test and tears them down when the site leaves scope. The
 * Add helpers put made-up definitions straight into the registry; orders also go to the game
 * state, where they wait until a test calls RefreshOrders. The test then drives the game state
 * itself and uses the finders to read its order lists and the recorded messages.
 */
#pragma once
// A small site for the game-state tests: a world with the game state, its own content
// registry filled by the test, and the company messages it heard.

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Data/ZorvWorkOrderDef.h"

struct FZorvTestSite
{
    UWorld* World = nullptr;
    AZorvGameState* GS = nullptr;
    UZorvContentRegistry* Registry = nullptr;
    TArray<FString> Messages;

    explicit FZorvTestSite(ENetMode NetMode = NM_ListenServer)
    {
        World = UWorld::CreateWorld(nullptr, "L_Site", NetMode);
        GS = World->SpawnActor<AZorvGameState>();
        World->SetGameState(GS);
        Registry = NewObject<UZorvContentRegistry>();
        // Marks the registry as loaded so that EnsureLoaded leaves it to the test's own entries;
        // SpawnSiteTerrain clears the flag again when it wants the shipped content.
        Registry->bLoaded = true;
        GS->ContentRegistry = Registry;
        // The handler keeps a pointer to this site, which is why the site can't be copied.
        GS->OnCompanyEvent.AddLambda([this](const FString& Message) { Messages.push_back(Message); });
    }

    ~FZorvTestSite()
    {
        // The world ends first, while the registry its game state points to still exists; only
        // then is the registry marked, so that the purge can take it.
        World->EndWorld(EEndPlayReason::Quit, true);
        Registry->MarkAsGarbage();
        FObjectTable::Get().PurgeGarbage();
    }

    FZorvTestSite(const FZorvTestSite&) = delete;
    FZorvTestSite& operator=(const FZorvTestSite&) = delete;

    UZorvToolDef* AddTool(FName Id, FName Family = FName(), int32 Rank = 0)
    {
        UZorvToolDef* Tool = NewObject<UZorvToolDef>(Registry);
        Tool->ToolId = Id;
        Tool->DisplayName = FText::FromString(Id.ToString());
        Tool->Family = Family;
        Tool->FamilyRank = Rank;
        Registry->Tools.push_back(Tool);
        return Tool;
    }

    UZorvToolDef* AddCard(FName Id, FName Family, FName UpgradeKey, TMap<FName, float> Effects)
    {
        UZorvToolDef* Card = AddTool(Id, Family);
        Card->UpgradeId = UpgradeKey;
        Card->UpgradeEffects = std::move(Effects);
        return Card;
    }

    UZorvResourceDef* AddResource(FName Id, EZorvResourceCategory Category = EZorvResourceCategory::Common)
    {
        UZorvResourceDef* Resource = NewObject<UZorvResourceDef>(Registry);
        Resource->ResourceId = Id;
        Resource->DisplayName = FText::FromString(Id.ToString());
        Resource->Category = Category;
        Registry->Resources.push_back(Resource);
        return Resource;
    }

    UZorvWorkOrderDef* AddOrder(FName Id, EZorvWorkOrderType Type, float Target, int32 SortOrder = 0)
    {
        UZorvWorkOrderDef* Order = NewObject<UZorvWorkOrderDef>(Registry);
        Order->OrderId = Id;
        Order->Title = FText::FromString(Str::Printf("Title %s", Id.ToString().c_str()));
        Order->Type = Type;
        Order->Target = Target;
        Order->SortOrder = SortOrder;
        Order->RewardXP = 0;
        Registry->WorkOrders.push_back(Order);
        // RefreshOrders must find the order in the game state's own list, so an entry in the
        // registry alone isn't enough here.
        GS->AllOrders.push_back(Order);
        return Order;
    }

    AZorvPlayerState* AddPlayer(const FString& Name)
    {
        AZorvPlayerState* Player = World->SpawnActor<AZorvPlayerState>();
        Player->SetPlayerName(Name);
        GS->AddPlayerState(Player);
        return Player;
    }

    /// Makes the game state a client's copy: it has no authority.
    void MakeClient() { GS->SetRole(ROLE_SimulatedProxy); }

    const FZorvWorkOrderState* FindActive(FName Id) const
    {
        // The result points into ActiveOrders, so look the order up again after anything that may
        // open or close orders.
        for (const FZorvWorkOrderState& State : GS->ActiveOrders)
        {
            if (State.Def && State.Def->OrderId == Id)
            {
                return &State;
            }
        }
        return nullptr;
    }

    bool IsCompleted(FName Id) const
    {
        // Looks only at orders that were really completed; one skipped for its feature counts as
        // done for IsOrderDone but isn't in this list.
        return std::find(GS->CompletedOrders.begin(), GS->CompletedOrders.end(), Id) != GS->CompletedOrders.end();
    }

    bool Heard(FStringView Text) const
    {
        // Matches a whole message, not a part of it, so amounts and spacing must be exact.
        return std::find(Messages.begin(), Messages.end(), FString(Text)) != Messages.end();
    }
};
