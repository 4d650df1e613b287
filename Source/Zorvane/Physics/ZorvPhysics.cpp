#include "Zorvane/Physics/ZorvPhysics.h"

int32 ZorvPhysics::ApplyRadialBlast(const UObject*, const FVector&, float, float, AActor*) { return 0; }
