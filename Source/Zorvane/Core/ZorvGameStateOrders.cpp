// AZorvGameState: the work orders.

#include "Zorvane/Core/ZorvGameState.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/World/Controller.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/Pawn.h"
#include "Engine/World/PlayerState.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvDepth.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Core/ZorvProgression.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Data/ZorvWorkOrderDef.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Building/ZorvPlaceable.h"

#include <algorithm>

namespace
{
// Offers, advances and completes the work orders held in ActiveOrders. Events such as building or
// digging add to progress through AdvanceOrders, while orders of a measured type have their
// progress overwritten by UpdateMeasuredOrders from the present state of the site. Both paths end
// in CompleteOrder, which pays out, records the id in CompletedOrders and calls RefreshOrders to
// offer what has opened up. RefreshOrders can complete further orders in turn, so one call may
// change ActiveOrders many times over, and no index or reference into it may be kept across such a
// call.
bool IsMainOrder(const UZorvWorkOrderDef* Order)
{
    return !Order || !Order->bSideQuest;
}

// A gated order is never offered. RefreshOrders grants its unlocks once its prerequisites are
// done, and IsOrderDone looks through it to those prerequisites.
bool IsFeatureGated(const UZorvWorkOrderDef* Order)
{
    return Order && !Order->RequiresFeature.empty();
}

// A type listed here also needs a case in GetOrderMeasure, which returns 0 for types it does not
// know.
bool IsMeasuredType(EZorvWorkOrderType Type)
{
    return Type == EZorvWorkOrderType::HaveFlag || Type == EZorvWorkOrderType::HavePlaced || Type == EZorvWorkOrderType::CrewDepth ||
           Type == EZorvWorkOrderType::Stat;
}
} // namespace

// --- Work orders ---

template <typename FVisit> bool AZorvGameState::VisitOrdersOnce(FVisit&& Visit)
{
    // A completion inside the pass removes its order and may offer and re-sort others, so the
    // pass walks a snapshot of the orders it started with and finds each one again by its
    // definition: every order active at the start is visited exactly once, none twice, and
    // orders offered during the pass wait for the next one.
    TArray<const UZorvWorkOrderDef*> Pending;
    for (auto It = ActiveOrders.rbegin(); It != ActiveOrders.rend(); ++It)
    {
        if (const UZorvWorkOrderDef* Def = It->Def.Get())
        {
            if (std::find(Pending.begin(), Pending.end(), Def) == Pending.end())
            {
                Pending.push_back(Def);
            }
        }
    }
    bool bAnyAdvanced = false;
    for (const UZorvWorkOrderDef* Def : Pending)
    {
        int32 Index = INDEX_NONE;
        for (int32 I = static_cast<int32>(ActiveOrders.size()) - 1; I >= 0; --I)
        {
            if (ActiveOrders[I].Def.Get() == Def)
            {
                Index = I;
                break;
            }
        }
        // The refresh that followed an earlier completion in this pass may already have completed
        // and removed this order.
        if (Index == INDEX_NONE || ActiveOrders[Index].bComplete)
        {
            continue;
        }
        FZorvWorkOrderState& State = ActiveOrders[Index];
        if (!Visit(State, *Def))
        {
            continue;
        }
        bAnyAdvanced = true;
        if (State.Progress >= State.GetEffectiveTarget())
        {
            // State refers into ActiveOrders and must not be used after this call, which erases
            // the entry and may add others.
            CompleteOrder(Index);
        }
    }
    return bAnyAdvanced;
}

