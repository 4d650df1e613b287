#include "Zorvane/Core/ZorvGameMode.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/Crc.h"
#include "Engine/Core/DateTime.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/World/Engine.h"
#include "Engine/World/GameSession.h"
#include "Engine/World/GameplayStatics.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/PlayerState.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Core/ZorvaneModule.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Online/ZorvSessionSubsystem.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Save/ZorvSaveGame.h"
#include "Zorvane/Save/ZorvSiteSave.h"
#include "Zorvane/Save/ZorvSiteList.h"
#include "Zorvane/World/ZorvOfficeDoor.h"
#include "Zorvane/World/ZorvSiteTerrain.h"

#include <algorithm>

ZCLASS_IMPL(AZorvGameMode)

bool GZorvRestoringSite = false;

namespace
{
// Sets the process-wide restore flag for one scope, so an early return cannot leave it set.
struct FRestoringSiteScope
{
    FRestoringSiteScope() { GZorvRestoringSite = true; }
    ~FRestoringSiteScope() { GZorvRestoringSite = false; }
    FRestoringSiteScope(const FRestoringSiteScope&) = delete;
    FRestoringSiteScope& operator=(const FRestoringSiteScope&) = delete;
};

int32 CountSlots(const FZorvSavedPlayer& Record)
{
    return static_cast<int32>(Record.Slots.size());
}
} // namespace

AZorvGameMode::AZorvGameMode()
{
    DefaultPawnClass = AZorvCharacter::StaticClass();
    PlayerControllerClass = AZorvPlayerController::StaticClass();
    PlayerStateClass = AZorvPlayerState::StaticClass();
    GameStateClass = AZorvGameState::StaticClass();
    bUseSeamlessTravel = false;
    PrimaryActorTick.bCanEverTick = true;
    StarterKit = {FName("Shovel"), FName("Bucket")};
}

void AZorvGameMode::DeclareProperties(TPropertyBuilder<AZorvGameMode>& P)
{
    ZPROP(P, StarterKit).Config();
    ZPROP(P, AutosaveSeconds).Config();
}

UZorvContentRegistry* AZorvGameMode::GetRegistry() const
{
    if (const AZorvGameState* GS = GetGameState<AZorvGameState>())
    {
        return GS->GetRegistry();
    }
    return UZorvContentRegistry::Get(this);
}

void AZorvGameMode::TellCrew(const FString& Message) const
{
    if (AZorvGameState* GS = GetGameState<AZorvGameState>())
    {
        GS->PostEvent(Message);
    }
}

FString AZorvGameMode::CheckedSlotOption(const FString& Options, const FString& Key)
{
    FString Value = UGameplayStatics::ParseOption(Options, Key);
    if (Value.empty())
    {
        return Value;
    }
    FString Reason;
    if (!ZorvSiteList::CheckSlotName(Value, Reason))
    {
        UE_LOG(LogZorvane, Warning, "Ignored the travel option %s: %s", Key.c_str(), Reason.c_str());
        return FString();
    }
    return Value;
}

// --- Start of the session -----------------------------------------------------------------

