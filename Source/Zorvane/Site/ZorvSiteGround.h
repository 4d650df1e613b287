#pragma once
// IZorvSiteGround: what the site's ground needs of the site's game state: the replicated site
// generation record with the host's ground signature, and the replicated site zero. The site
// game state implements it; the site terrain finds it through Find, so the world's actors never
// depend on the game state's own class. Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"
#include "Zorvane/Site/ZorvSiteGen.h"

class UWorld;

class IZorvSiteGround
{
public:
    virtual ~IZorvSiteGround() = default;

    /// The game state of World when it keeps a site's ground; null otherwise.
    static IZorvSiteGround* Find(const UWorld* World);

    /// The site generation record as this machine has it (the host's, replicated).
    virtual const FZorvSiteGen& GetSiteGen() const = 0;
    /// Server: writes the host's ground signature into the record and replicates it.
    virtual void SetSiteSignature(int32 Signature) = 0;
    /// Whether the replicated site zero holds a value.
    virtual bool IsSiteZeroSet() const = 0;
    /// Server: sets the replicated site zero (world cm) and replicates it.
    virtual void SetSiteZeroZ(float WorldZ) = 0;
    /// The world height of site zero, cm (falls back to the terrain's own, then 0).
    virtual float GetSiteZeroZ() const = 0;
    /// The centre of the site, world cm.
    virtual FVector GetSiteCentre() const = 0;
    /// Whether this game state is the authority copy.
    virtual bool IsGroundAuthority() const = 0;
    /// Server: one more rockfall warning for the site's record (replicated and saved).
    virtual void CountRockfall() {}
};
