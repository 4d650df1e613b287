#include "Zorvane/Core/ZorvGameMode.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/Crc.h"
#include "Engine/Core/DateTime.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/World/Engine.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/GameSession.h"
#include "Engine/World/GameplayStatics.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/PlayerState.h"
#include "Engine/World/World.h"
#include "Zorvane/ComedyLink/ZorvComedyLink.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Online/ZorvSessionSubsystem.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Save/ZorvSaveGame.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSaveWriter.h"
#include "Zorvane/Save/ZorvSiteGather.h"
#include "Zorvane/Save/ZorvSiteList.h"
#include "Zorvane/Save/ZorvSiteName.h"
#include "Zorvane/Save/ZorvSiteRestore.h"
#include "Zorvane/Save/ZorvSiteSave.h"
#include "Zorvane/Camp/ZorvLostAndFound.h"
#include "Zorvane/Camp/ZorvCamp.h"
#include "Zorvane/Processing/ZorvPartsBin.h"
#include "Zorvane/Camp/ZorvOfficeDoor.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvContent/Icons/ZorvIconTexture.h"
#include "Engine/Render/RenderSettings.h"
#include "Zorvane/Data/ZorvHandedClass.h"

#include <algorithm>

ZCLASS_IMPL(AZorvGameMode)

namespace
{
// Raises one game mode's restore flag for one scope, so an early return cannot leave it set.
struct FRestoringSiteScope
{
    explicit FRestoringSiteScope(bool& InFlag) : Flag(InFlag) { Flag = true; }
    ~FRestoringSiteScope() { Flag = false; }
    bool& Flag;
    FRestoringSiteScope(const FRestoringSiteScope&) = delete;
    FRestoringSiteScope& operator=(const FRestoringSiteScope&) = delete;
};

} // namespace

