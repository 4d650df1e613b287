#pragma once
// FCollisionProfile: the named collision presets bodies are given ("BlockAll", "PhysicsActor",
// "Pawn", ...). The built-in table is filled once at start-up; game code may add its own
// presets on the game thread before bodies use them. Lookups are case-insensitive.

#include "Engine/Core/Log.h"
#include "Engine/Physics/CollisionTypes.h"

DECLARE_LOG_CATEGORY_EXTERN(LogPhysics, Log, All)

/// One named preset: collision enabled, object type and per-channel responses.
struct FCollisionProfileTemplate
{
    FName Name;
    ECollisionEnabled::Type CollisionEnabled = ECollisionEnabled::QueryAndPhysics;
    ECollisionChannel ObjectType = ECC_WorldStatic;
    FCollisionResponseContainer Responses;

    FBodyCollisionSettings ToSettings() const { return {CollisionEnabled, ObjectType, Responses}; }
};

class FCollisionProfile
{
public:
    /// The process-wide table. Game thread.
    static FCollisionProfile& Get();

    /// The preset of that name, or null (an unknown name is the caller's to report).
    const FCollisionProfileTemplate* FindProfile(FName Name) const;
    /// Fills OutSettings from the named preset; false (and OutSettings unchanged) when unknown.
    bool GetProfileSettings(FName Name, FBodyCollisionSettings& OutSettings) const;
    /// Adds or replaces a preset. Game thread, before bodies use it.
    void AddProfile(const FCollisionProfileTemplate& Profile);
    /// The channel of a channel name ("Pawn", "WorldStatic", "GameTraceChannel3"), or ECC_MAX.
    static ECollisionChannel ChannelFromName(FStringView Name);

private:
    FCollisionProfile();
    TArray<FCollisionProfileTemplate> Profiles;
};
