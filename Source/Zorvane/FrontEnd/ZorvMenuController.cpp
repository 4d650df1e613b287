/*
 * Runs the front-end menu for the local player, from the title to the moment a site is opened.
 * Each frame PlayerTick drains the key presses into InputKey, moves the clocks, title, idle screen
 * and session work in TickMenu, and ticks a self-test's automation last. Keys and widget clicks
 * meet in HandleClick, whose ids lead to page changes or to actions. Page changes after the title
 * go through SetPage, which clears the old page's typing, toast and armed shred. Disk work goes
 * through SiteStore and opening a site through TravelSink, both replaceable. Times are stamps from
 * Now(), so a page's age is Now() minus PageTime.
 */
#include "Zorvane/FrontEnd/ZorvMenuController.h"

#include "Zorvane/Data/ZorvRunMode.h"
#include "Zorvane/Notes/ZorvFieldNotes.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvLookPreview.h"
#include "Zorvane/FrontEnd/ZorvAttract.h"
#include "Zorvane/FrontEnd/ZorvAttractDirector.h"
#include "Zorvane/Online/ZorvSessionSubsystem.h"

#include "Engine/Core/Crc.h"
#include "Engine/Core/DateTime.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/Tasks/GameThreadQueue.h"
#include "Engine/Image/PngCodec.h"
#include "Engine/Input/EnhancedInputLocalPlayerSubsystem.h"
#include "Engine/Input/InputAction.h"
#include "Engine/Input/InputMappingContext.h"
#include "Engine/Render/RenderTexture.h"
#include "Engine/World/Engine.h"
#include "Engine/World/GameplayStatics.h"
#include "Engine/World/World.h"
#include "Zorvane/Online/ZorvSessionSubsystem.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSaveWriter.h"
#include "Zorvane/Save/ZorvSiteList.h"
#include "Zorvane/Save/ZorvSiteName.h"
#include "Zorvane/FrontEnd/ZorvMenuHUD.h"
#include "Zorvane/Settings/ZorvUserSettings.h"
#include "Zorvane/Settings/ZorvVideoSettings.h"
#include "Zorvane/FrontEnd/ZorvSettingsForm.h"
#include "Zorvane/Player/ZorvProfile.h"
#include "Zorvane/UI/ZorvUIContext.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(AZorvMenuController)

FZorvStartedSite AZorvMenuController::LastStartedSite;

