#pragma once
// AZorvCollectorBot: the bot that gathers spoil piles. A worker configures it from its panel.
// Until the bots arrive configuring changes nothing. Game thread only.

#include "Engine/World/Actor.h"

class AZorvCharacter;

class AZorvCollectorBot : public AActor
{
    ZCLASS(AZorvCollectorBot, AActor, Zorvane)
public:
    AZorvCollectorBot();
    /// Highest action HandleConfig knows.
    static constexpr uint8 MaxConfigAction = 5;
    /// Server: one panel action 0..5 from Character.
    void HandleConfig(uint8 Action, AZorvCharacter* Character);
};
