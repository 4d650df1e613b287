#pragma once
// IZorvBotConfig: a bot a worker configures from its panel (the collector bot and the drone).
// The worker hands the panel's actions to it through its checked server call; the bots stand
// above the worker, so the worker knows them only by this. Game thread only.

#include "Engine/Core/CoreTypes.h"

class AZorvCharacter;

class IZorvBotConfig
{
public:
    virtual ~IZorvBotConfig() = default;

    /// Highest action HandleConfig knows: 0 radius down, 1 radius up, 2 next filter, 3 previous
    /// filter, 4 work around the worker, 5 pick up.
    static constexpr uint8 MaxConfigAction = 5;

    /// Server: one panel action 0..MaxConfigAction from Character (never null when the worker
    /// calls; the bot copes with null for any action but 4 and 5).
    virtual void HandleConfig(uint8 Action, AZorvCharacter* Character) = 0;
    /// Server: whether a player's call may act on the bot now. Each action makes a fresh task
    /// choice over the whole site, so a bot takes a short burst and then a few a second; a
    /// call refused here changes nothing.
    virtual bool TakeConfigCall() = 0;
};