namespace
{
// A thumbnail is a small screenshot; anything far larger is no thumbnail of ours.
constexpr int64 MaxThumbnailBytes = 4 * 1024 * 1024;
// The file size says nothing about how large the picture unpacks, so each side is checked on its
// own after decoding.
constexpr int32 MaxThumbnailSide = 2048;

// Counts UTF-8 characters, not bytes, by skipping continuation bytes (binary 10xxxxxx). "é" is the
// bytes C3 A9: C3 counts, A9 does not, so the result is 1 where size() says 2.
int32 CountChars(FStringView Text)
{
    int32 N = 0;
    for (char C : Text)
    {
        N += (static_cast<uint8>(C) & 0xC0) != 0x80 ? 1 : 0;
    }
    return N;
}

bool IsDigit(char C)
{
    return C >= '0' && C <= '9';
}

bool IsLetterOrDigit(char C)
{
    return IsDigit(C) || (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
}

// Returns null for a missing, empty, oversized or unreadable picture, so a bad thumbnail costs the
// site row only its image. The size is checked before the file is read into memory.
TSharedPtr<FRenderTexture> LoadThumbnailFile(const FString& Slot)
{
    const FString Path = ZorvSaveSlot::ThumbnailPath(Slot);
    FFileManager& Files = FFileManager::Get();
    if (Path.empty() || !Files.FileExists(Path))
    {
        return nullptr;
    }
    const int64 Size = Files.FileSize(Path);
    if (Size <= 0 || Size > MaxThumbnailBytes)
    {
        UE_LOG(LogZorvane, Warning, "Menu: thumbnail of %s is %lld bytes; showing no thumbnail.", Str::StripControlChars(Slot).c_str(),
               static_cast<long long>(Size));
        return nullptr;
    }
    TArray<uint8> Bytes;
    if (!Files.LoadFileToArray(Bytes, Path))
    {
        return nullptr;
    }
    TOptional<FImage> Image = FPngCodec::Decode(Bytes);
    if (!Image || Image->Width <= 0 || Image->Height <= 0 || Image->Width > MaxThumbnailSide || Image->Height > MaxThumbnailSide)
    {
        UE_LOG(LogZorvane, Warning, "Menu: thumbnail of %s is no readable picture; showing no thumbnail.",
               Str::StripControlChars(Slot).c_str());
        return nullptr;
    }
    return std::make_shared<FRenderTexture>(std::move(*Image));
}
} // namespace

// The store that works on the real save folder. Each operation is a replaceable function, and the
// callers that find one empty fall back or do nothing.
FZorvMenuSiteStore FZorvMenuSiteStore::OnDisk()
{
    FZorvMenuSiteStore Store;
    Store.ListSites = [] { return ZorvSiteList::ListSites(); };
    Store.DeleteSite = [](const FString& Slot, TFunction<void(bool)> OnDone) {
        // Behind every queued save write, on the writer's own pipe: the game thread never
        // waits for the disk, and no save of this slot can land after its files are gone.
        ZorvSaveWriter::QueueTask([Slot, OnDone = std::move(OnDone)] {
            const bool bDeleted = ZorvSiteList::DeleteSite(Slot);
            // The deletion ran on the writer's pipe, but OnDone changes menu state, so the result
            // is handed back to the game thread.
            FGameThreadQueue::Get().Enqueue([OnDone, bDeleted] { OnDone(bDeleted); });
        });
    };
    Store.LoadThumbnail = &LoadThumbnailFile;
    Store.MakeNewSlotName = [] { return ZorvSaveSlot::MakeNewSlotName(); };
    return Store;
}

AZorvMenuController::AZorvMenuController()
{
    bShowMouseCursor = true;
    bEnableClickEvents = true;
}

// StartNewSite and OpenSite travel through this one function. It returns a reference to the
// static, so assigning to it redirects travel for every later call; the default opens the level.
AZorvMenuController::FTravelSink& AZorvMenuController::TravelSink()
{
    static FTravelSink Sink = [](AZorvMenuController& Controller, const FString& Map, const FString& Options) {
        UGameplayStatics::OpenLevel(&Controller, Map, true, Options);
    };
    return Sink;
}

FZorvMenuSiteStore& AZorvMenuController::SiteStore()
{
    static FZorvMenuSiteStore Store = FZorvMenuSiteStore::OnDisk();
    return Store;
}

// Real time rather than game time, so page ages and toasts run on while the world is paused.
// Without a world it is 0.
double AZorvMenuController::Now() const
{
    const UWorld* World = GetWorld();
    return World ? World->GetRealTimeSeconds() : 0.0;
}

// True when the memo should show: the file has not been seen, and the run is either no self-test
// or one that asks for the memo. A seen file wins over everything, even a scenario that wants the
// memo.
bool AZorvMenuController::IsHrMemoArmed(bool bSeenFile, bool bSelfTest, bool bSelfTestWantsMemo)
{
    // A self-test runs without the memo in the way, unless its scenario meets the menu as a
    // first-time player does.
    return !(bSeenFile || (bSelfTest && !bSelfTestWantsMemo));
}

// A stored badge wins; 0 means none was given yet. Otherwise the number comes from a hash of the
// name, so the same name gets the same badge each time, from 1000 to 9999: a hash of 123456 leaves
// 6456 after the modulo and gives 7456.
int32 AZorvMenuController::BadgeNumberFor(FStringView Name, int32 LastBadge)
{
    if (LastBadge != 0)
    {
        return LastBadge;
    }
    return static_cast<int32>(FCrc::Strihash_DEPRECATED(Name) % 9000u) + 1000;
}

// Keeps whole, well-formed UTF-8 characters and drops control characters, up to MaxChars
// characters. The limit counts characters, so the result may hold up to four times as many bytes,
// but a character is not cut in half.
FString AZorvMenuController::CleanTypedText(FStringView Text, int32 MaxChars)
{
    FString Out;
    int32 Chars = 0;
    for (size_t I = 0; I < Text.size();)
    {
        const uint8 Lead = static_cast<uint8>(Text[I]);
        // The lead byte's top bits give the sequence length: C3 (11000011) shifted right by 5 is
        // 6, so two bytes. A stray continuation byte matches nothing and gets 0, which marks it
        // invalid.
        const size_t Len = Lead < 0x80 ? 1 : (Lead >> 5) == 0x6 ? 2 : (Lead >> 4) == 0xE ? 3 : (Lead >> 3) == 0x1E ? 4 : 0;
        bool bValid = Len > 0 && I + Len <= Text.size();
        for (size_t K = 1; bValid && K < Len; ++K)
        {
            bValid = (static_cast<uint8>(Text[I + K]) & 0xC0) == 0x80;
        }
        if (!bValid)
        {
            // Only the one bad byte is skipped, not the length it promised, so valid text right
            // after a broken sequence is kept.
            ++I;
            continue;
        }
        if (Len == 1 && (Lead < 0x20 || Lead == 0x7F))
        {
            ++I;
            continue;
        }
        if (Chars >= MaxChars)
        {
            break;
        }
        Out.append(Text.substr(I, Len));
        ++Chars;
        I += Len;
    }
    return Out;
}

// Sets up one menu visit; a controller that is not local stops after the base call. The order
// matters: the site list is read before the name is suggested, because the suggestion uses the
// number of sites, and the automation is made last, when pages, names and commands are ready for
// it.
void AZorvMenuController::BeginPlay()
{
    APlayerController::BeginPlay();
    if (!IsLocalController())
    {
        return;
    }
    bShowMouseCursor = true;
    SetInputMode(FInputModeGameAndUI());
    FZorvUserSettings::Get().Apply(this);
    // Wheel steps last a single input tick, so they arrive as actions rather than by polling.
    if (UEnhancedInputLocalPlayerSubsystem* Input = UEnhancedInputLocalPlayerSubsystem::Get(this))
    {
        auto Context = std::make_shared<UInputMappingContext>(FString("IMC_ZorvMenu"));
        // The input system may hold this binding longer than the controller lives, so the handler
        // keeps a weak pointer and does nothing once the menu is gone.
        TWeakObjectPtr<AZorvMenuController> Self(this);
        for (const FKey& Key : {EKeys::MouseScrollUp, EKeys::MouseScrollDown})
        {
            auto Action = std::make_shared<UInputAction>("IA_Menu" + Key.Name, EInputActionValueType::Boolean);
            Context->MapKey(Action, Key);
            Input->GetInputSystem().BindAction(Action, ETriggerEvent::Started, [Self, Key](const FInputActionValue&) {
                if (AZorvMenuController* Menu = Self.Get())
                {
                    Menu->InputKey(Key, true);
                }
            });
        }
        Input->AddMappingContext(Context, 0);
    }
    RefreshSites();
    MakeSuggestedName();
    RollLeaseNumber();
    PageTime = Now();
    const FZorvRunMode& RunMode = FZorvRunMode::Get();
    if (RunMode.bSelfTest)
    {
        // SelfTestName doubles as the self-test flag from here on: empty means a player's visit.
        // It gates the memo, the idle screen and the automation.
        SelfTestName = CleanTypedText(RunMode.Scenario, 64);
    }
    bShowHrMemo = IsHrMemoArmed(ZorvProfile::GetSeenFile(), !SelfTestName.empty(), RunMode.Traits.bFirstLaunchMemo);
    // "ZorvMenuShow <page> [seconds]": the page as it stands that long after it opened, for
    // screenshots and the self-tests ("ZorvMenuShow Title 4" shows the title at 4 s).
    RegisterConsoleCommand(FName("ZorvMenuShow"), [this](const TArray<FString>& Args) {
        static const char* Names[] = {"Title", "Main", "NewSite", "Sites", "Join", "Settings", "Locker"};
        const FString Name = Args.empty() ? FString("Main") : Args[0];
        // No number means 3 s. A negative number becomes 0, and so does text that is not a number,
        // because atof returns 0 for it.
        const float Seconds = Args.size() > 1 ? std::max(0.f, float(std::atof(Args[1].c_str()))) : 3.f;
        for (int32 I = 0; I < 7; ++I)
        {
            if (Str::EqualsIgnoreCase(Name, Names[I]))
            {
                ShowPageAsOf(EZorvMenuPage(I), Seconds);
                return;
            }
        }
        UE_LOG(LogZorvane, Warning, "ZorvMenuShow: no page \"%s\".", Str::StripControlChars(Name).c_str());
    });
    // "ZorvMenuType <text>": the text typed key by key into the field that has the keyboard.
    RegisterConsoleCommand(FName("ZorvMenuType"), [this](const TArray<FString>& Args) {
        if (!Args.empty())
        {
            TypeText(Args[0]);
        }
    });
    // "ZorvMenuClick <id>": the click on a widget, as the self-tests drive the front end.
    RegisterConsoleCommand(FName("ZorvMenuClick"), [this](const TArray<FString>& Args) {
        if (!Args.empty())
        {
            HandleClick(CleanTypedText(Args[0], 160));
        }
    });
    // "ZorvMenuToast <text>": the words as the status toast, to photograph long messages.
    RegisterConsoleCommand(FName("ZorvMenuToast"), [this](const TArray<FString>& Args) {
        if (!Args.empty())
        {
            ShowToast(CleanTypedText(Str::Join(Args, " "), 400));
        }
    });
    // The session's sentence from before this menu (a failed join) is picked up now.
    TickSessions(0);
    if (!SelfTestName.empty() && IZorvMenuAutomation::Factory())
    {
        Automation = IZorvMenuAutomation::Factory()(*this);
    }
}

// Keys come before the clocks, so a press resets the idle time before this frame is judged, and
// the automation comes last, so it sees the finished state. The mouse stays at -1 when no input
// system answers, which TickMenu takes as no position.
void AZorvMenuController::PlayerTick(float DeltaTime)
{
    APlayerController::PlayerTick(DeltaTime);
    if (!IsLocalController())
    {
        return;
    }
    PollKeys();
    float MX = -1, MY = -1;
    if (UEnhancedInputLocalPlayerSubsystem* Input = UEnhancedInputLocalPlayerSubsystem::Get(this))
    {
        Input->GetDeviceState().GetMousePosition(MX, MY);
    }
    TickMenu(DeltaTime, MX, MY);
    if (Automation)
    {
        Automation->Tick(DeltaTime);
    }
}

// While a view target lives, the view is exactly that actor's location and rotation; once it is
// gone, the engine's own view point is used again.
void AZorvMenuController::GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
    if (const AActor* Target = ViewTarget.Get())
    {
        OutLocation = Target->GetActorLocation();
        OutRotation = Target->GetActorRotation();
        return;
    }
    APlayerController::GetPlayerViewPoint(OutLocation, OutRotation);
}

