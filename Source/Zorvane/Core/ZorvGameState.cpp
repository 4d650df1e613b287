#include "Zorvane/Core/ZorvGameState.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/Math/Math.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Physics/CapsuleComponent.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Net/NetFunction.h"
#include "Engine/Object/Class.h"
#include "Engine/World/Controller.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/Pawn.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/PlayerState.h"
#include "Engine/World/World.h"
#include "ZorvTerrain/Public/ZorvOp.h"
#include "ZorvTerrain/Public/ZorvOpResult.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "Zorvane/Core/ZorvDepth.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Core/ZorvProgression.h"
#include "Zorvane/Core/ZorvaneModule.h"
#include "Zorvane/Data/ZorvAchievementDef.h"
#include "Zorvane/Data/ZorvActDef.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvStoryBeatDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Data/ZorvWorkOrderDef.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/World/ZorvDayNight.h"
#include "Zorvane/World/ZorvDepthSurvey.h"
#include "Zorvane/World/ZorvPlaceable.h"
#include "Zorvane/World/ZorvTerminal.h"

#include <algorithm>
#include <cmath>
#include <random>

ZCLASS_IMPL(AZorvGameState)
ZNET_FUNCTION(AZorvGameState, MulticastShiftSummary, Multicast, Reliable,
              (int32 EndedDay, const TArray<FZorvShiftSummaryLine>& Lines, int64 ShiftEarnings, const FZorvShiftReport& Report), EndedDay,
              Lines, ShiftEarnings, Report)
ZNET_FUNCTION(AZorvGameState, MulticastEvent, Multicast, Reliable, (const FString& Message), Message)
ZNET_FUNCTION(AZorvGameState, MulticastSiteCall, Multicast, Unreliable, (EZorvSfx Sfx, float Volume), Sfx, Volume)
ZNET_FUNCTION(AZorvGameState, MulticastRadioLine, Multicast, Reliable,
              (EZorvRadioSpeaker Kind, FName BeatId, const FString& Speaker, const FString& Message, bool bUnknown), Kind, BeatId, Speaker,
              Message, bUnknown)
ZNET_FUNCTION(AZorvGameState, MulticastRadio, Multicast, Reliable, (const FString& Speaker, const FString& Message, bool bUnknown), Speaker,
              Message, bUnknown)
ZNET_FUNCTION(AZorvGameState, MulticastIncident, Multicast, Reliable, (int32 Number, const FString& Report), Number, Report)
ZNET_FUNCTION(AZorvGameState, MulticastCatalogNews, Multicast, Reliable, (const TArray<FName>& ToolIds, const FString& DurudaLine), ToolIds,
              DurudaLine)

namespace
{
constexpr int32 MaxRecentMessages = 12;
constexpr int32 MaxRadioLog = 40;

const char* const LastCallLines[5] = {
    "Last call, Site 7. Thirty minutes to the whistle. Anything not in the hopper by then is a hobby.",
    "Half an hour left. Harold says \"finish strong\". Harold is at home.",
    "Last call. Loads to the hopper, please. The hopper misses you.",
    "Thirty minutes. If you're at the bottom of the shaft, start climbing now. I am not coming to get you.",
    "Last call for dirt. Last call for dirt. That's it, that's the announcement.",
};

const char* const TargetMetLines[3] = {
    "That's the target. Met. The bonus comes with the whistle. Anything more is showing off, and I'm logging the showing off.",
    "Shift target met. I've put a gold star on the board. It's a sticker. Davozezu bought a lot of stickers in 1995.",
    "Target's in the hopper. Head office says 'adequate'. From head office that's a parade. Logged.",
};

const char* const CatalogNewsLines[8] = {
    "New in the catalog. Head office cleared it for purchase. Head office has never lifted one. Logged.",
    "Something new on the order form. It's shinier than the last one. That's most of the difference. Logged.",
    "The catalog has a new page. The prices are 'competitive'. I asked with whom. Logged.",
    "New kit, cleared for purchase. I looked for a safety sheet. There's a picture of a thumbs-up. Logged.",
    "Head office says this one changes everything. They said that about the bucket. Logged.",
    "It's in the catalog now. I'd buy it. I don't dig. Logged.",
    "New stock. The order form has a box for 'reason'. I've written 'deeper'. Logged.",
    "Cleared for purchase. Delivery is to the pad. Kevin is not a delivery method. Logged.",
};

bool IsUpgradeCard(const UZorvToolDef* Tool)
{
    return Tool && !Tool->UpgradeId.IsNone();
}

bool IsMainOrder(const UZorvWorkOrderDef* Order)
{
    return !Order || !Order->bSideQuest;
}

bool IsFeatureGated(const UZorvWorkOrderDef* Order)
{
    return Order && !Order->RequiresFeature.empty();
}

bool IsMeasuredType(EZorvWorkOrderType Type)
{
    return Type == EZorvWorkOrderType::HaveFlag || Type == EZorvWorkOrderType::HavePlaced || Type == EZorvWorkOrderType::CrewDepth ||
           Type == EZorvWorkOrderType::Stat;
}

FString ToolName(const UZorvToolDef* Tool, FName FallbackId)
{
    return Tool ? Tool->DisplayName.ToString() : FallbackId.ToString();
}

// Whether this machine has a local player with a pawn, and where that pawn stands.
bool FindLocalPawnLocation(const UWorld* World, FVector& OutLocation)
{
    if (!World)
    {
        return false;
    }
    APlayerController* Controller = World->GetFirstPlayerController();
    if (!Controller || !Controller->IsLocalController())
    {
        return false;
    }
    APawn* Pawn = Controller->GetPawn();
    if (!Pawn)
    {
        return false;
    }
    OutLocation = Pawn->GetActorLocation();
    return true;
}
} // namespace

AZorvGameState::AZorvGameState()
{
    PrimaryActorTick.bCanEverTick = true;
    NetUpdateFrequency = 4.f;
    SetReplicates(true);
    bAlwaysRelevant = true;
}

void AZorvGameState::DeclareProperties(TPropertyBuilder<AZorvGameState>& P)
{
    // Replicated members in the order clients apply them.
    ZPROP(P, BalanceCents).Replicated();
    ZPROP(P, LifetimeEarningsCents).Replicated();
    ZPROP(P, CompanyXP).Replicated();
    ZPROP(P, CompanyLevel).Replicated();
    ZPROP(P, FootageRecordM).Replicated();
    ZPROP(P, Unlocks).Replicated();
    ZPROP(P, ActiveOrders).Replicated();
    ZPROP(P, CompletedOrders).Replicated();
    ZPROP(P, DeepestM).Replicated();
    ZPROP(P, TotalExcavatedM3).Replicated();
    ZPROP(P, Day).Replicated();
    ZPROP(P, ShiftSecondsRemaining).Replicated();
    ZPROP(P, bShiftGateShut).Replicated();
    ZPROP(P, Discoveries).Replicated();
    ZPROP(P, Blackouts).Replicated();
    ZPROP(P, bRelaxed).Replicated();
    ZPROP(P, Rockfalls).Replicated();
    ZPROP(P, PiecesBuilt).Replicated();
    ZPROP(P, SlapstickMode).Replicated();
    ZPROP(P, Incidents).Replicated();
    ZPROP(P, CurrentAct).RepNotify(&AZorvGameState::OnRep_CurrentAct);
    ZPROP(P, CatalogNew).Replicated();
    ZPROP(P, SiteZeroZ).Replicated();
    ZPROP(P, bSiteZeroSet).Replicated();
    ZPROP(P, ShiftDeepestM).Replicated();
    ZPROP(P, DayStartDeepestM).Replicated();
    ZPROP(P, ShiftTargetLitres).Replicated();
    ZPROP(P, ShiftHopperLitres).Replicated();
    ZPROP(P, ShiftTargetStreak).Replicated();
    ZPROP(P, LastTargetResult).Replicated();
    ZPROP(P, SiteName).Replicated();
    ZPROP(P, HostName).Replicated();
    ZPROP(P, bShiftReportOpen).Replicated();
    ZPROP(P, SiteGen).Replicated();
    // Editable defaults and the transient order list.
    ZPROP(P, ShiftLengthSeconds).Edit();
    ZPROP(P, MaxActiveOrders).Edit();
    ZPROP(P, AllOrders).Transient();
}

void AZorvGameState::BeginPlay()
{
    Super::BeginPlay();
    UWorld* World = GetWorld();
    if (World && GetNetMode() != NM_DedicatedServer)
    {
        // The lighting is a local effect of every machine with a view: never saved, never kept.
        if (AZorvDayNight* DayNight = World->SpawnActor<AZorvDayNight>())
        {
            DayNight->SetFlags(RF_Transient);
        }
    }
    if (HasAuthority())
    {
        LineRandom.Initialize(static_cast<int32>(std::random_device{}() & 0x7fffffff));
        ShiftSecondsRemaining = ShiftLengthSeconds;
        ShiftStartBalanceCents = BalanceCents;
        bLastCallFired = false;
    }
}