void AZorvGameMode::InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage)
{
    Super::InitGame(MapName, Options, ErrorMessage);

    if (AGameSession* Session = GameSession.Get(); Session && !UGameplayStatics::HasOption(Options, "MaxPlayers"))
    {
        Session->MaxPlayers = MaxCrew;
    }

    LoadSlot = CheckedSlotOption(Options, "load");
    bRelaxed = UGameplayStatics::HasOption(Options, "relaxed");

    const FString Slapstick = Str::ToLower(UGameplayStatics::ParseOption(Options, "slapstick"));
    SlapstickMode = Slapstick == "off" ? EZorvSlapstickMode::Off
                  : Slapstick == "friendly" ? EZorvSlapstickMode::Friendly
                                            : EZorvSlapstickMode::Full;

    bNewSiteWanted = UGameplayStatics::HasOption(Options, "new") || FParse::Param(FCommandLine::Get(), "ZorvNewGame");

    SlotName = CheckedSlotOption(Options, "site");
    SiteName = ZorvSiteList::DecodeNameFromUrl(UGameplayStatics::ParseOption(Options, "sitename"));

    // A named slot with a save file continues that site (a ".bak" alone does not).
    if (!SlotName.empty() && LoadSlot.empty() && !bNewSiteWanted)
    {
        const FString Path = SaveFilePath(SlotName);
        if (!Path.empty() && FFileManager::Get().FileExists(Path))
        {
            LoadSlot = SlotName;
        }
    }
    // Without a slot, continue the newest saved site.
    if (LoadSlot.empty() && !bNewSiteWanted && SlotName.empty())
    {
        FZorvSiteInfo Newest;
        if (ZorvSiteList::FindNewestSite(Newest) && ZorvSiteList::IsValidSlotName(Newest.Slot))
        {
            LoadSlot = Newest.Slot;
        }
    }
    if (SlotName.empty())
    {
        SlotName = LoadSlot.empty() ? FString("Autosave") : LoadSlot;
    }
    if (SiteName.empty())
    {
        SiteName = ZorvSiteList::DefaultSiteName(FCrc::Strihash_DEPRECATED(SlotName));
    }

    SiteGen = FZorvSiteGen();
    FZorvSiteGen Saved;
    if (!LoadSlot.empty() && PeekSavedSiteGen(LoadSlot, Saved))
    {
        SiteGen = Saved;
    }
    else
    {
        const FString SeedText = UGameplayStatics::ParseOption(Options, "seed");
        int32 Seed = DefaultSeed;
        if (Str::EqualsIgnoreCase(Str::Trim(SeedText), "random"))
        {
            Seed = AZorvSiteTerrain::MakeRandomSeed();
        }
        else if (!SeedText.empty())
        {
            Seed = AZorvSiteTerrain::ParseSeedText(SeedText);
            if (Seed <= 0)
            {
                Seed = AZorvSiteTerrain::MakeRandomSeed();
            }
        }
        SiteGen = FZorvSiteGen::FromSeed(Seed);
    }
    UE_LOG(LogZorvane, Log, "Site generation: %s (generator v%d)%s", AZorvSiteTerrain::DescribeSiteGen(SiteGen).c_str(), SiteGen.Version,
           LoadSlot.empty() ? "" : ", from its save");
}

