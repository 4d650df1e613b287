#pragma once
// IZorvKevinLink, IZorvStashLink and IZorvFrankieLink: Kevin, his dumpster and Frankie as the
// comedy director sees them.
// The critters stand a floor above the director (they ask it for sounds, the theft note and the
// dumpster), so they hand the director their classes (TZorvHandedClass) and it spawns them
// from those; it stages Kevin's sightings, scares him with blasts, gives him his new shift and
// saves his stash through these. Game thread only.

#include "Engine/Core/Math/Vector.h"
#include "Zorvane/Items/ZorvItemInstance.h"

class AActor;
struct FZorvSavedComedy;

class IZorvKevinLink
{
public:
    virtual ~IZorvKevinLink() = default;

    virtual bool IsShownOnSite() const = 0;
    /// Wandering or idling: nothing on his mind.
    virtual bool IsAtLeisure() const = 0;
    /// Going for something, filing it or staring somebody down: no cameo now.
    virtual bool IsBusyForCameo() const = 0;
    virtual const FZorvItemInstance& GetCarriedItem() const = 0;
    /// Server: he shows up at Spot (ground) facing Yaw and stares for Seconds.
    virtual void AppearForSighting(const FVector& Spot, float Yaw, float Seconds) = 0;
    /// How often he has been sighted; the director adds its sightings and puts back cameos.
    virtual int32& SightingCount() = 0;
    /// Server: the scare reaction.
    virtual void Scare(const FVector& From, AActor* Instigator, const FString& Reason) = 0;
    /// Server, at the shift's jingle: he may take one more thing.
    virtual void NewShift() = 0;
};

class IZorvStashLink
{
public:
    virtual ~IZorvStashLink() = default;

    /// Kevin's loot in filing order, the last on top.
    virtual const TArray<FZorvItemInstance>& GetStashItems() const = 0;
    /// Server, after a load: the stash as saved.
    virtual void ReplaceStash(const TArray<FZorvItemInstance>& Items) = 0;
};

class IZorvFrankieLink
{
public:
    virtual ~IZorvFrankieLink() = default;

    /// Server, saving: his visit counters and the seconds to his next visit, the props he left
    /// lying about, and Kevin's loot he is carrying back (first into the saved stash).
    virtual void WriteSaved(FZorvSavedComedy& OutSaved) const = 0;
    /// Server, after a load: back home and hidden, with the saved counters, next visit and props.
    virtual void ApplySaved(const FZorvSavedComedy& Saved) = 0;
    /// Server, at the shift's jingle: the shift's visit count starts again.
    virtual void NewShift() = 0;
    /// Server: his visits since the shift began (the awards nominate him from one).
    virtual int32 GetVisitsThisShift() const = 0;
    /// The props he left that still lie about.
    virtual int32 CountThingsLyingAbout() const = 0;
};
