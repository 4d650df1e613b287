#pragma once
// Game-instance subsystems: one of each for the whole run (sessions, field notes, the content
// registry), made with the game instance and kept across map travel.

#include "Engine/World/Subsystem.h"

class UGameInstance;

class UGameInstanceSubsystem : public USubsystem
{
    ZCLASS_ABSTRACT(UGameInstanceSubsystem, USubsystem, Engine)
public:
    UGameInstance* GetGameInstance() const;
    /// The game instance's current world (changes with travel); may be null.
    UWorld* GetWorld() const override;
};