void AZorvGameState::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (!HasAuthority())
    {
        return;
    }
    TrackCrewDepths();
    AchievementCheckTimer -= DeltaSeconds;
    if (AchievementCheckTimer <= 0.f)
    {
        AchievementCheckTimer = 2.f;
        CheckAchievements();
    }
    if (!bShiftStartUnlockedTaken)
    {
        TakeUnlockedToolsSnapshot();
    }
    if (!bShiftReportOpen && !bShiftGateShut)
    {
        ShiftSecondsRemaining -= DeltaSeconds;
        SampleShiftCurves();
    }
    if (!bLastCallFired && ShiftSecondsRemaining > 0.f && ShiftSecondsRemaining <= ShiftLengthSeconds * 0.041666668f)
    {
        bLastCallFired = true;
        MulticastRadio("Duruda", LastCallLines[LineRandom.RandRange(0, 4)], false);
        PostEvent("LAST CALL: 30 minutes to the whistle. Get your loads to the hopper.");
        MulticastSiteCall(EZorvSfx::LastCallSiren, 0.45f);
        RemindShiftTarget();
    }
    if (ShiftSecondsRemaining <= 0.f && !bShiftReportOpen)
    {
        EndShift();
    }
    StoryCheckTimer -= DeltaSeconds;
    if (StoryCheckTimer <= 0.f)
    {
        StoryCheckTimer = 1.f;
        TickStory();
        CheckCatalogNews();
    }
    TickRadio(DeltaSeconds);
}

void AZorvGameState::OnRep_CurrentAct()
{
    const UWorld* World = GetWorld();
    ActChangedAt = World ? World->GetTimeSeconds() : 0.0;
}

UZorvContentRegistry* AZorvGameState::GetRegistry() const
{
    if (UZorvContentRegistry* Override = ContentRegistry.Get())
    {
        return Override;
    }
    return UZorvContentRegistry::Get(this);
}

int32 AZorvGameState::GetNumPlayers() const
{
    return static_cast<int32>(PlayerArray.size());
}

// --- Money, experience, flags ---

void AZorvGameState::AddMoney(int64 Cents, const FString& Reason)
{
    if (!HasAuthority() || Cents == 0)
    {
        return;
    }
    BalanceCents += Cents;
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
        CompanyLevel += 1;
        MulticastEvent(Str::Printf("COMPANY LEVEL %d - new equipment cleared for purchase.", CompanyLevel));
        GrantUnlock(FName(Str::Printf("Level.%d", CompanyLevel)));
    }
    ForceNetUpdate();
}

void AZorvGameState::GrantUnlock(FName Key)
{
    if (!HasAuthority() || Key.IsNone() || IsUnlocked(Key))
    {
        return;
    }
    Unlocks.push_back(Key);
    ForceNetUpdate();
}

bool AZorvGameState::IsUnlocked(FName Key) const
{
    if (Key.IsNone())
    {
        return true;
    }
    return std::find(Unlocks.begin(), Unlocks.end(), Key) != Unlocks.end();
}

float AZorvGameState::GetStat(FName Stat) const
{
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
    if (Is("ShiftIncidents")) return static_cast<float>(Incidents - ShiftStartIncidents);
    if (Is("BalanceDollars")) return static_cast<float>(BalanceCents) * 0.01f;
    if (Is("Act")) return static_cast<float>(CurrentAct);
    if (Is("SinkingRounds"))
    {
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
    case EZorvBeatTrigger::Depth: return DeepestM >= Beat->DepthM;
    case EZorvBeatTrigger::OrderComplete:
        return std::find(CompletedOrders.begin(), CompletedOrders.end(), Beat->TriggerId) != CompletedOrders.end();
    case EZorvBeatTrigger::Flag: return !Beat->TriggerId.IsNone() && IsUnlocked(Beat->TriggerId);
    case EZorvBeatTrigger::Stat: return GetStat(Beat->TriggerId) >= Beat->Threshold;
    case EZorvBeatTrigger::Always: return true;
    default: return false;
    }
}

float AZorvGameState::GetSiteZeroZ() const
{
    return bSiteZeroSet ? SiteZeroZ : 0.f;
}

// --- Catalog and upgrades ---

bool AZorvGameState::IsToolUnlocked(const UZorvToolDef* Tool) const
{
    if (!Tool)
    {
        return false;
    }
    if (IsUnlocked(FName(Str::Printf("Tool.%s", Tool->ToolId.ToString().c_str()))))
    {
        return true;
    }
    if (!Tool->RequiredUnlock.IsNone() && !IsUnlocked(Tool->RequiredUnlock))
    {
        return false;
    }
    if (!Tool->UnlockQuest.IsNone() && !IsOrderDone(Tool->UnlockQuest))
    {
        return false;
    }
    if (Tool->UnlockDepthM > 0.f && !(DeepestM + 0.01f >= Tool->UnlockDepthM))
    {
        return false;
    }
    if (!Tool->UnlockAfterTool.IsNone() && !IsBought(Tool->UnlockAfterTool))
    {
        return false;
    }
    return true;
}

bool AZorvGameState::IsBought(FName ToolId) const
{
    if (ToolId.IsNone())
    {
        return true;
    }
    if (const UZorvContentRegistry* Registry = GetRegistry())
    {
        if (const UZorvToolDef* Tool = Registry->FindTool(ToolId); IsUpgradeCard(Tool))
        {
            return IsUnlocked(Tool->UpgradeId);
        }
    }
    return IsUnlocked(FName(Str::Printf("Bought.%s", ToolId.ToString().c_str())));
}

bool AZorvGameState::IsCatalogVisible(const UZorvToolDef* Tool) const
{
    if (!Tool || !Tool->bInCatalog)
    {
        return false;
    }
    if (IsUpgradeCard(Tool) || Tool->Family.IsNone() || IsToolUnlocked(Tool))
    {
        return true;
    }
    const UZorvContentRegistry* Registry = GetRegistry();
    if (!Registry)
    {
        return true;
    }
    // A locked family member hides behind a lower-ranked locked step of the same family.
    for (const UZorvToolDef* Other : Registry->Tools)
    {
        if (Other && Other != Tool && Other->bInCatalog && !IsUpgradeCard(Other) && Other->Family == Tool->Family &&
            Other->FamilyRank < Tool->FamilyRank && !IsToolUnlocked(Other))
        {
            return false;
        }
    }
    return true;
}

FString AZorvGameState::GetUnlockRequirementsText(const UZorvToolDef* Tool) const
{
    if (!Tool)
    {
        return FString();
    }
    const UZorvContentRegistry* Registry = GetRegistry();
    TArray<FString> Parts;
    if (!Tool->UnlockQuest.IsNone() && !IsOrderDone(Tool->UnlockQuest))
    {
        Parts.push_back(GetOrderRequirementText(Tool->UnlockQuest));
    }
    if (Tool->UnlockDepthM > 0.f && DeepestM + 0.01f < Tool->UnlockDepthM)
    {
        Parts.push_back(Str::Printf("reach %.0f m", Tool->UnlockDepthM));
    }
    if (!Tool->UnlockAfterTool.IsNone() && !IsBought(Tool->UnlockAfterTool))
    {
        const UZorvToolDef* Previous = Registry ? Registry->FindTool(Tool->UnlockAfterTool) : nullptr;
        if (IsUpgradeCard(Previous))
        {
            Parts.push_back(Str::Printf("install %s", Previous->DisplayName.ToString().c_str()));
        }
        else
        {
            const FString Name = ToolName(Previous, Tool->UnlockAfterTool);
            Parts.push_back(Str::Printf("own %s", Str::Printf("%s %s", ZorvProgression::ArticleFor(Name), Name.c_str()).c_str()));
        }
    }
    if (!Tool->RequiredUnlock.IsNone() && !IsUnlocked(Tool->RequiredUnlock))
    {
        const FString& Key = Tool->RequiredUnlock.ToString();
        if (Str::StartsWith(Key, "Level.", ESearchCase::IgnoreCase))
        {
            Parts.push_back(Str::Printf("company level %s", Key.substr(6).c_str()));
        }
        else if (!Str::StartsWith(Key, "Tool.", ESearchCase::IgnoreCase))
        {
            Parts.push_back(Key);
        }
    }
    FString Text = Str::Join(Parts, " + ");

    // One work order that grants the tool outright is offered as an alternative.
    const FName ToolKey(Str::Printf("Tool.%s", Tool->ToolId.ToString().c_str()));
    for (const UZorvWorkOrderDef* Order : GetAllOrders())
    {
        if (!Order || Order->OrderId == Tool->UnlockQuest)
        {
            continue;
        }
        if (std::find(Order->Unlocks.begin(), Order->Unlocks.end(), ToolKey) == Order->Unlocks.end())
        {
            continue;
        }
        const FString OrderText = GetOrderRequirementText(Order->OrderId);
        Text = Text.empty() ? OrderText : Str::Printf("%s, or %s", Text.c_str(), OrderText.c_str());
        break;
    }
    return Text;
}