void AZorvGameMode::StartPlay()
{
    AZorvGameState* GS = GetGameState<AZorvGameState>();
    if (GS)
    {
        // Before the base call, so actors that begin play there see the site's seed.
        GS->SiteGen = SiteGen;
    }
    Super::StartPlay();

    if (UZorvContentRegistry* Registry = GetRegistry(); Registry && GS)
    {
        GS->AllOrders = Registry->WorkOrders;
    }

    bool bRestored = false;
    if (!LoadSlot.empty())
    {
        {
            FRestoringSiteScope Restoring;
            bRestored = LoadWorld(LoadSlot);
        }
        if (bRestored)
        {
            // Work lights lent to the crew at the office door go back to the stores.
            AZorvOfficeDoor::ReturnLoanerWorkLights(GetWorld());
        }
        if (!bRestored && Str::EqualsIgnoreCase(LoadSlot, SlotName))
        {
            const FString Path = SaveFilePath(SlotName);
            const FString Backup = ZorvSiteList::BackupFilePath(SlotName);
            if ((!Path.empty() && FFileManager::Get().FileExists(Path)) || (!Backup.empty() && FFileManager::Get().FileExists(Backup)))
            {
                SlotName = ZorvSiteList::MakeNewSlotName();
                UE_LOG(LogZorvane, Warning, "Could not load site '%s'; it is left untouched on disk and this session saves to '%s'.",
                       LoadSlot.c_str(), SlotName.c_str());
            }
        }
    }

    if (GS)
    {
        GS->bRelaxed = GS->bRelaxed || bRelaxed;
        GS->SlapstickMode = SlapstickMode;
        if (!bRestored)
        {
            GS->BalanceCents = StartingBalanceCents;
            GS->ForceNetUpdate();
            TellCrew("Welcome to the site. Dig, haul, deliver. The company is watching.");
        }
        GS->RefreshOrders();
        // Every shift end saves the site and tells the crew.
        TWeakObjectPtr<AZorvGameMode> WeakThis(this);
        GS->OnSaveSiteRequested.AddLambda([WeakThis]()
        {
            if (AZorvGameMode* GameMode = WeakThis.Get())
            {
                GameMode->SaveSite(true);
            }
        });
        GS->BeginSitePlay(bRestored);
    }

    AutosaveCountdown = AutosaveSeconds;
    bSiteStarted = true;
    if (HasAuthority())
    {
        BindExitHooks();
    }

    if (GS)
    {
        GS->SiteName = SiteName;
        if (APlayerController* Host = GetWorld() ? GetWorld()->GetFirstPlayerController() : nullptr;
            Host && Host->IsLocalController() && Host->GetPlayerState())
        {
            GS->HostName = Host->GetPlayerState()->GetPlayerName();
        }
    }
    UE_LOG(LogZorvane, Log, "Site '%s' (slot %s)%s", SiteName.c_str(), SlotName.c_str(), bRestored ? " restored" : " started");

    if (GetWorld() && GetWorld()->GetNetMode() == NM_ListenServer)
    {
        if (UZorvSessionSubsystem* Sessions = UZorvSessionSubsystem::Get(this))
        {
            Sessions->AdvertiseSite(SiteName, GS ? GS->Day : 1, std::max(GetNumPlayers(), 1), MaxCrew);
        }
    }
}

// --- Crew -----------------------------------------------------------------------------------

void AZorvGameMode::PostLogin(APlayerController* NewPlayer)
{
    Super::PostLogin(NewPlayer);
    if (!NewPlayer)
    {
        return;
    }
    if (AZorvPlayerState* PS = NewPlayer->GetPlayerState<AZorvPlayerState>())
    {
        PS->EmployeeNumber = AZorvPlayerState::BadgeNumberFor(PS->GetPlayerName());
        PS->BadgeColor = GetNumPlayers() % 4;
        PS->ForceNetUpdate();

        if (UWorld* World = GetWorld())
        {
            TWeakObjectPtr<AZorvPlayerState> WeakPS(PS);
            FTimerHandle Handle;
            TWeakObjectPtr<AZorvGameMode> WeakThis(this);
            World->GetTimerManager().SetTimer(
                Handle, this,
                [WeakThis, WeakPS] {
                    AZorvGameMode* GameMode = WeakThis.Get();
                    AZorvPlayerState* Arrived = WeakPS.Get();
                    if (GameMode && Arrived && GameMode->GetGameState<AZorvGameState>())
                    {
                        GameMode->TellCrew(Str::Printf("%s (badge %s) is on site. Clock in at the board.", Arrived->GetPlayerName().c_str(),
                                             Arrived->GetBadgeText().c_str()));
                    }
                },
                AnnounceDelaySeconds);
        }
    }
    UpdateSessionInfo();
}