// Sends one event to the active orders of its type. With bTakeLarger the best value is kept
// instead of a sum: progress 12 with an Amount of 9 stays 12, where adding would give 21.
void AZorvGameState::AdvanceOrders(EZorvWorkOrderType Type, const UObject* Object, float Amount, bool bTakeLarger)
{
    if (!HasAuthority())
    {
        return;
    }
    const bool bAny = VisitOrdersOnce([&](FZorvWorkOrderState& State, const UZorvWorkOrderDef& Def) {
        if (Def.Type != Type)
        {
            return false;
        }
        const UObject* Filter = nullptr;
        switch (Type)
        {
        case EZorvWorkOrderType::DeliverResource:
        case EZorvWorkOrderType::DeliverValue:
        case EZorvWorkOrderType::Discover: Filter = Def.TargetResource.Get(); break;
        case EZorvWorkOrderType::BuyEquipment: Filter = Def.TargetTool.Get(); break;
        default: break;
        }
        // An order with no target set accepts any object, and types that fall to the default case
        // above are not filtered at all.
        if (Filter && Filter != Object)
        {
            return false;
        }
        State.Progress = bTakeLarger ? std::max(State.Progress, Amount) : State.Progress + Amount;
        return true;
    });
    if (bAny)
    {
        ForceNetUpdate();
    }
}

// Pays out the order at Index without looking at its progress, so callers check or raise that
// first. An index out of range is ignored.
void AZorvGameState::CompleteOrder(int32 Index)
{
    if (!HasAuthority() || Index < 0 || Index >= static_cast<int32>(ActiveOrders.size()))
    {
        return;
    }
    const UZorvWorkOrderDef* Def = ActiveOrders[Index].Def.Get();
    // The entry goes before the rewards are handed out, so nothing they set off can find this
    // order and complete it a second time. Def was copied out first for that reason.
    ActiveOrders.erase(ActiveOrders.begin() + Index);
    ForceNetUpdate();
    if (!Def)
    {
        return;
    }
    // The id has to be on record before RefreshOrders runs, or the same order would be offered
    // again and those that depend on it would stay closed.
    if (std::find(CompletedOrders.begin(), CompletedOrders.end(), Def->OrderId) == CompletedOrders.end())
    {
        CompletedOrders.push_back(Def->OrderId);
    }
    AddMoney(Def->RewardCents, "Work Order");
    for (FName Key : Def->Unlocks)
    {
        GrantUnlock(Key);
    }
    DeliverRewardItems(Def);
    MulticastEvent(Str::Printf("WORK ORDER COMPLETE: %s  (+$%.2f, +%d XP)", Def->Title.ToString().c_str(),
                               static_cast<double>(Def->RewardCents) * 0.01, Def->RewardXP));
    AddCompanyXP(Def->RewardXP);
    RefreshOrders();
}

bool AZorvGameState::ForceCompleteOrder(FName OrderId)
{
    if (!HasAuthority())
    {
        return false;
    }
    for (int32 I = 0; I < static_cast<int32>(ActiveOrders.size()); ++I)
    {
        const UZorvWorkOrderDef* Def = ActiveOrders[I].Def.Get();
        if (Def && Def->OrderId == OrderId)
        {
            ActiveOrders[I].Progress = std::max(ActiveOrders[I].Progress, ActiveOrders[I].GetEffectiveTarget());
            CompleteOrder(I);
            return true;
        }
    }
    return false;
}