TArray<UZorvWorkOrderDef*> AZorvGameState::GetAllOrders() const
{
    TArray<UZorvWorkOrderDef*> Orders;
    if (!AllOrders.empty())
    {
        for (const TObjectPtr<UZorvWorkOrderDef>& Order : AllOrders)
        {
            Orders.push_back(Order.Get());
        }
        return Orders;
    }
    if (const UZorvContentRegistry* Registry = GetRegistry())
    {
        for (const TObjectPtr<UZorvWorkOrderDef>& Order : Registry->WorkOrders)
        {
            Orders.push_back(Order.Get());
        }
    }
    return Orders;
}

FString AZorvGameState::GetOrderRequirementText(FName OrderId) const
{
    for (const UZorvWorkOrderDef* Order : GetAllOrders())
    {
        if (Order && Order->OrderId == OrderId)
        {
            return Str::Printf("work order \u201C%s\u201D (%s)", Order->Title.ToString().c_str(), OrderId.ToString().c_str());
        }
    }
    return OrderId.ToString();
}

void AZorvGameState::RebuildUpgradeCache() const
{
    UpgradeCacheUnlockCount = static_cast<int32>(Unlocks.size());
    UpgradeCache.clear();
    const UZorvContentRegistry* Registry = GetRegistry();
    if (!Registry)
    {
        return;
    }
    for (const UZorvToolDef* Card : Registry->Tools)
    {
        if (!IsUpgradeCard(Card) || Card->Family.IsNone() || Card->UpgradeEffects.empty() || !IsUnlocked(Card->UpgradeId))
        {
            continue;
        }
        TMap<FName, float>& Family = UpgradeCache[Card->Family];
        for (const auto& [Key, Value] : Card->UpgradeEffects)
        {
            auto [It, bAdded] = Family.try_emplace(Key, 1.f);
            It->second *= Value;
        }
    }
}

float AZorvGameState::UpgradeModifier(FName Family, FName EffectKey) const
{
    if (Family.IsNone())
    {
        return 1.f;
    }
    if (static_cast<int32>(Unlocks.size()) != UpgradeCacheUnlockCount)
    {
        RebuildUpgradeCache();
    }
    const auto FamilyIt = UpgradeCache.find(Family);
    if (FamilyIt == UpgradeCache.end())
    {
        return 1.f;
    }
    const auto KeyIt = FamilyIt->second.find(EffectKey);
    return KeyIt == FamilyIt->second.end() ? 1.f : KeyIt->second;
}

FZorvToolStats AZorvGameState::GetUpgradedToolStats(const UZorvToolDef* Tool) const
{
    FZorvToolStats Stats = FZorvToolStats::FromDef(Tool);
    if (!Tool || Tool->Family.IsNone() || IsUpgradeCard(Tool))
    {
        return Stats;
    }
    const FName Family = Tool->Family;
    const float Bite = UpgradeModifier(Family, "Bite");
    Stats.BiteWidthCm *= Bite;
    Stats.BrushRadiusCm *= Bite;
    Stats.BiteDepthCm *= Bite;
    Stats.Power *= UpgradeModifier(Family, "Power");
    Stats.UseInterval = std::max(Stats.UseInterval / std::max(UpgradeModifier(Family, "Speed"), 0.1f), 0.1f);
    Stats.EnergyPerUseWh *= UpgradeModifier(Family, "Energy");
    Stats.BatteryCapacityWh *= UpgradeModifier(Family, "Battery");
    Stats.RangeCm *= UpgradeModifier(Family, "Range");
    return Stats;
}

const UZorvToolDef* AZorvGameState::GetUpgradedToolDef(const UZorvToolDef* Tool)
{
    if (!Tool || Tool->Family.IsNone() || IsUpgradeCard(Tool))
    {
        return Tool;
    }
    const FZorvToolStats Upgraded = GetUpgradedToolStats(Tool);
    if (Upgraded == FZorvToolStats::FromDef(Tool))
    {
        return Tool;
    }
    TObjectPtr<UZorvToolDef>& Copy = EffectiveTools[Tool];
    if (!Copy)
    {
        // A transient duplicate: every reflected field copied once, owned by this game state.
        UZorvToolDef* NewCopy = NewObject<UZorvToolDef>(this, Tool->GetClass(), FName(), RF_Transient);
        for (const FProperty* Property : Tool->GetClass()->GetProperties())
        {
            Property->GetType()->Copy(Property->ContainerPtrToValuePtr(static_cast<UObject*>(NewCopy)),
                                      Property->ContainerPtrToValuePtr(static_cast<const UObject*>(Tool)));
        }
        Copy = NewCopy;
    }
    Upgraded.ApplyTo(*Copy.Get());
    return Copy.Get();
}

void AZorvGameState::NotePurchase(const UZorvToolDef* Tool)
{
    if (!HasAuthority() || !Tool)
    {
        return;
    }
    GrantUnlock(FName(Str::Printf("Bought.%s", Tool->ToolId.ToString().c_str())));
    const auto It = std::remove(CatalogNew.begin(), CatalogNew.end(), Tool->ToolId);
    if (It != CatalogNew.end())
    {
        CatalogNew.erase(It, CatalogNew.end());
        ForceNetUpdate();
    }
    AdvanceOrders(EZorvWorkOrderType::BuyEquipment, Tool, 1.f, false);
}

void AZorvGameState::CheckCatalogNews()
{
    const UZorvContentRegistry* Registry = GetRegistry();
    if (!HasAuthority() || !Registry || Registry->Tools.empty())
    {
        return;
    }
    TArray<FName> NewIds;
    for (const UZorvToolDef* Tool : Registry->Tools)
    {
        if (!Tool || !Tool->bInCatalog || KnownCatalogTools.contains(Tool->ToolId) || !IsToolUnlocked(Tool))
        {
            continue;
        }
        KnownCatalogTools.insert(Tool->ToolId);
        if (bCatalogNewsPrimed)
        {
            NewIds.push_back(Tool->ToolId);
        }
    }
    bCatalogNewsPrimed = true;
    if (NewIds.empty())
    {
        return;
    }
    for (FName Id : NewIds)
    {
        if (std::find(CatalogNew.begin(), CatalogNew.end(), Id) == CatalogNew.end())
        {
            CatalogNew.push_back(Id);
        }
    }
    const FString Line = CatalogNewsLines[CatalogNewsLineIndex % 8];
    ++CatalogNewsLineIndex;
    MulticastCatalogNews(NewIds, Line);
    ForceNetUpdate();
}

void AZorvGameState::TakeUnlockedToolsSnapshot()
{
    ShiftStartUnlockedTools.clear();
    const UZorvContentRegistry* Registry = GetRegistry();
    if (!Registry)
    {
        return;
    }
    for (const UZorvToolDef* Tool : Registry->Tools)
    {
        if (Tool && Tool->bInCatalog && IsToolUnlocked(Tool))
        {
            ShiftStartUnlockedTools.push_back(Tool->ToolId);
        }
    }
    bShiftStartUnlockedTaken = true;
}

void AZorvGameState::MulticastCatalogNews_Implementation(const TArray<FName>& ToolIds, const FString& DurudaLine)
{
    const UZorvContentRegistry* Registry = GetRegistry();
    CatalogNewsNames.clear();
    for (FName Id : ToolIds)
    {
        CatalogNewsNames.push_back(ToolName(Registry ? Registry->FindTool(Id) : nullptr, Id));
    }
    UWorld* World = GetWorld();
    CatalogNewsLine = DurudaLine;
    CatalogNewsTime = World ? World->GetTimeSeconds() : 0.0;
    const FString Message = Str::Printf("NEW IN THE CATALOG: %s", Str::Join(CatalogNewsNames, ", ").c_str());
    RecentMessages.push_back({CatalogNewsTime, Message});
    while (static_cast<int32>(RecentMessages.size()) > MaxRecentMessages)
    {
        RecentMessages.erase(RecentMessages.begin());
    }
    UE_LOG(LogZorvane, Log, "[Catalog] %s | Duruda: %s", Message.c_str(), DurudaLine.c_str());
    FVector At;
    if (FindLocalPawnLocation(World, At))
    {
        if (UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this))
        {
            FX->PlaySfx(EZorvSfx::RadioBeep, At, 0.8f);
        }
    }
}

// --- Market, deliveries, footage ---

float AZorvGameState::MarketMultiplierOnDay(const UZorvResourceDef* Resource, int32 OnDay) const
{
    if (!Resource || Resource->Category == EZorvResourceCategory::Discovery)
    {
        return 1.f;
    }
    const bool bWide = Resource->Category == EZorvResourceCategory::Rare || Resource->Category == EZorvResourceCategory::Processed;
    return ZorvProgression::MarketCurve(Resource->ResourceId.ToString(), bWide, OnDay);
}

float AZorvGameState::MarketMultiplier(const UZorvResourceDef* Resource) const
{
    return MarketMultiplierOnDay(Resource, Day);
}

