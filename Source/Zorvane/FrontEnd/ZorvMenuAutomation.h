#pragma once
// IZorvMenuAutomation: the front end's door for the self-tests. The menu knows no scenario: in a
// self-test run each menu visit asks the factory the self-test code set at start for the visit's
// automation and ticks it after every menu frame; without a factory (or outside a self-test)
// the menu plays as it does for a player. The automation drives the menu through the
// controller's public calls, as a player's keys and clicks would. Game thread only.

#include "Engine/Core/CoreTypes.h"

class AZorvMenuController;

class IZorvMenuAutomation
{
public:
    virtual ~IZorvMenuAutomation() = default;

    /// One menu frame of DeltaSeconds, after the menu's own clocks moved.
    virtual void Tick(float DeltaSeconds) = 0;

    /// Makes the automation of one menu visit for the controller that begins play; the
    /// controller keeps it as long as it lives. Null: the visit runs without one.
    using FFactory = TFunction<TUniquePtr<IZorvMenuAutomation>(AZorvMenuController& Menu)>;
    /// The factory every menu controller asks; empty until the self-test code sets it.
    static FFactory& Factory();
};