void AZorvMenuController::PollKeys()
{
    // Every press since the last frame, in the order it came, so a tap shorter than a frame
    // still counts.
    UEnhancedInputLocalPlayerSubsystem* Input = UEnhancedInputLocalPlayerSubsystem::Get(this);
    if (!Input)
    {
        return;
    }
    const FInputDeviceState& Device = Input->GetDeviceState();
    // The list is built once. Wheel steps are absent because the actions bound in BeginPlay
    // already send them to InputKey. Keys looked up by name are added only if the engine knows
    // them.
    static const TArray<FKey> Watched = [] {
        TArray<FKey> Keys = {EKeys::Escape, EKeys::Enter, EKeys::SpaceBar, EKeys::Tab, EKeys::BackSpace, EKeys::Up, EKeys::Down,
                             EKeys::Left, EKeys::Right, EKeys::Gamepad_FaceButton_Bottom, EKeys::Gamepad_FaceButton_Right,
                             EKeys::Gamepad_DPad_Up, EKeys::Gamepad_DPad_Down, EKeys::Gamepad_DPad_Left, EKeys::Gamepad_DPad_Right,
                             EKeys::Gamepad_LeftStick_Up, EKeys::Gamepad_LeftStick_Down, EKeys::Gamepad_LeftStick_Left,
                             EKeys::Gamepad_LeftStick_Right, EKeys::LeftMouseButton};
        for (const char* Name : {"Period", "Decimal", "Semicolon", "Hyphen", "Subtract", "NumPadZero", "NumPadOne", "NumPadTwo",
                                 "NumPadThree", "NumPadFour", "NumPadFive", "NumPadSix", "NumPadSeven", "NumPadEight", "NumPadNine"})
        {
            const FKey Key = EKeys::FindKey(Name);
            if (Key.IsValid())
            {
                Keys.push_back(Key);
            }
        }
        for (const FKey* Key : {&EKeys::A, &EKeys::B, &EKeys::C, &EKeys::D, &EKeys::E, &EKeys::F, &EKeys::G, &EKeys::H, &EKeys::I,
                                &EKeys::J, &EKeys::K, &EKeys::L, &EKeys::M, &EKeys::N, &EKeys::O, &EKeys::P, &EKeys::Q, &EKeys::R,
                                &EKeys::S, &EKeys::T, &EKeys::U, &EKeys::V, &EKeys::W, &EKeys::X, &EKeys::Y, &EKeys::Z, &EKeys::Zero,
                                &EKeys::One, &EKeys::Two, &EKeys::Three, &EKeys::Four, &EKeys::Five, &EKeys::Six, &EKeys::Seven,
                                &EKeys::Eight, &EKeys::Nine})
        {
            Keys.push_back(*Key);
        }
        return Keys;
    }();
    // Shift is read as it stands now, not as it stood at each press, so every press handled in
    // this frame shares the one state.
    bShiftDown = Device.IsKeyDown(EKeys::LeftShift) || Device.IsKeyDown(EKeys::RightShift);
    UZorvFieldNotes* Notes = UZorvFieldNotes::Get(this);
    // Typed text is handed over before the key events, so the notes have this frame's characters
    // when they judge its keys.
    if (Notes)
    {
        Notes->TakeTypedText(Device);
    }
    for (const FInputKeyEvent& Event : Device.TakeKeyEventsSince(KeyEventMark))
    {
        // The field notes see every press first: F8 opens a note, an open form takes all.
        if (!Event.bPressed || (Notes && Notes->PreProcessKey(Event.Key, Device)) ||
            std::find(Watched.begin(), Watched.end(), Event.Key) == Watched.end())
        {
            continue;
        }
        // Every watched key but the left mouse button goes on to InputKey. The mouse button is
        // handled apart, as widget clicks reach HandleClick by their own way.
        if (Event.Key != EKeys::LeftMouseButton)
        {
            InputKey(Event.Key, true);
            continue;
        }
        // A click counts as input for the title and the idle screen, never as a key.
        IdleSeconds = 0;
        if (Page == EZorvMenuPage::Title && TitleClock >= 0)
        {
            LeaveTitle();
        }
    }
}

