#pragma once
// IZorvSiteRestoring: whether a world is being filled from a site save right now. The game mode
// implements it and raises its flag while it loads a site; start-up work that must not run for a
// restored site (the parts bin's first delivery and the like) asks here. The flag belongs to one
// world's game mode, so a host and clients sharing a process never see each other's restore.
// Game thread only.

class UWorld;

class IZorvSiteRestoring
{
public:
    virtual ~IZorvSiteRestoring() = default;

    virtual bool IsRestoringSite() const = 0;

    /// Whether World's game mode is restoring a saved site; false without one.
    static bool IsRestoring(const UWorld* World);
};
