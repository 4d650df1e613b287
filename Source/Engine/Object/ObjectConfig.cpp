// Config properties of objects: read from and written to the class's section of the game's
// config file.
#include "Engine/Object/Class.h"
#include "Engine/Object/Object.h"

void UObject::LoadConfig()
{
    // Wired to the config file once the engine's config store is available.
}

void UObject::SaveConfig()
{
}
