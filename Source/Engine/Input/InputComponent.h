#pragma once
// The component a pawn's input is bound on (APawn::SetupPlayerInputComponent receives it).
// UEnhancedInputComponent is the one the engine makes. Game thread only.

#include "Engine/World/ActorComponent.h"

class UInputComponent : public UActorComponent
{
    ZCLASS(UInputComponent, UActorComponent, Engine)
public:
    UInputComponent();
};
