/*
 * Finds the timecard by cast; a null player state gives null.
 */
#include "Zorvane/Shift/ZorvTimecard.h"

#include "Engine/World/PlayerState.h"

IZorvTimecard* IZorvTimecard::Of(APlayerState* PlayerState)
{
    return dynamic_cast<IZorvTimecard*>(PlayerState);
}
