#pragma once
// IZorvSessionHost: what the session subsystem asks of the site a listen server runs: its
// deepest dug depth for the advert, and a quiet save before the host travels to another site.
// The site game mode implements it, so sessions never depend on the game mode's class.

class UWorld;

class IZorvSessionHost
{
public:
    virtual ~IZorvSessionHost() = default;

    /// The world's game mode when it answers this; null otherwise.
    static IZorvSessionHost* Find(const UWorld* World);

    /// The site's deepest depth so far, metres (0 without a game state).
    virtual float GetDeepestMetres() const = 0;
    /// The session's everyday save of its own slot.
    virtual bool SaveSite(bool bNotify) = 0;
};
