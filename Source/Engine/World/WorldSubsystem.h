#pragma once
// World subsystems: one of each per world, for the length of one map (sound, power, scaffold,
// slapstick). UTickableWorldSubsystem ticks once per frame after the actors' physics groups.

#include "Engine/World/Subsystem.h"

class UWorld;

class UWorldSubsystem : public USubsystem
{
    ZCLASS_ABSTRACT(UWorldSubsystem, USubsystem, Engine)
public:
    UWorld* GetWorld() const override;
    /// Called when the world begins play, after every actor's BeginPlay.
    virtual void OnWorldBeginPlay(UWorld& InWorld) { (void)InWorld; }
};

class UTickableWorldSubsystem : public UWorldSubsystem
{
    ZCLASS_ABSTRACT(UTickableWorldSubsystem, UWorldSubsystem, Engine)
public:
    /// Seconds of world time since the last frame.
    virtual void Tick(float DeltaTime) { (void)DeltaTime; }
    /// False stops the ticks (checked every frame).
    virtual bool IsTickable() const { return true; }
    virtual bool IsTickableWhenPaused() const { return false; }
};
