/*
 * A plain cross-cast from the actor to its worker interface, if any.
 */
#include "Zorvane/Blasting/ZorvBlastHands.h"

#include "Engine/World/Actor.h"

IZorvBlastHands* IZorvBlastHands::Of(const AActor* Actor)
{
    return dynamic_cast<IZorvBlastHands*>(const_cast<AActor*>(Actor));
}