void AZorvGameMode::RestartPlayer(AController* NewPlayer)
{
    Super::RestartPlayer(NewPlayer);
    if (!NewPlayer)
    {
        return;
    }
    AZorvCharacter* Character = NewPlayer->GetPawn<AZorvCharacter>();
    const APlayerState* PS = NewPlayer->GetPlayerState();
    if (!Character || !PS)
    {
        return;
    }

    const FString Key = PlayerSaveKey(PS);
    const FString& PlayerName = PS->GetPlayerName();
    TOptional<FZorvSavedPlayer> Record;
    bool bFoundByName = false;
    if (auto It = SavedPlayers.find(Key); It != SavedPlayers.end())
    {
        Record = It->second;
    }
    else if (auto ByName = SavedPlayers.find(PlayerName); ByName != SavedPlayers.end() && ByName->second.Name == ByName->second.DisplayName)
    {
        // Only records saved without a net id (their key is the name) may be matched by name,
        // so one worker can never take another's record by choosing their name.
        Record = ByName->second;
        bFoundByName = true;
    }
    else if (auto Kit = RejoinKits.find(Key); Kit != RejoinKits.end())
    {
        Record = Kit->second;
    }

    ApplySavedPlayer(Character, Record ? &*Record : nullptr);

    SavedPlayers.erase(Key);
    RejoinKits.erase(Key);
    if (bFoundByName)
    {
        SavedPlayers.erase(PlayerName);
    }

    if (AutosaveSeconds > 0.f)
    {
        AutosaveCountdown = std::min(AutosaveCountdown, ArrivalSaveSeconds);
    }
}

void AZorvGameMode::ApplySavedPlayer(AZorvCharacter* Character, const FZorvSavedPlayer* Record)
{
    if (!Character || !Character->Inventory)
    {
        return;
    }
    UZorvInventoryComponent* Inventory = Character->Inventory.Get();
    UZorvContentRegistry* Registry = GetRegistry();
    Inventory->Clear();
    const int32 HotbarSlots = UZorvInventoryComponent::BaseSlotCount();
    Inventory->NumSlots = HotbarSlots;

    if (Record)
    {
        Inventory->NumSlots = UZorvInventoryComponent::SlotCapacity;
        const int32 Count = std::min<int32>(UZorvInventoryComponent::SlotCapacity, CountSlots(*Record));
        for (int32 Index = 0; Index < Count; ++Index)
        {
            const FZorvSavedItem& Saved = Record->Slots[Index];
            FZorvItemInstance Item;
            Item.Tool = Registry && !Saved.ToolId.IsNone() ? Registry->FindTool(Saved.ToolId) : nullptr;
            Item.Resource = Registry && !Saved.ResourceId.IsNone() ? Registry->FindResource(Saved.ResourceId) : nullptr;
            Item.Amount = Saved.Amount;
            Item.Durability = Saved.Durability;
            Item.ChargeWh = Saved.ChargeWh;
            Inventory->SetSlot(Index, Item);
        }
        if (AZorvPlayerState* PS = Character->GetPlayerState<AZorvPlayerState>())
        {
            PS->EmployeeNumber = Record->EmployeeNumber;
            PS->Clearance = Record->Clearance;
            PS->LitresExcavated = Record->LitresExcavated;
            PS->ValueDeliveredCents = Record->ValueDeliveredCents;
            PS->Deliveries = Record->Deliveries;
            PS->DeepestM = Record->DeepestM;
            PS->Discoveries = Record->Discoveries;
            PS->ForceNetUpdate();
        }
        if (Record->bHasLocation)
        {
            Character->SetActorLocation(Record->Location + FVector(0.0, 0.0, 20.0), false, nullptr, ETeleportType::TeleportPhysics);
        }
        // Back to the slots the worker has unlocked; items past them stay in the hidden slots.
        Inventory->NumSlots = HotbarSlots;
        Inventory->MarkChanged();
        return;
    }

    if (Registry)
    {
        for (const FName& ToolId : StarterKit)
        {
            if (UZorvToolDef* Tool = Registry->FindTool(ToolId))
            {
                FZorvItemInstance Item;
                Item.Tool = Tool;
                Item.Amount = 0.f;
                Item.Durability = Tool->MaxDurability;
                Item.ChargeWh = Tool->BatteryCapacityWh;
                Inventory->AddItem(Item);
            }
        }
    }
    Inventory->SetActiveSlot(0);
    Inventory->MarkChanged();
}

FString AZorvGameMode::PlayerSaveKey(const APlayerState* PlayerState)
{
    if (!PlayerState)
    {
        return "Unknown";
    }
    const FUniqueNetIdRepl& Id = PlayerState->GetUniqueId();
    if (Id.IsValid() && !Id.ToString().empty())
    {
        return Id.ToString();
    }
    return PlayerState->GetPlayerName();
}