AZorvGameMode::AZorvGameMode()
{
    DefaultPawnClass = AZorvCharacter::StaticClass();
    PlayerControllerClass = AZorvPlayerController::StaticClass();
    PlayerStateClass = AZorvPlayerState::StaticClass();
    GameStateClass = AZorvGameState::StaticClass();
    // The in-game HUD lives in the interface layer above this one, which hands its class in.
    if (UClass* Hud = TZorvHandedClass<FZorvSiteHUDSlot>::Get())
    {
        HUDClass = Hud;
    }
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

void AZorvGameMode::TellPlayer(APlayerController* Player, const FText& Message)
{
    if (!Player)
    {
        return;
    }
    // The worker's line reaches the player's own machine; without a worker the controller's
    // own message is all there is.
    if (IZorvWorker* Worker = dynamic_cast<IZorvWorker*>(Player->GetPawn()))
    {
        Worker->ClientMessage(Message);
        return;
    }
    Player->ClientMessage(Message.ToString());
}

void AZorvGameMode::TellCrew(const FString& Message) const
{
    if (AZorvGameState* GS = GetGameState<AZorvGameState>())
    {
        GS->PostEvent(Message);
    }
}

TOptional<FZorvSaveSlot> AZorvGameMode::CheckedSlotOption(const FString& Options, const FString& Key)
{
    const FString Value = UGameplayStatics::ParseOption(Options, Key);
    if (Value.empty())
    {
        return std::nullopt;
    }
    FString Reason;
    TOptional<FZorvSaveSlot> Slot = FZorvSaveSlot::Make(Value, Reason);
    if (!Slot)
    {
        UE_LOG(LogZorvane, Warning, "Ignored the travel option %s: %s", Key.c_str(), Reason.c_str());
    }
    return Slot;
}

// --- Start of the session -----------------------------------------------------------------

void AZorvGameMode::InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage)
{
    Super::InitGame(MapName, Options, ErrorMessage);
    // The HUD's first frame takes every tool icon. Painted from here, before the ground's
    // generation fills the workers, they are ready by then; from the HUD's own begin play they
    // wait behind the ground and the first frame paints most of them itself.
    if (!ProcessDrawsNothing())
    {
        UZorvIconTexture::PaintToolIconsAhead();
    }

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

    const TOptional<FZorvSaveSlot> SiteSlot = CheckedSlotOption(Options, "site");
    Session.SiteName = ZorvSiteName::DecodeNameFromUrl(UGameplayStatics::ParseOption(Options, "sitename"));

    // A named slot with a save file continues that site. A save file lost to a crash is put
    // back from the slot's finished temporary file or its ".bak" first, so a new site never
    // starts over a saved one.
    if (SiteSlot && !LoadSlot && !bNewSiteWanted && ZorvSiteList::RecoverSaveFile(*SiteSlot))
    {
        LoadSlot = SiteSlot;
    }
    // Without a slot, continue the newest saved site.
    if (!LoadSlot && !bNewSiteWanted && !SiteSlot)
    {
        FZorvSiteInfo Newest;
        FString Reason;
        if (ZorvSiteList::FindNewestSite(Newest))
        {
            LoadSlot = FZorvSaveSlot::Make(Newest.Slot, Reason);
        }
    }
    SlotName = SiteSlot ? *SiteSlot : LoadSlot ? *LoadSlot : FZorvSaveSlot::Autosave();
    if (Session.SiteName.empty())
    {
        Session.SiteName = ZorvSiteName::DefaultSiteName(FCrc::Strihash_DEPRECATED(SlotName.Name()));
    }

    SiteGen = FZorvSiteGen();
    FZorvSiteGen Saved;
    if (LoadSlot && PeekSavedSiteGen(*LoadSlot, Saved))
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
           LoadSlot ? ", from its save" : "");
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
    // The staff locker stands at its camp spot on every site.
    ZorvCamp::EnsureLocker(GetWorld());
    // So does the lost-and-found, which keeps the site's loose items bounded.
    AZorvLostAndFound::Ensure(GetWorld());

    if (UZorvContentRegistry* Registry = GetRegistry(); Registry && GS)
    {
        GS->AllOrders = Registry->WorkOrders;
    }
    // The comedy director comes before the load, which restores its counters.
    IZorvComedyLink::Spawn(GetWorld());

    bool bRestored = false;
    if (LoadSlot)
    {
        {
            FRestoringSiteScope Restoring(bRestoringSite);
            bRestored = LoadWorld(*LoadSlot);
        }
        if (bRestored)
        {
            // Work lights lent to the crew at the office door go back to the stores.
            AZorvOfficeDoor::ReturnLoanerWorkLights(GetWorld());
        }
        if (!bRestored && Str::EqualsIgnoreCase(LoadSlot->Name(), SlotName.Name()))
        {
            if (FFileManager::Get().FileExists(SlotName.SaveFilePath()) || FFileManager::Get().FileExists(SlotName.BackupFilePath()))
            {
                SlotName = FZorvSaveSlot::MakeNew();
                UE_LOG(LogZorvane, Warning, "Could not load site '%s'; it is left untouched on disk and this session saves to '%s'.",
                       LoadSlot->Name().c_str(), SlotName.Name().c_str());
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

    // A site with a furnace but no parts bin gets its bin now; one left at the old spot moves.
    AZorvPartsBin::DeliverIfMissing(GetWorld());
    // A new site starts with crates, barrels and boulders about it, once its ground is there; a
    // restored one has those it kept. Only on the site's own ground, not on a test ground.
    bCampBreakablesPending = !bRestored && HasAuthority() && bool(TActorIterator<AZorvSiteTerrain>(GetWorld()));
    CampBreakablesWaitSeconds = 60.f;
    PlaceCampBreakables(0.f);

    AutosaveCountdown = AutosaveSeconds;
    bSiteStarted = true;
    if (HasAuthority())
    {
        BindExitHooks();
    }

    if (GS)
    {
        GS->SiteName = Session.SiteName;
        if (APlayerController* Host = GetWorld() ? GetWorld()->GetFirstPlayerController() : nullptr;
            Host && Host->IsLocalController() && Host->GetPlayerState())
        {
            GS->HostName = Host->GetPlayerState()->GetPlayerName();
            GS->HostPlayerId = Host->GetPlayerState()->GetPlayerId();
        }
    }
    UE_LOG(LogZorvane, Log, "Site '%s' (slot %s)%s", Session.SiteName.c_str(), SlotName.Name().c_str(), bRestored ? " restored" : " started");

    if (GetWorld() && GetWorld()->GetNetMode() == NM_ListenServer)
    {
        if (UZorvSessionSubsystem* Sessions = UZorvSessionSubsystem::Get(this))
        {
            Sessions->AdvertiseSite(Session.SiteName, GS ? GS->Day : 1, std::max(GetNumPlayers(), 1), MaxCrew);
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
        // The badge follows the player (their net id), never a login name two machines share.
        TArray<int32> Worn;
        if (const AGameStateBase* State = GetGameState<AGameStateBase>())
        {
            for (const TObjectPtr<APlayerState>& Other : State->PlayerArray)
            {
                if (const AZorvPlayerState* Worker = Cast<AZorvPlayerState>(Other.Get()); Worker && Worker != PS)
                {
                    Worn.push_back(Worker->EmployeeNumber);
                }
            }
        }
        PS->EmployeeNumber = AZorvPlayerState::FreeBadgeNumberFor(FZorvCrewRecords::PlayerSaveKey(PS), Worn);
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

    const TOptional<FZorvSavedPlayer> Record = Session.Crew.Claim(PS);
    ApplySavedPlayer(Character, Record ? &*Record : nullptr, Record || Session.Crew.TakeStarterKit(PS));
    if (Record)
    {
        UE_LOG(LogZorvane, Log, "%s got back what was kept for them", Str::StripControlChars(PS->GetPlayerName()).c_str());
    }
    else
    {
        ArrivedWithoutRecord.push_back(NewPlayer);
    }
    // Every working day starts in the site office: a worker who arrives starts there too.
    if (AZorvOfficeDoor* Door = AZorvOfficeDoor::Find(this))
    {
        Door->PlaceNewcomer(Cast<APlayerController>(NewPlayer));
    }

    if (AutosaveSeconds > 0.f)
    {
        AutosaveCountdown = std::min(AutosaveCountdown, ArrivalSaveSeconds);
    }
}

void AZorvGameMode::ApplySavedPlayer(AZorvCharacter* Character, const FZorvSavedPlayer* Record, bool bStarterKit)
{
    if (!Character || !Character->Inventory)
    {
        return;
    }
    UZorvContentRegistry* Registry = GetRegistry();
    if (Record)
    {
        FZorvCrewRecords::Apply(Character, *Record, Registry);
        return;
    }
    UZorvInventoryComponent* Inventory = Character->Inventory.Get();
    Inventory->Clear();
    Inventory->NumSlots = UZorvInventoryComponent::BaseSlotCount();
    if (Registry && bStarterKit)
    {
        if (const APlayerState* State = Character->GetPlayerState())
        {
            UE_LOG(LogZorvane, Log, "%s got the starter kit", Str::StripControlChars(State->GetPlayerName()).c_str());
        }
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

void AZorvGameMode::NoteCrewRenamed(APlayerController* Player)
{
    // A player joins under their machine's login name and takes their crew name a moment later;
    // what they left with (or saved) is kept under the crew name, so it is looked for again once.
    const auto It = std::find_if(ArrivedWithoutRecord.begin(), ArrivedWithoutRecord.end(),
                                 [Player](const TWeakObjectPtr<AController>& Arrived) { return Arrived.Get() == Player; });
    if (It == ArrivedWithoutRecord.end())
    {
        return;
    }
    ArrivedWithoutRecord.erase(It);
    AZorvCharacter* Character = Player ? Player->GetPawn<AZorvCharacter>() : nullptr;
    const APlayerState* PS = Player ? Player->GetPlayerState() : nullptr;
    if (!Character || !PS)
    {
        return;
    }
    if (const TOptional<FZorvSavedPlayer> Record = Session.Crew.Claim(PS))
    {
        ApplySavedPlayer(Character, &*Record, true);
        UE_LOG(LogZorvane, Log, "%s took their crew name and got back what was kept for them", Str::StripControlChars(PS->GetPlayerName()).c_str());
    }
}

void AZorvGameMode::Logout(AController* Exiting)
{
    if (APlayerController* PC = Cast<APlayerController>(Exiting); PC && PC->GetPlayerState())
    {
        Session.Crew.KeepRejoinKit(PC, StarterKit);
        if (AutosaveSeconds > 0.f)
        {
            AutosaveCountdown = std::min(AutosaveCountdown, DepartureSaveSeconds);
        }
        if (GetGameState<AZorvGameState>())
        {
            TellCrew(Str::Printf("%s clocked out.", PC->GetPlayerState()->GetPlayerName().c_str()));
        }
    }
    ArrivedWithoutRecord.erase(std::remove_if(ArrivedWithoutRecord.begin(), ArrivedWithoutRecord.end(),
                                              [Exiting](const TWeakObjectPtr<AController>& Arrived) { return !Arrived.Get() || Arrived.Get() == Exiting; }),
                               ArrivedWithoutRecord.end());
    Super::Logout(Exiting);
    UpdateSessionInfo();
}

// --- Saving ---------------------------------------------------------------------------------

void AZorvGameMode::PlaceCampBreakables(float DeltaSeconds)
{
    if (!bCampBreakablesPending)
    {
        return;
    }
    CampBreakablesWaitSeconds -= DeltaSeconds;
    const bool bLastTry = CampBreakablesWaitSeconds <= 0.f;
    if (ZorvCamp::PlaceBreakables(GetWorld(), SiteGen.Seed, nullptr, bLastTry) || bLastTry)
    {
        bCampBreakablesPending = false;
    }
}

void AZorvGameMode::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    PlaceCampBreakables(DeltaSeconds);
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
        UE_LOG(LogZorvane, Log, "SaveSite: skipped, the exit save of '%s' is final.", SlotName.Name().c_str());
        // The site on disk is the exit save's: report that, so a failed exit save is never
        // passed off as saved. Its write may still be on the writer.
        if (ExitSaveWritten)
        {
            ZorvSaveWriter::WaitForPendingWrite();
            bExitSaveSucceeded = ExitSaveWritten->load() == 1;
        }
        return bExitSaveSucceeded;
    }
    const bool bSaved = SaveWorld(SlotName, true, true);
    if (bSaved && bNotify)
    {
        UE_LOG(LogZorvane, Log, "Site saved: %s", Session.SiteName.c_str());
        for (const TObjectPtr<APlayerController>& Controller : GetWorld()->GetPlayerControllers())
        {
            if (AZorvPlayerController* ZorvController = Cast<AZorvPlayerController>(Controller.Get()))
            {
                ZorvController->ClientSiteSaved(Session.SiteName);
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
    // The file write would hold the game thread for as long as the disk takes (tens of
    // milliseconds, far more on a busy disk), so it goes to the save writer like any other save;
    // the process's exit waits for the writer, and the line below is logged once the file is in
    // place (or is not).
    auto Written = std::make_shared<std::atomic<int32>>(-1);
    const FString Reason = ReasonText;
    const FString Slot = SlotName.Name();
    ExitSaveReport = [Written, Reason, Slot](bool bWritten) {
        Written->store(bWritten ? 1 : 0);
        UE_LOG(LogZorvane, Log, "Exit save (%s): site '%s' %s", Reason.c_str(), Slot.c_str(), bWritten ? "saved" : "NOT saved");
    };
    const bool bSaved = SaveWorld(SlotName, false, true);
    // SaveWorld takes the report along with a queued write; one left here was never handed on.
    const bool bHandedOn = !ExitSaveReport;
    ExitSaveReport = nullptr;
    bExitSaveSucceeded = bSaved;
    if (bSaved && bHandedOn)
    {
        ExitSaveWritten = Written;
        // Once the site's world has ended, the exit save is on the disk: whatever comes next
        // (the menu, another session, the process's end) finds it there.
        UWorld* World = GetWorld();
        auto Handle = std::make_shared<FDelegateHandle>();
        *Handle = FWorldDelegates::OnWorldCleanup.AddLambda([World, Handle](UWorld* Cleaned, bool, bool) {
            if (Cleaned == World)
            {
                ZorvSaveWriter::WaitForPendingWrite();
                FWorldDelegates::OnWorldCleanup.Remove(*Handle);
            }
        });
        return;
    }
    UE_LOG(LogZorvane, Log, "Exit save (%s): site '%s' %s", ReasonText.c_str(), SlotName.Name().c_str(), bSaved ? "saved" : "NOT saved");
}

bool AZorvGameMode::SaveWorld(const FZorvSaveSlot& Slot, bool bWithThumbnail, bool bQueueWrite, FOnSaveWritten OnWritten)
{
    // A save whose file never reaches the disk is reported to the crew, never as saved.
    TWeakObjectPtr<AZorvGameMode> WeakThis(this);
    const FString SavedSlot = Slot.Name();
    auto OnSaved = [WeakThis, SavedSlot, OnWritten](bool bWritten) {
        if (!bWritten)
        {
            UE_LOG(LogZorvane, Warning, "Save of slot '%s' did not reach the disk.", SavedSlot.c_str());
            if (AZorvGameMode* GameMode = WeakThis.Get())
            {
                GameMode->TellCrew(ZorvSiteSave::SaveFailedMessage(GameMode->Session.SiteName));
            }
        }
        if (OnWritten)
        {
            OnWritten(bWritten);
        }
    };
    ZorvSiteSave::FOnWrittenOnWorker OnWorker = std::move(ExitSaveReport);
    ExitSaveReport = nullptr;
    const bool bSaved = ZorvSiteGather::SaveSite(GetWorld(), GetGameState<AZorvGameState>(), Slot, Session, bWithThumbnail, bQueueWrite,
                                                 std::move(OnSaved), &LastSaveMs, std::move(OnWorker));
    if (!bSaved)
    {
        TellCrew(ZorvSiteSave::SaveFailedMessage(Session.SiteName));
    }
    return bSaved;
}

bool AZorvGameMode::PeekSavedSiteGen(const FZorvSaveSlot& Slot, FZorvSiteGen& OutGen) const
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

bool AZorvGameMode::LoadWorld(const FZorvSaveSlot& Slot)
{
    return ZorvSiteRestore::Restore(GetWorld(), GetGameState<AZorvGameState>(), GetRegistry(), Slot, Session);
}

// --- Commands -------------------------------------------------------------------------------

bool AZorvGameMode::IsHostController(const APlayerController* Controller) const
{
    return Controller && Controller->IsLocalController() && Controller->GetWorld() == GetWorld();
}

bool AZorvGameMode::HandleSaveCommand(APlayerController* Sender, const FString& Slot, FOnSaveWritten OnWritten)
{
    if (!IsHostController(Sender))
    {
        UE_LOG(LogZorvane, Warning, "Save command refused: only the host may save the site.");
        TellPlayer(Sender, FText::MakeLocalized("ZorvGameMode", "HostSavesOnly", "Only the host can save the site."));
        return false;
    }
    if (Slot.empty())
    {
        return SaveSite(true);
    }
    FString Reason;
    const TOptional<FZorvSaveSlot> Named = FZorvSaveSlot::Make(Slot, Reason);
    if (!Named)
    {
        TellCrew(ZorvSaveSlot::RefusedSlotMessage(Slot, Reason));
        return false;
    }
    if (bExitSaveDone)
    {
        UE_LOG(LogZorvane, Log, "SaveSite: skipped, the exit save of '%s' is final.", SlotName.Name().c_str());
        return false;
    }
    // Written here, the file held the game thread for as long as the disk took (the longest
    // frames of a session): it goes to the save writer like the autosave's.
    return SaveWorld(*Named, true, true, std::move(OnWritten));
}

bool AZorvGameMode::HandleLoadCommand(APlayerController* Sender, const FString& Slot)
{
    if (!IsHostController(Sender))
    {
        UE_LOG(LogZorvane, Warning, "Load command refused: only the host may load a site.");
        TellPlayer(Sender, FText::MakeLocalized("ZorvGameMode", "HostLoadsOnly", "Only the host can load a site."));
        return false;
    }
    FString Reason;
    const TOptional<FZorvSaveSlot> Named = FZorvSaveSlot::Make(Slot, Reason);
    if (!Named)
    {
        TellCrew(ZorvSaveSlot::RefusedSlotMessage(Slot, Reason));
        return false;
    }
    return ReopenSite(this, *Named);
}

bool AZorvGameMode::ReopenSite(const UObject* WorldContextObject, const FString& Slot)
{
    FString Reason;
    const TOptional<FZorvSaveSlot> Named = FZorvSaveSlot::Make(Slot, Reason);
    if (!Named)
    {
        UE_LOG(LogZorvane, Warning, "ReopenSite refused: %s", Reason.c_str());
        return false;
    }
    return ReopenSite(WorldContextObject, *Named);
}

bool AZorvGameMode::ReopenSite(const UObject* WorldContextObject, const FZorvSaveSlot& Slot)
{
    UWorld* World = UGameplayStatics::GetWorldFromContext(WorldContextObject);
    if (!World)
    {
        return false;
    }
    return World->ServerTravel(Str::Printf("%s?listen?load=%s", World->GetMapName().c_str(), Slot.Name().c_str()), true);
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