FString AZorvGameState::MarketReport(int32 Count) const
{
    const UZorvContentRegistry* Registry = GetRegistry();
    if (!Registry)
    {
        return FString();
    }
    struct FEntry
    {
        float Key;
        FString Text;
    };
    TArray<FEntry> Entries;
    for (const UZorvResourceDef* Resource : Registry->Resources)
    {
        if (!Resource || Resource->Category == EZorvResourceCategory::Discovery)
        {
            continue;
        }
        const float Multiplier = MarketMultiplier(Resource);
        const float Key = Multiplier - 1.f;
        const int32 Percent = ZorvProgression::MarketPercent(Multiplier);
        Entries.push_back({Key, Str::Printf("%s %+d%%", Resource->DisplayName.ToString().c_str(), Percent)});
    }
    std::stable_sort(Entries.begin(), Entries.end(), [](const FEntry& A, const FEntry& B) { return std::abs(A.Key) > std::abs(B.Key); });
    TArray<FString> Texts;
    for (int32 I = 0; I < std::min<int32>(Count, static_cast<int32>(Entries.size())); ++I)
    {
        Texts.push_back(Entries[I].Text);
    }
    return Str::Join(Texts, ", ");
}

float AZorvGameState::SmallCrewMultiplier() const
{
    return ZorvProgression::SmallCrewMultiplier(CurrentAct, GetNumPlayers());
}

FString AZorvGameState::ExpandMessageTokens(const FString& Text) const
{
    FString Out = Str::Replace(Text, "{day}", Str::Printf("%d", Day));
    if (Str::Contains(Out, "{market}"))
    {
        Out = Str::Replace(Out, "{market}", MarketReport(3));
    }
    Out = Str::Replace(Out, "{employee}", LastEmployeeOfShift.empty() ? FString("the Delivery Hopper") : LastEmployeeOfShift);
    Out = Str::Replace(Out, "{incidents}", Str::Printf("%d", Incidents));
    return Str::Replace(Out, "{depth}", Str::Printf("%.0f", DeepestM));
}

void AZorvGameState::NoteDelivery(const UZorvResourceDef* Resource, float Litres, int64 ValueCents, AZorvPlayerState* Seller)
{
    if (!HasAuthority())
    {
        return;
    }
    if (Seller)
    {
        Seller->ValueDeliveredCents += ValueCents;
        Seller->ShiftValueCents += ValueCents;
        Seller->ForceNetUpdate();
    }
    if (Litres > 0.f)
    {
        GrantUnlock("First.Delivery");
    }
    AdvanceOrders(EZorvWorkOrderType::DeliverResource, Resource, Litres, false);
    AdvanceOrders(EZorvWorkOrderType::DeliverValue, Resource, static_cast<float>(ValueCents) * 0.01f, false);
    if (Resource && Resource->Category == EZorvResourceCategory::Discovery)
    {
        AdvanceOrders(EZorvWorkOrderType::Discover, Resource, Litres, false);
    }
    DeliveryXpCarry += static_cast<double>(ValueCents) * 0.002;
    const double Whole = std::floor(DeliveryXpCarry);
    if (Whole > 0.0)
    {
        DeliveryXpCarry -= Whole;
        AddCompanyXP(static_cast<int32>(std::min(Whole, 2.0e9)));
    }
}

void AZorvGameState::PayFootage(int32 Metres, AZorvPlayerState* Player)
{
    if (!HasAuthority() || FootageRecordM >= Metres)
    {
        return;
    }
    const int64 Pay = ZorvProgression::FootagePayCents(FootageRecordM, Metres);
    FootageRecordM = Metres;
    AddMoney(Pay, Str::Printf("Footage %d m", Metres));
    ShiftFootageCents += Pay;
    ForceNetUpdate();
    if (Metres % 5 == 0 || Pay >= 10000)
    {
        const FString Face = Player ? Str::Printf(" (%s on the face)", Player->GetPlayerName().c_str()) : FString();
        MulticastEvent(Str::Printf("FOOTAGE: the crew reached %d m. Davozezu pays by the metre: +$%.2f%s", Metres,
                                   static_cast<double>(Pay) * 0.01, Face.c_str()));
    }
}

void AZorvGameState::NoteDepthReached(float DepthM, AZorvPlayerState* Player)
{
    if (!HasAuthority() || !(DepthM > 0.f))
    {
        return;
    }
    PayFootage(FMath::FloorToInt(DepthM), Player);
    NoteDepth(DepthM, Player);
}

void AZorvGameState::NoteDepth(float DepthM, AZorvPlayerState* Player)
{
    if (!HasAuthority())
    {
        return;
    }
    if (Player && DepthM > Player->DeepestM)
    {
        Player->DeepestM = DepthM;
        Player->ForceNetUpdate();
    }
    ShiftDeepestM = std::max(ShiftDeepestM, DepthM);
    if (DepthM > DeepestM + 0.05f)
    {
        const float Old = DeepestM;
        DeepestM = DepthM;
        if (std::floor(DepthM / 10.f) > std::floor(Old / 10.f))
        {
            PostEvent(Str::Printf("New depth record: %.0f m below 0 m.", DepthM));
        }
    }
    AdvanceOrders(EZorvWorkOrderType::ReachDepth, nullptr, DeepestM, true);
}

void AZorvGameState::DeliverRewardItems(const UZorvWorkOrderDef* Order)
{
    const UZorvContentRegistry* Registry = GetRegistry();
    if (!HasAuthority() || !Order || Order->RewardItems.empty() || !Registry)
    {
        return;
    }
    UWorld* World = GetWorld();
    FVector Place(-4000.0, 0.0, 200.0);
    for (AZorvTerminal* Terminal : TActorRange<AZorvTerminal>(World))
    {
        if (Terminal->Kind == EZorvTerminalKind::Catalog)
        {
            Place = Terminal->GetDeliveryLocation();
            break;
        }
    }
    TArray<FString> Names;
    LastRewardDropLocations.clear();
    for (FName Id : Order->RewardItems)
    {
        UZorvToolDef* Tool = Registry->FindTool(Id);
        if (!Tool)
        {
            continue;
        }
        const double K = static_cast<double>(Names.size());
        const FVector At = Place + FVector(0.0, 35.0 * K, 30.0 * K);
        FZorvItemInstance Item;
        Item.Tool = Tool;
        Item.Durability = Tool->MaxDurability;
        Item.ChargeWh = Tool->BatteryCapacityWh;
        AZorvItemActor::SpawnItem(World, Item, At, FVector(0.0, 0.0, 150.0));
        LastRewardDropLocations.push_back(At);
        Names.push_back(Tool->DisplayName.ToString());
    }
    if (!Names.empty())
    {
        MulticastEvent(Str::Printf("DELIVERED TO THE PAD (%s): %s", Order->Title.ToString().c_str(), Str::Join(Names, ", ").c_str()));
    }
}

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
            CompleteOrder(Index);
        }
    }
    return bAnyAdvanced;
}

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

void AZorvGameState::CompleteOrder(int32 Index)
{
    if (!HasAuthority() || Index < 0 || Index >= static_cast<int32>(ActiveOrders.size()))
    {
        return;
    }
    const UZorvWorkOrderDef* Def = ActiveOrders[Index].Def.Get();
    ActiveOrders.erase(ActiveOrders.begin() + Index);
    ForceNetUpdate();
    if (!Def)
    {
        return;
    }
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
            if (MainCount >= MaxActiveOrders)
            {
                continue;
            }
            ++MainCount;
        }
        FZorvWorkOrderState State;
        State.Def = Candidate;
        State.Target = Candidate->bScaleWithCrew ? ZorvProgression::ScaledOrderTarget(Candidate->Target, CrewScale()) : Candidate->Target;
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

void AZorvGameState::UpdateMeasuredOrders()
{
    if (!HasAuthority())
    {
        return;
    }
    bool bAnySet = false;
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
            if (!Source || Source != Order->TargetTool.Get())
            {
                continue;
            }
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
    Visiting.pop_back();
    return bDone;
}

bool AZorvGameState::IsOrderSkipped(const UZorvWorkOrderDef* Order) const
{
    if (!IsFeatureGated(Order))
    {
        return false;
    }
    return std::all_of(Order->Prerequisites.begin(), Order->Prerequisites.end(),
                       [this, Order](FName Id) { return Id != Order->OrderId && IsOrderDone(Id); });
}

float AZorvGameState::CrewScale() const
{
    return ZorvProgression::CrewScale(GetNumPlayers());
}

// --- Company messages ---

void AZorvGameState::PostEvent(const FString& Message)
{
    if (!HasAuthority())
    {
        return;
    }
    MulticastEvent(Message);
}

void AZorvGameState::MulticastEvent_Implementation(const FString& Message)
{
    UWorld* World = GetWorld();
    RecentMessages.push_back({World ? World->GetTimeSeconds() : 0.0, Message});
    while (static_cast<int32>(RecentMessages.size()) > MaxRecentMessages)
    {
        RecentMessages.erase(RecentMessages.begin());
    }
    OnCompanyEvent.Broadcast(Message);
    UE_LOG(LogZorvane, Log, "[Company] %s", Message.c_str());
    static const char* const Fanfares[] = {"WORK ORDER COMPLETE", "COMPANY LEVEL", "DISCOVERY", "ACHIEVEMENT"};
    const bool bFanfare =
        std::any_of(std::begin(Fanfares), std::end(Fanfares), [&Message](const char* Prefix) { return Str::StartsWith(Message, Prefix, ESearchCase::IgnoreCase); });
    FVector At;
    if (bFanfare && FindLocalPawnLocation(World, At))
    {
        if (UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this))
        {
            FX->PlaySfx(EZorvSfx::OrderComplete, At, 0.7f);
        }
    }
}

