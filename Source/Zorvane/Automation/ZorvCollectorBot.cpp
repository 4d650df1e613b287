/*
 * Makes the actor replicate and accepts panel actions without acting on them.
 */
#include "Zorvane/Automation/ZorvCollectorBot.h"

#include "Engine/Object/Class.h"

ZCLASS_IMPL(AZorvCollectorBot)

AZorvCollectorBot::AZorvCollectorBot()
{
    bReplicates = true;
}

void AZorvCollectorBot::HandleConfig(uint8, AZorvCharacter*) {}