// Offers each order whose prerequisites are done, sorts the list, then completes one satisfied
// order if there is one. Repeated calls add no duplicates, since active and completed orders are
// passed over.
void AZorvGameState::RefreshOrders()
{
    if (!HasAuthority())
    {
        return;
    }
    TArray<UZorvWorkOrderDef*> Candidates;
    for (const TObjectPtr<UZorvWorkOrderDef>& Order : AllOrders)
    {
        if (Order)
        {
            Candidates.push_back(Order.Get());
        }
    }
    // Free main places go to the lowest SortOrder first; equal values keep their order from
    // AllOrders.
    std::stable_sort(Candidates.begin(), Candidates.end(),
                     [](const UZorvWorkOrderDef* A, const UZorvWorkOrderDef* B) { return A->SortOrder < B->SortOrder; });

    int32 MainCount = 0;
    for (const FZorvWorkOrderState& State : ActiveOrders)
    {
        if (State.Def && IsMainOrder(State.Def.Get()))
        {
            ++MainCount;
        }
    }
    for (UZorvWorkOrderDef* Candidate : Candidates)
    {
        if (std::find(CompletedOrders.begin(), CompletedOrders.end(), Candidate->OrderId) != CompletedOrders.end())
        {
            continue;
        }
        if (std::any_of(ActiveOrders.begin(), ActiveOrders.end(), [Candidate](const FZorvWorkOrderState& S) { return S.Def.Get() == Candidate; }))
        {
            continue;
        }
        if (!std::all_of(Candidate->Prerequisites.begin(), Candidate->Prerequisites.end(), [this](FName Id) { return IsOrderDone(Id); }))
        {
            continue;
        }
        // A gated order takes no place in the list and is not put in CompletedOrders, so
        // GrantUnlock is called for its keys on each refresh that gets this far.
        if (IsFeatureGated(Candidate))
        {
            for (FName Key : Candidate->Unlocks)
            {
                GrantUnlock(Key);
            }
            continue;
        }
        const bool bMain = IsMainOrder(Candidate);
        if (bMain)
        {
            // Only main orders are limited. The loop goes on when the places are full, because
            // side jobs further down can still be offered.
            if (MainCount >= MaxActiveOrders)
            {
                continue;
            }
            ++MainCount;
        }
        FZorvWorkOrderState State;
        State.Def = Candidate;
        State.Target = Candidate->bScaleWithCrew ? ZorvProgression::ScaledOrderTarget(Candidate->Target, CrewScale()) : Candidate->Target;
        // Starting progress counts what was done before the offer, so an order for a depth the
        // crew has already reached can complete within this same refresh.
        switch (Candidate->Type)
        {
        case EZorvWorkOrderType::ReachDepth: State.Progress = DeepestM; break;
        case EZorvWorkOrderType::BuyEquipment:
            State.Progress = (Candidate->TargetTool &&
                              IsUnlocked(FName(Str::Printf("Bought.%s", Candidate->TargetTool->ToolId.ToString().c_str()))))
                                 ? 1.f
                                 : 0.f;
            break;
        case EZorvWorkOrderType::Discover:
            State.Progress = (Candidate->TargetResource && std::find(Discoveries.begin(), Discoveries.end(),
                                                                     Candidate->TargetResource->ResourceId) != Discoveries.end())
                                 ? 1.f
                                 : 0.f;
            break;
        case EZorvWorkOrderType::HaveFlag:
        case EZorvWorkOrderType::HavePlaced:
        case EZorvWorkOrderType::CrewDepth:
        case EZorvWorkOrderType::Stat: State.Progress = GetOrderMeasure(Candidate); break;
        default: break;
        }
        ActiveOrders.push_back(State);
        MulticastEvent(Str::Printf("%s: %s", bMain ? "NEW WORK ORDER" : "NEW SIDE JOB", Candidate->Title.ToString().c_str()));
    }

    // Main orders come first, then side jobs, each group by SortOrder. An entry without a
    // definition sorts as a main order with SortOrder 0.
    std::stable_sort(ActiveOrders.begin(), ActiveOrders.end(), [](const FZorvWorkOrderState& A, const FZorvWorkOrderState& B) {
        const UZorvWorkOrderDef* DA = A.Def.Get();
        const UZorvWorkOrderDef* DB = B.Def.Get();
        const int32 GroupA = IsMainOrder(DA) ? 0 : 1;
        const int32 GroupB = IsMainOrder(DB) ? 0 : 1;
        if (GroupA != GroupB)
        {
            return GroupA < GroupB;
        }
        return (DA ? DA->SortOrder : 0) < (DB ? DB->SortOrder : 0);
    });

    for (int32 I = static_cast<int32>(ActiveOrders.size()) - 1; I >= 0; --I)
    {
        const FZorvWorkOrderState& State = ActiveOrders[I];
        if (!State.bComplete && State.Def && State.Progress >= State.GetEffectiveTarget())
        {
            // That completion refreshes again, so every satisfied order is completed in turn.
            CompleteOrder(I);
            return;
        }
    }
    ForceNetUpdate();
}