void AZorvGameState::MulticastIncident_Implementation(int32 Number, const FString& Report)
{
    const UWorld* World = GetWorld();
    LastIncidentText = Report;
    LastIncidentNumber = Number;
    LastIncidentAt = World ? World->GetTimeSeconds() : 0.0;
    UE_LOG(LogZorvane, Log, "[Incident #%d] %s", Number, Report.c_str());
}

void AZorvGameState::MulticastSiteCall_Implementation(EZorvSfx Sfx, float Volume)
{
    UWorld* World = GetWorld();
    SiteCallAt = World ? World->GetTimeSeconds() : 0.0;
    LastSiteCall = static_cast<int32>(Sfx);
    if (UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this))
    {
        FX->PlayForListener(Sfx, Volume);
    }
}

// --- Achievements and depth records ---

void AZorvGameState::CheckAchievements()
{
    if (!HasAuthority())
    {
        return;
    }
    const UZorvContentRegistry* Registry = GetRegistry();
    if (!Registry)
    {
        return;
    }
    for (const TObjectPtr<UZorvAchievementDef>& Ptr : Registry->Achievements)
    {
        const UZorvAchievementDef* Achievement = Ptr.Get();
        if (!Achievement)
        {
            continue;
        }
        const FName Key(Str::Printf("Ach.%s", Achievement->AchievementId.ToString().c_str()));
        if (IsUnlocked(Key))
        {
            continue;
        }
        bool bEarned = false;
        if (Achievement->Stat == FName("Flag"))
        {
            // A flag achievement without its flag can never be earned (None would count as set).
            bEarned = !Achievement->Flag.IsNone() && IsUnlocked(Achievement->Flag);
        }
        else
        {
            bEarned = GetStat(Achievement->Stat) >= Achievement->Threshold;
        }
        if (bEarned)
        {
            GrantUnlock(Key);
            PostEvent(Str::Printf("ACHIEVEMENT: %s - %s", Achievement->Title.ToString().c_str(), Achievement->Description.ToString().c_str()));
        }
    }
}

void AZorvGameState::TrackCrewDepths()
{
    if (!HasAuthority())
    {
        return;
    }
    EnsureDepthSurvey();
    if (!bSiteZeroSet || bShiftReportOpen)
    {
        return;
    }
    const UWorld* World = GetWorld();
    const float Dt = World ? World->GetDeltaSeconds() : 0.f;
    // Trackers of employees who left go with them.
    for (auto It = DepthTrackers.begin(); It != DepthTrackers.end();)
    {
        const bool bListed = std::any_of(PlayerArray.begin(), PlayerArray.end(), [&It](const TObjectPtr<APlayerState>& P) { return P.Get() == It->first; });
        It = bListed ? std::next(It) : DepthTrackers.erase(It);
    }
    const TArray<TObjectPtr<APlayerState>> Players = PlayerArray;
    for (const TObjectPtr<APlayerState>& Ptr : Players)
    {
        AZorvPlayerState* Player = Cast<AZorvPlayerState>(Ptr.Get());
        if (!Player)
        {
            continue;
        }
        AZorvCharacter* Character = Cast<AZorvCharacter>(Player->GetPawn());
        if (!Character || Character->Knock.bDown)
        {
            DepthTrackers.erase(Player);
            continue;
        }
        const FVector Location = Character->GetActorLocation();
        double FootZ = Location.Z;
        if (const UCapsuleComponent* Capsule = Cast<UCapsuleComponent>(Character->GetRootComponent()))
        {
            FootZ -= Capsule->GetScaledCapsuleHalfHeight();
        }
        const UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
        bool bStanding = Movement && Movement->IsMovingOnGround();
        FZorvDepthTracker& Tracker = DepthTrackers[Player];
        const bool bBarelyMoving = Dt > 0.f && Tracker.bHasLastLocation && FVector::Dist(Location, Tracker.LastLocation) < 25.0 * Dt + 0.5;
        Tracker.LastLocation = Location;
        Tracker.bHasLastLocation = true;
        // A worker wedged in a falling state (caught on a ledge the floor search misses) counts
        // where it hangs once it has not moved for 0.4 s.
        const float GravityZ = -980.f * (Movement ? Movement->GravityScale : 1.f);
        if (!bStanding && Movement && Movement->IsFalling() && GravityZ < -10.f && bBarelyMoving)
        {
            Tracker.StuckSeconds += Dt;
            bStanding = Tracker.StuckSeconds >= 0.4f;
        }
        else
        {
            Tracker.StuckSeconds = 0.f;
        }
        if (!bStanding)
        {
            continue;
        }
        const float DepthM = static_cast<float>((GetSiteZeroZ() - FootZ) / 100.0);
        if (DepthM > 0.f && (DepthM > ShiftDeepestM + 0.01f || DepthM > Player->DeepestM + 0.01f || DepthM > DeepestM + 0.01f))
        {
            PayFootage(FMath::FloorToInt(DepthM), Player);
            NoteDepth(DepthM, Player);
        }
    }
}

void AZorvGameState::NoteFirstIngot(const AActor* Processor, const UZorvResourceDef* Output)
{
    UWorld* World = Processor ? Processor->GetWorld() : nullptr;
    AZorvGameState* GameState = World ? World->GetGameState<AZorvGameState>() : nullptr;
    if (!GameState || !GameState->HasAuthority() || !Output || !Str::Contains(Output->ResourceId.ToString(), "Ingot", ESearchCase::IgnoreCase))
    {
        return;
    }
    if (GameState->IsUnlocked("First.Ingot"))
    {
        return;
    }
    GameState->GrantUnlock("First.Ingot");
    // The nearest worker would be offered to the comedy director for its cameo; the director
    // is not on this site yet, so the flag is all that happens.
}

// --- Story and radio ---

FName AZorvGameState::StoryFlagFor(FName BeatId)
{
    return FName(Str::Printf("Story.%s", BeatId.ToString().c_str()));
}

FString AZorvGameState::SpeakerLabel(EZorvRadioSpeaker Kind)
{
    switch (Kind)
    {
    case EZorvRadioSpeaker::Duruda: return "DURUDA - SITE DISPATCH";
    case EZorvRadioSpeaker::Band3: return "BAND 3 - ???";
    case EZorvRadioSpeaker::Vale: return "PRENTICE VALE - LEADERSHIP MOMENT (cassette)";
    case EZorvRadioSpeaker::Compliance: return "DAVOZEZU COMPLIANCE - memo, read by Duruda";
    case EZorvRadioSpeaker::Harold: return "HAROLD DAVOZEZU - band 3, live";
    default: return "DAVOZEZU DISPATCH";
    }
}

FLinearColor AZorvGameState::SpeakerColor(EZorvRadioSpeaker Kind)
{
    switch (Kind)
    {
    case EZorvRadioSpeaker::Duruda: return FLinearColor(0.35f, 0.95f, 0.72f, 1.f);
    case EZorvRadioSpeaker::Band3: return FLinearColor(0.78f, 0.38f, 1.0f, 1.f);
    case EZorvRadioSpeaker::Vale: return FLinearColor(0.38f, 0.62f, 1.0f, 1.f);
    case EZorvRadioSpeaker::Compliance: return FLinearColor(0.88f, 0.86f, 0.78f, 1.f);
    case EZorvRadioSpeaker::Harold: return FLinearColor(1.0f, 0.6f, 0.18f, 1.f);
    default: return FLinearColor(0.3f, 0.9f, 0.5f, 1.f);
    }
}

bool AZorvGameState::HasStoryBeatPlayed(const UZorvStoryBeatDef* Beat) const
{
    if (!Beat)
    {
        return true;
    }
    if (IsUnlocked(StoryFlagFor(Beat->BeatId)))
    {
        return true;
    }
    return std::any_of(Beat->LegacyIds.begin(), Beat->LegacyIds.end(), [this](FName Id) { return !Id.IsNone() && IsUnlocked(StoryFlagFor(Id)); });
}

void AZorvGameState::QueueStoryBeat(const UZorvStoryBeatDef* Beat)
{
    if (!HasAuthority() || !Beat)
    {
        return;
    }
    FZorvRadioLine Line;
    Line.Beat = const_cast<UZorvStoryBeatDef*>(Beat);
    Line.Text = ExpandMessageTokens(Beat->Message.ToString());
    RadioQueue.push_back(std::move(Line));
}