// Handles one press and returns true if the menu used it. The order is the priority: waking,
// title, cancel, focus moves, confirm, Enter, list scrolling, then typing. A key that has a
// meaning further up does not reach a text field.
bool AZorvMenuController::InputKey(const FKey& Key, bool bPressed)
{
    if (!bPressed || Key.GetValueKind() != EKeyValueKind::Button)
    {
        return false;
    }
    IdleSeconds = 0;
    // The press that ends the idle screen does only that, so a player waking the menu with Enter
    // does not also open a site.
    if (bIdle)
    {
        bIdle = false;
        WakeTime = Now();
        return true;
    }
    // The title takes every key. Until its clock runs (TitleClock below 0) the press is swallowed
    // without effect, so the title cannot be skipped before the scene behind it is ready.
    if (Page == EZorvMenuPage::Title)
    {
        if (TitleClock >= 0)
        {
            LeaveTitle();
        }
        return true;
    }
    if (Key == EKeys::Escape || Key == EKeys::Gamepad_FaceButton_Right)
    {
        // A join under way is called off first; only when there is none does the key step back, so
        // one press does not do both.
        if (!CancelPendingJoin())
        {
            Back();
        }
        return true;
    }
    AZorvMenuHUD* Hud = GetHUD<AZorvMenuHUD>();
    int32 DX = 0, DY = 0;
    if (Key == EKeys::Up || Key == EKeys::Gamepad_DPad_Up || Key == EKeys::Gamepad_LeftStick_Up)
    {
        DY = -1;
    }
    else if (Key == EKeys::Down || Key == EKeys::Gamepad_DPad_Down || Key == EKeys::Gamepad_LeftStick_Down)
    {
        DY = 1;
    }
    else if (Key == EKeys::Left || Key == EKeys::Gamepad_DPad_Left || Key == EKeys::Gamepad_LeftStick_Left)
    {
        DX = -1;
    }
    else if (Key == EKeys::Right || Key == EKeys::Gamepad_DPad_Right || Key == EKeys::Gamepad_LeftStick_Right)
    {
        DX = 1;
    }
    else if (Key == EKeys::Tab)
    {
        DY = bShiftDown ? -1 : 1;
    }
    // Moving the focus ends any typing, so the arrows and Tab do not edit a field. The look name
    // is committed on the way, while the other fields simply keep their text.
    if ((DX != 0 || DY != 0) && Hud)
    {
        StopTyping();
        EndLookNameTyping();
        Hud->MoveFocus(DX, DY);
        return true;
    }
    const bool bTyping = AnyTextFieldActive();
    const bool bLookTyping = LookEditor.bTypingName;
    const bool bGamepadConfirm = Key == EKeys::Gamepad_FaceButton_Bottom;
    // The gamepad button confirms even during typing. Enter and Space do so only when no field is
    // being typed in, because there Space is a character and Enter finishes the field.
    if (bGamepadConfirm || (!bTyping && !bLookTyping && (Key == EKeys::Enter || Key == EKeys::SpaceBar)))
    {
        if (Hud && Hud->UIContext.bFocusVisible && !Hud->UIContext.FocusedId.empty())
        {
            // A copy, because HandleClick takes the id by reference and may change the page and
            // the focus while still reading it.
            const FString Id = Hud->UIContext.FocusedId;
            // The focused id may belong to a widget that is no longer shown, so it is clicked only
            // if it stands in the current focus list.
            const bool bListed = std::any_of(Hud->UIContext.FocusList.begin(), Hud->UIContext.FocusList.end(),
                                             [&Id](const FZorvFocusEntry& E) { return Str::EqualsIgnoreCase(E.Id, Id); });
            if (bListed)
            {
                HandleClick(Id);
                return true;
            }
        }
        // With nothing valid focused, the gamepad's confirm button moves the focus onto a widget
        // instead, which gives a gamepad player a place to start.
        if (bGamepadConfirm)
        {
            if (Hud)
            {
                Hud->MoveFocus(0, 1);
            }
            return true;
        }
    }
    // Enter with no focused widget to click: an active field comes first, then the page's main
    // action. On pages without one the key is still used up.
    if (Key == EKeys::Enter)
    {
        if (bEditingAddress)
        {
            JoinTypedAddress();
        }
        else if (bEditingName || bEditingLease)
        {
            StopTyping();
        }
        else if (bLookTyping)
        {
            EndLookNameTyping();
        }
        else if (Page == EZorvMenuPage::Main)
        {
            ContinueNewestSite();
        }
        else if (Page == EZorvMenuPage::NewSite)
        {
            StartNewSite();
        }
        else if (Page == EZorvMenuPage::Locker)
        {
            SetPage(EZorvMenuPage::Main);
        }
        return true;
    }
    if (Page == EZorvMenuPage::Sites && (Key == EKeys::MouseScrollDown || Key == EKeys::MouseScrollUp))
    {
        // The limit leaves four rows from the scroll position on: ten sites allow 0 to 6, and four
        // or fewer do not scroll at all.
        const int32 Limit = std::max(0, int32(Sites.size()) - 4);
        SitesScroll = std::clamp(SitesScroll + (Key == EKeys::MouseScrollDown ? 1 : -1), 0, Limit);
        return true;
    }
    if (bLookTyping && !Key.IsMouseButton())
    {
        LookEditor.TypeNameKey(Key, bShiftDown);
        return true;
    }
    if (bTyping && !Key.IsMouseButton())
    {
        TypeIntoField(Key);
        return true;
    }
    return false;
}

// Ends typing of the look's name and commits the edit. It does nothing when no name is being
// typed, so callers need not check first.
void AZorvMenuController::EndLookNameTyping()
{
    if (LookEditor.bTypingName)
    {
        LookEditor.bTypingName = false;
        LookEditor.Commit(FString());
    }
}

