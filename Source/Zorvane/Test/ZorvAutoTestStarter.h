#pragma once
// UZorvAutoTestStarter: the world subsystem that gets a site world its self-test runner. With
// "-ZorvAutoTest=" on the command line it hands the world's local player controller to
// AZorvAutoTest::StartFromCommandLine on each tick until the world has its runner (the player
// controller may start it first, when it begins play; only one runner is ever made per world).
// It also installs the crash dialog hook when the first world is made, in every run. Game
// thread only.

#include "Engine/World/WorldSubsystem.h"

class UZorvAutoTestStarter : public UTickableWorldSubsystem
{
    ZCLASS(UZorvAutoTestStarter, UTickableWorldSubsystem, Zorvane)
public:
    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Tick(float DeltaTime) override;
    bool IsTickable() const override { return bSelfTest && !bStarted; }

private:
    bool bSelfTest = false;
    bool bStarted = false;
};