bool AZorvGameState::QueueShiftBeat(EZorvBeatTrigger Trigger)
{
    const UZorvContentRegistry* Registry = GetRegistry();
    if (!HasAuthority() || !Registry)
    {
        return false;
    }
    TArray<const UZorvStoryBeatDef*> Candidates;
    for (const TObjectPtr<UZorvStoryBeatDef>& Ptr : Registry->StoryBeats)
    {
        const UZorvStoryBeatDef* Beat = Ptr.Get();
        if (!Beat || Beat->Trigger != Trigger || (Beat->MinAct >= 1 && CurrentAct < Beat->MinAct) || (Beat->MaxAct >= 1 && Beat->MaxAct < CurrentAct))
        {
            continue;
        }
        Candidates.push_back(Beat);
    }
    if (Candidates.empty())
    {
        return false;
    }
    const int32 Count = static_cast<int32>(Candidates.size());
    QueueStoryBeat(Candidates[std::abs(Day - 1) % Count]);
    return true;
}

void AZorvGameState::QueueRadioLine(EZorvRadioSpeaker Speaker, const FString& Text, FName LineId)
{
    if (!HasAuthority() || Text.empty())
    {
        return;
    }
    FZorvRadioLine Line;
    Line.Text = Text;
    Line.Speaker = Speaker;
    Line.LineId = LineId;
    Line.bAdHoc = true;
    RadioQueue.push_back(std::move(Line));
}

const UZorvActDef* AZorvGameState::GetActDef(int32 Act) const
{
    const UZorvContentRegistry* Registry = GetRegistry();
    if (!Registry)
    {
        return nullptr;
    }
    for (const TObjectPtr<UZorvActDef>& Ptr : Registry->Acts)
    {
        if (const UZorvActDef* Def = Ptr.Get(); Def && Def->Act == Act)
        {
            return Def;
        }
    }
    return nullptr;
}

FString AZorvGameState::NextMilestoneText() const
{
    const UZorvContentRegistry* Registry = GetRegistry();
    if (!Registry)
    {
        return FString();
    }
    const FZorvMilestone* Best = nullptr;
    for (const TObjectPtr<UZorvActDef>& Ptr : Registry->Acts)
    {
        const UZorvActDef* Def = Ptr.Get();
        if (!Def)
        {
            continue;
        }
        for (const FZorvMilestone& Milestone : Def->Milestones)
        {
            if (Milestone.DepthM > DeepestM + 0.5f && (!Best || Milestone.DepthM < Best->DepthM))
            {
                Best = &Milestone;
            }
        }
    }
    return Best ? Str::Printf("Next: %.0f m - %s", Best->DepthM, Best->Name.ToString().c_str()) : FString();
}

void AZorvGameState::TickStory()
{
    if (!HasAuthority())
    {
        return;
    }
    UpdateMeasuredOrders();
    const UZorvContentRegistry* Registry = GetRegistry();
    if (!Registry)
    {
        return;
    }
    // Acts: the site moves to the highest act whose own start holds, skipping any between.
    TArray<const UZorvActDef*> Acts;
    for (const TObjectPtr<UZorvActDef>& Ptr : Registry->Acts)
    {
        if (Ptr.Get())
        {
            Acts.push_back(Ptr.Get());
        }
    }
    std::stable_sort(Acts.begin(), Acts.end(), [](const UZorvActDef* A, const UZorvActDef* B) { return A->Act < B->Act; });
    int32 Act = CurrentAct;
    for (const UZorvActDef* Def : Acts)
    {
        const bool bStarts = (Def->StartDepthM > 0.f && Def->StartDepthM <= DeepestM) || (!Def->StartAfterOrder.IsNone() && IsOrderDone(Def->StartAfterOrder));
        if (Def->Act > Act && bStarts)
        {
            Act = Def->Act;
        }
    }
    if (Act != CurrentAct)
    {
        CurrentAct = Act;
        const UWorld* World = GetWorld();
        ActChangedAt = World ? World->GetTimeSeconds() : 0.0;
        const UZorvActDef* Def = GetActDef(Act);
        PostEvent(Str::Printf("ACT %d: %s", Act, Def ? Def->Title.ToString().c_str() : ""));
        ForceNetUpdate();
    }
    // Beats, in their authored order.
    TArray<const UZorvStoryBeatDef*> Beats;
    for (const TObjectPtr<UZorvStoryBeatDef>& Ptr : Registry->StoryBeats)
    {
        if (Ptr.Get())
        {
            Beats.push_back(Ptr.Get());
        }
    }
    std::stable_sort(Beats.begin(), Beats.end(), [](const UZorvStoryBeatDef* A, const UZorvStoryBeatDef* B) { return A->SortOrder < B->SortOrder; });
    for (const UZorvStoryBeatDef* Beat : Beats)
    {
        if (Beat->Trigger == EZorvBeatTrigger::ShiftStart || Beat->Trigger == EZorvBeatTrigger::ShiftEnd || HasStoryBeatPlayed(Beat) ||
            (Beat->MinAct > 0 && CurrentAct < Beat->MinAct) || (Beat->MaxAct > 0 && Beat->MaxAct < CurrentAct))
        {
            continue;
        }
        const bool bQueued = std::any_of(RadioQueue.begin(), RadioQueue.end(), [Beat](const FZorvRadioLine& Line) { return Line.Beat.Get() == Beat; });
        if (bQueued)
        {
            continue;
        }
        bool bFires = false;
        switch (Beat->Trigger)
        {
        case EZorvBeatTrigger::Depth: bFires = Beat->DepthM <= DeepestM; break;
        case EZorvBeatTrigger::OrderComplete:
            bFires = std::find(CompletedOrders.begin(), CompletedOrders.end(), Beat->TriggerId) != CompletedOrders.end();
            break;
        case EZorvBeatTrigger::Flag: bFires = !Beat->TriggerId.IsNone() && IsUnlocked(Beat->TriggerId); break;
        case EZorvBeatTrigger::Stat: bFires = GetStat(Beat->TriggerId) >= Beat->Threshold; break;
        case EZorvBeatTrigger::Always: bFires = true; break;
        default: break;
        }
        if (!bFires)
        {
            continue;
        }
        // A site already far below a depth line has passed it: mark it, never read it out.
        if (Beat->Trigger == EZorvBeatTrigger::Depth && DeepestM > Beat->DepthM + 30.f)
        {
            GrantUnlock(StoryFlagFor(Beat->BeatId));
            continue;
        }
        QueueStoryBeat(Beat);
    }
}

void AZorvGameState::TickRadio(float DeltaSeconds)
{
    RadioCooldown -= DeltaSeconds;
    if (RadioCooldown > 0.f || RadioQueue.empty())
    {
        return;
    }
    const FZorvRadioLine Line = RadioQueue.front();
    RadioQueue.erase(RadioQueue.begin());
    if (const UZorvStoryBeatDef* Beat = Line.Beat.Get())
    {
        if (Beat->Trigger != EZorvBeatTrigger::ShiftStart && Beat->Trigger != EZorvBeatTrigger::ShiftEnd)
        {
            GrantUnlock(StoryFlagFor(Beat->BeatId));
        }
        const FString Label = Beat->Speaker.IsEmpty() ? SpeakerLabel(Beat->SpeakerKind) : Beat->Speaker.ToString();
        MulticastRadioLine(Beat->SpeakerKind, Beat->BeatId, Label, Line.Text, Beat->bUnknownVoice);
    }
    else if (Line.bAdHoc)
    {
        MulticastRadioLine(Line.Speaker, Line.LineId, SpeakerLabel(Line.Speaker), Line.Text, Line.Speaker == EZorvRadioSpeaker::Band3);
    }
    else
    {
        // The beat left the content while its line waited.
        return;
    }
    // A caption stays long enough to read (about 22 characters a second plus 3 s, 5 to 11 s);
    // a backlog is worked off faster.
    const float Gap = RadioQueue.size() > 3 ? 2.5f : std::clamp(3.f + static_cast<float>(Line.Text.size()) / 22.f, 5.f, 11.f);
    RadioCooldown = Gap * RadioGapScale;
}

void AZorvGameState::MulticastRadio_Implementation(const FString& Speaker, const FString& Message, bool bUnknown)
{
    MulticastRadioLine_Implementation(bUnknown ? EZorvRadioSpeaker::Band3 : EZorvRadioSpeaker::Dispatch, FName(), Speaker, Message, bUnknown);
}

void AZorvGameState::MulticastRadioLine_Implementation(EZorvRadioSpeaker Kind, FName BeatId, const FString& Speaker, const FString& Message,
                                                       bool bUnknown)
{
    UWorld* World = GetWorld();
    RadioLog.push_back({World ? World->GetTimeSeconds() : 0.0, Speaker, Message, bUnknown, Kind, BeatId});
    while (static_cast<int32>(RadioLog.size()) > MaxRadioLog)
    {
        RadioLog.erase(RadioLog.begin());
    }
    UE_LOG(LogZorvane, Log, "[Radio] %s (%s): %s", Speaker.c_str(), BeatId.ToString().c_str(), Message.c_str());
    FVector At;
    if (FindLocalPawnLocation(World, At))
    {
        if (UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this))
        {
            FX->PlaySfx(bUnknown ? EZorvSfx::Radio : EZorvSfx::RadioBeep, At, 0.8f);
        }
    }
}

// --- Shift clock, targets and end of shift ---