void AZorvGameMode::CapturePlayer(AController* Controller, FZorvSavedPlayer& Out) const
{
    if (!Controller)
    {
        return;
    }
    const APlayerState* PS = Controller->GetPlayerState();
    Out.Name = PlayerSaveKey(PS);
    Out.DisplayName = PS ? PS->GetPlayerName() : FString();
    if (const AZorvPlayerState* ZPS = Cast<AZorvPlayerState>(PS))
    {
        Out.EmployeeNumber = ZPS->EmployeeNumber;
        Out.Clearance = ZPS->Clearance;
        Out.LitresExcavated = ZPS->LitresExcavated;
        Out.ValueDeliveredCents = ZPS->ValueDeliveredCents;
        Out.Deliveries = ZPS->Deliveries;
        Out.DeepestM = ZPS->DeepestM;
        Out.Discoveries = ZPS->Discoveries;
    }
    const AZorvCharacter* Character = Controller->GetPawn<AZorvCharacter>();
    if (!Character || !Character->Inventory)
    {
        return;
    }
    const UZorvInventoryComponent* Inventory = Character->Inventory.Get();
    Out.NumSlots = Inventory->NumSlots;
    Out.Slots.clear();
    for (const FZorvItemInstance& Item : Inventory->Slots)
    {
        FZorvSavedItem Saved;
        Saved.ToolId = Item.Tool ? Item.Tool->ToolId : FName();
        Saved.ResourceId = Item.Resource ? Item.Resource->ResourceId : FName();
        Saved.Amount = Item.Amount;
        Saved.Durability = Item.Durability;
        Saved.ChargeWh = Item.ChargeWh;
        Out.Slots.push_back(Saved);
    }
    Out.Location = Character->GetActorLocation();
    Out.bHasLocation = true;
    Out.Sack.clear();
}

void AZorvGameMode::CacheRejoinKit(AController* Controller)
{
    if (!Controller || !Controller->GetPlayerState())
    {
        return;
    }
    FZorvSavedPlayer Record;
    CapturePlayer(Controller, Record);
    if (Record.Slots.empty() && RejoinKits.count(Record.Name))
    {
        return;
    }
    UE_LOG(LogZorvane, Log, "Kept %s's kit for rejoin (%d slots)", Str::StripControlChars(Record.Name).c_str(), CountSlots(Record));
    RejoinKits[Record.Name] = std::move(Record);
}

void AZorvGameMode::Logout(AController* Exiting)
{
    if (APlayerController* PC = Cast<APlayerController>(Exiting); PC && PC->GetPlayerState())
    {
        CacheRejoinKit(PC);
        if (AutosaveSeconds > 0.f)
        {
            AutosaveCountdown = std::min(AutosaveCountdown, DepartureSaveSeconds);
        }
        if (GetGameState<AZorvGameState>())
        {
            TellCrew(Str::Printf("%s clocked out.", PC->GetPlayerState()->GetPlayerName().c_str()));
        }
    }
    Super::Logout(Exiting);
    UpdateSessionInfo();
}

// --- Saving ---------------------------------------------------------------------------------

void AZorvGameMode::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (AutosaveSeconds <= 0.f || bExitSaveDone || !bSiteStarted)
    {
        return;
    }
    AutosaveCountdown -= DeltaSeconds;
    if (AutosaveCountdown <= 0.f)
    {
        AutosaveCountdown = AutosaveSeconds;
        SaveSite(true);
    }
}

