/*
 * Loads the hologram material by its path and maps a placement state to the ghost's tint.
 */
#include "Zorvane/Building/ZorvBuild.h"

#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Components/MaterialInterface.h"

UMaterialInterface* ZorvBuild::LoadHoloMaterial()
{
    return Cast<UMaterialInterface>(FSoftObjectPath("/Game/Zorvane/FX/M_Holo.M_Holo").TryLoad());
}

FLinearColor ZorvBuild::GhostColor(int32 State)
{
    switch (State)
    {
    case 0:
        return FLinearColor(0.1f, 1.0f, 0.25f, 1.0f);
    case 1:
        return FLinearColor(1.0f, 0.6f, 0.05f, 1.0f);
    // Any other state, negative ones included, shows as red.
    default:
        return FLinearColor(1.0f, 0.08f, 0.05f, 1.0f);
    }
}