// Adds one key to the active field: the site name if that is being edited, else the lease number,
// else the address. Callers make sure one of them is active, since the address is simply what
// remains.
void AZorvMenuController::TypeIntoField(const FKey& Key)
{
    FString& Field = bEditingName ? NewSiteName : bEditingLease ? LeaseNumberText : JoinAddress;
    if (Key == EKeys::BackSpace)
    {
        // Drops the last character, with every byte of it.
        while (!Field.empty() && (static_cast<uint8>(Field.back()) & 0xC0) == 0x80)
        {
            Field.pop_back();
        }
        if (!Field.empty())
        {
            Field.pop_back();
        }
        return;
    }
    FString Char;
    if (Key.Name == "Period" || Key.Name == "Decimal")
    {
        Char = ".";
    }
    else if (Key.Name == "Semicolon")
    {
        // The semicolon key stands for a colon with or without Shift, so a port can be typed after
        // an address.
        Char = ":";
    }
    else if (Key == EKeys::SpaceBar)
    {
        Char = " ";
    }
    else if (Key.Name == "Hyphen" || Key.Name == "Subtract")
    {
        Char = "-";
    }
    else
    {
        // Other keys are taken by their display name, which must be a single ASCII letter or
        // digit. The number pad's "Num 7" loses its first four characters and becomes "7"; a
        // longer name such as "Enter" is ignored.
        FString Display = Key.GetDisplayName();
        if (Str::StartsWith(Display, "Num "))
        {
            Display = Display.substr(4);
        }
        if (Display.size() != 1 || !IsLetterOrDigit(Display[0]))
        {
            return;
        }
        Char = Display;
    }
    // Each field has its own rule: the lease number takes digits only, the address takes no spaces
    // and is kept in lower case, and the name is kept in upper case. A full field drops further
    // characters.
    if (bEditingLease)
    {
        if (IsDigit(Char[0]) && CountChars(Field) < LeaseDigits)
        {
            Field += Char;
        }
    }
    else if (!bEditingName)
    {
        if (Char != " " && CountChars(Field) < AddressChars)
        {
            Field += Str::ToLower(Char);
        }
    }
    else if (CountChars(Field) < NameChars)
    {
        Field += Str::ToUpper(Char);
    }
}

// Moves the menu by one frame: video timeout, title, idle screen, the scene behind, then joins and
// sessions. A negative MouseX means the pointer's position is unknown and does not count as
// movement.
void AZorvMenuController::TickMenu(float DeltaSeconds, float MouseX, float MouseY)
{
    // An applied video mode nobody kept goes back by itself.
    FZorvVideoSettings::Get().Tick();
    const UWorld* World = GetWorld();
    // The director may appear after the menu does, so it is looked up again each frame until one
    // is found, and again if it goes away.
    if (!Director.Get())
    {
        Director = AZorvAttractDirector::Find(World);
    }
    AZorvAttractDirector* Site = Director.Get();
    // The title rises once the working site behind it stands; a menu map without one waits
    // 3 s of game time instead.
    const bool bSiteReady = Site ? Site->bReady : (World && World->GetTimeSeconds() > 3.0);
    // TitleClock is below 0 until the site is ready. The first ready tick sets it to exactly 0
    // rather than to DeltaSeconds, and from then on it runs even if the site is lost.
    if (TitleClock >= 0 || bSiteReady)
    {
        TitleClock = TitleClock < 0 ? 0.f : TitleClock + DeltaSeconds;
    }
    if (Page == EZorvMenuPage::Title && TitleClock >= TitleSeconds)
    {
        LeaveTitle();
    }
    if (bOpenJoinOnStart && TitleClock >= 0)
    {
        bOpenJoinOnStart = false;
        LeaveTitle();
        // SetPage clears the toast, but the message here may be the reason the Join page opens, so
        // it is carried over and its time starts anew.
        const FString Kept = Toast;
        SetPage(EZorvMenuPage::Join);
        Toast = Kept;
        ToastTime = Now();
    }
    if (MouseX >= 0 && (MouseX != LastMouseX || MouseY != LastMouseY))
    {
        LastMouseX = MouseX;
        LastMouseY = MouseY;
        IdleSeconds = 0;
        if (bIdle)
        {
            bIdle = false;
            WakeTime = Now();
        }
    }
    // Added after the input checks, so a frame with movement ends at DeltaSeconds rather than 0.
    // The idle screen starts only from the Main page, and in a self-test only when that test
    // allows it.
    IdleSeconds += DeltaSeconds;
    if (!bIdle && Page == EZorvMenuPage::Main && IdleSeconds > IdleAfterSeconds && (SelfTestName.empty() || bTestAllowScreensaver))
    {
        bIdle = true;
    }
    const float Target = bIdle ? 1.f : 0.f;
    if (Site)
    {
        // The horizon shot belongs to the title and the screensaver.
        Site->bTitleMode = Page == EZorvMenuPage::Title || bIdle;
        if (Page == EZorvMenuPage::Locker)
        {
            Site->PreviewZoom = LookEditor.HeadZoom;
        }
    }
    JoinStartAddress();
    TickSessions(DeltaSeconds);
    // Eases toward the target by a share of the remaining gap: about 4% per frame at 60 frames a
    // second. The clamp keeps a long frame from overshooting; from 0.4 s on it lands right on the
    // target.
    IdleFade += std::clamp(2.5f * DeltaSeconds, 0.f, 1.f) * (Target - IdleFade);
    // Easing alone would only creep closer, so a gap under 0.0001 snaps to the target.
    if ((Target - IdleFade) * (Target - IdleFade) < 1e-8f)
    {
        IdleFade = Target;
    }
}

// Changes the page and resets what belongs to the old one. Asking for the current page does
// nothing, so its age, toast and typing stay. Code that wants a toast on the new page must set it
// after this call.
void AZorvMenuController::SetPage(EZorvMenuPage NewPage)
{
    if (Page == NewPage)
    {
        return;
    }
    const EZorvMenuPage OldPage = Page;
    Page = NewPage;
    PageTime = Now();
    Toast.clear();
    StopTyping();
    // The old page is left before the new one is entered, because both steps work on the same look
    // editor and preview figure.
    if (OldPage == EZorvMenuPage::Locker)
    {
        LeaveLockerPage();
    }
    if (NewPage == EZorvMenuPage::Locker)
    {
        EnterLockerPage();
    }
    // A shred armed by a first click does not outlive the page, so coming back needs two clicks
    // again.
    ShredArmedSlot.clear();
    if (NewPage == EZorvMenuPage::Sites || NewPage == EZorvMenuPage::Main)
    {
        RefreshSites();
    }
    if (NewPage == EZorvMenuPage::Join)
    {
        // A fresh search every time the page opens; the tick repeats it.
        LanSearchTimer = 4.f;
        SteamSearchTimer = 0;
        if (UZorvSessionSubsystem* Sessions = UZorvSessionSubsystem::Get(this))
        {
            Sessions->FindLanSites();
        }
    }
}

