// AZorvGameState: money, experience and the site's flags.

#include "Zorvane/Core/ZorvGameState.h"

#include "Engine/Core/StringUtil.h"
#include "Zorvane/Core/ZorvProgression.h"
#include "Zorvane/Data/ZorvStoryBeatDef.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>

// --- Money, experience, flags ---

void AZorvGameState::AddMoney(int64 Cents, const FString& Reason)
{
    // Negative amounts are accepted and can take the balance below zero. TrySpend is the call that
    // checks for cover first.
    if (!HasAuthority() || Cents == 0)
    {
        return;
    }
    BalanceCents += Cents;
    // Only income counts as earnings. A deduction lowers the balance but leaves the lifetime and
    // shift totals as they were.
    if (Cents > 0)
    {
        LifetimeEarningsCents += Cents;
        ShiftEarningsCents += Cents;
    }
    UE_LOG(LogZorvane, Verbose, "Company money %+lld cents (%s): balance %lld.", static_cast<long long>(Cents), Reason.c_str(),
           static_cast<long long>(BalanceCents));
    ForceNetUpdate();
}

bool AZorvGameState::TrySpend(int64 Cents, const FString& Reason)
{
    // Spending the whole balance is allowed, and so is an amount of zero. A refusal changes
    // nothing, so the caller must check the result before handing over goods.
    if (!HasAuthority() || Cents < 0 || Cents > BalanceCents)
    {
        return false;
    }
    BalanceCents -= Cents;
    UE_LOG(LogZorvane, Verbose, "Company spent %lld cents (%s): balance %lld.", static_cast<long long>(Cents), Reason.c_str(),
           static_cast<long long>(BalanceCents));
    ForceNetUpdate();
    return true;
}

void AZorvGameState::Refund(int64 Cents, const FString& Reason)
{
    if (!HasAuthority() || Cents <= 0)
    {
        return;
    }
    // Unlike AddMoney, this leaves the earnings totals alone. Otherwise buying and returning an
    // item would raise the EarnedDollars stat.
    BalanceCents += Cents;
    UE_LOG(LogZorvane, Log, "Company refunded %lld cents (%s): balance %lld.", static_cast<long long>(Cents), Reason.c_str(),
           static_cast<long long>(BalanceCents));
    ForceNetUpdate();
}

void AZorvGameState::AddCompanyXP(int32 XP)
{
    if (!HasAuthority() || XP <= 0)
    {
        return;
    }
    // Experience never decreases, so a sum past the 32-bit range saturates instead of wrapping.
    CompanyXP = static_cast<int32>(std::min<int64>(int64(CompanyXP) + XP, std::numeric_limits<int32>::max()));
    // The threshold is computed wide: in 32 bits it would wrap past level 2930 and never stop.
    while (CompanyXP >= ZorvProgression::XPToLeaveLevel(CompanyLevel))
    {
        // One large grant can pass several levels, and each gets its own message and "Level.N"
        // flag. The level is raised first, so both name the level just reached. CompanyXP is a
        // running total and is not reduced.
        CompanyLevel += 1;
        MulticastEvent(Str::Printf("COMPANY LEVEL %d - new equipment cleared for purchase.", CompanyLevel));
        GrantUnlock(FName(Str::Printf("Level.%d", CompanyLevel)));
    }
    ForceNetUpdate();
}

void AZorvGameState::GrantUnlock(FName Key)
{
    // Refusing duplicates keeps one entry per flag, which UpgradeModifier relies on when it
    // compares the size of Unlocks.
    if (!HasAuthority() || Key.IsNone() || IsUnlocked(Key))
    {
        return;
    }
    Unlocks.push_back(Key);
    ForceNetUpdate();
}

bool AZorvGameState::IsUnlocked(FName Key) const
{
    // None means "no requirement" and counts as set. Callers that need a real flag must test
    // IsNone first, as the Flag case in IsBeatConditionMet does.
    if (Key.IsNone())
    {
        return true;
    }
    return std::find(Unlocks.begin(), Unlocks.end(), Key) != Unlocks.end();
}

float AZorvGameState::GetStat(FName Stat) const
{
    // Stats are matched by name without regard to case, and an unknown name yields 0. Money is
    // returned in dollars, so thresholds must be written in dollars too.
    const FString& Name = Stat.ToString();
    auto Is = [&Name](const char* Candidate) { return Str::EqualsIgnoreCase(Name, Candidate); };
    if (Is("ExcavatedM3")) return TotalExcavatedM3;
    if (Is("DepthM")) return DeepestM;
    if (Is("EarnedDollars")) return static_cast<float>(LifetimeEarningsCents) * 0.01f;
    if (Is("Discoveries")) return static_cast<float>(Discoveries.size());
    if (Is("OrdersDone")) return static_cast<float>(CompletedOrders.size());
    if (Is("CompanyLevel")) return static_cast<float>(CompanyLevel);
    if (Is("Blackouts")) return static_cast<float>(Blackouts);
    if (Is("Rockfalls")) return static_cast<float>(Rockfalls);
    if (Is("Built")) return static_cast<float>(PiecesBuilt);
    if (Is("Incidents")) return static_cast<float>(Incidents);
    // Incidents since the shift began: a total of 7 with 5 at the start gives 2.
    if (Is("ShiftIncidents")) return static_cast<float>(Incidents - ShiftStartIncidents);
    if (Is("BalanceDollars")) return static_cast<float>(BalanceCents) * 0.01f;
    if (Is("Act")) return static_cast<float>(CurrentAct);
    if (Is("SinkingRounds"))
    {
        // This stat has no counter of its own; it is the number of unlock flags that share the
        // prefix.
        return static_cast<float>(std::count_if(Unlocks.begin(), Unlocks.end(), [](FName Key) {
            return Str::StartsWith(Key.ToString(), "Fired.SinkingRound", ESearchCase::IgnoreCase);
        }));
    }
    return 0.f;
}

bool AZorvGameState::IsBeatConditionMet(const UZorvStoryBeatDef* Beat) const
{
    if (!Beat)
    {
        return false;
    }
    switch (Beat->Trigger)
    {
    // Compared exactly, without the 1 cm allowance that IsToolUnlocked gives.
    case EZorvBeatTrigger::Depth: return DeepestM >= Beat->DepthM;
    case EZorvBeatTrigger::OrderComplete:
        return std::find(CompletedOrders.begin(), CompletedOrders.end(), Beat->TriggerId) != CompletedOrders.end();
    case EZorvBeatTrigger::Flag: return !Beat->TriggerId.IsNone() && IsUnlocked(Beat->TriggerId);
    case EZorvBeatTrigger::Stat: return GetStat(Beat->TriggerId) >= Beat->Threshold;
    case EZorvBeatTrigger::Always: return true;
    default: return false;
    }
}