namespace
{
FString WithThousands(int64 Value)
{
    const FString Digits = std::to_string(Value < 0 ? -Value : Value);
    FString Out = Value < 0 ? "-" : "";
    const size_t Count = Digits.size();
    for (size_t Index = 0; Index < Count; ++Index)
    {
        if (Index > 0 && (Count - Index) % 3 == 0)
        {
            Out.push_back(',');
        }
        Out.push_back(Digits[Index]);
    }
    return Out;
}

int64 WholeDollars(int64 Cents)
{
    return Cents / 100;
}
} // namespace

FString AZorvGameState::ClodsText(float Litres)
{
    return WithThousands(static_cast<int64>(std::floor(static_cast<double>(Litres) / 12.0 + 0.5)));
}

FString AZorvGameState::BucketsText(float Litres)
{
    return WithThousands(static_cast<int64>(std::ceil(static_cast<double>(Litres) / 120.0)));
}

FString AZorvGameState::ShiftTitleFor(const FZorvShiftSummaryLine& Line)
{
    const double Litres = Line.Litres;
    if (Line.Launched >= 5)
    {
        return "Workplace Hazard";
    }
    if (Line.Built >= 10)
    {
        return "Master Builder";
    }
    if (Line.ValueCents > 0 && static_cast<double>(Line.ValueCents) * 0.01 > Litres * 0.02)
    {
        return "Logistics Lead";
    }
    if (Litres > 2000.0)
    {
        return "Master Digger";
    }
    if (Litres > 200.0)
    {
        return "Digger";
    }
    if (Line.Ragdolled >= 3)
    {
        return "Frequent Flyer";
    }
    return "Break Room Regular";
}

FString AZorvGameState::PickEmployeeOfShift(const TArray<FZorvShiftSummaryLine>& Lines) const
{
    TArray<FString> Machines;
    if (const UWorld* World = GetWorld())
    {
        for (AZorvPlaceable* Placeable : TActorRange<AZorvPlaceable>(World))
        {
            const UZorvToolDef* Tool = Placeable->SourceTool.Get();
            if (!Tool || Tool->ToolClass == EZorvToolClass::Construction)
            {
                continue;
            }
            const FString Name = Tool->DisplayName.ToString();
            if (std::find(Machines.begin(), Machines.end(), Name) == Machines.end())
            {
                Machines.push_back(Name);
            }
        }
    }
    std::sort(Machines.begin(), Machines.end(), [](const FString& A, const FString& B) { return Str::CompareIgnoreCase(A, B) < 0; });
    const FZorvShiftSummaryLine* Top = nullptr;
    for (const FZorvShiftSummaryLine& Line : Lines)
    {
        if (Line.Litres > 0.f && (!Top || Line.Litres > Top->Litres))
        {
            Top = &Line;
        }
    }
    // On two days of three a machine on the site takes the honour when there is one.
    if (!Top || (Day % 3 != 0 && !Machines.empty()))
    {
        if (Machines.empty())
        {
            return "the Delivery Hopper";
        }
        return "the " + Machines[static_cast<size_t>(std::abs(Day) % static_cast<int32>(Machines.size()))];
    }
    return Top->Name;
}

bool AZorvGameState::IsCrewClockedIn() const
{
    int32 Counted = 0;
    int32 In = 0;
    CountClockedIn(Counted, In);
    return Counted > 0 && In == Counted;
}

void AZorvGameState::CountClockedIn(int32& OutCounted, int32& OutClockedIn) const
{
    OutCounted = 0;
    OutClockedIn = 0;
    for (const TObjectPtr<APlayerState>& Ptr : PlayerArray)
    {
        const AZorvPlayerState* Player = Cast<AZorvPlayerState>(Ptr.Get());
        if (!Player || Player->IsOnlyASpectator())
        {
            continue;
        }
        ++OutCounted;
        OutClockedIn += Player->bClockedIn ? 1 : 0;
    }
}

void AZorvGameState::SampleShiftCurves()
{
    if (!HasAuthority())
    {
        return;
    }
    const float Fraction = std::clamp(1.f - ShiftSecondsRemaining / std::max(ShiftLengthSeconds, 1.f), 0.f, 1.f);
    const int32 Due = std::clamp(FMath::FloorToInt(12.f * Fraction), 0, 12);
    for (const TObjectPtr<APlayerState>& Ptr : PlayerArray)
    {
        AZorvPlayerState* Player = Cast<AZorvPlayerState>(Ptr.Get());
        if (!Player)
        {
            continue;
        }
        while (static_cast<int32>(Player->ShiftCurve.size()) <= Due)
        {
            Player->ShiftCurve.push_back(static_cast<int32>(WholeDollars(Player->ShiftValueCents)));
        }
    }
}

void AZorvGameState::AnnounceShiftTarget()
{
    if (!HasAuthority())
    {
        return;
    }
    ShiftHopperLitres = 0.f;
    bTargetMetAnnounced = false;
    static const double CrewScales[4] = {0.40, 0.65, 0.85, 1.0};
    static const double ActBases[5] = {1500.0, 6000.0, 15000.0, 30000.0, 45000.0};
    const int32 Crew = std::clamp(GetNumPlayers(), 1, 4);
    const int32 Act = std::clamp(CurrentAct, 1, 5);
    const double Base = CrewScales[Crew - 1] * ActBases[Act - 1];
    const double Target = std::floor(std::max(Base, 0.65 * static_cast<double>(LastShiftHopperLitres)) * 0.01 + 0.5) * 100.0;
    ShiftTargetLitres = static_cast<float>(std::max(Target, 100.0));
    ForceNetUpdate();
    MulticastRadio("Duruda",
                   Str::Printf("Today's target: %s clods into the hopper. That's %s buckets. Beat it and there's a bonus. It's a small bonus. "
                               "It's still a bonus. Logged.",
                               ClodsText(ShiftTargetLitres).c_str(), BucketsText(ShiftTargetLitres).c_str()),
                   false);
}

void AZorvGameState::RemindShiftTarget()
{
    if (!HasAuthority() || !(ShiftTargetLitres > 0.f))
    {
        return;
    }
    PostEvent(Str::Printf("SHIFT TARGET: %s / %s clods - only loads in the hopper by the whistle count.", ClodsText(ShiftHopperLitres).c_str(),
                          ClodsText(ShiftTargetLitres).c_str()));
}

void AZorvGameState::NoteHopperLitres(float Litres)
{
    if (!HasAuthority() || !(Litres > 0.f))
    {
        return;
    }
    ShiftHopperLitres += Litres;
    ForceNetUpdate();
    if (!bTargetMetAnnounced && ShiftTargetLitres > 0.f && ShiftHopperLitres >= ShiftTargetLitres)
    {
        bTargetMetAnnounced = true;
        MulticastRadio("Duruda", TargetMetLines[std::abs(Day) % 3], false);
        PostEvent(Str::Printf("SHIFT TARGET MET: %s clods in the hopper. The bonus is paid at the whistle.", ClodsText(ShiftHopperLitres).c_str()));
        MulticastSiteCall(EZorvSfx::OrderComplete, 0.8f);
        GrantUnlock("First.TargetMet");
    }
}

void AZorvGameState::EvaluateShiftTarget()
{
    if (!HasAuthority() || !(ShiftTargetLitres > 0.f))
    {
        return;
    }
    const FString Hopper = ClodsText(ShiftHopperLitres);
    const FString Target = ClodsText(ShiftTargetLitres);
    if (ShiftTargetLitres > ShiftHopperLitres)
    {
        ShiftTargetStreak = 0;
        LastTargetBonusCents = 0;
        LastTargetResult = Str::Printf("SHIFT TARGET MISSED: %s / %s clods   no bonus, streak reset (that's all)", Hopper.c_str(), Target.c_str());
    }
    else
    {
        const int32 Streak = ShiftTargetStreak;
        const int64 Gain = std::max<int64>(0, BalanceCents - ShiftStartBalanceCents);
        const double Share = 0.10 + 0.02 * std::min(Streak, 5);
        const int64 Bonus = std::max<int64>(5000, static_cast<int64>(Share * static_cast<double>(Gain)));
        ShiftTargetStreak = Streak + 1;
        AddMoney(Bonus, "Shift Target");
        LastTargetBonusCents = Bonus;
        LastTargetResult = Str::Printf("SHIFT TARGET MET: %s / %s clods   bonus +$%.2f   streak %d", Hopper.c_str(), Target.c_str(),
                                       static_cast<double>(Bonus) * 0.01, ShiftTargetStreak);
    }
    PostEvent(LastTargetResult);
    LastShiftHopperLitres = ShiftHopperLitres;
    ForceNetUpdate();
}

void AZorvGameState::ConfirmShiftReport()
{
    if (!HasAuthority() || !bShiftReportOpen)
    {
        return;
    }
    bShiftReportOpen = false;
    ForceNetUpdate();
}

void AZorvGameState::RebaseShiftStart()
{
    if (!HasAuthority())
    {
        return;
    }
    ShiftStartBalanceCents = BalanceCents;
    ShiftEarningsCents = 0;
    ShiftFootageCents = 0;
    ShiftStartIncidents = Incidents;
}