// Opens a page as if that had happened Seconds ago, by moving the stamps back instead of waiting,
// so animations that run on them show that moment.
void AZorvMenuController::ShowPageAsOf(EZorvMenuPage NewPage, float Seconds)
{
    if (NewPage == EZorvMenuPage::Title)
    {
        Page = EZorvMenuPage::Title;
        TitleLeftAt = -1;
        // Held just under TitleSeconds, because reaching it makes TickMenu leave the title.
        TitleClock = std::min(Seconds, TitleSeconds - 0.01f);
        return;
    }
    if (TitleLeftAt < 0)
    {
        // From a title that has not risen (clock below 0) and 3 seconds, the clock becomes 3 and
        // TitleLeftAt is set to 0 below, so the title was left 3 s ago.
        TitleClock = std::max(TitleClock, 0.f) + Seconds;
        LeaveTitle();
        TitleLeftAt = TitleClock - Seconds;
        WakeTime = Now() - Seconds;
    }
    SetPage(NewPage);
    // Set after SetPage, which stamps the current time. It is needed for Main too, where SetPage
    // returns early because LeaveTitle has already shown that page.
    PageTime = Now() - Seconds;
}

// Goes from the title to Main, once: TitleLeftAt of 0 or more marks it as done and later calls
// return at once. It does not use SetPage, so a toast from the start stays up.
void AZorvMenuController::LeaveTitle()
{
    if (TitleLeftAt >= 0)
    {
        return;
    }
    Page = EZorvMenuPage::Main;
    // Kept at 0 or above, because a negative value means the title has not been left.
    TitleLeftAt = std::max(0.f, TitleClock);
    PageTime = WakeTime = Now();
}

// Reads the site list anew and leaves out sites whose deletion is still running. NewestSite is the
// first entry, so it relies on the store listing the newest first, and it keeps its old value when
// the list is empty: check bHasSites before using it.
void AZorvMenuController::RefreshSites()
{
    Sites = SiteStore().ListSites ? SiteStore().ListSites() : TArray<FZorvSiteInfo>();
    // A site being shredded is gone as far as the player is concerned.
    Sites.erase(std::remove_if(Sites.begin(), Sites.end(),
                               [this](const FZorvSiteInfo& S) {
                                   return std::any_of(ShreddingSlots.begin(), ShreddingSlots.end(),
                                                      [&S](const FString& Slot) { return Str::EqualsIgnoreCase(Slot, S.Slot); });
                               }),
                Sites.end());
    bHasSites = !Sites.empty();
    if (bHasSites)
    {
        NewestSite = Sites.front();
    }
    // The list may have become shorter: with three sites left, a scroll position of 5 comes back
    // to 2, and with none it is 0.
    SitesScroll = std::clamp(SitesScroll, 0, std::max(0, int32(Sites.size()) - 1));
}

void AZorvMenuController::ShowToast(const FString& Text)
{
    Toast = Text;
    ToastTime = Now();
}

// Undoes one thing per press: an unconfirmed video mode first, then typing, then the page. On Main
// it does nothing, so cancelling does not quit the game.
void AZorvMenuController::Back()
{
    if (FZorvVideoSettings::Get().IsKeepPending())
    {
        FZorvVideoSettings::Get().Revert();
        return;
    }
    if (AnyTextFieldActive() || LookEditor.bTypingName)
    {
        StopTyping();
        EndLookNameTyping();
        return;
    }
    if (Page != EZorvMenuPage::Title && Page != EZorvMenuPage::Main)
    {
        SetPage(EZorvMenuPage::Main);
    }
}

void AZorvMenuController::ContinueNewestSite()
{
    // The list is read again first, so the site opened is the newest one on disk now and not when
    // the page was shown.
    RefreshSites();
    if (bHasSites)
    {
        OpenSite(NewestSite.Slot);
    }
    else
    {
        SetPage(EZorvMenuPage::NewSite);
    }
}

void AZorvMenuController::StartNewSite()
{
    FString Name = CleanTypedText(Str::Trim(NewSiteName), NameChars);
    // Trimmed a second time, because cutting to NameChars can leave a space at the end. A name
    // that ends up empty is replaced by a suggested one.
    Name = FString(Str::Trim(Name));
    if (Name.empty())
    {
        MakeSuggestedName();
        Name = NewSiteName;
    }
    const FString Slot = SiteStore().MakeNewSlotName ? SiteStore().MakeNewSlotName() : ZorvSaveSlot::MakeNewSlotName();
    int32 Seed = AZorvSiteTerrain::ParseSeedText(CleanTypedText(LeaseNumberText, LeaseDigits));
    // Below 1 counts as no usable lease number, so an empty field still starts a site, on a random
    // seed.
    if (Seed < 1)
    {
        Seed = AZorvSiteTerrain::MakeRandomSeed();
    }
    LastStartedSite = {Slot, Name, Seed};
    UE_LOG(LogZorvane, Log, "Menu: new site '%s' (%s) seed %d%s", Name.c_str(), Slot.c_str(), Seed, bRelaxedChoice ? " relaxed" : "");
    // Choice 0 adds no option and leaves the mode to the site's default.
    const char* Slapstick = SlapstickChoice == 1 ? "?slapstick=friendly" : SlapstickChoice == 2 ? "?slapstick=off" : "";
    // The name is encoded because "?" parts the options. Seed 42 with relaxed play and slapstick
    // off ends in "?seed=42?relaxed?slapstick=off".
    const FString Options = Str::Printf("listen?new?site=%s?sitename=%s?seed=%d%s%s", Slot.c_str(),
                                        ZorvSiteName::EncodeNameForUrl(Name).c_str(), Seed, bRelaxedChoice ? "?relaxed" : "", Slapstick);
    TravelSink()(*this, SiteMap, Options);
}

