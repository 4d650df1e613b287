#pragma once
// USaveGame: the base of save-game records. A subclass lists its properties (DeclareProperties)
// and is written and read with the tagged archive through UGameplayStatics (to a slot file in
// the SaveGames folder, or to bytes in memory).

#include "Engine/Object/Class.h"

class USaveGame : public UObject
{
    ZCLASS(USaveGame, UObject, Engine)
};