bool AZorvGameMode::SaveSite(bool bNotify)
{
    if (bExitSaveDone)
    {
        UE_LOG(LogZorvane, Log, "SaveSite: skipped, the exit save of '%s' is final.", SlotName.c_str());
        // The site on disk is the exit save's: report that, so a failed exit save is never
        // passed off as saved.
        return bExitSaveSucceeded;
    }
    const bool bSaved = SaveWorld(SlotName, true, true);
    if (bSaved && bNotify)
    {
        UE_LOG(LogZorvane, Log, "Site saved: %s", SiteName.c_str());
        for (const TObjectPtr<APlayerController>& Controller : GetWorld()->GetPlayerControllers())
        {
            if (AZorvPlayerController* ZorvController = Cast<AZorvPlayerController>(Controller.Get()))
            {
                ZorvController->ClientSiteSaved(SiteName);
            }
        }
    }
    UpdateSessionInfo();
    return bSaved;
}

void AZorvGameMode::SaveOnExit(const FString& ReasonText)
{
    if (bExitSaveDone || !bSiteStarted || !HasAuthority() || !GetWorld())
    {
        return;
    }
    bExitSaveDone = true;
    const bool bSaved = SaveWorld(SlotName, false, false);
    bExitSaveSucceeded = bSaved;
    UE_LOG(LogZorvane, Log, "Exit save (%s): site '%s' %s", ReasonText.c_str(), SlotName.c_str(), bSaved ? "saved" : "NOT saved");
}

FString AZorvGameMode::SaveFilePath(const FString& Slot)
{
    return ZorvSiteList::SaveFilePath(Slot);
}

bool AZorvGameMode::SaveWorld(const FString& Slot, bool bWithThumbnail, bool bQueueWrite)
{
    const double Start = FPlatformTime::Seconds();
    const FString Path = SaveFilePath(Slot);
    if (Path.empty())
    {
        UE_LOG(LogZorvane, Warning, "SaveWorld: refused the slot name; nothing saved.");
        return false;
    }
    UZorvSaveGame* Record = NewObject<UZorvSaveGame>();
    Record->SavedAtUtc = FDateTime::UtcNow().ToIso8601();
    Record->SiteName = SiteName;
    Record->TerrainSeed = SiteGen.Seed;
    Record->TerrainGenVersion = SiteGen.Version;
    Record->TerrainTraits = SiteGen.Traits;
    if (const AZorvGameState* GS = GetGameState<AZorvGameState>())
    {
        Record->bRelaxed = GS->bRelaxed;
        Record->BalanceCents = GS->BalanceCents;
        Record->LifetimeEarningsCents = GS->LifetimeEarningsCents;
        Record->CompanyXP = GS->CompanyXP;
        Record->CompanyLevel = GS->CompanyLevel;
        Record->Day = GS->Day;
        Record->ShiftSecondsRemaining = GS->ShiftSecondsRemaining;
        Record->Unlocks = GS->Unlocks;
        for (const TObjectPtr<APlayerState>& PS : GS->PlayerArray)
        {
            if (PS && PS->GetOwner())
            {
                if (AController* Controller = Cast<AController>(PS->GetOwner()))
                {
                    FZorvSavedPlayer Crew;
                    CapturePlayer(Controller, Crew);
                    Record->Players.push_back(std::move(Crew));
                }
            }
        }
    }
    // Workers who left this session, and saved ones who have not come back yet, stay crew.
    for (const auto& Kept : {&RejoinKits, &SavedPlayers})
    {
        for (const auto& [Key, Crew] : *Kept)
        {
            const bool bPresent = std::any_of(Record->Players.begin(), Record->Players.end(),
                                              [&Key](const FZorvSavedPlayer& Saved) { return Saved.Name == Key; });
            if (!bPresent)
            {
                Record->Players.push_back(Crew);
            }
        }
    }

    // A save whose file never reaches the disk is reported to the crew, never as saved.
    TWeakObjectPtr<AZorvGameMode> WeakThis(this);
    const FString SavedSlot = Slot;
    auto OnSaved = [WeakThis, SavedSlot](bool bWritten) {
        if (bWritten)
        {
            return;
        }
        UE_LOG(LogZorvane, Warning, "Save of slot '%s' did not reach the disk.", SavedSlot.c_str());
        if (AZorvGameMode* GameMode = WeakThis.Get())
        {
            GameMode->TellCrew(ZorvSiteSave::SaveFailedMessage(GameMode->SiteName));
        }
    };
    const bool bSaved = ZorvSiteSave::WriteRecord(GetWorld(), Slot, *Record, bQueueWrite, bWithThumbnail, std::move(OnSaved));
    Record->MarkAsGarbage();
    if (!bSaved)
    {
        TellCrew(ZorvSiteSave::SaveFailedMessage(SiteName));
    }
    LastSaveMs = (FPlatformTime::Seconds() - Start) * 1000.0;
    UE_LOG(LogZorvane, Log, "SaveWorld '%s': %s in %.1f ms", Slot.c_str(), bQueueWrite ? "queued" : (bSaved ? "written" : "FAILED"), LastSaveMs);
    return bSaved;
}