void AZorvMenuController::OpenSite(const FString& Slot)
{
    // Slot names come from file names on disk: only a name the save files could carry travels.
    if (!ZorvSaveSlot::IsValidSlotName(Slot))
    {
        UE_LOG(LogZorvane, Warning, "Menu: refusing to open the site \"%s\" (not a slot name).", Str::StripControlChars(Slot).c_str());
        ShowToast("That site's files cannot be opened.");
        return;
    }
    UE_LOG(LogZorvane, Log, "Menu: loading site %s", Slot.c_str());
    TravelSink()(*this, SiteMap, Str::Printf("listen?load=%s?site=%s", Slot.c_str(), Slot.c_str()));
}

// Takes two clicks: the first arms the slot, the second on the same slot deletes it. A click on
// another site's shredder arms that one instead. While the deletion runs the slot stays in
// ShreddingSlots, which hides its row at once.
void AZorvMenuController::ShredSite(const FString& Slot)
{
    if (!Str::EqualsIgnoreCase(ShredArmedSlot, Slot))
    {
        ShredArmedSlot = Slot;
        return;
    }
    ShredArmedSlot.clear();
    if (!SiteStore().DeleteSite)
    {
        return;
    }
    ShreddingSlots.push_back(Slot);
    Thumbnails.erase(Slot);
    RefreshSites();
    // The player may have left the menu before the disk is done, so the callback holds a weak
    // pointer and drops the result if the controller is gone.
    TWeakObjectPtr<AZorvMenuController> Self(this);
    SiteStore().DeleteSite(Slot, [Self, Slot](bool bDeleted) {
        AZorvMenuController* Controller = Self.Get();
        if (!Controller)
        {
            return;
        }
        TArray<FString>& Pending = Controller->ShreddingSlots;
        // Taken out of the pending list before the refresh, so a site that could not be deleted
        // shows up again.
        Pending.erase(std::remove_if(Pending.begin(), Pending.end(), [&Slot](const FString& S) { return Str::EqualsIgnoreCase(S, Slot); }),
                      Pending.end());
        Controller->Thumbnails.erase(Slot);
        Controller->RefreshSites();
        if (bDeleted)
        {
            Controller->ShowToast("Site deleted.");
        }
        else
        {
            UE_LOG(LogZorvane, Warning, "Menu: could not delete the site %s.", Slot.c_str());
            Controller->ShowToast("Could not shred that site: its files are still on disk.");
        }
    });
}

// Either answer marks the file as seen, so putting it off also keeps the memo from coming back at
// the next visit.
void AZorvMenuController::CloseHrMemo(bool bOpenFile)
{
    bShowHrMemo = false;
    ZorvProfile::SetSeenFile(true);
    if (bOpenFile)
    {
        SetPage(EZorvMenuPage::Locker);
    }
}

void AZorvMenuController::MakeSuggestedName()
{
    // The low digits of the clock vary the number from one call to the next, so rolling again can
    // give another name.
    const int64 Ticks = FDateTime::Now().GetTicks() % 100000;
    NewSiteName = ZorvSiteName::DefaultSiteName(static_cast<uint32>(7 * int64(Sites.size()) + Ticks));
}

void AZorvMenuController::RollLeaseNumber()
{
    LeaseNumberText = Str::Printf("%d", AZorvSiteTerrain::MakeRandomSeed());
}

void AZorvMenuController::QuitGame()
{
    if (GEngine)
    {
        GEngine->RequestExit("menu quit");
    }
}

// Shows the look figure and starts editing the saved look. The figure is spawned on the first
// visit and reused, hidden in between. Opening the page counts as having seen the file, however
// the player got here.
void AZorvMenuController::EnterLockerPage()
{
    ZorvProfile::SetSeenFile(true);
    bShowHrMemo = false;
    AZorvLookPreview* Preview = LookPreview.Get();
    AZorvAttractDirector* Site = Director.Get() ? Director.Get() : AZorvAttractDirector::Find(GetWorld());
    if (!Preview && GetWorld())
    {
        FVector At;
        float FrontYaw = 0.f;
        if (Site)
        {
            // The figure stands on the attract ground, where the site's camera frames it.
            At = ZorvAttract::PreviewSpot(ZorvAttract::GroundOf(this));
            FrontYaw = ZorvAttract::PreviewYawDegrees();
        }
        else
        {
            // The figure stands left of the form, facing the view.
            FVector Eye;
            FRotator View;
            GetPlayerViewPoint(Eye, View);
            const FRotator Flat(0.0, View.Yaw, 0.0);
            // Only the view's yaw counts, so a tilted camera does not lift or sink the figure.
            // With the eye at (0, 0, 200) and yaw 0 it stands at (330, -95, 100): ahead, to the
            // left and below the eye.
            At = Eye + Flat.Vector() * 330.0 - Flat.GetRightVector() * 95.0 - FVector(0, 0, 100);
            FrontYaw = float(View.Yaw + 180.0);
        }
        Preview = GetWorld()->SpawnActor<AZorvLookPreview>(nullptr, At, FRotator());
        if (Preview)
        {
            Preview->FrontYaw = FrontYaw;
            Preview->CurrentYaw = Preview->FrontYaw;
        }
        LookPreview = Preview;
    }
    if (Site)
    {
        // The zoom starts at the whole figure, so the last visit's close-up does not linger until
        // TickMenu hands in the editor's value.
        Site->PreviewZoom = 0.f;
        Site->SetPreviewTarget(Preview);
    }
    if (Preview)
    {
        Preview->SetActorHiddenInGame(false);
        Preview->SetCrewColor(AZorvCharacter::CrewColorFor(AZorvMenuHUD::FileBadgeFor(ZorvProfile::GetLastBadge(), ZorvProfile::GetPlayerName())));
        Preview->HoldFrontFor(LockerFrontHoldSeconds);
    }
    TWeakObjectPtr<AZorvLookPreview> Weak(Preview);
    // Set before Begin, so that a change reported while the editor loads the look reaches the
    // figure as well. The figure is held weakly because the world may remove it first.
    LookEditor.OnChanged = [Weak](FZorvLookEditor& Editor) {
        if (AZorvLookPreview* Figure = Weak.Get())
        {
            Figure->ApplyLook(Editor.WorkingLook);
            // Each change turns the figure to face the player for a little longer than on entry.
            Figure->HoldFrontFor(LookChangeFrontHoldSeconds);
        }
    };
    // No handler for single commits: on this page the look is written to the profile once, when
    // the page is left.
    LookEditor.OnCommitted = nullptr;
    LookEditor.Begin(ZorvProfile::LoadLook());
}

