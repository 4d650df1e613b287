#pragma once
// UZorvFXSubsystem: the world subsystem of sound cues and effects. Site-wide calls do nothing
// until its cue table has been loaded. Game thread only.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/World/WorldSubsystem.h"
#include "Zorvane/FX/ZorvSfx.h"

class AActor;

class UZorvFXSubsystem : public UWorldSubsystem
{
    ZCLASS(UZorvFXSubsystem, UWorldSubsystem, Zorvane)
public:
    /// The FX subsystem of the object's world; null when there is no world.
    static UZorvFXSubsystem* Get(const UObject* WorldContext);

    /// Plays a variant of the cue at a world location (cm) at Volume (1 = full). Nothing until
    /// the cue table is loaded.
    void PlaySfx(EZorvSfx Cue, const FVector& Location, float Volume);

    /// Count debris pieces of Colour thrown from Location along Direction at Speed (cm/s), each
    /// of Size. The debris effect is not built yet: nothing is spawned.
    void SpawnDebris(const FVector& Location, const FVector& Direction, const FLinearColor& Colour, int32 Count, float Speed, float Size);

    /// A site-wide public-address cue: noted in the sound history for the listener and, outside
    /// the menu world, played as a non-spatial interface sound at Volume. Nothing until the cue
    /// table is loaded.
    void PlaySiteCall(EZorvSfx Cue, float Volume);

    /// One flying clod from From towards Catcher, tinted Color, SizeCm across. The clod effect
    /// is not built yet: nothing flies.
    void SpawnFlyingClod(const FVector& From, AActor* Catcher, const FLinearColor& Color, float SizeCm);

    /// True in the front-end menu world, where site-wide calls are logged as inaudible.
    bool IsMenuWorld() const;

    bool IsCueTableLoaded() const { return bCueTableLoaded; }

protected:
    bool bCueTableLoaded = false;
};
