#pragma once
// UZorvSessionSubsystem: the co-op session the host advertises so that friends can find and
// join the site. It keeps what is advertised (site name, day, crew count and limit); the game
// mode publishes the site when play starts, refreshes it on every join, leave and save, and
// ends it when the site closes. The transport that carries the advertisement to other
// machines plugs in behind these calls. Game thread only.

#include "Engine/World/GameInstanceSubsystem.h"

class UZorvSessionSubsystem : public UGameInstanceSubsystem
{
    ZCLASS(UZorvSessionSubsystem, UGameInstanceSubsystem, Zorvane)
public:
    /// The session subsystem of WorldContextObject's game instance; null without one.
    static UZorvSessionSubsystem* Get(const UObject* WorldContextObject);

    /// Publishes the hosted site. Crew is raised to at least 1; MaxCrew to at least Crew.
    void AdvertiseSite(const FString& SiteName, int32 Day, int32 Crew, int32 MaxCrew);
    /// Rewrites the day and crew count of the advertised site; nothing when none is hosted.
    void UpdateAdvertisedSite(int32 Day, int32 Crew);
    /// Withdraws the hosted site and clears the hosting state.
    void EndHostedSession();

    /// The game's version as players see it ("0.1"); sessions only match the same version.
    static FString GetGameVersion() { return "0.1"; }

    /// Whether the site runs through a Steam session that can invite friends; this build opens
    /// none, so the invite button and hint stay hidden.
    bool HasSteamSession() const { return false; }
    /// Opens Steam's invite window for the session; nothing without one.
    void ShowSteamInvite() {}

    bool IsHosting() const { return bHosting; }
    const FString& GetAdvertisedName() const { return AdvertisedName; }
    int32 GetAdvertisedDay() const { return AdvertisedDay; }
    int32 GetAdvertisedCrew() const { return AdvertisedCrew; }
    int32 GetAdvertisedMaxCrew() const { return AdvertisedMaxCrew; }

private:
    bool bHosting = false;
    FString AdvertisedName;
    int32 AdvertisedDay = 0;
    int32 AdvertisedCrew = 0;
    int32 AdvertisedMaxCrew = 0;
};