// Closes the editor before saving, so SavedLook is read in its final state. The figure is hidden,
// not destroyed, and without a target the director returns to its shot cycle.
void AZorvMenuController::LeaveLockerPage()
{
    LookEditor.Close();
    ZorvProfile::SaveLook(LookEditor.SavedLook);
    LookEditor.OnChanged = nullptr;
    if (AZorvLookPreview* Preview = LookPreview.Get())
    {
        Preview->SetActorHiddenInGame(true);
    }
    if (AZorvAttractDirector* Site = Director.Get())
    {
        Site->SetPreviewTarget(nullptr);
    }
}

TSharedPtr<FRenderTexture> AZorvMenuController::GetThumbnail(const FString& Slot)
{
    const auto It = Thumbnails.find(Slot);
    if (It != Thumbnails.end())
    {
        return It->second;
    }
    TSharedPtr<FRenderTexture> Texture = SiteStore().LoadThumbnail ? SiteStore().LoadThumbnail(Slot) : nullptr;
    // A null result is stored too, so a site without a picture does not touch the disk again every
    // time it is drawn. ShredSite erases the entry when its slot goes.
    Thumbnails[Slot] = Texture;
    return Texture;
}

// Acts on a widget id, compared without regard to case. Every click first ends typing in the
// fields it did not hit. After that the first match wins: the settings form, the Locker page's own
// ids, the fixed ids, and last the ids that carry a row or a slot.
void AZorvMenuController::HandleClick(const FString& Id)
{
    if (!Str::EqualsIgnoreCase(Id, "N_Field"))
    {
        bEditingName = false;
    }
    if (!Str::EqualsIgnoreCase(Id, "N_Seed"))
    {
        bEditingLease = false;
    }
    if (!Str::EqualsIgnoreCase(Id, "J_Field"))
    {
        bEditingAddress = false;
    }
    // The settings form's ids first: the site rows' "S_<slot>" ids are what it turns down.
    if (ZorvSettingsForm::HandleClick(Id, this))
    {
        return;
    }
    auto Is = [&Id](const char* Fixed) { return Str::EqualsIgnoreCase(Id, Fixed); };
    if (Page == EZorvMenuPage::Locker)
    {
        if (Is("F_Done"))
        {
            // Commits a name still being typed before the page change closes the editor and saves
            // the look.
            EndLookNameTyping();
            SetPage(EZorvMenuPage::Main);
            return;
        }
        // Ids the employee file does not know fall through to the shared ones below.
        if (AZorvMenuHUD::HandleFileClick(Id, LookEditor))
        {
            return;
        }
    }
    FString Value;
    int32 Row = -1;
    if (Is("SI_Invite"))
    {
        ToggleSteamInvite();
    }
    else if (Is("M_Continue"))
    {
        ContinueNewestSite();
    }
    else if (Is("M_New"))
    {
        SetPage(EZorvMenuPage::NewSite);
    }
    else if (Is("M_Sites"))
    {
        SetPage(EZorvMenuPage::Sites);
    }
    else if (Is("M_Join"))
    {
        SetPage(EZorvMenuPage::Join);
    }
    else if (Is("M_Settings"))
    {
        SetPage(EZorvMenuPage::Settings);
    }
    else if (Is("M_File"))
    {
        SetPage(EZorvMenuPage::Locker);
    }
    else if (Is("FP_Open"))
    {
        CloseHrMemo(true);
    }
    else if (Is("FP_Later"))
    {
        CloseHrMemo(false);
    }
    else if (Is("F_Done") || Is("P_Back"))
    {
        SetPage(EZorvMenuPage::Main);
    }
    else if (Is("M_FieldNote"))
    {
        if (UZorvFieldNotes* Notes = UZorvFieldNotes::Get(this))
        {
            Notes->OpenNoteForm();
        }
    }
    else if (Is("M_Quit"))
    {
        QuitGame();
    }
    else if (Is("N_Field"))
    {
        bEditingName = true;
    }
    else if (Is("N_Reroll"))
    {
        MakeSuggestedName();
    }
    else if (Is("N_Seed"))
    {
        bEditingLease = true;
        bEditingName = false;
    }
    else if (Is("N_SeedRoll"))
    {
        RollLeaseNumber();
    }
    else if (Is("N_Relaxed"))
    {
        bRelaxedChoice = !bRelaxedChoice;
    }
    else if (Is("N_Slap"))
    {
        // Cycles 0, 1, 2 and back to 0. This exact id must be tested before the prefix below,
        // which it also matches.
        SlapstickChoice = uint8((SlapstickChoice + 1) % 3);
    }
    else if (Str::StartsWith(Id, "N_Slap", ESearchCase::IgnoreCase))
    {
        // The digits after the six characters of "N_Slap" pick the mode directly: "N_Slap2" gives
        // 2. No number reads as 0, and anything above 2 is held at 2.
        const int32 Mode = std::atoi(Id.c_str() + 6);
        SlapstickChoice = uint8(std::clamp(Mode, 0, 2));
    }
    else if (Is("N_Start"))
    {
        StartNewSite();
    }
    else if (Is("J_Field"))
    {
        bEditingAddress = true;
    }
    else if (Is("J_Go"))
    {
        JoinTypedAddress();
    }
    else if (Is("J_Refresh"))
    {
        if (UZorvSessionSubsystem* Sessions = UZorvSessionSubsystem::Get(this))
        {
            Sessions->FindLanSites();
        }
    }
    else if (ReadRowIndex(Id, "L_", Row))
    {
        JoinLanRow(Row);
    }
    else if (ReadRowIndex(Id, "SF_", Row))
    {
        JoinSteamRow(Row);
    }
    else if (ZorvUI::ReadValueId(Id, "D_", Value))
    {
        // The rest of the id is the slot name itself, which OpenSite checks before it travels.
        ShredSite(Value);
    }
    else if (ZorvUI::ReadValueId(Id, "S_", Value))
    {
        OpenSite(Value);
    }
}