void AZorvGameState::EndShift()
{
    if (!HasAuthority())
    {
        return;
    }
    MulticastSiteCall(EZorvSfx::ShiftWhistle, 0.6f);
    EvaluateShiftTarget();

    TArray<FZorvShiftSummaryLine> Lines;
    for (const TObjectPtr<APlayerState>& Ptr : PlayerArray)
    {
        AZorvPlayerState* Player = Cast<AZorvPlayerState>(Ptr.Get());
        if (!Player)
        {
            continue;
        }
        FZorvShiftSummaryLine Line;
        Line.Name = Player->GetPlayerName();
        Line.EmployeeNumber = Player->EmployeeNumber;
        Line.PrevValueCents = Player->PrevShiftValueCents;
        Player->PrevShiftValueCents = Player->ShiftValueCents;
        const int32 Dollars = static_cast<int32>(WholeDollars(Player->ShiftValueCents));
        Player->ShiftCurve.resize(13, Dollars);
        Player->ShiftCurve[12] = Dollars;
        Line.Curve = Player->ShiftCurve;
        Player->ShiftCurve.clear();
        Line.Litres = Player->ShiftLitres;
        Line.ValueCents = Player->ShiftValueCents;
        Line.Built = Player->ShiftBuilt;
        Line.Launched = Player->ShiftLaunched;
        Line.Ragdolled = Player->ShiftRagdolled;
        Line.Title = ShiftTitleFor(Line);
        Player->ShiftLitres = 0.f;
        Player->ShiftValueCents = 0;
        Player->ShiftBuilt = 0;
        Player->ShiftRagdolled = 0;
        Player->ShiftLaunched = 0;
        Player->ForceNetUpdate();
        Lines.push_back(std::move(Line));
    }
    const int64 ShiftEarnings = BalanceCents - ShiftStartBalanceCents;
    LastEmployeeOfShift = PickEmployeeOfShift(Lines);

    FZorvShiftReport Report;
    Report.Day = Day;
    Report.EarningsCents = ShiftEarningsCents;
    Report.FootageCents = ShiftFootageCents;
    Report.EmployeeOfShift = LastEmployeeOfShift;
    Report.IncidentsThisShift = std::max(0, Incidents - ShiftStartIncidents);
    Report.TargetLitres = ShiftTargetLitres;
    Report.HopperLitres = ShiftHopperLitres;
    Report.bTargetMet = ShiftTargetLitres > 0.f && ShiftTargetLitres <= ShiftHopperLitres;
    Report.TargetBonusCents = LastTargetBonusCents;
    Report.TargetStreak = ShiftTargetStreak;
    if (const UZorvContentRegistry* Registry = GetRegistry())
    {
        for (const TObjectPtr<UZorvToolDef>& Ptr : Registry->Tools)
        {
            const UZorvToolDef* Tool = Ptr.Get();
            if (Tool && Tool->bInCatalog && IsToolUnlocked(Tool) &&
                std::find(ShiftStartUnlockedTools.begin(), ShiftStartUnlockedTools.end(), Tool->ToolId) == ShiftStartUnlockedTools.end())
            {
                Report.NewUnlocks.push_back(Tool->DisplayName.ToString());
            }
        }
    }
    Report.DeepestTodayM = ShiftDeepestM;
    Report.DeepestEverM = DeepestM;
    Report.DeepestAtDayStartM = DayStartDeepestM;
    double LitresSum = 0.0;
    for (const FZorvShiftSummaryLine& Line : Lines)
    {
        LitresSum += Line.Litres;
    }
    Report.ClodsMoved = static_cast<int32>(std::floor(LitresSum / 12.0 + 0.5));
    if (DepthSurvey)
    {
        FZorvDepthSurvey Copy = *DepthSurvey;
        Copy.Coarsen(2500);
        Copy.SaveBlob(Report.Survey.Bytes);
    }
    MulticastShiftSummary(Day, Lines, ShiftEarnings, Report);

    bShiftReportOpen = true;
    ShiftEarningsCents = 0;
    ShiftFootageCents = 0;
    TakeUnlockedToolsSnapshot();
    const bool bEndBeat = QueueShiftBeat(EZorvBeatTrigger::ShiftEnd);
    Day += 1;
    DayStartDeepestM = DeepestM;
    ShiftDeepestM = 0.f;
    if (DepthSurvey)
    {
        DepthSurvey->MarkBaseline();
    }
    ForceNetUpdate();
    for (FZorvWorkOrderState& State : ActiveOrders)
    {
        if (const UZorvWorkOrderDef* Def = State.Def.Get(); Def && Def->bResetEachShift)
        {
            State.Progress = 0.f;
        }
    }
    ShiftStartIncidents = Incidents;
    const bool bStartBeat = QueueShiftBeat(EZorvBeatTrigger::ShiftStart);
    if (!bStartBeat && !bEndBeat)
    {
        MulticastRadio("Davozezu Dispatch", Str::Printf("Day %d market report: %s. Deliver accordingly.", Day, MarketReport(3).c_str()), false);
    }
    ShiftSecondsRemaining = ShiftLengthSeconds;
    ShiftStartBalanceCents = BalanceCents;
    bLastCallFired = false;
    AnnounceShiftTarget();
    OnSaveSiteRequested.Broadcast();
}

void AZorvGameState::MulticastShiftSummary_Implementation(int32 EndedDay, const TArray<FZorvShiftSummaryLine>& Lines, int64 ShiftEarnings,
                                                          const FZorvShiftReport& Report)
{
    const UWorld* World = GetWorld();
    const double Now = World ? World->GetTimeSeconds() : 0.0;
    ShiftSummary = Lines;
    LastShiftReport = Report;
    LastShiftReport.Day = EndedDay;
    ShiftSummaryAt = Now;
    const double Dollars = static_cast<double>(ShiftEarnings) / 100.0;
    OnCompanyEvent.Broadcast(Str::Printf("Shift %d complete. Company earned $%.2f.", EndedDay, Dollars));
    RecentMessages.push_back({Now, Str::Printf("SHIFT %d COMPLETE - earned $%.2f", EndedDay, Dollars)});
    while (static_cast<int32>(RecentMessages.size()) > MaxRecentMessages)
    {
        RecentMessages.erase(RecentMessages.begin());
    }
}

void AZorvGameState::BeginSitePlay(bool bLoaded)
{
    if (!HasAuthority())
    {
        return;
    }
    EnsureDepthSurvey();
    RebaseShiftStart();
    if (ShiftTargetLitres <= 0.f)
    {
        AnnounceShiftTarget();
    }
    ShiftStartIncidents = Incidents;
    FString Scenario;
    const UWorld* World = GetWorld();
    ActChangedAt = FParse::Value(FCommandLine::Get(), "ZorvAutoTest=", Scenario) ? -100.0 : (World ? World->GetTimeSeconds() : 0.0);
    TickStory();
    if (bLoaded)
    {
        QueueShiftBeat(EZorvBeatTrigger::ShiftStart);
    }
}

void AZorvGameState::EnsureDepthSurvey()
{
    if (!HasAuthority())
    {
        return;
    }
    if (!DepthSurvey)
    {
        DepthSurvey = std::make_shared<FZorvDepthSurvey>();
    }
    if (DepthSurveyHandle.IsValid())
    {
        return;
    }
    AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(GetWorld());
    if (!Terrain)
    {
        return;
    }
    // The handler holds neither the survey nor the terrain: either may go first.
    std::weak_ptr<FZorvDepthSurvey> WeakSurvey = DepthSurvey;
    TWeakObjectPtr<AZorvTerrainActor> WeakTerrain = Terrain;
    DepthSurveyHandle = Terrain->OnOpAppliedDelegate.AddLambda([WeakSurvey, WeakTerrain](const FZorvOp& Op, const FZorvOpResult& Result) {
        TSharedPtr<FZorvDepthSurvey> Survey = WeakSurvey.lock();
        AZorvTerrainActor* Actor = WeakTerrain.Get();
        if (!Survey || !Actor || (Op.Mode == EZorvOpMode::Subtract && !(Result.TotalLitres > 0.0)))
        {
            return;
        }
        Survey->NoteOp(Actor->VoxelWorld.get(), Op);
    });
}

void AZorvGameState::RestoreDepthSurvey(const TArray<uint8>& Blob)
{
    if (!HasAuthority())
    {
        return;
    }
    EnsureDepthSurvey();
    if (DepthSurvey->LoadBlob(Blob))
    {
        return;
    }
    AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(GetWorld());
    if (!Terrain || !Terrain->VoxelWorld)
    {
        return;
    }
    const double Started = FPlatformTime::Seconds();
    DepthSurvey->RebuildFromWorld(Terrain->VoxelWorld.get());
    DepthSurvey->MarkBaseline();
    UE_LOG(LogZorvane, Log, "Depth survey rebuilt from the dug ground: %d cells in %.0f ms", DepthSurvey->NumCells(),
           (FPlatformTime::Seconds() - Started) * 1000.0);
}
