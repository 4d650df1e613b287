#pragma once
// APlayerStart: a place where the game mode starts players' pawns.

#include "Engine/World/Actor.h"

class APlayerStart : public AActor
{
    ZCLASS(APlayerStart, AActor, Engine)
public:
    APlayerStart();
    static void DeclareProperties(TPropertyBuilder<APlayerStart>& P);
    /// Matched against the start name a game mode asks for (empty matches any).
    FName PlayerStartTag;
};
