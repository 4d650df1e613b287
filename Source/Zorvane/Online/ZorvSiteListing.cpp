/*
 * Turns one session search result into a listing, and a listing into a log line. FromSearchResult
 * fills a local copy from the settings keys, with name, host and build going through
 * CleanPeerText. Out is assigned only at the end, so a rejected result leaves it as it was.
 */
#include "Zorvane/Online/ZorvSiteListing.h"

#include <algorithm>

namespace
{
constexpr size_t MaxTextBytes = 96;

FString CleanPeerText(const FString& Text)
{
    FString Clean = Str::StripControlChars(Text);
    if (Clean.size() > MaxTextBytes)
    {
        // Clean[Cut] is the first byte to be dropped; while it continues a UTF-8 character the cut
        // moves back. A three-byte character at bytes 95 to 97 moves it from 96 to 95, dropping
        // that character whole.
        size_t Cut = MaxTextBytes;
        // Never half a character.
        while (Cut > 0 && (static_cast<uint8>(Clean[Cut]) & 0xC0) == 0x80)
        {
            --Cut;
        }
        Clean.resize(Cut);
    }
    return Clean;
}
} // namespace

bool FZorvSiteListing::FromSearchResult(const FZorvSessionSearchResult& Result, bool bFromSteam, const FString& OwnBuildId,
                                        FZorvSiteListing& Out)
{
    const FZorvSessionSettings& S = Result.Settings;
    FString Game;
    S.Get("ZORVANE_GAME", Game);
    // Only friends' results must carry the game key; LAN results pass without it.
    if (bFromSteam && !Str::EqualsIgnoreCase(Game, "zorvane"))
    {
        return false;
    }
    FZorvSiteListing L;
    FString Text;
    if (S.Get("ZORVSITE", Text))
    {
        L.Name = CleanPeerText(Text);
    }
    if (S.Get("ZORVHOST", Text))
    {
        L.Host = CleanPeerText(Text);
    }
    S.Get("ZORVDAY", L.Day);
    S.Get("ZORVCREW", L.Crew);
    S.Get("ZORVMAX", L.MaxCrew);
    S.Get("ZORVDEPTH", L.DepthM);
    if (S.Get("ZORVANE_BUILD", Text))
    {
        L.Build = CleanPeerText(Text);
    }
    if (L.Name.empty())
    {
        L.Name = "UNNAMED SITE";
    }
    if (L.Host.empty())
    {
        L.Host = CleanPeerText(Result.OwningUserName);
    }
    L.bSteam = bFromSteam;
    const bool bSame = Str::EqualsIgnoreCase(L.Build, OwnBuildId);
    // A lobby without the key counts as another build; a LAN answer without it is let through.
    L.bDifferentBuild = bFromSteam ? !bSame : (!L.Build.empty() && !bSame);
    // A negative ping is listed as 0.
    L.PingMs = std::max(Result.PingMs, 0);
    L.Address = Result.HostAddress;
    Out = std::move(L);
    return true;
}

FString FZorvSiteListing::Describe() const
{
    return Str::Printf("%s's site - Day %d - %d m - %d/%d", Host.empty() ? "A friend" : Host.c_str(), Day, DepthM, Crew, MaxCrew);
}
