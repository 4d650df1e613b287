/*
 * Lets the first caller in each frame claim the collision pass by remembering that frame's number.
 */
#include "Zorvane/Rails/ZorvCartYard.h"

#include "Engine/Object/Class.h"
#include "Engine/World/World.h"

ZCLASS_IMPL(UZorvCartYard)

UZorvCartYard* UZorvCartYard::Get(const UWorld* World) { return World ? World->GetSubsystem<UZorvCartYard>() : nullptr; }

bool UZorvCartYard::ClaimCollisionPass()
{
    const UWorld* World = GetWorld();
    const uint64 Frame = World ? World->GetFrameCount() : 0;
    // LastPassFrame starts at the largest uint64, so even frame 0 can be claimed.
    if (Frame == LastPassFrame)
    {
        return false;
    }
    LastPassFrame = Frame;
    return true;
}