void AZorvGameState::NoteBuilt(int32 Pieces, AZorvPlayerState* Player)
{
    if (!HasAuthority())
    {
        return;
    }
    if (Player)
    {
        Player->ShiftBuilt += Pieces;
    }
    PiecesBuilt += Pieces;
    AdvanceOrders(EZorvWorkOrderType::Construct, nullptr, static_cast<float>(Pieces), false);
}

// Litres come in, but the site total and the orders are kept in cubic metres: 250 litres adds
// 0.25. The player's own counters stay in litres.
void AZorvGameState::NoteExcavated(float Litres, AZorvPlayerState* Player)
{
    if (!HasAuthority())
    {
        return;
    }
    TotalExcavatedM3 += Litres * 0.001f;
    if (Player)
    {
        Player->LitresExcavated += Litres;
        Player->ShiftLitres += Litres;
    }
    AdvanceOrders(EZorvWorkOrderType::ExcavateVolume, nullptr, Litres * 0.001f, false);
}

void AZorvGameState::NoteDiscovery(const UZorvResourceDef* Resource, AZorvPlayerState* Player)
{
    // The id list makes a discovery count once for the whole company: a second find of the same
    // resource brings no XP, no message and no credit to the finder.
    if (!HasAuthority() || !Resource ||
        std::find(Discoveries.begin(), Discoveries.end(), Resource->ResourceId) != Discoveries.end())
    {
        return;
    }
    Discoveries.push_back(Resource->ResourceId);
    FString Finder = "crew";
    if (Player)
    {
        Player->Discoveries += 1;
        Player->ForceNetUpdate();
        Finder = Player->GetPlayerName();
    }
    MulticastEvent(Str::Printf("DISCOVERY LOGGED: %s (found by %s)", Resource->DisplayName.ToString().c_str(), Finder.c_str()));
    AddCompanyXP(100);
    ForceNetUpdate();
}

// Progress is set to the measure and not added to it, so it can also fall, for instance when a
// counted placeable is gone.
void AZorvGameState::UpdateMeasuredOrders()
{
    if (!HasAuthority())
    {
        return;
    }
    bool bAnySet = false;
    // A completion changes the list under index I, so the scan starts again from the front. The
    // limit of 32 passes bounds the work of one call.
    for (int32 Pass = 0; Pass < 32; ++Pass)
    {
        bool bCompleted = false;
        for (int32 I = 0; I < static_cast<int32>(ActiveOrders.size()); ++I)
        {
            FZorvWorkOrderState& State = ActiveOrders[I];
            const UZorvWorkOrderDef* Def = State.Def.Get();
            if (!Def || !IsMeasuredType(Def->Type))
            {
                continue;
            }
            const float Measure = GetOrderMeasure(Def);
            if (Measure != State.Progress)
            {
                State.Progress = Measure;
                bAnySet = true;
            }
            if (State.Progress >= State.GetEffectiveTarget())
            {
                CompleteOrder(I);
                bCompleted = true;
                break;
            }
        }
        if (!bCompleted)
        {
            break;
        }
    }
    if (bAnySet)
    {
        ForceNetUpdate();
    }
}

