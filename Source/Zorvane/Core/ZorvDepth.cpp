#include "Zorvane/Core/ZorvDepth.h"

namespace ZorvDepth
{
float GetActorDepthBelowSurfaceM(const AActor* Actor)
{
    // No site terrain is in this world yet, so nothing lies below a surface.
    (void)Actor;
    return 0.f;
}
} // namespace ZorvDepth