bool AZorvGameMode::PeekSavedSiteGen(const FString& Slot, FZorvSiteGen& OutGen) const
{
    FZorvSiteGen Gen;
    if (!ZorvSiteList::PeekSiteGen(Slot, Gen.Seed, Gen.Version, Gen.Traits))
    {
        return false;
    }
    Gen.bValid = true;
    OutGen = Gen;
    return true;
}

bool AZorvGameMode::LoadWorld(const FString& Slot)
{
    UZorvSaveGame* Record = ZorvSiteList::LoadSiteRecord(Slot);
    if (!Record)
    {
        UE_LOG(LogZorvane, Warning, "LoadWorld: site '%s' could not be read.", Slot.c_str());
        return false;
    }
    if (!Record->SiteName.empty())
    {
        SiteName = Str::StripControlChars(Record->SiteName);
    }
    if (AZorvGameState* GS = GetGameState<AZorvGameState>())
    {
        GS->bRelaxed = Record->bRelaxed;
        GS->BalanceCents = Record->BalanceCents;
        GS->LifetimeEarningsCents = Record->LifetimeEarningsCents;
        GS->CompanyXP = Record->CompanyXP;
        GS->CompanyLevel = Record->CompanyLevel;
        GS->Day = std::max(Record->Day, 1);
        GS->ShiftSecondsRemaining = Record->ShiftSecondsRemaining;
        GS->Unlocks = Record->Unlocks;
        GS->ForceNetUpdate();
    }
    SavedPlayers.clear();
    for (const FZorvSavedPlayer& Crew : Record->Players)
    {
        if (!Crew.Name.empty())
        {
            SavedPlayers[Crew.Name] = Crew;
        }
    }
    Record->MarkAsGarbage();

    // Workers already present (the host logs in before play starts) take their records now.
    if (UWorld* World = GetWorld())
    {
        for (const TObjectPtr<APlayerController>& Ptr : World->GetPlayerControllers())
        {
            APlayerController* PC = Ptr.Get();
            if (PC && PC->GetPawn<AZorvCharacter>() && PC->GetPlayerState())
            {
                const FString Key = PlayerSaveKey(PC->GetPlayerState());
                if (auto It = SavedPlayers.find(Key); It != SavedPlayers.end())
                {
                    const FZorvSavedPlayer Crew = It->second;
                    SavedPlayers.erase(It);
                    ApplySavedPlayer(PC->GetPawn<AZorvCharacter>(), &Crew);
                }
            }
        }
    }
    UE_LOG(LogZorvane, Log, "LoadWorld: site '%s' read from slot %s", SiteName.c_str(), Slot.c_str());
    return true;
}

// --- Commands -------------------------------------------------------------------------------

bool AZorvGameMode::IsHostController(const APlayerController* Controller) const
{
    return Controller && Controller->IsLocalController() && Controller->GetWorld() == GetWorld();
}