float AZorvGameState::GetOrderMeasure(const UZorvWorkOrderDef* Order) const
{
    if (!Order)
    {
        return 0.f;
    }
    switch (Order->Type)
    {
    case EZorvWorkOrderType::HaveFlag: return (!Order->TargetFlag.IsNone() && IsUnlocked(Order->TargetFlag)) ? 1.f : 0.f;
    case EZorvWorkOrderType::HavePlaced:
    {
        int32 Count = 0;
        for (const AZorvPlaceable* Placeable : TActorRange<AZorvPlaceable>(GetWorld()))
        {
            const UZorvToolDef* Source = Placeable->SourceTool.Get();
            // Tools are matched by pointer. Skipping a null source means that an order without a
            // target tool counts nothing, instead of every placeable that has no source.
            if (!Source || Source != Order->TargetTool.Get())
            {
                continue;
            }
            // Depth is taken here from world Z = 0 at 100 cm to the metre, so a Z of -1500 is 15
            // m. A target depth of 0 or less turns the test off.
            if (Order->TargetDepthM > 0.f && !(Placeable->GetActorLocation().Z * -0.01 >= Order->TargetDepthM))
            {
                continue;
            }
            ++Count;
        }
        return static_cast<float>(Count);
    }
    case EZorvWorkOrderType::CrewDepth:
    {
        bool bAnyPawn = false;
        // The shallowest pawn decides, so the whole crew has to be down: depths of 12, 30 and 5 m
        // measure as 5. Players without a pawn are left out, and with no pawns the result is 0.
        float Smallest = 0.f;
        for (const TObjectPtr<APlayerState>& PlayerState : PlayerArray)
        {
            APawn* Pawn = PlayerState ? PlayerState->GetPawn() : nullptr;
            if (!Pawn)
            {
                continue;
            }
            const float Depth = Pawn->IsA<AZorvCharacter>() ? ZorvDepth::GetActorDepthBelowSurfaceM(Pawn)
                                                           : static_cast<float>(Pawn->GetActorLocation().Z * -0.01);
            Smallest = bAnyPawn ? std::min(Smallest, Depth) : Depth;
            bAnyPawn = true;
        }
        return bAnyPawn ? std::max(Smallest, 0.f) : 0.f;
    }
    case EZorvWorkOrderType::Stat: return GetStat(Order->TargetFlag);
    default: return 0.f;
    }
}

bool AZorvGameState::IsOrderDone(FName OrderId) const
{
    TArray<FName> Visiting;
    return IsOrderDoneRecursive(OrderId, Visiting);
}

// None counts as done, so an empty prerequisite never blocks. An ungated order must be in
// CompletedOrders, while a gated one is done as soon as its prerequisites are: if C needs gated B
// and B needs A, completing A opens C.
bool AZorvGameState::IsOrderDoneRecursive(FName OrderId, TArray<FName>& Visiting) const
{
    if (OrderId.IsNone())
    {
        return true;
    }
    if (std::find(CompletedOrders.begin(), CompletedOrders.end(), OrderId) != CompletedOrders.end())
    {
        return true;
    }
    const UZorvWorkOrderDef* Def = nullptr;
    for (const UZorvWorkOrderDef* Order : GetAllOrders())
    {
        if (Order && Order->OrderId == OrderId)
        {
            Def = Order;
            break;
        }
    }
    // This also catches an id that no order has, since a null definition is not gated. Past this
    // point Def is set.
    if (!IsFeatureGated(Def))
    {
        return false;
    }
    // A gated order that names itself, or a longer cycle that bad content could form, is not
    // done: the walk never revisits an order already on its path.
    if (std::find(Visiting.begin(), Visiting.end(), OrderId) != Visiting.end())
    {
        return false;
    }
    Visiting.push_back(OrderId);
    bool bDone = true;
    for (FName Prerequisite : Def->Prerequisites)
    {
        if (!IsOrderDoneRecursive(Prerequisite, Visiting))
        {
            bDone = false;
            break;
        }
    }
    // Visiting holds the current path and not every order seen, so two prerequisites can share an
    // ancestor without being taken for a cycle. The loop above breaks instead of returning so that
    // this line is reached.
    Visiting.pop_back();
    return bDone;
}

bool AZorvGameState::IsOrderSkipped(const UZorvWorkOrderDef* Order) const
{
    if (!IsFeatureGated(Order))
    {
        return false;
    }
    // An order that names itself as a prerequisite is refused here, the same answer the recursive
    // walk gives for a cycle.
    return std::all_of(Order->Prerequisites.begin(), Order->Prerequisites.end(),
                       [this, Order](FName Id) { return Id != Order->OrderId && IsOrderDone(Id); });
}

float AZorvGameState::CrewScale() const
{
    return ZorvProgression::CrewScale(GetNumPlayers());
}
