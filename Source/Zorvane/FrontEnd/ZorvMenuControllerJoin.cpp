// The menu controller's side of joining a crew: the join page's searches, the choices it hands
// to the session subsystem, and the session's sentences shown as the toast.
#include "Zorvane/FrontEnd/ZorvMenuController.h"

#include "Engine/Core/PlatformTime.h"
#include "Engine/World/Engine.h"
#include "Zorvane/Online/ZorvSessionSubsystem.h"
#include "Zorvane/ZorvLog.h"

namespace
{
constexpr float LanSearchEverySeconds = 4.f;
constexpr float SteamSearchEverySeconds = 8.f;
constexpr double PendingMessageSeconds = 30.0;
} // namespace

void AZorvMenuController::TypeText(FStringView Text)
{
    static const char* Digits[] = {"Zero", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"};
    for (const char C : Text.substr(0, 64))
    {
        if (!AnyTextFieldActive())
        {
            return;
        }
        FKey Key;
        if (C >= '0' && C <= '9')
        {
            Key = EKeys::FindKey(Digits[C - '0']);
        }
        else if ((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'))
        {
            Key = EKeys::FindKey(FString(1, Str::ToUpperChar(C)));
        }
        else if (C == '.' || C == ':' || C == '-' || C == ' ')
        {
            Key = C == '.' ? FKey("Period") : C == ':' ? FKey("Semicolon") : C == '-' ? FKey("Hyphen") : EKeys::SpaceBar;
        }
        else
        {
            continue;
        }
        TypeIntoField(Key);
    }
}

void AZorvMenuController::JoinTypedAddress()
{
    bEditingAddress = false;
    UZorvSessionSubsystem* Sessions = UZorvSessionSubsystem::Get(this);
    if (!Sessions)
    {
        TravelToTypedAddress(JoinAddress);
        return;
    }
    if (!Sessions->JoinByAddress(JoinAddress, this))
    {
        Toast = Sessions->StatusText;
        ToastTime = Now();
        SessionStatusSerial = Sessions->StatusCounter;
    }
}

void AZorvMenuController::JoinStartAddress()
{
    UZorvSessionSubsystem* Sessions = UZorvSessionSubsystem::Get(this);
    if (!Sessions || Sessions->PendingStartAddress.empty())
    {
        return;
    }
    // An address the game was started with that the check refused (a good one is joined
    // before any menu) goes the typed address's way, so the page shows it with the refusal.
    JoinAddress = CleanTypedText(Sessions->PendingStartAddress, 64);
    Sessions->PendingStartAddress.clear();
    bOpenJoinOnStart = true;
    JoinTypedAddress();
}

void AZorvMenuController::TravelToTypedAddress(const FString& Text)
{
    // The same check as a session join: typed text reaches the travel URL only as an address.
    FString Host, Refusal;
    int32 Port = 0;
    if (!UZorvSessionSubsystem::ParseJoinAddress(Text, Host, Port, Refusal))
    {
        ShowToast(Refusal);
        return;
    }
    if (GEngine)
    {
        GEngine->RequestTravel(Str::Printf("%s:%d", Host.c_str(), Port), true);
    }
}

bool AZorvMenuController::ReadRowIndex(FStringView Id, FStringView Prefix, int32& OutIndex)
{
    if (!Str::StartsWith(Id, Prefix, ESearchCase::IgnoreCase))
    {
        return false;
    }
    const FStringView Digits = Id.substr(Prefix.size());
    if (Digits.empty() || Digits.size() > 3 || Digits.find_first_not_of("0123456789") != FStringView::npos)
    {
        return false;
    }
    OutIndex = std::atoi(FString(Digits).c_str());
    return true;
}

void AZorvMenuController::JoinLanRow(int32 Index)
{
    if (UZorvSessionSubsystem* Sessions = UZorvSessionSubsystem::Get(this))
    {
        Sessions->JoinLanSite(Index, this);
    }
}

void AZorvMenuController::JoinSteamRow(int32 Index)
{
    if (UZorvSessionSubsystem* Sessions = UZorvSessionSubsystem::Get(this))
    {
        Sessions->JoinSteamSite(Index, this);
    }
}

bool AZorvMenuController::CancelPendingJoin()
{
    UZorvSessionSubsystem* Sessions = UZorvSessionSubsystem::Get(this);
    if (!Sessions || Sessions->JoinLabel.empty())
    {
        return false;
    }
    Sessions->CancelJoin();
    ShowToast("Join cancelled.");
    return true;
}

void AZorvMenuController::ToggleSteamInvite()
{
    UZorvSessionSubsystem* Sessions = UZorvSessionSubsystem::Get(this);
    if (!Sessions)
    {
        return;
    }
    Sessions->bInviteWhenLobbyReady = !Sessions->bInviteWhenLobbyReady;
    ShowToast(Sessions->bInviteWhenLobbyReady ? "Pick a site: Steam's invite window opens as soon as it's up." : "Invite cancelled.");
}

void AZorvMenuController::TickSessions(float DeltaSeconds)
{
    UZorvSessionSubsystem* Sessions = UZorvSessionSubsystem::Get(this);
    if (!Sessions)
    {
        return;
    }
    if (Page != EZorvMenuPage::Sites)
    {
        // The invite belongs to the site picked on SITES: leaving the page drops it.
        Sessions->bInviteWhenLobbyReady = false;
    }
    if (SessionStatusSerial < 0)
    {
        // The menu's start: no game session is held on the menu. When it came back after a join
        // failed: its sentence, and the join page once the title runs.
        Sessions->LeaveSessions();
        SessionStatusSerial = Sessions->StatusCounter;
        if (Sessions->bStatusIsError && Sessions->StatusTime >= 0 && FPlatformTime::Seconds() - Sessions->StatusTime < PendingMessageSeconds)
        {
            ShowToast(Sessions->StatusText);
            bOpenJoinOnStart = true;
        }
        if (JoinAddress.empty())
        {
            JoinAddress = Sessions->TypedJoinAddress;
        }
    }
    else if (Sessions->StatusCounter != SessionStatusSerial)
    {
        SessionStatusSerial = Sessions->StatusCounter;
        ShowToast(Sessions->StatusText);
    }
    if (Page != EZorvMenuPage::Join)
    {
        return;
    }
    LanSearchTimer -= DeltaSeconds;
    if (LanSearchTimer <= 0 && !Sessions->bLanSearching)
    {
        LanSearchTimer = LanSearchEverySeconds;
        Sessions->FindLanSites();
    }
    if (UZorvSessionSubsystem::IsSteamOnline())
    {
        SteamSearchTimer -= DeltaSeconds;
        if (SteamSearchTimer <= 0 && !Sessions->bSteamSearching)
        {
            SteamSearchTimer = SteamSearchEverySeconds;
            Sessions->FindSteamSites();
        }
    }
}