bool AZorvGameMode::HandleSaveCommand(APlayerController* Sender, const FString& Slot)
{
    if (!IsHostController(Sender))
    {
        UE_LOG(LogZorvane, Warning, "Save command refused: only the host may save the site.");
        return false;
    }
    if (Slot.empty())
    {
        return SaveSite(true);
    }
    FString Reason;
    if (!ZorvSiteList::CheckSlotName(Slot, Reason))
    {
        TellCrew(ZorvSiteList::RefusedSlotMessage(Slot, Reason));
        return false;
    }
    if (bExitSaveDone)
    {
        UE_LOG(LogZorvane, Log, "SaveSite: skipped, the exit save of '%s' is final.", SlotName.c_str());
        return false;
    }
    return SaveWorld(Slot, true, false);
}

bool AZorvGameMode::HandleLoadCommand(APlayerController* Sender, const FString& Slot)
{
    if (!IsHostController(Sender))
    {
        UE_LOG(LogZorvane, Warning, "Load command refused: only the host may load a site.");
        return false;
    }
    FString Reason;
    if (!ZorvSiteList::CheckSlotName(Slot, Reason))
    {
        TellCrew(ZorvSiteList::RefusedSlotMessage(Slot, Reason));
        return false;
    }
    return ReopenSite(this, Slot);
}

bool AZorvGameMode::ReopenSite(const UObject* WorldContextObject, const FString& Slot)
{
    FString Reason;
    if (!ZorvSiteList::CheckSlotName(Slot, Reason))
    {
        UE_LOG(LogZorvane, Warning, "ReopenSite refused: %s", Reason.c_str());
        return false;
    }
    UWorld* World = UGameplayStatics::GetWorldFromContext(WorldContextObject);
    if (!World)
    {
        return false;
    }
    return World->ServerTravel(Str::Printf("%s?listen?load=%s", World->GetMapName().c_str(), Slot.c_str()), true);
}

// --- Session and exit hooks -----------------------------------------------------------------

void AZorvGameMode::UpdateSessionInfo()
{
    UWorld* World = GetWorld();
    if (!World || World->GetNetMode() != NM_ListenServer)
    {
        return;
    }
    if (UZorvSessionSubsystem* Sessions = UZorvSessionSubsystem::Get(this))
    {
        const AZorvGameState* GS = GetGameState<AZorvGameState>();
        Sessions->UpdateAdvertisedSite(GS ? GS->Day : 1, GetNumPlayers());
    }
}

void AZorvGameMode::BindExitHooks()
{
    if (bHooksBound)
    {
        return;
    }
    bHooksBound = true;
    TWeakObjectPtr<AZorvGameMode> WeakThis(this);
    QuitHook = UEngine::OnExitCommand.AddLambda([WeakThis] {
        if (AZorvGameMode* GameMode = WeakThis.Get())
        {
            GameMode->SaveOnExit("quit");
        }
    });
    // A closed window and a stop signal both reach the game as the engine's exit request, which
    // tears the world down: that is the exit save's last chance before the actors end play.
    EngineExitHook = FWorldDelegates::OnWorldBeginTearDown.AddLambda([WeakThis](UWorld* World) {
        AZorvGameMode* GameMode = WeakThis.Get();
        if (GameMode && World && World == GameMode->GetWorld() && GEngine && GEngine->IsExitRequested())
        {
            GameMode->SaveOnExit("engine exit");
        }
    });
}

void AZorvGameMode::UnbindExitHooks()
{
    if (!bHooksBound)
    {
        return;
    }
    UEngine::OnExitCommand.Remove(QuitHook);
    FWorldDelegates::OnWorldBeginTearDown.Remove(EngineExitHook);
    QuitHook = FDelegateHandle();
    EngineExitHook = FDelegateHandle();
    bHooksBound = false;
}

void AZorvGameMode::EndPlay(EEndPlayReason Reason)
{
    if (Reason == EEndPlayReason::Quit)
    {
        SaveOnExit("end of play");
    }
    UnbindExitHooks();
    if (GetWorld() && GetWorld()->GetNetMode() == NM_ListenServer)
    {
        if (UZorvSessionSubsystem* Sessions = UZorvSessionSubsystem::Get(this))
        {
            Sessions->EndHostedSession();
        }
    }
    Super::EndPlay(Reason);
}
